/*
 * Drives the built program from tests on a real X display: xdotool finds its windows by process id
 * and exact title and sends keys and clicks, and xprop's WM_TRANSIENT_FOR tells dialogs from other
 * windows. PreparedFolder fills a temporary folder from the fresh installation, adds targets and
 * seals the database. It can also list entries nobody expects, or read the targets after a login
 * on a copy. RealProgram starts the executable in such a folder; each step first records the
 * dialogs already open, then waits for a new one before acting. Two free functions count a running
 * process's open files in a folder through /proc.
 */
#include "tests/shell/real_program.h"

#include "db/schema.h"
#include "shell/database_file.h"
#include "shell/instance_lock.h"
#include "shell/user_files.h"
#include "tests/shell/shell_fixtures.h"
#include "tests/support/data_folder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tav::test {

namespace {

// Anchors the title at both ends so only whole titles match xdotool's --name, escaping each regex
// special: "a.b (1)" becomes ^a\.b \(1\)$. An empty title gives .+, any window with a nonempty
// name.
QString title_pattern(const QString& title) {
    if (title.isEmpty()) return QStringLiteral(".+"); // the root window has no name
    QString pattern = QStringLiteral("^");
    for (QChar c : title) {
        if (QStringLiteral(".[]()*+?{}|^$\\").contains(c)) pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern + QLatin1Char('$');
}

void pause_ms(int ms) {
    QThread::msleep(ulong(ms));
}

} // namespace

// Returns xdotool's standard output. A run past timeout_ms is killed and gives an empty string,
// the same as a search that found nothing; the exit code is not looked at.
QString xdotool(const QStringList& args, int timeout_ms) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(timeout_ms)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

bool can_drive_program() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") &&
           !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty();
}

// Copies each file of the fresh installation; QFile::copy will not overwrite, so any failure
// throws. Targets go into the plain database before it is sealed with real_password, then a
// profile is written for real_user.
PreparedFolder::PreparedFolder(const QStringList& targets) {
    const QDir fresh(QStringLiteral(TAVRELON_FRESH_DIR));
    for (const QString& f : fresh.entryList(QDir::Files))
        if (!QFile::copy(fresh.filePath(f), path(f)))
            throw std::runtime_error("cannot copy the fresh installation");
    TestShared t(dir.path());
    for (const QString& name : targets)
        add_target(plain_db(t.shared), name);
    seal_database(t.shared, QLatin1String(real_password));
    write_profile(t.shared, QLatin1String(real_user), 1);
}

// Lists entries, hidden ones included, that are neither in the fresh installation nor among the
// database, journal, profile, lock and backup names here; empty means the program left nothing
// else.
QStringList PreparedFolder::strays() const {
    QStringList known = QDir(QStringLiteral(TAVRELON_FRESH_DIR)).entryList(QDir::Files);
    known << QLatin1String(sql::database_file) << QLatin1String(sql::encrypted_database_file)
          << QLatin1String(sql::database_file) + QStringLiteral("-journal")
          << QLatin1String(encrypted_profile_file) << QLatin1String(encrypted_org_file)
          << QLatin1String(folder_lock_file) << QStringLiteral("backups");
    QStringList strays;
    for (const QString& f :
         QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (!known.contains(f)) strays << f;
    return strays;
}

// Works on a copy so the prepared folder stays as it was. A failed copy or thrown exception comes
// back as one "error: ..." entry, which fails any comparison with expected names and shows why.
QStringList PreparedFolder::targets_after_login(const QString& password) const {
    // cp -a keeps the times, which decide whether a plain database left behind is kept.
    QTemporaryDir copy;
    QProcess cp;
    cp.start(QStringLiteral("cp"),
             {QStringLiteral("-a"), dir.path() + QStringLiteral("/."), copy.path()});
    if (!cp.waitForFinished(60000) || cp.exitCode() != 0) return {QStringLiteral("error: cp")};
    try {
        return tav::test::targets_after_login(copy.path(), password);
    } catch (const std::exception& e) {
        return {QStringLiteral("error: ") + QString::fromUtf8(e.what())};
    }
}

RealProgram::RealProgram(const QString& folder, const QString& runtime_dir)
    : folder_(folder), runtime_dir_(runtime_dir) {}

// A program still running is killed, with up to 5 s to exit, so no instance outlives its test.
RealProgram::~RealProgram() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

// The program gets the test's environment minus QT_QPA_PLATFORM, its own XDG_RUNTIME_DIR, and
// extra_env_ as name, value pairs; an odd last entry is skipped, since with three entries the loop
// stops at i = 2. It runs in the folder with errors forwarded to the test's output.
bool RealProgram::start() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the test itself runs offscreen
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_dir_);
    for (qsizetype i = 0; i + 1 < extra_env_.size(); i += 2)
        env.insert(extra_env_[i], extra_env_[i + 1]);
    process_.setProcessEnvironment(env);
    process_.setWorkingDirectory(folder_);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(TAVRELON_EXE), {});
    return process_.waitForStarted(10000);
}

