// Login: the dialog, the right and the wrong password, Cancel, and which database file a login
// keeps when a run ended without the shutdown.
#include "shell/busy_pointer.h"
#include "shell/database_file.h"
#include "shell/dialog_frame.h"
#include "shell/instance_lock.h"
#include "shell/salasana.h"
#include "shell/user_profile.h"
#include "tests/shell/shell_fixtures.h"
#include "tests/support/data_folder.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>

using namespace tav;
using namespace tav::test;

namespace {

// Mixed case on purpose: the "secret" row of the wrong-password test differs from it only by
// letter case.
const QString password = QStringLiteral("Secret");
// The two target names tell apart which database file the login ended up keeping.
const QString sealed_target = QStringLiteral("from the sealed file");
const QString leftover_target = QStringLiteral("from the run that crashed");

// Nanosecond modification time as one number (seconds times 10^9 plus nanoseconds), so changes
// within a second show; a failed stat leaves st zeroed and gives 0.
qint64 mtime_of(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// A folder whose database is sealed with the password and holds one target.
struct LoginFolder {
    // The folder must be declared before t: members are built in declaration order, so its path
    // exists when t is constructed, and t is destroyed first.
    DataFolder folder;
    TestShared t{folder.dir.path()};
    LoginFolder() {
        t.shared.user_name = QStringLiteral("Login User");
        // Seals a database holding sealed_target under the password, leaving velkari.tk_sal in the
        // folder for a login to open.
        seal_database(t.shared, password, sealed_target);
    }
    QString path(const char* f) const { return folder.path(QString::fromLatin1(f)); }
};

// Makes a database like velkari.tk but holding the leftover target, at path.
void make_leftover(const QString& path) {
    create_database(path);
    add_target(path, leftover_target);
}

// A rollback journal that SQLite will play back into whatever file sits beside it: copied from a
// database in the middle of a transaction that has already spilled pages to the file.
void make_hot_journal_pair(const QString& scratch, const QString& db_copy,
                           const QString& journal_copy) {
    // A 10-page cache with 400 rows of 2000 bytes inside one open transaction forces SQLite to
    // write changed pages into the database file before any commit, so a journal exists and is
    // needed to undo them.
    create_database(scratch);
    sqlite3* db = nullptr;
    QVERIFY(sqlite3_open_v2(QFile::encodeName(scratch).constData(), &db, SQLITE_OPEN_READWRITE,
                            nullptr) == SQLITE_OK);
    sqlite3_exec(db, "PRAGMA cache_size = 10; BEGIN;", nullptr, nullptr, nullptr);
    const QByteArray text(2000, 'x');
    for (int i = 0; i < 400; ++i) {
        const QByteArray sql =
            "insert into tavoite (kategoria, nimi, teksti) values (1, 'journal row', '" + text +
            "')";
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    }
    // Both copies are taken while the transaction is still open: a database holding uncommitted
    // pages plus the journal that would roll them back.
    QVERIFY(QFile::copy(scratch, db_copy));
    QVERIFY(QFile::copy(scratch + "-journal", journal_copy));
    // The rollback restores only the scratch file; the copies keep the state from the middle of
    // the transaction.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
}

bool quick_check_ok(const QString& path) {
    sqlite3* db = nullptr;
    bool ok = false;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            ok = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return ok;
}

} // namespace

class Login : public QObject {
    Q_OBJECT
private slots:
    void dialog_shows_its_controls();
    void only_letters_reach_the_box_and_enter_submits_nothing();
    void right_password_opens_the_database();
    void wrong_password_counts_down_and_ends_data();
    void wrong_password_counts_down_and_ends();
    void cancel_ends_at_once();
    void leftover_database_data();
    void leftover_database();
    void database_held_by_another_process_is_left_alone_data();
    void database_held_by_another_process_is_left_alone();
    void leftovers_of_killed_writes_go_at_start();
    void key_derivation_failure_is_not_a_wrong_password_data();
    void key_derivation_failure_is_not_a_wrong_password();
};

// Besides the texts, neither button is default or auto-default, so Return cannot press OK; the
// timer is set to 1500 ms but does not run until a wrong password.
void Login::dialog_shows_its_controls() {
    LoginFolder f;
    salasana d(f.t.shared);
    QCOMPARE(d.windowTitle(), QStringLiteral("Orlemund Tavrelon"));
    QCOMPARE(d.palette().color(QPalette::Window), QColor(0, 128, 0));
    QVERIFY(d.autoFillBackground());
    QCOMPARE(d.findChild<QLabel*>("Label2")->text(), QStringLiteral("This product is used by:"));
    QCOMPARE(d.findChild<QLabel*>("Label3")->text(), QStringLiteral("Login User"));
    QCOMPARE(d.findChild<QLabel*>("Label1")->text(), QStringLiteral("Enter password please."));
    QVERIFY(!d.findChild<QLabel*>("Image1")->pixmap().isNull());
    auto* ok = d.findChild<QPushButton*>("cmd_ok");
    auto* cancel = d.findChild<QPushButton*>("cmd_peruuta");
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    QVERIFY(!ok->isDefault() && !ok->autoDefault());
    QVERIFY(!cancel->isDefault() && !cancel->autoDefault());
    QCOMPARE(d.Timer1->interval_ms(), 1500);
    QVERIFY(!d.Timer1->is_active());
    d.Text1->setText(QStringLiteral("abc"));
    QCOMPARE(d.findChild<QLineEdit*>("Text1")->displayText(), QStringLiteral("***"));
}

void Login::only_letters_reach_the_box_and_enter_submits_nothing() {
    LoginFolder f;
    salasana d(f.t.shared);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // The key filter drops '1', the blank and '.', so what reaches the box is exactly the
    // password.
    QTest::keyClicks(d.Text1, QStringLiteral("Se1c r.et"));
    QCOMPARE(d.Text1->text(), password);
    // Return, keypad Enter, Return on the focused OK button and Escape must each do nothing: the
    // dialog stays up, no database opens and nothing is ended.
    QTest::keyClick(d.Text1, Qt::Key_Return);
    QTest::keyClick(d.Text1, Qt::Key_Enter);
    d.cmd_ok->setFocus();
    QTest::keyClick(d.cmd_ok, Qt::Key_Return);
    QTest::keyClick(&d, Qt::Key_Escape);
    QVERIFY(d.isVisible());
    QVERIFY(!f.t.shared.db_connection.is_open());
    QCOMPARE(d.Label1->text(), QStringLiteral("Enter password please."));
    QVERIFY(!f.t.seams->ended);
}

// The right password accepts and hides the dialog, keeps the password in shared state and leaves
// no busy pointer behind.
void Login::right_password_opens_the_database() {
    LoginFolder f;
    const QByteArray sealed = file_bytes(f.path("velkari.tk_sal"));
    salasana d(f.t.shared);
    d.show();
    d.Text1->setText(password);
    d.cmd_ok->click();

    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(!d.isVisible());
    QCOMPARE(d.Label1->text(), QStringLiteral("Decryption in progress, please wait."));
    QVERIFY(d.Text1->isHidden());
    QCOMPARE(f.t.shared.db_password, password);
    QVERIFY(f.t.shared.db_connection.is_open());
    QVERIFY(!f.t.seams->ended);
    QVERIFY(f.t.seams->shown.empty());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    f.t.shared.db_connection.close();
    // The plain database holds the sealed target and the encrypted file is byte for byte
    // unchanged, with no decrypted copy left over.
    QCOMPARE(target_names(f.path("velkari.tk")), QStringList{sealed_target});
    QCOMPARE(file_bytes(f.path("velkari.tk_sal")), sealed);
    QVERIFY(!QFile::exists(f.path(decrypted_copy_file)));
}

void Login::wrong_password_counts_down_and_ends_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("another word") << "Wrong";
    QTest::newRow("letter case differs") << "secret";
    QTest::newRow("empty") << "";
}

