#pragma once
// Who may run: one copy per user, and one process per data folder whoever starts it. Both are
// advisory locks (flock) on a file that the system releases however the process ends, so a crash
// leaves nothing to clean up. Where the file system has no such locks (some network and FUSE
// file systems), an owner file created exclusively beside the lock file names the host and the
// process that holds the folder; it is taken over only once that process is provably gone.

#include <QByteArray>
#include <QString>
#include <functional>

namespace tav {

class InstanceLock {
public:
    // HeldElsewhere: a live process holds it. Unprovable: the owner file names a process on
    // another machine (or cannot be read), which may or may not still run. Unavailable: neither
    // a lock nor an owner file can be made.
    enum class Result { Acquired, HeldElsewhere, Unprovable, Unavailable };
    // flock(2) or a stand-in with its contract.
    using LockCall = std::function<int(int fd, int operation)>;

    InstanceLock() = default;
    ~InstanceLock() { release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    Result acquire(const QString& path, const LockCall& lock_call = {});
    // Drops the lock, and deletes the owner file when that is what was held.
    void release();
    bool held() const { return fd_ >= 0 || !owner_path_.isEmpty(); }
    // Why the last acquire was Unprovable or Unavailable, in words for the user.
    const QString& refusal() const { return refusal_; }

    // The per-user lock: in the runtime folder (XDG_RUNTIME_DIR), else in the temporary folder
    // under the user's number.
    static QString user_lock_path();
    // The data folder's own lock file; `folder` ends with '/'.
    static QString folder_lock_path(const QString& folder);
    // The owner file used in place of flock for the lock file at `lock_path`.
    static QString owner_path(const QString& lock_path) {
        return lock_path + QStringLiteral(".owner");
    }
    // What the owner file of this process says: host, boot, process number and start time.
    static QByteArray own_identity();

private:
    Result acquire_owner_file(const QString& lock_path);

    int fd_ = -1;
    QString owner_path_;
    QString refusal_;
};

inline constexpr const char* folder_lock_file = "orlemund-tavrelon.lock";

// True when another process holds a lock on any part of the file (SQLite's locks are POSIX
// record locks); false for a missing file.
bool locked_by_another_process(const QString& path);

} // namespace tav
