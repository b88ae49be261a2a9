/*
 * Holds in memory the rows of one table that match one query, and writes edits back to SQLite row
 * by row. open accepts a single query form. It reads the table's columns, date columns and integer
 * key from table_info, then loads every matching row in rowid order. Moving, reading and set_value
 * work on the in-memory copy. Leaving a row by moving, adding or finding first writes its pending
 * edits through update, which inserts or updates and then reloads the row from the table.
 * delete_current removes the row at once and leaves the position on the row that followed.
 */
#include "db/recordset.h"

#include "db/connection.h"

#include <QDate>
#include <QRegularExpression>
#include <sqlite3.h>

namespace tav {
namespace {

// A prepared statement that is finalized when it goes out of scope. Errors from prepare or step
// become DbError through the connection's raise.
struct Statement {
    Statement(const Connection& c, const QString& sql) : conn(c) {
        if (sqlite3_prepare_v2(c.handle(), sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            c.raise(nullptr);
    }
    ~Statement() { sqlite3_finalize(st); }
    bool step() {
        int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        conn.raise(nullptr);
    }
    const Connection& conn;
    sqlite3_stmt* st = nullptr;
};

// Maps one column to a QVariant. Integers become qint64 and reals become double. NULL becomes an
// invalid variant, or a null QDate in a date column. Text becomes a UTF-8 string, parsed as an ISO
// date in a date column ("2013-01-01"); date text that does not parse gives an invalid QDate.
QVariant column_value(sqlite3_stmt* st, int i, bool is_date) {
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, i));
    case SQLITE_NULL:
        return is_date ? QVariant(QDate()) : QVariant();
    default: {
        QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                         sqlite3_column_bytes(st, i));
        if (is_date) return QVariant(QDate::fromString(text, Qt::ISODate));
        return QVariant(text);
    }
    }
}

void check_bind(const Connection& c, int rc) {
    if (rc != SQLITE_OK) c.raise(nullptr);
}

void bind_value(const Connection& c, sqlite3_stmt* st, int i, const QVariant& v) {
    int rc;
    // An invalid or null variant binds SQL NULL.
    if (!v.isValid() || v.isNull()) {
        rc = sqlite3_bind_null(st, i);
    } else if (v.typeId() == QMetaType::QDate) {
        // Dates are stored as ISO text, the form column_value parses back.
        QByteArray iso = v.toDate().toString(Qt::ISODate).toUtf8();
        rc = sqlite3_bind_text(st, i, iso.constData(), int(iso.size()), SQLITE_TRANSIENT);
    } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        rc = sqlite3_bind_double(st, i, v.toDouble());
    } else if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
        QByteArray utf8 = v.toString().toUtf8();
        rc = sqlite3_bind_text(st, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    } else {
        // Every other type, such as int, qint64 or bool, binds as a 64-bit integer through
        // toLongLong.
        rc = sqlite3_bind_int64(st, i, v.toLongLong());
    }
    check_bind(c, rc);
}

// Wraps a table or column name in double quotes as an SQL identifier. The names come from the
// word-only regular expressions or from table_info.
QString quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

