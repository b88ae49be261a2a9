/*
 * Hidden host widget that owns the encryption object, three word-wrapping labels and the print
 * object, which is created once by class name in the constructor. The print handle lives in
 * PrintHolder, so ZorlPrint1 points into storage that this widget owns for its whole life.
 */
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
    // Through the seams, which a test may have replaced after this window was made.
    CryptoLight1.set_key_derivation([this](unsigned char* out, unsigned long long out_len,
                                           const char* password, unsigned long long password_len,
                                           const unsigned char* salt, unsigned long long opslimit,
                                           size_t memlimit) {
        return shared_.seams->derive_key(out, out_len, password, password_len, salt, opslimit,
                                         memlimit);
    });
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
    // Borrowed from the handle that print_ owns, so it stays valid until this widget is destroyed.
    ZorlPrint1 = print_->handle.object.get();
    ZorlPrinter = print_->handle.printing;
    print_unavailable_reason = print_->handle.error;
}

// Defined here, where PrintHolder is a complete type, because unique_ptr needs the complete type
// to destroy it.
tekstikoko::~tekstikoko() = default;

void tekstikoko::open_page(const QString& url) {
    // The result of openUrl is ignored.
    QDesktopServices::openUrl(QUrl(url));
}

} // namespace tav
