#include "planner/suunnitelma.h"

#include "planner/plan_rules.h"
#include "planner/tool_list.h"
#include "schedule/action_grid.h"
#include "schedule/schedule_view.h"
#include "shell/form_controls.h"
#include "shell/form_font.h"
#include "shell/shared.h"
#include "shell/twips.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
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
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QWheelEvent>

// The plan editor's construction, geometry and scrolling; its handlers are in suunnitelma.cpp.

namespace tav {
namespace {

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

// The editor's labels carry their own size and weight.
QLabel* make_label(QWidget* parent, const char* name, const QString& text, qreal points, bool bold,
                   QRect twips_rect) {
    QLabel* l = tav::make_label(parent, name, text, twips_rect);
    l->setFont(form_font(*l, points, bold));
    return l;
}

QPushButton* make_button(QWidget* parent, const char* name, const char* caption, const char* tip,
                         QRect rect) {
    auto* b = new EnterButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(QString::fromLatin1(tip));
    b->setGeometry(rect);
    b->setAutoDefault(false);
    return b;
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

// Keeps a child window the size of the area it lies in.
class FillArea : public QObject {
public:
    FillArea(QWidget* child, QWidget* area) : QObject(child), child_(child), area_(area) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == area_ && event->type() == QEvent::Resize) child_->setGeometry(area_->rect());
        return false;
    }

private:
    QWidget* child_;
    QWidget* area_;
};

} // namespace

void suunnitelma::build_controls() {
    use_form_family(*this);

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
    // A wheel notch passing over the box must not switch the target.
    ignore_wheel_unless_focused(Combo1);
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
    // One stop of the tab order: Tab leaves the grid, the arrows move within it, and Enter,
    // Space or F2 open the row's control tool as a double-click does.
    MSFlexGrid1->setTabKeyNavigation(false);
    MSFlexGrid1->installEventFilter(this);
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
    VScroll1->installEventFilter(this);
    VScroll2->installEventFilter(this);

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
    ScheduleView& view = shared_.schedule();
    view = ScheduleView{};
    view.viewport = Picture3;
    view.panel = Frame2;
    view.scroll = VScroll2;
    view.dates = {Label8, Label9, Label10, Label11};
    view.new_action = cmd_aikataulu;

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
    // Only focus moved by the keyboard scrolls: a click on the tool list must land on the row
    // under the pointer, and a double-click there must open that row.
    focus_watch_ = on_keyboard_focus(Picture1, [this](QWidget* now) { show_focused(now); });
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
    // The wheel anywhere on the working area scrolls it; over the schedule, the schedule.
    const QPoint at = event->position().toPoint();
    QScrollBar* bar = VScroll1;
    if (Picture3->rect().contains(Picture3->mapFrom(this, at)) && VScroll2->maximum() > 0)
        bar = VScroll2;
    scroll_by_wheel(bar, event);
}

void suunnitelma::scroll_by_wheel(QScrollBar* bar, QWheelEvent* event) {
    wheel_rest_ += event->angleDelta().y();
    const int notches = wheel_rest_ / QWheelEvent::DefaultDeltasPerStep;
    wheel_rest_ -= notches * QWheelEvent::DefaultDeltasPerStep;
    if (notches) bar->setValue(bar->value() - notches);
    event->accept();
}

bool suunnitelma::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == VScroll1 || watched == VScroll2) && event->type() == QEvent::Wheel) {
        // A bar's own wheel moves three units; over the bar as over its panel, one.
        scroll_by_wheel(static_cast<QScrollBar*>(watched), static_cast<QWheelEvent*>(event));
        return true;
    }
    if (watched == MSFlexGrid1 && event->type() == QEvent::FocusIn && MSFlexGrid1->currentRow() < 0)
        MSFlexGrid1->setCurrentCell(0, 1); // a keyboard user starts on the first row
    if (watched == MSFlexGrid1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
        case Qt::Key_F2:
            if (key->modifiers() & ~Qt::KeypadModifier) break;
            MSFlexGrid1_DblClick();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void suunnitelma::show_focused(QWidget* focused) {
    if (!focused || !Picture1->isAncestorOf(focused) || VScroll1->maximum() <= 0) return;
    const int top = twips(focused->mapTo(Picture1, QPoint(0, 0)).y());
    const int bottom = top + twips(focused->height());
    const int shown_top = -scrolled_top(VScroll1->value());
    const int shown_height = twips(Picture2->height());
    if (top < shown_top)
        VScroll1->setValue(top / scroll_step);
    else if (bottom > shown_top + shown_height)
        VScroll1->setValue((bottom - shown_height + scroll_step - 1) / scroll_step);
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
    // The editor fills the main window's working area, and keeps filling it when the main window
    // is resized or maximized, so the plan shows as much as the screen allows.
    QWidget* client = area.viewport();
    sub->setGeometry(client->rect());
    client->installEventFilter(new FillArea(sub, client));
    sub->show();
    return sub;
}

} // namespace tav