QStringList RealProgram::windows(const QString& title) const {
    if (pid() <= 0) return {}; // xdotool would take 0 for every process
    const QString out =
        xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                 QStringLiteral("--pid"), QString::number(pid()), QStringLiteral("--name"),
                 title_pattern(title)});
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A window is a dialog when xprop finds WM_TRANSIENT_FOR on it, whose output then holds "window
// id"; an xprop slower than 5 s leaves the window out.
QStringList RealProgram::dialogs() const {
    QStringList found;
    for (const QString& w : windows()) {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), w, QStringLiteral("WM_TRANSIENT_FOR")});
        if (xprop.waitForFinished(5000) && xprop.readAllStandardOutput().contains("window id"))
            found << w;
    }
    return found;
}

// Polls every 50 ms and returns the first dialog not in except, in xdotool's order; empty once
// timeout_ms passes or the program stops running.
QString RealProgram::wait_for_dialog(const QStringList& except, int timeout_ms) const {
    QDeadlineTimer deadline(timeout_ms);
    while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
        for (const QString& w : dialogs())
            if (!except.contains(w)) return w;
        pause_ms(50);
    }
    return {};
}

QString RealProgram::wait_for_window(const QString& title, const QStringList& except,
                                     int timeout_ms) const {
    QDeadlineTimer deadline(timeout_ms);
    while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
        for (const QString& w : windows(title))
            if (!except.contains(w)) return w;
        pause_ms(50);
    }
    return {};
}

// Gives the window the keyboard and lets the program see it take it before keys arrive.
void focus_window(const QString& window) {
    // The focus is polled up to 3 s until getwindowfocus names this window; the last 150 ms pass
    // even if it never does.
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    QDeadlineTimer deadline(3000);
    while (!deadline.hasExpired() &&
           xdotool({QStringLiteral("getwindowfocus")}).trimmed() != window)
        pause_ms(20);
    pause_ms(150);
}

void press_keys(const QStringList& names) {
    xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")} +
            names);
}

void type_text(const QString& text) {
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text});
}

// Positions in the main window (pixels at the X server's 96 dpi), from the layout of the menu bar
// and of the plan editor's button row.
void click_at(const QString& window, int x, int y) {
    // With --window the coordinates are relative to that window; the click is chained into the
    // same xdotool run.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
             QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
    pause_ms(150);
}
namespace {

constexpr int file_menu_x = 20, file_menu_y = 8;
// The plan editor fills the main window's working area, right below the menu bar.
constexpr int new_button_x = 43, save_button_x = 124, print_button_x = 283, buttons_y = 30;
constexpr int selection_ok_x = 80, selection_ok_y = 124; // OK of the print selection

} // namespace

