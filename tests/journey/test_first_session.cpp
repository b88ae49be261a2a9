// A new user's first session, through the real program with real mouse and keys under a window
// manager: the first use, an aim, a target, a control tool opened by a double-click, a first
// action through the period dialog with a typed end date, a second target with a period of its
// own, the schedule exported to a calendar and the plan to a PDF, a new target while the window
// is resized, a double-click in a window too low for the plan, the end, and a login that finds
// all of it.
#include "db/schema.h"
#include "shell/database_file.h"
#include "tests/shell/real_program.h"
#include "tests/shell/shell_fixtures.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QLocale>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>
#include <sqlite3.h>

using namespace tav;
using namespace tav::test;

namespace {

// Where things are in the main window (pixels at the X server's 96 dpi, from the plan editor's
// layout in twips: 15 twips a pixel). The plan editor fills the working area below the menu bar.
constexpr int editor_x = 3, editor_y = 27;
struct Spot {
    int x, y;
};
constexpr Spot new_button{editor_x + 40, editor_y + 12};
constexpr Spot save_button{editor_x + 120, editor_y + 12};
constexpr Spot cancel_button{editor_x + 200, editor_y + 12};
constexpr Spot name_box{editor_x + 272 + 60, editor_y + 104 + 10};
constexpr Spot first_tool_row{editor_x + 32 + 40 + 50, editor_y + 296 + 10};
constexpr Spot new_action_button{editor_x + 248 + 36, editor_y + 440 + 11};
// The schedule's bars, and the row of dates under them.
constexpr QRect schedule_area(editor_x + 32 + 4, editor_y + 472 + 4, 400, 170);
constexpr QRect dates_row(editor_x + 32, editor_y + 664, 560, 16);
// The caption "3. Control tools of the target", right above the tool list.
constexpr QRect tools_caption(editor_x + 32, editor_y + 266, 200, 14);

const QString first_target = QStringLiteral("Run a marathon");
const QString second_target = QStringLiteral("Learn Finnish");

void pause_ms(int ms) {
    QThread::msleep(ulong(ms));
}

// The window as the X server shows it now.
QImage screenshot(const QString& window) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shot.png"));
    QProcess import;
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), window, file});
    if (!import.waitForFinished(20000) || import.exitCode() != 0) return {};
    return QImage(file);
}

bool all_one_colour(const QImage& image, const QRect& area) {
    if (image.isNull()) return false;
    const QRect r = area.intersected(image.rect());
    const QRgb first = image.pixel(r.topLeft());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixel(x, y) != first) return false;
    return true;
}

// Waits until `holds` is true of the window's picture; false when it never was.
bool picture_shows(const QString& window, const std::function<bool(const QImage&)>& holds,
                   int timeout_ms = 10000) {
    QDeadlineTimer deadline(timeout_ms);
    do {
        if (holds(screenshot(window))) return true;
        pause_ms(200);
    } while (!deadline.hasExpired());
    return false;
}

// The rows `sql` yields from the sealed database as the next login opens it, each row's columns
// joined by '|'; an error text when the database does not open.
QStringList stored_rows(const QString& folder, const QString& sql) {
    QTemporaryDir copy;
    QProcess cp;
    cp.start(QStringLiteral("cp"),
             {QStringLiteral("-a"), folder + QStringLiteral("/."), copy.path()});
    if (!cp.waitForFinished(60000) || cp.exitCode() != 0) return {QStringLiteral("error: cp")};
    try {
        TestShared next(copy.path());
        next.shared.db_password = QLatin1String(real_password);
        decrypt_and_open_database(next.shared);
        next.shared.db_connection.close();
        QStringList rows;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(plain_db(next.shared)).constData(), &db,
                            SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK)
                while (sqlite3_step(st) == SQLITE_ROW) {
                    QStringList columns;
                    for (int i = 0; i < sqlite3_column_count(st); ++i)
                        columns << QString::fromUtf8(
                            reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
                    rows << columns.join(QLatin1Char('|'));
                }
            sqlite3_finalize(st);
        }
        sqlite3_close_v2(db);
        return rows;
    } catch (const std::exception& e) {
        return {QStringLiteral("error: ") + QString::fromUtf8(e.what())};
    }
}

} // namespace

class FirstSession : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void a_new_users_first_session();

