#pragma once
// The encryption component: encrypts and decrypts whole files under a string key.
//
// File format ("*_sal"): magic "TAVSAL", format version byte, Argon2id opslimit and memlimit
// (little-endian 64-bit), 16-byte salt, secretstream header; then the plaintext in 64 KiB chunks
// sealed with XChaCha20-Poly1305 secretstream, the last one tagged FINAL. The key-derivation cost
// is stored per file, so cheap and costly files can live side by side.

#include <QString>
#include <cstdint>
#include <stdexcept>

namespace tav {

class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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
    explicit CryptoLight(KdfCost cost = KdfCost::moderate());
    ~CryptoLight();

    // The key stays in force for every later call until it is set again.
    void set_key(const QString& key);
    const QString& key() const { return key_; }
    // The cost used for files encrypted from now on; decryption reads it from the file.
    void set_cost(KdfCost cost) { cost_ = cost; }
    KdfCost cost() const { return cost_; }

    // Both calls are synchronous and leave the source unchanged. The destination is created or
    // replaced atomically; on any failure a CryptoError is thrown and the destination is left as
    // it was. The result is 0 on success.
    std::int32_t encrypt_file(const QString& source, const QString& destination);
    std::int32_t decrypt_file(const QString& source, const QString& destination);

private:
    QString key_;
    KdfCost cost_;
};

} // namespace tav
