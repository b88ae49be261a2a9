#pragma once
// A data folder with a real database, one shown target and a grid set up as the plan editor sets
// up its control-tool list: three columns without headers, column 0 600 twips wide, columns 1
// and 2 per the editor's resize rule for a grid width G.

#include "db/schema.h"
#include "planner/tool_list.h"
#include "shell/twips.h"
#include "tests/support/data_folder.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QTest>
#include <cmath>
#include <memory>

namespace tav::test {

struct StoredTool {
    qint64 numero;
    QString nimi;
    QString teksti;
    qint64 kategoria;
};
inline bool operator==(const StoredTool& a, const StoredTool& b) {
    return a.numero == b.numero && a.nimi == b.nimi && a.teksti == b.teksti &&
           a.kategoria == b.kategoria;
}
inline char* toString(const StoredTool& t) {
    return QTest::toString(
        QStringLiteral("{%1, %2, %3, %4}").arg(t.numero).arg(t.nimi, t.teksti).arg(t.kategoria));
}

// Grid widths of the plan editor at its smallest (7500 twips) and its first size (11000).
inline constexpr int narrow_grid = 6250;
inline constexpr int wide_grid = 9750;

inline void size_plan_grid(QTableWidget& grid, int grid_width) {
    grid.resize(px(grid_width), px(2055));
    grid.setColumnWidth(0, px(600));
    grid.setColumnWidth(1, px(grid_width / 4));
    grid.setColumnWidth(2, px(int(std::floor(grid_width / 1.333)) - 1170));
}

struct ToolFixture {
    DataFolder folder;
    TestShared test{folder.dir.path()};
    Shared& shared = test.shared;
    TestSeams& seams = *test.seams;
    std::unique_ptr<QTableWidget> grid = std::make_unique<QTableWidget>(3, 3);
    qint64 target = 0;

    explicit ToolFixture(int grid_width = wide_grid) {
        open_fresh_database(shared);
        grid->horizontalHeader()->hide();
        grid->verticalHeader()->hide();
        size_plan_grid(*grid, grid_width);
        target = add_target(QStringLiteral("Run a marathon"));
        add_target(QStringLiteral("Another target")); // its tools must never show up
        show_target(target);
    }

    // Adds a target of aim 2 and leaves rs_targets open on it, as the plan editor shows it.
    qint64 add_target(const QString& name) {
        RecordSet& targets = *shared.rs_targets;
        if (targets.is_open()) targets.close();
        targets.open(QString::fromLatin1(sql::targets_of_category), 2);
        targets.add_new();
        targets.set_value(QStringLiteral("kategoria"), 2);
        targets.set_value(QStringLiteral("nimi"), name);
        targets.update();
        return targets.value(QStringLiteral("tav_numero")).toLongLong();
    }

    void add_tool(qint64 numero, const QString& nimi, const QString& teksti, int kategoria) {
        RecordSet rs(shared.db_connection);
        rs.open(QString::fromLatin1(sql::tools_of_target), numero);
        rs.add_new();
        rs.set_value(QStringLiteral("numero"), numero);
        rs.set_value(QStringLiteral("nimi"), nimi);
        rs.set_value(QStringLiteral("teksti"), teksti);
        rs.set_value(QStringLiteral("kategoria"), kategoria);
        rs.update();
    }
    void add_tool(const QString& nimi, const QString& teksti = QStringLiteral("Every day."),
                  int kategoria = 0) {
        add_tool(target, nimi, teksti, kategoria);
    }

    // Every keino row, in the database's order.
    QList<StoredTool> stored_tools() {
        QList<StoredTool> out;
        for (qint64 numero : {target, other_target()}) {
            RecordSet rs(shared.db_connection);
            rs.open(QString::fromLatin1(sql::tools_of_target), numero);
            for (; !rs.eof(); rs.move_next())
                out.push_back({rs.value(QStringLiteral("numero")).toLongLong(),
                               rs.value(QStringLiteral("nimi")).toString(),
                               rs.value(QStringLiteral("teksti")).toString(),
                               rs.value(QStringLiteral("kategoria")).toLongLong()});
        }
        return out;
    }
    qint64 other_target() const { return target + 1; }

    // What the plan editor does when it shows the target: reset the list, then load it.
    void show_target(qint64 numero) {
        shared.current_target = qint32(numero);
        RecordSet& targets = *shared.rs_targets;
        targets.move_first();
        targets.find(QString::fromLatin1(sql::target_number_is), numero);
        if (shared.rs_tools->is_open()) shared.rs_tools->close();
        reset_tool_list(*grid);
        load_tool_list(shared, *grid);
    }
    void reload() { show_target(shared.current_target); }

    QStringList names() const {
        QStringList out;
        for (int row = 0; row < grid->rowCount(); ++row)
            out << tool_cell_text(*grid, row, 1);
        return out;
    }
    QList<int> heights() const {
        QList<int> out;
        for (int row = 0; row < grid->rowCount(); ++row)
            out << tool_row_height(*grid, row);
        return out;
    }
};

} // namespace tav::test
