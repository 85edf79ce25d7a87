/*
 * Builds table and memo files in memory and writes them out in one go. A test sets the public
 * members of DbfFixture first, then adds records, which are laid out by the fields known at that
 * moment; Bytes joins header, field descriptors and records. The free functions encode single
 * values as the raw bytes that AddRecord takes. A DbfMemoFixture grows its own file, and the block
 * number from its Add goes into the table through DbfMemoRef.
 */
#include "DbfFixture.h"
#include "ByteOrder.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::uint64_t doubleBits(double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

// Day count in which 0001-01-01 is 1: its Julian day is 1721426. 2000-01-01 gives 2451545 -
// 1721425 = 730120.
std::int64_t ordinal(int year, int month, int day) {
    return JulianDay(year, month, day) - 1721425;
}

} // namespace

int DbfFixture::RecordLength() const {
    // The first byte of a record is its deletion flag, so a single field of 10 bytes makes records
    // of 11.
    int length = 1;
    for (const auto& f : fields)
        length += f.length;
    return length;
}

// Must agree with the offsets used in Bytes. Two fields in version 0x03 give 32 + 2 * 32 + 1 = 97,
// the 1 being the 0x0D terminator; Visual FoxPro adds 263 bytes after it, which stay zero.
int DbfFixture::HeaderLength() const {
    const int descriptors = static_cast<int>(fields.size()) * (Level7() ? 48 : 32);
    return (Level7() ? 68 : 32) + descriptors + 1 + (VisualFoxPro() ? 263 : 0);
}

// Missing values become blanks and surplus ones are ignored, so the record's length fits
// RecordLength as long as fields is not changed afterwards.
void DbfFixture::AddRecord(const std::vector<std::string>& values, bool deleted) {
    std::string record(1, deleted ? '*' : ' ');
    for (size_t i = 0; i < fields.size(); ++i) {
        std::string v = i < values.size() ? values[i] : std::string();
        v.resize(static_cast<size_t>(fields[i].length), ' ');
        record += v;
    }
    records_.push_back(record);
}

std::string DbfFixture::Bytes() const {
    const int headerLength = HeaderLength();
    std::string out(static_cast<size_t>(headerLength), '\0');
    out[0] = static_cast<char>(version);
    out[1] = 100; // 2000-01-01, fixed so that files are reproducible
    out[2] = 1;
    out[3] = 1;
    // The overrides change only the numbers stored in the header, not the layout, so a test can
    // make a header that disagrees with its data.
    StoreLe32(out, 4,
              recordCountOverride >= 0 ? static_cast<std::uint32_t>(recordCountOverride)
                                       : static_cast<std::uint32_t>(records_.size()));
    StoreLe16(
        out, 8,
        static_cast<unsigned>(headerLengthOverride >= 0 ? headerLengthOverride : headerLength));
    StoreLe16(
        out, 10,
        static_cast<unsigned>(recordLengthOverride >= 0 ? recordLengthOverride : RecordLength()));
    out[15] = static_cast<char>(encrypted);
    out[29] = static_cast<char>(languageDriver);
    const size_t start = Level7() ? 68 : 32;
    const size_t size = Level7() ? 48 : 32;
    const size_t nameSize = Level7() ? 32 : 11;
    // Offset of the field within the record; it starts at 1, behind the deletion flag.
    unsigned displacement = 1;
    for (size_t i = 0; i < fields.size(); ++i) {
        const auto& f = fields[i];
        const size_t at = start + i * size;
        // Cut to one byte less than the name area, so that a zero byte from the blank header ends
        // the name.
        std::memcpy(&out[at], f.name.data(), std::min(f.name.size(), nameSize - 1));
        out[at + nameSize] = f.type;
        // A text field of 300 bytes stores 44 here and 1 in the decimal count: 1 * 256 + 44.
        out[at + (Level7() ? 33 : 16)] = static_cast<char>(f.length & 0xFF);
        // Long text fields keep their length's high byte in the decimal count.
        const int decimals = f.type == 'C' && f.length > 255 ? f.length >> 8 : f.decimals;
        out[at + (Level7() ? 34 : 17)] = static_cast<char>(decimals);
        if (!Level7())
            StoreLe32(out, at + 12, displacement);
        if (VisualFoxPro())
            out[at + 18] = static_cast<char>(f.flags);
        displacement += static_cast<unsigned>(f.length);
    }
    out[start + fields.size() * size] = 0x0D;
    for (const auto& r : records_)
        out += r;
    out += '\x1A';
    return out;
}

void DbfFixture::Write(const std::string& path) const {
    writeFile(path, Bytes());
}

std::string DbfText(const std::string& text, int length) {
    std::string s = text;
    s.resize(static_cast<size_t>(length), ' ');
    return s;
}

// Digits that are too long lose their end: "12345" in 3 bytes gives "123", while "42" in 5 gets
// three blanks in front.
std::string DbfNumber(const std::string& digits, int length) {
    if (static_cast<int>(digits.size()) >= length)
        return digits.substr(0, static_cast<size_t>(length));
    return std::string(static_cast<size_t>(length) - digits.size(), ' ') + digits;
}

