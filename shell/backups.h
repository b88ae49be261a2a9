#pragma once
// Sealed copies of the database: the ones kept in the data folder's backups/ at every normal end,
// a copy saved anywhere during a run, the way back to a kept copy, and what the login does with a
// sealed file that the password opens but that is damaged further on. No widgets here.

#include "shell/cryptolight.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tav {

class Connection;

inline constexpr const char* backups_folder = "backups";
inline constexpr int kept_copies_limit = 10;

struct KeptCopy {
    QString path;
    QDateTime made; // local time, to the second, from the name
    qint64 size = 0;
};

// program_dir + "backups/".
QString backups_dir(const QString& program_dir);
// "velkari.tk_sal.YYYY-MM-DDTHH-MM-SS" for a copy made at that local time.
QString kept_copy_name(const QDateTime& made);
// The kept copies in backups/, newest first; other files there are not copies.
QList<KeptCopy> list_kept_copies(const QString& program_dir);

// Before velkari.tk_sal is replaced: keeps it in backups/ under the time it was sealed (its
// modification time), as a hard link, or as a copy where the file system has none. Nothing to
// do without a sealed file, or when that file is kept already. Returns the copy's path, or
// empty. Throws FileError, and then nothing was changed.
QString keep_current_seal(const QString& program_dir);
// Removes all but the newest `keep` copies. Best effort: a copy that cannot be removed stays.
// Returns the paths removed.
QStringList prune_kept_copies(const QString& program_dir, int keep = kept_copies_limit);

// The open database as committed so far, sealed under the key in `crypto`, written atomically
// to destination. A destination that is the folder's own velkari.tk_sal has its old seal kept
// first.
void save_sealed_copy(Connection& connection, CryptoLight& crypto, KdfCost cost,
                      const QString& destination, const QString& program_dir);

// Replaces the open database's content with a kept copy's, in one transaction. The copy is
// opened with copy_password (a CryptoError of kind WrongKey when that does not open it); it must
// be a database of this program. The data as it was is first sealed under current_password into
// backups/ as a copy made at `now` (its path is returned). On any failure the open database and
// every file are as they were.
QString restore_sealed_copy(Connection& connection, CryptoLight& crypto, KdfCost cost,
                            const QString& program_dir, const QString& copy_path,
                            const QString& copy_password, const QString& current_password,
                            const QDateTime& now);

enum class SealState { Opens, WrongKey, Damaged, Unreadable };
// What the password makes of a sealed file (decrypting into nothing).
SealState check_sealed_file(CryptoLight& crypto, const QString& path, const QString& password);
// The newest kept copy that the password opens whole.
std::optional<KeptCopy> newest_copy_opening_with(CryptoLight& crypto, const QString& program_dir,
                                                 const QString& password);
// Renames a damaged velkari.tk_sal to "velkari.tk_sal.damaged-YYYY-MM-DDTHH-MM-SS" beside it;
// never deletes it. Returns the new path.
QString set_aside_damaged_seal(const QString& program_dir, const QDateTime& now);
// Puts a kept copy in place as velkari.tk_sal (which must not exist), keeping its time, so the
// login treats it as the sealed file of that moment.
void put_copy_in_place(const QString& program_dir, const QString& copy_path);

} // namespace tav
