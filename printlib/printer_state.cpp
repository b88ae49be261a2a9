#include "printer_state.h"

#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <cups/cups.h>
#include <memory>
#include <mutex>
#include <optional>

namespace zorl {
namespace {

struct PdfTarget {
    QString path;
    QPageLayout paper;
};

struct PrintingState {
    std::mutex lock;
    QString selected; // empty until a printer was selected by name
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    std::optional<PdfTarget> pdf;
};

// One state for the process: the printer chosen through one object is the printer of
// everything else that prints.
PrintingState& state() {
    static PrintingState s;
    return s;
}

// The system's queues, fetched once per operation.
class Printers {
public:
    Printers() { count_ = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests_); }
    ~Printers() { cupsFreeDests(count_, dests_); }
    Printers(const Printers&) = delete;
    Printers& operator=(const Printers&) = delete;

    QStringList names() const {
        QStringList result;
        for (int i = 0; i < count_; ++i)
            if (!dests_[i].instance) result << QString::fromUtf8(dests_[i].name);
        return result;
    }
    cups_dest_t* find(const QString& name) const {
        const QByteArray n = name.toUtf8();
        return cupsGetDest(n.constData(), nullptr, count_, dests_);
    }
    QString default_name() const {
        for (int i = 0; i < count_; ++i)
            if (dests_[i].is_default) return QString::fromUtf8(dests_[i].name);
        return {};
    }

private:
    int count_ = 0;
    cups_dest_t* dests_ = nullptr;
};

ZorlStatus no_printer() {
    return ZorlStatus::failure(
        ZorlStatus::NoPrinter,
        QStringLiteral("No printer is available: no print queue is installed, or the CUPS print "
                       "service is not running."));
}

ZorlResult<QString> current_in(const Printers& printers, const QString& selected) {
    const QStringList names = printers.names();
    if (!selected.isEmpty()) {
        if (names.contains(selected)) return {{}, selected};
        // Printing elsewhere than where the user chose would be worse than not printing.
        return {ZorlStatus::failure(
                    ZorlStatus::NoPrinter,
                    QStringLiteral("The printer \"%1\" is no longer available.").arg(selected)),
                {}};
    }
    const QString fallback = printers.default_name();
    if (!fallback.isEmpty() && names.contains(fallback)) return {{}, fallback};
    if (!names.isEmpty()) return {{}, names.first()};
    return {no_printer(), {}};
}

QString selected_name() {
    std::lock_guard guard(state().lock);
    return state().selected;
}

bool redirected() {
    std::lock_guard guard(state().lock);
    return state().pdf.has_value();
}

// Whether some printer exists to apply settings to.
ZorlStatus printer_present() {
    if (redirected()) return {};
    return current_printer().status;
}

// Portrait margins seen on the paper turned a quarter: the top edge becomes the left one.
QMarginsF turned(const QMarginsF& m) {
    return QMarginsF(m.top(), m.right(), m.bottom(), m.left());
}

QPageLayout oriented(QPageLayout paper, QPageLayout::Orientation orientation) {
    if (paper.orientation() == orientation) return paper;
    const QMarginsF m = paper.margins();
    paper.setOrientation(orientation);
    paper.setMinimumMargins(QMarginsF());
    paper.setMargins(orientation == QPageLayout::Landscape
                         ? turned(m)
                         : QMarginsF(m.bottom(), m.left(), m.top(), m.right()));
    return paper;
}

// The queue's default paper and the part of it the printer reaches, as CUPS reports them
// (hundredths of millimetres): the queue's "media" setting, whether it names the paper the IPP
// way ("na_letter_8.5x11in") or the PPD way ("Letter"); else the service's default media; else
// A4 with the whole sheet printable.
QPageLayout default_paper(const Printers& printers, const QString& name) {
    cups_dest_t* dest = printers.find(name);
    cups_size_t size{};
    bool known = false;
    if (dest) {
        cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
        const char* media = cupsGetOption("media", dest->num_options, dest->options);
        if (info && media) {
            known = cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest, info, media,
                                           CUPS_MEDIA_FLAGS_DEFAULT, &size) != 0;
            pwg_media_t* pwg = nullptr;
            if (!known) pwg = pwgMediaForPPD(media);
            if (!pwg && !known) pwg = pwgMediaForLegacy(media);
            if (!known && pwg) {
                known = cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest, info, pwg->pwg,
                                               CUPS_MEDIA_FLAGS_DEFAULT, &size) != 0;
                if (!known) {
                    size = cups_size_t{};
                    qstrncpy(size.media, pwg->pwg, sizeof size.media);
                    size.width = pwg->width;
                    size.length = pwg->length;
                    known = true;
                }
            }
        }
        if (info && !known)
            known = cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT,
                                            &size) != 0;
        if (info) cupsFreeDestInfo(info);
        known = known && size.width > 0 && size.length > 0;
    }
    if (!known)
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(),
                           QPageLayout::Point);
    const auto pt = [](int hundredths_mm) { return hundredths_mm / 100.0 * 72.0 / 25.4; };
    const QPageSize paper(QSizeF(size.width / 100.0, size.length / 100.0), QPageSize::Millimeter,
                          QString(), QPageSize::FuzzyMatch);
    return QPageLayout(paper, QPageLayout::Portrait,
                       QMarginsF(pt(size.left), pt(size.top), pt(size.right), pt(size.bottom)),
                       QPageLayout::Point);
}

} // namespace

