#include "planner/suunnitelma.h"

#include "db/schema.h"
#include "planner/frm_paam_val.h"
#include "planner/ohj_valineet.h"
#include "planner/plan_rules.h"
#include "planner/tool_list.h"
#include "schedule/action_grid.h"
#include "shell/form_font.h"
#include "shell/shared.h"
#include "shell/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QWheelEvent>

namespace tav {
namespace {

const QString col_nimi = QStringLiteral("nimi");
const QString col_teksti = QStringLiteral("teksti");
const QString col_teksti2 = QStringLiteral("teksti2");
const QString col_tav_numero = QStringLiteral("tav_numero");
const QString caption_remove = QStringLiteral("Remove");
const QString caption_cancel = QStringLiteral("Cancel");

QString prefix(const char* sql) {
    return QString::fromLatin1(sql);
}

// Cell alignment of the control-tool grid is a property of its columns, whoever fills the cells.
class ColumnAlignment : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    Qt::Alignment picture = Qt::AlignCenter;
    Qt::Alignment text = Qt::AlignLeft | Qt::AlignTop;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = index.column() == 0 ? picture : text;
        option->decorationAlignment = index.column() == 0 ? picture : text;
    }

public:
    // The style lays a decoration out at the left of an empty cell whatever its alignment, so the
    // kind icon is painted here, centred in its cell over the cell's own background.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (index.column() != 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QIcon icon = opt.icon;
        opt.icon = QIcon();
        opt.features &= ~QStyleOptionViewItem::HasDecoration;
        opt.text.clear();
        opt.state &= ~QStyle::State_HasFocus;
        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, option.widget);
        if (!icon.isNull()) icon.paint(painter, option.rect, picture);
    }
};

QLabel* make_label(QWidget* parent, const char* name, const QString& text, qreal points, bool bold,
                   QRect twips_rect) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(form_font(*l, points, bold));
    l->setGeometry(twips_rect);
    return l;
}

QPushButton* make_button(QWidget* parent, const char* name, const char* caption, const char* tip,
                         QRect rect) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(QString::fromLatin1(tip));
    b->setGeometry(rect);
    b->setAutoDefault(false);
    return b;
}

// Deletes every row of an open set: first row, then each following one until EOF.
void delete_all(RecordSet& rs) {
    if (rs.bof() && rs.eof()) return;
    rs.move_first();
    rs.delete_current();
    for (;;) {
        rs.move_next();
        if (rs.eof()) break;
        rs.delete_current();
    }
}

// An MDI child window always draws a title bar; the editor's window has none, only its sizing
// border, so the bar is given no height.
class NoTitleBar : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_TitleBarHeight) return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// The shared sets exist from start-up until the program ends; past that, say so instead of
// crashing.
RecordSet& the(const std::unique_ptr<RecordSet>& set) {
    if (!set) throw DbError("The database is not open.");
    return *set;
}

// The names of all rows in the set's order; the set is left on its last row.
QStringList names_of(RecordSet& targets) {
    QStringList names;
    names.reserve(targets.record_count());
    targets.move_first();
    names << targets.value(col_nimi).toString();
    for (;;) {
        if (targets.eof()) break;
        targets.move_next();
        if (!targets.eof()) names << targets.value(col_nimi).toString();
    }
    if (targets.eof()) targets.move_previous();
    return names;
}

bool has_current_row(const RecordSet* rs) {
    return rs && rs->is_open() && !rs->bof() && !rs->eof();
}

} // namespace

suunnitelma::suunnitelma(Shared& shared, QWidget* parent) : QWidget(parent), shared_(shared) {
    setObjectName(QStringLiteral("suunnitelma"));
    setWindowTitle(QString());
    shared_.plan_editor = this;

    // Every step of the set-up runs even when an earlier one fails.
    try {
        build_controls();
    } catch (...) {}
    try {
        resize(px_size(11000, 6000));
        move(px(1050), px(1050));
    } catch (...) {}
    try {
        MSFlexGrid1->setColumnWidth(0, px(plan_fixed::grid_col0_width));
    } catch (...) {}
    try {
        // The shell shows the busy pointer while the editor is created.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        if (shared_.main_window) shared_.main_window->unsetCursor();
    } catch (...) {}
    new_target_pending_ = false;
    shared_.period_known = false;
    shared_.new_action_mode = true;
}

