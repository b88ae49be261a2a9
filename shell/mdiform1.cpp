#include "shell/mdiform1.h"

#include "db/schema.h"
#include "planner/frm_paam_val.h"
#include "planner/suunnitelma.h"
#include "reports/report_export.h"
#include "shell/busy_pointer.h"
#include "shell/copies.h"
#include "shell/database_file.h"
#include "shell/help_pages.h"
#include "shell/odotus.h"
#include "shell/sala_vaihto.h"
#include "shell/salasana.h"
#include "shell/session_end.h"
#include "shell/shared.h"
#include "shell/taulu.h"
#include "shell/tekstikoko.h"
#include "shell/user_profile.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>

namespace tav {

MDIForm1::MDIForm1(Shared& shared, QWidget* parent) : QMainWindow(parent), shared_(shared) {
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(QStringLiteral("Orlemund Tavrelon"));
    setWindowIcon(QIcon(QStringLiteral(":/images/tavrelon.ico")));
    shared_.main_window = this;

    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    mdiArea->setBackground(palette().brush(QPalette::Dark)); // the application workspace
    setCentralWidget(mdiArea);

    auto add_menu = [this](const char* name, const QString& caption) {
        QMenu* m = menuBar()->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    auto add_item = [this](QMenu* menu, const char* name, const QString& caption,
                           void (MDIForm1::*handler)()) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    mnu_tiedosto = add_menu("mnu_tiedosto", QStringLiteral("File"));
    mnu_vie_suunnitelma = add_item(mnu_tiedosto, "mnu_vie_suunnitelma",
                                   QStringLiteral("Export the plan as PDF\u2026"),
                                   &MDIForm1::mnu_vie_suunnitelma_Click);
    mnu_vie_aikataulu = add_item(mnu_tiedosto, "mnu_vie_aikataulu",
                                 QStringLiteral("Export the schedule as PDF\u2026"),
                                 &MDIForm1::mnu_vie_aikataulu_Click);
    mnu_vie_kalenteri = add_item(mnu_tiedosto, "mnu_vie_kalenteri",
                                 QStringLiteral("Export the schedule to a calendar (.ics)\u2026"),
                                 &MDIForm1::mnu_vie_kalenteri_Click);
    mnu_tiedosto->addSeparator();
    connect(mnu_tiedosto, &QMenu::aboutToShow, this, &MDIForm1::update_export_items);
    update_export_items();
    mnu_kopio = add_item(mnu_tiedosto, "mnu_kopio", QStringLiteral("Save a copy…"),
                         &MDIForm1::mnu_kopio_Click);
    mnu_palautus =
        add_item(mnu_tiedosto, "mnu_palautus", QStringLiteral("Restore an earlier copy…"),
                 &MDIForm1::mnu_palautus_Click);
    mnu_tiedosto->addSeparator();
    mnu_lopeta =
        add_item(mnu_tiedosto, "mnu_lopeta", QStringLiteral("End"), &MDIForm1::mnu_lopeta_Click);
    Mnu_asetukset = add_menu("Mnu_asetukset", QStringLiteral("Password"));
    mnu_salasana = add_item(Mnu_asetukset, "mnu_salasana", QStringLiteral("Change password"),
                            &MDIForm1::mnu_salasana_Click);
    mnu_ohjeet = add_menu("mnu_ohjeet", QStringLiteral("Help"));
    mnu_teoriaa = add_item(mnu_ohjeet, "mnu_teoriaa", QStringLiteral("Target setting theory"),
                           &MDIForm1::mnu_teoriaa_Click);
    mnu_kaytto = add_item(mnu_ohjeet, "mnu_kaytto", QStringLiteral("Orlemund Tavrelon help"),
                          &MDIForm1::mnu_kaytto_Click);
    mnu_web =
        add_item(mnu_ohjeet, "mnu_web", QStringLiteral("Orlemund Tavrelon Project on the web"),
                 &MDIForm1::mnu_web_Click);
    mnu_tietoja = add_item(mnu_ohjeet, "mnu_tietoja", QStringLiteral("About Orlemund Tavrelon ..."),
                           &MDIForm1::mnu_tietoja_Click);
}

MDIForm1::~MDIForm1() {
    stop_watching_session_end();
}

bool MDIForm1::Form_Load() {
    shared_.program_title = QStringLiteral("Orlemund Tavrelon");
    if (instance_lock_.acquire(InstanceLock::user_lock_path()) ==
        InstanceLock::Result::HeldElsewhere) {
        shared_.end_process(0); // silently: the running copy is left alone
        return false;
    }
    QString dir = QDir::currentPath();
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    // Before any file of the folder is read or changed: another process that reaches the folder
    // (another login session, another machine on a shared home) may be running on it.
    Seams& seams = *shared_.seams;
    switch (
        folder_lock_.acquire(InstanceLock::folder_lock_path(dir), [&seams](int fd, int operation) {
            return seams.lock_file(fd, operation);
        })) {
    case InstanceLock::Result::Acquired:
        break;
    case InstanceLock::Result::HeldElsewhere:
        shared_.end_process(0);
        return false;
    case InstanceLock::Result::Unprovable:
    case InstanceLock::Result::Unavailable:
        // Running without the folder to itself could let another copy replace this one's data.
        shared_.message_box(this, folder_lock_.refusal(), Buttons::Ok, Icon::Critical);
        shared_.end_process(1);
        return false;
    }
    shared_.program_dir = dir;
    watch_session_end([this] { end_without_questions(); });
    setCursor(Qt::WaitCursor);
    odotus_ = std::make_unique<odotus>(shared_);
    shared_.first_use = false;
    resize_count_ = 0;

    try {
        remove_leftovers(shared_.program_dir);
    } catch (const std::exception& e) {
        shared_.report_error(this, e, Icon::None);
        shared_.end_process(1);
        return false;
    }
    if (!read_user_files(shared_, this)) return false;
    if (!shared_.first_use) {
        salasana login(shared_, this);
        if (login.exec() != QDialog::Accepted) return false;
    }
    try {
        open_database(shared_);
    } catch (const std::exception& e) {
        set_screen_busy(false);
        shared_.report_error(this, e, Icon::None);
        shared_.end_process(1);
        return false;
    }

    setWindowTitle(QStringLiteral("Orlemund Tavrelon:  ") + shared_.user_name);
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize screen_size = s->size();
    resize(width(), int(screen_size.height() * 0.85));
    resize(int(screen_size.width() * 0.85), height());
    unsetCursor();
    loaded_ = true;
    if (shared_.recovered_interrupted_run)
        shared_.message_box(this, recovery_message(shared_), Buttons::Ok, Icon::Information);
    return true;
}

void MDIForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (!loaded_) return;
    if (++resize_count_ == 1) {
        // Right after the resize is handled, so the window is on the screen behind the dialog.
        QMetaObject::invokeMethod(this, &MDIForm1::open_plan_editor, Qt::QueuedConnection);
    } else {
        resize_count_ = 2;
    }
}

void MDIForm1::open_plan_editor() {
    shared_.host();
    set_screen_busy(true);
    shared_.loading_targets = true;
    show_plan_editor(shared_, *mdiArea);
    {
        frm_paam_val aim(shared_, this);
        aim.exec();
    }
    show_aim(shared_);
    load_targets(shared_);
    shared_.texts_saved = true;
    set_screen_busy(false); // in case the editor left the busy pointer on
}

void MDIForm1::update_export_items() {
    mnu_vie_suunnitelma->setEnabled(can_export(shared_, ExportKind::PlanPdf));
    mnu_vie_aikataulu->setEnabled(can_export(shared_, ExportKind::SchedulePdf));
    mnu_vie_kalenteri->setEnabled(can_export(shared_, ExportKind::Calendar));
}

void MDIForm1::mnu_vie_suunnitelma_Click() {
    export_report(shared_, this, ExportKind::PlanPdf);
}

void MDIForm1::mnu_vie_aikataulu_Click() {
    export_report(shared_, this, ExportKind::SchedulePdf);
}

void MDIForm1::mnu_vie_kalenteri_Click() {
    export_report(shared_, this, ExportKind::Calendar);
}

void MDIForm1::mnu_lopeta_Click() {
    if (shared_.message_box(this, QStringLiteral("Do you want to end Orlemund Tavrelon?"),
                            Buttons::OkCancel, Icon::None) == Answer::Ok)
        close();
}

void MDIForm1::mnu_kopio_Click() {
    save_a_copy(shared_, this);
}

void MDIForm1::mnu_palautus_Click() {
    // Typed texts belong to the data as it is now, which the restore keeps first.
    suunnitelma* editor = shared_.plan_editor;
    if (editor && !editor->offer_to_save_texts()) return;
    if (!restore_an_earlier_copy(shared_, this)) return;
    if (editor) {
        show_aim(shared_);
        load_targets(shared_);
        shared_.texts_saved = true;
    }
}

void MDIForm1::mnu_salasana_Click() {
    Sala_vaihto dialog(shared_, this);
    dialog.exec();
}

void MDIForm1::mnu_teoriaa_Click() {
    open_help_page(shared_, QLatin1String(theory_page));
}

void MDIForm1::mnu_kaytto_Click() {
    open_help_page(shared_, QLatin1String(help_page));
}

void MDIForm1::mnu_web_Click() {
    open_help_page(shared_, QString());
}

void MDIForm1::mnu_tietoja_Click() {
    taulu board(shared_, this);
    board.exec();
}

void MDIForm1::closeEvent(QCloseEvent* event) {
    event->accept();
    if (!loaded_ || unloading_) return;
    unloading_ = true;
    asking_ = true;
    Form_QueryUnload();
    asking_ = false;
    // A logout while the editor asked has run the shutdown already.
    if (shutdown_started_) return;
    Form_Unload();
}

void MDIForm1::end_without_questions() {
    if (!loaded_) {
        // Nothing is decrypted yet, or the login is still deciding: end as Cancel would.
        shared_.end_process(0);
        return;
    }
    // Once the shutdown runs, it finishes on its own. Before that, whatever is open (the exit
    // question, the editor's question on the way out, any dialog) is left unanswered: the signal
    // comes once, and a logout does not wait for a person.
    if (shutdown_started_ || (unloading_ && !asking_)) return;
    unloading_ = true;
    quiet_ = true;
    if (suunnitelma* editor = shared_.plan_editor) editor->Form_Unload();
    Form_Unload();
}

void MDIForm1::Form_QueryUnload() {
    // The plan editor goes first; it may ask to save its texts. The main window is never kept.
    if (suunnitelma* editor = shared_.plan_editor) {
        editor->Form_QueryUnload();
        if (!shutdown_started_) editor->Form_Unload();
    }
}

void MDIForm1::Form_Unload() {
    shutdown_started_ = true;
    stop_watching_session_end();
    shared_.rs_targets.reset();
    shared_.rs_tools.reset();
    shared_.rs_actions.reset();
    shared_.rs_period.reset();
    shared_.db_connection.close();
    // A report file can only be here if printing was cut short; it holds the plan's text.
    QFile::remove(shared_.path(QLatin1String(report_file_name)));
    try {
        // Without questions the display may be gone already: nothing is drawn then.
        if (!quiet_) {
            set_screen_busy(true);
            odotus_->show_now();
            hide();
        }
        encrypt_database_file(shared_);
        odotus_->hide();
        set_screen_busy(false);
        // The database is sealed and the plain file gone: the folder may go to the next run.
        instance_lock_.release();
        folder_lock_.release();
        shared_.end_process(0);
    } catch (const std::exception& e) {
        // The plain file stays where it is: the next login recovers it.
        if (!quiet_) {
            set_screen_busy(false);
            shared_.report_error(odotus_.get(), e, Icon::None);
        }
        shared_.end_process(1);
    }
}

} // namespace tav
