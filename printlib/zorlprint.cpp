/*
 * Implements the print object. It holds its own font and margins, while the printer, driver name
 * and orientation are read from and written to the process's printing state through zorl
 * functions. Most members run inside guarded, which turns any exception into a Failed status, so
 * nothing is thrown across the library boundary. PrintText and PrintFile both hand a text source
 * to print_text. print_text copies the font, builds a print form and prints within the four
 * margins, given in twips.
 */
#include "zorlprint.h"

#include "frm_print.h"
#include "print_fonts.h"
#include "printer_state.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <cmath>
#include <exception>
#include <limits>
#include <type_traits>

namespace {

ZorlStatus internal_error(const char* what) {
    return ZorlStatus::failure(
        ZorlStatus::Failed,
        QStringLiteral("The print library failed: %1").arg(QString::fromUtf8(what)));
}

// Builds the failure value for whatever type the guarded callable returns. A ZorlStatus member
// gets the status itself; any other member gets a ZorlResult holding the status and a
// value-initialised value (empty string, 0, false).
template <class R> R failed(const ZorlStatus& status) {
    if constexpr (std::is_same_v<R, ZorlStatus>)
        return status;
    else
        return R{status, {}};
}

// Nothing may be thrown across the library boundary: whatever escapes becomes a status.
template <class F> auto guarded(F&& f) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    try {
        return f();
    } catch (const std::exception& e) {
        return failed<R>(internal_error(e.what()));
    } catch (...) {
        return failed<R>(internal_error("unknown error"));
    }
}

ZorlStatus invalid(const QString& message) {
    return ZorlStatus::failure(ZorlStatus::InvalidValue, message);
}

} // namespace

// Each object starts with a font of its own, plain Times New Roman at 11 points. The margins take
// the member defaults of 1440 twips, which is one inch.
ZorlPrint::ZorlPrint() : font_(std::make_shared<QFont>()) {
    font_->setFamily(QStringLiteral("Times New Roman"));
    font_->setPointSize(11);
    font_->setBold(false);
    font_->setItalic(false);
    font_->setStrikeOut(false);
    font_->setUnderline(false);
}

ZorlResult<QString> ZorlPrint::PrinterDriverName() const {
    // The driver name, like the printer and orientation below, comes from the process's printing
    // state, so every print object reports the same value.
    return guarded([] { return zorl::current_driver_name(); });
}

ZorlResult<QString> ZorlPrint::SelPrinter() const {
    return guarded([] { return zorl::current_printer(); });
}

// Gives Ok whenever select_printer returns without throwing. A caller that must know whether the
// name took effect reads SelPrinter back, as zorlprint_main does.
ZorlStatus ZorlPrint::SelPrinter(const QString& name) {
    return guarded([&] {
        zorl::select_printer(name);
        return ZorlStatus{};
    });
}

ZorlResult<QString> ZorlPrint::FontName() const {
    return guarded([&] { return ZorlResult<QString>{{}, font_->family()}; });
}

ZorlStatus ZorlPrint::FontName(const QString& sFontName) {
    return guarded([&] {
        // Kept exactly as passed; a name the system cannot print with is ignored.
        if (zorl::is_printable_font(sFontName)) font_->setFamily(sFontName);
        return ZorlStatus{};
    });
}

// Rounds the fractional point size to whole points, then clamps it into the int16 range before the
// cast. For example, 11.25 reads back as 11, and a size beyond 32767 reads as 32767 rather than
// overflowing the cast.
ZorlResult<std::int16_t> ZorlPrint::FontSize() const {
    return guarded([&] {
        const double points = std::round(font_->pointSizeF());
        const double clamped = std::clamp<double>(points, std::numeric_limits<std::int16_t>::min(),
                                                  std::numeric_limits<std::int16_t>::max());
        return ZorlResult<std::int16_t>{{}, static_cast<std::int16_t>(clamped)};
    });
}

// Zero and negative sizes are refused with InvalidValue and leave the font untouched. For example,
// -3 gives "A font size of -3 points cannot be printed."
ZorlStatus ZorlPrint::FontSize(std::int16_t iFontSize) {
    return guarded([&] {
        // The font object would silently keep its old size; say so instead.
        if (iFontSize <= 0)
            return invalid(
                QStringLiteral("A font size of %1 points cannot be printed.").arg(iFontSize));
        font_->setPointSize(iFontSize);
        return ZorlStatus{};
    });
}

ZorlResult<::Orientation> ZorlPrint::Orientation() const {
    return guarded([] { return zorl::current_orientation(); });
}

// The new orientation belongs to the process, so it stays in force for every later print in the
// process, not only for this object.
ZorlStatus ZorlPrint::Orientation(::Orientation value) {
    return guarded([&] { return zorl::set_current_orientation(value); });
}

