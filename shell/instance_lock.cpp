#include "shell/instance_lock.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tav {

QString InstanceLock::user_lock_path() {
    // Read the variable ourselves: Qt's runtime location warns on stderr when it is unset.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime + QStringLiteral("/orlemund-tavrelon.lock");
    return QDir::tempPath() + QStringLiteral("/orlemund-tavrelon-%1.lock").arg(::getuid());
}

QString InstanceLock::folder_lock_path(const QString& folder) {
    return folder + QLatin1String(folder_lock_file);
}

InstanceLock::Result InstanceLock::acquire(const QString& path) {
    release();
    // Close-on-exec, so that a program started from here does not inherit the lock.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return Result::Unavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? Result::HeldElsewhere : Result::Unavailable;
    }
    fd_ = fd;
    return Result::Acquired;
}

void InstanceLock::release() {
    if (fd_ < 0) return;
    ::close(fd_); // closing drops the lock
    fd_ = -1;
}

bool locked_by_another_process(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0; // the whole file, SQLite's lock bytes beyond its end included
    // A file we cannot even probe is treated as held: better refuse a login than clobber it.
    const bool held = ::fcntl(fd, F_GETLK, &probe) != 0 || probe.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

} // namespace tav
