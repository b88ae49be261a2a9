#pragma once
// The one database connection of a run: a SQLite file opened for exclusive access.

#include <QString>
#include <stdexcept>

struct sqlite3;

namespace tav {

class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the file named by "data source = PATH;" in the connection text. The file must exist
    // and be a database of this program. The exclusive lock is taken here; while another process
    // holds it, the attempt is retried for timeout_seconds and then fails.
    void open(const QString& connection_text, int timeout_seconds = 10);
    void open_file(const QString& path, int timeout_seconds = 10);
    void close();
    bool is_open() const { return db_ != nullptr; }
    sqlite3* handle() const { return db_; }
    const QString& path() const { return path_; }

    // Runs statements that return no rows.
    void exec(const char* sql);
    // Runs fn inside one transaction: all its changes are kept, or none. A failing COMMIT is
    // rolled back too, so no later write joins a transaction that will never be committed; the
    // error passed on is always the first one.
    template <typename Fn> void in_transaction(Fn&& fn) {
        exec("BEGIN");
        try {
            fn();
            exec("COMMIT");
        } catch (...) {
            roll_back_after_error();
            throw;
        }
    }
    // Ends an open transaction after an error, keeping that error: a failing ROLLBACK is not
    // reported over it.
    void roll_back_after_error() noexcept;
    bool in_transaction() const;

    [[noreturn]] void raise(const char* what) const;

private:
    sqlite3* db_ = nullptr;
    QString path_;
};

// Creates an empty database of this program at path (which must not exist).
void create_database(const QString& path);
// True when path is an intact SQLite database written by this program.
bool is_intact_database(const QString& path);
// The same for a database already open (a copy deserialized into memory, say).
bool is_intact_database(sqlite3* db);
// The file named in a connection text.
QString data_source_of(const QString& connection_text);

} // namespace tav
