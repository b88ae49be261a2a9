#pragma once
// The two small user files: the profile (name, user type) and the organisation record. Each is
// lines of text at rest encrypted with the fixed profile key; the plain file exists only for the
// moment between writing and encryption, or decryption and reading.

#include <QString>
#include <QStringList>

namespace tav {

class CryptoLight;

inline constexpr const char* profile_file = "kayttajatiedot";
inline constexpr const char* encrypted_profile_file = "kayttajatiedot_sal";
inline constexpr const char* org_file = "r_tieto";
inline constexpr const char* encrypted_org_file = "r_tieto_sal";
inline constexpr const char* org_marker_done = "rek_tehty";
// The marker of a record that names no organisation (the fresh installation's).
inline constexpr const char* org_marker_not_done = "ei_tehty";

// The profile's two lines: the name, then the user type number written with one leading blank.
QByteArray format_profile(const QString& name, int user_type);
// The organisation record's two lines: the marker, then the organisation name.
QByteArray format_org_record(const QString& marker, const QString& org_name);
// Reads `count` fields: each ends at the end of its line, leading blanks skipped. Too few lines
// is an error ("Input past end of file").
QStringList read_fields(const QByteArray& content, int count, const QString& file_name);

// Writes the plain file (user-only permissions), encrypts it with the profile key into the
// encrypted file and deletes the plain one.
void write_encrypted_text(CryptoLight& crypto, const QString& plain_path,
                          const QString& encrypted_path, const QByteArray& content);
// Decrypts with the profile key into the plain file, reads it whole and deletes it.
QByteArray read_encrypted_text(CryptoLight& crypto, const QString& encrypted_path,
                               const QString& plain_path);

} // namespace tav
