#pragma once
// A re-usable record set on the shared connection: opened with one of the program's SQL texts,
// walked with a cursor, read and written field by field.
//
// Rows are read when the set opens and keep that order (by rowid) while it stays open, so a
// position counted while filling a list finds the same row later.

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

namespace tav {

class Connection;

class RecordSet {
public:
    explicit RecordSet(Connection& connection) : connection_(&connection) {}

    // sql_prefix is one of the texts of db/schema.h ("select * from T where C = "); number is
    // the value that follows it.
    void open(const QString& sql_prefix, qint64 number);
    void close();
    bool is_open() const { return open_; }
    // The SQL text as the program states it, e.g. "select * from keino where numero = 7".
    QString source() const;

    bool bof() const;
    bool eof() const;
    // Open and standing on a row.
    bool has_row() const { return open_ && !bof() && !eof(); }
    int record_count() const { return int(rows_.size()); }

    void move_first();
    void move_next();
    void move_previous();

    // The current row's rowid: its identity in the table, also for tables without a key column.
    qint64 rowid() const;

    // The one walk to a row: the first row, then `position` steps on (EOF past the last row).
    // An empty set stays where it is.
    void move_to(int position);
    // The first row whose rowid is `rowid`, walking from the first row; EOF when there is none.
    void move_to_rowid(qint64 rowid);
    // The current row's position from the first (0); -1 at BOF, record_count() at EOF.
    int position() const { return pos_; }

    // Column names are not case-sensitive. Date columns read and take QDate.
    QVariant value(const QString& column) const;
    void set_value(const QString& column, const QVariant& value);

    // Begins a new row at the end of the set and makes it current. Its key can be read at once;
    // nothing is written until update().
    void add_new();
    // Writes the current row's changes (or the new row) to the database.
    void update();
    // Deletes the current row; the next move_next() reaches the row that followed it.
    void delete_current();
    // From the current row on, finds the first row whose column (named in a criterion such as
    // "tav_numero = ") equals number, after skipping `skip` matching rows. Not found: EOF.
    void find(const QString& criterion_prefix, qint64 number, int skip = 0);

private:
    struct Row {
        qint64 rowid = 0;
        QVector<QVariant> values;
        QVector<bool> changed;
        bool is_new = false;
    };
    int column_index(const QString& column) const;
    void require_open() const;
    void require_current() const;
    void commit_pending();
    void reload_row(Row& row);
    qint64 next_key() const;

    Connection* connection_;
    bool open_ = false;
    QString sql_prefix_;
    qint64 number_ = 0;
    QString table_;
    QString key_column_; // the declared INTEGER PRIMARY KEY, empty when the table has none
    QVector<QString> columns_;
    QVector<bool> is_date_;
    QHash<QString, int> index_; // lower-case name -> column
    QVector<Row> rows_;
    int pos_ = -1; // -1 BOF, rows_.size() EOF
    bool current_deleted_ = false;
};

// A set that may not exist yet (before start-up opened the database) and stands on a row.
inline bool has_current_row(const RecordSet* rs) {
    return rs && rs->has_row();
}

// A shared set, which exists from start-up until the program ends; past that, says so (DbError)
// instead of crashing.
RecordSet& the(const std::unique_ptr<RecordSet>& set);

} // namespace tav
