#pragma once
// The list of the shown target's control tools in the plan editor's grid.

class QTableWidget;

namespace tav {

struct Shared;

// The empty state: grid cleared, 3 rows, rows 0-2 each 336 twips high.
void reset_tool_list(QTableWidget& grid);
// Opens rs_tools for current_target, fills the grid and fits the row heights.
void load_tool_list(Shared& shared, QTableWidget& grid);
// Re-fits the heights of the filled rows to the current width of column 2.
void fit_tool_rows(Shared& shared, QTableWidget& grid);

// The same on the plan editor's grid.
void load_tool_list(Shared& shared);
void fit_tool_rows(Shared& shared);

} // namespace tav
