// Front end of bench/report_bench.sh: one report printed from the plan editor's Print button,
// as a user would, on a throw-away database; returns once the print service accepted the job.
//
//   bench_reports plan TOOLS [TEXT_OUT]    a target with TOOLS control tools whose principles
//                                          run to about five pages each; TEXT_OUT gets the
//                                          report's text, for printing it with lp instead,
//                                          and nothing is printed
//   bench_reports schedule ACTIONS         a one-year period with ACTIONS actions
//
// Prints "button T accepted S" on standard output: the wall-clock time of the button press in
// seconds since the epoch, and the seconds from it to the accepted job.

#include "reports/plan_report.h"
#include "tests/planner/plan_fixture.h"
#include "tests/support/modal.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>

using namespace tav;
using namespace tav::test;

namespace {

// About five pages of 11-point text: paragraphs of ordinary words.
QString long_principle(int tool) {
    static const QString words = QStringLiteral(
        "Run before breakfast on Monday, Wednesday and Friday, whatever the weather; öljyä "
        "and Åland are on the way, and the club meets on Sundays. ");
    QString text;
    for (int p = 0; p < 36; ++p) {
        text += QStringLiteral("Paragraph %1 of tool %2. ").arg(p + 1).arg(tool);
        for (int i = 0; i < 4; ++i)
            text += words;
        text += QLatin1Char('\n');
    }
    return text;
}

int usage() {
    std::fputs("usage: bench_reports plan TOOLS [TEXT_OUT] | schedule ACTIONS\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LC_ALL", "C.UTF-8");
    QApplication app(argc, argv);
    if (argc < 3) return usage();
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const int count = QString::fromLocal8Bit(argv[2]).toInt();
    if ((mode != QLatin1String("plan") && mode != QLatin1String("schedule")) || count < 0)
        return usage();

    EditorFixture f;
    qint32 target = 0;
    f.shared.db_connection.in_transaction([&] {
        target = add_target(f.shared, 2, QStringLiteral("Bench target"),
                            QStringLiteral("What the target holds"), QStringLiteral("Shoes"));
        if (mode == QLatin1String("plan")) {
            for (int i = 0; i < count; ++i)
                exec_sql(f.shared, QStringLiteral("INSERT INTO keino (numero, kategoria, nimi, "
                                                  "teksti) VALUES (%1, %2, 'Tool %3', '%4')")
                                       .arg(target)
                                       .arg(i % 6)
                                       .arg(i + 1)
                                       .arg(long_principle(i + 1)));
        } else {
            exec_sql(f.shared, QStringLiteral("INSERT INTO tark_vali2 (tav_nro, alk_aika, kesto, "
                                              "kesto_c) VALUES (%1, '2026-01-01', 365, 3)")
                                   .arg(target));
            for (int i = 0; i < count; ++i)
                exec_sql(f.shared, QStringLiteral("INSERT INTO toiminta2 (tav_nro, nimi, alk_aika, "
                                                  "kesto) VALUES (%1, 'Action %2', "
                                                  "date('2026-01-01', '+%3 day'), %4)")
                                       .arg(target)
                                       .arg(i + 1)
                                       .arg(i % 300)
                                       .arg(10 + i % 60));
        }
    });
    f.shared.current_category = 2;
    load_targets(f.shared);
    show_aim(f.shared);

    if (mode == QLatin1String("plan") && argc > 3) {
        // The same text the report prints, for lp.
        PlanReport report{f.editor->lbl_paamaara->text(), f.editor->Combo1->currentText(),
                          f.editor->Text2->toPlainText(), f.editor->Text6->toPlainText(),
                          read_plan_tools(f.shared)};
        QFile out(QString::fromLocal8Bit(argv[3]));
        if (!out.open(QIODevice::WriteOnly) || out.write(plan_report_text(report).toUtf8()) < 0)
            return 1;
        return 0;
    }

    const char* option = mode == QLatin1String("plan") ? "Option1" : "Option2";
    QElapsedTimer clock;
    double pressed_at = 0;
    on_next_modal(
        [&](QWidget* d) {
            d->findChild<QRadioButton*>(QString::fromLatin1(option))->setChecked(true);
            click(d, "cmd_ok");
        },
        30000);
    clock.start();
    pressed_at = QDateTime::currentMSecsSinceEpoch() / 1e3;
    f.editor->cmd_sulje->click();
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (!f.seams.shown.empty()) {
        std::fprintf(stderr, "bench_reports: %s\n", qPrintable(f.seams.texts().join(u'\n')));
        return 1;
    }
    if (modal_failures() != 0) {
        std::fputs("bench_reports: the print selection did not run\n", stderr);
        return 1;
    }
    std::printf("button %.3f accepted %.3f\n", pressed_at, seconds);
    return 0;
}
