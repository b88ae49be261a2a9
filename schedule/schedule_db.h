#pragma once
// What the scheduling forms write: the target's period row and its action rows, through the
// shared record sets. On a database error each function reads its set again, so no half-made or
// changed row stays waiting to be written by a later move, and throws the DbError on.

#include <QDate>
#include <QString>
#include <array>
#include <optional>

namespace tav {

struct Shared;
class RecordSet;

// The axis dates of the period on which rs_period stands (schedule_axis): none without a row.
std::optional<std::array<QDate, 4>> period_axis(const RecordSet* period);

// The stored period of a target as it is on disk. A value that is missing or cannot be read is
// marked, never replaced by a made-up one, so nothing derived from it gets written back.
struct StoredPeriod {
    QDate start;     // alk_aika; invalid when missing or not a date
    int days = -1;   // kesto; -1 when missing, not a whole number, negative or too large
    int choice = -1; // kesto_c; -1 when not one of the ten choices
    // The schedule's axis can be drawn: first day and length are known.
    bool axis_readable() const { return start.isValid() && days >= 0; }
    bool choice_readable() const { return choice >= 0; }
};
StoredPeriod read_period(const RecordSet& period);

// The stored dates of an action: alk_aika and kesto as for the period.
struct StoredAction {
    QDate start;
    int days = -1;
    bool readable() const { return start.isValid() && days >= 0; }
};
StoredAction read_action(const RecordSet& actions);

// Stores the shown target's period (tav_nro from rs_targets' current row): first day, its length
// for the choice, and the choice. The row stays current in rs_period; period_known becomes True.
void store_period(Shared& shared, const QDate& start, int choice);

// Stores the period over the current row of rs_period, whose values could not be read.
void replace_period(Shared& shared, const QDate& start, int choice);

// Lengthens the stored period to a longer choice: kesto_c, kesto and view_days follow from the
// period's own first day. Returns at once when rs_period has no current row.
void lengthen_period(Shared& shared, int choice);

// Writes the action: a new row for the shown target when new_action_mode, otherwise the current
// row of rs_actions. kesto is the days from start to end.
void save_action(Shared& shared, const QString& name, const QDate& start, const QDate& end);

// Changes only the name of the current row of rs_actions, when it differs from the stored one;
// for an action whose stored dates cannot be read and were not set again.
void save_action_name(Shared& shared, const QString& name);

// Deletes the action the editor was opened on. A new action has no row: nothing is deleted.
void remove_action(Shared& shared);

} // namespace tav
