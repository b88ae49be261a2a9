// The printed pages depend on the font, margins, paper and orientation only: whatever the
// screen's resolution, font DPI or device pixel ratio, zorlprint breaks lines and pages at the
// same places and puts tab stops every half inch on the paper.

#include "pdf_words.h"
#include "print_fixture.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The checks below take the left margin to be one inch, so the first tab stop is expected at inch
// + 36 points and the second at inch + 72.
constexpr double inch = 72.0; // points

// A text that fills a few pages: tabbed rows, a paragraph that wraps, short lines.
QByteArray sample() {
    // The header row must stay first: the tab checks look up "Qty" and "Price" on the first page,
    // and "12.00" in the third row, which has a cell longer than one tab stop.
    QByteArray text = "Item\tQty\tPrice\nFig\t12\t3.50\nPears of the orchard\t7\t12.00\n";
    // Forty phrases joined by single spaces make one line with no break that has to wrap over
    // several printed lines; the "\n" after the loop ends it.
    for (int i = 1; i <= 40; ++i)
        text += "Wrapped words of paragraph number " + QByteArray::number(i) + " ";
    text += "\n";
    // 160 short tabbed rows push the text over several pages, and initTestCase needs at least
    // three pages for the page-break comparison to mean something.
    for (int i = 1; i <= 160; ++i)
        text += "Line\t" + QByteArray::number(i) + "\tof the sample\n";
    return text;
}

// Every word with its place, rounded to a hundredth of a point, page by page.
QStringList placed_words(const QList<PdfPage>& pages) {
    // Each entry holds the 1-based page, the word and its left and top edges with two decimals. A
    // word moved to another page, or moved far enough to change the rounded figure (72.004 and
    // 72.006 print as 72.00 and 72.01), makes two lists differ.
    QStringList out;
    for (qsizetype p = 0; p < pages.size(); ++p)
        for (const PdfWord& w : pages[p].words)
            out << QStringLiteral("%1: %2 at %3, %4")
                       .arg(p + 1)
                       .arg(w.text)
                       .arg(w.box.left(), 0, 'f', 2)
                       .arg(w.box.top(), 0, 'f', 2);
    return out;
}

} // namespace

