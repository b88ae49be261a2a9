// Sealed copies: the ones kept at every end and their rotation, a copy saved during a run, the
// way back to a kept copy, and the login's way out of a damaged database file.
#include "shell/backups.h"
#include "shell/copies.h"
#include "shell/salasana.h"
#include "tests/shell/shell_fixtures.h"
#include "tests/support/data_folder.h"
#include "tests/support/modal.h"

#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>

using namespace tav;
using namespace tav::test;

namespace {

// The password every CopiesFolder database is sealed under, and the key of each Run that is not
// given another.
const QString password = QStringLiteral("Secret");

// Targets of a sealed file, decrypted with that password into a scratch file.
QStringList sealed_targets(const QString& sealed, const QString& key) {
    // The scratch folder, and the plain file in it, are removed when the function returns; a file
    // that does not decrypt or open gives an empty list.
    QTemporaryDir scratch;
    CryptoLight crypto(KdfCost::minimal());
    crypto.set_key(key);
    crypto.decrypt_file(sealed, scratch.filePath(QStringLiteral("plain")));
    return target_names(scratch.filePath(QStringLiteral("plain")));
}

// A run of the program on a folder: its database decrypted and open, ended by the shutdown's
// encryption.
struct Run {
    // Built from the folder path; the constructor sets the password before decrypting, because
    // decrypt_and_open_database reads db_password.
    TestShared t;
    explicit Run(const QString& folder, const QString& key) : t(folder) {
        t.shared.db_password = key;
        decrypt_and_open_database(t.shared);
    }
    void add(const QString& target) {
        const QByteArray sql =
            "insert into tavoite (kategoria, nimi) values (1, '" + target.toUtf8() + "')";
        // Written through the connection that is open, as the running program would.
        t.shared.db_connection.exec(sql.constData());
    }
    void end() {
        // The connection is closed before encrypting so the plain file is whole on disk when it is
        // sealed.
        t.shared.db_connection.close();
        encrypt_database_file(t.shared);
    }
};

// A folder whose sealed database holds one target "first", sealed at a known time.
struct CopiesFolder {
    // Declared before t, so it is constructed first and t can take its path.
    DataFolder folder;
    TestShared t{folder.dir.path()};
    // run_adding stamps the seal with this value and then adds 3600, so every replaced seal has
    // its own time and kept-copy name.
    qint64 clock = 1767000000; // seconds; each end moves it on
    CopiesFolder() { seal_database(t.shared, password, QStringLiteral("first")); }
    QString path(const QString& f) const { return folder.path(f); }
    QString dir() const { return t.shared.program_dir; }
    // One run that adds a target and ends normally; the seal it replaces dates from `clock`.
    void run_adding(const QString& target, const QString& key = password,
                    const QString& new_key = QString()) {
        // The end names the kept copy after the time of the seal it replaces, which is why the
        // seal's mtime is set before the run.
        set_mtime(path(QStringLiteral("velkari.tk_sal")), clock);
        clock += 3600;
        Run run(dir(), key);
        run.add(target);
        // Changing the password after the database is open makes the end seal under new_key, while
        // the copy it keeps stays under the old key.
        if (!new_key.isEmpty()) run.t.shared.db_password = new_key; // a password change
        run.end();
    }
};

// A database large enough for several 64 KiB chunks.
void add_long_target(const QString& db_path) {
    Connection c;
    c.open_file(db_path);
    // 200,000 bytes is just over three 64 KiB chunks (65,536 bytes each), so the sealed file runs
    // to at least four chunks.
    const QByteArray text(200 * 1000, 'x');
    c.exec(("insert into tavoite (kategoria, nimi, teksti) values (1, 'long', '" + text + "')")
               .constData());
}

// header + key_check is 80 bytes; adding sealed_chunk gives 65,633, the first byte after the first
// sealed chunk, which the damage tests aim just past.
constexpr int header = 6 + 1 + 8 + 8 + 16 + 24;
constexpr int key_check = 17;
constexpr int sealed_chunk = 64 * 1024 + 17;

} // namespace

