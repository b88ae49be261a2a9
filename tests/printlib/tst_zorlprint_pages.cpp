// The page loop, checked on the paper: jobs go to PDF files and are read back with poppler.

#include "frm_print.h"
#include "pdf_compact.h"
#include "pdf_words.h"
#include "print_fixture.h"
#include "printer_state.h"
#include "zorlprint.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include <climits>
#include <cmath>
#include <thread>

namespace {

constexpr double inch = 72.0; // points

// The margins stand for the printer's unprintable border: 0.25 inch means the printable area
// starts 18 points in from each edge. Text margins are still expected to be measured from the
// sheet's edges.
QPageLayout paper(QPageSize::PageSizeId size, double printable_offset_pt) {
    const QMarginsF m(printable_offset_pt, printable_offset_pt, printable_offset_pt,
                      printable_offset_pt);
    return QPageLayout(QPageSize(size), QPageLayout::Portrait, m, QPageLayout::Point);
}

QString numbered_lines(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("Line %1 of the report").arg(i, 4, 10, QLatin1Char('0'));
    return lines.join(u'\n');
}

QString one_long_paragraph(int words) {
    QStringList w;
    for (int i = 1; i <= words; ++i)
        w << QStringLiteral("w%1").arg(i, 5, 10, QLatin1Char('0'));
    return w.join(u' ');
}

// Distance between the tops of consecutive lines on a page.
double line_pitch(const PdfPage& page) {
    QList<double> tops;
    for (const PdfWord& w : page.words)
        if (tops.isEmpty() || std::abs(tops.last() - w.box.top()) > 1.0) tops << w.box.top();
    return tops.size() < 2 ? 0.0 : (tops.last() - tops.first()) / (tops.size() - 1);
}

} // namespace

