#pragma once
// The hidden form that prints: a text control that lays its text out page by page for a
// printer, and PrintRTF, the page loop. Lengths are twips (1/1440 inch) unless named _px.

#include "zorlprint_export.h"
#include "zorlprint_interface.h"

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTextLayout>
#include <cstdint>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;

namespace zorl {

// The paper and where the printer's printable area begins on it.
struct PageGeometry {
    QSizeF paper;   // the whole sheet
    QPointF offset; // from the paper's top left corner to the printable area's
};

PageGeometry page_geometry(const QPrinter& printer);

// Where text goes: the margins measured from the paper's edges, expressed relative to the
// printable area's top left corner, which is where the printer's drawing origin lies. Empty
// (zero or negative width or height) when the margins leave no room.
ZORLPRINT_EXPORT QRectF draw_rectangle(const PageGeometry& page, std::int32_t left,
                                       std::int32_t top, std::int32_t right, std::int32_t bottom);

// Plain text in one font, laid out literally: line breaks end paragraphs, long lines wrap at
// word boundaries (or anywhere in a word wider than the line), tab stops every half inch.
class TextControl {
public:
    void clear();
    void set_font(const QFont& font);
    void set_text(const QString& text);
    qsizetype text_length() const { return text_.size(); }

    // Lays out the text from position `cp_min` into `draw_px` (device pixels of the painter's
    // device), drawing it when `render` is set, and returns the position of the first
    // character that did not fit (text_length() when all did). At least one line goes on
    // each page, so a line taller than the rectangle cannot stall the page loop.
    qsizetype format_range(QPainter& painter, const QRectF& draw_px, qsizetype cp_min, bool render);

    // Drops what format_range keeps between calls.
    void release_format_cache();

private:
    struct Paragraph {
        qsizetype start;
        qsizetype end; // exclusive, before the line break
    };
    void start_layout(qsizetype paragraph, qsizetype from, QPaintDevice* device, qreal width);
    qsizetype line_start(qsizetype line) const;

    QString text_;
    QFont font_;
    std::vector<Paragraph> paragraphs_;

    // The paragraph being printed, laid out from layout_from_ to its end.
    std::unique_ptr<QTextLayout> layout_;
    qsizetype layout_paragraph_ = 0;
    qsizetype layout_from_ = 0;
    int next_line_ = 0;
    QPaintDevice* layout_device_ = nullptr;
    qreal layout_width_ = 0;
};

// The hidden form: exists only while one text is printed.
class frmPrint {
public:
    explicit frmPrint(QString job_title) : job_title_(std::move(job_title)) {}

    TextControl rtfPrint;

    // Prints the whole content of `RTF` on the current printer within the margins, measured
    // from the paper's edges, page after page, and ends the job.
    ZorlStatus PrintRTF(TextControl& RTF, std::int32_t LeftMarginWidth,
                        std::int32_t TopMarginHeight, std::int32_t RightMarginWidth,
                        std::int32_t BottomMarginHeight);

private:
    QString job_title_;
};

} // namespace zorl
