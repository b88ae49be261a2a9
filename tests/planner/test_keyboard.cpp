// The plan editor from the keyboard and the wheel: a focused button takes Enter, the control
// tool grid is one stop of the tab order and opens a row on Enter, Space or F2, the working area
// follows the focus and its scroll bar reaches its last section, and a wheel notch is one unit
// wherever it turns.
#include "planner/frm_paam_val.h"
#include "planner/ohj_valineet.h"
#include "planner/tool_list.h"
#include "shell/twips.h"
#include "tests/planner/plan_fixture.h"
#include "tests/support/modal.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QWheelEvent>
#include <QtTest>

using namespace tav;
using namespace tav::test;

namespace {

// The editor as the shell shows it, 11000 x 6000 twips, with one target and one tool.
struct ShownEditor {
    EditorFixture f;
    qint32 target;
    ShownEditor() {
        target = add_target(f.shared, 1, QStringLiteral("Run a marathon"));
        add_tool(f.shared, target, QStringLiteral("Morning runs"));
        f.shared.current_category = 1;
        f.editor->resize(px(11000), px(6000));
        f.editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.editor.get()));
        load_targets(f.shared);
        f.editor->activateWindow();
    }
    suunnitelma& e() { return *f.editor; }
    // Where the widget stands in the visible part of the working area, in its viewport's pixels.
    QRect in_viewport(QWidget* w) { return QRect(w->mapTo(e().Picture2, QPoint(0, 0)), w->size()); }
    bool visible_in_area(QWidget* w) { return e().Picture2->rect().contains(in_viewport(w)); }
};

void notch_down(QWidget* over) {
    const QPointF at(over->rect().center());
    QWheelEvent wheel(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(over, &wheel);
}

} // namespace

class Keyboard : public QObject {
    Q_OBJECT
private slots:
    void enter_presses_the_focused_button();
    void enter_on_an_aim_button_chooses_it();
    void tab_leaves_the_grid_in_one_press();
    void keys_on_a_grid_row_open_its_tool_data();
    void keys_on_a_grid_row_open_its_tool();
    void tabbing_scrolls_the_focus_into_view();
    void a_click_never_scrolls_the_row_away();
    void the_scroll_bar_reaches_the_last_section();
    void one_notch_is_one_unit_over_either_bar_data();
    void one_notch_is_one_unit_over_either_bar();
};

