// The action editor on a real database: filling it for a new or an opened action, the date
// pickers and spinners with their checks, lengthening the view period, Ok / Remove / Cancel and
// the redraw of the schedule after every close.

#include "schedule/action_grid.h"
#include "schedule/aikataulu.h"
#include "schedule/schedule_view.h"
#include "tests/schedule/schedule_fixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::test;

namespace {

// Every period in these tests starts here. Choice 0 runs 31 days to 1 April, choice 1 runs 92 days
// to 1 June, and choice 3 runs 365 days.
const QDate march1(2013, 3, 1);

std::unique_ptr<Aikataulu> new_action(ScheduleFixture& f) {
    // The mode flag is set before the editor is built. Text1 is cleared before prepare_new_action
    // fills the dialog for an action not yet stored.
    f.shared.new_action_mode = true;
    auto e = std::make_unique<Aikataulu>(f.shared);
    e->Text1->clear();
    e->prepare_new_action();
    return e;
}

// The editor on row `row` of the schedule, as a click on its name opens it.
std::unique_ptr<Aikataulu> opened_action(ScheduleFixture& f, int row) {
    // The editor takes its action from the current row of rs_actions, so the set is stepped to
    // `row` before the editor is built and prepared.
    f.shared.new_action_mode = false;
    RecordSet& actions = *f.shared.rs_actions;
    actions.move_first();
    for (int i = 0; i < row; ++i)
        actions.move_next();
    auto e = std::make_unique<Aikataulu>(f.shared);
    e->prepare_edit_action();
    return e;
}

// The bar frame's width in twips, 7575 in these tests. Shape1's position and width are this width
// scaled by days over the period's length.
int bar_frame_width(const Aikataulu& e) {
    return twips(e.Frame1->width());
}

} // namespace

class TestActionEditor : public QObject {
    Q_OBJECT
private slots:
    void new_action_spans_the_period_and_is_stored() {
        ScheduleFixture f;
        f.period(march1, 0);
        f.load();
        auto e = new_action(f);
        QCOMPARE(e->windowTitle(), QStringLiteral("Scheduling - Marathon"));
        QCOMPARE(e->DTPicker2->date(), march1);
        // On the 31-day period a new action spans it all. The axis labels fall 10 and 20 days in,
        // because 31/3 and 62/3 are cut down.
        QCOMPARE(e->DTPicker3->date(), QDate(2013, 4, 1));
        QCOMPARE(e->alka_pvm->text(), QStringLiteral("1 Mar 2013"));
        QCOMPARE(e->lbl_paat_pvm->text(), QStringLiteral("1 Apr 2013"));
        QCOMPARE(QStringList({e->lbl_eka->text(), e->lbl_toka->text(), e->lbl_kolk->text(),
                              e->lbl_nelj->text()}),
                 QStringList({"1 Mar 2013", "11 Mar 2013", "21 Mar 2013", "1 Apr 2013"}));
        QCOMPARE(e->Shape1->x(), 0);
        QCOMPARE(e->Shape1->width(), e->Frame1->width());
        QCOMPARE(bar_frame_width(*e), 7575);
        QCOMPARE(e->lbl_kesto->text(), QStringLiteral("1 month"));
        QCOMPARE(e->Combo1->count(), 10);
        QCOMPARE(e->Combo1->currentIndex(), 0);
        // On a 31-day period both spinners count days from the period start, from 0 to 31. The
        // start spinner reads 0 and the end spinner 31.
        for (QSpinBox* s : {e->UpDown1, e->UpDown2}) {
            QCOMPARE(s->minimum(), 0);
            QCOMPARE(s->maximum(), 31);
        }
        QCOMPARE(e->UpDown1->value(), 0);
        QCOMPARE(e->UpDown2->value(), 31);
        QVERIFY(!f.shared.editor_loading);
        QVERIFY(f.seams.shown.empty());

        // Ok stores one row with the picker dates, 31 days and the fixture's target, and redraws
        // the schedule exactly once.
        const int drawn = schedule_calls().draw_actions;
        e->Text1->setText(QStringLiteral("Train"));
        e->cmd_ok->click();
        QCOMPARE(e->result(), int(QDialog::Accepted));
        QCOMPARE(f.count(QStringLiteral("toiminta2 WHERE nimi = 'Train' AND alk_aika = "
                                        "'2013-03-01' AND kesto = 31 AND tav_nro = %1")
                             .arg(f.target)),
                 1);
        QCOMPARE(schedule_calls().draw_actions, drawn + 1);
        QCOMPARE(f.shown_names().size(), 1);
    }

