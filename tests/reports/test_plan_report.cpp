// The plan report's text, line by line, and its temporary file.

#include "reports/plan_report.h"
#include "shell/database_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tav;

// Registers PlanReport with the meta-type system so that it can be a QTest column type.
Q_DECLARE_METATYPE(PlanReport)

namespace {

// Every line, the last one too, ends in CR LF: {"a", ""} becomes "a\r\n\r\n".
QString crlf_lines(const QStringList& lines) {
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// The heading every row starts with; an empty line separates each part.
const QStringList heading_lines{"The aim: Health",
                                "",
                                "The target: Run a marathon",
                                "",
                                "The content of the target:",
                                "Train four times a week",
                                "",
                                "Necessary resources:",
                                "Shoes",
                                "",
                                "Control tools of the target:"};

PlanReport base_report() {
    PlanReport r;
    r.aim = QStringLiteral("Health");
    r.target = QStringLiteral("Run a marathon");
    r.content = QStringLiteral("Train four times a week");
    r.resources = QStringLiteral("Shoes");
    return r;
}

} // namespace

class test_plan_report : public QObject {
    Q_OBJECT
private slots:
    void report_text_data() {
        QTest::addColumn<PlanReport>("report");
        QTest::addColumn<QStringList>("lines");

        // With no tools nothing follows the Control tools heading, not even an empty line.
        QTest::newRow("no tools: the heading is the last line") << base_report() << heading_lines;

        PlanReport two = base_report();
        // Kind 0 prints as Adapting your habits and kind 3 as Alliance; "Name:" is followed by two
        // spaces.
        two.tools = {{QStringLiteral("Morning run"), 0, QStringLiteral("Every day at six")},
                     {QStringLiteral("Coach"), 3, QStringLiteral("Meets me on Sundays")}};
        QTest::newRow("two tools, each after an empty line")
            << two
            << heading_lines + QStringList{"",
                                           "Name:  Morning run",
                                           "Type: Adapting your habits",
                                           "Principle: Every day at six",
                                           "",
                                           "Name:  Coach",
                                           "Type: Alliance",
                                           "Principle: Meets me on Sundays"};

        PlanReport kinds = base_report();
        // Kinds 1, 2, 4 and 5 have names, and kind 6 prints "Type: " with nothing after it.
        for (qint64 k : {1, 2, 4, 5, 6})
            kinds.tools.push_back({QStringLiteral("T%1").arg(k), k, QString()});
        QStringList kind_lines = heading_lines;
        const char* printed[] = {"Removing barriers", "Beliefs", "Emotional control",
                                 "Consideration of values", ""};
        for (int i = 0; i < 5; ++i)
            kind_lines << "" << QStringLiteral("Name:  T%1").arg(kinds.tools[i].kind)
                       << QStringLiteral("Type: ") + QString::fromLatin1(printed[i])
                       << "Principle: ";
        QTest::newRow("every kind; an empty principle and an unknown kind write nothing")
            << kinds << kind_lines;

        PlanReport texts;
        texts.aim = QStringLiteral("Other goals");
        texts.target = QStringLiteral("Sauna by the lake — Åland");
        // Both LF and CR LF in the texts become separate report lines.
        texts.content = QStringLiteral("First line\nsecond line\r\nthird line");
        // An empty resources text still leaves its own empty line before the separator line.
        texts.resources = QString();
        texts.tools = {{QString(), 2, QStringLiteral("Two\nlines")}};
        QTest::newRow("own line breaks kept, empty texts, letters beyond ASCII")
            << texts
            << QStringList{"The aim: Other goals",
                           "",
                           "The target: Sauna by the lake — Åland",
                           "",
                           "The content of the target:",
                           "First line",
                           "second line",
                           "third line",
                           "",
                           "Necessary resources:",
                           "",
                           "",
                           "Control tools of the target:",
                           "",
                           "Name:  ",
                           "Type: Beliefs",
                           "Principle: Two",
                           "lines"};
    }
    void report_text() {
        QFETCH(PlanReport, report);
        QFETCH(QStringList, lines);
        QCOMPARE(plan_report_text(report), crlf_lines(lines));
    }

    // The file holds the text as UTF-8, replaces a longer file of the name whole, and is gone
    // when the report is over, written or not.
    void report_file_is_written_and_removed() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromLatin1(report_file_name));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // A longer file of 10000 bytes is put under the name first, so that a write which only
            // overwrote its start would leave the tail behind.
            old.write(QByteArray(10000, 'x'));
        }
        {
            ReportFile file(path);
            QCOMPARE(file.write(QStringLiteral("Äiti €\r\n")), QString());
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The whole file is exactly the 11 bytes of the UTF-8 text.
            QCOMPARE(f.readAll(), QByteArray("\xc3\x84iti \xe2\x82\xac\r\n"));
            // Neither the group nor others may read the file.
            QCOMPARE(f.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                     QFileDevice::Permissions());
        }
        // The ReportFile went out of scope at the brace above, and the file must be gone with it.
        QVERIFY(!QFile::exists(path));
    }
    void unwritable_report_file_says_why() {
        QTemporaryDir dir;
        ReportFile file(dir.filePath(QStringLiteral("missing/tulostus")));
        // The folder does not exist, so write must return a non-empty reason instead of an empty
        // string.
        QVERIFY(!file.write(QStringLiteral("text")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(test_plan_report)
#include "test_plan_report.moc"
