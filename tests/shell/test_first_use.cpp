// First use: the dialog's controls and checks, and the user files it leaves behind.
#include "shell/alkutiedot.h"
#include "shell/busy_pointer.h"
#include "shell/database_file.h"
#include "shell/dialog_frame.h"
#include "shell/instance_lock.h"
#include "shell/user_profile.h"
#include "tests/shell/shell_fixtures.h"
#include "tests/support/data_folder.h"
#include "tests/support/modal.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <sys/stat.h>

using namespace tav;
using namespace tav::test;

namespace {

// The numbers are the user types as the dialog stores them: first_use compares user_type with
// QString::number(type), so an individual is saved as "1" and a worker as "2". None clicks neither
// radio button, which leaves the type check to refuse.
enum Type { None = 0, Individual = 1, Worker = 2 };

// The worker button is clicked before the organisation text is typed, because the field is
// disabled until Worker is chosen. Choosing Individual empties that field, so org is only entered
// for workers and is ignored for Individual and None.
void fill(alkutiedot& d, int type, const QString& name, const QString& pw1, const QString& pw2,
          const QString& org) {
    if (type == Worker) {
        d.Worker_Option2->click();
        d.Text_yritys->setText(org);
    } else if (type == Individual) {
        d.Indi_Option1->click();
    }
    d.Text1->setText(name);
    d.Text2->setText(pw1);
    d.Text3->setText(pw2);
}

// Returns only the permission bits of the file, or -1 when stat fails. For example, a regular file
// with st_mode 0100600 is masked with 0777 to 0600, which is the value the tests expect for the
// encrypted files.
int mode_of(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return int(st.st_mode & 0777);
}

} // namespace

// Each slot builds its own DataFolder and TestShared, so no files or seam state carry over between
// cases. Each *_data slot supplies the rows that the slot of the same name reads with QFETCH.
class FirstUse : public QObject {
    Q_OBJECT
private slots:
    void dialog_opens_with_its_texts_and_nothing_chosen();
    void choosing_individual_empties_and_disables_the_organisation();
    void refusals_data();
    void refusals();
    void first_use_data();
    void first_use();
    void cancel_ends_at_once_data();
    void cancel_ends_at_once();
    void unreadable_user_files_data();
    void unreadable_user_files();
    void failed_organisation_write_is_reported();
};

// The dialog opens with its fixed texts and its image, neither type chosen, the organisation label
// and field disabled, and the two password fields masked.
void FirstUse::dialog_opens_with_its_texts_and_nothing_chosen() {
    DataFolder folder;
    TestShared t(folder.dir.path());
    alkutiedot d(t.shared);
    QCOMPARE(d.windowTitle(), QStringLiteral("Orlemund Tavrelon"));
    const QList<QPair<const char*, QString>> texts = {
        {"Label2", QStringLiteral("Preparations of the first use of Orlemund Tavrelon.")},
        {"Label1", QStringLiteral("Notice that your name must be formed from letters and to be at "
                                  "least six marks long. Software does not notice other marks.")},
        {"Label5", QStringLiteral("Enter your name")},
        {"Label3", QStringLiteral("Enter password")},
        {"Label4", QStringLiteral("Enter password again")},
        {"Label6",
         QStringLiteral("Password must be formed from English language of the alphabet and to be "
                        "at least four marks long. Software does not notice other marks/letters.")},
        {"Label7", QStringLiteral("Enter the name of the organization")},
    };
    for (const auto& [name, text] : texts) {
        auto* l = d.findChild<QLabel*>(QString::fromLatin1(name));
        QVERIFY2(l, name);
        QCOMPARE(l->text(), text);
    }
    QCOMPARE(d.findChild<QGroupBox*>("Frame1")->title(),
             QStringLiteral("Select what type of user you are."));
    QCOMPARE(d.findChild<QRadioButton*>("Indi_Option1")->text(),
             QStringLiteral("An individual who uses this computer program during free time only."));
    QCOMPARE(d.findChild<QRadioButton*>("Worker_Option2")->text(),
             QStringLiteral("A worker, a member of organization or equivalent who uses this "
                            "computer program at work, in business, at school or the like."));
    QCOMPARE(d.findChild<QPushButton*>("cmd_ok")->text(), QStringLiteral("OK"));
    QCOMPARE(d.findChild<QPushButton*>("cmd_peruuta")->text(), QStringLiteral("Cancel"));
    QVERIFY(!d.findChild<QLabel*>("Image1")->pixmap().isNull());

    QVERIFY(!d.Indi_Option1->isChecked());
    QVERIFY(!d.Worker_Option2->isChecked());
    QVERIFY(!d.Text_yritys->isEnabled());
    QVERIFY(!d.Label7->isEnabled());

    // displayText shows one '*' per character, so "abcd" appears as four stars and "ab" as two.
    // The name field stays readable.
    d.Text2->setText(QStringLiteral("abcd"));
    d.Text3->setText(QStringLiteral("ab"));
    QCOMPARE(d.Text2->displayText(), QStringLiteral("****"));
    QCOMPARE(d.Text3->displayText(), QStringLiteral("**"));
    QCOMPARE(d.Text1->echoMode(), QLineEdit::Normal);
}

