#pragma once
// The schedule of the shown target's actions, drawn as bars in the plan editor, and the two ways
// into the action editor: "New action" and a click on an action's name.

namespace tav {

struct Shared;

// Draws the action bars from rs_period and rs_actions, one row per action; rs_actions is left
// after its last row. Sets period_known.
void draw_actions(Shared& shared);
// Sets the four date labels under the schedule from rs_period when period_known.
void show_schedule_dates(Shared& shared);
// Hides every action row (a target without actions or a new target).
void hide_actions(Shared& shared);

// "New action": the action editor for a new action, or first the period dialog when the target
// has no period.
void cmd_aikataulu_Click(Shared& shared);
// A click on the name of row Index: the action editor on the action drawn there.
void Label13_Click(Shared& shared, int Index);

// How often each routine ran, so the plan editor's callers can be checked on their own.
struct ScheduleCalls {
    int draw_actions = 0;
    int show_schedule_dates = 0;
};
ScheduleCalls& schedule_calls();

} // namespace tav