class Copies : public QObject {
    Q_OBJECT
private slots:
    // Twelve runs against a limit of ten, so the two oldest replaced seals must be removed.
    void every_end_keeps_the_replaced_seal_and_the_newest_ten();
    void a_kept_copy_opens_with_the_password_it_was_sealed_with();
    void a_failed_end_keeps_its_copy_and_removes_none();
    void save_a_copy_during_a_run();
    void save_a_copy_reports_failures_and_writes_nothing();
    void restore_keeps_the_current_data_first();
    void restore_asks_for_the_password_a_copy_was_sealed_with();
    void restore_of_a_copy_that_does_not_open_changes_nothing_data();
    void restore_of_a_copy_that_does_not_open_changes_nothing();
    void damaged_database_at_login_offers_the_newest_copy_data();
    void damaged_database_at_login_offers_the_newest_copy();
    void damaged_database_refused_or_without_copy_changes_nothing();
    void wrong_password_beside_copies_changes_nothing_data();
    void wrong_password_beside_copies_changes_nothing();
};

void Copies::every_end_keeps_the_replaced_seal_and_the_newest_ten() {
    CopiesFolder f;
    QStringList seal_times; // names the replaced seals should be kept under
    for (int i = 1; i <= 12; ++i) {
        // Taken before run_adding, which moves the clock, so entry i-1 names the seal that run i
        // replaces.
        seal_times << kept_copy_name(QDateTime::fromSecsSinceEpoch(f.clock));
        f.run_adding(QStringLiteral("run %1").arg(i));
        // After each normal end only the sealed file is left, never the plain database.
        QVERIFY(!QFile::exists(f.path(QStringLiteral("velkari.tk"))));
    }
    const QList<KeptCopy> copies = list_kept_copies(f.dir());
    QCOMPARE(copies.size(), 10);
    // Newest first: the seals replaced by runs 12 down to 3; the two oldest are gone.
    QStringList names;
    for (const KeptCopy& c : copies)
        names << QFileInfo(c.path).fileName();
    QStringList expected;
    // Entries 11 down to 2 are the seals replaced by runs 12 down to 3; entries 0 and 1 (runs 1
    // and 2) are the pruned ones.
    for (int i = 11; i >= 2; --i)
        expected << seal_times[i];
    QCOMPARE(names, expected);
    // The newest copy is the seal run 12 replaced: the data up to run 11.
    QStringList up_to_11 = {QStringLiteral("first")};
    for (int i = 1; i <= 11; ++i)
        up_to_11 << QStringLiteral("run %1").arg(i);
    QCOMPARE(sealed_targets(copies.first().path, password), up_to_11);
    // 13 targets: "first" plus one per run.
    QCOMPARE(sealed_targets(f.path(QStringLiteral("velkari.tk_sal")), password).size(), 13);
    QCOMPARE(copies.first().size, QFileInfo(copies.first().path).size());
    // The backups folder is the user's alone.
    QCOMPARE(QFileInfo(backups_dir(f.dir())).permissions() & 0x0077, QFileDevice::Permissions());
}

void Copies::a_kept_copy_opens_with_the_password_it_was_sealed_with() {
    CopiesFolder f;
    // This run ends under "Newer", so the seal it replaces is kept under the old password and the
    // new seal is under "Newer".
    f.run_adding(QStringLiteral("under the old password"), password, QStringLiteral("Newer"));
    f.run_adding(QStringLiteral("under the new password"), QStringLiteral("Newer"));
    const QList<KeptCopy> copies = list_kept_copies(f.dir());
    // copies[0] is the newest; copies[1] is the seal the first run replaced.
    QCOMPARE(copies.size(), 2);
    CryptoLight& crypto = f.t.shared.host().CryptoLight1;
    // The older copy predates the change, the newer one was sealed by the end that made it.
    QCOMPARE(check_sealed_file(crypto, copies[1].path, password), SealState::Opens);
    QCOMPARE(check_sealed_file(crypto, copies[1].path, QStringLiteral("Newer")),
             SealState::WrongKey);
    QCOMPARE(check_sealed_file(crypto, copies[0].path, QStringLiteral("Newer")), SealState::Opens);
    QCOMPARE(check_sealed_file(crypto, copies[0].path, password), SealState::WrongKey);
    // The newest copy is the seal written by the first run's end, so it holds that run's target
    // under "Newer".
    QCOMPARE(sealed_targets(copies[0].path, QStringLiteral("Newer")),
             (QStringList{"first", "under the old password"}));
}

