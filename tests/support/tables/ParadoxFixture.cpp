/*
 * Builds Paradox tables and their MB blob files in memory. Records are added as raw field bytes
 * made by the Px functions; Bytes then writes the header, spreads the records over fixed-size
 * blocks and links these by number in both directions. HeaderSize and Bytes each walk the same
 * header layout and must be changed together. For blobs, ParadoxMbFixture stores the value and
 * returns a reference, which PxBlobField puts into the record. Dates and sortable numbers rest on
 * the helpers of the dBASE fixture.
 */
#include "ParadoxFixture.h"
#include "ByteOrder.h"

#include "DbfFixture.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {

// Type 0x17 takes 17 bytes in a record, as PxBcd makes them, whatever size says; the header still
// gets size itself.
int fieldSize(const PxFieldSpec& f) {
    return f.type == 0x17 ? 17 : f.size;
}

std::int64_t ordinal(int year, int month, int day) {
    return JulianDay(year, month, day) - 1721425;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int ParadoxFixture::RecordSize() const {
    int size = 0;
    for (const auto& f : fields)
        size += fieldSize(f);
    return size;
}

int ParadoxFixture::HeaderSize() const {
    const int dataHeader = versionId >= 5 ? 0x78 : 0x58;
    const int n = static_cast<int>(fields.size());
    int names = 0;
    for (const auto& f : fields)
        names += static_cast<int>(f.name.size()) + 1;
    // Per field 2 bytes of type and size, a 4-byte name pointer and the name with its zero byte.
    // One field "ID" in version 4 gives 88 + 2 + 4 + 4 + 79 + 3 = 180, rounded up to 2048.
    const int used = dataHeader + n * 2 + 4 + n * 4 + (versionId >= 12 ? 261 : 79) + names;
    return (used / 0x800 + 1) * 0x800;
}

// Short values are filled with zero bytes, not blanks, so a missing value equals PxEmpty. The
// fields must be complete before the first record.
void ParadoxFixture::AddRecord(const std::vector<std::string>& fieldBytes) {
    std::string record;
    for (size_t i = 0; i < fields.size(); ++i) {
        std::string v = i < fieldBytes.size() ? fieldBytes[i] : std::string();
        v.resize(static_cast<size_t>(fieldSize(fields[i])), '\0');
        record += v;
    }
    records_.push_back(record);
}

std::string ParadoxFixture::Bytes() const {
    const int recordSize = RecordSize();
    const int blockSize = blockKiB * 1024;
    // Each block starts with 6 bytes of links and size. With 1 KiB blocks and 20-byte records,
    // 1018 / 20 = 50 fit; the record size must lie between 1 and blockSize - 6. recordsPerBlock
    // can only lower the result.
    const int fit = (blockSize - 6) / recordSize;
    const int perBlock = recordsPerBlock > 0 && recordsPerBlock < fit ? recordsPerBlock : fit;
    const int blocks =
        records_.empty() ? 0 : (static_cast<int>(records_.size()) + perBlock - 1) / perBlock;
    // Logical block i (chain order) is stored as physical block number[i].
    std::vector<int> number(static_cast<size_t>(blocks));
    // Block numbers count from 1. Three reversed blocks get 3, 2, 1, so a reader has to follow the
    // links to see the records in order.
    for (int i = 0; i < blocks; ++i)
        number[static_cast<size_t>(i)] = reverseBlocks ? blocks - i : i + 1;

    const int headerSize = HeaderSize();
    std::string out(static_cast<size_t>(headerSize), '\0');
    StoreLe16(out, 0x00, static_cast<unsigned>(recordSize));
    StoreLe16(out, 0x02, static_cast<unsigned>(headerSize));
    out[0x04] = static_cast<char>(fileType);
    out[0x05] = static_cast<char>(blockKiB);
    StoreLe32(out, 0x06,
              recordCountOverride >= 0 ? static_cast<std::uint32_t>(recordCountOverride)
                                       : static_cast<std::uint32_t>(records_.size()));
    StoreLe16(out, 0x0A, static_cast<unsigned>(blocks));
    StoreLe16(out, 0x0C, static_cast<unsigned>(blocks));
    StoreLe16(out, 0x0E, blocks > 0 ? static_cast<unsigned>(number[0]) : 0);
    StoreLe16(out, 0x10, blocks > 0 ? static_cast<unsigned>(number.back()) : 0);
    const unsigned fieldCount = fieldCountOverride >= 0 ? static_cast<unsigned>(fieldCountOverride)
                                                        : static_cast<unsigned>(fields.size());
    StoreLe16(out, 0x21, fieldCount);
    const bool dataHeader = versionId >= 5;
    // From version 5 on this place holds a fixed marker and the encryption value moves to 0x5C.
    // Only the value is stored; the record bytes stay as they were added.
    StoreLe32(out, 0x25, dataHeader ? 0xFF00FF00u : encryption);
    out[0x39] = static_cast<char>(versionId);
    const size_t fieldInfo = dataHeader ? 0x78 : 0x58;
    if (dataHeader) {
        StoreLe16(out, 0x58, 0x0100u | static_cast<unsigned>(versionId));
        StoreLe16(out, 0x5A, 0x0100u | static_cast<unsigned>(versionId));
        StoreLe32(out, 0x5C, encryption);
        StoreLe16(out, 0x6A, codePage);
    }
    size_t pos = fieldInfo;
    for (const auto& f : fields) {
        out[pos++] = static_cast<char>(f.type);
        out[pos++] = static_cast<char>(f.size);
    }
    // The pointers are skipped and stay zero.
    pos += 4 + fields.size() * 4; // table name pointer, field name pointers
    const std::string tableName = "FIXTURE.DB";
    std::memcpy(&out[pos], tableName.data(), tableName.size());
    pos += versionId >= 12 ? 261 : 79;
    for (const auto& f : fields) {
        std::memcpy(&out[pos], f.name.data(), f.name.size());
        pos += f.name.size() + 1;
    }

    std::string data(static_cast<size_t>(blocks) * static_cast<size_t>(blockSize), '\0');
    for (int i = 0; i < blocks; ++i) {
        const size_t at = static_cast<size_t>(number[static_cast<size_t>(i)] - 1) *
                          static_cast<size_t>(blockSize);
        const int first = i * perBlock;
        const int count = std::min(perBlock, static_cast<int>(records_.size()) - first);
        StoreLe16(data, at,
                  i + 1 < blocks ? static_cast<unsigned>(number[static_cast<size_t>(i) + 1]) : 0);
        StoreLe16(data, at + 2,
                  i > 0 ? static_cast<unsigned>(number[static_cast<size_t>(i) - 1]) : 0);
        // Offset of the last record from the first, not a count: three records of 20 bytes give
        // 40, one gives 0. Blocks without records do not arise, since their number is rounded up
        // from the record count.
        StoreLe16(data, at + 4, static_cast<unsigned>((count - 1) * recordSize));
        for (int r = 0; r < count; ++r) {
            const std::string& rec = records_[static_cast<size_t>(first + r)];
            std::memcpy(&data[at + 6 + static_cast<size_t>(r * recordSize)], rec.data(),
                        rec.size());
        }
    }
    return out + data;
}

void ParadoxFixture::Write(const std::string& path) const {
    writeFile(path, Bytes());
}

std::string PxAlpha(const std::string& text, int size) {
    std::string s = text;
    s.resize(static_cast<size_t>(size), '\0');
    return s;
}

std::string PxEmpty(int size) {
    return std::string(static_cast<size_t>(size), '\0');
}

// The value is cut to its width and its sign bit flipped: in 2 bytes, 5 becomes 80 05 and -1
// becomes 7F FF. Eight bytes need their own mask because shifting by 64 is undefined.
std::string PxInteger(std::int64_t value, int bytes) {
    const std::uint64_t sign = 1ull << (bytes * 8 - 1);
    const std::uint64_t mask = bytes == 8 ? ~0ull : (1ull << (bytes * 8)) - 1;
    return BigEndian((static_cast<std::uint64_t>(value) & mask) ^ sign, bytes);
}

std::string PxDate(int year, int month, int day) {
    return PxInteger(ordinal(year, month, day), 4);
}

std::string PxTime(int h, int m, int s, int ms) {
    return PxInteger(((h * 60 + m) * 60 + s) * 1000 + ms, 4);
}

std::string PxDouble(double value) {
    return Level7Double(value);
}

// Unlike Level7Timestamp, the milliseconds go through the sortable double encoding.
std::string PxTimestamp(int year, int month, int day, int h, int m, int s) {
    return PxDouble(static_cast<double>(ordinal(year, month, day)) * 86400000.0 +
                    ((h * 60 + m) * 60 + s) * 1000.0);
}

// The same bytes as PxInteger gives for 1 and 0 in one byte, which leaves 0x00 to the empty field.
std::string PxLogical(bool value) {
    return std::string(1, value ? '\x81' : '\x80');
}

// Takes plain digits with an optional minus and point; the integer part may have at most 32 -
// decimals digits. Surplus decimals are cut, not rounded. "-12.5" with 2 decimals becomes the
// digits 1250 behind zeros; the first byte is 0x42 and the inverted digits end in ED AF, where the
// positive number has 0xC2 and 12 50.
std::string PxBcd(const std::string& decimal, int decimals) {
    const bool negative = !decimal.empty() && decimal[0] == '-';
    std::string intPart, fracPart;
    const std::string body = negative ? decimal.substr(1) : decimal;
    const auto dot = body.find('.');
    intPart = body.substr(0, dot);
    if (dot != std::string::npos)
        fracPart = body.substr(dot + 1);
    fracPart.resize(static_cast<size_t>(decimals), '0');
    std::string digits(static_cast<size_t>(32 - decimals) - intPart.size(), '0');
    digits += intPart + fracPart;
    std::string out(17, '\0');
    out[0] = static_cast<char>((negative ? 0x40 : 0xC0) | decimals);
    for (int i = 0; i < 32; ++i) {
        unsigned nibble = static_cast<unsigned>(digits[static_cast<size_t>(i)] - '0');
        if (negative)
            nibble ^= 0x0F;
        // Byte 0 takes up nibbles 0 and 1, so digits start at nibble 2; even ones go into the high
        // half.
        const int n = i + 2;
        auto& byte = out[static_cast<size_t>(n / 2)];
        byte = static_cast<char>(n % 2 ? (byte & 0xF0) | nibble : (byte & 0x0F) | (nibble << 4));
    }
    return out;
}

// The last 10 bytes are reference, length and a 2-byte number, so size must be at least 10. With
// size 14, "Hello" keeps "Hell" in the record and needs the reference; "Hell" alone fits and gets
// reference 0.
std::string PxBlobField(const std::string& value, int size, std::uint32_t reference) {
    const size_t leader = static_cast<size_t>(size - 10);
    std::string s = value.substr(0, leader);
    s.resize(leader, '\0');
    s += LittleEndian(value.size() <= leader ? 0 : reference, 4);
    s += LittleEndian(value.size(), 4);
    s += LittleEndian(value.empty() ? 0 : 1, 2);
    return s;
}

ParadoxMbFixture::ParadoxMbFixture() : bytes_(4096, '\0') {
    bytes_[0] = 0; // header block
    StoreLe16(bytes_, 1, 1);
}

std::uint32_t ParadoxMbFixture::AddSingle(const std::string& value) {
    const auto offset = static_cast<std::uint32_t>(bytes_.size());
    std::string block(1, '\x02');
    // The 9 bytes in front of the value count too: 4087 bytes fill one block of 4096, 4088 need
    // two.
    const size_t blocks = (value.size() + 9 + 4095) / 4096;
    block += LittleEndian(blocks, 2);
    block += LittleEndian(value.size(), 4);
    block += LittleEndian(1, 2);
    block += value;
    block.resize(blocks * 4096, '\0');
    bytes_ += block;
    // Offsets are multiples of 4096, which leaves the low byte free. 0xFF there marks a block with
    // a single value; AddSmall puts the entry's index there.
    return offset | 0xFFu;
}

// Packs all values into one 4096-byte block. The 5-byte entries from byte 12 on have room for 64
// before the data at 21 * 16 = 336, and the values together may take 235 units of 16 bytes; the
// caller must keep to both limits.
std::vector<std::uint32_t> ParadoxMbFixture::AddSmall(const std::vector<std::string>& values) {
    const auto offset = static_cast<std::uint32_t>(bytes_.size());
    std::string block(4096, '\0');
    block[0] = 3;
    StoreLe16(block, 1, 1);
    std::vector<std::uint32_t> refs;
    size_t unit = 21; // the first 16-byte unit after the pointer table
    for (size_t i = 0; i < values.size(); ++i) {
        const size_t length16 = (values[i].size() + 15) / 16;
        const size_t entry = 12 + i * 5;
        block[entry] = static_cast<char>(unit);
        block[entry + 1] = static_cast<char>(length16);
        StoreLe16(block, entry + 2, 1);
        // Bytes used in the value's last unit: 20 bytes take two units, with 20 - 16 = 4 in the
        // second.
        block[entry + 4] = static_cast<char>(values[i].size() - (length16 - 1) * 16);
        std::memcpy(&block[unit * 16], values[i].data(), values[i].size());
        unit += length16;
        refs.push_back(offset | static_cast<std::uint32_t>(i));
    }
    bytes_ += block;
    return refs;
}

void ParadoxMbFixture::Write(const std::string& path) const {
    writeFile(path, bytes_);
}
