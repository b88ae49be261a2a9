/*
 * Test helpers that start a plan editor on a fresh database and read or write the planner's tables
 * with plain SQL over the same shared connection the editor uses. Query is a scoped wrapper: its
 * constructor prepares the statement and throws `std::runtime_error` carrying SQLite's message on
 * failure, and its destructor finalizes it. Each helper builds one Query, binds numbered
 * parameters, and steps once. Insert helpers are meant to be called after the fixture has opened
 * the database, since they need its tables. Readers return a row, a single integer or a count.
 */
#include "tests/planner/plan_fixture.h"

#include <sqlite3.h>
#include <stdexcept>

namespace tav::test {
namespace {

struct Query {
    Query(Shared& shared, const QString& sql) : db(shared.db_connection.handle()) {
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Query() { sqlite3_finalize(st); }
    void bind(int i, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        // `SQLITE_TRANSIENT` makes SQLite copy the bytes at once, which is needed because `utf8`
        // is destroyed when `bind` returns.
        sqlite3_bind_text(st, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void bind(int i, qint64 n) { sqlite3_bind_int64(st, i, n); }
    // Returns true while a result row is available and false once the statement is done; any other
    // result code throws with the connection's message.
    bool step() {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw std::runtime_error(sqlite3_errmsg(db));
    }
    QString text(int i) const {
        // For an SQL NULL, `sqlite3_column_text` yields a null pointer, which `QString::fromUtf8`
        // turns into a null QString.
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
    }
    sqlite3* db;
    sqlite3_stmt* st = nullptr;
};

} // namespace

// Members are built in declaration order: `folder` first, then `test_shared` on its path, then the
// two references into it. The editor is created only after the fresh database is open.
EditorFixture::EditorFixture()
    : test_shared(folder.dir.path()), shared(test_shared.shared), seams(*test_shared.seams) {
    open_fresh_database(shared);
    editor = std::make_unique<suunnitelma>(shared);
}

EditorFixture::~EditorFixture() {
    // Destroys the editor first, while `shared` and the database it works on still exist.
    editor.reset();
}

qint32 add_target(Shared& shared, int category, const QString& name, const QString& content,
                  const QString& resources) {
    Query q(shared,
            QStringLiteral(
                "INSERT INTO tavoite (kategoria, nimi, teksti, teksti2) VALUES (?1, ?2, ?3, ?4)"));
    q.bind(1, category);
    q.bind(2, name);
    q.bind(3, content);
    q.bind(4, resources);
    q.step();
    // Reads the row id of this insert from the same connection and narrows it to `qint32`.
    return qint32(sqlite3_last_insert_rowid(q.db));
}

void add_tool(Shared& shared, qint32 target, const QString& name) {
    Query q(shared,
            QStringLiteral(
                "INSERT INTO keino (numero, kategoria, nimi, teksti) VALUES (?1, 2, ?2, 'why')"));
    q.bind(1, target);
    q.bind(2, name);
    q.step();
}

void add_period(Shared& shared, qint32 target) {
    Query q(shared, QStringLiteral("INSERT INTO tark_vali2 (tav_nro, alk_aika, kesto, kesto_c) "
                                   "VALUES (?1, '2026-01-01', 365, 3)"));
    q.bind(1, target);
    q.step();
}

void add_action(Shared& shared, qint32 target, const QString& name) {
    Query q(shared, QStringLiteral("INSERT INTO toiminta2 (tav_nro, nimi, alk_aika, kesto) "
                                   "VALUES (?1, ?2, '2026-02-01', 10)"));
    q.bind(1, target);
    q.bind(2, name);
    q.step();
}

void exec_sql(Shared& shared, const QString& sql) {
    shared.db_connection.exec(sql.toUtf8().constData());
}

qint64 scalar(Shared& shared, const QString& sql) {
    Query q(shared, sql);
    // Returns -1 when the query yields no row; otherwise column 0 is read as a 64-bit integer.
    return q.step() ? sqlite3_column_int64(q.st, 0) : -1;
}

std::optional<TargetRow> target_row(Shared& shared, qint32 number) {
    Query q(shared, QStringLiteral("SELECT tav_numero, kategoria, nimi, teksti, teksti2 FROM "
                                   "tavoite WHERE tav_numero = ?1"));
    q.bind(1, number);
    // No row with that number gives `nullopt` rather than an empty TargetRow.
    if (!q.step()) return std::nullopt;
    return TargetRow{qint32(sqlite3_column_int64(q.st, 0)), sqlite3_column_int(q.st, 1), q.text(2),
                     q.text(3), q.text(4)};
}

int rows_of_target(Shared& shared, qint32 number) {
    const QString n = QString::number(number);
    // `arg` replaces every `%1`, so the one number feeds all three counts. For example, one tool
    // and one period give 1 + 1 + 0 = 2.
    return int(
        scalar(shared, QStringLiteral("SELECT (SELECT count(*) FROM keino WHERE numero = %1) + "
                                      "(SELECT count(*) FROM tark_vali2 WHERE tav_nro = %1) + "
                                      "(SELECT count(*) FROM toiminta2 WHERE tav_nro = %1)")
                           .arg(n)));
}

} // namespace tav::test
