/*
 * Seals and opens files in the TAVSAL format with libsodium. A password and a per-file random salt
 * go through Argon2id to a secretstream key, and the plaintext moves in 64 KiB chunks.
 * encrypt_stream and decrypt_stream do the work; the public calls only choose where plaintext
 * comes from (a file or a byte array) and where it goes (an AtomicFile, nowhere, or memory). The
 * key from set_key is kept in a SecretBuffer and passed to each call; with no key set, the
 * derivation gets an empty password. Secret bytes and stream state wipe themselves on every exit,
 * exceptions included.
 */
#include "shell/cryptolight.h"

#include "shell/atomic_file.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sodium.h>
#include <unistd.h>
#include <vector>

namespace tav {
namespace {

constexpr char magic[6] = {'T', 'A', 'V', 'S', 'A', 'L'};
constexpr std::uint8_t format_version = 2;       // written
// Version 1 files have no key check, so a failure in their first chunk is the only sign of a wrong
// key.
constexpr std::uint8_t format_without_check = 1; // still read
constexpr size_t chunk_size = 64 * 1024;
constexpr size_t salt_size = 16;
// 6 magic + 1 version + 8 opslimit + 8 memlimit + 16 salt = 39 bytes, all authenticated as
// associated data.
constexpr size_t prefix_size = sizeof magic + 1 + 8 + 8 + salt_size; // authenticated, not secret
// 39 + 24 secretstream header bytes = 63 bytes read before any sealed data.
constexpr size_t header_size = prefix_size + crypto_secretstream_xchacha20poly1305_HEADERBYTES;
// Each full sealed chunk is 65536 + 17 = 65553 bytes, the extra being the tag and the
// authenticator.
constexpr size_t sealed_chunk_size = chunk_size + crypto_secretstream_xchacha20poly1305_ABYTES;
// A foreign or forged header must not make a login allocate more or spin longer than a file
// this program writes: the costliest setting it writes is MODERATE.
constexpr unsigned long long max_opslimit = crypto_pwhash_OPSLIMIT_MODERATE;
constexpr size_t max_memlimit = crypto_pwhash_MEMLIMIT_MODERATE;

// sodium_init returns 1 when it has already run, which is fine; only a negative result is a
// failure.
void ensure_sodium() {
    if (sodium_init() < 0) throw CryptoError("The encryption library cannot be initialised.");
}

// Little-endian: byte i holds bits 8i to 8i+7, so 0x0102 is written as 02 01 followed by six zero
// bytes.
void put_u64(unsigned char* p, std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Reads from the last byte down to the first, the inverse of put_u64.
std::uint64_t get_u64(const unsigned char* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// Secret bytes (a key, a password, plaintext) that stay out of swap where the system allows and
// are wiped on every way out of the scope, errors included.
class SecretBuffer {
public:
    // Locking is tried only for a non-empty buffer. A failed lock is allowed and remembered, so
    // the destructor wipes by hand instead.
    explicit SecretBuffer(size_t size) : bytes_(size) {
        locked_ = size > 0 && sodium_mlock(bytes_.data(), size) == 0;
    }
    ~SecretBuffer() {
        if (locked_)
            sodium_munlock(bytes_.data(), bytes_.size()); // wipes as well
        else
            sodium_memzero(bytes_.data(), bytes_.size());
    }
    SecretBuffer(const SecretBuffer&) = delete;
    SecretBuffer& operator=(const SecretBuffer&) = delete;
    unsigned char* data() { return bytes_.data(); }
    size_t size() const { return bytes_.size(); }
    // Swaps the locked flag with the bytes, so each destructor still matches how its memory was
    // set up.
    void swap(SecretBuffer& other) {
        bytes_.swap(other.bytes_);
        std::swap(locked_, other.locked_);
    }

private:
    std::vector<unsigned char> bytes_;
    bool locked_ = false;
};

// The stream state holds key material too.
struct StreamState {
    crypto_secretstream_xchacha20poly1305_state state;
    ~StreamState() { sodium_memzero(&state, sizeof state); }
};

} // namespace

// bytes starts empty and takes the filled buffer by swap, since a SecretBuffer cannot be copied or
// resized. An empty text leaves it empty and unlocked.
struct CryptoLight::Key {
    // One conversion to UTF-8, wiped as soon as the bytes are in the locked buffer.
    explicit Key(const QString& text) : bytes(0) {
        QByteArray utf8 = text.toUtf8();
        SecretBuffer filled(size_t(utf8.size()));
        // memcpy is skipped for an empty password, whose buffer may have no storage at all.
        if (filled.size() > 0) std::memcpy(filled.data(), utf8.constData(), filled.size());
        sodium_memzero(utf8.data(), size_t(utf8.size()));
        bytes.swap(filled);
    }
    SecretBuffer bytes;
};

namespace {

// A missing or empty password is passed as a pointer to a zero byte with length 0, so the
// derivation never gets a null pointer. derivation runs when it is set, otherwise Argon2id. Any
// non-zero status becomes a KeyDerivationError that states memlimit in MiB: the moderate 268435456
// bytes reads 256 MiB.
void derive(const KeyDerivation& derivation, SecretBuffer& out, const SecretBuffer* password,
            const unsigned char* salt, KdfCost cost) {
    static const char empty = 0;
    const bool any = password && password->size() > 0;
    const char* pw =
        any ? reinterpret_cast<const char*>(const_cast<SecretBuffer*>(password)->data()) : &empty;
    const auto pw_len = static_cast<unsigned long long>(any ? password->size() : 0);
    const int status = derivation ? derivation(out.data(), out.size(), pw, pw_len, salt,
                                               cost.opslimit, cost.memlimit)
                                  : derive_key_argon2id(out.data(), out.size(), pw, pw_len, salt,
                                                        cost.opslimit, cost.memlimit);
    if (status != 0)
        throw KeyDerivationError(
            QStringLiteral("The encryption key could not be derived: the computer does not have "
                           "the %1 MiB of free memory it needs.")
                .arg(cost.memlimit / (1024 * 1024))
                .toStdString());
}

// Owns one read-only descriptor for its whole lifetime. A failed open throws a CryptoError of Kind
// Other that carries the system's error text.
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
                // A read interrupted by a signal is retried, not reported.
                if (errno == EINTR) continue;
                throw CryptoError(
                    system_error_text(QStringLiteral("Cannot read"), path_).toStdString());
            }
            // At end of file it returns a short count, which is how callers tell the last chunk
            // from a full one.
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

int derive_key_argon2id(unsigned char* out, unsigned long long out_len, const char* password,
                        unsigned long long password_len, const unsigned char* salt,
                        unsigned long long opslimit, size_t memlimit) {
    // ALG_ARGON2ID13 fixes the algorithm, so a file's key never depends on libsodium's default
    // choice.
    return crypto_pwhash(out, out_len, password, password_len, salt, opslimit, memlimit,
                         crypto_pwhash_ALG_ARGON2ID13);
}

KdfCost KdfCost::moderate() {
    return {crypto_pwhash_OPSLIMIT_MODERATE, crypto_pwhash_MEMLIMIT_MODERATE};
}

KdfCost KdfCost::minimal() {
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

// libsodium is initialised before any other use of this object; a failure throws from the
// constructor.
CryptoLight::CryptoLight(KdfCost cost) : cost_(cost) {
    ensure_sodium();
}

CryptoLight::~CryptoLight() = default;

// Replacing key_ destroys the previous Key, which wipes its buffer.
void CryptoLight::set_key(const QString& key) {
    key_ = std::make_unique<Key>(key);
}

std::int32_t CryptoLight::encrypt_file(const QString& source, const QString& destination) {
    // Uses the cost given at construction. The file records that cost, so decryption needs no cost
    // argument.
    return encrypt_file(source, destination, cost_);
}

namespace {

// Where plaintext comes from: fills the buffer, fewer bytes only at the end.
using ChunkSource = std::function<size_t(unsigned char*, size_t)>;

void encrypt_stream(const KeyDerivation& derivation, const SecretBuffer* password,
                    const ChunkSource& source, const QString& destination, KdfCost cost) {
    // Layout: magic at 0, version at 6, opslimit at 7, memlimit at 15, salt at 23, secretstream
    // header at 39. Nothing is committed unless every write below has succeeded.
    AtomicFile out(destination, 0600);

    unsigned char header[header_size];
    std::memcpy(header, magic, sizeof magic);
    header[sizeof magic] = format_version;
    put_u64(header + sizeof magic + 1, cost.opslimit);
    put_u64(header + sizeof magic + 9, cost.memlimit);
    unsigned char* salt = header + sizeof magic + 17;
    // A fresh random salt for each file means the same password derives a different key for every
    // file.
    randombytes_buf(salt, salt_size);

    SecretBuffer key(crypto_secretstream_xchacha20poly1305_KEYBYTES);
    derive(derivation, key, password, salt, cost);
    StreamState stream;
    crypto_secretstream_xchacha20poly1305_state& state = stream.state;
    // init_push fills the last 24 header bytes, so the header is complete before it is written.
    crypto_secretstream_xchacha20poly1305_init_push(&state, header + prefix_size, key.data());
    out.write(header, header_size);

    // The key check: an empty message that authenticates the header. Whatever follows it can
    // only fail as damage.
    unsigned char check[crypto_secretstream_xchacha20poly1305_ABYTES];
    crypto_secretstream_xchacha20poly1305_push(&state, check, nullptr, nullptr, 0, header,
                                               prefix_size, 0);
    out.write(check, sizeof check);

    // Read one chunk ahead so the last one can carry the FINAL tag, even for an empty file.
    SecretBuffer current(chunk_size), next(chunk_size);
    std::vector<unsigned char> sealed(sealed_chunk_size);
    size_t current_len = source(current.data(), chunk_size);
    for (;;) {
        // A short chunk already marks the end, so no read-ahead is tried after it. With exactly
        // 65536 input bytes, the first chunk is full and the read-ahead returns 0, so that chunk
        // is sealed FINAL and no empty chunk follows. With empty input, the single 0-byte chunk is
        // the FINAL one.
        size_t next_len = current_len == chunk_size ? source(next.data(), chunk_size) : 0;
        const bool last = next_len == 0;
        unsigned long long sealed_len = 0;
        crypto_secretstream_xchacha20poly1305_push(
            &state, sealed.data(), &sealed_len, current.data(), current_len, nullptr, 0,
            last ? crypto_secretstream_xchacha20poly1305_TAG_FINAL : 0);
        out.write(sealed.data(), size_t(sealed_len));
        if (last) break;
        // The swap exchanges buffers, so no plaintext is copied between them.
        current.swap(next);
        current_len = next_len;
    }
    out.commit();
}

} // namespace

std::int32_t CryptoLight::encrypt_file(const QString& source, const QString& destination,
                                       KdfCost cost) {
    // The source is opened before encrypt_stream creates the destination, so a missing source
    // throws before any output exists.
    InputFile in(source);
    encrypt_stream(
        derivation_, key_ ? &key_->bytes : nullptr,
        [&in](unsigned char* buf, size_t size) { return in.read(buf, size); }, destination, cost);
    return 0;
}

std::int32_t CryptoLight::encrypt_data(const QByteArray& plaintext, const QString& destination,
                                       KdfCost cost) {
    // at counts the bytes already handed out. With 70000 bytes the lambda returns 65536, then
    // 4464, then 0, and the 4464-byte chunk is sealed FINAL.
    size_t at = 0;
    encrypt_stream(
        derivation_, key_ ? &key_->bytes : nullptr,
        [&](unsigned char* buf, size_t size) {
            const size_t n = std::min(size, size_t(plaintext.size()) - at);
            if (n > 0) std::memcpy(buf, plaintext.constData() + at, n);
            at += n;
            return n;
        },
        destination, cost);
    return 0;
}

namespace {

// Where decrypted chunks go: a file put in place at the end, or nowhere.
using ChunkSink = std::function<void(const unsigned char*, size_t)>;

// The checks sort failures into Kinds. Foreign magic, an unknown version, an out-of-range cost or
// a refused secretstream header are Other. A header cut short, a broken or truncated body, or
// bytes after FINAL are Damaged. A failing key check is WrongKey.
void decrypt_stream(const KeyDerivation& derivation, const SecretBuffer* password,
                    const QString& source, const ChunkSink& sink) {
    InputFile in(source);
    unsigned char header[header_size];
    const size_t header_read = in.read(header, header_size);
    // Fewer than 6 bytes, or a different magic, means the file is not one of ours. Our magic with
    // fewer than 63 bytes means one of ours cut short.
    if (header_read < sizeof magic || std::memcmp(header, magic, sizeof magic) != 0)
        throw CryptoError(QStringLiteral("%1 is not an encrypted file of this program.")
                              .arg(source)
                              .toStdString());
    // Our magic, cut short inside the header: nothing can open it any more.
    if (header_read != header_size)
        throw CryptoError(QStringLiteral("%1 is incomplete.").arg(source).toStdString(),
                          CryptoError::Kind::Damaged);
    const std::uint8_t version = header[sizeof magic];
    if (version != format_version && version != format_without_check)
        throw CryptoError(QStringLiteral("%1 was written in an unknown format version.")
                              .arg(source)
                              .toStdString());
    KdfCost cost{get_u64(header + sizeof magic + 1), size_t(get_u64(header + sizeof magic + 9))};
    // This also rejects costs below libsodium's minimums, which crypto_pwhash would refuse anyway.
    if (cost.opslimit < crypto_pwhash_OPSLIMIT_MIN || cost.opslimit > max_opslimit ||
        cost.memlimit < crypto_pwhash_MEMLIMIT_MIN || cost.memlimit > max_memlimit)
        throw CryptoError(QStringLiteral("%1 is not an encrypted file of this program.")
                              .arg(source)
                              .toStdString());

    SecretBuffer key(crypto_secretstream_xchacha20poly1305_KEYBYTES);
    derive(derivation, key, password, header + sizeof magic + 17, cost);
    StreamState stream;
    crypto_secretstream_xchacha20poly1305_state& state = stream.state;
    if (crypto_secretstream_xchacha20poly1305_init_pull(&state, header + prefix_size, key.data()) !=
        0)
        throw CryptoError(QStringLiteral("%1 is damaged.").arg(source).toStdString());

    const std::string damaged = QStringLiteral("%1 is damaged.").arg(source).toStdString();
    const std::string incomplete = QStringLiteral("%1 is incomplete.").arg(source).toStdString();
    const std::string wrong_key =
        QStringLiteral("The key does not open %1.").arg(source).toStdString();
    bool first = true;
    // In version 2 the header was read whole, so a short read of the 17 check bytes is Damaged. A
    // check that fails to authenticate the prefix is WrongKey.
    if (version == format_version) {
        unsigned char check[crypto_secretstream_xchacha20poly1305_ABYTES];
        unsigned char tag = 0;
        if (in.read(check, sizeof check) != sizeof check)
            throw CryptoError(incomplete, CryptoError::Kind::Damaged);
        if (crypto_secretstream_xchacha20poly1305_pull(&state, nullptr, nullptr, &tag, check,
                                                       sizeof check, header, prefix_size) != 0)
            throw CryptoError(wrong_key, CryptoError::Kind::WrongKey);
        first = false; // the header is authenticated; every later failure is damage
    }

    std::vector<unsigned char> sealed(sealed_chunk_size);
    SecretBuffer plain(chunk_size);
    for (;;) {
        // n is one sealed chunk: 65553 bytes for every chunk but the last, which may be shorter.
        const size_t n = in.read(sealed.data(), sealed_chunk_size);
        // Without a key check, a first chunk that is not whole cannot be told from a wrong key.
        if (n < crypto_secretstream_xchacha20poly1305_ABYTES)
            throw CryptoError(incomplete,
                              first ? CryptoError::Kind::Other : CryptoError::Kind::Damaged);
        unsigned long long plain_len = 0;
        unsigned char tag = 0;
        // In version 1 the first chunk carries the header prefix as associated data and so serves
        // as the key check; later chunks carry none.
        if (crypto_secretstream_xchacha20poly1305_pull(&state, plain.data(), &plain_len, &tag,
                                                       sealed.data(), n, first ? header : nullptr,
                                                       first ? prefix_size : 0) != 0)
            throw first ? CryptoError(wrong_key, CryptoError::Kind::WrongKey)
                        : CryptoError(damaged, CryptoError::Kind::Damaged);
        // The sink gets each chunk as soon as it authenticates, before the rest of the file is
        // known to be intact.
        sink(plain.data(), size_t(plain_len));
        first = false;
        // FINAL must be the last thing in the file: even one more byte makes it Damaged.
        if (tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL) {
            unsigned char extra;
            if (in.read(&extra, 1) != 0) throw CryptoError(damaged, CryptoError::Kind::Damaged);
            break;
        }
        // A short chunk without FINAL means the file was cut off after it.
        if (n < sealed_chunk_size) throw CryptoError(incomplete, CryptoError::Kind::Damaged);
    }
}

} // namespace

std::int32_t CryptoLight::decrypt_file(const QString& source, const QString& destination,
                                       const std::function<void()>& before_replace) {
    // The plaintext file has no name until it is complete, so a kill leaves none behind.
    AtomicFile out(destination, 0600);
    // The destination is created before decryption starts, but it is committed only after every
    // chunk has authenticated.
    decrypt_stream(derivation_, key_ ? &key_->bytes : nullptr, source,
                   [&out](const unsigned char* data, size_t size) { out.write(data, size); });
    // A throw from before_replace skips the commit and leaves the destination as it was.
    if (before_replace) before_replace();
    out.commit();
    return 0;
}

void CryptoLight::check_file(const QString& source) {
    // Runs the same checks as decrypt_file with a sink that drops the bytes, so failures carry the
    // same Kinds.
    decrypt_stream(derivation_, key_ ? &key_->bytes : nullptr, source,
                   [](const unsigned char*, size_t) {});
}

QByteArray CryptoLight::decrypt_to_memory(const QString& source) {
    QByteArray plain;
    try {
        decrypt_stream(derivation_, key_ ? &key_->bytes : nullptr, source,
                       [&plain](const unsigned char* data, size_t size) {
                           // Grown by hand so no unwiped copy of the plaintext is left behind.
                           if (size_t(plain.capacity()) < size_t(plain.size()) + size) {
                               QByteArray bigger;
                               bigger.reserve(qsizetype(std::max<size_t>(
                                   size_t(plain.size()) + size, size_t(plain.capacity()) * 2)));
                               bigger.append(plain);
                               sodium_memzero(plain.data(), size_t(plain.size()));
                               plain.swap(bigger);
                           }
                           plain.append(reinterpret_cast<const char*>(data), qsizetype(size));
                       });
    } catch (...) {
        sodium_memzero(plain.data(), size_t(plain.size()));
        throw;
    }
    return plain;
}

} // namespace tav
