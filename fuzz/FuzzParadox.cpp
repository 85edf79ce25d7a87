/*
 * Runs the shared table-reader fuzz routine with TParadoxReader as the reader.
 */
#include "ParadoxReader.h"
#include "TablesFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return FuzzTableReader<TParadoxReader>(data, size);
}