suunnitelma::~suunnitelma() {
    if (shared_.plan_editor == this) shared_.plan_editor = nullptr;
}

void suunnitelma::build_controls() {
    QFont base = font();
    // The form's own font where it exists, else one of the same widths, so captions fit the
    // lengths given in twips.
    base.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arial")});
    base.setPointSizeF(8.25);
    setFont(base);

    // The button strip.
    Frame1 = new QWidget(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(px_rect(0, 0, 9495, 400));
    cmd_uusi =
        make_button(Frame1, "cmd_uusi", "New", "Create new target", px_rect(0, 0, 1200, 375));
    Cmd_tallenna = make_button(Frame1, "Cmd_tallenna", "Save", "Save contents of the text fields",
                               px_rect(1200, 0, 1200, 375));
    Cmd_poista =
        make_button(Frame1, "Cmd_poista", "Remove", "Remove the target and data related to it",
                    px_rect(2400, 0, 1200, 375));
    cmd_sulje = make_button(Frame1, "cmd_sulje", "Print", "Print your target plan or scheduling",
                            px_rect(3600, 0, 1200, 375));

    // The aim and the name.
    cmd_paamaara =
        make_button(this, "cmd_paamaara", "", "Select the aim", px_rect(480, 720, 975, 660));
    cmd_paamaara->setFont(form_font(*cmd_paamaara, 12, true));
    cmd_paamaara->setIconSize(QSize(32, 32));
    lbl_paamaara = make_label(this, "lbl_paamaara", QStringLiteral("Aim"), 13.5, true,
                              px_rect(2640, 840, 4335, 375));
    Label1 = make_label(this, "Label1", QStringLiteral("The name of the target:"), 13.5, true,
                        px_rect(480, 1560, 3495, 375));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    // Typing names the shown target; it must never pick or insert a list item by itself.
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setDuplicatesEnabled(true);
    Combo1->setCompleter(nullptr);
    // Qt picks the item whose text equals the typed one when editing ends (Enter, or focus moving
    // to Save); that would show another target and drop what was typed for this one.
    QObject::disconnect(Combo1->lineEdit(), &QLineEdit::editingFinished, Combo1, nullptr);
    Combo1->setFont(form_font(*Combo1, 12, true));
    Combo1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (auto* list = qobject_cast<QListView*>(Combo1->view())) list->setUniformItemSizes(true);
    Combo1->setGeometry(px(4080), px(1560), px(4935), Combo1->sizeHint().height());
    Label1->setBuddy(Combo1);

    // The scrolled working area.
    Picture2 = new QWidget(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setGeometry(px_rect(240, 2040, 8055, 9135));
    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    VScroll1->setGeometry(px_rect(8280, 2040, 255, 9135));
    VScroll1->setRange(0, 0);
    VScroll1->setPageStep(5);
    VScroll1->setFocusPolicy(Qt::TabFocus);
    Picture1 = new QWidget(Picture2);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(px_rect(120, 240, 7695, 8775));

    Label2 = make_label(Picture1, "Label2", QStringLiteral("1. The content of the target"), 12,
                        true, px_rect(120, 0, 3495, 375));
    Text2 = new QPlainTextEdit(Picture1);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setToolTip(QStringLiteral("Describe here the contents of the target."));
    Text2->setGeometry(px_rect(120, 360, 3495, 1365));
    Label2->setBuddy(Text2);
    Label6 = make_label(Picture1, "Label6", QStringLiteral("2. Necessary resources"), 12, true,
                        px_rect(3840, 0, 6495, 255));
    // 255 twips is less than a 12-point line here; let the caption show whole.
    Label6->resize(Label6->width(), std::max(Label6->height(), Label6->sizeHint().height()));
    Text6 = new QPlainTextEdit(Picture1);
    Text6->setObjectName(QStringLiteral("Text6"));
    Text6->setToolTip(
        QStringLiteral("Write here what resources you must have in oder to achieve your target."));
    Text6->setGeometry(px_rect(3840, 360, 3255, 1380));
    Label6->setBuddy(Text6);
    for (QPlainTextEdit* t : {Text2, Text6}) {
        t->setFont(form_font(*t, 12, false));
        t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        t->setTabChangesFocus(true);
    }

    Label3 = make_label(Picture1, "Label3", QStringLiteral("3. Control tools of the target"), 12,
                        true, px_rect(120, 1800, 5055, 375));
    MSFlexGrid1 = new QTableWidget(3, 3, Picture1);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setToolTip(QStringLiteral("Double-click"));
    MSFlexGrid1->setGeometry(px_rect(120, 2160, 6975, 2055));
    MSFlexGrid1->horizontalHeader()->hide();
    MSFlexGrid1->verticalHeader()->hide();
    MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrid1->setItemDelegate(new ColumnAlignment(MSFlexGrid1));
    Label3->setBuddy(MSFlexGrid1);

    Label5 = make_label(Picture1, "Label5", QStringLiteral("4. Schedule your target"), 12, true,
                        px_rect(120, 4320, 4455, 375));
    cmd_aikataulu = make_button(Picture1, "cmd_aikataulu", "New action", "Create a new action",
                                px_rect(3360, 4320, 1095, 345));

    Picture3 = new QFrame(Picture1);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    Picture3->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    Picture3->setGeometry(px_rect(120, 4800, 7095, 2775));
    Frame2 = new QWidget(Picture3);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(Picture3->frameWidth(), Picture3->frameWidth(), px(6855), px(2415));
    VScroll2 = new QScrollBar(Qt::Vertical, Picture1);
    VScroll2->setObjectName(QStringLiteral("VScroll2"));
    VScroll2->setGeometry(px_rect(7200, 4800, 255, 2760));
    VScroll2->setRange(0, 0);
    VScroll2->setPageStep(3);
    VScroll2->setFocusPolicy(Qt::TabFocus);

    const int date_lefts[] = {120, 2280, 4320, 6600};
    const int date_widths[] = {615, 615, 720, 720};
    QLabel** dates[] = {&Label8, &Label9, &Label10, &Label11};
    const char* date_names[] = {"Label8", "Label9", "Label10", "Label11"};
    for (int i = 0; i < 4; ++i)
        *dates[i] = make_label(Picture1, date_names[i], QString(), 9.75, false,
                               px_rect(date_lefts[i], 7680, date_widths[i], 240));
    Label7 = make_label(Picture1, "Label7",
                        QStringLiteral("5. Consider if your target is appropriate and is it "
                                       "realistic? Make the necessary corrections."),
                        12, true, px_rect(120, 8040, 7455, 615));
    Label7->setWordWrap(true);

    // The schedule draws into these; its action rows it makes itself, as many as needed.
    shared_.schedule = ScheduleView{};
    shared_.schedule.viewport = Picture3;
    shared_.schedule.panel = Frame2;
    shared_.schedule.scroll = VScroll2;
    shared_.schedule.dates = {Label8, Label9, Label10, Label11};
    shared_.schedule.new_action = cmd_aikataulu;

    QWidget* order[] = {cmd_uusi, Cmd_tallenna, Cmd_poista,  cmd_sulje,     cmd_paamaara, Combo1,
                        Text2,    Text6,        MSFlexGrid1, cmd_aikataulu, VScroll2,     VScroll1};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(cmd_uusi, &QPushButton::clicked, this, &suunnitelma::cmd_uusi_Click);
    connect(Cmd_tallenna, &QPushButton::clicked, this, &suunnitelma::Cmd_tallenna_Click);
    connect(Cmd_poista, &QPushButton::clicked, this, &suunnitelma::Cmd_poista_Click);
    connect(cmd_sulje, &QPushButton::clicked, this, &suunnitelma::cmd_sulje_Click);
    connect(cmd_paamaara, &QPushButton::clicked, this, &suunnitelma::cmd_paamaara_Click);
    connect(cmd_aikataulu, &QPushButton::clicked, this, [this] { cmd_aikataulu_Click(shared_); });
    connect(Combo1, &QComboBox::activated, this, &suunnitelma::Combo1_Click);
    connect(Combo1, &QComboBox::editTextChanged, this, &suunnitelma::Combo1_Change);
    connect(Text2, &QPlainTextEdit::textChanged, this, &suunnitelma::Text2_Change);
    connect(Text6, &QPlainTextEdit::textChanged, this, &suunnitelma::Text6_Change);
    connect(VScroll1, &QScrollBar::valueChanged, this, &suunnitelma::VScroll1_Change);
    connect(VScroll2, &QScrollBar::valueChanged, this, &suunnitelma::VScroll2_Change);
    connect(MSFlexGrid1, &QTableWidget::cellDoubleClicked, this,
            &suunnitelma::MSFlexGrid1_DblClick);
}

// ---- Layout and scrolling ----

void suunnitelma::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void suunnitelma::Form_Resize() {
    // The rules speak of the editor window's outer size: the MDI child window when there is one.
    const QWidget* outer = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    const auto l = plan_layout(twips(outer->width()), twips(outer->height()));
    if (!l) return;

    Frame1->resize(px(l->frame1_width), Frame1->height());
    VScroll1->setMaximum(l->vscroll1_max);
    VScroll1->setGeometry(px(l->vscroll1_left), VScroll1->y(), VScroll1->width(),
                          px(l->vscroll1_height));
    Picture2->resize(px(l->picture2_width), px(l->picture2_height));
    Picture1->resize(px(l->picture1_width), Picture1->height());
    Text2->resize(px(l->text2_width), Text2->height());
    Text6->setGeometry(px(l->text6_left), Text6->y(), px(l->text6_width), Text6->height());
    Label6->move(px(l->text6_left), Label6->y());
    MSFlexGrid1->resize(px(l->grid_width), MSFlexGrid1->height());
    Picture3->resize(px(l->picture3_width), Picture3->height());
    VScroll2->move(px(l->vscroll2_left), VScroll2->y());
    Frame2->resize(px(l->picture3_width), Frame2->height());
    Label11->move(px(l->label11_left), Label11->y());
    Label9->move(px(l->label9_left), Label9->y());
    Label10->move(px(l->label10_left), Label10->y());
    MSFlexGrid1->setColumnWidth(1, px(l->grid_col1_width));
    MSFlexGrid1->setColumnWidth(2, px(l->grid_col2_width));
    if (auto* d = dynamic_cast<ColumnAlignment*>(MSFlexGrid1->itemDelegate())) {
        d->picture = Qt::AlignCenter;
        d->text = Qt::AlignLeft | Qt::AlignTop;
        MSFlexGrid1->viewport()->update();
    }
    fit_tool_rows(shared_);
    // While targets load, load_targets draws the bars itself; before the first load there is
    // no period or action set to draw from.
    if (!shared_.loading_targets && shared_.rs_period && shared_.rs_period->is_open() &&
        shared_.rs_actions && shared_.rs_actions->is_open())
        draw_actions(shared_);
}

void suunnitelma::VScroll1_Change() {
    Picture1->move(Picture1->x(), px(scrolled_top(VScroll1->value())));
}

void suunnitelma::VScroll2_Change() {
    Frame2->move(Frame2->x(), Picture3->frameWidth() + px(scrolled_top(VScroll2->value())));
}

void suunnitelma::wheelEvent(QWheelEvent* event) {
    // The wheel anywhere on the working area scrolls it; over the schedule, the schedule. One
    // notch is one unit of the bar.
    const QPoint at = event->position().toPoint();
    QScrollBar* bar = VScroll1;
    if (Picture3->rect().contains(Picture3->mapFrom(this, at)) && VScroll2->maximum() > 0)
        bar = VScroll2;
    wheel_rest_ += event->angleDelta().y();
    const int notches = wheel_rest_ / QWheelEvent::DefaultDeltasPerStep;
    wheel_rest_ -= notches * QWheelEvent::DefaultDeltasPerStep;
    if (notches) bar->setValue(bar->value() - notches);
    event->accept();
}

// ---- Loading and selecting targets ----

void load_targets(Shared& shared) {
    suunnitelma* editor = shared.plan_editor;
    if (!editor) return;
    try {
        editor->load_targets_into_editor();
    } catch (const DbError& e) {
        shared.message_box(editor, QString::fromUtf8(e.what()), Buttons::Ok, Icon::Critical);
        editor->show_nothing();
    }
}

void suunnitelma::close_record_sets() {
    for (RecordSet* rs : {shared_.rs_targets.get(), shared_.rs_tools.get(), shared_.rs_period.get(),
                          shared_.rs_actions.get()})
        if (rs) rs->close();
}

void suunnitelma::set_list_enabled(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{
             Combo1, MSFlexGrid1, Text2, Text6, Cmd_tallenna, Cmd_poista, cmd_sulje, cmd_aikataulu,
             Label1, Label2, Label6, Label3, Label5, Label7})
        w->setEnabled(enabled);
}

void suunnitelma::open_detail_sets(qint64 target_number) {
    the(shared_.rs_period).open(prefix(sql::period_of_target), target_number);
    the(shared_.rs_actions).open(prefix(sql::actions_of_target), target_number);
}

void suunnitelma::load_targets_into_editor() {
    shared_.loading_targets = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{shared_.loading_targets};

    // An open record set is never opened a second time.
    close_record_sets();
    // Targets can only be made under one of the six aims; anything else would be lost from view.
    cmd_uusi->setEnabled(aim_of(shared_.current_category) != nullptr);

    reset_tool_list(*MSFlexGrid1);
    Combo1->clear();
    Text2->clear();
    Text6->clear();

    RecordSet& targets = the(shared_.rs_targets);
    targets.open(prefix(sql::targets_of_category), shared_.current_category);
    qint64 shown_number = 0;
    if (targets.bof() || targets.eof()) {
        Combo1->clear();
        Combo1->clearEditText();
        Text2->clear();
        Text6->clear();
        MSFlexGrid1->clearContents();
        set_list_enabled(false);
    } else {
        fill_target_list();
        targets.move_first();
        Combo1->setEditText(targets.value(col_nimi).toString());
        Text2->setPlainText(targets.value(col_teksti).toString());
        Text6->setPlainText(targets.value(col_teksti2).toString());
        shown_number = targets.value(col_tav_numero).toLongLong();
        set_list_enabled(true);
    }
    if (Combo1->count() > 0) {
        Combo1->setCurrentIndex(0);
        select_target(0);
    }
    if (targets.bof() || targets.eof())
        the(shared_.rs_tools).open(prefix(sql::no_tools), sql::no_target_number);
    else
        load_tool_list(shared_);
    for (QLabel* l : {Label8, Label9, Label10, Label11})
        l->hide();
    open_detail_sets(shown_number);
    draw_actions(shared_);
    show_schedule_dates(shared_);
}

void suunnitelma::fill_target_list() {
    RecordSet& targets = the(shared_.rs_targets);
    Combo1->clear();
    if (targets.bof()) return;
    const QString first = targets.value(col_nimi).toString();
    Combo1->addItems(names_of(targets));
    Combo1->setEditText(first);
}

void suunnitelma::combon_lataus() {
    RecordSet& targets = the(shared_.rs_targets);
    // The text is the shown name and stays; only the list is refilled.
    const QSignalBlocker quiet(Combo1);
    const QString text = Combo1->currentText();
    Combo1->clear();
    if (targets.is_open() && !targets.bof() && !targets.eof()) Combo1->addItems(names_of(targets));
    Combo1->setEditText(text);
}

void suunnitelma::Combo1_Click() {
    try {
        select_target(Combo1->currentIndex());
    } catch (const DbError& e) {
        recover_from(e);
    }
}

void suunnitelma::select_target(int index) {
    RecordSet& targets = the(shared_.rs_targets);
    if (!has_current_row(&targets) || index < 0) return;
    // The list is in the set's order, so the item's position finds its row even when two
    // targets share a name.
    targets.move_first();
    for (int i = 0; i < index; ++i)
        targets.move_next();
    Text2->setPlainText(targets.value(col_teksti).toString());
    Text6->setPlainText(targets.value(col_teksti2).toString());
    shared_.current_target = qint32(targets.value(col_tav_numero).toLongLong());
    reset_tool_list(*MSFlexGrid1);
    if (shared_.loading_targets) return;
    the(shared_.rs_tools).close();
    load_tool_list(shared_);
    the(shared_.rs_period).close();
    the(shared_.rs_actions).close();
    open_detail_sets(shared_.current_target);
    draw_actions(shared_);
}

void suunnitelma::Combo1_Change() {
    Cmd_tallenna->setEnabled(!Combo1->currentText().isEmpty());
    shared_.texts_saved = false;
}

void suunnitelma::Text2_Change() {
    shared_.texts_saved = false;
}
void suunnitelma::Text6_Change() {
    shared_.texts_saved = false;
}

// ---- Aims ----

void show_aim(Shared& shared) {
    if (shared.plan_editor) shared.plan_editor->show_target_aim();
}

void suunnitelma::show_target_aim() {
    const Aim* aim = aim_of(shared_.current_category);
    if (!aim) return;
    lbl_paamaara->setText(QString::fromUtf8(aim->name));
    // A missing or unreadable icon file leaves the picture that was there.
    const QString file = shared_.path(QString::fromLatin1(aim->icon_file));
    if (QImageReader(file).canRead()) cmd_paamaara->setIcon(QIcon(file));
}

void suunnitelma::cmd_paamaara_Click() {
    close_record_sets();
    {
        frm_paam_val dialog(shared_, shared_.main_window ? shared_.main_window.data() : window());
        dialog.exec();
    }
    show_target_aim();
    load_targets(shared_);
}

// ---- New, Save, Remove, Cancel ----

void suunnitelma::cmd_uusi_Click() {
    Cmd_poista->setText(caption_cancel);
    Cmd_poista->setEnabled(true);
    Combo1->clear();
    Combo1->clearEditText();
    reset_tool_list(*MSFlexGrid1);
    Text2->clear();
    Text6->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{Combo1, Text2, Text6, Label1, Label2, Label6})
        w->setEnabled(true);
    hide_actions(shared_);
    for (QWidget* w :
         std::initializer_list<QWidget*>{Cmd_tallenna, cmd_paamaara, cmd_aikataulu, cmd_uusi,
                                         MSFlexGrid1, Label3, Label5, Label7})
        w->setEnabled(false);
    new_target_pending_ = true;
    shared_.period_known = false;
    Combo1->setFocus();
}

