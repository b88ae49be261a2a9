// The control tool editor, opened by a double-click on the list, against a real database.

#include "planner/control_tools.h"
#include "planner/ohj_valineet.h"
#include "tests/planner/tool_fixture.h"
#include "tests/support/modal.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <functional>

using namespace tav;
using namespace tav::test;

namespace {

// These strings are compared exactly against what the fixture's message seam recorded, so any
// change to the dialog's wording must be made here too.
const QString empty_text_refused = QStringLiteral("There must be text in textfields.");
const QString long_name_refused = QStringLiteral("The maximum length of the name is 50 marks.");
const QString remove_question = QStringLiteral("Do you want to remove this control tool?");
const QString already_removed = QStringLiteral("All data fields are already removed.");

// Double-clicks `row` and runs act on the editor; returns whether an editor opened. act must
// close the editor (the modal driver closes it and counts a failure otherwise).
bool double_click(ToolFixture& f, int row, const std::function<void(ohj_valineet&)>& act) {
    // The flag is held by shared pointer so the callback handed to on_next_modal and this function
    // read and write the same bool.
    auto opened = std::make_shared<bool>(false);
    on_next_modal(
        [opened, act](QWidget* w) {
            *opened = true;
            // opened is set for any modal widget, but act runs only when that widget is an
            // ohj_valineet.
            if (auto* d = qobject_cast<ohj_valineet*>(w)) act(*d);
        },
        3000);
    // *opened is read as soon as this call returns, so the test relies on the editor being shown
    // and closed within the call.
    open_control_tool_editor(f.shared, *f.grid, row, QStringLiteral("Health"));
    return *opened;
}

// Double-clicks `row` expecting nothing to open; a dialog that does open is closed and reported.
bool opens_nothing(ToolFixture& f, int row) {
    auto opened = std::make_shared<bool>(false);
    // If the call opens a dialog, this timer fires inside its modal loop, rejects it and records
    // that it opened.
    QTimer::singleShot(100, qApp, [opened]() {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            *opened = true;
            d->reject();
        }
    });
    open_control_tool_editor(f.shared, *f.grid, row, QStringLiteral("Health"));
    // Waiting past the 100 ms timer lets it fire even when nothing opened, so it cannot strike a
    // later test's dialog.
    QTest::qWait(150);
    return !*opened;
}

