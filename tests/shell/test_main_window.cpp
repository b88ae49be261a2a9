// The main window: start-up, menus, the first resize, the exit question and the shutdown that
// leaves only the encrypted database behind.
#include "planner/frm_paam_val.h"
#include "planner/suunnitelma.h"
#include "shell/alkutiedot.h"
#include "shell/database_file.h"
#include "shell/instance_lock.h"
#include "shell/mdiform1.h"
#include "shell/odotus.h"
#include "shell/sala_vaihto.h"
#include "shell/salasana.h"
#include "tests/shell/shell_fixtures.h"
#include "tests/support/data_folder.h"
#include "tests/support/modal.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tav;
using namespace tav::test;

namespace {

const QString password = QStringLiteral("Secret");

// Returns only the permission bits, so a comparison with 0600 ignores the file type bits. A
// failing stat, such as on a missing file, gives -1, which never equals an expected mode.
int mode_of(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return int(st.st_mode & 0777);
}

// Runs the program in the folder, as its current directory.
struct InFolder {
    // This initializer runs before the constructor body changes directory, so it holds the
    // directory from before. The destructor puts it back, so a test that fails early does not
    // leave later tests running in a deleted temporary folder.
    QString old = QDir::currentPath();
    explicit InFolder(const QString& folder) { QDir::setCurrent(folder); }
    ~InFolder() { QDir::setCurrent(old); }
};

// Queues a handler for the next modal dialog: it picks the first option, types the user name and
// the shared password twice so the confirmation matches, then presses OK. Callers read
// modal_failures() afterwards to learn whether the dialog was the expected one.
void answer_first_use(const QString& name) {
    on_next_modal([name](QWidget* w) {
        auto* d = qobject_cast<alkutiedot*>(w);
        QVERIFY(d);
        d->Indi_Option1->click();
        d->Text1->setText(name);
        d->Text2->setText(password);
        d->Text3->setText(password);
        d->cmd_ok->click();
    });
}

// The same for the login dialog, with only the password field. Tests pass a different value to
// take the wrong-password or new-password paths.
void answer_login(const QString& typed) {
    on_next_modal([typed](QWidget* w) {
        auto* d = qobject_cast<salasana*>(w);
        QVERIFY(d);
        d->Text1->setText(typed);
        d->cmd_ok->click();
    });
}

// A folder after first use: the profile prepared, the database sealed with the password.
struct PreparedFolder {
    // Owns the temporary directory. Each test declares the PreparedFolder before its InFolder and
    // TestShared objects, so those are destroyed first and never outlive the folder they point at.
    DataFolder folder;
    // The TestShared here lives only for the preparation and is gone before the test builds its
    // own. The target name given is what the sealed data later reads back as:
    // PreparedFolder("kept") yields {"kept"} from targets_after_login.
    PreparedFolder(const QString& target = QString()) {
        TestShared t(folder.dir.path());
        write_profile(t.shared, QStringLiteral("Prepared User"), 1);
        seal_database(t.shared, password, target);
    }
    // Takes a Latin-1 C string so tests can pass file names as plain literals.
    QString path(const char* f) const { return folder.path(QString::fromLatin1(f)); }
};

// Logs in through the start-up and returns with the window loaded.
bool log_in(MDIForm1& w, const QString& typed = password) {
    // The answer must be queued before Form_Load, because loading shows the login dialog modally
    // and nothing could answer it afterwards. The result is true only when loading succeeded and
    // no queued handler failed.
    answer_login(typed);
    const bool loaded = w.Form_Load();
    return loaded && modal_failures() == 0;
}

} // namespace

// Each test builds its own folder, shared state and window. initTestCase runs before all of them
// and points the runtime directory, where the single-instance lock lives, at runtime_.
class MainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void menus_data();
    void menus();
    void wait_window_controls();
    void first_use_then_shutdown_then_login();
    void exit_question_data();
    void exit_question();
    void encryption_failure_keeps_the_plain_file();
    void first_resize_opens_the_editor_once();
    void restore_waits_for_typed_texts_that_cannot_be_saved();
    void another_process_on_the_folder_ends_silently();
    void recovered_run_is_told_once_data();
    void recovered_run_is_told_once();
    void password_change_note_goes_with_the_shutdown();
    void end_of_session_runs_the_shutdown_data();
    void end_of_session_runs_the_shutdown();

