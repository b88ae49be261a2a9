/*
 * Polls for the next modal widget, runs a queued action on it, then closes it if still open 200 ms
 * later. A file-wide counter collects missed dialogs, dialogs left open and missing buttons until
 * modal_failures reads it.
 */
#include "tests/support/modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QtTest>

namespace tav::test {
namespace {
int failures = 0;
}

void on_next_modal(std::function<void(QWidget*)> action, int timeout_ms) {
    // The timer is parented to qApp so it outlives this call; the clock is heap-allocated because
    // the lambda owns and deletes it on either exit.
    auto* timer = new QTimer(qApp);
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, action, timeout_ms]() {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            // Polls every 10 ms, so the default 5000 ms is about 500 polls before one failure is
            // counted and the poller removes itself.
            if (clock->elapsed() > timeout_ms) {
                ++failures;
                timer->stop();
                timer->deleteLater();
                delete clock;
            }
            return;
        }
        // Stopping before the action keeps this poller from firing again while the action runs a
        // nested event loop.
        timer->stop();
        timer->deleteLater();
        delete clock;
        QPointer<QWidget> guard(w);
        action(w);
        // Give the dialog a moment to close itself; if it does not, close it and count a failure.
        QTimer::singleShot(200, qApp, [guard]() {
            // A failure counts only if that same widget is still alive, visible and the active
            // modal one.
            if (guard && guard->isVisible() && guard == QApplication::activeModalWidget()) {
                ++failures;
                if (auto* d = qobject_cast<QDialog*>(guard.data()))
                    d->reject();
                else
                    guard->close();
            }
        });
    });
    timer->start();
}

int modal_failures() {
    int f = failures;
    // Reset on read, so each test sees only its own failures.
    failures = 0;
    return f;
}

void click(QWidget* dialog, const char* button_name) {
    auto* b = dialog->findChild<QAbstractButton*>(QString::fromLatin1(button_name));
    if (!b) {
        ++failures;
        return;
    }
    b->click();
}

} // namespace tav::test
