/*
 * Turns a document into a print job by drawing with a QPainter into a QPdfWriter backed by a
 * private temporary file, then handing the finished PDF to submit_pdf. start_document reads the
 * current page (printer, layout, orientation), creates the file and returns a job only once its
 * painter has begun, so callers always receive an active painter. The caller draws, calls new_page
 * between pages and end_document once. ProcessPrinting forwards the ZorlPrinting interface to the
 * process-wide functions, and printing() hands out one shared instance.
 */
#include "print_job.h"

#include "pdf_compact.h"
#include "printer_state.h"

#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

namespace zorl {
namespace {

// The XXXXXX part is replaced with a unique suffix, and opening creates the file. The file is
// removed when its object is destroyed. Returns null when the file cannot be opened.
std::unique_ptr<QTemporaryFile> temporary_pdf() {
    auto file = std::make_unique<QTemporaryFile>(
        QDir::temp().filePath(QStringLiteral("zorlprint-XXXXXX.pdf")));
    if (!file->open()) return nullptr;
    return file;
}

ZorlStatus job_failed(const QString& printer, const QString& why) {
    return ZorlStatus::failure(
        ZorlStatus::PrinterError,
        QStringLiteral("The print job for \"%1\" could not be made: %2").arg(printer, why));
}

class PdfJob final : public ZorlPrintJob {
public:
    // writer_ is built from file_.get(), which works only because file_ is declared before writer_
    // and so is initialised first.
    PdfJob(ZorlPage page, QString title, std::unique_ptr<QTemporaryFile> file)
        : page_(std::move(page)), title_(std::move(title)), file_(std::move(file)),
          writer_(file_.get()) {
        // One device unit is one twip, so that the painter draws in twips and fonts keep
        // their point sizes; the drawing origin is the printable area's top left corner.
        writer_.setResolution(1440);
        writer_.setPageLayout(page_.layout);
        writer_.setTitle(title_);
        writer_.setCreator(QStringLiteral("Zorl Print Library"));
    }

    ~PdfJob() override {
        if (painter_.isActive()) painter_.end();
    }

    // Must succeed before painter() is usable; start_document discards the job when it fails.
    bool begin() { return painter_.begin(&writer_); }

    const ZorlPage& page() const override { return page_; }
    QPainter& painter() override { return painter_; }

    ZorlStatus new_page() override {
        if (!painter_.isActive() || !writer_.newPage())
            return job_failed(page_.printer, QStringLiteral("a new page could not be started."));
        return {};
    }

    // Painting can end only once: a second call finds the painter inactive and fails with value 0.
    ZorlResult<int> end_document() override {
        if (!painter_.isActive())
            return {job_failed(page_.printer, QStringLiteral("the document was already ended.")),
                    0};
        // Short-circuits, so the file is flushed and checked only after the painter has ended
        // successfully.
        const bool written = painter_.end() && file_->flush() && file_->error() == QFile::NoError;
        if (!written)
            return {job_failed(page_.printer,
                               QStringLiteral("the temporary file could not be written: %1")
                                   .arg(file_->errorString())),
                    0};
        // The compact copy is what the queue gets; the original serves when it cannot be made.
        QString send = file_->fileName();
        // compact lives until this function returns, so its file exists while submit_pdf reads it
        // and is removed afterwards.
        auto compact = temporary_pdf();
        if (compact && compact_pdf_text(file_->fileName(), compact->fileName()))
            send = compact->fileName();
        // The value is the CUPS job id, or 0 when jobs are redirected to a PDF file.
        return submit_pdf(page_, send, title_);
    }

private:
    ZorlPage page_;
    QString title_;
    std::unique_ptr<QTemporaryFile> file_; // removed with the job
    QPdfWriter writer_;
    QPainter painter_;
};

class ProcessPrinting final : public ZorlPrinting {
public:
    ZorlResult<ZorlPage> current_page() const override { return zorl::current_page(); }
    ZorlResult<std::unique_ptr<ZorlPrintJob>> start_document(const QString& title) override {
        return zorl::start_document(title);
    }
    void print_to_pdf_file(const QString& path, const QPageLayout& paper) override {
        zorl::print_to_pdf_file(path, paper);
    }
    void print_to_printer() override { zorl::print_to_printer(); }
};

} // namespace

ZorlResult<std::unique_ptr<ZorlPrintJob>> start_document(const QString& title) {
    auto page = current_page();
    // A failed page lookup passes its status on with no job.
    if (!page) return {page.status, nullptr};
    return start_document(page.value, title);
}

ZorlResult<std::unique_ptr<ZorlPrintJob>> start_document(const ZorlPage& page,
                                                         const QString& title) {
    auto file = temporary_pdf();
    if (!file)
        return {job_failed(page.printer, QStringLiteral("no temporary file could be created in %1.")
                                             .arg(QDir::tempPath())),
                nullptr};
    auto job = std::make_unique<PdfJob>(page, title, std::move(file));
    if (!job->begin())
        return {job_failed(page.printer, QStringLiteral("the document could not be started.")),
                nullptr};
    return {{}, std::move(job)};
}

// The function-local static is built on the first call and returned on every later one.
ZorlPrinting& printing() {
    static ProcessPrinting instance;
    return instance;
}

} // namespace zorl
