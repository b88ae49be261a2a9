// Build tool: writes the fresh-installation template — the sentinel profile, an organisation
// record not yet made, and the empty database — into the folder named on the command line.

#include "db/connection.h"
#include "db/schema.h"
#include "shell/cryptolight.h"
#include "shell/shared.h"
#include "shell/user_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Exactly one argument is accepted. The exit code is 2 on wrong usage, 1 when any step throws
    // a std::exception, and 0 on success.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fresh FOLDER\n");
        return 2;
    }
    try {
        const QDir dir(QString::fromLocal8Bit(argv[1]));
        // mkpath also creates missing parent folders, and it succeeds when the folder already
        // exists.
        if (!dir.mkpath(QStringLiteral("."))) throw std::runtime_error("cannot create the folder");
        // One CryptoLight object serves both encrypted writes below.
        tav::CryptoLight crypto(tav::KdfCost::minimal());
        tav::write_encrypted_text(
            crypto, dir.filePath(QLatin1String(tav::profile_file)),
            dir.filePath(QLatin1String(tav::encrypted_profile_file)),
            tav::format_profile(QString::fromLatin1(tav::sentinel_user_name), 1));
        tav::write_encrypted_text(
            crypto, dir.filePath(QLatin1String(tav::org_file)),
            dir.filePath(QLatin1String(tav::encrypted_org_file)),
            tav::format_org_record(QLatin1String(tav::org_marker_not_done), QString()));
        const QString db = dir.filePath(QLatin1String(tav::sql::database_file));
        // An existing database file is removed first, so that create_database always starts from
        // nothing. The result of remove is not checked, so a missing file is no error.
        QFile::remove(db);
        tav::create_database(db);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_fresh: %s\n", e.what());
        return 1;
    }
    return 0;
}