void RecordSet::open(const QString& sql_prefix, qint64 number) {
    if (open_) throw DbError("The record set is already open.");
    if (!connection_->is_open()) throw DbError("The database is not open.");
    // The only accepted form is "select * from TABLE where COLUMN = ", with the number passed
    // separately, such as sql::targets_of_category with 1. The table and column must be word
    // characters.
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*select \* from (\w+) where (\w+) = $)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = form.match(sql_prefix);
    if (!m.hasMatch())
        throw DbError(QStringLiteral("Unknown query: %1").arg(sql_prefix).toStdString());
    const QString table = m.captured(1);
    const QString where_column = m.captured(2);

    // Column names, declared types and the key, from the table itself.
    QVector<QString> columns;
    QVector<bool> is_date;
    QString key_column;
    {
        Statement info(*connection_, QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)));
        while (info.step()) {
            columns.push_back(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.st, 1))));
            const QString type =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.st, 2)));
            is_date.push_back(type.compare(QLatin1String("DATE"), Qt::CaseInsensitive) == 0);
            // Column 5 of table_info is the column's place in the primary key. A column at place 1
            // declared INTEGER is taken as the key. A table without one leaves key_column empty.
            if (sqlite3_column_int(info.st, 5) == 1 &&
                type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                key_column = columns.back();
        }
    }
    // table_info returns no rows for a table that does not exist.
    if (columns.isEmpty())
        throw DbError(QStringLiteral("no such table: %1").arg(table).toStdString());

    QVector<Row> rows;
    {
        // rowid is selected first, so table column i is result column i + 1.
        Statement q(*connection_,
                    QStringLiteral("SELECT rowid, * FROM %1 WHERE %2 = ?1 ORDER BY rowid")
                        .arg(quoted(table), quoted(where_column)));
        check_bind(*connection_, sqlite3_bind_int64(q.st, 1, number));
        while (q.step()) {
            Row r;
            r.rowid = sqlite3_column_int64(q.st, 0);
            r.values.reserve(columns.size());
            for (int i = 0; i < columns.size(); ++i)
                r.values.push_back(column_value(q.st, i + 1, is_date[i]));
            // The changed flags record the columns set_value touched; update writes only those.
            r.changed.fill(false, columns.size());
            rows.push_back(std::move(r));
        }
    }

    // Members are assigned only after both queries succeeded, so a failed open leaves the set
    // closed and as it was.
    table_ = table;
    key_column_ = key_column;
    columns_ = columns;
    is_date_ = is_date;
    index_.clear();
    for (int i = 0; i < columns_.size(); ++i)
        index_.insert(columns_[i].toLower(), i);
    rows_ = std::move(rows);
    sql_prefix_ = sql_prefix;
    number_ = number;
    // -1 puts an empty set at BOF and EOF at once.
    pos_ = rows_.isEmpty() ? -1 : 0;
    current_deleted_ = false;
    open_ = true;
}

void RecordSet::close() {
    // A new row that was never updated is dropped, as an unsaved edit is.
    open_ = false;
    rows_.clear();
    pos_ = -1;
    current_deleted_ = false;
}

QString RecordSet::source() const {
    return sql_prefix_ + QString::number(number_);
}

void RecordSet::require_open() const {
    if (!open_) throw DbError("Operation is not allowed when the object is closed.");
}

void RecordSet::require_current() const {
    require_open();
    if (bof() || eof() || current_deleted_)
        throw DbError("Either BOF or EOF is True, or the current record has been deleted.");
}

bool RecordSet::bof() const {
    require_open();
    return rows_.isEmpty() || pos_ < 0;
}

bool RecordSet::eof() const {
    require_open();
    return rows_.isEmpty() || pos_ >= rows_.size();
}

void RecordSet::commit_pending() {
    // Nothing is written unless the position is on a live row.
    if (pos_ < 0 || pos_ >= rows_.size() || current_deleted_) return;
    const Row& r = rows_[pos_];
    // A new row is inserted even when no column was set, so that its reserved key and defaults
    // reach the table.
    if (r.is_new || r.changed.contains(true)) update();
}

void RecordSet::move_first() {
    require_open();
    commit_pending();
    if (rows_.isEmpty())
        throw DbError("Either BOF or EOF is True, or the current record has been deleted.");
    pos_ = 0;
    current_deleted_ = false;
}

void RecordSet::move_next() {
    require_open();
    if (current_deleted_) {
        current_deleted_ = false; // the following row already sits at this position
        return;
    }
    if (eof()) throw DbError("Either BOF or EOF is True, or the current record has been deleted.");
    commit_pending();
    ++pos_;
}

void RecordSet::move_previous() {
    require_open();
    if (current_deleted_) {
        current_deleted_ = false;
        // After a delete, pos_ already points at the following row, so one step back lands on the
        // row before the deleted one. Example: delete at 3 leaves pos_ 3, and move_previous goes
        // to 2.
        --pos_;
        return;
    }
    if (bof()) throw DbError("Either BOF or EOF is True, or the current record has been deleted.");
    commit_pending();
    --pos_;
}

int RecordSet::column_index(const QString& column) const {
    auto it = index_.constFind(column.toLower());
    if (it == index_.constEnd())
        throw DbError(
            QStringLiteral("Item cannot be found in the collection: %1").arg(column).toStdString());
    return *it;
}

