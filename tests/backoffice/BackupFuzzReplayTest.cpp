// The fuzzer's seed corpus, replayed through its entry: every archive in it is read and
// restored without a crash and without a write outside the target.
#include "fuzz/BackupFuzzEntry.h"
#include "fuzz/ReplayCorpus.h"

TEST(BackupFuzzReplay, TheSeedCorpusIsReadSafely)
{
    replayCorpus(QStringLiteral(VENDRA_FUZZ_CORPUS), BackupFuzzOne, 5);
}
