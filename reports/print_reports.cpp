#include "reports/print_reports.h"

#include "planner/suunnitelma.h"
#include "printlib/zorlprint_interface.h"
#include "reports/plan_report.h"
#include "reports/schedule_report.h"
#include "shell/busy_pointer.h"
#include "shell/shared.h"
#include "shell/tekstikoko.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

namespace tav {
namespace {

// Says why nothing was printed; false, for the caller to return.
bool not_printed(Shared& shared, QWidget* parent, const QString& what, const QString& why) {
    // The report is over: the user answers this with the normal pointer.
    set_screen_busy(false);
    shared.message_box(parent, QStringLiteral("%1 could not be printed.\n\n%2").arg(what, why),
                       Buttons::Ok, Icon::Warning);
    return false;
}

} // namespace

bool print_target_plan(Shared& shared, QWidget* parent) {
    const QString what = QStringLiteral("The plan");
    suunnitelma* editor = shared.plan_editor;
    if (!editor) return false;
    tekstikoko& host = shared.host();
    if (!host.ZorlPrint1) return not_printed(shared, parent, what, host.print_unavailable_reason);

    PlanReport report;
    report.aim = editor->lbl_paamaara->text();
    report.target = editor->Combo1->currentText();
    report.content = editor->Text2->toPlainText();
    report.resources = editor->Text6->toPlainText();
    try {
        report.tools = read_plan_tools(shared);
    } catch (const DbError& e) {
        set_screen_busy(false);
        shared.report_error(parent, e);
        return false;
    }

    ReportFile file(shared.path(QString::fromLatin1(report_file_name)));
    const QString write_error = file.write(plan_report_text(report));
    if (!write_error.isEmpty()) {
        file.remove(); // whatever part of it was written
        return not_printed(shared, parent, what,
                           QStringLiteral("The report file \"%1\" could not be written: %2")
                               .arg(file.path(), write_error));
    }
    const ZorlResult<bool> printed = host.ZorlPrint1->PrintFile(file.path());
    // The job has the text now (or never will): the plan's text leaves the disk before anything
    // else can happen, such as a message box that a logout ends without a return.
    file.remove();
    if (!printed.ok()) return not_printed(shared, parent, what, printed.status.message);
    return printed.value;
}

bool print_schedule(Shared& shared, QWidget* parent) {
    const QString what = QStringLiteral("The schedule");
    suunnitelma* editor = shared.plan_editor;
    if (!editor) return false;
    tekstikoko& host = shared.host();
    if (!host.ZorlPrinter) return not_printed(shared, parent, what, host.print_unavailable_reason);

    ScheduleReport report;
    report.aim = editor->lbl_paamaara->text();
    report.target = editor->Combo1->currentText();
    const QLabel* dates[] = {editor->Label8, editor->Label9, editor->Label10, editor->Label11};
    for (int i = 0; i < 4; ++i)
        report.axis[i] = dates[i]->text();
    try {
        read_schedule_rows(shared, report);
    } catch (const DbError& e) {
        set_screen_busy(false);
        shared.report_error(parent, e);
        return false;
    }

    auto job = host.ZorlPrinter->start_document(QStringLiteral("Scheduling ") + report.target);
    if (!job.ok()) return not_printed(shared, parent, what, job.status.message);
    const ScheduleLayout layout = layout_schedule(report, report_page(*job.value));
    const ZorlStatus drawn = draw_schedule(layout, *job.value);
    if (!drawn) return not_printed(shared, parent, what, drawn.message);
    const ZorlResult<int> sent = job.value->end_document();
    if (!sent.ok()) return not_printed(shared, parent, what, sent.status.message);
    return true;
}

} // namespace tav
