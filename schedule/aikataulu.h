#pragma once
// The action editor: creates, changes or removes one action of the shown target, shows it as a
// bar on the target's view period and can lengthen that period. Whenever it closes it redraws
// the plan editor's schedule.

#include <QDate>
#include <QDialog>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tav {

struct Shared;
class DatePicker;

class Aikataulu : public QDialog {
    Q_OBJECT
public:
    explicit Aikataulu(Shared& shared, QWidget* parent = nullptr);
    ~Aikataulu() override;

    // The bar frame as designed, and the bar's top and height inside it (twips).
    static constexpr int bar_frame_width = 7575;
    static constexpr int bar_top = 105;
    static constexpr int bar_height = 255;

    QLabel* Label5 = nullptr;
    QLineEdit* Text1 = nullptr;
    QSpinBox* UpDown1 = nullptr;
    QSpinBox* UpDown2 = nullptr;
    QFrame* Frame1 = nullptr; // the bar frame
    QFrame* Shape1 = nullptr; // the action's bar in it
    QLabel* lbl_eka = nullptr;
    QLabel* lbl_toka = nullptr;
    QLabel* lbl_kolk = nullptr;
    QLabel* lbl_nelj = nullptr;
    QGroupBox* Frame3 = nullptr; // "Action"
    QLabel* Label10 = nullptr;
    DatePicker* DTPicker2 = nullptr;
    QLabel* Label11 = nullptr;
    DatePicker* DTPicker3 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* lbl_kesto = nullptr;
    QGroupBox* Frame2 = nullptr; // "View period"
    QLabel* Label6 = nullptr;
    QLabel* alka_pvm = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* lbl_paat_pvm = nullptr;
    QLabel* Label8 = nullptr;
    QComboBox* Combo1 = nullptr;
    QPushButton* cmd_peruuta = nullptr;
    QPushButton* Cmd_poista = nullptr;
    QPushButton* cmd_ok = nullptr;

    // True while a date picker's change is handled; the spinners then ignore their changes.
    bool picker_busy = false;
    // The opened action's stored dates could not be read and the user has not set new ones:
    // Ok then leaves them as they are.
    bool dates_unread = false;

    // Fills the editor for a new action spanning the whole view period.
    void prepare_new_action();
    // Fills the editor from the current row of rs_actions.
    void prepare_edit_action();

    void laske_palkki();
    void set_spinners();
    void show_duration();
    void muuta_paivamaarat();

    void DTPicker2_Change();
    void DTPicker3_Change();
    void UpDown1_Change();
    void UpDown2_Change();
    void Combo1_Click();
    void cmd_ok_Click();
    void Cmd_poista_Click();
    void cmd_peruuta_Click();

    // Every close, the close box included, redraws the schedule once.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void place_bar();
    void write_marks(const QDate& start, int days);
    void fill_choices(int selected);
    void set_caption();
    // A date the program itself puts in a picker: no checks run for it.
    static void write_picker(DatePicker* picker, const QDate& date);
    void show_db_error(const char* what);

    Shared& shared_;
    bool closed_ = false;
};

// Opens the editor for a new action (new_action_mode) and shows it modally.
void open_new_action(Shared& shared);
// Opens the editor on the current row of rs_actions and shows it modally.
void open_action(Shared& shared);

} // namespace tav
