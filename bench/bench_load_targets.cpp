// Loading the targets of an aim with 10,000 targets into the plan editor, and choosing one of
// them from the list. Offscreen, real database in a temporary folder.

#include "planner/suunnitelma.h"
#include "tests/planner/plan_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <benchmark/benchmark.h>

using namespace tav;
using namespace tav::test;

namespace {

// The number of targets in category 3. BM_load_targets expects the combo box to list exactly this
// many, and BM_choose_target's last argument is this minus one.
constexpr int target_count = 10000;

EditorFixture& fixture() {
    // Built once, on the first call, and never freed, so both benchmarks share one database and
    // one editor. All 10,500 inserts go in one transaction.
    static EditorFixture* f = [] {
        auto* fx = new EditorFixture;
        fx->shared.db_connection.in_transaction([&] {
            for (int i = 0; i < target_count; ++i) {
                const qint32 n = add_target(fx->shared, 3, QStringLiteral("Target %1").arg(i),
                                            QStringLiteral("What target %1 is about.").arg(i),
                                            QStringLiteral("What it needs."));
                // Every hundredth target (0, 100, …, 9,900) gets one action, 100 actions in all.
                if (i % 100 == 0) add_action(fx->shared, n, QStringLiteral("First step"));
            }
            // These 500 targets belong to category 4, not to the current category 3. The count
            // check in BM_load_targets therefore expects them to be left out of the list.
            for (int i = 0; i < 500; ++i)
                add_target(fx->shared, 4, QStringLiteral("Other aim %1").arg(i));
        });
        fx->shared.current_category = 3;
        return fx;
    }();
    return *f;
}

void BM_load_targets(benchmark::State& state) {
    EditorFixture& f = fixture();
    for (auto _ : state) {
        // The aim button closes the four sets before loading; so does every caller.
        f.shared.rs_targets->close();
        f.shared.rs_tools->close();
        f.shared.rs_period->close();
        f.shared.rs_actions->close();
        load_targets(f.shared);
    }
    // Checked once, after timing, on the list the last load left.
    if (f.editor->Combo1->count() != target_count) state.SkipWithError("not all targets listed");
    state.SetItemsProcessed(state.iterations() * target_count);
}
BENCHMARK(BM_load_targets)->Unit(benchmark::kMillisecond);

void BM_choose_target(benchmark::State& state) {
    EditorFixture& f = fixture();
    f.shared.rs_targets->close();
    f.shared.rs_tools->close();
    f.shared.rs_period->close();
    f.shared.rs_actions->close();
    // Loaded once, before the loop, so that only the choice is timed.
    load_targets(f.shared);
    const int index = int(state.range(0));
    for (auto _ : state) {
        // The check after the loop expects row index to show "Target index", so the rows must come
        // in insertion order.
        f.editor->Combo1->setCurrentIndex(index);
        f.editor->Combo1_Click();
    }
    if (f.editor->Combo1->currentText() != QStringLiteral("Target %1").arg(index))
        state.SkipWithError("wrong target shown");
}
BENCHMARK(BM_choose_target)
    ->Arg(0)
    ->Arg(5000)
    ->Arg(target_count - 1)
    ->Unit(benchmark::kMicrosecond);

} // namespace
