// The schedule's date rules and row geometry, with the cases the rules are stated by.

#include "schedule/schedule_rules.h"
#include "tests/schedule/test_locale.h"

#include <QLocale>
#include <QtTest>

using namespace tav;

namespace {
// Shortens the many date literals below.
QDate d(int y, int m, int day) {
    return QDate(y, m, day);
}
} // namespace

class TestScheduleRules : public QObject {
    Q_OBJECT
private slots:
    void choices_in_their_order() {
        QCOMPARE(period_choice_texts(),
                 QStringList({"1 month", "3 months", "6 months", "1 year", "2 years", "5 years",
                              "10 years", "20 years", "40 years", "80 years"}));
        // Spinner steps in days per choice: 1 for the two month choices, 7 for 6 months to 2
        // years, 30 for 5 and 10 years, 365 for 20 years and up.
        const int steps[] = {1, 1, 7, 7, 7, 30, 30, 365, 365, 365};
        for (int c = 0; c < period_choice_count; ++c)
            QCOMPARE(spinner_step(c), steps[c]);
    }

    void period_end_and_length_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<int>("days");
        QTest::newRow("31 Jan + 1 month") << d(2013, 1, 31) << 0 << d(2013, 2, 28) << 28;
        QTest::newRow("31 Jan + 1 month, leap year") << d(2012, 1, 31) << 0 << d(2012, 2, 29) << 29;
        QTest::newRow("29 Feb + 1 year") << d(2012, 2, 29) << 3 << d(2013, 2, 28) << 365;
        QTest::newRow("15 Jan 2013 + 5 years") << d(2013, 1, 15) << 5 << d(2018, 1, 15) << 1826;
        QTest::newRow("15 Jan 2013 + 80 years") << d(2013, 1, 15) << 9 << d(2093, 1, 15) << 29220;
        QTest::newRow("1 Mar + 1 month") << d(2013, 3, 1) << 0 << d(2013, 4, 1) << 31;
        QTest::newRow("1 Apr + 1 month") << d(2013, 4, 1) << 0 << d(2013, 5, 1) << 30;
        QTest::newRow("10 Mar + 1 year") << d(2013, 3, 10) << 3 << d(2014, 3, 10) << 365;
        // Counted from the start, not month by month: 31 Aug + 6 months is 28 Feb, not 28 Feb
        // reached through 30 Sep.
        QTest::newRow("31 Aug + 6 months") << d(2013, 8, 31) << 2 << d(2014, 2, 28) << 181;
        // 30 Nov plus 3 months clamps to 28 Feb 2014: 31 + 31 + 28 = 90 days.
        QTest::newRow("30 Nov + 3 months") << d(2013, 11, 30) << 1 << d(2014, 2, 28) << 90;
    }
    void period_end_and_length() {
        QFETCH(QDate, start);
        QFETCH(int, choice);
        QFETCH(QDate, end);
        QFETCH(int, days);
        QCOMPARE(period_end(start, choice), end);
        QCOMPARE(period_length(start, choice), days);
        // days_between is signed: swapping the dates negates the count.
        QCOMPARE(days_between(start, end), days);
        QCOMPARE(days_between(end, start), -days);
    }

    void date_marks_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("marks");
        // The marks are the start plus ⌊days·k/3⌋ for k = 0 to 3. For 28 days that gives offsets
        // 0, 9, 18 and 28.
        QTest::newRow("31 Jan 2013, 28 days")
            << d(2013, 1, 31) << 28
            << QStringList{"31 Jan 2013", "9 Feb 2013", "18 Feb 2013", "28 Feb 2013"};
        QTest::newRow("1 Mar 2013, 31 days")
            << d(2013, 3, 1) << 31
            << QStringList{"1 Mar 2013", "11 Mar 2013", "21 Mar 2013", "1 Apr 2013"};
        QTest::newRow("10 Mar 2013, 365 days")
            << d(2013, 3, 10) << 365
            << QStringList{"10 Mar 2013", "9 Jul 2013", "8 Nov 2013", "10 Mar 2014"};
    }
    void date_marks() {
        QFETCH(QDate, start);
        QFETCH(int, days);
        QFETCH(QStringList, marks);
        QStringList shown;
        for (const QDate& m : tav::date_marks(start, days))
            shown << short_date(m);
        QCOMPARE(shown, marks);
    }

    // Which dates stand under a target's bars: its own period's marks, or none at all.
    void dates_a_target_shows_data() {
        QTest::addColumn<bool>("has_period");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QVariant>("days");
        QTest::addColumn<QStringList>("shown"); // empty: the labels are hidden
        QTest::newRow("1 month from 1 Mar 2013")
            << true << d(2013, 3, 1) << QVariant(31)
            << QStringList{"1 Mar 2013", "11 Mar 2013", "21 Mar 2013", "1 Apr 2013"};
        // A length stored as text is read as a number, so "28" gives the same marks as 28.
        QTest::newRow("length stored as text")
            << true << d(2013, 1, 31) << QVariant(QStringLiteral("28"))
            << QStringList{"31 Jan 2013", "9 Feb 2013", "18 Feb 2013", "28 Feb 2013"};
        // A zero-day period still has an axis; all four marks fall on the start.
        QTest::newRow("a period of no days")
            << true << d(2013, 3, 1) << QVariant(0)
            << QStringList{"1 Mar 2013", "1 Mar 2013", "1 Mar 2013", "1 Mar 2013"};
        QTest::newRow("80 years") << true << d(2013, 1, 15) << QVariant(29220)
                                  << QStringList{"15 Jan 2013", "16 Sep 2039", "17 May 2066",
                                                 "15 Jan 2093"};
        // Each case from here on yields no axis at all, so the labels are hidden: no period row,
        // an invalid start, a null length, non-numeric text, a negative length, or 2^40 days,
        // which no QDate can reach.
        QTest::newRow("no period row") << false << d(2013, 3, 1) << QVariant(31) << QStringList{};
        QTest::newRow("no first day") << true << QDate() << QVariant(31) << QStringList{};
        QTest::newRow("no length") << true << d(2013, 3, 1) << QVariant() << QStringList{};
        QTest::newRow("unreadable length")
            << true << d(2013, 3, 1) << QVariant(QStringLiteral("x")) << QStringList{};
        QTest::newRow("negative length") << true << d(2013, 3, 1) << QVariant(-5) << QStringList{};
        QTest::newRow("beyond any calendar")
            << true << d(2013, 3, 1) << QVariant(qint64(1) << 40) << QStringList{};
    }
    void dates_a_target_shows() {
        QFETCH(bool, has_period);
        QFETCH(QDate, start);
        QFETCH(QVariant, days);
        QFETCH(QStringList, shown);
        const auto axis = schedule_axis(has_period, start, days);
        QStringList texts;
        if (axis)
            for (const QDate& m : *axis)
                texts << short_date(m);
        QCOMPARE(texts, shown);
        // The list is empty exactly when the optional is empty; an axis is never present but
        // empty.
        QCOMPARE(axis.has_value(), !shown.isEmpty());
    }

    void placement_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("period");
        QTest::addColumn<float>("exact");
        QTest::addColumn<int>("rounded_down");
        QTest::newRow("whole period") << 7575 << 31 << 31 << 7575.0f << 7575;
        // 7575·14/31 ≈ 3420.97, rounded down to 3420.
        QTest::newRow("14 of 31 days") << 7575 << 14 << 31 << 7575.0f * 14 / 31 << 3420;
        QTest::newRow("start day") << 6855 << 0 << 365 << 0.0f << 0;
        // -7575/31 ≈ -244.35 rounds down to -245, toward minus infinity rather than toward zero.
        QTest::newRow("before the start") << 7575 << -1 << 31 << -7575.0f / 31 << -245;
        // A zero-day period places everything at 0 instead of dividing by zero.
        QTest::newRow("period without days") << 7575 << 5 << 0 << 0.0f << 0;
    }
    void placement() {
        QFETCH(int, width);
        QFETCH(int, days);
        QFETCH(int, period);
        QFETCH(float, exact);
        QFETCH(int, rounded_down);
        QCOMPARE(place_exact(width, days, period), exact);
        QCOMPARE(place_floor(width, days, period), rounded_down);
    }

    void spinner_scale_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("days_in");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("position");
        QTest::newRow("1 month, end") << 0 << 31 << 31 << 31 << 31;
        // The maximum is the period divided by the step, rounded down: 365/7 → 52, 1826/30 → 60,
        // 29220/365 → 80. The position is whole steps since the start: 7/7 → 1, 6/7 → 0, 95/30 →
        // 3.
        QTest::newRow("1 year, one week in") << 3 << 365 << 7 << 52 << 1;
        QTest::newRow("1 year, six days in") << 3 << 365 << 6 << 52 << 0;
        QTest::newRow("5 years, 95 days in") << 5 << 1826 << 95 << 60 << 3;
        QTest::newRow("80 years, end") << 9 << 29220 << 29220 << 80 << 80;
    }
    void spinner_scale() {
        QFETCH(int, choice);
        QFETCH(int, period);
        QFETCH(int, days_in);
        QFETCH(int, maximum);
        QFETCH(int, position);
        const QDate s = d(2013, 1, 15);
        QCOMPARE(spinner_max(period, choice), maximum);
        QCOMPARE(spinner_position(s, s.addDays(days_in), choice), position);
        // One step past the position moves by the choice's step in days.
        QCOMPARE(spinner_date(s, position + 1, choice),
                 s.addDays(qint64(position + 1) * spinner_step(choice)));
    }
    void five_year_spinner_moves_in_fixed_days() {
        const QDate s = d(2013, 1, 15);
        // At 5 years the step is 30 fixed days, so 4 steps is 120 days, not four calendar months.
        QCOMPARE(spinner_date(s, 4, 5), s.addDays(120));
    }

    void duration_text_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("text");
        QTest::newRow("years, months, days") << d(2013, 1, 15) << d(2014, 3, 20) << "1 yr 2 mo 5 d";
        // 31 Jan plus one month clamps to 28 Feb, and one more day reaches 1 Mar.
        QTest::newRow("month end") << d(2013, 1, 31) << d(2013, 3, 1) << "1 mo 1 d";
        // Zero parts are left out. The text keeps the space after the last unit when no days
        // follow; only equal dates give "0 d".
        QTest::newRow("whole years") << d(2013, 1, 1) << d(2015, 1, 1) << "2 yr ";
        QTest::newRow("whole month") << d(2013, 2, 28) << d(2013, 3, 28) << "1 mo ";
        QTest::newRow("equal dates") << d(2013, 3, 1) << d(2013, 3, 1) << "0 d";
        QTest::newRow("days only") << d(2013, 3, 1) << d(2013, 3, 15) << "14 d";
        // 2 Mar to 1 Apr falls one day short of a month, so it is counted in days only.
        QTest::newRow("day short of a month") << d(2013, 3, 2) << d(2013, 4, 1) << "30 d";
        QTest::newRow("80 years") << d(2013, 1, 15) << d(2093, 1, 15) << "80 yr ";
    }
    void duration_text() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, text);
        QCOMPARE(tav::duration_text(from, to), text);
    }

    void short_date_is_the_systems() {
        // The expected text depends on the C locale that SCHEDULE_TEST_MAIN sets before the
        // application starts.
        QCOMPARE(short_date(d(2013, 3, 1)), QStringLiteral("1 Mar 2013"));
    }

    void action_rows_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("label_width");
        QTest::addColumn<int>("label_top");
        QTest::addColumn<int>("bar_top");
        QTest::addColumn<float>("bar_left");
        QTest::addColumn<float>("bar_width");
        QTest::addColumn<float>("label_left");
        // A 31-day period drawn 6200 twips wide: 200 twips a day.
        QTest::newRow("row 0, whole period")
            << 0 << 0 << 31 << 600 << 150 << 400 << 0.f << 6200.f << 0.f;
        QTest::newRow("row 1, mid period")
            << 1 << 10 << 5 << 600 << 750 << 1000 << 2000.f << 1000.f << 2000.f;
        // Zero days at the period's end: the bar sits at 6200 with width 0. Its 300-twip name is
        // pulled in to end at 6200 − 75 = 6125, so it starts at 5825.
        QTest::newRow("row 2, zero days")
            << 2 << 31 << 0 << 300 << 1350 << 1600 << 6200.f << 0.f << 5825.f;
        // A 900-twip name at 5600 would pass 6125, so it starts at 6125 − 900 = 5225. A 525-twip
        // name ends exactly at 6125 and stays at 5600.
        QTest::newRow("name pulled left")
            << 3 << 28 << 3 << 900 << 1950 << 2200 << 5600.f << 600.f << 5225.f;
        QTest::newRow("name just fits")
            << 4 << 28 << 3 << 525 << 2550 << 2800 << 5600.f << 600.f << 5600.f;
        // A name wider than the panel is still right-aligned to 6125, which puts its left edge at
        // −875.
        QTest::newRow("name wider than panel")
            << 5 << 0 << 31 << 7000 << 3150 << 3400 << 0.f << 6200.f << -875.f;
    }
    void action_rows() {
        QFETCH(int, row);
        QFETCH(int, offset);
        QFETCH(int, days);
        QFETCH(int, label_width);
        // Every case uses a 6200-twip axis for a 31-day period.
        const ActionRow r = action_row(row, 6200, offset, days, 31, label_width);
        QTEST(r.label_top, "label_top");
        QTEST(r.bar_top, "bar_top");
        QTEST(r.bar_left, "bar_left");
        QTEST(r.bar_width, "bar_width");
        QTEST(r.label_left, "label_left");
    }

    void panel_and_scroll_follow_the_last_row() {
        // Zero gives the base 1000 twips and 4 steps. Two gives 2200 and 10, the same as the
        // three-row schedule in the grid tests; each further row adds 600 twips and 3 steps.
        QCOMPARE(schedule_panel_height(0), 1000);
        QCOMPARE(schedule_scroll_max(0), 4);
        QCOMPARE(schedule_panel_height(2), 2200);
        QCOMPARE(schedule_scroll_max(2), 10);
    }

    void name_length_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("too_long");
        QTest::newRow("50") << QString(50, QLatin1Char('a')) << false;
        QTest::newRow("51") << QString(51, QLatin1Char('a')) << true;
        // "ä" written as a + combining diaeresis is still one letter to the user.
        QTest::newRow("50 composed") << QString::fromUtf8("a\xcc\x88").repeated(50) << false;
    }
    void name_length() {
        QFETCH(QString, name);
        QTEST(action_name_too_long(name), "too_long");
    }
};

SCHEDULE_TEST_MAIN(TestScheduleRules)
#include "test_schedule_rules.moc"