void Copies::a_failed_end_keeps_its_copy_and_removes_none() {
    CopiesFolder f;
    // Ten runs fill the kept copies to the limit, so any end that pruned would remove one here.
    for (int i = 1; i <= 10; ++i)
        f.run_adding(QStringLiteral("run %1").arg(i));
    const QMap<QString, QByteArray> before = folder_snapshot(backups_dir(f.dir()));
    set_mtime(f.path(QStringLiteral("velkari.tk_sal")), f.clock);
    Run run(f.dir(), password);
    run.t.shared.db_connection.close();
    // The plain file cannot be read: the encryption fails after the copy was made.
    QVERIFY(
        QFile::rename(f.path(QStringLiteral("velkari.tk")), f.path(QStringLiteral("elsewhere"))));
    // A folder named velkari.tk stands where the plain file was, so reading it for encryption
    // fails.
    QVERIFY(QDir().mkdir(f.path(QStringLiteral("velkari.tk"))));
    QVERIFY_THROWS_EXCEPTION(std::exception, encrypt_database_file(run.t.shared));
    // Eleven copies now: the new one is there, and no old one went before a new seal was in
    // place.
    const QMap<QString, QByteArray> after = folder_snapshot(backups_dir(f.dir()));
    // Ten old copies plus the one made before the failure; none was pruned.
    QCOMPARE(after.size(), 11);
    for (auto it = before.begin(); it != before.end(); ++it)
        QCOMPARE(after.value(it.key()), it.value());
    // The seal is still the previous one with 11 targets ("first" and ten runs); the failed end
    // did not replace it.
    QCOMPARE(sealed_targets(f.path(QStringLiteral("velkari.tk_sal")), password).size(), 11);
}

void Copies::save_a_copy_during_a_run() {
    CopiesFolder f;
    QTemporaryDir stick;
    const QString destination = stick.filePath(QStringLiteral("my copy.tk_sal"));
    Run run(f.dir(), password);
    run.add(QStringLiteral("saved in this run"));
    // Answers are used in order: the empty one is the cancelled save, the second is the chosen
    // destination.
    run.t.seams->save_answers = {QString(), destination};

    QVERIFY(!save_a_copy(run.t.shared, nullptr)); // cancelled
    QCOMPARE(listing(stick.path()), QStringList());
    QVERIFY(run.t.seams->shown.empty());

    QVERIFY(save_a_copy(run.t.shared, nullptr));
    // Both calls asked for a destination, and the second asked under the caption and suggested
    // name checked below.
    QCOMPARE(run.t.seams->save_asked.size(), size_t(2));
    QCOMPARE(run.t.seams->save_asked[1].caption, QStringLiteral("Save a copy"));
    QVERIFY(run.t.seams->save_asked[1].default_path.endsWith(
        QStringLiteral("velkari-2026-12-12.tk_sal")));
    QCOMPARE(run.t.seams->shown.size(), size_t(1));
    QCOMPARE(run.t.seams->shown[0].title, QStringLiteral("Orlemund Tavrelon"));
    // Nothing was closed, and the copy holds what was saved so far, under the password.
    QVERIFY(run.t.shared.db_connection.is_open());
    run.add(QStringLiteral("after the copy"));
    QCOMPARE(listing(stick.path()), QStringList{"my copy.tk_sal"});
    // The copy is the user's alone: no group or other permission bits.
    QCOMPARE(QFileInfo(destination).permissions() & 0x0077, QFileDevice::Permissions());
    QCOMPARE(sealed_targets(destination, password), (QStringList{"first", "saved in this run"}));
    CryptoLight& crypto = run.t.shared.host().CryptoLight1;
    QCOMPARE(check_sealed_file(crypto, destination, QStringLiteral("Other")), SealState::WrongKey);

    // A copy put as velkari.tk_sal in a folder of its own opens there with that password.
    DataFolder elsewhere;
    // The fresh folder's plain database is removed so the login has to decrypt the copied seal.
    QVERIFY(QFile::remove(elsewhere.path(QStringLiteral("velkari.tk"))));
    QVERIFY(QFile::copy(destination, elsewhere.path(QStringLiteral("velkari.tk_sal"))));
    QCOMPARE(targets_after_login(elsewhere.dir.path(), password),
             (QStringList{"first", "saved in this run"}));
    run.end();
}

