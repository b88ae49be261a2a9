// The plan editor's arithmetic: the resize rules in twips, the name-length rule and the aims.

#include "planner/plan_rules.h"

#include <QtTest>

using namespace tav;

// Tests of plan_rules' pure functions: layout numbers in twips, the name-length rule, when "New
// action" is enabled and the closed list of aims.
class TestPlanRules : public QObject {
    Q_OBJECT
private slots:
    void layout_follows_the_window_data() {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        // vscroll1 max, height, left; picture2 width; picture1 width; text2 width; text6 width,
        // left; grid width, col1, col2; picture3 width; vscroll2 left; label9, 10, 11 lefts
        QTest::addColumn<QList<int>>("expected");
        // VScroll1's maximum reaches the bottom of the working area (8775 twips) where H / 300
        // would stop short of it: 26 at 6000 high, not 20.
        QTest::newRow("as created, 11000 x 6000")
            << 11000 << 6000 << QList<int>{26,   3750, 10550, 10300, 10050, 5730, 3720, 6150,
                                           9750, 2437, 6144,  9500,  9625,  2859, 5973, 8780};
        QTest::newRow("smallest that applies, 7500 x 4800")
            << 7500 << 4800 << QList<int>{32,   2550, 7050, 6800, 6550, 3630, 2320, 4050,
                                          6250, 1562, 3518, 6000, 6125, 1693, 3640, 5280};
        // Grid column 1 is a quarter of the grid width, truncated. 11095 / 4 is 2773.75, stored as
        // 2773, just as 9750 gives 2437.
        QTest::newRow("odd sizes round down, 12345 x 7777")
            << 12345 << 7777 << QList<int>{25,    5527, 11895, 11645, 11395, 6537, 4258, 6957,
                                           11095, 2773, 7153,  10845, 10970, 3308, 6870, 10125};
        // Here H / 300 is 12000 / 300 = 40, so the expected maximum is exactly that. The widths
        // match the 11000 x 6000 row because they depend on W alone.
        QTest::newRow("tall enough for H / 300, 11000 x 12000")
            << 11000 << 12000 << QList<int>{40,   9750, 10550, 10300, 10050, 5730, 3720, 6150,
                                            9750, 2437, 6144,  9500,  9625,  2859, 5973, 8780};
    }
    void layout_follows_the_window() {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(QList<int>, expected);
        const auto l = plan_layout(w, h);
        QVERIFY(l.has_value());
        const QList<int> got{
            l->vscroll1_max,   l->vscroll1_height, l->vscroll1_left,   l->picture2_width,
            l->picture1_width, l->text2_width,     l->text6_width,     l->text6_left,
            l->grid_width,     l->grid_col1_width, l->grid_col2_width, l->picture3_width,
            l->vscroll2_left,  l->label9_left,     l->label10_left,    l->label11_left};
        // Comparing one list rather than sixteen QCOMPAREs reports the whole mismatch at once.
        QCOMPARE(got, expected);
        // These two rules hold for every size, so they are checked outside the table.
        QCOMPARE(l->frame1_width, w);
        QCOMPARE(l->picture2_height, l->vscroll1_height);
    }

    // Boundary rows: each limit is tested alone, one twip short, and once with both limits met
    // exactly.
    void small_windows_change_nothing_data() {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<bool>("applies");
        QTest::newRow("7499 wide") << 7499 << 6000 << false;
        QTest::newRow("4799 high") << 11000 << 4799 << false;
        QTest::newRow("both below") << 3000 << 2000 << false;
        QTest::newRow("7500 x 4800") << 7500 << 4800 << true;
    }
    void small_windows_change_nothing() {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(bool, applies);
        QCOMPARE(plan_layout(w, h).has_value(), applies);
    }

    // Each scroll step moves the content up 200 twips, so step n puts the top at -200 * n; step 10
    // gives -2000.
    void scroll_moves_by_200_twips() {
        QCOMPARE(scrolled_top(0), 0);
        QCOMPARE(scrolled_top(1), -200);
        QCOMPARE(scrolled_top(10), -2000);
    }

    // visible_length counts characters as the user sees them, not UTF-16 units. The decomposed
    // rows hold 100 and 102 units but count 50 and 51. The four-byte UTF-8 sequence becomes a
    // surrogate pair that counts once. The limit is 50: 50 passes and 51 is too long.
    void names_count_what_the_user_sees_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("too_long");
        const QString a_umlaut = QString::fromUtf8("\xc3\xa4");     // precomposed ä
        const QString a_combining = QString::fromUtf8("a\xcc\x88"); // a + combining diaeresis
        QTest::newRow("empty") << QString() << 0 << false;
        QTest::newRow("50 letters") << QString(50, QLatin1Char('x')) << 50 << false;
        QTest::newRow("51 letters") << QString(51, QLatin1Char('x')) << 51 << true;
        QTest::newRow("50 with precomposed ä")
            << a_umlaut.repeated(25) + QString(25, QLatin1Char('o')) << 50 << false;
        QTest::newRow("50 with decomposed ä") << a_combining.repeated(50) << 50 << false;
        QTest::newRow("51 with decomposed ä") << a_combining.repeated(51) << 51 << true;
        QTest::newRow("emoji count once")
            << QString::fromUtf8("\xf0\x9f\x8e\xaf").repeated(50) << 50 << false;
    }
    void names_count_what_the_user_sees() {
        QFETCH(QString, name);
        QFETCH(int, length);
        QFETCH(bool, too_long);
        QCOMPARE(visible_length(name), length);
        QCOMPARE(name_too_long(name), too_long);
    }

    // "New action" belongs to a stored target that is shown; a new one being entered has none
    // to hang an action on, whatever row the target set still stands on.
    void when_new_action_acts_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("target_row");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("a target shown") << int(EditorState::Browsing) << true << true;
        QTest::newRow("shown, but the set has no row")
            << int(EditorState::Browsing) << false << false;
        QTest::newRow("aim without targets") << int(EditorState::EmptyAim) << false << false;
        QTest::newRow("new target, previous row current")
            << int(EditorState::NewTargetPending) << true << false;
        QTest::newRow("new target, no row") << int(EditorState::NewTargetPending) << false << false;
        QTest::newRow("loading failed") << int(EditorState::Nothing) << true << false;
    }
    void when_new_action_acts() {
        QFETCH(int, state);
        QFETCH(bool, target_row);
        QFETCH(bool, enabled);
        QCOMPARE(new_action_enabled(EditorState(state), target_row), enabled);
    }

    // aim_of returns something testable as false for 0, 7 and -1, and a usable entry for 4 and 6.
    // The name is read as UTF-8, the icon file and button as Latin-1.
    void aims_are_a_closed_set() {
        for (int n : {0, 7, -1})
            QVERIFY(!aim_of(n));
        QCOMPARE(QString::fromUtf8(aim_of(4)->name), QStringLiteral("Wealth"));
        QCOMPARE(QString::fromLatin1(aim_of(4)->icon_file), QStringLiteral("puu.ico"));
        QCOMPARE(QString::fromLatin1(aim_of(6)->button), QStringLiteral("Command1"));
    }
};

// No QApplication is created, so nothing in this class may build a widget.
QTEST_APPLESS_MAIN(TestPlanRules)
#include "test_plan_rules.moc"
