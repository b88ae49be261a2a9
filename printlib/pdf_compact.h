#pragma once
// Makes a PDF written by QPdfWriter cheap for a print queue's filters. Qt places every glyph
// with its own text operator ("x y Td <glyph> Tj"); the queue's PDF-to-PostScript step then
// handles each glyph as a separate string and takes about twenty times as long as for the same
// text shown a run at a time. The rewrite shows each run of glyphs on one baseline with a single
// TJ operator whose adjustments keep every glyph exactly where Qt put it.

#include "zorlprint_export.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace zorl {

// Rewrites the text of one page's content stream. `widths(font, glyph)` gives a glyph's advance
// in thousandths of the font size, or a negative value when unknown (that glyph keeps its own
// operator). Lines that are not Qt's glyph operators pass through unchanged.
using GlyphWidths = std::function<double(int font, int glyph)>;
ZORLPRINT_EXPORT QByteArray compact_text_operators(const QByteArray& content,
                                                   const GlyphWidths& widths);

// Writes `in` rewritten to `out`, reading one object at a time so that memory stays small
// whatever the size. False when `in` is not laid out as QPdfWriter writes it; `out` is then
// not usable and the caller keeps `in`.
ZORLPRINT_EXPORT bool compact_pdf_text(const QString& in, const QString& out);

} // namespace zorl
