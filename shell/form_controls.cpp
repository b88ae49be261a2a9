#include "shell/form_controls.h"

#include <QApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QSignalBlocker>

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

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent) {
    connect(this, &QDateEdit::dateChanged, this, &DatePicker::date_changed);
    connect(this, &QAbstractSpinBox::editingFinished, this, &DatePicker::commit);
    lineEdit()->installEventFilter(this);
}

void DatePicker::put_date(const QDate& date) {
    const QSignalBlocker quiet(this);
    setDate(date);
    pending_ = false;
}

void DatePicker::date_changed() {
    // A digit typed may be the first of two: the date waits for Enter or leaving the field.
    if (typing_ > 0 && stepping_ == 0) {
        pending_ = true;
        return;
    }
    pending_ = false;
    emit dateCommitted(date());
}

void DatePicker::commit() {
    if (!pending_) return;
    pending_ = false;
    emit dateCommitted(date());
}

void DatePicker::keyPressEvent(QKeyEvent* event) {
    ++typing_;
    QDateEdit::keyPressEvent(event);
    --typing_;
}

void DatePicker::stepBy(int steps) {
    ++stepping_;
    QDateEdit::stepBy(steps);
    --stepping_;
    commit(); // a step on a half-typed date that lands on the same day still settles it
}

// Tab leaves the picker in one press, as it leaves every other box; the arrow keys move between
// day, month and year.
bool DatePicker::focusNextPrevChild(bool next) {
    return QAbstractSpinBox::focusNextPrevChild(next);
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event) {
    // After the click has put the cursor in a part, that part is selected, unless the mouse
    // dragged a selection of its own.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const bool result = QDateEdit::eventFilter(watched, event);
        if (!lineEdit()->hasSelectedText()) setSelectedSection(currentSection());
        return result;
    }
    return QDateEdit::eventFilter(watched, event);
}

DatePicker* make_date_picker(QWidget* parent, const char* name, const QRect& geometry) {
    auto* picker = new DatePicker(parent);
    picker->setObjectName(QString::fromLatin1(name));
    picker->setGeometry(geometry);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
    ignore_wheel_unless_focused(picker);
    return picker;
}

} // namespace tav
