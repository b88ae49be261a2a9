// The paper and orientation a queue prints on are the queue's own defaults, read from a fresh
// scheduler whose queues have nothing set but their PPD: no "media" option, no media-default.
// Runs a CUPS scheduler of its own; skipped without root or cupsd.

#include "printer_state.h"
#include "private_cupsd.h"
#include "zorlprint.h"

#include <QGuiApplication>
#include <QtTest>

namespace {
constexpr int skip_code = 77;
}

class tst_zorlprint_queue_defaults : public QObject {
    Q_OBJECT

    PrivateCupsd cupsd_;

    bool add_queue(const QString& name, const QStringList& driver) {
        QString err;
        const bool ok =
            cupsd_.admin(QStringLiteral("lpadmin"),
                         QStringList{QStringLiteral("-p"), name, QStringLiteral("-E"),
                                     QStringLiteral("-v"), QStringLiteral("cups-pdf:/")} +
                             driver,
                         &err);
        if (!ok) qWarning() << err;
        return ok;
    }

private slots:
    void initTestCase() {
        qputenv("CUPS_SERVER", cupsd_.socket().toUtf8());
        QVERIFY2(cupsd_.start(), "the test's own cupsd did not start");
        const QString a4 = cupsd_.ppd_for(QStringLiteral("A4"));
        const QString letter = cupsd_.ppd_for(QStringLiteral("Letter"));
        QVERIFY(!a4.isEmpty() && !letter.isEmpty());
        QVERIFY(add_queue(QStringLiteral("A4_Queue"), {QStringLiteral("-P"), a4}));
        QVERIFY(add_queue(QStringLiteral("Letter_Queue"), {QStringLiteral("-P"), letter}));
        QVERIFY(add_queue(QStringLiteral("Landscape_Queue"),
                          {QStringLiteral("-P"), a4, QStringLiteral("-o"),
                           QStringLiteral("orientation-requested-default=4")}));
        // Without a PPD: a queue that says nothing about its paper.
        QVERIFY(add_queue(QStringLiteral("Raw_Queue"), {}));
        // The point of the fixture: the paper comes from nowhere but the PPD.
        for (const char* queue : {"A4_Queue", "Letter_Queue"}) {
            QString out;
            run(QStringLiteral("lpoptions"), {QStringLiteral("-p"), QString::fromLatin1(queue)},
                &out, nullptr, cupsd_.env());
            QVERIFY2(!out.contains(QLatin1String("media")), qPrintable(out));
        }
    }

    void cleanupTestCase() { cupsd_.stop(); }

    void paper_is_the_queues_own_default_data() {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QByteArray>("papersize"); // the system's paper meanwhile
        QTest::addColumn<QSizeF>("paper");         // points
        QTest::newRow("A4 PPD, Letter system")
            << "A4_Queue" << QByteArray("letter") << QSizeF(595, 842);
        QTest::newRow("Letter PPD, A4 system")
            << "Letter_Queue" << QByteArray("a4") << QSizeF(612, 792);
        QTest::newRow("nothing known: the system's A5")
            << "Raw_Queue" << QByteArray("a5") << QSizeF(420, 595);
    }
    void paper_is_the_queues_own_default() {
        QFETCH(QString, queue);
        QFETCH(QByteArray, papersize);
        QFETCH(QSizeF, paper);
        qputenv("PAPERSIZE", papersize);
        ZorlPrint print;
        QVERIFY(print.SelPrinter(queue).ok());
        QCOMPARE(print.SelPrinter().value, queue);
        const auto page = zorl::printing().current_page();
        qunsetenv("PAPERSIZE");
        QVERIFY2(page.ok(), qPrintable(page.status.message));
        const QSizeF size = page.value.layout.fullRect(QPageLayout::Point).size();
        QVERIFY2(std::abs(size.width() - paper.width()) < 1 &&
                     std::abs(size.height() - paper.height()) < 1,
                 qPrintable(QStringLiteral("%1 x %2 points").arg(size.width()).arg(size.height())));
        QCOMPARE(page.value.layout.orientation(), QPageLayout::Portrait);
    }

    // Until the program sets an orientation, each queue prints in its own default one; once
    // set, the setting holds for every queue.
    void orientation_is_the_queues_until_set() {
        ZorlPrint print;
        QVERIFY(print.SelPrinter(QStringLiteral("Landscape_Queue")).ok());
        QCOMPARE(print.Orientation().value, Orientation::Landscape);
        const auto page = zorl::printing().current_page();
        QVERIFY(page.ok());
        QCOMPARE(page.value.orientation, Orientation::Landscape);
        QCOMPARE(page.value.layout.orientation(), QPageLayout::Landscape);

        QVERIFY(print.SelPrinter(QStringLiteral("A4_Queue")).ok());
        QCOMPARE(print.Orientation().value, Orientation::Portrait);

        QVERIFY(print.Orientation(Orientation::Landscape).ok());
        QCOMPARE(print.Orientation().value, Orientation::Landscape);
        QVERIFY(print.SelPrinter(QStringLiteral("Landscape_Queue")).ok());
        QVERIFY(print.Orientation(Orientation::Portrait).ok());
        QCOMPARE(print.Orientation().value, Orientation::Portrait);
        QCOMPARE(zorl::printing().current_page().value.orientation, Orientation::Portrait);
    }
};

int main(int argc, char* argv[]) {
    if (!PrivateCupsd::possible()) {
        fputs("SKIP: a scheduler of the test's own needs root, cupsd and cups-pdf\n", stdout);
        return skip_code;
    }
    QGuiApplication app(argc, argv);
    tst_zorlprint_queue_defaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zorlprint_queue_defaults.moc"
