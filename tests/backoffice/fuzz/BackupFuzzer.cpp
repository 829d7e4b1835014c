// libFuzzer target over the archive reader; built only with VENDRA_FUZZ.
#include "BackupFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return BackupFuzzOne(data, size);
}
