// The fuzzer's seed corpus, replayed through its entry: every archive in it is read and
// restored without a crash and without a write outside the target.
#include "fuzz/BackupFuzzEntry.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(BackupFuzzReplay, TheSeedCorpusIsReadSafely)
{
    const QDir corpus(QStringLiteral(VENDRA_FUZZ_CORPUS));
    const QStringList seeds = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_GE(seeds.size(), 5);
    for (const QString &seed : seeds) {
        SCOPED_TRACE(seed.toStdString());
        QFile f(corpus.filePath(seed));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_EQ(BackupFuzzOne(
                      reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())),
            0);
    }
}
