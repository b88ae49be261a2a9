#include "frm_print.h"

#include "printer_state.h"

#include <QPainter>
#include <QPrinter>
#include <QTextOption>
#include <algorithm>

namespace zorl {

PageGeometry page_geometry(const QPrinter& printer) {
    const qreal to_twips = 1440.0 / printer.resolution();
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF printable = printer.pageRect(QPrinter::DevicePixel);
    return {paper.size() * to_twips, (printable.topLeft() - paper.topLeft()) * to_twips};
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

void TextControl::clear() {
    release_format_cache();
    text_.clear();
    paragraphs_.clear();
}

void TextControl::set_font(const QFont& font) {
    release_format_cache();
    font_ = font;
}

void TextControl::set_text(const QString& text) {
    release_format_cache();
    text_ = text;
    paragraphs_.clear();
    // CR LF, LF, CR and the paragraph separator each end a paragraph. The empty paragraph after
    // a final line break starts at the text's end, so it never gets a page of its own.
    qsizetype start = 0;
    const qsizetype n = text_.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text_[i];
        if (c != u'\n' && c != u'\r' && c != QChar::ParagraphSeparator) continue;
        paragraphs_.push_back({start, i});
        if (c == u'\r' && i + 1 < n && text_[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    paragraphs_.push_back({start, n});
}

void TextControl::release_format_cache() {
    layout_.reset();
    layout_device_ = nullptr;
    next_line_ = 0;
}

void TextControl::start_layout(qsizetype paragraph, qsizetype from, QPaintDevice* device,
                               qreal width) {
    const Paragraph& p = paragraphs_[paragraph];
    layout_ = std::make_unique<QTextLayout>(text_.mid(from, p.end - from), font_, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(device->logicalDpiX() / 2.0);
    layout_->setTextOption(option);
    layout_->setCacheEnabled(true);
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
    layout_paragraph_ = paragraph;
    layout_from_ = from;
    layout_device_ = device;
    layout_width_ = width;
    next_line_ = 0;
}

qsizetype TextControl::line_start(qsizetype line) const {
    return layout_from_ + layout_->lineAt(int(line)).textStart();
}

qsizetype TextControl::format_range(QPainter& painter, const QRectF& draw_px, qsizetype cp_min,
                                    bool render) {
    const qsizetype length = text_.size();
    cp_min = std::max<qsizetype>(cp_min, 0);
    if (cp_min >= length || paragraphs_.empty()) return length;
    QPaintDevice* device = painter.device();
    const qreal width = draw_px.width();

    // The page loop asks for the position the previous page stopped at; then the paragraph
    // being printed is already laid out. Any other position is laid out afresh from there.
    const bool resume = layout_ && layout_device_ == device && layout_width_ == width &&
                        next_line_ < layout_->lineCount() && line_start(next_line_) == cp_min;
    if (!resume) {
        // The first paragraph that ends at or after cp_min holds it (or starts after it, when
        // cp_min points into a CR LF pair).
        auto it = std::lower_bound(paragraphs_.begin(), paragraphs_.end(), cp_min,
                                   [](const Paragraph& p, qsizetype cp) { return p.end < cp; });
        if (it == paragraphs_.end()) return length;
        start_layout(it - paragraphs_.begin(), std::max(cp_min, it->start), device, width);
    }

    const qreal bottom = draw_px.bottom() + 1e-6;
    qreal y = draw_px.top();
    bool placed = false;
    for (;;) {
        for (; next_line_ < layout_->lineCount(); ++next_line_) {
            const QTextLine line = layout_->lineAt(next_line_);
            if (placed && y + line.height() > bottom) return line_start(next_line_);
            if (render) line.draw(&painter, QPointF(draw_px.left(), y - line.y()));
            y += line.height();
            placed = true;
        }
        const qsizetype next = layout_paragraph_ + 1;
        if (next >= qsizetype(paragraphs_.size())) return length;
        start_layout(next, paragraphs_[next].start, device, width);
    }
}

ZorlStatus frmPrint::PrintRTF(TextControl& RTF, std::int32_t LeftMarginWidth,
                              std::int32_t TopMarginHeight, std::int32_t RightMarginWidth,
                              std::int32_t BottomMarginHeight) {
    QPrinter printer(QPrinter::HighResolution);
    if (auto ready = prepare_job_printer(printer, job_title_); !ready) return ready;
    const QString device_name =
        printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();

    const QRectF draw = draw_rectangle(page_geometry(printer), LeftMarginWidth, TopMarginHeight,
                                       RightMarginWidth, BottomMarginHeight);
    if (draw.isEmpty())
        return ZorlStatus::failure(ZorlStatus::InvalidValue,
                                   QStringLiteral("The margins (left %1, top %2, right %3, bottom "
                                                  "%4 twips) leave no room for text on the paper.")
                                       .arg(LeftMarginWidth)
                                       .arg(TopMarginHeight)
                                       .arg(RightMarginWidth)
                                       .arg(BottomMarginHeight));
    const qreal to_px = printer.resolution() / 1440.0;
    const QRectF draw_px(draw.topLeft() * to_px, draw.size() * to_px);

    QPainter painter;
    if (!painter.begin(&printer))
        return ZorlStatus::failure(
            ZorlStatus::PrinterError,
            QStringLiteral("The print job on \"%1\" could not be started.").arg(device_name));

    const qsizetype length = RTF.text_length();
    qsizetype cp_min = 0;
    for (;;) {
        const qsizetype next = RTF.format_range(painter, draw_px, cp_min, true);
        if (next >= length) break;
        // A page that took no text would be followed by the same page forever.
        if (next <= cp_min) {
            printer.abort();
            RTF.release_format_cache();
            return ZorlStatus::failure(
                ZorlStatus::Failed,
                QStringLiteral("The text could not be laid out past character %1.").arg(cp_min));
        }
        cp_min = next;
        if (!printer.newPage()) {
            printer.abort();
            RTF.release_format_cache();
            return ZorlStatus::failure(
                ZorlStatus::PrinterError,
                QStringLiteral("The printer \"%1\" could not start a new page.").arg(device_name));
        }
    }
    const bool ended = painter.end();
    RTF.release_format_cache();
    if (!ended)
        return ZorlStatus::failure(
            ZorlStatus::PrinterError,
            QStringLiteral("The print job on \"%1\" could not be finished.").arg(device_name));
    return {};
}

} // namespace zorl