QString name_key(const QString& name) {
    return name.toLower().trimmed();
}

bool same_name(const QString& a, const QString& b) {
    return name_key(a) == name_key(b);
}

qsizetype find_printer(const QStringList& names, const QString& wanted) {
    for (qsizetype i = 0; i < names.size(); ++i)
        if (same_name(names[i], wanted)) return i;
    return -1;
}

ZorlResult<QString> current_printer() {
    const Printers printers;
    return current_in(printers, selected_name());
}

ZorlResult<QString> current_driver_name() {
    const Printers printers;
    auto name = current_in(printers, selected_name());
    if (!name) return name;
    const cups_dest_t* dest = printers.find(name.value);
    const char* model =
        dest ? cupsGetOption("printer-make-and-model", dest->num_options, dest->options) : nullptr;
    return {{}, model ? QString::fromUtf8(model) : QString()};
}

void select_printer(const QString& wanted) {
    const QStringList names = Printers().names();
    const qsizetype i = find_printer(names, wanted);
    if (i < 0) return;
    std::lock_guard guard(state().lock);
    state().selected = names[i];
}

ZorlResult<::Orientation> current_orientation() {
    if (auto present = printer_present(); !present) return {present, {}};
    std::lock_guard guard(state().lock);
    return {{},
            state().orientation == QPageLayout::Landscape ? ::Orientation::Landscape
                                                          : ::Orientation::Portrait};
}

ZorlStatus set_current_orientation(::Orientation value) {
    if (auto present = printer_present(); !present) return present;
    std::lock_guard guard(state().lock);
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

ZorlResult<ZorlPage> current_page() {
    QString selected;
    QPageLayout::Orientation orientation;
    std::optional<PdfTarget> pdf;
    {
        std::lock_guard guard(state().lock);
        selected = state().selected;
        orientation = state().orientation;
        pdf = state().pdf;
    }
    ZorlPage page;
    page.orientation =
        orientation == QPageLayout::Landscape ? ::Orientation::Landscape : ::Orientation::Portrait;
    if (pdf) {
        page.printer = pdf->path;
        page.layout = oriented(pdf->paper, orientation);
        return {{}, page};
    }
    const Printers printers;
    auto name = current_in(printers, selected);
    if (!name) return {name.status, {}};
    page.printer = name.value;
    page.layout = oriented(default_paper(printers, name.value), orientation);
    return {{}, page};
}

ZorlResult<int> submit_pdf(const ZorlPage& page, const QString& pdf_path, const QString& title) {
    std::optional<PdfTarget> pdf;
    {
        std::lock_guard guard(state().lock);
        pdf = state().pdf;
    }
    if (pdf) {
        QFile::remove(pdf->path);
        if (!QFile::copy(pdf_path, pdf->path))
            return {ZorlStatus::failure(ZorlStatus::PrinterError,
                                        QStringLiteral("The print job could not be written to "
                                                       "\"%1\".")
                                            .arg(pdf->path)),
                    0};
        // The temporary file was private; the written document is an ordinary file.
        QFile::setPermissions(pdf->path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                             QFile::ReadOther);
        return {{}, 0};
    }
    const QByteArray queue = page.printer.toUtf8();
    const QByteArray file = QFile::encodeName(pdf_path);
    const QByteArray name = title.toUtf8();
    // The document carries its paper and orientation; CUPS recognises it as PDF.
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.constData(), file.constData(),
                                   name.constData(), 0, nullptr);
    if (job <= 0) {
        QString reason = QString::fromUtf8(cupsLastErrorString());
        // CUPS says "No such file or directory" both for a queue removed meanwhile and for a
        // scheduler that stopped; ask again to tell the user which.
        const Printers now;
        if (now.names().isEmpty() && cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
            reason = QStringLiteral("the CUPS print service is not running (%1)").arg(reason);
        else if (!now.find(page.printer))
            reason = QStringLiteral("the printer no longer exists (%1)").arg(reason);
        return {ZorlStatus::failure(ZorlStatus::PrinterError,
                                    QStringLiteral("The printer \"%1\" did not accept the job: %2")
                                        .arg(page.printer, reason)),
                0};
    }
    return {{}, job};
}

void print_to_pdf_file(const QString& path, const QPageLayout& paper) {
    std::lock_guard guard(state().lock);
    state().pdf = PdfTarget{path, paper};
}

void print_to_printer() {
    std::lock_guard guard(state().lock);
    state().pdf.reset();
}

} // namespace zorl