private:
    // The story, step by step; each step leaves the program where the next one starts.
    void first_use();
    void choose_the_first_aim();
    void save_a_target(const QString& name);
    void double_click_the_first_tool_row_and_save_a_tool();
    void first_action_through_the_period_dialog();
    void second_target_with_a_year();
    void switching_targets_shows_each_ones_dates();
    void export_the_schedule_and_the_plan();
    void new_target_then_a_resize();
    void a_double_click_in_a_window_too_small_for_the_plan();
    void end_through_the_menu();
    void log_in_again();
    void all_of_it_is_stored();

    // Waits for a dialog of the program that was not there before; "" when none came.
    QString next_dialog(const QStringList& before, int timeout_ms = 15000);
    // File, the menu's item `downs` rows from the top, then the save dialog answered with `file`.
    void export_through_the_menu(int downs, const QString& file);
    // Waits until no dialog of the program is left.
    bool no_dialog_left(int timeout_ms = 15000);

    QTemporaryDir runtime_;
    QTemporaryDir folder_;
    QTemporaryDir exports_;
    std::unique_ptr<RealProgram> program_;
    QString main_;
    QDate today_;
    QImage first_dates_, second_dates_;
};

void FirstSession::initTestCase() {
    QVERIFY2(can_drive_program(),
             "no X display, xdotool or xprop: run it through tests/shell/under_xvfb.sh");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty(),
             "no import (ImageMagick) to look at the screen with");
    const QDir fresh(QStringLiteral(TAVRELON_FRESH_DIR));
    for (const QString& f : fresh.entryList(QDir::Files))
        QVERIFY(QFile::copy(fresh.filePath(f), folder_.filePath(f)));
}

#define STEP(call)                                                                                 \
    do {                                                                                           \
        call;                                                                                      \
        if (QTest::currentTestFailed()) return;                                                    \
    } while (false)

void FirstSession::a_new_users_first_session() {
    STEP(first_use());
    STEP(choose_the_first_aim());
    STEP(save_a_target(first_target));
    STEP(double_click_the_first_tool_row_and_save_a_tool());
    STEP(first_action_through_the_period_dialog());
    STEP(second_target_with_a_year());
    STEP(switching_targets_shows_each_ones_dates());
    STEP(export_the_schedule_and_the_plan());
    STEP(new_target_then_a_resize());
    STEP(a_double_click_in_a_window_too_small_for_the_plan());
    STEP(end_through_the_menu());
    STEP(log_in_again());
    STEP(end_through_the_menu());
    STEP(all_of_it_is_stored());
}

QString FirstSession::next_dialog(const QStringList& before, int timeout_ms) {
    return program_->wait_for_dialog(before, timeout_ms);
}

bool FirstSession::no_dialog_left(int timeout_ms) {
    QDeadlineTimer deadline(timeout_ms);
    while (!deadline.hasExpired()) {
        if (program_->dialogs().isEmpty()) return true;
        pause_ms(50);
    }
    return false;
}

// The program starts in a fresh folder and asks who uses it.
void FirstSession::first_use() {
    program_ = std::make_unique<RealProgram>(folder_.path(), runtime_.path());
    QVERIFY(program_->start());
    const QString form = next_dialog({});
    QVERIFY2(!form.isEmpty(), "the first-use window did not come");
    focus_window(form);
    type_text(QLatin1String(real_user)); // the name box has the focus
    press_keys({QStringLiteral("Tab")});
    type_text(QLatin1String(real_password));
    press_keys({QStringLiteral("Tab")});
    type_text(QLatin1String(real_password));
    // The first type of user ("An individual ..."), then OK.
    press_keys({QStringLiteral("Tab"), QStringLiteral("space"), QStringLiteral("Tab"),
                QStringLiteral("space")});
}

// The aim selection comes over the main window; the first aim has the focus.
void FirstSession::choose_the_first_aim() {
    const QString main_title = QStringLiteral("Orlemund Tavrelon:  ") + QLatin1String(real_user);
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && program_->windows(main_title).isEmpty())
        pause_ms(50);
    const QStringList main = program_->windows(main_title);
    QVERIFY2(!main.isEmpty(), "the main window did not come after the first use");
    main_ = main.first();
    const QString aims = next_dialog({});
    QVERIFY2(!aims.isEmpty(), "the aim selection did not come");
    focus_window(aims);
    press_keys({QStringLiteral("space")});
    QVERIFY2(no_dialog_left(), "the aim selection did not close");
    today_ = QDate::currentDate();
}

