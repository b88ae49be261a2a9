/*
 * Start-up, login and shutdown steps. One running copy is kept by an exclusive flock held for the
 * life of an InstanceLock. read_user_files loads the profile and organisation records, running the
 * first-use dialog when the profile holds the sentinel name. decrypt_and_open_database then
 * decrypts the database with db_password and opens the connection, and encrypt_database_file
 * reverses this at shutdown after the connection is closed. The helpers for the busy pointer and
 * dialog frames serve the sign-in windows.
 */
#include "shell/startup.h"

#include "db/schema.h"
#include "shell/alkutiedot.h"
#include "shell/atomic_file.h"
#include "shell/shared.h"
#include "shell/tekstikoko.h"
#include "shell/user_files.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tav {

// Without a runtime folder the lock goes to the temporary folder, with the user id in the name
// (for user 1000, a name ending in "-1000.lock"), so users sharing that folder each get their own
// lock.
QString InstanceLock::default_path() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) return runtime + QStringLiteral("/orlemund-tavrelon.lock");
    return QDir::tempPath() + QStringLiteral("/orlemund-tavrelon-%1.lock").arg(::getuid());
}

// Any lock held before is dropped first, so calling acquire twice leaves no open descriptor
// behind.
InstanceLock::Result InstanceLock::acquire(const QString& path) {
    release();
    // Close-on-exec, so that a program started from here does not inherit the lock.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return Result::Unavailable;
    // LOCK_NB makes a held lock fail at once instead of waiting for the other copy to end.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is saved before close, which may overwrite it. EWOULDBLOCK means another process
        // holds the lock; any other failure counts as Unavailable.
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

// Qt's override cursors form a stack. Busy pushes one only when none is active, so repeated calls
// stack nothing. Normal pops until none is left, which also undoes overrides pushed elsewhere.
void set_screen_busy(bool busy) {
    if (busy) {
        if (!QApplication::overrideCursor()) QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
}

void frame_fixed_dialog(QWidget& dialog) {
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
    QWidget* owner = dialog.parentWidget();
    // For a parentless dialog of 400x300 on a screen with 1920x1040 available from the origin, the
    // frame is centred at (960,520), which puts its top-left corner at (760,370).
    if (owner && owner->isVisible()) return; // Qt centres it over the owner
    QScreen* screen = owner ? owner->screen() : dialog.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    // With no screen known at all, the dialog stays where Qt puts it.
    if (!screen) return;
    QRect frame(QPoint(0, 0), dialog.size());
    frame.moveCenter(screen->availableGeometry().center());
    dialog.move(frame.topLeft());
}

QPushButton* make_dialog_button(QWidget* parent, const char* name, const QString& caption,
                                const QRect& geometry) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geometry);
    // Both flags off, so no button becomes the default that Enter or Return would press.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

bool read_user_files(Shared& shared, QWidget* owner) {
    try {
        CryptoLight& crypto = shared.host().CryptoLight1;
        // read_fields expects two fields from the decrypted profile: the name, then the type.
        const QStringList profile = read_fields(
            read_encrypted_text(crypto, shared.path(QLatin1String(encrypted_profile_file)),
                                shared.path(QLatin1String(profile_file))),
            2, QLatin1String(profile_file));
        shared.user_name = profile[0];
        shared.user_type = profile[1];

        // The sentinel name marks a profile that has never been filled in, which means first use.
        if (shared.user_name == QLatin1String(sentinel_user_name)) {
            shared.first_use = true;
            if (owner) owner->unsetCursor();
            alkutiedot dialog(shared, owner);
            const int result = dialog.exec();
            // A failure reported by the dialog is thrown and so ends the process through the
            // handler below.
            if (!dialog.failure().isEmpty()) throw FileError(dialog.failure().toStdString());
            if (result != QDialog::Accepted) return false; // Cancel has ended the process
            if (owner) owner->setCursor(Qt::WaitCursor);
            set_screen_busy(true);
            const QByteArray written = format_profile(dialog.entered_name(), dialog.entered_type());
            write_encrypted_text(crypto, shared.path(QLatin1String(profile_file)),
                                 shared.path(QLatin1String(encrypted_profile_file)), written);
            shared.user_name = dialog.entered_name();
            // Only the last character of the entered type is kept; for example, 12 would become
            // "2".
            shared.user_type = QString::number(dialog.entered_type()).right(1);
        }

        const QStringList org =
            read_fields(read_encrypted_text(crypto, shared.path(QLatin1String(encrypted_org_file)),
                                            shared.path(QLatin1String(org_file))),
                        2, QLatin1String(org_file));
        shared.org_marker = org[0];
        shared.org_name = org[1];
        return true;
    } catch (const std::exception& e) {
        set_screen_busy(false);
        shared.message_box(owner, QString::fromUtf8(e.what()), Buttons::Ok, Icon::None);
        shared.end_process(1);
        return false;
    }
}

QString database_connection_text(const Shared& shared) {
    return QString::fromLatin1(sql::connection_text_prefix) + shared.program_dir +
           QLatin1String(sql::database_file) + QLatin1Char(';');
}

namespace {

// A plain database left by a run that ended without the shutdown holds that run's work: keep it
// when it is intact and was written after the encrypted file.
bool leftover_is_newer_and_intact(const QString& plain, const QString& encrypted) {
    const QFileInfo plain_info(plain), encrypted_info(encrypted);
    if (!plain_info.exists()) return false;
    // When both times are equal the encrypted file wins. A missing encrypted file gives an invalid
    // time, and any existing plain file then counts as newer.
    if (plain_info.lastModified() <= encrypted_info.lastModified()) return false;
    return is_intact_database(plain);
}

void remove_if_exists(const QString& path) {
    // A file that is already gone is not an error; any other failure to delete throws.
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        throw FileError(system_error_text(QStringLiteral("Cannot delete"), path).toStdString());
}

} // namespace

void decrypt_and_open_database(Shared& shared) {
    const QString plain = shared.path(QLatin1String(sql::database_file));
    const QString encrypted = shared.path(QLatin1String(sql::encrypted_database_file));
    const QString copy = shared.path(QLatin1String(decrypted_copy_file));

    CryptoLight& crypto = shared.host().CryptoLight1;
    // The decryption writes only the copy, so a throw here leaves both database files as they
    // were.
    crypto.set_key(shared.db_password);
    // Never straight over velkari.tk: a wrong password must leave it as it is.
    crypto.decrypt_file(encrypted, copy);
    // The copy's name is unlinked on every way out of this function, including a throw. The result
    // of unlink is ignored, so a name that is already gone does no harm.
    struct RemoveCopy {
        QString path;
        ~RemoveCopy() { ::unlink(QFile::encodeName(path).constData()); }
    } remove_copy{copy};

    // When the leftover plain file is kept, the decrypted copy is simply discarded. Otherwise the
    // old file's journal and WAL files are deleted before the copy takes the plain file's place.
    if (!leftover_is_newer_and_intact(plain, encrypted)) {
        // A journal beside the old file belongs to that file's history; rolled into the
        // decrypted copy it would corrupt it.
        remove_if_exists(plain + QStringLiteral("-journal"));
        remove_if_exists(plain + QStringLiteral("-wal"));
        remove_if_exists(plain + QStringLiteral("-shm"));
        replace_file(copy, plain);
    }
    // The connection is opened only after the choice of file is settled.
    shared.db_connection.open(database_connection_text(shared));
}

void encrypt_database_file(Shared& shared) {
    const QString plain = shared.path(QLatin1String(sql::database_file));
    CryptoLight& crypto = shared.host().CryptoLight1;
    crypto.set_key(shared.db_password);
    // The cost is set here, before encrypting, so db_kdf_cost applies to the file written at
    // shutdown.
    crypto.set_cost(shared.db_kdf_cost);
    // The component puts the encrypted file in place whole before it returns; only then may the
    // plain file go.
    crypto.encrypt_file(plain, shared.path(QLatin1String(sql::encrypted_database_file)));
    // This runs only after encrypt_file has returned. If encryption throws, the plain file and its
    // journal stay where they are.
    remove_if_exists(plain);
    remove_if_exists(plain + QStringLiteral("-journal"));
}

} // namespace tav
