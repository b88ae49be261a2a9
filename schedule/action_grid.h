#pragma once
// The schedule of the shown target's actions, drawn as bars in the plan editor.

namespace tav {

struct Shared;

// Draws the action bars from rs_period and rs_actions.
void draw_actions(Shared& shared);
// Sets the four date labels under the schedule.
void show_schedule_dates(Shared& shared);

// How often each routine ran, so the plan editor's callers can be checked while the drawing
// itself does not exist yet.
struct ScheduleCalls {
    int draw_actions = 0;
    int show_schedule_dates = 0;
};
ScheduleCalls& schedule_calls();

} // namespace tav
