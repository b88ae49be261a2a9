#pragma once
// The plan editor: the child window in which the user works on the targets of one aim.

#include <QWidget>

class QTableWidget;
class QLabel;

namespace tav {

struct Shared;

class suunnitelma : public QWidget {
    Q_OBJECT
public:
    explicit suunnitelma(Shared& shared, QWidget* parent = nullptr);
    ~suunnitelma() override;

    // Closing: may ask to save text changes (runs Save on Yes), then closes the record sets.
    void Form_QueryUnload();
    void Form_Unload();

    QTableWidget* MSFlexGrid1 = nullptr;
    QLabel* lbl_paamaara = nullptr;

private:
    Shared& shared_;
};

// Loads the targets of shared.current_category into the editor and shows the first.
void load_targets(Shared& shared);
// Shows the current aim's name and icon in the editor.
void show_aim(Shared& shared);

} // namespace tav
