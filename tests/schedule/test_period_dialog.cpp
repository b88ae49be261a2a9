// The time-period dialog: the end date and length that follow the start and the choice, and
// "New action" on a target without a period leading through it to the action editor.

#include "schedule/action_grid.h"
#include "schedule/aikataulu.h"
#include "schedule/schedule_view.h"
#include "schedule/tark_vali2.h"
#include "tests/schedule/schedule_fixture.h"
#include "tests/support/modal.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace tav;
using namespace tav::test;

// Drives the period dialog (Tark_vali2) directly, and through "New action" with the modal helpers.
// Tables are counted afterwards to see what was written.
class TestPeriodDialog : public QObject {
    Q_OBJECT
private slots:
    void end_and_length_follow_start_and_choice_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("days");
        // The default 1-month choice clamps 31 Jan to the last day of February: 28 days, or 29 in
        // 2012.
        QTest::newRow("31 Jan, default choice") << QDate(2013, 1, 31) << 0 << "28 Feb 2013" << 28;
        QTest::newRow("31 Jan, leap year") << QDate(2012, 1, 31) << 0 << "29 Feb 2012" << 29;
        // 29 Feb 2012 plus a year falls back to 28 Feb 2013, 365 days. Five years from 15 Jan 2013
        // is 5·365 + 1 leap day = 1826. Eighty years is 80·365 + 20 leap days = 29220.
        QTest::newRow("29 Feb + 1 year") << QDate(2012, 2, 29) << 3 << "28 Feb 2013" << 365;
        QTest::newRow("5 years") << QDate(2013, 1, 15) << 5 << "15 Jan 2018" << 1826;
        QTest::newRow("80 years") << QDate(2013, 1, 15) << 9 << "15 Jan 2093" << 29220;
    }
    void end_and_length_follow_start_and_choice() {
        QFETCH(QDate, start);
        QFETCH(int, choice);
        QFETCH(QString, end);
        QFETCH(int, days);
        ScheduleFixture f;
        Tark_vali2 dialog(f.shared);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Orlemund Tavrelon"));
        QCOMPARE(dialog.Combo1->currentText(), QStringLiteral("1 month"));
        QCOMPARE(dialog.Combo1->count(), 10);
        // open_on sets the start before the choice changes, so the end label and period_days are
        // recomputed from both.
        dialog.open_on(start);
        dialog.Combo1->setCurrentIndex(choice);
        QCOMPARE(dialog.lbl_paat_pvm->text(), end);
        QCOMPARE(dialog.period_days, days);
    }

    // Changing only the start keeps choice 0. The length follows the new month: 31 days from 1
    // Mar, 30 from 1 Apr.
    void a_new_start_keeps_the_choice() {
        ScheduleFixture f;
        Tark_vali2 dialog(f.shared);
        dialog.open_on(QDate(2013, 3, 1));
        QCOMPARE(dialog.period_days, 31);
        dialog.DTPicker1->setDate(QDate(2013, 4, 1));
        QCOMPARE(dialog.Combo1->currentIndex(), 0);
        QCOMPARE(dialog.period_days, 30);
        QCOMPARE(dialog.lbl_paat_pvm->text(), QStringLiteral("1 May 2013"));
    }

    void new_action_goes_through_the_period_to_the_editor() {
        ScheduleFixture f;
        // Fixes "today", so the dialog's default start date is known.
        f.seams.today_value = QDate(2013, 3, 1);
        f.load();
        QVERIFY(!f.shared.period_known);
        bool editor_seen = false;
        on_next_modal([&](QWidget* w) {
            auto* dialog = qobject_cast<Tark_vali2*>(w);
            QVERIFY(dialog);
            QCOMPARE(dialog->DTPicker1->date(), QDate(2013, 3, 1));
            QCOMPARE(dialog->lbl_paat_pvm->text(), QStringLiteral("1 Apr 2013"));
            // Registered inside the dialog's handler, before its OK click, because OK opens the
            // action editor as the next modal.
            on_next_modal([&](QWidget* next) {
                auto* editor = qobject_cast<Aikataulu*>(next);
                QVERIFY(editor);
                editor_seen = true;
                QVERIFY(f.shared.new_action_mode);
                // The new action's editor starts and ends with the period just chosen.
                QCOMPARE(editor->DTPicker2->date(), QDate(2013, 3, 1));
                QCOMPARE(editor->DTPicker3->date(), QDate(2013, 4, 1));
                editor->Text1->setText(QStringLiteral("Train"));
                click(next, "cmd_ok");
            });
            click(w, "cmd_ok");
        });
        f.editor->cmd_aikataulu->click();
        // QTRY_VERIFY polls until the nested editor has shown.
        QTRY_VERIFY(editor_seen);
        QCOMPARE(modal_failures(), 0);
        // The period is stored as start 2013-03-01, 31 days, choice 0. The new action spans all 31
        // days.
        QCOMPARE(f.count(QStringLiteral("tark_vali2 WHERE tav_nro = %1 AND alk_aika = "
                                        "'2013-03-01' AND kesto = 31 AND kesto_c = 0")
                             .arg(f.target)),
                 1);
        QCOMPARE(f.count(QStringLiteral("toiminta2 WHERE kesto = 31")), 1);
        QVERIFY(f.shared.period_known);
        QCOMPARE(f.shown_names().size(), 1);
        QVERIFY(!f.shared.schedule().dates[0]->isHidden());
        QCOMPARE(f.shared.schedule().dates[3]->text(), QStringLiteral("1 Apr 2013"));
    }

    void cancel_writes_nothing() {
        ScheduleFixture f;
        f.load();
        on_next_modal([&](QWidget* w) {
            auto* dialog = qobject_cast<Tark_vali2*>(w);
            QVERIFY(dialog);
            // Changes made in the dialog before Cancel must not reach the database or open the
            // action editor.
            dialog->Combo1->setCurrentIndex(5);
            dialog->DTPicker1->setDate(QDate(2001, 1, 1));
            click(w, "cmd_peruuta");
        });
        f.editor->cmd_aikataulu->click();
        QCOMPARE(modal_failures(), 0);
        QVERIFY(!QApplication::activeModalWidget()); // no action editor
        QCOMPARE(f.count(QStringLiteral("tark_vali2")), 0);
        QVERIFY(!f.shared.period_known);
    }

    void database_error_leaves_the_dialog_open() {
        ScheduleFixture f;
        f.load();
        // A trigger makes every period insert fail with a known message.
        exec_sql(f.shared, QStringLiteral("CREATE TRIGGER no_writes BEFORE INSERT ON tark_vali2 "
                                          "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
        bool still_open = false;
        on_next_modal([&](QWidget* w) {
            click(w, "cmd_ok");
            // Read between the two clicks: after a failed OK the dialog is still visible, and
            // Cancel then closes it.
            still_open = w->isVisible();
            click(w, "cmd_peruuta");
        });
        f.editor->cmd_aikataulu->click();
        QCOMPARE(modal_failures(), 0);
        QVERIFY(still_open);
        // Exactly one message was shown, and it carries the database's error text.
        QCOMPARE(f.seams.shown.size(), size_t(1));
        QVERIFY(f.seams.shown[0].text.contains(QStringLiteral("disk is full")));
        QVERIFY(!f.shared.period_known);
        // No half-made period waits in the set: a redraw still finds none, and none is written.
        exec_sql(f.shared, QStringLiteral("DROP TRIGGER no_writes"));
        // Once the trigger is dropped, a redraw still finds no period, and the count confirms
        // nothing was written.
        draw_actions(f.shared);
        QVERIFY(!f.shared.period_known);
        QCOMPARE(f.count(QStringLiteral("tark_vali2")), 0);
    }
};

SCHEDULE_TEST_MAIN(TestPeriodDialog)
#include "test_period_dialog.moc"
