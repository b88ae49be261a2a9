// Kill at any moment of the shutdown, lose nothing: the real program gets a new target, is ended
// through File, End, OK (saving the target before or on the way out) or by SIGTERM, and is killed
// at a random moment of that shutdown (the encryption included). Each time the next login opens the
// data with the old or the new content, and no plaintext temporary is left.
//
// TAVRELON_KILL_ROUNDS sets the number of rounds (a few by default; 200 for the long run, with
// ctest's --timeout raised), TAVRELON_KILL_SEED repeats a run's random moments.
#include "tests/shell/real_program.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>
#include <csignal>

using namespace tav;
using namespace tav::test;

class KillDuringShutdown : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void rounds();

private:
    QTemporaryDir runtime_;
};

void KillDuringShutdown::initTestCase() {
    // under_xvfb.sh gives the test its display and reports a machine without one as skipped;
    // run any other way, the test must say it cannot work rather than pass.
    QVERIFY2(can_drive_program(),
             "no X display, xdotool or xprop: run it through tests/shell/under_xvfb.sh");
}

void KillDuringShutdown::rounds() {
    const int round_count = qEnvironmentVariableIsSet("TAVRELON_KILL_ROUNDS")
                                ? qEnvironmentVariableIntValue("TAVRELON_KILL_ROUNDS")
                                : 6;
    const quint32 seed = qEnvironmentVariableIsSet("TAVRELON_KILL_SEED")
                             ? qEnvironmentVariable("TAVRELON_KILL_SEED").toUInt()
                             : QRandomGenerator::global()->generate();
    qInfo("%d rounds, TAVRELON_KILL_SEED=%u", round_count, seed);
    QRandomGenerator random(seed);

    PreparedFolder folder({QStringLiteral("Before the rounds")});
    QStringList content = {QStringLiteral("Before the rounds")};
    // Only the encrypted file's own temporary may outlive a kill, for the next start to delete;
    // it holds nothing readable.
    const QRegularExpression sealed_temporary(QStringLiteral("^velkari\\.tk_sal\\.tmp-......$"));
    int ended_by_itself = 0, killed = 0, killed_while_writing = 0, kept_old = 0, kept_new = 0,
        recovered = 0;
    qint64 longest_shutdown_ms = 0;

    for (int round = 1; round <= round_count + 1; ++round) {
        // By the menu with the target saved, by SIGTERM, by the menu saving it on the way out.
        const int way = round % 3;
        const bool by_menu = way != 2;
        RealProgram program(folder.dir.path(), runtime_.path());
        QVERIFY(program.start());
        bool recovered_now = false;
        const QString main =
            program.log_in_to_main_window(QLatin1String(real_password), &recovered_now);
        QVERIFY2(!main.isEmpty(),
                 qPrintable(QStringLiteral("round %1: no main window").arg(round)));
        recovered += recovered_now;
        QVERIFY2(folder.strays().isEmpty(), qPrintable(folder.strays().join(QLatin1Char(' '))));
        if (round == round_count + 1) {
            // The last start only proves that the last round's data opens.
            QVERIFY(program.end_through_menu(main));
            QVERIFY(program.wait_for_end());
            break;
        }

        const QString name = QStringLiteral("Round %1").arg(round);
        program.save_new_target(main, name, way != 0);
        const QStringList old_content = content;
        const QStringList new_content = content + QStringList{name};

        QElapsedTimer shutdown;
        if (by_menu)
            QVERIFY(program.end_through_menu(main, way == 0));
        else
            program.send(SIGTERM);
        shutdown.start();
        // The first round measures the whole shutdown; later ones are killed anywhere in it.
        if (round > 1) {
            const qint64 at_ms = random.bounded(qint64(longest_shutdown_ms * 5 / 4) + 1);
            while (shutdown.elapsed() < at_ms && !program.wait_for_end(1)) {}
            if (program.process().state() != QProcess::NotRunning) {
                killed_while_writing += unnamed_files_open(program.pid(), folder.dir.path()) > 0;
                program.send(SIGKILL);
                ++killed;
            }
        }
        QVERIFY(program.wait_for_end());
        if (program.process().exitStatus() == QProcess::NormalExit) {
            QCOMPARE(program.process().exitCode(), 0);
            longest_shutdown_ms = std::max(longest_shutdown_ms, shutdown.elapsed());
            ++ended_by_itself;
        }

        for (const QString& stray : folder.strays())
            QVERIFY2(sealed_temporary.match(stray).hasMatch(), qPrintable(stray));
        const QStringList opened = folder.targets_after_login();
        if (opened == new_content) {
            ++kept_new;
        } else if (opened == old_content) {
            ++kept_old;
        } else {
            QFAIL(qPrintable(QStringLiteral("round %1 (%2): the next login opens [%3]; expected "
                                            "[%4] or [%5]")
                                 .arg(round)
                                 .arg(way == 1   ? "File, End, OK"
                                      : way == 0 ? "File, End, OK, Yes to saving"
                                                 : "SIGTERM")
                                 .arg(opened.join(QStringLiteral(", ")),
                                      old_content.join(QStringLiteral(", ")),
                                      new_content.join(QStringLiteral(", ")))));
        }
        content = opened;
        if (round % 25 == 0) qInfo("%d rounds done", round);
    }
    qInfo("rounds %d: ended by itself %d, killed %d (%d while writing a file); the next login "
          "opened the new content %d times, the old %d times; a recovered run was reported %d "
          "times; longest shutdown %lld ms",
          round_count, ended_by_itself, killed, killed_while_writing, kept_new, kept_old, recovered,
          longest_shutdown_ms);
}

int main(int argc, char** argv) {
    // The long run takes longer than Qt Test's default limit for one test function.
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "86400000");
    QApplication app(argc, argv);
    KillDuringShutdown test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_kill_during_shutdown.moc"
