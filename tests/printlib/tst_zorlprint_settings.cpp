// The print object's settings: defaults, the font rules and the printer selection.

#include "print_fixture.h"
#include "printer_state.h"
#include "system_paper.h"
#include "zorlprint.h"

#include <QTemporaryDir>

#include <QPrinterInfo>
#include <QtTest>
#include <climits>

// Each private slot runs as one test, and a slot with a _data twin runs once per row that the twin
// adds. The printer selection and the orientation are expected to outlast a single ZorlPrint, and
// system_paper changes environment variables and keeps a static folder, so these tests share state
// beyond their own objects.
class tst_zorlprint_settings : public QObject {
    Q_OBJECT

private slots:
    void new_object_has_the_defaults() {
        ZorlPrint print;
        QCOMPARE(print.FontName().value, QStringLiteral("Times New Roman"));
        QCOMPARE(print.FontSize().value, std::int16_t(11));
        // Dereferencing the returned font copies the QFont, so the checks below read a snapshot,
        // not the live shared font.
        const QFont font = *print.Font().value;
        QVERIFY(!font.bold() && !font.italic() && !font.underline() && !font.strikeOut());
        QCOMPARE(print.LeftMargin().value, 1440);
        QCOMPARE(print.RightMargin().value, 1440);
        QCOMPARE(print.TopMargin().value, 1440);
        QCOMPARE(print.BottomMargin().value, 1440);
    }

    // Only a font the system can print with is taken, and then exactly as written.
    void font_name_data() {
        // The rows match a name against installed families regardless of case and outer blanks,
        // but expect it stored exactly as passed: "  liberation SANS " must read back with its
        // blanks and odd case intact.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("taken");
        QTest::newRow("installed family") << QStringLiteral("Liberation Serif") << true;
        QTest::newRow("other case and blanks") << QStringLiteral("  liberation SANS ") << true;
        QTest::newRow("metric-compatible alias") << QStringLiteral(" times NEW roman") << true;
        QTest::newRow("unknown") << QStringLiteral("No Such Font Family 42") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("blank") << QStringLiteral("   ") << false;
    }
    void font_name() {
        QFETCH(QString, name);
        QFETCH(bool, taken);
        ZorlPrint print;
        // The setter reports ok() even for a refused name; the refusal shows only in the default
        // still being read back.
        QVERIFY(print.FontName(name).ok());
        // A taken row gets its own string back unchanged, while a refused one (unknown, empty or
        // blank) leaves Times New Roman.
        QCOMPARE(print.FontName().value, taken ? name : QStringLiteral("Times New Roman"));
    }

    // Reading the size rounds the font's fractional point size to the nearest whole point: 11.25
    // reads as 11 and 11.75 as 12.
    void font_size() {
        ZorlPrint print;
        QVERIFY(print.FontSize(14).ok());
        QCOMPARE(print.FontSize().value, std::int16_t(14));
        // This changes the font through the reference Font() returned, and FontSize follows, so
        // the size is read from the shared font each time rather than cached.
        print.Font().value->setPointSizeF(11.25);
        QCOMPARE(print.FontSize().value, std::int16_t(11));
        print.Font().value->setPointSizeF(11.75);
        QCOMPARE(print.FontSize().value, std::int16_t(12));
    }