// The first dialog is taken as the login. Each later dialog counts as the recovered-run message
// while no main window is shown, and is confirmed with Return and noted in recovered; the first
// one seen with the main window is the aim selection, answered with space. Returns the main
// window's id, or empty if a wait fails.
QString RealProgram::log_in_to_main_window(const QString& password, bool* recovered) {
    // Must match exactly, both spaces included, since title_pattern anchors it.
    const QString main_title = QStringLiteral("Orlemund Tavrelon:  ") + QLatin1String(real_user);
    if (recovered) *recovered = false;
    const QString login = wait_for_dialog();
    if (login.isEmpty()) return {};
    focus_window(login);
    type_text(password);
    press_keys({QStringLiteral("Tab"), QStringLiteral("space")}); // Enter never submits the login
    // Handled dialogs stay excluded, so one still closing is not taken again.
    QStringList seen{login};
    for (;;) {
        // The message about a recovered run comes before the main window shows; the aim
        // selection comes over it.
        const QString next = wait_for_dialog(seen);
        if (next.isEmpty()) return {};
        seen << next;
        focus_window(next);
        if (windows(main_title).isEmpty()) {
            if (recovered) *recovered = true;
            press_keys({QStringLiteral("Return")});
            continue;
        }
        press_keys({QStringLiteral("space")}); // the first aim has the focus
        break;
    }
    // The aim selection is gone and the targets are loaded once no dialog is left.
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && !dialogs().isEmpty())
        pause_ms(50);
    const QStringList main = windows(main_title);
    return main.isEmpty() ? QString() : main.first();
}

// Types the name into whatever has the focus after New; nothing waits for the result.
void RealProgram::save_new_target(const QString& main_window, const QString& name, bool save) {
    focus_window(main_window);
    click_at(main_window, new_button_x, buttons_y);
    type_text(name);
    if (save) click_at(main_window, save_button_x, buttons_y);
}

QString RealProgram::open_end_question(const QString& main_window) {
    focus_window(main_window);
    const QStringList before = dialogs();
    click_at(main_window, file_menu_x, file_menu_y);
    // End is the File menu's last item.
    press_keys({QStringLiteral("Up"), QStringLiteral("Return")});
    return wait_for_dialog(before, 10000);
}

// Returns the next new dialog after OK, or empty if none appears within 10 s.
QString RealProgram::confirm_end(const QString& question) {
    const QStringList before = dialogs();
    focus_window(question);
    press_keys({QStringLiteral("Return")}); // OK is the default button
    return wait_for_dialog(before, 10000);
}

// Clicks Print, then the selection's OK, and waits up to 20 s for a dialog open neither before nor
// as the selection; empty if either wait fails.
QString RealProgram::print_plan(const QString& main_window) {
    focus_window(main_window);
    const QStringList before = dialogs();
    click_at(main_window, print_button_x, buttons_y);
    const QString selection = wait_for_dialog(before, 10000);
    if (selection.isEmpty()) return {};
    focus_window(selection);
    click_at(selection, selection_ok_x, selection_ok_y); // "Plan" is chosen when it opens
    return wait_for_dialog(before + QStringList{selection}, 20000);
}

// Clicks at fixed positions: the name box, then the password twice; an empty organisation picks
// one option, otherwise another option plus its text box. True only means the dialog appeared and
// the clicks were sent.
bool RealProgram::fill_first_use(const QString& name, const QString& password,
                                 const QString& organisation) {
    const QString dialog = wait_for_dialog();
    if (dialog.isEmpty()) return false;
    focus_window(dialog);
    // Positions of the boxes, buttons and options in the first-use dialog's layout.
    click_at(dialog, 346, 127);
    type_text(name);
    click_at(dialog, 286, 159);
    type_text(password);
    click_at(dialog, 286, 191);
    type_text(password);
    if (organisation.isEmpty()) {
        click_at(dialog, 300, 296);
    } else {
        click_at(dialog, 300, 340);
        click_at(dialog, 430, 395);
        type_text(organisation);
    }
    click_at(dialog, 422, 442);
    return true;
}

