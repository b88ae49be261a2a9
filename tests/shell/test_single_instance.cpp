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

// Each private slot is a test; slots ending in _data supply rows for their namesakes.
class SingleInstance : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lock_is_held_until_released();
    void second_start_ends_silently();
    void real_program_started_twice();
    void without_flock_one_process_still_holds_the_folder_data();
    void without_flock_one_process_still_holds_the_folder();
    void without_flock_an_owner_file_is_taken_over_only_when_gone_data();
    void without_flock_an_owner_file_is_taken_over_only_when_gone();
    void start_refuses_a_folder_it_cannot_keep();

private:
    QTemporaryDir runtime_;
};

void SingleInstance::initTestCase() {
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
    // Every test's user lock then lies in the temporary runtime folder, so no real running copy is
    // touched.
    QVERIFY(InstanceLock::user_lock_path().startsWith(runtime_.path()));
}

void SingleInstance::lock_is_held_until_released() {
    const QString path = runtime_.filePath("probe.lock");
    InstanceLock first, second;
    QCOMPARE(first.acquire(path), InstanceLock::Result::Acquired);
    // A second lock object on the same path is refused even within this process, until the first
    // releases it.
    QCOMPARE(second.acquire(path), InstanceLock::Result::HeldElsewhere);
    QVERIFY(!second.held());
    first.release();
    QCOMPARE(second.acquire(path), InstanceLock::Result::Acquired);
    // No place for the lock at all: the program still starts.
    InstanceLock nowhere;
    // A lock path whose folders do not exist gives Unavailable rather than a failure.
    QCOMPARE(nowhere.acquire(runtime_.filePath("missing/folder/x.lock")),
             InstanceLock::Result::Unavailable);
}

void SingleInstance::second_start_ends_silently() {
    InstanceLock running;
    // Holding the user lock here plays a copy that is already running.
    QCOMPARE(running.acquire(InstanceLock::user_lock_path()), InstanceLock::Result::Acquired);
    DataFolder folder;
    const auto before = folder_snapshot(folder.dir.path());
    const QString old = QDir::currentPath();
    QDir::setCurrent(folder.dir.path());
    TestShared t(QStringLiteral("/nowhere"));
    bool dialog_seen = false;
    // Records whether any modal dialog appears; none may.
    on_next_modal([&dialog_seen](QWidget*) { dialog_seen = true; }, 300);
    {
        MDIForm1 w(t.shared);
        // Form_Load returns false and the window is never shown.
        QVERIFY(!w.Form_Load());
        QTest::qWait(400);
        QVERIFY(!w.isVisible());
    }
    QDir::setCurrent(old);
    QVERIFY(!dialog_seen);
    modal_failures();
    QVERIFY(t.seams->ended);
    // The start ends with code 0, shows no message box and leaves the folder exactly as before.
    QCOMPARE(t.seams->end_code, 0);
    QVERIFY(t.seams->shown.empty());
    QCOMPARE(folder_snapshot(folder.dir.path()), before);
}

void SingleInstance::real_program_started_twice() {
    DataFolder folder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime_.path());
    // The offscreen platform lets the real program run without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    auto start = [&](QProcess& p) {
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(folder.dir.path());
        p.start(QStringLiteral(TAVRELON_EXE), {});
        return p.waitForStarted(5000);
    };
    const QString lock_path = InstanceLock::user_lock_path();
    // Removes any stale lock file, so its appearance below shows the first copy has started.
    QFile::remove(lock_path);

    // The first copy waits in its first-use dialog, holding the lock.
    QProcess first;
    QVERIFY(start(first));
    // Waits up to 10 seconds for the first copy to create the lock file.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lock_path), 10000);
    QTest::qWait(200);
    {
        // The probe is scoped so its lock object is gone before the second copy starts.
        InstanceLock probe;
        QCOMPARE(probe.acquire(InstanceLock::user_lock_path()),
                 InstanceLock::Result::HeldElsewhere);
    }
    const auto before = folder_snapshot(folder.dir.path());

    QProcess second;
    QVERIFY(start(second));
    QVERIFY2(second.waitForFinished(10000), "the second copy did not end");
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // The second copy ends normally with code 0, leaves the folder unchanged, and the first keeps
    // running.
    QCOMPARE(folder_snapshot(folder.dir.path()), before);
    QCOMPARE(first.state(), QProcess::Running);

    // However the first copy ends, the lock goes with it.
    first.kill();
    QVERIFY(first.waitForFinished(5000));
    InstanceLock after;
    QCOMPARE(after.acquire(InstanceLock::user_lock_path()), InstanceLock::Result::Acquired);
}

