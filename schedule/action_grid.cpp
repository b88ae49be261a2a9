#include "schedule/action_grid.h"

#include "shell/shared.h"

namespace tav {

ScheduleCalls& schedule_calls() {
    static ScheduleCalls calls;
    return calls;
}

// The bars are drawn once the scheduling forms exist; until then the schedule stays empty.
void draw_actions(Shared&) {
    ++schedule_calls().draw_actions;
}
void show_schedule_dates(Shared&) {
    ++schedule_calls().show_schedule_dates;
}

} // namespace tav
