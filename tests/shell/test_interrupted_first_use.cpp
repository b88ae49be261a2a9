// The first use interrupted at each of its steps, by a failure, a kill or a full disk: whatever
// the folder holds afterwards, the next start either runs the first use again or opens the
// database with the new password. Never a prepared profile without a database it opens.
#include "shell/alkutiedot.h"
#include "shell/atomic_file.h"
#include "shell/database_file.h"
#include "shell/user_profile.h"
#include "tests/shell/shell_fixtures.h"
#include "tests/support/data_folder.h"
#include "tests/support/modal.h"

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace tav;
using namespace tav::test;

namespace {

const QString new_password = QStringLiteral("secret");

// Answers the first-use dialog with a complete, valid entry.
void answer_first_use(bool worker) {
    on_next_modal([worker](QWidget* w) {
        auto* d = qobject_cast<alkutiedot*>(w);
        QVERIFY(d);
        (worker ? d->Worker_Option2 : d->Indi_Option1)->click();
        if (worker) d->Text_yritys->setText(QStringLiteral("Acme"));
        d->Text1->setText(QStringLiteral("Anna Berg"));
        d->Text2->setText(new_password);
        d->Text3->setText(new_password);
        d->cmd_ok->click();
    });
}

// What the disk holds at this moment: every file of the folder, as a kill would leave it.
void copy_folder(const QString& from, const QString& to) {
    const QDir source(from);
    for (const QString& name : source.entryList(QDir::Files | QDir::Hidden)) {
        QFile::remove(to + QLatin1Char('/') + name);
        QVERIFY(QFile::copy(source.filePath(name), to + QLatin1Char('/') + name));
    }
}

// The next start in `folder`: the first use runs again (and then works), or the new password
// opens the database. Which one it was is returned.
enum class NextStart { FirstUseAgain, LoginOpens };

NextStart start_again(const QString& folder) {
    TestShared next(folder);
    const QString name = read_back(next.shared, encrypted_profile_file, profile_file).value(0);
    if (name == QLatin1String(sentinel_user_name)) {
        answer_first_use(false);
        if (!read_user_files(next.shared, nullptr))
            throw std::runtime_error("the repeated first use failed");
        open_database(next.shared);
        // And from then on the new password opens the sealed database.
        CryptoLight& crypto = next.shared.host().CryptoLight1;
        crypto.set_key(new_password);
        crypto.check_file(sealed_db(next.shared));
        return NextStart::FirstUseAgain;
    }
    targets_after_login(folder, new_password); // throws when the password does not open it
    return NextStart::LoginOpens;
}

} // namespace

class InterruptedFirstUse : public QObject {
    Q_OBJECT
private slots:
    void killed_after_a_step_data();
    void killed_after_a_step();
    void failing_step_data();
    void failing_step();
    void full_disk();
};

void InterruptedFirstUse::killed_after_a_step_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("worker");
    QTest::addColumn<int>("expected");
    const int again = int(NextStart::FirstUseAgain), opens = int(NextStart::LoginOpens);
    QTest::newRow("worker, organisation written")
        << "first use: organisation written" << true << again;
    QTest::newRow("individual, database sealed") << "first use: database sealed" << false << again;
    QTest::newRow("worker, database sealed") << "first use: database sealed" << true << again;
    QTest::newRow("individual, profile written") << "first use: profile written" << false << opens;
}

void InterruptedFirstUse::killed_after_a_step() {
    QFETCH(QString, step);
    QFETCH(bool, worker);
    QFETCH(int, expected);
    DataFolder folder;
    QTemporaryDir snapshot;
    TestShared t(folder.dir.path());
    bool copied = false;
    t.seams->on_checkpoint = [&](const char* reached) {
        if (step != QLatin1String(reached)) return;
        copy_folder(folder.dir.path(), snapshot.path());
        copied = true;
    };
    answer_first_use(worker);
    QVERIFY(read_user_files(t.shared, nullptr));
    QCOMPARE(modal_failures(), 0);
    QVERIFY(copied);

    try {
        QCOMPARE(int(start_again(snapshot.path())), expected);
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    QCOMPARE(modal_failures(), 0);
}

void InterruptedFirstUse::failing_step_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("expected");
    QTest::newRow("organisation written")
        << "first use: organisation written" << int(NextStart::FirstUseAgain);
    QTest::newRow("database sealed")
        << "first use: database sealed" << int(NextStart::FirstUseAgain);
    QTest::newRow("profile written") << "first use: profile written" << int(NextStart::LoginOpens);
}

void InterruptedFirstUse::failing_step() {
    QFETCH(QString, step);
    QFETCH(int, expected);
    DataFolder folder;
    TestShared t(folder.dir.path());
    t.seams->on_checkpoint = [&](const char* reached) {
        if (step == QLatin1String(reached)) throw FileError("Cannot write: disk failure");
    };
    t.seams->answer(Answer::Ok);
    answer_first_use(true);
    QVERIFY(!read_user_files(t.shared, nullptr));
    QCOMPARE(modal_failures(), 0);
    QVERIFY(t.seams->ended);
    QCOMPARE(t.seams->texts(), QStringList{QStringLiteral("Cannot write: disk failure")});

    try {
        QCOMPARE(int(start_again(folder.dir.path())), expected);
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

void InterruptedFirstUse::full_disk() {
    // Sealing the database runs out of room half-way. As root the folder is a small file system
    // of its own, filled up; elsewhere the process may not write files past half the database.
    QTemporaryDir folder;
    const QByteArray where = QFile::encodeName(folder.path());
    const bool mounted = ::mount("tmpfs", where.constData(), "tmpfs", 0, "size=512k") == 0;
    struct Unmount {
        QByteArray where;
        bool mounted;
        ~Unmount() {
            if (mounted) ::umount2(where.constData(), MNT_DETACH);
        }
    } unmount{where, mounted};

    DataFolder fresh;
    copy_folder(fresh.dir.path(), folder.path());
    const qint64 database = QFileInfo(folder.filePath("velkari.tk")).size();
    QFile filler(folder.filePath("filler"));
    rlimit old_limit{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    if (mounted) {
        // Leave room for the small profile files, not for a second copy of the database.
        QVERIFY(filler.open(QIODevice::WriteOnly));
        while (filler.write(QByteArray(4096, 'x')) == 4096) {}
        filler.close();
        QVERIFY(filler.resize(qMax<qint64>(0, filler.size() - database / 2)));
    } else {
        ::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of ending the test
        rlimit small = old_limit;
        small.rlim_cur = rlim_t(database / 2);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    }

    {
        TestShared t(folder.path());
        t.seams->answer(Answer::Ok);
        answer_first_use(false);
        const bool read = read_user_files(t.shared, nullptr);
        ::setrlimit(RLIMIT_FSIZE, &old_limit);
        QVERIFY(!read);
        QCOMPARE(modal_failures(), 0);
        QCOMPARE(t.seams->texts().size(), 1);
        const QString told = t.seams->texts().value(0);
        QVERIFY2(told.contains(mounted ? QStringLiteral("No space left")
                                       : QStringLiteral("File too large")),
                 qPrintable(told));
    }
    // The user makes room; the next start runs the first use again and it completes.
    if (mounted) QVERIFY(filler.remove());
    QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("*.tmp-*")}, QDir::Files),
             QStringList());
    try {
        QCOMPARE(int(start_again(folder.path())), int(NextStart::FirstUseAgain));
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

QTEST_MAIN(InterruptedFirstUse)
#include "test_interrupted_first_use.moc"
