#pragma once
// The program's own colours, one constant each.

#include <QColor>

namespace tav::colours {

inline const QColor dark_green(0, 128, 0);        // login and wait windows
inline const QColor dark_red(128, 0, 0);          // the wrong-password message, the about board
inline const QColor message_strip(255, 255, 225); // the login's message line

} // namespace tav::colours
