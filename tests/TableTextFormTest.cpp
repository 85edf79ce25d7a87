// The text form of every field type of both formats (one table per case), the number and date
// forms themselves, memo files of every kind, and Visual FoxPro's null and varchar bits.
#include "DbfFixture.h"
#include "ParadoxFixture.h"
#include "Table.h"
#include "TableTestUtil.h"
#include "TempDir.h"
#include "ValueText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace {

// Chooses the fixture writer and, for the three dBASE kinds, the version byte in the header.
enum class Format { DBase3, DBase7, VisualFoxPro, Paradox7 };

// One field value as stored in the table and the text our reader must give for it.
struct FormCase {
    const char* name;
    Format format;
    char type;  // dBASE letter, or the Paradox type byte
    int length; // for Paradox BCD: the decimals
    // The raw field content, built as a string with a length because it may contain zero bytes.
    std::string bytes;
    std::string expected;
};

void PrintTo(const FormCase& c, std::ostream* os) {
    *os << c.name;
}

// Writes a table with one field and one record through the fixture of the case's format and reads
// it back, so a case tests the whole path from file to text and not just the conversion.
std::string readSingleValue(const FormCase& c) {
    TempDir dir;
    std::string path;
    if (c.format == Format::Paradox7) {
        ParadoxFixture px;
        px.fields = {
            {"Wert", static_cast<unsigned char>(c.type), static_cast<unsigned char>(c.length)}};
        // The record is the value itself, so the bytes must already have the field's full width;
        // the Px helpers take that width as an argument.
        px.AddRecord({c.bytes});
        path = dir.File("t.db");
        px.Write(path);
    } else {
        DbfFixture dbf;
        // The version byte decides how the type letters are read: 'I' is stored differently in the
        // dBASE 7 and Visual FoxPro cases below.
        dbf.version = c.format == Format::DBase3 ? 0x03 : c.format == Format::DBase7 ? 0x04 : 0x30;
        dbf.languageDriver = 0x57;
        dbf.fields = {{"WERT", c.type, c.length}};
        dbf.AddRecord({c.bytes});
        path = dir.File("t.dbf");
        dbf.Write(path);
    }
    const auto rows = ReadTableFile(path);
    EXPECT_EQ(rows.size(), 1u);
    // The marker keeps a table without rows from matching a case that expects an empty text.
    return rows.empty() ? "<none>" : rows[0][0];
}

class TextForm : public testing::TestWithParam<FormCase> {};

TEST_P(TextForm, OfEachFieldType) {
    EXPECT_EQ(readSingleValue(GetParam()), GetParam().expected);
}

// Builds a string from byte values. Unlike a plain literal it keeps zero bytes, where the
// conversion from a C string would stop.
std::string bytesOf(std::initializer_list<unsigned> list) {
    std::string s;
    for (unsigned b : list)
        s += static_cast<char>(b);
    return s;
}

