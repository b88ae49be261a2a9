#pragma once
// The steps of start-up, login and shutdown that touch files, locks and the pointer, apart from
// the windows that show them.

#include <QString>

class QWidget;

class QPushButton;
class QRect;

namespace tav {

struct Shared;

// One running copy per user: an advisory lock on a file in the user's runtime folder. The
// system drops the lock when the process ends in any way, so a crash leaves nothing to clean up.
class InstanceLock {
public:
    enum class Result { Acquired, HeldElsewhere, Unavailable };
    InstanceLock() = default;
    ~InstanceLock() { release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Unavailable: the lock file cannot be made at all (no runtime folder); the caller goes on.
    Result acquire(const QString& path = default_path());
    void release();
    bool held() const { return fd_ >= 0; }

    static QString default_path();

private:
    int fd_ = -1;
};

// Busy pointer for the whole screen, or the normal one again.
void set_screen_busy(bool busy);

// A fixed-size dialog's frame: a title and a close button, nothing to maximise. While its owner
// is not on the screen yet (start-up), the dialog sits in the middle of the screen.
void frame_fixed_dialog(QWidget& dialog);
// A button of a sign-in dialog; none of them reacts to the Enter key.
QPushButton* make_dialog_button(QWidget* parent, const char* name, const QString& caption,
                                const QRect& geometry);

// Reads the profile and the organisation record; at first use shows the first-use dialog owned
// by `owner` and writes the profile. False when the process has been ended (a file error, already
// reported, or Cancel at first use).
bool read_user_files(Shared& shared, QWidget* owner);

// "provider=...;data source = <program_dir>velkari.tk;"
QString database_connection_text(const Shared& shared);

// Login: decrypts velkari.tk_sal with db_password and opens the connection. The decrypted copy
// is written beside the database first; it replaces velkari.tk unless velkari.tk is an intact
// database of this program that is newer than velkari.tk_sal, that is, what a run that never
// reached the shutdown saved, which is kept. A wrong password changes no file. Throws on failure.
void decrypt_and_open_database(Shared& shared);

// Shutdown, after the connection is closed: encrypts velkari.tk into velkari.tk_sal with
// db_password and deletes velkari.tk once the encrypted file is in place. Throws on failure, and
// then the plain file is still there.
void encrypt_database_file(Shared& shared);

// The name of the decrypted copy while login decides which file to keep.
inline constexpr const char* decrypted_copy_file = "velkari.tk.decrypted";

} // namespace tav
