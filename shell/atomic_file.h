#pragma once
// Files the program replaces are written beside their destination and renamed over it, so a crash
// at any moment leaves either the old file or the new one, whole.

#include <QByteArray>
#include <QString>
#include <stdexcept>
#include <sys/types.h>

namespace tav {

class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AtomicFile {
public:
    // Creates a temporary file in the destination's folder with the given permissions.
    explicit AtomicFile(const QString& destination, mode_t mode = 0600);
    ~AtomicFile(); // removes the temporary file unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(const void* data, size_t size);
    // Flushes to disk, renames over the destination and syncs the folder.
    void commit();
    const QString& temporary_path() const { return temp_path_; }

private:
    QString destination_;
    QString temp_path_;
    int fd_ = -1;
    bool committed_ = false;
};

void write_file_atomically(const QString& destination, const QByteArray& content,
                           mode_t mode = 0600);
// Renames a finished file over another and syncs the folder.
void replace_file(const QString& source, const QString& destination);
// Text of errno for messages: "Cannot write /x/y: No space left on device".
QString system_error_text(const QString& action, const QString& path);

} // namespace tav
