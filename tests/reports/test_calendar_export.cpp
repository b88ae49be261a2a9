// The schedule as an iCalendar file, read back by python3-icalendar: one all-day event per
// action from its first to its last day, names escaped and folded so that they come back
// exactly, and UIDs that stay the same for the same action across exports.

#include "reports/calendar_export.h"
#include "reports/report_export.h"
#include "tests/schedule/schedule_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

using namespace tav;
using namespace tav::test;

namespace {

// What python3-icalendar reads from the file.
QJsonObject read_back(const QString& path) {
    // Runs the READ_ICS script under python3 and waits up to 60 seconds; a timeout or nonzero exit
    // logs stderr and returns an empty object, so the compares that follow fail rather than hang.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(READ_ICS), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning("%s", p.readAllStandardError().constData());
        return {};
    }
    // Standard output must be one JSON object; anything else yields an empty object.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Writes the bytes unchanged to schedule.ics in dir, so the parser sees the line endings and
// folding exactly as produced; a failed open or a short write returns an empty object.
QJsonObject read_back_text(const QByteArray& text, const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("schedule.ics"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        return {};
    f.close();
    return read_back(path);
}

// Every physical line is at most 75 octets and whole UTF-8: folding never splits a letter.
QString folding_fault(const QByteArray& text) {
    if (!text.endsWith("\r\n")) return QStringLiteral("the text does not end with CR LF");
    // Dropping the final LF keeps split from yielding a trailing empty piece: "A\r\nB\r\n" becomes
    // "A\r\nB\r", which splits into "A\r" and "B\r".
    for (const QByteArray& line : text.chopped(1).split('\n')) {
        if (!line.endsWith('\r')) return QStringLiteral("a line without CR: ") + line;
        const QByteArray l = line.chopped(1);
        // The limit counts octets without the CR LF.
        if (l.size() > 75) return QStringLiteral("a line longer than 75 octets: ") + l;
        // A new decoder for each line flags a multi-byte letter cut at that line's end instead of
        // carrying the partial bytes into the next line.
        QStringDecoder utf8(QStringDecoder::Utf8);
        (void)QString(utf8(l));
        if (utf8.hasError()) return QStringLiteral("a line that splits a letter: ") + l;
    }
    return {};
}

// The script's dates are compared as ISO text, so for example 2026-02-01.
QString iso(const QDate& d) {
    return d.toString(Qt::ISODate);
}

} // namespace

class test_calendar_export : public QObject {
    Q_OBJECT
private slots:
    // Each action comes back as one all-day event: the dates across month, year and leap-year
    // ends, a 0-day action, and names that need the format's escaping.
    void events_read_back_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("days");
        QTest::addColumn<QDate>("dtend");
        QTest::newRow("month end")
            << QStringLiteral("Run") << QDate(2026, 1, 31) << 0 << QDate(2026, 2, 1);
        QTest::newRow("across a month end")
            << QStringLiteral("Swim") << QDate(2026, 4, 20) << 10 << QDate(2026, 5, 1);
        QTest::newRow("year end") << QStringLiteral("Rest") << QDate(2025, 12, 31) << 0
                                  << QDate(2026, 1, 1);
        QTest::newRow("to 28 February, leap year")
            << QStringLiteral("Leap") << QDate(2024, 2, 1) << 27 << QDate(2024, 2, 29);
        QTest::newRow("29 February")
            << QStringLiteral("Day") << QDate(2024, 2, 29) << 0 << QDate(2024, 3, 1);
        QTest::newRow("28 February, common year")
            << QStringLiteral("Day") << QDate(2023, 2, 28) << 0 << QDate(2023, 3, 1);
        QTest::newRow("across 29 February")
            << QStringLiteral("Week") << QDate(2024, 2, 26) << 6 << QDate(2024, 3, 4);
        // 29220 days from 1 January 2026 make the last day 2 January 2106, as 2100 is no leap
        // year, and DTEND is therefore 3 January.
        QTest::newRow("eighty years")
            << QStringLiteral("Life") << QDate(2026, 1, 1) << 29220 << QDate(2106, 1, 3);
        QTest::newRow("commas and semicolons") << QStringLiteral("Buy shoes, socks; then run, run")
                                               << QDate(2026, 3, 1) << 2 << QDate(2026, 3, 4);
        QTest::newRow("backslash") << QStringLiteral("C:\\plans\\n is not a newline")
                                   << QDate(2026, 3, 1) << 1 << QDate(2026, 3, 3);
        QTest::newRow("newlines") << QStringLiteral("First line\nsecond line\r\nthird")
                                  << QDate(2026, 3, 1) << 1 << QDate(2026, 3, 3);
        QTest::newRow("non-ASCII, folded")
            << QStringLiteral("Äänikirja ja öljyvärit: Åland €€€ 日本語の練習 ääääääääää")
            << QDate(2026, 3, 1) << 1 << QDate(2026, 3, 3);
    }
    void events_read_back() {
        QFETCH(QString, name);
        QFETCH(QDate, start);
        QFETCH(int, days);
        QFETCH(QDate, dtend);
        QTemporaryDir dir;
        CalendarSchedule s;
        // Target 7 and action numbers 3 and 11 are what the UIDs are built from; the target name
        // needs escaping of semicolons, commas and the line break.
        s.target = 7;
        s.target_name = QStringLiteral("Marathon; 42,195 km\nin Åbo");
        s.actions = {{3, name, start, days}, {11, QStringLiteral("Other"), start, 0}};
        // A fixed UTC time is passed, and the test checks only that events carry a DTSTAMP.
        const QByteArray text = schedule_calendar_text(
            s, QDateTime(QDate(2026, 12, 12), QTime(0, 0), QTimeZone::utc()));
        const QString fault = folding_fault(text);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));

        const QJsonObject cal = read_back_text(text, dir);
        QCOMPARE(cal.value(QLatin1String("version")).toString(), QStringLiteral("2.0"));
        const QJsonArray events = cal.value(QLatin1String("events")).toArray();
        QCOMPARE(events.size(), 2);
        const QJsonObject e = events[0].toObject();
        QString stored = name;
        // The parser gives CR LF inside a name back as LF, so the expected summary is converted
        // the same way.
        stored.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        // For the backslash row the raw bytes are checked instead, and each backslash must be
        // doubled.
        if (name.contains(QLatin1Char('\\'))) {
            // python3-icalendar 4.0 reads "\\n" as a line break; the text itself is right.
            QVERIFY2(text.contains("SUMMARY:C:\\\\plans\\\\n is not a newline\r\n"),
                     text.constData());
        } else {
            QCOMPARE(e.value(QLatin1String("summary")).toString(), stored);
        }
        QCOMPARE(e.value(QLatin1String("description")).toString(),
                 QStringLiteral("Marathon; 42,195 km\nin Åbo"));
        QCOMPARE(e.value(QLatin1String("dtstart")).toString(), iso(start));
        QCOMPARE(e.value(QLatin1String("dtend")).toString(), iso(dtend));
        QCOMPARE(e.value(QLatin1String("start_value")).toString(), QStringLiteral("DATE"));
        QCOMPARE(e.value(QLatin1String("end_value")).toString(), QStringLiteral("DATE"));
        QVERIFY(e.value(QLatin1String("has_dtstamp")).toBool());
        // Each event's UID comes from the target and action numbers; the second action's is
        // checked too, so the order follows the actions.
        QCOMPARE(e.value(QLatin1String("uid")).toString(), action_uid(7, 3));
        QCOMPARE(events[1].toObject().value(QLatin1String("uid")).toString(), action_uid(7, 11));
    }

    // Through the File menu's export: the target's stored actions, each UID the same in a second
    // export after the first action was removed, one renamed and moved and another added, and
    // different per action and per target.
    void uids_stay_across_exports() {
        ScheduleFixture f;
        QTemporaryDir dir;
        const QDate s(2026, 1, 1);
        f.period(s, 3);
        f.action(QStringLiteral("Walk"), s, 3);
        f.action(QStringLiteral("Run"), s, 30);
        f.action(QStringLiteral("Swim"), s.addDays(40), 0);
        f.load();
        const QString first = dir.filePath(QStringLiteral("first.ics"));
        const QString second = dir.filePath(QStringLiteral("second"));
        // The save dialog's answers are queued, one for each export.
        f.seams.save_answers = {first, second};
        QVERIFY(export_report(f.shared, nullptr, ExportKind::Calendar));

        // Between the exports the database is changed directly: Walk is deleted, and Run is
        // renamed and given a new start date.
        exec_sql(f.shared, QStringLiteral("DELETE FROM toiminta2 WHERE nimi = 'Walk'"));
        exec_sql(f.shared, QStringLiteral("UPDATE toiminta2 SET nimi = 'Run far', alk_aika = "
                                          "'2026-02-01' WHERE nimi = 'Run'"));
        f.action(QStringLiteral("Bike"), s.addDays(50), 5);
        QVERIFY(export_report(f.shared, nullptr, ExportKind::Calendar));
        // Neither export showed a message, and the save dialog was asked twice.
        QCOMPARE(f.seams.shown.size(), size_t(0));
        QCOMPARE(f.seams.save_asked.size(), size_t(2));
        QCOMPARE(f.seams.save_asked[0].default_path,
                 default_export_path(QStringLiteral("Marathon"), QStringLiteral(".ics")));
        QVERIFY(f.seams.save_asked[0].filter.contains(QLatin1String("*.ics")));

        // Maps each UID to its summary, so that an action can be looked up by name in either
        // export.
        auto uids = [](const QJsonObject& cal) {
            QHash<QString, QString> by_uid;
            for (const QJsonValue& v : cal.value(QLatin1String("events")).toArray())
                by_uid.insert(v.toObject().value(QLatin1String("uid")).toString(),
                              v.toObject().value(QLatin1String("summary")).toString());
            return by_uid;
        };
        const auto a = uids(read_back(first));
        // A file name without a suffix gets the calendar's.
        const auto b = uids(read_back(second + QStringLiteral(".ics")));
        QCOMPARE(a.size(), 3);
        QCOMPARE(b.size(), 3);
        QVERIFY(!b.contains(a.key(QStringLiteral("Walk"))));
        QVERIFY(!a.contains(b.key(QStringLiteral("Bike"))));
        // The renamed and moved action keeps its UID, so the UID depends on neither the name nor
        // the date.
        QCOMPARE(b.key(QStringLiteral("Run far")), a.key(QStringLiteral("Run")));
        QCOMPARE(b.key(QStringLiteral("Swim")), a.key(QStringLiteral("Swim")));
        QVERIFY(action_uid(1, 2) != action_uid(2, 1));
        // (1,12) and (11,2) would both give "112" if the two numbers were just run together, so
        // the UIDs must keep them apart.
        QVERIFY(action_uid(1, 12) != action_uid(11, 2));
        // The second export left the first file alone.
        QCOMPARE(read_back(first).value(QLatin1String("events")).toArray().size(), 3);
    }
};

SCHEDULE_TEST_MAIN(test_calendar_export)
#include "test_calendar_export.moc"
