#pragma once

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// Replays a fuzzer's seed corpus through its entry, as the suite's normal test of it: every
// seed must be there to read and give 0.
inline void replayCorpus(
    const QString &folder, int (*entry)(const uint8_t *, size_t), qsizetype fewestSeeds)
{
    const QDir corpus(folder);
    const QStringList seeds = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_GE(seeds.size(), fewestSeeds);
    for (const QString &seed : seeds) {
        SCOPED_TRACE(seed.toStdString());
        QFile f(corpus.filePath(seed));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_EQ(
            entry(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())), 0);
    }
}
