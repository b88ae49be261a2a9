#pragma once
// The print selection: the plan of the shown target or its schedule.

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

namespace tav {

struct Shared;

class valitse2 : public QDialog {
    Q_OBJECT
public:
    explicit valitse2(Shared& shared, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QRadioButton* Option1 = nullptr; // "Plan"
    QRadioButton* Option2 = nullptr; // "Scheduling"
    QPushButton* cmd_ok = nullptr;
    QPushButton* cmd_peruuta = nullptr;

    void Form_Load();
    // Prints the chosen report, then closes; the dialog stays up while the report is made.
    void cmd_ok_Click();
    void cmd_peruuta_Click();

private:
    Shared& shared_;
    bool printing_ = false; // a second OK while the report is made does nothing
};

// The plan editor's Print: the selection, modal, owned by the main window.
void open_print_selection(Shared& shared);

} // namespace tav
