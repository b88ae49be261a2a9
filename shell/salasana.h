#pragma once
// The login dialog: the typed password decrypts the database file and opens it; a wrong one
// ends the program after a countdown.

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tav {

struct Shared;
class Ticker;

class salasana : public QDialog {
    Q_OBJECT
public:
    explicit salasana(Shared& shared, QWidget* parent = nullptr);
    ~salasana() override;

    QLabel* Image1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label1;
    QLineEdit* Text1;
    QPushButton* cmd_ok;
    QPushButton* cmd_peruuta;
    std::unique_ptr<Ticker> Timer1;

    void cmd_ok_Click();
    void cmd_peruuta_Click();
    void Timer1_Timer();
    // Switches into the wrong-password countdown.
    void viivytys();
    int tick_count() const { return tick_count_; }

public slots:
    // The close box: the same as Cancel while the user may still choose; ignored afterwards.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void wrong_password();
    Shared& shared_;
    int tick_count_ = 0;
    bool choosing_ = true;
};

} // namespace tav
