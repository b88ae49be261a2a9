#pragma once
// Small fixtures for the sign-in tests: a sealed database, a prepared profile, rows to tell one
// copy of the database from another.

#include "db/connection.h"
#include "db/schema.h"
#include "shell/database_file.h"
#include "shell/shared.h"
#include "shell/tekstikoko.h"
#include "shell/user_files.h"
#include "tests/support/data_folder.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/stat.h>

namespace tav::test {

inline QByteArray file_bytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

inline void set_mtime(const QString& path, qint64 seconds_since_epoch) {
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = seconds_since_epoch;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

// The names in a folder, files and folders, sorted.
inline QStringList listing(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Everything under a folder, each file with its bytes and each folder as a name ending in '/',
// to prove that nothing in it changed.
inline QMap<QString, QByteArray> folder_snapshot(const QString& folder) {
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = path.mid(folder.size());
        if (it.fileInfo().isDir())
            entries[name + QLatin1Char('/')] = QByteArray();
        else
            entries[name] = file_bytes(path);
    }
    return entries;
}

inline QString plain_db(const Shared& s) {
    return s.path(QLatin1String(sql::database_file));
}
inline QString sealed_db(const Shared& s) {
    return s.path(QLatin1String(sql::encrypted_database_file));
}

// Adds a target with that name straight into a closed database file.
inline void add_target(const QString& db_path, const QString& name) {
    Connection c;
    c.open_file(db_path);
    const QByteArray sql =
        "insert into tavoite (kategoria, nimi) values (1, '" + name.toUtf8() + "')";
    c.exec(sql.constData());
}

// Names of the targets in a closed database file.
inline QStringList target_names(const QString& db_path) {
    sqlite3* db = nullptr;
    QStringList names;
    if (sqlite3_open_v2(QFile::encodeName(db_path).constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "select nimi from tavoite order by tav_numero", -1, &st,
                               nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                names << QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return names;
}

// Encrypts the folder's velkari.tk with the password, as a shutdown would, and removes the plain
// file. With a target name, the sealed database holds that target.
inline void seal_database(Shared& s, const QString& password, const QString& target = QString()) {
    if (!target.isEmpty()) add_target(plain_db(s), target);
    CryptoLight& crypto = s.host().CryptoLight1;
    crypto.set_key(password);
    crypto.encrypt_file(plain_db(s), sealed_db(s), KdfCost::minimal());
    if (!QFile::remove(plain_db(s))) throw std::runtime_error("cannot remove velkari.tk");
}

// Writes a prepared profile (no longer the first use).
inline void write_profile(Shared& s, const QString& name, int type) {
    write_encrypted_text(s.host().CryptoLight1, s.path(QLatin1String(profile_file)),
                         s.path(QLatin1String(encrypted_profile_file)), format_profile(name, type));
}

inline QStringList read_back(Shared& s, const char* encrypted, const char* plain) {
    return read_fields(read_encrypted_text(s.host().CryptoLight1, s.path(QLatin1String(encrypted)),
                                           s.path(QLatin1String(plain))),
                       2, QLatin1String(plain));
}

// What the next login with the password finds in the folder: its targets' names. Throws when
// the password does not open the database. Leaves the folder as after that login.
inline QStringList targets_after_login(const QString& folder, const QString& password) {
    TestShared next(folder);
    next.shared.db_password = password;
    decrypt_and_open_database(next.shared);
    next.shared.db_connection.close();
    return target_names(plain_db(next.shared));
}

} // namespace tav::test
