// Every code page a table may be read in gives its words whole: field names and texts, to the
// last character (also a combining mark at the end), in UTF-8 and narrowed to CP1252. The words
// are turned into the code page's bytes by iconv directly, not by the reader.
#include "CodePage.h"
#include "DbfFixture.h"
#include "Table.h"
#include "TempDir.h"
#include "TextRecoder.h"
#include "Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <map>

namespace {

// UTF-8 text in a code page (iconv name); empty when iconv cannot.
std::string encoded(const std::string& utf8, const std::string& codePage) {
    iconv_t cd = iconv_open(codePage.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    std::string out(utf8.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    const size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    const size_t flushed = iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || flushed == static_cast<size_t>(-1) || inLeft != 0)
        return {};
    out.resize(out.size() - outLeft);
    return out;
}

// Real words of each offered code page's script; the first also names a field when its bytes
// fit a dBASE name. Hebrew and Vietnamese words end in a combining mark, as their code pages
// write them (a base letter, then the mark).
const std::map<int, std::vector<std::string>>& words() {
    static const std::map<int, std::vector<std::string>> w = {
        {437, {"M\u00FCller", "Stra\u00DFe"}},
        {737, {"\u0393\u03B9\u03BF\u03C1\u03C4\u03AE"}},
        {775, {"\u0104\u017Euolas"}},
        {850, {"Caf\u00E9", "\u00C6r\u00F8"}},
        {852, {"\u0141\u00F3d\u017A", "\u017B\u00F3\u0142\u0107"}},
        {855, {"\u0412\u0441\u0442\u0440\u0435\u0447\u0430"}},
        {857, {"Do\u011Fum", "g\u00FCn\u00FC"}},
        {860, {"A\u00E7\u00E3o", "n\u00E3o"}},
        {861, {"\u00DE\u00F3r\u00F0ur"}},
        {862, {"\u05E4\u05D2\u05D9\u05E9\u05D4"}},
        {863, {"\u00C9l\u00E8ve", "Qu\u00E9bec"}},
        {865, {"S\u00F8ren", "\u00C6r\u00F8"}},
        {866, {"\u0412\u0441\u0442\u0440\u0435\u0447\u0430"}},
        {869, {"\u0393\u03B9\u03BF\u03C1\u03C4\u03AE"}},
        {874, {"\u0E1B\u0E23\u0E30\u0E0A\u0E38\u0E21"}},
        {932, {"\u4F1A\u8B70", "\u30C6\u30B9\u30C8"}},
        {936, {"\u4F1A\u8BAE"}},
        {949, {"\uD68C\uC758"}},
        {950, {"\u6703\u8B70"}},
        {1250, {"\u0141\u00F3d\u017A", "\u017B\u00F3\u0142\u0107"}},
        {1251, {"\u0412\u0441\u0442\u0440\u0435\u0447\u0430"}},
        {1252, {"Caf\u00E9", "\u20AC 5 \u2026"}},
        {1253, {"\u0393\u03B9\u03BF\u03C1\u03C4\u03AE"}},
        {1254, {"Do\u011Fum", "g\u00FCn\u00FC"}},
        // "lekha" with its points: the last character is the qamats under the final kaf.
        {1255,
         {"\u05DC\u05B0\u05DA\u05B8", "\u05E4\u05D2\u05D9\u05E9\u05D4", "\u05E9\u05C1\u05B8"}},
        {1256, {"\u0645\u0648\u0639\u062F"}},
        {1257, {"\u0104\u017Euolas"}},
        // "Ho" with circumflex and a combining grave, "Viet" with a combining dot below.
        {1258, {"H\u00F4\u0300", "Vi\u00EA\u0323t", "Nam"}},
        {10000, {"Caf\u00E9", "M\u00FCller"}},
        {10007, {"\u0412\u0441\u0442\u0440\u0435\u0447\u0430"}},
        {10029, {"\u0141\u00F3d\u017A"}},
        {20866, {"\u0412\u0441\u0442\u0440\u0435\u0447\u0430"}},
        {21866, {"\u0417\u0443\u0441\u0442\u0440\u0456\u0447"}},
        {28591, {"Caf\u00E9"}},
        {28592, {"\u0141\u00F3d\u017A"}},
        {28593, {"\u0126al"}},
        {28594, {"\u0104\u017Euolas"}},
        {28595, {"\u0412\u0441\u0442\u0440\u0435\u0447\u0430"}},
        {28596, {"\u0645\u0648\u0639\u062F"}},
        {28597, {"\u0393\u03B9\u03BF\u03C1\u03C4\u03AE"}},
        {28598, {"\u05E4\u05D2\u05D9\u05E9\u05D4"}},
        {28599, {"Do\u011Fum"}},
        {28603, {"\u0104\u017Euolas"}},
        {28605, {"Caf\u00E9 \u20AC"}},
        {65001, {"\u65E5\u672C", "\u03A9mega \U0001F382"}},
    };
    return w;
}

bool multiByte(int number) {
    return number == 932 || number == 936 || number == 949 || number == 950 || number == 65001;
}

class OfferedCodePage : public testing::TestWithParam<int> {};

TEST_P(OfferedCodePage, WordsAndNamesWholeToTheLastCharacter) {
    const int number = GetParam();
    const std::string name = CodePageName(number);
    const auto found = words().find(number);
    ASSERT_NE(found, words().end()) << "no words for code page " << number;
    const std::vector<std::string>& texts = found->second;

    const std::string first = encoded(texts.front(), name);
    ASSERT_FALSE(first.empty()) << name;
    const bool firstNames = first.size() <= 10;
    DbfFixture dbf;
    dbf.fields = {{"DATUM", 'D', 8}, {firstNames ? first : "TEXT", 'C', 40}};
    for (const std::string& t : texts) {
        const std::string bytes = encoded(t, name);
        ASSERT_FALSE(bytes.empty()) << name << " " << t;
        dbf.AddRecord({DbfDate(2024, 5, 17), bytes});
    }
    TempDir dir;
    dbf.Write(dir.File("worte.dbf"));

    TTable table;
    table.TableName = dir.File("worte.dbf");
    table.CodePage = name;
    table.Open();
    EXPECT_EQ(table.Fields(0).FieldName(), "DATUM");
    EXPECT_EQ(table.Fields(1).FieldName(), firstNames ? texts.front() : "TEXT");
    long long lacking = 0;
    std::string scratch, ansiScratch;
    for (const std::string& t : texts) {
        ASSERT_FALSE(table.Eof());
        TField& text = table.Fields(1);
        EXPECT_EQ(text.AsString(), t) << name;
        EXPECT_EQ(text.View(scratch), t) << name;
        // Narrowed: one CP1252 character or "?" for each character, nothing dropped.
        const std::string ansi = Utf8ToAnsi(t);
        EXPECT_EQ(text.AnsiString(), ansi) << name;
        EXPECT_EQ(text.AnsiView(ansiScratch), ansi) << name;
        const auto codePoints = DecodeUtf8(t);
        lacking += 2 * std::count_if(codePoints.begin(), codePoints.end(),
                                     [](std::uint32_t u) { return UnicodeToAnsiChar(u) < 0; });
        EXPECT_EQ(table.Fields(0).AsString(), "17.05.2024");
        table.Next();
    }
    EXPECT_TRUE(table.Eof());
    // AnsiString and AnsiView each count what they replaced.
    EXPECT_EQ(table.AnsiReplaced(), lacking) << name;
}

// Each byte of a single-byte code page is one character: a text of all 128 upper bytes decodes
// to 128 characters, the last one included.
class SingleByteCodePage : public testing::TestWithParam<int> {};

TEST_P(SingleByteCodePage, EveryUpperByteIsOneCharacter) {
    const int number = GetParam();
    std::string all;
    for (int b = 0x80; b < 0x100; ++b)
        all.push_back(static_cast<char>(b));
    for (const TTextForm form : {TTextForm::Unicode, TTextForm::Ansi}) {
        TTextRecoder recoder(CodePageName(number), form);
        std::string out;
        recoder.Append(out, all.data(), all.size());
        const size_t characters = form == TTextForm::Unicode ? DecodeUtf8(out).size() : out.size();
        EXPECT_EQ(characters, all.size()) << number;
    }
}

std::string pageName(const testing::TestParamInfo<int>& row) {
    return "CP" + std::to_string(row.param);
}

INSTANTIATE_TEST_SUITE_P(TableCodePage, OfferedCodePage, testing::ValuesIn(OfferedCodePages()),
                         pageName);

std::vector<int> singleByte() {
    std::vector<int> pages;
    for (const int number : OfferedCodePages())
        if (!multiByte(number))
            pages.push_back(number);
    return pages;
}

INSTANTIATE_TEST_SUITE_P(TableCodePage, SingleByteCodePage, testing::ValuesIn(singleByte()),
                         pageName);

// The pages the tables of the world name most are all there, and the windows's menu and the
// command line agree with them.
TEST(TableCodePage, OfferedListHoldsTheCommonPages) {
    const std::vector<int>& offered = OfferedCodePages();
    for (const int number : {437,  850,  852,  866, 1250, 1251, 1252, 1253, 1254,  1255,
                             1256, 1257, 1258, 874, 932,  936,  949,  950,  20866, 65001})
        EXPECT_NE(std::find(offered.begin(), offered.end(), number), offered.end()) << number;
}

} // namespace
