#pragma once

#include <cstddef>
#include <cstdint>

// Reads bytes as a backup archive (and as its second volume): the archive information, then a
// restore into a folder of its own, alternately with and without the stored folders. Aborts
// when anything was written outside that folder. Shared by the fuzzer and the suite's replay
// of the seed corpus.
int BackupFuzzOne(const uint8_t *data, size_t size);
