#pragma once
// Files the program replaces are written beside their destination and renamed over it, so a crash
// at any moment leaves either the old file or the new one, whole. While it is being written the
// new file has no name at all (O_TMPFILE), so a kill leaves nothing behind; it is linked in under
// a temporary name only for the moment before the rename.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <sys/types.h>

namespace tav {

class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AtomicFile {
public:
    // Opens an unnamed file in the destination's folder with the given permissions.
    explicit AtomicFile(const QString& destination, mode_t mode = 0600);
    ~AtomicFile(); // discards the file unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(const void* data, size_t size);
    // Flushes to disk, puts the file in place of the destination and syncs the folder.
    void commit();

private:
    QString destination_;
    QString temp_path_; // only where the file system has no unnamed files
    int fd_ = -1;
    bool committed_ = false;
};

void write_file_atomically(const QString& destination, const QByteArray& content,
                           mode_t mode = 0600);
// Copies a whole file the same way: an existing destination stays as it was until the copy is
// complete on the disk.
void copy_file_atomically(const QString& source, const QString& destination, mode_t mode = 0600);
// Renames a finished file over another and syncs the folder.
void replace_file(const QString& source, const QString& destination);
// Makes a name given or changed in the folder of `path` last a crash. Some file systems cannot
// sync a folder; that is no error.
void sync_folder_of(const QString& path);
// Deletes a file; a file that is not there is no error.
void remove_if_exists(const QString& path);
// Text of errno for messages: "Cannot write /x/y: No space left on device".
QString system_error_text(const QString& action, const QString& path);

// The suffix of the brief names our writes use, "<destination>.tmp-XXXXXX".
inline constexpr const char* temporary_suffix = ".tmp-";
// Deletes what writes of these files left behind when the process was killed: their temporary
// names in the folder. Returns the names deleted.
QStringList remove_leftover_temporaries(const QString& folder, const QStringList& file_names);

} // namespace tav
