#include "shell/form_controls.h"

#include <QApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>

namespace tav {
namespace {

class WheelOnlyWithFocus : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && !w->hasFocus()) {
                event->ignore();
                return true;
            }
        }
        return false;
    }
};

// Tab leaves the picker in one press, as it leaves every other box; the arrow keys move between
// day, month and year.
class DatePicker : public QDateEdit {
public:
    using QDateEdit::QDateEdit;

protected:
    bool focusNextPrevChild(bool next) override {
        return QAbstractSpinBox::focusNextPrevChild(next);
    }
};

class KeyboardFocusWatch : public QObject {
public:
    KeyboardFocusWatch(QWidget* area, std::function<void(QWidget*)> show)
        : QObject(area), area_(area), show_(std::move(show)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn &&
            is_keyboard_focus(static_cast<QFocusEvent*>(event)->reason())) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && area_->isAncestorOf(w)) show_(w);
        }
        return false;
    }

private:
    QWidget* area_;
    std::function<void(QWidget*)> show_;
};

} // namespace

bool is_keyboard_focus(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

QObject* on_keyboard_focus(QWidget* area, std::function<void(QWidget*)> show) {
    // The focus event carries its reason; the application's focus signal does not.
    auto* watch = new KeyboardFocusWatch(area, std::move(show));
    qApp->installEventFilter(watch);
    return watch;
}

EnterButton::EnterButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    setAutoDefault(false);
    setDefault(false);
}

void EnterButton::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

EnterButton* make_enter_button(QWidget* parent, const char* name, const QString& caption,
                               const QRect& geometry) {
    auto* b = new EnterButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geometry);
    return b;
}

void ignore_wheel_unless_focused(QWidget* control) {
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(new WheelOnlyWithFocus(control));
}

QDateEdit* make_date_picker(QWidget* parent, const char* name, const QRect& geometry) {
    auto* picker = new DatePicker(parent);
    picker->setObjectName(QString::fromLatin1(name));
    picker->setGeometry(geometry);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
    ignore_wheel_unless_focused(picker);
    return picker;
}

} // namespace tav
