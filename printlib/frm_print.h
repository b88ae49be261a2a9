#pragma once
// The hidden form that prints: a text control that lays its text out page by page for a
// printer, and PrintRTF, the page loop. Lengths are twips (1/1440 inch); the job's device
// units are twips as well.

#include "zorlprint_export.h"
#include "zorlprint_interface.h"

#include <QFile>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringDecoder>
#include <QTextLayout>
#include <cstdint>
#include <memory>

class QPainter;

namespace zorl {

// The paper and where the printer's printable area begins on it.
struct PageGeometry {
    QSizeF paper;   // the whole sheet
    QPointF offset; // from the paper's top left corner to the printable area's
};

PageGeometry page_geometry(const ZorlPage& page);

// Where text goes: the margins measured from the paper's edges, expressed relative to the
// printable area's top left corner, which is where the printer's drawing origin lies. Empty
// (zero or negative width or height) when the margins leave no room.
ZORLPRINT_EXPORT QRectF draw_rectangle(const PageGeometry& page, std::int32_t left,
                                       std::int32_t top, std::int32_t right, std::int32_t bottom);

// Where the text comes from, a piece at a time, so that a file of any size prints in bounded
// memory.
class TextSource {
public:
    virtual ~TextSource() = default;
    // Appends up to about `max` characters to `out`; false when nothing is left.
    virtual bool read(QString& out, qsizetype max) = 0;
    // Why reading stopped early; empty when it did not.
    virtual QString error() const { return {}; }
};

class StringSource final : public TextSource {
public:
    explicit StringSource(QString text) : text_(std::move(text)) {}
    bool read(QString& out, qsizetype max) override;

private:
    QString text_;
    qsizetype at_ = 0;
};

// A text file decoded as UTF-8, or as Windows-1252 when it is not valid UTF-8
// (file_encoding decides which).
class FileSource final : public TextSource {
public:
    FileSource(const QString& path, bool utf8);
    bool open() { return file_.open(QIODevice::ReadOnly); }
    bool read(QString& out, qsizetype max) override;
    QString error() const override { return error_; }

private:
    QFile file_;
    QStringDecoder decoder_;
    QString error_;
    bool latin1_fallback_ = false;
};

// What a text file holds, found by reading it through once: whether it is UTF-8 and whether it
// has anything but blanks. `error` is set when it cannot be read.
struct FileText {
    bool utf8 = true;
    bool blank = true;
    QString error;
};
ZORLPRINT_EXPORT FileText examine_text_file(const QString& path);
// Whether bytes that end a file stop in the middle of a UTF-8 sequence.
ZORLPRINT_EXPORT bool ends_inside_utf8_sequence(QByteArrayView tail);

// Plain text in one font, laid out literally: line breaks end paragraphs, long lines wrap at
// word boundaries (or anywhere in a word wider than the line), tab stops every half inch.
// Only the paragraph being printed is held, and of a very long one only a piece.
class TextControl {
public:
    void clear();
    void set_font(const QFont& font);
    void set_text(const QString& text);
    void set_source(std::unique_ptr<TextSource> source);

    // Lays out the text from the current position into `draw` (device units of the painter's
    // device), drawing it when `render` is set, and moves the position to the first character
    // that did not fit. When not even the first line fits, nothing is placed and
    // line_too_tall() gives that line's height.
    void format_range(QPainter& painter, const QRectF& draw, bool render);
    qreal line_too_tall() const { return too_tall_; }
    const QFont& font() const { return font_; }
    // Characters placed so far.
    qint64 position() const;
    // Whether every character was placed.
    bool finished();
    QString source_error() const { return source_ ? source_->error() : QString(); }

    // Drops what format_range keeps between calls.
    void release_format_cache();

private:
    bool fill(qsizetype wanted);
    bool next_piece(QPaintDevice* device, qreal width);
    void drop(qsizetype count);
    qsizetype placeable_lines() const;
    qreal tab_distance(QPaintDevice* device);

    QFont font_;
    std::unique_ptr<TextSource> source_;
    bool source_done_ = true;
    QString buffer_; // text not yet placed starts at buffer_[start_]
    qsizetype start_ = 0;
    qsizetype scanned_ = 0; // buffer_ up to here holds no line break
    qint64 position_ = 0;

    // The piece being printed: a paragraph, or the front of one too long to hold whole.
    std::unique_ptr<QTextLayout> layout_;
    qsizetype piece_length_ = 0;
    qsizetype break_length_ = 0; // the line break after a whole paragraph (0, 1 or 2)
    bool piece_whole_ = true;
    int next_line_ = 0;
    QPaintDevice* layout_device_ = nullptr;
    qreal layout_width_ = 0;
    qreal too_tall_ = 0;
    QPaintDevice* tab_device_ = nullptr;
    qreal tab_distance_ = 0;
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