// Clicking Individual clears any typed organisation and disables the field and its label. Clicking
// Worker again enables the field but does not bring back the cleared text.
void FirstUse::choosing_individual_empties_and_disables_the_organisation() {
    DataFolder folder;
    TestShared t(folder.dir.path());
    alkutiedot d(t.shared);
    d.Worker_Option2->click();
    QVERIFY(d.Text_yritys->isEnabled());
    QVERIFY(d.Label7->isEnabled());
    d.Text_yritys->setText(QStringLiteral("Acme"));
    d.Indi_Option1->click();
    QCOMPARE(d.Text_yritys->text(), QString());
    QVERIFY(!d.Text_yritys->isEnabled());
    QVERIFY(!d.Label7->isEnabled());
    d.Worker_Option2->click();
    QVERIFY(d.Text_yritys->isEnabled());
}

// The rows fix the order of checks: type first, then a name of at least six characters, then equal
// passwords of at least four, then an organisation for workers. Each row breaks a later rule as
// well, to show that the earlier check wins. Passwords of three equal letters get the same message
// as unequal ones. passwords_emptied is true only when the refusal is about the passwords.
void FirstUse::refusals_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pw1");
    QTest::addColumn<QString>("pw2");
    QTest::addColumn<QString>("org");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("passwords_emptied");
    const QString type_msg = QStringLiteral("You must select what type of user you are!");
    const QString name_msg = QStringLiteral("There must be the name of user in the textfield!");
    const QString pw_msg = QStringLiteral("Passwords are not equal!");
    const QString org_msg =
        QStringLiteral("There must be the name of the organization in the textfield!");
    QTest::newRow("no type chosen") << int(None) << "Abcdef"
                                    << "abcd"
                                    << "abcd"
                                    << "" << type_msg << false;
    QTest::newRow("type is checked before everything else") << int(None) << ""
                                                            << "a"
                                                            << "b"
                                                            << "" << type_msg << false;
    QTest::newRow("empty name") << int(Individual) << ""
                                << "abcd"
                                << "abcd"
                                << "" << name_msg << false;
    QTest::newRow("five letters") << int(Individual) << "Abcde"
                                  << "abcd"
                                  << "abcd"
                                  << "" << name_msg << false;
    QTest::newRow("name is checked before passwords") << int(Worker) << "Abcde"
                                                      << "ab"
                                                      << "cd"
                                                      << "" << name_msg << false;
    QTest::newRow("passwords differ") << int(Individual) << "Abcdef"
                                      << "abcd"
                                      << "abce"
                                      << "" << pw_msg << true;
    QTest::newRow("passwords differ in case") << int(Individual) << "Abcdef"
                                              << "abcd"
                                              << "abcD"
                                              << "" << pw_msg << true;
    QTest::newRow("equal passwords of three letters") << int(Individual) << "Abcdef"
                                                      << "abc"
                                                      << "abc"
                                                      << "" << pw_msg << true;
    QTest::newRow("empty passwords") << int(Individual) << "Abcdef"
                                     << ""
                                     << ""
                                     << "" << pw_msg << true;
    QTest::newRow("passwords are checked before the organisation") << int(Worker) << "Abcdef"
                                                                   << "abc"
                                                                   << "abc"
                                                                   << "" << pw_msg << true;
    QTest::newRow("worker without organisation") << int(Worker) << "Abcdef"
                                                 << "abcd"
                                                 << "abcd"
                                                 << "" << org_msg << false;
    QTest::newRow("worker with two-character organisation") << int(Worker) << "Abcdef"
                                                            << "abcd"
                                                            << "abcd"
                                                            << "AB" << org_msg << false;
}

