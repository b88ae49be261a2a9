// zorlprint: prints a text file through the print library, the way lp prints plain text.

#include "printer_state.h"
#include "runtime_folder.h"
#include "system_paper.h"
#include "zorlprint.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSize>
#include <QTextStream>
#include <cstdio>
#include <limits>

namespace {

// The process exit status: 0 when the file was printed, 1 when printing failed, 2 for a wrong
// command line.
enum Exit { Printed = 0, PrintFailed = 1, UsageError = 2 };

int fail(int code, const QString& message) {
    QTextStream(stderr) << "zorlprint: " << message << Qt::endl;
    return code;
}

// Needs exactly four comma-separated integers, with blanks allowed around each. For example, "
// 720, 1440 ,720,1440" gives 720, 1440, 720, 1440, while "1,2,3" and "1,2,x,4" fail. On failure
// the array may be partly written; the caller then discards it.
bool parse_margins(const QString& text, std::int32_t (&margins)[4]) {
    const QStringList parts = text.split(u',');
    if (parts.size() != 4) return false;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        margins[i] = parts[i].trimmed().toInt(&ok);
        if (!ok) return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    // A printing tool opens no window; it must work without a display. The offscreen platform's
    // own options (a screen configuration) are kept.
    if (!qgetenv("QT_QPA_PLATFORM").startsWith("offscreen"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    tav::ensure_runtime_folder();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("zorlprint"));
    QGuiApplication::setApplicationVersion(QStringLiteral(TAVRELON_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Prints a text file through the Zorl Print Library.\n"
                       "The text is printed literally, in one font, within the margins."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption printer_opt(
        QStringLiteral("printer"),
        QStringLiteral("Print on the queue NAME (letter case and surrounding blanks do not "
                       "matter). Default: the system's default printer."),
        QStringLiteral("NAME"));
    const QCommandLineOption font_opt(QStringLiteral("font"),
                                      QStringLiteral("Font family. Default: Times New Roman."),
                                      QStringLiteral("NAME"));
    const QCommandLineOption size_opt(QStringLiteral("size"),
                                      QStringLiteral("Font size in points. Default: 11."),
                                      QStringLiteral("PT"));
    const QCommandLineOption margins_opt(
        QStringLiteral("margins"),
        QStringLiteral("Margins from the paper's edges in twips (1440 = one inch). Default: "
                       "1440,1440,1440,1440."),
        QStringLiteral("L,T,R,B"));
    const QCommandLineOption landscape_opt(QStringLiteral("landscape"),
                                           QStringLiteral("Print across the paper."));
    const QCommandLineOption output_opt(
        QStringLiteral("output"),
        QStringLiteral("Write the job to the PDF file PATH instead of a queue, on the paper of "
                       "the chosen printer (the system's paper when there is none)."),
        QStringLiteral("PATH"));
    parser.addOptions({printer_opt, font_opt, size_opt, margins_opt, landscape_opt, output_opt});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The text file to print."));
    // process() itself handles --help, --version and unknown options, ending the program for them.
    parser.process(app);

    const QStringList files = parser.positionalArguments();
    if (files.size() != 1)
        return fail(UsageError, QStringLiteral("give exactly one FILE to print (see --help)."));
    const QString file = files.first();

    // The library's class is used directly here, not through the plugin loader, and its
    // constructor defaults apply.
    ZorlPrint print;
    if (parser.isSet(printer_opt)) {
        const QString wanted = parser.value(printer_opt);
        // The status is not used. The selection is read back instead, because a name that matches
        // nothing is ignored.
        print.SelPrinter(wanted);
        // The object ignores a name that matches nothing; a user asking for it needs to know.
        const auto selected = print.SelPrinter();
        if (!selected)
            return fail(PrintFailed, QStringLiteral("cannot print: ") + selected.status.message);
        // same_name is the comparison behind the --printer help's promise that letter case and
        // surrounding blanks do not matter.
        if (!zorl::same_name(selected.value, wanted))
            return fail(PrintFailed,
                        QStringLiteral("there is no printer named \"%1\".").arg(wanted.trimmed()));
    }
    if (parser.isSet(font_opt)) {
        const QString wanted = parser.value(font_opt);
        print.FontName(wanted);
        // An accepted name is stored exactly as given; anything else was refused.
        if (print.FontName().value != wanted)
            return fail(
                UsageError,
                QStringLiteral("the font \"%1\" is not available for printing.").arg(wanted));
    }
    if (parser.isSet(size_opt)) {
        bool ok = false;
        // Fractional sizes are accepted. The test !(points > 0) also rejects NaN, and the upper
        // bound keeps FontSize's int16 reading in range.
        const double points = parser.value(size_opt).toDouble(&ok);
        if (!ok || !(points > 0) || points > std::numeric_limits<std::int16_t>::max())
            return fail(UsageError, QStringLiteral("--size needs a positive number of points."));
        // The size is set through the shared font reference rather than FontSize(int16), so a size
        // like 10.5 keeps its fraction.
        print.Font().value->setPointSizeF(points);
    }
    if (parser.isSet(margins_opt)) {
        std::int32_t m[4];
        if (!parse_margins(parser.value(margins_opt), m))
            return fail(UsageError,
                        QStringLiteral("--margins needs four whole numbers of twips: L,T,R,B."));
        print.LeftMargin(m[0]);
        print.TopMargin(m[1]);
        print.RightMargin(m[2]);
        print.BottomMargin(m[3]);
    }
    if (parser.isSet(output_opt)) {
        // The paper of the printer the job would have gone to, so that pages break the same.
        const auto page = zorl::printing().current_page();
        // Without a printer, the system's paper is used upright with zero margins. Since the
        // layout's margins are the printable area, the whole sheet can be printed on.
        QPageLayout paper = page ? page.value.layout
                                 : QPageLayout(zorl::system_paper(), QPageLayout::Portrait,
                                               QMarginsF(), QPageLayout::Point);
        // The redirection is set before the orientation is turned. The interface says selection
        // and orientation keep working for redirected jobs.
        zorl::print_to_pdf_file(parser.value(output_opt), paper);
    }
    if (parser.isSet(landscape_opt)) {
        const ZorlStatus turned = print.Orientation(Orientation::Landscape);
        if (!turned) return fail(PrintFailed, QStringLiteral("cannot print: ") + turned.message);
    }

    const auto printed = print.PrintFile(file);
    if (!printed.ok())
        return fail(PrintFailed, QStringLiteral("cannot print: ") + printed.status.message);
    // A false value with an Ok status covers three cases, told apart here. The path is trimmed the
    // same way PrintFile trims it.
    if (!printed.value) {
        const QFileInfo info(file.trimmed());
        if (!info.exists()) return fail(PrintFailed, QStringLiteral("%1: no such file.").arg(file));
        if (!info.isFile()) return fail(PrintFailed, QStringLiteral("%1: not a file.").arg(file));
        return fail(PrintFailed,
                    QStringLiteral("%1: nothing to print, the file is blank.").arg(file));
    }
    return Printed;
}
