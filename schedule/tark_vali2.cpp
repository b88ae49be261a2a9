/*
 * Builds and runs the time-period dialog. The user picks a start date and one of the ten period
 * choices, and every change recomputes the end-date label and period_days. Ok writes the period
 * through store_period, or through replace_period when the dialog was built to replace a row that
 * cannot be read. open_on must run before exec so the end is computed for the start shown.
 * open_period_dialog destroys the dialog before opening the action editor, while ask_period_again
 * only reports whether a period was stored.
 */
#include "schedule/tark_vali2.h"

#include "schedule/aikataulu.h"
#include "schedule/schedule_db.h"
#include "schedule/schedule_rules.h"
#include "schedule/schedule_view.h"
#include "shell/form_controls.h"
#include "shell/form_font.h"
#include "shell/shared.h"
#include "shell/twips.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>

namespace tav {
namespace {} // namespace

// replace_damaged is fixed for the dialog's lifetime and decides only which store function Ok
// calls.
Tark_vali2::Tark_vali2(Shared& shared, QWidget* parent, bool replace_damaged)
    : QDialog(parent), shared_(shared), replace_damaged_(replace_damaged) {
    setObjectName(QStringLiteral("Tark_vali2"));
    setWindowTitle(shared.program_title);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    use_form_family(*this);
    setFont(form_font(*this, 9.75, false));
    setFixedSize(px_size(4560, 2760));

    Label3 = make_label(this, "Label3", QStringLiteral("Set time period of the target"),
                        px_rect(240, 120, 4200, 375));
    Label3->setFont(form_font(*Label3, 12, true));
    Label6 = make_label(this, "Label6", QStringLiteral("Start time"), px_rect(240, 735, 1200, 255));
    DTPicker1 = make_date_picker(this, "DTPicker1", px_rect(1560, 690, 2640, 345));
    Label6->setBuddy(DTPicker1);
    Label7 = make_label(this, "Label7", QStringLiteral("End time"), px_rect(240, 1185, 1200, 255));
    lbl_paat_pvm = make_label(this, "lbl_paat_pvm", QString(), px_rect(1560, 1185, 2640, 255));
    Label8 = make_label(this, "Label8", QStringLiteral("Duration"), px_rect(240, 1635, 1200, 255));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setGeometry(px_rect(1560, 1590, 2640, 345));
    ignore_wheel_unless_focused(Combo1);
    Label8->setBuddy(Combo1);
    cmd_peruuta = make_enter_button(this, "cmd_peruuta", QStringLiteral("Cancel"),
                                    px_rect(1800, 2220, 1095, 375));
    cmd_ok =
        make_enter_button(this, "cmd_ok", QStringLiteral("Ok"), px_rect(3105, 2220, 1095, 375));
    for (QPushButton* b : {cmd_peruuta, cmd_ok})
        b->setFont(form_font(*b, 8.25, false));

    setTabOrder(DTPicker1, Combo1);
    setTabOrder(Combo1, cmd_peruuta);
    setTabOrder(cmd_peruuta, cmd_ok);

    connect(DTPicker1, &DatePicker::dateCommitted, this, &Tark_vali2::DTPicker1_Change);
    connect(Combo1, &QComboBox::currentIndexChanged, this, &Tark_vali2::Combo1_Click);
    connect(cmd_ok, &QPushButton::clicked, this, &Tark_vali2::cmd_ok_Click);
    connect(cmd_peruuta, &QPushButton::clicked, this, &Tark_vali2::cmd_peruuta_Click);

    // Form_Load: the ten choices, the first selected.
    Combo1->clear();
    Combo1->addItems(period_choice_texts());
    Combo1->setCurrentIndex(0);
    // setCurrentIndex(0) emits nothing when index 0 is already current, so the first end and
    // length are computed by this direct call.
    Combo1_Click();
}

Tark_vali2::~Tark_vali2() {
    // Closing hides the dialog and moves the focus out of a picker, which settles a half-typed
    // date; its handler must not run on a dialog that is half torn down.
    disconnect(DTPicker1, nullptr, this, nullptr);
}

void Tark_vali2::open_on(const QDate& today) {
    // setDate emits no change when the date is already today, so the handler is called directly to
    // compute the end for it.
    if (DTPicker1->date() == today)
        DTPicker1_Change();
    else
        DTPicker1->setDate(today); // runs DTPicker1_Change
}

void Tark_vali2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The focus goes to the start date every time the dialog is shown, after the base class has
    // handled the event.
    DTPicker1->setFocus();
}

void Tark_vali2::Combo1_Click() {
    laske_paat_pvm();
    laske_tark_vali_kesto();
}

void Tark_vali2::DTPicker1_Change() {
    laske_paat_pvm();
    laske_tark_vali_kesto();
}

void Tark_vali2::laske_paat_pvm() {
    const int choice = Combo1->currentIndex();
    // With an empty list the index is -1, and the end label and period_days keep their earlier
    // values.
    if (!is_period_choice(choice)) return;
    lbl_paat_pvm->setText(short_date(period_end(DTPicker1->date(), choice)));
}

void Tark_vali2::laske_tark_vali_kesto() {
    const int choice = Combo1->currentIndex();
    if (!is_period_choice(choice)) return;
    period_days = period_length(DTPicker1->date(), choice);
}

void Tark_vali2::cmd_ok_Click() {
    try {
        if (replace_damaged_)
            replace_period(shared_, DTPicker1->date(), Combo1->currentIndex());
        else
            store_period(shared_, DTPicker1->date(), Combo1->currentIndex());
    } catch (const DbError& e) {
        // On a failed write the error is reported and the dialog stays open, so the user can press
        // Ok again or cancel.
        shared_.report_error(this, e);
        return;
    }
    // Their texts come with the next drawing of the schedule.
    for (const auto& label : shared_.schedule().dates)
        if (label) label->show();
    accept();
}

void Tark_vali2::cmd_peruuta_Click() {
    reject();
}

void open_period_dialog(Shared& shared) {
    bool stored = false;
    {
        Tark_vali2 dialog(shared, shared.main_window);
        dialog.open_on(shared.seams->today());
        stored = dialog.exec() == QDialog::Accepted;
    }
    if (stored) open_new_action(shared);
}

bool ask_period_again(Shared& shared) {
    // Built with replace_damaged set, so Ok writes over the unreadable row and never adds a second
    // one.
    Tark_vali2 dialog(shared, shared.main_window, true);
    dialog.open_on(shared.seams->today());
    return dialog.exec() == QDialog::Accepted;
}

} // namespace tav
