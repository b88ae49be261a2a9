// Password change: the dialog's refusals, several changes in one run, and the new password keying
// the database from the next regular shutdown on.
#include "shell/database_file.h"
#include "shell/mdiform1.h"
#include "shell/sala_vaihto.h"
#include "shell/salasana.h"
#include "tests/shell/shell_fixtures.h"
#include "tests/support/data_folder.h"
#include "tests/support/modal.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav;
using namespace tav::test;

namespace {

const QString old_password = QStringLiteral("Secret");
const QString refused = QStringLiteral("Passwords are not equal!");

// Runs the program in the folder, as its current directory.
struct InFolder {
    // Member initializers run before the constructor body, so old holds the directory from before
    // the change, and the destructor puts it back even when a check fails and returns early.
    QString old = QDir::currentPath();
    explicit InFolder(const QString& folder) { QDir::setCurrent(folder); }
    ~InFolder() { QDir::setCurrent(old); }
};

// A folder after first use: the profile prepared, the database sealed with the old password and
// holding one target.
struct PreparedFolder {
    // Owns the temporary data folder; the prepared files live exactly as long as the
    // PreparedFolder.
    DataFolder folder;
    // The TestShared used to write the profile and seal the database goes out of scope at the end
    // of this constructor, so nothing from the setup is still open when a test starts its own run.
    PreparedFolder() {
        TestShared t(folder.dir.path());
        write_profile(t.shared, QStringLiteral("Prepared User"), 1);
        seal_database(t.shared, old_password, QStringLiteral("kept"));
    }
    // Turns a Latin-1 file name into its full path in the folder, e.g. path("velkari.tk").
    QString path(const char* f) const { return folder.path(QString::fromLatin1(f)); }
};

// Answers the next password change dialog: types both entries, then "ok", "cancel", or
// "refused" (Ok, which the dialog refuses, then Cancel).
void answer_change(const QString& first, const QString& again, const QString& how = "ok") {
    // The callback runs later, when the dialog is opened modally, after answer_change has
    // returned; the strings are captured by value because references to the arguments would dangle
    // by then.
    on_next_modal([=](QWidget* w) {
        auto* d = qobject_cast<Sala_vaihto*>(w);
        QVERIFY(d);
        // The dialog must be opened with the main window as its parent, found by object name
        // "MDIForm1".
        QVERIFY(d->parentWidget() && d->parentWidget()->objectName() == "MDIForm1");
        // keyClicks types key by key, so the boxes' key filtering applies, unlike the setText
        // calls in entries.
        QTest::keyClicks(d->Text1, first);
        QTest::keyClicks(d->Text2, again);
        // Ok is clicked for both "ok" and "refused"; with "cancel" the typed pair is never
        // submitted.
        if (how != "cancel") d->cmd_ok->click();
        // Once read, the typed password is nowhere but in the key.
        if (how == "ok") QVERIFY(d->Text1->text().isEmpty() && d->Text2->text().isEmpty());
        // A refused pair leaves the dialog open with both boxes emptied, ready for a new try.
        if (how == "refused") {
            QVERIFY(d->isVisible());
            QVERIFY(d->Text1->text().isEmpty() && d->Text2->text().isEmpty());
        }
        // Cancel closes the dialog after "cancel" and after "refused", so every way ends the modal
        // loop and the caller's trigger returns.
        if (how != "ok") d->cmd_peruuta->click();
    });
}

} // namespace

// Each private slot is a test; a slot ending in _data supplies the rows for the slot of the same
// name without that suffix.
class PasswordChange : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void dialog_shows_its_controls();
    void only_letters_reach_the_boxes_and_enter_submits_nothing();
    void entries_data();
    void entries();
    void changes_in_one_run_data();
    void changes_in_one_run();
    void new_password_opens_after_shutdown_data();
    void new_password_opens_after_shutdown();

private:
    // Used as XDG_RUNTIME_DIR for the whole run, so whatever the program keeps under that variable
    // lands in a directory removed with the test object.
    QTemporaryDir runtime_;
};

void PasswordChange::initTestCase() {
    // Set in initTestCase, which runs before any test slot, so every test sees it.
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
}

