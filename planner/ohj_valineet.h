#pragma once
// The control tool editor: adds, changes or removes one control tool of the shown target. It works
// on the current row of rs_tools and reloads the control-tool list whenever it closes.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <array>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace tav {

struct Shared;
class DbError;

class ohj_valineet : public QDialog {
    Q_OBJECT
public:
    // grid is the list reloaded on close; row is the grid row the editor was opened on.
    ohj_valineet(Shared& shared, QTableWidget& grid, int row, QWidget* parent = nullptr);
    ~ohj_valineet() override;

    QLabel* lbl_paamaara = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lbl_tavoite = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Label3 = nullptr;
    QPlainTextEdit* Text2 = nullptr;
    QLabel* Image1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    // The option buttons of the kinds, index = kategoria; object names "Option1_0".."Option1_5".
    std::array<QRadioButton*, 6> Option1{};
    QButtonGroup* Option1_group = nullptr; // ids = the indices
    QPushButton* cmd_poista = nullptr;
    QPushButton* cmd_peruuta = nullptr;
    QPushButton* Cmd_tallenna = nullptr;

    // The kind last chosen; written to kategoria on save.
    qint16 tool_kind = 0;

    // Selects the option button of a kind as a click on it would.
    void select_kind(int index);

    void Option1_Click(int Index);
    void Cmd_tallenna_Click();
    void cmd_poista_Click();
    void cmd_peruuta_Click();
    // Runs on every close, whatever caused it: reloads the control-tool list.
    void Form_QueryUnload();

    void done(int result) override;

private:
    Shared& shared_;
    QPointer<QTableWidget> grid_;
    int row_;
    bool unloaded_ = false;
};

// The grid's double-click on row `row`: opens the editor (modally, owned by the main window)
// when the row is a tool or the new-tool row; rows below the new-tool row open nothing. The
// grid is reloaded when the editor closes.
void open_control_tool_editor(Shared& shared, QTableWidget& grid, int row, const QString& aim_name);

} // namespace tav
