#pragma once
// Fonts of the forms are given as a point size and a weight on top of the widget's own face.

#include <QFont>
#include <QWidget>

namespace tav {

inline QFont form_font(const QWidget& w, qreal points, bool bold) {
    QFont f = w.font();
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

} // namespace tav
