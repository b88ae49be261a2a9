/*
 * Writes and deletes plan rows through the record sets held in Shared, with no widgets involved.
 * save_target and save_tool write into the row their set stands on, or into a new one.
 * remove_target clears a target with its tools, period and actions inside one transaction, using
 * delete_all for each set. reread_tools reopens the tool set after a failed write. Errors are left
 * to the callers, except in reread_tools, which swallows DbError.
 */
#include "planner/plan_data.h"

#include "db/connection.h"
#include "db/recordset.h"
#include "db/schema.h"
#include "shell/shared.h"

namespace tav {

namespace {

QString sql_text(const char* sql) {
    return QString::fromLatin1(sql);
}

} // namespace

void delete_all(RecordSet& rs) {
    // Both ends at once means an empty set: nothing to delete.
    if (rs.bof() && rs.eof()) return;
    rs.move_first();
    rs.delete_current();
    // After each deletion move_next steps on; the loop stops once it passes the last row.
    for (;;) {
        rs.move_next();
        if (rs.eof()) break;
        rs.delete_current();
    }
}

qint32 save_target(Shared& shared, const TargetTexts& texts, bool as_new) {
    RecordSet& targets = the(shared.rs_targets);
    if (as_new) {
        targets.add_new();
        targets.set_value(QStringLiteral("kategoria"), shared.current_category);
    }
    if (!targets.has_row()) return 0;
    targets.set_value(QStringLiteral("Nimi"), texts.name);
    targets.set_value(QStringLiteral("teksti"), texts.content);
    targets.set_value(QStringLiteral("teksti2"), texts.resources);
    const qint32 number = qint32(targets.value(QStringLiteral("tav_numero")).toLongLong());
    targets.update();
    // Set only after update() returns, so a throwing update leaves current_target as it was.
    shared.current_target = number;
    return number;
}

void remove_target(Shared& shared, qint32 number) {
    RecordSet& targets = the(shared.rs_targets);
    RecordSet& tools = the(shared.rs_tools);
    RecordSet& period = the(shared.rs_period);
    RecordSet& actions = the(shared.rs_actions);
    shared.current_target = number;
    // All of a target's rows go, or none: a half-removed target would leave orphans. The detail
    // sets are read anew for this target, whatever they were last opened for.
    shared.db_connection.in_transaction([&] {
        // Closed before opening, as each detail set may still be open for another target.
        tools.close();
        tools.open(sql_text(sql::tools_of_target), number);
        delete_all(tools);
        targets.delete_current();
        targets.close();
        tools.close();
        period.close();
        period.open(sql_text(sql::period_of_target), number);
        delete_all(period);
        period.close();
        actions.close();
        actions.open(sql_text(sql::actions_of_target), number);
        delete_all(actions);
        actions.close();
    });
}

bool save_tool(Shared& shared, const ToolTexts& texts) {
    RecordSet& tools = the(shared.rs_tools);
    if (shared.new_tool) {
        tools.add_new();
        tools.set_value(QStringLiteral("numero"),
                        the(shared.rs_targets).value(QStringLiteral("tav_numero")));
    }
    // Tested after add_new, so a begun row passes; without new_tool, an empty set returns false
    // with nothing written.
    if (tools.eof() || tools.bof()) return false;
    tools.set_value(QStringLiteral("nimi"), texts.name);
    tools.set_value(QStringLiteral("teksti"), texts.principle);
    tools.set_value(QStringLiteral("kategoria"), texts.kind);
    tools.update();
    return true;
}

bool remove_tool(Shared& shared) {
    RecordSet& tools = the(shared.rs_tools);
    if (tools.bof() || tools.eof()) return false;
    tools.delete_current();
    return true;
}

void reread_tools(Shared& shared, int row) {
    try {
        RecordSet& tools = the(shared.rs_tools);
        tools.close();
        tools.open(sql_text(sql::tools_of_target), shared.current_target);
        if (tools.bof() || tools.eof()) return;
        tools.move_to(row);
        // Only a row actually reached shows that the write landed, so only then does Save stop
        // adding.
        if (shared.new_tool && !tools.eof()) shared.new_tool = false;
    } catch (const DbError&) {
        // The message about the failed write has been shown; a second one would say no more.
    }
}

} // namespace tav
