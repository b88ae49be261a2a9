#include "shell/odotus.h"
#include "shell/colours.h"
#include "shell/form_font.h"

#include "shell/program_image.h"
#include "shell/shared.h"
#include "shell/twips.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QThread>
#include <QWindow>

namespace tav {

odotus::odotus(Shared& shared, QWidget* parent) : QDialog(parent), shared_(shared) {
    setObjectName(QStringLiteral("odotus"));
    use_form_family(*this);
    // A blank: given an empty title, Qt puts the program's file name in the title bar instead.
    setWindowTitle(QStringLiteral(" "));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowIcon(QIcon(QStringLiteral(":/images/tavrelon.ico")));
    setFixedSize(px_size(4425, 2475));
    QPalette green = palette();
    green.setColor(QPalette::Window, colours::dark_green);
    green.setColor(QPalette::WindowText, Qt::white);
    setPalette(green);
    setAutoFillBackground(true);

    auto make_label = [this](const char* name, const QString& text, QRect geometry) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(Qt::AlignCenter);
        l->setGeometry(geometry);
        return l;
    };
    Label1 = make_label("Label1", QStringLiteral("This product is used by:"),
                        px_rect(120, 120, 4185, 300));
    label3 = make_label("label3", QString(), px_rect(120, 420, 4185, 330));
    Label2 = make_label("Label2", QStringLiteral("Encryption in progress, please wait!"),
                        px_rect(120, 810, 4185, 330));
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    label3->setFont(bold);

    Image1 = new ProgramImage(this);
    Image1->setScaledContents(true);
    Image1->setGeometry(px_rect((4425 - 1080) / 2, 1260, 1080, 1080));
}

void odotus::show_now() {
    label3->setText(shared_.user_name);
    show();
    // A new window is painted only once the window system has mapped it; give it a moment, so
    // the message is on the screen before the encryption blocks the program.
    QElapsedTimer waited;
    waited.start();
    while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(5);
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    repaint();
}

} // namespace tav
