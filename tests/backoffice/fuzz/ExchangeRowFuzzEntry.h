#pragma once

#include <cstddef>
#include <cstdint>

// Reads bytes as one row of a branch file, a field a line "NAME=value" (value "n" an empty
// field, "d:text" a number read from text, "b:" and eight bytes a double as stored, anything
// else text), and runs it through the import's row check. Aborts when the check accepts a row
// the import could not book: a number that is not finite, a product not in the warehouse, or a
// serial range that is not whole or longer than the quantity; or when the transfer file's check
// accepts a row the branch check refuses, or a range longer than a transfer line may carry.
// Shared by the fuzzer and the suite's replay of the seed corpus.
int ExchangeRowFuzzOne(const uint8_t *data, size_t size);
