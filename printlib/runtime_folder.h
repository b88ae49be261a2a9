#pragma once
// Without XDG_RUNTIME_DIR Qt warns on stderr at start and makes /tmp/runtime-<user> itself. Both
// programs (the workbook and zorlprint) make that folder quietly before Qt starts, as Qt would.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace tav {

inline void ensure_runtime_folder() {
    const QByteArray set = qgetenv("XDG_RUNTIME_DIR");
    if (!set.isEmpty() && QFileInfo(QFile::decodeName(set)).isDir()) return;
    const QByteArray folder =
        QFile::encodeName(QDir::tempPath()) + "/runtime-" + QByteArray::number(::getuid());
    ::mkdir(folder.constData(), 0700);
    struct stat st {};
    // Only a folder of our own that nobody else can enter, as Qt demands of it.
    if (::lstat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
        (st.st_mode & 0777) == 0700)
        qputenv("XDG_RUNTIME_DIR", folder);
}

} // namespace tav