// Hands out the shared pointer itself, so a caller's change, such as zorlprint_main's
// setPointSizeF, alters the font this object prints with.
ZorlResult<FontRef> ZorlPrint::Font() const {
    return {{}, font_};
}

ZorlStatus ZorlPrint::Font(FontRef StandardFont) {
    // Without a font object every later member would have nothing to work on.
    if (!StandardFont) return invalid(QStringLiteral("A font object is required."));
    // Replaces the pointer. References obtained earlier from Font() keep the old font object,
    // which this object no longer uses.
    font_ = std::move(StandardFont);
    return {};
}

ZorlStatus ZorlPrint::PrintText(const QString& sText) {
    return guarded([&] {
        // Text that is empty or only blanks gives Ok without starting a job.
        if (sText.trimmed().isEmpty()) return ZorlStatus{};
        return print_text(std::make_unique<zorl::StringSource>(sText),
                          QStringLiteral("Zorl Print"));
    });
}

// The value is true only when a job was printed. An empty path, a path that is not a regular file,
// or a blank file gives false with an Ok status. An unreadable file gives a FileError status.
ZorlResult<bool> ZorlPrint::PrintFile(const QString& sPath) {
    return guarded([&] {
        const QString path = sPath.trimmed();
        if (path.isEmpty()) return ZorlResult<bool>{{}, false};
        const QFileInfo info(path);
        // isFile is false both for a missing path and for a folder. zorlprint_main tells these
        // apart afterwards.
        if (!info.isFile()) return ZorlResult<bool>{{}, false};
        // Read through once to learn its encoding and whether it holds anything, then again
        // page by page while printing: the file is never held whole.
        const zorl::FileText examined = zorl::examine_text_file(path);
        auto source = std::make_unique<zorl::FileSource>(path, examined.utf8);
        QString error = examined.error;
        // Opening is tried only when the examination found no error, so the examination's reason
        // is the one reported.
        if (error.isEmpty() && !source->open()) error = QStringLiteral("it cannot be opened");
        if (!error.isEmpty())
            return ZorlResult<bool>{
                ZorlStatus::failure(
                    ZorlStatus::FileError,
                    QStringLiteral("The file \"%1\" could not be read: %2").arg(path, error)),
                false};
        // Blankness is checked after the read error, so an unreadable file reports FileError
        // rather than a plain false.
        if (examined.blank) return ZorlResult<bool>{{}, false};
        const ZorlStatus printed = print_text(std::move(source), info.fileName());
        // The value mirrors the status, so a failed job gives false together with the printer's
        // reason.
        return ZorlResult<bool>{printed, printed.ok()};
    });
}

ZorlStatus ZorlPrint::print_text(std::unique_ptr<zorl::TextSource> text, const QString& job_title) {
    // Fails before any form is built when the application object is not a QGuiApplication, or when
    // there is no application object, since qobject_cast of null gives null.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return ZorlStatus::failure(ZorlStatus::Failed,
                                   QStringLiteral("Printing needs a running Qt GUI application."));
    zorl::frmPrint form(job_title);
    form.rtfPrint.clear();
    // The name is kept as the caller wrote it; the face is looked up without the blanks. Ligatures
    // stay off so that the printed text reads back character for character.
    QFont font = *font_;
    font.setFamily(font.family().trimmed());
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    form.rtfPrint.set_font(font);
    form.rtfPrint.set_source(std::move(text));
    // The margins are passed in twips in left, top, right, bottom order, exactly as stored.
    return form.PrintRTF(form.rtfPrint, left_margin_, top_margin_, right_margin_, bottom_margin_);
}

// Each margin is stored as given, with no range check, so any int32, negative ones included,
// reaches print_text.
ZorlResult<std::int32_t> ZorlPrint::LeftMargin() const {
    return {{}, left_margin_};
}
ZorlStatus ZorlPrint::LeftMargin(std::int32_t value) {
    left_margin_ = value;
    return {};
}
ZorlResult<std::int32_t> ZorlPrint::RightMargin() const {
    return {{}, right_margin_};
}
ZorlStatus ZorlPrint::RightMargin(std::int32_t value) {
    right_margin_ = value;
    return {};
}
ZorlResult<std::int32_t> ZorlPrint::TopMargin() const {
    return {{}, top_margin_};
}
ZorlStatus ZorlPrint::TopMargin(std::int32_t value) {
    top_margin_ = value;
    return {};
}
ZorlResult<std::int32_t> ZorlPrint::BottomMargin() const {
    return {{}, bottom_margin_};
}
ZorlStatus ZorlPrint::BottomMargin(std::int32_t value) {
    bottom_margin_ = value;
    return {};
}
