/*
 * Runs the action editor. open_new_action and open_action first check that the stored view period
 * can be read, then fill the editor with prepare_new_action or prepare_edit_action, and run it
 * modally. The pickers, the spinners and Combo1 edit shared state: the action's dates in the
 * pickers, the view period in view_start and view_days, and the last accepted dates in kept_start
 * and kept_end, which a rejected picker change falls back to. The flags editor_loading,
 * view_recalculating and picker_busy stop handlers from reacting to values the code writes itself.
 * Ok, Remove and Cancel all end in done, which redraws the plan editor's schedule.
 */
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

} // namespace

Aikataulu::~Aikataulu() {
    // Closing hides the dialog and moves the focus out of a picker, which settles a half-typed
    // date; its handler must not run on a dialog that is half torn down.
    disconnect(DTPicker2, nullptr, this, nullptr);
    disconnect(DTPicker3, nullptr, this, nullptr);
}

void Aikataulu::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The name field gets the focus each time the dialog is shown, after the base class has
    // handled the event.
    Text1->setFocus();
}

// ---- Filling ----

void Aikataulu::write_picker(DatePicker* picker, const QDate& date) {
    picker->put_date(date);
}

void Aikataulu::write_marks(const QDate& start, int days) {
    // The four dates fill the labels lbl_eka to lbl_nelj from left to right.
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
    // While editor_loading is set, laske_palkki, muuta_paivamaarat and the spinner handlers return
    // at once, so writing the fields triggers none of them.
    shared_.editor_loading = true;
    const RecordSet* period = shared_.rs_period.get();
    const bool has_period = has_current_row(period);
    // Without a period row, the view_start and view_days already held in shared_ are used as they
    // are.
    const StoredPeriod stored = has_period ? read_period(*period) : StoredPeriod{};
    if (has_period) {
        shared_.view_start = stored.start;
        shared_.view_days = stored.days;
    }
    // The new action spans the whole view period. For example, a start of 1 March with view_days
    // 30 gives an end of 31 March.
    const QDate end = shared_.view_start.addDays(shared_.view_days);
    alka_pvm->setText(short_date(shared_.view_start));
    write_picker(DTPicker2, shared_.view_start);
    lbl_paat_pvm->setText(short_date(end));
    write_picker(DTPicker3, end);
    shared_.kept_start = DTPicker2->date();
    shared_.kept_end = DTPicker3->date();
    write_marks(shared_.view_start, shared_.view_days);
    // The bar fills the whole frame, because the action covers the whole period; place_bar is not
    // needed here.
    Shape1->setGeometry(0, px(bar_top), Frame1->width(), px(bar_height));
    set_caption();
    fill_choices(has_period ? stored.choice : 0);
    // An index of -1 means the list has no entry; in that case the text is worked out from the two
    // dates.
    lbl_kesto->setText(Combo1->currentIndex() >= 0 ? Combo1->currentText()
                                                   : duration_text(shared_.view_start, end));
    set_spinners();
    shared_.editor_loading = false;
    // The warning comes after editor_loading is cleared, once every field has been filled.
    if (has_period && !stored.choice_readable()) shared_.message_box(this, choice_unreadable);
}

void Aikataulu::prepare_edit_action() {
    const RecordSet* period = shared_.rs_period.get();
    const RecordSet* actions = shared_.rs_actions.get();
    // Without both a period row and an action row, the editor is left unfilled.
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
    // The end is the start plus the action's days. For example, a start of 5 March with 10 days
    // gives 15 March. Dates that cannot be read give the view period's own end.
    write_picker(DTPicker3,
                 dates_unread ? stored.start.addDays(stored.days) : start.addDays(action.days));
    shared_.kept_start = DTPicker2->date();
    shared_.kept_end = DTPicker3->date();
    write_marks(shared_.view_start, shared_.view_days);
    // This overwrites the text that write_marks gave lbl_nelj with the view end shown in
    // lbl_paat_pvm.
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
    // The left edge comes from the days between view_start and the start picker, and the width
    // from the days between the two pickers. Both are scaled by place_floor against the frame
    // width w and view_days n.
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
    // Any value that is not a period choice, -1 included, leaves the spinners as they are.
    if (!is_period_choice(choice)) return;
    const int top = spinner_max(shared_.view_days, choice);
    for (QSpinBox* s : {UpDown1, UpDown2})
        s->setRange(0, top);
    // Each spinner shows its picker's date as a position counted from view_start in the units of
    // the chosen period.
    UpDown1->setValue(spinner_position(shared_.view_start, DTPicker2->date(), choice));
    UpDown2->setValue(spinner_position(shared_.view_start, DTPicker3->date(), choice));
}