// Values that hold nothing usable, such as blanks, stars or an impossible date, read as empty, but
// text in a number field that is no number is handed on as it stands. In the dBASE 7 types all
// zero bytes mean empty, while the Visual FoxPro integer reads them as 0. Currency is an integer
// of ten-thousandths: 123450 gives 12.345 and -1 gives -0.0001. Its lowest value also checks that
// negating the 64-bit minimum is handled.
const FormCase kDBaseCases[] = {
    {"TextKeepsLeadingBlanks", Format::DBase3, 'C', 10, "  Text  ", "  Text"},
    {"TextEndsAtNul", Format::DBase3, 'C', 10, std::string("ab\0cd", 5), "ab"},
    {"TextBlank", Format::DBase3, 'C', 10, "", ""},
    {"TextLongerThan255", Format::DBase3, 'C', 300, std::string(299, 'x') + "y",
     std::string(299, 'x') + "y"},
    {"Date", Format::DBase3, 'D', 8, "19991224", "24.12.1999"},
    {"DateLeapDay", Format::DBase3, 'D', 8, "20000229", "29.02.2000"},
    {"DateYear1", Format::DBase3, 'D', 8, "00010101", "01.01.0001"},
    {"DateNoLeapDayIn1900", Format::DBase3, 'D', 8, "19000229", ""},
    {"DateMonth13", Format::DBase3, 'D', 8, "19991324", ""},
    {"DateBlank", Format::DBase3, 'D', 8, "        ", ""},
    {"DateZeros", Format::DBase3, 'D', 8, "00000000", ""},
    {"DateCut", Format::DBase3, 'D', 8, "1999122 ", ""},
    {"NumberTrailingZerosDropped", Format::DBase3, 'N', 8, "   12.50", "12.5"},
    {"NumberNegativeZero", Format::DBase3, 'N', 8, "   -0.00", "0"},
    {"NumberLeadingPoint", Format::DBase3, 'N', 8, "      .5", "0.5"},
    {"NumberLeadingZeros", Format::DBase3, 'N', 8, "00000120", "120"},
    {"NumberLeftAligned", Format::DBase3, 'N', 8, "-7      ", "-7"},
    {"NumberPlusSign", Format::DBase3, 'N', 8, "   +3.10", "3.1"},
    {"NumberOverflowStars", Format::DBase3, 'N', 8, "********", ""},
    {"NumberBlank", Format::DBase3, 'N', 8, "        ", ""},
    {"NumberNoNumber", Format::DBase3, 'N', 8, "  abc   ", "abc"},
    {"FloatExponent", Format::DBase3, 'F', 10, "  1.5E+003", "1500"},
    {"FloatExponentSmall", Format::DBase3, 'F', 10, "    -1e-09", "-1e-09"},
    {"LogicalT", Format::DBase3, 'L', 1, "T", "True"},
    {"LogicalLowerY", Format::DBase3, 'L', 1, "y", "True"},
    {"LogicalF", Format::DBase3, 'L', 1, "F", "False"},
    {"LogicalN", Format::DBase3, 'L', 1, "n", "False"},
    {"LogicalUnset", Format::DBase3, 'L', 1, "?", ""},
    {"LogicalBlank", Format::DBase3, 'L', 1, " ", ""},
    {"Level7Long", Format::DBase7, 'I', 4, Level7Integer(-42), "-42"},
    {"Level7LongZero", Format::DBase7, 'I', 4, Level7Integer(0), "0"},
    {"Level7LongLowest", Format::DBase7, 'I', 4, Level7Integer(-2147483647), "-2147483647"},
    // The lowest long would be stored as four zero bytes, the mark of an empty value.
    {"Level7LongZeroBytes", Format::DBase7, 'I', 4, Level7Integer(-2147483647 - 1), ""},
    {"Level7AutoInc", Format::DBase7, '+', 4, Level7Integer(7), "7"},
    {"Level7Double", Format::DBase7, 'O', 8, Level7Double(-2.5), "-2.5"},
    {"Level7DoubleLarge", Format::DBase7, 'O', 8, Level7Double(1e20), "1e+20"},
    {"Level7DoubleZero", Format::DBase7, 'O', 8, Level7Double(0.0), "0"},
    {"Level7DoubleEmpty", Format::DBase7, 'O', 8, std::string(8, '\0'), ""},
    {"Level7Timestamp", Format::DBase7, '@', 8, Level7Timestamp(1999, 12, 31, 23, 59, 59),
     "31.12.1999 23:59:59"},
    // Bytes of a timestamp field dBASE 7 itself wrote for 16.08.2000 17:21:41.
    {"Level7TimestampOfDBase", Format::DBase7, '@', 8,
     bytesOf({0x42, 0xCC, 0xB2, 0x0E, 0x03, 0x40, 0xDF, 0x00}), "16.08.2000 17:21:41"},
    {"Level7TimestampEmpty", Format::DBase7, '@', 8, std::string(8, '\0'), ""},
    {"Level7Date", Format::DBase7, 'D', 8, "20240229", "29.02.2024"},
    {"VfpInteger", Format::VisualFoxPro, 'I', 4, LittleEndian(static_cast<std::uint32_t>(-5), 4),
     "-5"},
    {"VfpIntegerZero", Format::VisualFoxPro, 'I', 4, std::string(4, '\0'), "0"},
    {"VfpDouble", Format::VisualFoxPro, 'B', 8, DoubleLE(0.1), "0.1"},
    {"VfpDoubleLarge", Format::VisualFoxPro, 'B', 8, DoubleLE(123456789012345678.0),
     "1.2345678901234568e+17"},
    {"VfpDoubleNegativeZero", Format::VisualFoxPro, 'B', 8, DoubleLE(-0.0), "0"},
    {"VfpDoubleNaN", Format::VisualFoxPro, 'B', 8, DoubleLE(std::nan("")), ""},
    {"VfpCurrency", Format::VisualFoxPro, 'Y', 8, LittleEndian(123450, 8), "12.345"},
    {"VfpCurrencySmallNegative", Format::VisualFoxPro, 'Y', 8,
     LittleEndian(static_cast<std::uint64_t>(-1), 8), "-0.0001"},
    {"VfpCurrencyMinimum", Format::VisualFoxPro, 'Y', 8, LittleEndian(1ull << 63, 8),
     "-922337203685477.5808"},
    {"VfpDateTime", Format::VisualFoxPro, 'T', 8, VfpDateTime(2001, 2, 3, 4, 5, 6),
     "03.02.2001 04:05:06"},
    {"VfpDateTimeMidnight", Format::VisualFoxPro, 'T', 8, VfpDateTime(1970, 1, 1, 0, 0, 0),
     "01.01.1970 00:00:00"},
    {"VfpDateTimeEmpty", Format::VisualFoxPro, 'T', 8, std::string(8, '\0'), ""},
    {"VfpDateTimeBadTime", Format::VisualFoxPro, 'T', 8,
     LittleEndian(static_cast<std::uint64_t>(JulianDay(2001, 2, 3)), 4) + LittleEndian(86400000, 4),
     ""},
    {"VfpGeneralIsEmpty", Format::VisualFoxPro, 'G', 4, LittleEndian(1, 4), ""},
};

