#include "printer_state.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <optional>

namespace zorl {
namespace {

struct PdfTarget {
    QString path;
    QPageLayout paper;
};

struct PrintingState {
    QString selected; // empty until a printer was selected by name
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    std::optional<PdfTarget> pdf;
};

// One state per thread: an object is used from the thread that created it.
PrintingState& state() {
    thread_local PrintingState s;
    return s;
}

QString key(const QString& name) {
    return name.toLower().trimmed();
}

ZorlStatus no_printer() {
    return ZorlStatus::failure(
        ZorlStatus::NoPrinter,
        QStringLiteral("No printer is available: no print queue is installed, or the CUPS print "
                       "service is not running."));
}

// Whether some printer exists to apply settings to.
ZorlStatus printer_present() {
    if (state().pdf) return {};
    return current_printer().status;
}

} // namespace

qsizetype find_printer(const QStringList& names, const QString& wanted) {
    const QString k = key(wanted);
    for (qsizetype i = 0; i < names.size(); ++i)
        if (key(names[i]) == k) return i;
    return -1;
}

ZorlResult<QString> current_printer() {
    const QStringList names = QPrinterInfo::availablePrinterNames();
    const QString& selected = state().selected;
    if (!selected.isEmpty()) {
        if (names.contains(selected)) return {{}, selected};
        // Printing elsewhere than where the user chose would be worse than not printing.
        return {ZorlStatus::failure(
                    ZorlStatus::NoPrinter,
                    QStringLiteral("The printer \"%1\" is no longer available.").arg(selected)),
                {}};
    }
    const QString fallback = QPrinterInfo::defaultPrinterName();
    if (!fallback.isEmpty() && names.contains(fallback)) return {{}, fallback};
    if (!names.isEmpty()) return {{}, names.first()};
    return {no_printer(), {}};
}

ZorlResult<QString> current_driver_name() {
    auto name = current_printer();
    if (!name) return name;
    return {{}, QPrinterInfo::printerInfo(name.value).makeAndModel()};
}

void select_printer(const QString& wanted) {
    const QStringList names = QPrinterInfo::availablePrinterNames();
    const qsizetype i = find_printer(names, wanted);
    if (i >= 0) state().selected = names[i];
}

ZorlResult<::Orientation> current_orientation() {
    if (auto present = printer_present(); !present) return {present, {}};
    return {{},
            state().orientation == QPageLayout::Landscape ? ::Orientation::Landscape
                                                          : ::Orientation::Portrait};
}

ZorlStatus set_current_orientation(::Orientation value) {
    if (auto present = printer_present(); !present) return present;
    switch (value) {
    case ::Orientation::Portrait:
        state().orientation = QPageLayout::Portrait;
        return {};
    case ::Orientation::Landscape:
        state().orientation = QPageLayout::Landscape;
        return {};
    }
    return ZorlStatus::failure(ZorlStatus::InvalidValue,
                               QStringLiteral("The printer does not accept orientation %1 "
                                              "(1 = portrait, 2 = landscape).")
                                   .arg(static_cast<int>(value)));
}

ZorlStatus prepare_job_printer(QPrinter& printer, const QString& title) {
    const PrintingState& s = state();
    if (s.pdf) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(s.pdf->path);
        printer.setPageLayout(s.pdf->paper);
        printer.setPageOrientation(s.orientation);
    } else {
        auto name = current_printer();
        if (!name) return name.status;
        printer.setPrinterName(name.value);
        if (printer.printerName() != name.value || !printer.isValid())
            return ZorlStatus::failure(
                ZorlStatus::PrinterError,
                QStringLiteral("The printer \"%1\" cannot be used.").arg(name.value));
        printer.setPageOrientation(s.orientation);
        // The printable area is what the device can reach, so that margins measured from the
        // paper's edges land where they are meant to.
        const QPageLayout layout = printer.pageLayout();
        printer.setPageMargins(layout.minimumMargins(), layout.units());
    }
    printer.setFullPage(false);
    printer.setDocName(title);
    printer.setCreator(QStringLiteral("Zorl Print Library"));
    return {};
}

void print_to_pdf_file(const QString& path, const QPageLayout& paper) {
    state().pdf = PdfTarget{path, paper};
}

void print_to_printer() {
    state().pdf.reset();
}

} // namespace zorl
