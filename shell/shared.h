#pragma once
// The run state every form shares. Start-up creates one and hands it by reference to each form it
// opens; a test builds its own in a temporary data folder and throws it away.

#include "db/connection.h"
#include "db/recordset.h"
#include "shell/cryptolight.h"
#include "shell/seams.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <exception>
#include <memory>

class QWidget;

namespace tav {

class tekstikoko;
class suunnitelma;
struct ScheduleView;

// The fixed key of the two profile files: public by design, so their key derivation is cheap.
inline constexpr const char* profile_key = "qWmoPexNuJ";
inline constexpr const char* sentinel_user_name = "SIDKF WROTKEG";

struct Shared {
    Shared();
    ~Shared();
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

    // Seams: the program's own by default; a test puts its fake in.
    std::unique_ptr<Seams> seams;

    QString program_dir;   // the data folder, ending with '/'
    QString program_title; // "Orlemund Tavrelon"
    QString user_name;
    QString user_type; // "1" individual, "2" worker
    QString org_marker;
    QString org_name;
    QString db_password;
    bool first_use = false;
    // The login kept the plain database of a run that did not end normally.
    bool recovered_interrupted_run = false;
    // When that run last wrote the database, and whether a password change of it was lost (the
    // data then still opens with the password from before the change).
    QDateTime recovered_saved_at;
    bool recovered_lost_password_change = false;
    // Cost of the database file's key derivation; tests make it cheap.
    KdfCost db_kdf_cost = KdfCost::moderate();

    Connection db_connection;
    std::unique_ptr<RecordSet> rs_targets, rs_tools, rs_actions, rs_period;

    qint16 current_category = 0;
    qint32 current_target = 0;
    bool loading_targets = false;
    bool texts_saved = false;
    bool period_known = false;
    bool new_action_mode = false;
    bool new_tool = false;

    // Schedule view state.
    QDate view_start;
    int view_days = 0;
    QDate kept_start, kept_end;
    bool editor_loading = false;
    bool view_recalculating = false;
    // The plan editor's schedule controls, which the schedule draws into (made on first use).
    ScheduleView& schedule();

    // Windows the forms reach each other through; they clear themselves when a window goes.
    QPointer<QWidget> main_window;
    QPointer<suunnitelma> plan_editor;
    // The hidden host window with the windowless components; created on first use.
    tekstikoko& host();

    QString path(const QString& file_name) const { return program_dir + file_name; }

    // Message box titled program_title, through the seam.
    Answer message_box(QWidget* parent, const QString& text, Buttons buttons = Buttons::Ok,
                       Icon icon = Icon::None);
    // The one report of an error to the user: its own description in a message box.
    void report_error(QWidget* parent, const std::exception& error, Icon icon = Icon::Critical);
    // Ends the process through the seam; the password is wiped first, since the program's end
    // runs no destructor.
    void end_process(int code = 0) {
        wipe_secrets();
        seams->end_process(code);
    }
    // Overwrites the password in place.
    void wipe_secrets();

private:
    std::unique_ptr<tekstikoko> host_;
    std::unique_ptr<ScheduleView> schedule_;
};

} // namespace tav
