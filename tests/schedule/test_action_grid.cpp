// The schedule in the plan editor: rows drawn from the shown target's period and actions, the
// date labels, "New action" and a click on an action's name.

#include "schedule/action_grid.h"
#include "schedule/aikataulu.h"
#include "schedule/schedule_view.h"
#include "tests/schedule/schedule_fixture.h"
#include "tests/support/modal.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

using namespace tav;
using namespace tav::test;

class TestActionGrid : public QObject {
    Q_OBJECT
private slots:
    // A 31-day period (1 Mar 2013, choice 0) with three actions at offsets 0, 10 and 31 days. Row
    // i's name sits at 150 + 600·i twips and its bar at 400 + 600·i, so the tops are 150/400,
    // 750/1000 and 1350/1600. The zero-day action on 1 Apr gets a bar of width 0.
    void three_actions_at_their_rows() {
        ScheduleFixture f;
        f.period(QDate(2013, 3, 1), 0); // 31 days
        f.action(QStringLiteral("Whole period"), QDate(2013, 3, 1), 31);
        f.action(QStringLiteral("Middle"), QDate(2013, 3, 11), 10);
        f.action(QStringLiteral("Last day"), QDate(2013, 4, 1), 0);
        f.load();

        QVERIFY(f.shared.period_known);
        // Drawing walks the whole action set, so the set is left at its end.
        QVERIFY(f.shared.rs_actions->eof()); // a new action relies on it
        const ScheduleView& v = f.shared.schedule();
        QCOMPARE(v.rows_shown, 3);
        // Width of the date axis in twips; the bar positions below are scaled from it.
        const int w = f.axis_width();
        const int label_tops[] = {150, 750, 1350}, bar_tops[] = {400, 1000, 1600};
        const QStringList names{"Whole period", "Middle", "Last day"};
        for (int i = 0; i < 3; ++i) {
            QVERIFY(v.labels[i]->isVisibleTo(f.editor->Frame2));
            QVERIFY(v.bars[i]->isVisibleTo(f.editor->Frame2));
            QCOMPARE(v.labels[i]->text(), names[i]);
            QCOMPARE(v.labels[i]->toolTip(), QStringLiteral("Click"));
            QCOMPARE(v.labels[i]->y(), px(label_tops[i]));
            QCOMPARE(v.bars[i]->y(), px(bar_tops[i]));
            QCOMPARE(v.bars[i]->height(), px(255));
        }
        // The first action covers all 31 days, so its bar spans the whole axis from x 0.
        QCOMPARE(v.bars[0]->x(), 0);
        QCOMPARE(v.bars[0]->width(), px(w));
        // The middle action starts 10 days in, so its bar starts at 10/31 of the axis width,
        // converted from twips to pixels and rounded to the nearest pixel.
        QCOMPARE(v.bars[1]->x(), int(std::lround(w * 10.0 / 31 / twips_per_pixel)));
        QCOMPARE(v.bars[2]->width(), 0);
        // A name right of the axis' end is pulled in to end 75 twips inside the panel.
        QCOMPARE(v.labels[2]->x() + v.labels[2]->width(), f.editor->Frame2->width() - px(75));
        // With rows 0 to 2 the panel is 600·2 + 1000 = 2200 twips tall, and the scroll maximum is
        // 3·2 + 4 = 10.
        QCOMPARE(f.editor->Frame2->height(), px(2200));
        QCOMPARE(f.editor->VScroll2->maximum(), 10);
        // Bars in the colour of the active selection, which stands in for active title bars.
        const QColor bar_colour = v.bars[0]->palette().color(QPalette::Window);
        QCOMPARE(bar_colour, f.editor->palette().color(QPalette::Active, QPalette::Highlight));
    }

    // First load: the fixture's target has no period, so no names show and all four date labels
    // stay hidden. Second load: the target has a period but no actions, so the empty schedule
    // keeps the base panel height and scroll range, and "New action" is still enabled.
    void period_without_actions_and_target_without_period() {
        ScheduleFixture f;
        f.load();
        QVERIFY(!f.shared.period_known);
        QVERIFY(f.shown_names().isEmpty());
        for (const auto& l : f.shared.schedule().dates)
            QVERIFY(l->isHidden());

        f.period(QDate(2013, 3, 1), 0);
        f.load();
        QVERIFY(f.shared.period_known);
        QVERIFY(f.shown_names().isEmpty());
        QCOMPARE(f.editor->Frame2->height(), px(1000));
        QCOMPARE(f.editor->VScroll2->maximum(), 4);
        QVERIFY(f.editor->cmd_aikataulu->isEnabled());
    }

