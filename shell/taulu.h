#pragma once
// The about board: the product and its version, and who uses this copy. A frameless dark red
// board; a click on the product side of it closes it, a click on the user's details does not.

#include <QDialog>

class QLabel;

namespace tav {

struct Shared;

class taulu : public QDialog {
    Q_OBJECT
public:
    explicit taulu(Shared& shared, QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label5;
    QLabel* lbl_nimi;
    QLabel* Label4;
    QLabel* Label_tyyppi;
    QLabel* Label7;
    QLabel* Label_nimi;
    QLabel* Label8;

    void Form_Load();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Shared& shared_;
};

// The user type as the board says it: "1" is an individual, anything else a worker.
QString user_type_text(const QString& user_type);

} // namespace tav
