/*
 * Pure schedule arithmetic: period ends and lengths from the choice table, the four axis dates,
 * days scaled onto a drawing width, the spinner scale, the duration text and the geometry of
 * action rows. Division that must round goes through floor_div, so results below zero round down
 * rather than toward zero. floor_div, place_exact and place_floor return 0 for a zero divisor
 * instead of failing. Nothing here keeps state.
 */
#include "schedule/schedule_rules.h"

#include <QLocale>
#include <QTextBoundaryFinder>
#include <cmath>

namespace tav {

QStringList period_choice_texts() {
    QStringList out;
    for (const PeriodChoice& c : period_choices)
        out << QString::fromLatin1(c.text);
    return out;
}

QDate period_end(const QDate& start, int choice) {
    // An unknown choice ends the period on its first day, so period_length gives 0 for it.
    if (!is_period_choice(choice)) return start;
    const int months = period_choices[choice].months;
    // Always from the start itself: stepping month by month would drift at the month ends.
    return months % 12 == 0 ? start.addYears(months / 12) : start.addMonths(months);
}

int period_length(const QDate& start, int choice) {
    return days_between(start, period_end(start, choice));
}

int floor_div(qint64 numerator, qint64 denominator) {
    if (denominator == 0) return 0;
    qint64 q = numerator / denominator;
    // C++ division truncates toward zero; when a remainder is left and the signs differ, the
    // quotient is one too high. For -7 / 3: q = -2, remainder -1, signs differ, so q = -3. For 7 /
    // 3 it stays 2.
    if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0))) --q;
    return int(q);
}

std::array<QDate, 4> date_marks(const QDate& s, int n) {
    // 2 * qint64(n) keeps the product from overflowing for large n. For n = 10 the marks are s,
    // s+3, s+6 and s+10.
    return {s, s.addDays(floor_div(n, 3)), s.addDays(floor_div(2 * qint64(n), 3)), s.addDays(n)};
}

std::optional<std::array<QDate, 4>> schedule_axis(bool has_period, const QDate& start,
                                                  const QVariant& days) {
    if (!has_period || !start.isValid() || days.isNull()) return std::nullopt;
    bool number = false;
    const qlonglong n = days.toLongLong(&number);
    // A length the calendar cannot hold is as unreadable as none.
    if (!number || n < 0 || n > 1'000'000) return std::nullopt;
    // The check above keeps n at most 1,000,000, so the cast to int is exact.
    const auto marks = date_marks(start, int(n));
    // A start near the calendar's last day can push the end past it; an invalid end means no axis
    // at all, rather than a partial one.
    if (!marks[3].isValid()) return std::nullopt;
    return marks;
}

float place_exact(int w, int days, int n) {
    if (n == 0) return 0;
    return float(w) * float(days) / float(n);
}

int place_floor(int w, int days, int n) {
    if (n == 0) return 0;
    // The product is formed in 64 bits before dividing. For w = 7500, days = 10, n = 30: 75000 /
    // 30 = 2500.
    return floor_div(qint64(w) * days, n);
}

int spinner_step(int choice) {
    return is_period_choice(choice) ? period_choices[choice].step_days : 1;
}

int spinner_max(int n, int choice) {
    // For a 365-day period with choice 3 (7-day steps): 365 / 7 rounds down to 52, so the spinner
    // runs 0..52.
    return floor_div(n, spinner_step(choice));
}

int spinner_position(const QDate& s, const QDate& d, int choice) {
    return floor_div(days_between(s, d), spinner_step(choice));
}

QDate spinner_date(const QDate& s, int position, int choice) {
    return s.addDays(qint64(position) * spinner_step(choice));
}

QString duration_text(const QDate& a, const QDate& b) {
    // Months are counted from the year and month fields alone; t is b moved back that many months.
    // If t falls before a, one whole month too many was counted, so m drops by one and d is
    // counted again. Example: a on day 20 and b on day 5 two months later gives m = 2 and a
    // negative d, so m becomes 1 and d is the days from a to day 5 of the month in between.
    int m = (b.year() - a.year()) * 12 + (b.month() - a.month());
    QDate t = b.addMonths(-m);
    int d = days_between(a, t);
    if (d < 0) {
        --m;
        t = b.addMonths(-m);
        d = days_between(a, t);
    }
    int y = 0;
    if (m > 11) {
        y = m / 12;
        m -= 12 * y;
    }
    QString text;
    if (y != 0) text += QString::number(y) + QStringLiteral(" yr ");
    if (m != 0) text += QString::number(m) + QStringLiteral(" mo ");
    if (d != 0) text += QString::number(d) + QStringLiteral(" d");
    if (text.isEmpty()) text = QStringLiteral("0 d");
    return text;
}

QString short_date(const QDate& d) {
    return QLocale::system().toString(d, QLocale::ShortFormat);
}

ActionRow action_row(int i, int w, int o, int k, int n, int label_width) {
    ActionRow r{};
    r.label_top = 600 * i + 150;
    r.bar_top = 600 * i + 400;
    r.bar_left = place_exact(w, o, n);
    r.bar_width = place_exact(w, k, n);
    r.label_left = r.bar_left;
    // The 75 twips keep the label's right end inside the panel. With w = 9000, label_width = 2000
    // and bar_left = 8000, 8000 + 2075 exceeds 9000, so label_left becomes 6925.
    if (r.label_left + label_width + 75 > w) r.label_left = float(w - label_width - 75);
    return r;
}

bool action_name_too_long(const QString& name) {
    // Never more visible characters than code units, so short names skip the character walk.
    if (name.size() <= max_action_name_length) return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    int count = 0;
    // The walk stops at the 51st grapheme boundary, so a long name is never walked to its end.
    while (finder.toNextBoundary() != -1)
        if (++count > max_action_name_length) return true;
    return false;
}

} // namespace tav
