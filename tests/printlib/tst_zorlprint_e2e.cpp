// zorlprint through a real cupsd and its cups-pdf queues, read back from the PDF the queue
// writes. Needs the session that scripts/cups-session.sh starts; without one the test is
// reported as skipped.

#include "pdf_words.h"
#include "print_fixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <QtTest>

namespace {

// main returns this code, without running any test, when no print session is announced in the
// environment.
constexpr int skip_code = 77;

QString zorlprint() {
    return QStringLiteral(ZORLPRINT_EXE);
}

// Counts the non-empty lines that lpstat prints for the queue's completed jobs, one per job. If
// lpstat fails, the output is empty and the count is 0.
int completed_jobs(const QString& queue) {
    QString out;
    run(QStringLiteral("lpstat"),
        {QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o"), queue}, &out);
    return int(out.split(u'\n', Qt::SkipEmptyParts).size());
}

} // namespace

class tst_zorlprint_e2e : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Set from ZORLPRINT_PDF_DIR in initTestCase. wait_for_pdf looks here for the files the queues
    // write.
    QDir pdf_dir_;
    QStringList written_; // PDFs the queue wrote for this test, removed after each test

    // A job title no other job has, so that its PDF can be told apart.
    static QString unique_stem(const QString& what) {
        // Id128 gives 32 hex digits with no braces or dashes. Keeping 12 of them gives titles such
        // as "report_3f2a9c0d1e4b", with the file name part first.
        return what + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128).left(12);
    }

    // The PDF cups-pdf wrote for the job titled after `stem`, once the queue has finished it.
    QString wait_for_pdf(const QString& stem, const QString& queue) {
        // Polls every 100 ms for up to 90 seconds and returns an empty string on timeout, which
        // each caller turns into a failed check.
        const QDeadlineTimer deadline(90000);
        while (!deadline.hasExpired()) {
            QString pending;
            run(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue}, &pending);
            // The pattern matches the stem anywhere in a PDF's file name, and the first match is
            // the one taken.
            const QStringList found = pdf_dir_.entryList(
                {QLatin1Char('*') + stem + QStringLiteral("*.pdf")}, QDir::Files);
            // A matching file alone is not taken as done: the queue must also list no pending jobs
            // at the same time.
            if (pending.trimmed().isEmpty() && !found.isEmpty()) {
                // The path is recorded before it is returned, so cleanup removes it even if a
                // later check in the test fails.
                written_ << pdf_dir_.filePath(found.first());
                return written_.last();
            }
            QThread::msleep(100);
        }
        return {};
    }

