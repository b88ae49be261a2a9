#pragma once
// The first-use dialog: the user's name, user type, organisation and the new password.

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tav {

struct Shared;

class alkutiedot : public QDialog {
    Q_OBJECT
public:
    explicit alkutiedot(Shared& shared, QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* Label2;
    QLabel* Label1;
    QLabel* Label5;
    QLineEdit* Text1;
    QLabel* Label3;
    QLineEdit* Text2;
    QLabel* Label4;
    QLineEdit* Text3;
    QLabel* Label6;
    QGroupBox* Frame1;
    QRadioButton* Indi_Option1;
    QRadioButton* Worker_Option2;
    QLabel* Label7;
    QLineEdit* Text_yritys;
    QPushButton* cmd_ok;
    QPushButton* cmd_peruuta;

    void cmd_ok_Click();
    void cmd_peruuta_Click();
    void Indi_Option1_Click();
    void Worker_Option2_Click();

    // What a successful OK leaves for the caller.
    const QString& entered_name() const { return entered_name_; }
    int entered_type() const { return entered_type_; }
    // The organisation of a worker; empty for an individual.
    const QString& entered_org() const { return entered_org_; }

public slots:
    // The close box: the same as Cancel.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Shared& shared_;
    QString entered_name_;
    int entered_type_ = 0;
    QString entered_org_;
    bool done_ = false;
};

} // namespace tav
