#include "planner/control_tools.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tav {
namespace {

qint16 to_16_bit(double value) {
    // Heights are kept as 16-bit values; an absurd measure is held at the limit, not wrapped.
    const double r = std::round(value);
    return qint16(std::clamp(r, double(std::numeric_limits<qint16>::min()),
                             double(std::numeric_limits<qint16>::max())));
}

// Index just after the n-th visible character (or the text's end).
qsizetype visible_end(const QString& text, int n) {
    if (n <= 0) return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1) {
        if (++count == n) return finder.position();
    }
    return text.size();
}

QString visible_left(const QString& text, int n) {
    return text.left(visible_end(text, n));
}

} // namespace

QString tool_icon_file(qint64 kategoria) {
    return is_tool_kind(kategoria) ? QString::fromLatin1(tool_kinds[kategoria].icon_file)
                                   : QString();
}

QString shown_principle(const QString& teksti) {
    // Never more visible characters than code units, so short texts skip the character walk.
    if (teksti.size() <= principle_shown_length || visible_length(teksti) <= principle_shown_length)
        return teksti;
    return visible_left(teksti, principle_shown_length) + QStringLiteral("...");
}

int label_width(int column_width) {
    return std::max(1, column_width - 90);
}

qint16 label_height(int wrapped_height) {
    return to_16_bit(double(wrapped_height) + 50);
}

qint16 line_estimate(int one_line_width, int column_width) {
    const double w = std::max(1, column_width) * 1.5;
    return to_16_bit((std::floor(one_line_width / w) + 1) * tool_line_height);
}

int tool_row_height(int label_height, int line_estimate) {
    return label_height > line_estimate ? label_height : line_estimate;
}

ToolTextCheck check_tool_texts(const QString& name, const QString& principle) {
    if (name.isEmpty() || principle.isEmpty()) return ToolTextCheck::Empty;
    if (visible_length(name) > max_tool_name_length) return ToolTextCheck::NameTooLong;
    return ToolTextCheck::Ok;
}

} // namespace tav