private slots:
    void initTestCase() {
        pdf_dir_ = QDir(qEnvironmentVariable("ZORLPRINT_PDF_DIR"));
        QVERIFY2(!pdf_dir_.path().isEmpty(), "the print session must export ZORLPRINT_PDF_DIR");
        QString out;
        // lpstat -p lists the configured printers. All four queues used by the tests must be
        // present before any test runs.
        QCOMPARE(run(QStringLiteral("lpstat"), {QStringLiteral("-p")}, &out), 0);
        QVERIFY2(out.contains(QLatin1String("printer PDF")) &&
                     out.contains(QLatin1String("printer Office_Laser")),
                 qPrintable(out));
        QVERIFY2(out.contains(QLatin1String("printer Letter_PDF")) &&
                     out.contains(QLatin1String("printer A4_PDF")),
                 qPrintable(out));
    }

    // Runs after every test function and after every data row, so each test's PDFs are removed
    // before the next one starts.
    void cleanup() {
        for (const QString& pdf : std::as_const(written_))
            QFile::remove(pdf);
        written_.clear();
    }

    // A multi-page text of non-ASCII characters on a queue named in other case with blanks;
    // every line comes back from the PDF.
    void prints_every_line_on_the_queue_named_loosely() {
        const QString stem = unique_stem(QStringLiteral("report"));
        const QString path = dir_.filePath(stem + QStringLiteral(".txt"));
        QStringList lines;
        // 150 numbered lines of accented letters, a dash and the euro sign. They are enough to
        // fill several pages, and each line's text is unique.
        for (int i = 1; i <= 150; ++i)
            lines << QStringLiteral("%1. Äiti öljyä Åland — € %2 office").arg(i).arg(i * 3);
        // Lines end in CR LF, including the last, yet the read-back must equal `lines` exactly: no
        // stray CR and no empty final line.
        QVERIFY(write_file(path, lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n"));

        // Counted before printing, so that exactly one more completed job can be asserted
        // afterwards.
        const int jobs_before = completed_jobs(QStringLiteral("Office_Laser"));
        QString out, err;
        QCOMPARE(run(zorlprint(),
                     {QStringLiteral("--printer"), QStringLiteral("  office_LASER "), path}, &out,
                     &err),
                 0);
        const QString pdf = wait_for_pdf(stem, QStringLiteral("Office_Laser"));
        QVERIFY2(!pdf.isEmpty(), "the queue wrote no PDF");
        QCOMPARE(completed_jobs(QStringLiteral("Office_Laser")), jobs_before + 1);

        QString error;
        const auto pages = read_pdf(pdf, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(pages.size() >= 3);
        QStringList read_back;
        for (const PdfPage& page : pages)
            read_back << page.lines();
        QCOMPARE(read_back, lines);
        // The first word starts at the default one-inch left margin, 72 points.
        QVERIFY(std::abs(pages.first().words.first().box.left() - 72.0) < 0.5);
    }

    void options_reach_the_paper() {
        const QString stem = unique_stem(QStringLiteral("options"));
        const QString path = dir_.filePath(stem + QStringLiteral(".txt"));
        QVERIFY(write_file(path, "In a fixed-width face\n"));
        QString out, err;
        // The margins are given in twips in the order left, top, right, bottom. Here left is 720
        // twips (36 points) and top is 2160 twips (108 points), which the position check below
        // expects.
        QCOMPARE(run(zorlprint(),
                     {QStringLiteral("--font"), QStringLiteral("Liberation Mono"),
                      QStringLiteral("--size"), QStringLiteral("14"), QStringLiteral("--margins"),
                      QStringLiteral("720,2160,720,720"), path},
                     &out, &err),
                 0);
        // No --printer is given, so the job goes to the default queue, named PDF.
        const QString pdf = wait_for_pdf(stem, QStringLiteral("PDF"));
        QVERIFY2(!pdf.isEmpty(), "the default queue wrote no PDF");
        const auto pages = read_pdf(pdf);
        QCOMPARE(pages.size(), 1);
        const QRectF first = pages.first().words.first().box;
        // The top must fall just below 108 points, because the word box begins at the glyphs'
        // ascent and not at the line's top.
        QVERIFY2(
            std::abs(first.left() - 36.0) < 0.5 && first.top() > 107.5 && first.top() < 110.0,
            qPrintable(QStringLiteral("first word at %1, %2").arg(first.left()).arg(first.top())));
        // Liberation Mono advances 0.6 em per character: "In" at 14 points is 16.8 points wide.
        QVERIFY2(std::abs(first.width() - 16.8) < 0.3,
                 qPrintable(QStringLiteral("\"In\" is %1 points wide").arg(first.width())));
        // The embedded font names in the PDF are printed when the check fails.
        QVERIFY2(pdf_has_font(pdf, QStringLiteral("LiberationMono")), qPrintable(pdf_fonts(pdf)));
    }

    // Faces with ligatures would turn "ffi" into one glyph that the queue's PDF no longer
    // reads back as text.
    void ligature_letters_read_back_as_typed() {
        const QString stem = unique_stem(QStringLiteral("ligatures"));
        const QString path = dir_.filePath(stem + QStringLiteral(".txt"));
        const QString text = QStringLiteral("office ffi fl official affluent");
        QVERIFY(write_file(path, text.toUtf8()));
        QString out, err;
        QCOMPARE(run(zorlprint(), {QStringLiteral("--font"), QStringLiteral("DejaVu Serif"), path},
                     &out, &err),
                 0);
        const QString pdf = wait_for_pdf(stem, QStringLiteral("PDF"));
        QVERIFY2(!pdf.isEmpty(), "the default queue wrote no PDF");
        // The whole text must come back as one line equal to the input, so that each "ffi" and
        // "fl" reads back as separate letters.
        QCOMPARE(read_pdf(pdf).first().lines(), QStringList{text});
    }

    // A queue may turn the page itself or print the text across an upright sheet.
    void landscape_prints_across_the_paper() {
        const QString stem = unique_stem(QStringLiteral("landscape"));
        const QString path = dir_.filePath(stem + QStringLiteral(".txt"));
        QVERIFY(write_file(path, "Across\n"));
        QString out, err;
        QCOMPARE(run(zorlprint(), {QStringLiteral("--landscape"), path}, &out, &err), 0);
        const QString pdf = wait_for_pdf(stem, QStringLiteral("PDF"));
        QVERIFY2(!pdf.isEmpty(), "the default queue wrote no PDF");
        const auto pages = read_pdf(pdf);
        QCOMPARE(pages.size(), 1);
        const PdfPage& page = pages.first();
        const QRectF word = page.words.first().box;
        // Either the sheet is wider than tall with a word box wider than tall, or the sheet is
        // upright with a word box taller than wide, which means the text runs sideways. Anything
        // else fails.
        const bool page_turned =
            page.size.width() > page.size.height() && word.width() > word.height();
        const bool text_turned =
            page.size.width() < page.size.height() && word.height() > word.width();
        QVERIFY2(page_turned || text_turned, qPrintable(QStringLiteral("page %1 x %2, word %3 x %4")
                                                            .arg(page.size.width())
                                                            .arg(page.size.height())
                                                            .arg(word.width())
                                                            .arg(word.height())));
    }

    // The page is the queue's own default paper, which its PPD gives (the session sets no
    // media on any queue): text stays within one-inch margins on a Letter queue as on an A4 one.
    void paper_is_the_queues_default_data() {
        // The `paper` sizes below are in points: Letter is 612 x 792 and A4 is 595 x 842, rounded,
        // which the 1-point tolerance absorbs.
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QSizeF>("paper"); // points
        QTest::newRow("Letter queue") << QStringLiteral("Letter_PDF") << QSizeF(612, 792);
        QTest::newRow("A4 queue") << QStringLiteral("A4_PDF") << QSizeF(595, 842);
        // The default queue is expected to use A4, the size the options and failure rows rely on.
        QTest::newRow("default queue, cups-pdf's own PPD")
            << QStringLiteral("PDF") << QSizeF(595, 842);
    }
    void paper_is_the_queues_default() {
        QFETCH(QString, queue);
        QFETCH(QSizeF, paper);
        const QString stem = unique_stem(QStringLiteral("paper"));
        const QString path = dir_.filePath(stem + QStringLiteral(".txt"));
        QStringList lines;
        // 120 lines overflow one page on either paper. The file has no final line break.
        for (int i = 1; i <= 120; ++i)
            lines << QStringLiteral("Line %1 on the queue's paper").arg(i);
        QVERIFY(write_file(path, lines.join(u'\n').toUtf8()));
        QString out, err;
        QCOMPARE(run(zorlprint(), {QStringLiteral("--printer"), queue, path}, &out, &err), 0);
        const QString pdf = wait_for_pdf(stem, queue);
        QVERIFY2(!pdf.isEmpty(), "the queue wrote no PDF");

        QString info;
        // pdfinfo reports the first page's size on a line such as "Page size: 595.276 x 841.89 pts
        // (A4)". The two numbers are captured and each must be within 1 point of `paper`.
        run(QStringLiteral("pdfinfo"), {pdf}, &info);
        const QRegularExpression size_row(
            QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"));
        const auto m = size_row.match(info);
        QVERIFY2(m.hasMatch(), qPrintable(info));
        QVERIFY2(std::abs(m.captured(1).toDouble() - paper.width()) < 1 &&
                     std::abs(m.captured(2).toDouble() - paper.height()) < 1,
                 qPrintable(info));

        const auto pages = read_pdf(pdf);
        QVERIFY(pages.size() >= 2);
        const PdfPage& first = pages.first();
        QVERIFY(std::abs(first.words.first().box.left() - 72.0) < 0.5);
        // The word box begins at the glyphs' ascent, a little below the line's top.
        QVERIFY2(first.words.first().box.top() > 71.5 && first.words.first().box.top() < 75.0,
                 qPrintable(QString::number(first.words.first().box.top())));
        // The lowest word bottom on the first page must lie within the last 30 points above the
        // one-inch bottom margin. On A4 that is between 740 and 770.5, which shows that the page
        // was filled down to the margin and not broken early.
        double lowest = 0;
        for (const PdfWord& w : first.words)
            lowest = std::max(lowest, w.box.bottom());
        QVERIFY2(lowest <= paper.height() - 72.0 + 0.5 && lowest > paper.height() - 72.0 - 30,
                 qPrintable(QStringLiteral("text ends at %1 on a page %2 high")
                                .arg(lowest)
                                .arg(paper.height())));
        QStringList read_back;
        for (const PdfPage& page : pages)
            read_back << page.lines();
        // Every line comes back once, in order, across all pages.
        QCOMPARE(read_back, lines);
    }

    // A tab moves to the next half-inch stop and keeps the line whole, so a tabbed table keeps
    // its columns.
    void tabs_keep_columns() {
        const QString stem = unique_stem(QStringLiteral("tabs"));
        const QString path = dir_.filePath(stem + QStringLiteral(".txt"));
        QVERIFY(write_file(path, "Name\tQty\tPrice\n"
                                 "Fig\t12\t3.50\n"
                                 "Pears of the orchard\t7\t12.00\n"));
        QString out, err;
        QCOMPARE(run(zorlprint(),
                     {QStringLiteral("--font"), QStringLiteral("Liberation Mono"),
                      QStringLiteral("--size"), QStringLiteral("12"), path},
                     &out, &err),
                 0);
        const QString pdf = wait_for_pdf(stem, QStringLiteral("PDF"));
        QVERIFY2(!pdf.isEmpty(), "the default queue wrote no PDF");
        const auto pages = read_pdf(pdf);
        QCOMPARE(pages.size(), 1);
        // In this comparison, cells separated by tabs read back as words joined by single spaces,
        // whatever the width of the gap.
        QCOMPARE(pages.first().lines(),
                 (QStringList{QStringLiteral("Name Qty Price"), QStringLiteral("Fig 12 3.50"),
                              QStringLiteral("Pears of the orchard 7 12.00")}));
        // Columns start on half-inch stops measured from the left margin (one inch).
        const auto x_of = [&](const QString& word) {
            for (const PdfWord& w : pages.first().words)
                if (w.text == word) return w.box.left();
            return -1.0;
        };
        // Liberation Mono at 12 points is 7.2 points a character: "Name" is 28.8 wide and ends
        // before the 108-point stop, and "Qty" (21.6) ends at 129.6, so "Price" goes to 144.
        QVERIFY2(std::abs(x_of(QStringLiteral("Qty")) - (72 + 36)) < 0.5, qPrintable(pdf));
        // "Fig" is 21.6 points wide, so "12" takes the first stop at 108, under "Qty".
        QVERIFY(std::abs(x_of(QStringLiteral("12")) - (72 + 36)) < 0.5);
        QVERIFY(std::abs(x_of(QStringLiteral("Price")) - (72 + 72)) < 0.5);
        // 20 characters of 7.2 points pass the 2-inch stop: the next stop is 2.5 inches.
        QVERIFY(std::abs(x_of(QStringLiteral("7")) - (72 + 180)) < 0.5);
        QString layout;
        // -layout keeps horizontal positions as runs of spaces, and "-" sends the text to standard
        // output.
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")},
            &layout);
        const QStringList rows = layout.split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(rows.size() >= 3, qPrintable(layout));
        // Each row stays one line, its cells in order.
        const QRegularExpression row3(
            QStringLiteral("^\\s*Pears of the orchard\\s+7\\s+12\\.00\\s*$"));
        QVERIFY2(row3.match(rows[2]).hasMatch(), qPrintable(layout));
        // "Price" and "3.50" both start at 144 points, so in the layout text they must start in
        // the same character column, give or take one.
        QVERIFY2(std::abs(rows[0].indexOf(QLatin1String("Price")) -
                          rows[1].indexOf(QLatin1String("3.50"))) <= 1,
                 qPrintable(layout));
    }

    void failures_are_reported_data() {
        // "@name" arguments are placeholders that the test replaces with the path of name.txt in
        // the temporary folder.
        QTest::addColumn<QStringList>("args");
        // In these rows, argument errors (an unknown font, bad margins, no file) expect exit code
        // 2, and failures found while printing expect 1.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown printer")
            << QStringList{QStringLiteral("--printer"), QStringLiteral("No_Such_Queue"),
                           QStringLiteral("@text")}
            << 1 << QStringLiteral("no printer named \"No_Such_Queue\"");
        QTest::newRow("missing file")
            << QStringList{QStringLiteral("@missing")} << 1 << QStringLiteral("no such file");
        QTest::newRow("blank file")
            << QStringList{QStringLiteral("@blank")} << 1 << QStringLiteral("the file is blank");
        QTest::newRow("unknown font")
            << QStringList{QStringLiteral("--font"), QStringLiteral("No Such Face"),
                           QStringLiteral("@text")}
            << 2 << QStringLiteral("not available for printing");
        QTest::newRow("bad margins")
            << QStringList{QStringLiteral("--margins"), QStringLiteral("1,2,3"),
                           QStringLiteral("@text")}
            << 2 << QStringLiteral("--margins needs four");
        QTest::newRow("no file") << QStringList{} << 2 << QStringLiteral("exactly one FILE");
        QTest::newRow("font too large for the page")
            << QStringList{QStringLiteral("--size"), QStringLiteral("5000"),
                           QStringLiteral("@text")}
            << 1 << QStringLiteral("No line fits on the page");
        QTest::newRow("margins leave less than a line")
            << QStringList{QStringLiteral("--margins"), QStringLiteral("1440,8000,1440,8700"),
                           QStringLiteral("@text")}
            << 1 << QStringLiteral("No line fits on the page");
    }
    void failures_are_reported() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        write_file(dir_.filePath(QStringLiteral("text.txt")), "text\n");
        // Only blanks and line breaks, which zorlprint reports as a blank file.
        write_file(dir_.filePath(QStringLiteral("blank.txt")), " \n\n ");
        for (QString& a : args)
            if (a.startsWith(u'@')) a = dir_.filePath(a.mid(1) + QStringLiteral(".txt"));
        QString out, err;
        QCOMPARE(run(zorlprint(), args, &out, &err), code);
        // The message must carry the "zorlprint: " prefix as well as the expected text.
        QVERIFY2(err.contains(QLatin1String("zorlprint: ")) && err.contains(message),
                 qPrintable(err));
    }
};

int main(int argc, char* argv[]) {
    // Checked before any application object exists, so that without a session the process ends
    // with the skip code and runs no tests.
    if (qEnvironmentVariableIsEmpty("ZORLPRINT_CUPS_SESSION")) {
        fputs("SKIP: no CUPS print session was started (scripts/cups-session.sh)\n", stdout);
        return skip_code;
    }
    QGuiApplication app(argc, argv);
    tst_zorlprint_e2e test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zorlprint_e2e.moc"
