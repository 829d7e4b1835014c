// libFuzzer target over the branch import's row check; built when the compiler has libFuzzer.
#include "ExchangeRowFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return ExchangeRowFuzzOne(data, size);
}
