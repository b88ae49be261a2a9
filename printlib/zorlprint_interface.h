#pragma once
// The print object's interface, shared by the print library and the program that loads it.
// Header only: the program sees nothing of the library but this and the factory it finds by
// class name. Members never throw across the library boundary; each returns a status instead.

#include <QFont>
#include <QObject>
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

// What the library offers to a program that loads it: objects created by class name.
class ZorlPrintFactory {
public:
    virtual ~ZorlPrintFactory() = default;
    virtual QStringList class_names() const = 0;
    // A new object of the named class (the caller owns it), or null for an unknown name.
    // The library must stay loaded while the object lives.
    virtual _ZorlPrint* create(const QString& class_name) = 0;
};

#define ZorlPrintFactory_iid "org.orlemund.tavrelon.ZorlPrintFactory/1"
Q_DECLARE_INTERFACE(ZorlPrintFactory, ZorlPrintFactory_iid)