void PasswordChange::dialog_shows_its_controls() {
    DataFolder folder;
    TestShared t(folder.dir.path());
    t.shared.program_title = QStringLiteral("Orlemund Tavrelon");
    // The window title is read from shared.program_title, which is set just before construction.
    Sala_vaihto d(t.shared);
    QCOMPARE(d.windowTitle(), QStringLiteral("Orlemund Tavrelon"));
    const QList<QPair<const char*, QString>> labels = {
        {"Label3", "Password changing:"},
        {"Label1", "Enter new password"},
        {"Label2", "Enter new password again"},
        {"Label4", "Password must be formed from English language of the alphabet and to be at "
                   "least four marks long. Software does not notice other marks/letters."}};
    for (const auto& [name, text] : labels)
        QCOMPARE(d.findChild<QLabel*>(name)->text(), text);
    auto* ok = d.findChild<QPushButton*>("cmd_ok");
    auto* cancel = d.findChild<QPushButton*>("cmd_peruuta");
    QCOMPARE(ok->text(), QStringLiteral("Ok"));
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    // Neither button is default or auto-default, so Return in a box cannot click Ok; the next test
    // depends on this.
    QVERIFY(!ok->isDefault() && !ok->autoDefault());
    QVERIFY(!cancel->isDefault() && !cancel->autoDefault());
    // Both boxes mask their input: three letters set show as three asterisks.
    for (const char* box : {"Text1", "Text2"}) {
        auto* t = d.findChild<QLineEdit*>(box);
        t->setText(QStringLiteral("abc"));
        QCOMPARE(t->displayText(), QStringLiteral("***"));
    }
    // The labels are buddies of the boxes, so their mnemonics move focus to the matching box.
    QCOMPARE(d.Label1->buddy(), d.Text1);
    QCOMPARE(d.Label2->buddy(), d.Text2);
}

void PasswordChange::only_letters_reach_the_boxes_and_enter_submits_nothing() {
    DataFolder folder;
    TestShared t(folder.dir.path());
    t.shared.db_password = old_password;
    Sala_vaihto d(t.shared);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // Digits, the space, the dot and the dash are dropped as they are typed: "Ne1w p.a-ss" leaves
    // "Newpass" in the box.
    QTest::keyClicks(d.Text1, QStringLiteral("Ne1w p.a-ss"));
    QTest::keyClicks(d.Text2, QStringLiteral("Newpass"));
    QCOMPARE(d.Text1->text(), QStringLiteral("Newpass"));
    // Both Return and Enter are pressed in each box; the checks below show that none of the four
    // presses submitted or even refused the pair.
    for (QWidget* w : {static_cast<QWidget*>(d.Text1), static_cast<QWidget*>(d.Text2)}) {
        QTest::keyClick(w, Qt::Key_Return);
        QTest::keyClick(w, Qt::Key_Enter);
    }
    QCOMPARE(d.Text2->text(), QStringLiteral("Newpass"));
    QVERIFY(d.isVisible());
    // The key is unchanged and no message box was shown, so nothing reached the Ok handler.
    QCOMPARE(t.shared.db_password, old_password);
    QVERIFY(t.seams->shown.empty());
}

// A pair is accepted only when both entries match with case and have at least four letters: "abcd"
// passes, "abc" and the empty pair are too short, and "NewPass"/"newpass" differ.
void PasswordChange::entries_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("again");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("four letters") << "abcd"
                                  << "abcd" << true;
    QTest::newRow("letter case kept") << "NewPass"
                                      << "NewPass" << true;
    QTest::newRow("three letters") << "abc"
                                   << "abc" << false;
    QTest::newRow("empty") << ""
                           << "" << false;
    QTest::newRow("case differs") << "NewPass"
                                  << "newpass" << false;
    QTest::newRow("second differs") << "abcde"
                                    << "abcdf" << false;
    QTest::newRow("second empty") << "abcde"
                                  << "" << false;
}

