/*
 * Turns the shown target's period and actions into a paged bar chart and draws it on a print job.
 * read_schedule_rows copies the rows out of the record sets, and report_page measures a started
 * job's page and fonts. layout_schedule then places every text and bar in twips with its page
 * number, and draw_schedule paints that layout page by page. layout_schedule sees only
 * ReportPage's measures, so its placement arithmetic in place_action and axis_positions does not
 * touch the painter.
 */
#include "reports/schedule_report.h"

#include "printlib/zorlprint_interface.h"
#include "schedule/schedule_db.h"
#include "schedule/schedule_rules.h"
#include "shell/shared.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tav {

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2 (its floor, -3, is
// odd).
int round_half_even(double value) {
    const double down = std::floor(value);
    const double rest = value - down;
    if (rest > 0.5) return int(down) + 1;
    if (rest < 0.5) return int(down);
    return std::fmod(down, 2.0) == 0.0 ? int(down) : int(down) + 1;
}

// Scales days to twips by chart / period_days. With a chart of 9000 and 30 days, an action 10 days
// in and 5 long gets bar_left 3000 + 800 = 3800 and bar_width 1500.
ActionPlace place_action(int chart, int offset_days, int days, int period_days, double name_width) {
    ActionPlace p{report_margin, 0, report_margin};
    // A period without days has no scale; its bars stand at the chart's left edge.
    if (period_days > 0) {
        p.bar_left =
            round_half_even(double(qint64(chart) * offset_days) / period_days) + report_margin;
        p.bar_width = round_half_even(double(qint64(chart) * days) / period_days);
    }
    p.name_left = p.bar_left;
    const int chart_end = chart + report_margin;
    // A name that would run past the chart's right end (chart + margin) is pulled left to end 75
    // twips before it. On a 9000 chart, a 1000-wide name at bar_left 9000 gives 10075 > 9800, so
    // name_left becomes 8725.
    if (name_width + p.bar_left + report_name_gap > chart_end)
        p.name_left = round_half_even(chart_end - name_width - report_name_gap);
    return p;
}

std::array<int, 4> axis_positions(int page_width, const std::array<double, 4>& widths) {
    const int c = chart_width(page_width);
    // The first date starts at the margin, and the middle two are centred on a third and two
    // thirds of the chart. The last ends at page_width - 1600, which equals chart + margin, the
    // chart's right end. For page 12000 and dates 700 wide: 800, 3650, 6850, 9700.
    return {report_margin, floor_div(c, 3) + report_margin - int(std::floor(widths[1] / 2)),
            floor_div(2 * qint64(c), 3) + report_margin - int(std::floor(widths[2] / 2)),
            round_half_even(page_width - widths[3] - 1600)};
}

ScheduleLayout layout_schedule(const ScheduleReport& report, const ReportPage& page) {
    ScheduleLayout out;
    const int c = chart_width(page.width);
    int page_no = 0;
    double y = report_margin;
    // Texts are recorded at the current y, their top; draw_schedule turns that into a baseline.
    auto print = [&](double x, ReportFont font, const QString& text) {
        out.texts.push_back({page_no, x, y, font, text});
    };
    auto end_line = [&](ReportFont font) { y += page.line_height(font); };
    // The surface's page overflow: what would not fit goes to a new page.
    auto make_room = [&](double needed) {
        // Something starting at the top margin stays on its page even when it does not fit. So an
        // item taller than a page cannot push page after empty page.
        if (y + needed <= page.height || y <= report_margin) return;
        ++page_no;
        y = report_margin;
    };

    print(report_margin, ReportFont::Heading, QStringLiteral("The aim: ") + report.aim);
    end_line(ReportFont::Heading);
    end_line(ReportFont::Heading);
    print(report_margin, ReportFont::Heading, QStringLiteral("The target: ") + report.target);
    end_line(ReportFont::Heading);

    if (!report.actions.empty()) {
        const double line = page.line_height(ReportFont::Chart);
        for (const ScheduleAction& a : report.actions) {
            // Makes room for the whole action at once (blank line, name line and bar), so a name
            // never ends up on one page and its bar on the next.
            make_room(2 * line + report_bar_bottom);
            const int o = days_between(report.period_start, a.start);
            const ActionPlace p = place_action(c, o, a.days, report.period_days,
                                               page.text_width(ReportFont::Chart, a.name));
            end_line(ReportFont::Chart);
            print(p.name_left, ReportFont::Chart, a.name);
            end_line(ReportFont::Chart);
            // The bar spans 50 to 250 twips below the line after the name, and y then moves to the
            // bar's bottom.
            out.bars.push_back({page_no, QRectF(p.bar_left, y + report_bar_top, p.bar_width,
                                                report_bar_bottom - report_bar_top)});
            y += report_bar_bottom;
        }
        // The axis needs a blank line and a line of its own.
        make_room(2 * line);
        end_line(ReportFont::Chart);
        std::array<double, 4> widths{};
        for (int i = 0; i < 4; ++i)
            widths[i] = page.text_width(ReportFont::Chart, report.axis[i]);
        const auto x = axis_positions(page.width, widths);
        for (int i = 0; i < 4; ++i)
            print(x[i], ReportFont::Chart, report.axis[i]);
        end_line(ReportFont::Chart);
    }
    // At least one page, even with no actions.
    out.pages = page_no + 1;
    return out;
}

QFont report_font(ReportFont which) {
    QFont f;
    // setFamilies tries Arial first, then Liberation Sans.
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    f.setPointSizeF(which == ReportFont::Heading ? 10 : 8);
    f.setBold(which == ReportFont::Heading);
    // Ligatures would turn letters into glyphs that no longer read back as text.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

ReportPage report_page(ZorlPrintJob& job) {
    ReportPage page;
    // The width is the paper's, which the chart's scale is based on. The height is the printable
    // area's, as y counts from the printable top.
    page.width = int(std::lround(job.page().paper_twips().width()));
    page.height = job.page().printable_twips().height();
    QPaintDevice* device = job.painter().device();
    // Fonts are measured on the job's own device, so widths in the layout match what the painter
    // draws.
    auto metrics = [device](ReportFont f) { return QFontMetricsF(report_font(f), device); };
    const QFontMetricsF heading = metrics(ReportFont::Heading);
    const QFontMetricsF chart = metrics(ReportFont::Chart);
    // The metrics are captured by value, so the page's measures stay usable after this function
    // returns.
    page.text_width = [heading, chart](ReportFont f, const QString& text) {
        return (f == ReportFont::Heading ? heading : chart).horizontalAdvance(text);
    };
    page.line_height = [heading, chart](ReportFont f) {
        return (f == ReportFont::Heading ? heading : chart).height();
    };
    return page;
}

ZorlStatus draw_schedule(const ScheduleLayout& layout, ZorlPrintJob& job) {
    QPainter& painter = job.painter();
    const QFont heading = report_font(ReportFont::Heading);
    const QFont chart = report_font(ReportFont::Chart);
    // A bar of no days is still a mark: the surface's box is at least one dot wide.
    constexpr double thinnest = 3;
    for (int page = 0; page < layout.pages; ++page) {
        // Page 0 is drawn on the job's current page. Each further page is started before drawing
        // on it, and a failure to start one stops the drawing.
        if (page > 0) {
            const ZorlStatus started = job.new_page();
            if (!started) return started;
        }
        painter.setPen(Qt::black);
        for (const ReportText& t : layout.texts) {
            if (t.page != page) continue;
            const QFont& font = t.font == ReportFont::Heading ? heading : chart;
            painter.setFont(font);
            const QFontMetricsF m(font, painter.device());
            // drawText takes a baseline, so the ascent is added to the line's top.
            painter.drawText(QPointF(t.left, t.top + m.ascent()), t.text);
        }
        for (const ReportBar& b : layout.bars) {
            if (b.page != page) continue;
            QRectF r = b.rect;
            // Widened to the right only; the bar's left edge stays where the layout put it.
            if (r.width() < thinnest) r.setWidth(thinnest);
            painter.fillRect(r, Qt::black);
        }
    }
    return {};
}

void read_schedule_rows(Shared& shared, ScheduleReport& report) {
    report.actions.clear();
    report.axis = {};
    const RecordSet* period = shared.rs_period.get();
    // Without a period row the report keeps only its heading, and view_days is left as it was.
    if (!period || !period->has_row()) return;
    // The axis is the period's own, by the same rule as the plan editor's labels: never what
    // some label happens to hold.
    if (const auto marks = period_axis(period))
        for (int i = 0; i < 4; ++i)
            report.axis[i] = short_date((*marks)[i]);
    report.period_start = period->value(QStringLiteral("alk_aika")).toDate();
    report.period_days = int(period->value(QStringLiteral("kesto")).toLongLong());
    // Set before the actions are read, so even a target with no actions changes view_days.
    shared.view_days = report.period_days;
    RecordSet* actions = shared.rs_actions.get();
    if (!actions || !actions->is_open() || actions->record_count() == 0) return;
    report.actions.reserve(actions->record_count());
    for (actions->move_first(); !actions->eof(); actions->move_next())
        report.actions.push_back({actions->value(QStringLiteral("nimi")).toString(),
                                  actions->value(QStringLiteral("alk_aika")).toDate(),
                                  int(actions->value(QStringLiteral("kesto")).toLongLong())});
    // The loop leaves the set past its end; stepping back puts it on the last row.
    actions->move_previous();
}

} // namespace tav
