// Reading a "*_sal" file: check_file and decrypt_file must refuse whatever they are given with a
// CryptoError, never crash, and give back exactly what was encrypted when the file is intact.
//
// The first byte chooses the input's meaning. Even: the rest is the file as it lies on disk, its
// key-derivation cost lowered to the minimum so that a run tries thousands of files a second
// (the cost's bounds are tested on their own). Odd: the rest is a plaintext that is encrypted
// here and then cut, flipped or extended as the next bytes say, which reaches the chunk and end
// markers that random bytes never get past the authentication to.
#include "shell/atomic_file.h"
#include "shell/cryptolight.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <sodium.h>

namespace {

struct Place {
    QTemporaryDir dir;
    QString sal = dir.filePath(QStringLiteral("velkari.tk_sal"));
    QString plain = dir.filePath(QStringLiteral("velkari.tk"));
    QString source = dir.filePath(QStringLiteral("source"));
    tav::CryptoLight crypto{tav::KdfCost::minimal()};
    Place() { crypto.set_key(QStringLiteral("Password")); }
};

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::abort();
}

QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

constexpr int cost_offset = 7; // after the magic and the version byte

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Place place;
    if (size < 1) return 0;
    const bool built_here = data[0] & 1;
    QByteArray file;
    QByteArray plaintext;
    bool intact = false;
    if (built_here) {
        if (size < 6) return 0;
        // Up to about 255 KiB, so that files of several 64 KiB chunks come up.
        const int length = data[1] * 1024 + data[2];
        const QByteArray body(reinterpret_cast<const char*>(data + 6), int(size - 6));
        plaintext.reserve(length);
        while (plaintext.size() < length && !body.isEmpty())
            plaintext += body.left(length - int(plaintext.size()));
        write(place.source, plaintext);
        place.crypto.encrypt_file(place.source, place.sal);
        file = read(place.sal);
        const int where = (data[3] << 8 | data[4]) % int(file.size() + 1);
        switch (data[5] % 4) {
        case 0:
            intact = true;
            break;
        case 1:
            file.truncate(where);
            break;
        case 2:
            if (where < file.size())
                file[where] = char(file[where] ^ 0x01);
            else
                file.append('\0');
            break;
        case 3:
            file.insert(where, QByteArray(1 + data[5] / 4, 'z'));
            break;
        }
        intact = intact || file == read(place.sal);
    } else {
        file = QByteArray(reinterpret_cast<const char*>(data + 1), int(size - 1));
        if (file.size() >= cost_offset + 16) {
            for (int i = 0; i < 16; ++i)
                file[cost_offset + i] = 0;
            file[cost_offset] = char(crypto_pwhash_OPSLIMIT_MIN);
            const std::uint64_t mem = crypto_pwhash_MEMLIMIT_MIN;
            for (int i = 0; i < 8; ++i)
                file[cost_offset + 8 + i] = char(mem >> (8 * i));
        }
    }
    write(place.sal, file);

    bool checked = false;
    try {
        place.crypto.check_file(place.sal);
        checked = true;
    } catch (const tav::CryptoError&) {}
    QFile::remove(place.plain);
    try {
        place.crypto.decrypt_file(place.sal, place.plain);
        if (!checked) std::abort(); // the two readers must agree
        if (built_here && read(place.plain) != plaintext) std::abort();
    } catch (const tav::CryptoError&) {
        if (checked) std::abort();
        if (QFile::exists(place.plain)) std::abort(); // a refused file leaves no plaintext
    }
    if (intact && !checked) std::abort();
    return 0;
}
