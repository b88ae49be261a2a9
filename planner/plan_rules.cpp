#include "planner/plan_rules.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

namespace tav {

std::optional<PlanLayout> plan_layout(int w, int h) {
    if (w < min_layout_width || h < min_layout_height) return std::nullopt;
    using namespace plan_fixed;
    PlanLayout l{};
    l.frame1_width = w;
    l.vscroll1_height = h - 2200 - 50;
    // The rule's H / 300 stops short of the last section in a low window; the bar then reaches
    // as far as the working area goes, so every section can be scrolled to.
    const int to_the_bottom = picture1_height - l.vscroll1_height;
    l.vscroll1_max = std::max(h / 300, (to_the_bottom + scroll_step - 1) / scroll_step);
    l.vscroll1_left = w - 450;
    l.picture2_height = l.vscroll1_height;
    l.picture2_width = w - 700;
    const int p = l.picture2_width - 250;
    l.picture1_width = p;
    l.text2_width = 3 * p / 5 - 300;
    l.text6_width = 2 * p / 5 - 300;
    l.grid_width = p - 300;
    l.text6_left = text2_left + l.text2_width + 300;
    const int s = p - 550;
    l.picture3_width = s;
    l.vscroll2_left = picture3_left + s + 5;
    l.label11_left = s - label11_width;
    l.label9_left = s / 3 - label9_width / 2;
    l.label10_left = 2 * s / 3 - label10_width / 2;
    const int g = l.grid_width;
    l.grid_col1_width = g / 4;
    // The grid's own scroll bar needs the room that 1.333 and 1170 leave.
    l.grid_col2_width = int(std::floor(g / 1.333)) - 1170;
    return l;
}

int visible_length(const QString& text) {
    const QString nfc = text.normalized(QString::NormalizationForm_C);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, nfc);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

bool new_action_enabled(EditorState state, bool target_row) {
    return state == EditorState::Browsing && target_row;
}

const Aim* aim_of(int category) {
    for (const Aim& a : aims)
        if (a.number == category) return &a;
    return nullptr;
}

} // namespace tav