void Aikataulu::show_duration() {
    lbl_kesto->setText(duration_text(DTPicker2->date(), DTPicker3->date()));
}

void Aikataulu::muuta_paivamaarat() {
    if (shared_.editor_loading) return;
    const int choice = Combo1->currentIndex();
    // The view length is worked out again from view_start and the choice, and the end label then
    // copies the last mark.
    if (is_period_choice(choice)) shared_.view_days = period_length(shared_.view_start, choice);
    write_marks(shared_.view_start, shared_.view_days);
    lbl_paat_pvm->setText(lbl_nelj->text());
}

// ---- The user's changes ----

void Aikataulu::DTPicker2_Change() {
    // set_spinners below calls setValue on the spinners, which would run their handlers;
    // picker_busy makes those handlers return.
    picker_busy = true;
    const QDate start = DTPicker2->date();
    // The view bound is checked first, then the order against the end picker. Either failure
    // restores kept_start.
    if (days_between(shared_.view_start, start) < 0) {
        shared_.message_box(this, start_before_view, Buttons::Ok, Icon::Information);
        // write_picker runs no checks, so restoring the date does not re-enter this handler's
        // logic.
        write_picker(DTPicker2, shared_.kept_start);
    } else if (days_between(start, DTPicker3->date()) < 0) {
        shared_.message_box(this, start_after_end, Buttons::Ok, Icon::Information);
        write_picker(DTPicker2, shared_.kept_start);
    } else {
        laske_palkki();
        set_spinners();
        // kept_start moves only on an accepted change.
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
    // A negative count means that the end falls after the view period's last day.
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
    // The start spinner is clamped to the end spinner's position; the setValue call re-enters this
    // handler with that value.
    if (UpDown1->value() > UpDown2->value())
        UpDown1->setValue(UpDown2->value()); // runs this handler again for that position
    else if (is_period_choice(choice))
        write_picker(DTPicker2, spinner_date(shared_.view_start, UpDown1->value(), choice));
    // However the spinner moved, the start date never stays after the end date.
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
    // Mirrors UpDown1_Change: the end never stays before the start.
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
    // This also ends the calls caused by setCurrentIndex(stored) in fill_choices and in the
    // reverts below, since they select the stored choice.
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
        // If storing fails, the combo goes back to the stored choice and nothing on screen is
        // recalculated.
        lengthen_period(shared_, chosen);
    } catch (const DbError& e) {
        show_db_error(e.what());
        Combo1->setCurrentIndex(stored);
        return;
    }
    // view_recalculating keeps the spinner handlers quiet while set_spinners moves the spinners to
    // the new range.
    shared_.view_recalculating = true;
    muuta_paivamaarat();
    laske_palkki();
    set_spinners();
    shared_.view_recalculating = false;
}

// ---- Closing ----

void Aikataulu::cmd_ok_Click() {
    const QString name = Text1->text();
    // The length is checked before emptiness, so an over-long name gets its own message.
    if (action_name_too_long(name)) {
        shared_.message_box(this, name_too_long);
        return;
    }
    if (name.isEmpty()) {
        shared_.message_box(this, name_missing);
        return;
    }
    try {
        // Dates that could not be read and were never reset leave the stored dates untouched; only
        // the name is written.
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
    // done may be reached more than once; closed_ makes the redraw run only the first time, after
    // the dialog has been hidden.
    if (closed_) return;
    closed_ = true;
    try {
        draw_actions(shared_);
        show_schedule_dates(shared_);
    } catch (const DbError& e) {
        // An error from the redraw is reported with the dialog as the parent of the message.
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
    // With no period row, or with a readable period, the editor opens without asking.
    if (!has_current_row(period) || read_period(*period).axis_readable()) return true;
    shared.message_box(shared.main_window, period_unreadable, Buttons::Ok, Icon::Warning);
    // The editor opens only if ask_period_again returns true.
    return ask_period_again(shared);
}

} // namespace

void open_new_action(Shared& shared) {
    if (!period_readable(shared)) return;
    // new_action_mode is set before the editor is built and filled.
    shared.new_action_mode = true;
    Aikataulu editor(shared, shared.main_window);
    // The name starts empty for a new action.
    editor.Text1->clear();
    editor.prepare_new_action();
    editor.exec();
}

void open_action(Shared& shared) {
    if (!period_readable(shared)) return;
    shared.new_action_mode = false;
    Aikataulu editor(shared, shared.main_window);
    // The editor is filled from the current rows of rs_period and rs_actions. If either row is
    // missing, it opens unfilled.
    editor.prepare_edit_action();
    editor.exec();
}

} // namespace tav
