#pragma once
// The list of the shown target's control tools in the plan editor's grid: three columns without
// headers (kind icon, name, principle), row k showing the k-th row of rs_tools, and always at
// least one empty row after the tools, the first of which is the new-tool row.

#include <QIcon>
#include <QString>
#include <QtGlobal>

class QTableWidget;

namespace tav {

struct Shared;

// The empty state: grid cleared, 3 rows, rows 0-2 each 336 twips high.
void reset_tool_list(QTableWidget& grid);
// Opens rs_tools for current_target, fills the grid and fits the row heights; rs_tools is left
// on its first row. The caller has closed rs_tools and cleared the grid to 3 rows. Database
// errors (DbError) are not caught: the load ends where they occur.
void load_tool_list(Shared& shared, QTableWidget& grid);
// Re-fits the heights of the filled rows to the current width of column 2; empty rows keep theirs.
void fit_tool_rows(Shared& shared, QTableWidget& grid);

// The same on the plan editor's grid.
void load_tool_list(Shared& shared);
void fit_tool_rows(Shared& shared);

// Measures a principle for a column of column_width twips: the height of the text wrapped at
// column_width - 90 by the host window's measuring label (plus 50), and the line estimate from
// the text's one-line width in the host window's font.
struct ToolTextMeasure {
    qint16 label_height = 0;
    qint16 line_estimate = 0;
};
ToolTextMeasure measure_tool_text(Shared& shared, const QString& text, int column_width);

// Row heights in twips. The grid keeps pixels; the twips value set here is remembered per row so
// that the height rules stay exact. A row whose height was set otherwise reads as its pixels.
void set_tool_row_height(QTableWidget& grid, int row, int height);
int tool_row_height(const QTableWidget& grid, int row);

// The picture of a kind from program_dir + its icon file; null when the kind is outside 0-5 or
// the file is missing or not a picture.
QIcon tool_icon(const Shared& shared, qint64 kategoria);

// The text of a cell, empty when the cell has no item.
QString tool_cell_text(const QTableWidget& grid, int row, int column);

} // namespace tav