QString RealProgram::pick_first_aim(const QString& user, const QStringList& except) {
    const QString main_title = QStringLiteral("Orlemund Tavrelon:  ") + user;
    const QString aim = wait_for_dialog(except, 30000);
    if (aim.isEmpty()) return {};
    focus_window(aim);
    press_keys({QStringLiteral("space")}); // the first aim has the focus
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && !dialogs().isEmpty())
        pause_ms(50);
    const QStringList main = windows(main_title);
    return main.isEmpty() ? QString() : main.first();
}

// True means the keys were sent, not that the program has ended; wait_for_end checks that.
bool RealProgram::end_through_menu(const QString& main_window, bool texts_pending) {
    const QStringList before = dialogs();
    const QString question = open_end_question(main_window);
    if (question.isEmpty()) return false;
    focus_window(question);
    press_keys({QStringLiteral("Return")}); // OK is the default button
    if (!texts_pending) return true;
    const QString save_question = wait_for_dialog(before + QStringList{question}, 10000);
    if (save_question.isEmpty()) return false;
    focus_window(save_question);
    press_keys({QStringLiteral("y")}); // Yes
    return true;
}

// Counts the process's open files in folder whose names start with #, at least min_bytes long. The
// prefix uses the canonical path, since /proc links show resolved paths, and only readlink's n
// bytes are compared because it leaves target unterminated. stat through the /proc link reaches
// the open file itself.
int unnamed_files_open(qint64 pid, const QString& folder, qint64 min_bytes) {
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    const QByteArray prefix = QFile::encodeName(QDir(folder).canonicalPath()) + "/#";
    int count = 0;
    for (const QString& fd :
         QDir(fds).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t n = ::readlink(QFile::encodeName(fds + QLatin1Char('/') + fd).constData(),
                                     target, sizeof target - 1);
        if (n <= 0 || !QByteArray(target, int(n)).startsWith(prefix)) continue;
        struct stat st {};
        const QByteArray link = QFile::encodeName(fds + QLatin1Char('/') + fd);
        if (::stat(link.constData(), &st) == 0 && st.st_size >= min_bytes) ++count;
    }
    return count;
}

bool RealProgram::wait_for_end(int timeout_ms) {
    return process_.state() == QProcess::NotRunning || process_.waitForFinished(timeout_ms);
}

void RealProgram::send(int signal_number) {
    ::kill(pid_t(pid()), signal_number);
}

} // namespace tav::test

namespace tav::test {

// Counts files in folder held open for writing and at least min_bytes long. fdinfo's flags are
// octal with the access mode in the low two bits: 0100002 gives 2, read and write, and counts;
// 0100000, read only, does not.
int files_being_written(qint64 pid, const QString& folder, qint64 min_bytes) {
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    const QByteArray prefix = QFile::encodeName(QDir(folder).canonicalPath()) + "/";
    int count = 0;
    for (const QString& fd :
         QDir(fds).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        char target[4096];
        const QByteArray link = QFile::encodeName(fds + QLatin1Char('/') + fd);
        const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
        if (n <= 0 || !QByteArray(target, int(n)).startsWith(prefix)) continue;
        QFile info(QStringLiteral("/proc/%1/fdinfo/%2").arg(pid).arg(fd));
        if (!info.open(QIODevice::ReadOnly)) continue;
        bool writing = false;
        for (const QByteArray& line : info.readAll().split('\n'))
            if (line.startsWith("flags:"))
                writing = (line.mid(6).trimmed().toInt(nullptr, 8) & 3) != 0;
        struct stat st {};
        if (writing && ::stat(link.constData(), &st) == 0 && st.st_size >= min_bytes) ++count;
    }
    return count;
}

} // namespace tav::test