// Zero and empty are stored differently in Paradox: an empty value is all zero bytes, and the
// number types must give "0" for a real zero. The limits are tested from both sides:
// 999999999999999 is written out and 1e15 takes an exponent; 23:59:59.999 is a time, while
// 86400000 milliseconds, a full day, reads as empty. The large BCD has more digits than a double
// can hold, so it must not pass through one.
const FormCase kParadoxCases[] = {
    {"AlphaKeepsBlanks", Format::Paradox7, 0x01, 10, PxAlpha("  Text  ", 10), "  Text  "},
    {"AlphaEmpty", Format::Paradox7, 0x01, 10, PxEmpty(10), ""},
    {"AlphaCp1252", Format::Paradox7, 0x01, 10,
     PxAlpha("Gr\xFC\xDF"
             "e",
             10),
     "Gr\xFC\xDF"
     "e"},
    {"Date", Format::Paradox7, 0x02, 4, PxDate(1999, 12, 24), "24.12.1999"},
    {"DateYear1", Format::Paradox7, 0x02, 4, PxDate(1, 1, 1), "01.01.0001"},
    {"DateYear9999", Format::Paradox7, 0x02, 4, PxDate(9999, 12, 31), "31.12.9999"},
    {"DateEmpty", Format::Paradox7, 0x02, 4, PxEmpty(4), ""},
    {"DateBeforeYear1", Format::Paradox7, 0x02, 4, PxInteger(-5, 4), ""},
    {"Short", Format::Paradox7, 0x03, 2, PxInteger(-32767, 2), "-32767"},
    {"ShortZero", Format::Paradox7, 0x03, 2, PxInteger(0, 2), "0"},
    {"ShortEmpty", Format::Paradox7, 0x03, 2, PxEmpty(2), ""},
    {"Long", Format::Paradox7, 0x04, 4, PxInteger(-2147483647, 4), "-2147483647"},
    {"LongPositive", Format::Paradox7, 0x04, 4, PxInteger(2147483647, 4), "2147483647"},
    {"AutoInc", Format::Paradox7, 0x16, 4, PxInteger(1, 4), "1"},
    {"Number", Format::Paradox7, 0x06, 8, PxDouble(-0.001), "-0.001"},
    {"NumberSmall", Format::Paradox7, 0x06, 8, PxDouble(1e-7), "1e-07"},
    {"NumberZero", Format::Paradox7, 0x06, 8, PxDouble(0.0), "0"},
    {"NumberEmpty", Format::Paradox7, 0x06, 8, PxEmpty(8), ""},
    {"NumberBelow1e15", Format::Paradox7, 0x06, 8, PxDouble(999999999999999.0), "999999999999999"},
    {"Number1e15", Format::Paradox7, 0x06, 8, PxDouble(1e15), "1e+15"},
    {"Currency", Format::Paradox7, 0x05, 8, PxDouble(19.99), "19.99"},
    {"LogicalTrue", Format::Paradox7, 0x09, 1, PxLogical(true), "True"},
    {"LogicalFalse", Format::Paradox7, 0x09, 1, PxLogical(false), "False"},
    {"LogicalEmpty", Format::Paradox7, 0x09, 1, PxEmpty(1), ""},
    {"Time", Format::Paradox7, 0x14, 4, PxTime(23, 59, 59, 999), "23:59:59"},
    {"TimeMidnight", Format::Paradox7, 0x14, 4, PxTime(0, 0, 0), "00:00:00"},
    {"TimeEmpty", Format::Paradox7, 0x14, 4, PxEmpty(4), ""},
    {"TimePastDay", Format::Paradox7, 0x14, 4, PxInteger(86400000, 4), ""},
    {"Timestamp", Format::Paradox7, 0x15, 8, PxTimestamp(2024, 2, 29, 12, 0, 0),
     "29.02.2024 12:00:00"},
    {"TimestampEmpty", Format::Paradox7, 0x15, 8, PxEmpty(8), ""},
    {"Bcd", Format::Paradox7, 0x17, 3, PxBcd("-123.450", 3), "-123.45"},
    {"BcdZero", Format::Paradox7, 0x17, 3, PxBcd("0.000", 3), "0"},
    {"BcdLarge", Format::Paradox7, 0x17, 2, PxBcd("123456789012345678901234567890.12", 2),
     "123456789012345678901234567890.12"},
    {"BcdEmpty", Format::Paradox7, 0x17, 2, PxEmpty(17), ""},
    {"Bytes", Format::Paradox7, 0x18, 4, bytesOf({1, 2, 0xFC, 0}), bytesOf({1, 2, 0xFC, 0})},
    {"BytesEmpty", Format::Paradox7, 0x18, 4, PxEmpty(4), ""},
    {"GraphicIsEmpty", Format::Paradox7, 0x10, 12, PxBlobField("ab", 12, 0), ""},
};

