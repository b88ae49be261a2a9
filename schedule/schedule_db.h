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

// Stores the shown target's period (tav_nro from rs_targets' current row): first day, its length
// for the choice, and the choice. The row stays current in rs_period; period_known becomes True.
void store_period(Shared& shared, const QDate& start, int choice);

// Lengthens the stored period to a longer choice: kesto_c, kesto and view_days follow from the
// period's own first day. Returns at once when rs_period has no current row.
void lengthen_period(Shared& shared, int choice);

// Writes the action: a new row for the shown target when new_action_mode, otherwise the current
// row of rs_actions. kesto is the days from start to end.
void save_action(Shared& shared, const QString& name, const QDate& start, const QDate& end);

// Deletes the action the editor was opened on. A new action has no row: nothing is deleted.
void remove_action(Shared& shared);

} // namespace tav
