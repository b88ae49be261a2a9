#include "planner/suunnitelma.h"

#include "db/schema.h"
#include "planner/frm_paam_val.h"
#include "planner/ohj_valineet.h"
#include "planner/plan_data.h"
#include "planner/plan_rules.h"
#include "planner/tool_list.h"
#include "reports/valitse2.h"
#include "schedule/action_grid.h"
#include "shell/shared.h"
#include "shell/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

namespace tav {
namespace {

const QString col_nimi = QStringLiteral("nimi");
const QString col_teksti = QStringLiteral("teksti");
const QString col_teksti2 = QStringLiteral("teksti2");
const QString col_tav_numero = QStringLiteral("tav_numero");
const QString save_question =
    QStringLiteral("Do you want to update changes you made in textfields?");

QString prefix(const char* sql) {
    return QString::fromLatin1(sql);
}

// The names of all rows in the set's order; the set is left on its last row.
QStringList names_of(RecordSet& targets) {
    QStringList names;
    names.reserve(targets.record_count());
    targets.move_first();
    names << targets.value(col_nimi).toString();
    for (;;) {
        if (targets.eof()) break;
        targets.move_next();
        if (!targets.eof()) names << targets.value(col_nimi).toString();
    }
    if (targets.eof()) targets.move_previous();
    return names;
}

} // namespace

suunnitelma::suunnitelma(Shared& shared, QWidget* parent) : QWidget(parent), shared_(shared) {
    setObjectName(QStringLiteral("suunnitelma"));
    setWindowTitle(QString());
    shared_.plan_editor = this;

    // Every step of the set-up runs even when an earlier one fails.
    try {
        build_controls();
    } catch (...) {}
    try {
        resize(px_size(11000, 6000));
        move(px(1050), px(1050));
    } catch (...) {}
    try {
        MSFlexGrid1->setColumnWidth(0, px(plan_fixed::grid_col0_width));
    } catch (...) {}
    try {
        // The shell shows the busy pointer while the editor is created.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        if (shared_.main_window) shared_.main_window->unsetCursor();
    } catch (...) {}
    shared_.period_known = false;
    shared_.new_action_mode = true;
}

suunnitelma::~suunnitelma() {
    delete focus_watch_;
    if (shared_.plan_editor == this) shared_.plan_editor = nullptr;
}

// ---- Which controls act, by the editor's state ----

void suunnitelma::apply_state(EditorState state) {
    state_ = state;
    const bool valid_aim = aim_of(shared_.current_category) != nullptr;
    const auto enable = [](std::initializer_list<QWidget*> widgets, bool on) {
        for (QWidget* w : widgets)
            w->setEnabled(on);
    };
    // The target's list and texts, and the buttons that act on a shown target.
    const std::initializer_list<QWidget*> target_controls = {
        Combo1,        MSFlexGrid1, Text2,  Text6,  Cmd_tallenna, Cmd_poista, cmd_sulje,
        cmd_aikataulu, Label1,      Label2, Label6, Label3,       Label5,     Label7};
    switch (state) {
    case EditorState::Browsing:
    case EditorState::EmptyAim:
        enable(target_controls, state == EditorState::Browsing);
        // Targets can only be made under one of the six aims; anything else would be lost.
        cmd_uusi->setEnabled(valid_aim);
        cmd_paamaara->setEnabled(true);
        Cmd_poista->setText(QStringLiteral("Remove"));
        break;
    case EditorState::NewTargetPending:
        // Only the name and the texts, and Cancel in Remove's place; Print keeps its state.
        enable({Combo1, Text2, Text6, Label1, Label2, Label6, Cmd_poista}, true);
        enable({Cmd_tallenna, cmd_paamaara, cmd_aikataulu, cmd_uusi, MSFlexGrid1, Label3, Label5,
                Label7},
               false);
        Cmd_poista->setText(QStringLiteral("Cancel"));
        break;
    case EditorState::Nothing:
        enable(target_controls, false);
        break;
    }
    cmd_aikataulu->setEnabled(new_action_enabled(state, has_current_row(shared_.rs_targets.get())));
}

// ---- Loading and selecting targets ----

void load_targets(Shared& shared) {
    suunnitelma* editor = shared.plan_editor;
    if (!editor) return;
    try {
        editor->load_targets_into_editor();
    } catch (const DbError& e) {
        shared.report_error(editor, e);
        editor->show_nothing();
    }
}

void suunnitelma::close_record_sets() {
    for (RecordSet* rs : {shared_.rs_targets.get(), shared_.rs_tools.get(), shared_.rs_period.get(),
                          shared_.rs_actions.get()})
        if (rs) rs->close();
}

void suunnitelma::open_detail_sets(qint64 target_number) {
    the(shared_.rs_period).open(prefix(sql::period_of_target), target_number);
    the(shared_.rs_actions).open(prefix(sql::actions_of_target), target_number);
}

void suunnitelma::show_texts(const QString& name, const QString& content,
                             const QString& resources) {
    Combo1->setEditText(name);
    Text2->setPlainText(content);
    Text6->setPlainText(resources);
    typed_name_.reset();
}

void suunnitelma::load_targets_into_editor() {
    shared_.loading_targets = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{shared_.loading_targets};

    // An open record set is never opened a second time.
    close_record_sets();
    cmd_uusi->setEnabled(aim_of(shared_.current_category) != nullptr);

    reset_tool_list(*MSFlexGrid1);
    Combo1->clear();
    show_texts(QString(), QString(), QString());

    RecordSet& targets = the(shared_.rs_targets);
    targets.open(prefix(sql::targets_of_category), shared_.current_category);
    qint64 shown_number = 0;
    if (!targets.has_row()) {
        Combo1->clearEditText();
        MSFlexGrid1->clearContents();
        apply_state(EditorState::EmptyAim);
    } else {
        fill_target_list();
        targets.move_first();
        show_texts(targets.value(col_nimi).toString(), targets.value(col_teksti).toString(),
                   targets.value(col_teksti2).toString());
        shown_number = targets.value(col_tav_numero).toLongLong();
        apply_state(EditorState::Browsing);
    }
    if (Combo1->count() > 0) {
        Combo1->setCurrentIndex(0);
        select_target(0);
    }
    if (!targets.has_row())
        the(shared_.rs_tools).open(prefix(sql::no_tools), sql::no_target_number);
    else
        load_tool_list(shared_);
    for (QLabel* l : {Label8, Label9, Label10, Label11})
        l->hide();
    open_detail_sets(shown_number);
    draw_actions(shared_);
    show_schedule_dates(shared_);
}

void suunnitelma::fill_target_list() {
    RecordSet& targets = the(shared_.rs_targets);
    Combo1->clear();
    if (targets.bof()) return;
    const QString first = targets.value(col_nimi).toString();
    Combo1->addItems(names_of(targets));
    Combo1->setEditText(first);
}

void suunnitelma::combon_lataus() {
    RecordSet& targets = the(shared_.rs_targets);
    // The text is the shown name and stays; only the list is refilled.
    const QSignalBlocker quiet(Combo1);
    const QString text = Combo1->currentText();
    Combo1->clear();
    if (targets.has_row()) Combo1->addItems(names_of(targets));
    Combo1->setEditText(text);
}

void suunnitelma::Combo1_Click() {
    const int chosen = Combo1->currentIndex();
    try {
        if (has_typed_changes()) {
            // Choosing an item has put its name in the box: give the typed one back first.
            {
                const QSignalBlocker quiet(Combo1);
                const QString name = typed_name_.value_or(Combo1->itemText(shown_index_));
                Combo1->setCurrentIndex(shown_index_);
                Combo1->setEditText(name);
            }
            if (chosen == shown_index_) return; // still this target: nothing to switch to
            if (shared_.message_box(this, save_question, Buttons::YesNo) == Answer::Yes &&
                !save_texts())
                return; // refused: the typed texts stay on screen
            const QSignalBlocker quiet(Combo1);
            Combo1->setCurrentIndex(chosen);
        }
        select_target(chosen);
    } catch (const DbError& e) {
        recover_from(e);
    }
}

bool suunnitelma::has_typed_changes() const {
    return typed_name_.has_value() || Text2->document()->isModified() ||
           Text6->document()->isModified();
}

void suunnitelma::select_target(int index) {
    RecordSet& targets = the(shared_.rs_targets);
    if (!targets.has_row() || index < 0) return;
    // The list is in the set's order, so the item's position finds its row even when two
    // targets share a name.
    targets.move_to(index);
    shown_index_ = index;
    Text2->setPlainText(targets.value(col_teksti).toString());
    Text6->setPlainText(targets.value(col_teksti2).toString());
    typed_name_.reset();
    shared_.current_target = qint32(targets.value(col_tav_numero).toLongLong());
    reset_tool_list(*MSFlexGrid1);
    if (shared_.loading_targets) return;
    the(shared_.rs_tools).close();
    load_tool_list(shared_);
    the(shared_.rs_period).close();
    the(shared_.rs_actions).close();
    open_detail_sets(shared_.current_target);
    draw_actions(shared_);
    show_schedule_dates(shared_);
}

void suunnitelma::Combo1_Change() {
    Cmd_tallenna->setEnabled(!Combo1->currentText().isEmpty());
    shared_.texts_saved = false;
    // Typed, not set by the program (choosing an item, loading): that name must not be lost.
    if (Combo1->lineEdit() && Combo1->lineEdit()->isModified()) typed_name_ = Combo1->currentText();
}

void suunnitelma::Text2_Change() {
    shared_.texts_saved = false;
}
void suunnitelma::Text6_Change() {
    shared_.texts_saved = false;
}

// ---- Aims ----

void show_aim(Shared& shared) {
    if (shared.plan_editor) shared.plan_editor->show_target_aim();
}

void suunnitelma::show_target_aim() {
    const Aim* aim = aim_of(shared_.current_category);
    if (!aim) return;
    lbl_paamaara->setText(QString::fromUtf8(aim->name));
    // A missing or unreadable icon file leaves the picture that was there.
    const QString file = shared_.path(QString::fromLatin1(aim->icon_file));
    if (QImageReader(file).canRead()) cmd_paamaara->setIcon(QIcon(file));
}

bool suunnitelma::offer_to_save_texts() {
    return !has_typed_changes() ||
           shared_.message_box(this, save_question, Buttons::YesNo) != Answer::Yes || save_texts();
}

void suunnitelma::cmd_paamaara_Click() {
    if (!offer_to_save_texts()) return; // refused: the typed texts stay on screen
    close_record_sets();
    {
        frm_paam_val dialog(shared_, shared_.main_window ? shared_.main_window.data() : window());
        dialog.exec();
    }
    show_target_aim();
    load_targets(shared_);
}

// ---- New, Save, Remove, Cancel ----

void suunnitelma::cmd_uusi_Click() {
    Combo1->clear();
    Combo1->clearEditText();
    reset_tool_list(*MSFlexGrid1);
    Text2->clear();
    Text6->clear();
    hide_actions(shared_);
    apply_state(EditorState::NewTargetPending);
    shared_.period_known = false;
    try {
        // The new target has no tools, period or actions yet. The sets of the target shown before
        // would otherwise come back with a redraw (a resize) or a report, under the new name.
        RecordSet& tools = the(shared_.rs_tools);
        tools.close();
        tools.open(prefix(sql::no_tools), sql::no_target_number);
        the(shared_.rs_period).close();
        the(shared_.rs_actions).close();
        open_detail_sets(0);
    } catch (const DbError& e) {
        recover_from(e);
        return;
    }
    show_schedule_dates(shared_);
    Combo1->setFocus();
}

void suunnitelma::Cmd_tallenna_Click() {
    save_texts();
}

bool suunnitelma::save_texts() {
    bool saved = false;
    const QString name = Combo1->currentText();
    if (name_too_long(name)) {
        shared_.message_box(this, QStringLiteral("Nimi saa olla korkeintaa 50 merkkiä pitkä."));
    } else {
        try {
            const bool as_new = state_ == EditorState::NewTargetPending;
            const qint32 number =
                save_target(shared_, {name, Text2->toPlainText(), Text6->toPlainText()}, as_new);
            if (as_new) apply_state(EditorState::Browsing);
            if (number != 0) {
                show_saved_target(number);
                saved = true;
            }
        } catch (const DbError& e) {
            recover_from(e);
        }
    }
    cmd_uusi->setEnabled(aim_of(shared_.current_category) != nullptr);
    // A refused name leaves the typed texts unsaved; closing must still ask about them.
    if (saved || !name_too_long(name)) shared_.texts_saved = true;
    return saved;
}

void suunnitelma::show_saved_target(qint32 number) {
    RecordSet& targets = the(shared_.rs_targets);
    combon_lataus();
    targets.move_first();
    targets.find(QString::fromLatin1(sql::target_number_is), number);
    // Show what was stored, with the list standing on it, so the next step from the list goes
    // to its real neighbour.
    shown_index_ = targets.position();
    {
        const QSignalBlocker quiet(Combo1);
        Combo1->setCurrentIndex(shown_index_);
    }
    show_texts(targets.value(col_nimi).toString(), targets.value(col_teksti).toString(),
               targets.value(col_teksti2).toString());
    apply_state(EditorState::Browsing);
    the(shared_.rs_tools).close();
    the(shared_.rs_tools).open(prefix(sql::tools_of_target), number);
    the(shared_.rs_period).close();
    the(shared_.rs_actions).close();
    open_detail_sets(number);
    // The saved target's own schedule: none yet for a new one, so "New action" asks for a period.
    draw_actions(shared_);
    show_schedule_dates(shared_);
}

void suunnitelma::Cmd_poista_Click() {
    if (state_ == EditorState::NewTargetPending) {
        // Cancel of the new target: the aim's targets as they are stored.
        close_record_sets();
        show_target_aim();
        apply_state(EditorState::Browsing);
        load_targets(shared_);
        return;
    }

    if (shared_.message_box(
            this, QStringLiteral("Do you want to remove this target and plans related to it?"),
            Buttons::OkCancel) != Answer::Ok)
        return;
    try {
        RecordSet& targets = the(shared_.rs_targets);
        if (!targets.has_row()) {
            shared_.message_box(this, QStringLiteral("All data fields are already removed."));
            return;
        }
        remove_target(shared_, qint32(targets.value(col_tav_numero).toLongLong()));
        load_targets_into_editor();
    } catch (const DbError& e) {
        recover_from(e);
    }
}

void suunnitelma::recover_from(const DbError& error) {
    shared_.report_error(this, error);
    apply_state(EditorState::EmptyAim); // no new target pending any more
    close_record_sets();
    try {
        show_target_aim();
        load_targets_into_editor();
    } catch (const DbError&) {
        show_nothing();
    }
    // The editor now shows what is stored.
    shared_.texts_saved = true;
}

void suunnitelma::show_nothing() {
    shared_.loading_targets = false;
    close_record_sets();
    reset_tool_list(*MSFlexGrid1);
    Combo1->clear();
    Combo1->clearEditText();
    show_texts(QString(), QString(), QString());
    apply_state(EditorState::Nothing);
    hide_actions(shared_);
    for (QLabel* l : {Label8, Label9, Label10, Label11})
        l->hide();
}

// ---- Print, control tools ----

void suunnitelma::cmd_sulje_Click() {
    open_print_selection(shared_);
}

void suunnitelma::MSFlexGrid1_DblClick() {
    open_control_tool_editor(shared_, *MSFlexGrid1, MSFlexGrid1->currentRow(),
                             lbl_paamaara->text());
}

// ---- Closing ----

void suunnitelma::Form_QueryUnload() {
    queried_ = true;
    if (!shared_.texts_saved && Cmd_tallenna->isEnabled() &&
        shared_.message_box(this, save_question, Buttons::YesNo) == Answer::Yes)
        Cmd_tallenna_Click();
}

void suunnitelma::Form_Unload() {
    unloaded_ = true;
    close_record_sets();
}

void suunnitelma::closeEvent(QCloseEvent* event) {
    // Closing is never refused; whoever closes the editor gets the same question and clean-up.
    if (!queried_) Form_QueryUnload();
    if (!unloaded_) Form_Unload();
    event->accept();
}

} // namespace tav
