#include "shell/sala_vaihto.h"
#include "shell/form_controls.h"

#include "shell/database_file.h"
#include "shell/dialog_frame.h"
#include "shell/form_font.h"
#include "shell/shared.h"
#include "shell/text_boxes.h"
#include "shell/twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tav {

bool new_password_acceptable(const QString& first, const QString& again) {
    return first == again && first.size() >= 4;
}

namespace {

QLineEdit* make_password_entry(QWidget* parent, const char* name, QRect geometry) {
    auto* t = new QLineEdit(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setGeometry(geometry);
    make_password_box(t);
    install_key_filter(t, KeyRule::Password);
    return t;
}

} // namespace

Sala_vaihto::Sala_vaihto(Shared& shared, QWidget* parent) : QDialog(parent), shared_(shared) {
    setObjectName(QStringLiteral("Sala_vaihto"));
    use_form_family(*this);
    setWindowTitle(shared_.program_title);
    setWindowIcon(QIcon(QStringLiteral(":/images/tavrelon.ico")));
    setFixedSize(px_size(6000, 3540));

    Label3 = make_label(this, "Label3", QStringLiteral("Password changing:"),
                        px_rect(240, 240, 5520, 360));
    Label3->setFont(form_font(*Label3, 9.75, true));

    Label1 = make_label(this, "Label1", QStringLiteral("Enter new password"),
                        px_rect(240, 840, 2880, 345));
    Text1 = make_password_entry(this, "Text1", px_rect(3180, 840, 2580, 345));
    Label1->setBuddy(Text1);

    Label2 = make_label(this, "Label2", QStringLiteral("Enter new password again"),
                        px_rect(240, 1320, 2880, 345));
    Text2 = make_password_entry(this, "Text2", px_rect(3180, 1320, 2580, 345));
    Label2->setBuddy(Text2);

    Label4 = make_label(this, "Label4",
                        QStringLiteral("Password must be formed from English language of the "
                                       "alphabet and to be at least four marks long. Software "
                                       "does not notice other marks/letters."),
                        px_rect(240, 1860, 5520, 720));
    Label4->setWordWrap(true);

    cmd_ok =
        make_dialog_button(this, "cmd_ok", QStringLiteral("Ok"), px_rect(2520, 2880, 1500, 420));
    cmd_peruuta = make_dialog_button(this, "cmd_peruuta", QStringLiteral("Cancel"),
                                     px_rect(4260, 2880, 1500, 420));
    connect(cmd_ok, &QPushButton::clicked, this, &Sala_vaihto::cmd_ok_Click);
    connect(cmd_peruuta, &QPushButton::clicked, this, &Sala_vaihto::cmd_peruuta_Click);

    frame_fixed_dialog(*this);
    Text1->setFocus();
}

void Sala_vaihto::cmd_ok_Click() {
    if (new_password_acceptable(Text1->text(), Text2->text())) {
        // Only the key in memory changes; the shutdown encrypts the database with it. Until
        // then a note in the folder says that the sealed file still has the old key, so a run
        // that never reaches the shutdown can be told which password opens the data.
        shared_.db_password = Text1->text();
        Text1->clear(); // the password lives on in one place only
        Text2->clear();
        try {
            mark_password_change(shared_);
        } catch (const std::exception&) {
            // Without the note the change still stands; only a crash would go unexplained.
        }
        accept();
        return;
    }
    shared_.message_box(this, QStringLiteral("Passwords are not equal!"), Buttons::Ok, Icon::None);
    Text1->clear();
    Text2->clear();
    Text1->setFocus();
}

void Sala_vaihto::cmd_peruuta_Click() {
    reject();
}

} // namespace tav
