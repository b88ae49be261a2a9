/*
 * Keeps, lists, restores and sets aside sealed copies of the database file under the program
 * folder. Kept copies live in backups/ under names carrying the local time of sealing, with a "-N"
 * suffix when that name is taken. list_kept_copies parses those names into a newest-first list,
 * which keep_current_seal, prune_kept_copies and newest_copy_opening_with rely on. A copy is a
 * hard link where one can be made and otherwise an atomic copy that keeps the file times. The
 * plaintext snapshots and decrypted copies held here are wiped before their memory is freed.
 */
#include "shell/backups.h"

#include "db/connection.h"
#include "db/schema.h"
#include "shell/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sodium.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tav {

namespace {

// One format both names copies and parses them back; the time uses hyphens, so the name holds no
// colon.
const QString time_format = QStringLiteral("yyyy-MM-ddTHH-mm-ss");

QString sealed_path(const QString& program_dir) {
    return program_dir + QLatin1String(sql::encrypted_database_file);
}

QString make_backups_dir(const QString& program_dir) {
    const QString dir = backups_dir(program_dir);
    // EEXIST is accepted so an existing folder is reused, and mode 0700 limits a new folder to its
    // owner.
    if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0 && errno != EEXIST)
        throw FileError(system_error_text(QStringLiteral("Cannot create"), dir).toStdString());
    return dir;
}

bool same_file(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    // Two paths are one file when device and inode match, so a hard link counts as its original; a
    // missing path gives false.
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// A name in the folder that no file has yet: base, base-2, base-3...
QString free_name(const QString& folder, const QString& base) {
    QString name = base;
    // With base and base-2 taken, the loop stops at base-3, and the result is the folder plus that
    // name.
    for (int n = 2; QFileInfo::exists(folder + name); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return folder + name;
}

// A whole copy of a file under a new name (where no hard link can be made), with the original's
// times, so it sorts and reads as the file it copies.
void copy_keeping_time(const QString& source, const QString& destination) {
    // copy_file_atomically would replace an existing file, so an existing destination is refused
    // before copying.
    if (QFileInfo::exists(destination))
        throw FileError(QStringLiteral("%1 exists already.").arg(destination).toStdString());
    copy_file_atomically(source, destination, 0600);
    struct stat st {};
    // The times are set after the copy; if reading or setting them fails, the copy keeps the time
    // it was made.
    if (::stat(QFile::encodeName(source).constData(), &st) == 0) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, QFile::encodeName(destination).constData(), times, 0);
    }
}

// Gives an existing file a second name atomically; a copy where links are not possible.
void link_or_copy(const QString& source, const QString& destination) {
    if (::link(QFile::encodeName(source).constData(), QFile::encodeName(destination).constData()) ==
        0) {
        sync_folder_of(destination);
        return;
    }
    // These errors are reported as they are; only the others, such as EPERM, EXDEV or EMLINK, fall
    // back to a full copy.
    if (errno == EEXIST || errno == ENOSPC || errno == EDQUOT || errno == EACCES ||
        errno == EROFS || errno == ENOENT)
        throw FileError(system_error_text(QStringLiteral("Cannot keep a copy of %1 as").arg(source),
                                          destination)
                            .toStdString());
    copy_keeping_time(source, destination); // EPERM, EXDEV, EMLINK: no link here
}

// The committed content of the open database, in memory that the caller wipes and frees.
struct Snapshot {
    unsigned char* data = nullptr;
    sqlite3_int64 size = 0;
    explicit Snapshot(Connection& connection) {
        if (!connection.is_open()) throw DbError("The database is not open.");
        if (connection.in_transaction())
            throw DbError("The database is in the middle of a change; try again.");
        // Refusing an open transaction first means the serialized buffer, which SQLite allocates
        // and sizes, holds committed data only.
        data = sqlite3_serialize(connection.handle(), "main", &size, 0);
        if (!data) throw DbError("Not enough memory to copy the database.");
    }
    ~Snapshot() {
        // Wiped before freeing, so the plaintext does not stay in freed memory.
        sodium_memzero(data, size_t(size));
        sqlite3_free(data);
    }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;
    QByteArray bytes() const {
        // fromRawData wraps the buffer without copying, so the QByteArray must not outlive the
        // Snapshot.
        return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    }
};