// Shared by several suites below. Names must be unique within one array; "Date" may occur in both
// because the suites have different prefixes.
auto caseName = [](const auto& row) { return std::string(row.param.name); };
INSTANTIATE_TEST_SUITE_P(DBase, TextForm, testing::ValuesIn(kDBaseCases), caseName);
INSTANTIATE_TEST_SUITE_P(Paradox, TextForm, testing::ValuesIn(kParadoxCases), caseName);

// A double and its text; the expected text is empty where the value has no decimal form.
struct FloatCase {
    double value;
    const char* expected;
};

class FloatForm : public testing::TestWithParam<FloatCase> {};

// Checks the text and then that it reads back as exactly the same double, so a shorter form that
// loses the last bit fails.
TEST_P(FloatForm, ShortestPlainDecimal) {
    std::string out;
    AppendFloat(out, GetParam().value);
    EXPECT_EQ(out, GetParam().expected);
    // Infinity gives an empty text, which has nothing to read back.
    if (!out.empty()) {
        EXPECT_TRUE(IsNumberForm(out)) << out;
        EXPECT_EQ(std::strtod(out.c_str(), nullptr), GetParam().value);
    }
}

// The cases sit on both sides of the change between plain and exponent form: 1e-6 is written out
// and 1e-7 is not. 0.3 + 0.6 needs sixteen digits, because the sum is not the double nearest to
// 0.9. The smallest and largest doubles mark the ends of the range.
INSTANTIATE_TEST_SUITE_P(
    Values, FloatForm,
    testing::Values(FloatCase{0.1, "0.1"}, FloatCase{-1234.5, "-1234.5"}, FloatCase{3.0, "3"},
                    FloatCase{1e-6, "0.000001"}, FloatCase{1e-7, "1e-07"},
                    FloatCase{0.3 + 0.6, "0.8999999999999999"}, FloatCase{1e15, "1e+15"},
                    FloatCase{123456789012345.6, "123456789012345.6"}, FloatCase{5e-324, "5e-324"},
                    FloatCase{std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
                    FloatCase{std::numeric_limits<double>::infinity(), ""}));

// Every day of eight centuries: ours against the astronomers' Julian day formula.
TEST(DateForm, OrdinalDaysOverEightCenturies) {
    // Days of a common year; the leap day is added below.
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int mismatches = 0;
    for (int y = 1600; y <= 2400; ++y)
        for (int m = 1; m <= 12; ++m) {
            // The full Gregorian rule: 2000 has a leap day, 1900 does not.
            const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
            const int days = m == 2 && leap ? 29 : kDays[m - 1];
            for (int d = 1; d <= days; ++d) {
                std::string out;
                // The day number comes from the test's Julian day formula, so a mistake in our
                // calendar code shows up as a different date here.
                AppendOrdinalDate(out, OrdinalFromJulianDay(JulianDay(y, m, d)));
                char want[32];
                std::snprintf(want, sizeof want, "%02d.%02d.%04d", d, m, y);
                // Reports the first four mismatches and only counts the rest, since an error in
                // the calendar could otherwise print hundreds of thousands of lines.
                if (out != want && ++mismatches < 5)
                    ADD_FAILURE() << out << " != " << want;
            }
        }
    EXPECT_EQ(mismatches, 0);
    // Valid day numbers run from 1, 01.01.0001, to 3652059, 31.12.9999. The values just outside
    // both ends must append nothing.
    for (std::int64_t outside : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{3652060}}) {
        std::string out;
        AppendOrdinalDate(out, outside);
        EXPECT_EQ(out, "") << outside;
    }
}

