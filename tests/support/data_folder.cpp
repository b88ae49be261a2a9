/*
 * Builds test fixtures: a temporary folder holding copies of every file in the fresh-installation
 * directory, a Shared bound to that folder with test seams and minimal key-derivation cost, and a
 * helper that makes the database if absent and opens it.
 */
#include "tests/support/data_folder.h"

#include "db/schema.h"
#include "shell/database_file.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace tav::test {

DataFolder::DataFolder() {
    const QDir fresh(QStringLiteral(TAVRELON_FRESH_DIR));
    for (const QString& f : fresh.entryList(QDir::Files))
        if (!QFile::copy(fresh.filePath(f), path(f)))
            throw std::runtime_error("cannot copy the fresh installation");
}

TestShared::TestShared(const QString& folder) {
    auto s = std::make_unique<TestSeams>();
    seams = s.get();
    shared.seams = std::move(s);
    // program_dir always ends in a slash, so "/tmp/x" becomes "/tmp/x/".
    shared.program_dir = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    shared.db_kdf_cost = KdfCost::minimal();
}

void open_fresh_database(Shared& shared) {
    const QString db = shared.path(QLatin1String(sql::database_file));
    if (!QFile::exists(db)) create_database(db);
    shared.db_connection.open_file(db);
    // The database is opened as not first use before open_database runs.
    shared.first_use = false;
    open_database(shared);
}

} // namespace tav::test
