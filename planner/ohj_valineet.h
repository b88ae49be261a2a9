#pragma once
// The control tool editor: adds, changes or removes one control tool of the shown target.

#include <QDialog>
#include <QString>

class QTableWidget;

namespace tav {

struct Shared;

// The grid's double-click on row `row`: opens the editor (modally, owned by the main window)
// when the row is a tool or the new-tool row; reloads the grid when the editor closes.
void open_control_tool_editor(Shared& shared, QTableWidget& grid, int row, const QString& aim_name);

} // namespace tav
