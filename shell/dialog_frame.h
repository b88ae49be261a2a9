#pragma once
// The frame and buttons of the small fixed-size dialogs.

#include <QString>

class QWidget;
class QPushButton;
class QRect;

namespace tav {

// A fixed-size dialog's frame: a title and a close button, nothing to maximise. While its owner
// is not on the screen yet (start-up), the dialog sits in the middle of the screen.
void frame_fixed_dialog(QWidget& dialog);
// A dialog button that Enter never presses from a text box: not a default button.
QPushButton* make_dialog_button(QWidget* parent, const char* name, const QString& caption,
                                const QRect& geometry);

} // namespace tav
