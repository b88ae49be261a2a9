#include "reports/calendar_export.h"

#include "db/recordset.h"
#include "db/schema.h"

#include <libical/ical.h>
#include <memory>

namespace tav {
namespace {

struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

icaltimetype date_value(const QDate& d) {
    icaltimetype t = icaltime_null_date();
    t.year = d.year();
    t.month = d.month();
    t.day = d.day();
    return t;
}

// TEXT values take line feeds only: libical would write a carriage return as "\r", which the
// format does not know.
QByteArray text_value(const QString& s) {
    QString t = s;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.toUtf8();
}

} // namespace

QString action_uid(qint64 target, qint64 action_rowid) {
    return QStringLiteral("target%1-action%2@tavrelon.orlemund.org").arg(target).arg(action_rowid);
}

QByteArray schedule_calendar_text(const CalendarSchedule& schedule, const QDateTime& stamp) {
    Component calendar(icalcomponent_new_vcalendar());
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(
        calendar.get(), icalproperty_new_prodid(
                            "-//Orlemund Tavrelon//Orlemund Tavrelon " TAVRELON_VERSION "//EN"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_method(ICAL_METHOD_PUBLISH));

    const icaltimetype dtstamp = icaltime_from_timet_with_zone(time_t(stamp.toSecsSinceEpoch()), 0,
                                                               icaltimezone_get_utc_timezone());
    const QByteArray description = text_value(schedule.target_name);
    for (const CalendarAction& a : schedule.actions) {
        if (!a.start.isValid()) continue; // a row without a first day has no place in time
        icalcomponent* event = icalcomponent_new_vevent();
        const QByteArray uid = action_uid(schedule.target, a.rowid).toUtf8();
        const QByteArray summary = text_value(a.name);
        icalcomponent_add_property(event, icalproperty_new_uid(uid.constData()));
        icalcomponent_add_property(event, icalproperty_new_dtstamp(dtstamp));
        icalcomponent_add_property(event, icalproperty_new_dtstart(date_value(a.start)));
        // The action's last day is included: an all-day event ends the day after it.
        icalcomponent_add_property(
            event, icalproperty_new_dtend(date_value(a.start.addDays(qMax(a.days, 0) + 1))));
        icalcomponent_add_property(event, icalproperty_new_summary(summary.constData()));
        icalcomponent_add_property(event, icalproperty_new_description(description.constData()));
        // Months-long actions are plans, not appointments: they do not make the user busy.
        icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
        icalcomponent_add_component(calendar.get(), event);
    }
    char* text = icalcomponent_as_ical_string_r(calendar.get());
    QByteArray out(text);
    icalmemory_free_buffer(text);
    return out;
}

std::vector<CalendarAction> read_calendar_actions(Connection& connection, qint64 target) {
    // A set of its own: the shared rs_actions stands where the schedule left it.
    RecordSet rs(connection);
    rs.open(QString::fromLatin1(sql::actions_of_target), target);
    std::vector<CalendarAction> out;
    out.reserve(rs.record_count());
    if (rs.record_count() == 0) return out;
    for (rs.move_first(); rs.has_row(); rs.move_next())
        out.push_back({rs.rowid(), rs.value(QStringLiteral("nimi")).toString(),
                       rs.value(QStringLiteral("alk_aika")).toDate(),
                       int(rs.value(QStringLiteral("kesto")).toLongLong())});
    return out;
}

} // namespace tav
