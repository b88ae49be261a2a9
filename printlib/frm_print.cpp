#include "frm_print.h"

#include "print_job.h"
#include "printer_state.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>
#include <algorithm>

namespace zorl {
namespace {

// Characters laid out at a time when a paragraph is too long to hold whole; a line is never
// longer than this, so every piece yields lines that are final.
constexpr qsizetype piece_size = 32 * 1024;
constexpr qint64 file_chunk = 256 * 1024;

bool is_break(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator;
}

} // namespace

PageGeometry page_geometry(const ZorlPage& page) {
    return {page.paper_twips(), page.printable_twips().topLeft()};
}

QRectF draw_rectangle(const PageGeometry& page, std::int32_t left, std::int32_t top,
                      std::int32_t right, std::int32_t bottom) {
    // Margins are unchecked 32-bit values; compute in floating point so that none overflows.
    const qreal l = qreal(left) - page.offset.x();
    const qreal t = qreal(top) - page.offset.y();
    const qreal r = (page.paper.width() - qreal(right)) - page.offset.x();
    const qreal b = (page.paper.height() - qreal(bottom)) - page.offset.y();
    return QRectF(QPointF(l, t), QPointF(r, b));
}

bool StringSource::read(QString& out, qsizetype max) {
    if (at_ >= text_.size()) return false;
    const qsizetype n = std::min(max, text_.size() - at_);
    out.append(QStringView(text_).mid(at_, n));
    at_ += n;
    return true;
}

FileSource::FileSource(const QString& path, bool utf8)
    : file_(path),
      decoder_(utf8 ? QStringDecoder(QStringDecoder::Utf8) : QStringDecoder("windows-1252")) {
    latin1_fallback_ = !utf8 && !decoder_.isValid();
}

bool FileSource::read(QString& out, qsizetype max) {
    const QByteArray bytes = file_.read(std::min<qint64>(max, file_chunk));
    if (bytes.isEmpty()) {
        if (file_.error() != QFileDevice::NoError && error_.isEmpty()) error_ = file_.errorString();
        return false;
    }
    out.append(latin1_fallback_ ? QString::fromLatin1(bytes) : decoder_.decode(bytes));
    return true;
}

bool ends_inside_utf8_sequence(QByteArrayView tail) {
    // Step back over continuation bytes to the byte that started the last sequence.
    qsizetype i = tail.size();
    int continuation = 0;
    while (i > 0 && continuation < 4 && (uchar(tail[i - 1]) & 0xC0) == 0x80) {
        --i;
        ++continuation;
    }
    if (i == 0) return false;
    const uchar lead = uchar(tail[i - 1]);
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return continuation + 1 < length;
}

FileText examine_text_file(const QString& path) {
    FileText result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    // UTF-8 first, so that every character a user typed prints. A file that is not valid
    // UTF-8 comes from an 8-bit world; Windows-1252 keeps each of its bytes a character.
    // Whether it is blank is judged on the characters it will print as.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QStringDecoder cp1252("windows-1252");
    const auto blank = [](const QString& text) {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
    };
    bool blank_utf8 = true, blank_8bit = true;
    QByteArray tail;
    for (;;) {
        const QByteArray bytes = file.read(file_chunk);
        if (bytes.isEmpty()) break;
        if (result.utf8) {
            const QString text = utf8.decode(bytes);
            if (blank_utf8) blank_utf8 = blank(text);
            if (utf8.hasError()) result.utf8 = false;
        }
        if (blank_8bit)
            blank_8bit =
                blank(cp1252.isValid() ? cp1252.decode(bytes) : QString::fromLatin1(bytes));
        tail = (tail + bytes).right(4);
    }
    if (file.error() != QFileDevice::NoError) result.error = file.errorString();
    // A sequence cut off by the end of the file is no UTF-8 either.
    if (result.utf8 && ends_inside_utf8_sequence(tail)) result.utf8 = false;
    result.blank = result.utf8 ? blank_utf8 : blank_8bit;
    return result;
}

void TextControl::clear() {
    release_format_cache();
    source_.reset();
    source_done_ = true;
    buffer_.clear();
    start_ = scanned_ = 0;
    position_ = 0;
}

void TextControl::set_font(const QFont& font) {
    release_format_cache();
    font_ = font;
    tab_device_ = nullptr;
}

void TextControl::set_text(const QString& text) {
    set_source(std::make_unique<StringSource>(text));
}

void TextControl::set_source(std::unique_ptr<TextSource> source) {
    clear();
    source_ = std::move(source);
    source_done_ = !source_;
}

void TextControl::release_format_cache() {
    layout_.reset();
    layout_device_ = nullptr;
    next_line_ = 0;
}

// Reads until the unplaced text holds a line break or `wanted` characters. False when it is
// still empty.
bool TextControl::fill(qsizetype wanted) {
    for (;;) {
        const qsizetype have = buffer_.size() - start_;
        for (; scanned_ < buffer_.size(); ++scanned_)
            if (is_break(buffer_[scanned_])) break;
        const bool has_break = scanned_ < buffer_.size();
        // A CR at the end may be the first half of CR LF.
        const bool cr_at_end =
            has_break && scanned_ + 1 == buffer_.size() && buffer_[scanned_] == u'\r';
        if ((has_break || have >= wanted || source_done_) && !(cr_at_end && !source_done_))
            return have > 0;
        if (start_ > 0 && start_ * 2 >= buffer_.size()) {
            buffer_.remove(0, start_);
            scanned_ -= start_;
            start_ = 0;
        }
        if (!source_->read(buffer_, piece_size)) source_done_ = true;
    }
}

void TextControl::drop(qsizetype count) {
    start_ += count;
    position_ += count;
    scanned_ = std::max(scanned_, start_);
    if (start_ >= buffer_.size()) {
        buffer_.clear();
        start_ = scanned_ = 0;
    }
}

bool TextControl::next_piece(QPaintDevice* device, qreal width) {
    if (!fill(piece_size)) return false;
    const qsizetype have = buffer_.size() - start_;
    if (scanned_ < buffer_.size()) {
        piece_whole_ = true;
        piece_length_ = scanned_ - start_;
        const bool crlf = buffer_[scanned_] == u'\r' && scanned_ + 1 < buffer_.size() &&
                          buffer_[scanned_ + 1] == u'\n';
        break_length_ = crlf ? 2 : 1;
    } else {
        piece_whole_ = source_done_;
        piece_length_ = have;
        // Never split a surrogate pair between two pieces.
        if (!piece_whole_ && piece_length_ > 1 &&
            buffer_[start_ + piece_length_ - 1].isHighSurrogate())
            --piece_length_;
        break_length_ = 0;
    }
    layout_ = std::make_unique<QTextLayout>(buffer_.mid(start_, piece_length_), font_, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(tab_distance(device));
    layout_->setTextOption(option);
    layout_->beginLayout();
    qreal y = 0;
    for (;;) {
        QTextLine line = layout_->createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout_->endLayout();
    layout_device_ = device;
    layout_width_ = width;
    next_line_ = 0;
    return true;
}

// Qt multiplies a tab distance by the device's resolution over the screen's, so one number
// gives other stops on another screen. What it does to a known distance tells what to ask for
// to get half an inch on the paper.
qreal TextControl::tab_distance(QPaintDevice* device) {
    if (tab_device_ == device && tab_distance_ > 0) return tab_distance_;
    constexpr qreal probe = 1000;
    QTextLayout layout(QStringLiteral("\tx"), font_, device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(probe);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    const qreal stop = line.isValid() ? line.cursorToX(1) : 0;
    const qreal half_inch = device->logicalDpiX() / 2.0;
    tab_distance_ = stop > 0 ? probe * half_inch / stop : half_inch;
    tab_device_ = device;
    return tab_distance_;
}

// The last line of a piece cut from a longer paragraph may end differently once the text
// after it is known; it is laid out again with the next piece.
qsizetype TextControl::placeable_lines() const {
    const int lines = layout_->lineCount();
    return piece_whole_ || lines <= 1 ? lines : lines - 1;
}

qint64 TextControl::position() const {
    // Lines of the piece in hand that were placed count as well.
    if (layout_ && next_line_ < layout_->lineCount())
        return position_ + layout_->lineAt(next_line_).textStart();
    return position_;
}

bool TextControl::finished() {
    if (layout_ && next_line_ < placeable_lines()) return false;
    if (layout_) return !fill(1);
    return buffer_.size() - start_ == 0 && (source_done_ || !fill(1));
}

void TextControl::format_range(QPainter& painter, const QRectF& draw, bool render) {
    QPaintDevice* device = painter.device();
    const qreal width = draw.width();
    too_tall_ = 0;
    if (layout_ && (layout_device_ != device || layout_width_ != width)) {
        // Laid out for another page shape: start again from the first unplaced line.
        if (next_line_ < layout_->lineCount()) drop(layout_->lineAt(next_line_).textStart());
        release_format_cache();
    }
    const qreal bottom = draw.bottom() + 1e-6;
    qreal y = draw.top();
    bool placed = false;
    for (;;) {
        if (!layout_ && !next_piece(device, width)) return;
        const qsizetype lines = placeable_lines();
        for (; next_line_ < lines; ++next_line_) {
            const QTextLine line = layout_->lineAt(next_line_);
            if (y + line.height() > bottom) {
                // Nothing fits on a fresh page: printing would only give blank pages.
                if (!placed) too_tall_ = line.height();
                return;
            }
            if (render) line.draw(&painter, QPointF(draw.left(), y - line.y()));
            y += line.height();
            placed = true;
        }
        // Done with this piece: a whole paragraph goes with its line break; of a cut one, the
        // text before its last line.
        const qsizetype used =
            piece_whole_ ? piece_length_ + break_length_
                         : (lines < layout_->lineCount() ? layout_->lineAt(int(lines)).textStart()
                                                         : piece_length_);
        release_format_cache();
        drop(used);
    }
}

ZorlStatus frmPrint::PrintRTF(TextControl& RTF, std::int32_t LeftMarginWidth,
                              std::int32_t TopMarginHeight, std::int32_t RightMarginWidth,
                              std::int32_t BottomMarginHeight) {
    auto page = current_page();
    if (!page) return page.status;
    const QRectF draw = draw_rectangle(page_geometry(page.value), LeftMarginWidth, TopMarginHeight,
                                       RightMarginWidth, BottomMarginHeight);
    if (draw.isEmpty())
        return ZorlStatus::failure(ZorlStatus::InvalidValue,
                                   QStringLiteral("The margins (left %1, top %2, right %3, bottom "
                                                  "%4 twips) leave no room for text on the paper.")
                                       .arg(LeftMarginWidth)
                                       .arg(TopMarginHeight)
                                       .arg(RightMarginWidth)
                                       .arg(BottomMarginHeight));

    auto job = start_document(page.value, job_title_);
    if (!job) return job.status;
    QPainter& painter = job.value->painter();

    // Lengths in points, as the font size is given.
    const qreal points = RTF.font().pointSizeF();
    const auto no_line_fits = [&](qreal line_height) {
        return ZorlStatus::failure(
            ZorlStatus::InvalidValue,
            QStringLiteral("No line fits on the page: a line of the %1-point font is %2 points "
                           "high, and the margins (left %3, top %4, right %5, bottom %6 twips) "
                           "leave %7 points of height. Choose a smaller font or smaller margins.")
                .arg(points)
                .arg(line_height * 72.0 / painter.device()->logicalDpiY(), 0, 'f', 1)
                .arg(LeftMarginWidth)
                .arg(TopMarginHeight)
                .arg(RightMarginWidth)
                .arg(BottomMarginHeight)
                .arg(draw.height() * 72.0 / painter.device()->logicalDpiY(), 0, 'f', 1));
    };
    // A font larger than the room cannot place a line; one far larger than any paper is past
    // what the font engine measures (it answers with nonsense metrics), so it is refused before
    // it could print blank pages.
    const qreal em = points * painter.device()->logicalDpiY() / 72.0;
    if (em > draw.height()) return no_line_fits(em);
    const QFontMetricsF metrics(RTF.font(), painter.device());
    if (!(metrics.ascent() > 0) || metrics.height() < em / 2)
        return ZorlStatus::failure(
            ZorlStatus::InvalidValue,
            QStringLiteral("The %1-point font is too large to be laid out.").arg(points));

    for (;;) {
        const qint64 before = RTF.position();
        RTF.format_range(painter, draw, true);
        if (!RTF.source_error().isEmpty()) {
            RTF.release_format_cache();
            return ZorlStatus::failure(
                ZorlStatus::FileError,
                QStringLiteral("The text could not be read: %1").arg(RTF.source_error()));
        }
        if (RTF.line_too_tall() > 0) {
            const qreal line = RTF.line_too_tall();
            RTF.release_format_cache();
            return no_line_fits(line);
        }
        if (RTF.finished()) break;
        // A page that took no text would be followed by the same page forever.
        if (RTF.position() <= before) {
            RTF.release_format_cache();
            return ZorlStatus::failure(
                ZorlStatus::Failed,
                QStringLiteral("The text could not be laid out past character %1.").arg(before));
        }
        if (auto next = job.value->new_page(); !next) {
            RTF.release_format_cache();
            return next;
        }
    }
    RTF.release_format_cache();
    const auto sent = job.value->end_document();
    return sent.status;
}

} // namespace zorl
