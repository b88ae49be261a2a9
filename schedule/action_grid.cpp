#include "schedule/action_grid.h"

#include "shell/shared.h"

namespace tav {

// The bars are drawn once the scheduling forms exist; until then the schedule stays empty.
void draw_actions(Shared&) {}
void show_schedule_dates(Shared&) {}

} // namespace tav
