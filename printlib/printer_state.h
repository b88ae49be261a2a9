#pragma once
// The calling thread's printing state: which printer is the current one and in which
// orientation it prints. Printers are the system's CUPS queues.

#include "zorlprint_export.h"
#include "zorlprint_interface.h"

#include <QPageLayout>
#include <QStringList>

class QPrinter;

namespace zorl {

// Index of the first name that equals `wanted` once both are lower-cased and stripped of
// surrounding blanks, or -1.
ZORLPRINT_EXPORT qsizetype find_printer(const QStringList& names, const QString& wanted);

// Device name of the current printer: the one selected last, else the system's default queue,
// else the first queue. Fails when there is none.
ZorlResult<QString> current_printer();
ZorlResult<QString> current_driver_name();

// Makes the first installed printer whose name matches `wanted` the current one. A name that
// matches nothing changes nothing and is not an error.
void select_printer(const QString& wanted);

ZorlResult<::Orientation> current_orientation();
ZorlStatus set_current_orientation(::Orientation value);

// Points `printer` at the current printer, in the current orientation, with the printable area
// the device really has, ready to start a job called `title`.
ZorlStatus prepare_job_printer(QPrinter& printer, const QString& title);

// Tests and benchmarks: this thread's jobs go to a PDF file with the given paper and printable
// area (the layout's margins) instead of a queue. Selection and orientation keep working.
ZORLPRINT_EXPORT void print_to_pdf_file(const QString& path, const QPageLayout& paper);
ZORLPRINT_EXPORT void print_to_printer();

} // namespace zorl
