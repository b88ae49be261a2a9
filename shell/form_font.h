#pragma once
// The forms' one font family, and the sizes and weights given on top of it.

#include <QFont>
#include <QWidget>

namespace tav {

// Sets the form's family (MS Sans Serif where installed, else one of its widths, so captions fit
// the widths given in twips) at 8.25 points; every form calls this first, so its children
// inherit it.
inline void use_form_family(QWidget& form) {
    QFont f = form.font();
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                   QStringLiteral("Arial")});
    f.setPointSizeF(8.25);
    form.setFont(f);
}

// A size and weight on top of the widget's own face.
inline QFont form_font(const QWidget& w, qreal points, bool bold) {
    QFont f = w.font();
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

} // namespace tav