void Login::wrong_password_counts_down_and_ends() {
    QFETCH(QString, typed);
    LoginFolder f;
    // A plain file left by an earlier run: a wrong password must not touch it either.
    make_leftover(f.path("velkari.tk"));
    // The leftover gets a fixed modification time so that any write by the login would change
    // plain_mtime.
    set_mtime(f.path("velkari.tk"), 1700000000);
    const QByteArray sealed = file_bytes(f.path("velkari.tk_sal"));
    const QByteArray plain = file_bytes(f.path("velkari.tk"));
    const qint64 plain_mtime = mtime_of(f.path("velkari.tk"));
    // A folder listing taken now shows that the wrong password neither adds nor removes a file.
    const QStringList files = listing(f.folder.dir.path());

    salasana d(f.t.shared);
    d.show();
    d.Text1->setText(typed);
    d.cmd_ok->click();

    QVERIFY(d.result() != QDialog::Accepted);
    // The wrong path disables the dialog, turns the label red, starts the timer and sets a wait
    // pointer, with no database opened.
    QVERIFY(!d.isEnabled());
    QCOMPARE(d.Label1->text(), QStringLiteral("Wrong password, software will be ended!"));
    QCOMPARE(d.Label1->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    QVERIFY(d.Timer1->is_active());
    QVERIFY(QApplication::overrideCursor() &&
            QApplication::overrideCursor()->shape() == Qt::WaitCursor);
    QVERIFY(!f.t.shared.db_connection.is_open());
    QVERIFY(f.t.seams->shown.empty()); // no message box: the dialog itself says it

    QStringList captions;
    // Each step is one timer tick; the title alternates between "Please wait!" and the product
    // name and the program ends only after the eighth tick, exactly once.
    for (int tick = 1; tick <= 8; ++tick) {
        QVERIFY2(!f.t.seams->ended, qPrintable(QStringLiteral("ended before tick %1").arg(tick)));
        f.t.seams->step();
        captions << d.windowTitle();
    }
    QVERIFY(f.t.seams->ended);
    QCOMPARE(f.t.seams->end_calls, 1);
    QCOMPARE(d.tick_count(), 8);
    QCOMPARE(captions, (QStringList{"Please wait!", "Orlemund Tavrelon", "Please wait!",
                                    "Orlemund Tavrelon", "Please wait!", "Orlemund Tavrelon",
                                    "Please wait!", "Orlemund Tavrelon"}));

    // Neither database file nor its modification time nor the folder listing has changed.
    QCOMPARE(file_bytes(f.path("velkari.tk_sal")), sealed);
    QCOMPARE(file_bytes(f.path("velkari.tk")), plain);
    QCOMPARE(mtime_of(f.path("velkari.tk")), plain_mtime);
    QCOMPARE(listing(f.folder.dir.path()), files);
    // The wrong-password path leaves its wait pointer set, so the test restores it for the tests
    // after it.
    QApplication::restoreOverrideCursor();
}

// Cancel ends at once and only once, with no plain database written and the folder as it was.
void Login::cancel_ends_at_once() {
    LoginFolder f;
    const QStringList files = listing(f.folder.dir.path());
    salasana d(f.t.shared);
    d.show();
    d.Text1->setText(password);
    d.cmd_peruuta->click();
    QVERIFY(f.t.seams->ended);
    QCOMPARE(f.t.seams->end_calls, 1);
    QVERIFY(d.result() != QDialog::Accepted);
    QVERIFY(!d.isVisible());
    QVERIFY(!QFile::exists(f.path("velkari.tk")));
    QCOMPARE(listing(f.folder.dir.path()), files);
}

// The rule the rows trace: a leftover plain database is kept only if it is intact and strictly
// newer than the encrypted file; an older, same-age, damaged or foreign one is replaced from the
// encrypted file, and its journal is removed with it.
void Login::leftover_database_data() {
    QTest::addColumn<QString>("leftover"); // none, intact, damaged, foreign, journal
    QTest::addColumn<int>("age");          // seconds relative to the encrypted file
    QTest::addColumn<QString>("expected");
    QTest::newRow("no leftover") << "none" << 0 << sealed_target;
    QTest::newRow("newer intact leftover is kept") << "intact" << 60 << leftover_target;
    QTest::newRow("older intact leftover is replaced") << "intact" << -60 << sealed_target;
    QTest::newRow("leftover as old as the encrypted file is replaced")
        << "intact" << 0 << sealed_target;
    QTest::newRow("newer damaged leftover is replaced") << "damaged" << 60 << sealed_target;
    QTest::newRow("newer SQLite file of another program is replaced")
        << "foreign" << 60 << sealed_target;
    QTest::newRow("older leftover with its journal is replaced, journal and all")
        << "journal" << -60 << sealed_target;
}

void Login::leftover_database() {
    QFETCH(QString, leftover);
    QFETCH(int, age);
    QFETCH(QString, expected);
    LoginFolder f;
    const QString plain = f.path("velkari.tk");
    const QString journal = plain + "-journal";
    if (leftover == "intact") {
        make_leftover(plain);
    } else if (leftover == "damaged") {
        make_leftover(plain);
        QFile file(plain);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Cutting the file to just over half its size leaves a database that no longer checks out.
        file.resize(file.size() / 2 + 100);
    } else if (leftover == "foreign") {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(plain).constData(), &db);
        // A SQLite file with a table of the same name but other columns, so it is not mistaken for
        // the program's database.
        sqlite3_exec(db, "create table tavoite (nimi text); insert into tavoite values ('foreign')",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    } else if (leftover == "journal") {
        make_hot_journal_pair(f.path("scratch.db"), plain, journal);
        // The journal holds real page content, more than 4096 bytes, not a stub.
        QVERIFY(QFileInfo(journal).size() > 4096);
    }
    const qint64 sealed_time = mtime_of(f.path("velkari.tk_sal")) / 1000000000;
    // The value handed to set_mtime is in whole seconds, so the leftover's nanoseconds differ from
    // the encrypted file's; for age 0 that could make it look older rather than equal.
    if (QFile::exists(plain)) set_mtime(plain, sealed_time + age);
    if (age == 0 && QFile::exists(plain)) {
        // Same second and same nanoseconds as the encrypted file: not newer.
        struct stat st {};
        ::stat(QFile::encodeName(f.path("velkari.tk_sal")).constData(), &st);
        // The encrypted file's own timespec is used for both the access and the modification time,
        // giving the leftover an exactly equal modification time.
        struct timespec times[2] = {st.st_mtim, st.st_mtim};
        ::utimensat(AT_FDCWD, QFile::encodeName(plain).constData(), times, 0);
    }

    f.t.shared.db_password = password;
    // The decryption is called directly, without the dialog, to test only which file is kept.
    decrypt_and_open_database(f.t.shared);
    QVERIFY(f.t.shared.db_connection.is_open());
    f.t.shared.db_connection.close();

    QCOMPARE(target_names(plain), QStringList{expected});
    QVERIFY(quick_check_ok(plain));
    // The journal must be gone, and quick_check must pass, so the hot journal was not played back
    // into the file that replaced its database.
    QVERIFY(!QFile::exists(journal));
    QVERIFY(!QFile::exists(f.path(decrypted_copy_file)));
    // Only keeping the leftover is a recovery the user is told about.
    QCOMPARE(f.t.shared.recovered_interrupted_run, expected == leftover_target);
}

void Login::database_held_by_another_process_is_left_alone_data() {
    QTest::addColumn<QString>("held"); // which file the other process holds
    QTest::addColumn<int>("age");      // of velkari.tk against the encrypted file
    QTest::newRow("older database") << "velkari.tk" << -60;
    QTest::newRow("newer database") << "velkari.tk" << 60;
    QTest::newRow("journal") << "velkari.tk-journal" << -60;
}

// The HOLD_LOCK helper prints "locked" once it holds the named file; the login must then throw and
// change neither the database nor the journal.
void Login::database_held_by_another_process_is_left_alone() {
    // Another copy that got past every other lock (a shared home seen from two machines) has the
    // plain database open: the login must neither replace it nor delete its journal.
    QFETCH(QString, held);
    QFETCH(int, age);
    LoginFolder f;
    const QString plain = f.path("velkari.tk");
    make_leftover(plain);
    QFile journal(plain + "-journal");
    QVERIFY(journal.open(QIODevice::WriteOnly));
    journal.write("the other process's journal");
    journal.close();
    set_mtime(plain, mtime_of(f.path("velkari.tk_sal")) / 1000000000 + age);
    const QByteArray plain_before = file_bytes(plain);

    QProcess holder;
    holder.start(QStringLiteral(HOLD_LOCK), {f.folder.path(held)});
    QVERIFY(holder.waitForReadyRead(5000));
    QCOMPARE(holder.readAll().trimmed(), QByteArray("locked"));

    f.t.shared.db_password = password;
    QVERIFY_THROWS_EXCEPTION(std::exception, decrypt_and_open_database(f.t.shared));
    QVERIFY(!f.t.shared.db_connection.is_open());
    QCOMPARE(file_bytes(plain), plain_before);
    QCOMPARE(file_bytes(plain + "-journal"), QByteArray("the other process's journal"));
    // Closing the helper's input lets it end; it must finish within five seconds.
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(5000));
}

