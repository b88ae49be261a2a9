// Both reports through a real cupsd and its cups-pdf queue, read back from the PDF the queue
// writes. Needs the session that scripts/cups-session.sh starts; without one the test is
// reported as skipped. Other jobs may run on the same queues: a report's PDF is the one that
// holds this test's own target name.

#include "tests/reports/report_fixture.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QThread>
#include <QUuid>

using namespace tav;
using namespace tav::test;

namespace {

// Each test gives the fixture's target a unique name, switches the printer back from file output
// to printing, and presses OK in the print selection. It then polls the queue's PDF folder until a
// file holding that name appears, and compares its text, or its bars and page width, with what the
// report should print. The refusing-queue test instead creates and rejects a queue of its own,
// checks the message shown, and deletes the queue through a scope guard. written_ links
// wait_for_pdf and cleanup: each PDF found is recorded so it is not claimed twice and is deleted
// after each test function.
constexpr int skip_code = 77;

} // namespace

class test_reports_e2e : public QObject {
    Q_OBJECT

    QDir pdf_dir_;
    // Paths already returned by wait_for_pdf in the current test function; cleanup removes these
    // files and empties the list.
    QStringList written_;

    // The PDF, written since `since`, with `pattern` in its name and `marker` in its text.
    QString wait_for_pdf(const QString& pattern, const QString& marker, const QDateTime& since) {
        // Polls for up to two minutes, rescanning the folder every 200 ms.
        const QDeadlineTimer deadline(120000);
        while (!deadline.hasExpired()) {
            for (const QFileInfo& fi : pdf_dir_.entryInfoList(
                     {QLatin1Char('*') + pattern + QStringLiteral("*.pdf")}, QDir::Files)) {
                // Older files belong to earlier jobs, and claimed ones are skipped so a second
                // wait in one test cannot return the same PDF.
                if (fi.lastModified() < since || written_.contains(fi.filePath())) continue;
                QString error;
                const auto pages = read_pdf(fi.filePath(), &error);
                // A file that cannot be read yet is retried on the next pass rather than rejected.
                if (!error.isEmpty()) continue; // still being written
                for (const PdfPage& p : pages)
                    if (p.lines().join(u'\n').contains(marker)) {
                        written_ << fi.filePath();
                        return fi.filePath();
                    }
            }
            QThread::msleep(200);
        }
        // An empty path means the deadline passed; callers check isEmpty.
        return {};
    }

    static QString unique_name(const QString& what) {
        // Appends the first 10 of the UUID's 32 hex digits, so this run's PDFs can be told apart
        // from other jobs on the shared queues.
        return what + QUuid::createUuid().toString(QUuid::Id128).left(10);
    }

private slots:
    void initTestCase() {
        pdf_dir_ = QDir(qEnvironmentVariable("ZORLPRINT_PDF_DIR"));
        QVERIFY2(!pdf_dir_.path().isEmpty(), "the print session must export ZORLPRINT_PDF_DIR");
    }
    void cleanup() {
        for (const QString& pdf : std::as_const(written_))
            QFile::remove(pdf);
        written_.clear();
    }

    void plan_lines_come_back_from_the_queue() {
        ReportFixture f;
        const QString name = unique_name(QStringLiteral("Plan"));
        exec_sql(f.shared, QStringLiteral("UPDATE tavoite SET nimi = '%1', teksti = 'Run "
                                          "forty kilometres — öljyä', teksti2 = 'Shoes' "
                                          "WHERE tav_numero = %2")
                               .arg(name)
                               .arg(f.target));
        add_tool(f.shared, f.target, QStringLiteral("Coach"));
        add_tool(f.shared, f.target, QStringLiteral("Club"));
        f.load();
        // Sends jobs to the selected printer rather than a PDF file, so the job reaches the
        // cups-pdf queue.
        f.shared.host().ZorlPrinter->print_to_printer();
        // Set two seconds back so a PDF whose modification time reads slightly earlier than this
        // clock still counts.
        const QDateTime since = QDateTime::currentDateTime().addSecs(-2);

        f.press_print("Option1", "cmd_ok");

        QVERIFY2(f.seams.shown.empty(), qPrintable(f.seams.texts().join(u'\n')));
        QVERIFY(!QFile::exists(f.report_file()));
        // The plan's PDF is found by "tulostus" in its file name and the unique target name in its
        // text.
        const QString pdf = wait_for_pdf(QStringLiteral("tulostus"), name, since);
        QVERIFY2(!pdf.isEmpty(), "the queue wrote no PDF of the plan");
        QCOMPARE(pdf_lines(pdf),
                 (QStringList{"The aim: Livelihood and career", "The target: " + name,
                              "The content of the target:", "Run forty kilometres — öljyä",
                              "Necessary resources:", "Shoes",
                              "Control tools of the target:", "Name: Coach", "Type: Beliefs",
                              "Principle: why", "Name: Club", "Type: Beliefs", "Principle: why"}));
    }

