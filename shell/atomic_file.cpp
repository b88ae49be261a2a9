/*
 * Writes files so that the destination holds either the old content or the new, never a mix.
 * AtomicFile first tries an unnamed O_TMPFILE file in the destination's folder and falls back to a
 * named mkostemp file there. write sends every byte, and commit fsyncs, gives an unnamed file a
 * temporary name, closes it, renames it over the destination and syncs the folder. The destructor
 * unlinks a named file that was never committed. The free functions wrap this for whole buffers
 * and copies and delete temporaries left by a killed process, and they report failure by throwing
 * FileError with the errno text.
 */
#include "shell/atomic_file.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tav {

// Reads errno when called, so it must follow the failing system call directly.
QString system_error_text(const QString& action, const QString& path) {
    return QStringLiteral("%1 %2: %3")
        .arg(action, path, QString::fromLocal8Bit(std::strerror(errno)));
}

namespace {

[[noreturn]] void fail(const char* action, const QString& path) {
    throw FileError(system_error_text(QString::fromLatin1(action), path).toStdString());
}

QByteArray temporary_pattern(const QString& destination) {
    // mkostemp rewrites the trailing six X's in place, so the pattern's buffer becomes the file's
    // actual name.
    return QFile::encodeName(destination) + temporary_suffix + "XXXXXX";
}

// "<destination>.tmp-" and six random letters or digits, the shape of mkstemp's names.
QByteArray temporary_name(const QString& destination) {
    // sizeof letters - 1 leaves out the terminating NUL, so each pick is one of 62 characters.
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = QFile::encodeName(destination) + temporary_suffix;
    for (int i = 0; i < 6; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return name;
}

} // namespace

AtomicFile::AtomicFile(const QString& destination, mode_t mode) : destination_(destination) {
    const QByteArray folder = QFile::encodeName(QFileInfo(destination).absolutePath());
    fd_ = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    // Only these errors are taken to mean unnamed files are unavailable; any other failure, such
    // as a missing folder, is reported as it is.
    if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        QByteArray pattern = temporary_pattern(destination);
        fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd_ >= 0) temp_path_ = QFile::decodeName(pattern);
    }
    if (fd_ < 0) fail("Cannot create", destination);
    // The umask may have narrowed the mode of an unnamed file; a named one starts at 0600.
    if (::fchmod(fd_, mode) != 0) {
        // errno is saved because close and unlink may change it before fail reads it.
        const int error = errno;
        ::close(fd_);
        if (!temp_path_.isEmpty()) ::unlink(QFile::encodeName(temp_path_).constData());
        errno = error;
        fail("Cannot set the permissions of", destination);
    }
}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // An unnamed file disappears when closed; only the named fallback, or a name linked in by a
    // commit that then failed, needs unlinking.
    if (!committed_ && !temp_path_.isEmpty()) ::unlink(QFile::encodeName(temp_path_).constData());
}

void AtomicFile::write(const void* data, size_t size) {
    auto p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, p, size);
        if (n < 0) {
            // An interrupted write is retried, and a partial write advances the pointer: with 10
            // bytes asked and 4 written, the next call writes the remaining 6.
            if (errno == EINTR) continue;
            fail("Cannot write", destination_);
        }
        p += n;
        size -= size_t(n);
    }
}

void AtomicFile::commit() {
    // fsync comes before any naming or renaming, so the data is on disk before a name can point at
    // it.
    if (::fsync(fd_) != 0) fail("Cannot write", destination_);
    if (temp_path_.isEmpty()) {
        // Give the unnamed file a name of its own, then rename it over the destination: linkat
        // cannot replace a file, and the rename is what makes the switch atomic.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
        // Up to 100 random names are tried; EEXIST means a collision and another name is drawn,
        // while any other error fails at once.
        for (int attempt = 0; attempt < 100 && temp_path_.isEmpty(); ++attempt) {
            const QByteArray name = temporary_name(destination_);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(),
                         AT_SYMLINK_FOLLOW) == 0)
                temp_path_ = QFile::decodeName(name);
            else if (errno != EEXIST)
                fail("Cannot create", destination_);
        }
        if (temp_path_.isEmpty()) fail("Cannot create", destination_);
    }
    // fd_ is reset before close, so the destructor never closes the descriptor a second time, even
    // when close fails.
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail("Cannot write", destination_);
    replace_file(temp_path_, destination_);
    // Set only after the rename, so a failed rename lets the destructor unlink the temporary name.
    committed_ = true;
}

void write_file_atomically(const QString& destination, const QByteArray& content, mode_t mode) {
    AtomicFile f(destination, mode);
    f.write(content.constData(), size_t(content.size()));
    f.commit();
}

void sync_folder_of(const QString& path) {
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) fail("Cannot open the folder of", path);
    const int rc = ::fsync(dfd);
    ::close(dfd);
    // Some file systems cannot sync a folder; the rename itself has happened.
    if (rc != 0 && errno != EINVAL && errno != EROFS) fail("Cannot write the folder of", path);
}

void copy_file_atomically(const QString& source, const QString& destination, mode_t mode) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) fail("Cannot read", source);
    AtomicFile out(destination, mode);
    // Reads in blocks of 1 MiB (1 << 20 bytes); an empty read ends the loop both at end of file
    // and on error, and the check below tells them apart.
    for (QByteArray block; !(block = in.read(1 << 20)).isEmpty();)
        out.write(block.constData(), size_t(block.size()));
    if (in.error() != QFileDevice::NoError) fail("Cannot read", source);
    out.commit();
}

void replace_file(const QString& source, const QString& destination) {
    if (::rename(QFile::encodeName(source).constData(),
                 QFile::encodeName(destination).constData()) != 0)
        fail("Cannot replace", destination);
    // Syncing the folder makes the rename itself survive a crash.
    sync_folder_of(destination);
}

void remove_if_exists(const QString& path) {
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        fail("Cannot delete", path);
}

QStringList remove_leftover_temporaries(const QString& folder, const QStringList& file_names) {
    QStringList patterns;
    for (const QString& name : file_names)
        patterns << name + QLatin1String(temporary_suffix) + QStringLiteral("??????");
    const QDir dir(folder);
    QStringList removed;
    // Hidden files are listed too, so a destination whose name starts with a dot is still matched;
    // each ? stands for exactly one character.
    for (const QString& name : dir.entryList(patterns, QDir::Files | QDir::Hidden | QDir::System)) {
        remove_if_exists(dir.filePath(name));
        removed << name;
    }
    return removed;
}

} // namespace tav
