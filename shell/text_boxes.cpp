/*
 * Both rule objects take the same KeyRule and are parented to the box, so they are deleted with
 * it. The event filter drops refused keystrokes. The validator rejects any whole edit, such as a
 * paste, whose text fails the rule. The password style is a proxy style that overrides only the
 * mask character and its delay.
 */
#include "shell/text_boxes.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProxyStyle>
#include <QValidator>

namespace tav {
namespace {

class KeyFilter final : public QObject {
public:
    KeyFilter(KeyRule rule, QObject* parent) : QObject(parent), rule_(rule) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            !key_passes(rule_, key_code_of(*static_cast<QKeyEvent*>(event))))
            return true; // discarded: the box never sees it
        return QObject::eventFilter(watched, event);
    }

private:
    KeyRule rule_;
};

class RuleValidator final : public QValidator {
public:
    RuleValidator(KeyRule rule, QObject* parent) : QValidator(parent), rule_(rule) {}
    // There is no Intermediate state: failing text is Invalid, so the line edit refuses the change
    // and keeps its previous text.
    State validate(QString& input, int&) const override {
        return text_passes(rule_, input) ? Acceptable : Invalid;
    }

private:
    KeyRule rule_;
};

class StarStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* result) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        // A zero delay means the last typed character is never shown in clear.
        if (hint == SH_LineEdit_PasswordMaskDelay) return 0;
        return QProxyStyle::styleHint(hint, option, widget, result);
    }
};

} // namespace

void install_key_filter(QLineEdit* box, KeyRule rule) {
    if (rule == KeyRule::Any) return;
    box->installEventFilter(new KeyFilter(rule, box));
    box->setValidator(new RuleValidator(rule, box));
}

void make_password_box(QLineEdit* box) {
    box->setEchoMode(QLineEdit::Password);
    auto* style = new StarStyle;
    // The widget does not take ownership of its style, so parenting it to the box ties its
    // lifetime to the box.
    style->setParent(box);
    box->setStyle(style);
}

} // namespace tav
