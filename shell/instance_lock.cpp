#include "shell/instance_lock.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tav {

namespace {

QByteArray read_small_file(const QByteArray& path, bool* exists = nullptr) {
    if (exists) *exists = false;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    if (exists) *exists = true;
    QByteArray content;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && content.size() < 4096)
        content.append(buffer, int(n));
    ::close(fd);
    return content;
}

QByteArray host_name() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return QByteArray(name);
}

QByteArray boot_id() {
    return read_small_file("/proc/sys/kernel/random/boot_id").trimmed();
}

// Field 22 of /proc/<pid>/stat: when the process started, in clock ticks after boot. Tells a
// process from a later one that got the same number.
QByteArray start_time(qint64 pid) {
    const QByteArray stat = read_small_file("/proc/" + QByteArray::number(pid) + "/stat");
    const qsizetype end_of_name = stat.lastIndexOf(')');
    if (end_of_name < 0) return {};
    const QList<QByteArray> fields = stat.mid(end_of_name + 2).split(' ');
    // Fields after the name start at field 3.
    return fields.size() > 19 ? fields[19] : QByteArray();
}

QMap<QByteArray, QByteArray> parse_identity(const QByteArray& content) {
    QMap<QByteArray, QByteArray> fields;
    for (const QByteArray& line : content.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0) fields.insert(line.left(eq), line.mid(eq + 1));
    }
    return fields;
}

enum class Owner { Alive, Gone, Unknown };

// Gone only when it is certain: the same machine, and it has been restarted since, or no process
// of that number runs, or the one that runs started at another moment.
Owner owner_state(const QByteArray& content) {
    const auto fields = parse_identity(content);
    bool pid_ok = false;
    const qint64 pid = fields.value("pid").toLongLong(&pid_ok);
    const QByteArray host = fields.value("host");
    if (!pid_ok || pid <= 0 || host.isEmpty() || host != host_name()) return Owner::Unknown;
    const QByteArray boot = fields.value("boot");
    const QByteArray our_boot = boot_id();
    if (!boot.isEmpty() && !our_boot.isEmpty() && boot != our_boot) return Owner::Gone;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) return Owner::Gone;
    const QByteArray started = fields.value("start");
    const QByteArray now_started = start_time(pid);
    if (!started.isEmpty() && !now_started.isEmpty() && started != now_started) return Owner::Gone;
    return Owner::Alive;
}

// Creates the file only if it does not exist. A kill between the creation and the write leaves
// an empty file, which names nobody and so is never taken over (Unknown).
bool create_exclusively(const QByteArray& path, const QByteArray& content, int* error) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    bool ok = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    ok = ::fsync(fd) == 0 && ok;
    if (::close(fd) != 0) ok = false;
    if (!ok) {
        *error = errno ? errno : EIO;
        ::unlink(path.constData());
        return false;
    }
    return true;
}

QString describe_owner(const QByteArray& content) {
    const auto fields = parse_identity(content);
    if (fields.value("host").isEmpty() || fields.value("pid").isEmpty())
        return QStringLiteral("a process that cannot be identified");
    return QStringLiteral("process %1 on the computer \"%2\"")
        .arg(QString::fromUtf8(fields.value("pid")), QString::fromUtf8(fields.value("host")));
}

} // namespace

QByteArray InstanceLock::own_identity() {
    const qint64 pid = ::getpid();
    return "host=" + host_name() + "\nboot=" + boot_id() + "\npid=" + QByteArray::number(pid) +
           "\nstart=" + start_time(pid) + "\n";
}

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

InstanceLock::Result InstanceLock::acquire(const QString& path, const LockCall& lock_call) {
    release();
    refusal_.clear();
    // Close-on-exec, so that a program started from here does not inherit the lock.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const int status =
            lock_call ? lock_call(fd, LOCK_EX | LOCK_NB) : ::flock(fd, LOCK_EX | LOCK_NB);
        if (status == 0) {
            fd_ = fd;
            return Result::Acquired;
        }
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return Result::HeldElsewhere;
    }
    // No lock on this file system (EOPNOTSUPP, ENOLCK, EINVAL...), or no lock file: never run
    // unprotected.
    return acquire_owner_file(path);
}

InstanceLock::Result InstanceLock::acquire_owner_file(const QString& lock_path) {
    const QString owner = owner_path(lock_path);
    const QByteArray owner_name = QFile::encodeName(owner);
    const QByteArray takeover_name = owner_name + ".takeover";
    const QByteArray identity = own_identity();
    int error = 0;
    // A few rounds: a file that vanishes or is taken over between two looks is looked at again.
    for (int round = 0; round < 4; ++round) {
        if (create_exclusively(owner_name, identity, &error)) {
            owner_path_ = owner;
            return Result::Acquired;
        }
        if (error != EEXIST) {
            refusal_ = QStringLiteral("The data folder cannot be locked (%1: %2). Orlemund "
                                      "Tavrelon does not run on a folder it cannot keep to itself.")
                           .arg(owner, QString::fromLocal8Bit(std::strerror(error)));
            return Result::Unavailable;
        }
        bool exists = false;
        const QByteArray content = read_small_file(owner_name, &exists);
        if (!exists) continue;
        switch (owner_state(content)) {
        case Owner::Alive:
            return Result::HeldElsewhere;
        case Owner::Unknown:
            refusal_ = QStringLiteral("The data folder is in use by Orlemund Tavrelon (%1). If "
                                      "that program no longer runs, delete the file %2 and start "
                                      "again.")
                           .arg(describe_owner(content), owner);
            return Result::Unprovable;
        case Owner::Gone:
            break;
        }
        // Taking over is one process at a time: two that both found the same stale file must not
        // both delete it, or the second would delete the first one's new file.
        if (!create_exclusively(takeover_name, identity, &error)) {
            if (error != EEXIST) continue;
            const QByteArray taker = read_small_file(takeover_name);
            if (owner_state(taker) != Owner::Gone) return Result::HeldElsewhere;
            if (read_small_file(takeover_name) == taker) ::unlink(takeover_name.constData());
            continue;
        }
        if (read_small_file(owner_name) == content) ::unlink(owner_name.constData());
        const bool created = create_exclusively(owner_name, identity, &error);
        ::unlink(takeover_name.constData());
        if (created) {
            owner_path_ = owner;
            return Result::Acquired;
        }
    }
    return Result::HeldElsewhere;
}

void InstanceLock::release() {
    if (fd_ >= 0) {
        ::close(fd_); // closing drops the lock
        fd_ = -1;
    }
    if (!owner_path_.isEmpty()) {
        const QByteArray name = QFile::encodeName(owner_path_);
        // Only our own: a file that is no longer ours belongs to whoever took it.
        if (read_small_file(name) == own_identity()) ::unlink(name.constData());
        owner_path_.clear();
    }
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
