// The schedule report's geometry in twips: bars and names on the chart, the axis dates, and the
// line-by-line layout of the page with its overflow onto further pages.

#include "reports/schedule_report.h"

#include <QtTest>

using namespace tav;

namespace {

// A page on which every character is 100 twips wide, heading lines 240 and chart lines 200 high.
ReportPage fake_page(int width, double height) {
    // Every character measures 100 twips, so "4444" is 400 wide. Heading lines are 240 high and
    // any other font 200, and the layout tests below add these up by hand.
    ReportPage p;
    p.width = width;
    p.height = height;
    p.text_width = [](ReportFont, const QString& t) { return 100.0 * t.size(); };
    p.line_height = [](ReportFont f) { return f == ReportFont::Heading ? 240.0 : 200.0; };
    return p;
}

// Each action is named A0, A1, ... and spans the whole 365-day period from 1 January. The four
// axis labels are 100, 200, 300 and 400 twips wide on the fake page.
ScheduleReport report_with(int actions) {
    ScheduleReport r;
    r.aim = QStringLiteral("Health");
    r.target = QStringLiteral("Marathon");
    r.period_start = QDate(2026, 1, 1);
    r.period_days = 365;
    for (int i = 0; i < actions; ++i)
        r.actions.push_back({QStringLiteral("A%1").arg(i), r.period_start, 365});
    r.axis = {QStringLiteral("1"), QStringLiteral("22"), QStringLiteral("333"),
              QStringLiteral("4444")};
    return r;
}

struct Line {
    int page;
    double left, top;
    QString text;
};

// Flattens the layout's texts into page, position and text, in the order the layout emitted them,
// so tests can compare them by index.
QList<Line> lines_of(const ScheduleLayout& l) {
    QList<Line> out;
    for (const ReportText& t : l.texts)
        out.push_back({t.page, t.left, t.top, t.text});
    return out;
}

} // namespace

