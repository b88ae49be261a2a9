// Drawing the schedule of a target with 52 and with 1,000 actions, and opening the action editor
// on the last of them. Offscreen, real database in a temporary folder.

#include "schedule/action_grid.h"
#include "schedule/aikataulu.h"
#include "schedule/schedule_rules.h"
#include "schedule/schedule_view.h"
#include "tests/planner/plan_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <map>

using namespace tav;
using namespace tav::test;

namespace {

EditorFixture& fixture(int actions) {
    static std::map<int, EditorFixture*> fixtures;
    EditorFixture*& f = fixtures[actions];
    if (!f) {
        f = new EditorFixture;
        f->editor->resize(1000, 600);
        f->shared.db_connection.in_transaction([&] {
            const qint32 n = add_target(f->shared, 2, QStringLiteral("Busy target"));
            exec_sql(f->shared, QStringLiteral("INSERT INTO tark_vali2 (tav_nro, alk_aika, kesto, "
                                               "kesto_c) VALUES (%1, '2013-01-01', 1826, 5)")
                                    .arg(n));
            for (int i = 0; i < actions; ++i)
                exec_sql(f->shared,
                         QStringLiteral("INSERT INTO toiminta2 (tav_nro, nimi, alk_aika, kesto) "
                                        "VALUES (%1, 'Action %2', date('2013-01-01', '+%3 day'), "
                                        "%4)")
                             .arg(n)
                             .arg(i)
                             .arg(i % 1500)
                             .arg(30 + i % 200));
        });
        f->shared.current_category = 2;
        load_targets(f->shared);
    }
    return *f;
}

void BM_draw_actions(benchmark::State& state) {
    EditorFixture& f = fixture(int(state.range(0)));
    for (auto _ : state)
        draw_actions(f.shared);
    if (f.shared.schedule().rows_shown != state.range(0)) state.SkipWithError("not all rows drawn");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_draw_actions)->Arg(52)->Arg(1000)->Unit(benchmark::kMillisecond);

// What a click on the last name does before the editor waits for the user: find the row by its
// key and fill the editor from it.
void BM_open_last_action(benchmark::State& state) {
    EditorFixture& f = fixture(int(state.range(0)));
    draw_actions(f.shared);
    const qint64 key = f.shared.schedule().keys[f.shared.schedule().rows_shown - 1];
    for (auto _ : state) {
        f.shared.new_action_mode = false;
        RecordSet& actions = *f.shared.rs_actions;
        actions.move_first();
        while (!actions.eof() && actions.rowid() != key)
            actions.move_next();
        Aikataulu editor(f.shared, f.editor.get());
        editor.prepare_edit_action();
        benchmark::DoNotOptimize(editor.Text1->text());
        if (editor.Text1->text() != QStringLiteral("Action %1").arg(state.range(0) - 1))
            state.SkipWithError("wrong action opened");
    }
}
BENCHMARK(BM_open_last_action)->Arg(52)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