std::string DbfDate(int year, int month, int day) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", year, month, day);
    return buf;
}

std::string DbfMemoRef(std::uint32_t block, int length) {
    if (length == 4)
        return LittleEndian(block, 4);
    return DbfNumber(std::to_string(block), length);
}

std::string LittleEndian(std::uint64_t value, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i)
        s += static_cast<char>((value >> (8 * i)) & 0xFF);
    return s;
}

std::string BigEndian(std::uint64_t value, int bytes) {
    std::string s;
    for (int i = bytes - 1; i >= 0; --i)
        s += static_cast<char>((value >> (8 * i)) & 0xFF);
    return s;
}

std::string DoubleLE(double value) {
    return LittleEndian(doubleBits(value), 8);
}
std::string DoubleBE(double value) {
    return BigEndian(doubleBits(value), 8);
}

// With the sign bit flipped, the bytes compare in numeric order: -1 is 7F FF FF FF, 0 is 80 00 00
// 00.
std::string Level7Integer(std::int32_t value) {
    return BigEndian(static_cast<std::uint32_t>(value) ^ 0x80000000u, 4);
}

// Negative numbers have all bits inverted, others only the sign bit set, so bytewise order is
// numeric order: -1.0 starts with 40 0F, 1.0 with BF F0.
std::string Level7Double(double value) {
    std::uint64_t bits = doubleBits(value);
    bits = (bits >> 63) ? ~bits : bits | (1ull << 63);
    return BigEndian(bits, 8);
}

// Stored as a plain big-endian double, without the bit changes of Level7Double.
std::string Level7Timestamp(int year, int month, int day, int h, int m, int s) {
    const double ms = static_cast<double>(ordinal(year, month, day)) * 86400000.0 +
                      ((h * 60 + m) * 60 + s) * 1000.0;
    return DoubleBE(ms);
}

std::string VfpDateTime(int year, int month, int day, int h, int m, int s) {
    return LittleEndian(static_cast<std::uint64_t>(JulianDay(year, month, day)), 4) +
           LittleEndian(static_cast<std::uint32_t>(((h * 60 + m) * 60 + s) * 1000), 4);
}

// January and February count as months 10 and 11 of the year before (a is 1), which puts the leap
// day at the end of the counted year.
std::int64_t JulianDay(int year, int month, int day) {
    // The civil-to-Julian-day formula of the astronomers (Gregorian calendar).
    const int a = (14 - month) / 12;
    const std::int64_t y = year + 4800 - a;
    const int m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

// The header fills 512 bytes for FoxPro and one block otherwise, so with default sizes the first
// memo is block 8 (512 / 64) or block 1. A FoxPro block size has to divide 512 for block numbers
// to meet the data.
DbfMemoFixture::DbfMemoFixture(Format format, int blockSize)
    : format_(format),
      blockSize_(blockSize > 0 ? blockSize : (format == Format::FoxPro ? 64 : 512)) {
    bytes_.assign(static_cast<size_t>(format == Format::FoxPro ? 512 : blockSize_), '\0');
    if (format_ == Format::DBase4)
        StoreLe16(bytes_, 20, static_cast<unsigned>(blockSize_));
    if (format_ == Format::FoxPro) {
        bytes_[6] = static_cast<char>((blockSize_ >> 8) & 0xFF);
        bytes_[7] = static_cast<char>(blockSize_ & 0xFF);
    }
}

// dBASE III marks the end of the text, the others store a length: for "abc" dBASE IV writes 11,
// counting its 8 leading bytes, and FoxPro 3.
std::uint32_t DbfMemoFixture::Add(const std::string& text) {
    const auto block = static_cast<std::uint32_t>(bytes_.size() / static_cast<size_t>(blockSize_));
    std::string data;
    switch (format_) {
    case Format::DBase3:
        data = text + "\x1A\x1A";
        break;
    case Format::DBase4:
        // The explicit 4 is needed because the literal ends in a zero byte, where a plain
        // conversion would stop.
        data = std::string("\xFF\xFF\x08\x00", 4) + LittleEndian(text.size() + 8, 4) + text;
        break;
    case Format::FoxPro:
        data = BigEndian(1, 4) + BigEndian(text.size(), 4) + text;
        break;
    }
    // Rounded up to whole blocks, which keeps the next memo on a block boundary: 602 bytes take
    // two blocks of 512.
    const size_t blocks =
        (data.size() + static_cast<size_t>(blockSize_) - 1) / static_cast<size_t>(blockSize_);
    data.resize(blocks * static_cast<size_t>(blockSize_), '\0');
    bytes_ += data;
    // The next free block, as the formats keep it in their first four bytes.
    const auto next = static_cast<std::uint32_t>(bytes_.size() / static_cast<size_t>(blockSize_));
    if (format_ == Format::FoxPro) {
        const std::string be = BigEndian(next, 4);
        bytes_.replace(0, 4, be);
    } else {
        StoreLe32(bytes_, 0, next);
    }
    return block;
}

void DbfMemoFixture::Write(const std::string& path) const {
    writeFile(path, bytes_);
}
