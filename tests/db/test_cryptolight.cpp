// The encryption component: round trips, and every way a file can fail to open.

#include "shell/cryptolight.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tav;

namespace {
// Gives an empty array when the file cannot be opened, so a missing file reads as empty.
QByteArray read_all(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void write_all(const QString& path, const QByteArray& data) {
    QFile f(path);
    // A failure here is recorded and returns from this helper only; the calling test keeps
    // running.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}
QByteArray random_bytes(qsizetype n) {
    QByteArray b(n, Qt::Uninitialized);
    // The fixed seed makes each call reproducible: random_bytes(n) returns the same bytes on every
    // run and every call.
    QRandomGenerator rng(42);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char(rng.bounded(256));
    return b;
}
} // namespace

class TestCryptoLight : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Every test function of this object shares one temporary directory, so fixed names such as
    // "plain" and "sealed" are rewritten by each test.
    QString p(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

private slots:
    void round_trip_gives_the_file_back_byte_for_byte_data() {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QString>("key");
        QTest::newRow("empty file") << QByteArray() << "abcd";
        QTest::newRow("one byte, empty key") << QByteArray("x") << "";
        // 64 * 1024 = 65536 bytes fills exactly one chunk. The next row adds one byte to force a
        // second chunk holding a single byte. 300000 bytes is four full chunks (262144) plus
        // 37856.
        QTest::newRow("exactly one chunk") << random_bytes(64 * 1024) << "qWmoPexNuJ";
        QTest::newRow("chunk plus one") << random_bytes(64 * 1024 + 1) << "Secret";
        QTest::newRow("several chunks") << random_bytes(300 * 1000) << "ZzYy";
    }
    void round_trip_gives_the_file_back_byte_for_byte() {
        QFETCH(QByteArray, plain);
        QFETCH(QString, key);
        write_all(p("plain"), plain);
        CryptoLight c(KdfCost::minimal());
        c.set_key(key);
        QCOMPARE(c.encrypt_file(p("plain"), p("sealed")), 0);
        QCOMPARE(read_all(p("plain")), plain); // source unchanged
        QVERIFY(read_all(p("sealed")) != plain || plain.isEmpty());
        // The key stays in force for the next call.
        QCOMPARE(c.decrypt_file(p("sealed"), p("back")), 0);
        QCOMPARE(read_all(p("back")), plain);
    }

    // The old destination is longer than the new content, so the comparison shows the file is
    // replaced rather than overwritten in place. The mode checks show both outputs end up 0600,
    // whatever mode the earlier file had.
    void destination_is_replaced_and_private() {
        write_all(p("plain"), "new content");
        write_all(p("back"), "old content that is longer than the new one");
        CryptoLight c(KdfCost::minimal());
        c.set_key(QStringLiteral("key"));
        c.encrypt_file(p("plain"), p("sealed"));
        c.decrypt_file(p("sealed"), p("back"));
        QCOMPARE(read_all(p("back")), QByteArray("new content"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(p("back")).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
        QCOMPARE(::stat(QFile::encodeName(p("sealed")).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
    }

    // Each damaged input must raise an error and leave an existing destination untouched.
    void damaged_input_raises_and_writes_no_plain_output_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("kind");
        // What the caller is told: a wrong key, damage behind a start the key opens, or neither.
        using K = CryptoError::Kind;
        QTest::newRow("another key") << "key" << int(K::WrongKey);
        QTest::newRow("key differing in letter case") << "case" << int(K::WrongKey);
        QTest::newRow("truncated in the last chunk") << "truncate" << int(K::Damaged);
        QTest::newRow("cut at a chunk boundary") << "chunk" << int(K::Damaged);
        QTest::newRow("cut inside the first chunk") << "cut-first" << int(K::Damaged);
        QTest::newRow("cut right after the key check") << "cut-check" << int(K::Damaged);
        QTest::newRow("bit flipped in the body") << "flip-body" << int(K::Damaged);
        QTest::newRow("bit flipped in the first chunk") << "flip-first" << int(K::Damaged);
        QTest::newRow("bit flipped in the key check") << "flip-check" << int(K::WrongKey);
        QTest::newRow("bit flipped in the salt") << "flip-salt" << int(K::WrongKey);
        QTest::newRow("bit flipped in the cost") << "flip-cost" << int(K::Other);
        QTest::newRow("bytes appended") << "append" << int(K::Damaged);
        // A forged header must not make a login derive for seconds and gigabytes.
        QTest::newRow("passes above what the program writes") << "ops-forged" << int(K::Other);
        QTest::newRow("memory above what the program writes") << "mem-forged" << int(K::Other);
        QTest::newRow("foreign file") << "foreign" << int(K::Other);
        QTest::newRow("cut inside the header") << "short" << int(K::Damaged);
        QTest::newRow("unknown version") << "version" << int(K::Other);
        QTest::newRow("missing file") << "missing" << int(K::Other);
    }
    void damaged_input_raises_and_writes_no_plain_output() {
        QFETCH(QString, damage);
        QFETCH(int, kind);
        const QByteArray plain = random_bytes(150 * 1000);
        write_all(p("plain"), plain);
        CryptoLight c(KdfCost::minimal());
        c.set_key(QStringLiteral("Password"));
        c.encrypt_file(p("plain"), p("sealed"));
        QByteArray sealed = read_all(p("sealed"));
        // The header is 63 bytes. Going by the offsets damaged below, byte 6 holds the version,
        // the 8 bytes from offset 7 the pass count and the 8 bytes from offset 15 the memory
        // limit, and the salt starts at offset 23.
        const int header = 6 + 1 + 8 + 8 + 16 + 24;
        // Each sealed chunk carries 17 bytes beyond its 65536 plain bytes. The 150000-byte plain
        // text is two full chunks plus 18928 bytes, so the sealed file is 63 + 17 + 2 * 65553 +
        // 18945 = 150131 bytes.
        const int sealed_chunk = 64 * 1024 + 17;
        const int check = 17; // the key check before the chunks
        // Traced offsets: "chunk" cuts at 63 + 17 + 2 * 65553 = 131186, just before the third
        // chunk, so a file ending on a chunk boundary is still Damaged. "cut-check" keeps only the
        // 80 bytes of header and key check. "flip-check" hits byte 66 inside the key check.
        // "flip-salt" hits byte 26, which changes the derived key and so reads as WrongKey.
        // "mem-forged" writes 512 << 20 = 536870912 low byte first into the memory field.
        if (damage == "key")
            c.set_key(QStringLiteral("Passwore"));
        else if (damage == "case")
            c.set_key(QStringLiteral("password"));
        else if (damage == "truncate")
            sealed.chop(10);
        else if (damage == "chunk")
            sealed.truncate(header + check + 2 * sealed_chunk);
        else if (damage == "cut-first")
            sealed.truncate(header + check + 1000);
        else if (damage == "cut-check")
            sealed.truncate(header + check);
        else if (damage == "flip-first")
            sealed[header + check + 100] = char(sealed[header + check + 100] ^ 0x04);
        else if (damage == "flip-check")
            sealed[header + 3] = char(sealed[header + 3] ^ 0x04);
        else if (damage == "flip-body")
            sealed[header + check + sealed_chunk + 100] =
                char(sealed[header + check + sealed_chunk + 100] ^ 0x04);
        else if (damage == "flip-salt")
            sealed[6 + 1 + 16 + 3] = char(sealed[6 + 1 + 16 + 3] ^ 0x01);
        else if (damage == "flip-cost")
            sealed[6 + 1] = char(sealed[6 + 1] ^ 0x01);
        else if (damage == "ops-forged")
            sealed[6 + 1] = 4;
        else if (damage == "mem-forged")
            for (int i = 0; i < 8; ++i)
                sealed[6 + 1 + 8 + i] = char((quint64(512) << 20) >> (8 * i));
        else if (damage == "append")
            sealed.append("extra");
        else if (damage == "foreign")
            sealed = "SQLite format 3" + QByteArray(5000, '\0');
        else if (damage == "short")
            sealed.truncate(20);
        else if (damage == "version")
            sealed[6] = 9;
        if (damage == "missing")
            QFile::remove(p("sealed"));
        else
            write_all(p("sealed"), sealed);

        write_all(p("out"), "previous plain file");
        QVERIFY_THROWS_EXCEPTION(CryptoError, c.decrypt_file(p("sealed"), p("out")));
        QVERIFY_THROWS_EXCEPTION(CryptoError, c.check_file(p("sealed")));
        // The throw is already verified above, so this catch runs and only the kind is compared.
        try {
            c.check_file(p("sealed"));
        } catch (const CryptoError& e) {
            QCOMPARE(int(e.kind()), kind);
        }
        QCOMPARE(read_all(p("out")), QByteArray("previous plain file"));
        // No temporary plain file is left behind either.
        QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("out.tmp-*")}, QDir::Files),
                 QStringList());
    }

    // Files written at two different costs both decrypt with a reader built at a third cost, so
    // decryption takes the cost from each file's header rather than from the object.
    void derivation_cost_is_read_from_each_file() {
        write_all(p("plain"), "profile");
        CryptoLight writer(KdfCost::minimal());
        writer.set_key(QStringLiteral("k"));
        writer.encrypt_file(p("plain"), p("cheap"));
        writer.encrypt_file(p("plain"), p("dearer"), {3, 16 * 1024 * 1024});
        CryptoLight reader(KdfCost::moderate()); // its own cost does not matter for reading
        reader.set_key(QStringLiteral("k"));
        reader.decrypt_file(p("cheap"), p("a"));
        reader.decrypt_file(p("dearer"), p("b"));
        QCOMPARE(read_all(p("a")), QByteArray("profile"));
        QCOMPARE(read_all(p("b")), QByteArray("profile"));
    }

    // The old file is encrypted under the key "Old". The child then tries to replace it under
    // "New" and is killed mid-way, after which the file must still decrypt with "Old" to the old
    // bytes.
    void killed_while_writing_leaves_the_old_encrypted_file() {
        // The previous run's encrypted file.
        const QByteArray old_plain = random_bytes(100 * 1000);
        write_all(p("plain"), old_plain);
        CryptoLight c(KdfCost::minimal());
        c.set_key(QStringLiteral("Old"));
        c.encrypt_file(p("plain"), p("velkari.tk_sal"));

        // A new encryption reads from a pipe we control, so it is surely mid-way when killed.
        const QString fifo = p("source.fifo");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QProcess proc;
        // The helper reads its source from the FIFO and targets the existing encrypted file as its
        // destination.
        proc.start(QStringLiteral(ENCRYPT_UNTIL_KILLED),
                   {fifo, p("velkari.tk_sal"), QStringLiteral("New")});
        QVERIFY(proc.waitForStarted());
        // Opening a FIFO for writing blocks until the child opens it for reading, so by the time
        // this returns the child is reading its source.
        int w = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
        QVERIFY(w >= 0);
        const QByteArray block = random_bytes(256 * 1024);
        // A pipe holds 64 KiB: once this write returns, the encryption has read most of it.
        QCOMPARE(::write(w, block.constData(), size_t(block.size())), ssize_t(block.size()));
        ::kill(pid_t(proc.processId()), SIGKILL);
        // SIGKILL gives the child no chance to clean up, so what is on disk now is what an abrupt
        // end leaves.
        QVERIFY(proc.waitForFinished());
        ::close(w);
        // The half-written file had no name: nothing is left behind.
        QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("velkari.tk_sal.tmp-*")}, QDir::Files),
                 QStringList());

        c.set_key(QStringLiteral("Old"));
        c.decrypt_file(p("velkari.tk_sal"), p("back"));
        // The old encrypted file still decrypts to its old bytes, so the replacement never took
        // its name.
        QCOMPARE(read_all(p("back")), old_plain);
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestCryptoLight)
#include "test_cryptolight.moc"