void FirstSession::save_a_target(const QString& name) {
    focus_window(main_);
    click_at(main_, new_button.x, new_button.y);
    type_text(name);
    click_at(main_, save_button.x, save_button.y);
    QVERIFY2(program_->dialogs().isEmpty(), "saving the target asked something");
}

// At the size the program opens with, a double-click on the first row of the control-tool list
// opens the control tool editor for a new tool.
void FirstSession::double_click_the_first_tool_row_and_save_a_tool() {
    focus_window(main_);
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), main_,
             QString::number(first_tool_row.x), QString::number(first_tool_row.y),
             QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
             QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    const QString editor = next_dialog({}, 10000);
    QVERIFY2(!editor.isEmpty(), "a double-click on the first tool row opened no editor");
    focus_window(editor);
    type_text(QStringLiteral("Morning runs")); // the name box has the focus
    press_keys({QStringLiteral("Tab")});
    type_text(QStringLiteral("Run before breakfast three days a week."));
    // The first kind, then back to Save (the order is Remove, Cancel, Save, name, principle).
    press_keys({QStringLiteral("Tab"), QStringLiteral("space"), QStringLiteral("shift+Tab"),
                QStringLiteral("shift+Tab"), QStringLiteral("shift+Tab"),
                QStringLiteral("Return")});
    QVERIFY2(no_dialog_left(), "the control tool editor did not close on Save");
}

// "New action" on a target without a period: the period dialog first, then the action editor,
// where the end date's day is typed.
void FirstSession::first_action_through_the_period_dialog() {
    const QImage before = screenshot(main_);
    QVERIFY(all_one_colour(before, schedule_area));
    focus_window(main_);
    click_at(main_, new_action_button.x, new_action_button.y);
    const QString period = next_dialog({});
    QVERIFY2(!period.isEmpty(), "New action did not open the period dialog");
    focus_window(period);
    // The start on the 28th of this month (its day is selected), "1 month"; Ok (the order is
    // start, duration, Cancel, Ok).
    type_text(QStringLiteral("28"));
    press_keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
                QStringLiteral("Return")});
    const QString action = next_dialog({period});
    QVERIFY2(!action.isEmpty(), "Ok of the period dialog did not open the action editor");
    focus_window(action);
    type_text(QStringLiteral("Long runs"));
    // To the end date (name, start spinner, end spinner, start, end): its day is selected.
    press_keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
                QStringLiteral("Tab")});
    type_text(QStringLiteral("20"));
    // Leaving the field commits the date; then Ok (period list, Cancel, Remove, Ok).
    press_keys({QStringLiteral("Tab")});
    QVERIFY2(program_->dialogs().size() == 1, "typing the end date's day \"20\" was refused");
    press_keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
                QStringLiteral("Return")});
    QVERIFY2(no_dialog_left(), "the action editor did not close on Ok");
    QVERIFY2(
        picture_shows(main_, [](const QImage& i) { return !all_one_colour(i, schedule_area); }),
        "no bar was drawn for the new action");
    first_dates_ = screenshot(main_).copy(dates_row);
    QVERIFY(!all_one_colour(first_dates_, first_dates_.rect()));
}

// A second target, whose first action gets a period of a year.
void FirstSession::second_target_with_a_year() {
    STEP(save_a_target(second_target));
    QVERIFY2(picture_shows(main_, [](const QImage& i) { return all_one_colour(i, dates_row); }),
             "a target without a period shows dates");
    focus_window(main_);
    click_at(main_, new_action_button.x, new_action_button.y);
    const QString period = next_dialog({});
    QVERIFY2(!period.isEmpty(), "New action on the second target did not ask for its period");
    focus_window(period);
    // "1 year" is the fourth choice.
    press_keys({QStringLiteral("Tab"), QStringLiteral("Down"), QStringLiteral("Down"),
                QStringLiteral("Down"), QStringLiteral("Tab"), QStringLiteral("Tab"),
                QStringLiteral("Return")});
    const QString action = next_dialog({period});
    QVERIFY2(!action.isEmpty(), "the action editor of the second target did not come");
    focus_window(action);
    type_text(QStringLiteral("Evening lessons"));
    QStringList to_ok;
    for (int i = 0; i < 8; ++i)
        to_ok << QStringLiteral("Tab");
    press_keys(to_ok << QStringLiteral("Return"));
    QVERIFY2(no_dialog_left(), "the second action editor did not close on Ok");
    QVERIFY2(
        picture_shows(main_, [](const QImage& i) { return !all_one_colour(i, schedule_area); }),
        "no bar was drawn for the second target's action");
    second_dates_ = screenshot(main_).copy(dates_row);
    QVERIFY2(second_dates_ != first_dates_, "the second target shows the first one's dates");
}

