#pragma once
// The database file across runs: decrypted and opened at login (or, at first use, sealed under
// the new password first), the four shared record sets, and the encryption again at shutdown.

#include <QString>
#include <QStringList>

namespace tav {

struct Shared;

// "provider=...;data source = <program_dir>velkari.tk;"
QString database_connection_text(const Shared& shared);

// Login: opens velkari.tk_sal with db_password and the connection. velkari.tk is replaced by the
// decrypted file unless it is an intact database of this program that is newer than
// velkari.tk_sal, that is, what a run that never reached the shutdown saved: that one is kept
// (the password must still open velkari.tk_sal) and shared.recovered_interrupted_run is set. A
// wrong password changes no file; a velkari.tk or journal that another process holds is never
// touched. Throws on failure.
void decrypt_and_open_database(Shared& shared);

// First use: seals the installation's database under the new db_password, so that the folder
// opens with it before the profile says the first use is done.
void seal_first_database(Shared& shared);

// Creates the four shared record sets on db_connection, opening the plain database first when
// this run prepared the first use.
void open_database(Shared& shared);

// Shutdown, after the connection is closed: encrypts velkari.tk into velkari.tk_sal with
// db_password and deletes velkari.tk once the encrypted file is in place. Throws on failure, and
// then the plain file is still there.
void encrypt_database_file(Shared& shared);

// Left in the data folder while a password change of this run is not yet in the encrypted file
// (written at the change, deleted once the shutdown has sealed the database with the new
// password). Found beside a recovered run, it means that run's change was lost. It holds no
// secret.
inline constexpr const char* password_change_marker_file = "salasana_vaihdettu";
// Notes that db_password differs from the key of velkari.tk_sal until the next shutdown.
void mark_password_change(const Shared& shared);

// What the recovery message tells after a login that kept an interrupted run's work.
QString recovery_message(const Shared& shared);

// The plan report's text while it prints: plain, so removed as soon as the print library has it,
// at every shutdown, and at the next start after a kill.
inline constexpr const char* report_file_name = "tulostus";

// The plain copy an earlier version decrypted to before choosing between it and velkari.tk.
inline constexpr const char* decrypted_copy_file = "velkari.tk.decrypted";

// At start, once the folder is ours: deletes the temporaries that a killed write of the
// program's files left behind and plain copies that only ever exist for a moment (the plan's
// report file among them). Returns the names deleted.
QStringList remove_leftovers(const QString& program_dir);

} // namespace tav
