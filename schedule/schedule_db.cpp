#include "schedule/schedule_db.h"

#include "db/connection.h"
#include "db/schema.h"
#include "schedule/schedule_rules.h"
#include "shell/shared.h"

#include <limits>

namespace tav {
namespace {

const QString col_tav_nro = QStringLiteral("tav_nro");
const QString col_alk_aika = QStringLiteral("alk_aika");
const QString col_kesto = QStringLiteral("kesto");
const QString col_kesto_c = QStringLiteral("kesto_c");

// Reads the set's rows again for the target; with a key, makes that row current again so a
// second attempt changes the same row. Without one the set stands after its last row, as it does
// for a new action. A failure here says no more than the one already being reported.
void reread(RecordSet& rs, const char* sql, qint64 target, qint64 key = 0) {
    try {
        rs.close();
        rs.open(QString::fromLatin1(sql), target);
        rs.move_to_rowid(key);
    } catch (const DbError&) {}
}

// A whole number of days as stored: an integer column value within the 32-bit range, not below 0.
int stored_days(const QVariant& v) {
    if (v.typeId() != QMetaType::LongLong) return -1;
    const qint64 n = v.toLongLong();
    return n >= 0 && n <= std::numeric_limits<qint32>::max() ? int(n) : -1;
}

QDate stored_date(const QVariant& v) {
    return v.typeId() == QMetaType::QDate ? v.toDate() : QDate();
}

} // namespace

std::optional<std::array<QDate, 4>> period_axis(const RecordSet* period) {
    if (!has_current_row(period)) return std::nullopt;
    // Read as the editors read it, so the dates shown and the periods they open agree.
    const StoredPeriod stored = read_period(*period);
    return schedule_axis(stored.axis_readable(), stored.start, stored.days);
}

StoredPeriod read_period(const RecordSet& period) {
    StoredPeriod p;
    p.start = stored_date(period.value(col_alk_aika));
    p.days = stored_days(period.value(col_kesto));
    const QVariant c = period.value(col_kesto_c);
    if (c.typeId() == QMetaType::LongLong && c.toLongLong() >= 0 &&
        c.toLongLong() < period_choice_count)
        p.choice = int(c.toLongLong());
    // A date so late that the period's end is past the calendar's reach is no readable date.
    if (p.start.isValid() && p.days >= 0 && !p.start.addDays(p.days).isValid()) p.days = -1;
    return p;
}

StoredAction read_action(const RecordSet& actions) {
    StoredAction a;
    a.start = stored_date(actions.value(col_alk_aika));
    a.days = stored_days(actions.value(col_kesto));
    if (a.start.isValid() && a.days >= 0 && !a.start.addDays(a.days).isValid()) a.days = -1;
    return a;
}

void store_period(Shared& shared, const QDate& start, int choice) {
    RecordSet& period = the(shared.rs_period);
    RecordSet& targets = the(shared.rs_targets);
    const qint64 target = targets.value(QStringLiteral("tav_numero")).toLongLong();
    try {
        period.add_new();
        period.set_value(col_alk_aika, start);
        period.set_value(col_kesto, period_length(start, choice));
        period.set_value(col_kesto_c, choice);
        period.set_value(col_tav_nro, target);
        period.update();
    } catch (const DbError&) {
        reread(period, sql::period_of_target, target);
        throw;
    }
    shared.period_known = true;
}

void replace_period(Shared& shared, const QDate& start, int choice) {
    RecordSet& period = the(shared.rs_period);
    if (!period.has_row()) {
        store_period(shared, start, choice);
        return;
    }
    const qint64 key = period.rowid();
    try {
        period.set_value(col_alk_aika, start);
        period.set_value(col_kesto, period_length(start, choice));
        period.set_value(col_kesto_c, choice);
        period.update();
    } catch (const DbError&) {
        reread(period, sql::period_of_target, shared.current_target, key);
        throw;
    }
    shared.period_known = true;
}

void lengthen_period(Shared& shared, int choice) {
    RecordSet& period = the(shared.rs_period);
    if (!period.has_row()) return;
    const QDate start = period.value(col_alk_aika).toDate();
    const int days = period_length(start, choice);
    const qint64 key = period.rowid();
    try {
        period.set_value(col_kesto_c, choice);
        period.set_value(col_kesto, days);
        period.update();
    } catch (const DbError&) {
        reread(period, sql::period_of_target, shared.current_target, key);
        throw;
    }
    shared.view_days = days;
}

void save_action(Shared& shared, const QString& name, const QDate& start, const QDate& end) {
    RecordSet& actions = the(shared.rs_actions);
    const bool adding = shared.new_action_mode;
    const qint64 key = adding ? 0 : actions.rowid();
    try {
        if (adding) {
            actions.add_new();
            actions.set_value(col_tav_nro,
                              the(shared.rs_targets).value(QStringLiteral("tav_numero")));
        }
        actions.set_value(QStringLiteral("Nimi"), name);
        actions.set_value(col_alk_aika, start);
        actions.set_value(col_kesto, days_between(start, end));
        actions.update();
    } catch (const DbError&) {
        reread(actions, sql::actions_of_target, shared.current_target, key);
        throw;
    }
}

void save_action_name(Shared& shared, const QString& name) {
    RecordSet& actions = the(shared.rs_actions);
    if (!actions.has_row() || actions.value(QStringLiteral("Nimi")).toString() == name) return;
    const qint64 key = actions.rowid();
    try {
        actions.set_value(QStringLiteral("Nimi"), name);
        actions.update();
    } catch (const DbError&) {
        reread(actions, sql::actions_of_target, shared.current_target, key);
        throw;
    }
}

void remove_action(Shared& shared) {
    RecordSet& actions = the(shared.rs_actions);
    // Only an opened action is deleted, wherever the set happens to stand for a new one.
    if (shared.new_action_mode || !actions.has_row()) return;
    const qint64 key = actions.rowid();
    try {
        actions.delete_current();
    } catch (const DbError&) {
        reread(actions, sql::actions_of_target, shared.current_target, key);
        throw;
    }
}

} // namespace tav
