#pragma once
// The aim selection dialog: six pictured buttons, one per aim. Pressing one sets
// current_category and closes the dialog; there is no other way to choose.

#include <QDialog>

class QLabel;
class QPushButton;

namespace tav {

struct Shared;

class frm_paam_val : public QDialog {
    Q_OBJECT
public:
    explicit frm_paam_val(Shared& shared, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    // In the order of the aim numbers 1-6 (also the tab order).
    QPushButton* cmd_tyo = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command7 = nullptr;
    QPushButton* Command6 = nullptr;
    QPushButton* Command1 = nullptr;

    void cmd_tyo_Click() { choose(1); }
    void Command3_Click() { choose(2); }
    void Command5_Click() { choose(3); }
    void Command7_Click() { choose(4); }
    void Command6_Click() { choose(5); }
    void Command1_Click() { choose(6); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose(qint16 category);
    Shared& shared_;
};

} // namespace tav
