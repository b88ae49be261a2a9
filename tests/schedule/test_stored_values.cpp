// Stored periods and actions whose values are missing or cannot be read: how they are read, what
// the user is told, and that no button rewrites them unless the user sets new values.

#include "db/recordset.h"
#include "schedule/action_grid.h"
#include "schedule/aikataulu.h"
#include "schedule/schedule_db.h"
#include "schedule/tark_vali2.h"
#include "shell/form_controls.h"
#include "tests/schedule/schedule_fixture.h"
#include "tests/support/modal.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace tav;
using namespace tav::test;

namespace {

// The period start used by the good rows and by f.period in the action tests.
const QDate march1(2013, 3, 1);

// Expected as the sole message when the period's start cannot be read, reached both from a click
// in the grid and from the New action button.
const QString period_unreadable =
    QStringLiteral("The stored time period of this target cannot be read. Set the time period "
                   "again, or press Cancel to leave it as it is.");
// Expected when kesto_c matches no combo choice, as with 12 or -3, both on opening the editor from
// outside and from prepare_new_action itself.
const QString choice_unreadable =
    QStringLiteral("The stored duration of this target's view period is not one of the choices. "
                   "Choose a duration to store it again; otherwise it is left as it is.");
// Expected when an action's start or length cannot be read; the row must survive whether the
// editor is then left by Ok or by Cancel.
const QString action_unreadable =
    QStringLiteral("The stored dates of this action cannot be read. They are left as they are "
                   "unless you set new ones and press Ok.");

// A row written as SQL literals, so a test can put in what the program never would, and later
// ask whether exactly those values, of the same storage type, are still there.
struct RawRow {
    QString table;
    // Paired by index with literals; insert and unchanged both rely on the two lists having the
    // same length.
    QStringList columns;
    // Written into the SQL verbatim, so text carries its own quotes ('Train', '2013-03-01') while
    // NULL and numbers stand bare.
    QStringList literals;

    // For period_row(f, "NULL", "31", "0") this runs INSERT INTO tark_vali2
    // (tav_nro,alk_aika,kesto,kesto_c) VALUES (n,NULL,31,0), with n the fixture's target.
    void insert(ScheduleFixture& f) const {
        exec_sql(f.shared, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(table, columns.join(u','), literals.join(u',')));
    }
    // Compares through SQLite's quote(), so storage type counts and NULL matches NULL: quote(NULL)
    // = quote(NULL) holds where NULL = NULL does not, and a kesto rewritten as the text '31'
    // quotes as '31', not 31. The second count demands the row be the table's only one, so an
    // extra row written beside it also fails.
    bool unchanged(ScheduleFixture& f) const {
        QStringList same;
        for (int i = 0; i < columns.size(); ++i)
            same << QStringLiteral("quote(%1) = quote(%2)").arg(columns[i], literals[i]);
        return f.count(QStringLiteral("%1 WHERE %2").arg(table, same.join(" AND "))) == 1 &&
               f.count(table) == 1;
    }
};

RawRow period_row(const ScheduleFixture& f, const QString& alk_aika, const QString& kesto,
                  const QString& kesto_c) {
    return {QStringLiteral("tark_vali2"),
            {"tav_nro", "alk_aika", "kesto", "kesto_c"},
            {QString::number(f.target), alk_aika, kesto, kesto_c}};
}
// Needs a period for the same target; each caller inserts one or sets it with f.period.
RawRow action_row(const ScheduleFixture& f, const QString& alk_aika, const QString& kesto) {
    return {QStringLiteral("toiminta2"),
            {"tav_nro", "nimi", "alk_aika", "kesto"},
            {QString::number(f.target), "'Train'", alk_aika, kesto}};
}

} // namespace

