// Backup archive benchmark: a backup of a data directory into one archive and its restore into
// an empty folder, at each compression level, as the backup window runs them (the databases
// read from the engine's consistent copy).
//
// Data (made once in <temp>/vendra-backup-bench, or $VENDRA_BENCH_DIR, and reused while its
// marker file is there; delete the folder to make it again): the encrypted rivex.db of the
// size asked for, filled with sales-like rows, and an unencrypted exchange table Tr_Sales.db of
// a quarter of that size.
//
// Prints the speed of the engine's consistent copies alone, then per level: the backup's and
// the restore's speed in MB/s of input data, and the compression rate. Goal: the archive code is
// not the bottleneck: backup and restore well above the disk's own speed at the fastest level,
// with memory independent of the size.
//
// Run: build-bench/bench/backup_bench [size in MB, default 1024]
#include "backoffice/backup.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <random>

namespace {

void fill(const QString &path, const QString &key, qint64 bytes)
{
    QFile::remove(path);
    auto db = db::Database::open(path, key);
    db->exec(QStringLiteral("CREATE TABLE RvSales (TRANSTYPE TEXT, TRANSNO TEXT, CUSTNO TEXT, "
                            "TRANSDATE TEXT, PROD_CODE TEXT, DESCRIPT TEXT, QTY REAL, "
                            "PRICE REAL, AMOUNT REAL)"));
    std::mt19937 gen(42);
    std::uniform_int_distribution<int> code(1, 20000), qty(1, 12), cents(50, 500000);
    const QStringList words = {"Bread", "Milk", "Sugar", "Rice", "Soap", "Tea", "Flour", "Maize",
        "Salt", "Oil", "White", "Brown", "500g", "1kg", "2L", "Pack"};
    db->startTransaction();
    int n = 0;
    for (;;) {
        auto s = db->prepare(QStringLiteral("INSERT INTO RvSales VALUES (?,?,?,?,?,?,?,?,?)"));
        const int c = code(gen);
        s.bind(1, QStringLiteral("CSL"));
        s.bind(2, QString::number(100000 + n));
        s.bind(3, QStringLiteral("CASH01"));
        s.bind(4,
            QStringLiteral("2026-%1-%2")
                .arg(1 + n % 12, 2, 10, QChar('0'))
                .arg(1 + n % 28, 2, 10, QChar('0')));
        s.bind(5, QStringLiteral("P%1").arg(c, 6, 10, QChar('0')));
        s.bind(6, words[c % 16] + ' ' + words[(c / 16) % 16] + ' ' + words[(c / 256) % 16]);
        s.bind(7, double(qty(gen)));
        s.bind(8, cents(gen) / 100.0);
        s.bind(9, cents(gen) / 10.0);
        s.step();
        if (++n % 10000 == 0 && QFileInfo(path).size() >= bytes)
            break;
        if (n % 200000 == 0) {
            db->commit();
            db->startTransaction();
        }
    }
    db->commit();
}

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 mb = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1024;
    QString dir = qEnvironmentVariable("VENDRA_BENCH_DIR");
    if (dir.isEmpty())
        dir = QDir::tempPath() + QStringLiteral("/vendra-backup-bench");
    const QString data = dir + QStringLiteral("/data");
    QDir().mkpath(data);
    QDir().mkpath(dir + QStringLiteral("/config/vendra"));
    QFile ini(dir + QStringLiteral("/config/vendra/client.ini"));
    if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ini.write(QStringLiteral("[Aliases]\nRivex=%1\n\n[Security]\nTablePassword=BENCH\n")
                      .arg(data)
                      .toUtf8());
    ini.close();
    ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    qputenv("XDG_CONFIG_HOME", (dir + QStringLiteral("/config")).toUtf8());

    const QString marker = dir + QStringLiteral("/made-%1").arg(mb);
    if (!QFileInfo::exists(marker)) {
        QElapsedTimer t;
        t.start();
        fill(data + QStringLiteral("/rivex.db"), QStringLiteral("BENCH"), mb << 20);
        fill(data + QStringLiteral("/Tr_Sales.db"), QString(), (mb << 20) / 4);
        QFile(marker).open(QIODevice::WriteOnly);
        std::printf("made the data directory in %.1f s\n", seconds(t));
    }
    const double input
        = double(QFileInfo(data + "/rivex.db").size() + QFileInfo(data + "/Tr_Sales.db").size())
        / (1 << 20);
    std::printf("data directory: %.0f MB (rivex.db encrypted, Tr_Sales.db plain)\n", input);
    {
        QElapsedTimer t;
        t.start();
        for (const char *file : {"rivex.db", "Tr_Sales.db"})
            db::Database::snapshot(data + '/' + file, dir + QStringLiteral("/copy.db"));
        QFile::remove(dir + QStringLiteral("/copy.db"));
        std::printf(
            "consistent copies alone (part of every backup): %.1f MB/s\n", input / seconds(t));
    }
    std::printf("%-10s %12s %12s %8s %12s\n", "level", "backup MB/s", "restore MB/s", "rate %",
        "archive MB");

    const char *names[] = {"fastest", "none", "default", "max"};
    for (TCompressionLevel level : {clFastest, clNone, clDefault, clMax}) {
        const QString archive = dir + QStringLiteral("/bench.bck");
        const QString target = dir + QStringLiteral("/restored");
        QDir(target).removeRecursively();
        TBackupFile bf;
        bf.CompressionLevel = level;
        bf.OnError = [](TBackupFile &, int code, const QString &message) {
            std::fprintf(stderr, "error %d: %s\n", code, qPrintable(message));
        };
        bf.OnSnapshot = [](const QString &file, const QString &copy) {
            db::Database::snapshot(file, copy);
            return true;
        };
        QElapsedTimer t;
        t.start();
        if (!bf.Backup({data + QStringLiteral("/*.db")}, archive))
            return 1;
        const double backup = seconds(t);
        const double archived = double(QFileInfo(archive).size()) / (1 << 20);
        const int rate = bf.CompressionRate();
        t.restart();
        if (!bf.Restore(archive, target))
            return 1;
        const double restore = seconds(t);
        std::printf("%-10s %12.1f %12.1f %8d %12.0f\n", names[level], input / backup,
            input / restore, rate, archived);
        std::fflush(stdout);
        QFile::remove(archive);
        QDir(target).removeRecursively();
    }
    return 0;
}
