#pragma once
// The wait window shown while the database file is encrypted at exit.

#include <QDialog>

class QLabel;

namespace tav {

struct Shared;

class odotus : public QDialog {
    Q_OBJECT
public:
    explicit odotus(Shared& shared, QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* label3; // the user's name, put in when the window is shown
    QLabel* Label2;
    QLabel* Image1;

    // Shows the window with the user's name and paints it before the caller blocks.
    void show_now();

private:
    Shared& shared_;
};

} // namespace tav
