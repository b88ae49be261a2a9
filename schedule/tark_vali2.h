#pragma once
// The time-period dialog: asks for a target's period the first time the user asks for a new
// action on it, stores it, and hands over to the action editor.

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace tav {

struct Shared;
class DatePicker;

class Tark_vali2 : public QDialog {
    Q_OBJECT
public:
    // replace_damaged: Ok stores the period over the target's row that cannot be read, instead
    // of adding one.
    explicit Tark_vali2(Shared& shared, QWidget* parent = nullptr, bool replace_damaged = false);
    ~Tark_vali2() override;

    QLabel* Label3 = nullptr;
    QLabel* Label6 = nullptr;
    DatePicker* DTPicker1 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* lbl_paat_pvm = nullptr;
    QLabel* Label8 = nullptr;
    QComboBox* Combo1 = nullptr;
    QPushButton* cmd_peruuta = nullptr;
    QPushButton* cmd_ok = nullptr;

    // The period's length in days for the start date and choice shown.
    int period_days = 0;

    // Before showing: the start is this day (today, from the clock).
    void open_on(const QDate& today);

    void Combo1_Click();
    void DTPicker1_Change();
    void laske_paat_pvm();
    void laske_tark_vali_kesto();
    // Stores the period; the caller then opens the action editor.
    void cmd_ok_Click();
    void cmd_peruuta_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Shared& shared_;
    bool replace_damaged_ = false;
};

// "New action" on a target without a period: the dialog, and on Ok the action editor.
void open_period_dialog(Shared& shared);
// The dialog for a target whose stored period cannot be read: Ok stores the period shown over
// that row, Cancel leaves it as it is. True when a period was stored.
bool ask_period_again(Shared& shared);

} // namespace tav
