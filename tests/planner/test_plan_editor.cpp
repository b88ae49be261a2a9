// The plan editor on a real database: loading and choosing targets, New / Save / Remove / Cancel,
// the closing question, database errors, and the editor's layout inside the main window.

#include "planner/plan_rules.h"
#include "schedule/action_grid.h"
#include "schedule/schedule_view.h"
#include "shell/twips.h"
#include "tests/planner/plan_fixture.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QtTest>

using namespace tav;
using namespace tav::test;

namespace {

// Calls setCurrentIndex and then emits activated by hand, because Qt sends activated only for a
// choice made by the user and not for a change made in code; this lets the editor's handler for a
// picked item run as if the user had chosen it.
void choose(suunnitelma& e, int index) {
    e.Combo1->setCurrentIndex(index);
    emit e.Combo1->activated(index);
}

// Collects every item text in combo order, duplicates included, so a test can compare the whole
// list at once, for example {"A", "A"} after a rename.
QStringList items(const QComboBox* combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// findChild searches all descendants by object name. A missing name stops the whole run with
// qFatal instead of returning null, so a renamed control fails loudly rather than crashing later
// on a null pointer.
QWidget* control(suunnitelma& e, const char* name) {
    auto* w = e.findChild<QWidget*>(QString::fromLatin1(name));
    if (!w) qFatal("no control %s", name);
    return w;
}

// Returns the names whose control reports isEnabled, in the order given. isEnabled is also false
// when a parent is disabled, so an empty result means no listed control can be used, and a result
// equal to the input means all of them can.
QStringList enabled_of(suunnitelma& e, const QStringList& names) {
    QStringList out;
    for (const QString& n : names)
        if (control(e, n.toLatin1().constData())->isEnabled()) out << n;
    return out;
}

// The controls that follow whether a target is shown. cmd_uusi and cmd_paamaara are left out
// because their state differs from these and is checked on its own in each test.
const QStringList list_controls{
    "Combo1",        "MSFlexGrid1", "Text2",  "Text6",  "Cmd_tallenna", "Cmd_poista", "cmd_sulje",
    "cmd_aikataulu", "Label1",      "Label2", "Label6", "Label3",       "Label5",     "Label7"};

// Matched exactly against the texts the seams record, so any change to the wording breaks the
// remove tests.
const QString remove_question =
    QStringLiteral("Do you want to remove this target and plans related to it?");
// Built from UTF-8 bytes so that the two non-ASCII letters reach the QString as intended; compared
// whole against the one message a refused save shows.
const QString too_long =
    QString::fromUtf8("Nimi saa olla korkeintaa 50 merkki\xc3\xa4 pitk\xc3\xa4.");
const QString closing_question =
    QStringLiteral("Do you want to update changes you made in textfields?");

} // namespace

// Each test builds its own EditorFixture over a database and drives the editor only through its
// controls and the shared state, checking the database rows, the record-set queries, the schedule
// call counters and the message boxes that the seams record.
class TestPlanEditor : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init before every test function and before every data row, so counters such as
    // draw_actions start at zero each time and counts like 1 or 2 belong to that row alone.
    void init() { schedule_calls() = {}; }

    // ---- Created ----

