// Test helper: encrypts argv[1] into argv[2] with key argv[3]. The test feeds the source through a
// pipe and kills this process while the encrypted file is being written.

#include "shell/cryptolight.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) return 2;
    tav::CryptoLight c(tav::KdfCost::minimal());
    c.set_key(QString::fromLatin1(argv[3]));
    try {
        c.encrypt_file(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
