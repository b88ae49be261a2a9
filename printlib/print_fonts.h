#pragma once
// Which font names the system can print with. Every installed face can be embedded in a print
// job, so the printer's fonts are the system's fonts.

#include "zorlprint_export.h"

#include <QString>

namespace zorl {

// True when `name`, ignoring letter case and surrounding blanks, is an installed font family,
// or a family the font configuration firmly replaces by an installed metric-compatible one
// ("Times New Roman" by "Liberation Serif"). A merely similar fallback does not count.
ZORLPRINT_EXPORT bool is_printable_font(const QString& name);

} // namespace zorl
