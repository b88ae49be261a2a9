// The control-tool list against a real database: rows, empty rows, row heights, icons.

#include "planner/control_tools.h"
#include "tests/planner/tool_fixture.h"

#include <QFile>
#include <QtTest>

using namespace tav;
using namespace tav::test;

namespace {

// A principle that wraps at every width the plan editor allows.
QString long_principle() {
    return QStringLiteral(
        "Every morning before work I put on my running shoes and run for at least forty minutes, "
        "whatever the weather, and every Sunday I run the long route around the lake.");
}

// Builds the expected row height from the text as shown and from column 2's width in twips, using
// the same measurement and rule as the list. The tests compare the grid against it after a load
// and after a refit.
int fitted_height(Shared& shared, const QTableWidget& grid, const QString& shown) {
    const ToolTextMeasure m = measure_tool_text(shared, shown, twips(grid.columnWidth(2)));
    return tav::tool_row_height(m.label_height, m.line_estimate);
}

} // namespace

class TestToolList : public QObject {
    Q_OBJECT
private slots:
    // Expected rows are the tools plus one empty row, but never fewer than three: 0, 1 or 2 tools
    // give 3 rows, and 5 tools give 6.
    void load_fills_one_row_per_tool_data() {
        QTest::addColumn<int>("tools");
        QTest::addColumn<int>("rows");
        QTest::newRow("none: three empty rows") << 0 << 3;
        QTest::newRow("one: rows 1 and 2 empty") << 1 << 3;
        QTest::newRow("two: row 2 is the new-tool row") << 2 << 3;
        QTest::newRow("five: six rows") << 5 << 6;
    }
    void load_fills_one_row_per_tool() {
        QFETCH(int, tools);
        QFETCH(int, rows);
        ToolFixture f;
        // This tool belongs to the other target. If it loaded, the names and principles checked
        // below would be shifted or extra.
        f.add_tool(f.other_target(), QStringLiteral("Not mine"), QStringLiteral("Other target"), 2);
        for (int i = 0; i < tools; ++i)
            f.add_tool(QStringLiteral("Tool %1").arg(i + 1),
                       QStringLiteral("Principle %1").arg(i + 1), i % 6);
        // Disabled first, so the test can tell whether the load turns the list on.
        f.grid->setEnabled(false); // as the plan editor leaves it before the load
        f.reload();

        QCOMPARE(f.grid->rowCount(), rows);
        for (int row = 0; row < rows; ++row) {
            const bool filled = row < tools;
            QCOMPARE(tool_cell_text(*f.grid, row, 1),
                     filled ? QStringLiteral("Tool %1").arg(row + 1) : QString());
            QCOMPARE(tool_cell_text(*f.grid, row, 2),
                     filled ? QStringLiteral("Principle %1").arg(row + 1) : QString());
            const QTableWidgetItem* picture = f.grid->item(row, 0);
            // Only filled rows carry an icon in column 0, and those rows show no text beside it.
            QCOMPARE(picture && !picture->icon().isNull(), filled);
            if (filled) QVERIFY(tool_cell_text(*f.grid, row, 0).isEmpty());
            // A short principle fits one line; an empty row is 336 twips.
            QCOMPARE(f.heights().at(row), filled ? 343 : 336);
        }
        // A load that finds tools enables the list; one that finds none leaves it as it was.
        QCOMPARE(f.grid->isEnabled(), tools > 0);
        // After the load the tool record set stays open. With no tools it sits at both bof and
        // eof; otherwise it is on the record named Tool 1.
        RecordSet& rs = *f.shared.rs_tools;
        QVERIFY(rs.is_open());
        if (tools == 0) {
            QVERIFY(rs.bof() && rs.eof());
        } else {
            QCOMPARE(rs.value(QStringLiteral("nimi")).toString(), QStringLiteral("Tool 1"));
        }
    }

    void principle_is_cut_after_200_characters_data() {
        QTest::addColumn<QString>("teksti");
        QTest::addColumn<QString>("shown");
        // 200 characters is the cut: exactly 200 are shown whole, while 201 show as the first 200
        // plus three dots, 203 characters in all.
        const QString a200 = QStringLiteral("a").repeated(200);
        QTest::newRow("200 shown whole") << a200 << a200;
        QTest::newRow("201 cut to 200 and dots")
            << a200 + QLatin1Char('z') << a200 + QStringLiteral("...");
    }
    void principle_is_cut_after_200_characters() {
        QFETCH(QString, teksti);
        QFETCH(QString, shown);
        ToolFixture f;
        f.add_tool(QStringLiteral("Long one"), teksti);
        f.reload();
        QCOMPARE(tool_cell_text(*f.grid, 0, 2), shown);
        QCOMPARE(f.stored_tools().at(0).teksti, teksti); // the stored text stays whole
    }