    // The four marks lie at 0, ⌊31/3⌋ = 10, ⌊2·31/3⌋ = 20 and 31 days from 1 Mar 2013.
    void date_labels_mark_the_period() {
        ScheduleFixture f;
        f.period(QDate(2013, 3, 1), 0);
        f.load();
        QStringList texts;
        for (const auto& l : f.shared.schedule().dates) {
            QVERIFY(!l->isHidden());
            texts << l->text();
        }
        QCOMPARE(texts, QStringList({"1 Mar 2013", "11 Mar 2013", "21 Mar 2013", "1 Apr 2013"}));
        // Whole texts at the schedule's left edge, thirds and right end, also after a resize.
        for (int width : {px(11000), px(16000)}) {
            f.editor->resize(width, f.editor->height());
            // Picture3 is the area the dates are measured against: the first label is left-aligned
            // to it, the middle two are centred on its thirds within one pixel, and the last is
            // right-aligned.
            const QWidget* viewport = f.editor->Picture3;
            const auto& d = f.shared.schedule().dates;
            for (const auto& l : d)
                QVERIFY(l->width() >= l->sizeHint().width());
            QCOMPARE(d[0]->x(), viewport->x());
            QVERIFY(qAbs(d[1]->geometry().center().x() - (viewport->x() + viewport->width() / 3)) <=
                    1);
            QVERIFY(qAbs(d[2]->geometry().center().x() -
                         (viewport->x() + 2 * viewport->width() / 3)) <= 1);
            QCOMPARE(d[3]->x() + d[3]->width(), viewport->x() + viewport->width());
        }
        // The visible range equals the target's own period.
        QCOMPARE(f.shared.view_start, QDate(2013, 3, 1));
        QCOMPARE(f.shared.view_days, 31);
    }

    // A 1-year period from 1 Jan 2013 with 60 five-day actions. Every action gets its own row at
    // the same 600-twip pitch; the row count is not capped.
    void every_action_gets_a_row_beyond_52() {
        ScheduleFixture f;
        f.period(QDate(2013, 1, 1), 3);
        for (int i = 0; i < 60; ++i)
            f.action(QStringLiteral("Step %1").arg(i), QDate(2013, 1, 1).addDays(i), 5);
        f.load();
        const QList<QLabel*> shown = f.shown_names();
        QCOMPARE(shown.size(), 60);
        QCOMPARE(shown.last()->text(), QStringLiteral("Step 59"));
        // Row 59: 600·59 + 150 = 35550 twips.
        QCOMPARE(shown.last()->y(), px(600 * 59 + 150));
        // The panel holds the last row and the scroll bar reaches it.
        QCOMPARE(f.editor->Frame2->height(), px(600 * 59 + 1000));
        // 3·59 + 4 = 181 scroll steps.
        QCOMPARE(f.editor->VScroll2->maximum(), 3 * 59 + 4);
        QVERIFY(shown.last()->geometry().bottom() < f.editor->Frame2->height());
        // At 200 twips per step the full scroll range, 36200, exceeds the last label's top plus
        // 240 twips less 2775, which is 33015.
        QVERIFY(200 * f.editor->VScroll2->maximum() > 600 * 59 + 150 + 240 - 2775);

        // Fewer actions afterwards hide the rows no longer used.
        exec_sql(f.shared, QStringLiteral("DELETE FROM toiminta2 WHERE nimi <> 'Step 3'"));
        f.load();
        QCOMPARE(f.shown_names().size(), 1);
        QCOMPARE(f.shown_names().first()->text(), QStringLiteral("Step 3"));
    }