void suunnitelma::Cmd_tallenna_Click() {
    bool rejected = false;
    const auto reject_name = [&] {
        shared_.message_box(this, QStringLiteral("Nimi saa olla korkeintaa 50 merkkiä pitkä."));
        rejected = true;
    };
    try {
        RecordSet& targets = the(shared_.rs_targets);
        const QString name = Combo1->currentText();
        if (new_target_pending_ && name_too_long(name)) {
            reject_name();
        } else {
            if (new_target_pending_) {
                targets.add_new();
                targets.set_value(QStringLiteral("kategoria"), shared_.current_category);
                Cmd_poista->setText(caption_remove);
                new_target_pending_ = false;
            }
            if (has_current_row(&targets)) {
                if (name_too_long(name)) {
                    reject_name();
                } else {
                    targets.set_value(QStringLiteral("Nimi"), name);
                    targets.set_value(col_teksti, Text2->toPlainText());
                    targets.set_value(col_teksti2, Text6->toPlainText());
                    const qint32 number = qint32(targets.value(col_tav_numero).toLongLong());
                    targets.update();
                    shared_.current_target = number;
                    combon_lataus();
                    targets.move_first();
                    targets.find(QString::fromLatin1(sql::target_number_is), number);
                    // Show what was stored.
                    Combo1->setEditText(targets.value(col_nimi).toString());
                    Text2->setPlainText(targets.value(col_teksti).toString());
                    Text6->setPlainText(targets.value(col_teksti2).toString());
                    for (QWidget* w : std::initializer_list<QWidget*>{
                             Cmd_poista, Cmd_tallenna, cmd_sulje, cmd_paamaara, cmd_aikataulu,
                             MSFlexGrid1, Label3, Label5, Label7})
                        w->setEnabled(true);
                    the(shared_.rs_tools).close();
                    the(shared_.rs_tools).open(prefix(sql::tools_of_target), number);
                    the(shared_.rs_period).close();
                    the(shared_.rs_actions).close();
                    open_detail_sets(number);
                }
            }
        }
    } catch (const DbError& e) {
        recover_from(e);
    }
    cmd_uusi->setEnabled(aim_of(shared_.current_category) != nullptr);
    // A rejected name leaves the typed texts unsaved; closing must still ask about them.
    if (!rejected) shared_.texts_saved = true;
}

