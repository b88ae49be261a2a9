#pragma once
// Controls that keep the program's keyboard rules in every form: no button is the dialog's
// default, so Enter in a box never presses Cancel or Remove, yet a button that has the focus
// takes Enter; the wheel never changes a list, spinner or date picker without the focus.

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <functional>

namespace tav {

class EnterButton : public QPushButton {
public:
    EnterButton(const QString& caption, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Names a control (its objectName, by which tests find it) and puts it at geometry, in pixels.
template <typename W> W* place(W* w, const char* name, const QRect& geometry) {
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(geometry);
    return w;
}
// A label of a form, named and placed; `wrap` breaks its text over lines.
inline QLabel* make_label(QWidget* parent, const char* name, const QString& text,
                          const QRect& geometry, bool wrap = false) {
    auto* l = place(new QLabel(text, parent), name, geometry);
    l->setWordWrap(wrap);
    return l;
}

EnterButton* make_enter_button(QWidget* parent, const char* name, const QString& caption,
                               const QRect& geometry);
// Takes the wheel only while the control has the focus.
void ignore_wheel_unless_focused(QWidget* control);
// Focus that the keyboard moved (Tab, Shift+Tab, a shortcut). A mouse click, a window being
// activated or the program setting the focus is not.
bool is_keyboard_focus(Qt::FocusReason reason);
// Calls `show` with each control inside `area` that takes the focus from the keyboard, so the
// area can scroll it into view; a click must never scroll what the user is pointing at away.
// Deleting the returned watch ends it.
QObject* on_keyboard_focus(QWidget* area, std::function<void(QWidget*)> show);
// The date field of every form. dateCommitted comes for a date the user has settled on: a
// calendar choice, an arrow or spin step, Enter, leaving the field, or a date set by code with
// setDate; a half-typed date ("2" on the way to "20") does not give it. A click into the day,
// month or year selects that part, so digits typed replace it. Tab leaves the field in one press.
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);
    // Shows a date the program itself puts back or fills in: no dateCommitted for it, and any
    // half-typed date is dropped.
    void put_date(const QDate& date);

signals:
    void dateCommitted(const QDate& date);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void stepBy(int steps) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void date_changed();
    void commit();
    int typing_ = 0;
    int stepping_ = 0;
    bool pending_ = false;
};

// A date picker with a calendar drop-down showing the system's short date format.
DatePicker* make_date_picker(QWidget* parent, const char* name, const QRect& geometry);

} // namespace tav
