// Both reports when the system has no printer (here: no CUPS scheduler to ask): the user is
// told so, and no report file stays behind.

#include "tests/reports/report_fixture.h"

using namespace tav;
using namespace tav::test;

class test_reports_noprinter : public QObject {
    Q_OBJECT
private slots:
    void each_report_says_there_is_no_printer_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("what");
        // "Option1" prints the plan and "Option2" the schedule; `what` is how each report's
        // failure message must begin.
        QTest::newRow("plan") << QStringLiteral("Option1") << QStringLiteral("The plan");
        QTest::newRow("schedule") << QStringLiteral("Option2") << QStringLiteral("The schedule");
    }
    void each_report_says_there_is_no_printer() {
        QFETCH(QString, option);
        QFETCH(QString, what);
        ReportFixture f;
        // A period of choice 3 with one 30-day action and one tool gives each report something to
        // print.
        const QDate s(2026, 1, 1);
        f.period(s, 3);
        f.action(QStringLiteral("Run"), s, 30);
        add_tool(f.shared, f.target, QStringLiteral("Coach"));
        f.load();
        // The host's printer object reports NoPrinter on its current page, and this is the state
        // the print button is pressed in.
        QVERIFY(f.shared.host().ZorlPrinter);
        QCOMPARE(f.shared.host().ZorlPrinter->current_page().status.code, ZorlStatus::NoPrinter);

        f.press_print(option.toLatin1().constData(), "cmd_ok");

        // Exactly one box is shown, the failure message, and no report file is left behind after
        // it.
        QCOMPARE(f.seams.shown.size(), size_t(1));
        const auto& box = f.seams.shown[0];
        QCOMPARE(box.title, QStringLiteral("Orlemund Tavrelon"));
        QVERIFY2(box.text.startsWith(what + QStringLiteral(" could not be printed.")) &&
                     box.text.contains(QLatin1String("No printer is available")),
                 qPrintable(box.text));
        QVERIFY(!QFile::exists(f.report_file()));
    }
};

SCHEDULE_TEST_MAIN(test_reports_noprinter)
#include "test_reports_noprinter.moc"