void suunnitelma::Cmd_poista_Click() {
    if (Cmd_poista->text() == caption_cancel) {
        Cmd_poista->setText(caption_remove);
        cmd_paamaara->setEnabled(true);
        cmd_uusi->setEnabled(true);
        close_record_sets();
        show_target_aim();
        load_targets(shared_);
        new_target_pending_ = false;
        return;
    }

    if (shared_.message_box(
            this, QStringLiteral("Do you want to remove this target and plans related to it?"),
            Buttons::OkCancel) != Answer::Ok)
        return;
    try {
        RecordSet& targets = the(shared_.rs_targets);
        if (!has_current_row(&targets)) {
            shared_.message_box(this, QStringLiteral("All data fields are already removed."));
            return;
        }
        const qint32 number = qint32(targets.value(col_tav_numero).toLongLong());
        shared_.current_target = number;
        RecordSet& tools = the(shared_.rs_tools);
        RecordSet& period = the(shared_.rs_period);
        RecordSet& actions = the(shared_.rs_actions);
        // All of a target's rows go, or none: a half-removed target would leave orphans.
        shared_.db_connection.in_transaction([&] {
            tools.close();
            tools.open(prefix(sql::tools_of_target), number);
            delete_all(tools);
            targets.delete_current();
            targets.close();
            tools.close();
            // Re-read for this target, whatever the sets were last opened for.
            period.close();
            period.open(prefix(sql::period_of_target), number);
            delete_all(period);
            period.close();
            actions.close();
            actions.open(prefix(sql::actions_of_target), number);
            delete_all(actions);
            actions.close();
        });
        load_targets_into_editor();
    } catch (const DbError& e) {
        recover_from(e);
    }
}