class TestStoredValues : public QObject {
    Q_OBJECT
private slots:
    // What could not be read shows as an invalid QDate for the start, -1 for days, -1 for choice.
    // A start stored as a number is refused though its digits form a date. 4294967327 is 2^32 +
    // 31, so a length cut to 32 bits would read as 31; expecting -1 shows it is refused instead.
    // Choice 9 reads as stored, 10 and -1 do not.
    void reading_the_period_data() {
        QTest::addColumn<QString>("alk_aika");
        QTest::addColumn<QString>("kesto");
        QTest::addColumn<QString>("kesto_c");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("choice");
        QTest::newRow("good") << "'2013-03-01'"
                              << "31"
                              << "0" << march1 << 31 << 0;
        QTest::newRow("80 years") << "'2013-01-15'"
                                  << "29220"
                                  << "9" << QDate(2013, 1, 15) << 29220 << 9;
        QTest::newRow("NULL start") << "NULL"
                                    << "31"
                                    << "0" << QDate() << 31 << 0;
        QTest::newRow("start not a date") << "'first of March'"
                                          << "31"
                                          << "0" << QDate() << 31 << 0;
        QTest::newRow("start a day that does not exist") << "'2013-02-30'"
                                                         << "31"
                                                         << "0" << QDate() << 31 << 0;
        QTest::newRow("start as a number") << "20130301"
                                           << "31"
                                           << "0" << QDate() << 31 << 0;
        QTest::newRow("length as text") << "'2013-03-01'"
                                        << "'a month'"
                                        << "0" << march1 << -1 << 0;
        QTest::newRow("length below 0") << "'2013-03-01'"
                                        << "-5"
                                        << "0" << march1 << -1 << 0;
        QTest::newRow("length not whole") << "'2013-03-01'"
                                          << "30.5"
                                          << "0" << march1 << -1 << 0;
        QTest::newRow("length past 32 bits") << "'2013-03-01'"
                                             << "4294967327"
                                             << "0" << march1 << -1 << 0;
        QTest::newRow("choice 10") << "'2013-03-01'"
                                   << "31"
                                   << "10" << march1 << 31 << -1;
        QTest::newRow("choice -1") << "'2013-03-01'"
                                   << "31"
                                   << "-1" << march1 << 31 << -1;
        QTest::newRow("choice as text") << "'2013-03-01'"
                                        << "31"
                                        << "'x'" << march1 << 31 << -1;
    }
    // A fresh fixture per row holds only this period. The axis counts as readable exactly when
    // start and length both are, so a bad choice alone, as in the last three rows, leaves it
    // readable.
    void reading_the_period() {
        QFETCH(QString, alk_aika);
        QFETCH(QString, kesto);
        QFETCH(QString, kesto_c);
        QFETCH(QDate, start);
        QFETCH(int, days);
        QFETCH(int, choice);
        ScheduleFixture f;
        period_row(f, alk_aika, kesto, kesto_c).insert(f);
        f.load();
        const StoredPeriod p = read_period(*f.shared.rs_period);
        QCOMPARE(p.start, start);
        QCOMPARE(p.days, days);
        QCOMPARE(p.choice, choice);
        QCOMPARE(p.axis_readable(), start.isValid() && days >= 0);
    }

    // Zero days is a readable length; -1 is not, nor a NULL or non-date start, nor a text length.
    void reading_an_action_data() {
        QTest::addColumn<QString>("alk_aika");
        QTest::addColumn<QString>("kesto");
        QTest::addColumn<bool>("readable");
        QTest::newRow("good") << "'2013-03-05'"
                              << "4" << true;
        QTest::newRow("0 days") << "'2013-03-05'"
                                << "0" << true;
        QTest::newRow("NULL start") << "NULL"
                                    << "4" << false;
        QTest::newRow("start not a date") << "'soon'"
                                          << "4" << false;
        QTest::newRow("length as text") << "'2013-03-05'"
                                        << "'four'" << false;
        QTest::newRow("length below 0") << "'2013-03-05'"
                                        << "-1" << false;
    }
    // The period is set good through f.period so only the action can be unreadable. Start and days
    // are compared only for readable rows, where kesto is a bare integer and toInt gives the
    // stored days.
    void reading_an_action() {
        QFETCH(QString, alk_aika);
        QFETCH(QString, kesto);
        QFETCH(bool, readable);
        ScheduleFixture f;
        f.period(march1, 0);
        action_row(f, alk_aika, kesto).insert(f);
        f.load();
        f.shared.rs_actions->move_first();
        const StoredAction a = read_action(*f.shared.rs_actions);
        QCOMPARE(a.readable(), readable);
        if (readable) {
            QCOMPARE(a.start, QDate(2013, 3, 5));
            QCOMPARE(a.days, kesto.toInt());
        }
    }

