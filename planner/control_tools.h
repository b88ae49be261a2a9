#pragma once
// Control-tool rules that need no widget: the six kinds, what the list shows of a principle, the
// arithmetic of a list row's height (all in twips) and the checks Save applies to the texts.

#include "planner/plan_rules.h"

#include <QString>
#include <QtGlobal>

namespace tav {

// The kinds of control tool, indexed by kategoria of keino (0-5): caption in the editor and the
// icon file in the data folder, the same in the list and in the editor.
struct ToolKind {
    const char* caption;
    const char* icon_file;
};
inline constexpr int tool_kind_count = 6;
inline constexpr ToolKind tool_kinds[tool_kind_count] = {
    {"Adapting your habits", "tavat.ico"}, {"Removing barriers", "esteet.ico"},
    {"Beliefs", "bullseye.ico"},           {"Alliance", "liitto.ico"},
    {"Emotional control", "magnet.ico"},   {"Consideration of values", "earth.ico"},
};
inline bool is_tool_kind(qint64 kategoria) {
    return kategoria >= 0 && kategoria < tool_kind_count;
}
// The icon file of a kind; empty for a value outside 0-5, which has no picture.
QString tool_icon_file(qint64 kategoria);

// The principle as the list shows it: longer than 200 characters, its first 200 and "...".
inline constexpr int principle_shown_length = 200;
QString shown_principle(const QString& teksti);

// Row heights of the list, in twips.
inline constexpr int empty_tool_row_height = 336;
inline constexpr int tool_line_height = 343;
// The width the measuring label gets for a principle column of column_width (never below 1).
int label_width(int column_width);
// The label height: the wrapped text's height plus a margin, kept as a 16-bit value.
qint16 label_height(int wrapped_height);
// The line estimate: (Int(L / (W * 1.5)) + 1) * 343 for one-line width L and column width W.
// A column narrower than one twip counts as one twip wide rather than dividing by zero.
qint16 line_estimate(int one_line_width, int column_width);
// A filled row's height: the label height when it is greater, else the line estimate.
int tool_row_height(int label_height, int line_estimate);

// Save's checks, in the order it applies them. Names count letters as the user sees them
// (visible_length), so "ä" is one however it is stored.
inline constexpr int max_tool_name_length = max_name_length;
enum class ToolTextCheck { Ok, Empty, NameTooLong };
ToolTextCheck check_tool_texts(const QString& name, const QString& principle);

} // namespace tav
