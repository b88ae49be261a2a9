#pragma once
// The process's printing state: which printer is the current one and in which orientation it
// prints, shared by every print object and by what the program draws on the printer itself.
// Printers are the system's CUPS queues.

#include "zorlprint_export.h"
#include "zorlprint_interface.h"

#include <QPageLayout>
#include <QStringList>

namespace zorl {

// The one rule for names of printers and fonts: equal once both are lower-cased and stripped of
// surrounding blanks.
ZORLPRINT_EXPORT QString name_key(const QString& name);
ZORLPRINT_EXPORT bool same_name(const QString& a, const QString& b);

// Index of the first of `names` that matches `wanted`, or -1.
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

// The current printer with its default paper and printable area, in the current orientation.
ZorlResult<ZorlPage> current_page();

// Hands the finished PDF at `pdf_path` to the printer `page` was prepared for: a CUPS job whose
// id is the value, or, while jobs are redirected, the redirect's file (value 0).
ZorlResult<int> submit_pdf(const ZorlPage& page, const QString& pdf_path, const QString& title);

// Tests and tools: jobs go to a PDF file with the given paper and printable area (the
// layout's margins) instead of a queue. Selection and orientation keep working.
ZORLPRINT_EXPORT void print_to_pdf_file(const QString& path, const QPageLayout& paper);
ZORLPRINT_EXPORT void print_to_printer();

// The process's printer as the program sees it through the library's factory.
ZORLPRINT_EXPORT ZorlPrinting& printing();

} // namespace zorl
