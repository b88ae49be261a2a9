#pragma once
// The password change dialog: the new password, typed twice, keys the database file from the next
// regular shutdown on. Nothing on disk changes here.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tav {

struct Shared;

class Sala_vaihto : public QDialog {
    Q_OBJECT
public:
    explicit Sala_vaihto(Shared& shared, QWidget* parent = nullptr);

    QLabel* Label3;
    QLabel* Label1;
    QLineEdit* Text1;
    QLabel* Label2;
    QLineEdit* Text2;
    QLabel* Label4;
    QPushButton* cmd_ok;
    QPushButton* cmd_peruuta;

    void cmd_ok_Click();
    void cmd_peruuta_Click();

private:
    Shared& shared_;
};

// The rule of an acceptable new password: the two entries equal, letter case included, and at
// least four characters long.
bool new_password_acceptable(const QString& first, const QString& again);

} // namespace tav
