/*
 * Shows a modal choice between printing the shown target's plan and its schedule. The constructor
 * builds a fixed-size form, sets the tab order, connects OK and Cancel, and last calls Form_Load,
 * which checks Option1. OK reads only Option1: if it is checked, print_target_plan runs on the
 * Shared state, and otherwise print_schedule runs; the dialog is then accepted.
 * open_print_selection makes the dialog on the stack, with the main window as parent, and runs it
 * with exec.
 */
#include "reports/valitse2.h"

#include "reports/print_reports.h"
#include "shell/busy_pointer.h"
#include "shell/dialog_frame.h"
#include "shell/form_controls.h"
#include "shell/form_font.h"
#include "shell/shared.h"
#include "shell/twips.h"

#include <QApplication>
#include <QLabel>
#include <QRadioButton>

namespace tav {

valitse2::valitse2(Shared& shared, QWidget* parent) : QDialog(parent), shared_(shared) {
    setObjectName(QStringLiteral("valitse2"));
    setWindowTitle(shared.program_title);
    use_form_family(*this);
    // Sizes and positions are given in twips and converted to pixels by the px_* helpers.
    setFixedSize(px_size(3810, 2520));
    frame_fixed_dialog(*this);

    Label1 = new QLabel(QStringLiteral("Choose what to print!"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(px_rect(360, 240, 3120, 300));
    Label1->setFont(form_font(*Label1, 9.75, true));
    auto make_option = [this](const char* name, const QString& caption, int top) {
        auto* o = new QRadioButton(caption, this);
        o->setObjectName(QString::fromLatin1(name));
        o->setGeometry(px_rect(600, top, 2400, 300));
        return o;
    };
    Option1 = make_option("Option1", QStringLiteral("Plan"), 720);
    Option2 = make_option("Option2", QStringLiteral("Scheduling"), 1080);
    cmd_ok = make_enter_button(this, "cmd_ok", QStringLiteral("OK"), px_rect(600, 1680, 1215, 375));
    cmd_peruuta = make_enter_button(this, "cmd_peruuta", QStringLiteral("Cancel"),
                                    px_rect(1995, 1680, 1215, 375));

    setTabOrder(Option1, Option2);
    setTabOrder(Option2, cmd_ok);
    setTabOrder(cmd_ok, cmd_peruuta);
    connect(cmd_ok, &QPushButton::clicked, this, &valitse2::cmd_ok_Click);
    connect(cmd_peruuta, &QPushButton::clicked, this, &valitse2::cmd_peruuta_Click);
    // Form_Load runs after every control exists; Option1 starts checked, so OK always has one
    // option chosen.
    Form_Load();
}

void valitse2::Form_Load() {
    Option1->setChecked(true);
    Option1->setFocus();
}

void valitse2::cmd_ok_Click() {
    if (printing_) return;
    printing_ = true;
    // Printing a long plan takes a while: the busy pointer, over a dialog painted already.
    set_screen_busy(true);
    // Lets the dialog's pending paints run before the long print, but holds back user input, so a
    // queued click does not reach the dialog yet.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (Option1->isChecked())
        print_target_plan(shared_, this);
    else
        print_schedule(shared_, this);
    set_screen_busy(false);
    accept();
}

void valitse2::cmd_peruuta_Click() {
    reject();
}

void open_print_selection(Shared& shared) {
    // The dialog lives only until exec returns.
    valitse2 dialog(shared, shared.main_window);
    dialog.exec();
}

} // namespace tav
