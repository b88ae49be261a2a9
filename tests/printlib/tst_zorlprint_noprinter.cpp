// Without a print service there is no printer: printing must fail and say so, not print into
// nothing. The CUPS client is pointed at a socket no scheduler listens on, which is what every
// client sees while cupsd is stopped.

#include "print_fixture.h"
#include "zorlprint.h"

#include <QGuiApplication>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// main exports this before the application object exists, so the test process and its printer
// lookup see no scheduler. command_line_fails_clearly passes the same value to the child process.
const QByteArray dead_socket = "/nonexistent/tavrelon-no-cupsd.sock";
}

class tst_zorlprint_noprinter : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString text_file_;

private slots:
    void initTestCase() {
        // A precondition: if any printer were visible, the tests below would not test the
        // no-printer case.
        QVERIFY(QPrinterInfo::availablePrinterNames().isEmpty());
        text_file_ = dir_.filePath(QStringLiteral("report.txt"));
        QVERIFY(write_file(text_file_, "Nothing will print this.\n"));
    }

    void printing_fails_with_a_clear_status() {
        ZorlPrint print;
        // PrintText returns a bare status, while PrintFile returns a status together with a value
        // that is false here.
        const ZorlStatus text = print.PrintText(QStringLiteral("Hello"));
        QCOMPARE(text.code, ZorlStatus::NoPrinter);
        QVERIFY2(text.message.contains(QLatin1String("No printer")), qPrintable(text.message));
        const auto file = print.PrintFile(text_file_);
        QCOMPARE(file.status.code, ZorlStatus::NoPrinter);
        QCOMPARE(file.value, false);
    }

    void printer_settings_report_the_missing_printer() {
        ZorlPrint print;
        QCOMPARE(print.SelPrinter().status.code, ZorlStatus::NoPrinter);
        QCOMPARE(print.PrinterDriverName().status.code, ZorlStatus::NoPrinter);
        QCOMPARE(print.Orientation().status.code, ZorlStatus::NoPrinter);
        // The setter form of Orientation returns a bare status, which must also report the missing
        // printer.
        QCOMPARE(print.Orientation(Orientation::Landscape).code, ZorlStatus::NoPrinter);
        // Selecting matches nothing, which is no error.
        QVERIFY(print.SelPrinter(QStringLiteral("PDF")).ok());
    }

    void object_settings_work_without_a_printer() {
        ZorlPrint print;
        // Font name and size live in the object and can be set and read back with no printer
        // present.
        QVERIFY(print.FontName(QStringLiteral("Liberation Sans")).ok());
        QCOMPARE(print.FontName().value, QStringLiteral("Liberation Sans"));
        QVERIFY(print.FontSize(9).ok());
        QCOMPARE(print.FontSize().value, std::int16_t(9));
    }

    void command_line_fails_clearly() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), QString::fromLatin1(dead_socket));
        // Two runs: one with the default printer and one naming PDF. Both must exit with 1 and the
        // same message, so naming a printer changes nothing when there is no service.
        for (const QStringList& args :
             {QStringList{text_file_},
              QStringList{QStringLiteral("--printer"), QStringLiteral("PDF"), text_file_}}) {
            QString out, err;
            const int code = run(QStringLiteral(ZORLPRINT_EXE), args, &out, &err, env);
            QCOMPARE(code, 1);
            QVERIFY2(
                err.contains(QLatin1String("zorlprint: cannot print: No printer is available")),
                qPrintable(err));
        }
    }
};

int main(int argc, char* argv[]) {
    qputenv("CUPS_SERVER", dead_socket);
    QGuiApplication app(argc, argv);
    tst_zorlprint_noprinter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zorlprint_noprinter.moc"
