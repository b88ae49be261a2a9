// Dates typed with the real keyboard into the action editor's pickers, on an X server with a
// window manager: a click into the day selects it, "20" replaces it, and the checks come only
// for the date the user settles on.

#include "schedule/aikataulu.h"
#include "shell/form_controls.h"
#include "tests/schedule/schedule_fixture.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <memory>

using namespace tav;
using namespace tav::test;

namespace {

void run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    QVERIFY2(p.waitForFinished(10000) && p.exitCode() == 0,
             qPrintable(program + u' ' + args.join(u' ') + QStringLiteral(": ") +
                        QString::fromLocal8Bit(p.readAllStandardError())));
}

void xdotool(const QStringList& args) {
    run(QStringLiteral("xdotool"), args);
}

bool window_manager_running() {
    QProcess p;
    p.start(QStringLiteral("xprop"),
            {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    p.waitForFinished(5000);
    return p.readAllStandardOutput().contains("window id");
}

// A real left click on the picker's text at character position `pos`, between two characters.
void click_into(QDateEdit* picker, int pos) {
    QLineEdit* edit = picker->findChild<QLineEdit*>();
    QVERIFY(edit);
    const int old = edit->cursorPosition();
    edit->setCursorPosition(pos);
    QPoint at = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    edit->setCursorPosition(old);
    at = edit->mapToGlobal(at);
    xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
    xdotool({"click", "1"});
    QTest::qWait(200);
}

void type_keys(const QString& text) {
    xdotool({"type", "--delay", "80", text});
    QTest::qWait(200);
}

void press(const char* key) {
    xdotool({"key", QString::fromLatin1(key)});
    QTest::qWait(200);
}

} // namespace

class TestTypedDates : public QObject {
    Q_OBJECT
    QProcess wm;

private slots:
    void initTestCase() {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty(),
                 "openbox is missing");
        wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        QVERIFY(wm.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(window_manager_running(), 10000);
    }
    void cleanupTestCase() {
        wm.terminate();
        wm.waitForFinished(5000);
    }

    void typing_a_day_in_the_action_editor() {
        ScheduleFixture f;
        f.period(QDate(2013, 3, 1), 0);
        f.load();
        f.shared.new_action_mode = true;
        Aikataulu e(f.shared);
        e.Text1->clear();
        e.prepare_new_action();
        e.DTPicker3->setDate(QDate(2013, 3, 15));
        e.DTPicker2->setDate(QDate(2013, 3, 10));
        e.show();
        QVERIFY(QTest::qWaitForWindowActive(&e));

        // Into the middle of the end's day "15": the whole day is replaced by "20".
        click_into(e.DTPicker3, 1);
        type_keys(QStringLiteral("20"));
        QVERIFY2(f.seams.shown.empty(), qPrintable(f.seams.texts().join(u'|')));
        QCOMPARE(f.shared.kept_end, QDate(2013, 3, 15)); // not settled yet
        press("Return");
        QCOMPARE(e.DTPicker3->date(), QDate(2013, 3, 20));
        QCOMPARE(f.shared.kept_end, QDate(2013, 3, 20));
        QCOMPARE(e.lbl_kesto->text(), QStringLiteral("10 d"));
        QVERIFY(f.seams.shown.empty());

        // A settled date that breaks a rule is still refused: start 28 after the end, by Tab.
        click_into(e.DTPicker2, 2);
        type_keys(QStringLiteral("28"));
        QVERIFY(f.seams.shown.empty());
        press("Tab");
        QTRY_COMPARE(
            f.seams.texts(),
            QStringList{"Start time of the action can't be after end time of the action!"});
        QCOMPARE(e.DTPicker2->date(), QDate(2013, 3, 10));
        QCOMPARE(f.shared.kept_start, QDate(2013, 3, 10));

        // The year too: a click into it and "2014" replace it; after the period, refused.
        f.seams.shown.clear();
        click_into(e.DTPicker3, e.DTPicker3->text().size() - 1);
        type_keys(QStringLiteral("2014"));
        QVERIFY(f.seams.shown.empty());
        press("Return");
        QCOMPARE(
            f.seams.texts(),
            QStringList{"End time of the action can't be after end time of the view period.!"});
        QCOMPARE(e.DTPicker3->date(), QDate(2013, 3, 20));
    }
};

int main(int argc, char** argv) {
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestTypedDates test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_typed_dates.moc"