// A refused OK shows exactly one message box with an OK button, no icon and the program title. The
// dialog stays open, the program does not end, the name is kept, and neither encrypted file
// changes.
void FirstUse::refusals() {
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(QString, pw1);
    QFETCH(QString, pw2);
    QFETCH(QString, org);
    QFETCH(QString, message);
    QFETCH(bool, passwords_emptied);
    DataFolder folder;
    TestShared t(folder.dir.path());
    // The encrypted files are read before the dialog exists, so the closing comparisons show that
    // a refusal writes nothing at all.
    const QByteArray profile = file_bytes(folder.path("kayttajatiedot_sal"));
    const QByteArray org_record = file_bytes(folder.path("r_tieto_sal"));
    alkutiedot d(t.shared);
    fill(d, type, name, pw1, pw2, org);
    // The seam answers the coming message box with OK, so the click returns instead of waiting for
    // a user.
    t.seams->answer(Answer::Ok);
    d.cmd_ok->click();

    QCOMPARE(t.seams->texts(), QStringList{message});
    QCOMPARE(t.seams->shown[0].buttons, Buttons::Ok);
    QCOMPARE(t.seams->shown[0].icon, Icon::None);
    QCOMPARE(t.seams->shown[0].title, QStringLiteral("Orlemund Tavrelon"));
    QVERIFY(d.result() != QDialog::Accepted);
    QVERIFY(!t.seams->ended);
    // The "|| pw1.isEmpty()" part covers rows whose password was empty to begin with, because such
    // a field is empty whether or not it was cleared.
    QCOMPARE(d.Text2->text().isEmpty(), passwords_emptied || pw1.isEmpty());
    QCOMPARE(d.Text3->text().isEmpty(), passwords_emptied || pw2.isEmpty());
    QCOMPARE(d.Text1->text(), name);
    QCOMPARE(file_bytes(folder.path("kayttajatiedot_sal")), profile);
    QCOMPARE(file_bytes(folder.path("r_tieto_sal")), org_record);
}

// The last row's tag contains "refused", and first_use reads that tag to enter a two-character
// organisation first and have it refused. "ACM" shows that three characters are enough.
void FirstUse::first_use_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("org");
    QTest::newRow("individual") << int(Individual) << "Åsa Öberg"
                                << "";
    QTest::newRow("individual, five letters and a blank") << int(Individual) << "Abcde "
                                                          << "";
    QTest::newRow("worker, three-character organisation") << int(Worker) << "Matti Meikäläinen"
                                                          << "ACM";
    QTest::newRow("worker, after a refused organisation") << int(Worker) << "Pekka Virtanen"
                                                          << "Orlemund Works";
}