// Choosing a target from the name box shows its own dates under its own bars.
void FirstSession::switching_targets_shows_each_ones_dates() {
    focus_window(main_);
    click_at(main_, name_box.x, name_box.y);
    const auto dates_are = [this](const QImage& expected) {
        return picture_shows(main_, [&](const QImage& i) { return i.copy(dates_row) == expected; });
    };
    press_keys({QStringLiteral("Up")}); // the first target
    QVERIFY2(dates_are(first_dates_), "the first target does not show its own dates again");
    press_keys({QStringLiteral("Down")});
    QVERIFY2(dates_are(second_dates_), "the second target does not show its own dates again");
    press_keys({QStringLiteral("Up")});
    QVERIFY2(dates_are(first_dates_), "back on the first target, its dates are not shown");
}

void FirstSession::export_through_the_menu(int downs, const QString& file) {
    focus_window(main_);
    click_at(main_, 20, 8);
    QStringList keys;
    for (int i = 0; i < downs; ++i)
        keys << QStringLiteral("Down");
    press_keys(keys << QStringLiteral("Return"));
    const QString save = next_dialog({}, 10000);
    QVERIFY2(!save.isEmpty(), "the export asked for no file name");
    focus_window(save);
    // The file name box has the focus with the suggested name in it.
    press_keys({QStringLiteral("ctrl+a")});
    type_text(file);
    press_keys({QStringLiteral("Return")});
    QVERIFY2(no_dialog_left(), "the export left a dialog open");
    QDeadlineTimer deadline(20000);
    while (!QFile::exists(file) && !deadline.hasExpired())
        pause_ms(100);
    QVERIFY2(QFile::exists(file), qPrintable(file + QStringLiteral(" was not written")));
}

// The first target's schedule goes to a calendar file and its plan to a PDF, without a printer.
void FirstSession::export_the_schedule_and_the_plan() {
    const QString calendar = exports_.filePath(QStringLiteral("marathon.ics"));
    STEP(export_through_the_menu(3, calendar)); // the third item: the calendar
    QFile ics(calendar);
    QVERIFY(ics.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(ics.readAll());
    const QDate start(today_.year(), today_.month(), 28);
    for (const QString& line :
         {QStringLiteral("SUMMARY:Long runs"), QStringLiteral("DESCRIPTION:") + first_target,
          QStringLiteral("DTSTART;VALUE=DATE:") + start.toString(QStringLiteral("yyyyMMdd"))})
        QVERIFY2(text.contains(line), qPrintable(line + QStringLiteral(" is not in:\n") + text));

    const QString pdf = exports_.filePath(QStringLiteral("marathon.pdf"));
    STEP(export_through_the_menu(1, pdf)); // the first item: the plan as PDF
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(pdftotext.waitForFinished(30000));
    const QString words = QString::fromUtf8(pdftotext.readAllStandardOutput());
    QVERIFY2(words.contains(first_target) && words.contains(QStringLiteral("Morning runs")),
             qPrintable(words));
}

// New, then the window is resized: nothing of the target shown before comes back, and "New
// action" stays disabled.
void FirstSession::new_target_then_a_resize() {
    focus_window(main_);
    click_at(main_, new_button.x, new_button.y);
    const auto nothing_of_another = [](const QImage& i) {
        return all_one_colour(i, schedule_area) && all_one_colour(i, dates_row);
    };
    QVERIFY2(picture_shows(main_, nothing_of_another), "New left another target's schedule");
    xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), main_, QStringLiteral("1100"),
             QStringLiteral("760")});
    pause_ms(500); // the resize reaches the editor through the main window
    QVERIFY2(picture_shows(main_, nothing_of_another),
             "a resize brought back another target's bars or dates");
    focus_window(main_);
    click_at(main_, new_action_button.x, new_action_button.y);
    QVERIFY2(next_dialog({}, 3000).isEmpty(), "New action acted while the new target is unsaved");
    QVERIFY2(program_->dialogs().isEmpty(), "New action opened a dialog");
    click_at(main_, cancel_button.x, cancel_button.y); // drop the new target
}

