#pragma once
// A plan editor showing one target (ScheduleFixture), the print selection driven from its Print
// button, and the printed PDF read back: its text lines and the bars on its rendered pages.

#include "printlib/zorlprint_interface.h"
#include "reports/valitse2.h"
#include "shell/tekstikoko.h"
#include "tests/printlib/pdf_words.h"
#include "tests/schedule/schedule_fixture.h"
#include "tests/support/modal.h"

#include <QImage>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

namespace tav::test {

// A bar on a rendered page, in twips from the page's top left corner.
struct PageBar {
    int page;
    double left, right, top, bottom;
};

struct ReportFixture : ScheduleFixture {
    QTemporaryDir out;

    // The target shown under its aim, as after choosing the aim.
    void load() {
        ScheduleFixture::load();
        show_aim(shared);
    }

    // Jobs go to a PDF file on paper `width` x `height` twips, printable to its edges, so
    // that page positions are the report's own.
    QString print_to_pdf(int width = 12000, int height = 16838) {
        const QString pdf = out.filePath(QStringLiteral("report.pdf"));
        const QPageLayout paper(QPageSize(QSizeF(width / 20.0, height / 20.0), QPageSize::Point,
                                          QString(), QPageSize::ExactMatch),
                                QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
        shared.host().ZorlPrinter->print_to_pdf_file(pdf, paper);
        return pdf;
    }

    // Presses Print and, in the selection, sets `option` and presses `button`.
    void press_print(const char* option, const char* button) {
        bool plan_preset = false;
        on_next_modal([&](QWidget* d) {
            plan_preset = d->findChild<QRadioButton*>(QStringLiteral("Option1"))->isChecked();
            d->findChild<QRadioButton*>(QString::fromLatin1(option))->setChecked(true);
            click(d, button);
        });
        editor->cmd_sulje->click();
        QCOMPARE(modal_failures(), 0);
        QVERIFY(plan_preset);
    }

    QString report_file() const { return folder.path(QStringLiteral("tulostus")); }
};

// The lines of every page, in order.
inline QStringList pdf_lines(const QString& pdf) {
    QStringList lines;
    for (const PdfPage& page : read_pdf(pdf))
        lines << page.lines();
    return lines;
}

// Solid black runs at least 30 points long, grouped into rectangles, page by page.
inline QList<PageBar> pdf_bars(const QString& pdf) {
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    // 144 dots per inch: one dot is 10 twips.
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-gray"),
             QStringLiteral("-png"), pdf, prefix});
    p.waitForFinished(60000);
    QList<PageBar> bars;
    const QStringList pages =
        QDir(dir.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    for (int n = 0; n < pages.size(); ++n) {
        const QImage img =
            QImage(dir.filePath(pages[n])).convertToFormat(QImage::Format_Grayscale8);
        PageBar open{-1, 0, 0, 0, 0};
        for (int y = 0; y < img.height(); ++y) {
            const uchar* row = img.constScanLine(y);
            int best_left = -1, best_len = 0;
            for (int x = 0; x < img.width();) {
                if (row[x] >= 128) {
                    ++x;
                    continue;
                }
                const int start = x;
                while (x < img.width() && row[x] < 128)
                    ++x;
                if (x - start > best_len) best_len = x - start, best_left = start;
            }
            const bool is_bar = best_len >= 60;
            if (is_bar && open.page < 0)
                open = {n, best_left * 10.0, (best_left + best_len) * 10.0, y * 10.0, 0};
            if (!is_bar && open.page >= 0) {
                open.bottom = y * 10.0;
                bars << open;
                open.page = -1;
            }
        }
    }
    return bars;
}

} // namespace tav::test