private:
    // A member, so the directory exists for every test and is removed only when the test object is
    // destroyed.
    QTemporaryDir runtime_;
};

void MainWindow::initTestCase() {
    // The single-instance lock lives here, away from a running copy of the program.
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
}

// Each row names a menu object and its title, and one action object and its text. menus() requires
// the action to be inside that particular menu.
void MainWindow::menus_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("menu_caption");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("caption");
    QTest::newRow("End") << "mnu_tiedosto"
                         << "File"
                         << "mnu_lopeta"
                         << "End";
    QTest::newRow("Change password") << "Mnu_asetukset"
                                     << "Password"
                                     << "mnu_salasana"
                                     << "Change password";
    QTest::newRow("theory") << "mnu_ohjeet"
                            << "Help"
                            << "mnu_teoriaa"
                            << "Target setting theory";
    QTest::newRow("help") << "mnu_ohjeet"
                          << "Help"
                          << "mnu_kaytto"
                          << "Orlemund Tavrelon help";
    QTest::newRow("web") << "mnu_ohjeet"
                         << "Help"
                         << "mnu_web"
                         << "Orlemund Tavrelon Project on the web";
    QTest::newRow("about") << "mnu_ohjeet"
                           << "Help"
                           << "mnu_tietoja"
                           << "About Orlemund Tavrelon ...";
}

// Only the constructor runs, without Form_Load: the title, menus and actions must already exist
// then.
void MainWindow::menus() {
    QFETCH(QString, menu);
    QFETCH(QString, menu_caption);
    QFETCH(QString, item);
    QFETCH(QString, caption);
    DataFolder folder;
    TestShared t(folder.dir.path());
    MDIForm1 w(t.shared);
    QCOMPARE(w.windowTitle(), QStringLiteral("Orlemund Tavrelon"));
    auto* m = w.findChild<QMenu*>(menu);
    QVERIFY(m);
    QCOMPARE(m->title(), menu_caption);
    // Checks that the menu is attached to the menu bar, not merely a child object of the window.
    QVERIFY(w.menuBar()->actions().contains(m->menuAction()));
    auto* a = w.findChild<QAction*>(item);
    QVERIFY(a);
    QCOMPARE(a->text(), caption);
    // findChild searches the whole window, so this checks that the action sits in this menu and no
    // other.
    QVERIFY(m->actions().contains(a));
}

// The wait window is built on its own, with no main window around it.
void MainWindow::wait_window_controls() {
    DataFolder folder;
    TestShared t(folder.dir.path());
    odotus o(t.shared);
    // trimmed() lets a title made only of spaces count as empty.
    QVERIFY(o.windowTitle().trimmed().isEmpty());
    QCOMPARE(o.size(), QSize(295, 165)); // 4425 x 2475 twips
    QCOMPARE(o.palette().color(QPalette::Window), QColor(0, 128, 0));
    QCOMPARE(o.findChild<QLabel*>("Label1")->text(), QStringLiteral("This product is used by:"));
    QCOMPARE(o.findChild<QLabel*>("Label2")->text(),
             QStringLiteral("Encryption in progress, please wait!"));
    QVERIFY(o.findChild<QLabel*>("Label2")->font().bold());
    QVERIFY(!o.findChild<QLabel*>("Image1")->pixmap().isNull());
    // Top to bottom.
    QVERIFY(o.Label1->y() < o.label3->y() && o.label3->y() < o.Label2->y() &&
            o.Label2->y() < o.Image1->y());
}

