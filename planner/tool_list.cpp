#include "planner/tool_list.h"

#include "planner/suunnitelma.h"
#include "shell/shared.h"

#include <QTableWidget>

namespace tav {

void reset_tool_list(QTableWidget& grid)
{
    grid.clearContents();
    grid.setRowCount(3);
}

void load_tool_list(Shared&, QTableWidget&) {}
void fit_tool_rows(Shared&, QTableWidget&) {}

void load_tool_list(Shared& shared)
{
    if (shared.plan_editor) load_tool_list(shared, *shared.plan_editor->MSFlexGrid1);
}

void fit_tool_rows(Shared& shared)
{
    if (shared.plan_editor) fit_tool_rows(shared, *shared.plan_editor->MSFlexGrid1);
}

} // namespace tav
