#pragma once
// The schedule's arithmetic: the ten period choices, the calendar rules every date label, bar and
// spinner rests on, the duration text and the geometry of the plan editor's action rows (twips).
// No widgets here.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>

namespace tav {

// The period choices, index = kesto_c. A greater index is always a longer period.
struct PeriodChoice {
    const char* text;
    int months;    // the end is the start moved forward by this many calendar months
    int step_days; // one spinner step
};
inline constexpr int period_choice_count = 10;
inline constexpr PeriodChoice period_choices[period_choice_count] = {
    {"1 month", 1, 1},      {"3 months", 3, 1},     {"6 months", 6, 7},    {"1 year", 12, 7},
    {"2 years", 24, 7},     {"5 years", 60, 30},    {"10 years", 120, 30}, {"20 years", 240, 365},
    {"40 years", 480, 365}, {"80 years", 960, 365},
};
inline bool is_period_choice(int choice) {
    return choice >= 0 && choice < period_choice_count;
}
// The ten texts in their order, as both period lists show them.
QStringList period_choice_texts();

// End of a period: the start moved forward by the choice's calendar months or years, counted from
// the start itself; a day the month lacks becomes its last day. An invalid choice: the start.
QDate period_end(const QDate& start, int choice);
// Whole days from the start to period_end.
int period_length(const QDate& start, int choice);
// b - a in whole days; negative when b is earlier.
inline int days_between(const QDate& a, const QDate& b) {
    return int(a.daysTo(b));
}

// Int() of the quotient: rounded down, also below zero.
int floor_div(qint64 numerator, qint64 denominator);

// The four dates that label a period of first day s and n days: s, its thirds and its end.
std::array<QDate, 4> date_marks(const QDate& s, int n);

// The dates a target's schedule shows under its bars, the same four marks wherever they appear
// (the plan editor's labels, the printed schedule): those of the target's own period, or none
// when it has no period row or its row has no readable first day or length.
std::optional<std::array<QDate, 4>> schedule_axis(bool has_period, const QDate& start,
                                                  const QVariant& days);

// A date d days from the period start on a drawing w wide, for a period of n days: exact in
// single precision (the plan editor's bars), and rounded down (the action editor's bar). Both
// are 0 for a period without days.
float place_exact(int w, int days, int n);
int place_floor(int w, int days, int n);

// Spinner scale of a choice: step t days, positions 0..Int(n / t); position p is s + p*t days.
int spinner_step(int choice);
int spinner_max(int n, int choice);
int spinner_position(const QDate& s, const QDate& d, int choice);
QDate spinner_date(const QDate& s, int position, int choice);

// "1 yr 2 mo 5 d": years, months and days from a to b, each part only when not 0; "0 d" when
// all are.
QString duration_text(const QDate& a, const QDate& b);

// A date as text in the system's short date format.
QString short_date(const QDate& d);

// One row of the plan editor's schedule, in twips of its panel.
struct ActionRow {
    int label_top;
    int bar_top;
    float bar_left;
    float bar_width;
    float label_left;
};
// Row i of an action o days after the period start and k days long, on a period of n days drawn
// w wide, with a name label label_width wide: the name starts above the bar, but is pulled left
// to end 75 twips inside the panel.
ActionRow action_row(int i, int w, int o, int k, int n, int label_width);
// Panel height and scroll maximum when the last row drawn has index last (0 for none).
inline int schedule_panel_height(int last) {
    return 600 * last + 1000;
}
inline int schedule_scroll_max(int last) {
    return 3 * last + 4;
}

// Names of actions: at most this many characters as the user sees them.
inline constexpr int max_action_name_length = 50;
bool action_name_too_long(const QString& name);

} // namespace tav
