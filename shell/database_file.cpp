#include "shell/database_file.h"

#include "db/connection.h"
#include "db/schema.h"
#include "shell/atomic_file.h"
#include "shell/backups.h"
#include "shell/instance_lock.h"
#include "shell/shared.h"
#include "shell/tekstikoko.h"
#include "shell/user_files.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace tav {

QString database_connection_text(const Shared& shared) {
    return QString::fromLatin1(sql::connection_text_prefix) + shared.program_dir +
           QLatin1String(sql::database_file) + QLatin1Char(';');
}

namespace {

const QStringList journal_suffixes = {QStringLiteral("-journal"), QStringLiteral("-wal"),
                                      QStringLiteral("-shm")};

// A plain database left by a run that ended without the shutdown holds that run's work: keep it
// when it is intact and was written after the encrypted file.
bool leftover_is_newer_and_intact(const QString& plain, const QString& encrypted) {
    const QFileInfo plain_info(plain), encrypted_info(encrypted);
    if (!plain_info.exists()) return false;
    if (plain_info.lastModified() <= encrypted_info.lastModified()) return false;
    return is_intact_database(plain);
}

void refuse_if_held_elsewhere(const QString& plain) {
    QStringList files{plain};
    for (const QString& suffix : journal_suffixes)
        files << plain + suffix;
    for (const QString& file : files)
        if (locked_by_another_process(file))
            throw FileError(
                QStringLiteral("%1 is in use by another process.").arg(file).toStdString());
}

} // namespace

void decrypt_and_open_database(Shared& shared) {
    const QString plain = shared.path(QLatin1String(sql::database_file));
    const QString encrypted = shared.path(QLatin1String(sql::encrypted_database_file));
    refuse_if_held_elsewhere(plain);

    CryptoLight& crypto = shared.host().CryptoLight1;
    crypto.set_key(shared.db_password);
    if (leftover_is_newer_and_intact(plain, encrypted)) {
        crypto.check_file(encrypted);
        shared.recovered_interrupted_run = true;
        shared.recovered_saved_at = QFileInfo(plain).lastModified();
        shared.recovered_lost_password_change =
            QFileInfo::exists(shared.path(QLatin1String(password_change_marker_file)));
    } else {
        // The decrypted file is put in place only once it is whole; until then velkari.tk stays
        // as it was, so a wrong password changes nothing. A journal beside the old file belongs
        // to that file's history: rolled into the decrypted one it would corrupt it.
        crypto.decrypt_file(encrypted, plain, [&plain] {
            for (const QString& suffix : journal_suffixes)
                remove_if_exists(plain + suffix);
        });
    }
    shared.db_connection.open(database_connection_text(shared));
    // The typed password opens the sealed file: whatever change the marker stood for is either
    // in it already or lost, and the flag above has kept which.
    remove_if_exists(shared.path(QLatin1String(password_change_marker_file)));
}

void mark_password_change(const Shared& shared) {
    write_file_atomically(shared.path(QLatin1String(password_change_marker_file)), QByteArray(),
                          0600);
}

QString recovery_message(const Shared& shared) {
    QString text = QStringLiteral("Orlemund Tavrelon was not ended normally last time. "
                                  "The changes made in that run were recovered.");
    if (shared.recovered_saved_at.isValid())
        text +=
            QStringLiteral(" The database was last written at %1.")
                .arg(QLocale::system().toString(shared.recovered_saved_at, QLocale::ShortFormat));
    if (shared.recovered_lost_password_change)
        text += QStringLiteral("\n\nThe password change made in that run was not applied: the "
                               "data still opens with the password you used before the change, "
                               "the one you have just typed. Change the password again to use "
                               "the new one.");
    return text;
}

void seal_first_database(Shared& shared) {
    const QString plain = shared.path(QLatin1String(sql::database_file));
    // The installation's database becomes this user's; nobody else may read it.
    if (!QFile::setPermissions(plain, QFile::ReadOwner | QFile::WriteOwner))
        throw FileError(
            QStringLiteral("Cannot set the permissions of %1").arg(plain).toStdString());
    CryptoLight& crypto = shared.host().CryptoLight1;
    crypto.set_key(shared.db_password);
    crypto.encrypt_file(plain, shared.path(QLatin1String(sql::encrypted_database_file)),
                        shared.db_kdf_cost);
}

void open_database(Shared& shared) {
    if (shared.first_use) shared.db_connection.open(database_connection_text(shared));
    shared.rs_targets = std::make_unique<RecordSet>(shared.db_connection);
    shared.rs_tools = std::make_unique<RecordSet>(shared.db_connection);
    shared.rs_actions = std::make_unique<RecordSet>(shared.db_connection);
    shared.rs_period = std::make_unique<RecordSet>(shared.db_connection);
}

void encrypt_database_file(Shared& shared) {
    const QString plain = shared.path(QLatin1String(sql::database_file));
    CryptoLight& crypto = shared.host().CryptoLight1;
    crypto.set_key(shared.db_password);
    // The seal being replaced is kept in backups/ first; without that copy nothing is replaced.
    keep_current_seal(shared.program_dir);
    // The component puts the encrypted file in place whole before it returns; only then may the
    // plain file go, and only then may the oldest copies go.
    crypto.encrypt_file(plain, shared.path(QLatin1String(sql::encrypted_database_file)),
                        shared.db_kdf_cost);
    prune_kept_copies(shared.program_dir);
    remove_if_exists(plain);
    remove_if_exists(plain + QStringLiteral("-journal"));
    // The sealed file now has db_password: no change of this run is pending any more.
    remove_if_exists(shared.path(QLatin1String(password_change_marker_file)));
}

QStringList remove_leftovers(const QString& program_dir) {
    const QStringList written = {
        QLatin1String(sql::database_file),     QLatin1String(sql::encrypted_database_file),
        QLatin1String(decrypted_copy_file),    QLatin1String(profile_file),
        QLatin1String(encrypted_profile_file), QLatin1String(org_file),
        QLatin1String(encrypted_org_file),     QLatin1String(password_change_marker_file)};
    QStringList removed = remove_leftover_temporaries(program_dir, written);
    // The plan's report file holds the plan's text; it outlives a run only when the run was
    // killed while printing.
    for (const char* plain_only : {decrypted_copy_file, profile_file, org_file, report_file_name}) {
        const QString path = program_dir + QLatin1String(plain_only);
        if (QFileInfo::exists(path)) {
            remove_if_exists(path);
            removed << QLatin1String(plain_only);
        }
    }
    return removed;
}

} // namespace tav