// Looks through the dBASE cases first, so "Date", which is in both arrays, means the dBASE one.
// The reference points into the arrays and stays valid for the whole run.
const FormCase& namedCase(const std::string& name) {
    for (const auto& c : kDBaseCases)
        if (name == c.name)
            return c;
    for (const auto& c : kParadoxCases)
        if (name == c.name)
            return c;
    // A renamed case makes the test fail here instead of leaving it to check nothing.
    throw std::runtime_error("no case " + name);
}

// The forms do not follow the locale: a German or US locale changes neither dates nor points.
TEST(DateForm, IndependentOfTheLocale) {
    // Copied into a string because later setlocale calls may overwrite the buffer it returns.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"de_DE.UTF-8", "en_US.UTF-8", "C"}) {
        // A locale that is not installed is skipped. "C" exists on each system, so the checks run
        // at least once.
        if (!std::setlocale(LC_ALL, locale))
            continue;
        SCOPED_TRACE(locale);
        // A dBASE date, a dBASE number stored as text, a Paradox double and a BCD value. A
        // conversion that followed the German locale would write or expect a comma in the last
        // three.
        EXPECT_EQ(readSingleValue(namedCase("Date")), "24.12.1999");
        EXPECT_EQ(readSingleValue(namedCase("NumberTrailingZerosDropped")), "12.5");
        EXPECT_EQ(readSingleValue(namedCase("Number")), "-0.001");
        EXPECT_EQ(readSingleValue(namedCase("Bcd")), "-123.45");
    }
    // The locale belongs to the process and must be put back for the tests that follow.
    std::setlocale(LC_ALL, saved.c_str());
}

// Visual FoxPro keeps null and varchar-length bits in a hidden _NullFlags column, numbered over
// the nullable and varchar fields only.
TEST(VisualFoxPro, NullFlagsAndVarchar) {
    TempDir dir;
    DbfFixture dbf;
    dbf.version = 0x32;
    dbf.languageDriver = 0x03;
    // The flag 0x02 gives a field a null bit, and type 'V' gives it a length bit. CITY has
    // neither, so it takes no bit and does not shift the numbers of the fields after it.
    dbf.fields = {{"NAME", 'V', 10, 0, 0x02},
                  {"CITY", 'C', 8},
                  {"NUM", 'I', 4, 0, 0x02},
                  {"NOTE", 'V', 6},
                  {"_NullFlags", '0', 1, 0, 0x05}};
    // NAME: length bit 0, null bit 1; NUM: null bit 2; NOTE: length bit 3.
    dbf.AddRecord(
        {std::string("Anna\0\0\0\0\0\x04", 10), "K\xF6ln", LittleEndian(5, 4), "abcdef", "\x01"});
    // 0x0E sets bits 1, 2 and 3: NAME and NUM are null, and the last byte of NOTE is a length,
    // here 2, leaving "ab". NUM holds 9 in its bytes, but the null bit wins and the text is empty.
    dbf.AddRecord(
        {std::string(10, ' '), "", LittleEndian(9, 4), std::string("ab\0\0\0\x02", 6), "\x0E"});
    // None of the four bits is set, so both varchar fields use their full width: the blanks in
    // NAME stay, and "x" keeps the five blanks it was filled up with.
    dbf.AddRecord({"  lead    ", "Ulm", LittleEndian(0, 4), "x", "\x00"});
    dbf.Write(dir.File("vfp.dbf"));
    std::vector<std::string> names;
    const auto rows = ReadTableFile(dir.File("vfp.dbf"), &names);
    // The hidden flags column must not appear among the field names.
    EXPECT_EQ(names, (std::vector<std::string>{"NAME", "CITY", "NUM", "NOTE"}));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Anna", "K\xF6ln", "5", "abcdef"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"", "", "", "ab"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"  lead    ", "Ulm", "0", "x     "}));
}