void MainWindow::first_use_then_shutdown_then_login() {
    DataFolder folder;
    InFolder in(folder.dir.path());
    // Snapshot of what the installation brought, taken before any run, to compare with what the
    // shutdown leaves.
    const QStringList installed = QDir(folder.dir.path()).entryList(QDir::Files);
    {
        // The folder passed in is "/nowhere", yet program_dir ends up as the current directory set
        // by InFolder, with a trailing slash.
        TestShared t(QStringLiteral("/nowhere"));
        MDIForm1 w(t.shared);
        answer_first_use(QStringLiteral("First User"));
        QVERIFY(w.Form_Load());
        QCOMPARE(modal_failures(), 0);
        QCOMPARE(t.shared.program_dir, folder.dir.path() + "/");
        QVERIFY(t.shared.first_use);
        QCOMPARE(w.windowTitle(), QStringLiteral("Orlemund Tavrelon:  First User"));
        const QSize screen = w.screen()->size();
        // For example, a 1920x1080 screen gives 1632x918. The int() casts truncate any fraction
        // the same way the expected window size must.
        QCOMPARE(w.size(), QSize(int(screen.width() * 0.85), int(screen.height() * 0.85)));
        QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);
        QVERIFY(w.wait_window() && !w.wait_window()->isVisible());
        QVERIFY(t.shared.db_connection.is_open());
        QVERIFY(t.shared.rs_targets && t.shared.rs_tools && t.shared.rs_actions &&
                t.shared.rs_period);
        // The new password already keys the encrypted copy; the plain one is the user's alone.
        QVERIFY(QFile::exists(folder.path("velkari.tk_sal")));
        QCOMPARE(mode_of(folder.path("velkari.tk")), 0600);
        QCOMPARE(mode_of(folder.path("velkari.tk_sal")), 0600);
        QCOMPARE(mode_of(folder.path("kayttajatiedot_sal")), 0600);

        // A row written straight through the open connection. It must survive the shutdown and
        // appear at the next login, which shows the seal is made from the data as it is at the
        // end.
        t.shared.db_connection.exec(
            "insert into tavoite (kategoria, nimi) values (1, 'saved in the first run')");
        // Queued before the menu item is triggered, so the exit question finds its answer when it
        // is asked.
        t.seams->answer(Answer::Ok);
        w.mnu_lopeta->trigger();
        QCOMPARE(t.seams->texts(), QStringList{"Do you want to end Orlemund Tavrelon?"});
        QVERIFY(t.seams->ended);
        QCOMPARE(t.seams->end_code, 0);
        QVERIFY(!w.isVisible());
        QVERIFY(!w.wait_window()->isVisible());
        // The wait window keeps the user name even after it has been hidden.
        QCOMPARE(w.wait_window()->label3->text(), QStringLiteral("First User"));
        QVERIFY(!t.shared.db_connection.is_open());
    }
    // Only the encrypted database is left, beside what the installation brought.
    QStringList expected = installed;
    // The plain database must be gone, whether or not the installation brought one.
    expected.removeAll(QStringLiteral("velkari.tk"));
    // The folder's lock file stays: deleting a lock file races with the next process taking it.
    // The seal the first use made is kept in backups/ by the end that replaced it.
    expected << QStringLiteral("velkari.tk_sal") << QStringLiteral("orlemund-tavrelon.lock")
             << QStringLiteral("backups");
    expected.sort();
    // Exactly one backup: the seal from first use, replaced by the one the shutdown made.
    QCOMPARE(QDir(folder.path("backups")).entryList(QDir::Files).size(), 1);
    QStringList now =
        QDir(folder.dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    now.sort();
    QCOMPARE(now, expected);

    // A second run in the same folder: it is no longer first use, and the user name in the title
    // comes from the profile the first run wrote.
    TestShared t(QStringLiteral("/nowhere"));
    MDIForm1 w(t.shared);
    QVERIFY(log_in(w));
    QVERIFY(!t.shared.first_use);
    QCOMPARE(w.windowTitle(), QStringLiteral("Orlemund Tavrelon:  First User"));
    // The login recreates the plain file, again readable by the owner only.
    QCOMPARE(mode_of(folder.path("velkari.tk")), 0600);
    // The record set is released and the connection closed first, so target_names reads the file
    // with none of this window's handles still on it.
    t.shared.rs_targets.reset();
    t.shared.db_connection.close();
    QCOMPARE(target_names(folder.path("velkari.tk")), QStringList{"saved in the first run"});
}

void MainWindow::exit_question_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("ends");
    QTest::newRow("End, then Cancel") << "Cancel" << false;
    QTest::newRow("End, then OK") << "OK" << true;
    QTest::newRow("close box, no question") << "close" << true;
}

