/*
 * Runs the two printed reports and turns their failures into messages. The run functions take the
 * target from the plan editor's widgets and the rows from the shared record sets, then print. The
 * plan goes out as a text file through the print object. The schedule goes out as a laid-out chart
 * on a job of the printer. A run returns a ReportRun instead of showing anything, so the PDF
 * export can reuse it. The print functions pass a failed run to not_printed, which may in turn
 * call export_report for a PDF.
 */
#include "reports/print_reports.h"

#include "planner/suunnitelma.h"
#include "reports/plan_report.h"
#include "reports/report_export.h"
#include "reports/schedule_report.h"
#include "shell/busy_pointer.h"
#include "shell/database_file.h"
#include "shell/shared.h"
#include "shell/tekstikoko.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

namespace tav {
namespace {

ReportRun failed(ZorlStatus::Code code, const QString& why) {
    return {ZorlStatus::failure(code, why), false};
}

// Marks a failure the user has already seen. Its empty message is never shown, as not_printed and
// export_report both stop on `reported`.
ReportRun reported_already() {
    return {ZorlStatus::failure(ZorlStatus::Failed, QString()), true};
}

// Says why nothing was printed; false, for the caller to return. Without a printer the report
// can still go to a PDF file: the user is asked.
bool not_printed(Shared& shared, QWidget* parent, const QString& what, const ReportRun& run,
                 ExportKind as_pdf) {
    // A database error was already shown where it happened, so a second box here would only repeat
    // it.
    if (run.reported) return false;
    // The report is over: the user answers this with the normal pointer.
    set_screen_busy(false);
    const QString text =
        QStringLiteral("%1 could not be printed.\n\n%2").arg(what, run.status.message);
    // Only a missing printer offers the PDF; every other failure ends with this warning.
    if (run.status.code != ZorlStatus::NoPrinter) {
        shared.message_box(parent, text, Buttons::Ok, Icon::Warning);
        return false;
    }
    if (shared.message_box(parent,
                           text + QStringLiteral("\n\nDo you want to save it as a PDF file "
                                                 "instead?"),
                           Buttons::YesNo, Icon::Warning) == Answer::Yes)
        export_report(shared, parent, as_pdf);
    // False even when the PDF was saved, since nothing was printed.
    return false;
}

} // namespace

ReportRun run_target_plan(Shared& shared, QWidget* parent) {
    suunnitelma* editor = shared.plan_editor;
    if (!editor) return failed(ZorlStatus::Failed, QStringLiteral("No target is shown."));
    tekstikoko& host = shared.host();
    // ZorlPrint1 is the object that prints this report. Without it, the host's reason becomes the
    // message.
    if (!host.ZorlPrint1) return failed(ZorlStatus::Failed, host.print_unavailable_reason);

    PlanReport report;
    report.aim = editor->lbl_paamaara->text();
    report.target = editor->Combo1->currentText();
    report.content = editor->Text2->toPlainText();
    report.resources = editor->Text6->toPlainText();
    // A database error while reading rs_tools is shown here, with the busy pointer off first. The
    // run is then marked reported, so the caller adds no box of its own.
    try {
        report.tools = read_plan_tools(shared);
    } catch (const DbError& e) {
        set_screen_busy(false);
        shared.report_error(parent, e);
        return reported_already();
    }

    // The ReportFile's destructor also deletes the file on every return below.
    ReportFile file(shared.path(QString::fromLatin1(report_file_name)));
    const QString write_error = file.write(plan_report_text(report));
    if (!write_error.isEmpty()) {
        file.remove(); // whatever part of it was written
        return failed(ZorlStatus::FileError,
                      QStringLiteral("The report file \"%1\" could not be written: %2")
                          .arg(file.path(), write_error));
    }
    const ZorlResult<bool> printed = host.ZorlPrint1->PrintFile(file.path());
    // The job has the text now (or never will): the plan's text leaves the disk before anything
    // else can happen, such as a message box that a logout ends without a return.
    file.remove();
    // A refused job keeps the print object's own status and message.
    if (!printed.ok()) return {printed.status, false};
    if (!printed.value)
        return failed(ZorlStatus::Failed, QStringLiteral("The print object printed nothing."));
    return {};
}

ReportRun run_schedule(Shared& shared, QWidget* parent) {
    suunnitelma* editor = shared.plan_editor;
    if (!editor) return failed(ZorlStatus::Failed, QStringLiteral("No target is shown."));
    tekstikoko& host = shared.host();
    if (!host.ZorlPrinter) return failed(ZorlStatus::Failed, host.print_unavailable_reason);

    ScheduleReport report;
    report.aim = editor->lbl_paamaara->text();
    report.target = editor->Combo1->currentText();
    try {
        read_schedule_rows(shared, report);
    } catch (const DbError& e) {
        set_screen_busy(false);
        shared.report_error(parent, e);
        return reported_already();
    }

    // The layout is measured on this job's page, so it can only be made after the job has started.
    auto job = host.ZorlPrinter->start_document(QStringLiteral("Scheduling ") + report.target);
    if (!job.ok()) return {job.status, false};
    const ScheduleLayout layout = layout_schedule(report, report_page(*job.value));
    const ZorlStatus drawn = draw_schedule(layout, *job.value);
    if (!drawn) return {drawn, false};
    const ZorlResult<int> sent = job.value->end_document();
    // Only the status of ending the document counts; its int value is not used.
    return {sent.status, false};
}

bool print_target_plan(Shared& shared, QWidget* parent) {
    // Without an editor, nothing runs and nothing is said. A direct run would instead fail with
    // "No target is shown."
    if (!shared.plan_editor) return false;
    const ReportRun run = run_target_plan(shared, parent);
    if (!run.ok())
        return not_printed(shared, parent, QStringLiteral("The plan"), run, ExportKind::PlanPdf);
    return true;
}

bool print_schedule(Shared& shared, QWidget* parent) {
    if (!shared.plan_editor) return false;
    const ReportRun run = run_schedule(shared, parent);
    if (!run.ok())
        return not_printed(shared, parent, QStringLiteral("The schedule"), run,
                           ExportKind::SchedulePdf);
    return true;
}

} // namespace tav
