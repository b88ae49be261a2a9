#pragma once
// The main frame window: start-up in its load, the plan editor as its child window, the menus,
// and the shutdown that encrypts the database file again.

#include "shell/instance_lock.h"

#include <QMainWindow>
#include <memory>

class QAction;
class QMdiArea;
class QMenu;

namespace tav {

struct Shared;
class odotus;

class MDIForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit MDIForm1(Shared& shared, QWidget* parent = nullptr);
    ~MDIForm1() override;

    // The start-up sequence. False when the process has been ended on the way (another copy
    // runs, a user file cannot be read, Cancel, a wrong password).
    bool Form_Load();

    QMdiArea* mdiArea;
    QMenu* mnu_tiedosto;
    QAction* mnu_vie_suunnitelma; // the plan as PDF
    QAction* mnu_vie_aikataulu;   // the schedule as PDF
    QAction* mnu_vie_kalenteri;   // the schedule as an iCalendar file
    QAction* mnu_kopio;           // "Save a copy..."
    QAction* mnu_palautus;        // "Restore an earlier copy..."
    QAction* mnu_lopeta;
    QMenu* Mnu_asetukset;
    QAction* mnu_salasana;
    QMenu* mnu_ohjeet;
    QAction* mnu_teoriaa;
    QAction* mnu_kaytto;
    QAction* mnu_web;
    QAction* mnu_tietoja;

    odotus* wait_window() const { return odotus_.get(); }
    int resize_count() const { return resize_count_; }

    void mnu_vie_suunnitelma_Click();
    void mnu_vie_aikataulu_Click();
    void mnu_vie_kalenteri_Click();
    // The exports act on a shown target only: enabled as the plan editor stands when the File
    // menu opens.
    void update_export_items();
    void mnu_lopeta_Click();
    void mnu_kopio_Click();
    void mnu_palautus_Click();
    void mnu_salasana_Click();
    void mnu_teoriaa_Click();
    void mnu_kaytto_Click();
    void mnu_web_Click();
    void mnu_tietoja_Click();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // The end of the desktop session or a termination signal: the shutdown without its
    // questions, so the database is encrypted as after File, End.
    void end_without_questions();

private:
    void open_plan_editor();
    void Form_QueryUnload();
    void Form_Unload();

    Shared& shared_;
    InstanceLock instance_lock_; // one copy per user
    InstanceLock folder_lock_;   // one process per data folder
    std::unique_ptr<odotus> odotus_;
    int resize_count_ = 0;
    bool loaded_ = false;
    bool unloading_ = false;
    bool quiet_ = false;            // ending without questions
    bool asking_ = false;           // the editor asks its question on the way out
    bool shutdown_started_ = false; // Form_Unload has begun
};

} // namespace tav
