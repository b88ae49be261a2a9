/*
 * Turns on the whole-screen wait cursor only once, however often it is asked, and removes it by
 * popping every override cursor.
 */
#include "shell/busy_pointer.h"

#include <QApplication>

namespace tav {

void set_screen_busy(bool busy) {
    if (busy) {
        if (!QApplication::overrideCursor()) QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
}

} // namespace tav
