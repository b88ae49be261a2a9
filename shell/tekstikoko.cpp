#include "shell/tekstikoko.h"

#include "printlib/zorlprint_loader.h"
#include "shell/shared.h"

#include <QDesktopServices>
#include <QUrl>

namespace tav {

struct tekstikoko::PrintHolder {
    ZorlPrintHandle handle;
};

tekstikoko::tekstikoko(Shared& shared)
    : CryptoLight1(KdfCost::minimal()), shared_(shared), print_(std::make_unique<PrintHolder>()) {
    setObjectName(QStringLiteral("tekstikoko"));
    setWindowTitle(QStringLiteral("Velkari tekstikoko"));
    auto make_label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setWordWrap(true);
        return l;
    };
    Label1 = make_label("Label1");
    Label2 = make_label("Label2");
    Label3 = make_label("Label3");

    // The one print object of the run, created by its class name with its placed settings.
    print_->handle = create_print_object(QStringLiteral("ZorlPrintCtrl.ZorlPrint"));
    ZorlPrint1 = print_->handle.object.get();
    ZorlPrinter = print_->handle.printing;
    print_unavailable_reason = print_->handle.error;
}

tekstikoko::~tekstikoko() = default;

void tekstikoko::open_page(const QString& url) {
    QDesktopServices::openUrl(QUrl(url));
}

} // namespace tav
