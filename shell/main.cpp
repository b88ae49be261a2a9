#include "shell/mdiform1.h"
#include "shell/shared.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The program ends itself (shutdown, Cancel, wrong password), never because a dialog closed.
    app.setQuitOnLastWindowClosed(false);
    app.setWindowIcon(QIcon(QStringLiteral(":/images/tavrelon.ico")));

    tav::Shared shared;
    tav::MDIForm1 main_window(shared);
    if (!main_window.Form_Load()) return 0;
    main_window.show();
    return app.exec();
}
