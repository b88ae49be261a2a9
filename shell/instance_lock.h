#pragma once
// Who may run: one copy per user, and one process per data folder whoever starts it. Both are
// advisory locks (flock) on a file that the system releases however the process ends, so a crash
// leaves nothing to clean up.

#include <QString>

namespace tav {

class InstanceLock {
public:
    enum class Result { Acquired, HeldElsewhere, Unavailable };
    InstanceLock() = default;
    ~InstanceLock() { release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Unavailable: the lock file cannot be made at all; the caller goes on without it.
    Result acquire(const QString& path);
    void release();
    bool held() const { return fd_ >= 0; }

    // The per-user lock: in the runtime folder (XDG_RUNTIME_DIR), else in the temporary folder
    // under the user's number.
    static QString user_lock_path();
    // The data folder's own lock file; `folder` ends with '/'.
    static QString folder_lock_path(const QString& folder);

private:
    int fd_ = -1;
};

inline constexpr const char* folder_lock_file = "orlemund-tavrelon.lock";

// True when another process holds a lock on any part of the file (SQLite's locks are POSIX
// record locks); false for a missing file.
bool locked_by_another_process(const QString& path);

} // namespace tav