// Names with a tmp- suffix of six characters after an own file name, plus the plain working files,
// count as leftovers; "notes" is not an own name, "toolong1" has eight characters after tmp-, and
// "velkari.tkx" is no temporary.
void Login::leftovers_of_killed_writes_go_at_start() {
    DataFolder folder;
    const QStringList leftovers = {"velkari.tk_sal.tmp-a1B2c3",
                                   "velkari.tk.tmp-Zz9yY8",
                                   "kayttajatiedot_sal.tmp-q1w2e3",
                                   "r_tieto.tmp-000000",
                                   "velkari.tk.decrypted",
                                   "kayttajatiedot",
                                   "r_tieto",
                                   "tulostus",
                                   "salasana_vaihdettu.tmp-x1y2z3"};
    // Not ours, or not a temporary: they stay.
    const QStringList kept = {"notes.tmp-abcdef", "velkari.tk_sal.tmp-toolong1", "velkari.tkx"};
    for (const QString& name : leftovers + kept) {
        QFile file(folder.path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("left behind");
    }
    const QStringList before = listing(folder.dir.path());
    // The folder is passed with a trailing separator; the removed names come back in no order the
    // test relies on, so both lists are sorted before comparing.
    QStringList removed = remove_leftovers(folder.dir.path() + QLatin1Char('/'));
    removed.sort();
    QStringList expected = leftovers;
    expected.sort();
    QCOMPARE(removed, expected);
    QStringList after = before;
    for (const QString& name : leftovers)
        after.removeAll(name);
    QCOMPARE(listing(folder.dir.path()), after);
}

void Login::key_derivation_failure_is_not_a_wrong_password_data() {
    QTest::addColumn<bool>("leftover");
    QTest::newRow("sealed file only") << false;
    QTest::newRow("with a plain database left by a crash") << true;
}

// A failing key derivation with the right password must end the program with code 1 after one
// message mentioning memory, start no countdown and change no file.
void Login::key_derivation_failure_is_not_a_wrong_password() {
    QFETCH(bool, leftover);
    LoginFolder f;
    if (leftover) {
        make_leftover(f.path("velkari.tk"));
        set_mtime(f.path("velkari.tk"), mtime_of(f.path("velkari.tk_sal")) / 1000000000 + 60);
    }
    const QStringList before = listing(f.folder.dir.path());
    const QByteArray sealed = file_bytes(f.path("velkari.tk_sal"));
    const QByteArray plain = file_bytes(f.path("velkari.tk"));
    // The machine cannot give the derivation its memory; the password is the right one.
    f.t.seams->key_derivation_fails = true;
    f.t.seams->answer(Answer::Ok);
    salasana d(f.t.shared);
    d.show();
    d.Text1->setText(password);
    d.cmd_ok->click();

    // At least one derivation was attempted, so the failure came from it and not from an earlier
    // step.
    QVERIFY(f.t.seams->key_derivations > 0);
    QCOMPARE(f.t.seams->shown.size(), size_t(1));
    QCOMPARE(f.t.seams->shown[0].title, QStringLiteral("Orlemund Tavrelon"));
    QVERIFY2(f.t.seams->shown[0].text.contains(QStringLiteral("memory")),
             qPrintable(f.t.seams->shown[0].text));
    QVERIFY(d.Label1->text() != QStringLiteral("Wrong password, software will be ended!"));
    QCOMPARE(f.t.seams->active_tickers(), 0); // no countdown
    QVERIFY(f.t.seams->ended);
    QCOMPARE(f.t.seams->end_code, 1);
    QVERIFY(!f.t.shared.db_connection.is_open());
    QCOMPARE(listing(f.folder.dir.path()), before);
    QCOMPARE(file_bytes(f.path("velkari.tk_sal")), sealed);
    QCOMPARE(file_bytes(f.path("velkari.tk")), plain);
    QApplication::restoreOverrideCursor();

    // A wrong password still takes its own path.
    LoginFolder g;
    // A fresh folder and seams, so the failing derivation set on f does not carry over to the
    // wrong-password check.
    salasana wrong(g.t.shared);
    wrong.show();
    wrong.Text1->setText(QStringLiteral("Wrongone"));
    wrong.cmd_ok->click();
    QCOMPARE(wrong.Label1->text(), QStringLiteral("Wrong password, software will be ended!"));
    QVERIFY(g.t.seams->shown.empty());
    QApplication::restoreOverrideCursor();
}

QTEST_MAIN(Login)
#include "test_login.moc"
