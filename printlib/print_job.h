#pragma once
// A document on the current printer: pages are drawn into a temporary PDF (QPdfWriter), which
// is made cheap for the queue's filters and handed to CUPS at the end. The job knows its fate:
// a refusal, a missing job id or a failed write is a failure carrying the reason. The temporary
// files are removed in every case.

#include "zorlprint_export.h"
#include "zorlprint_interface.h"

#include <memory>

namespace zorl {

// Starts a document titled `title` on the current printer, prepared (printer_state.h).
ZORLPRINT_EXPORT ZorlResult<std::unique_ptr<ZorlPrintJob>> start_document(const QString& title);
// The same on a page prepared already.
ZorlResult<std::unique_ptr<ZorlPrintJob>> start_document(const ZorlPage& page,
                                                         const QString& title);

} // namespace zorl