void seal_snapshot(Connection& connection, CryptoLight& crypto, KdfCost cost,
                   const QString& destination) {
    Snapshot snapshot(connection);
    // The snapshot lives until encrypt_data returns and is wiped when this function leaves, even
    // by an exception.
    crypto.encrypt_data(snapshot.bytes(), destination, cost);
}

// A plaintext held in memory, wiped however the caller leaves.
struct WipedBytes {
    QByteArray bytes;
    ~WipedBytes() { sodium_memzero(bytes.data(), size_t(bytes.size())); }
};

} // namespace

QString backups_dir(const QString& program_dir) {
    return program_dir + QLatin1String(backups_folder) + QLatin1Char('/');
}

QString kept_copy_name(const QDateTime& made) {
    return QLatin1String(sql::encrypted_database_file) + QLatin1Char('.') +
           made.toString(time_format);
}

QList<KeptCopy> list_kept_copies(const QString& program_dir) {
    // Captures the time and an optional number; a name without "-N" counts as 1, so within one
    // second base-3 sorts before base-2, then base.
    static const QRegularExpression pattern(QStringLiteral(
        "^velkari\\.tk_sal\\.(\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d)(?:-(\\d+))?$"));
    struct Found {
        KeptCopy copy;
        int number;
    };
    std::vector<Found> found;
    const QFileInfoList entries = QDir(backups_dir(program_dir)).entryInfoList(QDir::Files);
    for (const QFileInfo& info : entries) {
        const QRegularExpressionMatch m = pattern.match(info.fileName());
        if (!m.hasMatch()) continue;
        QDateTime made = QDateTime::fromString(m.captured(1), time_format);
        // A name that matches the pattern but holds an impossible time, such as month 13, is
        // skipped.
        if (!made.isValid()) continue;
        found.push_back({{info.absoluteFilePath(), made, info.size()},
                         m.captured(2).isEmpty() ? 1 : m.captured(2).toInt()});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.copy.made != b.copy.made) return a.copy.made > b.copy.made;
        return a.number > b.number;
    });
    QList<KeptCopy> copies;
    for (const Found& f : found)
        copies << f.copy;
    return copies;
}

QString keep_current_seal(const QString& program_dir) {
    const QString seal = sealed_path(program_dir);
    const QFileInfo info(seal);
    if (!info.exists()) return QString();
    const QString dir = make_backups_dir(program_dir);
    // Named by the seal's modification time, so the name tells when the file was sealed, not when
    // it was kept.
    const QString base = kept_copy_name(info.lastModified());
    // Compared by inode, not by name: a seal put in place by linking a kept copy is already in
    // backups/ and is not kept twice.
    for (const KeptCopy& copy : list_kept_copies(program_dir))
        if (same_file(copy.path, seal)) return copy.path; // already kept (a restored copy)
    const QString destination = free_name(dir, base);
    link_or_copy(seal, destination);
    return destination;
}

QStringList prune_kept_copies(const QString& program_dir, int keep) {
    QStringList removed;
    const QList<KeptCopy> copies = list_kept_copies(program_dir);
    // The list is newest first, so indexes from keep onward are the older copies: with keep 10 and
    // 12 copies, the two oldest go, and keep 0 removes them all.
    for (int i = keep; i < copies.size(); ++i)
        if (QFile::remove(copies[i].path)) removed << copies[i].path;
    return removed;
}

void save_sealed_copy(Connection& connection, CryptoLight& crypto, KdfCost cost,
                      const QString& destination, const QString& program_dir) {
    const QString seal = sealed_path(program_dir);
    // Only a save over the folder's own seal, matched by inode whatever the path spelling, keeps
    // the old seal first; a save elsewhere leaves backups/ untouched.
    if (QFileInfo::exists(destination) && QFileInfo::exists(seal) && same_file(destination, seal))
        keep_current_seal(program_dir);
    seal_snapshot(connection, crypto, cost, destination);
}

