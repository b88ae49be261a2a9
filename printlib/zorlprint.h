#pragma once
// The print library's one public class. Its printer settings (the selected printer and the
// orientation) belong to the process's printing state, not to the object, and stay in force for
// everything else that prints in the process, the program's own drawing included.

#include "zorlprint_export.h"
#include "zorlprint_interface.h"

namespace zorl {
class TextSource;
}

// Description text of the library.
inline constexpr const char* zorlprint_library_description = "Zorl Print Library";
// The class name by which programs create the object.
inline constexpr const char* zorlprint_class_name = "ZorlPrintCtrl.ZorlPrint";

class ZORLPRINT_EXPORT ZorlPrint : public _ZorlPrint {
public:
    ZorlPrint();

    ZorlResult<QString> PrinterDriverName() const override;
    ZorlResult<QString> SelPrinter() const override;
    ZorlStatus SelPrinter(const QString& name) override;
    ZorlResult<QString> FontName() const override;
    ZorlStatus FontName(const QString& sFontName) override;
    ZorlResult<std::int16_t> FontSize() const override;
    ZorlStatus FontSize(std::int16_t iFontSize) override;
    ZorlResult<::Orientation> Orientation() const override;
    ZorlStatus Orientation(::Orientation value) override;
    ZorlResult<FontRef> Font() const override;
    ZorlStatus Font(FontRef StandardFont) override;
    ZorlStatus PrintText(const QString& sText) override;
    ZorlResult<bool> PrintFile(const QString& sPath) override;
    ZorlResult<std::int32_t> LeftMargin() const override;
    ZorlStatus LeftMargin(std::int32_t value) override;
    ZorlResult<std::int32_t> RightMargin() const override;
    ZorlStatus RightMargin(std::int32_t value) override;
    ZorlResult<std::int32_t> TopMargin() const override;
    ZorlStatus TopMargin(std::int32_t value) override;
    ZorlResult<std::int32_t> BottomMargin() const override;
    ZorlStatus BottomMargin(std::int32_t value) override;

private:
    ZorlStatus print_text(std::unique_ptr<zorl::TextSource> text, const QString& job_title);

    FontRef font_;
    std::int32_t left_margin_ = 1440;
    std::int32_t right_margin_ = 1440;
    std::int32_t top_margin_ = 1440;
    std::int32_t bottom_margin_ = 1440;
};
