// The real program in real processes, driven through an X server as a user would: two copies on
// one data folder, the ends by signal (also with a dialog open), a kill during the login's
// decryption, the plan's report file, and a worker's first use cut short.
#include "shell/instance_lock.h"
#include "tests/shell/real_program.h"
#include "tests/shell/shell_fixtures.h"
#include "tests/support/data_folder.h"

#include <QDir>
#include <QThread>
#include <QtTest>
#include <csignal>

using namespace tav;
using namespace tav::test;

// Each test starts the built program as separate processes through RealProgram and checks the data
// folder afterwards.
class RealProcesses : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void second_copy_with_another_runtime_folder_leaves_the_first_alone();
    void signal_runs_the_shutdown_data();
    void signal_runs_the_shutdown();
    void kill_during_the_login_leaves_no_plaintext();
    void signal_during_the_end_question_runs_the_shutdown_data();
    void signal_during_the_end_question_runs_the_shutdown();
    void report_file_is_gone_before_the_failure_box();
    void report_file_left_by_a_kill_goes_at_the_next_start();
    void interrupted_worker_first_use_shows_no_organisation_later();

private:
    QTemporaryDir runtime_;
};

// Fails instead of skipping, so a run without the tools can never count as a pass.
void RealProcesses::initTestCase() {
    // under_xvfb.sh gives the test its display and reports a machine without one as skipped;
    // run any other way, the test must say it cannot work rather than pass.
    QVERIFY2(can_drive_program(),
             "no X display, xdotool or xprop: run it through tests/shell/under_xvfb.sh");
}

void RealProcesses::second_copy_with_another_runtime_folder_leaves_the_first_alone() {
    // The folder starts with one target, "Seeded", which targets_after_login lists first.
    PreparedFolder folder({QStringLiteral("Seeded")});
    QTemporaryDir other_runtime;
    RealProgram first(folder.dir.path(), runtime_.path());
    QVERIFY(first.start());
    const QString main = first.log_in_to_main_window();
    QVERIFY2(!main.isEmpty(), "the first copy did not reach its main window");
    first.save_new_target(main, QStringLiteral("Saved by the first"));
    // While the first copy runs, the plain database is in the folder; its bytes are kept to show
    // the second copy left them alone.
    const QByteArray plain_before = file_bytes(folder.path(QStringLiteral("velkari.tk")));
    QVERIFY(!plain_before.isEmpty());

    // Another login session: the per-user lock is elsewhere, the data folder's is not.
    RealProgram second(folder.dir.path(), other_runtime.path());
    QVERIFY(second.start());
    QStringList windows_seen;
    // Allows the second copy 15 seconds to end.
    QDeadlineTimer deadline(15000);
    // Polls in 50 ms steps and records every window the second copy shows, with its name, so a
    // failure message says which one appeared.
    while (second.process().state() != QProcess::NotRunning && !deadline.hasExpired()) {
        for (const QString& w : second.windows())
            windows_seen << w + QLatin1Char(' ') +
                                xdotool({QStringLiteral("getwindowname"), w}).trimmed();
        second.wait_for_end(50);
    }
    QVERIFY2(second.process().state() == QProcess::NotRunning, "the second copy did not end");
    // No window at all: the second copy gave way silently, with a normal exit and code 0.
    QVERIFY2(windows_seen.isEmpty(), qPrintable(windows_seen.join(QLatin1Char(','))));
    QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process().exitCode(), 0);
    QCOMPARE(first.process().state(), QProcess::Running);
    // The first copy keeps running and its plain database is unchanged.
    QCOMPARE(file_bytes(folder.path(QStringLiteral("velkari.tk"))), plain_before);

    QVERIFY(first.end_through_menu(main));
    QVERIFY(first.wait_for_end());
    QCOMPARE(first.process().exitCode(), 0);
    // After the menu's end the plain file is gone, and a new login still finds both targets.
    QVERIFY(!QFile::exists(folder.path(QStringLiteral("velkari.tk"))));
    QCOMPARE(folder.targets_after_login(),
             QStringList({QStringLiteral("Seeded"), QStringLiteral("Saved by the first")}));
    // strays lists files left behind in the folder; none may remain.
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
    // The signal arrives while the main window is idle; a normal exit with code 0, no plain file
    // and the new target sealed show it ran the same shutdown as the menu.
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
        // Replaces the database with one whose single row carries 40 MiB of text, so its
        // decryption takes long enough to be seen.
        QFile::remove(plain_db(t.shared));
        create_database(plain_db(t.shared));
        Connection c;
        c.open_file(plain_db(t.shared));
        c.exec(("insert into tavoite (kategoria, nimi, teksti) values (1, 'Big', '" +
                QByteArray(40 * 1024 * 1024, 'x') + "')")
                   .constData());
        c.close();
        // Sealed with real_password, the password typed into the login below.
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
    // Tab and space reach and press a button from the keyboard, as a user would.
    xdotool({QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("space")});
    // Allows 30 seconds for the decryption to be seen under way.
    QDeadlineTimer deadline(30000);
    // Killed once megabytes of plaintext are written, before the file is whole.
    while (files_being_written(program.pid(), folder.dir.path(), 1 << 20) == 0 &&
           !deadline.hasExpired())
        QThread::usleep(200);
    QVERIFY2(!deadline.hasExpired(), "the decryption was never seen under way");
    // SIGKILL cannot be caught, so no code of the program runs after it; only what is already on
    // disk counts.
    program.send(SIGKILL);
    QVERIFY(program.wait_for_end());

    // No stray or plain file is left, the sealed file is unchanged, and a new login still reads
    // the one target "Big".
    QCOMPARE(folder.strays(), QStringList());
    QVERIFY(!QFile::exists(folder.path(QStringLiteral("velkari.tk"))));
    QCOMPARE(file_bytes(folder.path(QStringLiteral("velkari.tk_sal"))), sealed);
    QCOMPARE(folder.targets_after_login(), QStringList({QStringLiteral("Big")}));
}

