/*
 * Exports the plan or the schedule to a file the user picks. export_report first checks that the
 * editor shows a target this kind can act on. It then reads the actions for a calendar, or
 * requires the printer object for a PDF, asks for a path and adds the kind's suffix when none was
 * typed. A calendar is written straight from the stored actions. A PDF comes from the same run as
 * printing, with the printer's jobs redirected by PdfRedirect into a temporary folder, and is then
 * copied into place. Every failure after the dialog goes through not_exported, which also turns
 * the busy pointer off.
 */
#include "reports/report_export.h"

#include "planner/suunnitelma.h"
#include "printlib/system_paper.h"
#include "reports/calendar_export.h"
#include "reports/print_reports.h"
#include "shell/atomic_file.h"
#include "shell/busy_pointer.h"
#include "shell/seams.h"
#include "shell/shared.h"
#include "shell/tekstikoko.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeZone>

namespace tav {
namespace {

struct KindText {
    const char* what;    // subject of the failure message
    const char* caption; // of the save dialog
    const char* suffix;
    const char* filter;
};

// The suffix goes whole into the suggested name, and from its last dot onto a typed name without
// one. For example, " schedule.pdf" suggests "Pilot schedule.pdf" but adds only ".pdf".
KindText text_of(ExportKind kind) {
    switch (kind) {
    case ExportKind::PlanPdf:
        return {"The plan", "Export the plan as PDF", ".pdf", "PDF files (*.pdf)"};
    case ExportKind::SchedulePdf:
        return {"The schedule", "Export the schedule as PDF", " schedule.pdf", "PDF files (*.pdf)"};
    case ExportKind::Calendar:
        return {"The schedule", "Export the schedule to a calendar", ".ics",
                "iCalendar files (*.ics)"};
    }
    // Reached only for a value outside the enum; the empty strings keep every pointer usable.
    return {"", "", "", ""};
}

// The busy pointer goes off first, so the user answers with the normal pointer. Always false, for
// the caller to return.
bool not_exported(Shared& shared, QWidget* parent, ExportKind kind, const QString& why) {
    set_screen_busy(false);
    shared.message_box(parent,
                       QStringLiteral("%1 could not be exported.\n\n%2")
                           .arg(QLatin1String(text_of(kind).what), why),
                       Buttons::Ok, Icon::Warning);
    return false;
}

// While it lives, jobs of the process's printer go to a PDF file on the system's paper, printable
// to its edges, as a PDF has no part a printer cannot reach. The program redirects jobs only
// here, so afterwards they go to printers again.
class PdfRedirect {
public:
    PdfRedirect(ZorlPrinting& printing, const QString& path) : printing_(printing) {
        printing_.print_to_pdf_file(path, QPageLayout(zorl::system_paper(), QPageLayout::Portrait,
                                                      QMarginsF(), QPageLayout::Point));
    }
    ~PdfRedirect() { printing_.print_to_printer(); }
    PdfRedirect(const PdfRedirect&) = delete;
    PdfRedirect& operator=(const PdfRedirect&) = delete;

private:
    ZorlPrinting& printing_;
};

// A name with any suffix is kept as typed: "plan.txt" stays as it is, while "plan" becomes
// "plan.pdf".
QString with_suffix(const QString& path, const char* suffix) {
    if (!QFileInfo(path).suffix().isEmpty()) return path;
    const QString s = QString::fromLatin1(suffix);
    return path + s.mid(s.lastIndexOf(QLatin1Char('.')));
}

} // namespace

QString default_export_path(const QString& target_name, const QString& suffix) {
    QString name;
    // Path separators and control characters become underscores, so the name stays inside the
    // folder: "a/b" gives "a_b".
    for (const QChar c : target_name.trimmed())
        name += (c == QLatin1Char('/') || c == QLatin1Char('\\') ||
                 c.category() == QChar::Other_Control)
                    ? QLatin1Char('_')
                    : c;
    // A leading dot would hide the file.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    // A name left with nothing but spaces, or emptied by the dot removal (such as ".."), falls
    // back to a fixed name.
    if (name.trimmed().isEmpty()) name = QStringLiteral("Orlemund Tavrelon");
    return QDir(default_save_folder()).filePath(name + suffix);
}

bool can_export(Shared& shared, ExportKind kind) {
    suunnitelma* editor = shared.plan_editor;
    if (!editor) return false;
    // The calendar reads stored actions, so it needs the editor browsing rather than editing. The
    // PDFs follow whether cmd_sulje is enabled.
    if (kind == ExportKind::Calendar) return editor->state() == EditorState::Browsing;
    return editor->cmd_sulje->isEnabled();
}

bool export_report(Shared& shared, QWidget* parent, ExportKind kind) {
    const KindText text = text_of(kind);
    if (!can_export(shared, kind)) {
        shared.message_box(parent,
                           QStringLiteral("No target is shown, so there is nothing to export. "
                                          "Choose a target in the plan editor first."),
                           Buttons::Ok, Icon::Information);
        return false;
    }
    suunnitelma* editor = shared.plan_editor;
    const QString target_name = editor->Combo1->currentText();
    const qint64 target = shared.current_target;

    std::vector<CalendarAction> actions;
    if (kind == ExportKind::Calendar) {
        try {
            // Read before the dialog, so a target without actions is refused before the user picks
            // a file.
            actions = read_calendar_actions(shared.db_connection, target);
        } catch (const DbError& e) {
            shared.report_error(parent, e);
            return false;
        }
        if (actions.empty()) {
            shared.message_box(parent,
                               QStringLiteral("The target has no actions, so there is nothing "
                                              "to export to a calendar."),
                               Buttons::Ok, Icon::Information);
            return false;
        }
    } else if (!shared.host().ZorlPrinter) {
        return not_exported(shared, parent, kind, shared.host().print_unavailable_reason);
    }

    QString path = shared.seams->save_file_name(
        parent, QLatin1String(text.caption),
        default_export_path(target_name, QLatin1String(text.suffix)), QLatin1String(text.filter));
    // An empty path means the dialog was cancelled, so no message is shown.
    if (path.isEmpty()) return false;
    path = with_suffix(path, text.suffix);

    set_screen_busy(true);
    try {
        if (kind == ExportKind::Calendar) {
            // Every event's DTSTAMP is the start of today in UTC, so exports made on the same day
            // carry the same stamp.
            const QDateTime stamp(shared.seams->today(), QTime(0, 0), QTimeZone::utc());
            write_file_atomically(
                path, schedule_calendar_text({target, target_name, actions}, stamp), 0644);
        } else {
            // The report is made in a private folder of its own, then put in place whole.
            QTemporaryDir work;
            // The QTemporaryDir deletes the folder and the PDF in it on every way out of this
            // block.
            if (!work.isValid())
                return not_exported(shared, parent, kind,
                                    QStringLiteral("No temporary folder could be made: %1")
                                        .arg(work.errorString()));
            const QString pdf = work.filePath(QStringLiteral("export.pdf"));
            ReportRun run;
            {
                // The redirect ends at the closing brace, before the run is judged. So the
                // messages below, and any later print, go to printers again.
                PdfRedirect to_file(*shared.host().ZorlPrinter, pdf);
                run = kind == ExportKind::PlanPdf ? run_target_plan(shared, parent)
                                                  : run_schedule(shared, parent);
            }
            // The database error was shown inside the run, which also turned the busy pointer off.
            if (run.reported) return false;
            if (!run.ok()) return not_exported(shared, parent, kind, run.status.message);
            // The chosen path gets the whole PDF, with mode 0644.
            copy_file_atomically(pdf, path, 0644);
        }
    } catch (const FileError& e) {
        // Both atomic writes report failure as FileError, so the calendar and the PDF share this
        // message.
        return not_exported(shared, parent, kind, QString::fromStdString(e.what()));
    }
    set_screen_busy(false);
    return true;
}

} // namespace tav
