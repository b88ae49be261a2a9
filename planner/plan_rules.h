#pragma once
// The plan editor's arithmetic: the widths and positions that follow the window (all in twips),
// the scrolling step, the aims and the name-length rule. No widgets here.

#include <QString>
#include <optional>

namespace tav {

// Below either size the editor leaves its controls where they are.
inline constexpr int min_layout_width = 7500;
inline constexpr int min_layout_height = 4800;
// One unit of either scroll bar moves its panel by this much.
inline constexpr int scroll_step = 200;

// Window-dependent geometry of the plan editor for an outer window size W x H.
struct PlanLayout {
    int frame1_width;
    int vscroll1_max;
    int vscroll1_height;
    int vscroll1_left;
    int picture2_height;
    int picture2_width;
    int picture1_width; // P
    int text2_width;
    int text6_width;
    int text6_left; // also Label6's left
    int grid_width;
    int grid_col1_width;
    int grid_col2_width;
    int picture3_width; // S, also Frame2's width
    int vscroll2_left;
    int label9_left;
    int label10_left;
    int label11_left;
};

// Fixed parts of the arrangement that the rules build on.
namespace plan_fixed {
inline constexpr int text2_left = 120;
inline constexpr int picture3_left = 120;
inline constexpr int label9_width = 615;
inline constexpr int label10_width = 720;
inline constexpr int label11_width = 720;
inline constexpr int grid_col0_width = 600;
// The working area that VScroll1 moves: everything down to the fifth section.
inline constexpr int picture1_height = 8775;
} // namespace plan_fixed

// Nothing when the window is below 7500 x 4800 twips.
std::optional<PlanLayout> plan_layout(int width, int height);

// Top of a scrolled panel for a scroll-bar value.
inline int scrolled_top(int value) {
    return -scroll_step * value;
}

// What the editor shows, which decides the controls that act.
enum class EditorState {
    Browsing,         // a target of the aim is shown
    EmptyAim,         // the aim has no targets
    NewTargetPending, // New was pressed; Save stores the target, Cancel drops it
    Nothing,          // even loading failed: nothing to act on
};

// "New action" acts on the target shown, which must be a stored one: never while a new target is
// being entered (the action would go to the target shown before it), nor without a target row.
// Whatever else happens to the window (a resize, a redraw) does not change this.
bool new_action_enabled(EditorState state, bool target_row);

// Targets, control tools and actions: names of at most this many characters.
inline constexpr int max_name_length = 50;
// Characters as the user sees them: "ä" typed as a + combining diaeresis is one.
int visible_length(const QString& text);
inline bool name_too_long(const QString& name) {
    return visible_length(name) > max_name_length;
}

// The six aims, a closed set.
struct Aim {
    qint16 number;         // current_category and kategoria of tavoite
    const char* name;      // shown in lbl_paamaara and on the dialog's button
    const char* icon_file; // in the data folder; the same picture is compiled in
    const char* button;    // the button of the aim selection dialog
};
inline constexpr Aim aims[] = {
    {1, "Livelihood and career", "Hammer.ico", "cmd_tyo"},
    {2, "Health", "Man.ico", "Command3"},
    {3, "Free time", "meri.ico", "Command5"},
    {4, "Wealth", "puu.ico", "Command7"},
    {5, "Non-profit activities", "Face.ico", "Command6"},
    {6, "Other goals", "Snow.ico", "Command1"},
};
// Nothing for a number outside 1-6.
const Aim* aim_of(int category);

} // namespace tav