class test_schedule_report : public QObject {
    Q_OBJECT
private slots:
    void rounding_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("rounded");
        // Exact halves go to the even neighbour on both sides of zero. Values off the half go to
        // the nearest integer as usual.
        QTest::newRow("0.5 to 0") << 0.5 << 0;
        QTest::newRow("1.5 to 2") << 1.5 << 2;
        QTest::newRow("2.5 to 2") << 2.5 << 2;
        QTest::newRow("-0.5 to 0") << -0.5 << 0;
        QTest::newRow("-1.5 to -2") << -1.5 << -2;
        QTest::newRow("2.4 down") << 2.4 << 2;
        QTest::newRow("2.6 up") << 2.6 << 3;
        QTest::newRow("-2.6 down") << -2.6 << -3;
    }
    void rounding() {
        QFETCH(double, value);
        QFETCH(int, rounded);
        QCOMPARE(round_half_even(value), rounded);
    }

    void action_place_data() {
        QTest::addColumn<int>("chart");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("period");
        QTest::addColumn<double>("name_width");
        QTest::addColumn<int>("bar_left");
        QTest::addColumn<int>("bar_width");
        QTest::addColumn<int>("name_left");
        // The rows agree with bar_left = 800 + round(chart * offset / period) and bar_width =
        // round(chart * days / period). In the second row 9600*100/365 = 2630.1 gives 3430, and
        // 9600*30/365 = 789.04 gives 789.
        QTest::newRow("the whole period spans the chart")
            << 9600 << 0 << 365 << 365 << 500.0 << 800 << 9600 << 800;
        QTest::newRow("a hundred days in, thirty long")
            << 9600 << 100 << 30 << 365 << 500.0 << 3430 << 789 << 3430;
        // 9600*1/19200 = 0.5 rounds to 0, and 9600*3/19200 = 1.5 rounds to 2, so both left and
        // width follow half-even rounding.
        QTest::newRow("half a twip rounds to even: down")
            << 9600 << 1 << 1 << 19200 << 0.0 << 800 << 0 << 800;
        QTest::newRow("one and a half twips rounds to even: up")
            << 9600 << 3 << 3 << 19200 << 0.0 << 802 << 2 << 802;
        // A name may end no later than 75 before the chart's end, 800 + 9600 - 75 = 10325. A
        // 9525-wide name from 800 ends exactly there, while a 9526-wide one is moved to 10325 -
        // 9526 = 799.
        QTest::newRow("a name that ends exactly 75 before the chart's end stays")
            << 9600 << 0 << 10 << 100 << 9525.0 << 800 << 960 << 800;
        QTest::newRow("a name one twip longer is pulled left")
            << 9600 << 0 << 10 << 100 << 9526.0 << 800 << 960 << 799;
        // 9600*340/365 = 8942.5 gives a left of 9742, and 9742 + 1000 passes 10325, so the name
        // starts at 10325 - 1000 = 9325. With 999.5 the left is 9325.5, which rounds to the even
        // 9326.
        QTest::newRow("a name near the end ends 75 before the chart's end")
            << 9600 << 340 << 25 << 365 << 1000.0 << 9742 << 658 << 9325;
        QTest::newRow("its half-twip left edge rounds to even")
            << 9600 << 340 << 25 << 365 << 999.5 << 9742 << 658 << 9326;
        // An offset of -73 gives 9600*-73/365 = -1920, so the bar starts at 800 - 1920 = -1120 and
        // its 1920 width reaches back to the chart's left edge.
        QTest::newRow("an action before the period starts left of the chart")
            << 9600 << -73 << 73 << 365 << 100.0 << -1120 << 1920 << -1120;
        // With a zero-day period the bar and name sit at the chart's left edge 800 and the bar has
        // no width.
        QTest::newRow("a period without days has no scale")
            << 9600 << 5 << 5 << 0 << 100.0 << 800 << 0 << 800;
    }
    void action_place() {
        QFETCH(int, chart);
        QFETCH(int, offset);
        QFETCH(int, days);
        QFETCH(int, period);
        QFETCH(double, name_width);
        const ActionPlace p = place_action(chart, offset, days, period, name_width);
        QTEST(p.bar_left, "bar_left");
        QTEST(p.bar_width, "bar_width");
        QTEST(p.name_left, "name_left");
    }

    void axis_data() {
        QTest::addColumn<int>("page_width");
        QTest::addColumn<QList<double>>("widths");
        QTest::addColumn<QList<int>>("lefts");
        // C = 9600: the first date starts at 800, the middle two are centred on 4000 and 7200,
        // the last ends at 10400.
        QTest::newRow("12000 wide")
            << 12000 << QList<double>{600, 600, 800, 700} << QList<int>{800, 3700, 6800, 9700};
        // Half-widths are cut down: 601 gives 4000 - 300 = 3700 and 801 gives 7200 - 400 = 6800,
        // the same as the even widths. The last label, 700.5 wide, still starts at 9700.
        QTest::newRow("odd widths halve down")
            << 12000 << QList<double>{601, 601, 801, 700.5} << QList<int>{800, 3700, 6800, 9700};
        // C = 9506: thirds 3168.67 and 6337.33 are cut down.
        QTest::newRow("A4 paper") << 11906 << QList<double>{0, 0, 0, 0}
                                  << QList<int>{800, 3968, 7137, 10306};
    }
    void axis() {
        QFETCH(int, page_width);
        QFETCH(QList<double>, widths);
        QFETCH(QList<int>, lefts);
        // The page width here yields a chart 2400 narrower, as 12000 gives 9600. Each result is a
        // label's left edge in twips.
        const auto x = axis_positions(page_width, {widths[0], widths[1], widths[2], widths[3]});
        QCOMPARE((QList<int>{x[0], x[1], x[2], x[3]}), lefts);
    }

    // Without actions only the heading is printed: no bars, no axis.
    void heading_only_without_actions() {
        const ScheduleLayout l = layout_schedule(report_with(0), fake_page(12000, 16000));
        QCOMPARE(l.pages, 1);
        QVERIFY(l.bars.empty());
        const QList<Line> lines = lines_of(l);
        // The aim sits at the 800 margins and the target two heading lines lower, at 800 + 480 =
        // 1280, with an empty heading line between them.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].text, QStringLiteral("The aim: Health"));
        QCOMPARE(lines[0].left, 800.0);
        QCOMPARE(lines[0].top, 800.0);
        QCOMPARE(lines[1].text, QStringLiteral("The target: Marathon"));
        QCOMPARE(lines[1].top, 800.0 + 2 * 240);
        QCOMPARE(l.texts[1].font, ReportFont::Heading);
    }

    // Each action: an empty line, its name, its bar 50 to 250 below the line; the axis after an
    // empty line below the last bar.
    void actions_follow_line_by_line() {
        ScheduleReport r = report_with(2);
        r.actions[1] = {QStringLiteral("Half"), QDate(2026, 7, 2), 30};
        const ScheduleLayout l = layout_schedule(r, fake_page(12000, 16000));
        QCOMPARE(l.pages, 1);
        const QList<Line> lines = lines_of(l);
        QCOMPARE(lines.size(), 2 + 2 + 4);
        const double after_heading = 800 + 3 * 240; // 1520
        QCOMPARE(lines[2].text, QStringLiteral("A0"));
        // The name is one empty chart line below the heading, at 1720. The bar's top is 50 below
        // the end of the name line: 1720 + 200 + 50 = 1970.
        QCOMPARE(lines[2].top, after_heading + 200);
        QCOMPARE(l.bars[0].rect, QRectF(800, after_heading + 400 + 50, 9600, 200));
        // Each action takes 650: an empty line of 200, the name line of 200 and a bar band of 250.
        // The second name is therefore at 1520 + 650 + 200 = 2370.
        const double second = after_heading + 400 + 250 + 200;
        QCOMPARE(lines[3].text, QStringLiteral("Half"));
        QCOMPARE(lines[3].top, second);
        // 1 January to 2 July 2026 is 182 days, and 9600*182/365 = 4786.8 rounds to 4787. The 30
        // days give 789.
        QCOMPARE(lines[3].left, 800.0 + 4787);
        QCOMPARE(l.bars[1].rect, QRectF(800 + 4787, second + 200 + 50, 789, 200));
        // The axis is one empty chart line below the last bar band, in the chart font.
        const double axis = second + 200 + 250 + 200;
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(lines[4 + i].top, axis);
            QCOMPARE(l.texts[4 + i].font, ReportFont::Chart);
        }
        QCOMPARE(lines[4].left, 800.0);
        // "22" is 200 wide and centred on 4000, so it starts at 3900. "333" centred on 7200 starts
        // at 7050, and "4444" ends at 10400.
        QCOMPARE(lines[5].left, 4000.0 - 100);
        QCOMPARE(lines[6].left, 7200.0 - 150);
        QCOMPARE(lines[7].left + 400, 10400.0);
    }

    // What would run past the printable area starts a new page at the top margin: an action
    // keeps its name with its bar, and the axis comes on the page of the last bar when it fits.
    void long_schedules_go_on_further_pages() {
        // After the heading (y 1520) each action takes 650: three fit above 3600, not four.
        const ScheduleLayout l = layout_schedule(report_with(5), fake_page(12000, 3600));
        QCOMPARE(l.pages, 2);
        QList<int> bar_pages;
        for (const ReportBar& b : l.bars)
            bar_pages << b.page;
        QCOMPARE(bar_pages, (QList<int>{0, 0, 0, 1, 1}));
        // On the second page the fourth action starts at the top margin 800, so its name is at
        // 1000 and its bar top at 800 + 400 + 50 = 1250.
        QCOMPARE(l.bars[3].rect.top(), 800.0 + 400 + 50);
        const QList<Line> lines = lines_of(l);
        QCOMPARE(lines[5].text, QStringLiteral("A3"));
        QCOMPARE(lines[5].page, 1);
        QCOMPARE(lines[5].top, 1000.0);
        QCOMPARE(lines.last().page, 1);
        // Two actions on page 1 bring y to 800 + 2*650 = 2100. The axis fits one empty line lower,
        // at 2300, on the page of the last bar.
        QCOMPARE(lines.last().top, 800.0 + 2 * 650 + 200);
        // No bar crosses the page's 3600 bottom edge.
        for (const ReportBar& b : l.bars)
            QVERIFY(b.rect.bottom() <= 3600);
    }
};

QTEST_GUILESS_MAIN(test_schedule_report)
#include "test_schedule_report.moc"