void FirstUse::first_use() {
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(QString, org);
    DataFolder folder;
    TestShared t(folder.dir.path());
    const QByteArray fresh_org_record = file_bytes(folder.path("r_tieto_sal"));
    // The switch is taken from the current data tag, not from a data column, so only the last row
    // takes the refusal path.
    const bool refuse_first = QString::fromLatin1(QTest::currentDataTag()).contains("refused");

    if (refuse_first) t.seams->answer(Answer::Ok);
    // read_user_files shows the dialog modally. The callback runs once the dialog is up and drives
    // it from inside that modal loop.
    on_next_modal([&](QWidget* w) {
        auto* d = qobject_cast<alkutiedot*>(w);
        QVERIFY(d);
        if (refuse_first) {
            fill(*d, type, name, "secret", "secret", "AB");
            d->cmd_ok->click();
            // After "AB" is refused, the dialog must still be visible. The corrected organisation
            // is then typed, and the click after the if/else accepts it.
            QVERIFY(d->isVisible());
            d->Text_yritys->setText(org);
        } else {
            fill(*d, type, name, "secret", "secret", org);
        }
        d->cmd_ok->click();
    });
    // read_user_files returns true when the profile has been prepared or read. modal_failures
    // counts QVERIFY failures that happened inside the callback.
    QVERIFY(read_user_files(t.shared, nullptr));
    QCOMPARE(modal_failures(), 0);
    QCOMPARE(t.seams->unexpected, QStringList());
    QVERIFY(!t.seams->ended);

    QVERIFY(t.shared.first_use);
    QCOMPARE(t.shared.user_name, name);
    QCOMPARE(t.shared.user_type, QString::number(type));
    QCOMPARE(t.shared.db_password, QStringLiteral("secret"));

    // The profile reads back as prepared; the type line carries its leading blank.
    QCOMPARE(read_back(t.shared, encrypted_profile_file, profile_file),
             (QStringList{name, QString::number(type)}));
    CryptoLight& crypto = t.shared.host().CryptoLight1;
    const QByteArray raw = read_encrypted_text(crypto, folder.path("kayttajatiedot_sal"),
                                               folder.path("kayttajatiedot"));
    // The second line of the decrypted profile carries a leading blank before the type, for
    // example " 2" for a worker. read_back above returns it without the blank.
    QCOMPARE(raw.split('\n').value(1), QByteArray(" ") + QByteArray::number(type));
    // The encrypted profile is left readable and writable by its owner only.
    QCOMPARE(mode_of(folder.path("kayttajatiedot_sal")), 0600);

    // Only a worker gets an organisation record, marked "rek_tehty" and holding the typed name. An
    // individual leaves the fresh record byte for byte as it was and gets no such marker.
    if (type == Worker) {
        QCOMPARE(t.shared.org_marker, QStringLiteral("rek_tehty"));
        QCOMPARE(t.shared.org_name, org);
        QCOMPARE(mode_of(folder.path("r_tieto_sal")), 0600);
    } else {
        QCOMPARE(file_bytes(folder.path("r_tieto_sal")), fresh_org_record);
        QVERIFY(t.shared.org_marker != QLatin1String("rek_tehty"));
    }
    // The plain forms exist only for a moment.
    QVERIFY(!QFile::exists(folder.path("kayttajatiedot")));
    // Both plain files are gone after preparation, so only the encrypted forms remain on disk.
    QVERIFY(!QFile::exists(folder.path("r_tieto")));

    // The next start reads the prepared profile without any dialog.
    TestShared next(folder.dir.path());
    QVERIFY(read_user_files(next.shared, nullptr));
    QVERIFY(!next.shared.first_use);
    QCOMPARE(next.shared.user_name, name);
    QCOMPARE(next.shared.user_type, QString::number(type));
    QCOMPARE(next.shared.org_name, type == Worker ? org : t.shared.org_name);
}

// Cancelling is tested both through the Cancel button and through closing the window.
void FirstUse::cancel_ends_at_once_data() {
    QTest::addColumn<bool>("by_close_box");
    QTest::newRow("Cancel") << false;
    QTest::newRow("close box") << true;
}

