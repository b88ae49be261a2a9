/*
 * The control tool editor dialog, and the function that opens it from the tool grid.
 * open_control_tool_editor decides from column 1 of the grid whether the row is the new-tool row,
 * moves rs_tools to that row, fills the fields from it and runs the dialog modally. Save and
 * Remove check the texts, then call save_tool or remove_tool, which act on rs_tools where it
 * stands. Every close, whether by accept, reject or the title bar, passes through done(). done()
 * runs Form_QueryUnload once, which closes rs_tools and rebuilds the grid. The chosen kind is kept
 * in tool_kind, which the radio group's toggle sets.
 */
#include "planner/ohj_valineet.h"

#include "db/schema.h"
#include "planner/control_tools.h"
#include "planner/plan_data.h"
#include "planner/tool_list.h"
#include "shell/form_controls.h"
#include "shell/form_font.h"
#include "shell/shared.h"
#include "shell/twips.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <limits>

namespace tav {
namespace {

const QString empty_text_refused = QStringLiteral("There must be text in textfields.");
const QString long_name_refused = QStringLiteral("The maximum length of the name is 50 marks.");
const QString remove_question = QStringLiteral("Do you want to remove this control tool?");
const QString already_removed = QStringLiteral("All data fields are already removed.");

// Geometry in twips, as the form gives it.
template <typename W> W* place(W* w, const char* name, int left, int top, int width, int height) {
    return tav::place(w, name, px_rect(left, top, width, height));
}

} // namespace

// grid_ is a QPointer, so if the grid is destroyed while the editor is open, the reload on close
// is skipped instead of using a dangling pointer.
ohj_valineet::ohj_valineet(Shared& shared, QTableWidget& grid, int row, QWidget* parent)
    : QDialog(parent), shared_(shared), grid_(&grid), row_(row) {
    setObjectName(QStringLiteral("ohj_valineet"));
    setWindowTitle(shared.program_title);
    // Unlike the aim dialog, this one keeps a title-bar close button. Closing with it rejects,
    // which also ends in done().
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(px_size(9330, 6135));
    use_form_family(*this);

    const QFont text_font = form_font(*this, 12, false);
    const QFont bold_font = form_font(*this, 12, true);

    // Created in tab order: Remove, Cancel, Save, the name, the principle, the kinds. None is
    // the default: Enter in the name box must never press Cancel or Remove.
    cmd_poista =
        place(new EnterButton(QStringLiteral("Remove"), this), "cmd_poista", 5565, 5520, 1095, 375);
    cmd_peruuta = place(new EnterButton(QStringLiteral("Cancel"), this), "cmd_peruuta", 6780, 5520,
                        1095, 375);
    Cmd_tallenna =
        place(new EnterButton(QStringLiteral("Save"), this), "Cmd_tallenna", 7995, 5520, 1095, 375);

    lbl_paamaara = place(new QLabel(this), "lbl_paamaara", 240, 120, 4000, 375);
    lbl_paamaara->setFont(form_font(*this, 13.5, true));
    Label1 = place(new QLabel(QStringLiteral("Target:"), this), "Label1", 240, 600, 1080, 330);
    Label1->setFont(bold_font);
    lbl_tavoite = place(new QLabel(this), "lbl_tavoite", 1380, 600, 7710, 330);
    lbl_tavoite->setFont(bold_font);
    lbl_tavoite->setTextFormat(Qt::PlainText);

    Label2 = place(new QLabel(QStringLiteral("The name of the control tool"), this), "Label2", 240,
                   1080, 4485, 330);
    Label2->setFont(bold_font);
    Text1 = place(new QLineEdit(this), "Text1", 240, 1410, 4485, 420);
    Text1->setFont(text_font);
    // This lifts QLineEdit's default cap of 32767 code units. The name's limit is counted in
    // visible characters by check_tool_texts when Save is pressed.
    Text1->setMaxLength(std::numeric_limits<int>::max()); // the 50-character limit is Save's
    Label2->setBuddy(Text1);

    Label3 = place(new QLabel(QStringLiteral("Write here the principle of the control tool"), this),
                   "Label3", 240, 1950, 4485, 630);
    Label3->setFont(bold_font);
    Label3->setWordWrap(true); // two lines beside the frame of kinds
    Text2 = place(new QPlainTextEdit(this), "Text2", 240, 2610, 4485, 3285);
    Text2->setFont(text_font);
    Text2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab leaves the principle box instead of typing a tab character.
    Text2->setTabChangesFocus(true);
    Label3->setBuddy(Text2);

    Frame1 = place(new QGroupBox(QStringLiteral("The type of your control tool"), this), "Frame1",
                   4965, 1680, 4125, 3600);
    Frame1->setFont(bold_font);
    Option1_group = new QButtonGroup(this);
    Option1_group->setObjectName(QStringLiteral("Option1"));
    // Each button's id in the group is its kind index, so the id in idToggled is the kategoria
    // value itself.
    for (int i = 0; i < tool_kind_count; ++i) {
        auto* option = new QRadioButton(QString::fromLatin1(tool_kinds[i].caption), Frame1);
        option->setObjectName(QStringLiteral("Option1_%1").arg(i));
        // The options are 500 twips apart: the sixth (i = 5) has its top at 2920, inside the
        // 3600-twip frame.
        option->setGeometry(px_rect(240, 420 + i * 500, 3765, 375));
        option->setFont(text_font);
        Option1_group->addButton(option, i);
        Option1[i] = option;
    }
    Image1 = place(new QLabel(this), "Image1", 6795, 1110, 480, 480);
    Image1->setAlignment(Qt::AlignCenter);

    setTabOrder(cmd_poista, cmd_peruuta);
    setTabOrder(cmd_peruuta, Cmd_tallenna);
    setTabOrder(Cmd_tallenna, Text1);
    setTabOrder(Text1, Text2);
    QWidget* previous = Text2;
    for (QRadioButton* option : Option1) {
        setTabOrder(previous, option);
        previous = option;
    }

    // idToggled fires for the button being unchecked as well as for the one being checked.
    // Filtering on checked makes Option1_Click run once per change.
    connect(Option1_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked) Option1_Click(id);
    });
    connect(Cmd_tallenna, &QPushButton::clicked, this, &ohj_valineet::Cmd_tallenna_Click);
    connect(cmd_poista, &QPushButton::clicked, this, &ohj_valineet::cmd_poista_Click);
    connect(cmd_peruuta, &QPushButton::clicked, this, &ohj_valineet::cmd_peruuta_Click);

    // Option 0 starts unchecked, so this checks it and, through the toggle, shows the first kind's
    // picture.
    select_kind(0);
}

