#pragma once
// A plan editor on a fresh database in a temporary data folder, and direct access to the rows
// behind it (plain SQL, independent of the record sets the editor uses).

#include "planner/suunnitelma.h"
#include "tests/support/data_folder.h"

#include <memory>
#include <optional>

namespace tav::test {

struct EditorFixture {
    EditorFixture();
    ~EditorFixture();
    DataFolder folder;
    TestShared test_shared;
    Shared& shared;
    TestSeams& seams;
    std::unique_ptr<suunnitelma> editor;
};

qint32 add_target(Shared& shared, int category, const QString& name,
                  const QString& content = QString(), const QString& resources = QString());
void add_tool(Shared& shared, qint32 target, const QString& name);
void add_period(Shared& shared, qint32 target);
void add_action(Shared& shared, qint32 target, const QString& name);
void exec_sql(Shared& shared, const QString& sql);
// The single integer the query yields.
qint64 scalar(Shared& shared, const QString& sql);

struct TargetRow {
    qint32 number;
    int category;
    QString name, content, resources;
};
std::optional<TargetRow> target_row(Shared& shared, qint32 number);
// Rows of keino, tark_vali2 and toiminta2 that belong to the target.
int rows_of_target(Shared& shared, qint32 number);

} // namespace tav::test