// In a window so low that the tool list runs out of the working area, a click on its first row
// leaves the plan where it is, and a double-click opens the tool editor.
void FirstSession::a_double_click_in_a_window_too_small_for_the_plan() {
    xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), main_, QStringLiteral("1000"),
             QStringLiteral("400")});
    pause_ms(500);
    focus_window(main_);
    const QImage before = screenshot(main_).copy(tools_caption);
    QVERIFY(!all_one_colour(before, before.rect()));
    click_at(main_, first_tool_row.x, first_tool_row.y);
    pause_ms(500);
    QVERIFY2(screenshot(main_).copy(tools_caption) == before,
             "a click on the tool list scrolled the plan");
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), main_,
             QString::number(first_tool_row.x), QString::number(first_tool_row.y),
             QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
             QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    const QString editor = next_dialog({}, 10000);
    QVERIFY2(!editor.isEmpty(),
             "a double-click on the first tool row of a low window opened no editor");
    focus_window(editor);
    press_keys({QStringLiteral("Escape")});
    QVERIFY2(no_dialog_left(), "the tool editor did not close on Escape");
}

// File, End, OK; a question about unsaved texts, if one comes, is answered Yes.
void FirstSession::end_through_the_menu() {
    focus_window(main_);
    click_at(main_, 20, 8);
    // End is the File menu's last item.
    press_keys({QStringLiteral("Up"), QStringLiteral("Return")});
    const QString question = next_dialog({}, 10000);
    QVERIFY2(!question.isEmpty(), "File, End asked nothing");
    focus_window(question);
    press_keys({QStringLiteral("Return")});
    const QString save = next_dialog({question}, 3000);
    if (!save.isEmpty()) {
        focus_window(save);
        press_keys({QStringLiteral("y")});
    }
    QVERIFY2(program_->wait_for_end(60000), "the program did not end");
    QCOMPARE(program_->process().exitCode(), 0);
    QVERIFY(!QFile::exists(folder_.filePath(QLatin1String(sql::database_file))));
}

void FirstSession::log_in_again() {
    program_ = std::make_unique<RealProgram>(folder_.path(), runtime_.path());
    QVERIFY(program_->start());
    main_ = program_->log_in_to_main_window();
    QVERIFY2(!main_.isEmpty(), "the login did not reach the main window");
    // The first target is shown with its bar and its dates.
    QVERIFY2(
        picture_shows(main_, [](const QImage& i) { return !all_one_colour(i, schedule_area); }),
        "the first target's bar is not drawn after the login");
}

void FirstSession::all_of_it_is_stored() {
    const QString folder = folder_.path();
    QCOMPARE(
        stored_rows(folder, QStringLiteral("select nimi, kategoria from tavoite order by "
                                           "tav_numero")),
        QStringList({first_target + QStringLiteral("|1"), second_target + QStringLiteral("|1")}));
    QCOMPARE(stored_rows(folder, QStringLiteral("select t.nimi, k.nimi from keino k join tavoite "
                                                "t on t.tav_numero = k.numero")),
             QStringList({first_target + QStringLiteral("|Morning runs")}));
    // Each target's period: the first from the 28th typed, the second from today.
    const QDate start(today_.year(), today_.month(), 28);
    QCOMPARE(stored_rows(folder, QStringLiteral("select t.nimi, p.alk_aika, p.kesto_c from "
                                                "tark_vali2 p join tavoite t on t.tav_numero = "
                                                "p.tav_nro order by t.tav_numero")),
             QStringList({first_target + QLatin1Char('|') + start.toString(Qt::ISODate) +
                              QStringLiteral("|0"),
                          second_target + QLatin1Char('|') + today_.toString(Qt::ISODate) +
                              QStringLiteral("|3")}));
    // Each action under the target whose name its editor showed; the first ends on the 20th of
    // the month after the start, as typed.
    const QDate typed_end(start.addMonths(1).year(), start.addMonths(1).month(), 20);
    QCOMPARE(
        stored_rows(folder, QStringLiteral("select t.nimi, a.nimi, a.alk_aika, a.kesto from "
                                           "toiminta2 a join tavoite t on t.tav_numero = "
                                           "a.tav_nro order by t.tav_numero")),
        QStringList({first_target + QStringLiteral("|Long runs|") + start.toString(Qt::ISODate) +
                         QLatin1Char('|') + QString::number(start.daysTo(typed_end)),
                     second_target + QStringLiteral("|Evening lessons|") +
                         today_.toString(Qt::ISODate) + QLatin1Char('|') +
                         QString::number(today_.daysTo(today_.addYears(1)))}));
}

QTEST_MAIN(FirstSession)
#include "test_first_session.moc"
