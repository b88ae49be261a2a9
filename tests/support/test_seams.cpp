#include "tests/support/test_seams.h"

#include <algorithm>

namespace tav::test {

struct TestSeams::ManualTicker : Ticker {
    ManualTicker(TestSeams& s, int ms, std::function<void()> f)
        : seams(s), interval(ms), tick(std::move(f)) {}
    ~ManualTicker() override {
        auto& v = seams.tickers_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    // Start and stop only flip the flag; step ignores the interval and fires every active ticker
    // once per call.
    void start() override { active = true; }
    void stop() override { active = false; }
    bool is_active() const override { return active; }
    int interval_ms() const override { return interval; }
    TestSeams& seams;
    int interval;
    std::function<void()> tick;
    bool active = false;
};

QStringList TestSeams::texts() const {
    QStringList out;
    for (const auto& s : shown)
        out << s.text;
    return out;
}

Answer TestSeams::message_box(QWidget*, const QString& title, const QString& text, Buttons buttons,
                              Icon icon) {
    shown.push_back({title, text, buttons, icon});
    if (answers_.empty()) {
        unexpected << text;
        // With no queued answer, a YesNo box gets Yes and every other button set gets Ok.
        return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    }
    Answer a = answers_.front();
    answers_.pop_front();
    return a;
}

void TestSeams::end_process(int code) {
    ended = true;
    end_code = code;
    // ended and end_code keep the last call, while end_calls shows a process ended twice.
    ++end_calls;
}

void TestSeams::step() {
    // Iterates a copy because a tick may create or destroy tickers; each is rechecked against the
    // live list, so one destroyed earlier in this step is skipped and one created now waits for
    // the next step.
    auto snapshot = tickers_;
    for (ManualTicker* t : snapshot)
        if (std::find(tickers_.begin(), tickers_.end(), t) != tickers_.end() && t->active)
            t->tick();
}

int TestSeams::active_tickers() const {
    return int(
        std::count_if(tickers_.begin(), tickers_.end(), [](ManualTicker* t) { return t->active; }));
}

std::unique_ptr<Ticker> TestSeams::make_ticker(QObject*, int interval_ms,
                                               std::function<void()> on_tick) {
    auto t = std::make_unique<ManualTicker>(*this, interval_ms, std::move(on_tick));
    tickers_.push_back(t.get());
    return t;
}

} // namespace tav::test