qint64 RecordSet::rowid() const {
    require_current();
    return rows_[pos_].rowid;
}

void RecordSet::move_to(int position) {
    // bof and eof are both true only for an empty set, which is left as it is. Otherwise pending
    // edits are written, and stepping from row 0 stops at EOF when position runs past the end.
    if (bof() && eof()) return;
    move_first();
    for (int i = 0; i < position && !eof(); ++i)
        move_next();
}

void RecordSet::move_to_rowid(qint64 rowid) {
    // A linear search from the first row. When no row has this rowid, the set ends at EOF.
    if (bof() && eof()) return;
    move_first();
    while (!eof() && this->rowid() != rowid)
        move_next();
}

QVariant RecordSet::value(const QString& column) const {
    require_current();
    return rows_[pos_].values[column_index(column)];
}

void RecordSet::set_value(const QString& column, const QVariant& value) {
    require_current();
    const int i = column_index(column);
    // The key column holds the rowid that update and reload_row use to find the row, so it is
    // never set through this method.
    if (columns_[i] == key_column_) throw DbError("The key is assigned by the database.");
    Row& r = rows_[pos_];
    // A valid non-date value given for a date column is converted with toDate. Invalid values and
    // QDate values are stored as given.
    r.values[i] = is_date_[i] && value.typeId() != QMetaType::QDate && value.isValid()
                      ? QVariant(value.toDate())
                      : value;
    r.changed[i] = true;
}

qint64 RecordSet::next_key() const {
    // AUTOINCREMENT never hands out a number twice; one connection holds the file exclusively,
    // so the number read here is the one the insert will use.
    Statement q(
        *connection_,
        QStringLiteral("SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name = ?1), 0), "
                       "coalesce((SELECT max(rowid) FROM %1), 0))")
            .arg(quoted(table_)));
    QByteArray name = table_.toUtf8();
    check_bind(*connection_,
               sqlite3_bind_text(q.st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT));
    // Example: sequence 40 and largest rowid 37 give 40. With an unsaved new row holding 41, the
    // result is 42.
    qint64 last = q.step() ? sqlite3_column_int64(q.st, 0) : 0;
    // Rows begun but not yet written in this set also hold numbers.
    for (const Row& r : rows_)
        if (r.is_new) last = std::max(last, r.rowid);
    return last + 1;
}

void RecordSet::add_new() {
    require_open();
    commit_pending();
    Row r;
    r.is_new = true;
    // The key is reserved here, and update's INSERT writes it explicitly as the rowid.
    r.rowid = next_key();
    r.values.resize(columns_.size());
    r.changed.fill(false, columns_.size());
    // Column defaults as the table declares them, so a new row reads like a stored one.
    Statement info(*connection_, QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table_)));
    // Relies on table_info listing the columns in the same order as open stored them.
    for (int i = 0; info.step() && i < columns_.size(); ++i) {
        const QString dflt =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.st, 4)));
        // The key takes the reserved rowid. A default of '' becomes an empty string, and any other
        // default is read as an integer (e.g. "0"). With no default the value is an invalid
        // variant, or a null QDate in a date column.
        if (columns_[i] == key_column_)
            r.values[i] = r.rowid;
        else if (dflt == QLatin1String("''"))
            r.values[i] = QString();
        else if (!dflt.isEmpty())
            r.values[i] = dflt.toLongLong();
        else
            r.values[i] = is_date_[i] ? QVariant(QDate()) : QVariant();
    }
    rows_.push_back(std::move(r));
    pos_ = int(rows_.size()) - 1;
    current_deleted_ = false;
}