// Besides the question, each row checks what ending leaves behind. When the program ends, the
// plain file is gone and the sealed data still holds "kept"; after Cancel, the connection and the
// plain file remain.
void MainWindow::exit_question() {
    QFETCH(QString, how);
    QFETCH(bool, ends);
    PreparedFolder prepared(QStringLiteral("kept"));
    InFolder in(prepared.folder.dir.path());
    TestShared t(QStringLiteral("/nowhere"));
    MDIForm1 w(t.shared);
    QVERIFY(log_in(w));
    // how is "close", "OK" or "Cancel". Only the two menu rows may show a question.
    if (how == "close") {
        w.close();
        QVERIFY(t.seams->shown.empty());
    } else {
        t.seams->answer(how == "OK" ? Answer::Ok : Answer::Cancel);
        w.mnu_lopeta->trigger();
        // size_t matches the type of shown.size(), because QCOMPARE needs both sides of the same
        // type.
        QCOMPARE(t.seams->shown.size(), size_t(1));
        QCOMPARE(t.seams->shown[0].text, QStringLiteral("Do you want to end Orlemund Tavrelon?"));
        QCOMPARE(t.seams->shown[0].buttons, Buttons::OkCancel);
        QCOMPARE(t.seams->shown[0].icon, Icon::None);
    }
    QCOMPARE(t.seams->ended, ends);
    QCOMPARE(t.shared.db_connection.is_open(), !ends);
    QCOMPARE(QFile::exists(prepared.path("velkari.tk")), !ends);
    if (ends)
        QCOMPARE(targets_after_login(prepared.folder.dir.path(), password), QStringList{"kept"});
}

void MainWindow::encryption_failure_keeps_the_plain_file() {
    PreparedFolder prepared(QStringLiteral("before"));
    InFolder in(prepared.folder.dir.path());
    TestShared t(QStringLiteral("/nowhere"));
    MDIForm1 w(t.shared);
    QVERIFY(log_in(w));
    t.shared.db_connection.exec("insert into tavoite (kategoria, nimi) values (1, 'unsaved work')");
    // A folder where the encrypted file should go: the component cannot put its file in place.
    QVERIFY(QFile::remove(prepared.path("velkari.tk_sal")));
    QVERIFY(QDir(prepared.folder.dir.path()).mkdir("velkari.tk_sal"));
    // Closing the window asks no question, so this OK answers the single error message, which has
    // only an OK button and names the file.
    t.seams->answer(Answer::Ok);
    w.close();

    QCOMPARE(t.seams->shown.size(), size_t(1));
    QVERIFY2(t.seams->shown[0].text.contains("velkari.tk_sal"), qPrintable(t.seams->shown[0].text));
    QCOMPARE(t.seams->shown[0].buttons, Buttons::Ok);
    QVERIFY(t.seams->ended);
    // The steps after the failure are skipped: the wait window still shows who uses the program.
    QVERIFY(w.wait_window()->isVisible());
    QCOMPARE(w.wait_window()->label3->text(), QStringLiteral("Prepared User"));
    QVERIFY(!w.isVisible());
    // Both the row sealed at preparation and the unsaved one remain in the plain file, so no data
    // is lost when sealing fails.
    QVERIFY(is_intact_database(prepared.path("velkari.tk")));
    QCOMPARE(target_names(prepared.path("velkari.tk")), (QStringList{"before", "unsaved work"}));
    // Hides the wait window and drops the override cursor that the stopped shutdown left behind,
    // so neither carries into the next test.
    w.wait_window()->hide();
    QApplication::restoreOverrideCursor();
}

