// The control-tool rules without widgets: the shown principle, row-height arithmetic, Save's
// checks.

#include "planner/control_tools.h"

#include <QtTest>

using namespace tav;

namespace {
// Builds a string of `times` copies of `piece`.
QString repeat(const QString& piece, int times) {
    return piece.repeated(times);
}
// "ä" as "a" followed by the combining diaeresis: two code units, one letter on screen.
const QString decomposed_a_umlaut = QStringLiteral("a\u0308");
// A letter outside the BMP: two code units (a surrogate pair), one letter on screen.
const QString gothic_letter = QString::fromUtf16(u"\U00010330");
} // namespace

class TestControlTools : public QObject {
    Q_OBJECT
private slots:
    // The cut counts letters on screen, not code units. 100 × "word " is 500 units, cut to 40 ×
    // "word " = 200 units plus "...". 200 decomposed "ä" are 400 units but 200 letters, so they
    // stay whole. 199 "x" plus the two-unit letter make 200 letters, so only "yy" is dropped.
    void shown_principle_cuts_after_200_data() {
        QTest::addColumn<QString>("teksti");
        QTest::addColumn<QString>("shown");
        const QString a200 = repeat(QStringLiteral("a"), 200);
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("200 shown whole") << a200 << a200;
        QTest::newRow("201 cut") << a200 + QLatin1Char('b') << a200 + QStringLiteral("...");
        QTest::newRow("long cut") << repeat(QStringLiteral("word "), 100)
                                  << repeat(QStringLiteral("word "), 40) + QStringLiteral("...");
        const QString umlauts = repeat(decomposed_a_umlaut, 200);
        QTest::newRow("200 decomposed letters whole") << umlauts << umlauts;
        QTest::newRow("cut never splits a letter")
            << repeat(QStringLiteral("x"), 199) + gothic_letter + QStringLiteral("yy")
            << repeat(QStringLiteral("x"), 199) + gothic_letter + QStringLiteral("...");
    }
    void shown_principle_cuts_after_200() {
        QFETCH(QString, teksti);
        QFETCH(QString, shown);
        QCOMPARE(shown_principle(teksti), shown);
    }

    void line_estimate_counts_lines_of_one_and_a_half_columns_data() {
        QTest::addColumn<int>("one_line_width");
        QTest::addColumn<int>("column_width");
        QTest::addColumn<int>("estimate");
        // Each line is 343 twips, and a line holds 1.5 columns of text. 9215 / 9216 gives 0 full
        // lines, plus 1 = 343. 9216 gives 1 + 1 = 686. 18432 / 9216 gives 2 + 1 = 1029. 21000 /
        // 5277 gives 3 + 1 = 1372. A zero column counts as 1 twip: 2 / 1.5 gives 1 + 1 = 686.
        QTest::newRow("empty") << 0 << 6144 << 343;
        QTest::newRow("just under 1.5 columns") << 9215 << 6144 << 343;
        QTest::newRow("exactly 1.5 columns") << 9216 << 6144 << 686;
        QTest::newRow("three columns") << 18432 << 6144 << 1029;
        QTest::newRow("narrow column") << 21000 << 3518 << 1372;
        QTest::newRow("no column divides by one twip") << 2 << 0 << 686;
        // 30000000 / 15 gives two million lines; the result is clamped at 32767.
        QTest::newRow("absurd height held at 16 bits") << 30000000 << 10 << 32767;
    }
    void line_estimate_counts_lines_of_one_and_a_half_columns() {
        QFETCH(int, one_line_width);
        QFETCH(int, column_width);
        QFETCH(int, estimate);
        QCOMPARE(int(line_estimate(one_line_width, column_width)), estimate);
    }

    void row_height_takes_the_greater_measure_data() {
        QTest::addColumn<int>("wrapped_height");
        QTest::addColumn<int>("estimate");
        QTest::addColumn<int>("height");
        QTest::newRow("one short line") << 240 << 343 << 343;
        // `label_height` adds a 50-twip margin, so 293 becomes 343 and ties one line. The row
        // height is the greater of the two measures: 1500 + 50 = 1550 beats 1029.
        QTest::newRow("label of 293 plus margin equals one line") << 293 << 343 << 343;
        QTest::newRow("label one twip higher") << 294 << 343 << 344;
        QTest::newRow("wrapped text higher") << 1500 << 1029 << 1550;
        QTest::newRow("estimate higher") << 240 << 1029 << 1029;
    }
    void row_height_takes_the_greater_measure() {
        QFETCH(int, wrapped_height);
        QFETCH(int, estimate);
        QFETCH(int, height);
        QCOMPARE(tool_row_height(label_height(wrapped_height), estimate), height);
    }

    void label_width_leaves_a_margin() {
        // 6144 minus a 90-twip margin gives 6054; a width narrower than the margin is clamped to
        // 1.
        QCOMPARE(label_width(6144), 6054);
        QCOMPARE(label_width(50), 1); // never zero or negative
    }

    void save_checks_in_order_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("principle");
        QTest::addColumn<int>("check");
        // The empty checks run first: a 60-letter name with an empty principle reports Empty, not
        // NameTooLong.
        const int ok = int(ToolTextCheck::Ok), empty = int(ToolTextCheck::Empty),
                  too_long = int(ToolTextCheck::NameTooLong);
        QTest::newRow("both filled") << QStringLiteral("Walk") << QStringLiteral("Daily") << ok;
        QTest::newRow("empty name") << QString() << QStringLiteral("Daily") << empty;
        QTest::newRow("empty principle") << QStringLiteral("Walk") << QString() << empty;
        QTest::newRow("emptiness before length")
            << repeat(QStringLiteral("n"), 60) << QString() << empty;
        // The limit is 50 letters on screen. 50 decomposed "ä" (100 units) and 50 letters beyond
        // the BMP pass, while 51 of either kind fail.
        QTest::newRow("50 letters") << repeat(QStringLiteral("n"), 50) << QStringLiteral("p") << ok;
        QTest::newRow("51 letters")
            << repeat(QStringLiteral("n"), 51) << QStringLiteral("p") << too_long;
        QTest::newRow("50 precomposed ä")
            << repeat(QStringLiteral("\u00e4"), 50) << QStringLiteral("p") << ok;
        QTest::newRow("50 decomposed ä")
            << repeat(decomposed_a_umlaut, 50) << QStringLiteral("p") << ok;
        QTest::newRow("51 decomposed ä")
            << repeat(decomposed_a_umlaut, 51) << QStringLiteral("p") << too_long;
        QTest::newRow("50 letters beyond the BMP")
            << repeat(gothic_letter, 50) << QStringLiteral("p") << ok;
        // A single blank counts as filled; texts are not trimmed before the check.
        QTest::newRow("blanks are text") << QStringLiteral(" ") << QStringLiteral(" ") << ok;
    }
    void save_checks_in_order() {
        QFETCH(QString, name);
        QFETCH(QString, principle);
        QFETCH(int, check);
        QCOMPARE(int(check_tool_texts(name, principle)), check);
    }

    void kinds_and_icons() {
        // Kinds 0 to 5 map to icon files, and numbers outside that range give an empty name.
        QCOMPARE(tool_icon_file(0), QStringLiteral("tavat.ico"));
        QCOMPARE(tool_icon_file(3), QStringLiteral("liitto.ico"));
        QCOMPARE(tool_icon_file(5), QStringLiteral("earth.ico"));
        QVERIFY(tool_icon_file(-1).isEmpty());
        QVERIFY(tool_icon_file(6).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestControlTools)
#include "test_control_tools.moc"