void RecordSet::update() {
    require_current();
    Row& r = rows_[pos_];
    if (r.is_new) {
        // rowid is always parameter ?1, and each changed non-key column follows as ?2, ?3 and so
        // on, in table order. Columns left unset take the table's defaults.
        QStringList names{QStringLiteral("rowid")}, marks{QStringLiteral("?1")};
        QVector<int> bound;
        for (int i = 0; i < columns_.size(); ++i) {
            if (!r.changed[i] || columns_[i] == key_column_) continue;
            names << quoted(columns_[i]);
            bound << i;
            marks << QStringLiteral("?%1").arg(bound.size() + 1);
        }
        Statement ins(*connection_, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(quoted(table_), names.join(QLatin1Char(',')),
                                             marks.join(QLatin1Char(','))));
        check_bind(*connection_, sqlite3_bind_int64(ins.st, 1, r.rowid));
        for (int k = 0; k < bound.size(); ++k)
            bind_value(*connection_, ins.st, k + 2, r.values[bound[k]]);
        ins.step();
        r.is_new = false;
    } else {
        QStringList sets;
        QVector<int> bound;
        for (int i = 0; i < columns_.size(); ++i) {
            if (!r.changed[i]) continue;
            bound << i;
            // Parameters are numbered in order, and the rowid takes the last number: two changed
            // columns give "a = ?1, b = ?2 WHERE rowid = ?3".
            sets << QStringLiteral("%1 = ?%2").arg(quoted(columns_[i])).arg(bound.size());
        }
        // With no changed column no statement runs, but the row is still reloaded.
        if (!bound.isEmpty()) {
            Statement upd(*connection_, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                                            .arg(quoted(table_), sets.join(QLatin1String(", ")))
                                            .arg(bound.size() + 1));
            for (int k = 0; k < bound.size(); ++k)
                bind_value(*connection_, upd.st, k + 1, r.values[bound[k]]);
            check_bind(*connection_, sqlite3_bind_int64(upd.st, bound.size() + 1, r.rowid));
            upd.step();
        }
    }
    // Reloading brings back the values as stored, including defaults for unset columns, and clears
    // the changed flags.
    reload_row(r);
}

void RecordSet::reload_row(Row& r) {
    Statement q(*connection_,
                QStringLiteral("SELECT * FROM %1 WHERE rowid = ?1").arg(quoted(table_)));
    check_bind(*connection_, sqlite3_bind_int64(q.st, 1, r.rowid));
    // If the row is no longer in the table, the values in memory stay. The flags are cleared
    // either way.
    if (q.step())
        for (int i = 0; i < columns_.size(); ++i)
            r.values[i] = column_value(q.st, i, is_date_[i]);
    r.changed.fill(false, columns_.size());
}

void RecordSet::delete_current() {
    require_current();
    Row& r = rows_[pos_];
    // A new row exists only in memory, so there is nothing to delete from the table.
    if (!r.is_new) {
        Statement del(*connection_,
                      QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(quoted(table_)));
        check_bind(*connection_, sqlite3_bind_int64(del.st, 1, r.rowid));
        del.step();
    }
    rows_.removeAt(pos_);
    // pos_ now indexes the following row, or EOF. The flag keeps the next move_next on it and
    // blocks value access until the set moves.
    current_deleted_ = true;
}

void RecordSet::find(const QString& criterion_prefix, qint64 number, int skip) {
    require_open();
    // The only accepted form is "COLUMN = ", with the number passed separately.
    static const QRegularExpression form(QStringLiteral(R"(^\s*(\w+)\s*=\s*$)"));
    const auto m = form.match(criterion_prefix);
    if (!m.hasMatch())
        throw DbError(QStringLiteral("Unknown criterion: %1").arg(criterion_prefix).toStdString());
    const int col = column_index(m.captured(1));
    commit_pending();
    // After a delete, the search starts at the row that moved into place; otherwise it starts at
    // the current row itself, or at row 0 from BOF. skip passes over that many matches, so skip 1
    // finds the second.
    int start = current_deleted_ ? pos_ : std::max(pos_, 0);
    current_deleted_ = false;
    for (int i = start; i < rows_.size(); ++i) {
        const QVariant& v = rows_[i].values[col];
        // Null values never match, not even the number 0.
        if (v.isValid() && !v.isNull() && v.toLongLong() == number) {
            if (skip-- > 0) continue;
            pos_ = i;
            return;
        }
    }
    // With no match the set is left at EOF.
    pos_ = int(rows_.size());
}

// Returns the set behind the pointer, throwing DbError instead of dereferencing a null pointer.
RecordSet& the(const std::unique_ptr<RecordSet>& set) {
    if (!set) throw DbError("The database is not open.");
    return *set;
}

} // namespace tav