    // On the queue's paper: the chart runs from 800 to the paper's width less 1600, measured
    // from the printable area's left edge.
    void schedule_bars_stand_where_the_page_width_puts_them() {
        ReportFixture f;
        const QString name = unique_name(QStringLiteral("Sched"));
        exec_sql(f.shared, QStringLiteral("UPDATE tavoite SET nimi = '%1' WHERE tav_numero = %2")
                               .arg(name)
                               .arg(f.target));
        const QDate s(2026, 1, 1);
        f.period(s, 3);
        f.action(QStringLiteral("Whole"), s, 365);
        f.action(QStringLiteral("Middle"), s.addDays(100), 30);
        f.load();
        ZorlPrinting& printer = *f.shared.host().ZorlPrinter;
        printer.print_to_printer();
        const auto page = printer.current_page();
        QVERIFY2(page.ok(), qPrintable(page.status.message));
        // Twips are 1/20 point, which is why the PDF's width in points is multiplied by 20 when
        // compared.
        const int width = int(std::lround(page.value.paper_twips().width()));
        const double offset = page.value.printable_twips().left();
        // The chart starts 800 twips in and is 2400 narrower than the paper, so it ends at width −
        // 1600; on paper 11906 twips wide it runs from 800 to 10306.
        const int chart = width - 2400;
        const QDateTime since = QDateTime::currentDateTime().addSecs(-2);

        f.press_print("Option2", "cmd_ok");

        QVERIFY2(f.seams.shown.empty(), qPrintable(f.seams.texts().join(u'\n')));
        const QString pdf = wait_for_pdf(name, name, since);
        QVERIFY2(!pdf.isEmpty(), "the queue wrote no PDF of the schedule");
        const QList<PdfPage> pages = read_pdf(pdf);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(int(std::lround(pages[0].size.width() * 20)), width);
        QCOMPARE(pages[0].lines().mid(0, 4),
                 (QStringList{"The aim: Livelihood and career", "The target: " + name, "Whole",
                              "Middle"}));
        const QList<PageBar> bars = pdf_bars(pdf);
        QCOMPARE(bars.size(), 2);
        // Middle starts 100 days into a 365-day axis: with chart = 9506, round(950600 / 365) =
        // 2604, plus 800 gives 3404, and its 30 days add round(285180 / 365) = 781.
        const double middle_left = std::round(chart * 100.0 / 365) + 800;
        const double expected[][2] = {
            {offset + 800, offset + 800 + chart},
            {offset + middle_left, offset + middle_left + std::round(chart * 30.0 / 365)}};
        // Bar edges may differ from the computed ones by up to 15 twips (0.75 pt).
        for (int i = 0; i < 2; ++i)
            QVERIFY2(std::abs(bars[i].left - expected[i][0]) <= 15 &&
                         std::abs(bars[i].right - expected[i][1]) <= 15,
                     qPrintable(QStringLiteral("bar %1 from %2 to %3, expected %4 to %5")
                                    .arg(i)
                                    .arg(bars[i].left)
                                    .arg(bars[i].right)
                                    .arg(expected[i][0])
                                    .arg(expected[i][1])));
        // The last axis date ends at the chart's end.
        const PdfWord last = pages[0].words.last();
        // The page's last word is the last axis date; its right edge must lie within 20 twips of
        // the chart's end.
        QVERIFY2(std::abs(last.box.right() * 20 - (offset + width - 1600)) < 20,
                 qPrintable(QString::number(last.box.right() * 20)));
    }

    // A queue of this test's own that rejects jobs: each report tells the user CUPS's reason.
    void refused_jobs_say_why_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("what");
        QTest::newRow("plan") << QStringLiteral("Option1") << QStringLiteral("The plan");
        QTest::newRow("schedule") << QStringLiteral("Option2") << QStringLiteral("The schedule");
    }
    void refused_jobs_say_why() {
        QFETCH(QString, option);
        QFETCH(QString, what);
        const QString queue = unique_name(QStringLiteral("Reports_refusing_"));
        // True only if the tool finishes within 30 seconds with exit code 0.
        auto admin = [](const QString& tool, const QStringList& args) {
            QProcess p;
            p.start(tool, args);
            return p.waitForFinished(30000) && p.exitCode() == 0;
        };
        // -E enables the new queue, -v gives it the cups-pdf backend and -m its PPD model.
        QVERIFY(admin(QStringLiteral("lpadmin"),
                      {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                       QStringLiteral("cups-pdf:/"), QStringLiteral("-m"),
                       QStringLiteral("lsb/usr/cups-pdf/CUPS-PDF_opt.ppd")}));
        // Deletes the queue when the test returns, including on a failed check.
        const auto remove_queue = qScopeGuard([&] {
            admin(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue});
        });
        // The queue now rejects new jobs, so submitting the report fails with CUPS's reason.
        QVERIFY(admin(QStringLiteral("cupsreject"), {queue}));

        ReportFixture f;
        const QDate s(2026, 1, 1);
        f.period(s, 3);
        f.action(QStringLiteral("Run"), s, 30);
        f.load();
        f.shared.host().ZorlPrinter->print_to_printer();
        // Declared after the fixture, the restore guard runs before the fixture is destroyed and
        // before the queue is deleted.
        QVERIFY(f.shared.host().ZorlPrint1->SelPrinter(queue).ok());
        const auto restore =
            qScopeGuard([&] { f.shared.host().ZorlPrint1->SelPrinter(QStringLiteral("PDF")); });

        f.press_print(option.toLatin1().constData(), "cmd_ok");

        QCOMPARE(f.seams.shown.size(), size_t(1));
        const QString text = f.seams.shown[0].text;
        QVERIFY2(text.startsWith(what + QStringLiteral(" could not be printed.")) &&
                     text.contains(QLatin1String("not accepting jobs")),
                 qPrintable(text));
        QVERIFY(!QFile::exists(f.report_file()));
    }
};

int main(int argc, char* argv[]) {
    // Exit code 77 is the one the test runner takes as a skip.
    if (qEnvironmentVariableIsEmpty("ZORLPRINT_CUPS_SESSION")) {
        fputs("SKIP: no CUPS print session was started (scripts/cups-session.sh)\n", stdout);
        return skip_code;
    }
    // Fixes the locale before QApplication starts, so texts such as "not accepting jobs" and the
    // non-ASCII target text are compared in one known locale.
    qputenv("LC_ALL", "C.UTF-8");
    QApplication app(argc, argv);
    test_reports_e2e test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_reports_e2e.moc"
