// The File menu's exports with no CUPS at all (CUPS_SERVER names a socket nobody listens on):
// the plan and the schedule as PDF files with the pages the two reports print, on the system's
// paper; the offer to save a PDF when printing finds no printer; refusals without a target; and
// failures that tell the user and leave the existing file as it was.

#include "printlib/system_paper.h"
#include "reports/calendar_export.h"
#include "reports/report_export.h"
#include "shell/mdiform1.h"
#include "tests/reports/report_fixture.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <csignal>
#include <sys/fsuid.h>
#include <sys/resource.h>

using namespace tav;
using namespace tav::test;

namespace {

// pdfinfo's page size of every page, in points.
QList<QSizeF> pdfinfo_pages(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                        QStringLiteral("-l"), QStringLiteral("9999"), pdf});
    p.waitForFinished(60000);
    QList<QSizeF> sizes;
    static const QRegularExpression size(
        QStringLiteral(R"(^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts)"),
        QRegularExpression::MultilineOption);
    auto it = size.globalMatch(QString::fromUtf8(p.readAllStandardOutput()));
    while (it.hasNext()) {
        const auto m = it.next();
        sizes << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return sizes;
}

bool same_size(const QSizeF& a, const QSizeF& b) {
    return qAbs(a.width() - b.width()) < 0.5 && qAbs(a.height() - b.height()) < 0.5;
}

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

struct ExportFixture : ReportFixture {
    ExportFixture() {
        const QDate s(2026, 1, 1);
        period(s, 3);
        action(QStringLiteral("Run"), s, 30);
        action(QStringLiteral("Swim in the lake"), s.addDays(100), 0);
        add_tool(shared, target, QStringLiteral("Coach"));
        add_tool(shared, target, QStringLiteral("Club"));
        load();
        editor->Text2->setPlainText(QStringLiteral("Run 42 km.\nTwice a week: Ääkkönen."));
    }

    // The report as the print selection prints it, into a PDF on the system's paper.
    QString printed(const char* option) {
        const QString pdf = out.filePath(QStringLiteral("printed.pdf"));
        const QPageLayout paper(zorl::system_paper(), QPageLayout::Portrait, QMarginsF(),
                                QPageLayout::Point);
        shared.host().ZorlPrinter->print_to_pdf_file(pdf, paper);
        press_print(option, "cmd_ok");
        shared.host().ZorlPrinter->print_to_printer();
        return pdf;
    }
};

QString option_of(ExportKind kind) {
    return kind == ExportKind::PlanPdf ? QStringLiteral("Option1") : QStringLiteral("Option2");
}

} // namespace

