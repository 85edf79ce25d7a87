// The Paradox reader against pxlib: tables pxlib writes, read by pxlib and by us; our own
// fixture writer's tables (other versions, block chains out of file order) read by both; memo
// files and passwords, which pxlib can write but not read back; scrambled tables.
#include "ParadoxFixture.h"
#include "Table.h"
#include "TableTestUtil.h"
#include "TempDir.h"

#include <gtest/gtest.h>
extern "C" {
#include <paradox.h>
// pxlib's own block scramblers and password checksum, exported though not in its header.
void px_encrypt_db_block(unsigned char* src, unsigned char* dest, unsigned long encryption,
                         unsigned long blocksize, unsigned long blockno);
// Takes no block number, unlike the table variant above, so one call can scramble a whole memo
// file image of any size.
void px_encrypt_mb_block(unsigned char* src, unsigned char* dest, unsigned long encryption,
                         unsigned long blocksize);
// Returns a long, which is 64 bits wide on some platforms; the scramble test keeps the low 32 bits
// as the key.
long px_passwd_checksum(const char* password);
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Owns a pxlib document. PX_close has to come first, while the document still exists; PX_delete
// then frees it. Tests that write a table end the document's scope before they read the file back,
// so that pxlib has finished with it.
struct PxDocDeleter {
    void operator()(pxdoc_t* doc) const {
        PX_close(doc);
        PX_delete(doc);
    }
};
using PxDoc = std::unique_ptr<pxdoc_t, PxDocDeleter>;

// pxlib's error callback: each message becomes a nonfatal test failure, so an error inside pxlib
// fails the test even where the caller ignores the return value.
void quietErrors(pxdoc_t*, int, const char* message, void*) {
    ADD_FAILURE() << "pxlib: " << message;
}

// The three null pointers leave the memory functions at pxlib's defaults. Strings that pxlib hands
// out are therefore released through doc->free and not through delete.
PxDoc newDoc() {
    PX_boot();
    return PxDoc(PX_new2(quietErrors, nullptr, nullptr, nullptr));
}

// Pads to at least two digits: 7 gives "07", 123 stays "123". The buffer holds seven characters
// and the terminator.
std::string twoDigits(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

// Turns a Paradox day number, where day 1 is 01.01.0001, into our date text. The constant shifts
// it to the Julian day number that pxlib's calendar function takes: day 1 becomes 1721426. The
// writing test subtracts the same constant, so the two must stay equal.
std::string sdnDate(long days) {
    int y = 0, m = 0, d = 0;
    PX_SdnToGregorian(days + 1721425, &y, &m, &d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d, m, y);
    return buf;
}

// Turns milliseconds since midnight into HH:MM:SS. The fraction is cut, not rounded: 86399999
// gives 86399 seconds and so "23:59:59".
std::string clock(long ms) {
    const long s = ms / 1000;
    return twoDigits(static_cast<int>(s / 3600)) + ":" + twoDigits(static_cast<int>(s / 60 % 60)) +
           ":" + twoDigits(static_cast<int>(s % 60));
}

// What pxlib reads from every record, as our text forms; numbers are compared as numbers.
struct OracleValue {
    // Stays empty for an empty field and for one pxlib returns no value for.
    std::string text;
    // Set where pxlib's digits may be written differently from ours though the value is equal, as
    // "0.10000000000000001" and "0.1".
    bool number = false;
};

// Fetches each record as raw bytes, cuts it into fields by adding up the field widths and decodes
// each field by its type. The texts it builds follow our reader's forms, so expectSameValues can
// compare them directly. The check on opening is an EXPECT because ASSERT macros need a function
// that returns void.
std::vector<std::vector<OracleValue>> readWithPxlib(const std::string& path,
                                                    const std::string& codePage) {
    PxDoc doc = newDoc();
    EXPECT_EQ(PX_open_file(doc.get(), path.c_str()), 0);
    std::vector<std::vector<OracleValue>> rows;
    std::vector<char> data(static_cast<size_t>(PX_get_recordsize(doc.get())));
    for (int r = 0; r < PX_get_num_records(doc.get()); ++r) {
        // A record that cannot be read ends the loop. The result is then shorter than ours, and
        // the size check in expectSameValues fails as well.
        if (!PX_get_record(doc.get(), r, data.data())) {
            ADD_FAILURE() << "pxlib cannot read record " << r;
            break;
        }
        std::vector<OracleValue> row;
        int offset = 0;
        for (int f = 0; f < PX_get_num_fields(doc.get()); ++f) {
            const pxfield_t* field = PX_get_field(doc.get(), f);
            // The record has no separators: a field starts where the widths of the fields before
            // it end. The offset must move on before the empty check below, or each field after an
            // empty one would be read from the wrong place.
            char* p = data.data() + offset;
            const int len = field->px_flen;
            offset += len;
            OracleValue v;
            // pxlib 0.6.8 reads empty (all zero) values as garbage on 64-bit systems; an
            // empty value is all zero bytes in every type.
            if (std::all_of(p, p + len, [](char ch) { return ch == 0; })) {
                // The empty value is still added, so that column f here stays column f of our
                // reader. Its number flag is false, which makes the comparison demand an exactly
                // empty text.
                row.push_back(v);
                continue;
            }
            long l = 0;
            short s = 0;
            double d = 0;
            char b = 0;
            char* str = nullptr;
            switch (field->px_ftype) {
            case pxfAlpha:
                // The text ends at the first NUL or at the field width, whichever comes first. It
                // is converted from the table's code page because our reader returns ANSI text.
                // The string belongs to pxlib and goes back through its own free function.
                if (PX_get_data_alpha(doc.get(), p, len, &str) > 0) {
                    v.text =
                        ToAnsi(std::string(str, strnlen(str, static_cast<size_t>(len))), codePage);
                    doc->free(doc.get(), str);
                }
                break;
            case pxfDate:
                if (PX_get_data_long(doc.get(), p, 4, &l) > 0)
                    v.text = sdnDate(l);
                break;
            case pxfShort:
                if (PX_get_data_short(doc.get(), p, 2, &s) > 0)
                    v.text = std::to_string(s);
                break;
            // Auto-increment values are stored like longs, so both types share one branch.
            case pxfLong:
            case pxfAutoInc:
                if (PX_get_data_long(doc.get(), p, 4, &l) > 0)
                    v.text = std::to_string(l);
                break;
            case pxfTime:
                if (PX_get_data_long(doc.get(), p, 4, &l) > 0)
                    v.text = clock(l);
                break;
            case pxfNumber:
            case pxfCurrency:
                // Set before the read: if pxlib returns nothing, the text stays empty and
                // expectSameValues falls back to comparing texts.
                v.number = true;
                if (PX_get_data_double(doc.get(), p, 8, &d) > 0) {
                    char buf[40];
                    // Seventeen significant digits are enough to bring back the same double
                    // through strtod.
                    std::snprintf(buf, sizeof buf, "%.17g", d);
                    v.text = buf;
                }
                break;
            case pxfTimestamp:
                if (PX_get_data_double(doc.get(), p, 8, &d) > 0) {
                    // The format string gives the same day.month.year and time layout as our
                    // reader's timestamps. The returned string is copied into the value before it
                    // is freed.
                    char* t = PX_timestamp2string(doc.get(), d, "d.m.Y H:i:s");
                    v.text = t;
                    doc->free(doc.get(), t);
                }
                break;
            case pxfLogical:
                if (PX_get_data_byte(doc.get(), p, 1, &b) > 0)
                    v.text = b ? "True" : "False";
                break;
            case pxfBCD:
                // Compared as a number because our text drops trailing zeros: a stored "-123.450"
                // reads as "-123.45". px_fdc is the number of decimals.
                v.number = true;
                if (PX_get_data_bcd(doc.get(), reinterpret_cast<unsigned char*>(p), field->px_fdc,
                                    &str) > 0) {
                    v.text = str;
                    doc->free(doc.get(), str);
                }
                break;
            default:
                // A type without a branch, such as a memo, fails the test instead of passing as an
                // empty text that was not compared.
                ADD_FAILURE() << "type " << static_cast<int>(field->px_ftype) << " not compared";
            }
            row.push_back(v);
        }
        rows.push_back(row);
    }
    return rows;
}

// Compares cell by cell after checking the row and column counts, since the indexing below relies
// on equal sizes. A failed ASSERT leaves this function but not the test that called it.
void expectSameValues(const std::vector<std::vector<std::string>>& ours,
                      const std::vector<std::vector<OracleValue>>& oracle) {
    ASSERT_EQ(ours.size(), oracle.size());
    for (size_t r = 0; r < ours.size(); ++r) {
        ASSERT_EQ(ours[r].size(), oracle[r].size());
        for (size_t f = 0; f < ours[r].size(); ++f) {
            SCOPED_TRACE("record " + std::to_string(r) + " field " + std::to_string(f));
            const OracleValue& want = oracle[r][f];
            // A numeric field with no text is compared as text, so our reader must then return an
            // empty string and not "0".
            if (want.number && !want.text.empty()) {
                EXPECT_TRUE(IsNumberForm(ours[r][f])) << ours[r][f];
                const double w = std::strtod(want.text.c_str(), nullptr);
                // The tolerance is relative, a few units in the last place: for 20 it is 2e-14.
                // For an expected zero it is zero, so zero must match exactly.
                EXPECT_NEAR(std::strtod(ours[r][f].c_str(), nullptr), w, std::abs(w) * 1e-15);
            } else {
                EXPECT_EQ(ours[r][f], want.text);
            }
        }
    }
}

// The name is copied to the malloc heap because the field list, names included, passes to pxlib,
// which could not free a string literal. The members not set here are zeroed by the initializer.
pxfield_t field(const char* name, char type, int length, int decimals = 0) {
    pxfield_t f{};
    f.px_fname = strdup(name);
    f.px_ftype = type;
    f.px_flen = length;
    f.px_fdc = decimals;
    return f;
}

// Field list for PX_create_file, which takes ownership (freed by PX_delete).
pxfield_t* fieldList(const std::vector<pxfield_t>& fields) {
    // Copies the structures but not the names they point to, so the vector and the list share the
    // strings. Call this once for each vector and do not use the vector's names after the document
    // is gone. malloc is used because pxlib frees the list.
    auto* list = static_cast<pxfield_t*>(std::malloc(sizeof(pxfield_t) * fields.size()));
    std::memcpy(list, fields.data(), sizeof(pxfield_t) * fields.size());
    return list;
}

// The name becomes part of the test's name, so it may hold letters, digits and underscores but no
// blanks or dots.
struct PxlibCase {
    const char* name;
    int codePage;
};

class ParadoxPxlibOracle : public testing::TestWithParam<PxlibCase> {};

// Expected texts in ANSI bytes, covering leading blanks, an empty text and umlauts. Some literals
// are split because a hex escape takes in every hex digit that follows: "\xDF" directly before "e"
// would be read as one longer escape.
const std::vector<std::string> kTexts = {"  M\xFCller",
                                         "Stra\xDF"
                                         "e",
                                         "",
                                         "\xC4rger \xFC"
                                         "ber \xD6l",
                                         "Weihnachtsfeier",
                                         "Zahnarzt Dr. B\xE4r"};

// pxlib writes 400 records, built as raw bytes at fixed offsets, and both readers then read the
// file. Our reader gets only the path, so it has to find the code page in the table itself, while
// readWithPxlib is told it.
TEST_P(ParadoxPxlibOracle, ValuesEqualWhatPxlibReads) {
    const PxlibCase& c = GetParam();
    const std::string codePage = "CP" + std::to_string(c.codePage);
    TempDir dir;
    const TestPath path = dir.File("oracle.db");
    {
        // The document lives in its own block so that the file is closed before the two readers
        // open it.
        PxDoc doc = newDoc();
        const std::vector<pxfield_t> fields = {
            field("Name", pxfAlpha, 24),       field("Datum", pxfDate, 4),
            field("Klein", pxfShort, 2),       field("Zahl", pxfLong, 4),
            field("Betrag", pxfNumber, 8),     field("Preis", pxfCurrency, 8),
            field("Ok", pxfLogical, 1),        field("Zeit", pxfTime, 4),
            field("Stempel", pxfTimestamp, 8), field("Dezimal", pxfBCD, 17, 2),
            field("Lfd", pxfAutoInc, 4)};
        ASSERT_EQ(PX_create_file(doc.get(), fieldList(fields), static_cast<int>(fields.size()),
                                 path.c_str(), pxfFileTypNonIndexDB),
                  0);
        // Set after the file is created and before the first record. The texts below are converted
        // to the same code page, so both must come from the same case value.
        PX_set_value(doc.get(), "codepage", static_cast<float>(c.codePage));
        std::vector<char> data(static_cast<size_t>(PX_get_recordsize(doc.get())));
        for (int r = 0; r < 400; ++r) {
            // Zero bytes mean an empty value, so clearing the buffer empties each field that is
            // not written below and leaves nothing over from the record before.
            std::memset(data.data(), 0, data.size());
            char* p = data.data();
            const std::string text =
                FromAnsi(kTexts[static_cast<size_t>(r) % kTexts.size()], codePage);
            // Fills the first 24 bytes. The offsets used from here on count from the end of this
            // field and follow the order and widths of the field list; changing a field means
            // changing each offset after it.
            PX_put_data_alpha(doc.get(), p, 24, const_cast<char*>(text.c_str()));
            p += 24;
            // Records 4, 13, 22 and so on keep only the name and the counter; the nine fields
            // between them stay empty.
            const bool empty = r % 9 == 4;
            if (!empty) {
                // Days stop at 28 so that each month is valid. Record 0 gives 01.01.1900 and
                // record 399 gives 08.04.1999. The subtraction turns pxlib's Julian day into the
                // Paradox day number, the reverse of sdnDate.
                PX_put_data_long(
                    doc.get(), p, 4,
                    static_cast<int>(PX_GregorianToSdn(1900 + r / 4, 1 + r % 12, 1 + r % 28) -
                                     1721425));
                // Runs from -30000 to 29850 and so fits 16 bits. Record 200 stores a real zero,
                // which must read as "0" and not as empty.
                PX_put_data_short(doc.get(), p + 4, 2, static_cast<short>((r - 200) * 150));
                // Runs from -200000600 to 199000597, within 32 bits and with all four bytes in
                // use.
                PX_put_data_long(doc.get(), p + 6, 4, (r - 200) * 1000003);
                PX_put_data_double(doc.get(), p + 10, 8, (r - 200) * 0.1);
                PX_put_data_double(doc.get(), p + 18, 8, (r - 200) * 12.25);
                PX_put_data_byte(doc.get(), p + 26, 1, static_cast<char>(r % 2));
                // Seconds of the day, wrapped at 86400 and scaled to milliseconds. Record 399
                // gives 397803 seconds, which wraps to 52203, or 14:30:03.
                PX_put_data_long(doc.get(), p + 27, 4, (r * 997 % 86400) * 1000);
                // A timestamp is the day number in milliseconds plus the time of day. The factor
                // is a double because the product is far beyond 32 bits.
                PX_put_data_double(
                    doc.get(), p + 31, 8,
                    (PX_GregorianToSdn(1950 + r / 10, 1 + r % 12, 1 + r % 28) - 1721425) *
                            86400000.0 +
                        (r * 7919 % 86400) * 1000.0);
                // The sign alternates and the decimals follow the record number: record 3 gives
                // "-111.03", which the last spot check below expects.
                const std::string bcd =
                    (r % 2 ? "-" : "") + std::to_string(r * 37) + "." + twoDigits(r % 100);
                PX_put_data_bcd(doc.get(), p + 39, 2, const_cast<char*>(bcd.c_str()));
            }
            // Written for the empty records too, at the offset behind the 17 bytes of the BCD
            // field.
            PX_put_data_long(doc.get(), p + 56, 4, r + 1);
            ASSERT_GE(PX_put_record(doc.get(), data.data()), 0);
        }
    }
    std::vector<std::string> names;
    const auto ours = ReadTableFile(path, &names);
    EXPECT_EQ(names, (std::vector<std::string>{"Name", "Datum", "Klein", "Zahl", "Betrag", "Preis",
                                               "Ok", "Zeit", "Stempel", "Dezimal", "Lfd"}));
    // Fatal, because the spot checks below index the rows directly.
    ASSERT_EQ(ours.size(), 400u);
    expectSameValues(ours, readWithPxlib(path, codePage));
    // Spot checks of the forms themselves.
    EXPECT_EQ(ours[0][0], "  M\xFCller");
    // Record 4 is the first of the empty ones, since 4 % 9 is 4; its date and its number must both
    // read as empty texts.
    EXPECT_EQ(ours[4][1], "");
    EXPECT_EQ(ours[4][4], "");
    // The short of record 0: (0 - 200) * 150.
    EXPECT_EQ(ours[0][2], "-30000");
    EXPECT_EQ(ours[3][9], "-111.03");
}

// The same umlauts have other byte values in the two DOS code pages than in 1252, so a reader that
// ignored the table's code page would fail there.
INSTANTIATE_TEST_SUITE_P(CodePages, ParadoxPxlibOracle,
                         testing::Values(PxlibCase{"Ansi1252", 1252}, PxlibCase{"Oem850", 850},
                                         PxlibCase{"Oem437", 437}),
                         [](const auto& row) { return std::string(row.param.name); });

// One layout of the fixture writer: version, block size, order of the blocks and code page.
struct FixtureCase {
    const char* name;
    int versionId;
    int blockKiB;
    bool reverse;
    // 0 for the cases with a version id below 5; their texts are written and read as code page
    // 437.
    unsigned codePage;
};

class ParadoxFixtureOracle : public testing::TestWithParam<FixtureCase> {};

// Our own writer's files for every version: pxlib reads them as we do, so the writer is sound
// for the tests that pxlib cannot serve.
TEST_P(ParadoxFixtureOracle, PxlibAndWeReadTheSame) {
    const FixtureCase& c = GetParam();
    TempDir dir;
    ParadoxFixture px;
    px.versionId = c.versionId;
    px.blockKiB = c.blockKiB;
    px.reverseBlocks = c.reverse;
    px.codePage = c.codePage;
    // 100 records make 14 full blocks and one with two records. A record takes 62 bytes, so seven
    // fit the smallest block of 1 KiB.
    px.recordsPerBlock = 7;
    // The third number is the width in bytes, except for type 0x17: there it is the number of
    // decimals, and the value takes 17 bytes.
    px.fields = {{"Betreff", 0x01, 30}, {"Datum", 0x02, 4}, {"Anzahl", 0x03, 2},
                 {"Betrag", 0x06, 8},   {"Ok", 0x09, 1},    {"Summe", 0x17, 3}};
    for (int r = 0; r < 100; ++r) {
        // Each tenth record is empty in all fields, so both readers also meet empty values in each
        // version.
        if (r % 10 == 9) {
            px.AddRecord(
                {PxAlpha("", 30), PxEmpty(4), PxEmpty(2), PxEmpty(8), PxEmpty(1), PxEmpty(17)});
            continue;
        }
        // The code page is chosen here by whether the case has one, but below by the version id.
        // The two agree as long as cases with version ids below 5 keep code page 0.
        px.AddRecord({PxAlpha(FromAnsi("Termin " + std::to_string(r) + " K\xF6ln",
                                       c.codePage ? "CP" + std::to_string(c.codePage) : "CP437"),
                              30),
                      PxDate(1990 + r % 30, 1 + r % 12, 1 + r % 28), PxInteger(r * 300 - 15000, 2),
                      PxDouble(r * -2.5 + 0.125), PxLogical(r % 3 == 0),
                      PxBcd((r % 2 ? "-" : "") + std::to_string(r * 1001) + ".25", 3)});
    }
    px.Write(dir.File("fixture.db"));
    const std::string codePage = c.versionId >= 5 ? "CP" + std::to_string(c.codePage) : "CP437";
    const auto ours = ReadTableFile(dir.File("fixture.db"));
    ASSERT_EQ(ours.size(), 100u);
    // Checks against the literal as well, because the pxlib side passes through ToAnsi and a wrong
    // conversion could otherwise agree with itself.
    for (int r = 0; r < 100; ++r) {
        if (r % 10 != 9) {
            EXPECT_EQ(ours[static_cast<size_t>(r)][0], "Termin " + std::to_string(r) + " K\xF6ln");
        }
    }
    expectSameValues(ours, readWithPxlib(dir.File("fixture.db"), codePage));
}

// The two reversed cases store the blocks out of file order. A reader that walked the file instead
// of following the chain would return the right records in the wrong order.
INSTANTIATE_TEST_SUITE_P(Versions, ParadoxFixtureOracle,
                         testing::Values(FixtureCase{"Paradox3", 3, 1, false, 0},
                                         FixtureCase{"Paradox35", 4, 2, false, 0},
                                         FixtureCase{"Paradox4", 5, 2, false, 850},
                                         FixtureCase{"Paradox5", 10, 4, false, 1252},
                                         FixtureCase{"Paradox7", 12, 2, false, 437},
                                         FixtureCase{"Paradox7ChainReversed", 12, 2, true, 1252},
                                         FixtureCase{"Paradox4ChainReversed", 5, 1, true, 850}),
                         [](const auto& row) { return std::string(row.param.name); });

// pxlib writes memo files it cannot read back; the values are what was written.
TEST(ParadoxMemo, MemosPxlibWrote) {
    TempDir dir;
    const TestPath path = dir.File("memo.db");
    // A memo short enough to stay in the record, one of 3006 bytes, one of 112 bytes and an empty
    // one.
    const std::vector<std::string> memos = {"kurz", std::string(3000, 'x') + " Ende \xFC",
                                            "mittellang: " + std::string(100, 'm'), ""};
    {
        PxDoc doc = newDoc();
        const std::vector<pxfield_t> fields = {field("Name", pxfAlpha, 10),
                                               field("Notiz", pxfMemoBLOb, 20)};
        ASSERT_EQ(
            PX_create_file(doc.get(), fieldList(fields), 2, path.c_str(), pxfFileTypNonIndexDB), 0);
        // The memo file shares the table's base name because our reader is given only the table's
        // path. It must be set before the first insert, which may already write to it.
        ASSERT_EQ(PX_set_blob_file(doc.get(), dir.File("memo.mb").c_str()), 0);
        for (size_t i = 0; i < memos.size(); ++i) {
            pxval_t* values[2];
            for (auto& v : values) {
                MAKE_PXVAL(doc.get(), v);
            }
            std::string name = "n" + std::to_string(i);
            // The values only point at the strings, so name and memos must outlive the insert
            // below.
            values[0]->value.str.val = name.data();
            values[0]->value.str.len = static_cast<int>(name.size());
            values[1]->value.str.val = const_cast<char*>(memos[i].data());
            values[1]->value.str.len = static_cast<int>(memos[i].size());
            // The empty memo is stored as null and must read back as an empty text.
            values[1]->isnull = memos[i].empty();
            ASSERT_GE(PX_insert_record(doc.get(), values), 0);
            for (auto& v : values)
                FREE_PXVAL(doc.get(), v);
        }
    }
    const auto rows = ReadTableFile(path);
    ASSERT_EQ(rows.size(), memos.size());
    for (size_t i = 0; i < memos.size(); ++i) {
        EXPECT_EQ(rows[i][0], "n" + std::to_string(i));
        EXPECT_EQ(rows[i][1], memos[i]) << i;
    }
}

// pxlib scrambles what it writes after a password is set: the table reads as its plain twin.
struct PxlibPasswordCase {
    const char* name;
    const char* password;
    // Sets the number of blocks: with records of 24 bytes, 2000 records take 48000 bytes.
    int records;
};

class ParadoxPxlibScrambled : public testing::TestWithParam<PxlibPasswordCase> {};

// Writes the same records twice, with and without a password, and expects our reader to return
// equal rows and names for both. No password is given to the reader, so it has to find the key in
// the table.
TEST_P(ParadoxPxlibScrambled, ReadsAsItsPlainTwin) {
    const PxlibPasswordCase& c = GetParam();
    TempDir dir;
    auto write = [&](const TestPath& path, const char* password) {
        PxDoc doc = newDoc();
        const std::vector<pxfield_t> fields = {field("Name", pxfAlpha, 20),
                                               field("Zahl", pxfLong, 4)};
        ASSERT_EQ(
            PX_create_file(doc.get(), fieldList(fields), 2, path.c_str(), pxfFileTypNonIndexDB), 0);
        // Must come before the first record, since what pxlib writes earlier is not scrambled. A
        // null password leaves the plain twin.
        if (password)
            PX_set_parameter(doc.get(), "password", password);
        std::vector<char> data(24, 0);
        for (int r = 0; r < c.records; ++r) {
            std::fill(data.begin(), data.end(), 0);
            const std::string name = "Termin " + std::to_string(r) + " K\xF6ln";
            PX_put_data_alpha(doc.get(), data.data(), 20, const_cast<char*>(name.c_str()));
            PX_put_data_long(doc.get(), data.data() + 20, 4, r * 7 - 100);
            ASSERT_GE(PX_put_record(doc.get(), data.data()), 0);
        }
    };
    const TestPath plain = dir.File("plain.db");
    const TestPath scrambled = dir.File("secret.db");
    write(plain, nullptr);
    write(scrambled, c.password);
    // Without this check the test would also pass if pxlib ignored the password and wrote two
    // plain tables.
    ASSERT_NE(dir.Read("plain.db"), dir.Read("secret.db")) << "pxlib wrote no scrambled blocks";
    std::vector<std::string> plainNames, scrambledNames;
    const auto expected = ReadTableFile(plain, &plainNames);
    const auto rows = ReadTableFile(scrambled, &scrambledNames);
    ASSERT_EQ(expected.size(), static_cast<size_t>(c.records));
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(scrambledNames, plainNames);
    // The last record lies in the last block, so this also shows that the scrambling was undone up
    // to the end of the table.
    EXPECT_EQ(rows.back()[0], "Termin " + std::to_string(c.records - 1) + " K\xF6ln");
}

// One record in a single block, a table of many blocks, and a password of 25 characters.
INSTANTIATE_TEST_SUITE_P(Passwords, ParadoxPxlibScrambled,
                         testing::Values(PxlibPasswordCase{"OneRecord", "geheim", 1},
                                         PxlibPasswordCase{"ManyBlocks", "Kennwort 2", 2000},
                                         PxlibPasswordCase{"LongPassword",
                                                           "ein sehr langes Kennwort!", 300}),
                         [](const auto& row) { return std::string(row.param.name); });

// Our own writer's tables and memo files, scrambled by pxlib's block functions: every version,
// and a header that holds only the key's half without a checksum, which needs the password.
struct ScrambleCase {
    const char* name;
    int versionId;
    int blockKiB;
    // When false, the header holds just the low 16 bits of the key, and the reader needs the
    // password to get the rest.
    bool checksumInHeader;
    const char* environment; // the password variable; nullptr: unset
    const char* error;       // what the message says, or nullptr: reads as the plain twin
};

class ParadoxScrambledFixture : public testing::TestWithParam<ScrambleCase> {};

// Writes a plain table with its memo file, scrambles copies of both with pxlib's functions and
// reads them back. A case without an error text must equal the plain twin; the others must throw a
// message that helps the user.
TEST_P(ParadoxScrambledFixture, ReadsAsItsPlainTwinOrAsksForThePassword) {
    const ScrambleCase& c = GetParam();
    const char* password = "Geheim7";
    const auto checksum = static_cast<std::uint32_t>(px_passwd_checksum(password));
    // If the upper half were zero, the shortened header value below would equal the full checksum
    // and the cases without a checksum would test nothing.
    ASSERT_NE(checksum >> 16, 0u);
    TempDir dir;
    ParadoxFixture px;
    px.versionId = c.versionId;
    px.blockKiB = c.blockKiB;
    // Puts chain order and file order at odds. The scrambling below numbers blocks by file
    // position, so a reader that numbered them by chain position would not recover them.
    px.reverseBlocks = true;
    px.recordsPerBlock = 5;
    px.fields = {{"Betreff", 0x01, 20}, {"Anzahl", 0x03, 2}, {"Notiz", 0x0C, 15}};
    ParadoxMbFixture mb;
    const std::vector<std::string> memos = {"kurz", std::string(5000, 'n') + " Ende",
                                            "mittel " + std::string(300, 'm')};
    // The references come back in the order given: small[0] belongs to memos[0] and small[1] to
    // memos[2].
    const std::vector<std::uint32_t> small = mb.AddSmall({memos[0], memos[2]});
    const std::uint32_t single = mb.AddSingle(memos[1]);
    for (int r = 0; r < 40; ++r) {
        const auto m = static_cast<size_t>(r % 3);
        // Maps the memo to its reference: 1 takes the single block, while 0 / 2 is 0 and 2 / 2 is
        // 1 in the list of small ones.
        const std::uint32_t ref = m == 1 ? single : small[m / 2];
        px.AddRecord({PxAlpha("Termin " + std::to_string(r), 20), PxInteger(r - 20, 2),
                      PxBlobField(memos[m], 15, ref)});
    }
    px.Write(dir.File("plain.db"));
    mb.Write(dir.File("plain.mb"));
    std::vector<std::string> plainNames;
    const auto expected = ReadTableFile(dir.File("plain.db"), &plainNames);
    ASSERT_EQ(expected.size(), 40u);
    // Record 1 holds the long memo. Checking it here shows that the plain twin is right before it
    // serves as the expected result.
    ASSERT_EQ(expected[1][2], memos[1]);

    // Set after the plain table was written and before Bytes builds the second image, so only the
    // second header carries a key.
    px.encryption = c.checksumInHeader ? checksum : (checksum & 0xFFFFu);
    std::string table = px.Bytes();
    const auto blockSize = static_cast<size_t>(c.blockKiB) * 1024;
    // Block numbers start at 1 and enter the scrambling. The header is left as it is, since the
    // loop begins behind it; each block is scrambled in place.
    unsigned long number = 1;
    for (size_t at = static_cast<size_t>(px.HeaderSize()); at < table.size();
         at += blockSize, ++number) {
        auto* block = reinterpret_cast<unsigned char*>(table.data() + at);
        px_encrypt_db_block(block, block, checksum, blockSize, number);
    }
    std::string memo = mb.Bytes();
    auto* memoBytes = reinterpret_cast<unsigned char*>(memo.data());
    // The memo file goes through in one call, with its full length as the block size.
    px_encrypt_mb_block(memoBytes, memoBytes, checksum, memo.size());
    dir.Write("secret.db", table);
    dir.Write("secret.mb", memo);

    // The unset branch matters too: a password left in the caller's environment would change the
    // cases that expect none.
    if (c.environment)
        setenv("VORNAXEL_PARADOX_PASSWORD", c.environment, 1);
    else
        unsetenv("VORNAXEL_PARADOX_PASSWORD");
    std::vector<std::string> names;
    try {
        const auto rows = ReadTableFile(dir.File("secret.db"), &names);
        EXPECT_EQ(c.error, nullptr) << "a scrambled table was read without its key";
        EXPECT_EQ(rows, expected);
        EXPECT_EQ(names, plainNames);
    } catch (const EDatabaseError& e) {
        // Fatal, because the next line searches for this text and must not be given a null
        // pointer. The two checks after it want the message to name both the variable to set and
        // the table concerned.
        ASSERT_NE(c.error, nullptr) << e.Message();
        EXPECT_NE(e.Message().find(c.error), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("VORNAXEL_PARADOX_PASSWORD"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find(dir.File("secret.db")), std::string::npos) << e.Message();
    }
    // The environment belongs to the whole process, so the password must not reach the tests that
    // run later.
    unsetenv("VORNAXEL_PARADOX_PASSWORD");
}

// With the checksum in the header a wrong password does no harm, as the variable is not needed.
// Without it, an empty password counts as none, and a wrong one gives its own message.
INSTANTIATE_TEST_SUITE_P(
    Keys, ParadoxScrambledFixture,
    testing::Values(
        ScrambleCase{"Paradox3", 3, 1, true, nullptr, nullptr},
        ScrambleCase{"Paradox4", 5, 2, true, nullptr, nullptr},
        ScrambleCase{"Paradox7", 12, 4, true, nullptr, nullptr},
        ScrambleCase{"Paradox7WrongPasswordIgnored", 12, 2, true, "falsch", nullptr},
        ScrambleCase{"NoChecksumNoPassword", 12, 2, false, nullptr, "set the environment variable"},
        ScrambleCase{"NoChecksumEmptyPassword", 5, 2, false, "", "set the environment variable"},
        ScrambleCase{"NoChecksumPasswordGiven", 12, 2, false, "Geheim7", nullptr},
        ScrambleCase{"NoChecksumWrongPassword", 12, 2, false, "falsch", "does not unscramble"}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace

namespace {

// A block emptied by deletions stays in the chain with a negative last-record offset.
TEST(ParadoxBlocks, EmptyBlockInTheChainIsSkipped) {
    TempDir dir;
    ParadoxFixture px;
    px.blockKiB = 1;
    px.recordsPerBlock = 2;
    px.fields = {{"Nr", 0x03, 2}};
    for (int i = 0; i < 6; ++i)
        px.AddRecord({PxInteger(i, 2)});
    // The header counts the four records left after the deletion, not the six that were added.
    px.recordCountOverride = 4;
    std::string bytes = px.Bytes();
    // Two records to a block put values 0 and 1 in the first, 2 and 3 in the second, and 4 and 5
    // in the third.
    const size_t secondBlock = static_cast<size_t>(px.HeaderSize()) + 1024;
    // The offset is that of the last record, little-endian: with records of 2 bytes, two records
    // give 2, one gives 0 and none gives -2, stored as FE FF.
    bytes[secondBlock + 4] = static_cast<char>(-2 & 0xFF); // last record at -2: no records
    bytes[secondBlock + 5] = static_cast<char>(0xFF);
    dir.Write("t.db", bytes);
    const auto rows = ReadTableFile(dir.File("t.db"));
    ASSERT_EQ(rows.size(), 4u);
    // Joins the four values to check content and order at once; 2 and 3 are gone with their block.
    EXPECT_EQ(rows[0][0] + rows[1][0] + rows[2][0] + rows[3][0], "0145");
}

} // namespace
