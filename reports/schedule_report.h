#pragma once
// The schedule report without widgets: the rows it charts (read through rs_period and
// rs_actions), where each text and bar goes on the page (twips, origin at the printable area's
// top left corner) and the drawing of that onto a print job.

#include <QDate>
#include <QRectF>
#include <QString>
#include <array>
#include <functional>
#include <vector>

class QFont;
class ZorlPrintJob;
struct ZorlStatus;

namespace tav {

struct Shared;

struct ScheduleAction {
    QString name; // nimi
    QDate start;  // alk_aika
    int days = 0; // kesto
};

struct ScheduleReport {
    QString aim;
    QString target;
    QDate period_start;                  // s
    int period_days = 0;                 // n
    std::vector<ScheduleAction> actions; // empty: only the heading is printed
    std::array<QString, 4> axis;         // the four date captions under the schedule
};

// Fixed values of the chart, in twips.
inline constexpr int report_margin = 800;       // left edge of the chart, top of the heading
inline constexpr int report_chart_inset = 2400; // page width minus chart width
inline constexpr int report_name_gap = 75;      // between a pulled-left name and the chart's end
inline constexpr int report_bar_top = 50;       // below the line position
inline constexpr int report_bar_bottom = 250;

// Rounds to the nearest whole number, halves to the even one.
int round_half_even(double value);

// The chart's width C for a page: its width less 2400.
inline int chart_width(int page_width) {
    return page_width - report_chart_inset;
}

// One action on a chart C wide for a period of n days: the bar's left edge and width, and the
// name's left edge for a name `name_width` wide.
struct ActionPlace {
    int bar_left;  // xa
    int bar_width; // wa
    int name_left; // xl
};
ActionPlace place_action(int chart, int offset_days, int days, int period_days, double name_width);

// Left edges of the four axis dates, given their printed widths.
std::array<int, 4> axis_positions(int page_width, const std::array<double, 4>& widths);

enum class ReportFont { Heading, Chart };

// What the page offers: its width (the paper's, as the chart's scale is stated for it), the
// height of its printable area, and the text measures in the two fonts.
struct ReportPage {
    int width = 0;
    double height = 0;
    std::function<double(ReportFont, const QString&)> text_width;
    std::function<double(ReportFont)> line_height;
};

struct ReportText {
    int page;
    double left;
    double top;
    ReportFont font;
    QString text;
};
struct ReportBar {
    int page;
    QRectF rect;
};
struct ScheduleLayout {
    int pages = 1;
    std::vector<ReportText> texts;
    std::vector<ReportBar> bars;
};

// Lays the report out line by line like the printer surface's current position: text lines
// advance by the font's line height, a bar leaves the position at its bottom. An action, and the
// axis line, that would run past the printable area starts a new page at the top margin.
ScheduleLayout layout_schedule(const ScheduleReport& report, const ReportPage& page);

// The two fonts of the report.
QFont report_font(ReportFont which);

// Draws the layout on the job's pages (the job's painter draws in twips); starts the further
// pages it needs. The job is not ended here.
ZorlStatus draw_schedule(const ScheduleLayout& layout, ZorlPrintJob& job);

// The page of a job as the layout needs it: its paper's width, printable height and fonts
// measured on its device.
ReportPage report_page(ZorlPrintJob& job);

// The period and actions of the shown target from rs_period and rs_actions, in their order.
// The axis dates are the period's own (schedule_axis). Sets view_days to the period's length and
// leaves rs_actions on its last row. Without a period row there is nothing to place bars on: no
// actions.
void read_schedule_rows(Shared& shared, ScheduleReport& report);

} // namespace tav
