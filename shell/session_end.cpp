#include "shell/session_end.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace tav {

namespace {

// A signal handler may only write to a pipe; the event loop reads the other end. These live for
// the process, as the handlers do.
int signal_pipe[2] = {-1, -1};
std::function<void()>* end_callback = nullptr;
QSocketNotifier* notifier = nullptr;

void on_signal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(signal_pipe[1], &byte, 1);
    errno = saved;
}

void run_end_once() {
    if (!end_callback || !*end_callback) return;
    const std::function<void()> callback = std::move(*end_callback);
    *end_callback = nullptr;
    callback();
}

void install_once() {
    if (end_callback) return;
    end_callback = new std::function<void()>;
    if (::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, qApp);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
            char buffer[16];
            while (::read(signal_pipe[0], buffer, sizeof buffer) > 0) {}
            run_end_once();
        });
        struct sigaction action {};
        action.sa_handler = on_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int signal_number : {SIGTERM, SIGHUP, SIGINT})
            ::sigaction(signal_number, &action, nullptr);
    }
    // The desktop session's end quits the application; the display's loss calls exit().
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { run_end_once(); });
    std::atexit([] { run_end_once(); });
}

} // namespace

void watch_session_end(std::function<void()> on_end) {
    install_once();
    *end_callback = std::move(on_end);
}

void stop_watching_session_end() {
    if (end_callback) *end_callback = nullptr;
}

} // namespace tav