ohj_valineet::~ohj_valineet() = default;

void ohj_valineet::select_kind(int index) {
    if (index < 0 || index >= tool_kind_count) return;
    // setChecked on a button that is already checked emits no toggle, so the click handler is
    // called directly to give the same effect.
    if (Option1[index]->isChecked())
        Option1_Click(index);
    else
        Option1[index]->setChecked(true); // its toggle runs Option1_Click
}

void ohj_valineet::Option1_Click(int Index) {
    tool_kind = qint16(Index);
    // An index outside 0-5 leaves the picture as it was.
    if (!is_tool_kind(Index)) return;
    const QIcon icon = tool_icon(shared_, Index);
    // An icon that could not be loaded clears the picture instead of keeping the previous kind's
    // one.
    if (icon.isNull())
        Image1->clear();
    else
        Image1->setPixmap(icon.pixmap(QSize(32, 32)));
}

void ohj_valineet::Cmd_tallenna_Click() {
    // Empty texts are checked before the name's length, so a dialog with both faults reports only
    // the empty field.
    switch (check_tool_texts(Text1->text(), Text2->toPlainText())) {
    case ToolTextCheck::Empty:
        shared_.message_box(this, empty_text_refused, Buttons::Ok, Icon::Warning);
        return;
    case ToolTextCheck::NameTooLong:
        shared_.message_box(this, long_name_refused, Buttons::Ok, Icon::Warning);
        return;
    case ToolTextCheck::Ok:
        break;
    }
    try {
        // When save_tool returns false, the editor stays open with the user's texts.
        if (!save_tool(shared_, {Text1->text(), Text2->toPlainText(), tool_kind})) return;
    } catch (const DbError& e) {
        shared_.report_error(this, e);
        // After a database error, the tool rows are read again for row_ and the editor stays open.
        reread_tools(shared_, row_);
        return;
    }
    accept();
}