namespace {

// flock failing as on a file system without it.
InstanceLock::LockCall failing_flock(int error) {
    // Every call, whatever descriptor and operation, sets errno to the given code and returns -1.
    return [error](int, int) {
        errno = error;
        return -1;
    };
}

// Truncates, so the file holds exactly content, an empty file when content is empty.
void write_owner(const QString& path, const QByteArray& content) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// This process's identity with one field replaced.
QByteArray identity_with(const QByteArray& field, const QByteArray& value) {
    QByteArray out;
    // The identity is newline-separated field=value lines; empty lines are dropped and each kept
    // line gets a newline. For example, "pid=123" with field "pid" and value "456" becomes
    // "pid=456", while a line "pidx=7" is left as it is.
    for (const QByteArray& line : InstanceLock::own_identity().split('\n')) {
        if (line.isEmpty()) continue;
        out += line.startsWith(field + "=") ? field + "=" + value : line;
        out += '\n';
    }
    return out;
}

} // namespace

void SingleInstance::without_flock_one_process_still_holds_the_folder_data() {
    QTest::addColumn<int>("error");
    QTest::newRow("EOPNOTSUPP") << EOPNOTSUPP;
    QTest::newRow("ENOLCK") << ENOLCK;
    QTest::newRow("EINVAL") << EINVAL;
}

void SingleInstance::without_flock_one_process_still_holds_the_folder() {
    QFETCH(int, error);
    QTemporaryDir folder;
    // The folder path is given with a trailing slash.
    const QString path = InstanceLock::folder_lock_path(folder.path() + "/");
    const QString owner = InstanceLock::owner_path(path);
    InstanceLock first, second;
    QCOMPARE(first.acquire(path, failing_flock(error)), InstanceLock::Result::Acquired);
    QVERIFY(first.held());
    // Without flock, the owner file receives this process's identity, which includes a host field.
    QCOMPARE(file_bytes(owner), InstanceLock::own_identity());
    QVERIFY(file_bytes(owner).contains("host="));
    // This process is alive: nobody takes the folder from it.
    QCOMPARE(second.acquire(path, failing_flock(error)), InstanceLock::Result::HeldElsewhere);
    QVERIFY(!second.held());
    first.release();
    // Releasing deletes the owner file, and the folder can then be taken.
    QVERIFY(!QFile::exists(owner));
    QCOMPARE(second.acquire(path, failing_flock(error)), InstanceLock::Result::Acquired);
}

void SingleInstance::without_flock_an_owner_file_is_taken_over_only_when_gone_data() {
    QTest::addColumn<QString>("owner_kind");
    QTest::addColumn<int>("expected");
    // Results are stored as int because the data column holds int.
    const int taken = int(InstanceLock::Result::Acquired);
    const int held = int(InstanceLock::Result::HeldElsewhere);
    const int unprovable = int(InstanceLock::Result::Unprovable);
    QTest::newRow("a live process on this machine") << "alive" << held;
    QTest::newRow("a process that has ended") << "ended" << taken;
    QTest::newRow("its number reused by a later process") << "reused" << taken;
    QTest::newRow("before this machine restarted") << "rebooted" << taken;
    // An owner on another machine, or an empty owner file, cannot be checked, so the result is
    // Unprovable.
    QTest::newRow("another machine") << "other host" << unprovable;
    QTest::newRow("an empty file") << "empty" << unprovable;
}

