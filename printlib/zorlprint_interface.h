#pragma once
// The print object's interface, shared by the print library and the program that loads it.
// Header only: the program sees nothing of the library but this and the factory it finds by
// class name. Members never throw across the library boundary; each returns a status instead.

#include <QFont>
#include <QObject>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QtPlugin>
#include <cstdint>
#include <memory>

// Paper orientation; the values are the printer's own orientation codes.
enum class Orientation : std::int16_t { Portrait = 1, Landscape = 2 };

// Outcome of one member call. A failed call leaves the object as it was before the call.
struct ZorlStatus {
    enum Code {
        Ok = 0,
        NoPrinter,    // no printer is installed or the print service is not reachable
        PrinterError, // the printer refused a setting or the job
        FileError,    // the file to print could not be read
        InvalidValue, // the value given can never work
        Failed        // anything else raised inside the library
    };
    Code code = Ok;
    QString message;

    bool ok() const { return code == Ok; }
    explicit operator bool() const { return ok(); }
    static ZorlStatus failure(Code code, const QString& message) { return {code, message}; }
};

// A value read from the object together with the status of reading it.
template <class T> struct ZorlResult {
    ZorlStatus status;
    T value{};

    bool ok() const { return status.ok(); }
    explicit operator bool() const { return ok(); }
};

// The font object is shared: changes made through a reference change the object's font.
using FontRef = std::shared_ptr<QFont>;

// The print object: holds printer, font, margins and orientation and prints text with them.
// Read members take no argument, write members take the new value.
class _ZorlPrint {
public:
    virtual ~_ZorlPrint() = default;

    /// Name of the printing driver
    virtual ZorlResult<QString> PrinterDriverName() const = 0;

    /// Shows or sets the printer that will be used to print
    virtual ZorlResult<QString> SelPrinter() const = 0;
    /// Shows or sets the printer that will be used to print
    virtual ZorlStatus SelPrinter(const QString& name) = 0;

    /// Name of the font that will be used to print
    virtual ZorlResult<QString> FontName() const = 0;
    /// Name of the font that will be used to print
    virtual ZorlStatus FontName(const QString& sFontName) = 0;

    /// Size of the font that will be used to print
    virtual ZorlResult<std::int16_t> FontSize() const = 0;
    /// Size of the font that will be used to print
    virtual ZorlStatus FontSize(std::int16_t iFontSize) = 0;

    /// Orientation of the paper
    virtual ZorlResult<::Orientation> Orientation() const = 0;
    /// Orientation of the paper
    virtual ZorlStatus Orientation(::Orientation value) = 0;

    /// Font that will be used to print
    virtual ZorlResult<FontRef> Font() const = 0;
    /// Font that will be used to print
    virtual ZorlStatus Font(FontRef StandardFont) = 0;

    /// Print the text provided
    virtual ZorlStatus PrintText(const QString& sText) = 0;

    /// Prints the file provided
    virtual ZorlResult<bool> PrintFile(const QString& sPath) = 0;

    /// Left margin in twips
    virtual ZorlResult<std::int32_t> LeftMargin() const = 0;
    /// Left margin in twips
    virtual ZorlStatus LeftMargin(std::int32_t value) = 0;

    /// Right margin in twips
    virtual ZorlResult<std::int32_t> RightMargin() const = 0;
    /// Right margin in twips
    virtual ZorlStatus RightMargin(std::int32_t value) = 0;

    /// Top margin in twips
    virtual ZorlResult<std::int32_t> TopMargin() const = 0;
    /// Top margin in twips
    virtual ZorlStatus TopMargin(std::int32_t value) = 0;

    /// Bottom Margin in twips
    virtual ZorlResult<std::int32_t> BottomMargin() const = 0;
    /// Bottom Margin in twips
    virtual ZorlStatus BottomMargin(std::int32_t value) = 0;
};

class QPainter;

// The current printer, prepared for a document: its default paper in the process's orientation,
// and the part of the paper it can print on (the layout's margins). Lengths are twips.
struct ZorlPage {
    QString printer;    // the queue's name, or the PDF file of a redirected job
    QPageLayout layout; // paper size, orientation and printable area of every page
    ::Orientation orientation = ::Orientation::Portrait;

    // The whole sheet and the printable area on it, measured from the sheet's top left corner.
    QSizeF paper_twips() const { return layout.fullRect(QPageLayout::Point).size() * 20.0; }
    QRectF printable_twips() const {
        const QRectF r = layout.paintRect(QPageLayout::Point);
        return QRectF(r.topLeft() * 20.0, r.size() * 20.0);
    }
};

// One document on the current printer. The painter draws in twips with its origin at the top
// left corner of the printable area, the way the platform's printer surface does. Nothing
// reaches the printer until end_document(); a job destroyed before that is discarded.
class ZorlPrintJob {
public:
    virtual ~ZorlPrintJob() = default;
    virtual const ZorlPage& page() const = 0;
    virtual QPainter& painter() = 0;
    // Ends the current page and starts the next one.
    virtual ZorlStatus new_page() = 0;
    // Ends the document and hands it to the printer. Ok only when the print service accepted
    // the job (the value is its job id, 0 for a redirected job); otherwise the service's own
    // reason. Call once.
    virtual ZorlResult<int> end_document() = 0;
};

// The process's printer: the one selected through any print object (SelPrinter, Orientation),
// else the system's default queue. One state for the whole program, shared by every thread.
class ZorlPrinting {
public:
    virtual ~ZorlPrinting() = default;
    // The current printer, prepared; NoPrinter when the system has none (or its print service
    // is not running), so that the caller can say so.
    virtual ZorlResult<ZorlPage> current_page() const = 0;
    // Starts a document titled `title` on the current printer.
    virtual ZorlResult<std::unique_ptr<ZorlPrintJob>> start_document(const QString& title) = 0;
    // For tests: every later job is written to the PDF file `path`, on `paper` (its margins
    // are the printable area), instead of going to a queue. Selection and orientation keep
    // working. print_to_printer() sends jobs to queues again.
    virtual void print_to_pdf_file(const QString& path, const QPageLayout& paper) = 0;
    virtual void print_to_printer() = 0;
};

// What the library offers to a program that loads it: objects created by class name, and the
// process's printer for what the program draws itself.
class ZorlPrintFactory {
public:
    virtual ~ZorlPrintFactory() = default;
    virtual QStringList class_names() const = 0;
    // A new object of the named class (the caller owns it), or null for an unknown name.
    // The library must stay loaded while the object lives.
    virtual _ZorlPrint* create(const QString& class_name) = 0;
    // The same printer state that the library's objects use; lives as long as the library.
    virtual ZorlPrinting& printing() = 0;
};

#define ZorlPrintFactory_iid "org.orlemund.tavrelon.ZorlPrintFactory/2"
Q_DECLARE_INTERFACE(ZorlPrintFactory, ZorlPrintFactory_iid)