void Copies::save_a_copy_reports_failures_and_writes_nothing() {
    CopiesFolder f;
    QTemporaryDir stick;
    Run run(f.dir(), password);
    // The folder "gone" is never created, so writing there fails.
    const QString missing_folder = stick.filePath(QStringLiteral("gone/copy.tk_sal"));
    const QString existing = stick.filePath(QStringLiteral("old.tk_sal"));
    QFile old(existing);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an older copy");
    old.close();
    // The copy cannot be written where the folder is gone, nor over a folder.
    QVERIFY(QDir().mkdir(stick.filePath(QStringLiteral("a folder"))));
    // One answer per loop pass: first the missing folder, then the existing folder as the file
    // name.
    run.t.seams->save_answers = {missing_folder, stick.filePath(QStringLiteral("a folder"))};
    for (int i = 0; i < 2; ++i) {
        QVERIFY(!save_a_copy(run.t.shared, nullptr));
        QCOMPARE(run.t.seams->shown.size(), size_t(i + 1));
        QCOMPARE(run.t.seams->shown.back().title, QStringLiteral("Orlemund Tavrelon"));
        QVERIFY(run.t.seams->shown.back().text.startsWith(
            QStringLiteral("The copy could not be saved.")));
    }
    // Only what was there before: no partial or temporary file is left by either failure.
    QCOMPARE(listing(stick.path()), (QStringList{"a folder", "old.tk_sal"}));
    // The unrelated older copy keeps its bytes.
    QCOMPARE(file_bytes(existing), QByteArray("an older copy"));
    QVERIFY(run.t.shared.db_connection.is_open());
    run.end();
}

void Copies::restore_keeps_the_current_data_first() {
    CopiesFolder f;
    // Its end keeps the seal holding "first" as the only kept copy and seals "first" and "second".
    f.run_adding(QStringLiteral("second")); // keeps the seal holding "first"
    Run run(f.dir(), password);
    run.add(QStringLiteral("typed today"));
    // Taken before the restore, which adds a newer kept copy in front of it.
    const QString older = list_kept_copies(f.dir()).first().path;

    on_next_modal([](QWidget* w) {
        auto* list = w->findChild<QTreeWidget*>("List1");
        QCOMPARE(w->windowTitle(), QStringLiteral("Orlemund Tavrelon"));
        // Only the one kept copy is offered; its column 1 shows text.
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(1).isEmpty(), false);
        list->setCurrentItem(list->topLevelItem(0));
        click(w, "cmd_ok");
    });
    QVERIFY(restore_an_earlier_copy(run.t.shared, nullptr));
    QCOMPARE(modal_failures(), 0);
    // The user is told which copy came back and where the data as it was went.
    QCOMPARE(run.t.seams->shown.size(), size_t(1));
    QCOMPARE(run.t.seams->shown[0].title, QStringLiteral("Orlemund Tavrelon"));
    QVERIFY2(run.t.seams->shown[0].text.contains(QStringLiteral("is restored")) &&
                 run.t.seams->shown[0].text.contains(QLocale::system().toString(
                     QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0)), QLocale::ShortFormat)),
             qPrintable(run.t.seams->shown[0].text));

    // The open database now holds the copy, and the data as it was is a copy of its own.
    QVERIFY(run.t.shared.db_connection.is_open());
    const QList<KeptCopy> copies = list_kept_copies(f.dir());
    // Two kept copies: the data as it was (with "typed today") in front, the restored older copy
    // still kept behind it.
    QCOMPARE(copies.size(), 2);
    QCOMPARE(QFileInfo(copies[0].path).fileName(),
             kept_copy_name(QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0))));
    QCOMPARE(sealed_targets(copies[0].path, password),
             (QStringList{"first", "second", "typed today"}));
    QCOMPARE(copies[1].path, older);
    run.end();
    // The restored data is what the end seals, so the next login finds only "first".
    QCOMPARE(targets_after_login(f.folder.dir.path(), password), QStringList{"first"});
}