void MainWindow::first_resize_opens_the_editor_once() {
    PreparedFolder prepared;
    InFolder in(prepared.folder.dir.path());
    TestShared t(QStringLiteral("/nowhere"));
    MDIForm1 w(t.shared);
    QVERIFY(log_in(w));
    // Captured by reference, so both handler registrations add to the same count.
    int aim_dialogs = 0;
    auto choose_first_aim = [&aim_dialogs](QWidget* d) {
        QVERIFY(qobject_cast<frm_paam_val*>(d));
        ++aim_dialogs;
        click(d, "cmd_tyo");
    };
    on_next_modal(choose_first_aim);
    w.show();
    // QTRY_ is needed because the aim dialog and the text saving follow show() through the event
    // loop, not inside the call.
    QTRY_COMPARE(aim_dialogs, 1);
    QTRY_VERIFY(t.shared.texts_saved);
    QCOMPARE(modal_failures(), 0);
    // The hidden host window has loaded the print object, or knows why it could not.
    QVERIFY(t.shared.host().ZorlPrint1 || !t.shared.host().print_unavailable_reason.isEmpty());
    QVERIFY(t.shared.plan_editor);
    QCOMPARE(w.mdiArea->subWindowList().size(), 1);
    // After the cmd_tyo choice, the editor is on category 1.
    QCOMPARE(t.shared.current_category, qint16(1));

    // Later resizes open nothing: a second aim dialog would be answered here.
    on_next_modal(choose_first_aim, 500);
    // Four shrinking resizes of 10 px each, with 20 ms between them for the resize events to be
    // handled.
    for (int i = 0; i < 4; ++i) {
        w.resize(w.width() - 10, w.height() - 10);
        QTest::qWait(20);
    }
    QTest::qWait(700);
    QCOMPARE(aim_dialogs, 1);
    QCOMPARE(modal_failures(), 1); // the poll above found no dialog
    QCOMPARE(w.mdiArea->subWindowList().size(), 1);
    QCOMPARE(w.resize_count(), 2);
    // Opening the editor left no override cursor behind.
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

// Typed texts belong to the data as it is now: when they were to be saved and the name is
// refused, nothing is restored over them.
void MainWindow::restore_waits_for_typed_texts_that_cannot_be_saved() {
    // The editor opens as in the previous test. Then a 51-character name is typed, which the save
    // refuses.
    PreparedFolder prepared(QStringLiteral("Kept"));
    InFolder in(prepared.folder.dir.path());
    TestShared t(QStringLiteral("/nowhere"));
    MDIForm1 w(t.shared);
    QVERIFY(log_in(w));
    on_next_modal([](QWidget* d) { click(d, "cmd_tyo"); });
    w.show();
    QTRY_VERIFY(t.shared.plan_editor && t.shared.texts_saved);
    QCOMPARE(modal_failures(), 0);
    suunnitelma& editor = *t.shared.plan_editor;
    // Selecting first makes the typed text replace the name instead of adding to it.
    editor.Combo1->lineEdit()->selectAll();
    QTest::keyClicks(editor.Combo1->lineEdit(), QString(51, QLatin1Char('x')));
    QVERIFY(editor.has_typed_changes());

    // Clears earlier messages, so texts() lists only what the restore shows.
    t.seams->shown.clear();
    t.seams->answer(Answer::Yes); // save the typed texts
    t.seams->answer(Answer::Ok);  // the name is too long
    // The restore first asks about the typed texts. Yes tries to save them, the long name is
    // refused, and after that message the restore goes no further.
    w.mnu_palautus_Click();
    QCOMPARE(t.seams->texts(),
             QStringList({QStringLiteral("Do you want to update changes you made in textfields?"),
                          QString::fromUtf8("Nimi saa olla korkeintaa 50 merkki\xc3\xa4 "
                                            "pitk\xc3\xa4.")}));
    // Nothing was restored over the typed name.
    QCOMPARE(editor.Combo1->currentText(), QString(51, QLatin1Char('x')));
}

void MainWindow::another_process_on_the_folder_ends_silently() {
    // A copy with another runtime folder (another login, another machine) already runs here.
    PreparedFolder prepared(QStringLiteral("theirs"));
    // The lock is taken before the window exists and is held by this object until the test ends,
    // as a running copy would hold it.
    InstanceLock theirs;
    QCOMPARE(theirs.acquire(InstanceLock::folder_lock_path(prepared.folder.dir.path() + "/")),
             InstanceLock::Result::Acquired);
    // The sealed bytes before the run, to show the refused start leaves them untouched.
    const QByteArray sealed_before = file_bytes(prepared.path("velkari.tk_sal"));
    InFolder in(prepared.folder.dir.path());
    TestShared t(QStringLiteral("/nowhere"));
    MDIForm1 w(t.shared);
    // Loading fails, ends with code 0 and shows no message.
    QVERIFY(!w.Form_Load());
    QVERIFY(t.seams->ended);
    QCOMPARE(t.seams->end_code, 0);
    QCOMPARE(t.seams->texts(), QStringList());
    QCOMPARE(file_bytes(prepared.path("velkari.tk_sal")), sealed_before);
    QVERIFY(!QFile::exists(prepared.path("velkari.tk")));
}

void MainWindow::recovered_run_is_told_once_data() {
    QTest::addColumn<bool>("password_changed");
    QTest::newRow("no password change") << false;
    QTest::newRow("password changed in the lost run") << true;
}

// The inner block destroys its window without the shutdown, as a killed process would. The plain
// file is left beside a seal that lacks the new row.
void MainWindow::recovered_run_is_told_once() {
    QFETCH(bool, password_changed);
    PreparedFolder prepared(QStringLiteral("sealed"));
    InFolder in(prepared.folder.dir.path());
    {
        // A run that saves a target, perhaps changes the password, and is killed: its window
        // goes without the shutdown, as the process would.
        TestShared t(QStringLiteral("/nowhere"));
        MDIForm1 w(t.shared);
        QVERIFY(log_in(w));
        t.shared.db_connection.exec(
            "insert into tavoite (kategoria, nimi) values (1, 'saved before the kill')");
        if (password_changed) {
            on_next_modal([](QWidget* d) {
                auto* change = qobject_cast<Sala_vaihto*>(d);
                QVERIFY(change);
                change->Text1->setText(QStringLiteral("Neverused"));
                change->Text2->setText(QStringLiteral("Neverused"));
                change->cmd_ok->click();
            });
            w.mnu_salasana->trigger();
            QCOMPARE(modal_failures(), 0);
        }
        t.shared.db_connection.close();
        // Leaves the access time alone (UTIME_OMIT) and moves the modification time a minute
        // ahead, so the leftover plain file is clearly later than anything written during the
        // test.
        struct timespec later[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 60, 0}};
        ::utimensat(AT_FDCWD, QFile::encodeName(prepared.path("velkari.tk")).constData(), later, 0);
    }
    const QString marker = prepared.path(password_change_marker_file);
    // The password-change marker exists only when the killed run changed the password.
    QCOMPARE(QFile::exists(marker), password_changed);
    if (password_changed) {
        // The new password was never applied: it does not open the data.
        QVERIFY(QFile::exists(prepared.path("velkari.tk")));
        // This TestShared on the real folder is used only for its crypto component. Keyed with the
        // new password, check_file throws, because the seal still uses the old one.
        TestShared probe(prepared.folder.dir.path());
        CryptoLight& crypto = probe.shared.host().CryptoLight1;
        crypto.set_key(QStringLiteral("Neverused"));
        QVERIFY_THROWS_EXCEPTION(CryptoError, crypto.check_file(prepared.path("velkari.tk_sal")));
    }
    if (password_changed) {
        // The new password takes the wrong-password path, which points to the old one.
        TestShared t(prepared.folder.dir.path());
        // The login dialog alone, given the new password. Its message begins with the
        // wrong-password text and points to the password from before the change, and the marker is
        // kept for the next start.
        salasana login(t.shared);
        login.show();
        login.Text1->setText(QStringLiteral("Neverused"));
        login.cmd_ok->click();
        QVERIFY2(login.Label1->text().startsWith(
                     QStringLiteral("Wrong password, software will be ended! ")) &&
                     login.Label1->text().contains(QStringLiteral("before the change")),
                 qPrintable(login.Label1->text()));
        QVERIFY(QFile::exists(marker));
        // Drops the override cursor the refused login left set.
        QApplication::restoreOverrideCursor();
    }
    const QString told = QStringLiteral("Orlemund Tavrelon was not ended normally last time. The "
                                        "changes made in that run were recovered.");
    // Two starts in a row. The first is told once about the recovery, during loading, so its OK is
    // queued before log_in. The second is told nothing. Each start ends through the menu and seals
    // again.
    for (int start = 0; start < 2; ++start) {
        TestShared t(QStringLiteral("/nowhere"));
        MDIForm1 w(t.shared);
        if (start == 0) t.seams->answer(Answer::Ok);
        QVERIFY(log_in(w));
        if (start == 0) {
            QCOMPARE(t.seams->texts().size(), 1);
            const QString text = t.seams->texts().value(0);
            QVERIFY2(text.startsWith(told), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("last written at")), qPrintable(text));
            // The hint about the old password appears only when the lost run changed it.
            QCOMPARE(text.contains(QStringLiteral("password you used before the change")),
                     password_changed);
            QCOMPARE(t.seams->shown[0].icon, Icon::Information);
        } else {
            QCOMPARE(t.seams->texts(), QStringList());
        }
        // The marker is gone after each login, whether or not a message was shown.
        QVERIFY(!QFile::exists(marker));
        t.seams->answer(Answer::Ok);
        w.mnu_lopeta->trigger();
        QVERIFY(t.seams->ended);
    }
    QVERIFY(!QFile::exists(prepared.path("velkari.tk")));
    // The final seal holds the preparation's row followed by the row recovered from the killed
    // run.
    QCOMPARE(targets_after_login(prepared.folder.dir.path(), password),
             (QStringList{"sealed", "saved before the kill"}));
}