void suunnitelma::recover_from(const DbError& error) {
    shared_.message_box(this, QString::fromUtf8(error.what()), Buttons::Ok, Icon::Critical);
    new_target_pending_ = false;
    Cmd_poista->setText(caption_remove);
    cmd_paamaara->setEnabled(true);
    close_record_sets();
    try {
        show_target_aim();
        load_targets_into_editor();
    } catch (const DbError&) {
        show_nothing();
    }
    // The editor now shows what is stored.
    shared_.texts_saved = true;
}

void suunnitelma::show_nothing() {
    shared_.loading_targets = false;
    close_record_sets();
    reset_tool_list(*MSFlexGrid1);
    Combo1->clear();
    Combo1->clearEditText();
    Text2->clear();
    Text6->clear();
    set_list_enabled(false);
    hide_actions(shared_);
    for (QLabel* l : {Label8, Label9, Label10, Label11})
        l->hide();
}

// ---- Print, control tools ----

void suunnitelma::cmd_sulje_Click() {
    // The print selection is not part of the program yet; the button does nothing until it is.
}

void suunnitelma::MSFlexGrid1_DblClick() {
    open_control_tool_editor(shared_, *MSFlexGrid1, MSFlexGrid1->currentRow(),
                             lbl_paamaara->text());
}