    // Rows 0 and 2 are the first and last of three rows that all carry the same name.
    void clicking_a_name_opens_that_row_data() {
        QTest::addColumn<int>("row");
        QTest::newRow("row 0") << 0;
        QTest::newRow("row 2") << 2;
    }
    void clicking_a_name_opens_that_row() {
        QFETCH(int, row);
        ScheduleFixture f;
        f.period(QDate(2013, 3, 1), 0);
        // Same names: only the row tells them apart.
        f.action(QStringLiteral("Run"), QDate(2013, 3, 1), 3);
        f.action(QStringLiteral("Run"), QDate(2013, 3, 5), 4);
        f.action(QStringLiteral("Run"), QDate(2013, 3, 9), 5);
        f.load();
        const QDate starts[] = {QDate(2013, 3, 1), QDate(2013, 3, 5), QDate(2013, 3, 9)};
        QDate opened;
        // Registered before the click, because the action editor opens modally and blocks until
        // this handler cancels it.
        on_next_modal([&](QWidget* w) {
            auto* editor = qobject_cast<Aikataulu*>(w);
            QVERIFY(editor);
            // The title carries the name of the target being shown.
            QCOMPARE(editor->windowTitle(), QStringLiteral("Scheduling - Marathon"));
            // The editor's start date shows which record the click opened; each of the three
            // starts is distinct.
            opened = editor->DTPicker2->date();
            click(w, "cmd_peruuta");
        });
        QLabel* name = f.shared.schedule().labels[row];
        QTest::mouseClick(name, Qt::LeftButton);
        QCOMPARE(modal_failures(), 0);
        QCOMPARE(opened, starts[row]);
        // Opening an existing action leaves new-action mode off.
        QVERIFY(!f.shared.new_action_mode);
        QCOMPARE(f.shown_names().size(), 3); // redrawn on the way out
    }

    // The click uses the row index from the last drawing. Row 0 still shows "One", but the
    // reopened set no longer holds that row.
    void a_row_deleted_since_drawing_opens_nothing() {
        ScheduleFixture f;
        f.period(QDate(2013, 3, 1), 0);
        f.action(QStringLiteral("One"), QDate(2013, 3, 1), 3);
        f.action(QStringLiteral("Two"), QDate(2013, 3, 5), 4);
        f.load();
        // The set is read again without the first row: row 0 now shows "Two" only after a redraw.
        exec_sql(f.shared, QStringLiteral("DELETE FROM toiminta2 WHERE nimi = 'One'"));
        f.shared.rs_actions->close();
        // Reopened for the fixture's target, so the set now holds only "Two".
        f.shared.rs_actions->open(QStringLiteral("select * from toiminta2 where tav_nro = "),
                                  f.target);
        // Calls the click handler directly for row 0 instead of going through a mouse event on the
        // label.
        Label13_Click(f.shared, 0);
        // No action editor opened for a row that is gone. The handler still redraws, so the stale
        // "One" row disappears.
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(f.shown_names().size(), 1);
        QCOMPARE(f.shown_names().first()->text(), QStringLiteral("Two"));
    }

    // With a period already known, "New action" goes straight to the action editor. The name
    // starts empty and the end date is the period's end, 1 Apr 2013.
    void new_action_with_a_period_opens_the_editor() {
        ScheduleFixture f;
        f.period(QDate(2013, 3, 1), 0);
        f.load();
        bool seen = false;
        on_next_modal([&](QWidget* w) {
            auto* editor = qobject_cast<Aikataulu*>(w);
            QVERIFY(editor);
            seen = true;
            QVERIFY(editor->Text1->text().isEmpty());
            QCOMPARE(editor->DTPicker3->date(), QDate(2013, 4, 1));
            click(w, "cmd_peruuta");
        });
        f.editor->cmd_aikataulu->click();
        QCOMPARE(modal_failures(), 0);
        QVERIFY(seen);
        // Cancelling leaves new-action mode set and writes no action row.
        QVERIFY(f.shared.new_action_mode);
        QCOMPARE(f.count(QStringLiteral("toiminta2")), 0);
    }