void MainWindow::password_change_note_goes_with_the_shutdown() {
    // A change that reaches the shutdown leaves no note behind; nor does a note that a kill
    // left after the sealing (the login then opens with the new password and says nothing).
    PreparedFolder prepared(QStringLiteral("sealed"));
    InFolder in(prepared.folder.dir.path());
    const QString marker = prepared.path(password_change_marker_file);
    {
        TestShared t(QStringLiteral("/nowhere"));
        MDIForm1 w(t.shared);
        QVERIFY(log_in(w));
        on_next_modal([](QWidget* d) {
            auto* change = qobject_cast<Sala_vaihto*>(d);
            QVERIFY(change);
            change->Text1->setText(QStringLiteral("Applied"));
            change->Text2->setText(QStringLiteral("Applied"));
            change->cmd_ok->click();
        });
        // The change is made through the menu during a normal run that then ends through the menu.
        w.mnu_salasana->trigger();
        QCOMPARE(modal_failures(), 0);
        // The marker exists from the change until the shutdown.
        QVERIFY(QFile::exists(marker));
        t.seams->answer(Answer::Ok);
        w.mnu_lopeta->trigger();
        QVERIFY(t.seams->ended);
    }
    // The shutdown that applied the new password removed the marker.
    QVERIFY(!QFile::exists(marker));
    QVERIFY(QFile(marker).open(QIODevice::WriteOnly)); // as a kill right after the sealing
    // The login with the new password succeeds, shows nothing and removes the stale marker.
    TestShared t(QStringLiteral("/nowhere"));
    MDIForm1 w(t.shared);
    QVERIFY(log_in(w, QStringLiteral("Applied")));
    QCOMPARE(t.seams->texts(), QStringList());
    QVERIFY(!QFile::exists(marker));
}

