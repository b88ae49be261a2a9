// A job that does not reach the printer is a failure with the print service's own reason, and
// leaves no temporary file behind. Runs a CUPS scheduler of its own (so that it may refuse jobs,
// lose its queue or stop without disturbing anyone else) with one cups-pdf queue.

#include "print_fixture.h"
#include "printer_state.h"
#include "private_cupsd.h"
#include "zorlprint.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int skip_code = 77;
const QString queue = QStringLiteral("Refusing_PDF");

} // namespace

class tst_zorlprint_refusals : public QObject {
    Q_OBJECT

    QTemporaryDir temp_; // the library's temporary files go here (TMPDIR)
    PrivateCupsd cupsd_;

    // The scheduler's clients, with the library's temporary files in temp_.
    QProcessEnvironment env() const {
        QProcessEnvironment e = cupsd_.env();
        e.insert(QStringLiteral("TMPDIR"), temp_.path());
        return e;
    }

    bool add_queue() {
        return run(QStringLiteral("lpadmin"),
                   {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                    QStringLiteral("cups-pdf:/"), QStringLiteral("-m"),
                    QStringLiteral("lsb/usr/cups-pdf/CUPS-PDF_opt.ppd")},
                   nullptr, nullptr, env()) == 0;
    }

    QStringList leftovers() const {
        return QDir(temp_.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

private slots:
    void initTestCase() {
        qputenv("CUPS_SERVER", cupsd_.socket().toUtf8());
        qputenv("TMPDIR", temp_.path().toUtf8());
        QVERIFY(temp_.isValid());
        QVERIFY2(cupsd_.start(), "the test's own cupsd did not start");
    }

    void init() {
        if (!cupsd_.running()) QVERIFY(cupsd_.start());
        QVERIFY(add_queue());
        ZorlPrint print; // the selection is the process's, not the object's
        QVERIFY(print.SelPrinter(queue).ok());
        QCOMPARE(print.SelPrinter().value, queue);
    }

    void cleanupTestCase() { cupsd_.stop(); }

    // The job is laid out while the queue is fine; what happens before it is handed over
    // decides its fate.
    void refused_job_fails_with_the_reason_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("reason");
        QTest::newRow("queue rejects jobs")
            << QStringLiteral("reject") << QStringLiteral("not accepting jobs");
        QTest::newRow("queue deleted")
            << QStringLiteral("delete") << QStringLiteral("the printer no longer exists");
        QTest::newRow("cupsd stopped")
            << QStringLiteral("stop") << QStringLiteral("the CUPS print service is not running");
    }
    void refused_job_fails_with_the_reason() {
        QFETCH(QString, what);
        QFETCH(QString, reason);
        auto job = zorl::printing().start_document(QStringLiteral("refused"));
        QVERIFY2(job.ok(), qPrintable(job.status.message));
        job.value->painter().drawText(QPointF(1440, 1440), QStringLiteral("Never printed"));

        if (what == QLatin1String("reject"))
            QCOMPARE(run(QStringLiteral("cupsreject"), {queue}, nullptr, nullptr, env()), 0);
        else if (what == QLatin1String("delete"))
            QCOMPARE(run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue}, nullptr, nullptr,
                         env()),
                     0);
        else
            cupsd_.stop();

        const auto sent = job.value->end_document();
        QCOMPARE(sent.status.code, ZorlStatus::PrinterError);
        QVERIFY2(sent.status.message.contains(queue) && sent.status.message.contains(reason),
                 qPrintable(sent.status.message));
        job.value.reset();
        QCOMPARE(leftovers(), QStringList());
    }

    void command_line_exits_with_the_reason() {
        QCOMPARE(run(QStringLiteral("cupsreject"), {queue}, nullptr, nullptr, env()), 0);
        const QString text = temp_.filePath(QStringLiteral("report.txt"));
        QVERIFY(write_file(text, "Refused\n"));
        QString out, err;
        QCOMPARE(run(QStringLiteral(ZORLPRINT_EXE), {QStringLiteral("--printer"), queue, text},
                     &out, &err, env()),
                 1);
        QVERIFY2(err.contains(QLatin1String("zorlprint: cannot print: ")) &&
                     err.contains(QLatin1String("not accepting jobs")),
                 qPrintable(err));
        QFile::remove(text);
        QCOMPARE(leftovers(), QStringList());
    }

    // The same queue accepts again: the failure above was the service's, not ours.
    void accepted_job_has_an_id() {
        // Held in the stopped queue and cancelled, so that nothing is written anywhere.
        QCOMPARE(run(QStringLiteral("cupsdisable"), {queue}, nullptr, nullptr, env()), 0);
        auto job = zorl::printing().start_document(QStringLiteral("accepted"));
        QVERIFY2(job.ok(), qPrintable(job.status.message));
        job.value->painter().drawText(QPointF(1440, 1440), QStringLiteral("Printed"));
        const auto sent = job.value->end_document();
        QVERIFY2(sent.ok(), qPrintable(sent.status.message));
        QVERIFY(sent.value > 0);
        run(QStringLiteral("cancel"), {QStringLiteral("-a"), queue}, nullptr, nullptr, env());
        job.value.reset();
        QCOMPARE(leftovers(), QStringList());
    }
};

int main(int argc, char* argv[]) {
    if (geteuid() != 0 || !QFileInfo::exists(QStringLiteral("/usr/sbin/cupsd")) ||
        !QFileInfo::exists(QStringLiteral("/usr/lib/cups/backend/cups-pdf"))) {
        fputs("SKIP: a private cupsd needs root, cupsd and the cups-pdf backend\n", stdout);
        return skip_code;
    }
    QGuiApplication app(argc, argv);
    tst_zorlprint_refusals test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zorlprint_refusals.moc"
