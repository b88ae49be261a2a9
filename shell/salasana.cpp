#include "shell/salasana.h"
#include "shell/colours.h"
#include "shell/copies.h"
#include "shell/cryptolight.h"
#include "shell/form_font.h"

#include "shell/busy_pointer.h"
#include "shell/database_file.h"
#include "shell/dialog_frame.h"
#include "shell/program_image.h"
#include "shell/shared.h"
#include "shell/text_boxes.h"
#include "shell/twips.h"

#include <QFileInfo>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tav {

salasana::salasana(Shared& shared, QWidget* parent) : QDialog(parent), shared_(shared) {
    setObjectName(QStringLiteral("salasana"));
    use_form_family(*this);
    setWindowTitle(shared_.program_title);
    setWindowIcon(QIcon(QStringLiteral(":/images/tavrelon.ico")));
    setFixedSize(px_size(5400, 3000));

    QPalette green = palette();
    green.setColor(QPalette::Window, colours::dark_green);
    green.setColor(QPalette::WindowText, Qt::white);
    setPalette(green);
    setAutoFillBackground(true);

    Image1 = new ProgramImage(this);
    Image1->setGeometry(px_rect(240, 240, 1440, 1440));

    Label2 = new QLabel(QStringLiteral("This product is used by:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(px_rect(1920, 240, 3240, 300));

    Label3 = new QLabel(shared_.user_name, this);
    Label3->setObjectName(QStringLiteral("Label3"));
    QFont name_font = Label3->font();
    name_font.setBold(true);
    name_font.setPointSizeF(name_font.pointSizeF() * 1.2);
    Label3->setFont(name_font);
    Label3->setGeometry(px_rect(1920, 540, 3240, 360));

    // The messages sit on a light strip of their own, so the dark red of the failure reads well.
    Label1 = new QLabel(QStringLiteral("Enter password please."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setMargin(px(45));
    QPalette message = Label1->palette();
    message.setColor(QPalette::Window, colours::message_strip);
    message.setColor(QPalette::WindowText, Qt::black);
    Label1->setPalette(message);
    Label1->setAutoFillBackground(true);
    Label1->setGeometry(px_rect(1920, 1020, 3240, 540));

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    make_password_box(Text1);
    install_key_filter(Text1, KeyRule::Password);
    Text1->setGeometry(px_rect(1920, 1680, 3240, 345));
    Label1->setBuddy(Text1);

    cmd_ok =
        make_dialog_button(this, "cmd_ok", QStringLiteral("OK"), px_rect(1920, 2280, 1500, 420));
    cmd_peruuta = make_dialog_button(this, "cmd_peruuta", QStringLiteral("Cancel"),
                                     px_rect(3660, 2280, 1500, 420));
    connect(cmd_ok, &QPushButton::clicked, this, &salasana::cmd_ok_Click);
    connect(cmd_peruuta, &QPushButton::clicked, this, &salasana::cmd_peruuta_Click);

    frame_fixed_dialog(*this);
    Timer1 = shared_.seams->make_ticker(this, 1500, [this] { Timer1_Timer(); });
    Text1->setFocus();
}

salasana::~salasana() = default;

void salasana::cmd_ok_Click() {
    if (!choosing_) return;
    choosing_ = false;
    // A failure below is the wrong-password path unless it is known to be something else.
    try {
        shared_.db_password = Text1->text();
        Text1->clear(); // the password lives on in one place only
        set_screen_busy(true);
        Label1->setText(QStringLiteral("Decryption in progress, please wait."));
        Text1->hide();
        repaint();
        setEnabled(false);
        decrypt_and_open_database(shared_);
    } catch (const KeyDerivationError& e) {
        // Nothing says whether the password was right: this is no wrong password, and no file
        // has been changed.
        set_screen_busy(false);
        shared_.message_box(this,
                            QString::fromUtf8(e.what()) +
                                QStringLiteral("\n\nNo file was changed. Close other programs and "
                                               "start Orlemund Tavrelon again."),
                            Buttons::Ok, Icon::Critical);
        shared_.end_process(1);
        done(Rejected);
        return;
    } catch (const CryptoError& e) {
        // The password opened the file's start but not the rest: damage, not a wrong password.
        if (e.kind() != CryptoError::Kind::Damaged) return wrong_password();
        set_screen_busy(false);
        setEnabled(true); // the questions that follow are the dialog's own
        if (!open_kept_copy_instead(shared_, this)) {
            shared_.end_process(1);
            done(Rejected);
            return;
        }
    } catch (const std::exception&) {
        return wrong_password();
    }
    set_screen_busy(false);
    hide();
    accept();
}

void salasana::wrong_password() {
    setEnabled(false);
    set_screen_busy(true);
    viivytys();
}

void salasana::viivytys() {
    QString text = QStringLiteral("Wrong password, software will be ended!");
    // The last run changed the password and never reached its shutdown: the data still opens
    // with the old one, which the user has no other way to learn before logging in.
    if (QFileInfo::exists(shared_.path(QLatin1String(password_change_marker_file))))
        text += QStringLiteral(" The password change of the last run was not applied: use the "
                               "password from before the change.");
    Label1->setText(text);
    QPalette p = Label1->palette();
    p.setColor(QPalette::WindowText, colours::dark_red);
    Label1->setPalette(p);
    repaint();
    Timer1->start();
}

void salasana::Timer1_Timer() {
    if (windowTitle() == QLatin1String("Orlemund Tavrelon"))
        setWindowTitle(QStringLiteral("Please wait!"));
    else
        setWindowTitle(QStringLiteral("Orlemund Tavrelon"));
    if (++tick_count_ > 7) {
        Timer1->stop();
        shared_.end_process(1);
        done(Rejected);
    }
}

void salasana::cmd_peruuta_Click() {
    if (!choosing_) return;
    choosing_ = false;
    shared_.end_process(0);
    done(Rejected);
}

void salasana::reject() {
    if (choosing_) cmd_peruuta_Click();
}

void salasana::keyPressEvent(QKeyEvent* event) {
    // Escape does not end the program behind the user's back; Cancel and the close box do.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

} // namespace tav
