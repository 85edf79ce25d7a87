/*
 * Checks how raw file name bytes are decoded as UTF-8, made displayable and converted to and from
 * CP1252. Two tables of named byte strings drive the parameterized tests: one compares code points
 * and validity, the other the text shown in messages. Two plain tests cover the guess whether a
 * text is UTF-8 and the round trip between the two encodings. Malformed input is part of the
 * contract throughout: it yields substitutes byte by byte and never an error.
 */
#include "FilePath.h"
#include "Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row of the decoding table. CodePoints holds one replacement character for each byte that
// belongs to no valid sequence.
struct DecodeCase {
    const char* Name;
    std::string Bytes;
    std::vector<std::uint32_t> CodePoints;
    bool Valid;
};

// gtest finds this overload through the argument's namespace and names the row in its messages
// instead of dumping the struct's bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.Name;
}

class Utf8Decoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decoding, RejectsEveryInvalidByteOnItsOwn) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(DecodeUtf8(c.Bytes), c.CodePoints);
    EXPECT_EQ(IsValidUtf8(c.Bytes), c.Valid);
    // What is shown is always valid UTF-8, and valid input is shown as it is.
    const std::string shown = SanitizeUtf8(c.Bytes);
    EXPECT_TRUE(IsValidUtf8(shown));
    if (c.Valid) {
        EXPECT_EQ(shown, c.Bytes);
    }
}

constexpr std::uint32_t R = kReplacementCharacter;

// A valid sequence gives one code point: C3 BC is (0x03 << 6) | 0x3C = 0xFC. An overlong form must
// not turn into the character it imitates, so C0 AF gives two replacements and no slash. "b"
// stands in its own literal because \x80b would be read as one hex escape.
INSTANTIATE_TEST_SUITE_P(
    FilePath, Utf8Decoding,
    testing::Values(DecodeCase{"Ascii", "a/b.dbf", {'a', '/', 'b', '.', 'd', 'b', 'f'}, true},
                    DecodeCase{"Umlaut", "\xC3\xBC", {0xFC}, true},
                    DecodeCase{
                        "Polish", "\xC5\x81\xC3\xB3\x64\xC5\xBA", {0x141, 0xF3, 'd', 0x17A}, true},
                    DecodeCase{"Cyrillic", "\xD0\x94\xD0\xBE\xD0\xBC", {0x414, 0x43E, 0x43C}, true},
                    DecodeCase{"Cjk", "\xE6\x97\xA5", {0x65E5}, true},
                    DecodeCase{"FourBytes", "\xF0\x9F\x98\x80", {0x1F600}, true},
                    DecodeCase{"HighestCodePoint", "\xF4\x8F\xBF\xBF", {0x10FFFF}, true},
                    DecodeCase{"Latin1Byte", "M\xFCller", {'M', R, 'l', 'l', 'e', 'r'}, false},
                    DecodeCase{"OverlongSlash", "\xC0\xAF", {R, R}, false},
                    DecodeCase{"OverlongThreeBytes", "\xE0\x80\xAF", {R, R, R}, false},
                    DecodeCase{"OverlongFourBytes", "\xF0\x80\x80\xAF", {R, R, R, R}, false},
                    DecodeCase{"Surrogate", "\xED\xA0\x80", {R, R, R}, false},
                    DecodeCase{"AboveUnicode", "\xF4\x90\x80\x80", {R, R, R, R}, false},
                    DecodeCase{"F5Lead", "\xF5\x80\x80\x80", {R, R, R, R}, false},
                    DecodeCase{"StrayContinuation",
                               "a\x80"
                               "b",
                               {'a', R, 'b'},
                               false},
                    DecodeCase{"CutAtTheEnd", "x\xE6\x97", {'x', R, R}, false},
                    DecodeCase{"CutBeforeAscii", "\xE6\x97z", {R, R, 'z'}, false},
                    DecodeCase{"Empty", "", {}, true}),
    [](const auto& row) { return std::string(row.param.Name); });

struct ShowCase {
    const char* Name;
    std::string Bytes;
    std::string Cp1252; // ShowPath
};

void PrintTo(const ShowCase& c, std::ostream* os) {
    *os << c.Name;
}

class PathShowing : public testing::TestWithParam<ShowCase> {};

// A letter CP1252 lacks falls back to its base letter, so U+0141 becomes L, while U+00F3 exists
// there and stays as F3. Without a base letter one question mark stands for the whole character:
// six Cyrillic bytes give three marks. Each invalid byte gives a mark of its own.
TEST_P(PathShowing, NearestFormInMessageTexts) {
    EXPECT_EQ(ShowPath(FilePath(GetParam().Bytes)), GetParam().Cp1252);
}

INSTANTIATE_TEST_SUITE_P(
    FilePath, PathShowing,
    testing::Values(ShowCase{"Ascii", "/home/a/t.dbf", "/home/a/t.dbf"},
                    ShowCase{"Cp1252Letters", "/M\xC3\xBCller/\xE2\x82\xAC", "/M\xFCller/\x80"},
                    ShowCase{"PolishBaseLetters", "\xC5\x81\xC3\xB3\x64\xC5\xBA",
                             "L\xF3"
                             "dz"},
                    ShowCase{"CzechBaseLetters", "Ji\xC5\x99\xC3\xAD", "Jir\xED"},
                    ShowCase{"Cyrillic", "\xD0\x94\xD0\xBE\xD0\xBC", "???"},
                    ShowCase{"Latin1Byte", "M\xFCller", "M?ller"},
                    ShowCase{"OverlongSlashIsNoSlash",
                             "a\xC0\xAF"
                             "b",
                             "a??b"}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(Utf8Decoding, LooksLikeUtf8OnlyWithValidBytesOverAscii) {
    EXPECT_TRUE(LooksLikeUtf8("W\xC3\xA4hlen"));       // "Wählen" in UTF-8
    EXPECT_FALSE(LooksLikeUtf8("W\xE4hlen"));          // the same in CP1252
    EXPECT_FALSE(LooksLikeUtf8("W\xC3\xA4hlen \xE4")); // one byte no sequence takes
    EXPECT_FALSE(LooksLikeUtf8("Waehlen"));            // ASCII says nothing
    EXPECT_FALSE(LooksLikeUtf8(""));
}

// The last case holds the byte FC, which is a letter in CP1252 but no valid UTF-8 in a FilePath,
// so the name does not fit.
TEST(FilePath, AnsiRoundTripOnlyForNamesCp1252Has) {
    EXPECT_EQ(PathFromAnsi("M\xFCller"), FilePath("M\xC3\xBCller"));
    EXPECT_EQ(PathToAnsi(FilePath("M\xC3\xBCller")), "M\xFCller");
    EXPECT_TRUE(PathFitsAnsi(FilePath("M\xC3\xBCller")));
    EXPECT_FALSE(PathFitsAnsi(FilePath("\xD0\x94")));
    EXPECT_FALSE(PathFitsAnsi(FilePath("M\xFCller")));
}

} // namespace