QImage image_of_file(const QString& path) {
    QImageReader reader(path); // the 32-pixel picture comes first in the icon files
    // Both images are brought to ARGB32 so a QImage comparison fails only on pixels, not on
    // format.
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}
QImage image_of(const QLabel* label) {
    return label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestToolEditor : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function. A dialog the modal driver had to close itself counts as a
    // failure here.
    void cleanup() { QCOMPARE(modal_failures(), 0); }

    void dialog_has_its_controls_and_words() {
        ToolFixture f;
        // The dialog is only constructed, never executed, so its layout can be inspected without a
        // modal loop.
        ohj_valineet d(f.shared, *f.grid, 0);
        QCOMPARE(d.windowTitle(), QStringLiteral("Orlemund Tavrelon"));
        QCOMPARE(d.size(), px_size(9330, 6135));
        // Equal minimum and maximum sizes keep the window from being resized.
        QCOMPARE(d.minimumSize(), d.maximumSize());
        QVERIFY(!(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        const QList<std::pair<const char*, QString>> texts = {
            {"Label1", QStringLiteral("Target:")},
            {"Label2", QStringLiteral("The name of the control tool")},
            {"Label3", QStringLiteral("Write here the principle of the control tool")},
            {"Frame1", QStringLiteral("The type of your control tool")},
            {"cmd_poista", QStringLiteral("Remove")},
            {"cmd_peruuta", QStringLiteral("Cancel")},
            {"Cmd_tallenna", QStringLiteral("Save")},
        };
        // Each named child must exist and be a label, button or group box. Any other kind leaves
        // shown empty, and the comparison fails.
        for (const auto& [name, text] : texts) {
            QWidget* w = d.findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(w, name);
            QString shown;
            if (auto* l = qobject_cast<QLabel*>(w))
                shown = l->text();
            else if (auto* b = qobject_cast<QAbstractButton*>(w))
                shown = b->text();
            else if (auto* g = qobject_cast<QGroupBox*>(w))
                shown = g->title();
            QCOMPARE(shown, text);
        }
        // One radio button per tool_kinds entry, placed in Frame1, with a group id equal to its
        // index. That id is what maps a checked button to a kind number.
        for (int i = 0; i < tool_kind_count; ++i) {
            auto* option = d.findChild<QRadioButton*>(QStringLiteral("Option1_%1").arg(i));
            QVERIFY(option);
            QCOMPARE(option->text(), QString::fromLatin1(tool_kinds[i].caption));
            QCOMPARE(option->parentWidget(), d.Frame1);
            QCOMPARE(d.Option1_group->id(option), i);
        }
        QVERIFY(d.findChild<QLineEdit*>(QStringLiteral("Text1")));
        QVERIFY(d.findChild<QPlainTextEdit*>(QStringLiteral("Text2")));
        QVERIFY(d.findChild<QLabel*>(QStringLiteral("Image1")));
        QVERIFY(d.findChild<QLabel*>(QStringLiteral("lbl_paamaara")));
        QVERIFY(d.findChild<QLabel*>(QStringLiteral("lbl_tavoite")));
        // Every control lies inside the client area.
        for (QWidget* w : d.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(d.rect().contains(w->geometry()), qPrintable(w->objectName()));
        // The three buttons in one row at the bottom right: Remove, Cancel, Save.
        QCOMPARE(d.cmd_poista->y(), d.Cmd_tallenna->y());
        QVERIFY(d.cmd_poista->x() < d.cmd_peruuta->x() && d.cmd_peruuta->x() < d.Cmd_tallenna->x());
    }

    void tab_order_runs_from_remove_to_the_kinds() {
        ToolFixture f;
        ohj_valineet d(f.shared, *f.grid, 0);
        QStringList order;
        QWidget* w = d.cmd_poista;
        // Walks the focus chain from Remove and keeps only widgets that accept Tab. The cap of 20
        // ends the loop if the chain never returns to the start.
        do {
            if (w->focusPolicy() & Qt::TabFocus) order << w->objectName();
            w = w->nextInFocusChain();
        } while (w != d.cmd_poista && order.size() < 20);
        QCOMPARE(order, (QStringList{"cmd_poista", "cmd_peruuta", "Cmd_tallenna", "Text1", "Text2",
                                     "Option1_0", "Option1_1", "Option1_2", "Option1_3",
                                     "Option1_4", "Option1_5"}));
    }

    // tools is both the number of stored tools and the grid row of the first empty row, which is
    // the row double-clicked.
    void new_tool_lands_in_the_first_empty_row_data() {
        QTest::addColumn<int>("tools");
        QTest::addColumn<bool>("remove_enabled");
        // The empty list of a target without tools opens with Remove enabled, as it always has.
        QTest::newRow("target without tools") << 0 << true;
        QTest::newRow("target with two tools") << 2 << false;
    }
    void new_tool_lands_in_the_first_empty_row() {
        QFETCH(int, tools);
        QFETCH(bool, remove_enabled);
        ToolFixture f;
        for (int i = 0; i < tools; ++i)
            f.add_tool(QStringLiteral("Tool %1").arg(i + 1));
        f.reload();
        bool enabled = !remove_enabled, empty = false, kind_0 = false;
        QString target_shown, aim_shown;
        QVERIFY(double_click(f, tools, [&](ohj_valineet& d) {
            enabled = d.cmd_poista->isEnabled();
            empty = d.Text1->text().isEmpty() && d.Text2->toPlainText().isEmpty();
            // A new tool starts on kind 0, both in the checked button and in tool_kind.
            kind_0 = d.Option1[0]->isChecked() && d.tool_kind == 0;
            target_shown = d.lbl_tavoite->text();
            aim_shown = d.lbl_paamaara->text();
            d.Text1->setText(QStringLiteral("Find a running partner"));
            d.Text2->setPlainText(QStringLiteral("Ask at the club."));
            d.Option1[3]->click();
            click(&d, "Cmd_tallenna");
        }));
        QCOMPARE(enabled, remove_enabled);
        QVERIFY(empty);
        QVERIFY(kind_0);
        QCOMPARE(target_shown, QStringLiteral("Run a marathon"));
        QCOMPARE(aim_shown, QStringLiteral("Health"));
        QVERIFY(f.shared.new_tool);
        // A complete save shows no message box.
        QVERIFY(f.seams.shown.empty());

        const QList<StoredTool> stored = f.stored_tools();
        QCOMPARE(stored.size(), tools + 1);
        QCOMPARE(stored.last(), (StoredTool{f.target, QStringLiteral("Find a running partner"),
                                            QStringLiteral("Ask at the club."), 3}));
        // The list is reloaded at once with the new tool in what was the first empty row.
        QCOMPARE(tool_cell_text(*f.grid, tools, 1), QStringLiteral("Find a running partner"));
        // After the save, the row below the new tool is the fresh empty row, at the 336 height the
        // empty rows take.
        QCOMPARE(tool_cell_text(*f.grid, tools + 1, 1), QString());
        QCOMPARE(f.heights().at(tools + 1), 336);
    }

    // Return and keypad Enter in the name box must neither close the dialog nor trigger Remove.
    // Only Return on the focused Save button saves.
    void enter_in_the_name_box_neither_cancels_nor_removes() {
        ToolFixture f;
        f.add_tool(QStringLiteral("Club"), QStringLiteral("Train with others."), 3);
        f.reload();
        bool open_after_enter = false;
        QVERIFY(double_click(f, 0, [&](ohj_valineet& d) {
            // The dialog opens with focus on the name box, so the key clicks go there.
            QCOMPARE(d.focusWidget(), static_cast<QWidget*>(d.Text1));
            QTest::keyClick(d.Text1, Qt::Key_End);
            QTest::keyClicks(d.Text1, QStringLiteral(" B"));
            QTest::keyClick(d.Text1, Qt::Key_Return);
            QTest::keyClick(d.Text1, Qt::Key_Enter, Qt::KeypadModifier);
            open_after_enter = d.isVisible();
            // A focused button takes Enter.
            d.Cmd_tallenna->setFocus();
            QTest::keyClick(d.Cmd_tallenna, Qt::Key_Return);
        }));
        QVERIFY(open_after_enter);
        // An empty message list shows Remove's question was never asked.
        QCOMPARE(f.seams.texts(), QStringList()); // no removal was asked about
        const QList<StoredTool> stored = f.stored_tools();
        QCOMPARE(stored.size(), 1);
        // Key End then " B" appends to the stored name, so the saved name is "Club B".
        QCOMPARE(stored.at(0).nimi, QStringLiteral("Club B"));
    }

    void existing_tool_opens_with_its_kind_and_keeps_it() {
        ToolFixture f;
        f.add_tool(QStringLiteral("First"));
        f.add_tool(QStringLiteral("Club"), QStringLiteral("Train with others."), 3);
        f.reload();
        QString name, principle, checked;
        int kind = -1;
        bool remove_enabled = false, focus_on_name = false;
        QImage picture;
        // Row 1 is the second tool. Opening it fills every field from the stored record, kind 3
        // included.
        QVERIFY(double_click(f, 1, [&](ohj_valineet& d) {
            name = d.Text1->text();
            principle = d.Text2->toPlainText();
            checked = d.Option1_group->checkedButton()->text();
            kind = d.tool_kind;
            picture = image_of(d.Image1);
            remove_enabled = d.cmd_poista->isEnabled();
            focus_on_name = d.focusWidget() == d.Text1;
            d.Text2->setPlainText(QStringLiteral("Train with the club twice a week."));
            click(&d, "Cmd_tallenna");
        }));
        QCOMPARE(name, QStringLiteral("Club"));
        QCOMPARE(principle, QStringLiteral("Train with others."));
        QCOMPARE(checked, QStringLiteral("Alliance"));
        QCOMPARE(kind, 3);
        // Kind 3 shows liitto.ico; the first image in the file is the 32-pixel one.
        QCOMPARE(picture, image_of_file(f.folder.path(QStringLiteral("liitto.ico"))));
        QVERIFY(remove_enabled);
        QVERIFY(focus_on_name);
        QVERIFY(!f.shared.new_tool);
        const QList<StoredTool> stored = f.stored_tools();
        // Editing an existing tool updates its record, so the count stays 2 and new_tool stays
        // false.
        QCOMPARE(stored.size(), 2); // changed in place, nothing added
        QCOMPARE(stored.at(1),
                 (StoredTool{f.target, QStringLiteral("Club"),
                             QStringLiteral("Train with the club twice a week."), 3}));
        QCOMPARE(tool_cell_text(*f.grid, 1, 2),
                 QStringLiteral("Train with the club twice a week."));
    }

    // Picking another kind swaps the dialog's icon at once (tavat.ico to magnet.ico, kinds 0 and
    // 4). After saving, the list's first cell shows the new icon.
    void changing_the_kind_changes_the_icon_and_is_saved() {
        ToolFixture f;
        f.add_tool(QStringLiteral("Calm"), QStringLiteral("Breathe."), 0);
        f.reload();
        QImage before, after;
        QVERIFY(double_click(f, 0, [&](ohj_valineet& d) {
            before = image_of(d.Image1);
            QTest::mouseClick(d.Option1[4], Qt::LeftButton);
            after = image_of(d.Image1);
            click(&d, "Cmd_tallenna");
        }));
        QCOMPARE(before, image_of_file(f.folder.path(QStringLiteral("tavat.ico"))));
        QCOMPARE(after, image_of_file(f.folder.path(QStringLiteral("magnet.ico"))));
        QCOMPARE(f.stored_tools().at(0).kategoria, 4);
        const QTableWidgetItem* cell = f.grid->item(0, 0);
        QCOMPARE(cell->icon().pixmap(32).toImage().convertToFormat(QImage::Format_ARGB32),
                 image_of_file(f.folder.path(QStringLiteral("magnet.ico"))));
    }

    // Empty text is checked before the name length: the 60-letter name with an empty principle
    // gets the empty-text message, not the length message. 50 letters pass and 51 are refused.
    void save_refuses_incomplete_texts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("principle");
        QTest::addColumn<QString>("message"); // empty: saved
        const QString p = QStringLiteral("Every day.");
        QTest::newRow("empty name") << QString() << p << empty_text_refused;
        QTest::newRow("empty principle")
            << QStringLiteral("Walk") << QString() << empty_text_refused;
        QTest::newRow("empty principle, 60-letter name")
            << QStringLiteral("n").repeated(60) << QString() << empty_text_refused;
        QTest::newRow("51 letters") << QStringLiteral("n").repeated(51) << p << long_name_refused;
        QTest::newRow("50 letters saved") << QStringLiteral("n").repeated(50) << p << QString();
        // Each ä here is a single precomposed character, so the name is 50 long and is saved.
        QTest::newRow("50 letters with ä saved")
            << QStringLiteral("ä").repeated(50) << p << QString();
    }
    void save_refuses_incomplete_texts() {
        QFETCH(QString, name);
        QFETCH(QString, principle);
        QFETCH(QString, message);
        ToolFixture f;
        bool stayed_open = false;
        QString kept_name;
        // The fixture starts with no tools, so row 0 is the new-tool row and a successful save
        // adds the first record.
        QVERIFY(double_click(f, 0, [&](ohj_valineet& d) {
            d.Text1->setText(name);
            d.Text2->setPlainText(principle);
            click(&d, "Cmd_tallenna");
            stayed_open = d.isVisible();
            kept_name = d.Text1->text();
            // A refused save leaves the dialog open, so Cancel closes it; otherwise the modal
            // driver would count a failure.
            if (stayed_open) click(&d, "cmd_peruuta");
        }));
        if (message.isEmpty()) {
            QVERIFY(f.seams.shown.empty());
            QCOMPARE(f.stored_tools().size(), 1);
            QCOMPARE(f.stored_tools().at(0).nimi, name);
            return;
        }
        QCOMPARE(f.seams.texts(), QStringList{message});
        QCOMPARE(f.seams.shown.at(0).title, QStringLiteral("Orlemund Tavrelon"));
        QCOMPARE(f.seams.shown.at(0).buttons, Buttons::Ok);
        QVERIFY(stayed_open);
        // The refused name stays in the box for correction, and nothing is written.
        QCOMPARE(kept_name, name); // left for correction
        QVERIFY(f.stored_tools().isEmpty());
    }

    void remove_asks_first_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("confirmed") << int(Answer::Ok);
        QTest::newRow("declined") << int(Answer::Cancel);
    }
    void remove_asks_first() {
        QFETCH(int, answer);
        const bool confirmed = Answer(answer) == Answer::Ok;
        ToolFixture f;
        // A tool of another target sits in the database. The comparisons below require it to
        // survive either answer.
        f.add_tool(f.other_target(), QStringLiteral("Not mine"), QStringLiteral("Other target"), 2);
        f.add_tool(QStringLiteral("One"));
        f.add_tool(QStringLiteral("Two"));
        f.add_tool(QStringLiteral("Three"));
        f.reload();
        const QList<StoredTool> before = f.stored_tools();
        f.seams.answer(Answer(answer));
        bool stayed_open = false;
        QVERIFY(double_click(f, 1, [&](ohj_valineet& d) {
            click(&d, "cmd_poista");
            stayed_open = d.isVisible();
            if (stayed_open) click(&d, "cmd_peruuta");
        }));
        QCOMPARE(f.seams.texts(), QStringList{remove_question});
        QCOMPARE(f.seams.shown.at(0).buttons, Buttons::OkCancel);
        QCOMPARE(stayed_open, !confirmed);
        QList<StoredTool> expected = before;
        // Removing grid row 1 must match removing index 1 of the stored list; everything else
        // stays.
        if (confirmed) expected.removeAt(1);
        QCOMPARE(f.stored_tools(), expected);
        // names() includes the trailing empty new-tool row.
        QCOMPARE(f.names(), confirmed ? (QStringList{"One", "Three", ""})
                                      : (QStringList{"One", "Two", "Three", ""}));
    }

    // The shown target has no tools, so row 0 is the empty new-tool row. Remove is confirmed, then
    // a second message says there is nothing to remove. Both answers are queued in order.
    void remove_on_an_empty_list_removes_nothing() {
        ToolFixture f;
        f.add_tool(f.other_target(), QStringLiteral("Not mine"), QStringLiteral("Other target"), 2);
        f.seams.answer(Answer::Ok); // yes, remove
        f.seams.answer(Answer::Ok); // the answer that there is nothing to remove
        bool stayed_open = false;
        QVERIFY(double_click(f, 0, [&](ohj_valineet& d) {
            click(&d, "cmd_poista");
            stayed_open = d.isVisible();
            click(&d, "cmd_peruuta");
        }));
        QCOMPARE(f.seams.texts(), (QStringList{remove_question, already_removed}));
        // No message beyond the two queued answers was shown.
        QVERIFY(f.seams.unexpected.isEmpty());
        QVERIFY(stayed_open);
        // The other target's tool is untouched.
        QCOMPARE(f.stored_tools().size(), 1);
    }

    void removing_the_only_tool_leaves_an_empty_list() {
        ToolFixture f;
        f.add_tool(QStringLiteral("Only"),
                   QString(QStringLiteral("A principle long enough to wrap. ")).repeated(5));
        f.reload();
        // The long principle wraps, so its row is taller than 343.
        QVERIFY(f.heights().at(0) > 343);
        f.seams.answer(Answer::Ok);
        QVERIFY(double_click(f, 0, [&](ohj_valineet& d) { click(&d, "cmd_poista"); }));
        QVERIFY(f.stored_tools().isEmpty());
        QCOMPARE(f.names(), (QStringList{"", "", ""}));
        // After the only tool is removed, the list shows three empty rows, each back at 336.
        QCOMPARE(f.heights(), (QList<int>{336, 336, 336}));
        // The tool recordset is reopened and empty, not left closed.
        QVERIFY(f.shared.rs_tools->is_open() && f.shared.rs_tools->eof());
    }

    void rows_below_the_new_tool_row_open_nothing() {
        ToolFixture f;
        f.add_tool(QStringLiteral("One"));
        f.reload();
        // With one tool, row 1 is the new-tool row. Row 2 and row 3, which lies outside the grid,
        // open nothing and show no message.
        QVERIFY(opens_nothing(f, 2));
        QVERIFY(opens_nothing(f, 3)); // outside the grid
        QVERIFY(f.seams.shown.empty());
        // The new-tool row itself still opens.
        QVERIFY(double_click(f, 1, [&](ohj_valineet& d) { click(&d, "cmd_peruuta"); }));
    }

    void every_close_reloads_the_list_and_writes_nothing_data() {
        // The three ways to close without saving must behave the same.
        QTest::addColumn<int>("how"); // 0 Cancel, 1 the close box, 2 Escape
        QTest::newRow("Cancel") << 0;
        QTest::newRow("close box") << 1;
        QTest::newRow("Escape") << 2;
    }
    void every_close_reloads_the_list_and_writes_nothing() {
        QFETCH(int, how);
        ToolFixture f;
        f.add_tool(QStringLiteral("One"));
        f.reload();
        QVERIFY(double_click(f, 0, [&](ohj_valineet& d) {
            d.Text1->setText(QStringLiteral("Changed but not saved"));
            d.Option1[5]->click();
            // Another tool arrives behind the dialog's back; the reload must show it.
            f.add_tool(QStringLiteral("Two"));
            if (how == 0)
                click(&d, "cmd_peruuta");
            else if (how == 1)
                d.close();
            else
                QTest::keyClick(&d, Qt::Key_Escape);
        }));
        QCOMPARE(f.names(), (QStringList{"One", "Two", ""}));
        // The typed name and the kind 5 choice were discarded, and the stored record keeps the
        // fixture's defaults.
        QCOMPARE(f.stored_tools().at(0),
                 (StoredTool{f.target, QStringLiteral("One"), QStringLiteral("Every day."), 0}));
    }

    void database_error_is_shown_and_nothing_half_written() {
        ToolFixture f;
        f.add_tool(QStringLiteral("One"));
        f.reload();
        bool stayed_open = false;
        QVERIFY(double_click(f, 1, [&](ohj_valineet& d) {
            d.Text1->setText(QStringLiteral("Two"));
            d.Text2->setPlainText(QStringLiteral("Second."));
            // SQLite's query_only makes the save fail with a read-only error. The dialog must show
            // it once and stay open.
            f.shared.db_connection.exec("PRAGMA query_only = ON");
            click(&d, "Cmd_tallenna");
            stayed_open = d.isVisible();
            f.shared.db_connection.exec("PRAGMA query_only = OFF");
            // With writes allowed again, the same dialog saves once. The total of two stored tools
            // proves the failed attempt left nothing behind.
            click(&d, "Cmd_tallenna"); // the second try writes the tool once
        }));
        QCOMPARE(f.seams.texts().size(), 1);
        QVERIFY2(f.seams.texts().at(0).contains(QStringLiteral("readonly")),
                 qPrintable(f.seams.texts().at(0)));
        QVERIFY(stayed_open);
        QCOMPARE(f.stored_tools().size(), 2);
        QCOMPARE(f.names(), (QStringList{"One", "Two", ""}));
    }
};

// Widgets are built, so this needs the full QApplication that QTEST_MAIN creates.
QTEST_MAIN(TestToolEditor)
#include "test_tool_editor.moc"