class test_report_export : public QObject {
    Q_OBJECT
private slots:
    void pdf_is_the_printed_report_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("plan") << int(ExportKind::PlanPdf) << QStringLiteral("mnu_vie_suunnitelma")
                              << QStringLiteral("Export the plan as PDF\u2026")
                              << QStringLiteral(".pdf");
        QTest::newRow("schedule") << int(ExportKind::SchedulePdf)
                                  << QStringLiteral("mnu_vie_aikataulu")
                                  << QStringLiteral("Export the schedule as PDF\u2026")
                                  << QStringLiteral(" schedule.pdf");
    }
    // File → Export… writes, with no printer and no CUPS, the text the report prints, on the
    // system's paper; the save dialog starts at the target's name in the documents folder.
    void pdf_is_the_printed_report() {
        QFETCH(int, kind);
        QFETCH(QString, item);
        QFETCH(QString, caption);
        QFETCH(QString, suffix);
        ExportFixture f;
        QCOMPARE(f.shared.host().ZorlPrinter->current_page().status.code, ZorlStatus::NoPrinter);
        MDIForm1 main(f.shared);
        auto* action = main.findChild<QAction*>(item);
        QVERIFY(action);
        QCOMPARE(action->text(), caption);
        main.update_export_items();
        QVERIFY(action->isEnabled());

        const QString pdf = f.out.filePath(QStringLiteral("exported"));
        f.seams.save_answers = {pdf};
        action->trigger();
        QCOMPARE(f.seams.texts(), QStringList());
        QCOMPARE(f.seams.save_asked.size(), size_t(1));
        QCOMPARE(f.seams.save_asked[0].default_path,
                 default_export_path(QStringLiteral("Marathon"), suffix));
        QVERIFY(f.seams.save_asked[0].filter.contains(QLatin1String("*.pdf")));
        QVERIFY2(QFile::exists(pdf + QStringLiteral(".pdf")), "the suffix is added");
        // Jobs go to printers again afterwards.
        QCOMPARE(f.shared.host().ZorlPrinter->current_page().status.code, ZorlStatus::NoPrinter);

        const QString printed = f.printed(option_of(ExportKind(kind)).toLatin1().constData());
        const QStringList lines = pdf_lines(pdf + QStringLiteral(".pdf"));
        QVERIFY(lines.contains(QStringLiteral("The target: Marathon")));
        QCOMPARE(lines, pdf_lines(printed));
        if (ExportKind(kind) == ExportKind::PlanPdf) {
            QVERIFY(lines.contains(QStringLiteral("Twice a week: Ääkkönen.")));
            QVERIFY(lines.contains(QStringLiteral("Name: Club")));
        } else {
            QVERIFY(lines.contains(QStringLiteral("Swim in the lake")));
            const QList<PageBar> bars = pdf_bars(pdf + QStringLiteral(".pdf"));
            const QList<PageBar> printed_bars = pdf_bars(printed);
            QCOMPARE(bars.size(), 1); // the 0-day action's mark is thinner than a bar
            QCOMPARE(bars.size(), printed_bars.size());
            QCOMPARE(bars[0].left, printed_bars[0].left);
            QCOMPARE(bars[0].right, printed_bars[0].right);
            QCOMPARE(bars[0].top, printed_bars[0].top);
        }

        const QSizeF paper = zorl::system_paper().size(QPageSize::Point);
        const QList<QSizeF> pages = pdfinfo_pages(pdf + QStringLiteral(".pdf"));
        QVERIFY(!pages.isEmpty());
        for (const QSizeF& p : pages)
            QVERIFY2(same_size(p, paper),
                     qPrintable(QStringLiteral("%1 x %2 pts").arg(p.width()).arg(p.height())));
        QCOMPARE(pages.size(), pdfinfo_pages(printed).size());
    }

    // The save dialog starts at the target's name in the documents folder, or at home without
    // one; the name is made a plain file name.
    void default_path_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("documents");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << QStringLiteral("Marathon") << true
                               << QStringLiteral("Documents/Marathon.pdf");
        QTest::newRow("no documents folder")
            << QStringLiteral("Marathon") << false << QStringLiteral("Marathon.pdf");
        QTest::newRow("slashes") << QStringLiteral("Run 5/10 km\\fast") << true
                                 << QStringLiteral("Documents/Run 5_10 km_fast.pdf");
        QTest::newRow("hidden") << QStringLiteral("..secret") << true
                                << QStringLiteral("Documents/secret.pdf");
        QTest::newRow("line break")
            << QStringLiteral("Run\nfar") << true << QStringLiteral("Documents/Run_far.pdf");
        QTest::newRow("only dots")
            << QStringLiteral("..") << true << QStringLiteral("Documents/Orlemund Tavrelon.pdf");
        QTest::newRow("non-ASCII")
            << QStringLiteral("Äänikirja") << true << QStringLiteral("Documents/Äänikirja.pdf");
    }
    void default_path() {
        QFETCH(QString, name);
        QFETCH(bool, documents);
        QFETCH(QString, file);
        QTemporaryDir home;
        if (documents) QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Documents")));
        const QByteArray old_home = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        const QString got = default_export_path(name, QStringLiteral(".pdf"));
        qputenv("HOME", old_home);
        QCOMPARE(got, QDir(home.path()).filePath(file));
    }

    void printing_without_a_printer_offers_a_pdf_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("yes");
        QTest::newRow("plan, yes")
            << int(ExportKind::PlanPdf) << QStringLiteral("The plan") << true;
        QTest::newRow("plan, no") << int(ExportKind::PlanPdf) << QStringLiteral("The plan")
                                  << false;
        QTest::newRow("schedule, yes")
            << int(ExportKind::SchedulePdf) << QStringLiteral("The schedule") << true;
        QTest::newRow("schedule, no")
            << int(ExportKind::SchedulePdf) << QStringLiteral("The schedule") << false;
    }
    // The failure message keeps its text and reason and asks; Yes goes to the save dialog and
    // writes the report, No ends there.
    void printing_without_a_printer_offers_a_pdf() {
        QFETCH(int, kind);
        QFETCH(QString, what);
        QFETCH(bool, yes);
        ExportFixture f;
        const QString pdf = f.out.filePath(QStringLiteral("instead.pdf"));
        f.seams.answer(yes ? Answer::Yes : Answer::No);
        f.seams.save_answers = {pdf};
        f.press_print(option_of(ExportKind(kind)).toLatin1().constData(), "cmd_ok");

        QCOMPARE(f.seams.shown.size(), size_t(1));
        const auto& box = f.seams.shown[0];
        QCOMPARE(box.title, QStringLiteral("Orlemund Tavrelon"));
        QCOMPARE(int(box.buttons), int(Buttons::YesNo));
        QVERIFY2(box.text.startsWith(what + QStringLiteral(" could not be printed.\n\n")) &&
                     box.text.contains(QLatin1String("No printer is available")) &&
                     box.text.endsWith(QLatin1String("Do you want to save it as a PDF file "
                                                     "instead?")),
                 qPrintable(box.text));
        QCOMPARE(f.seams.save_asked.size(), size_t(yes ? 1 : 0));
        QCOMPARE(QFile::exists(pdf), yes);
        if (yes) QVERIFY(pdf_lines(pdf).contains(QStringLiteral("The target: Marathon")));
        QVERIFY(!QFile::exists(f.report_file()));
    }

    // Cancel in the save dialog writes nothing and says nothing.
    void cancel_writes_nothing() {
        ExportFixture f;
        for (ExportKind kind : {ExportKind::PlanPdf, ExportKind::SchedulePdf, ExportKind::Calendar})
            QVERIFY(!export_report(f.shared, nullptr, kind));
        QCOMPARE(f.seams.save_asked.size(), size_t(3));
        QCOMPARE(f.seams.texts(), QStringList());
        QCOMPARE(QDir(f.out.path()).entryList(QDir::Files), QStringList());
        QVERIFY(!QFile::exists(f.report_file()));
    }

    // An aim without targets: the items are disabled and, reached anyway, say why without asking
    // for a file. A target without actions has no calendar to export.
    void nothing_to_export() {
        ReportFixture f;
        f.shared.current_category = 2; // no targets under this aim
        load_targets(f.shared);
        MDIForm1 main(f.shared);
        main.update_export_items();
        for (const char* item : {"mnu_vie_suunnitelma", "mnu_vie_aikataulu", "mnu_vie_kalenteri"})
            QVERIFY2(!main.findChild<QAction*>(QString::fromLatin1(item))->isEnabled(), item);
        main.mnu_vie_suunnitelma_Click();
        main.mnu_vie_aikataulu_Click();
        main.mnu_vie_kalenteri_Click();
        QCOMPARE(f.seams.save_asked.size(), size_t(0));
        QCOMPARE(f.seams.shown.size(), size_t(3));
        for (const auto& box : f.seams.shown) {
            QCOMPARE(box.title, QStringLiteral("Orlemund Tavrelon"));
            QVERIFY2(box.text.startsWith(QLatin1String("No target is shown")),
                     qPrintable(box.text));
        }

        ReportFixture g;
        g.load(); // Marathon, without period or actions
        MDIForm1 main2(g.shared);
        main2.update_export_items();
        QVERIFY(main2.mnu_vie_kalenteri->isEnabled());
        main2.mnu_vie_kalenteri_Click();
        QCOMPARE(g.seams.save_asked.size(), size_t(0));
        QCOMPARE(g.seams.texts(),
                 QStringList{QStringLiteral("The target has no actions, so there is nothing to "
                                            "export to a calendar.")});
    }

    void failure_leaves_the_old_file_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("full"); // a full disk; otherwise a folder without permission
        QTest::newRow("plan, disk full") << int(ExportKind::PlanPdf) << true;
        QTest::newRow("schedule, disk full") << int(ExportKind::SchedulePdf) << true;
        QTest::newRow("calendar, disk full") << int(ExportKind::Calendar) << true;
        QTest::newRow("schedule, no permission") << int(ExportKind::SchedulePdf) << false;
        QTest::newRow("calendar, no permission") << int(ExportKind::Calendar) << false;
    }
    // The user is told in a message titled "Orlemund Tavrelon"; the file of the name keeps its
    // contents and nothing else is left in the folder.
    void failure_leaves_the_old_file() {
        QFETCH(int, kind);
        QFETCH(bool, full);
        ExportFixture f;
        const QString folder = f.out.filePath(QStringLiteral("exports"));
        QVERIFY(QDir().mkdir(folder));
        const QString old = QDir(folder).filePath(QStringLiteral("Marathon.out"));
        const QByteArray old_text(100, 'o');
        {
            QFile o(old);
            QVERIFY(o.open(QIODevice::WriteOnly));
            o.write(old_text);
        }
        f.seams.save_answers = {old};

        bool exported = true;
        if (full) {
            // A file may not grow past 200 bytes: every export is longer.
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit before{};
            QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
            rlimit small = before;
            small.rlim_cur = 200;
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
            exported = export_report(f.shared, nullptr, ExportKind(kind));
            ::setrlimit(RLIMIT_FSIZE, &before);
        } else {
            // Root passes over permissions: act as nobody towards the file system meanwhile.
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner |
                                                      QFile::ReadOther | QFile::ExeOther));
            const uid_t previous = ::setfsuid(65534);
            exported = export_report(f.shared, nullptr, ExportKind(kind));
            ::setfsuid(previous);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        QVERIFY(!exported);
        QCOMPARE(f.seams.shown.size(), size_t(1));
        const auto& box = f.seams.shown[0];
        QCOMPARE(box.title, QStringLiteral("Orlemund Tavrelon"));
        QVERIFY2(box.text.startsWith(QLatin1String("The plan could not be exported.")) ||
                     box.text.startsWith(QLatin1String("The schedule could not be exported.")),
                 qPrintable(box.text));
        // Our own writes name the system's reason; the PDF's earlier steps are Qt's, which
        // knows none for a file grown past its limit.
        if (!full || ExportKind(kind) == ExportKind::Calendar)
            QVERIFY2(box.text.contains(full ? QStringLiteral("File too large")
                                            : QStringLiteral("Permission denied")),
                     qPrintable(box.text));
        QCOMPARE(contents(old), old_text);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Marathon.out")});
        QCOMPARE(f.shared.host().ZorlPrinter->current_page().status.code, ZorlStatus::NoPrinter);
    }
};

SCHEDULE_TEST_MAIN(test_report_export)
#include "test_report_export.moc"
