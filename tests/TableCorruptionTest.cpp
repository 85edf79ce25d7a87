// Damaged tables: truncated files, impossible counts and sizes, broken block chains, missing or
// damaged memo files. Each either fails with EDatabaseError (when opening or while reading) or
// opens and reads with empty values where the data is gone -- within a second, never a crash.
#include "ByteOrder.h"
#include "DbfFixture.h"
#include "ParadoxFixture.h"
#include "Table.h"
#include "TableTestUtil.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <unistd.h>

namespace {

// What a damaged table must lead to: an EDatabaseError at whatever point of the read, or a read
// that runs to the end without one.
enum class Outcome { Error, Opens };

// The files of one table, by name, to be damaged before they are written.
using Files = std::map<std::string, std::string>;

// One row of the matrix: a way to damage the files in memory and what reading them must then give.
// The expected values below the outcome are looked at only for Opens.
struct Corruption {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    bool paradox;
    std::function<void(Files&)> damage;
    Outcome outcome;
    // An Opens row has to set this, because the default of -1 can never equal a number of rows.
    int records = -1;                // for Opens: how many records are read
    std::string memoOfRecord1 = "?"; // for Opens: the memo of the second record ("?": unchecked)
};

// Lets GoogleTest show a failing row by its name. It has to stand in the namespace of Corruption
// to be found.
void PrintTo(const Corruption& c, std::ostream* os) {
    *os << c.name;
}

// At 700 characters this is longer than a 512-byte block of a dBASE III memo file and than the 10
// bytes a Paradox memo field here holds itself, so it has to come from the memo file. It must be
// defined before kCases, which copies it while the globals of this file are set up in order.
const std::string kLongMemo(700, 'm');

// Builds the sound dBASE table and its memo file. Record i has the date of January 1 + i, 2000,
// the text "Termin i" and the number i, and each memo is added to the memo file first, because the
// record stores the reference that Add returns. The offsets in kCases depend on these fields, so a
// changed width or order means recounting them.
Files dbfFiles() {
    DbfMemoFixture memo(DbfMemoFixture::Format::DBase3);
    DbfFixture dbf;
    dbf.version = 0x83;
    dbf.fields = {{"DATUM", 'D', 8}, {"BETREFF", 'C', 20}, {"NR", 'N', 5}, {"NOTIZ", 'M', 10}};
    for (int i = 0; i < 10; ++i)
        dbf.AddRecord({DbfDate(2000, 1, 1 + i), "Termin " + std::to_string(i),
                       DbfNumber(std::to_string(i), 5),
                       DbfMemoRef(memo.Add(i == 1 ? kLongMemo : "Notiz " + std::to_string(i)))});
    return {{"t.dbf", dbf.Bytes()}, {"t.dbt", memo.Bytes()}};
}

// Builds the same ten records as dbfFiles in Paradox form, so that one test body can check both
// formats.
Files paradoxFiles() {
    ParadoxMbFixture mb;
    ParadoxFixture px;
    px.blockKiB = 1;
    // Three records to a block spread ten records over four blocks, which gives the chain cases
    // something to break.
    px.recordsPerBlock = 3;
    // The widths put Betreff at 4, Nr at 24 and Notiz at 26 in a record of 46 bytes; the cases
    // that patch a memo reference count on this.
    px.fields = {{"Datum", 0x02, 4}, {"Betreff", 0x01, 20}, {"Nr", 0x03, 2}, {"Notiz", 0x0C, 20}};
    for (int i = 0; i < 10; ++i) {
        const std::string memo = i == 1 ? kLongMemo : "Notiz " + std::to_string(i);
        // A memo of up to 10 characters, such as "Notiz 9", fits in the field and gets the
        // reference 0. Only the long memo of record 1 goes into the .MB file, so damage to that
        // file can affect this record alone.
        px.AddRecord({PxDate(2000, 1, 1 + i), PxAlpha("Termin " + std::to_string(i), 20),
                      PxInteger(i, 2),
                      PxBlobField(memo, 20, memo.size() > 10 ? mb.AddSingle(memo) : 0)});
    }
    return {{"t.db", px.Bytes()}, {"t.mb", mb.Bytes()}};
}

// Reads a little-endian 16-bit value. Nothing checks the range, so two bytes must exist at the
// offset.
unsigned get16(const std::string& s, size_t at) {
    return LoadLe16(reinterpret_cast<const unsigned char*>(s.data()) + at);
}

// Makes a damage step that cuts a file at a place worked out from its own bytes, for cuts that
// depend on the header size or the file length.
std::function<void(Files&)> truncate(const char* file,
                                     std::function<size_t(const std::string&)> at) {
    // The smaller of both sizes is taken because resize would otherwise lengthen a short file with
    // zero bytes. The name must be one of the table's files, since the map would add an empty file
    // for an unknown one.
    return [file, at](Files& f) { f[file].resize(std::min(f[file].size(), at(f[file]))); };
}
std::function<void(Files&)> truncateAt(const char* file, size_t n) {
    return truncate(file, [n](const std::string&) { return n; });
}
// Everything is captured by value, because the step runs long after this call has returned.
std::function<void(Files&)> set16(const char* file, size_t at, unsigned v) {
    return [=](Files& f) { StoreLe16(f[file], at, v); };
}
std::function<void(Files&)> set32(const char* file, size_t at, std::uint32_t v) {
    return [=](Files& f) { StoreLe32(f[file], at, v); };
}
// The offset must lie inside the file; unlike the truncating steps, this one does not limit it.
std::function<void(Files&)> setByte(const char* file, size_t at, unsigned char v) {
    return [=](Files& f) { f[file][at] = static_cast<char>(v); };
}
// Taking the entry out of the map means the file is never written, unlike a cut to 0 bytes, which
// leaves an empty file.
std::function<void(Files&)> remove(const char* file) {
    return [file](Files& f) { f.erase(file); };
}
// Offset of a Paradox data block (1-based) in the file.
size_t block(const std::string& db, unsigned number) {
    // The header size is read from offset 2 of the file itself, so a step must call this before it
    // damages that value. Block 3 starts 2 * 1024 bytes after the header; the 1024 has to match
    // blockKiB in paradoxFiles.
    return get16(db, 2) + (number - 1) * 1024u;
}

// dBASE: header 161 bytes (4 fields), records of 44 bytes, the memo pointer at 34 in a record.
const Corruption kCases[] = {
    {"DbfEmptyFile", false, truncateAt("t.dbf", 0), Outcome::Error},
    {"DbfTruncatedInHeader", false, truncateAt("t.dbf", 20), Outcome::Error},
    {"DbfTruncatedInFieldList", false, truncateAt("t.dbf", 100), Outcome::Error},
    {"DbfTruncatedBeforeRecords", false, truncateAt("t.dbf", 161), Outcome::Error},
    {"DbfTruncatedInRecords", false, truncateAt("t.dbf", 161 + 44 * 5 + 20), Outcome::Error},
    {"DbfWithoutEndOfFileMark", false, truncateAt("t.dbf", 161 + 44 * 10), Outcome::Opens, 10,
     kLongMemo},
    {"DbfRecordCountZero", false, set32("t.dbf", 4, 0), Outcome::Opens, 0},
    {"DbfRecordCountHuge", false, set32("t.dbf", 4, 0xFFFFFFFF), Outcome::Error},
    {"DbfRecordCountOneTooMany", false, set32("t.dbf", 4, 11), Outcome::Error},
    {"DbfRecordLengthZero", false, set16("t.dbf", 10, 0), Outcome::Error},
    {"DbfRecordLengthShorterThanFields", false, set16("t.dbf", 10, 20), Outcome::Error},
    {"DbfRecordLengthLonger", false, set16("t.dbf", 10, 45), Outcome::Error},
    {"DbfHeaderLengthZero", false, set16("t.dbf", 8, 0), Outcome::Error},
    {"DbfHeaderLengthHuge", false, set16("t.dbf", 8, 0xFFFF), Outcome::Error},
    {"DbfHeaderLengthCutsFieldList", false, set16("t.dbf", 8, 96), Outcome::Error},
    {"DbfFieldListWithoutEndMark", false, setByte("t.dbf", 160, 'X'), Outcome::Error},
    {"DbfFieldLengthZero", false, setByte("t.dbf", 32 + 16, 0), Outcome::Error},
    {"DbfFieldPastRecord", false, setByte("t.dbf", 32 + 32 + 16, 200), Outcome::Error},
    {"DbfUnknownVersion", false, setByte("t.dbf", 0, 0x02), Outcome::Error},
    {"DbfEncrypted", false, setByte("t.dbf", 15, 1), Outcome::Error},
    // A memo the table refers to and the memo file cannot give: refused, never an empty text
    // without a word (a salvaging read counts them, TableMemoFileTest).
    {"DbfMemoFileMissing", false, remove("t.dbt"), Outcome::Error},
    {"DbfMemoFileTruncated", false, truncateAt("t.dbt", 512), Outcome::Error},
    {"DbfMemoPointerPastEnd", false,
     [](Files& f) { f["t.dbf"].replace(161 + 44 + 34, 10, DbfMemoRef(4000000000u)); },
     Outcome::Error},
    {"DbfMemoPointerGarbage", false,
     [](Files& f) { f["t.dbf"].replace(161 + 44 + 34, 10, "12ab      "); }, Outcome::Opens, 10, ""},

    // Paradox: 4 blocks of 1 KiB (3, 3, 3 and 1 records), the memo of record 1 in the .MB file.
    {"PxEmptyFile", true, truncateAt("t.db", 0), Outcome::Error},
    {"PxTruncatedInHeader", true, truncateAt("t.db", 0x20), Outcome::Error},
    {"PxTruncatedInDataHeader", true, truncateAt("t.db", 0x70), Outcome::Error},
    {"PxTruncatedInFieldNames", true,
     truncate("t.db", [](const std::string& s) { return get16(s, 2) - 1u; }), Outcome::Error},
    {"PxTruncatedBeforeBlocks", true,
     truncate("t.db", [](const std::string& s) { return get16(s, 2); }), Outcome::Error},
    // The last block cut short after its one record, as some programs leave it: read whole.
    {"PxLastBlockShortAfterItsRecords", true,
     truncate("t.db", [](const std::string& s) { return s.size() - 100; }), Outcome::Opens, 10},
    // Cut inside that record: damaged.
    {"PxTruncatedInLastRecord", true,
     truncate("t.db", [](const std::string& s) { return s.size() - 1024 + 6 + 10; }),
     Outcome::Error},
    {"PxRecordCountZero", true, set32("t.db", 6, 0), Outcome::Opens, 0},
    {"PxRecordCountHuge", true, set32("t.db", 6, 0xFFFFFFFF), Outcome::Error},
    {"PxRecordCountOneTooMany", true, set32("t.db", 6, 11), Outcome::Error},
    {"PxRecordSizeZero", true, set16("t.db", 0, 0), Outcome::Error},
    {"PxRecordSizeWrong", true, set16("t.db", 0, 47), Outcome::Error},
    {"PxHeaderSizeZero", true, set16("t.db", 2, 0), Outcome::Error},
    {"PxHeaderSizeHuge", true, set16("t.db", 2, 0xF800), Outcome::Error},
    {"PxFieldCountZero", true, set16("t.db", 0x21, 0), Outcome::Error},
    {"PxFieldCountPastHeader", true, set16("t.db", 0x21, 0xFFFF), Outcome::Error},
    {"PxFieldCountOneMore", true, set16("t.db", 0x21, 5), Outcome::Error},
    {"PxBlockSizeZero", true, setByte("t.db", 5, 0), Outcome::Error},
    {"PxIndexFile", true, setByte("t.db", 4, 1), Outcome::Error},
    {"PxUnknownVersion", true, setByte("t.db", 0x39, 2), Outcome::Error},
    {"PxEncrypted", true, set32("t.db", 0x5C, 0x12345678), Outcome::Error},
    {"PxChainInACircle", true, [](Files& f) { StoreLe16(f["t.db"], block(f["t.db"], 3), 1); },
     Outcome::Error},
    {"PxChainPastTheEnd", true, set16("t.db", 0x0E, 0x7FFF), Outcome::Error},
    {"PxChainWithoutStart", true, set16("t.db", 0x0E, 0), Outcome::Error},
    {"PxBlockClaimsTooManyRecords", true,
     [](Files& f) { StoreLe16(f["t.db"], block(f["t.db"], 1) + 4, 0x7FFF); }, Outcome::Opens, 10,
     kLongMemo},
    {"PxMbMissing", true, remove("t.mb"), Outcome::Opens, 10, ""},
    {"PxMbTruncated", true, truncateAt("t.mb", 4096 + 100), Outcome::Opens, 10, ""},
    {"PxMbReferencePastEnd", true,
     [](Files& f) {
         auto& db = f["t.db"];
         // Past the 6 bytes of block header and the 46 of record 0, Notiz starts at 26 in record
         // 1. Its first 10 bytes are memo text and the reference into the .MB file follows, here
         // replaced by a place far beyond the end of that file.
         StoreLe32(db, block(db, 1) + 6 + 46 + 26 + 10, 0x7FFFFF00u | 0xFF);
     },
     Outcome::Opens, 10, ""},
    {"PxMbLengthMismatch", true,
     [](Files& f) {
         auto& db = f["t.db"];
         // Four bytes after the start of the reference stands the memo's length: 9999 now
         // contradicts the 700 characters stored in the .MB file.
         StoreLe32(db, block(db, 1) + 6 + 46 + 26 + 14, 9999);
     },
     Outcome::Opens, 10, ""},
};

class DamagedTable : public testing::TestWithParam<Corruption> {};

// CPU time used by the calling thread. Only differences between two calls on the same thread mean
// anything, and work handed to another thread would not be counted.
std::chrono::nanoseconds threadCpuTime() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

TEST_P(DamagedTable, ErrorOrEmptyValuesWithinASecond) {
    const Corruption& c = GetParam();
    TempDir dir;
    // The files are built anew for each case, so no damage carries over to the next one.
    Files files = c.paradox ? paradoxFiles() : dbfFiles();
    c.damage(files);
    for (const auto& [name, bytes] : files)
        dir.Write(name, bytes);
    // The reader's own work on this thread, not the wall clock, which a loaded machine stretches.
    const auto start = threadCpuTime();
    std::vector<std::vector<std::string>> rows;
    std::string error;
    try {
        // Only the table's own name is passed on; the memo file has to be found beside it.
        rows = ReadTableFile(dir.File(c.paradox ? "t.db" : "t.dbf"));
    } catch (const EDatabaseError& e) {
        // A non-empty message is the sign that reading failed, so an error without text would
        // count as a successful read below. Exceptions of other types are not caught here and fail
        // the test.
        error = e.Message();
    }
    const auto elapsed = threadCpuTime() - start;
    // Checked before the outcome, so tables that are refused have to be refused in time as well.
    EXPECT_LT(elapsed, std::chrono::seconds(1));
    if (c.outcome == Outcome::Error) {
        EXPECT_FALSE(error.empty()) << "read " << rows.size() << " records";
        return;
    }
    // The row checks make sense only after a complete read, so the test stops here if there was an
    // error.
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(static_cast<int>(rows.size()), c.records);
    for (size_t r = 0; r < rows.size(); ++r) {
        // Where a memo is expected, record 1 is checked by its memo in column 3 instead of its
        // text in column 1; the other records are checked by their text, which shows that the
        // damage did not shift them.
        if (c.memoOfRecord1 != "?" && r == 1) {
            EXPECT_EQ(rows[r][3], c.memoOfRecord1);
        } else if (r < 3 || c.name != std::string("PxBlockClaimsTooManyRecords")) {
            // In PxBlockClaimsTooManyRecords the first block claims more than its three records,
            // so only the number of rows is checked from the fourth row on. That name is compared
            // as a std::string because comparing two char pointers would compare addresses.
            EXPECT_EQ(rows[r][1], "Termin " + std::to_string(r));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Matrix, DamagedTable, testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The undamaged tables read completely, so that the matrix damages working tables.
TEST(DamagedTable, UndamagedTablesRead) {
    for (bool paradox : {false, true}) {
        TempDir dir;
        for (const auto& [name, bytes] : paradox ? paradoxFiles() : dbfFiles())
            dir.Write(name, bytes);
        const auto rows = ReadTableFile(dir.File(paradox ? "t.db" : "t.dbf"));
        ASSERT_EQ(rows.size(), 10u);
        EXPECT_EQ(rows[1][3], kLongMemo);
        // Both formats must give the same texts: record 9 is dated January 1 + 9, and its number
        // comes without the padding of the five-character dBASE field.
        EXPECT_EQ(rows[9], (std::vector<std::string>{"10.01.2000", "Termin 9", "9", "Notiz 9"}));
    }
}

} // namespace
