#pragma once
// Writes Paradox tables byte by byte for the tests: versions 3 to 7, blocks filled as asked and
// chained in an order other than their order in the file, and ".MB" files with both kinds of
// BLOb blocks. It knows nothing of the reader; the oracle tests check it against pxlib.
#include <cstdint>
#include <string>
#include <vector>

struct PxFieldSpec {
    std::string name;
    unsigned char type = 0x01; // the field types of the header (0x01 alpha, 0x02 date, ...)
    unsigned char size = 10;   // for BCD (0x17): the number of decimals
};

class ParadoxFixture {
public:
    int versionId = 12; // 3 (Paradox 3) ... 12 (Paradox 7)
    int blockKiB = 2;
    unsigned codePage = 1252; // only written from Paradox 4 on
    unsigned fileType = 2;    // 0 keyed, 2 not keyed
    std::uint32_t encryption = 0;
    std::vector<PxFieldSpec> fields;
    int recordsPerBlock = 0;    // 0: as many as fit
    bool reverseBlocks = false; // chain the blocks from the file's end to its start
    int recordCountOverride = -1;
    int fieldCountOverride = -1;

    int RecordSize() const;
    int HeaderSize() const;
    void AddRecord(const std::vector<std::string>& fieldBytes);
    std::string Bytes() const;
    void Write(const std::string& path) const;

private:
    std::vector<std::string> records_;
};

// Field bytes.
std::string PxAlpha(const std::string& text, int size);
std::string PxEmpty(int size);
std::string PxInteger(std::int64_t value, int bytes); // S: 2, I/+/D/T: 4
std::string PxDate(int year, int month, int day);
std::string PxTime(int h, int m, int s, int ms = 0);
std::string PxDouble(double value);
std::string PxTimestamp(int year, int month, int day, int h, int m, int s);
std::string PxLogical(bool value);
// A decimal text ("-123.45") as a BCD field of that many decimals.
std::string PxBcd(const std::string& decimal, int decimals);
// A memo or BLOb field of that size: the leading bytes of the value, then where it is.
std::string PxBlobField(const std::string& value, int size, std::uint32_t reference);

// An ".MB" file.
class ParadoxMbFixture {
public:
    ParadoxMbFixture();
    // A value in blocks of its own; returns the reference for PxBlobField.
    std::uint32_t AddSingle(const std::string& value);
    // Small values sharing one sub-allocated block; returns their references.
    std::vector<std::uint32_t> AddSmall(const std::vector<std::string>& values);
    const std::string& Bytes() const { return bytes_; }
    void Write(const std::string& path) const;

private:
    std::string bytes_;
};