// One kind of memo file together with the table version that uses it.
struct MemoCase {
    const char* name;
    unsigned char version;
    DbfMemoFixture::Format format;
    int blockSize;
    const char* memoFile;
    // 10 for a block number written as digits, 4 for a binary one.
    int pointerLength;
};

void PrintTo(const MemoCase& c, std::ostream* os) {
    *os << c.name;
}

class DbfMemoFiles : public testing::TestWithParam<MemoCase> {};

// Writes four texts to a memo file in the table's code page and expects them back as ANSI text
// through the references in the records.
TEST_P(DbfMemoFiles, TextsInTheTablesCodePage) {
    const MemoCase& c = GetParam();
    TempDir dir;
    DbfMemoFixture memo(c.format, c.blockSize);
    // 300 lines, 6190 bytes in all: more than twelve blocks of 512 bytes, so the text must be read
    // across block borders.
    const std::string longText = [] {
        std::string s;
        for (int i = 0; i < 300; ++i)
            s += "Zeile " + std::to_string(i) + " mit \xE4\xF6\xFC\xDF.\r\n";
        return s;
    }();
    const std::vector<std::string> texts = {"kurz", longText, "",
                                            "Gr\xFC\xDF"
                                            "e"};
    DbfFixture dbf;
    dbf.version = c.version;
    dbf.languageDriver = 0x02; // code page 850: the memo texts are converted as the fields are
    dbf.fields = {{"NR", 'N', 3}, {"NOTES", 'M', c.pointerLength}};
    for (size_t i = 0; i < texts.size(); ++i) {
        // An empty text adds no memo. Block 0 stands for no reference and is stored as the format
        // leaves an unset pointer: zero bytes when binary, blanks when written as digits.
        const std::uint32_t block = texts[i].empty() ? 0 : memo.Add(FromAnsi(texts[i], "CP850"));
        dbf.AddRecord({DbfNumber(std::to_string(i), 3),
                       block == 0 ? std::string(static_cast<size_t>(c.pointerLength),
                                                c.pointerLength == 4 ? '\0' : ' ')
                                  : DbfMemoRef(block, c.pointerLength)});
    }
    dbf.Write(dir.File("memo.dbf"));
    // Only the table's path is given to the reader, which must find the memo file beside it by its
    // base name.
    memo.Write(dir.File(c.memoFile));
    const auto rows = ReadTableFile(dir.File("memo.dbf"));
    ASSERT_EQ(rows.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(rows[i][1], texts[i]) << i;
}

// The dBASE 7 case uses the dBASE IV memo layout, and Visual FoxPro differs from FoxPro 2 in its
// binary pointers. The last case has the memo file's name in capitals beside a table in small
// letters, which matters on file systems that tell them apart.
INSTANTIATE_TEST_SUITE_P(
    Formats, DbfMemoFiles,
    testing::Values(
        MemoCase{"DBase3", 0x83, DbfMemoFixture::Format::DBase3, 512, "memo.dbt", 10},
        MemoCase{"DBase4", 0x8B, DbfMemoFixture::Format::DBase4, 512, "memo.dbt", 10},
        MemoCase{"DBase4Blocks1024", 0x8B, DbfMemoFixture::Format::DBase4, 1024, "memo.dbt", 10},
        MemoCase{"DBase7", 0x8C, DbfMemoFixture::Format::DBase4, 512, "memo.dbt", 10},
        MemoCase{"FoxPro2", 0xF5, DbfMemoFixture::Format::FoxPro, 64, "memo.fpt", 10},
        MemoCase{"FoxPro2Blocks32", 0xF5, DbfMemoFixture::Format::FoxPro, 32, "memo.fpt", 10},
        MemoCase{"VisualFoxPro", 0x30, DbfMemoFixture::Format::FoxPro, 64, "memo.fpt", 4},
        MemoCase{"UpperCaseMemoFile", 0x83, DbfMemoFixture::Format::DBase3, 512, "MEMO.DBT", 10}),
    caseName);

// dBASE IV binary memos ('B', ten digits) are handed on byte for byte, not converted.
TEST(DbfMemo, BinaryMemoIsRaw) {
    TempDir dir;
    DbfMemoFixture memo(DbfMemoFixture::Format::DBase4);
    // A zero byte and 0x1A, which ends a text memo in dBASE III, must not cut the value. 0x81
    // would become 0xFC if the bytes were converted from code page 850.
    const std::string raw = bytesOf({0x00, 0x81, 0xFC, 0x1A, 0x7F});
    const std::uint32_t block = memo.Add(raw);
    DbfFixture dbf;
    dbf.version = 0x8B;
    dbf.languageDriver = 0x02;
    dbf.fields = {{"DATA", 'B', 10}};
    dbf.AddRecord({DbfMemoRef(block)});
    dbf.Write(dir.File("b.dbf"));
    memo.Write(dir.File("b.dbt"));
    EXPECT_EQ(ReadTableFile(dir.File("b.dbf"))[0][0], raw);
}

// Paradox memo and BLOb values: in the record when short, in the .MB file otherwise, there in a
// block of their own or sharing a sub-allocated block.
TEST(ParadoxMemo, ValuesFromRecordAndBothBlockKinds) {
    TempDir dir;
    ParadoxMbFixture mb;
    // About 7 KB with umlauts in code page 850, far too long for the record, so it takes a block
    // of its own.
    const std::string single = [] {
        std::string s;
        for (int i = 0; i < 500; ++i)
            s += "Absatz " + std::to_string(i) + " \x84\x94\x81 ";
        return s;
    }();
    const std::uint32_t singleRef = mb.AddSingle(single);
    // Three values that share one block; the references come back in the order of the texts.
    const auto smallRefs = mb.AddSmall({"zweiunddrei\xE1"
                                        "ig Zeichen lang....",
                                        "x" + std::string(40, 'y'), "16 Zeichen genau"});
    ParadoxFixture px;
    px.versionId = 5;
    px.codePage = 850;
    // The last ten bytes of such a field describe where the value lies, so the widths 20, 15 and
    // 12 leave 10, 5 and 2 bytes for data in the record.
    px.fields = {{"Nr", 0x03, 2}, {"Notiz", 0x0C, 20}, {"Format", 0x0E, 15}, {"Daten", 0x0D, 12}};
    const std::string inRecord = "kurz \x81"; // fits the record's 10 leading bytes
    // Thirteen bytes, too many for the two in the record. It starts with 0x81 and holds a zero
    // byte, so both a conversion and a cut at NUL would show.
    const std::string binary =
        bytesOf({0x81, 0x00, 0xFF, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A});
    const std::uint32_t binaryRef = mb.AddSingle(binary);
    // Reference 0: the value lies wholly in the record, or is empty.
    px.AddRecord({PxInteger(1, 2), PxBlobField(inRecord, 20, 0), PxBlobField("", 15, 0),
                  PxBlobField("", 12, 0)});
    px.AddRecord({PxInteger(2, 2), PxBlobField(single, 20, singleRef),
                  PxBlobField("zweiunddrei\xE1"
                              "ig Zeichen lang....",
                              15, smallRefs[0]),
                  PxBlobField(binary, 12, binaryRef)});
    // The last field is all zero bytes here, while the first record has an empty value built as a
    // BLOb field; both must read as an empty text.
    px.AddRecord({PxInteger(3, 2), PxBlobField("x" + std::string(40, 'y'), 20, smallRefs[1]),
                  PxBlobField("16 Zeichen genau", 15, smallRefs[2]), PxEmpty(12)});
    px.Write(dir.File("memo.db"));
    // The name is in capitals on purpose: the reader must find it beside "memo.db" on
    // case-sensitive file systems too.
    mb.Write(dir.File("MEMO.MB"));
    const auto rows = ReadTableFile(dir.File("memo.db"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "kurz \xFC", "", ""}));
    // The memo and the formatted memo are converted from code page 850 to ANSI, while the binary
    // value below comes back unchanged.
    EXPECT_EQ(rows[1][1], ToAnsi(single, "CP850"));
    EXPECT_EQ(rows[1][2], "zweiunddrei\xDFig Zeichen lang....");
    EXPECT_EQ(rows[1][3], binary);
    EXPECT_EQ(rows[2],
              (std::vector<std::string>{"3", "x" + std::string(40, 'y'), "16 Zeichen genau", ""}));
}

} // namespace
