#include "shell/cryptolight.h"

#include "shell/atomic_file.h"

#include <QFile>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>
#include <vector>

namespace tav {
namespace {

constexpr char magic[6] = {'T', 'A', 'V', 'S', 'A', 'L'};
constexpr std::uint8_t format_version = 1;
constexpr size_t chunk_size = 64 * 1024;
constexpr size_t salt_size = 16;
constexpr size_t prefix_size = sizeof magic + 1 + 8 + 8 + salt_size; // authenticated, not secret
constexpr size_t header_size = prefix_size + crypto_secretstream_xchacha20poly1305_HEADERBYTES;
constexpr size_t sealed_chunk_size = chunk_size + crypto_secretstream_xchacha20poly1305_ABYTES;
// A foreign or forged header must not make us allocate gigabytes or spin for minutes.
constexpr unsigned long long max_opslimit = 16;
constexpr size_t max_memlimit = size_t(1) << 30;

void ensure_sodium() {
    if (sodium_init() < 0) throw CryptoError("The encryption library cannot be initialised.");
}

void put_u64(unsigned char* p, std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint64_t get_u64(const unsigned char* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// Key material that is wiped when it goes out of scope.
struct SecretKey {
    std::array<unsigned char, crypto_secretstream_xchacha20poly1305_KEYBYTES> bytes{};
    ~SecretKey() { sodium_memzero(bytes.data(), bytes.size()); }
};

void derive(SecretKey& out, const QString& password, const unsigned char* salt, KdfCost cost) {
    QByteArray pw = password.toUtf8();
    int rc = crypto_pwhash(out.bytes.data(), out.bytes.size(), pw.constData(),
                           static_cast<unsigned long long>(pw.size()), salt, cost.opslimit,
                           cost.memlimit, crypto_pwhash_ALG_ARGON2ID13);
    sodium_memzero(pw.data(), size_t(pw.size()));
    if (rc != 0) throw CryptoError("Not enough memory to derive the encryption key.");
}

class InputFile {
public:
    explicit InputFile(const QString& path) : path_(path) {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0)
            throw CryptoError(system_error_text(QStringLiteral("Cannot open"), path).toStdString());
    }
    ~InputFile() { ::close(fd_); }
    // Reads up to size bytes, fewer only at the end of the file.
    size_t read(unsigned char* buf, size_t size) {
        size_t got = 0;
        while (got < size) {
            ssize_t n = ::read(fd_, buf + got, size - got);
            if (n < 0) {
                if (errno == EINTR) continue;
                throw CryptoError(
                    system_error_text(QStringLiteral("Cannot read"), path_).toStdString());
            }
            if (n == 0) break;
            got += size_t(n);
        }
        return got;
    }

private:
    QString path_;
    int fd_;
};

} // namespace

KdfCost KdfCost::moderate() {
    return {crypto_pwhash_OPSLIMIT_MODERATE, crypto_pwhash_MEMLIMIT_MODERATE};
}

KdfCost KdfCost::minimal() {
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

CryptoLight::CryptoLight(KdfCost cost) : cost_(cost) {
    ensure_sodium();
}

CryptoLight::~CryptoLight() = default;

void CryptoLight::set_key(const QString& key) {
    key_ = key;
}

std::int32_t CryptoLight::encrypt_file(const QString& source, const QString& destination) {
    InputFile in(source);
    AtomicFile out(destination, 0600);

    unsigned char header[header_size];
    std::memcpy(header, magic, sizeof magic);
    header[sizeof magic] = format_version;
    put_u64(header + sizeof magic + 1, cost_.opslimit);
    put_u64(header + sizeof magic + 9, cost_.memlimit);
    unsigned char* salt = header + sizeof magic + 17;
    randombytes_buf(salt, salt_size);

    SecretKey key;
    derive(key, key_, salt, cost_);
    crypto_secretstream_xchacha20poly1305_state state;
    crypto_secretstream_xchacha20poly1305_init_push(&state, header + prefix_size, key.bytes.data());
    out.write(header, header_size);

    // Read one chunk ahead so the last one can carry the FINAL tag, even for an empty file.
    std::vector<unsigned char> current(chunk_size), next(chunk_size), sealed(sealed_chunk_size);
    size_t current_len = in.read(current.data(), chunk_size);
    bool first = true;
    for (;;) {
        size_t next_len = current_len == chunk_size ? in.read(next.data(), chunk_size) : 0;
        const bool last = next_len == 0;
        unsigned long long sealed_len = 0;
        crypto_secretstream_xchacha20poly1305_push(
            &state, sealed.data(), &sealed_len, current.data(), current_len,
            first ? header : nullptr, first ? prefix_size : 0,
            last ? crypto_secretstream_xchacha20poly1305_TAG_FINAL : 0);
        out.write(sealed.data(), size_t(sealed_len));
        if (last) break;
        first = false;
        current.swap(next);
        current_len = next_len;
    }
    sodium_memzero(current.data(), current.size());
    sodium_memzero(next.data(), next.size());
    sodium_memzero(&state, sizeof state);
    out.commit();
    return 0;
}

std::int32_t CryptoLight::decrypt_file(const QString& source, const QString& destination) {
    InputFile in(source);
    unsigned char header[header_size];
    if (in.read(header, header_size) != header_size ||
        std::memcmp(header, magic, sizeof magic) != 0)
        throw CryptoError(QStringLiteral("%1 is not an encrypted file of this program.")
                              .arg(source)
                              .toStdString());
    if (header[sizeof magic] != format_version)
        throw CryptoError(QStringLiteral("%1 was written in an unknown format version.")
                              .arg(source)
                              .toStdString());
    KdfCost cost{get_u64(header + sizeof magic + 1), size_t(get_u64(header + sizeof magic + 9))};
    if (cost.opslimit < crypto_pwhash_OPSLIMIT_MIN || cost.opslimit > max_opslimit ||
        cost.memlimit < crypto_pwhash_MEMLIMIT_MIN || cost.memlimit > max_memlimit)
        throw CryptoError(QStringLiteral("%1 is not an encrypted file of this program.")
                              .arg(source)
                              .toStdString());

    SecretKey key;
    derive(key, key_, header + sizeof magic + 17, cost);
    crypto_secretstream_xchacha20poly1305_state state;
    if (crypto_secretstream_xchacha20poly1305_init_pull(&state, header + prefix_size,
                                                        key.bytes.data()) != 0)
        throw CryptoError(QStringLiteral("%1 is damaged.").arg(source).toStdString());

    AtomicFile out(destination, 0600);
    std::vector<unsigned char> sealed(sealed_chunk_size), plain(chunk_size);
    bool first = true;
    for (;;) {
        size_t n = in.read(sealed.data(), sealed_chunk_size);
        if (n < crypto_secretstream_xchacha20poly1305_ABYTES)
            throw CryptoError(QStringLiteral("%1 is incomplete.").arg(source).toStdString());
        unsigned long long plain_len = 0;
        unsigned char tag = 0;
        if (crypto_secretstream_xchacha20poly1305_pull(&state, plain.data(), &plain_len, &tag,
                                                       sealed.data(), n, first ? header : nullptr,
                                                       first ? prefix_size : 0) != 0)
            throw CryptoError(
                first ? QStringLiteral("The key does not open %1.").arg(source).toStdString()
                      : QStringLiteral("%1 is damaged.").arg(source).toStdString());
        out.write(plain.data(), size_t(plain_len));
        first = false;
        if (tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL) {
            unsigned char extra;
            if (in.read(&extra, 1) != 0)
                throw CryptoError(QStringLiteral("%1 is damaged.").arg(source).toStdString());
            break;
        }
        if (n < sealed_chunk_size)
            throw CryptoError(QStringLiteral("%1 is incomplete.").arg(source).toStdString());
    }
    sodium_memzero(plain.data(), plain.size());
    sodium_memzero(&state, sizeof state);
    out.commit();
    return 0;
}

} // namespace tav
