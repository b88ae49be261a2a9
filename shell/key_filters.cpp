#include "shell/key_filters.h"

#include <QKeyEvent>

namespace tav {

bool key_passes(KeyRule rule, int code) {
    if (code == no_character || rule == KeyRule::Any) return true;
    const bool letter = (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
    if (code == 8 || letter) return true;
    if (rule == KeyRule::Password) return false;
    switch (code) {
    case ' ':
    case 196: // Ä
    case 197: // Å
    case 214: // Ö
    case 228: // ä
    case 229: // å
    case 246: // ö
        return true;
    default:
        return false;
    }
}

int key_code_of(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return no_character; // moves the focus
    // Editing keys always reach the box. On X11 Delete carries the text "\x7f", which would
    // otherwise be read as a character and refused.
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Insert:
        return no_character;
    default:
        break;
    }
    // Shortcuts (cut, copy, paste, undo, select all) are editing too; what a paste brings in is
    // judged whole by the box's validator.
    if (event.modifiers() & Qt::ControlModifier) return no_character;
    const QString text = event.text();
    if (text.isEmpty()) return no_character;
    return text.at(0).unicode();
}

bool text_passes(KeyRule rule, const QString& text) {
    for (QChar c : text)
        if (c.unicode() == 8 || !key_passes(rule, c.unicode())) return false;
    return true;
}

} // namespace tav
