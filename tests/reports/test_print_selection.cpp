// The print selection from the plan editor's Print button, the plan report through the print
// object and the schedule report drawn on the page; jobs go to a PDF file read back here.

#include "schedule/schedule_rules.h"
#include "tests/reports/report_fixture.h"

#include <QComboBox>
#include <QLabel>

using namespace tav;
using namespace tav::test;

namespace {

// Adds a tool to keino for the target; kind is stored in kategoria and the principle in teksti.
void add_tool_of_kind(Shared& shared, qint32 target, const QString& name, int kind,
                      const QString& principle) {
    exec_sql(shared, QStringLiteral("INSERT INTO keino (numero, kategoria, nimi, teksti) VALUES "
                                    "(%1, %2, '%3', '%4')")
                         .arg(target)
                         .arg(kind)
                         .arg(name, principle));
}

} // namespace

class test_print_selection : public QObject {
    Q_OBJECT
private slots:
    void the_selection_offers_plan_and_scheduling() {
        ReportFixture f;
        valitse2 d(f.shared);
        QCOMPARE(d.windowTitle(), QStringLiteral("Orlemund Tavrelon"));
        QCOMPARE(d.Label1->text(), QStringLiteral("Choose what to print!"));
        QCOMPARE(d.Option1->text(), QStringLiteral("Plan"));
        QCOMPARE(d.Option2->text(), QStringLiteral("Scheduling"));
        QCOMPARE(d.cmd_ok->text(), QStringLiteral("OK"));
        QCOMPARE(d.cmd_peruuta->text(), QStringLiteral("Cancel"));
        // Plan is chosen when the dialog opens, and the two options exclude each other.
        QVERIFY(d.Option1->isChecked() && !d.Option2->isChecked());
        d.Option2->click();
        QVERIFY(!d.Option1->isChecked());
        // Neither button is auto-default.
        QVERIFY(!d.cmd_ok->autoDefault() && !d.cmd_peruuta->autoDefault());
    }

    void cancel_prints_nothing_and_leaves_no_file() {
        ReportFixture f;
        f.load();
        const QString pdf = f.print_to_pdf();
        f.press_print("Option1", "cmd_peruuta");
        // Cancel leaves no PDF and no report file behind and shows no message.
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(!QFile::exists(f.report_file()));
        QVERIFY(f.seams.shown.empty());
    }

    // The plan as the editor shows it, unsaved typing included; the file goes afterwards and
    // the tool list keeps its first row current.
    void plan_prints_the_shown_texts() {
        ReportFixture f;
        exec_sql(f.shared, QStringLiteral("UPDATE tavoite SET teksti = 'Stored', teksti2 = "
                                          "'Shoes' WHERE tav_numero = %1")
                               .arg(f.target));
        add_tool_of_kind(f.shared, f.target, QStringLiteral("Morning run"), 0,
                         QStringLiteral("Every day at six"));
        add_tool_of_kind(f.shared, f.target, QStringLiteral("Coach"), 3,
                         QStringLiteral("Meets me on Sundays"));
        f.load();
        f.editor->Text2->setFocus();
        // The typed text replaces Text2's stored value without being saved, and the report must
        // print the typed version.
        f.editor->Text2->selectAll();
        QTest::keyClicks(f.editor->Text2, QStringLiteral("Typed, not saved"));
        // The tool rows are moved off their first row, and after printing the position must be 0
        // again.
        f.shared.rs_tools->move_next();
        const QString pdf = f.print_to_pdf();

        f.press_print("Option1", "cmd_ok");

        QVERIFY2(f.seams.shown.empty(), qPrintable(f.seams.texts().join(u'\n')));
        // The extracted lines drop the report's empty lines, and the two spaces after "Name:" come
        // back as one.
        QCOMPARE(pdf_lines(pdf),
                 (QStringList{"The aim: Livelihood and career", "The target: Marathon",
                              "The content of the target:", "Typed, not saved",
                              "Necessary resources:", "Shoes",
                              "Control tools of the target:", "Name: Morning run",
                              "Type: Adapting your habits", "Principle: Every day at six",
                              "Name: Coach", "Type: Alliance", "Principle: Meets me on Sundays"}));
        QVERIFY(!QFile::exists(f.report_file()));
        QCOMPARE(f.shared.rs_tools->position(), 0);
    }