void ohj_valineet::cmd_poista_Click() {
    // Any answer other than OK leaves everything untouched.
    if (shared_.message_box(this, remove_question, Buttons::OkCancel, Icon::Question) != Answer::Ok)
        return;
    try {
        // remove_tool returns false when there is no row to remove, for example a target without
        // tools. The editor then stays open.
        if (!remove_tool(shared_)) {
            shared_.message_box(this, already_removed, Buttons::Ok, Icon::Information);
            return;
        }
    } catch (const DbError& e) {
        shared_.report_error(this, e);
        return;
    }
    accept();
}

void ohj_valineet::cmd_peruuta_Click() {
    reject();
}

// Accept, reject, Escape and the close button all end here. unloaded_ makes sure the list is
// reloaded only once, even if done() is called again.
void ohj_valineet::done(int result) {
    if (!unloaded_) {
        unloaded_ = true;
        Form_QueryUnload();
    }
    QDialog::done(result);
}

void ohj_valineet::Form_QueryUnload() {
    try {
        // rs_tools is closed before the grid is rebuilt, and whether or not the grid still exists.
        shared_.rs_tools->close();
        if (!grid_) return;
        // Rows kept over the reload keep their heights; only the list's own fitting changes them.
        grid_->clearContents();
        // Three rows are kept before the list is loaded again.
        grid_->setRowCount(3);
        load_tool_list(shared_, *grid_);
        fit_tool_rows(shared_, *grid_);
    } catch (const DbError& e) {
        // The error is reported, but done() still goes on to close the dialog.
        shared_.report_error(this, e);
    }
}

void open_control_tool_editor(Shared& shared, QTableWidget& grid, int row,
                              const QString& aim_name) {
    // The dialog is built before the row checks, so new_tool and the checks read a grid that is
    // already known to have this row.
    if (row < 0 || row >= grid.rowCount()) return;
    ohj_valineet dialog(shared, grid, row, shared.main_window);
    shared.new_tool = tool_cell_text(grid, row, 1).isEmpty();
    // Only the rows of the tools and the first empty row below them open the editor.
    for (int above = 0; above < row; ++above)
        if (tool_cell_text(grid, above, 1).isEmpty()) return;

    try {
        RecordSet& tools = *shared.rs_tools;
        // On a target without tools the editor opens with Remove enabled; Remove then says that
        // there is nothing to remove.
        if (!tools.bof() && !tools.eof()) {
            tools.move_to(row);
            if (!tools.bof() && !tools.eof()) {
                dialog.Text1->setText(tools.value(QStringLiteral("nimi")).toString());
                dialog.Text2->setPlainText(tools.value(QStringLiteral("teksti")).toString());
                const qint64 kind = tools.value(QStringLiteral("kategoria")).toLongLong();
                if (is_tool_kind(kind)) dialog.select_kind(int(kind));
            }
            // Remove is disabled only when the set has rows and this is the new-tool row.
            dialog.cmd_poista->setEnabled(!shared.new_tool);
        }
        dialog.lbl_paamaara->setText(aim_name);
        dialog.lbl_paamaara->adjustSize();
        const RecordSet& targets = *shared.rs_targets;
        // The target's name is shown only when rs_targets is open and standing on a row; otherwise
        // the label stays empty.
        if (targets.is_open() && !targets.bof() && !targets.eof())
            dialog.lbl_tavoite->setText(targets.value(QStringLiteral("nimi")).toString());
    } catch (const DbError& e) {
        shared.report_error(shared.main_window, e);
        // After an error the editor is never shown. It is destroyed on return without passing
        // through done(), so the grid is not reloaded.
        return;
    }
    // The name box, not the first button, has the focus: a focused button takes Enter, and
    // what the user types at once belongs in the name, not in a press of Remove.
    dialog.Text1->setFocus();
    // The dialog is a local object: it is destroyed when exec() returns, after done() has already
    // reloaded the grid.
    dialog.exec();
}

} // namespace tav