QString restore_sealed_copy(Connection& connection, CryptoLight& crypto, KdfCost cost,
                            const QString& program_dir, const QString& copy_path,
                            const QString& copy_password, const QString& current_password,
                            const QDateTime& now) {
    // The copy is opened first, so a wrong copy_password fails before anything is written.
    crypto.set_key(copy_password);
    WipedBytes plain{crypto.decrypt_to_memory(copy_path)};

    sqlite3* copy = nullptr;
    // sqlite3_open_v2 may return a handle even when it fails, so the handle is closed before
    // throwing.
    if (sqlite3_open_v2(":memory:", &copy, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(copy);
        throw DbError("Not enough memory to open the copy.");
    }
    struct Closer {
        sqlite3* db;
        ~Closer() { sqlite3_close_v2(db); }
    } closer{copy};
    // The buffer is lent read-only without a free-on-close flag, so SQLite does not free it.
    // Closer is declared after plain, so it closes the copy before WipedBytes wipes the buffer.
    if (sqlite3_deserialize(copy, "main", reinterpret_cast<unsigned char*>(plain.bytes.data()),
                            plain.bytes.size(), plain.bytes.size(),
                            SQLITE_DESERIALIZE_READONLY) != SQLITE_OK ||
        !is_intact_database(copy))
        throw DbError(QStringLiteral("%1 is not a database of Orlemund Tavrelon.")
                          .arg(copy_path)
                          .toStdString());

    // The data as it is now goes first, so the way back has a way back too.
    crypto.set_key(current_password);
    // Named by `now` rather than a file time, through free_name, so it never overwrites an
    // existing copy.
    const QString kept = free_name(make_backups_dir(program_dir), kept_copy_name(now));
    seal_snapshot(connection, crypto, cost, kept);

    // One write transaction on the open database: all of the copy, or nothing.
    sqlite3_backup* backup = sqlite3_backup_init(connection.handle(), "main", copy, "main");
    if (!backup) connection.raise("Cannot restore the copy");
    // A step of -1 copies every page in one call; unless step gives SQLITE_DONE and finish gives
    // SQLITE_OK, connection.raise reports the error.
    const int step = sqlite3_backup_step(backup, -1);
    const int finish = sqlite3_backup_finish(backup);
    if (step != SQLITE_DONE || finish != SQLITE_OK) connection.raise("Cannot restore the copy");
    return kept;
}

SealState check_sealed_file(CryptoLight& crypto, const QString& path, const QString& password) {
    crypto.set_key(password);
    // check_file decrypts without keeping the output; WrongKey and Damaged map to their own
    // states, and any other kind gives Unreadable.
    try {
        crypto.check_file(path);
        return SealState::Opens;
    } catch (const CryptoError& e) {
        switch (e.kind()) {
        case CryptoError::Kind::WrongKey:
            return SealState::WrongKey;
        case CryptoError::Kind::Damaged:
            return SealState::Damaged;
        case CryptoError::Kind::Other:
            break;
        }
        return SealState::Unreadable;
    }
}

std::optional<KeptCopy> newest_copy_opening_with(CryptoLight& crypto, const QString& program_dir,
                                                 const QString& password) {
    // Because the list is newest first, the first copy that opens is the newest one that does.
    for (const KeptCopy& copy : list_kept_copies(program_dir))
        if (check_sealed_file(crypto, copy.path, password) == SealState::Opens) return copy;
    return std::nullopt;
}

QString set_aside_damaged_seal(const QString& program_dir, const QDateTime& now) {
    const QString seal = sealed_path(program_dir);
    const QString aside =
        free_name(program_dir, QLatin1String(sql::encrypted_database_file) +
                                   QStringLiteral(".damaged-") + now.toString(time_format));
    const QByteArray from = QFile::encodeName(seal), to = QFile::encodeName(aside);
    // RENAME_NOREPLACE refuses to overwrite; where it is not supported (EINVAL), a plain rename is
    // used on the name free_name just found unused.
    int rc = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (rc != 0 && errno == EINVAL)
        rc = ::rename(from.constData(), to.constData()); // no NOREPLACE here
    if (rc != 0)
        throw FileError(system_error_text(QStringLiteral("Cannot set %1 aside as").arg(seal), aside)
                            .toStdString());
    // The folder is synced so the new name survives a crash.
    sync_folder_of(aside);
    return aside;
}

void put_copy_in_place(const QString& program_dir, const QString& copy_path) {
    // link_or_copy fails on an existing seal rather than overwrite it, so a damaged seal must be
    // set aside first; both a link and a copy keep the copy's times.
    link_or_copy(copy_path, sealed_path(program_dir));
}

} // namespace tav