    // The font object keeps its size when given one it cannot have; the caller must hear so.
    void font_size_that_cannot_print_is_refused_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -12;
    }
    // Both rows fit int16_t, so the narrowing cast hands FontSize the value unchanged; each must
    // come back InvalidValue with the size still 11.
    void font_size_that_cannot_print_is_refused() {
        QFETCH(int, size);
        ZorlPrint print;
        QCOMPARE(print.FontSize(std::int16_t(size)).code, ZorlStatus::InvalidValue);
        QCOMPARE(print.FontSize().value, std::int16_t(11));
    }

    // Font() hands out the object's own font, and Font(other) adopts the caller's pointer instead
    // of copying it, so either side's changes show on the other.
    void font_is_shared_by_reference() {
        ZorlPrint print;
        const FontRef own = print.Font().value;
        own->setPointSize(20);
        QCOMPARE(print.FontSize().value, std::int16_t(20));

        auto other = std::make_shared<QFont>(QStringLiteral("Liberation Mono"), 9);
        QVERIFY(print.Font(other).ok());
        // Changes made through the adopted pointer after the call must show in both FontSize and
        // FontName.
        other->setPointSize(16);
        other->setFamily(QStringLiteral("Liberation Sans"));
        QCOMPARE(print.FontSize().value, std::int16_t(16));
        QCOMPARE(print.FontName().value, QStringLiteral("Liberation Sans"));
        QVERIFY(print.Font().value == other);
        // The earlier font is detached now: setting it to 30 leaves the read size at 16.
        own->setPointSize(30);
        QCOMPARE(print.FontSize().value, std::int16_t(16));

        // Setters write through to the adopted font too, so the caller's QFont becomes 12 points.
        print.FontSize(12);
        QCOMPARE(other->pointSize(), 12);
    }

    void font_object_is_required() {
        ZorlPrint print;
        const FontRef before = print.Font().value;
        // A null font is refused, and the object keeps the pointer it held before.
        QCOMPARE(print.Font(nullptr).code, ZorlStatus::InvalidValue);
        QVERIFY(print.Font().value == before);
    }

    // Margins are not range-checked: zero, negative, beyond any paper and INT_MIN must all be
    // accepted with ok() and read back as given.
    void margins_are_kept_as_given_data() {
        QTest::addColumn<int>("value");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -720;
        QTest::newRow("larger than any paper") << 99999999;
        QTest::newRow("smallest") << INT_MIN;
    }
    void margins_are_kept_as_given() {
        QFETCH(int, value);
        ZorlPrint print;
        QVERIFY(print.LeftMargin(value).ok());
        QVERIFY(print.RightMargin(value).ok());
        QVERIFY(print.TopMargin(value).ok());
        QVERIFY(print.BottomMargin(value).ok());
        QCOMPARE(print.LeftMargin().value, value);
        QCOMPARE(print.RightMargin().value, value);
        QCOMPARE(print.TopMargin().value, value);
        QCOMPARE(print.BottomMargin().value, value);
    }

    // find_printer returns the index of the first name equal to the wanted one after trimming
    // outer blanks and ignoring case, or -1; substrings and a differing inner blank do not match.
    void printer_names_match_ignoring_case_and_blanks_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<int>("index");
        const QStringList queues{QStringLiteral("PDF"), QStringLiteral("Office_Laser")};
        QTest::newRow("exact") << queues << QStringLiteral("Office_Laser") << 1;
        QTest::newRow("other case, blanks around")
            << queues << QStringLiteral("  office_LASER ") << 1;
        QTest::newRow("lower case") << queues << QStringLiteral("pdf") << 0;
        QTest::newRow("part of a name") << queues << QStringLiteral("Office") << -1;
        QTest::newRow("blank inside differs") << queues << QStringLiteral("Office Laser") << -1;
        QTest::newRow("empty") << queues << QString() << -1;
        // "a" and "A" both equal "A" ignoring case, so index 0 shows that the earliest match wins
        // over a later exact one.
        QTest::newRow("first of equal names wins")
            << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("A")}
            << QStringLiteral("A") << 0;
        QTest::newRow("no printers") << QStringList{} << QStringLiteral("PDF") << -1;
    }
    void printer_names_match_ignoring_case_and_blanks() {
        QFETCH(QStringList, names);
        QFETCH(QString, wanted);
        QFETCH(int, index);
        // The int column is widened to qsizetype so that QCOMPARE sees the same type on both
        // sides.
        QCOMPARE(zorl::find_printer(names, wanted), qsizetype(index));
    }

    // Needs the test session's CUPS queues PDF and Office_Laser.
    void selection_lasts_for_the_thread_and_ignores_unknown_names() {
        // Without both real queues the test skips instead of failing.
        const QStringList queues = QPrinterInfo::availablePrinterNames();
        if (!queues.contains(QStringLiteral("PDF")) ||
            !queues.contains(QStringLiteral("Office_Laser")))
            QSKIP("the CUPS queues PDF and Office_Laser are not set up (no test print session)");
        ZorlPrint print;
        // A name given in another case and with blanks is stored in the queue's own spelling.
        QVERIFY(print.SelPrinter(QStringLiteral("  office_LASER ")).ok());
        QCOMPARE(print.SelPrinter().value, QStringLiteral("Office_Laser"));
        // An unknown queue name still returns ok() and leaves the earlier selection in place.
        QVERIFY(print.SelPrinter(QStringLiteral("No_Such_Queue")).ok());
        QCOMPARE(print.SelPrinter().value, QStringLiteral("Office_Laser"));
        {
            // A second object made later starts with the same selection, so the selection is held
            // outside the object.
            ZorlPrint another;
            QCOMPARE(another.SelPrinter().value, QStringLiteral("Office_Laser"));
        }
        // This is read while Office_Laser is selected; the test session's driver name must contain
        // "PDF", and the actual name is shown on failure.
        const auto driver = print.PrinterDriverName();
        QVERIFY(driver.ok());
        QVERIFY2(driver.value.contains(QLatin1String("PDF")), qPrintable(driver.value));
        // Ending on PDF leaves the shared selection on that queue for whatever runs next.
        QVERIFY(print.SelPrinter(QStringLiteral("pdf")).ok());
        QCOMPARE(print.SelPrinter().value, QStringLiteral("PDF"));
    }

    void orientation_takes_only_printer_codes() {
        // Redirected jobs stand in for a printer, so this runs without CUPS too.
        zorl::print_to_pdf_file(QStringLiteral("unused.pdf"), QPageLayout());
        ZorlPrint print;
        // The value 3 is outside the codes the setter accepts, so it must be refused while
        // Landscape stays.
        QCOMPARE(print.Orientation().value, Orientation::Portrait);
        QVERIFY(print.Orientation(Orientation::Landscape).ok());
        QCOMPARE(print.Orientation().value, Orientation::Landscape);
        const ZorlStatus refused = print.Orientation(static_cast<Orientation>(3));
        QCOMPARE(refused.code, ZorlStatus::InvalidValue);
        QCOMPARE(print.Orientation().value, Orientation::Landscape);
        {
            ZorlPrint another; // the orientation is the printer's, not the object's
            QCOMPARE(another.Orientation().value, Orientation::Landscape);
        }
        // The orientation and the printer target are put back because they outlive this object and
        // would otherwise carry into later tests.
        print.Orientation(Orientation::Portrait);
        zorl::print_to_printer();
    }

    // The system's paper, found as libpaper finds it: PAPERSIZE, else the file PAPERCONF names
    // (by default /etc/papersize), else the locale's LC_PAPER.
    void system_paper_data() {
        QTest::addColumn<QString>("papersize");
        QTest::addColumn<QByteArray>("papersize_file"); // null: no such file
        QTest::addColumn<QString>("locale");            // LC_PAPER
        QTest::addColumn<int>("expected");
        // PAPERSIZE beats the file: Letter wins although the file says a4.
        QTest::newRow("PAPERSIZE first")
            << "Letter" << QByteArray("a4\n") << "C.UTF-8" << int(QPageSize::Letter);
        // Comment and empty lines in the file are skipped and the name is trimmed, so "  a5 "
        // gives A5.
        QTest::newRow("papersize file")
            << "" << QByteArray("# local paper\n\n  a5 \n") << "C.UTF-8" << int(QPageSize::A5);
        // A name the lookup does not know falls through to the locale, and C.UTF-8 gives A4.
        QTest::newRow("unknown name in the file, locale's A4")
            << "" << QByteArray("crumpled\n") << "C.UTF-8" << int(QPageSize::A4);
        QTest::newRow("no file, US locale")
            << "" << QByteArray() << "en_US.UTF-8" << int(QPageSize::Letter);
        QTest::newRow("file before locale")
            << "" << QByteArray("legal\n") << "en_US.UTF-8" << int(QPageSize::Legal);
        // A locale that does not exist ends in A4.
        QTest::newRow("unknown locale, A4")
            << "" << QByteArray() << "xx_YY.UTF-8" << int(QPageSize::A4);
    }
    void system_paper() {
        QFETCH(QString, papersize);
        QFETCH(QByteArray, papersize_file);
        QFETCH(QString, locale);
        QFETCH(int, expected);
        // The folder is static so the compiled locale lasts across rows, and localedef runs only
        // while en_US.UTF-8 is still missing there.
        static QTemporaryDir dir;
        // A US locale compiled into a folder of the test's own.
        const QString locales = dir.filePath(QStringLiteral("locales"));
        if (!QFileInfo::exists(locales + QStringLiteral("/en_US.UTF-8"))) {
            QDir().mkpath(locales);
            QString err;
            // The helper is expected to return 0; err collects localedef's error output.
            QCOMPARE(run(QStringLiteral("localedef"),
                         {QStringLiteral("-i"), QStringLiteral("en_US"), QStringLiteral("-f"),
                          QStringLiteral("UTF-8"), locales + QStringLiteral("/en_US.UTF-8")},
                         nullptr, &err),
                     0);
        }
        const QString file = dir.filePath(QStringLiteral("papersize"));
        // The previous row's file is removed first, so a row whose file column is null really has
        // no file.
        QFile::remove(file);
        if (!papersize_file.isNull()) QVERIFY(write_file(file, papersize_file));
        // LC_ALL would override LC_PAPER, so it is saved and unset for the call and put back
        // afterwards.
        const QByteArray saved_all = qgetenv("LC_ALL");
        qunsetenv("LC_ALL");
        // LOCPATH points the C library at the locale compiled into the test's folder.
        qputenv("LOCPATH", locales.toUtf8());
        qputenv("LC_PAPER", locale.toUtf8());
        qputenv("PAPERCONF", file.toUtf8());
        if (papersize.isEmpty())
            qunsetenv("PAPERSIZE");
        else
            qputenv("PAPERSIZE", papersize.toUtf8());
        // The variables are cleared before QCOMPARE, because a failing compare returns at once and
        // would leave them set for the other rows.
        const QPageSize paper = zorl::system_paper();
        for (const char* name : {"LOCPATH", "LC_PAPER", "PAPERCONF", "PAPERSIZE"})
            qunsetenv(name);
        if (!saved_all.isNull()) qputenv("LC_ALL", saved_all);
        QCOMPARE(int(paper.id()), expected);
    }
};

QTEST_MAIN(tst_zorlprint_settings)
#include "tst_zorlprint_settings.moc"
