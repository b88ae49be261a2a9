#pragma once
// The encryption component: encrypts and decrypts whole files under a string key.
//
// File format ("*_sal"): magic "TAVSAL", format version byte, Argon2id opslimit and memlimit
// (little-endian 64-bit), 16-byte salt, secretstream header; then the plaintext in 64 KiB chunks
// sealed with XChaCha20-Poly1305 secretstream, the last one tagged FINAL. The key-derivation cost
// is stored per file, so cheap and costly files can live side by side. From version 2 an empty
// sealed message (the key check, authenticating the header) comes before the chunks, so a file
// whose key check opens but whose chunks do not is damaged, whatever its size, and never taken
// for a wrong key.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

namespace tav {

class CryptoError : public std::runtime_error {
public:
    // What a refused file means to the caller: the key does not open it (a wrong password), or
    // the key opens its start but the rest is damaged or cut short; Other for everything else
    // (a missing or foreign file, a write that failed).
    enum class Kind { Other, WrongKey, Damaged };
    explicit CryptoError(const std::string& what, Kind kind = Kind::Other)
        : std::runtime_error(what), kind_(kind) {}
    explicit CryptoError(const char* what, Kind kind = Kind::Other)
        : std::runtime_error(what), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// The key could not be derived at all (too little memory, above all): nothing says whether the
// key is right, so callers must not treat it as a wrong one.
class KeyDerivationError : public CryptoError {
public:
    using CryptoError::CryptoError;
};

// The key derivation (Argon2id): 0 on success, as crypto_pwhash. Replaceable so a test can make
// it fail the way a machine short of memory does.
using KeyDerivation =
    std::function<int(unsigned char* out, unsigned long long out_len, const char* password,
                      unsigned long long password_len, const unsigned char* salt,
                      unsigned long long opslimit, size_t memlimit)>;
int derive_key_argon2id(unsigned char* out, unsigned long long out_len, const char* password,
                        unsigned long long password_len, const unsigned char* salt,
                        unsigned long long opslimit, size_t memlimit);

struct KdfCost {
    unsigned long long opslimit;
    size_t memlimit;
    // For a password typed by a person: about half a second here.
    static KdfCost moderate();
    // For a key that is public by design (the profile files) and for tests.
    static KdfCost minimal();
};

class CryptoLight {
public:
    // `cost` is the key derivation of files encrypted without a cost of their own.
    explicit CryptoLight(KdfCost cost = KdfCost::moderate());
    ~CryptoLight(); // wipes the key
    CryptoLight(const CryptoLight&) = delete;
    CryptoLight& operator=(const CryptoLight&) = delete;

    // The key stays in force for every later call until it is set again. The component keeps
    // its own copy, in locked memory where the system allows, wiped when replaced.
    void set_key(const QString& key);

    // Both calls are synchronous and leave the source unchanged. The destination is created or
    // replaced atomically; on any failure a CryptoError is thrown and the destination is left as
    // it was. The result is 0 on success. Decryption reads the derivation cost from the file.
    std::int32_t encrypt_file(const QString& source, const QString& destination);
    std::int32_t encrypt_file(const QString& source, const QString& destination, KdfCost cost);
    // `before_replace` runs once the plaintext is whole, just before it replaces the
    // destination (the login clears a stale journal there).
    std::int32_t decrypt_file(const QString& source, const QString& destination,
                              const std::function<void()>& before_replace = {});
    // Decrypts the whole file and throws away the plaintext: proves that the key opens it and
    // that it is intact, writing nothing.
    void check_file(const QString& source);
    // Encrypts bytes held in memory (a snapshot of the open database) the same way.
    std::int32_t encrypt_data(const QByteArray& plaintext, const QString& destination,
                              KdfCost cost);
    // Decrypts a whole file into memory; the caller wipes the result when done with it.
    QByteArray decrypt_to_memory(const QString& source);

    // Replaces the key derivation (empty: the real one). A failing derivation raises
    // KeyDerivationError.
    void set_key_derivation(KeyDerivation derivation) { derivation_ = std::move(derivation); }

private:
    struct Key;
    std::unique_ptr<Key> key_;
    KdfCost cost_;
    KeyDerivation derivation_;
};

} // namespace tav
