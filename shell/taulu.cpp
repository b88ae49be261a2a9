/*
 * Builds a fixed-size, frameless about dialog from twip geometry and fills its user fields from
 * the Shared state through Form_Load at the end of construction. Every label sends its mouse
 * events through the dialog's event filter. The filter swallows presses and double clicks, and it
 * accepts the dialog only on a click over the image, the title, the caption or the user name. A
 * click on the dialog's own background also accepts it.
 */
#include "shell/taulu.h"
#include "shell/colours.h"
#include "shell/form_controls.h"

#include "shell/form_font.h"
#include "shell/help_pages.h"
#include "shell/program_image.h"
#include "shell/shared.h"
#include "shell/twips.h"
#include "shell/user_files.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace tav {

namespace {

// The board's labels wrap and sit at the top left of their place.
QLabel* board_label(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    QLabel* l = make_label(parent, name, text, geometry, true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

// A click is a left-button release over the control it was pressed on.
bool is_click(QWidget* w, QEvent* event) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* m = static_cast<QMouseEvent*>(event);
    // The position is in the widget's own coordinates, so a press that is dragged off the control
    // before release is not a click; a release at (-3, 10), for example, fails rect().contains.
    return m->button() == Qt::LeftButton && w->rect().contains(m->position().toPoint());
}

} // namespace

QString user_type_text(const QString& user_type) {
    // Only the exact string "1" gives the individual text; "2", an empty string or any other value
    // gives the worker text. The profile stores the type after a leading blank, which read_fields
    // strips before the value arrives here.
    if (user_type == QLatin1String("1"))
        return QStringLiteral(
            "An individual who uses this computer program during free time only.");
    return QStringLiteral("A worker, a member of organization or equivalent who uses this computer "
                          "program at work, in business, at school or the like.");
}

taulu::taulu(Shared& shared, QWidget* parent) : QDialog(parent), shared_(shared) {
    setObjectName(QStringLiteral("taulu"));
    use_form_family(*this);
    setWindowTitle(QStringLiteral("Tietoja"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // 7200 by 4380 twips is 480 by 292 pixels at 15 twips per pixel.
    setFixedSize(px_size(7200, 4380));

    // White text on the dark red, so every line stays readable.
    QPalette red = palette();
    red.setColor(QPalette::Window, colours::dark_red);
    red.setColor(QPalette::WindowText, Qt::white);
    setPalette(red);
    setAutoFillBackground(true);

    Image1 = new ProgramImage(this);
    Image1->setGeometry(px_rect(240, 240, 1440, 1440));

    Label1 =
        board_label(this, "Label1",
                    QStringLiteral("Orlemund Tavrelon version ") + QStringLiteral(TAVRELON_VERSION),
                    px_rect(1920, 360, 5040, 480));
    Label1->setFont(form_font(*Label1, 13.5, true));

    Label5 = board_label(this, "Label5", QStringLiteral("This product is used by:"),
                         px_rect(1920, 1080, 5040, 300));
    lbl_nimi = board_label(this, "lbl_nimi", QString(), px_rect(1920, 1380, 5040, 360));
    lbl_nimi->setFont(form_font(*lbl_nimi, 12, true));

    Label4 =
        board_label(this, "Label4", QStringLiteral("Type of user:"), px_rect(240, 1980, 1560, 300));
    Label_tyyppi = board_label(this, "Label_tyyppi", QString(), px_rect(1920, 1980, 5040, 720));

    Label7 =
        board_label(this, "Label7", QStringLiteral("Organization:"), px_rect(240, 2880, 1560, 300));
    Label_nimi = board_label(this, "Label_nimi", QString(), px_rect(1920, 2880, 5040, 600));
    // The organisation row starts hidden; Form_Load only ever shows it, for a finished
    // organisation record, so this is the one place it is hidden.
    Label7->hide();
    Label_nimi->hide();

    Label8 = board_label(this, "Label8", site_caption(), px_rect(240, 3720, 6720, 420));
    Label8->setFont(form_font(*Label8, 8.25, false));

    // Labels pass their clicks on to the board; the board decides which of them close it.
    for (QLabel* l :
         {Image1, Label1, Label5, lbl_nimi, Label4, Label_tyyppi, Label7, Label_nimi, Label8})
        l->installEventFilter(this);

    // Called last, after every label exists, because it writes into lbl_nimi, Label_tyyppi and
    // Label_nimi.
    Form_Load();
}

void taulu::Form_Load() {
    if (shared_.org_marker == QLatin1String(org_marker_done)) {
        Label_nimi->show();
        Label7->show();
        Label_nimi->setText(shared_.org_name);
    }
    lbl_nimi->setText(shared_.user_name);
    Label_tyyppi->setText(user_type_text(shared_.user_type));
}

void taulu::mouseReleaseEvent(QMouseEvent* event) {
    // The board's own background.
    if (is_click(this, event)) {
        accept();
        return;
    }
    QDialog::mouseReleaseEvent(event);
}

bool taulu::eventFilter(QObject* watched, QEvent* event) {
    auto* label = qobject_cast<QLabel*>(watched);
    if (!label) return QDialog::eventFilter(watched, event);
    // Only these four close the board; Label4, Label_tyyppi, Label7, Label_nimi and Label8 swallow
    // their clicks without closing it.
    const bool closes = label == Image1 || label == Label1 || label == Label5 || label == lbl_nimi;
    switch (event->type()) {
    // Eating the press keeps the label as the receiver of the matching release; a press the label
    // left unhandled would propagate to the dialog, and its release would then reach
    // mouseReleaseEvent and count as a background click.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true; // never reaches the board's background
    case QEvent::MouseButtonRelease:
        if (closes && is_click(label, event)) accept();
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

} // namespace tav
