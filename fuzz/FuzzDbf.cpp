#include "DbfReader.h"
#include "TablesFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return FuzzTableReader<TDbfReader>(data, size);
}