// The sample is printed once with no extra settings as the reference, then once for each data row,
// and each run's pages, lines and word positions are compared with that reference.
class tst_zorlprint_dpi : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString text_;
    // initTestCase fills this once, and every data row is compared against it.
    QList<PdfPage> reference_; // on a screen of 96 dpi
    // Writes a JSON description of one 1600 x 1000 offscreen screen with the given logical DPI and
    // pixel ratio, named after `name` so that each row keeps its own file. It returns
    // "offscreen:configfile=<path>", which a row puts into QT_QPA_PLATFORM.
    QString screen_config(const QString& name, int dpi, double dpr) {
        const QString path = dir_.filePath(name + QStringLiteral(".json"));
        write_file(path, QStringLiteral("{\"screens\":[{\"name\":\"s\",\"x\":0,\"y\":0,\"width\":"
                                        "1600,\"height\":1000,\"logicalDpi\":%1,"
                                        "\"logicalBaseDpi\":96,\"dpr\":%2}]}")
                             .arg(dpi)
                             .arg(dpr)
                             .toUtf8());
        return QStringLiteral("offscreen:configfile=") + path;
    }

    // Runs zorlprint as a child process with the system environment plus `settings`, then reads
    // the PDF back. A failed run is only warned about, so it shows up as a page or word mismatch
    // in the caller.
    QList<PdfPage> print_with(const QStringList& settings, const QString& name) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // No print service: the paper is the system's, fixed here.
        env.insert(QStringLiteral("CUPS_SERVER"), QStringLiteral("/nonexistent/no-cupsd.sock"));
        env.insert(QStringLiteral("PAPERSIZE"), QStringLiteral("a4"));
        // The offscreen platform is the default. The row settings are inserted after it, so a
        // row's own QT_QPA_PLATFORM replaces it.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const QString& s : settings)
            env.insert(s.section(u'=', 0, 0), s.section(u'=', 1));
        // Every row after the reference writes to the same "other.pdf", overwriting the previous
        // row's output.
        const QString pdf = dir_.filePath(name + QStringLiteral(".pdf"));
        QString out, err;
        const int code = run(QStringLiteral(ZORLPRINT_EXE),
                             {QStringLiteral("--output"), pdf, QStringLiteral("--font"),
                              QStringLiteral("Liberation Serif"), text_},
                             &out, &err, env);
        if (code != 0) qWarning() << "zorlprint:" << code << err;
        QString error;
        auto pages = read_pdf(pdf, &error);
        if (!error.isEmpty()) qWarning() << error;
        return pages;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        text_ = dir_.filePath(QStringLiteral("sample.txt"));
        QVERIFY(write_file(text_, sample()));
        // Printed with an empty settings list, so only the fixed paper, print service and
        // offscreen platform apply.
        reference_ = print_with({}, QStringLiteral("reference"));
        // At least three pages, so that several page breaks are compared and not just one.
        QVERIFY(reference_.size() >= 3);
    }

    void same_pages_on_every_screen_data() {
        QTest::addColumn<QStringList>("settings");
        QTest::newRow("font DPI 72") << QStringList{QStringLiteral("QT_FONT_DPI=72")};
        QTest::newRow("font DPI 120") << QStringList{QStringLiteral("QT_FONT_DPI=120")};
        QTest::newRow("font DPI 192") << QStringList{QStringLiteral("QT_FONT_DPI=192")};
        // Turning high-DPI scaling off together with a raised font DPI changes how Qt maps points
        // to pixels. The pages must still match.
        QTest::newRow("120 dpi without scaling") << QStringList{
            QStringLiteral("QT_ENABLE_HIGHDPI_SCALING=0"), QStringLiteral("QT_FONT_DPI=120")};
        QTest::newRow("192 dpi without scaling") << QStringList{
            QStringLiteral("QT_ENABLE_HIGHDPI_SCALING=0"), QStringLiteral("QT_FONT_DPI=192")};
        QTest::newRow("scale factor 2") << QStringList{QStringLiteral("QT_SCALE_FACTOR=2")};
        // The platform string from screen_config is joined to "QT_QPA_PLATFORM=" so that
        // print_with splits it back into key and value.
        QTest::newRow("screen of 120 dpi") << QStringList{
            QStringLiteral("QT_QPA_PLATFORM=") + screen_config(QStringLiteral("s120"), 120, 1)};
        QTest::newRow("screen of 192 dpi, pixel ratio 2") << QStringList{
            QStringLiteral("QT_QPA_PLATFORM=") + screen_config(QStringLiteral("s192"), 192, 2)};
        QTest::newRow("screen of 144 dpi without scaling") << QStringList{
            QStringLiteral("QT_ENABLE_HIGHDPI_SCALING=0"),
            QStringLiteral("QT_QPA_PLATFORM=") + screen_config(QStringLiteral("s144"), 144, 1)};
    }
    void same_pages_on_every_screen() {
        QFETCH(QStringList, settings);
        const auto& reference = reference_;
        const auto pages = print_with(settings, QStringLiteral("other"));
        // The page count is checked first, then each page's lines, then exact word positions, so
        // the first failure names the coarsest difference.
        QCOMPARE(pages.size(), reference.size());
        for (qsizetype p = 0; p < pages.size(); ++p)
            QCOMPARE(pages[p].lines(), reference[p].lines());
        QCOMPARE(placed_words(pages), placed_words(reference));

        // Tab stops every half inch from the left margin, on the paper.
        const auto x_of = [&](const QString& word) {
            // Only the first page is searched, and only the first word with that exact text
            // counts. A word that is not there gives -1, which fails every check below.
            for (const PdfWord& w : pages.first().words)
                if (w.text == word) return w.box.left();
            return -1.0;
        };
        // "Item" is shorter than half an inch, so "Qty" lands on the first stop: 72 + 36 = 108
        // points.
        QVERIFY2(std::abs(x_of(QStringLiteral("Qty")) - (inch + 36)) < 0.5,
                 qPrintable(QString::number(x_of(QStringLiteral("Qty")))));
        // "Qty" ends before 144 points, so "Price" takes the second stop at 72 + 72.
        QVERIFY(std::abs(x_of(QStringLiteral("Price")) - (inch + 72)) < 0.5);
        // The x of "12.00" depends on the font's widths, so only its landing on some half-inch
        // stop is checked. Adding 0.5 before the modulo accepts anything within 0.5 points of a
        // stop: x = 251.6 gives 180.1 mod 36 = 0.1 and passes, while x = 253 gives 181.5 mod 36 =
        // 1.5 and fails. A missing word (-1) gives a negative result and fails.
        const double stop = std::fmod(x_of(QStringLiteral("12.00")) - inch + 0.5, 36.0);
        QVERIFY2(stop >= 0 && stop < 1.0, qPrintable(QString::number(x_of("12.00"))));
    }
};

QTEST_GUILESS_MAIN(tst_zorlprint_dpi)
#include "tst_zorlprint_dpi.moc"
