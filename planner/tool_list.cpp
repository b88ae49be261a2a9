#include "planner/tool_list.h"

#include "db/schema.h"
#include "planner/control_tools.h"
#include "planner/suunnitelma.h"
#include "shell/shared.h"
#include "shell/tekstikoko.h"
#include "shell/twips.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QTableWidget>
#include <algorithm>

namespace tav {
namespace {

// The twips value of a row lives on its (hidden) vertical header item, which clearing the cells
// leaves alone, so rows kept over a reload keep their exact height.
constexpr int row_twips_role = Qt::UserRole + 1;

QTableWidgetItem* read_only_item(Qt::Alignment alignment) {
    auto* item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(alignment);
    return item;
}

void fill_row(const Shared& shared, QTableWidget& grid, int row, const RecordSet& tools) {
    while (grid.rowCount() <= row)
        grid.insertRow(grid.rowCount());
    auto* name = read_only_item(Qt::AlignLeft | Qt::AlignTop);
    name->setText(tools.value(QStringLiteral("nimi")).toString());
    grid.setItem(row, 1, name);
    auto* principle = read_only_item(Qt::AlignLeft | Qt::AlignTop);
    principle->setText(shown_principle(tools.value(QStringLiteral("teksti")).toString()));
    grid.setItem(row, 2, principle);
    // A missing or unreadable icon leaves the cell without a picture; the list is still shown.
    auto* picture = read_only_item(Qt::AlignCenter);
    picture->setIcon(tool_icon(shared, tools.value(QStringLiteral("kategoria")).toLongLong()));
    grid.setItem(row, 0, picture);
}

// Fits every filled row from row 0 down to the first row without a name; returns that row.
int fit_filled_rows(Shared& shared, QTableWidget& grid) {
    const int width = twips(grid.columnWidth(2));
    int row = 0;
    while (row < grid.rowCount() && !tool_cell_text(grid, row, 1).isEmpty()) {
        const ToolTextMeasure m = measure_tool_text(shared, tool_cell_text(grid, row, 2), width);
        set_tool_row_height(grid, row, tool_row_height(m.label_height, m.line_estimate));
        ++row;
    }
    return row;
}

} // namespace

QString tool_cell_text(const QTableWidget& grid, int row, int column) {
    const QTableWidgetItem* item = grid.item(row, column);
    return item ? item->text() : QString();
}

void set_tool_row_height(QTableWidget& grid, int row, int height) {
    auto* header = grid.verticalHeaderItem(row);
    if (!header) {
        header = new QTableWidgetItem;
        grid.setVerticalHeaderItem(row, header);
    }
    header->setData(row_twips_role, height);
    QHeaderView* rows = grid.verticalHeader();
    if (rows->minimumSectionSize() > px(height)) rows->setMinimumSectionSize(px(height));
    grid.setRowHeight(row, px(height));
}

int tool_row_height(const QTableWidget& grid, int row) {
    const int pixels = grid.rowHeight(row);
    if (const auto* header = grid.verticalHeaderItem(row)) {
        const QVariant stored = header->data(row_twips_role);
        if (stored.isValid() && px(stored.toInt()) == pixels) return stored.toInt();
    }
    return twips(pixels);
}

QIcon tool_icon(const Shared& shared, qint64 kategoria) {
    const QString file = tool_icon_file(kategoria);
    if (file.isEmpty()) return {};
    // An .ico holds several sizes; keep them all so each view picks the one it draws best.
    QImageReader reader(shared.path(file));
    QIcon icon;
    const int count = std::max(1, reader.imageCount());
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !reader.jumpToImage(i)) break;
        QImage image;
        if (!reader.read(&image)) break;
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

ToolTextMeasure measure_tool_text(Shared& shared, const QString& text, int column_width) {
    tekstikoko& host = shared.host();
    QLabel& label = *host.Label2;
    // The principle is shown as plain text; measured as such, markup in it counts as letters.
    label.setTextFormat(Qt::PlainText);
    label.setWordWrap(true);
    label.setText(text);
    const int width = px(label_width(column_width));
    const int height = std::max(0, label.heightForWidth(width));
    label.resize(width, height);

    // The one-line width of a text with line breaks is that of its longest line.
    const QFontMetrics metrics(host.font());
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QString l = line;
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
        widest = std::max(widest, metrics.horizontalAdvance(l));
    }
    return {label_height(twips(height)), line_estimate(twips(widest), column_width)};
}

void reset_tool_list(QTableWidget& grid) {
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.clearContents();
    grid.setRowCount(3);
    for (int row = 0; row < 3; ++row)
        set_tool_row_height(grid, row, empty_tool_row_height);
}

void load_tool_list(Shared& shared, QTableWidget& grid) {
    // A double-click opens the editor; it must never start editing a cell in place.
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    RecordSet& tools = *shared.rs_tools;
    tools.open(QString::fromLatin1(sql::tools_of_target), shared.current_target);
    if (!tools.bof() && !tools.eof()) {
        tools.move_first();
        fill_row(shared, grid, 0, tools);
        // From the third tool on, each one adds a row, so an empty row always follows the tools.
        for (int row = 1;; ++row) {
            tools.move_next();
            if (tools.eof()) break;
            fill_row(shared, grid, row, tools);
            if (row >= 2) grid.insertRow(grid.rowCount());
        }
        grid.setEnabled(true);
        tools.move_first();
    }
    const int stop = fit_filled_rows(shared, grid);
    if (stop < grid.rowCount()) set_tool_row_height(grid, stop, empty_tool_row_height);
}

void fit_tool_rows(Shared& shared, QTableWidget& grid) {
    fit_filled_rows(shared, grid);
}

void load_tool_list(Shared& shared) {
    if (shared.plan_editor) load_tool_list(shared, *shared.plan_editor->MSFlexGrid1);
}

void fit_tool_rows(Shared& shared) {
    if (shared.plan_editor) fit_tool_rows(shared, *shared.plan_editor->MSFlexGrid1);
}

} // namespace tav
