#include "planner/ohj_valineet.h"

#include "shell/shared.h"

namespace tav {

void open_control_tool_editor(Shared&, QTableWidget&, int, const QString&) {}

} // namespace tav
