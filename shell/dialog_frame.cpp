/*
 * Gives the small fixed-size dialogs a frame with only a title and a close button, placing them on
 * a screen when no visible owner does, and makes their named, placed buttons, which Enter never
 * presses as defaults.
 */
#include "shell/dialog_frame.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace tav {

void frame_fixed_dialog(QWidget& dialog) {
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
    QWidget* owner = dialog.parentWidget();
    if (owner && owner->isVisible()) return; // Qt centres it over the owner
    // The owner's screen comes first even while the owner is hidden, then the dialog's own, then
    // the primary screen; with none, the dialog stays put.
    QScreen* screen = owner ? owner->screen() : dialog.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    // Centred in the available area: a 300x200 dialog on a 1920x1040 area lands at (810, 420).
    QRect frame(QPoint(0, 0), dialog.size());
    frame.moveCenter(screen->availableGeometry().center());
    dialog.move(frame.topLeft());
}

QPushButton* make_dialog_button(QWidget* parent, const char* name, const QString& caption,
                                const QRect& geometry) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geometry);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace tav