    // What the user meets on a damaged row, and that leaving without new values keeps it.
    void damaged_rows_are_reported_and_kept_data() {
        QTest::addColumn<bool>("period_damaged"); // else the action
        QTest::addColumn<QString>("alk_aika");
        QTest::addColumn<QString>("kesto");
        QTest::addColumn<QString>("kesto_c");
        QTest::addColumn<bool>("by_click"); // else by "New action"
        // Object name of the button pressed on the first modal window to open, through
        // on_next_modal.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("action NULL start, Ok") << false << "NULL"
                                               << "4"
                                               << "" << true << "cmd_ok" << action_unreadable;
        QTest::newRow("action start not a date, Cancel")
            << false << "'soon'"
            << "4"
            << "" << true << "cmd_peruuta" << action_unreadable;
        QTest::newRow("action length as text, Ok") << false << "'2013-03-05'"
                                                   << "'four'"
                                                   << "" << true << "cmd_ok" << action_unreadable;
        QTest::newRow("period NULL start, New action, Cancel")
            << true << "NULL"
            << "31"
            << "0" << false << "cmd_peruuta" << period_unreadable;
        QTest::newRow("period start not a date, click, Cancel")
            << true << "'spring'"
            << "31"
            << "0" << true << "cmd_peruuta" << period_unreadable;
        QTest::newRow("period choice 12, New action, Cancel")
            << true << "'2013-03-01'"
            << "31"
            << "12" << false << "cmd_peruuta" << choice_unreadable;
        QTest::newRow("period choice 12, click, Ok")
            << true << "'2013-03-01'"
            << "31"
            << "12" << true << "cmd_ok" << choice_unreadable;
        QTest::newRow("period choice -3, click, Cancel")
            << true << "'2013-03-01'"
            << "31"
            << "-3" << true << "cmd_peruuta" << choice_unreadable;
    }
    // One row gets this case's literals and the other a good row, so each case damages exactly
    // one. Entry is Label13_Click at grid position 0 or cmd_aikataulu_Click. Afterwards exactly
    // this one message must have been shown, nothing unexpected, and both rows must still hold
    // their literals with the same storage types.
    void damaged_rows_are_reported_and_kept() {
        QFETCH(bool, period_damaged);
        QFETCH(QString, alk_aika);
        QFETCH(QString, kesto);
        QFETCH(QString, kesto_c);
        QFETCH(bool, by_click);
        QFETCH(QString, button);
        QFETCH(QString, message);
        ScheduleFixture f;
        const RawRow period = period_damaged ? period_row(f, alk_aika, kesto, kesto_c)
                                             : period_row(f, "'2013-03-01'", "31", "0");
        const RawRow action =
            period_damaged ? action_row(f, "'2013-03-05'", "4") : action_row(f, alk_aika, kesto);
        period.insert(f);
        action.insert(f);
        f.load();
        // Questions through the seams are answered Ok, so the rows must be kept even where the
        // user agrees to what is asked.
        f.seams.answer(Answer::Ok);
        // Converted once here; the lambda captures it by reference and uses its constData() when
        // the modal opens.
        const QByteArray press = button.toLatin1();
        on_next_modal([&](QWidget* w) { click(w, press.constData()); });
        if (by_click)
            Label13_Click(f.shared, 0);
        else
            cmd_aikataulu_Click(f.shared);
        QCOMPARE(modal_failures(), 0);
        QCOMPARE(f.seams.texts(), QStringList{message});
        QCOMPARE(f.seams.shown[0].title, QStringLiteral("Orlemund Tavrelon"));
        QVERIFY(f.seams.unexpected.isEmpty());
        QVERIFY(period.unchanged(f));
        QVERIFY(action.unchanged(f));
    }

    // New values the user sets are stored; the damaged ones are gone with them.
    void new_values_replace_a_damaged_period() {
        // The New action button meets the NULL start and opens the period dialog. Index 3 and Ok
        // there must store a period starting on the seam's today, 10 May 2014, with kesto 365 and
        // kesto_c 3; 10 May 2014 plus 365 days is 10 May 2015, the end the editor then shows. The
        // period stays stored though the editor is cancelled.
        ScheduleFixture f;
        f.seams.today_value = QDate(2014, 5, 10);
        period_row(f, "NULL", "31", "0").insert(f);
        f.load();
        f.seams.answer(Answer::Ok);
        // Proves the inner handler ran; otherwise its checks would silently never happen.
        bool editor_seen = false;
        on_next_modal([&](QWidget* w) {
            auto* dialog = qobject_cast<Tark_vali2*>(w);
            QVERIFY(dialog);
            dialog->Combo1->setCurrentIndex(3);
            // Registered before Ok is clicked, so it is in place when the editor opens as the next
            // modal window.
            on_next_modal([&](QWidget* next) {
                auto* editor = qobject_cast<Aikataulu*>(next);
                QVERIFY(editor);
                editor_seen = true;
                QCOMPARE(editor->DTPicker2->date(), QDate(2014, 5, 10));
                QCOMPARE(editor->DTPicker3->date(), QDate(2015, 5, 10));
                click(next, "cmd_peruuta");
            });
            click(w, "cmd_ok");
        });
        cmd_aikataulu_Click(f.shared);
        QCOMPARE(modal_failures(), 0);
        QVERIFY(editor_seen);
        QCOMPARE(f.count(QStringLiteral("tark_vali2")), 1);
        QCOMPARE(f.count(QStringLiteral("tark_vali2 WHERE alk_aika = '2014-05-10' AND kesto = "
                                        "365 AND kesto_c = 3 AND tav_nro = %1")
                             .arg(f.target)),
                 1);
    }