void PasswordChange::entries() {
    QFETCH(QString, first);
    QFETCH(QString, again);
    QFETCH(bool, accepted);
    DataFolder folder;
    TestShared t(folder.dir.path());
    t.shared.program_title = QStringLiteral("Orlemund Tavrelon");
    t.shared.db_password = old_password;
    Sala_vaihto d(t.shared);
    d.show();
    // setText skips the key filter, so these rows test only the checks made when Ok is clicked.
    d.Text1->setText(first);
    d.Text2->setText(again);
    // An Ok answer is set up before the click for a possible refusal box; accepted rows then
    // assert that no box was shown at all.
    t.seams->answer(Answer::Ok);
    d.cmd_ok->click();

    // Neither outcome ends the program.
    QVERIFY(!t.seams->ended);
    if (accepted) {
        QVERIFY(t.seams->shown.empty());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(!d.isVisible());
        QCOMPARE(t.shared.db_password, first);
        return;
    }
    // A refusal shows exactly one box: the refusal text, the program title, only an Ok button and
    // no icon.
    QCOMPARE(t.seams->shown.size(), size_t(1));
    QCOMPARE(t.seams->shown[0].text, refused);
    QCOMPARE(t.seams->shown[0].title, QStringLiteral("Orlemund Tavrelon"));
    QCOMPARE(t.seams->shown[0].buttons, Buttons::Ok);
    QCOMPARE(t.seams->shown[0].icon, Icon::None);
    // A refusal empties both boxes and keeps the dialog open with the old key in place.
    QVERIFY(d.Text1->text().isEmpty());
    QVERIFY(d.Text2->text().isEmpty());
    QVERIFY(d.isVisible());
    QCOMPARE(t.shared.db_password, old_password);

    // The open dialog takes a good pair after a refusal.
    d.Text1->setText(QStringLiteral("Better"));
    // The refused rows end here: the same dialog object accepts "Better" twice and closes.
    d.Text2->setText(QStringLiteral("Better"));
    d.cmd_ok->click();
    QCOMPARE(t.shared.db_password, QStringLiteral("Better"));
    QVERIFY(!d.isVisible());
}

void PasswordChange::changes_in_one_run_data() {
    // Each step: first entry, second entry, and how the dialog ends (answer_change); the key the
    // run ends with.
    QTest::addColumn<QStringList>("steps");
    // Steps are triples; the key is what db_password holds after all of them, e.g. "Firstnew" when
    // a second change is cancelled.
    QTest::addColumn<QString>("key");
    QTest::newRow("two changes, the last wins")
        << QStringList{"Firstnew", "Firstnew", "ok", "Secondnew", "Secondnew", "ok"} << "Secondnew";
    QTest::newRow("change, then Cancel of a second")
        << QStringList{"Firstnew", "Firstnew", "ok", "Secondnew", "Secondnew", "cancel"}
        << "Firstnew";
    // Cancel alone never changes the key, so the run ends on old_password.
    QTest::newRow("Cancel only") << QStringList{"Firstnew", "Firstnew", "cancel"} << old_password;
    QTest::newRow("refused, then changed")
        << QStringList{"Firstnew", "Firstnex", "refused", "Thirdnew", "Thirdnew", "ok"}
        << "Thirdnew";
}

void PasswordChange::changes_in_one_run() {
    QFETCH(QStringList, steps);
    QFETCH(QString, key);
    DataFolder folder;
    TestShared t(folder.dir.path());
    t.shared.db_password = old_password;
    // The file list and database bytes are taken before the main window opens, to show afterwards
    // that a change wrote nothing but the marker.
    const QStringList files = QDir(folder.dir.path()).entryList(QDir::Files);
    const QByteArray database = file_bytes(folder.path("velkari.tk"));
    MDIForm1 w(t.shared);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    int refusals = 0;
    // Walks the steps three at a time; i + 2 < size skips an incomplete trailing triple instead of
    // reading past the list.
    for (qsizetype i = 0; i + 2 < steps.size(); i += 3) {
        // A refused step clicks Ok on a mismatched pair, so one box answer is set up and counted;
        // the texts check after the loop expects exactly that many refusals.
        if (steps[i + 2] == "refused") {
            t.seams->answer(Answer::Ok);
            ++refusals;
        }
        answer_change(steps[i], steps[i + 1], steps[i + 2]);
        // trigger opens the dialog modally; the callback from answer_change runs inside it and
        // must close the dialog for trigger to return.
        w.mnu_salasana->trigger();
        // A failed QVERIFY inside the callback only returns from the lambda, so its failures are
        // counted and checked here.
        QCOMPARE(modal_failures(), 0);
    }
    QCOMPARE(t.shared.db_password, key);
    // QStringList(refusals, refused) holds refusals copies of the text: one for "refused, then
    // changed", none for the other rows.
    QCOMPARE(t.seams->texts(), QStringList(refusals, refused));
    QVERIFY(!t.seams->ended);
    // Nothing on disk changes at the moment of a change but an empty note that one is pending,
    // which tells a later recovery which password opens the data.
    QStringList expected = files;
    // Only "Cancel only" ends on the old key, so it is the one row that expects no marker.
    const bool changed = key != old_password;
    if (changed) {
        expected << QString::fromLatin1(password_change_marker_file);
        // The marker is appended at the end, so the expected list is re-sorted the way the current
        // listing is sorted before the two are compared.
        expected.sort(Qt::CaseInsensitive);
        QCOMPARE(file_bytes(folder.path(password_change_marker_file)), QByteArray());
    }
    QStringList now = QDir(folder.dir.path()).entryList(QDir::Files);
    now.sort(Qt::CaseInsensitive);
    QCOMPARE(now, expected);
    // The database file is byte-for-byte unchanged: the new key does not touch it during the run.
    QCOMPARE(file_bytes(folder.path("velkari.tk")), database);
}

