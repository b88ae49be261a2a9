/*
 * Runs poppler's pdftotext with -bbox and parses its HTML-like output with one regular expression
 * into pages, each holding its words, their boxes and their entity-decoded text. PdfPage::lines()
 * rebuilds text lines by grouping words whose tops lie within a point of each other, then orders
 * each line left to right. all_words() runs lines() on every page and splits the result back into
 * single words, giving them in reading order.
 */
#include "pdf_words.h"

#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <map>

namespace {

// &amp; is replaced last, so text written as "&amp;lt;" ends up as "&lt;" rather than "<".
QString unescape(QString s) {
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&apos;"), QLatin1String("'"));
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

} // namespace

QStringList PdfPage::lines() const {
    // Words of one line share their top to within a fraction of a point.
    std::map<long, QList<PdfWord>> by_line;
    for (const PdfWord& w : words) {
        // A word joins the first line whose key lies within one point of its own top; tops of
        // 100.20 and 100.90 share a line, while 101.50 starts a new one keyed 10150. The key stays
        // that of the line's first word.
        auto it = std::find_if(by_line.begin(), by_line.end(), [&](const auto& entry) {
            return std::abs(entry.first / 100.0 - w.box.top()) < 1.0;
        });
        if (it == by_line.end())
            it = by_line.emplace(std::lround(w.box.top() * 100), QList<PdfWord>{}).first;
        it->second.append(w);
    }
    QStringList result;
    for (auto& [top, line] : by_line) {
        std::sort(line.begin(), line.end(),
                  [](const PdfWord& a, const PdfWord& b) { return a.box.left() < b.box.left(); });
        QStringList texts;
        for (const PdfWord& w : line)
            texts << w.text;
        result << texts.join(u' ');
    }
    return result;
}

QList<PdfPage> read_pdf(const QString& path, QString* error) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    // A timeout after 60 s, a crash or a nonzero exit code all give an empty list.
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitStatus() != QProcess::NormalExit ||
        pdftotext.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("pdftotext failed on %1: %2 %3")
                         .arg(path, pdftotext.errorString(),
                              QString::fromLocal8Bit(pdftotext.readAllStandardError()));
        return {};
    }
    const QString html = QString::fromUtf8(pdftotext.readAllStandardOutput());
    static const QRegularExpression element(QStringLiteral(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<PdfPage> pages;
    for (auto it = element.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // Group 1 captures only on a page element, so a match without it is a word; words that
        // come before any page are dropped.
        if (m.capturedLength(1) > 0) {
            pages.append(PdfPage{QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}});
        } else if (!pages.isEmpty()) {
            const QPointF top_left(m.captured(3).toDouble(), m.captured(4).toDouble());
            const QPointF bottom_right(m.captured(5).toDouble(), m.captured(6).toDouble());
            pages.last().words.append(
                PdfWord{QRectF(top_left, bottom_right), unescape(m.captured(7))});
        }
    }
    return pages;
}

QStringList all_words(const QList<PdfPage>& pages) {
    QStringList words;
    for (const PdfPage& page : pages)
        for (const QString& line : page.lines())
            words << line.split(u' ', Qt::SkipEmptyParts);
    return words;
}
