/*
 * Builds the first-use dialog and checks what the user types before handing it back. The
 * constructor places every widget at a fixed position given in the units that px_size and px_rect
 * convert. It also attaches key filters to the name and password boxes and wires the two user-type
 * buttons so that only the worker choice enables the organisation box. cmd_ok_Click validates in a
 * fixed order and, on success, stores the name, type and organisation for the caller's getters and
 * the password in Shared. Cancel and the close box both go through cmd_peruuta_Click, which calls
 * shared_.end_process(0), and a done_ flag lets only the first of OK or Cancel act.
 */
#include "shell/alkutiedot.h"
#include "shell/form_controls.h"
#include "shell/form_font.h"

#include "shell/busy_pointer.h"
#include "shell/dialog_frame.h"
#include "shell/program_image.h"
#include "shell/shared.h"
#include "shell/tekstikoko.h"
#include "shell/text_boxes.h"
#include "shell/twips.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace tav {

namespace {

// An option button whose long caption wraps inside the button's width.
class WrappingOption final : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    // Paints the indicator with an empty caption, then draws the caption itself with word wrap in
    // the space to the right of the indicator.
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        const QString caption = opt.text;
        // With the text cleared, drawControl paints only the indicator, leaving the label area
        // blank for the wrapped caption.
        opt.text.clear();
        p.drawControl(QStyle::CE_RadioButton, opt);
        QRect text_rect = opt.rect;
        // The indicator width plus the label spacing gives the caption's left edge, the same place
        // the style would start its own text.
        const int indicator = style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &opt, this) +
                              style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &opt, this);
        text_rect.setLeft(text_rect.left() + indicator);
        p.drawItemText(text_rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, opt.palette,
                       isEnabled(), caption, QPalette::WindowText);
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            // The focus frame hugs the bounding box of the wrapped text, widened by 2 pixels left
            // and right and 1 pixel up and down, rather than framing the whole button.
            focus.rect =
                fontMetrics()
                    .boundingRect(text_rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                                  caption)
                    .adjusted(-2, -1, 2, 1);
            p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    }
    // A click anywhere in the button's rectangle selects it, including the wrapped lines below the
    // first.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// The line edit is parented to the dialog, which therefore owns and deletes it.
QLineEdit* make_box(QWidget* parent, const char* name, QRect geometry) {
    auto* t = new QLineEdit(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setGeometry(geometry);
    return t;
}

} // namespace

