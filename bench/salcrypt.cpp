// Benchmark front end to the encryption component: salcrypt enc|dec KEY SOURCE DESTINATION.
// Uses the key-derivation cost the program uses for the database file.

#include "shell/cryptolight.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 5 || (std::strcmp(argv[1], "enc") != 0 && std::strcmp(argv[1], "dec") != 0)) {
        std::fprintf(stderr, "usage: salcrypt enc|dec KEY SOURCE DESTINATION\n");
        return 2;
    }
    try {
        tav::CryptoLight c(tav::KdfCost::moderate());
        c.set_key(QString::fromLocal8Bit(argv[2]));
        const QString src = QString::fromLocal8Bit(argv[3]), dst = QString::fromLocal8Bit(argv[4]);
        if (argv[1][0] == 'e')
            c.encrypt_file(src, dst);
        else
            c.decrypt_file(src, dst);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "salcrypt: %s\n", e.what());
        return 1;
    }
    return 0;
}
