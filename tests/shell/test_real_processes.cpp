// The real program in real processes, driven through an X server as a user would: two copies on
// one data folder, the ends by signal, a kill during the login's decryption.
#include "shell/instance_lock.h"
#include "tests/shell/real_program.h"
#include "tests/shell/shell_fixtures.h"
#include "tests/support/data_folder.h"

#include <QDir>
#include <QtTest>
#include <csignal>

using namespace tav;
using namespace tav::test;

class RealProcesses : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void second_copy_with_another_runtime_folder_leaves_the_first_alone();
    void signal_runs_the_shutdown_data();
    void signal_runs_the_shutdown();
    void kill_during_the_login_leaves_no_plaintext();

private:
    QTemporaryDir runtime_;
};

void RealProcesses::initTestCase() {
    // under_xvfb.sh gives the test its display and reports a machine without one as skipped;
    // run any other way, the test must say it cannot work rather than pass.
    QVERIFY2(can_drive_program(),
             "no X display, xdotool or xprop: run it through tests/shell/under_xvfb.sh");
}

void RealProcesses::second_copy_with_another_runtime_folder_leaves_the_first_alone() {
    PreparedFolder folder({QStringLiteral("Seeded")});
    QTemporaryDir other_runtime;
    RealProgram first(folder.dir.path(), runtime_.path());
    QVERIFY(first.start());
    const QString main = first.log_in_to_main_window();
    QVERIFY2(!main.isEmpty(), "the first copy did not reach its main window");
    first.save_new_target(main, QStringLiteral("Saved by the first"));
    const QByteArray plain_before = file_bytes(folder.path(QStringLiteral("velkari.tk")));
    QVERIFY(!plain_before.isEmpty());

    // Another login session: the per-user lock is elsewhere, the data folder's is not.
    RealProgram second(folder.dir.path(), other_runtime.path());
    QVERIFY(second.start());
    QStringList windows_seen;
    QDeadlineTimer deadline(15000);
    while (second.process().state() != QProcess::NotRunning && !deadline.hasExpired()) {
        for (const QString& w : second.windows())
            windows_seen << w + QLatin1Char(' ') +
                                xdotool({QStringLiteral("getwindowname"), w}).trimmed();
        second.wait_for_end(50);
    }
    QVERIFY2(second.process().state() == QProcess::NotRunning, "the second copy did not end");
    QVERIFY2(windows_seen.isEmpty(), qPrintable(windows_seen.join(QLatin1Char(','))));
    QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process().exitCode(), 0);
    QCOMPARE(first.process().state(), QProcess::Running);
    QCOMPARE(file_bytes(folder.path(QStringLiteral("velkari.tk"))), plain_before);

    QVERIFY(first.end_through_menu(main));
    QVERIFY(first.wait_for_end());
    QCOMPARE(first.process().exitCode(), 0);
    QVERIFY(!QFile::exists(folder.path(QStringLiteral("velkari.tk"))));
    QCOMPARE(folder.targets_after_login(),
             QStringList({QStringLiteral("Seeded"), QStringLiteral("Saved by the first")}));
    QCOMPARE(folder.strays(), QStringList());
}

void RealProcesses::signal_runs_the_shutdown_data() {
    QTest::addColumn<int>("signal_number");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
}

void RealProcesses::signal_runs_the_shutdown() {
    QFETCH(int, signal_number);
    PreparedFolder folder({QStringLiteral("Seeded")});
    RealProgram program(folder.dir.path(), runtime_.path());
    QVERIFY(program.start());
    const QString main = program.log_in_to_main_window();
    QVERIFY2(!main.isEmpty(), "the program did not reach its main window");
    program.save_new_target(main, QStringLiteral("Saved before the signal"));
    program.send(signal_number);
    QVERIFY(program.wait_for_end());
    QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process().exitCode(), 0);
    QVERIFY(!QFile::exists(folder.path(QStringLiteral("velkari.tk"))));
    QCOMPARE(folder.strays(), QStringList());
    QCOMPARE(folder.targets_after_login(),
             QStringList({QStringLiteral("Seeded"), QStringLiteral("Saved before the signal")}));
}

void RealProcesses::kill_during_the_login_leaves_no_plaintext() {
    // A database big enough that its decryption is seen under way.
    PreparedFolder folder;
    {
        TestShared t(folder.dir.path());
        QFile::remove(plain_db(t.shared));
        create_database(plain_db(t.shared));
        Connection c;
        c.open_file(plain_db(t.shared));
        c.exec(("insert into tavoite (kategoria, nimi, teksti) values (1, 'Big', '" +
                QByteArray(40 * 1024 * 1024, 'x') + "')")
                   .constData());
        c.close();
        seal_database(t.shared, QLatin1String(real_password));
    }
    const QByteArray sealed = file_bytes(folder.path(QStringLiteral("velkari.tk_sal")));
    RealProgram program(folder.dir.path(), runtime_.path());
    QVERIFY(program.start());
    const QString login = program.wait_for_dialog();
    QVERIFY(!login.isEmpty());
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), login});
    QTest::qWait(150);
    xdotool({QStringLiteral("type"), QLatin1String(real_password)});
    xdotool({QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("space")});
    QDeadlineTimer deadline(30000);
    // Killed once megabytes of plaintext are written, before the file is whole.
    while (files_being_written(program.pid(), folder.dir.path(), 1 << 20) == 0 &&
           !deadline.hasExpired())
        QThread::usleep(200);
    QVERIFY2(!deadline.hasExpired(), "the decryption was never seen under way");
    program.send(SIGKILL);
    QVERIFY(program.wait_for_end());

    QCOMPARE(folder.strays(), QStringList());
    QVERIFY(!QFile::exists(folder.path(QStringLiteral("velkari.tk"))));
    QCOMPARE(file_bytes(folder.path(QStringLiteral("velkari.tk_sal"))), sealed);
    QCOMPARE(folder.targets_after_login(), QStringList({QStringLiteral("Big")}));
}

QTEST_MAIN(RealProcesses)
#include "test_real_processes.moc"
