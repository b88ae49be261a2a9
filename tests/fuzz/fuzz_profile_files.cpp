// Reading the profile files: read_encrypted_text and read_fields must refuse a damaged or foreign
// file with an error, never crash, and read back every field a profile file was written with.
//
// First byte even: the rest is the encrypted file as it lies on disk. Odd: the rest is the plain
// content, written and encrypted as the first use writes it, then read back.
#include "shell/atomic_file.h"
#include "shell/cryptolight.h"
#include "shell/user_files.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

struct Place {
    QTemporaryDir dir;
    QString sal = dir.filePath(QStringLiteral("kayttajatiedot_sal"));
    QString plain = dir.filePath(QStringLiteral("kayttajatiedot"));
    tav::CryptoLight crypto{tav::KdfCost::minimal()};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Place place;
    if (size < 1) return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), int(size - 1));
    QByteArray content;
    try {
        if (data[0] & 1) {
            tav::write_encrypted_text(place.crypto, place.plain, place.sal, rest);
        } else {
            QFile f(place.sal);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(rest) != rest.size())
                std::abort();
        }
        content = tav::read_encrypted_text(place.crypto, place.sal, place.plain);
    } catch (const tav::CryptoError&) {
        if (data[0] & 1) std::abort(); // what was just written must read back
        return 0;
    } catch (const tav::FileError&) {
        return 0;
    }
    if (QFile::exists(place.plain)) std::abort(); // the plain form never stays
    if ((data[0] & 1) && content != rest) std::abort();
    for (int count = 1; count <= 3; ++count) {
        try {
            const QStringList fields =
                tav::read_fields(content, count, QStringLiteral("kayttajatiedot"));
            if (fields.size() != count) std::abort();
        } catch (const tav::FileError&) {}
    }
    return 0;
}
