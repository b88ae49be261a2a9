#include "shell/atomic_file.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tav {

QString system_error_text(const QString& action, const QString& path) {
    return QStringLiteral("%1 %2: %3")
        .arg(action, path, QString::fromLocal8Bit(std::strerror(errno)));
}

static void sync_folder_of(const QString& path) {
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

AtomicFile::AtomicFile(const QString& destination, mode_t mode) : destination_(destination) {
    QByteArray pattern = QFile::encodeName(destination) + ".tmp-XXXXXX";
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0)
        throw FileError(
            system_error_text(QStringLiteral("Cannot create"), destination).toStdString());
    temp_path_ = QFile::decodeName(pattern);
    ::fchmod(fd_, mode);
}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(QFile::encodeName(temp_path_).constData());
}

void AtomicFile::write(const void* data, size_t size) {
    auto p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd_, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError(
                system_error_text(QStringLiteral("Cannot write"), destination_).toStdString());
        }
        p += n;
        size -= size_t(n);
    }
}

void AtomicFile::commit() {
    if (::fsync(fd_) != 0)
        throw FileError(
            system_error_text(QStringLiteral("Cannot write"), destination_).toStdString());
    ::close(fd_);
    fd_ = -1;
    replace_file(temp_path_, destination_);
    committed_ = true;
}

void write_file_atomically(const QString& destination, const QByteArray& content, mode_t mode) {
    AtomicFile f(destination, mode);
    f.write(content.constData(), size_t(content.size()));
    f.commit();
}

void replace_file(const QString& source, const QString& destination) {
    if (::rename(QFile::encodeName(source).constData(),
                 QFile::encodeName(destination).constData()) != 0)
        throw FileError(
            system_error_text(QStringLiteral("Cannot replace"), destination).toStdString());
    sync_folder_of(destination);
}

} // namespace tav
