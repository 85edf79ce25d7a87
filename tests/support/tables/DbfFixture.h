#pragma once
// Writes dBASE tables byte by byte for the tests: every header variant the reader accepts (dBASE
// III to 7, FoxPro, Visual FoxPro), records given as raw field bytes, and memo files. It knows
// nothing of the reader; the oracle tests check it against shapelib where shapelib can read.
#include <cstdint>
#include <string>
#include <vector>

struct DbfFieldSpec {
    std::string name;
    char type = 'C';
    int length = 10;
    int decimals = 0;
    unsigned char flags = 0; // Visual FoxPro: 0x01 system column, 0x02 nullable
};

class DbfFixture {
public:
    unsigned char version = 0x03;
    unsigned char languageDriver = 0;
    unsigned char encrypted = 0;
    std::vector<DbfFieldSpec> fields;
    // When set, written instead of the computed values.
    int recordCountOverride = -1;
    int headerLengthOverride = -1;
    int recordLengthOverride = -1;

    bool Level7() const { return (version & 0x07) == 4; }
    bool VisualFoxPro() const { return version >= 0x30 && version <= 0x32; }
    int RecordLength() const;
    int HeaderLength() const;
    // One record from raw field bytes (each padded with blanks or cut to its field's length).
    void AddRecord(const std::vector<std::string>& values, bool deleted = false);
    std::string Bytes() const;
    void Write(const std::string& path) const;

private:
    std::vector<std::string> records_;
};

// Field bytes.
std::string DbfText(const std::string& text, int length);     // blank padded
std::string DbfNumber(const std::string& digits, int length); // right aligned
std::string DbfDate(int year, int month, int day);            // "YYYYMMDD"
std::string DbfMemoRef(std::uint32_t block, int length = 10); // 10 digits or 4-byte LE
std::string LittleEndian(std::uint64_t value, int bytes);
std::string BigEndian(std::uint64_t value, int bytes);
std::string DoubleLE(double value);
std::string DoubleBE(double value);
// dBASE 7 encodings: integers with the sign bit flipped, doubles sortable, timestamps as
// milliseconds since 31.12.0000.
std::string Level7Integer(std::int32_t value);
std::string Level7Double(double value);
std::string Level7Timestamp(int year, int month, int day, int h, int m, int s);
// Visual FoxPro datetime: Julian day and milliseconds.
std::string VfpDateTime(int year, int month, int day, int h, int m, int s);
std::int64_t JulianDay(int year, int month, int day);

// A memo file; Add returns the block number a record refers to.
class DbfMemoFixture {
public:
    enum class Format { DBase3, DBase4, FoxPro };
    explicit DbfMemoFixture(Format format, int blockSize = 0);
    std::uint32_t Add(const std::string& text);
    const std::string& Bytes() const { return bytes_; }
    void Write(const std::string& path) const;

private:
    Format format_;
    int blockSize_;
    std::string bytes_;
};