void RealProcesses::signal_during_the_end_question_runs_the_shutdown_data() {
    QTest::addColumn<int>("signal_number");
    QTest::addColumn<bool>("texts_pending");
    // Six rows: each of the three signals, once with the exit question open and once with the save
    // question that follows it.
    for (const auto& [name, number] : {std::pair{"SIGTERM", SIGTERM}, std::pair{"SIGHUP", SIGHUP},
                                       std::pair{"SIGINT", SIGINT}}) {
        QTest::addRow("%s, exit question", name) << int(number) << false;
        QTest::addRow("%s, save question on the way out", name) << int(number) << true;
    }
}

void RealProcesses::signal_during_the_end_question_runs_the_shutdown() {
    QFETCH(int, signal_number);
    QFETCH(bool, texts_pending);
    PreparedFolder folder({QStringLiteral("Seeded")});
    RealProgram program(folder.dir.path(), runtime_.path());
    QVERIFY(program.start());
    const QString main = program.log_in_to_main_window();
    QVERIFY2(!main.isEmpty(), "the program did not reach its main window");
    program.save_new_target(main, QStringLiteral("Saved before the question"));
    // A second target is typed but not saved, so leaving brings up the save question.
    if (texts_pending) program.save_new_target(main, QStringLiteral("Typed only"), false);
    // "Do you want to end Orlemund Tavrelon?", and after OK the editor's "Do you want to update
    // changes you made in textfields?", stays open, unanswered.
    const QString question = program.open_end_question(main);
    QVERIFY(!question.isEmpty());
    // confirm_end answers the exit question; with texts pending the save question must then open.
    if (texts_pending) QVERIFY2(!program.confirm_end(question).isEmpty(), "no save question");
    // The signal arrives while a question is still open and unanswered.
    program.send(signal_number);
    QVERIFY2(program.wait_for_end(10000), "the signal did not end the program");
    QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process().exitCode(), 0);
    QVERIFY(!QFile::exists(folder.path(QStringLiteral("velkari.tk"))));
    QCOMPARE(folder.strays(), QStringList());
    // Nobody answered: typed text is not saved.
    QCOMPARE(folder.targets_after_login(),
             QStringList({QStringLiteral("Seeded"), QStringLiteral("Saved before the question")}));
}

void RealProcesses::report_file_is_gone_before_the_failure_box() {
    PreparedFolder folder({QStringLiteral("Seeded")});
    RealProgram program(folder.dir.path(), runtime_.path());
    // No print server: the plan cannot be printed.
    program.set_environment(QStringLiteral("CUPS_SERVER"), folder.path(QStringLiteral("no-cups")));
    QVERIFY(program.start());
    const QString main = program.log_in_to_main_window();
    QVERIFY2(!main.isEmpty(), "the program did not reach its main window");
    // Returns the failure box shown after the print attempt; it must exist.
    const QString failure = program.print_plan(main);
    QVERIFY2(!failure.isEmpty(), "no failure box after printing without a printer");
    // The report file "tulostus" is already gone while the box is still open.
    QVERIFY2(!QFile::exists(folder.path(QStringLiteral("tulostus"))),
             "the plan's text is on disk while the failure box is open");
    // A logout while the box is open.
    program.send(SIGTERM);
    QVERIFY2(program.wait_for_end(10000), "the signal did not end the program");
    QCOMPARE(program.process().exitCode(), 0);
    // After the signal, neither the report file nor the plain database remains, and no strays.
    QVERIFY(!QFile::exists(folder.path(QStringLiteral("tulostus"))));
    QVERIFY(!QFile::exists(folder.path(QStringLiteral("velkari.tk"))));
    QCOMPARE(folder.strays(), QStringList());
}

