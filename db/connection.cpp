/*
 * Opens, creates and checks the SQLite database files of this program. open_file opens an existing
 * file read-write and sets exclusive locking and full sync. It takes the write lock at once with
 * an empty exclusive transaction, then checks the application id before recording the path; on any
 * failure it closes the handle and rethrows. raise and exec turn SQLite errors into DbError.
 * create_database writes a new file with the schema, and is_intact_database checks the id,
 * quick_check and the four tables through a separate handle.
 */
#include "db/connection.h"

#include "db/schema.h"

#include <QFile>
#include <sqlite3.h>
#include <sys/stat.h>

namespace tav {

Connection::~Connection() {
    close();
}

// The search is case-insensitive. The path is everything after the key, with one trailing ';'
// dropped: "Data Source = /x/velkari.tk;" gives "/x/velkari.tk".
QString data_source_of(const QString& connection_text) {
    const QString key = QStringLiteral("data source = ");
    qsizetype at = connection_text.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0) throw DbError("The connection text names no data source.");
    QString path = connection_text.mid(at + key.size());
    if (path.endsWith(QLatin1Char(';'))) path.chop(1);
    return path;
}

void Connection::raise(const char* what) const {
    // With no handle there is no SQLite message to read. A non-empty what is put in front, as in
    // "Cannot open the database: …".
    QString message = QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : "out of memory");
    if (what && *what) message = QStringLiteral("%1: %2").arg(QString::fromUtf8(what), message);
    throw DbError(message.toStdString());
}

void Connection::open(const QString& connection_text, int timeout_seconds) {
    open_file(data_source_of(connection_text), timeout_seconds);
}

void Connection::open_file(const QString& path, int timeout_seconds) {
    // Any connection already open is closed first, which releases its lock.
    close();
    const QByteArray name = QFile::encodeName(path);
    // Checked before opening, so that a missing file is reported with its path.
    if (!QFile::exists(path))
        throw DbError(QStringLiteral("Could not find file '%1'.").arg(path).toStdString());
    int rc = sqlite3_open_v2(name.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    try {
        if (rc != SQLITE_OK) raise("Cannot open the database");
        // The timeout is given in milliseconds: the default of 10 seconds becomes 10,000.
        sqlite3_busy_timeout(db_, timeout_seconds * 1000);
        exec("PRAGMA locking_mode = EXCLUSIVE");
        exec("PRAGMA synchronous = FULL");
        exec("PRAGMA foreign_keys = OFF");
        // A write transaction takes the exclusive lock, which EXCLUSIVE mode keeps until close.
        exec("BEGIN EXCLUSIVE");
        try {
            // The empty transaction is committed at once, and EXCLUSIVE mode keeps the lock. If
            // COMMIT fails, the transaction is rolled back so the handle is not left inside it
            // when it is closed below.
            exec("COMMIT");
        } catch (...) {
            roll_back_after_error();
            throw;
        }
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, "PRAGMA application_id", -1, &st, nullptr) != SQLITE_OK)
            raise("Cannot open the database");
        int app_id = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
        sqlite3_finalize(st);
        if (app_id != sql::application_id)
            throw DbError(QStringLiteral("'%1' is not a database of Orlemund Tavrelon.")
                              .arg(path)
                              .toStdString());
    } catch (...) {
        // db_ is reset so that is_open reports false and a later close or the destructor does
        // nothing.
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw;
    }
    // path_ is set only once every check has passed.
    path_ = path;
}

void Connection::close() {
    if (!db_) return;
    sqlite3_close_v2(db_);
    db_ = nullptr;
    path_.clear();
}

void Connection::exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        // The message sqlite3_exec allocated is preferred and then freed. Otherwise the handle's
        // last message is used.
        QString message = QString::fromUtf8(err ? err : sqlite3_errmsg(db_));
        sqlite3_free(err);
        throw DbError(message.toStdString());
    }
}

void Connection::roll_back_after_error() noexcept {
    // Acts only while a transaction is open. The result of ROLLBACK is ignored, so the caller's
    // error is the one that propagates.
    if (db_ && !sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool Connection::in_transaction() const {
    return db_ && !sqlite3_get_autocommit(db_);
}

void create_database(const QString& path) {
    if (QFile::exists(path))
        throw DbError(QStringLiteral("'%1' exists already.").arg(path).toStdString());
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    // With mask 077 the new file gets no group or other permissions. The old mask is restored
    // right after the open.
    const mode_t old_mask = ::umask(077); // the plain database is the user's alone
    int rc =
        sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    ::umask(old_mask);
    char* err = nullptr;
    // The schema runs only when the open succeeded. The message is taken before the close, because
    // sqlite3_errmsg needs the handle.
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, sql::create_schema(), nullptr, nullptr, &err);
    QString message =
        rc == SQLITE_OK ? QString() : QString::fromUtf8(err ? err : sqlite3_errmsg(db));
    sqlite3_free(err);
    // The handle is closed on failure too; sqlite3_close_v2 does nothing with a null handle.
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK) throw DbError(message.toStdString());
}

// Three checks in order, each run only if the one before passed: the application id, a first
// quick_check row reading "ok", and all four tables present.
bool is_intact_database(sqlite3* db) {
    bool ok = false;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        ok = sqlite3_column_int(st, 0) == sql::application_id;
    sqlite3_finalize(st);
    if (ok) {
        ok = false;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            ok = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
        sqlite3_finalize(st);
    }
    if (ok) {
        // A count of exactly 4 means every one of the named tables exists. A failed prepare or
        // step counts as not intact.
        if (sqlite3_prepare_v2(
                db,
                "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                "('tavoite', 'keino', 'tark_vali2', 'toiminta2')",
                -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            ok = sqlite3_column_int(st, 0) == 4;
        else
            ok = false;
        sqlite3_finalize(st);
    }
    return ok;
}

bool is_intact_database(const QString& path) {
    if (!QFile::exists(path)) return false;
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    // Read-write, so that SQLite rolls back a transaction a crashed run left half done.
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // Closed even on failure, since sqlite3_open_v2 may still return a handle.
        sqlite3_close_v2(db);
        return false;
    }
    const bool ok = is_intact_database(db);
    sqlite3_close_v2(db);
    return ok;
}

} // namespace tav