    // The dates under the bars are those of the target shown, however it came to be shown.
    void each_target_shows_its_own_dates() {
        ScheduleFixture f;
        f.period(QDate(2013, 3, 1), 0); // Marathon: 1 month
        // Builds a second target with a 1-year period (choice 3, 365 days) from 10 Jun 2014, and a
        // third target with no period at all.
        const qint32 second = add_target(f.shared, 1, QStringLiteral("Second"));
        exec_sql(f.shared, QStringLiteral("INSERT INTO tark_vali2 (tav_nro, alk_aika, kesto, "
                                          "kesto_c) VALUES (%1, '2014-06-10', 365, 3)")
                               .arg(second));
        add_target(f.shared, 1, QStringLiteral("Without period"));
        f.load();
        const auto shown = [&] {
            QStringList texts;
            for (const auto& l : f.shared.schedule().dates)
                texts << (l->isHidden() ? QStringLiteral("-") : l->text());
            return texts;
        };
        const QStringList marathon{"1 Mar 2013", "11 Mar 2013", "21 Mar 2013", "1 Apr 2013"};
        // The year's marks fall at 0, ⌊365/3⌋ = 121, 243 and 365 days: 10 Jun, 9 Oct, 8 Feb and 10
        // Jun.
        const QStringList second_marks{"10 Jun 2014", "9 Oct 2014", "8 Feb 2015", "10 Jun 2015"};
        const QStringList none{"-", "-", "-", "-"};
        // Emits activated itself, because QComboBox::setCurrentIndex does not emit it; the
        // schedule reloads on activated, as it would after a user's pick.
        const auto choose = [&](int index) {
            f.editor->Combo1->setCurrentIndex(index);
            emit f.editor->Combo1->activated(index);
        };
        QCOMPARE(shown(), marathon);
        choose(1);
        QCOMPARE(shown(), second_marks);
        QCOMPARE(f.shared.view_start, QDate(2014, 6, 10));
        choose(2);
        QCOMPARE(shown(), none);
        choose(0);
        QCOMPARE(shown(), marathon);
        // Save stays on the target and on its dates; a new target has none until it gets one.
        choose(1);
        f.editor->Cmd_tallenna->click();
        QCOMPARE(shown(), second_marks);
        f.editor->cmd_uusi->click();
        QCOMPARE(shown(), none);
        f.editor->Combo1->setEditText(QStringLiteral("Fresh"));
        f.editor->Cmd_tallenna->click();
        QCOMPARE(shown(), none);
        QVERIFY(!f.shared.period_known);
    }

    // While a new target is entered nothing of the target shown before comes back, whatever the
    // window does; once saved, its first action asks for its period.
    void new_target_takes_nothing_from_the_previous_one() {
        ScheduleFixture f;
        f.period(QDate(2013, 3, 1), 0);
        f.action(QStringLiteral("Train"), QDate(2013, 3, 1), 10);
        f.load();
        // Shown and exposed so that the resizes below reach the window as real resize events.
        f.editor->resize(px(11000), px(6000));
        f.editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.editor.get()));
        QCOMPARE(f.shown_names().size(), 1);

        // Starts a new target. Each resize afterwards must not redraw the previous target's rows,
        // dates or period state.
        f.editor->cmd_uusi->click();
        for (int width : {px(12000), px(16000), px(11000)}) {
            f.editor->resize(width, px(7000));
            QVERIFY(f.shown_names().isEmpty());
            QVERIFY(!f.editor->cmd_aikataulu->isEnabled());
            QVERIFY(!f.shared.period_known);
            for (const auto& l : f.shared.schedule().dates)
                QVERIFY(l->isHidden());
        }
        // Not even a call past the disabled button opens anything.
        cmd_aikataulu_Click(f.shared);
        QVERIFY(!QApplication::activeModalWidget());

        // Once "Fresh" is saved, "New action" is enabled. Because Fresh has no period, it opens
        // the period dialog first.
        f.editor->Combo1->setEditText(QStringLiteral("Fresh"));
        f.editor->Cmd_tallenna->click();
        QVERIFY(f.editor->cmd_aikataulu->isEnabled());
        QString opened;
        on_next_modal([&](QWidget* w) {
            opened = QString::fromLatin1(w->metaObject()->className());
            w->close();
        });
        f.editor->cmd_aikataulu->click();
        QCOMPARE(modal_failures(), 0);
        // The table counts stay at the one period and one action made for the first target, so
        // closing the dialog wrote nothing.
        QCOMPARE(opened, QStringLiteral("tav::Tark_vali2"));
        QCOMPARE(f.count(QStringLiteral("toiminta2")), 1);
        QCOMPARE(f.count(QStringLiteral("tark_vali2")), 1);
    }
};

SCHEDULE_TEST_MAIN(TestActionGrid)
#include "test_action_grid.moc"