void MainWindow::end_of_session_runs_the_shutdown_data() {
    QTest::addColumn<int>("signal_number");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGINT") << int(SIGINT);
}

// The test process sends the signal to itself. The shutdown then follows through the event loop,
// so the ended flag is polled rather than read at once.
void MainWindow::end_of_session_runs_the_shutdown() {
    QFETCH(int, signal_number);
    PreparedFolder prepared(QStringLiteral("before"));
    InFolder in(prepared.folder.dir.path());
    {
        TestShared t(QStringLiteral("/nowhere"));
        MDIForm1 w(t.shared);
        QVERIFY(log_in(w));
        t.shared.db_connection.exec("insert into tavoite (kategoria, nimi) values (1, 'saved')");
        ::kill(::getpid(), signal_number);
        QTRY_VERIFY(t.seams->ended);
        // No question and no message: nobody may be there to answer.
        QCOMPARE(t.seams->texts(), QStringList());
        QCOMPARE(t.seams->end_code, 0);
        QVERIFY(!t.shared.db_connection.is_open());
    }
    QVERIFY(!QFile::exists(prepared.path("velkari.tk")));
    // The sealing left no temporary files matching *.tmp-* in the folder.
    QCOMPARE(QDir(prepared.folder.dir.path()).entryList({QStringLiteral("*.tmp-*")}, QDir::Files),
             QStringList());
    // The row written just before the signal reached the seal, after the preparation's row.
    QCOMPARE(targets_after_login(prepared.folder.dir.path(), password),
             (QStringList{"before", "saved"}));
}

QTEST_MAIN(MainWindow)
#include "test_main_window.moc"