// Either way of cancelling makes read_user_files return false and end the program exactly once. No
// message box is shown, and the profile keeps its fresh bytes.
void FirstUse::cancel_ends_at_once() {
    QFETCH(bool, by_close_box);
    DataFolder folder;
    TestShared t(folder.dir.path());
    const QByteArray profile = file_bytes(folder.path("kayttajatiedot_sal"));
    on_next_modal([&](QWidget* w) {
        auto* d = qobject_cast<alkutiedot*>(w);
        QVERIFY(d);
        fill(*d, Worker, "Abcdefg", "secret", "secret", "Acme");
        if (by_close_box)
            d->close();
        else
            d->cmd_peruuta->click();
    });
    QVERIFY(!read_user_files(t.shared, nullptr));
    QCOMPARE(modal_failures(), 0);
    QVERIFY(t.seams->ended);
    QCOMPARE(t.seams->end_calls, 1);
    QVERIFY(t.seams->shown.empty());
    QCOMPARE(file_bytes(folder.path("kayttajatiedot_sal")), profile);
    // The next start asks again.
    QCOMPARE(read_back(t.shared, encrypted_profile_file, profile_file).value(0),
             QStringLiteral("SIDKF WROTKEG"));
}

// An empty content means the file is only removed. Otherwise the file is replaced with the given
// bytes, which the profile reader cannot read.
void FirstUse::unreadable_user_files_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content"); // empty: the file is missing
    QTest::newRow("profile missing") << "kayttajatiedot_sal" << QByteArray();
    QTest::newRow("organisation record missing") << "r_tieto_sal" << QByteArray();
    QTest::newRow("profile damaged") << "kayttajatiedot_sal" << QByteArray("TAVSAL garbage");
}

// A prepared profile is written first, so only the chosen file is broken. The read then fails with
// one OK message that names that file, and the program ends.
void FirstUse::unreadable_user_files() {
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    DataFolder folder;
    TestShared t(folder.dir.path());
    // Without this step the fresh profile would open the first-use dialog and never reach the
    // damaged-file path.
    write_profile(t.shared, QStringLiteral("Prepared User"), 1);
    QFile::remove(folder.path(file));
    // QFile::remove above clears any old content, so WriteOnly writes the damaged bytes into a new
    // file.
    if (!content.isEmpty()) {
        QFile f(folder.path(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    t.seams->answer(Answer::Ok);
    QVERIFY(!read_user_files(t.shared, nullptr));
    QVERIFY(t.seams->ended);
    QCOMPARE(t.seams->shown.size(), size_t(1));
    QVERIFY2(t.seams->shown[0].text.contains(file), qPrintable(t.seams->shown[0].text));
    QCOMPARE(t.seams->shown[0].buttons, Buttons::Ok);
}

// A directory with the record's name makes the organisation write fail after the dialog has been
// accepted. The failure shows one message naming r_tieto_sal and ends the program.
void FirstUse::failed_organisation_write_is_reported() {
    DataFolder folder;
    TestShared t(folder.dir.path());
    // A folder in the way: the encrypted record cannot be put in place.
    QVERIFY(QFile::remove(folder.path("r_tieto_sal")));
    QVERIFY(QDir(folder.dir.path()).mkdir("r_tieto_sal"));
    // The OK answer is set before the dialog opens, because the error message box appears only
    // after the dialog's OK click.
    t.seams->answer(Answer::Ok);
    on_next_modal([&](QWidget* w) {
        auto* d = qobject_cast<alkutiedot*>(w);
        QVERIFY(d);
        fill(*d, Worker, "Abcdefg", "secret", "secret", "Acme");
        d->cmd_ok->click();
    });
    QVERIFY(!read_user_files(t.shared, nullptr));
    QCOMPARE(modal_failures(), 0);
    QVERIFY(t.seams->ended);
    QCOMPARE(t.seams->shown.size(), size_t(1));
    QVERIFY2(t.seams->shown[0].text.contains("r_tieto_sal"), qPrintable(t.seams->shown[0].text));
}

// QTEST_MAIN provides main() and runs every private slot in declaration order. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(FirstUse)
#include "test_first_use.moc"
