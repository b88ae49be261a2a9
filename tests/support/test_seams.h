#pragma once
// Seams for tests: message boxes answered from a queue and recorded, the process end observed,
// today's date set, timers stepped by hand, pages for the browser recorded.

#include "shell/seams.h"

#include <QStringList>
#include <cerrno>
#include <deque>
#include <functional>
#include <vector>

namespace tav::test {

class TestSeams : public Seams {
public:
    struct Shown {
        QString title;
        QString text;
        Buttons buttons;
        Icon icon;
    };

    // Answers for the next message boxes, in order. A box with no queued answer is recorded as
    // unexpected and answered with the first button (Ok / Yes).
    void answer(Answer a) { answers_.push_back(a); }
    std::vector<Shown> shown;
    QStringList unexpected;
    QStringList texts() const;

    bool ended = false;
    int end_code = -1;
    int end_calls = 0;

    QDate today_value = QDate(2026, 12, 12);

    // Pages handed to the browser, in order; whether a browser took them.
    std::vector<QUrl> opened;
    bool browser_takes_pages = true;

    // Fires every active ticker once (one interval of time passes).
    void step();
    int active_tickers() const;

    Answer message_box(QWidget* parent, const QString& title, const QString& text, Buttons buttons,
                       Icon icon) override;
    void end_process(int code) override;
    QDate today() override { return today_value; }
    QDateTime now_value = QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0));
    QDateTime now() override { return now_value; }
    // Runs at each step of a multi-step write; a test may fail the step or copy the folder.
    std::function<void(const char* step)> on_checkpoint;
    void checkpoint(const char* step) override {
        if (on_checkpoint) on_checkpoint(step);
    }
    bool open_url(const QUrl& url) override {
        opened.push_back(url);
        return browser_takes_pages;
    }
    // Key derivations fail as without the memory they need while this is true.
    bool key_derivation_fails = false;
    int key_derivations = 0;
    int derive_key(unsigned char* out, unsigned long long out_len, const char* password,
                   unsigned long long password_len, const unsigned char* salt,
                   unsigned long long opslimit, size_t memlimit) override {
        ++key_derivations;
        if (key_derivation_fails) return -1;
        return Seams::derive_key(out, out_len, password, password_len, salt, opslimit, memlimit);
    }
    // Non-zero: the data folder's flock fails with this error, as where the file system has no
    // such locks.
    int lock_error = 0;
    int lock_file(int fd, int operation) override {
        if (lock_error == 0) return Seams::lock_file(fd, operation);
        errno = lock_error;
        return -1;
    }
    std::unique_ptr<Ticker> make_ticker(QObject* owner, int interval_ms,
                                        std::function<void()> on_tick) override;

    // Save dialogs: each one asked is recorded; the answer is the next queued file name, else
    // empty (cancelled).
    struct SaveAsked {
        QString caption;
        QString default_path;
        QString filter;
    };
    std::vector<SaveAsked> save_asked;
    std::deque<QString> save_answers;
    QString save_file_name(QWidget*, const QString& caption, const QString& default_path,
                           const QString& filter) override {
        save_asked.push_back({caption, default_path, filter});
        if (save_answers.empty()) return {};
        QString a = save_answers.front();
        save_answers.pop_front();
        return a;
    }

private:
    struct ManualTicker;
    std::deque<Answer> answers_;
    std::vector<ManualTicker*> tickers_;
};

} // namespace tav::test