void Keyboard::enter_presses_the_focused_button() {
    ShownEditor s;
    s.e().cmd_uusi->setFocus();
    QTest::keyClick(s.e().cmd_uusi, Qt::Key_Return);
    QVERIFY(s.e().new_target_pending());
    // Enter in the name box does not press Cancel, which now stands in Remove's place.
    QTest::keyClicks(s.e().Combo1, QStringLiteral("Swim"));
    QTest::keyClick(s.e().Combo1, Qt::Key_Return);
    QVERIFY(s.e().new_target_pending());
    QCOMPARE(s.e().Combo1->currentText(), QStringLiteral("Swim"));
    s.e().Cmd_tallenna->setFocus();
    QTest::keyClick(s.e().Cmd_tallenna, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(!s.e().new_target_pending());
    QCOMPARE(scalar(s.f.shared, QStringLiteral("select count(*) from tavoite")), 2);
}

void Keyboard::enter_on_an_aim_button_chooses_it() {
    EditorFixture f;
    frm_paam_val dialog(f.shared);
    auto* health = dialog.findChild<QPushButton*>(QStringLiteral("Command3"));
    QVERIFY(health);
    QTimer::singleShot(0, &dialog, [health] {
        health->setFocus();
        QTest::keyClick(health, Qt::Key_Return);
    });
    QTimer::singleShot(2000, &dialog, [&dialog] { dialog.reject(); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(f.shared.current_category, qint16(2));
}

void Keyboard::tab_leaves_the_grid_in_one_press() {
    ShownEditor s;
    s.e().MSFlexGrid1->setFocus();
    QVERIFY(s.e().MSFlexGrid1->hasFocus());
    QTest::keyClick(s.e().MSFlexGrid1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(s.e().cmd_aikataulu));
    QTest::keyClick(s.e().cmd_aikataulu, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(s.e().MSFlexGrid1));
}

void Keyboard::keys_on_a_grid_row_open_its_tool_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("F2") << int(Qt::Key_F2);
}

void Keyboard::keys_on_a_grid_row_open_its_tool() {
    QFETCH(int, key);
    ShownEditor s;
    QString opened_with;
    on_next_modal([&opened_with](QWidget* w) {
        auto* d = qobject_cast<ohj_valineet*>(w);
        QVERIFY(d);
        opened_with = d->Text1->text();
        d->reject();
    });
    s.e().MSFlexGrid1->setFocus(); // the first row is current once the grid has the focus
    QTest::keyClick(s.e().MSFlexGrid1, Qt::Key(key));
    QCOMPARE(modal_failures(), 0);
    QCOMPARE(opened_with, QStringLiteral("Morning runs"));
}

void Keyboard::tabbing_scrolls_the_focus_into_view() {
    ShownEditor s;
    QCOMPARE(s.e().VScroll1->value(), 0);
    QVERIFY(!s.visible_in_area(s.e().cmd_aikataulu));
    s.e().MSFlexGrid1->setFocus();
    QTest::keyClick(s.e().MSFlexGrid1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(s.e().cmd_aikataulu));
    QVERIFY(s.e().VScroll1->value() > 0);
    QVERIFY(s.visible_in_area(s.e().cmd_aikataulu));
    // And back up: the name of the first section comes into view again.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(s.e().Text2));
    QVERIFY(s.visible_in_area(s.e().Text2));
}

// A click gives the list the focus without scrolling it from under the pointer, so the second
// click of a double-click lands on the same row and opens it.
void Keyboard::a_click_never_scrolls_the_row_away() {
    ShownEditor s;
    QTableWidget* grid = s.e().MSFlexGrid1;
    QVERIFY(!s.visible_in_area(grid)); // the list runs past the bottom of the area
    const QPoint row0 = grid->visualRect(grid->model()->index(0, 1)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row0);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid));
    QCOMPARE(s.e().VScroll1->value(), 0);
    QString opened_with;
    on_next_modal([&opened_with](QWidget* w) {
        auto* d = qobject_cast<ohj_valineet*>(w);
        QVERIFY(d);
        opened_with = d->Text1->text();
        d->reject();
    });
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, row0);
    QCOMPARE(modal_failures(), 0);
    QCOMPARE(opened_with, QStringLiteral("Morning runs"));
    QCOMPARE(s.e().VScroll1->value(), 0);
}

void Keyboard::the_scroll_bar_reaches_the_last_section() {
    ShownEditor s;
    s.e().VScroll1->setValue(s.e().VScroll1->maximum());
    for (QWidget* w : {static_cast<QWidget*>(s.e().Label7), static_cast<QWidget*>(s.e().Label8),
                       static_cast<QWidget*>(s.e().Label11)})
        QVERIFY2(s.in_viewport(w).bottom() <= s.e().Picture2->height(),
                 qPrintable(w->objectName()));
}

void Keyboard::one_notch_is_one_unit_over_either_bar_data() {
    QTest::addColumn<bool>("working_area");
    QTest::newRow("VScroll1") << true;
    QTest::newRow("VScroll2") << false;
}

void Keyboard::one_notch_is_one_unit_over_either_bar() {
    QFETCH(bool, working_area);
    ShownEditor s;
    QScrollBar* bar = working_area ? s.e().VScroll1 : s.e().VScroll2;
    bar->setMaximum(std::max(bar->maximum(), 10));
    bar->setValue(2);
    notch_down(bar);
    QCOMPARE(bar->value(), 3);
}

QTEST_MAIN(Keyboard)
#include "test_keyboard.moc"
