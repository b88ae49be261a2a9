#include "reports/plan_report.h"

#include "planner/control_tools.h"
#include "shell/shared.h"

#include <QFile>

namespace tav {
namespace {

// A text as it stands in the report: its own line breaks, whatever they were typed or stored
// as, become the report's CR LF.
QString with_report_breaks(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

} // namespace

QString printed_tool_kind(qint64 kategoria) {
    return is_tool_kind(kategoria) ? QString::fromLatin1(tool_kinds[kategoria].caption) : QString();
}

QString plan_report_text(const PlanReport& report) {
    QString out;
    auto line = [&out](const QString& text) {
        out += with_report_breaks(text);
        out += QStringLiteral("\r\n");
    };
    line(QStringLiteral("The aim: ") + report.aim);
    line(QString());
    line(QStringLiteral("The target: ") + report.target);
    line(QString());
    line(QStringLiteral("The content of the target:"));
    line(report.content);
    line(QString());
    line(QStringLiteral("Necessary resources:"));
    line(report.resources);
    line(QString());
    line(QStringLiteral("Control tools of the target:"));
    for (const PlanTool& tool : report.tools) {
        line(QString());
        line(QStringLiteral("Name:  ") + tool.name);
        line(QStringLiteral("Type: ") + printed_tool_kind(tool.kind));
        line(QStringLiteral("Principle: ") + tool.principle);
    }
    return out;
}

std::vector<PlanTool> read_plan_tools(Shared& shared) {
    std::vector<PlanTool> tools;
    RecordSet* rs = shared.rs_tools.get();
    // Every tool the list shows is printed, wherever the set happened to stand.
    if (!rs || !rs->is_open() || rs->record_count() == 0) return tools;
    tools.reserve(rs->record_count());
    for (rs->move_first(); !rs->eof(); rs->move_next())
        tools.push_back({rs->value(QStringLiteral("nimi")).toString(),
                         rs->value(QStringLiteral("kategoria")).toLongLong(),
                         rs->value(QStringLiteral("teksti")).toString()});
    rs->move_first();
    return tools;
}

ReportFile::~ReportFile() {
    remove();
}

void ReportFile::remove() {
    QFile::remove(path_);
}

QString ReportFile::write(const QString& text) {
    QFile file(path_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return file.errorString();
    // The plan is the user's own: an older file of the name may have had wider permissions.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush()) return file.errorString();
    file.close();
    if (file.error() != QFileDevice::NoError) return file.errorString();
    return {};
}

} // namespace tav