    void new_dates_replace_a_damaged_action() {
        // Only the end is set, to 20 March. The stored row then starts on 1 March, the period's
        // start, with kesto 19, the days from 1 to 20 March.
        ScheduleFixture f;
        f.period(march1, 0);
        action_row(f, "NULL", "4").insert(f);
        f.load();
        f.seams.answer(Answer::Ok);
        on_next_modal([&](QWidget* w) {
            auto* editor = qobject_cast<Aikataulu*>(w);
            QVERIFY(editor);
            editor->DTPicker3->setDate(QDate(2013, 3, 20));
            click(w, "cmd_ok");
        });
        Label13_Click(f.shared, 0);
        QCOMPARE(modal_failures(), 0);
        QCOMPARE(f.seams.texts(), QStringList{action_unreadable});
        QCOMPARE(f.count(QStringLiteral("toiminta2 WHERE nimi = 'Train' AND alk_aika = "
                                        "'2013-03-01' AND kesto = 19")),
                 1);
    }

    void a_length_chosen_replaces_a_damaged_choice_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("days");
        QTest::newRow("as long as stored") << 1 << 92;
        QTest::newRow("longer") << 3 << 365;
    }
    // The period stores 92 days with kesto_c 12, which no choice matches. Preparing a new action
    // reports that, leaves the combo empty and puts the end at 1 June, 1 March plus 92 days (31 +
    // 30 + 31). Index 0 is refused as a shortening and the row stays; a choice answered Ok then
    // stores its days and index, 92 for 1 and 365 for 3.
    void a_length_chosen_replaces_a_damaged_choice() {
        QFETCH(int, choice);
        QFETCH(int, days);
        ScheduleFixture f;
        // 3 months from 1 March are 92 days: "1 month" would shorten it.
        period_row(f, "'2013-03-01'", "92", "12").insert(f);
        f.load();
        f.shared.new_action_mode = true;
        Aikataulu e(f.shared);
        e.Text1->clear();
        e.prepare_new_action();
        QCOMPARE(f.seams.texts(), QStringList{choice_unreadable});
        QCOMPARE(e.Combo1->currentIndex(), -1);
        QCOMPARE(e.DTPicker3->date(), QDate(2013, 6, 1));
        // Cleared so texts() holds only what the next choice shows.
        f.seams.shown.clear();
        e.Combo1->setCurrentIndex(0);
        QCOMPARE(f.seams.texts(), QStringList{"View period can lengthened only."});
        // The refused choice is undone in the combo, and the stored row is untouched.
        QCOMPARE(e.Combo1->currentIndex(), -1);
        QCOMPARE(f.count(QStringLiteral("tark_vali2 WHERE kesto = 92 AND kesto_c = 12")), 1);
        f.seams.shown.clear();
        // Answers the lengthening question the next choice raises.
        f.seams.answer(Answer::Ok);
        e.Combo1->setCurrentIndex(choice);
        QCOMPARE(f.seams.texts(),
                 QStringList{"After lengthening of time period you can't shorten it back. Do you "
                             "want to continue?"});
        QCOMPARE(f.count(QStringLiteral("tark_vali2 WHERE alk_aika = '2013-03-01' AND kesto = %1 "
                                        "AND kesto_c = %2")
                             .arg(days)
                             .arg(choice)),
                 1);
        QCOMPARE(e.Combo1->currentIndex(), choice);
    }
};

SCHEDULE_TEST_MAIN(TestStoredValues)
#include "test_stored_values.moc"
