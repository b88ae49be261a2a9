#pragma once
// The plan's rows, without widgets: saving and removing a target and a control tool through the
// shared record sets. The forms call these and show what they throw (DbError); tests drive them
// directly.

#include <QString>
#include <QtGlobal>

namespace tav {

struct Shared;
class RecordSet;

struct TargetTexts {
    QString name;      // nimi
    QString content;   // teksti
    QString resources; // teksti2
};

// Writes the texts into the target rs_targets stands on, or first begins a new row under
// current_category when `as_new`. Leaves rs_targets on the stored row and current_target set to
// it; returns its number, or 0 when there was no row to write to (nothing written).
qint32 save_target(Shared& shared, const TargetTexts& texts, bool as_new);

// Removes the target with its control tools, period and actions in one transaction: all of them
// go, or none. The four sets are left closed. rs_targets must stand on the target.
void remove_target(Shared& shared, qint32 number);

// Deletes every row of an open set.
void delete_all(RecordSet& rs);

struct ToolTexts {
    QString name;      // nimi
    QString principle; // teksti
    qint16 kind = 0;   // kategoria
};

// Writes the tool rs_tools stands on, or a new one for the shown target when shared.new_tool.
// False when there is no row to write to.
bool save_tool(Shared& shared, const ToolTexts& texts);
// Deletes the tool rs_tools stands on; false when it stands on none.
bool remove_tool(Shared& shared);
// After a failed write the set may hold a row that is not in the database (a begun new row, or
// changed fields). Reads the tools again and stands on `row`, so a second Save cannot write it
// twice; when the write did land after all, new_tool is cleared so Save changes that row.
void reread_tools(Shared& shared, int row);

} // namespace tav
