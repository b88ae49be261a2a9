#include "printlib/runtime_folder.h"
#include "shell/mdiform1.h"
#include "shell/shared.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    // Answered before Qt starts: no display, no data folder, no lock.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            const bool written =
                std::puts("Orlemund Tavrelon " TAVRELON_VERSION) >= 0 && std::fflush(stdout) == 0;
            return written ? 0 : 1;
        }
    }
    tav::ensure_runtime_folder();
    QApplication app(argc, argv);
    // Lets the desktop match the windows to the installed launcher entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("orlemund-tavrelon"));
    // The program ends itself (shutdown, Cancel, wrong password), never because a dialog closed.
    app.setQuitOnLastWindowClosed(false);
    app.setWindowIcon(QIcon(QStringLiteral(":/images/tavrelon.ico")));

    tav::Shared shared;
    tav::MDIForm1 main_window(shared);
    if (!main_window.Form_Load()) return 0;
    main_window.show();
    return app.exec();
}