void RealProcesses::report_file_left_by_a_kill_goes_at_the_next_start() {
    PreparedFolder folder({QStringLiteral("Seeded")});
    const QString report = folder.path(QStringLiteral("tulostus"));
    QTemporaryDir other_runtime;
    // Writes a plan's text as a report file; a failed QVERIFY here returns only from the lambda.
    auto write_report = [&report] {
        QFile f(report);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("The aim: Health\r\n\r\nThe target: Private plan\r\n");
    };

    // While a copy runs (it may be printing), another that gives way touches nothing.
    RealProgram first(folder.dir.path(), runtime_.path());
    QVERIFY(first.start());
    // The first copy has reached its first dialog, so by now it holds the folder.
    QVERIFY(!first.wait_for_dialog().isEmpty());
    write_report();
    // A separate runtime folder means only the folder lock makes the second copy give way.
    RealProgram second(folder.dir.path(), other_runtime.path());
    QVERIFY(second.start());
    QVERIFY(second.wait_for_end(15000));
    QCOMPARE(second.process().exitCode(), 0);
    // The copy that gave way ended with code 0 and left the running copy's report file in place.
    QVERIFY2(QFile::exists(report), "a copy that gave way deleted the running copy's file");

    // Killed while printing: the next start removes the file before it asks for anything.
    first.send(SIGKILL);
    QVERIFY(first.wait_for_end());
    RealProgram next(folder.dir.path(), runtime_.path());
    QVERIFY(next.start());
    // By the time the next start shows its first dialog, the report file must already be gone.
    QVERIFY(!next.wait_for_dialog().isEmpty());
    QVERIFY2(!QFile::exists(report), "the plan's text outlived the killed run");
}

void RealProcesses::interrupted_worker_first_use_shows_no_organisation_later() {
    QTemporaryDir dir;
    // The fresh installation's files are copied into a temporary folder, so the run never changes
    // the originals.
    const QDir fresh(QStringLiteral(TAVRELON_FRESH_DIR));
    for (const QString& f : fresh.entryList(QDir::Files))
        QVERIFY(QFile::copy(fresh.filePath(f), dir.filePath(f)));
    const QString org_path = dir.filePath(QStringLiteral("r_tieto_sal"));
    const QString profile_path = dir.filePath(QStringLiteral("kayttajatiedot_sal"));
    // Bytes of both encrypted files before first use, to see when the organisation record changes
    // and whether the profile was touched.
    const QByteArray fresh_org = file_bytes(org_path), fresh_profile = file_bytes(profile_path);

    // A worker's first use, killed the moment the organisation record changes on disk.
    {
        RealProgram program(dir.path(), runtime_.path());
        QVERIFY(program.start());
        QVERIFY(program.fill_first_use(QStringLiteral("Worker Bee"), QStringLiteral("Hiveword"),
                                       QStringLiteral("Acme Works")));
        QDeadlineTimer deadline(30000);
        // Polls every 500 microseconds until the organisation file's bytes change, the program
        // stops, or 30 seconds pass.
        while (file_bytes(org_path) == fresh_org && !deadline.hasExpired() &&
               program.process().state() == QProcess::Running)
            QThread::usleep(500);
        QVERIFY2(!deadline.hasExpired(), "the organisation record was never written");
        program.send(SIGKILL);
        QVERIFY(program.wait_for_end());
    }

    // Reads back and decrypts the profile and organisation files with a fresh TestShared on the
    // folder.
    auto read_files = [&dir](QStringList& profile, QStringList& org) {
        TestShared t(dir.path());
        profile = read_back(t.shared, encrypted_profile_file, profile_file);
        org = read_back(t.shared, encrypted_org_file, org_file);
    };
    QStringList profile, org;
    read_files(profile, org);
    // If the profile already holds something other than the sentinel name, the kill came after the
    // profile was written.
    if (profile.value(0) != QLatin1String(sentinel_user_name)) {
        // The kill came after the profile: the worker's first use is complete, organisation too.
        QCOMPARE(profile, QStringList({QStringLiteral("Worker Bee"), QStringLiteral("2")}));
        QCOMPARE(org, QStringList({QStringLiteral("rek_tehty"), QStringLiteral("Acme Works")}));
        return;
    }
    // Otherwise the profile file is byte-for-byte the fresh one.
    QCOMPARE(file_bytes(profile_path), fresh_profile);

    // The first use again, now as an individual, carried through to its end.
    RealProgram again(dir.path(), runtime_.path());
    QVERIFY(again.start());
    QVERIFY(again.fill_first_use(QStringLiteral("Ida Individual"), QStringLiteral("Ownword"),
                                 QString()));
    // The first use is finished by picking the first aim; only then is the main window expected.
    const QString main = again.pick_first_aim(QStringLiteral("Ida Individual"));
    QVERIFY2(!main.isEmpty(), "the main window did not appear after the first use");
    QVERIFY(again.end_through_menu(main));
    QVERIFY(again.wait_for_end());
    QCOMPARE(again.process().exitCode(), 0);

    read_files(profile, org);
    // The individual's profile carries "1" where the worker's carries "2".
    QCOMPARE(profile, QStringList({QStringLiteral("Ida Individual"), QStringLiteral("1")}));
    // What the about board shows "Organization:" for.
    QVERIFY2(org.value(0) != QLatin1String("rek_tehty"), qPrintable(org.join(QLatin1Char('|'))));
}

QTEST_MAIN(RealProcesses)
#include "test_real_processes.moc"
