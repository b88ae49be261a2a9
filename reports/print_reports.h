#pragma once
// The two reports of the print selection, as the plan editor shows the target at the moment of
// printing. Each tells the user, in a message box, when it printed nothing: no print library,
// no printer, a report file that cannot be written, or a job the printer refused. For want of a
// printer it offers to save the report as a PDF file instead.

#include "printlib/zorlprint_interface.h"

class QWidget;

namespace tav {

struct Shared;

// The plan: the report text into the data folder's "tulostus", printed by the print object,
// the file removed afterwards whatever happened. rs_tools is left on its first row.
// True when the printer accepted the job.
bool print_target_plan(Shared& shared, QWidget* parent);

// The schedule: drawn on the current printer as a bar chart. Leaves view_days set to the
// period's length and rs_actions on its last row. True when the printer accepted the job.
bool print_schedule(Shared& shared, QWidget* parent);

// The reports' own work, without messages: printed on the process's current printer, or into
// the PDF file jobs are redirected to. `reported` when a database error was already shown.
struct ReportRun {
    ZorlStatus status;
    bool reported = false;
    bool ok() const { return status.ok() && !reported; }
};
ReportRun run_target_plan(Shared& shared, QWidget* parent);
ReportRun run_schedule(Shared& shared, QWidget* parent);

} // namespace tav
