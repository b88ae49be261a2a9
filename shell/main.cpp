#include "shell/mdiform1.h"
#include "shell/shared.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Without a runtime folder Qt warns on stderr and makes one itself; make it quietly, as it would.
void ensure_runtime_folder() {
    const QByteArray set = qgetenv("XDG_RUNTIME_DIR");
    if (!set.isEmpty() && QFileInfo(QFile::decodeName(set)).isDir()) return;
    const QByteArray folder =
        QFile::encodeName(QDir::tempPath()) + "/runtime-" + QByteArray::number(::getuid());
    ::mkdir(folder.constData(), 0700);
    struct stat st {};
    if (::lstat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
        (st.st_mode & 0777) == 0700)
        qputenv("XDG_RUNTIME_DIR", folder);
}

} // namespace

int main(int argc, char** argv) {
    // Answered before Qt starts: no display, no data folder, no lock.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            const bool written =
                std::puts("Orlemund Tavrelon " TAVRELON_VERSION) >= 0 && std::fflush(stdout) == 0;
            return written ? 0 : 1;
        }
    }
    ensure_runtime_folder();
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
