// The record-set operations every form relies on, against a real database file.

#include "db/connection.h"
#include "db/recordset.h"
#include "db/schema.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

using namespace tav;

// Each test function gets a fresh database file made by init and a connection closed by cleanup,
// so no rows carry over between functions. The helpers add_target and names read and write through
// RecordSet itself, the same way a form does.
class TestRecordSet : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Same file name for every test; because dir_ lives as long as the object, init must remove
    // the previous test's file before creating a new one.
    QString db_path_;
    // Shared by all slots and reopened by init before each test function (and before each data
    // row), then closed by cleanup.
    Connection conn_;

    // The set must be open before add_new; the filter matches the category being added, and update
    // writes the new row.
    void add_target(int category, const QString& name) {
        RecordSet rs(conn_);
        rs.open(QLatin1String(sql::targets_of_category), category);
        rs.add_new();
        rs.set_value(QStringLiteral("kategoria"), category);
        rs.set_value(QStringLiteral("nimi"), name);
        rs.update();
    }
    // Collects nimi from the first row to EOF in stored order; a category with no rows gives an
    // empty list, since a freshly opened empty set is already at EOF.
    QStringList names(int category) {
        RecordSet rs(conn_);
        rs.open(QLatin1String(sql::targets_of_category), category);
        QStringList out;
        while (!rs.eof()) {
            out << rs.value(QStringLiteral("nimi")).toString();
            rs.move_next();
        }
        return out;
    }