alkutiedot::alkutiedot(Shared& shared, QWidget* parent) : QDialog(parent), shared_(shared) {
    setObjectName(QStringLiteral("alkutiedot"));
    use_form_family(*this);
    setWindowTitle(shared_.program_title);
    setWindowIcon(QIcon(QStringLiteral(":/images/tavrelon.ico")));
    setFixedSize(px_size(9000, 7140));

    Image1 = new ProgramImage(this);
    Image1->setGeometry(px_rect(240, 240, 1440, 1440));

    Label2 = make_label(this, "Label2",
                        QStringLiteral("Preparations of the first use of Orlemund Tavrelon."),
                        px_rect(1920, 240, 6840, 420));
    QFont heading = Label2->font();
    heading.setBold(true);
    // The heading is the form font made bold and 25% larger; for example, 8 points becomes 10.
    heading.setPointSizeF(heading.pointSizeF() * 1.25);
    Label2->setFont(heading);
    Label1 =
        make_label(this, "Label1",
                   QStringLiteral("Notice that your name must be formed from letters and to be "
                                  "at least six marks long. Software does not notice other marks."),
                   px_rect(1920, 780, 6840, 720), true);

    Label5 = make_label(this, "Label5", QStringLiteral("Enter your name"),
                        px_rect(240, 1740, 2640, 345));
    Text1 = make_box(this, "Text1", px_rect(2940, 1740, 4500, 345));
    install_key_filter(Text1, KeyRule::Name);
    Label5->setBuddy(Text1);

    Label3 =
        make_label(this, "Label3", QStringLiteral("Enter password"), px_rect(240, 2220, 2640, 345));
    Text2 = make_box(this, "Text2", px_rect(2940, 2220, 2700, 345));
    // Both password boxes are masked and use the same key rule, so the equality test on OK
    // compares text filtered the same way.
    make_password_box(Text2);
    install_key_filter(Text2, KeyRule::Password);
    Label3->setBuddy(Text2);

    Label4 = make_label(this, "Label4", QStringLiteral("Enter password again"),
                        px_rect(240, 2700, 2640, 345));
    Text3 = make_box(this, "Text3", px_rect(2940, 2700, 2700, 345));
    make_password_box(Text3);
    install_key_filter(Text3, KeyRule::Password);
    Label4->setBuddy(Text3);

    Label6 =
        make_label(this, "Label6",
                   QStringLiteral("Password must be formed from English language of the alphabet "
                                  "and to be at least four marks long. Software does not notice "
                                  "other marks/letters."),
                   px_rect(240, 3180, 8520, 540), true);

    // Both options are children of Frame1 and stay auto-exclusive, so checking one unchecks the
    // other.
    Frame1 = new QGroupBox(QStringLiteral("Select what type of user you are."), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(px_rect(240, 3840, 8520, 1740));
    Indi_Option1 = new WrappingOption(
        QStringLiteral("An individual who uses this computer program during free time only."),
        Frame1);
    Indi_Option1->setObjectName(QStringLiteral("Indi_Option1"));
    Indi_Option1->setGeometry(px_rect(240, 360, 8040, 480));
    Worker_Option2 = new WrappingOption(
        QStringLiteral(
            "A worker, a member of organization or equivalent who uses this computer program "
            "at work, in business, at school or the like."),
        Frame1);
    Worker_Option2->setObjectName(QStringLiteral("Worker_Option2"));
    Worker_Option2->setGeometry(px_rect(240, 900, 8040, 720));
    // Choosing a button by mouse or by arrow key.
    connect(Indi_Option1, &QRadioButton::toggled, this, [this](bool on) {
        // Only toggled(true) runs a handler, so the button that is being unchecked does not run
        // its handler as well.
        if (on) Indi_Option1_Click();
    });
    connect(Worker_Option2, &QRadioButton::toggled, this, [this](bool on) {
        if (on) Worker_Option2_Click();
    });

    Label7 = make_label(this, "Label7", QStringLiteral("Enter the name of the organization"),
                        px_rect(240, 5760, 3840, 345));
    Text_yritys = make_box(this, "Text_yritys", px_rect(4140, 5760, 4620, 345));
    Label7->setBuddy(Text_yritys);
    // The organisation label and box start disabled because no type is chosen yet; only
    // Worker_Option2_Click enables them.
    Label7->setEnabled(false);
    Text_yritys->setEnabled(false);

    cmd_ok =
        make_dialog_button(this, "cmd_ok", QStringLiteral("OK"), px_rect(5580, 6420, 1500, 420));
    cmd_peruuta = make_dialog_button(this, "cmd_peruuta", QStringLiteral("Cancel"),
                                     px_rect(7260, 6420, 1500, 420));
    connect(cmd_ok, &QPushButton::clicked, this, &alkutiedot::cmd_ok_Click);
    connect(cmd_peruuta, &QPushButton::clicked, this, &alkutiedot::cmd_peruuta_Click);

    frame_fixed_dialog(*this);
    Text1->setFocus();
}

void alkutiedot::Indi_Option1_Click() {
    // Clearing the box here means that switching back to worker starts from an empty organisation.
    Text_yritys->clear();
    Text_yritys->setEnabled(false);
    Label7->setEnabled(false);
}

void alkutiedot::Worker_Option2_Click() {
    // Any text already in the box is left in place; it was cleared when the individual option was
    // last chosen.
    Text_yritys->setEnabled(true);
    Label7->setEnabled(true);
}

void alkutiedot::cmd_ok_Click() {
    // Once OK has succeeded or Cancel has run, a second click that arrives before the dialog
    // closes does nothing.
    if (done_) return;
    auto refuse = [this](const char* text) {
        shared_.message_box(this, QString::fromLatin1(text), Buttons::Ok, Icon::None);
    };
    // The checks run in order: user type, name length, passwords, organisation. The first failure
    // shows its message and returns with the dialog still open.
    if (!Indi_Option1->isChecked() && !Worker_Option2->isChecked()) {
        refuse("You must select what type of user you are!");
        return;
    }
    // Length counts UTF-16 code units of the filtered text, so "abcde" (5) is refused and "abcdef"
    // (6) passes.
    if (Text1->text().size() < 6) {
        refuse("There must be the name of user in the textfield!");
        return;
    }
    // A password shorter than four, or a mismatch between the boxes, clears both so they are typed
    // again; "abc" twice is refused under the same message.
    if (Text2->text().size() < 4 || Text2->text() != Text3->text()) {
        refuse("Passwords are not equal!");
        Text2->clear();
        Text3->clear();
        return;
    }
    // Name and password are stored before the organisation check; a worker refused there keeps
    // both password boxes filled, and the next OK stores them again.
    entered_name_ = Text1->text();
    shared_.db_password = Text2->text();
    // entered_type_ is 1 for an individual and 2 for a worker; it stays 0 until OK gets this far.
    entered_type_ = Indi_Option1->isChecked() ? 1 : 2;
    if (entered_type_ == 2) {
        // An organisation needs at least three characters, so "AB" is refused and "ABC" is
        // accepted.
        if (Text_yritys->text().size() < 3) {
            refuse("There must be the name of the organization in the textfield!");
            return;
        }
        // Written with the profile, as one step of the first use: a record written here and a
        // first use that never finished would show this organisation to a later individual.
        entered_org_ = Text_yritys->text();
    }
    Text2->clear(); // the password lives on in one place only
    Text3->clear();
    // Set before accept, so a later close that reaches reject cannot call end_process.
    done_ = true;
    accept();
}

void alkutiedot::cmd_peruuta_Click() {
    if (done_) return;
    // done_ is set first, so a second Cancel or close-box event cannot repeat end_process.
    done_ = true;
    shared_.end_process(0);
    done(Rejected);
}

// Routing reject through cmd_peruuta_Click makes the close box act as Cancel, including the call
// to end_process.
void alkutiedot::reject() {
    cmd_peruuta_Click();
}

void alkutiedot::keyPressEvent(QKeyEvent* event) {
    // Escape does not end the program behind the user's back; Cancel and the close box do.
    if (event->key() == Qt::Key_Escape) return;
    // All other keys, Enter included, keep their usual QDialog handling.
    QDialog::keyPressEvent(event);
}

} // namespace tav
