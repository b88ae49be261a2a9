/*
 * The program's own implementations of the Seams calls, each handing straight on to Qt, to POSIX
 * or to the Argon2id derivation of the encryption component. message_box is the one with logic of
 * its own: it turns the Buttons and Icon choices into a QMessageBox, runs it modally and turns the
 * pressed button back into an Answer. make_ticker wraps a QTimer behind the Ticker interface, so
 * forms start and stop a timer without knowing whether it is real.
 */
#include "shell/seams.h"

#include "shell/cryptolight.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <sys/file.h>
#include <unistd.h>

namespace tav {

Answer Seams::message_box(QWidget* parent, const QString& title, const QString& text,
                          Buttons buttons, Icon icon) {
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    }
    // exec() returns the standard button pressed. Cancel and any other result fall to the default,
    // where a YesNo box reports No and the others Cancel, so callers only ever see an answer among
    // the buttons they offered.
    switch (box.exec()) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
}

void Seams::end_process(int code) {
    // Immediate end: no destructors, no unload handlers, plain files left as they are.
    ::_exit(code);
}

QDate Seams::today() {
    return QDate::currentDate();
}

QDateTime Seams::now() {
    return QDateTime::currentDateTime();
}

int Seams::derive_key(unsigned char* out, unsigned long long out_len, const char* password,
                      unsigned long long password_len, const unsigned char* salt,
                      unsigned long long opslimit, size_t memlimit) {
    return derive_key_argon2id(out, out_len, password, password_len, salt, opslimit, memlimit);
}

// Returns flock's own result: 0 on success, -1 with errno set.
int Seams::lock_file(int fd, int operation) {
    return ::flock(fd, operation);
}

bool Seams::open_url(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

QString Seams::save_file_name(QWidget* parent, const QString& caption, const QString& default_path,
                              const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, default_path, filter);
}

namespace {
// The QTimer is a child of owner, so Qt deletes it together with the owner even while this wrapper
// lives on. The QPointer then reads null, and every method checks it: start and stop do nothing,
// is_active is false and interval_ms is 0.
class TimerTicker final : public Ticker {
public:
    TimerTicker(QObject* owner, int interval_ms, std::function<void()> on_tick)
        : timer_(new QTimer(owner)) {
        timer_->setInterval(interval_ms);
        // The timer itself is the connection's context, so the callback can no longer run once the
        // timer is gone.
        QObject::connect(timer_, &QTimer::timeout, timer_, std::move(on_tick));
    }
    void start() override {
        if (timer_) timer_->start();
    }
    void stop() override {
        if (timer_) timer_->stop();
    }
    bool is_active() const override { return timer_ && timer_->isActive(); }
    int interval_ms() const override { return timer_ ? timer_->interval() : 0; }

private:
    QPointer<QTimer> timer_; // owned by the owner QObject, which may go first
};
} // namespace

// The returned pointer owns only the wrapper; the QTimer stays with owner.
std::unique_ptr<Ticker> Seams::make_ticker(QObject* owner, int interval_ms,
                                           std::function<void()> on_tick) {
    return std::make_unique<TimerTicker>(owner, interval_ms, std::move(on_tick));
}

QString default_save_folder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A documents location that is reported but does not exist as a folder also falls back, for
    // example on a system where that folder was never created.
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace tav