private slots:
    void init() {
        db_path_ = dir_.filePath(QStringLiteral("velkari.tk"));
        // Without this, create_database would meet the file left by the previous test in the same
        // temporary directory.
        QFile::remove(db_path_);
        create_database(db_path_);
        // The connection text is the prefix, the path and a closing ';'.
        conn_.open(QLatin1String(sql::connection_text_prefix) + db_path_ + QLatin1Char(';'));
    }
    void cleanup() { conn_.close(); }

    void failed_commit_leaves_no_transaction_open() {
        // A deferred constraint fails at COMMIT, which leaves SQLite's transaction open; later
        // writes would join it and be rolled back at the end of the run.
        conn_.exec("PRAGMA foreign_keys = ON");
        conn_.exec("CREATE TABLE parent (id INTEGER PRIMARY KEY)");
        conn_.exec("CREATE TABLE child (parent_id INTEGER REFERENCES parent(id) "
                   "DEFERRABLE INITIALLY DEFERRED)");
        try {
            conn_.in_transaction([&] { conn_.exec("INSERT INTO child VALUES (7)"); });
            QFAIL("the commit should have failed");
        } catch (const DbError& e) {
            QVERIFY2(QByteArray(e.what()).contains("FOREIGN KEY"), e.what());
        }
        // Called without arguments, in_transaction reports whether a transaction is open; it is
        // checked again after the plain insert, which would otherwise have joined a leftover
        // transaction.
        QVERIFY(!conn_.in_transaction());
        conn_.exec("INSERT INTO parent VALUES (1)");
        QVERIFY(!conn_.in_transaction());
        // Closing and reopening means the counts show what the file holds, not what the old
        // connection still saw.
        conn_.close();
        conn_.open_file(db_path_);
        // The later write stayed; the failed one is gone.
        sqlite3* db = conn_.handle();
        sqlite3_stmt* st = nullptr;
        // Reads with the raw SQLite API through handle(), bypassing RecordSet; -1 lets SQLite read
        // the SQL up to its NUL. The expected result is 1 parent row and 0 child rows.
        QCOMPARE(sqlite3_prepare_v2(db,
                                    "SELECT (SELECT count(*) FROM parent), "
                                    "(SELECT count(*) FROM child)",
                                    -1, &st, nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_step(st), SQLITE_ROW);
        QCOMPARE(sqlite3_column_int(st, 0), 1);
        QCOMPARE(sqlite3_column_int(st, 1), 0);
        sqlite3_finalize(st);
    }

    void walks_to_a_row_by_position_and_by_rowid() {
        for (const char* name : {"a", "b", "c"})
            conn_.exec(QByteArray("insert into tavoite (kategoria, nimi) values (1, '")
                           .append(name)
                           .append("')")
                           .constData());
        RecordSet rs(conn_);
        rs.open(QString(sql::targets_of_category), 1);
        // Positions count from 0, so with rows a, b, c, move_to(2) lands on c.
        rs.move_to(2);
        QCOMPARE(rs.value(QStringLiteral("nimi")).toString(), QStringLiteral("c"));
        QCOMPARE(rs.position(), 2);
        // A position past the last row leaves the set at EOF rather than throwing.
        rs.move_to(5);
        QVERIFY(rs.eof());
        rs.move_to(0);
        const qint64 first = rs.rowid();
        rs.move_to(1);
        // The rowid saved at position 0 leads back to "a"; a rowid that is not in the set (first +
        // 100) ends at EOF.
        rs.move_to_rowid(first);
        QCOMPARE(rs.value(QStringLiteral("nimi")).toString(), QStringLiteral("a"));
        rs.move_to_rowid(first + 100);
        QVERIFY(rs.eof());
        RecordSet empty(conn_);
        empty.open(QString(sql::targets_of_category), 2);
        empty.move_to(1); // stays where it is
        QVERIFY(empty.bof() && empty.eof());
    }

    // Each row pairs a query prefix with a number that matches no row in a freshly created
    // database.
    void empty_set_is_at_bof_and_eof_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("number");
        QTest::newRow("aim without targets") << QString(sql::targets_of_category) << 0;
        QTest::newRow("no tools") << QString(sql::no_tools) << sql::no_target_number;
        QTest::newRow("no period") << QString(sql::period_of_target) << 5;
        QTest::newRow("no actions") << QString(sql::actions_of_target) << 5;
    }
    void empty_set_is_at_bof_and_eof() {
        QFETCH(QString, prefix);
        QFETCH(int, number);
        RecordSet rs(conn_);
        rs.open(prefix, number);
        QVERIFY(rs.is_open());
        QVERIFY(rs.bof());
        QVERIFY(rs.eof());
        // With no current row, reading a field throws DbError instead of returning an empty value.
        QVERIFY_THROWS_EXCEPTION(DbError, rs.value(QStringLiteral("nimi")));
    }

    void walks_rows_in_stored_order_and_past_the_ends() {
        for (const char* n : {"a", "b", "c"})
            add_target(2, QString::fromLatin1(n));
        // A row in another category checks that the filter keeps it out of category 2.
        add_target(3, QStringLiteral("other aim"));
        QCOMPARE(names(2), (QStringList{"a", "b", "c"}));

        RecordSet rs(conn_);
        rs.open(QLatin1String(sql::targets_of_category), 2);
        QVERIFY(!rs.bof() && !rs.eof());
        // From the first row, move_previous goes to BOF.
        rs.move_previous();
        QVERIFY(rs.bof());
        rs.move_first();
        rs.move_next();
        rs.move_next();
        // Field names match regardless of case, here "NIMI" and later "Nimi".
        QCOMPARE(rs.value(QStringLiteral("NIMI")).toString(), QStringLiteral("c"));
        rs.move_next();
        QVERIFY(rs.eof());
        // From EOF, move_previous comes back to the last row, c.
        rs.move_previous();
        QCOMPARE(rs.value(QStringLiteral("Nimi")).toString(), QStringLiteral("c"));
    }

    void new_row_key_is_readable_before_commit_and_found_after() {
        add_target(1, QStringLiteral("first"));
        RecordSet rs(conn_);
        rs.open(QLatin1String(sql::targets_of_category), 1);
        rs.add_new();
        // The key can be read right after add_new, before update, and the same key is still there
        // after update.
        const qint64 key = rs.value(QStringLiteral("tav_numero")).toLongLong();
        QVERIFY(key > 0);
        rs.set_value(QStringLiteral("kategoria"), 1);
        rs.set_value(QStringLiteral("nimi"), QStringLiteral("second"));
        rs.update();
        QCOMPARE(rs.value(QStringLiteral("tav_numero")).toLongLong(), key);

        rs.move_first();
        rs.find(QLatin1String(sql::target_number_is), key);
        QVERIFY(!rs.eof());
        QCOMPARE(rs.value(QStringLiteral("nimi")).toString(), QStringLiteral("second"));
    }

    void keys_are_never_reused_after_delete() {
        add_target(1, QStringLiteral("x"));
        add_target(1, QStringLiteral("y"));
        RecordSet rs(conn_);
        rs.open(QLatin1String(sql::targets_of_category), 1);
        // This moves onto y, the row with the highest key, so the new key below has to go past a
        // deleted key rather than fill a gap.
        rs.move_next();
        const qint64 last = rs.value(QStringLiteral("tav_numero")).toLongLong();
        rs.delete_current();
        rs.add_new();
        QVERIFY(rs.value(QStringLiteral("tav_numero")).toLongLong() > last);
    }

    void delete_then_move_next_reaches_the_following_row() {
        for (const char* n : {"a", "b", "c", "d"})
            add_target(1, QString::fromLatin1(n));
        RecordSet rs(conn_);
        rs.open(QLatin1String(sql::targets_of_category), 1);
        rs.move_next(); // b
        rs.delete_current();
        // After a delete, move_next reaches the row that followed the deleted one: with b deleted,
        // that is c.
        rs.move_next();
        QCOMPARE(rs.value(QStringLiteral("nimi")).toString(), QStringLiteral("c"));

        // Deleting every row the way a removal does leaves none.
        rs.move_first();
        rs.delete_current();
        // Delete the current row, then step and delete until EOF; if a delete had moved the cursor
        // onward itself, rows would be skipped and names(1) would not be empty.
        for (;;) {
            rs.move_next();
            if (rs.eof()) break;
            rs.delete_current();
        }
        QCOMPARE(names(1), QStringList());
    }

    // skip is how many matching rows find passes over: 0 gives act0, 2 gives act2, and 3 passes
    // all three rows, ending at EOF.
    void find_skips_matching_rows_data() {
        QTest::addColumn<int>("skip");
        QTest::addColumn<QString>("expected"); // empty: not found, at EOF
        QTest::newRow("first") << 0 << "act0";
        QTest::newRow("third") << 2 << "act2";
        QTest::newRow("past the last") << 3 << "";
    }
    void find_skips_matching_rows() {
        QFETCH(int, skip);
        QFETCH(QString, expected);
        RecordSet rs(conn_);
        rs.open(QLatin1String(sql::actions_of_target), 7);
        for (int i = 0; i < 3; ++i) {
            rs.add_new();
            rs.set_value(QStringLiteral("tav_nro"), 7);
            rs.set_value(QStringLiteral("nimi"), QStringLiteral("act%1").arg(i));
            // Each action gets its own start date: the 1st, 2nd and 3rd of January.
            rs.set_value(QStringLiteral("alk_aika"), QDate(2026, 1, 1 + i));
            rs.set_value(QStringLiteral("kesto"), 10);
            rs.update();
        }
        // Closed and reopened so that find runs over rows read back from the database.
        rs.close();
        rs.open(QLatin1String(sql::actions_of_target), 7);
        rs.move_first();
        rs.find(QLatin1String(sql::action_target_is), 7, skip);
        if (expected.isEmpty()) {
            QVERIFY(rs.eof());
        } else {
            QVERIFY(!rs.eof());
            QCOMPARE(rs.value(QStringLiteral("nimi")).toString(), expected);
        }
    }

    void texts_and_dates_are_stored_whole() {
        // Fifty characters, three of them outside ASCII, to check the full length survives.
        const QString fifty = QStringLiteral("Äöå") + QString(47, QLatin1Char('x'));
        QCOMPARE(fifty.size(), 50);
        // 100000 copies of one non-ASCII character plus a newline, far longer than the name.
        const QString long_text = QString(100000, QChar(0x00e4)) + QStringLiteral("\nend");
        RecordSet rs(conn_);
        rs.open(QLatin1String(sql::targets_of_category), 4);
        rs.add_new();
        rs.set_value(QStringLiteral("kategoria"), 4);
        rs.set_value(QStringLiteral("nimi"), fifty);
        rs.set_value(QStringLiteral("teksti"), long_text);
        // An empty text is written and is read back as an empty string.
        rs.set_value(QStringLiteral("teksti2"), QString());
        rs.update();
        rs.close();
        rs.open(QLatin1String(sql::targets_of_category), 4);
        QCOMPARE(rs.value(QStringLiteral("nimi")).toString(), fifty);
        QCOMPARE(rs.value(QStringLiteral("teksti")).toString(), long_text);
        QCOMPARE(rs.value(QStringLiteral("teksti2")).toString(), QString());

        RecordSet period(conn_);
        period.open(QLatin1String(sql::period_of_target), 9);
        period.add_new();
        period.set_value(QStringLiteral("tav_nro"), 9);
        // A leap day with a 366-day length, to check both are read back unchanged.
        period.set_value(QStringLiteral("alk_aika"), QDate(2024, 2, 29));
        period.set_value(QStringLiteral("kesto"), 366);
        period.set_value(QStringLiteral("kesto_c"), 3);
        period.update();
        period.close();
        period.open(QLatin1String(sql::period_of_target), 9);
        QCOMPARE(period.value(QStringLiteral("alk_aika")).toDate(), QDate(2024, 2, 29));
        QCOMPARE(period.value(QStringLiteral("kesto")).toInt(), 366);
    }

    void an_open_set_is_not_opened_twice_and_a_closed_one_refuses_reads() {
        RecordSet rs(conn_);
        rs.open(QLatin1String(sql::targets_of_category), 1);
        // Opening a set that is already open throws; after close, even bof throws.
        QVERIFY_THROWS_EXCEPTION(DbError, rs.open(QLatin1String(sql::targets_of_category), 1));
        rs.close();
        QVERIFY_THROWS_EXCEPTION(DbError, rs.bof());
    }

    void a_transaction_keeps_all_or_nothing() {
        add_target(1, QStringLiteral("keep"));
        try {
            conn_.in_transaction([&] {
                RecordSet rs(conn_);
                rs.open(QLatin1String(sql::targets_of_category), 1);
                rs.delete_current();
                // The throw leaves in_transaction after the delete, so the delete must be rolled
                // back; the catch only lets the test go on to check that "keep" is still there.
                throw DbError("disk full");
            });
        } catch (const DbError&) {}
        QCOMPARE(names(1), QStringList{QStringLiteral("keep")});
    }

    void second_connection_is_refused_while_the_first_holds_the_file() {
        // Another process may not open the file; a second connection stands in for it, with a
        // short time-out so the test is quick.
        Connection other;
        QVERIFY_THROWS_EXCEPTION(DbError, other.open_file(db_path_, 1));
        conn_.close();
        // Once conn_ has released the file, the same call succeeds.
        other.open_file(db_path_, 1);
        QVERIFY(other.is_open());
    }

    void files_that_are_not_our_database_are_refused_data() {
        QTest::addColumn<QByteArray>("content");
        // 8192 copies of a single byte, an empty file, and a short text that only starts like an
        // SQLite header.
        QTest::newRow("random bytes") << QByteArray(8192, '\x5a');
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("SQLite format 3 but not really\n");
    }
    void files_that_are_not_our_database_are_refused() {
        QFETCH(QByteArray, content);
        const QString path = dir_.filePath(QStringLiteral("other.tk"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        Connection c;
        QVERIFY_THROWS_EXCEPTION(DbError, c.open_file(path, 1));
        // is_intact_database refuses each of these just as open_file does.
        QVERIFY(!is_intact_database(path));
    }

    void a_foreign_sqlite_database_is_not_ours() {
        const QString path = dir_.filePath(QStringLiteral("foreign.db"));
        QFile::remove(path);
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        // A real SQLite file with a table of that name, but without the program's schema, must
        // still be refused.
        sqlite3_exec(db, "CREATE TABLE tavoite (x)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        Connection c;
        QVERIFY_THROWS_EXCEPTION(DbError, c.open_file(path, 1));
        QVERIFY(!is_intact_database(path));
        conn_.close();
        // conn_ is closed first, then its own file has to count as intact.
        QVERIFY(is_intact_database(db_path_));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestRecordSet)
#include "test_recordset.moc"