    void controls_carry_their_texts_and_fonts_data() {
        // One row per control: its expected text, tooltip, font point size and boldness at
        // creation. An empty tooltip must really be empty, while an empty text is only checked on
        // controls that have a text property.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<qreal>("points");
        QTest::addColumn<bool>("bold");
        QTest::newRow("New") << "cmd_uusi"
                             << "New"
                             << "Create new target" << 8.25 << false;
        QTest::newRow("Save") << "Cmd_tallenna"
                              << "Save"
                              << "Save contents of the text fields" << 8.25 << false;
        QTest::newRow("Remove") << "Cmd_poista"
                                << "Remove"
                                << "Remove the target and data related to it" << 8.25 << false;
        QTest::newRow("Print") << "cmd_sulje"
                               << "Print"
                               << "Print your target plan or scheduling" << 8.25 << false;
        QTest::newRow("aim button") << "cmd_paamaara"
                                    << ""
                                    << "Select the aim" << 12.0 << true;
        QTest::newRow("aim label") << "lbl_paamaara"
                                   << "Aim"
                                   << "" << 13.5 << true;
        QTest::newRow("name label") << "Label1"
                                    << "The name of the target:"
                                    << "" << 13.5 << true;
        QTest::newRow("name combo") << "Combo1"
                                    << ""
                                    << "" << 12.0 << true;
        QTest::newRow("content label") << "Label2"
                                       << "1. The content of the target"
                                       << "" << 12.0 << true;
        QTest::newRow("content") << "Text2"
                                 << ""
                                 << "Describe here the contents of the target." << 12.0 << false;
        QTest::newRow("resources label") << "Label6"
                                         << "2. Necessary resources"
                                         << "" << 12.0 << true;
        QTest::newRow("resources")
            << "Text6"
            << ""
            << "Write here what resources you must have in oder to achieve your target." << 12.0
            << false;
        QTest::newRow("tools label") << "Label3"
                                     << "3. Control tools of the target"
                                     << "" << 12.0 << true;
        QTest::newRow("tools grid") << "MSFlexGrid1"
                                    << ""
                                    << "Double-click" << 8.25 << false;
        QTest::newRow("schedule label") << "Label5"
                                        << "4. Schedule your target"
                                        << "" << 12.0 << true;
        QTest::newRow("New action") << "cmd_aikataulu"
                                    << "New action"
                                    << "Create a new action" << 8.25 << false;
        QTest::newRow("date label") << "Label10"
                                    << ""
                                    << "" << 9.75 << false;
        QTest::newRow("last section")
            << "Label7"
            << "5. Consider if your target is appropriate and is it realistic? "
               "Make the necessary corrections."
            << "" << 12.0 << true;
    }
    // A fresh fixture per row, so nothing done to one control can leak into the next row's checks.
    void controls_carry_their_texts_and_fonts() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, tip);
        QFETCH(qreal, points);
        QFETCH(bool, bold);
        EditorFixture f;
        QWidget* w = control(*f.editor, name.toLatin1().constData());
        // Only widgets with a "text" property, such as buttons and labels, have their text
        // compared, and combo boxes are skipped; the plain text boxes and the grid are checked
        // only for tooltip and font.
        if (w->property("text").isValid() && !qobject_cast<QComboBox*>(w))
            QCOMPARE(w->property("text").toString(), text);
        QCOMPARE(w->toolTip(), tip);
        // QCOMPARE on qreal uses a fuzzy comparison, so 8.25 or 13.5 match the stored point size
        // without exact-bit equality.
        QCOMPARE(w->font().pointSizeF(), points);
        QCOMPARE(w->font().bold(), bold);
    }

    // Walks the focus chain once around from cmd_uusi, which Qt keeps circular. Each expected name
    // is recorded the first time it appears and every other widget is ignored, so the test checks
    // only the relative tab order of these twelve.
    void tab_order_and_schedule_arrays() {
        EditorFixture f;
        const QStringList expected{"cmd_uusi",     "Cmd_tallenna",  "Cmd_poista", "cmd_sulje",
                                   "cmd_paamaara", "Combo1",        "Text2",      "Text6",
                                   "MSFlexGrid1",  "cmd_aikataulu", "VScroll2",   "VScroll1"};
        QStringList seen;
        QWidget* start = control(*f.editor, "cmd_uusi");
        QWidget* w = start;
        do {
            if (expected.contains(w->objectName()) && !seen.contains(w->objectName()))
                seen << w->objectName();
            w = w->nextInFocusChain();
        } while (w != start);
        QCOMPARE(seen, expected);

        // The schedule draws into the editor's own controls; its rows come with the actions.
        const ScheduleView& view = f.shared.schedule();
        // The schedule view keeps guarded pointers to the editor's own widgets; these checks prove
        // it draws into this editor and not into copies of its own.
        QCOMPARE(view.viewport.data(), static_cast<QWidget*>(f.editor->Picture3));
        QCOMPARE(view.panel.data(), f.editor->Frame2);
        QCOMPARE(view.scroll.data(), f.editor->VScroll2);
        QCOMPARE(view.new_action.data(), f.editor->cmd_aikataulu);
        // Only the two ends of the date array are checked here: index 0 is Label8 and index 3 is
        // Label11.
        QCOMPARE(view.dates[0].data(), f.editor->Label8);
        QCOMPARE(view.dates[3].data(), f.editor->Label11);
        // findChildren may return several widgets with one name, or none; every one found inside
        // Frame2 must be hidden, and finding none also passes.
        for (const char* name : {"Label13", "Shape1"})
            for (QWidget* e : f.editor->Frame2->findChildren<QWidget*>(QString::fromLatin1(name)))
                QVERIFY(e->isHidden());
        // At creation the grid has three columns and a first column width of px(600); the other
        // two widths depend on the window size and are checked in follows_the_main_window.
        QCOMPARE(f.editor->MSFlexGrid1->columnCount(), 3);
        QCOMPARE(f.editor->MSFlexGrid1->columnWidth(0), px(600));
    }

    // ---- Loading and choosing ----

    void aim_without_targets_data() {
        // The two rows differ only in the aim and in whether New may be used; with aim 0 New stays
        // disabled.
        QTest::addColumn<int>("category");
        QTest::addColumn<bool>("new_enabled");
        QTest::newRow("aim without targets") << 3 << true;
        // Nothing made here could ever be shown again under one of the six aims.
        QTest::newRow("no aim chosen") << 0 << false;
    }
    void aim_without_targets() {
        QFETCH(int, category);
        QFETCH(bool, new_enabled);
        EditorFixture f;
        // One target under aim 2 keeps the table non-empty, so an empty list can only come from
        // filtering by the current aim.
        add_target(f.shared, 2, QStringLiteral("Elsewhere"));
        f.shared.current_target = 77;
        f.shared.current_category = qint16(category);
        load_targets(f.shared);

        // With nothing to show, every list control is disabled, labels included.
        QCOMPARE(enabled_of(*f.editor, list_controls), QStringList());
        QCOMPARE(f.editor->Combo1->count(), 0);
        QCOMPARE(f.editor->Combo1->currentText(), QString());
        QCOMPARE(f.editor->Text2->toPlainText(), QString());
        QCOMPARE(f.editor->cmd_uusi->isEnabled(), new_enabled);
        QVERIFY(f.editor->cmd_paamaara->isEnabled());
        QCOMPARE(f.shared.current_target, 77);
        // The grid still has three rows even when there are no tools to show.
        QCOMPARE(f.editor->MSFlexGrid1->rowCount(), 3);
        // Open and empty, so the tool editor and reports find a set to read.
        QVERIFY(f.shared.rs_tools->is_open() && f.shared.rs_tools->eof());
        // The tools set is opened on this fixed query rather than on current_target, which is 77
        // here, and the actions set is opened on tav_nro = 0.
        QCOMPARE(f.shared.rs_tools->source(),
                 QStringLiteral("select * from keino where numero = 999999"));
        QCOMPARE(f.shared.rs_actions->source(),
                 QStringLiteral("select * from toiminta2 where tav_nro = 0"));
        // The loading flag is cleared again even when no rows were found, or a later Form_Resize
        // would never draw.
        QVERIFY(!f.shared.loading_targets);
        // Loading an aim without targets shows no message box.
        QVERIFY(f.seams.shown.empty());
    }

    void choosing_a_target_shows_its_row_data() {
        // One row per target under aim 1, chosen by combo index.
        QTest::addColumn<int>("index");
        QTest::newRow("first") << 0;
        QTest::newRow("second") << 1;
        QTest::newRow("third") << 2;
    }
    void choosing_a_target_shows_its_row() {
        QFETCH(int, index);
        EditorFixture f;
        // ids holds only the aim 1 targets, in combo order. "Other aim" is added between Beta and
        // Gamma under aim 2, so it must be skipped without shifting Gamma from index 2; only Gamma
        // gets two actions.
        QList<qint32> ids;
        ids << add_target(f.shared, 1, QStringLiteral("Alpha"), QStringLiteral("a content"),
                          QStringLiteral("a needs"));
        ids << add_target(f.shared, 1, QStringLiteral("Beta"), QStringLiteral("b content"),
                          QStringLiteral("b needs"));
        add_target(f.shared, 2, QStringLiteral("Other aim"));
        ids << add_target(f.shared, 1, QStringLiteral("Gamma"), QStringLiteral("g content"),
                          QStringLiteral("g needs"));
        add_action(f.shared, ids[2], QStringLiteral("Run"));
        add_action(f.shared, ids[2], QStringLiteral("Swim"));
        f.shared.current_category = 1;
        load_targets(f.shared);

        // Only aim 1 names appear, in the order they were added.
        QCOMPARE(items(f.editor->Combo1), (QStringList{"Alpha", "Beta", "Gamma"}));
        QCOMPARE(f.editor->Combo1->currentText(), QStringLiteral("Alpha"));
        QCOMPARE(f.editor->Text2->toPlainText(), QStringLiteral("a content"));
        QCOMPARE(f.shared.current_target, ids[0]);
        // Once a target is shown, every list control is enabled.
        QCOMPARE(enabled_of(*f.editor, list_controls), list_controls);
        // The four date labels stay hidden right after loading.
        for (QLabel* l : {f.editor->Label8, f.editor->Label9, f.editor->Label10, f.editor->Label11})
            QVERIFY(l->isHidden());
        // The first item is selected while loading: the detail sets are read once, not twice.
        QCOMPARE(schedule_calls().draw_actions, 1);
        // The dates are also read once while loading, together with the actions.
        QCOMPARE(schedule_calls().show_schedule_dates, 1);

        // The first row picks index 0, the item already shown, and the handler still reloads it,
        // so the counters go from 1 to 2 in every row.
        choose(*f.editor, index);
        const QStringList names{"Alpha", "Beta", "Gamma"}, letters{"a", "b", "g"};
        QCOMPARE(f.editor->Combo1->currentText(), names[index]);
        QCOMPARE(f.editor->Text2->toPlainText(), letters[index] + QStringLiteral(" content"));
        QCOMPARE(f.editor->Text6->toPlainText(), letters[index] + QStringLiteral(" needs"));
        QCOMPARE(f.shared.current_target, ids[index]);
        // Each detail set is reopened on a query that ends in the chosen target's number.
        const QString n = QString::number(ids[index]);
        QCOMPARE(f.shared.rs_tools->source(),
                 QStringLiteral("select * from keino where numero = ") + n);
        QCOMPARE(f.shared.rs_period->source(),
                 QStringLiteral("select * from tark_vali2 where tav_nro = ") + n);
        QCOMPARE(f.shared.rs_actions->source(),
                 QStringLiteral("select * from toiminta2 where tav_nro = ") + n);
        // Only Gamma, index 2, has actions, so its actions set holds 2 rows and the others hold 0.
        QCOMPARE(f.shared.rs_actions->record_count(), index == 2 ? 2 : 0);
        QCOMPARE(schedule_calls().draw_actions, 2);
        // The chosen target's own dates, never those of the target shown before.
        QCOMPARE(schedule_calls().show_schedule_dates, 2);
        // Choosing a target leaves texts_saved false, so closing asks about the texts even if
        // nothing was typed.
        QVERIFY(!f.shared.texts_saved);
    }

    void same_names_are_told_apart_data() {
        QTest::addColumn<int>("index");
        QTest::newRow("first of the two") << 0;
        QTest::newRow("second of the two") << 1;
    }
    // Two targets under aim 4 with the same name, so a lookup by name could not tell them apart;
    // choosing must follow the index.
    void same_names_are_told_apart() {
        QFETCH(int, index);
        EditorFixture f;
        const qint32 first =
            add_target(f.shared, 4, QStringLiteral("Save money"), QStringLiteral("for a house"));
        const qint32 second =
            add_target(f.shared, 4, QStringLiteral("Save money"), QStringLiteral("for a boat"));
        f.shared.current_category = 4;
        load_targets(f.shared);
        // Choosing the other item first makes the second choice a real change; otherwise index 0
        // would already be current after loading.
        choose(*f.editor, 1 - index);
        choose(*f.editor, index);
        QCOMPARE(f.editor->Text2->toPlainText(),
                 index == 0 ? QStringLiteral("for a house") : QStringLiteral("for a boat"));
        QCOMPARE(f.shared.current_target, index == 0 ? first : second);
    }

    // ---- New, Save, Cancel ----

    void new_and_save_adds_one_row_under_the_aim() {
        // Aim 5 already holds one target, "Old", so the saved one must be appended after it.
        EditorFixture f;
        add_target(f.shared, 5, QStringLiteral("Old"));
        f.shared.current_category = 5;
        load_targets(f.shared);
        f.shared.texts_saved = true;

        // New turns Remove into Cancel and empties the combo list and the name.
        f.editor->cmd_uusi->click();
        QCOMPARE(f.editor->Cmd_poista->text(), QStringLiteral("Cancel"));
        QVERIFY(f.editor->new_target_pending());
        QCOMPARE(f.editor->Combo1->count(), 0);
        QCOMPARE(f.editor->Combo1->currentText(), QString());
        // While a new target is pending only these are enabled; Save stays off until a name is
        // typed.
        QCOMPARE(enabled_of(*f.editor, list_controls),
                 (QStringList{"Combo1", "Text2", "Text6", "Cmd_poista", "cmd_sulje", "Label1",
                              "Label2", "Label6"}));
        QVERIFY(!f.editor->cmd_uusi->isEnabled());
        QVERIFY(!f.editor->cmd_paamaara->isEnabled());

        // Typing a name enables Save; clearing it again disables it.
        QTest::keyClicks(f.editor->Combo1->lineEdit(), QStringLiteral("Learn"));
        QVERIFY(f.editor->Cmd_tallenna->isEnabled());
        f.editor->Combo1->lineEdit()->clear();
        QVERIFY(!f.editor->Cmd_tallenna->isEnabled());
        QTest::keyClicks(f.editor->Combo1->lineEdit(), QStringLiteral("Learn Finnish "));
        f.editor->Combo1->lineEdit()->insert(QString::fromUtf8("\xc3\xa4\xc3\xb6"));
        f.editor->Text2->setPlainText(QStringLiteral("Words every day"));
        f.editor->Text6->setPlainText(QStringLiteral("A dictionary"));
        QVERIFY(!f.shared.texts_saved);

        f.editor->Cmd_tallenna->click();
        // Two rows: "Old" and the new target, which is taken to be the one with the largest
        // tav_numero.
        QCOMPARE(scalar(f.shared, QStringLiteral("SELECT count(*) FROM tavoite")), 2);
        const qint32 number =
            qint32(scalar(f.shared, QStringLiteral("SELECT max(tav_numero) FROM tavoite")));
        const auto row = target_row(f.shared, number);
        QCOMPARE(row->category, 5);
        QCOMPARE(row->name, QString::fromUtf8("Learn Finnish \xc3\xa4\xc3\xb6"));
        QCOMPARE(row->content, QStringLiteral("Words every day"));
        QCOMPARE(row->resources, QStringLiteral("A dictionary"));

        // After saving, the new number is current, Cancel is Remove again, and the list is
        // reloaded with the new name after "Old".
        QCOMPARE(f.shared.current_target, number);
        QCOMPARE(f.editor->Cmd_poista->text(), QStringLiteral("Remove"));
        QVERIFY(!f.editor->new_target_pending());
        QCOMPARE(f.editor->Combo1->currentText(), row->name);
        QCOMPARE(items(f.editor->Combo1), (QStringList{"Old", row->name}));
        QCOMPARE(enabled_of(*f.editor, list_controls), list_controls);
        QVERIFY(f.editor->cmd_uusi->isEnabled() && f.editor->cmd_paamaara->isEnabled());
        QVERIFY(f.shared.texts_saved);
        // The detail sets are reopened on the new number, so tools and actions added next belong
        // to it.
        QCOMPARE(f.shared.rs_tools->source(),
                 QStringLiteral("select * from keino where numero = %1").arg(number));
        QCOMPARE(f.shared.rs_actions->source(),
                 QStringLiteral("select * from toiminta2 where tav_nro = %1").arg(number));

        // The saved target is the shown one: choosing it from the list finds its row.
        choose(*f.editor, 1);
        QCOMPARE(f.editor->Text2->toPlainText(), QStringLiteral("Words every day"));
        // A successful save shows no message box.
        QVERIFY(f.seams.shown.empty());
    }

    // Two targets, with the second one chosen before New.
    void new_and_cancel_adds_nothing() {
        EditorFixture f;
        add_target(f.shared, 5, QStringLiteral("First"), QStringLiteral("first content"));
        add_target(f.shared, 5, QStringLiteral("Second"));
        f.shared.current_category = 5;
        load_targets(f.shared);
        choose(*f.editor, 1);

        f.editor->cmd_uusi->click();
        f.editor->Combo1->setEditText(QStringLiteral("Never saved"));
        f.editor->Cmd_poista->click();

        QCOMPARE(scalar(f.shared, QStringLiteral("SELECT count(*) FROM tavoite")), 2);
        QCOMPARE(f.editor->Cmd_poista->text(), QStringLiteral("Remove"));
        QVERIFY(!f.editor->new_target_pending());
        // Cancel does not go back to "Second", which was shown before New; the editor shows the
        // first target of the aim again.
        QCOMPARE(f.editor->Combo1->currentText(), QStringLiteral("First"));
        QCOMPARE(f.editor->Text2->toPlainText(), QStringLiteral("first content"));
        QCOMPARE(items(f.editor->Combo1), (QStringList{"First", "Second"}));
        QVERIFY(f.editor->cmd_uusi->isEnabled() && f.editor->cmd_paamaara->isEnabled());
        QVERIFY(f.seams.shown.empty());
    }

    // Rows mix new and existing targets and lengths just at and just over 50. The ä/ö name is 100
    // bytes in UTF-8, and the decomposed one is 100 UTF-16 units, yet both are accepted, so the
    // limit is not a byte or code-unit count.
    void names_longer_than_50_are_refused_data() {
        QTest::addColumn<bool>("new_target");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("stored");
        const QString x50(50, QLatin1Char('x'));
        const QString umlauts = QString::fromUtf8("\xc3\xa4\xc3\xb6").repeated(25); // 50: ä ö ...
        const QString decomposed = QString::fromUtf8("a\xcc\x88").repeated(50); // 50 ä as a + ¨
        QTest::newRow("new, 50") << true << x50 << true;
        QTest::newRow("new, 51") << true << x50 + QLatin1Char('y') << false;
        QTest::newRow("new, 50 with ä and ö") << true << umlauts << true;
        QTest::newRow("new, 50 with decomposed ä") << true << decomposed << true;
        QTest::newRow("new, 51 with ä") << true << umlauts + QString::fromUtf8("\xc3\xa4") << false;
        QTest::newRow("existing, 50") << false << x50 << true;
        QTest::newRow("existing, 51 with ö")
            << false << umlauts + QString::fromUtf8("\xc3\xb6") << false;
    }
    // Each row starts from one stored target, "Old", under aim 3.
    void names_longer_than_50_are_refused() {
        QFETCH(bool, new_target);
        QFETCH(QString, name);
        QFETCH(bool, stored);
        EditorFixture f;
        const qint32 old =
            add_target(f.shared, 3, QStringLiteral("Old"), QStringLiteral("old content"));
        f.shared.current_category = 3;
        load_targets(f.shared);
        // Without New the save updates "Old" in place, which is why an existing row expects one
        // row either way.
        if (new_target) f.editor->cmd_uusi->click();
        f.editor->Combo1->setEditText(name);
        f.editor->Text2->setPlainText(QStringLiteral("typed content"));
        // An Ok answer is given only when the refusal message is expected to appear.
        if (!stored) f.seams.answer(Answer::Ok);

        f.editor->Cmd_tallenna->click();

        const qint64 rows = scalar(f.shared, QStringLiteral("SELECT count(*) FROM tavoite"));
        if (stored) {
            QVERIFY(f.seams.shown.empty());
            // A new target adds a row and an existing one is updated in place: 2 rows or 1.
            QCOMPARE(rows, new_target ? 2 : 1);
            const qint32 number =
                new_target ? qint32(scalar(f.shared,
                                           QStringLiteral("SELECT max(tav_numero) FROM tavoite")))
                           : old;
            QCOMPARE(target_row(f.shared, number)->name, name);
            QVERIFY(f.shared.texts_saved);
        } else {
            // Exactly one message, the too_long text, with that title and only an Ok button.
            QCOMPARE(f.seams.texts(), QStringList{too_long});
            QCOMPARE(f.seams.shown.front().title, QStringLiteral("Orlemund Tavrelon"));
            QCOMPARE(f.seams.shown.front().buttons, Buttons::Ok);
            // The refusal writes nothing at all: the typed content is not stored even though only
            // the name was too long.
            QCOMPARE(rows, 1);
            QCOMPARE(target_row(f.shared, old)->name, QStringLiteral("Old"));
            QCOMPARE(target_row(f.shared, old)->content, QStringLiteral("old content"));
            // The editor stays in the state it was in, a pending new target or the existing one,
            // with the refused name still in the box.
            QCOMPARE(f.editor->new_target_pending(), new_target);
            QCOMPARE(f.editor->Cmd_poista->text(),
                     new_target ? QStringLiteral("Cancel") : QStringLiteral("Remove"));
            QCOMPARE(f.editor->Combo1->currentText(), name);
            QVERIFY(f.editor->cmd_uusi->isEnabled());
            // What was typed is still unsaved, so closing asks about it.
            QVERIFY(!f.shared.texts_saved);
        }
    }

    // Two targets under aim 2, with B chosen and then edited.
    void save_keeps_aim_and_number() {
        EditorFixture f;
        const qint32 a =
            add_target(f.shared, 2, QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("a"));
        const qint32 b =
            add_target(f.shared, 2, QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("b"));
        f.shared.current_category = 2;
        load_targets(f.shared);
        choose(*f.editor, 1);
        f.editor->Text2->clear();
        f.editor->Text6->setPlainText(QStringLiteral("more time"));
        // Renaming B to the other target's name, Enter included, neither picks A nor loses B's
        // texts.
        f.editor->Combo1->lineEdit()->selectAll();
        QTest::keyClicks(f.editor->Combo1->lineEdit(), QStringLiteral("A"));
        QTest::keyClick(f.editor->Combo1->lineEdit(), Qt::Key_Return);
        QCOMPARE(f.editor->Text6->toPlainText(), QStringLiteral("more time"));
        QCOMPARE(f.shared.current_target, b);

        f.editor->Cmd_tallenna->click();

        // B's row keeps its aim and number and takes the new name, so two rows are now named "A";
        // A's row is untouched.
        const auto row = target_row(f.shared, b);
        QCOMPARE(row->category, 2);
        QCOMPARE(row->name, QStringLiteral("A"));
        QCOMPARE(row->content, QString());
        QCOMPARE(row->resources, QStringLiteral("more time"));
        QCOMPARE(target_row(f.shared, a)->name, QStringLiteral("A"));
        QCOMPARE(target_row(f.shared, a)->resources, QStringLiteral("a"));
        QCOMPARE(scalar(f.shared, QStringLiteral("SELECT count(*) FROM tavoite")), 2);
        // Both rows named "A" appear in the list, and B stays the current target.
        QCOMPARE(items(f.editor->Combo1), (QStringList{"A", "A"}));
        QCOMPARE(f.shared.current_target, b);

        // Saving again in place does not move the target elsewhere.
        f.editor->Combo1->setEditText(QStringLiteral("B renamed"));
        f.editor->Cmd_tallenna->click();
        QCOMPARE(target_row(f.shared, b)->name, QStringLiteral("B renamed"));
        QCOMPARE(target_row(f.shared, a)->name, QStringLiteral("A"));
        QCOMPARE(scalar(f.shared, QStringLiteral("SELECT count(*) FROM tavoite")), 2);

        // Empty texts load again as empty boxes.
        load_targets(f.shared);
        // After reloading, index 1 is still B, now "B renamed".
        choose(*f.editor, 1);
        QCOMPARE(f.editor->Text2->toPlainText(), QString());
        QCOMPARE(f.editor->Text6->toPlainText(), QStringLiteral("more time"));
    }

    // ---- Remove ----

    void remove_takes_the_target_and_all_its_rows_data() {
        // Remove either the target shown after loading or the second one after choosing it.
        QTest::addColumn<int>("index");
        QTest::newRow("first target shown") << 0;
        QTest::newRow("second target chosen") << 1;
    }
    void remove_takes_the_target_and_all_its_rows() {
        QFETCH(int, index);
        EditorFixture f;
        // a gets three tools, one period and five actions; b gets one of each. Each must be
        // removed with its target or kept whole.
        const qint32 a = add_target(f.shared, 6, QStringLiteral("Rich plan"));
        const qint32 b = add_target(f.shared, 6, QStringLiteral("Small plan"));
        for (int i = 0; i < 3; ++i)
            add_tool(f.shared, a, QStringLiteral("tool %1").arg(i));
        add_period(f.shared, a);
        for (int i = 0; i < 5; ++i)
            add_action(f.shared, a, QStringLiteral("action %1").arg(i));
        add_tool(f.shared, b, QStringLiteral("tool"));
        add_period(f.shared, b);
        add_action(f.shared, b, QStringLiteral("action"));
        f.shared.current_category = 6;
        load_targets(f.shared);
        choose(*f.editor, index);
        const qint32 victim = index == 0 ? a : b, kept = index == 0 ? b : a;
        const int kept_rows = rows_of_target(f.shared, kept);

        // Answers the remove question with Ok.
        f.seams.answer(Answer::Ok);
        f.editor->Cmd_poista->click();

        QCOMPARE(f.seams.texts(), QStringList{remove_question});
        QCOMPARE(f.seams.shown.front().buttons, Buttons::OkCancel);
        QVERIFY(!target_row(f.shared, victim));
        QCOMPARE(rows_of_target(f.shared, victim), 0);
        QVERIFY(target_row(f.shared, kept));
        QCOMPARE(rows_of_target(f.shared, kept), kept_rows);
        // The list then holds only the kept target, which becomes current.
        QCOMPARE(items(f.editor->Combo1), QStringList{index == 0 ? "Small plan" : "Rich plan"});
        QCOMPARE(f.shared.current_target, kept);

        // Removing the last one leaves the aim without targets.
        f.seams.answer(Answer::Ok);
        f.editor->Cmd_poista->click();
        // The sum of the four table counts is 0, so nothing from either target remains in any of
        // them.
        QCOMPARE(
            scalar(f.shared,
                   QStringLiteral(
                       "SELECT (SELECT count(*) FROM tavoite) + (SELECT count(*) FROM keino) + "
                       "(SELECT count(*) FROM tark_vali2) + (SELECT count(*) FROM toiminta2)")),
            0);
        // With no targets left, Remove can no longer be used.
        QVERIFY(!f.editor->Cmd_poista->isEnabled());
        // seams.unexpected stays empty through both removals.
        QVERIFY(f.seams.unexpected.isEmpty());
    }

    void declined_remove_leaves_everything() {
        EditorFixture f;
        const qint32 a = add_target(f.shared, 1, QStringLiteral("Keep me"));
        add_tool(f.shared, a, QStringLiteral("tool"));
        add_period(f.shared, a);
        add_action(f.shared, a, QStringLiteral("action"));
        f.shared.current_category = 1;
        load_targets(f.shared);

        f.seams.answer(Answer::Cancel);
        f.editor->Cmd_poista->click();

        QCOMPARE(f.seams.texts(), QStringList{remove_question});
        QVERIFY(target_row(f.shared, a));
        // Three rows: one tool, one period and one action, none of them touched by the declined
        // question.
        QCOMPARE(rows_of_target(f.shared, a), 3);
        QCOMPARE(f.editor->Combo1->currentText(), QStringLiteral("Keep me"));
        QVERIFY(f.editor->Cmd_poista->isEnabled());
    }

    // ---- Database errors ----

    void database_errors_are_told_and_nothing_half_done_data() {
        // Each row makes one kind of statement fail with its own message: the remove row fails
        // only when deleting from toiminta2, so rows deleted earlier in the same remove must come
        // back.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("message");
        QTest::newRow("remove fails at the last actions") << "remove"
                                                          << "BEFORE DELETE ON toiminta2"
                                                          << "actions are locked";
        QTest::newRow("save fails") << "save"
                                    << "BEFORE UPDATE ON tavoite"
                                    << "targets are read-only";
        QTest::newRow("new target fails") << "new"
                                          << "BEFORE INSERT ON tavoite"
                                          << "disk full";
    }
    void database_errors_are_told_and_nothing_half_done() {
        QFETCH(QString, operation);
        QFETCH(QString, trigger);
        QFETCH(QString, message);
        EditorFixture f;
        const qint32 a =
            add_target(f.shared, 2, QStringLiteral("Stored name"), QStringLiteral("stored"));
        add_tool(f.shared, a, QStringLiteral("tool"));
        add_period(f.shared, a);
        add_action(f.shared, a, QStringLiteral("action"));
        // A trigger raising ABORT makes the matching statement fail with the given message; arg
        // substitutes the trigger clause for %1 and the message for %2.
        exec_sql(f.shared,
                 QStringLiteral("CREATE TRIGGER fail %1 BEGIN SELECT RAISE(ABORT, '%2'); END")
                     .arg(trigger, message));
        f.shared.current_category = 2;
        load_targets(f.shared);

        // Removing needs an Ok for the question and another for the error message; saving, with or
        // without New, needs only the second.
        if (operation == QLatin1String("remove")) {
            f.seams.answer(Answer::Ok);
        } else {
            if (operation == QLatin1String("new")) f.editor->cmd_uusi->click();
            f.editor->Combo1->setEditText(QStringLiteral("Changed"));
        }
        f.seams.answer(Answer::Ok);
        (operation == QLatin1String("remove") ? f.editor->Cmd_poista : f.editor->Cmd_tallenna)
            ->click();

        // The last message shown contains the trigger's text, under the usual title.
        QVERIFY(f.seams.texts().last().contains(message));
        QCOMPARE(f.seams.shown.back().title, QStringLiteral("Orlemund Tavrelon"));
        QVERIFY(f.seams.unexpected.isEmpty());
        // Every row as it was, and the editor showing what is stored.
        QCOMPARE(scalar(f.shared, QStringLiteral("SELECT count(*) FROM tavoite")), 1);
        QCOMPARE(target_row(f.shared, a)->name, QStringLiteral("Stored name"));
        QCOMPARE(rows_of_target(f.shared, a), 3);
        // After the failure the editor shows the stored row again, not the typed "Changed", and no
        // new target is pending.
        QCOMPARE(f.editor->Combo1->currentText(), QStringLiteral("Stored name"));
        QCOMPARE(f.editor->Text2->toPlainText(), QStringLiteral("stored"));
        QCOMPARE(f.editor->Cmd_poista->text(), QStringLiteral("Remove"));
        QVERIFY(!f.editor->new_target_pending());
        QVERIFY(f.editor->Cmd_poista->isEnabled() && f.editor->cmd_uusi->isEnabled());
        // No transaction is left open after the failure.
        QVERIFY(!f.shared.db_connection.in_transaction());
    }

    // Dropping the targets table makes loading fail; exactly one message naming the table is
    // shown, every list control is disabled and the loading flag is cleared.
    void loading_failure_leaves_nothing_to_act_on() {
        EditorFixture f;
        exec_sql(f.shared, QStringLiteral("DROP TABLE tavoite"));
        f.shared.current_category = 1;
        load_targets(f.shared);
        QCOMPARE(f.seams.shown.size(), size_t(1));
        QVERIFY(f.seams.texts().front().contains(QStringLiteral("tavoite")));
        QCOMPARE(enabled_of(*f.editor, list_controls), QStringList());
        QVERIFY(!f.shared.loading_targets);
    }

    // ---- Closing ----

    void closing_asks_about_unsaved_texts_data() {
        // Each row says what happens before closing, whether the question is expected, the answer
        // given, and the content of "Second" afterwards.
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("stored_content");
        QTest::newRow("browsed, Yes stores the same")
            << "browse" << true << Answer::Yes << "second";
        QTest::newRow("typed, Yes stores") << "type" << true << Answer::Yes << "typed";
        QTest::newRow("typed, No drops") << "type" << true << Answer::No << "second";
        QTest::newRow("right after Save") << "save" << false << Answer::Yes << "typed";
        QTest::newRow("aim without targets") << "empty" << false << Answer::Yes << "second";
    }
    void closing_asks_about_unsaved_texts() {
        QFETCH(QString, before);
        QFETCH(bool, asks);
        QFETCH(Answer, answer);
        QFETCH(QString, stored_content);
        EditorFixture f;
        add_target(f.shared, 1, QStringLiteral("First"), QStringLiteral("first"));
        const qint32 second =
            add_target(f.shared, 1, QStringLiteral("Second"), QStringLiteral("second"));
        // The "empty" row loads aim 2, which has no targets, so there is nothing to ask about.
        f.shared.current_category = before == QLatin1String("empty") ? 2 : 1;
        load_targets(f.shared);
        f.shared.texts_saved = true; // as the shell leaves it after the start-up load
        if (before != QLatin1String("empty")) choose(*f.editor, 1);
        // selectAll first, so the typed text replaces "second" with "typed".
        if (before == QLatin1String("type") || before == QLatin1String("save")) {
            f.editor->Text2->selectAll();
            QTest::keyClicks(f.editor->Text2, QStringLiteral("typed"));
        }
        if (before == QLatin1String("save")) f.editor->Cmd_tallenna->click();
        // An answer is given only when the question is expected.
        if (asks) f.seams.answer(answer);

        // Both closing steps run in this order, as they do when the editor closes.
        f.editor->Form_QueryUnload();
        f.editor->Form_Unload();

        QCOMPARE(f.seams.texts(), asks ? QStringList{closing_question} : QStringList());
        if (asks) QCOMPARE(f.seams.shown.front().buttons, Buttons::YesNo);
        // "browse" with Yes writes "second" back unchanged, "type" with Yes stores "typed", with
        // No keeps "second"; the name is never changed.
        QCOMPARE(target_row(f.shared, second)->content, stored_content);
        QCOMPARE(target_row(f.shared, second)->name, QStringLiteral("Second"));
        QCOMPARE(scalar(f.shared, QStringLiteral("SELECT count(*) FROM tavoite")), 2);
        // After closing, all four record sets are closed.
        for (auto* rs : {f.shared.rs_targets.get(), f.shared.rs_tools.get(),
                         f.shared.rs_period.get(), f.shared.rs_actions.get()})
            QVERIFY(!rs->is_open());
    }

    // ---- Layout and scrolling ----

    void follows_the_main_window() {
        // Builds its own shared state, database and MDI area instead of using EditorFixture,
        // because this test needs the editor inside a main window area.
        DataFolder folder;
        TestShared ts(folder.dir.path());
        open_fresh_database(ts.shared);
        QMdiArea area;
        area.resize(1400, 900);
        area.show();
        // show_plan_editor returns the sub-window and stores the editor in the shared plan_editor.
        QMdiSubWindow* sub = show_plan_editor(ts.shared, area);
        suunnitelma* editor = ts.shared.plan_editor;
        QVERIFY(editor);
        QCOMPARE(editor->parentWidget(), sub);
        // It fills the main window's working area, and follows it.
        QCOMPARE(sub->geometry(), area.viewport()->rect());
        area.resize(1600, 1000);
        QCOMPARE(sub->geometry(), area.viewport()->rect());
        area.resize(1300, 800);
        QCOMPARE(sub->geometry(), area.viewport()->rect());
        // No title and neither a close button nor minimize and maximize buttons.
        QCOMPARE(sub->windowTitle(), QString());
        QVERIFY(!(sub->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
        // No title bar: the editor starts right below the border.
        QVERIFY(editor->y() < 10);

        // Computes plan_layout from the outer size in twips and checks each control against it. A
        // failing check returns only from this lambda, so the test function goes on.
        const auto expect = [&](QSize outer) {
            const auto l = plan_layout(twips(outer.width()), twips(outer.height()));
            QVERIFY(l);
            QCOMPARE(editor->Picture2->width(), px(l->picture2_width));
            QCOMPARE(editor->Picture2->height(), px(l->picture2_height));
            QCOMPARE(editor->VScroll1->maximum(), l->vscroll1_max);
            QCOMPARE(editor->VScroll1->x(), px(l->vscroll1_left));
            QCOMPARE(editor->Text6->x(), px(l->text6_left));
            QCOMPARE(editor->MSFlexGrid1->width(), px(l->grid_width));
            QCOMPARE(editor->MSFlexGrid1->columnWidth(1), px(l->grid_col1_width));
            QCOMPARE(editor->MSFlexGrid1->columnWidth(2), px(l->grid_col2_width));
            QCOMPARE(editor->Frame2->width(), px(l->picture3_width));
            QCOMPARE(editor->VScroll2->x(), px(l->vscroll2_left));
        };
        // First at the size the area gave the sub-window, then at 1000 x 600.
        expect(sub->size());
        sub->resize(1000, 600);
        expect(QSize(1000, 600));

        // Below 7500 x 4800 twips (500 x 320 pixels) nothing moves.
        const QRect picture2 = editor->Picture2->geometry(), text6 = editor->Text6->geometry();
        // One pixel under the width limit with a usable height leaves every geometry as it was.
        sub->resize(499, 600);
        QCOMPARE(editor->Picture2->geometry(), picture2);
        QCOMPARE(editor->Text6->geometry(), text6);
        // The same for a height one pixel under the limit.
        sub->resize(1000, 319);
        QCOMPARE(editor->Picture2->geometry(), picture2);
        // At exactly the limit the layout applies again.
        sub->resize(px(7500), px(4800));
        expect(QSize(px(7500), px(4800)));
        delete sub;
    }

    // The second row goes back to 0, and the third uses the schedule bar, whose range is set by
    // hand.
    void scroll_bars_move_their_panels_data() {
        QTest::addColumn<bool>("working_area");
        QTest::addColumn<int>("value");
        QTest::newRow("working area to 10") << true << 10;
        QTest::newRow("working area back to 0") << true << 0;
        QTest::newRow("schedule to 3") << false << 3;
    }
    void scroll_bars_move_their_panels() {
        QFETCH(bool, working_area);
        QFETCH(int, value);
        EditorFixture f;
        f.editor->show();
        QScrollBar* bar = working_area ? f.editor->VScroll1 : f.editor->VScroll2;
        QWidget* panel = working_area ? f.editor->Picture1 : f.editor->Frame2;
        // Frame2 sits inside Picture3 below its frame, so at value 0 its top is the frame width;
        // Picture1 starts at 0.
        const int origin = working_area ? 0 : f.editor->Picture3->frameWidth();
        if (!working_area) bar->setMaximum(10);      // the schedule's range comes with its actions
        QCOMPARE(f.editor->VScroll1->maximum(), 26); // the working area reached to its bottom
        // Set to 5 first so that each row's value is a real change, for example 5 to 0; setting
        // the value already held emits no valueChanged.
        bar->setValue(5);
        bar->setValue(value);
        // Each unit moves the panel up by px(200): value 3 on the schedule gives origin +
        // px(-600).
        QCOMPARE(panel->y(), origin + px(-200 * value));

        // One wheel notch down over the panel is one unit.
        QWidget* over = working_area ? f.editor->Label7 : f.editor->Picture3;
        // A point inside a control over the panel, mapped into editor coordinates because the
        // event is sent to the editor.
        const QPointF at = over->mapTo(f.editor.get(), QPointF(5, 5));
        // An angle delta of (0, -120) is one wheel notch towards the user; the pixel delta stays
        // zero.
        QWheelEvent wheel(at, f.editor->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.editor.get(), &wheel);
        // One notch adds exactly one: 10 becomes 11 on the working area, whose maximum is 26, and
        // 3 becomes 4 on the schedule, whose maximum is 10.
        QCOMPARE(bar->value(), value + 1);
    }

    // The loading flag is set by hand, as if a resize arrived while targets were loading.
    void resize_during_load_does_not_draw() {
        EditorFixture f;
        add_target(f.shared, 1, QStringLiteral("One"));
        f.shared.current_category = 1;
        load_targets(f.shared);
        const int drawn = schedule_calls().draw_actions;
        f.shared.loading_targets = true;
        f.editor->Form_Resize();
        // While loading, Form_Resize does not draw the actions; once the flag is cleared, it draws
        // them exactly once more.
        QCOMPARE(schedule_calls().draw_actions, drawn);
        f.shared.loading_targets = false;
        f.editor->Form_Resize();
        QCOMPARE(schedule_calls().draw_actions, drawn + 1);
    }
};

// QTEST_MAIN creates the application object and runs every private slot; the moc include below is
// needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestPlanEditor)
#include "test_plan_editor.moc"
