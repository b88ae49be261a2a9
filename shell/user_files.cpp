/*
 * Defines the two-line text format of the user files. It moves that text through a plain file that
 * exists only while it is encrypted or decrypted with the fixed profile key.
 */
#include "shell/user_files.h"

#include "shell/atomic_file.h"
#include "shell/cryptolight.h"
#include "shell/shared.h"

#include <QFile>

namespace tav {

QByteArray format_profile(const QString& name, int user_type) {
    // For example, "Ann" and 1 give "Ann\n 1\n", which read_fields turns back into "Ann" and "1".
    return name.toUtf8() + "\n " + QByteArray::number(user_type) + "\n";
}

QByteArray format_org_record(const QString& marker, const QString& org_name) {
    return marker.toUtf8() + "\n" + org_name.toUtf8() + "\n";
}

QStringList read_fields(const QByteArray& content, int count, const QString& file_name) {
    QString text = QString::fromUtf8(content);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final newline would leave an empty last element. Dropping it means "a\nb\n" counts as two
    // lines, so a count of 2 succeeds; lines beyond count are ignored.
    if (text.endsWith(QLatin1Char('\n'))) lines.removeLast();
    if (lines.size() < count)
        throw FileError(QStringLiteral("Input past end of file: %1").arg(file_name).toStdString());
    QStringList fields;
    for (int i = 0; i < count; ++i) {
        QString f = lines[i];
        qsizetype start = 0;
        while (start < f.size() && (f[start] == QLatin1Char(' ') || f[start] == QLatin1Char('\t')))
            ++start;
        fields << f.mid(start);
    }
    return fields;
}

void write_encrypted_text(CryptoLight& crypto, const QString& plain_path,
                          const QString& encrypted_path, const QByteArray& content) {
    write_file_atomically(plain_path, content, 0600);
    // The key is set on every call because the caller passes a CryptoLight it may use for other
    // keys; the profile key stays set after this returns.
    crypto.set_key(QString::fromLatin1(profile_key));
    try {
        crypto.encrypt_file(plain_path, encrypted_path, KdfCost::minimal());
    } catch (...) {
        QFile::remove(plain_path); // the plain form exists only for this moment
        throw;
    }
    remove_if_exists(plain_path);
}

QByteArray read_encrypted_text(CryptoLight& crypto, const QString& encrypted_path,
                               const QString& plain_path) {
    crypto.set_key(QString::fromLatin1(profile_key));
    // If decryption throws, nothing has been opened yet and the exception goes straight to the
    // caller.
    crypto.decrypt_file(encrypted_path, plain_path);
    QFile f(plain_path);
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(
            QStringLiteral("Cannot read %1: %2").arg(plain_path, f.errorString()).toStdString());
    QByteArray content = f.readAll();
    f.close();
    remove_if_exists(plain_path);
    return content;
}

} // namespace tav
