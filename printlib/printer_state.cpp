#include "printer_state.h"

#include "system_paper.h"

#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <cmath>
#include <cstdlib>
#include <cups/cups.h>
#include <cups/ppd.h>
#include <memory>
#include <mutex>
#include <optional>
#include <unistd.h>

namespace zorl {
namespace {

struct PdfTarget {
    QString path;
    QPageLayout paper;
};

struct PrintingState {
    std::mutex lock;
    QString selected; // empty until a printer was selected by name
    // Unset until the program sets it: the current printer's own default holds until then.
    std::optional<QPageLayout::Orientation> orientation;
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

constexpr double points_per_hundredth_mm = 72.0 / 2540.0;

bool usable(const cups_size_t& size) {
    return size.width > 0 && size.length > 0;
}

// A paper named the IPP way ("na_letter_8.5x11in"), the PPD way ("Letter") or the old way
// ("letter"), with the margins the queue reports for it when it knows it.
bool media_by_name(cups_dest_t* dest, cups_dinfo_t* info, const char* media, cups_size_t& size) {
    if (!media || !*media) return false;
    size = cups_size_t{};
    if (info &&
        cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest, info, media, CUPS_MEDIA_FLAGS_DEFAULT,
                               &size) &&
        usable(size))
        return true;
    pwg_media_t* pwg = pwgMediaForPWG(media);
    if (!pwg) pwg = pwgMediaForPPD(media);
    if (!pwg) pwg = pwgMediaForLegacy(media);
    if (!pwg) return false;
    size = cups_size_t{};
    if (info && pwg->pwg &&
        cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest, info, pwg->pwg, CUPS_MEDIA_FLAGS_DEFAULT,
                               &size) &&
        usable(size))
        return true;
    size = cups_size_t{};
    if (pwg->pwg) qstrncpy(size.media, pwg->pwg, sizeof size.media);
    size.width = pwg->width;
    size.length = pwg->length;
    return usable(size);
}

int collection_integer(ipp_t* collection, const char* name) {
    ipp_attribute_t* a = ippFindAttribute(collection, name, IPP_TAG_INTEGER);
    return a ? ippGetInteger(a, 0) : 0;
}

// The queue's "media-col-default": the size of its default paper and its margins.
bool default_media_col(cups_dest_t* dest, cups_dinfo_t* info, cups_size_t& size) {
    ipp_attribute_t* col = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media-col");
    if (!col || ippGetValueTag(col) != IPP_TAG_BEGIN_COLLECTION) return false;
    ipp_t* media = ippGetCollection(col, 0);
    ipp_attribute_t* dims = ippFindAttribute(media, "media-size", IPP_TAG_BEGIN_COLLECTION);
    if (!dims) return false;
    ipp_t* d = ippGetCollection(dims, 0);
    size = cups_size_t{};
    size.width = collection_integer(d, "x-dimension");
    size.length = collection_integer(d, "y-dimension");
    size.left = collection_integer(media, "media-left-margin");
    size.right = collection_integer(media, "media-right-margin");
    size.top = collection_integer(media, "media-top-margin");
    size.bottom = collection_integer(media, "media-bottom-margin");
    return usable(size);
}

// The default page size of the queue's PPD, for a queue that reports no IPP default.
bool ppd_default_size(const QString& name, cups_size_t& size) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const QByteArray queue = name.toUtf8();
    const char* file = cupsGetPPD2(CUPS_HTTP_DEFAULT, queue.constData());
    if (!file) return false;
    const QByteArray path(file); // cupsGetPPD2's buffer is reused by the next call
    bool found = false;
    if (ppd_file_t* ppd = ppdOpenFile(path.constData())) {
        ppdMarkDefaults(ppd);
        if (const ppd_size_t* page = ppdPageSize(ppd, nullptr);
            page && page->width > 0 && page->length > 0) {
            const auto hundredths = [](float pt) { return int(std::lround(pt * 2540.0 / 72.0)); };
            size = cups_size_t{};
            qstrncpy(size.media, page->name, sizeof size.media);
            size.width = hundredths(page->width);
            size.length = hundredths(page->length);
            size.left = hundredths(page->left);
            size.bottom = hundredths(page->bottom);
            size.right = hundredths(page->width - page->right);
            size.top = hundredths(page->length - page->top);
            found = usable(size);
        }
        ppdClose(ppd);
    }
    ::unlink(path.constData());
    return found;
#pragma GCC diagnostic pop
}

// A queue and its scheduler's account of it. The account is a request to the scheduler, so it is
// asked for once, when first needed, for whatever the caller reads from it.
class Queue {
public:
    Queue(const Printers& printers, const QString& name)
        : name_(name), dest_(printers.find(name)) {}
    ~Queue() {
        if (info_) cupsFreeDestInfo(info_);
    }
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;

