/*
 * Shows the dialogs and runs the menu steps for sealed copies, and leaves the file work to the
 * backup functions it calls. save_a_copy asks for a destination and seals the open database there
 * under db_password. restore_an_earlier_copy lists the kept copies in palautus and checks the
 * chosen one with the current password; if that key is wrong, it tries once more with a password
 * typed into copy_password, then restores. open_kept_copy_instead sets the damaged database file
 * aside, puts the newest copy that opens in its place and opens it. Blocking steps run under a
 * Busy guard, and failures caught as std::exception are reported in a message box and return
 * false.
 */
#include "shell/copies.h"

#include "db/schema.h"
#include "shell/backups.h"
#include "shell/busy_pointer.h"
#include "shell/database_file.h"
#include "shell/dialog_frame.h"
#include "shell/form_controls.h"
#include "shell/form_font.h"
#include "shell/shared.h"
#include "shell/tekstikoko.h"
#include "shell/text_boxes.h"
#include "shell/twips.h"

#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QTreeWidget>

namespace tav {

namespace {

// Uses the system locale's short date-and-time form, so list rows and messages show a copy's time
// in the same way.
QString when(const QDateTime& made) {
    return QLocale::system().toString(made, QLocale::ShortFormat);
}

const QString damaged_seal = QStringLiteral("The database file velkari.tk_sal is damaged: the "
                                            "password opens it, but part of it cannot be read.");

QString size_text(qint64 bytes) {
    return QLocale::system().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

// Busy pointer for a blocking step, taken off however the step ends.
struct Busy {
    Busy() { set_screen_busy(true); }
    // set_screen_busy(false) pops every override cursor, so if guards were nested, the first one
    // destroyed would end the busy pointer for all of them.
    ~Busy() { set_screen_busy(false); }
};

} // namespace

// Adds one row per kept copy, in the order list_kept_copies returns them, and stores each copy's
// path in the row's first-column user data.
palautus::palautus(Shared& shared, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("palautus"));
    use_form_family(*this);
    setWindowTitle(shared.program_title);
    setFixedSize(px_size(6600, 4800));
    Label1 = make_label(this, "Label1",
                        QStringLiteral("Copies kept at the end of each run, newest first. The "
                                       "data as it is now is kept as a copy of its own first."),
                        px_rect(240, 180, 6120, 600), true);
    List1 = place(new QTreeWidget(this), "List1", px_rect(240, 900, 6120, 2880));
    List1->setColumnCount(2);
    List1->setHeaderLabels({QStringLiteral("Kept on"), QStringLiteral("Size")});
    List1->setRootIsDecorated(false);
    // Only the date column stretches, so the size column keeps its own width at the right edge.
    List1->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    List1->header()->setStretchLastSection(false);
    Label1->setBuddy(List1);
    for (const KeptCopy& copy : list_kept_copies(shared.program_dir)) {
        auto* item = new QTreeWidgetItem(List1, {when(copy.made), size_text(copy.size)});
        // The path stays with the row, so cmd_ok_Click reads it back from the chosen item with no
        // second list to keep in step.
        item->setData(0, Qt::UserRole, copy.path);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The first row is preselected, so Enter or Restore works at once without a click.
    if (List1->topLevelItemCount() > 0) List1->setCurrentItem(List1->topLevelItem(0));
    cmd_ok = make_dialog_button(this, "cmd_ok", QStringLiteral("Restore"),
                                px_rect(3060, 4020, 1500, 420));
    cmd_peruuta = make_dialog_button(this, "cmd_peruuta", QStringLiteral("Cancel"),
                                     px_rect(4860, 4020, 1500, 420));
    // With no rows there is nothing to restore, so the button stays off; restore_an_earlier_copy
    // also returns before it ever builds an empty list.
    cmd_ok->setEnabled(List1->topLevelItemCount() > 0);
    connect(cmd_ok, &QPushButton::clicked, this, &palautus::cmd_ok_Click);
    connect(cmd_peruuta, &QPushButton::clicked, this, &QDialog::reject);
    // Activating a row, by double-click or Enter, does what the Restore button does.
    connect(List1, &QTreeWidget::itemActivated, this, [this] { cmd_ok_Click(); });
    frame_fixed_dialog(*this);
    List1->setFocus();
}

// Keeps both the path and the row's shown time before accepting, so the caller can still name the
// copy after the dialog closes. With no current row it does nothing and the dialog stays open.
void palautus::cmd_ok_Click() {
    const QTreeWidgetItem* item = List1->currentItem();
    if (!item) return;
    chosen_ = item->data(0, Qt::UserRole).toString();
    chosen_when_ = item->text(0);
    accept();
}

// The caller reads the typed password from Text1 after an accepted exec.
copy_password::copy_password(Shared& shared, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("copy_password"));
    use_form_family(*this);
    setWindowTitle(shared.program_title);
    setFixedSize(px_size(5400, 2400));
    Label1 = make_label(this, "Label1",
                        QStringLiteral("The password now in force does not open this copy. "
                                       "Enter the password it was sealed with."),
                        px_rect(240, 180, 4920, 720), true);
    Text1 = place(new QLineEdit(this), "Text1", px_rect(240, 1020, 4920, 345));
    make_password_box(Text1);
    install_key_filter(Text1, KeyRule::Password);
    Label1->setBuddy(Text1);
    cmd_ok =
        make_dialog_button(this, "cmd_ok", QStringLiteral("OK"), px_rect(1860, 1680, 1500, 420));
    cmd_peruuta = make_dialog_button(this, "cmd_peruuta", QStringLiteral("Cancel"),
                                     px_rect(3660, 1680, 1500, 420));
    connect(cmd_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmd_peruuta, &QPushButton::clicked, this, &QDialog::reject);
    frame_fixed_dialog(*this);
    Text1->setFocus();
}

// The suggested name carries the date from the seams clock, in the default save folder. An empty
// name from the file dialog means the user cancelled: nothing is written and the result is false.
bool save_a_copy(Shared& shared, QWidget* parent) {
    const QString suggested =
        QDir(default_save_folder())
            .filePath(QStringLiteral("velkari-%1.tk_sal")
                          .arg(shared.seams->now().toString(QStringLiteral("yyyy-MM-dd"))));
    const QString destination =
        shared.seams->save_file_name(parent, QStringLiteral("Save a copy"), suggested,
                                     QStringLiteral("Sealed copies (*.tk_sal);;All files (*)"));
    if (destination.isEmpty()) return false;
    try {
        Busy busy;
        // The shared CryptoLight is keyed with db_password just before sealing, so the copy opens
        // with the password now in force, whatever key was set on it before.
        CryptoLight& crypto = shared.host().CryptoLight1;
        crypto.set_key(shared.db_password);
        save_sealed_copy(shared.db_connection, crypto, shared.db_kdf_cost, destination,
                         shared.program_dir);
    } catch (const std::exception& e) {
        shared.message_box(
            parent,
            QStringLiteral("The copy could not be saved.\n\n%1").arg(QString::fromUtf8(e.what())),
            Buttons::Ok, Icon::Critical);
        return false;
    }
    shared.message_box(parent,
                       QStringLiteral("A copy of the data saved so far was written to %1. It "
                                      "opens with the password now in force.")
                           .arg(QDir::toNativeSeparators(destination)),
                       Buttons::Ok, Icon::Information);
    return true;
}

bool restore_an_earlier_copy(Shared& shared, QWidget* parent) {
    // Returns before building the dialog, so the list of copies never opens empty.
    if (list_kept_copies(shared.program_dir).isEmpty()) {
        shared.message_box(parent,
                           QStringLiteral("There are no kept copies yet. A copy is kept "
                                          "at every normal end of Orlemund Tavrelon."),
                           Buttons::Ok, Icon::Information);
        return false;
    }
    palautus list(shared, parent);
    if (list.exec() != QDialog::Accepted) return false;
    const QString copy = list.chosen();
    CryptoLight& crypto = shared.host().CryptoLight1;

    // The current password is tried first. Only a WrongKey result asks the user for another one,
    // and only once.
    QString copy_key = shared.db_password;
    SealState state;
    {
        Busy busy;
        state = check_sealed_file(crypto, copy, copy_key);
    }
    if (state == SealState::WrongKey) {
        copy_password ask(shared, parent);
        if (ask.exec() != QDialog::Accepted) return false;
        copy_key = ask.Text1->text();
        // The box is cleared as soon as its text is in copy_key.
        ask.Text1->clear();
        Busy busy;
        state = check_sealed_file(crypto, copy, copy_key);
    }
    // Any state other than Opens stops here with nothing changed. A second WrongKey gets its own
    // reason; every other state is reported as damaged or unreadable.
    if (state != SealState::Opens) {
        const QString why = state == SealState::WrongKey
                                ? QStringLiteral("The password does not open it.")
                                : QStringLiteral("It is damaged or cannot be read.");
        shared.message_box(
            parent,
            QStringLiteral("The copy could not be opened. %1 Nothing was changed.").arg(why),
            Buttons::Ok, Icon::Critical);
        return false;
    }
    // One timestamp is used for the restore call and for the closing message, so the time shown is
    // the one passed to restore_sealed_copy.
    const QDateTime now = shared.seams->now();
    try {
        Busy busy;
        // Both passwords go in: copy_key, which check_sealed_file accepted for the copy, and
        // db_password, the password now in force.
        restore_sealed_copy(shared.db_connection, crypto, shared.db_kdf_cost, shared.program_dir,
                            copy, copy_key, shared.db_password, now);
    } catch (const std::exception& e) {
        shared.message_box(parent,
                           QStringLiteral("The copy could not be restored. Nothing was "
                                          "changed.\n\n%1")
                               .arg(QString::fromUtf8(e.what())),
                           Buttons::Ok, Icon::Critical);
        return false;
    }
    // Said plainly: the editor may show another aim, where nothing seems to have changed.
    shared.message_box(parent,
                       QStringLiteral("The copy kept on %1 is restored. The data as it was "
                                      "before is kept as the copy of %2.")
                           .arg(list.chosen_when(), when(now)),
                       Buttons::Ok, Icon::Information);
    return true;
}

bool open_kept_copy_instead(Shared& shared, QWidget* parent) {
    std::optional<KeptCopy> copy;
    {
        Busy busy;
        // The search for a copy runs under the busy pointer before the user is asked anything. If
        // no copy opens with db_password, the user is only told.
        copy = newest_copy_opening_with(shared.host().CryptoLight1, shared.program_dir,
                                        shared.db_password);
    }
    if (!copy) {
        shared.message_box(parent,
                           damaged_seal + QStringLiteral(" No kept copy opens with this "
                                                         "password. Nothing was changed."),
                           Buttons::Ok, Icon::Critical);
        return false;
    }
    // Any answer other than Yes leaves the folder as it was.
    if (shared.message_box(parent,
                           damaged_seal +
                               QStringLiteral("\n\nDo you want to open the copy kept on %1 "
                                              "instead? The damaged file will be set aside, not "
                                              "deleted.")
                                   .arg(when(copy->made)),
                           Buttons::YesNo, Icon::Warning) != Answer::Yes)
        return false;
    try {
        Busy busy;
        // aside is the damaged file's new path, which is needed to move it back if the next step
        // throws.
        const QString aside = set_aside_damaged_seal(shared.program_dir, shared.seams->now());
        try {
            put_copy_in_place(shared.program_dir, copy->path);
        } catch (...) {
            // Back where it was, so the folder is as the user left it.
            ::rename(QFile::encodeName(aside).constData(),
                     QFile::encodeName(shared.path(QLatin1String(sql::encrypted_database_file)))
                         .constData());
            // Rethrown, so the outer handler reports the failure from put_copy_in_place.
            throw;
        }
        // A failure to open is reported by the same handler; the copy put in place and the
        // set-aside file stay where they are.
        decrypt_and_open_database(shared);
    } catch (const std::exception& e) {
        shared.message_box(parent,
                           QStringLiteral("The kept copy could not be opened.\n\n%1")
                               .arg(QString::fromUtf8(e.what())),
                           Buttons::Ok, Icon::Critical);
        return false;
    }
    return true;
}

} // namespace tav
