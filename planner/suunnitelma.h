#pragma once
// The plan editor: the child window in which the user works on the targets of one aim. It owns
// no data: it shows the current rows of the shared record sets and writes through them.

#include "planner/plan_rules.h"

#include <QWidget>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QTableWidget;

namespace tav {

struct Shared;
class DbError;

class suunnitelma : public QWidget {
    Q_OBJECT
public:
    explicit suunnitelma(Shared& shared, QWidget* parent = nullptr);
    ~suunnitelma() override;

    // Controls, public as the other forms reach into the editor (tool list, schedule, reports).
    QWidget* Frame1 = nullptr;
    QPushButton* cmd_uusi = nullptr;
    QPushButton* Cmd_tallenna = nullptr;
    QPushButton* Cmd_poista = nullptr;
    QPushButton* cmd_sulje = nullptr;
    QPushButton* cmd_paamaara = nullptr;
    QLabel* lbl_paamaara = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* Combo1 = nullptr;
    QWidget* Picture2 = nullptr; // viewport of the working area
    QScrollBar* VScroll1 = nullptr;
    QWidget* Picture1 = nullptr; // the working area, moved inside Picture2
    QLabel* Label2 = nullptr;
    QPlainTextEdit* Text2 = nullptr;
    QLabel* Label6 = nullptr;
    QPlainTextEdit* Text6 = nullptr;
    QLabel* Label3 = nullptr;
    QTableWidget* MSFlexGrid1 = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* cmd_aikataulu = nullptr;
    QFrame* Picture3 = nullptr; // viewport of the schedule
    QWidget* Frame2 = nullptr;  // the schedule panel, moved inside Picture3
    QScrollBar* VScroll2 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label7 = nullptr;
    // The action labels and bars (Label13, Shape1) are the schedule's own, in Frame2.

    // Event handlers.
    void Form_Resize();
    void VScroll1_Change();
    void VScroll2_Change();
    void Combo1_Click();
    void Combo1_Change();
    void Text2_Change();
    void Text6_Change();
    void cmd_uusi_Click();
    void Cmd_tallenna_Click();
    void Cmd_poista_Click();
    void cmd_paamaara_Click();
    void cmd_sulje_Click();
    void MSFlexGrid1_DblClick();
    // Closing: may ask to save text changes (runs Save on Yes), then closes the record sets.
    void Form_QueryUnload();
    void Form_Unload();

    // Refills the name list from rs_targets; the combo's text stays as it is.
    void combon_lataus();

    EditorState state() const { return state_; }
    bool new_target_pending() const { return state_ == EditorState::NewTargetPending; }
    // The name or a text has been typed since the target was shown or saved.
    bool has_typed_changes() const;
    // Before the shown texts are replaced: asks whether typed ones are to be saved and saves them
    // on Yes. False when they were to be saved and were not (a refused name): the caller then
    // leaves them on screen.
    bool offer_to_save_texts();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // The scroll bars' own wheel and the grid's keys (see build_controls).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend void load_targets(Shared& shared);
    friend void show_aim(Shared& shared);

    void build_controls();
    // One wheel notch is one unit of the bar, over the area and over either bar alike.
    void scroll_by_wheel(QScrollBar* bar, QWheelEvent* event);
    // Scrolls the working area so that a control that took the focus can be seen.
    void show_focused(QWidget* focused);
    void load_targets_into_editor();
    void fill_target_list();
    void select_target(int index);
    void show_target_aim();
    // The one place that enables and disables the controls, by state.
    void apply_state(EditorState state);
    // Shows a target's texts as stored; nothing typed is pending afterwards.
    void show_texts(const QString& name, const QString& content, const QString& resources);
    // Save: false when nothing was stored (a refused name, an error already reported).
    bool save_texts();
    void show_saved_target(qint32 number);
    void open_detail_sets(qint64 target_number);
    void close_record_sets();
    // A database error in a handler: say so and show the aim afresh.
    void recover_from(const DbError& error);
    // The editor when even loading fails: nothing shown, nothing to act on.
    void show_nothing();

    Shared& shared_;
    EditorState state_ = EditorState::Browsing;
    int shown_index_ = 0;               // the list position of the shown target
    std::optional<QString> typed_name_; // a name typed into the box and not saved yet
    bool queried_ = false;
    bool unloaded_ = false;
    int wheel_rest_ = 0; // wheel movement short of a whole notch
    // Ended in the destructor: QWidget's own destructor still moves the focus, and by then this
    // is no longer a plan editor.
    QObject* focus_watch_ = nullptr;
};

// Loads the targets of shared.current_category into the editor and shows the first.
void load_targets(Shared& shared);
// Shows the current aim's name and icon in the editor.
void show_aim(Shared& shared);

// Creates the plan editor as the MDI area's child window (sizable, no caption, no window
// buttons), 11000 x 6000 twips at 1050, 1050, and shows it.
QMdiSubWindow* show_plan_editor(Shared& shared, QMdiArea& area);

} // namespace tav
