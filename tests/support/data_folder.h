#pragma once
// A throw-away data folder with a fresh installation in it, and a Shared bound to it.

#include "shell/shared.h"
#include "tests/support/test_seams.h"

#include <QTemporaryDir>

namespace tav::test {

struct DataFolder {
    DataFolder(); // copies the fresh installation into a new temporary folder
    QTemporaryDir dir;
    QString path(const QString& file) const { return dir.path() + QLatin1Char('/') + file; }
};

// A Shared for a test: the test's seams, cheap key derivation, program_dir = folder.
struct TestShared {
    explicit TestShared(const QString& folder);
    Shared shared;
    TestSeams* seams; // owned by shared
};

// Makes an empty database in the folder and opens it with the four record sets.
void open_fresh_database(Shared& shared);

} // namespace tav::test
