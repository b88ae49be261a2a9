#pragma once
// The plan and the schedule outside the program: the two reports as PDF files, on the system's
// paper and without a printer, and the schedule as an iCalendar file. Each asks for the file in a
// save dialog, writes it whole or not at all, and says in a message box why when it could not.

#include <QPageSize>
#include <QString>

class QWidget;

namespace tav {

struct Shared;

enum class ExportKind { PlanPdf, SchedulePdf, Calendar };

// Where the save dialog starts: the target's name, made a safe file name, with `suffix`, in the
// user's documents folder (the home folder when there is none).
QString default_export_path(const QString& target_name, const QString& suffix);

// Whether the plan editor shows a target that this export can act on: the PDFs follow the Print
// button, the calendar needs a stored target.
bool can_export(Shared& shared, ExportKind kind);

// The exports. False when nothing was written: cancelled, refused or failed (the user was told).
bool export_report(Shared& shared, QWidget* parent, ExportKind kind);

} // namespace tav
