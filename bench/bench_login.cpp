// What a login costs: deriving the key from the password, decrypting the database file and
// opening it; and the component's raw throughput.

#include "db/connection.h"
#include "db/recordset.h"
#include "db/schema.h"
#include "shell/cryptolight.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tav;

namespace {

// One temporary folder for the whole run. It lives until the static is destroyed at exit, and
// every file these benchmarks write goes into it.
QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}
QString path(const char* f) {
    return folder().filePath(QString::fromLatin1(f));
}

// A database with `targets` targets, each with three tools, encrypted as at shutdown.
void prepare_database(int targets, KdfCost cost) {
    // create_database throws when the file exists, and this runs once for each argument pair, so
    // any earlier copy is removed first.
    QFile::remove(path("velkari.tk"));
    create_database(path("velkari.tk"));
    {
        Connection c;
        c.open_file(path("velkari.tk"));
        c.in_transaction([&] {
            RecordSet t(c), k(c);
            // Both sets are opened only so that rows can be added through them. The numbers pick
            // the category-1 targets and the tools of target 0.
            t.open(QLatin1String(sql::targets_of_category), 1);
            k.open(QLatin1String(sql::tools_of_target), 0);
            for (int i = 0; i < targets; ++i) {
                t.add_new();
                // The key that add_new reserved, read back so that each of the three tool rows can
                // name its target in numero.
                const qint64 id = t.value(QStringLiteral("tav_numero")).toLongLong();
                t.set_value(QStringLiteral("kategoria"), 1);
                t.set_value(QStringLiteral("nimi"), QStringLiteral("Target %1").arg(i));
                t.set_value(QStringLiteral("teksti"), QString(400, QLatin1Char('c')));
                t.set_value(QStringLiteral("teksti2"), QString(200, QLatin1Char('r')));
                t.update();
                for (int j = 0; j < 3; ++j) {
                    k.add_new();
                    k.set_value(QStringLiteral("numero"), id);
                    k.set_value(QStringLiteral("nimi"), QStringLiteral("Tool"));
                    k.set_value(QStringLiteral("teksti"), QString(300, QLatin1Char('p')));
                    k.update();
                }
            }
        });
    }
    // BM_login decrypts with a CryptoLight built without a cost, so the cost chosen here is what
    // that benchmark's second argument varies.
    CryptoLight crypto(cost);
    crypto.set_key(QStringLiteral("Password"));
    crypto.encrypt_file(path("velkari.tk"), path("velkari.tk_sal"));
    // Only the encrypted file is left, as at shutdown. Each BM_login iteration recreates the plain
    // file by decrypting it.
    QFile::remove(path("velkari.tk"));
}

// From OK to an open database: derive, decrypt, open with the exclusive lock. With the second
// argument 0 the file's key derivation costs next to nothing: what is left is the decryption.
void BM_login(benchmark::State& state) {
    prepare_database(int(state.range(0)),
                     state.range(1) ? KdfCost::moderate() : KdfCost::minimal());
    // Size of the encrypted file, reported afterwards as the file_bytes counter.
    const qint64 size = QFile(path("velkari.tk_sal")).size();
    for (auto _ : state) {
        CryptoLight crypto;
        crypto.set_key(QStringLiteral("Password"));
        crypto.decrypt_file(path("velkari.tk_sal"), path("velkari.tk"));
        // Destroyed at the end of each iteration. That closes the handle and releases the
        // exclusive lock before the next decryption overwrites the file.
        Connection c;
        // The text goes through data_source_of, which finds the path after the data-source key and
        // drops the trailing ';'.
        c.open(QLatin1String(sql::connection_text_prefix) + path("velkari.tk") + QLatin1Char(';'));
        benchmark::DoNotOptimize(c.handle());
    }
    state.counters["file_bytes"] = double(size);
}
// Four runs: 100 and 10,000 targets, each with the costly and with the minimal derivation. Five
// iterations each, because every iteration includes a full login.
BENCHMARK(BM_login)
    ->ArgsProduct({{100, 10000}, {1, 0}})
    ->ArgNames({"targets", "costly_key"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_derive_key(benchmark::State& state) {
    // An empty file, so encrypting it spends its time on everything but the data.
    QFile f(path("tiny"));
    f.open(QIODevice::WriteOnly);
    f.close();
    const KdfCost cost = state.range(0) ? KdfCost::moderate() : KdfCost::minimal();
    CryptoLight crypto(cost);
    crypto.set_key(QStringLiteral("Password"));
    for (auto _ : state)
        crypto.encrypt_file(path("tiny"), path("tiny_sal"));
    state.SetLabel(state.range(0) ? "database cost (ops 3, 256 MiB)" : "profile cost (minimal)");
}
BENCHMARK(BM_derive_key)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_throughput(benchmark::State& state) {
    const bool decrypt = state.range(0) == 1;
    // 16 MiB of 'x'. It is encrypted once before the loop so that the decrypt variant has an input
    // from the first iteration on.
    QByteArray data(16 * 1024 * 1024, 'x');
    QFile f(path("big"));
    f.open(QIODevice::WriteOnly);
    f.write(data);
    f.close();
    CryptoLight crypto(KdfCost::minimal());
    crypto.set_key(QStringLiteral("Password"));
    crypto.encrypt_file(path("big"), path("big_sal"));
    for (auto _ : state) {
        if (decrypt)
            crypto.decrypt_file(path("big_sal"), path("big_back"));
        else
            crypto.encrypt_file(path("big"), path("big_sal"));
    }
    // Total bytes handled, so the report shows throughput per second.
    state.SetBytesProcessed(int64_t(state.iterations()) * data.size());
    state.SetLabel(decrypt ? "decrypt 16 MiB" : "encrypt 16 MiB");
}
BENCHMARK(BM_throughput)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The Qt application object exists before any benchmark runs and lives until main returns.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
