#pragma once
// The fuzz input of a table reader: two little-endian bytes with the length of the table file,
// the table file, then the file beside it (memo, .MB or .cpg). Every field of every record is
// read as text; a damaged table may only end in EDatabaseError.
#include "ByteSource.h"
#include "Table.h"
#include "TableReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

template <typename Reader> int FuzzTableReader(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::size_t tableSize = std::min<std::size_t>(data[0] | (data[1] << 8), size - 2);
    const std::uint8_t* table = data + 2;
    const std::uint8_t* sibling = table + tableSize;
    const std::size_t siblingSize = size - 2 - tableSize;
    const TSiblingOpener siblings = [&](const std::string&) -> std::unique_ptr<TByteSource> {
        if (siblingSize == 0)
            return nullptr;
        return std::make_unique<TMemorySource>(sibling, siblingSize);
    };
    try {
        Reader reader(std::make_unique<TMemorySource>(table, tableSize), siblings);
        const int fields = static_cast<int>(reader.FieldDefs().size());
        std::string text;
        std::size_t total = 0;
        for (bool more = reader.First(); more; more = reader.Next())
            for (int f = 0; f < fields; ++f) {
                reader.FieldText(f, text);
                total += text.size();
            }
        // Out of range indexes give empty texts, never a fault.
        reader.FieldText(-1, text);
        reader.FieldText(fields, text);
        (void)total;
    } catch (const EDatabaseError&) {
    }
    return 0;
}
