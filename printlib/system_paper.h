#pragma once
// The paper this computer prints on when a printer does not say, found as libpaper finds it: the
// paper named by PAPERSIZE, else in the file PAPERCONF names, else in /etc/papersize; else the
// locale's LC_PAPER; else A4.

#include "zorlprint_export.h"

#include <QPageSize>
#include <QString>
#include <optional>

namespace zorl {

// A paper by the names libpaper and /etc/papersize use ("a4", "letter", "legal", ...), letter
// case ignored.
ZORLPRINT_EXPORT std::optional<QPageSize> paper_by_name(const QString& name);

ZORLPRINT_EXPORT QPageSize system_paper();

} // namespace zorl