// ---- Closing ----

void suunnitelma::Form_QueryUnload() {
    queried_ = true;
    if (!shared_.texts_saved && Cmd_tallenna->isEnabled() &&
        shared_.message_box(this,
                            QStringLiteral("Do you want to update changes you made in textfields?"),
                            Buttons::YesNo) == Answer::Yes)
        Cmd_tallenna_Click();
}

void suunnitelma::Form_Unload() {
    unloaded_ = true;
    close_record_sets();
}

void suunnitelma::closeEvent(QCloseEvent* event) {
    // Closing is never refused; whoever closes the editor gets the same question and clean-up.
    if (!queried_) Form_QueryUnload();
    if (!unloaded_) Form_Unload();
    event->accept();
}

// ---- In the main window ----

QMdiSubWindow* show_plan_editor(Shared& shared, QMdiArea& area) {
    auto* editor = new suunnitelma(shared);
    // No title bar, hence no caption and no close, minimize or maximize button; the border stays
    // so the user can size the window.
    auto* sub = area.addSubWindow(editor, Qt::SubWindow | Qt::CustomizeWindowHint);
    sub->setObjectName(QStringLiteral("suunnitelma_window"));
    sub->setWindowTitle(QString());
    auto* style = new NoTitleBar;
    style->setParent(sub);
    sub->setStyle(style);
    sub->setGeometry(px(1050), px(1050), px(11000), px(6000));
    sub->show();
    return sub;
}

} // namespace tav
