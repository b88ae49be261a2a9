#pragma once
// The shown target's schedule as an iCalendar file: one all-day event per action, from its first
// to its last day as the action editor shows them. Without widgets; the text is libical's, so the
// format's escaping and line folding are the library's.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <vector>

namespace tav {

class Connection;

struct CalendarAction {
    qint64 rowid = 0; // the action's identity in toiminta2, kept for as long as the action
    QString name;     // nimi
    QDate start;      // alk_aika
    int days = 0;     // kesto: the last day is start + days
};

struct CalendarSchedule {
    qint64 target = 0;   // tav_numero
    QString target_name; // as the plan editor shows it
    std::vector<CalendarAction> actions;
};

// The UID of an action's event: the same for the same action in every export, so importing the
// file again updates the events instead of adding copies.
QString action_uid(qint64 target, qint64 action_rowid);

// The calendar text (UTF-8, lines ended by CR LF): one VEVENT per action with a valid start,
// DTSTART its first day and DTEND the day after its last (both VALUE=DATE), SUMMARY its name,
// DESCRIPTION the target's name. `stamp` is the DTSTAMP of every event.
QByteArray schedule_calendar_text(const CalendarSchedule& schedule, const QDateTime& stamp);

// The target's actions as stored, in rowid order: the order of the schedule.
std::vector<CalendarAction> read_calendar_actions(Connection& connection, qint64 target);

} // namespace tav
