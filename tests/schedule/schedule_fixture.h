#pragma once
// A plan editor showing one target, with the period and actions a test gives it, written
// straight into the database before the editor loads them.

#include "schedule/schedule_rules.h"
#include "schedule/schedule_view.h"
#include "shell/form_controls.h"
#include "shell/twips.h"
#include "tests/planner/plan_fixture.h"
#include "tests/schedule/test_locale.h"

#include <QLabel>

namespace tav::test {

struct ScheduleFixture : EditorFixture {
    qint32 target = add_target(shared, 1, QStringLiteral("Marathon"));

    void period(const QDate& start, int choice) {
        exec_sql(shared, QStringLiteral("INSERT INTO tark_vali2 (tav_nro, alk_aika, kesto, "
                                        "kesto_c) VALUES (%1, '%2', %3, %4)")
                             .arg(target)
                             .arg(start.toString(Qt::ISODate))
                             .arg(period_length(start, choice))
                             .arg(choice));
    }
    void action(const QString& name, const QDate& start, int days) {
        exec_sql(shared, QStringLiteral("INSERT INTO toiminta2 (tav_nro, nimi, alk_aika, kesto) "
                                        "VALUES (%1, '%2', '%3', %4)")
                             .arg(target)
                             .arg(name, start.toString(Qt::ISODate))
                             .arg(days));
    }
    // Loads the aim's targets into the editor: the target is shown and its schedule drawn.
    void load() {
        shared.current_category = 1;
        load_targets(shared);
    }
    qint64 count(const QString& where) {
        return scalar(shared, QStringLiteral("SELECT count(*) FROM ") + where);
    }
    // The panel's width in twips: the width of the time axis.
    int axis_width() const { return twips(editor->Frame2->width()); }
    // The visible name labels, by row.
    QList<QLabel*> shown_names() const {
        QList<QLabel*> out;
        for (const auto& l : shared.schedule().labels)
            if (l && l->isVisibleTo(editor->Frame2)) out << l;
        return out;
    }
};

} // namespace tav::test
