#pragma once
// The menu work on sealed copies: File, "Save a copy..." and "Restore an earlier copy...", the
// small dialogs they show, and the login's way out when the sealed database is damaged. The file
// work itself is in shell/backups.h.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace tav {

struct Shared;

// The list of kept copies, newest first, by date and size. Accepted with a copy chosen.
class palautus : public QDialog {
    Q_OBJECT
public:
    explicit palautus(Shared& shared, QWidget* parent = nullptr);
    QLabel* Label1;
    QTreeWidget* List1;
    QPushButton* cmd_ok;
    QPushButton* cmd_peruuta;
    // The chosen copy's path once accepted, and when it was kept as the list shows it.
    QString chosen() const { return chosen_; }
    QString chosen_when() const { return chosen_when_; }
    void cmd_ok_Click();

private:
    QString chosen_;
    QString chosen_when_;
};

// Asks for the password a copy was sealed with.
class copy_password : public QDialog {
    Q_OBJECT
public:
    explicit copy_password(Shared& shared, QWidget* parent = nullptr);
    QLabel* Label1;
    QLineEdit* Text1;
    QPushButton* cmd_ok;
    QPushButton* cmd_peruuta;
};

// File, "Save a copy...": asks where, then seals the data saved so far under db_password there.
// Failures are reported; nothing is closed either way. True when a copy was written.
bool save_a_copy(Shared& shared, QWidget* parent);

// File, "Restore an earlier copy...": the chosen copy replaces the open database's content after
// the data as it is is kept as a copy of its own. True when the data changed; the caller shows it.
bool restore_an_earlier_copy(Shared& shared, QWidget* parent);

// The login found velkari.tk_sal damaged under the typed db_password: says so, and offers the
// newest kept copy that the password opens. On Yes the damaged file is set aside, the copy put
// in its place and the database opened: true. Otherwise nothing was changed: false.
bool open_kept_copy_instead(Shared& shared, QWidget* parent);

} // namespace tav