void PasswordChange::new_password_opens_after_shutdown_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("opens");
    // Only the new password with its exact case opens the data at the next start.
    QTest::newRow("new password") << "Changed" << true;
    QTest::newRow("old password") << old_password << false;
    QTest::newRow("new password, other case") << "changed" << false;
}

void PasswordChange::new_password_opens_after_shutdown() {
    QFETCH(QString, typed);
    QFETCH(bool, opens);
    // The folder holds a profile and a database sealed with old_password that contains the target
    // "kept".
    PreparedFolder prepared;
    // Stays in force for both runs below; the first run's TestShared is given a path that does not
    // exist, and it still works on the prepared folder's files.
    InFolder in(prepared.folder.dir.path());
    {
        TestShared t(QStringLiteral("/nowhere"));
        MDIForm1 w(t.shared);
        // The start-up login is answered with the old password, the one the folder is sealed with.
        on_next_modal([](QWidget* d) {
            auto* login = qobject_cast<salasana*>(d);
            QVERIFY(login);
            login->Text1->setText(old_password);
            login->cmd_ok->click();
        });
        QVERIFY(w.Form_Load());
        QCOMPARE(modal_failures(), 0);
        // A target added after login, so the next start can show that data written in this run was
        // sealed under the new key.
        t.shared.db_connection.exec("insert into tavoite (kategoria, nimi) values (1, 'added')");
        answer_change(QStringLiteral("Changed"), QStringLiteral("Changed"));
        w.mnu_salasana->trigger();
        QCOMPARE(modal_failures(), 0);
        t.seams->answer(Answer::Ok); // "Do you want to end Orlemund Tavrelon?"
        // Ending through the menu is the regular shutdown; it must end with code 0 and leave no
        // plain database in the folder.
        w.mnu_lopeta->trigger();
        QVERIFY(t.seams->ended);
        QCOMPARE(t.seams->end_code, 0);
        QVERIFY(!QFile::exists(prepared.path("velkari.tk")));
    }

    // The next start.
    TestShared t(prepared.folder.dir.path());
    t.shared.program_title = QStringLiteral("Orlemund Tavrelon");
    // Snapshot of the sealed file, so a wrong password can be shown to leave it untouched.
    const QByteArray sealed = file_bytes(prepared.path("velkari.tk_sal"));
    salasana login(t.shared);
    login.show();
    login.Text1->setText(typed);
    login.cmd_ok->click();
    if (opens) {
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QVERIFY(t.shared.db_connection.is_open());
        t.shared.db_connection.close();
        // Both targets are read from the plain file the successful login restored: "kept" from the
        // setup and "added" from the run before.
        QCOMPARE(target_names(prepared.path("velkari.tk")), (QStringList{"kept", "added"}));
        return;
    }
    // A wrong password, including the new one in another case, shows this text and leaves the
    // connection closed.
    QCOMPARE(login.Label1->text(), QStringLiteral("Wrong password, software will be ended!"));
    QVERIFY(!t.shared.db_connection.is_open());
    for (int tick = 0; tick < 8; ++tick)
        t.seams->step();
    QVERIFY(t.seams->ended);
    QCOMPARE(t.seams->end_code, 1);
    // The failed login ends with code 1 and leaves the sealed file exactly as the shutdown wrote
    // it.
    QCOMPARE(file_bytes(prepared.path("velkari.tk_sal")), sealed);
    // Pops one application override cursor so none stays set for later tests.
    QApplication::restoreOverrideCursor();
}

QTEST_MAIN(PasswordChange)
#include "test_password_change.moc"