    void end_moved_by_the_picker() {
        ScheduleFixture f;
        f.period(march1, 0);
        f.load();
        auto e = new_action(f);
        e->DTPicker3->setDate(QDate(2013, 3, 15));
        QVERIFY(f.seams.shown.empty());
        // An end on 15 March is 14 days after the start, so the bar is 14/31 of the frame and the
        // end spinner reads 14. kept_end holds the last accepted end.
        QCOMPARE(e->Shape1->width(), px(bar_frame_width(*e) * 14 / 31));
        QCOMPARE(e->lbl_kesto->text(), QStringLiteral("14 d"));
        QCOMPARE(e->UpDown2->value(), 14);
        QCOMPARE(f.shared.kept_end, QDate(2013, 3, 15));
        // A start on 8 March is 7 days in. The bar starts at 7/31 of the frame and, ending on 15
        // March, is also 7/31 wide.
        e->DTPicker2->setDate(QDate(2013, 3, 8));
        QCOMPARE(e->Shape1->x(), px(bar_frame_width(*e) * 7 / 31));
        QCOMPARE(e->Shape1->width(), px(bar_frame_width(*e) * 7 / 31));
        QCOMPARE(e->UpDown1->value(), 7);
        QCOMPARE(e->lbl_kesto->text(), QStringLiteral("7 d"));
    }

    void picker_checks_data() {
        QTest::addColumn<bool>("start_picker");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QDate>("shown");
        // Last accepted: start 10 March, end 15 March, on a period of 1 March - 1 April.
        QTest::newRow("start before the period")
            << true << QDate(2013, 2, 28)
            << "Start time of the action can't be before start time of the view period!"
            << QDate(2013, 3, 10);
        QTest::newRow("start after the end")
            << true << QDate(2013, 3, 20)
            << "Start time of the action can't be after end time of the action!"
            << QDate(2013, 3, 10);
        QTest::newRow("end after the period")
            << false << QDate(2013, 4, 2)
            << "End time of the action can't be after end time of the view period.!"
            << QDate(2013, 3, 15);
        QTest::newRow("end before the start")
            << false << QDate(2013, 3, 5)
            << "End time of the action can't be before start time of the action!"
            << QDate(2013, 3, 15);
        // The limits themselves are accepted: a start on the period's first day, a start equal to
        // the end (an action of no length), and an end on the period's last day.
        QTest::newRow("start on the first day") << true << march1 << "" << march1;
        QTest::newRow("start on the end") << true << QDate(2013, 3, 15) << "" << QDate(2013, 3, 15);
        QTest::newRow("end on the last day")
            << false << QDate(2013, 4, 1) << "" << QDate(2013, 4, 1);
    }
    void picker_checks() {
        QFETCH(bool, start_picker);
        QFETCH(QDate, date);
        QFETCH(QString, message);
        QFETCH(QDate, shown);
        ScheduleFixture f;
        f.period(march1, 0);
        f.load();
        auto e = new_action(f);
        // These set the last accepted dates the rows refer to: end 15 March, start 10 March.
        e->DTPicker3->setDate(QDate(2013, 3, 15));
        e->DTPicker2->setDate(QDate(2013, 3, 10));
        const QRect bar = e->Shape1->geometry();
        QDateEdit* picker = start_picker ? e->DTPicker2 : e->DTPicker3;
        picker->setDate(date);
        // A refused date is put back to the last accepted one, so the picker shows `shown`, not
        // `date`.
        QCOMPARE(picker->date(), shown);
        if (message.isEmpty()) {
            QVERIFY(f.seams.shown.empty());
            return;
        }
        QCOMPARE(f.seams.texts(), QStringList{message});
        QCOMPARE(f.seams.shown[0].title, QStringLiteral("Orlemund Tavrelon"));
        // Each refusal is one information box with only an Ok button, under the application's
        // title.
        QCOMPARE(f.seams.shown[0].icon, Icon::Information);
        QCOMPARE(f.seams.shown[0].buttons, Buttons::Ok);
        // Putting the kept date back is no new change: nothing else moved, no second message.
        QCOMPARE(e->Shape1->geometry(), bar);
        QCOMPARE(start_picker ? f.shared.kept_start : f.shared.kept_end, shown);
        // The guard flag is down again once the kept date has been put back.
        QVERIFY(!e->picker_busy);
    }

