#include "schedule/action_grid.h"

#include "db/schema.h"
#include "schedule/aikataulu.h"
#include "schedule/schedule_db.h"
#include "schedule/schedule_rules.h"
#include "schedule/schedule_view.h"
#include "schedule/tark_vali2.h"
#include "shell/shared.h"
#include "shell/twips.h"

#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <functional>

namespace tav {
namespace {

// An action's name: a click on it opens the action.
class ActionName : public QLabel {
public:
    ActionName(QWidget* parent, std::function<void()> on_click)
        : QLabel(parent), on_click_(std::move(on_click)) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            on_click_();
    }

private:
    std::function<void()> on_click_;
};

int px_of(float twips_value) {
    return int(std::lround(twips_value / float(twips_per_pixel)));
}

// Row i's label and bar, made the first time a target has that many actions.
void ensure_row(Shared& shared, int i) {
    ScheduleView& v = shared.schedule();
    while (int(v.labels.size()) <= i) {
        const int index = int(v.labels.size());
        auto* label = new ActionName(v.panel, [&shared, index] { Label13_Click(shared, index); });
        label->setObjectName(QStringLiteral("Label13"));
        label->setProperty("index", index);
        label->setToolTip(QStringLiteral("Click"));
        label->setTextFormat(Qt::PlainText);
        label->hide();
        auto* bar = new QFrame(v.panel);
        bar->setObjectName(QStringLiteral("Shape1"));
        bar->setProperty("index", index);
        bar->setAutoFillBackground(true);
        QPalette palette = bar->palette();
        // Qt has no colour of active title bars; the selection colour plays that part.
        palette.setColor(QPalette::Window, palette.color(QPalette::Active, QPalette::Highlight));
        bar->setPalette(palette);
        bar->hide();
        v.labels.emplace_back(label);
        v.bars.emplace_back(bar);
        v.keys.push_back(0);
    }
}

void draw_row(Shared& shared, int i, const RecordSet& actions, const QDate& s, int n, int w) {
    ensure_row(shared, i);
    ScheduleView& v = shared.schedule();
    QLabel* label = v.labels[i];
    QFrame* bar = v.bars[i];
    if (!label || !bar) return;
    label->setText(actions.value(QStringLiteral("Nimi")).toString());
    label->adjustSize();
    const int o = days_between(s, actions.value(QStringLiteral("alk_aika")).toDate());
    const int k = int(actions.value(QStringLiteral("kesto")).toLongLong());
    const ActionRow r = action_row(i, w, o, k, n, twips(label->width()));
    label->move(px_of(r.label_left), px(r.label_top));
    bar->setGeometry(px_of(r.bar_left), px(r.bar_top), px_of(r.bar_width), px(255));
    v.keys[i] = actions.rowid();
    label->show();
    bar->show();
}

// The date labels show their whole text, at the same marks the plan editor's layout gives them:
// the first at its left edge, the middle two centred on the thirds of the schedule's width, the
// last ending at its right end. The designed widths are too narrow for a year in the text.
void fit_date_labels(ScheduleView& v) {
    if (!v.viewport) return;
    const int left = v.viewport->x();
    const int s = v.viewport->width();
    const int marks[] = {left, left + s / 3, left + 2 * s / 3, left + s};
    for (int i = 0; i < 4; ++i) {
        QLabel* label = v.dates[i];
        if (!label) continue;
        const int w = std::max(label->width(), label->sizeHint().width());
        const int x = i == 0 ? label->x() : i == 3 ? marks[3] - w : marks[i] - w / 2;
        label->setGeometry(x, label->y(), w, label->height());
        label->setAlignment(i == 0   ? Qt::AlignLeft | Qt::AlignVCenter
                            : i == 3 ? Qt::AlignRight | Qt::AlignVCenter
                                     : Qt::AlignCenter);
    }
}

} // namespace

ScheduleCalls& schedule_calls() {
    static ScheduleCalls calls;
    return calls;
}

void hide_actions(Shared& shared) {
    ScheduleView& v = shared.schedule();
    for (int i = 0; i < v.rows_shown && i < int(v.labels.size()); ++i) {
        if (v.labels[i]) v.labels[i]->hide();
        if (v.bars[i]) v.bars[i]->hide();
    }
    v.rows_shown = 0;
}

void draw_actions(Shared& shared) {
    ++schedule_calls().draw_actions;
    ScheduleView& v = shared.schedule();
    hide_actions(shared);
    const RecordSet* period = shared.rs_period.get();
    if (!has_current_row(period)) {
        shared.period_known = false;
        return;
    }
    // "New action" is the plan editor's to enable: a redraw must not enable it for a target that
    // is not the one shown (a new target being entered).
    shared.period_known = true;
    if (!v.panel) return;

    const QDate s = period->value(QStringLiteral("alk_aika")).toDate();
    const int n = int(period->value(QStringLiteral("kesto")).toLongLong());
    const int w = twips(v.panel->width());
    RecordSet& actions = *shared.rs_actions;
    int last = 0;
    int drawn = 0;
    if (!actions.bof()) actions.move_first();
    // Every action gets a row: the panel grows with them, none is left out.
    while (!actions.eof()) {
        draw_row(shared, drawn, actions, s, n, w);
        last = drawn++;
        v.rows_shown = drawn;
        actions.move_next();
    }
    if (v.scroll) v.scroll->setMaximum(schedule_scroll_max(last));
    v.panel->resize(v.panel->width(), px(schedule_panel_height(last)));
    // Called after every resize of the editor: the date labels follow the new width too.
    fit_date_labels(v);
}

void show_schedule_dates(Shared& shared) {
    ++schedule_calls().show_schedule_dates;
    ScheduleView& v = shared.schedule();
    // The dates under the bars are always the shown target's: another target's never stay.
    const auto marks = period_axis(shared.rs_period.get());
    if (!shared.period_known || !marks) {
        for (const auto& label : v.dates)
            if (label) label->hide();
        return;
    }
    shared.view_start = (*marks)[0];
    shared.view_days = int((*marks)[0].daysTo((*marks)[3]));
    for (int i = 0; i < 4; ++i)
        if (v.dates[i]) {
            v.dates[i]->setText(short_date((*marks)[i]));
            v.dates[i]->show();
        }
    fit_date_labels(v);
}

void cmd_aikataulu_Click(Shared& shared) {
    // Only from the button as the plan editor enables it: never for a target not yet stored.
    const ScheduleView& v = shared.schedule();
    if (v.new_action && !v.new_action->isEnabled()) return;
    try {
        if (shared.period_known)
            open_new_action(shared);
        else
            open_period_dialog(shared);
    } catch (const DbError& e) {
        shared.report_error(shared.main_window, e);
    }
}

void Label13_Click(Shared& shared, int Index) {
    ScheduleView& v = shared.schedule();
    if (Index < 0 || Index >= v.rows_shown) return;
    shared.new_action_mode = false;
    try {
        RecordSet& actions = *shared.rs_actions;
        if (actions.bof() && actions.eof()) return;
        // The row drawn there, by its key: the same row even if the set was read again since.
        const qint64 key = v.keys[Index];
        actions.move_to_rowid(key);
        if (actions.eof()) {
            // Gone since it was drawn: show what is stored now instead of another action.
            draw_actions(shared);
            return;
        }
        open_action(shared);
    } catch (const DbError& e) {
        shared.report_error(shared.main_window, e);
    }
}

} // namespace tav