    // A job that fails still removes the report file, and the user is told why.
    void failed_plan_print_removes_the_file_and_says_why() {
        ReportFixture f;
        f.load();
        QFile stale(f.report_file());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("left by a run that was killed");
        stale.close();
        // The job goes to a folder that does not exist, so the print fails after the report file
        // has been written.
        const QPageLayout paper(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
        f.shared.host().ZorlPrinter->print_to_pdf_file(
            f.out.filePath(QStringLiteral("no/such/folder/report.pdf")), paper);

        f.press_print("Option1", "cmd_ok");

        QVERIFY(!QFile::exists(f.report_file()));
        // Exactly one message is shown, with the program's title, and it names the missing folder.
        QCOMPARE(f.seams.shown.size(), size_t(1));
        QCOMPARE(f.seams.shown[0].title, QStringLiteral("Orlemund Tavrelon"));
        QVERIFY2(
            f.seams.shown[0].text.startsWith(QLatin1String("The plan could not be printed.")) &&
                f.seams.shown[0].text.contains(QLatin1String("no/such/folder")),
            qPrintable(f.seams.shown[0].text));
    }

    // On a page 12000 twips wide: the chart from 800 to 10400, bars and dates at their places.
    void schedule_bars_and_dates_on_the_page() {
        ReportFixture f;
        const QDate s(2026, 1, 1);
        f.period(s, 3); // 1 year: 365 days
        f.action(QStringLiteral("Whole year"), s, 365);
        f.action(QStringLiteral("From July"), s.addDays(182), 30);
        f.action(QStringLiteral("A long name near the end of December"), s.addDays(340), 25);
        f.load();
        // view_days is cleared here and must read 365 after printing, the length of the period.
        f.shared.view_days = 0;
        // The printed axis is the period's own, whatever the editor's labels hold.
        for (QLabel* l : {f.editor->Label8, f.editor->Label9, f.editor->Label10, f.editor->Label11})
            l->setText(QStringLiteral("1 Jan 1999"));
        QStringList period_marks;
        // The expected axis labels come from the period's own dates, not from the labels
        // overwritten just above.
        for (const QDate& m : date_marks(s, 365))
            period_marks << short_date(m);
        const QString pdf = f.print_to_pdf();

        f.press_print("Option2", "cmd_ok");

        QVERIFY2(f.seams.shown.empty(), qPrintable(f.seams.texts().join(u'\n')));
        QCOMPARE(f.shared.view_days, 365);
        QVERIFY(f.shared.rs_actions->has_row());
        // After printing, the action rows are left on position 2, the third action.
        QCOMPARE(f.shared.rs_actions->position(), 2);

        const QList<PdfPage> pages = read_pdf(pdf);
        QCOMPARE(pages.size(), 1);
        const QStringList lines = pages[0].lines();
        QCOMPARE(lines.mid(0, 5),
                 (QStringList{"The aim: Livelihood and career", "The target: Marathon",
                              "Whole year", "From July", "A long name near the end of December"}));
        // The sixth line holds the axis dates joined by single spaces.
        QCOMPARE(lines[5], period_marks.join(u' '));
        // Word boxes in points (20 twips).
        auto word = [&](const QString& text) {
            for (const PdfWord& w : pages[0].words)
                if (w.text == text) return w.box;
            return QRectF();
        };
        // Positions are compared in twips against a tolerance of one point.
        QVERIFY(std::abs(word(QStringLiteral("The")).left() * 20 - 800) < 20);
        QVERIFY(std::abs(word(QStringLiteral("Whole")).left() * 20 - 800) < 20);
        // The chart is 10400 - 800 = 9600 twips for 365 days, so day 182 starts at 800 + 182 *
        // 9600 / 365 = 800 + 4787.
        QVERIFY(std::abs(word(QStringLiteral("From")).left() * 20 - (800 + 4787)) < 20);
        // The long name ends 75 twips before the chart's end.
        QVERIFY2(std::abs(word(QStringLiteral("December")).right() * 20 - (10400 - 75)) < 30,
                 qPrintable(QString::number(word(QStringLiteral("December")).right() * 20)));
        // The axis: the first date starts at 800, the middle two are centred on 4000 and
        // 7200, the last ends at 10400.
        const QList<PdfWord>& w = pages[0].words;
        QList<PdfWord> axis;
        for (const PdfWord& x : w)
            if (std::abs(x.box.top() - w.last().box.top()) < 1) axis << x;
        // The last line holds four dates of three words each, so date i is axis[3i] to axis[3i+2].
        QCOMPARE(axis.size(), 12);
        auto span = [&](int i) {
            return std::pair(axis[3 * i].box.left() * 20, axis[3 * i + 2].box.right() * 20);
        };
        QVERIFY(std::abs(span(0).first - 800) < 20);
        QVERIFY(std::abs((span(1).first + span(1).second) / 2 - 4000) < 30);
        QVERIFY(std::abs((span(2).first + span(2).second) / 2 - 7200) < 30);
        QVERIFY(std::abs(span(3).second - 10400) < 20);

        // The bars, measured on the rendered page (one dot is 10 twips).
        const QList<PageBar> bars = pdf_bars(pdf);
        QCOMPARE(bars.size(), 3);
        // Bar lengths follow the same scale: 30 days give 789 twips and 25 days give 658, while
        // day 340 starts 8942 twips in.
        const double expected[][2] = {
            {800, 10400}, {800 + 4787, 800 + 4787 + 789}, {800 + 8942, 800 + 8942 + 658}};
        for (int i = 0; i < 3; ++i) {
            // One rendered dot is 10 twips, so each bar edge may be off by one dot.
            QVERIFY2(std::abs(bars[i].left - expected[i][0]) <= 10 &&
                         std::abs(bars[i].right - expected[i][1]) <= 10,
                     qPrintable(QStringLiteral("bar %1 from %2 to %3")
                                    .arg(i)
                                    .arg(bars[i].left)
                                    .arg(bars[i].right)));
            // Each bar is 200 twips high, within one dot.
            QVERIFY(std::abs(bars[i].bottom - bars[i].top - 200) <= 10);
        }
        // Each bar lies below its name.
        QVERIFY(bars[0].top > word(QStringLiteral("Whole")).bottom() * 20);
        QVERIFY(bars[1].top > word(QStringLiteral("From")).bottom() * 20);
    }

    void schedule_without_actions_prints_the_heading_only() {
        ReportFixture f;
        f.period(QDate(2026, 1, 1), 0);
        f.load();
        const QString pdf = f.print_to_pdf();
        f.press_print("Option2", "cmd_ok");
        QVERIFY(f.seams.shown.empty());
        QCOMPARE(pdf_lines(pdf),
                 (QStringList{"The aim: Livelihood and career", "The target: Marathon"}));
        // A period with no actions prints only the aim and target lines, and no bar is drawn.
        QVERIFY(pdf_bars(pdf).isEmpty());
    }

    // Every action is printed: those that do not fit the first page go on further pages.
    void long_schedule_goes_on_further_pages() {
        ReportFixture f;
        const QDate s(2026, 1, 1);
        f.period(s, 3);
        // There are 60 actions, too many for one page on the fixture's paper.
        for (int i = 0; i < 60; ++i)
            f.action(QStringLiteral("Step%1").arg(i), s.addDays(i * 5), 60);
        f.load();
        const QString pdf = f.print_to_pdf();
        f.press_print("Option2", "cmd_ok");
        QVERIFY(f.seams.shown.empty());
        const QList<PdfPage> pages = read_pdf(pdf);
        QVERIFY(pages.size() >= 2);
        QStringList names;
        for (const QString& l : pdf_lines(pdf))
            if (l.startsWith(QLatin1String("Step"))) names << l;
        // Every action name is printed once across the pages, the last one too, and there is one
        // bar for each.
        QCOMPARE(names.size(), 60);
        QCOMPARE(names.last(), QStringLiteral("Step59"));
        QCOMPARE(pdf_bars(pdf).size(), 60);
    }
};

SCHEDULE_TEST_MAIN(test_print_selection)
#include "test_print_selection.moc"
