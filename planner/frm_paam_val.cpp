/*
 * A modal dialog that makes the user pick one of six aims. The constructor builds one
 * PicturedButton per entry of aims, taking the caption, object name, icon file and number from it.
 * A click calls choose with that aim's number, which stores it in Shared::current_category and
 * accepts. The window has no close button and Escape is swallowed, so pressing an aim button is
 * the only way out.
 */
#include "planner/frm_paam_val.h"

#include "planner/plan_rules.h"
#include "shell/form_controls.h"
#include "shell/form_font.h"
#include "shell/shared.h"
#include "shell/twips.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace tav {
namespace {

// A graphical command button: its picture centred in the upper part, its caption wrapped
// beneath it. A plain QPushButton puts the icon beside the text and cannot wrap.
class PicturedButton : public EnterButton {
public:
    using EnterButton::EnterButton;

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionButton opt;
        // Only the button's frame is drawn by the style: the text and icon are cleared from the
        // option so that they are not drawn side by side, and are painted by hand below.
        initStyleOption(&opt);
        opt.text.clear();
        opt.icon = QIcon();
        p.drawControl(QStyle::CE_PushButton, opt);

        // The picture is inset 4 px from the button edge and 4 px more from the top, and centred
        // across: for an inner width of 90 and a 32 px icon it starts 29 px in.
        const QRect inner = rect().adjusted(4, 4, -4, -4);
        const QSize pic = iconSize();
        // A disabled button greys both its picture and, through the isEnabled() argument below,
        // its caption.
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        const QRect pic_rect(inner.left() + (inner.width() - pic.width()) / 2, inner.top() + 4,
                             pic.width(), pic.height());
        icon().paint(&p, pic_rect, Qt::AlignCenter, mode);
        // The caption area begins 3 px below the picture's last pixel row (QRect::bottom is
        // inclusive) and runs to the inner bottom edge.
        const QRect text_rect(inner.left(), pic_rect.bottom() + 3, inner.width(),
                              inner.bottom() - pic_rect.bottom() - 3);
        p.drawItemText(text_rect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, palette(),
                       isEnabled(), text(), QPalette::ButtonText);
    }
};

} // namespace

frm_paam_val::frm_paam_val(Shared& shared, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), shared_(shared) {
    setObjectName(QStringLiteral("frm_paam_val"));
    setWindowTitle(shared_.program_title);
    setModal(true);
    setFixedSize(px_size(5310, 3420));
    use_form_family(*this);

    Label1 = new QLabel(QStringLiteral("Select the aim which targets to set."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont heading = Label1->font();
    heading.setPointSizeF(9.75);
    heading.setBold(true);
    Label1->setFont(heading);
    Label1->setGeometry(px_rect(240, 120, 4365, 375));

    // places holds the member pointers in aim order, so button i is stored in the member that
    // belongs to aims[i]. Buttons sit three to a row: i = 4 takes lefts[1] = 1920 and tops[1] =
    // 2040.
    QPushButton** places[] = {&cmd_tyo, &Command3, &Command5, &Command7, &Command6, &Command1};
    const int lefts[] = {240, 1920, 3600};
    const int tops[] = {720, 2040};
    QWidget* previous = nullptr;
    for (int i = 0; i < 6; ++i) {
        const Aim& aim = aims[i];
        auto* b = new PicturedButton(QString::fromUtf8(aim.name), this);
        b->setObjectName(QString::fromLatin1(aim.button));
        QFont f = b->font();
        f.setPointSizeF(8.25);
        f.setBold(true);
        b->setFont(f);
        // The pictures stored with the dialog, not the data folder's files.
        b->setIcon(QIcon(QStringLiteral(":/icons/") + QString::fromLatin1(aim.icon_file)));
        b->setIconSize(QSize(32, 32));
        // Without this, a button would become the dialog's default whenever it has the focus.
        b->setAutoDefault(false);
        b->setGeometry(px_rect(lefts[i % 3], tops[i / 3], 1455, 1095));
        const qint16 number = aim.number;
        connect(b, &QPushButton::clicked, this, [this, number] { choose(number); });
        // Tab moves between the buttons in the order they were created, which is aim order.
        if (previous) setTabOrder(previous, b);
        previous = b;
        *places[i] = b;
    }
    cmd_tyo->setFocus();
}

// current_category is stored before accept(), so it is already set when the caller's exec()
// returns.
void frm_paam_val::choose(qint16 category) {
    shared_.current_category = category;
    accept();
}

void frm_paam_val::keyPressEvent(QKeyEvent* event) {
    // The dialog has no Cancel button, so Escape does not close it: an aim must be chosen.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // Every other key goes through QDialog's normal handling.
    QDialog::keyPressEvent(event);
}

} // namespace tav