void SingleInstance::without_flock_an_owner_file_is_taken_over_only_when_gone() {
    QFETCH(QString, owner_kind);
    QFETCH(int, expected);
    QTemporaryDir folder;
    const QString path = InstanceLock::folder_lock_path(folder.path() + "/");
    const QString owner = InstanceLock::owner_path(path);

    QProcess child; // a process of this machine, alive or ended
    // A sleep process gives a process of this machine that can be left alive or ended.
    child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(child.waitForStarted());
    const QByteArray child_pid = QByteArray::number(child.processId());
    QByteArray content;
    if (owner_kind == "alive") {
        // The owner file names the live child's pid, with the start field and everything after it
        // removed.
        content = identity_with("pid", child_pid);
        content = content.left(content.indexOf("start=")); // its start time is not known here
    } else if (owner_kind == "ended") {
        content = identity_with("pid", child_pid);
        child.kill();
        QVERIFY(child.waitForFinished());
    } else if (owner_kind == "reused") {
        // Same pid, this process, but start time 1, so it cannot be this process.
        content = identity_with("start", "1");
    } else if (owner_kind == "rebooted") {
        content = identity_with("boot", "00000000-0000-0000-0000-000000000000");
    } else if (owner_kind == "other host") {
        content = identity_with("host", "elsewhere.example");
    }
    write_owner(owner, content);

    InstanceLock lock;
    // flock fails with ENOLCK, so only the owner file decides.
    QCOMPARE(int(lock.acquire(path, failing_flock(ENOLCK))), expected);
    // A takeover rewrites the owner file with this process's identity; a refusal leaves it
    // untouched and holds nothing.
    if (expected == int(InstanceLock::Result::Acquired)) {
        QCOMPARE(file_bytes(owner), InstanceLock::own_identity());
    } else {
        QCOMPARE(file_bytes(owner), content);
        QVERIFY(!lock.held());
    }
    // The refusal text names both the other host and the owner file's path.
    if (owner_kind == "other host") {
        QVERIFY2(lock.refusal().contains("elsewhere.example") && lock.refusal().contains(owner),
                 qPrintable(lock.refusal()));
    }
    // No ".takeover" file remains after any outcome.
    QVERIFY(!QFile::exists(owner + ".takeover"));
    // For the "ended" row the child is already finished; the kill is harmless.
    child.kill();
    child.waitForFinished();
}

void SingleInstance::start_refuses_a_folder_it_cannot_keep() {
    // No flock, and the owner file names a copy on another machine that may still run: the
    // program says so and ends before it reads or changes anything in the folder.
    DataFolder folder;
    {
        // A report file is present, and the snapshot below shows the refused start did not delete
        // it.
        QFile report(folder.path("tulostus"));
        QVERIFY(report.open(QIODevice::WriteOnly));
        report.write("someone's plan, being printed");
    }
    const QString lock_path = InstanceLock::folder_lock_path(folder.dir.path() + "/");
    write_owner(InstanceLock::owner_path(lock_path), identity_with("host", "elsewhere.example"));
    // An empty lock file is present too.
    write_owner(lock_path, QByteArray()); // the lock file stays in the folder between runs
    const auto before = folder_snapshot(folder.dir.path());
    const QString old = QDir::currentPath();
    QDir::setCurrent(folder.dir.path());
    TestShared t(QStringLiteral("/nowhere"));
    // Makes flock fail with EOPNOTSUPP, so the owner file on another host decides.
    t.seams->lock_error = EOPNOTSUPP;
    // An Ok answer is set up for the one message box the refused start shows.
    t.seams->answer(Answer::Ok);
    {
        MDIForm1 w(t.shared);
        QVERIFY(!w.Form_Load());
    }
    QDir::setCurrent(old);
    QVERIFY(t.seams->ended);
    // The start ends with code 1 after one box titled with the program title that names the other
    // host.
    QCOMPARE(t.seams->end_code, 1);
    QCOMPARE(t.seams->shown.size(), size_t(1));
    QCOMPARE(t.seams->shown[0].title, QStringLiteral("Orlemund Tavrelon"));
    QVERIFY2(t.seams->shown[0].text.contains("elsewhere.example"),
             qPrintable(t.seams->shown[0].text));
    // The folder, report file included, is exactly as it was before the start.
    QCOMPARE(folder_snapshot(folder.dir.path()), before);
}

QTEST_MAIN(SingleInstance)
#include "test_single_instance.moc"
