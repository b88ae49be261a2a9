#pragma once
// The target plan report without widgets: its text, the control tools it lists (read through
// rs_tools) and the temporary file the print object prints.

#include <QString>
#include <QtGlobal>
#include <vector>

namespace tav {

struct Shared;

struct PlanTool {
    QString name;      // nimi
    qint64 kind = 0;   // kategoria
    QString principle; // teksti
};

// What the plan report prints, as the editor shows it at the moment of printing.
struct PlanReport {
    QString aim;
    QString target;
    QString content;
    QString resources;
    std::vector<PlanTool> tools;
};

// The printed kind of a control tool; empty for a value outside 0-5.
QString printed_tool_kind(qint64 kategoria);

// The report's text: every line ended by CR LF, the texts' own line breaks kept (as CR LF).
QString plan_report_text(const PlanReport& report);

// The tools of rs_tools in their order, from its first row. Leaves rs_tools on its first row
// when it has rows, so the control-tool list keeps a current row; a closed set has no tools.
std::vector<PlanTool> read_plan_tools(Shared& shared);

// The report file in the data folder, "tulostus": created for the report and removed when the
// object goes, whatever happened in between.
class ReportFile {
public:
    explicit ReportFile(QString path) : path_(std::move(path)) {}
    ~ReportFile();
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    const QString& path() const { return path_; }
    // Writes the text as UTF-8, emptying an existing file of the name; readable by the user
    // alone. Empty on success, otherwise why not.
    QString write(const QString& text);
    // Deletes the file now rather than when the object goes.
    void remove();

private:
    QString path_;
};

} // namespace tav