    // Digits typed into a picker are one date only once the user settles on it; a half-typed
    // "2" on the way to "20" is no date to refuse.
    void typed_dates_are_checked_when_committed_data() {
        QTest::addColumn<bool>("start_picker");
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("commit_key"); // 0: not committed
        QTest::addColumn<QString>("message");
        QTest::addColumn<QDate>("kept");
        // The sections go into the data table as ints and are cast back before use.
        const int day = int(QDateTimeEdit::DaySection);
        const int month = int(QDateTimeEdit::MonthSection);
        // Last accepted: start 10 March, end 15 March, on a period of 1 March - 1 April.
        QTest::newRow("end 20, not yet committed")
            << false << day << "20" << 0 << "" << QDate(2013, 3, 15);
        QTest::newRow("end 2, not yet committed")
            << false << day << "2" << 0 << "" << QDate(2013, 3, 15);
        // Enter and Tab both commit the typed day. 20 and 29 March lie between the start and the
        // period's end, so they are kept.
        QTest::newRow("end 20, Enter")
            << false << day << "20" << int(Qt::Key_Return) << "" << QDate(2013, 3, 20);
        QTest::newRow("end 29, leaving by Tab")
            << false << day << "29" << int(Qt::Key_Tab) << "" << QDate(2013, 3, 29);
        // A committed "2" or "05" means 2 or 5 March, before the 10 March start, so the end stays
        // at 15 March.
        QTest::newRow("end 2, Enter")
            << false << day << "2" << int(Qt::Key_Return)
            << "End time of the action can't be before start time of the action!"
            << QDate(2013, 3, 15);
        QTest::newRow("end 05, leaving by Tab")
            << false << day << "05" << int(Qt::Key_Tab)
            << "End time of the action can't be before start time of the action!"
            << QDate(2013, 3, 15);
        // Up on the month section moves the end to 15 April, past the period's end on 1 April, so
        // it is refused.
        QTest::newRow("end a month on, by the arrow")
            << false << month << "" << int(Qt::Key_Up)
            << "End time of the action can't be after end time of the view period.!"
            << QDate(2013, 3, 15);
        QTest::newRow("start 28, Enter")
            << true << day << "28" << int(Qt::Key_Return)
            << "Start time of the action can't be after end time of the action!"
            << QDate(2013, 3, 10);
        // "1" gives 1 March and Up then steps the day to 2 March. That is inside the period and
        // before the end, so no message is shown.
        QTest::newRow("start 1, then the arrow steps to 2")
            << true << day << "1" << int(Qt::Key_Up) << "" << QDate(2013, 3, 2);
        QTest::newRow("start a month back, by the arrow")
            << true << month << "" << int(Qt::Key_Down)
            << "Start time of the action can't be before start time of the view period!"
            << QDate(2013, 3, 10);
    }
    void typed_dates_are_checked_when_committed() {
        QFETCH(bool, start_picker);
        QFETCH(int, section);
        QFETCH(QString, typed);
        QFETCH(int, commit_key);
        QFETCH(QString, message);
        QFETCH(QDate, kept);
        ScheduleFixture f;
        f.period(march1, 0);
        f.load();
        auto e = new_action(f);
        e->DTPicker3->setDate(QDate(2013, 3, 15));
        e->DTPicker2->setDate(QDate(2013, 3, 10));
        // The dialog is shown and exposed so the key clicks reach the focused picker.
        e->show();
        QVERIFY(QTest::qWaitForWindowExposed(e.get()));
        QDateEdit* picker = start_picker ? e->DTPicker2 : e->DTPicker3;
        picker->setFocus();
        picker->setSelectedSection(QDateTimeEdit::Section(section));
        QTest::keyClicks(picker, typed);
        // Nothing is refused while digits are still being typed.
        QVERIFY2(f.seams.shown.empty(), qPrintable(f.seams.texts().join(u'|')));
        if (commit_key) QTest::keyClick(picker, Qt::Key(commit_key));
        QCOMPARE(f.seams.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(start_picker ? f.shared.kept_start : f.shared.kept_end, kept);
        if (commit_key) QCOMPARE(picker->date(), kept);
        // The length label follows only the kept dates, never a refused or uncommitted one.
        QCOMPARE(e->lbl_kesto->text(), duration_text(f.shared.kept_start, f.shared.kept_end));
    }

    void one_year_spinner_steps_a_week() {
        ScheduleFixture f;
        // Choice 3 is a 365-day period, on which the spinners count weeks, up to 52.
        f.period(march1, 3);
        f.load();
        auto e = new_action(f);
        QCOMPARE(e->UpDown1->maximum(), 52);
        QCOMPARE(e->UpDown2->value(), 52);
        e->UpDown1->stepBy(1);
        QCOMPARE(e->DTPicker2->date(), march1.addDays(7));
        QCOMPARE(f.shared.kept_start, march1.addDays(7));
        QCOMPARE(e->Shape1->x(), px(bar_frame_width(*e) * 7 / 365));
        // The end snaps to a whole week from the period start.
        e->UpDown2->stepBy(-1);
        // The end spinner stood at 52 for the full 365 days. One step down gives 51*7 = 357 days
        // from 1 March (21 February 2014), not 365 - 7. From the 8 March start that is 11 months
        // and 13 days.
        QCOMPARE(e->DTPicker3->date(), march1.addDays(51 * 7));
        QCOMPARE(e->lbl_kesto->text(), QStringLiteral("11 mo 13 d"));
    }

    void start_spinner_is_held_at_the_end() {
        ScheduleFixture f;
        f.period(march1, 0);
        f.load();
        auto e = new_action(f);
        // An end spinner of 14 gives 15 March. A start of 20 would pass it, so the start spinner
        // is held at 14 and the action has no length and a zero-width bar.
        e->UpDown2->setValue(14);
        QCOMPARE(e->DTPicker3->date(), QDate(2013, 3, 15));
        e->UpDown1->setValue(20);
        QCOMPARE(e->UpDown1->value(), 14);
        QCOMPARE(e->DTPicker2->date(), QDate(2013, 3, 15));
        QCOMPARE(e->lbl_kesto->text(), QStringLiteral("0 d"));
        QCOMPARE(e->Shape1->width(), 0);
        // And the end spinner at the start.
        e->UpDown2->setValue(3);
        QCOMPARE(e->UpDown2->value(), 14);
        QCOMPARE(e->DTPicker3->date(), QDate(2013, 3, 15));
        // Neither hold shows a message; the spinner just stops.
        QVERIFY(f.seams.shown.empty());
    }

    void names_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // Names of up to 50 characters pass. At 51 the length message is shown.
        QTest::newRow("50 characters") << QString(50, QLatin1Char('x')) << "";
        QTest::newRow("51 characters")
            << QString(51, QLatin1Char('x'))
            << QString::fromUtf8("Nimi saa olla korkeintaan 50 merkki\xc3\xa4 pitk\xc3\xa4.");
        QTest::newRow("empty") << ""
                               << "The name is missing!";
        // Blanks alone pass the missing-name check and are stored as typed.
        QTest::newRow("blanks") << "   "
                                << "";
    }
    void names() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        ScheduleFixture f;
        f.period(march1, 0);
        f.load();
        auto e = new_action(f);
        e->Text1->setText(name);
        e->cmd_ok->click();
        if (message.isEmpty()) {
            QVERIFY(f.seams.shown.empty());
            QCOMPARE(e->result(), int(QDialog::Accepted));
            // The stored name keeps the typed length, so three blanks are stored as three
            // characters.
            QCOMPARE(scalar(f.shared, QStringLiteral("SELECT length(nimi) FROM toiminta2")),
                     name.size());
        } else {
            QCOMPARE(f.seams.texts(), QStringList{message});
            QCOMPARE(f.seams.shown[0].buttons, Buttons::Ok);
            // A refused name leaves the dialog open with the text as typed, and no row is written.
            QCOMPARE(e->result(), 0); // still open
            QCOMPARE(e->Text1->text(), name);
            QCOMPARE(f.count(QStringLiteral("toiminta2")), 0);
        }
    }

    void remove_data() {
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QStringList>("left");
        // Removing while a new action is open deletes no stored row. Removing the action opened on
        // row 1 deletes "Two".
        QTest::newRow("new action") << false << QStringList{"One", "Two", "Three"};
        QTest::newRow("opened on row 1") << true << QStringList{"One", "Three"};
    }
    void remove() {
        QFETCH(bool, opened);
        QFETCH(QStringList, left);
        ScheduleFixture f;
        f.period(march1, 0);
        for (const char* name : {"One", "Two", "Three"})
            f.action(QString::fromLatin1(name), march1, 3);
        f.load();
        auto e = opened ? opened_action(f, 1) : new_action(f);
        // The set is put on its first row, wherever new_action left it, so the new-action case
        // doesn't depend on the set's position.
        if (!opened) f.shared.rs_actions->move_first(); // wherever the set stands
        // The first confirmation is answered Cancel: nothing is removed and the dialog stays open.
        f.seams.answer(Answer::Cancel);
        e->Cmd_poista->click();
        QCOMPARE(e->result(), 0);
        QCOMPARE(f.count(QStringLiteral("toiminta2")), 3);
        f.seams.answer(Answer::Ok);
        e->Cmd_poista->click();
        QCOMPARE(f.seams.texts(),
                 QStringList(2, QStringLiteral("Do you want to remove this action?")));
        QCOMPARE(f.seams.shown[0].buttons, Buttons::OkCancel);
        QCOMPARE(e->result(), int(QDialog::Accepted));
        QStringList names;
        // The schedule is redrawn after the removal, and its visible name labels list what is
        // left.
        for (QLabel* l : f.shown_names())
            names << l->text();
        QCOMPARE(names, left);
        QCOMPARE(f.count(QStringLiteral("toiminta2")), left.size());
    }

    void opened_action_is_changed_in_place() {
        ScheduleFixture f;
        f.period(march1, 0);
        f.action(QStringLiteral("One"), march1, 3);
        f.action(QStringLiteral("Two"), QDate(2013, 3, 5), 4);
        f.load();
        auto e = opened_action(f, 1);
        QCOMPARE(e->Text1->text(), QStringLiteral("Two"));
        // "Two" starts on 5 March and lasts 4 days, so it ends on 9 March. The spinners read 4 and
        // 8 days from the period start, and the bar sits at 4/31 of the 7575-twip frame.
        QCOMPARE(e->DTPicker3->date(), QDate(2013, 3, 9));
        QCOMPARE(e->lbl_kesto->text(), QStringLiteral("4 d"));
        QCOMPARE(e->UpDown1->value(), 4);
        QCOMPARE(e->UpDown2->value(), 8);
        QCOMPARE(e->Shape1->x(), px(7575 * 4 / 31));
        e->Text1->setText(QStringLiteral("Two, longer"));
        e->DTPicker3->setDate(QDate(2013, 3, 20));
        // Ok updates the opened row in place: there are still two rows, and the new end on 20
        // March gives 15 days.
        e->cmd_ok->click();
        QCOMPARE(f.count(QStringLiteral("toiminta2")), 2);
        QCOMPARE(f.count(QStringLiteral("toiminta2 WHERE nimi = 'Two, longer' AND alk_aika = "
                                        "'2013-03-05' AND kesto = 15")),
                 1);
    }

    void cancel_after_lengthening_keeps_the_longer_period() {
        ScheduleFixture f;
        f.period(march1, 0);
        f.action(QStringLiteral("One"), march1, 10);
        f.load();
        // The main schedule's first bar width, compared after the longer period has shrunk its
        // scale.
        const int before = f.shared.schedule().bars[0]->width();
        auto e = opened_action(f, 0);
        f.seams.answer(Answer::Ok);
        // Choice 3 lengthens the period to 365 days. The question is answered Ok, and the period
        // row is written at once, before the action is closed.
        e->Combo1->setCurrentIndex(3);
        QCOMPARE(f.seams.texts(),
                 QStringList{"After lengthening of time period you can't shorten it back. Do you "
                             "want to continue?"});
        QCOMPARE(f.seams.shown[0].buttons, Buttons::OkCancel);
        QCOMPARE(f.count(QStringLiteral("tark_vali2 WHERE kesto = 365 AND kesto_c = 3 AND "
                                        "alk_aika = '2013-03-01'")),
                 1);
        QCOMPARE(f.shared.view_days, 365);
        // 365/3 = 121.7 and 730/3 = 243.3 are cut to 121 and 243 days, giving 30 June and 30
        // October. The last axis date and the end label are 1 March 2014.
        QCOMPARE(
            QStringList({e->lbl_eka->text(), e->lbl_toka->text(), e->lbl_kolk->text(),
                         e->lbl_nelj->text(), e->lbl_paat_pvm->text()}),
            QStringList({"1 Mar 2013", "30 Jun 2013", "30 Oct 2013", "1 Mar 2014", "1 Mar 2014"}));
        // The 10-day bar is now 10/365 of the frame. The spinners switch to weeks, so 10 days
        // reads as 1.
        QCOMPARE(e->Shape1->width(), px(7575 * 10 / 365));
        QCOMPARE(e->UpDown1->maximum(), 52);
        QCOMPARE(e->UpDown2->value(), 1);
        QVERIFY(!f.shared.view_recalculating);

        // Cancel drops the action's changes but not the lengthened period: the 10-day row and the
        // 365-day period both remain. The main schedule is redrawn on the longer scale.
        e->cmd_peruuta->click();
        QCOMPARE(f.count(QStringLiteral("toiminta2 WHERE kesto = 10")), 1);
        QCOMPARE(f.count(QStringLiteral("tark_vali2 WHERE kesto = 365")), 1);
        QVERIFY(f.shared.schedule().bars[0]->width() < before);
        QCOMPARE(f.shared.schedule().dates[3]->text(), QStringLiteral("1 Mar 2014"));
    }

    void period_is_never_shortened_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("message");
        // The stored period is choice 1, 92 days. A shorter choice only gets a message, and a
        // longer one answered Cancel is not applied. Either way the combo returns to 1, and the
        // stored period and end label stay as they were.
        QTest::newRow("shorter") << 0 << Answer::Ok << "View period can lengthened only.";
        QTest::newRow("longer, cancelled")
            << 5 << Answer::Cancel
            << "After lengthening of time period you can't shorten it back. Do you want to "
               "continue?";
    }
    void period_is_never_shortened() {
        QFETCH(int, choice);
        QFETCH(Answer, answer);
        QFETCH(QString, message);
        ScheduleFixture f;
        f.period(march1, 1);
        f.load();
        auto e = new_action(f);
        f.seams.answer(answer);
        e->Combo1->setCurrentIndex(choice);
        QCOMPARE(f.seams.texts(), QStringList{message});
        QCOMPARE(e->Combo1->currentIndex(), 1);
        QCOMPARE(f.count(QStringLiteral("tark_vali2 WHERE kesto_c = 1 AND kesto = 92")), 1);
        QCOMPARE(e->lbl_paat_pvm->text(), QStringLiteral("1 Jun 2013"));
    }

    void database_errors_leave_the_editor_open_data() {
        QTest::addColumn<bool>("opened");
        QTest::newRow("new action") << false;
        QTest::newRow("opened action") << true;
    }
    void database_errors_leave_the_editor_open() {
        QFETCH(bool, opened);
        ScheduleFixture f;
        f.period(march1, 0);
        f.action(QStringLiteral("One"), march1, 3);
        f.load();
        auto e = opened ? opened_action(f, 0) : new_action(f);
        // A SQLite trigger aborts every INSERT (new action) or UPDATE (opened action) on the
        // actions table with the text "disk is full".
        exec_sql(f.shared, QStringLiteral("CREATE TRIGGER no_writes BEFORE %1 ON toiminta2 BEGIN "
                                          "SELECT RAISE(ABORT, 'disk is full'); END")
                               .arg(opened ? "UPDATE" : "INSERT"));
        e->Text1->setText(QStringLiteral("Two"));
        const int drawn = schedule_calls().draw_actions;
        e->cmd_ok->click();
        // The failure gives one box carrying the database's text. The dialog stays open, the
        // schedule is not redrawn, and the stored row "One" is untouched.
        QCOMPARE(f.seams.shown.size(), size_t(1));
        QVERIFY(f.seams.shown[0].text.contains(QStringLiteral("disk is full")));
        QCOMPARE(f.seams.shown[0].title, QStringLiteral("Orlemund Tavrelon"));
        QCOMPARE(e->result(), 0);
        QCOMPARE(schedule_calls().draw_actions, drawn);
        QCOMPARE(f.count(QStringLiteral("toiminta2 WHERE nimi = 'One'")), 1);

        // Nothing waits in the set to be written by a later move; a second Ok writes once.
        f.shared.rs_actions->move_first();
        QCOMPARE(f.count(QStringLiteral("toiminta2")), 1);
        exec_sql(f.shared, QStringLiteral("DROP TRIGGER no_writes"));
        if (opened) {
            f.shared.rs_actions->move_first(); // the row the editor was opened on
        } else {
            // For a new action the set is moved past its last row before Ok is pressed again.
            while (!f.shared.rs_actions->eof())
                f.shared.rs_actions->move_next();
        }
        // With the trigger gone, Ok writes once: the update leaves one row, and the insert adds
        // the second.
        e->cmd_ok->click();
        QCOMPARE(e->result(), int(QDialog::Accepted));
        QCOMPARE(f.count(QStringLiteral("toiminta2")), opened ? 1 : 2);
        QCOMPARE(f.count(QStringLiteral("toiminta2 WHERE nimi = 'Two'")), 1);
    }

    void failed_lengthening_keeps_the_old_choice() {
        ScheduleFixture f;
        f.period(march1, 0);
        f.load();
        auto e = new_action(f);
        // Writes to the period table fail from here, so the lengthening confirmed below can't be
        // stored.
        exec_sql(f.shared, QStringLiteral("CREATE TRIGGER no_writes BEFORE UPDATE ON tark_vali2 "
                                          "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
        f.seams.answer(Answer::Ok);
        e->Combo1->setCurrentIndex(3);
        // Two boxes are shown: the lengthening question, answered Ok, then the failure with the
        // database's text.
        QCOMPARE(f.seams.shown.size(), size_t(2));
        QVERIFY(f.seams.shown[1].text.contains(QStringLiteral("disk is full")));
        // Everything keeps the 31-day choice: the combo, view_days, the end label, the record
        // set's kesto and the stored row.
        QCOMPARE(e->Combo1->currentIndex(), 0);
        QCOMPARE(f.shared.view_days, 31);
        QCOMPARE(e->lbl_paat_pvm->text(), QStringLiteral("1 Apr 2013"));
        QCOMPARE(f.shared.rs_period->value(QStringLiteral("kesto")).toInt(), 31);
        QCOMPARE(f.count(QStringLiteral("tark_vali2 WHERE kesto = 31 AND kesto_c = 0")), 1);
    }

    void keyboard_and_close_box() {
        ScheduleFixture f;
        f.period(march1, 0);
        f.load();
        auto e = new_action(f);
        e->show();
        QVERIFY(QTest::qWaitForWindowExposed(e.get()));
        // Enter in the name box presses nothing.
        e->Text1->setFocus();
        // Enter in the name box neither closes the dialog nor presses Ok, and none of the three
        // buttons is default or auto-default.
        QTest::keyClick(e->Text1, Qt::Key_Return);
        QVERIFY(e->isVisible());
        QVERIFY(f.seams.shown.empty());
        for (QPushButton* b : {e->cmd_ok, e->Cmd_poista, e->cmd_peruuta})
            QVERIFY(!b->autoDefault() && !b->isDefault());
        // A focused button takes Enter.
        e->cmd_ok->setFocus();
        // With Ok focused, Enter presses it, and the empty name is refused.
        QTest::keyClick(e->cmd_ok, Qt::Key_Return);
        QCOMPARE(f.seams.texts(), QStringList{"The name is missing!"});
        QVERIFY(e->DTPicker2->calendarPopup());
        // Tab leaves a date picker in one press.
        e->DTPicker2->setFocus();
        // One Tab moves focus from the start picker straight to the end picker.
        QTest::keyClick(e->DTPicker2, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e->DTPicker3));

        // The close box acts like Cancel: nothing written, the schedule redrawn once.
        e->Text1->setText(QStringLiteral("Not kept"));
        const int drawn = schedule_calls().draw_actions;
        // The typed name is dropped along with the dialog, as with Cancel.
        e->close();
        QVERIFY(!e->isVisible());
        QCOMPARE(schedule_calls().draw_actions, drawn + 1);
        QCOMPARE(f.count(QStringLiteral("toiminta2")), 0);
    }
};

SCHEDULE_TEST_MAIN(TestActionEditor)
#include "test_action_editor.moc"
