#pragma once
// The hidden host window: carries the components that have no window of their own (encryption,
// browser, print object) and the word-wrapping labels used to measure text height.

#include "shell/cryptolight.h"

#include <QLabel>
#include <QWidget>
#include <memory>

class _ZorlPrint;
class ZorlPrinting;

namespace tav {

struct Shared;

class tekstikoko : public QWidget {
    Q_OBJECT
public:
    explicit tekstikoko(Shared& shared);
    ~tekstikoko() override;

    CryptoLight CryptoLight1;
    // The print object, created by class name when this window loads; null when the print
    // library could not be loaded, and then print_unavailable_reason says why.
    _ZorlPrint* ZorlPrint1 = nullptr;
    QString print_unavailable_reason;
    // The process's printer from the same library, for reports the program draws itself:
    // current_page() says whether a printer exists, start_document() draws in twips and
    // end_document() says whether CUPS accepted the job. Null when ZorlPrint1 is.
    ZorlPrinting* ZorlPrinter = nullptr;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;

    // Opens a web page in the user's browser; failures are silent.
    void open_page(const QString& url);

private:
    Shared& shared_;
    struct PrintHolder;
    std::unique_ptr<PrintHolder> print_;
};

} // namespace tav