    const QString& name() const { return name_; }
    cups_dest_t* dest() const { return dest_; }
    cups_dinfo_t* info() const {
        if (!asked_ && dest_) info_ = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest_);
        asked_ = true;
        return info_;
    }

private:
    QString name_;
    cups_dest_t* dest_;
    mutable cups_dinfo_t* info_ = nullptr;
    mutable bool asked_ = false;
};

// The queue's own default paper and the part of it the printer reaches (CUPS measures in
// hundredths of millimetres): the queue's "media" setting, else its IPP "media-default", else
// the size in its "media-col-default", else its PPD's default page size. Never CUPS's own
// fallback paper, which is Letter whatever the queue has. A queue that says nothing prints on
// the system's paper.
QPageLayout default_paper(const Queue& queue) {
    cups_dest_t* dest = queue.dest();
    cups_size_t size{};
    bool known = false;
    if (dest) {
        cups_dinfo_t* info = queue.info();
        known = media_by_name(dest, info, cupsGetOption("media", dest->num_options, dest->options),
                              size);
        if (!known && info) {
            ipp_attribute_t* media = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media");
            if (media && ippGetCount(media) > 0)
                known = media_by_name(dest, info, ippGetString(media, 0, nullptr), size);
        }
        if (!known && info) known = default_media_col(dest, info, size);
        if (!known) known = ppd_default_size(queue.name(), size);
    }
    if (!known)
        return QPageLayout(system_paper(), QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
    const auto pt = [](int hundredths_mm) { return hundredths_mm * points_per_hundredth_mm; };
    const QPageSize paper(QSizeF(size.width / 100.0, size.length / 100.0), QPageSize::Millimeter,
                          QString(), QPageSize::FuzzyMatch);
    return QPageLayout(paper, QPageLayout::Portrait,
                       QMarginsF(pt(size.left), pt(size.top), pt(size.right), pt(size.bottom)),
                       QPageLayout::Point);
}

// The queue's own default orientation: the "orientation-requested" or "landscape" setting,
// else its IPP "orientation-requested-default"; portrait when it has none.
QPageLayout::Orientation default_orientation(const Queue& queue) {
    cups_dest_t* dest = queue.dest();
    if (!dest) return QPageLayout::Portrait;
    int code = 0;
    if (const char* o = cupsGetOption("orientation-requested", dest->num_options, dest->options))
        code = std::atoi(o);
    if (!code && cupsGetOption("landscape", dest->num_options, dest->options))
        code = IPP_ORIENT_LANDSCAPE;
    if (!code) {
        if (cups_dinfo_t* info = queue.info()) {
            ipp_attribute_t* a =
                cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "orientation-requested");
            if (a && ippGetValueTag(a) == IPP_TAG_ENUM) code = ippGetInteger(a, 0);
        }
    }
    return code == IPP_ORIENT_LANDSCAPE || code == IPP_ORIENT_REVERSE_LANDSCAPE
               ? QPageLayout::Landscape
               : QPageLayout::Portrait;
}

::Orientation code_of(QPageLayout::Orientation o) {
    return o == QPageLayout::Landscape ? ::Orientation::Landscape : ::Orientation::Portrait;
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
    std::optional<QPageLayout::Orientation> chosen;
    QString selected;
    bool pdf = false;
    {
        std::lock_guard guard(state().lock);
        chosen = state().orientation;
        selected = state().selected;
        pdf = state().pdf.has_value();
    }
    if (pdf) return {{}, code_of(chosen.value_or(QPageLayout::Portrait))};
    const Printers printers;
    auto name = current_in(printers, selected);
    if (!name) return {name.status, {}};
    if (chosen) return {{}, code_of(*chosen)};
    return {{}, code_of(default_orientation(Queue(printers, name.value)))};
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
    std::optional<QPageLayout::Orientation> chosen;
    std::optional<PdfTarget> pdf;
    {
        std::lock_guard guard(state().lock);
        selected = state().selected;
        chosen = state().orientation;
        pdf = state().pdf;
    }
    ZorlPage page;
    if (pdf) {
        const QPageLayout::Orientation orientation = chosen.value_or(QPageLayout::Portrait);
        page.orientation = code_of(orientation);
        page.printer = pdf->path;
        page.layout = oriented(pdf->paper, orientation);
        return {{}, page};
    }
    const Printers printers;
    auto name = current_in(printers, selected);
    if (!name) return {name.status, {}};
    const Queue queue(printers, name.value);
    const QPageLayout::Orientation orientation = chosen ? *chosen : default_orientation(queue);
    page.orientation = code_of(orientation);
    page.printer = name.value;
    page.layout = oriented(default_paper(queue), orientation);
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