class tst_zorlprint_pages : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString pdf_;
    // Measured in initTestCase from the first page of a 200-line print. one_page_or_more builds
    // its texts around this value.
    int capacity_ = 0; // lines of the default font on one A4 page within one-inch margins

    // Errors are only warned about. An unreadable PDF gives whatever read_pdf returns, and the
    // count and line checks then fail.
    QList<PdfPage> printed() {
        QString error;
        auto pages = read_pdf(pdf_, &error);
        if (!error.isEmpty()) qWarning() << error;
        return pages;
    }

    QString file_with(const QByteArray& bytes) {
        // The static counter spans every test, so each call writes a new file: input1.txt,
        // input2.txt and so on.
        static int n = 0;
        const QString path = dir_.filePath(QStringLiteral("input%1.txt").arg(++n));
        write_file(path, bytes);
        return path;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                 "pdftotext (poppler-utils) is needed to read the printed pages back");
        pdf_ = dir_.filePath(QStringLiteral("out.pdf"));
        // Points later ZorlPrint jobs at pdf_ on A4 with a quarter-inch printable offset.
        // cleanupTestCase switches output back to the printer.
        zorl::print_to_pdf_file(pdf_, paper(QPageSize::A4, 0.25 * inch));
        ZorlPrint print;
        QVERIFY(print.PrintText(numbered_lines(200)).ok());
        const auto pages = printed();
        QVERIFY(pages.size() > 1);
        // The first page holds exactly as many lines as fit, because 200 lines need more than one
        // page.
        capacity_ = pages.first().lines().size();
        QVERIFY(capacity_ > 10);
    }

    void init() {
        // The old PDF is removed before every test so that a "file does not exist" check proves
        // that this test printed nothing. The paper is reset because some tests change it.
        QFile::remove(pdf_);
        zorl::print_to_pdf_file(pdf_, paper(QPageSize::A4, 0.25 * inch));
    }

    void cleanupTestCase() { zorl::print_to_printer(); }

    // Every page but the last holds as many lines as fit; the next page begins with the first
    // character that did not fit, so no text is lost or repeated.
    void pages_break_at_first_character_that_did_not_fit_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("numbered lines") << numbered_lines(300);
        QTest::newRow("one paragraph wrapped over pages") << one_long_paragraph(4000);
        // Laid out a piece at a time: no word may be lost, split or repeated at the seams.
        QTest::newRow("one paragraph longer than a layout piece") << one_long_paragraph(12000);
        QTest::newRow("CR LF line ends")
            << numbered_lines(150).replace(u'\n', QStringLiteral("\r\n"));
        QTest::newRow("long wrapped lines among short ones")
            << (numbered_lines(40) + u'\n' + one_long_paragraph(1500) + u'\n' + numbered_lines(70));
    }
    void pages_break_at_first_character_that_did_not_fit() {
        QFETCH(QString, text);
        ZorlPrint print;
        QVERIFY(print.PrintText(text).ok());
        const auto pages = printed();
        QVERIFY(pages.size() > 1);
        // Every word of the input comes back once, in order, across all pages.
        QCOMPARE(all_words(pages),
                 text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts));

        const double pitch = line_pitch(pages.first());
        const double room = pages.first().size.height() - 2 * inch;
        // The room is the page height minus one inch top and bottom. On A4, 841.89 - 144 = 697.89,
        // and a pitch of 13.8 gives floor(50.57) = 50. The 1e-6 keeps a quotient that should be
        // exactly 50 but computes as 49.9999999 from becoming 49.
        const int fit = int(std::floor(room / pitch + 1e-6));
        // The last page may be short, but every page before it must hold exactly `fit` lines.
        for (qsizetype i = 0; i + 1 < pages.size(); ++i)
            QCOMPARE(pages[i].lines().size(), fit);
    }

    void one_page_or_more_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("pages");
        // `lines` is added to capacity_ to get the number of lines printed, except that -1 stands
        // for three lines in all.
        QTest::newRow("a full page") << 0 << QString() << 1;
        QTest::newRow("a full page and a final line break") << 0 << QStringLiteral("\n") << 1;
        QTest::newRow("a full page and a final CR LF") << 0 << QStringLiteral("\r\n") << 1;
        QTest::newRow("one line more") << 1 << QString() << 2;
        QTest::newRow("three short lines") << -1 << QString() << 1;
    }
    void one_page_or_more() {
        QFETCH(int, lines);
        QFETCH(QString, ending);
        QFETCH(int, pages);
        const int count = lines < 0 ? 3 : capacity_ + lines;
        ZorlPrint print;
        QVERIFY(print.PrintText(numbered_lines(count) + ending).ok());
        const auto printed_pages = printed();
        QCOMPARE(printed_pages.size(), pages);
        // The last line printed is the last numbered line, so a trailing line break or CR LF adds
        // no blank page.
        QCOMPARE(printed_pages.last().lines().last(),
                 QStringLiteral("Line %1 of the report").arg(count, 4, 10, QLatin1Char('0')));
    }

    // Margins are measured from the paper's edges whatever the printer's printable area.
    void text_lies_within_margins_from_paper_edges_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<double>("offset");
        // Twips are divided by 20 to get points. The uneven row below gives 36, 108, 144 and 54
        // points.
        QTest::addColumn<QList<int>>("margins"); // left, top, right, bottom in twips
        const QList<int> inch_all{1440, 1440, 1440, 1440};
        QTest::newRow("A4, printable area from 0.25 in, one inch")
            << int(QPageSize::A4) << 0.25 * inch << inch_all;
        QTest::newRow("Letter, whole sheet printable, one inch")
            << int(QPageSize::Letter) << 0.0 << inch_all;
        QTest::newRow("A4, printable area from 0.5 in, uneven margins")
            << int(QPageSize::A4) << 0.5 * inch << QList<int>{720, 2160, 2880, 1080};
    }
    void text_lies_within_margins_from_paper_edges() {
        QFETCH(int, size);
        QFETCH(double, offset);
        QFETCH(QList<int>, margins);
        zorl::print_to_pdf_file(pdf_, paper(QPageSize::PageSizeId(size), offset));
        ZorlPrint print;
        print.LeftMargin(margins[0]);
        print.TopMargin(margins[1]);
        print.RightMargin(margins[2]);
        print.BottomMargin(margins[3]);
        QVERIFY(print.PrintText(one_long_paragraph(3000)).ok());
        const auto pages = printed();
        QVERIFY(pages.size() > 1);
        const PdfPage& page = pages.first();
        const double left = margins[0] / 20.0, top = margins[1] / 20.0;
        const double right = page.size.width() - margins[2] / 20.0;
        const double bottom = page.size.height() - margins[3] / 20.0;

        const PdfWord& first = page.words.first();
        QVERIFY2(std::abs(first.box.left() - left) < 0.5,
                 qPrintable(QStringLiteral("first word at x %1, margin at %2")
                                .arg(first.box.left())
                                .arg(left)));
        // The word box starts at the glyphs' ascent, a hair below the line's top.
        QVERIFY2(
            first.box.top() >= top - 0.5 && first.box.top() < top + 2.0,
            qPrintable(
                QStringLiteral("first line at y %1, margin at %2").arg(first.box.top()).arg(top)));
        double widest = 0, lowest = 0;
        for (const PdfWord& w : page.words) {
            widest = std::max(widest, w.box.right());
            lowest = std::max(lowest, w.box.bottom());
            QVERIFY(w.box.left() >= left - 0.5);
        }
        // The right edge of the widest word must lie within the right margin but within 40 points
        // of it, which shows that lines were filled to the full width.
        QVERIFY2(
            widest <= right + 0.5 && widest > right - 40,
            qPrintable(
                QStringLiteral("lines end at x %1, right margin at %2").arg(widest).arg(right)));
        // The lowest text must end within two line pitches above the bottom margin, which shows
        // that pages were filled down to it.
        QVERIFY2(
            lowest <= bottom + 0.5 && lowest > bottom - 2 * line_pitch(page),
            qPrintable(
                QStringLiteral("text ends at y %1, bottom margin at %2").arg(lowest).arg(bottom)));
    }

    void draw_rectangle_is_relative_to_printable_area_data() {
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<QList<int>>("margins");
        QTest::addColumn<QRectF>("expected");
        // On A4 (11906 x 16838 twips) with a 360-twip printable offset, the margins are shifted by
        // the offset: left 1440 - 360 = 1080, and right 11906 - 1440 - 360 = 10106.
        QTest::newRow("quarter-inch printable offset")
            << QPointF(360, 360) << QList<int>{1440, 1440, 1440, 1440}
            << QRectF(QPointF(1080, 1080), QPointF(11906 - 1440 - 360, 16838 - 1440 - 360));
        QTest::newRow("no offset, uneven")
            << QPointF(0, 0) << QList<int>{0, 720, 2880, 100}
            << QRectF(QPointF(0, 720), QPointF(11906 - 2880, 16838 - 100));
        // The expected corners are worked out in double, so INT_MAX - 360 and INT_MIN - 360 hold
        // their exact values without int wrapping. draw_rectangle must give the same values.
        QTest::newRow("margins larger than the paper stay exact")
            << QPointF(360, 360) << QList<int>{INT_MAX, INT_MIN, INT_MAX, 0}
            << QRectF(QPointF(INT_MAX - 360.0, INT_MIN - 360.0),
                      QPointF(11906.0 - INT_MAX - 360.0, 16838.0 - 360.0));
    }
    void draw_rectangle_is_relative_to_printable_area() {
        QFETCH(QPointF, offset);
        QFETCH(QList<int>, margins);
        QFETCH(QRectF, expected);
        // The paper size is given in twips, together with the printable area's offset.
        const zorl::PageGeometry page{QSizeF(11906, 16838), offset};
        QCOMPARE(zorl::draw_rectangle(page, margins[0], margins[1], margins[2], margins[3]),
                 expected);
    }

    void margins_leaving_no_room_fail_clearly_data() {
        QTest::addColumn<QList<int>>("margins");
        // 6000 + 6000 = 12000 twips is more than A4's 11906-twip width. In the next row, 9000 +
        // 9000 exceeds its 16838-twip height.
        QTest::newRow("left and right cover the width") << QList<int>{6000, 1440, 6000, 1440};
        QTest::newRow("top and bottom cover the height") << QList<int>{1440, 9000, 1440, 9000};
        QTest::newRow("largest margins") << QList<int>{INT_MAX, INT_MAX, INT_MAX, INT_MAX};
    }
    void margins_leaving_no_room_fail_clearly() {
        QFETCH(QList<int>, margins);
        ZorlPrint print;
        print.LeftMargin(margins[0]);
        print.TopMargin(margins[1]);
        print.RightMargin(margins[2]);
        print.BottomMargin(margins[3]);
        const ZorlStatus status = print.PrintText(QStringLiteral("text"));
        QCOMPARE(status.code, ZorlStatus::InvalidValue);
        QVERIFY(status.message.contains(QLatin1String("margins")));
        // The refusal comes before any output, so no PDF is created, and the margin is kept as it
        // was set rather than clamped.
        QVERIFY(!QFileInfo::exists(pdf_));
        QCOMPARE(print.LeftMargin().value, margins[0]);
    }

    // A font or margins that leave no room for one line would give blank pages: refused, and
    // nothing reaches the printer.
    void no_line_fits_is_refused_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<int>>("margins");
        const QList<int> inch_all{1440, 1440, 1440, 1440};
        QTest::newRow("5000-point font") << 5000 << inch_all;
        // A4 with one-inch margins leaves 16838 - 2880 = 13958 twips, about 698 points, which
        // line_that_just_fits fills with a 500-point font.
        QTest::newRow("line just taller than the room") << 900 << inch_all;
        QTest::newRow("margins leave 5 points of height")
            << 11 << QList<int>{1440, 8000, 1440, 16838 - 8000 - 100};
    }
    void no_line_fits_is_refused() {
        QFETCH(int, size);
        QFETCH(QList<int>, margins);
        ZorlPrint print;
        QVERIFY(print.FontSize(std::int16_t(size)).ok());
        print.LeftMargin(margins[0]);
        print.TopMargin(margins[1]);
        print.RightMargin(margins[2]);
        print.BottomMargin(margins[3]);
        const ZorlStatus status = print.PrintText(QStringLiteral("A\nB\nC"));
        QCOMPARE(status.code, ZorlStatus::InvalidValue);
        QVERIFY2(status.message.contains(QLatin1String("No line fits on the page")),
                 qPrintable(status.message));
        QVERIFY(!QFileInfo::exists(pdf_));
        // PrintFile is refused in the same way, and its value is false.
        const auto file = print.PrintFile(file_with("A\nB\n"));
        QCOMPARE(file.status.code, ZorlStatus::InvalidValue);
        QCOMPARE(file.value, false);
        QVERIFY(!QFileInfo::exists(pdf_));
    }

    // The largest line that fits still prints, one a page.
    void line_that_just_fits_prints() {
        ZorlPrint print;
        QVERIFY(print.FontSize(500).ok());
        QVERIFY(print.PrintText(QStringLiteral("A\nB")).ok());
        // Two lines of 500-point text print one to a page, on two pages.
        QCOMPARE(printed().size(), 2);
    }

    void blank_or_missing_files_print_nothing_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("content"); // written to `path` when not null
        QTest::newRow("empty path") << QString() << QByteArray();
        QTest::newRow("blank path") << QStringLiteral("   ") << QByteArray();
        QTest::newRow("missing file") << QStringLiteral("no-such-file.txt") << QByteArray();
        QTest::newRow("a folder") << QStringLiteral(".") << QByteArray();
        // QByteArray("") is empty but not null, so this row writes a zero-byte file. The null
        // QByteArray() rows write nothing.
        QTest::newRow("empty file") << QStringLiteral("empty.txt") << QByteArray("");
        QTest::newRow("blanks and line breaks")
            << QStringLiteral("blank.txt") << QByteArray("  \r\n\t\n   \n\r\n ");
        QTest::newRow("UTF-8 no-break spaces")
            << QStringLiteral("nbsp.txt") << QByteArray("\xC2\xA0 \xC2\xA0\n");
        // The 0xA0 byte on its own is not UTF-8, so the file is read as 8-bit text, where it is a
        // no-break space and therefore blank.
        QTest::newRow("8-bit no-break spaces")
            << QStringLiteral("nbsp8.txt") << QByteArray("\xA0 \xA0\r\n");
    }
    void blank_or_missing_files_print_nothing() {
        QFETCH(QString, path);
        QFETCH(QByteArray, content);
        QString full = path;
        // A blank path is passed on as it is. Any other path is placed in the temporary folder, so
        // "." becomes the folder itself.
        if (!path.trimmed().isEmpty()) full = dir_.filePath(path);
        if (!content.isNull()) QVERIFY(write_file(full, content));
        ZorlPrint print;
        const auto result = print.PrintFile(full);
        // No error is reported, and a false value says that nothing was printed.
        QVERIFY2(result.ok(), qPrintable(result.status.message));
        QCOMPARE(result.value, false);
        QVERIFY(!QFileInfo::exists(pdf_));
    }

    void blank_text_prints_nothing() {
        ZorlPrint print;
        QVERIFY(print.PrintText(QString()).ok());
        QVERIFY(print.PrintText(QStringLiteral(" \r\n\t ")).ok());
        QVERIFY(!QFileInfo::exists(pdf_));
    }

    void path_surrounded_by_blanks_is_printed() {
        const QString path = file_with("Surrounded by blanks\r\nsecond line\r\n");
        ZorlPrint print;
        // Blanks around the path are ignored, and the CR LF line ends print as two clean lines.
        const auto result = print.PrintFile(QStringLiteral("  ") + path + QStringLiteral("   "));
        QVERIFY2(result.ok(), qPrintable(result.status.message));
        QCOMPARE(result.value, true);
        QCOMPARE(printed().first().lines(), (QStringList{QStringLiteral("Surrounded by blanks"),
                                                         QStringLiteral("second line")}));
    }

    // Files are read as UTF-8, so every character typed prints; a file that is not UTF-8 is read
    // as the 8-bit text it must then be, never as replacement marks.
    void characters_print_as_typed_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Nordic letters")
            << QByteArray("Äiti öljyä Åland ÖÄÅ") << QStringLiteral("Äiti öljyä Åland ÖÄÅ");
        QTest::newRow("euro sign and dashes")
            << QByteArray("€ 100 – 200 — “lainaus”") << QStringLiteral("€ 100 – 200 — “lainaus”");
        QTest::newRow("no ligatures in office")
            << QByteArray("office ffi fl ffl") << QStringLiteral("office ffi fl ffl");
        QTest::newRow("Greek") << QByteArray("αβγ Ωμέγα") << QStringLiteral("αβγ Ωμέγα");
        QTest::newRow("byte order mark dropped")
            << QByteArray("\xEF\xBB\xBFStart here") << QStringLiteral("Start here");
        QTest::newRow("8-bit file")
            << QByteArray("\xC4iti \xF6ljy\xE4 \xC5land") << QStringLiteral("Äiti öljyä Åland");
        QTest::newRow("8-bit quotes, euro and dash")
            << QByteArray("\x93Hi\x94 \x80 5 \x96 6") << QStringLiteral("“Hi” € 5 – 6");
        // A sequence cut short by the end of the file is no UTF-8: the whole file is 8-bit.
        QTest::newRow("UTF-8 cut off at the end")
            << QByteArray("Caf\xC3\xA9 au lait \xE2\x82") << QStringLiteral("CafÃ© au lait â‚");
        QTest::newRow("lead byte alone at the end")
            << QByteArray("na\xC3\xAFve \xC3") << QStringLiteral("naÃ¯ve Ã");
        QTest::newRow("four-byte sequence cut off")
            << QByteArray("x \xF0\x9F\x98") << QStringLiteral("x ðŸ˜");
        // The sequence is complete up to the file's last byte, so the file stays UTF-8.
        QTest::newRow("whole sequence at the end")
            << QByteArray("Euro \xE2\x82\xAC") << QStringLiteral("Euro €");
        // Nothing but ellipses is text, not blanks.
        QTest::newRow("8-bit ellipses only") << QByteArray("\x85\x85") << QStringLiteral("……");
    }
    void characters_print_as_typed() {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        ZorlPrint print;
        const auto result = print.PrintFile(file_with(file));
        QVERIFY2(result.ok() && result.value, qPrintable(result.status.message));
        QCOMPARE(printed().first().lines(), QStringList{expected});
    }

    // The encoding is judged on the whole file: a sequence split between two reads is still
    // UTF-8, a broken one anywhere is not.
    void encoding_is_judged_on_the_whole_file_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<bool>("blank");
        // 256 KiB minus one byte of 'a' puts a sequence's first byte at the last place of the
        // first 256 KiB, so if the file is read in 256 KiB pieces, the sequence is split between
        // two pieces.
        const QByteArray fill(256 * 1024 - 1, 'a');
        QTest::newRow("sequence across a read") << fill + "\xC3\xA9 end" << true << false;
        QTest::newRow("sequence across a read, cut at the end")
            << fill + "\xE2\x82" << false << false;
        QTest::newRow("broken after the first read") << fill + "\xFF" + fill << false << false;
        // A byte not valid in UTF-8 after 300 KiB of spaces makes the file 8-bit, and the ellipsis
        // it then stands for keeps the file from being blank.
        QTest::newRow("blank but for a late ellipsis")
            << QByteArray(300 * 1024, ' ') + "\x85" << false << false;
        // A UTF-8 encoded blank character followed by a newline and a space: valid UTF-8, and
        // blank.
        QTest::newRow("UTF-8 blanks") << QByteArray("\xE2\x80\x83\n ") << true << true;
    }
    void encoding_is_judged_on_the_whole_file() {
        QFETCH(QByteArray, file);
        QFETCH(bool, utf8);
        QFETCH(bool, blank);
        // The file is examined without printing, giving an error text, the utf8 flag and the blank
        // flag.
        const zorl::FileText examined = zorl::examine_text_file(file_with(file));
        QVERIFY(examined.error.isEmpty());
        QCOMPARE(examined.utf8, utf8);
        QCOMPARE(examined.blank, blank);
    }

    void font_reaches_the_paper_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("embedded");
        QTest::newRow("Times New Roman by its metric twin")
            << QStringLiteral("Times New Roman") << false << QStringLiteral("LiberationSerif");
        // The name is stored as given, with its blanks and case, yet it still resolves to the
        // embedded face.
        QTest::newRow("name with blanks and other case")
            << QStringLiteral("  liberation MONO ") << false << QStringLiteral("LiberationMono");
        QTest::newRow("bold") << QStringLiteral("Times New Roman") << true
                              << QStringLiteral("LiberationSerif-Bold");
    }
    void font_reaches_the_paper() {
        QFETCH(QString, family);
        QFETCH(bool, bold);
        QFETCH(QString, embedded);
        ZorlPrint print;
        print.FontName(family);
        QCOMPARE(print.FontName().value, family);
        // Font() gives access to the object's own font, so making it bold here changes what gets
        // printed.
        print.Font().value->setBold(bold);
        QVERIFY(print.PrintText(QStringLiteral("Font check")).ok());
        QVERIFY2(pdf_has_font(pdf_, embedded), qPrintable(pdf_fonts(pdf_)));
    }

    void orientation_turns_the_paper() {
        ZorlPrint print;
        QVERIFY(print.Orientation(Orientation::Landscape).ok());
        const ZorlStatus printed_ok = print.PrintText(QStringLiteral("Across the paper"));
        // Orientation is set back before the checks, so that a failed check cannot leave landscape
        // behind for the tests that follow.
        print.Orientation(Orientation::Portrait);
        QVERIFY(printed_ok.ok());
        const auto pages = printed();
        QVERIFY(pages.first().size.width() > pages.first().size.height());
        // In landscape the first word still starts one inch from the left edge of the turned page.
        QVERIFY(std::abs(pages.first().words.first().box.left() - inch) < 0.5);
    }

    // What the program draws itself: twips from the printable area's top left corner, on the
    // paper of the current printer, in the orientation chosen through any print object, from
    // any thread.
    void program_draws_on_the_prepared_printer() {
        zorl::print_to_pdf_file(pdf_, paper(QPageSize::Letter, 0.25 * inch));
        // Landscape is chosen through a temporary object on another thread, and current_page then
        // reports it, so the orientation is held outside any one object.
        std::thread([] { ZorlPrint().Orientation(Orientation::Landscape); }).join();
        const auto page = zorl::printing().current_page();
        // Set back at once, before any check can return early.
        ZorlPrint().Orientation(Orientation::Portrait);
        QVERIFY(page.ok());
        QCOMPARE(page.value.orientation, Orientation::Landscape);
        // Letter is 12240 x 15840 twips (8.5 x 11 inches times 1440), swapped in landscape. The
        // printable area starts 360 twips (a quarter inch) in from each edge, and is 720 twips
        // smaller in each direction.
        QCOMPARE(page.value.paper_twips(), QSizeF(15840, 12240));
        QCOMPARE(page.value.printable_twips(), QRectF(360, 360, 15840 - 720, 12240 - 720));

        zorl::print_to_pdf_file(pdf_, paper(QPageSize::Letter, 0.25 * inch));
        // The orientation is portrait again here, so the job's paper is upright.
        auto job = zorl::printing().start_document(QStringLiteral("schedule"));
        QVERIFY2(job.ok(), qPrintable(job.status.message));
        QCOMPARE(job.value->page().paper_twips(), QSizeF(12240, 15840));
        QPainter& p = job.value->painter();
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPointSize(10);
        p.setFont(font);
        // The painter works in twips from the printable area's corner. 800 twips is 40 points,
        // which with the 18-point offset puts the text at 58 points from the sheet's edges, as
        // checked below. Adding the ascent puts the text's top, not its baseline, at 800.
        p.drawText(QPointF(800, 800 + p.fontMetrics().ascent()), QStringLiteral("Heading"));
        // The filled bar has no text, so it adds no words to the read-back.
        p.fillRect(QRectF(800, 2000, 4000, 200), Qt::black);
        QVERIFY(job.value->new_page().ok());
        p.drawText(QPointF(800, 800 + p.fontMetrics().ascent()), QStringLiteral("Second"));
        // The job is sent only here, and only then is the PDF written.
        const auto sent = job.value->end_document();
        QVERIFY2(sent.ok(), qPrintable(sent.status.message));
        const auto pages = printed();
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages.first().size, QSizeF(612, 792));
        const QRectF heading = pages.first().words.first().box;
        QCOMPARE(pages.first().words.first().text, QStringLiteral("Heading"));
        QVERIFY2(std::abs(heading.left() - (18 + 40)) < 0.5 && heading.top() >= 58 - 0.5 &&
                     heading.top() < 58 + 2,
                 qPrintable(QStringLiteral("%1, %2").arg(heading.left()).arg(heading.top())));
        QCOMPARE(pages.last().lines(), QStringList{QStringLiteral("Second")});
    }

    // A job the program abandons leaves nothing behind and prints nothing.
    void abandoned_job_prints_nothing() {
        auto job = zorl::printing().start_document(QStringLiteral("abandoned"));
        QVERIFY(job.ok());
        job.value->painter().drawText(QPointF(800, 800), QStringLiteral("Never"));
        // The job is destroyed without end_document, so nothing is written.
        job.value.reset();
        QVERIFY(!QFileInfo::exists(pdf_));
    }

    // Qt's glyph-by-glyph operators become one run per baseline; every glyph keeps its place.
    void glyph_runs_are_merged_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("expected");
        // Font 7 at size 100, with a text matrix that flips y. With the widths callback below,
        // each glyph advances 500/1000 x 100 = 50 units.
        const QByteArray head = "BT\n/F7 100 Tf 1 0 0 -1 0 0 Tm\n";
        QTest::newRow("advances as the font's widths")
            << head + "10 -20 Td <0001> Tj\n50 0 Td <0002> Tj\n50 0 Td <0001> Tj\nET\n"
            << head + "10 -20 Td\n[<000100020001>] TJ\n100 0 Td\nET\n";
        QTest::newRow("a tab's gap is kept")
            << head + "10 -20 Td <0001> Tj\n80 0 Td <0002> Tj\nET\n"
            << head + "10 -20 Td\n[<0001> -300 <0002>] TJ\n80 0 Td\nET\n";
        QTest::newRow("a new line starts a new run")
            << head + "10 -20 Td <0001> Tj\n-10 -30 Td <0002> Tj\nET\n"
            << head + "10 -20 Td\n[<0001>] TJ\n-10 -30 Td\n[<0002>] TJ\nET\n";
    }
    void glyph_runs_are_merged() {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, expected);
        const auto widths = [](int font, int glyph) {
            // The width is known (500) only for glyphs 1 and 2 of font 7. Any other glyph gives
            // -1.
            return font == 7 && glyph <= 2 ? 500.0 : -1.0;
        };
        QCOMPARE(zorl::compact_text_operators(content, widths), expected);
    }

    void failed_job_is_reported() {
        // The folder does not exist, so the PDF cannot be written. Both PrintText and PrintFile
        // must then report PrinterError, and PrintFile's value is false.
        zorl::print_to_pdf_file(dir_.filePath(QStringLiteral("no-such-folder/out.pdf")),
                                paper(QPageSize::A4, 0));
        ZorlPrint print;
        const ZorlStatus status = print.PrintText(QStringLiteral("text"));
        QCOMPARE(status.code, ZorlStatus::PrinterError);
        QVERIFY(!status.message.isEmpty());
        const auto file = print.PrintFile(file_with("text"));
        QCOMPARE(file.status.code, ZorlStatus::PrinterError);
        QCOMPARE(file.value, false);
    }
};

QTEST_MAIN(tst_zorlprint_pages)
#include "tst_zorlprint_pages.moc"