void Copies::restore_asks_for_the_password_a_copy_was_sealed_with() {
    CopiesFolder f;
    // The run ends under "Changed", so the only kept copy stays sealed under the old password.
    f.run_adding(QStringLiteral("second"), password, QStringLiteral("Changed"));
    Run run(f.dir(), QStringLiteral("Changed"));
    // Two dialogs in turn: the copy list, then the password prompt, which comes because the chosen
    // copy does not open under "Changed".
    on_next_modal([](QWidget* w) { click(w, "cmd_ok"); });
    on_next_modal([](QWidget* w) {
        QCOMPARE(w->objectName(), QStringLiteral("copy_password"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Orlemund Tavrelon"));
        w->findChild<QLineEdit*>("Text1")->setText(password);
        click(w, "cmd_ok");
    });
    QVERIFY(restore_an_earlier_copy(run.t.shared, nullptr));
    QCOMPARE(modal_failures(), 0);
    // The data as it was is kept under the password in force; the next end seals under it too.
    const QList<KeptCopy> copies = list_kept_copies(f.dir());
    // The newest kept copy holds the data as it was, sealed under the password in force, not the
    // copy's own.
    QCOMPARE(sealed_targets(copies[0].path, QStringLiteral("Changed")),
             (QStringList{"first", "second"}));
    run.end();
    QCOMPARE(targets_after_login(f.folder.dir.path(), QStringLiteral("Changed")),
             QStringList{"first"});
}

void Copies::restore_of_a_copy_that_does_not_open_changes_nothing_data() {
    QTest::addColumn<QString>("copy"); // what is wrong with the chosen copy
    // The "password" row seals under "Forgotten" and the prompt gets "Guess", so the copy never
    // opens.
    QTest::newRow("sealed under another password, not known") << "password";
    QTest::newRow("damaged") << "damaged";
    QTest::newRow("not a database") << "foreign";
}

void Copies::restore_of_a_copy_that_does_not_open_changes_nothing() {
    QFETCH(QString, copy);
    CopiesFolder f;
    Run run(f.dir(), password);
    run.add(QStringLiteral("now"));
    // mkdir succeeds only because no end has run in this folder yet, so the hand-made copy is the
    // only one listed.
    QVERIFY(QDir().mkdir(backups_dir(f.dir())));
    const QString kept =
        backups_dir(f.dir()) + QStringLiteral("velkari.tk_sal.2026-01-01T08-00-00");
    CryptoLight crypto(KdfCost::minimal());
    QTemporaryDir scratch;
    const QString plain = scratch.filePath(QStringLiteral("p"));
    // "foreign" seals plain text; the other two rows seal a real database long enough for several
    // chunks.
    if (copy == "foreign") {
        QFile text(plain);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a database at all");
    } else {
        create_database(plain);
        add_long_target(plain);
    }
    crypto.set_key(copy == "password" ? QStringLiteral("Forgotten") : password);
    crypto.encrypt_file(plain, kept);
    if (copy == "damaged") {
        QFile file(kept);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Cuts the file to 65,733 bytes, 100 bytes into the second sealed chunk.
        file.resize(header + key_check + sealed_chunk + 100);
    }
    run.t.shared.db_connection.close(); // so the database file is whole on disk to compare
    // Reopened right after the snapshot, so the restore runs with the database open as in a normal
    // run.
    const QMap<QString, QByteArray> before = folder_snapshot(f.dir());
    run.t.shared.db_connection.open_file(f.path(QStringLiteral("velkari.tk")));

    on_next_modal([](QWidget* w) { click(w, "cmd_ok"); });
    if (copy == "password")
        on_next_modal([](QWidget* w) {
            w->findChild<QLineEdit*>("Text1")->setText(QStringLiteral("Guess"));
            click(w, "cmd_ok");
        });
    // Every row must fail, with one message saying nothing changed.
    QVERIFY(!restore_an_earlier_copy(run.t.shared, nullptr));
    QCOMPARE(modal_failures(), 0);
    QCOMPARE(run.t.seams->shown.size(), size_t(1));
    QCOMPARE(run.t.seams->shown[0].title, QStringLiteral("Orlemund Tavrelon"));
    QVERIFY(run.t.seams->shown[0].text.contains(QStringLiteral("Nothing was changed.")));
    run.t.shared.db_connection.close();
    // Keys first, so a file added or removed shows up as such before the full byte comparison.
    QCOMPARE(folder_snapshot(f.dir()).keys(), before.keys());
    QCOMPARE(folder_snapshot(f.dir()), before);
    // The plain database still has the run's own data, including "now".
    QCOMPARE(target_names(f.path(QStringLiteral("velkari.tk"))), (QStringList{"first", "now"}));
}

void Copies::damaged_database_at_login_offers_the_newest_copy_data() {
    QTest::addColumn<QString>("damage");
    QTest::newRow("a chunk after the first one damaged") << "flip";
    QTest::newRow("cut short after the first chunk") << "cut";
    QTest::newRow("cut short inside its only chunk") << "cut-small";
}

void Copies::damaged_database_at_login_offers_the_newest_copy() {
    QFETCH(QString, damage);
    CopiesFolder f;
    // Two hours before the clock, so the copy kept by the grow run sorts older than those kept by
    // the two run_adding calls.
    set_mtime(f.path(QStringLiteral("velkari.tk_sal")), f.clock - 7200);
    // "cut-small" skips the long target, so the database stays within one chunk.
    if (damage != "cut-small") {
        Run grow(f.dir(), password);
        grow.t.shared.db_connection.close();
        // The long target goes into the plain file while the connection is closed; grow.end() then
        // seals it.
        add_long_target(f.path(QStringLiteral("velkari.tk")));
        grow.end();
    }
    f.run_adding(QStringLiteral("kept"));
    // This end keeps the seal holding "kept", the newest copy that opens with the password.
    f.run_adding(QStringLiteral("lost to the damage"));
    // The newest copy is sealed under another password: the login skips it.
    const QString foreign =
        backups_dir(f.dir()) + QStringLiteral("velkari.tk_sal.2030-01-01T00-00-00");
    {
        CryptoLight crypto(KdfCost::minimal());
        crypto.set_key(QStringLiteral("Other"));
        crypto.encrypt_file(f.path(QStringLiteral("velkari.tk_sal")), foreign);
    }
    // Index 1 because the foreign copy is at index 0.
    const QString newest_opening = list_kept_copies(f.dir())[1].path;
    const QByteArray expected_targets_copy = file_bytes(newest_opening);

    const QString seal = f.path(QStringLiteral("velkari.tk_sal"));
    QByteArray sealed = file_bytes(seal);
    if (damage == "flip")
        sealed[header + key_check + sealed_chunk + 100] ^= 0x10;
    else if (damage == "cut")
        sealed.truncate(header + key_check + sealed_chunk + 50);
    else
        sealed.chop(30);
    {
        QFile file(seal);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(sealed);
    }
    // Damaged and not WrongKey: the password is still recognised, and that is what sends the login
    // down the damaged path.
    QCOMPARE(check_sealed_file(f.t.shared.host().CryptoLight1, seal, password), SealState::Damaged);

    TestShared login_run(f.folder.dir.path());
    login_run.shared.user_name = QStringLiteral("Login User");
    // The one question, the offer of the newest copy, is answered Yes.
    login_run.seams->answer(Answer::Yes);
    salasana d(login_run.shared);
    d.show();
    d.Text1->setText(password);
    d.cmd_ok->click();

    // The login goes on with the copy instead of ending the program.
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(!login_run.seams->ended);
    QCOMPARE(login_run.seams->shown.size(), size_t(1));
    QCOMPARE(login_run.seams->shown[0].title, QStringLiteral("Orlemund Tavrelon"));
    QCOMPARE(login_run.seams->shown[0].buttons, Buttons::YesNo);
    QVERIFY(login_run.seams->shown[0].text.contains(QStringLiteral("is damaged")));
    QVERIFY(!login_run.seams->shown[0].text.contains(QStringLiteral("Wrong password")));
    QVERIFY(login_run.shared.db_connection.is_open());
    login_run.shared.db_connection.close();
    QStringList expected = {"first"};
    if (damage != "cut-small") expected << "long";
    expected << "kept";
    // "lost to the damage" is gone; everything up to "kept" comes back from the copy.
    QCOMPARE(target_names(f.path(QStringLiteral("velkari.tk"))), expected);
    // The damaged file is set aside whole; the copy it came from stays a kept copy.
    QCOMPARE(file_bytes(f.path(QStringLiteral("velkari.tk_sal.damaged-2026-12-12T10-00-00"))),
             sealed);
    // The seal now has the copy's bytes, while the copy file itself stays in place.
    QCOMPARE(file_bytes(seal), expected_targets_copy);
    QCOMPARE(file_bytes(newest_opening), expected_targets_copy);
    // Pops an override cursor so it does not carry over into later tests.
    QApplication::restoreOverrideCursor();
}

void Copies::damaged_database_refused_or_without_copy_changes_nothing() {
    // Both cases run in one slot, each with a folder of its own.
    for (const bool has_copy : {true, false}) {
        CopiesFolder f;
        if (has_copy) f.run_adding(QStringLiteral("kept"));
        const QString seal = f.path(QStringLiteral("velkari.tk_sal"));
        QFile file(seal);
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.resize(file.size() - 30);
        file.close();
        const QMap<QString, QByteArray> before = folder_snapshot(f.dir());

        TestShared login_run(f.folder.dir.path());
        // With a copy the offer is refused with No; without one the message only has OK.
        login_run.seams->answer(has_copy ? Answer::No : Answer::Ok);
        salasana d(login_run.shared);
        d.show();
        d.Text1->setText(password);
        d.cmd_ok->click();
        // Either way the login is refused and the program ends.
        QVERIFY(d.result() != QDialog::Accepted);
        QVERIFY(login_run.seams->ended);
        QCOMPARE(login_run.seams->shown.size(), size_t(1));
        QVERIFY(login_run.seams->shown[0].text.contains(QStringLiteral("is damaged")));
        QCOMPARE(login_run.seams->shown[0].buttons, has_copy ? Buttons::YesNo : Buttons::Ok);
        QVERIFY(login_run.seams->unexpected.isEmpty());
        // Byte for byte as before: the damaged seal is neither set aside nor replaced.
        QCOMPARE(folder_snapshot(f.dir()), before);
    }
}

void Copies::wrong_password_beside_copies_changes_nothing_data() {
    QTest::addColumn<bool>("damaged");
    QTest::newRow("intact database") << false;
    QTest::newRow("damaged database") << true;
}

void Copies::wrong_password_beside_copies_changes_nothing() {
    QFETCH(bool, damaged);
    CopiesFolder f;
    f.run_adding(QStringLiteral("kept"));
    // A copy that the typed word does open: still no reason to leave the wrong-password path.
    QDir().mkpath(backups_dir(f.dir()));
    {
        CryptoLight crypto(KdfCost::minimal());
        crypto.set_key(QStringLiteral("Wrong"));
        // Sealed under the very word the user will type, and named older than the copy kept by the
        // run.
        crypto.encrypt_file(f.path(QStringLiteral("velkari.tk_sal")),
                            backups_dir(f.dir()) +
                                QStringLiteral("velkari.tk_sal.2020-01-01T00-00-00"));
    }
    if (damaged) {
        QFile file(f.path(QStringLiteral("velkari.tk_sal")));
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.resize(file.size() - 30);
    }
    const QMap<QString, QByteArray> before = folder_snapshot(f.dir());

    TestShared login_run(f.folder.dir.path());
    salasana d(login_run.shared);
    d.show();
    d.Text1->setText(QStringLiteral("Wrong"));
    d.cmd_ok->click();
    // The wrong password is shown in the dialog's label, not in a message box, and the timer ends
    // the program later.
    QCOMPARE(d.Label1->text(), QStringLiteral("Wrong password, software will be ended!"));
    QVERIFY(d.Timer1->is_active());
    QVERIFY(login_run.seams->shown.empty());
    // Eight steps of the seams let Timer1 run until the program ends.
    for (int tick = 0; tick < 8; ++tick)
        login_run.seams->step();
    QVERIFY(login_run.seams->ended);
    // Neither the kept copy that opens with the typed word nor the damage leads to any change in
    // the folder.
    QCOMPARE(folder_snapshot(f.dir()), before);
    QApplication::restoreOverrideCursor();
}

QTEST_MAIN(Copies)
#include "test_copies.moc"