    void row_height_fits_the_principle_data() {
        QTest::addColumn<QString>("teksti");
        QTest::addColumn<int>("grid_width");
        QTest::addColumn<int>("at_least");
        // at_least is 343 for one line and 686, twice that, for cases that must take more than one
        // line.
        QTest::newRow("short: one line") << QStringLiteral("Walk.") << wide_grid << 343;
        QTest::newRow("long: wrapped") << long_principle() << narrow_grid << 686;
        // A single unbroken word of 200 characters must still grow the row in the narrow grid.
        QTest::newRow("one word 1.5 columns long")
            << QStringLiteral("x").repeated(200) << narrow_grid << 686;
        // Explicit line breaks must grow the row even when every line fits the wide column.
        QTest::newRow("several short lines")
            << QStringLiteral("Run on Monday.\nRun on Wednesday.\nRun on Friday.\nRest on Sunday.")
            << wide_grid << 686;
    }
    void row_height_fits_the_principle() {
        QFETCH(QString, teksti);
        QFETCH(int, grid_width);
        QFETCH(int, at_least);
        ToolFixture f(grid_width);
        f.add_tool(QStringLiteral("Running"), teksti);
        f.reload();
        const int height = f.heights().at(0);
        QVERIFY2(height >= at_least, qPrintable(QString::number(height)));
        // The one-line case must be exactly 343, not just at least 343.
        if (at_least == 343) QCOMPARE(height, 343);
        // Measured on the shown text, so it is the cut text that decides the height, not the
        // stored one.
        QCOMPARE(height, fitted_height(f.shared, *f.grid, tool_cell_text(*f.grid, 0, 2)));
        // Row 1 is the empty row after the only tool.
        QCOMPARE(f.heights().at(1), 336);
        // The grid shows what the rule says, in pixels.
        QCOMPARE(f.grid->rowHeight(0), px(height));
    }

    void one_line_width_is_that_of_the_longest_line() {
        ToolFixture f;
        const QString line = QStringLiteral("Forty characters of text on every line.");
        const int width = twips(f.grid->columnWidth(2));
        const ToolTextMeasure one = measure_tool_text(f.shared, line, width);
        const ToolTextMeasure four =
            measure_tool_text(f.shared, QStringList(4, line).join(QLatin1Char('\n')), width);
        // Four copies of the same line give the same line estimate as one copy, so the estimate
        // follows the longest line while label_height grows with the line count.
        QCOMPARE(four.line_estimate, one.line_estimate);
        QVERIFY(four.label_height > one.label_height);
    }

    void widening_refits_filled_rows_only() {
        ToolFixture f(narrow_grid);
        f.add_tool(QStringLiteral("Short"), QStringLiteral("Walk."));
        f.add_tool(QStringLiteral("Long"), long_principle());
        f.add_tool(QStringLiteral("Third"), QStringLiteral("Read."));
        f.reload();
        QCOMPARE(f.grid->rowCount(), 4);
        // Height of the wrapped row at the narrow width, kept to compare with the refit.
        const int narrow_long = f.heights().at(1);
        // An empty row keeps whatever height it had.
        set_tool_row_height(*f.grid, 3, 500);

        // Resizing the columns alone leaves the row heights as they were; fit_tool_rows has to be
        // called afterwards.
        size_plan_grid(*f.grid, wide_grid);
        fit_tool_rows(f.shared, *f.grid);

        const int wide_long = f.heights().at(1);
        QVERIFY2(wide_long < narrow_long,
                 qPrintable(QStringLiteral("%1 -> %2").arg(narrow_long).arg(wide_long)));
        QCOMPARE(wide_long, fitted_height(f.shared, *f.grid, long_principle()));
        // The short rows stay at 343, only the long row shrinks, and empty row 3 keeps the 500 set
        // before.
        QCOMPARE(f.heights(), (QList<int>{343, wide_long, 343, 500}));
    }

    void unusable_icon_leaves_the_cell_without_picture_data() {
        QTest::addColumn<bool>("garbage"); // false: the file is missing
        QTest::newRow("missing file") << false;
        QTest::newRow("not a picture") << true;
    }
    void unusable_icon_leaves_the_cell_without_picture() {
        QFETCH(bool, garbage);
        ToolFixture f;
        // The fixture's folder holds esteet.ico. Removing it covers the missing case, and writing
        // non-icon bytes in its place covers the garbage case.
        QVERIFY(QFile::remove(f.folder.path(QStringLiteral("esteet.ico"))));
        if (garbage) {
            QFile file(f.folder.path(QStringLiteral("esteet.ico")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("this is no icon");
        }
        // As the checks below require, the category 1 tool loses its picture, the category 0 tool
        // keeps one, and unknown category 9 gets none.
        f.add_tool(QStringLiteral("Barrier"), QStringLiteral("Remove it."), 1);
        f.add_tool(QStringLiteral("Habit"), QStringLiteral("Keep it."), 0);
        f.add_tool(QStringLiteral("Unknown kind"), QStringLiteral("From elsewhere."), 9);
        f.reload();
        // Three tools give four rows, and the last one is empty.
        QCOMPARE(f.names(), (QStringList{QStringLiteral("Barrier"), QStringLiteral("Habit"),
                                         QStringLiteral("Unknown kind"), QString()}));
        auto has_picture = [&](int row) {
            return f.grid->item(row, 0) && !f.grid->item(row, 0)->icon().isNull();
        };
        QVERIFY(!has_picture(0));
        QVERIFY(has_picture(1));
        QVERIFY(!has_picture(2));
    }

    void cells_cannot_be_edited_in_place() {
        ToolFixture f;
        f.add_tool(QStringLiteral("Habit"));
        f.reload();
        // Editing is blocked twice over: the view has no edit triggers, and no cell of the filled
        // row is flagged editable.
        QCOMPARE(f.grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        for (int column = 0; column < 3; ++column)
            QVERIFY(!(f.grid->item(0, column)->flags() & Qt::ItemIsEditable));
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestToolList)
#include "test_tool_list.moc"
