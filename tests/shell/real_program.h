#pragma once
// The real program in a process of its own, driven as a user would through the X server that the
// test runs under (xdotool sends the keys and clicks). The data folder is prepared so that the
// program starts at its login: a profile, an organisation record and a sealed database.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>

namespace tav::test {

inline constexpr const char* real_password = "Kestava";
inline constexpr const char* real_user = "Aino Real";

// Whether a display, xdotool and xprop are there to drive the program with.
bool can_drive_program();

// A prepared data folder: the fresh installation, a profile for real_user and the database sealed
// under real_password holding the given targets (database key cost: minimal, as the file says).
struct PreparedFolder {
    explicit PreparedFolder(const QStringList& targets = {});
    QTemporaryDir dir;
    QString path(const QString& file) const { return dir.path() + QLatin1Char('/') + file; }
    // Files that are neither the installation's nor the program's own: temporaries left behind.
    QStringList strays() const;
    // What the next login would open with `password`, read by the program's own login code in a
    // copy of the folder: the target names, or an error text starting with "error:".
    QStringList targets_after_login(const QString& password = QLatin1String(real_password)) const;
};

class RealProgram {
public:
    // `runtime_dir` is the program's XDG_RUNTIME_DIR (the per-user lock lives there).
    RealProgram(const QString& folder, const QString& runtime_dir);
    ~RealProgram(); // kills a process still running

    // An environment variable of the program's own (before start).
    void set_environment(const QString& name, const QString& value) { extra_env_ << name << value; }
    bool start();
    qint64 pid() const { return process_.processId(); }
    QProcess& process() { return process_; }

    // Visible X windows of the process with exactly this title ("" for any), newest last.
    QStringList windows(const QString& title = QString()) const;
    // Visible windows of the process that belong to another (dialogs and message boxes).
    QStringList dialogs() const;
    QString wait_for_dialog(const QStringList& except = {}, int timeout_ms = 15000) const;
    // Waits for a visible window of the process titled `title` that is not one of `except`.
    QString wait_for_window(const QString& title, const QStringList& except = {},
                            int timeout_ms = 15000) const;

    // Types the password into the login, presses OK, answers the message about a recovered
    // run if one comes (then `recovered` is set), picks the first aim and waits for the main
    // window. Returns its window id, or "" when it did not appear.
    QString log_in_to_main_window(const QString& password = QLatin1String(real_password),
                                  bool* recovered = nullptr);
    // New, the name typed into the name box, and Save unless `save` is false.
    void save_new_target(const QString& main_window, const QString& name, bool save = true);
    // File, End, then OK in the question, and Yes when the editor asks to save `texts_pending`:
    // returns as the last key goes, when the shutdown begins.
    bool end_through_menu(const QString& main_window, bool texts_pending = false);

    // File, End: returns the question "Do you want to end Orlemund Tavrelon?" left open.
    QString open_end_question(const QString& main_window);
    // OK in that question: returns the editor's question about unsaved texts that follows.
    QString confirm_end(const QString& question);
    // Print, then OK in the print selection (the plan): returns the next dialog that opens over
    // it (a failure box when there is no printer).
    QString print_plan(const QString& main_window);
    // Fills the first-use dialog (a worker when `organisation` is not empty) and presses OK.
    bool fill_first_use(const QString& name, const QString& password, const QString& organisation);
    // Picks the first aim in the aim selection and waits for the main window titled for `user`.
    QString pick_first_aim(const QString& user, const QStringList& except = {});

    bool wait_for_end(int timeout_ms = 20000);
    void send(int signal_number);

private:
    QString folder_, runtime_dir_;
    QStringList extra_env_;
    QProcess process_;
};

// Files of `folder` of at least `min_bytes` that the process holds open without a name
// (O_TMPFILE): plaintext being written among them.
int unnamed_files_open(qint64 pid, const QString& folder, qint64 min_bytes = 0);

// Files in `folder`, named or not, of at least `min_bytes` that the process has open for writing.
int files_being_written(qint64 pid, const QString& folder, qint64 min_bytes);

// Gives the window the keyboard and waits until the program has seen it take it.
void focus_window(const QString& window);
// Key names as xdotool knows them ("Tab", "shift+Tab", "Return"), one after another.
void press_keys(const QStringList& names);
void type_text(const QString& text);
// A left click at x, y of the window (pixels).
void click_at(const QString& window, int x, int y);

// Runs xdotool; returns its standard output.
QString xdotool(const QStringList& args, int timeout_ms = 10000);

} // namespace tav::test
