#include "schedule/aikataulu.h"

#include "schedule/action_grid.h"
#include "schedule/schedule_db.h"
#include "schedule/schedule_rules.h"
#include "schedule/tark_vali2.h"
#include "shell/form_controls.h"
#include "shell/form_font.h"
#include "shell/shared.h"
#include "shell/twips.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <limits>

namespace tav {
namespace {

const QString start_before_view =
    QStringLiteral("Start time of the action can't be before start time of the view period!");
const QString start_after_end =
    QStringLiteral("Start time of the action can't be after end time of the action!");
const QString end_after_view =
    QStringLiteral("End time of the action can't be after end time of the view period.!");
const QString end_before_start =
    QStringLiteral("End time of the action can't be before start time of the action!");
const QString name_too_long =
    QString::fromUtf8("Nimi saa olla korkeintaan 50 merkki\xc3\xa4 pitk\xc3\xa4.");
const QString name_missing = QStringLiteral("The name is missing!");
const QString remove_question = QStringLiteral("Do you want to remove this action?");
const QString lengthen_question = QStringLiteral(
    "After lengthening of time period you can't shorten it back. Do you want to continue?");
const QString lengthen_only = QStringLiteral("View period can lengthened only.");

const QString period_unreadable =
    QStringLiteral("The stored time period of this target cannot be read. Set the time period "
                   "again, or press Cancel to leave it as it is.");
const QString choice_unreadable =
    QStringLiteral("The stored duration of this target's view period is not one of the choices. "
                   "Choose a duration to store it again; otherwise it is left as it is.");
const QString action_unreadable =
    QStringLiteral("The stored dates of this action cannot be read. They are left as they are "
                   "unless you set new ones and press Ok.");

const QString col_alk_aika = QStringLiteral("alk_aika");
const QString col_kesto = QStringLiteral("kesto");
const QString col_kesto_c = QStringLiteral("kesto_c");

// The bar frame as designed; the bar's top and height inside it.
constexpr int bar_frame_width = 7575;
constexpr int bar_top = 105;
constexpr int bar_height = 255;

QLabel* label(QWidget* parent, const char* name, const QString& text, QRect rect,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* l = place(new QLabel(text, parent), name, rect);
    l->setAlignment(align);
    return l;
}

QSpinBox* spinner(QWidget* parent, const char* name, const char* tip, QRect rect) {
    auto* s = place(new QSpinBox(parent), name, rect);
    s->setToolTip(QString::fromLatin1(tip));
    s->setRange(0, 0);
    ignore_wheel_unless_focused(s);
    return s;
}

} // namespace

Aikataulu::Aikataulu(Shared& shared, QWidget* parent) : QDialog(parent), shared_(shared) {
    setObjectName(QStringLiteral("Aikataulu"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    use_form_family(*this);
    setFont(form_font(*this, 9.75, false));
    setFixedSize(px_size(8055, 4800));
    const int frame_left = 240;
    const int frame_right = frame_left + bar_frame_width;

    Label5 = label(this, "Label5", QStringLiteral("The name of the action"),
                   px_rect(240, 90, 4000, 285));
    Label5->setFont(form_font(*Label5, 9.75, true));
    Text1 = place(new QLineEdit(this), "Text1", px_rect(240, 390, bar_frame_width, 375));
    Text1->setMaxLength(std::numeric_limits<int>::max()); // the 50-character limit is Ok's
    Label5->setBuddy(Text1);

    UpDown1 = spinner(this, "UpDown1", "Change start time", px_rect(frame_left, 900, 900, 345));
    UpDown2 =
        spinner(this, "UpDown2", "Change end time", px_rect(frame_right - 900, 900, 900, 345));
    Frame1 = place(new QFrame(this), "Frame1", px_rect(frame_left, 1320, bar_frame_width, 465));
    Frame1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    Shape1 = place(new QFrame(Frame1), "Shape1", px_rect(0, bar_top, bar_frame_width, bar_height));
    Shape1->setAutoFillBackground(true);
    QPalette bar = Shape1->palette();
    // Qt has no colour of active title bars; the selection colour plays that part in every style.
    bar.setColor(QPalette::Window, bar.color(QPalette::Active, QPalette::Highlight));
    Shape1->setPalette(bar);

    const int mark_width = 2100;
    const int third = bar_frame_width / 3;
    lbl_eka = label(this, "lbl_eka", QString(), px_rect(frame_left, 1815, mark_width, 255));
    lbl_toka =
        label(this, "lbl_toka", QString(),
              px_rect(frame_left + third - mark_width / 2, 1815, mark_width, 255), Qt::AlignCenter);
    lbl_kolk = label(this, "lbl_kolk", QString(),
                     px_rect(frame_left + 2 * third - mark_width / 2, 1815, mark_width, 255),
                     Qt::AlignCenter);
    lbl_nelj =
        label(this, "lbl_nelj", QString(), px_rect(frame_right - mark_width, 1815, mark_width, 255),
              Qt::AlignRight | Qt::AlignVCenter);

    const QFont bold = form_font(*this, 9.75, true);
    Frame3 = place(new QGroupBox(QStringLiteral("Action"), this), "Frame3",
                   px_rect(frame_left, 2190, 3675, 1800));
    Frame2 = place(new QGroupBox(QStringLiteral("View period"), this), "Frame2",
                   px_rect(frame_right - 3675, 2190, 3675, 1800));
    for (QGroupBox* g : {Frame3, Frame2})
        g->setFont(bold);
    Label10 = label(Frame3, "Label10", QStringLiteral("Start time"), px_rect(150, 390, 1170, 285));
    DTPicker2 = make_date_picker(Frame3, "DTPicker2", px_rect(1350, 360, 2175, 345));
    Label11 = label(Frame3, "Label11", QStringLiteral("End time"), px_rect(150, 870, 1170, 285));
    DTPicker3 = make_date_picker(Frame3, "DTPicker3", px_rect(1350, 840, 2175, 345));
    Label9 = label(Frame3, "Label9", QStringLiteral("Duration"), px_rect(150, 1350, 1170, 285));
    lbl_kesto = label(Frame3, "lbl_kesto", QString(), px_rect(1350, 1350, 2175, 285));
    Label10->setBuddy(DTPicker2);
    Label11->setBuddy(DTPicker3);

    Label6 = label(Frame2, "Label6", QStringLiteral("Start time"), px_rect(150, 390, 1170, 285));
    alka_pvm = label(Frame2, "alka_pvm", QString(), px_rect(1350, 390, 2175, 285));
    Label7 = label(Frame2, "Label7", QStringLiteral("End time"), px_rect(150, 870, 1170, 285));
    lbl_paat_pvm = label(Frame2, "lbl_paat_pvm", QString(), px_rect(1350, 870, 2175, 285));
    Label8 = label(Frame2, "Label8", QStringLiteral("Duration"), px_rect(150, 1350, 1170, 285));
    Combo1 = place(new QComboBox(Frame2), "Combo1", px_rect(1350, 1320, 2175, 345));
    ignore_wheel_unless_focused(Combo1);
    Label8->setBuddy(Combo1);
    // The group captions are bold; what they hold is not.
    for (QGroupBox* g : {Frame3, Frame2})
        for (QWidget* w : g->findChildren<QWidget*>())
            w->setFont(font());

    cmd_peruuta = make_enter_button(this, "cmd_peruuta", QStringLiteral("Cancel"),
                                    px_rect(frame_right - 3495, 4230, 1095, 375));
    Cmd_poista = make_enter_button(this, "Cmd_poista", QStringLiteral("Remove"),
                                   px_rect(frame_right - 2295, 4230, 1095, 375));
    cmd_ok = make_enter_button(this, "cmd_ok", QStringLiteral("Ok"),
                               px_rect(frame_right - 1095, 4230, 1095, 375));
    for (QPushButton* b : {cmd_peruuta, Cmd_poista, cmd_ok})
        b->setFont(form_font(*b, 8.25, false));

    QWidget* order[] = {Text1,  UpDown1,     UpDown2,    DTPicker2, DTPicker3,
                        Combo1, cmd_peruuta, Cmd_poista, cmd_ok};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(DTPicker2, &DatePicker::dateCommitted, this, &Aikataulu::DTPicker2_Change);
    connect(DTPicker3, &DatePicker::dateCommitted, this, &Aikataulu::DTPicker3_Change);
    connect(UpDown1, &QSpinBox::valueChanged, this, &Aikataulu::UpDown1_Change);
    connect(UpDown2, &QSpinBox::valueChanged, this, &Aikataulu::UpDown2_Change);
    connect(Combo1, &QComboBox::currentIndexChanged, this, &Aikataulu::Combo1_Click);
    connect(cmd_ok, &QPushButton::clicked, this, &Aikataulu::cmd_ok_Click);
    connect(Cmd_poista, &QPushButton::clicked, this, &Aikataulu::Cmd_poista_Click);
    connect(cmd_peruuta, &QPushButton::clicked, this, &Aikataulu::cmd_peruuta_Click);

    // Form_Load.
    shared_.view_recalculating = false;
    picker_busy = false;
}

Aikataulu::~Aikataulu() {
    // Closing hides the dialog and moves the focus out of a picker, which settles a half-typed
    // date; its handler must not run on a dialog that is half torn down.
    disconnect(DTPicker2, nullptr, this, nullptr);
    disconnect(DTPicker3, nullptr, this, nullptr);
}

void Aikataulu::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Text1->setFocus();
}

// ---- Filling ----

void Aikataulu::write_picker(DatePicker* picker, const QDate& date) {
    picker->put_date(date);
}

void Aikataulu::write_marks(const QDate& start, int days) {
    const auto marks = date_marks(start, days);
    QLabel* labels[] = {lbl_eka, lbl_toka, lbl_kolk, lbl_nelj};
    for (int i = 0; i < 4; ++i)
        labels[i]->setText(short_date(marks[i]));
}

void Aikataulu::fill_choices(int selected) {
    {
        // Filling an empty list selects its first entry; that is no choice of the user's.
        const QSignalBlocker quiet(Combo1);
        Combo1->clear();
        Combo1->addItems(period_choice_texts());
    }
    Combo1->setCurrentIndex(selected); // equals the stored choice: Combo1_Click does nothing
}

void Aikataulu::set_caption() {
    const RecordSet* targets = shared_.rs_targets.get();
    const QString name =
        has_current_row(targets) ? targets->value(QStringLiteral("Nimi")).toString() : QString();
    setWindowTitle(QStringLiteral("Scheduling - ") + name);
}

void Aikataulu::prepare_new_action() {
    shared_.editor_loading = true;
    const RecordSet* period = shared_.rs_period.get();
    const bool has_period = has_current_row(period);
    const StoredPeriod stored = has_period ? read_period(*period) : StoredPeriod{};
    if (has_period) {
        shared_.view_start = stored.start;
        shared_.view_days = stored.days;
    }
    const QDate end = shared_.view_start.addDays(shared_.view_days);
    alka_pvm->setText(short_date(shared_.view_start));
    write_picker(DTPicker2, shared_.view_start);
    lbl_paat_pvm->setText(short_date(end));
    write_picker(DTPicker3, end);
    shared_.kept_start = DTPicker2->date();
    shared_.kept_end = DTPicker3->date();
    write_marks(shared_.view_start, shared_.view_days);
    Shape1->setGeometry(0, px(bar_top), Frame1->width(), px(bar_height));
    set_caption();
    fill_choices(has_period ? stored.choice : 0);
    lbl_kesto->setText(Combo1->currentIndex() >= 0 ? Combo1->currentText()
                                                  : duration_text(shared_.view_start, end));
    set_spinners();
    shared_.editor_loading = false;
    if (has_period && !stored.choice_readable()) shared_.message_box(this, choice_unreadable);
}

void Aikataulu::prepare_edit_action() {
    const RecordSet* period = shared_.rs_period.get();
    const RecordSet* actions = shared_.rs_actions.get();
    if (!has_current_row(period) || !has_current_row(actions)) return;
    shared_.editor_loading = true;
    const StoredPeriod stored = read_period(*period);
    const StoredAction action = read_action(*actions);
    // Dates that cannot be read are not shown as if they were the action's: the pickers show
    // the whole view period, and Ok keeps the stored values unless the user sets new ones.
    dates_unread = !action.readable();
    shared_.view_days = stored.days;
    Text1->setText(actions->value(QStringLiteral("Nimi")).toString());
    shared_.view_start = stored.start;
    const QDate start = dates_unread ? stored.start : action.start;
    write_picker(DTPicker2, start);
    alka_pvm->setText(short_date(shared_.view_start));
    lbl_paat_pvm->setText(short_date(shared_.view_start.addDays(shared_.view_days)));
    write_picker(DTPicker3, dates_unread ? stored.start.addDays(stored.days)
                                         : start.addDays(action.days));
    shared_.kept_start = DTPicker2->date();
    shared_.kept_end = DTPicker3->date();
    write_marks(shared_.view_start, shared_.view_days);
    lbl_nelj->setText(lbl_paat_pvm->text());
    place_bar();
    set_caption();
    fill_choices(stored.choice);
    show_duration();
    set_spinners();
    shared_.editor_loading = false;
    if (dates_unread) shared_.message_box(this, action_unreadable);
    if (!stored.choice_readable()) shared_.message_box(this, choice_unreadable);
}

// ---- Arithmetic shown ----

void Aikataulu::place_bar() {
    const int w = twips(Frame1->width());
    const int n = shared_.view_days;
    const int o = days_between(shared_.view_start, DTPicker2->date());
    const int k = days_between(DTPicker2->date(), DTPicker3->date());
    Shape1->setGeometry(px(place_floor(w, o, n)), px(bar_top), px(place_floor(w, k, n)),
                        px(bar_height));
}

void Aikataulu::laske_palkki() {
    if (shared_.editor_loading) return;
    place_bar();
}

void Aikataulu::set_spinners() {
    const int choice = Combo1->currentIndex();
    if (!is_period_choice(choice)) return;
    const int top = spinner_max(shared_.view_days, choice);
    for (QSpinBox* s : {UpDown1, UpDown2})
        s->setRange(0, top);
    UpDown1->setValue(spinner_position(shared_.view_start, DTPicker2->date(), choice));
    UpDown2->setValue(spinner_position(shared_.view_start, DTPicker3->date(), choice));
}

void Aikataulu::show_duration() {
    lbl_kesto->setText(duration_text(DTPicker2->date(), DTPicker3->date()));
}

void Aikataulu::muuta_paivamaarat() {
    if (shared_.editor_loading) return;
    const int choice = Combo1->currentIndex();
    if (is_period_choice(choice)) shared_.view_days = period_length(shared_.view_start, choice);
    write_marks(shared_.view_start, shared_.view_days);
    lbl_paat_pvm->setText(lbl_nelj->text());
}

// ---- The user's changes ----

void Aikataulu::DTPicker2_Change() {
    picker_busy = true;
    const QDate start = DTPicker2->date();
    if (days_between(shared_.view_start, start) < 0) {
        shared_.message_box(this, start_before_view, Buttons::Ok, Icon::Information);
        write_picker(DTPicker2, shared_.kept_start);
    } else if (days_between(start, DTPicker3->date()) < 0) {
        shared_.message_box(this, start_after_end, Buttons::Ok, Icon::Information);
        write_picker(DTPicker2, shared_.kept_start);
    } else {
        laske_palkki();
        set_spinners();
        shared_.kept_start = start;
        show_duration();
        dates_unread = false;
    }
    picker_busy = false;
}

void Aikataulu::DTPicker3_Change() {
    picker_busy = true;
    const QDate end = DTPicker3->date();
    const QDate view_end = shared_.view_start.addDays(shared_.view_days);
    if (days_between(end, view_end) < 0) {
        shared_.message_box(this, end_after_view, Buttons::Ok, Icon::Information);
        write_picker(DTPicker3, shared_.kept_end);
    } else if (days_between(DTPicker2->date(), end) < 0) {
        shared_.message_box(this, end_before_start, Buttons::Ok, Icon::Information);
        write_picker(DTPicker3, shared_.kept_end);
    } else {
        set_spinners();
        laske_palkki();
        shared_.kept_end = end;
        show_duration();
        dates_unread = false;
    }
    picker_busy = false;
}

void Aikataulu::UpDown1_Change() {
    if (shared_.editor_loading || shared_.view_recalculating || picker_busy) return;
    const int choice = Combo1->currentIndex();
    if (UpDown1->value() > UpDown2->value())
        UpDown1->setValue(UpDown2->value()); // runs this handler again for that position
    else if (is_period_choice(choice))
        write_picker(DTPicker2, spinner_date(shared_.view_start, UpDown1->value(), choice));
    if (DTPicker3->date() < DTPicker2->date()) write_picker(DTPicker2, DTPicker3->date());
    laske_palkki();
    show_duration();
    shared_.kept_start = DTPicker2->date();
    dates_unread = false;
}

void Aikataulu::UpDown2_Change() {
    if (shared_.editor_loading || shared_.view_recalculating || picker_busy) return;
    const int choice = Combo1->currentIndex();
    if (UpDown2->value() < UpDown1->value())
        UpDown2->setValue(UpDown1->value()); // runs this handler again for that position
    else if (is_period_choice(choice))
        write_picker(DTPicker3, spinner_date(shared_.view_start, UpDown2->value(), choice));
    if (DTPicker3->date() < DTPicker2->date()) write_picker(DTPicker3, DTPicker2->date());
    laske_palkki();
    show_duration();
    shared_.kept_end = DTPicker3->date();
    dates_unread = false;
}

void Aikataulu::Combo1_Click() {
    RecordSet* period = shared_.rs_period.get();
    if (!has_current_row(period)) return;
    const StoredPeriod now = read_period(*period);
    const int stored = now.choice;
    const int chosen = Combo1->currentIndex();
    if (chosen == stored || chosen < 0) return;
    // A stored choice that cannot be read is compared by the length it stands for.
    const bool shorter = now.choice_readable()
                             ? chosen < stored
                             : !now.axis_readable() || period_length(now.start, chosen) < now.days;
    if (shorter) {
        shared_.message_box(this, lengthen_only);
        Combo1->setCurrentIndex(stored);
        return;
    }
    if (shared_.message_box(this, lengthen_question, Buttons::OkCancel) != Answer::Ok) {
        Combo1->setCurrentIndex(stored);
        return;
    }
    try {
        lengthen_period(shared_, chosen);
    } catch (const DbError& e) {
        show_db_error(e.what());
        Combo1->setCurrentIndex(stored);
        return;
    }
    shared_.view_recalculating = true;
    muuta_paivamaarat();
    laske_palkki();
    set_spinners();
    shared_.view_recalculating = false;
}

// ---- Closing ----

void Aikataulu::cmd_ok_Click() {
    const QString name = Text1->text();
    if (action_name_too_long(name)) {
        shared_.message_box(this, name_too_long);
        return;
    }
    if (name.isEmpty()) {
        shared_.message_box(this, name_missing);
        return;
    }
    try {
        if (dates_unread)
            save_action_name(shared_, name);
        else
            save_action(shared_, name, DTPicker2->date(), DTPicker3->date());
    } catch (const DbError& e) {
        show_db_error(e.what());
        return;
    }
    accept();
}

void Aikataulu::Cmd_poista_Click() {
    if (shared_.message_box(this, remove_question, Buttons::OkCancel) != Answer::Ok) return;
    try {
        remove_action(shared_);
    } catch (const DbError& e) {
        show_db_error(e.what());
        return;
    }
    accept();
}

void Aikataulu::cmd_peruuta_Click() {
    reject();
}

void Aikataulu::done(int result) {
    QDialog::done(result);
    if (closed_) return;
    closed_ = true;
    try {
        draw_actions(shared_);
        show_schedule_dates(shared_);
    } catch (const DbError& e) {
        show_db_error(e.what());
    }
}

void Aikataulu::show_db_error(const char* what) {
    shared_.message_box(this, QString::fromUtf8(what), Buttons::Ok, Icon::Critical);
}

namespace {

// The editor needs the period's first day and length; when they cannot be read the user sets
// the period again, or leaves it as it is. True when the editor can open.
bool period_readable(Shared& shared) {
    const RecordSet* period = shared.rs_period.get();
    if (!has_current_row(period) || read_period(*period).axis_readable()) return true;
    shared.message_box(shared.main_window, period_unreadable, Buttons::Ok, Icon::Warning);
    return ask_period_again(shared);
}

} // namespace

void open_new_action(Shared& shared) {
    if (!period_readable(shared)) return;
    shared.new_action_mode = true;
    Aikataulu editor(shared, shared.main_window);
    editor.Text1->clear();
    editor.prepare_new_action();
    editor.exec();
}

void open_action(Shared& shared) {
    if (!period_readable(shared)) return;
    shared.new_action_mode = false;
    Aikataulu editor(shared, shared.main_window);
    editor.prepare_edit_action();
    editor.exec();
}

} // namespace tav
