/*
 * Runs a private cupsd out of a temporary folder that holds its two config files, spool, cache,
 * state and logs. start() writes those files, launches cupsd detached in the foreground and polls
 * lpstat -r through env() until the scheduler says it is running. stop() sends SIGTERM and waits
 * briefly, and the destructor calls it. Callers check possible() before start(), then drive the
 * scheduler with admin() and ppd_for().
 */
#pragma once
// A CUPS scheduler of a test's own, on a socket in a temporary folder: fresh, with nothing set
// but what the test sets, and stopped with the test. Clients reach it through CUPS_SERVER.

#include "print_fixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

class PrivateCupsd {
public:
    ~PrivateCupsd() { stop(); }

    // The socket lives inside the temporary folder, so every instance listens on its own path.
    QString socket() const { return dir_.filePath(QStringLiteral("cups.sock")); }
    QString folder() const { return dir_.path(); }
    // pid_ is set as soon as the launch succeeds, so a start() that later times out still leaves
    // the process for stop() to terminate.
    bool running() const { return pid_ > 0; }

    // The environment of a client of this scheduler.
    QProcessEnvironment env() const {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("CUPS_SERVER"), socket());
        return e;
    }

    // Whether this machine can run one: root, cupsd and the cups-pdf backend.
    static bool possible() {
        // Running cupsd with this setup needs root, plus the scheduler and cups-pdf backend at
        // these fixed paths.
        return ::geteuid() == 0 && QFileInfo::exists(QStringLiteral("/usr/sbin/cupsd")) &&
               QFileInfo::exists(QStringLiteral("/usr/lib/cups/backend/cups-pdf"));
    }

    bool start() {
        const QDir d(dir_.path());
        // These are the folders that cups-files.conf points RequestRoot, CacheDir, StateDir and
        // the logs at.
        for (const char* sub : {"spool", "cache", "state", "log"})
            d.mkpath(QString::fromLatin1(sub));
        // cupsd listens only on the socket, and both / and /admin admit every client.
        write_file(d.filePath(QStringLiteral("cupsd.conf")),
                   "Listen " + socket().toUtf8() +
                       "\nLogLevel warn\nWebInterface No\n"
                       "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                       "<Location /admin>\nOrder allow,deny\nAllow all\n</Location>\n");
        const QByteArray root = d.path().toUtf8();
        write_file(d.filePath(QStringLiteral("cups-files.conf")),
                   "ServerRoot " + root + "\nRequestRoot " + root + "/spool\nCacheDir " + root +
                       "/cache\nStateDir " + root + "/state\nErrorLog " + root +
                       "/log/error_log\nAccessLog " + root + "/log/access_log\nPageLog " + root +
                       "/log/page_log\n");
        // -f keeps cupsd in the foreground, so pid_ is the scheduler itself; -c and -s name the
        // two files written above.
        if (!QProcess::startDetached(QStringLiteral("/usr/sbin/cupsd"),
                                     {QStringLiteral("-f"), QStringLiteral("-c"),
                                      d.filePath(QStringLiteral("cupsd.conf")),
                                      QStringLiteral("-s"),
                                      d.filePath(QStringLiteral("cups-files.conf"))},
                                     {}, &pid_))
            return false;
        // Polls every 50 ms for up to 10 s; on timeout the process may still be running.
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            QString out;
            run(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &out, nullptr, env());
            if (out.contains(QLatin1String("is running"))) return true;
            QThread::msleep(50);
        }
        return false;
    }

    void stop() {
        // Does nothing when the scheduler was never started or was already stopped, so calling
        // stop() and then the destructor is harmless.
        if (pid_ <= 0) return;
        ::kill(pid_t(pid_), SIGTERM);
        const QDeadlineTimer deadline(5000);
        // Signal 0 only tests whether the process still exists. pid_ is cleared after at most 5 s,
        // whether or not it has gone.
        while (!deadline.hasExpired() && ::kill(pid_t(pid_), 0) == 0) {
            ::waitpid(pid_t(pid_), nullptr, WNOHANG);
            QThread::msleep(20);
        }
        pid_ = 0;
    }

    // Runs lpadmin (or another CUPS tool) against this scheduler.
    bool admin(const QString& tool, const QStringList& args, QString* err = nullptr) const {
        // True only for exit code 0; a tool that could not run or timed out gives -1 and so false.
        return run(tool, args, nullptr, err, env()) == 0;
    }

    // cups-pdf's PPD with `size` as its default paper, written into the scheduler's folder.
    QString ppd_for(const QString& size) const {
        QFile in(QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"));
        if (!in.open(QIODevice::ReadOnly)) return {};
        QString text = QString::fromLatin1(in.readAll());
        // Each of the four default lines keeps its key through \1. With size A4, a line
        // "*DefaultPageSize: Letter" becomes "*DefaultPageSize: A4". An empty path comes back when
        // the source PPD cannot be read or the copy cannot be written.
        text.replace(
            QRegularExpression(QStringLiteral("^\\*Default(PageSize|PageRegion|ImageableArea|"
                                              "PaperDimension): .*$"),
                               QRegularExpression::MultilineOption),
            QStringLiteral("*Default\\1: ") + size);
        const QString path = dir_.filePath(QStringLiteral("cups-pdf-%1.ppd").arg(size));
        return write_file(path, text.toLatin1()) ? path : QString();
    }

private:
    // The folder and everything cupsd wrote into it are removed when this member is destroyed,
    // which happens after the destructor body has run stop().
    QTemporaryDir dir_;
    qint64 pid_ = 0;
};
