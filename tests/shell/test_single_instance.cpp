// One running copy per user: the lock, the start-up that gives way to a running copy, and the
// real program started twice.
#include "shell/busy_pointer.h"
#include "shell/database_file.h"
#include "shell/dialog_frame.h"
#include "shell/instance_lock.h"
#include "shell/mdiform1.h"
#include "shell/user_profile.h"
#include "tests/shell/shell_fixtures.h"
#include "tests/support/data_folder.h"
#include "tests/support/modal.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav;
using namespace tav::test;

namespace {

QMap<QString, QByteArray> snapshot(const QString& folder) {
    QMap<QString, QByteArray> files;
    for (const QString& f : QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        files.insert(f, file_bytes(folder + "/" + f));
    return files;
}

} // namespace

class SingleInstance : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lock_is_held_until_released();
    void second_start_ends_silently();
    void real_program_started_twice();

private:
    QTemporaryDir runtime_;
};

void SingleInstance::initTestCase() {
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
    QVERIFY(InstanceLock::user_lock_path().startsWith(runtime_.path()));
}

void SingleInstance::lock_is_held_until_released() {
    const QString path = runtime_.filePath("probe.lock");
    InstanceLock first, second;
    QCOMPARE(first.acquire(path), InstanceLock::Result::Acquired);
    QCOMPARE(second.acquire(path), InstanceLock::Result::HeldElsewhere);
    QVERIFY(!second.held());
    first.release();
    QCOMPARE(second.acquire(path), InstanceLock::Result::Acquired);
    // No place for the lock at all: the program still starts.
    InstanceLock nowhere;
    QCOMPARE(nowhere.acquire(runtime_.filePath("missing/folder/x.lock")),
             InstanceLock::Result::Unavailable);
}

void SingleInstance::second_start_ends_silently() {
    InstanceLock running;
    QCOMPARE(running.acquire(InstanceLock::user_lock_path()), InstanceLock::Result::Acquired);
    DataFolder folder;
    const auto before = snapshot(folder.dir.path());
    const QString old = QDir::currentPath();
    QDir::setCurrent(folder.dir.path());
    TestShared t(QStringLiteral("/nowhere"));
    bool dialog_seen = false;
    on_next_modal([&dialog_seen](QWidget*) { dialog_seen = true; }, 300);
    {
        MDIForm1 w(t.shared);
        QVERIFY(!w.Form_Load());
        QTest::qWait(400);
        QVERIFY(!w.isVisible());
    }
    QDir::setCurrent(old);
    QVERIFY(!dialog_seen);
    modal_failures();
    QVERIFY(t.seams->ended);
    QCOMPARE(t.seams->end_code, 0);
    QVERIFY(t.seams->shown.empty());
    QCOMPARE(snapshot(folder.dir.path()), before);
}

void SingleInstance::real_program_started_twice() {
    DataFolder folder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime_.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    auto start = [&](QProcess& p) {
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(folder.dir.path());
        p.start(QStringLiteral(TAVRELON_EXE), {});
        return p.waitForStarted(5000);
    };
    const QString lock_path = InstanceLock::user_lock_path();
    QFile::remove(lock_path);

    // The first copy waits in its first-use dialog, holding the lock.
    QProcess first;
    QVERIFY(start(first));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lock_path), 10000);
    QTest::qWait(200);
    {
        InstanceLock probe;
        QCOMPARE(probe.acquire(InstanceLock::user_lock_path()),
                 InstanceLock::Result::HeldElsewhere);
    }
    const auto before = snapshot(folder.dir.path());

    QProcess second;
    QVERIFY(start(second));
    QVERIFY2(second.waitForFinished(10000), "the second copy did not end");
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(snapshot(folder.dir.path()), before);
    QCOMPARE(first.state(), QProcess::Running);

    // However the first copy ends, the lock goes with it.
    first.kill();
    QVERIFY(first.waitForFinished(5000));
    InstanceLock after;
    QCOMPARE(after.acquire(InstanceLock::user_lock_path()), InstanceLock::Result::Acquired);
}

QTEST_MAIN(SingleInstance)
#include "test_single_instance.moc"
