#include "CodePage.h"
#include "LngFileForm.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

TEST(CodePage, AnsiToOemGivesCodePage850Bytes) {
    // ä ö ü Ä Ö Ü ß é
    EXPECT_EQ(AnsiToOem("\xE4\xF6\xFC\xC4\xD6\xDC\xDF\xE9"), "\x84\x94\x81\x8E\x99\x9A\xE1\x82");
    EXPECT_EQ(AnsiToOem("plain \"text\", 1"), "plain \"text\", 1");
    EXPECT_EQ(AnsiToOem("\x93q\x94"), "\"q\"");
    EXPECT_EQ(OemToAnsi(AnsiToOem("\xE4\xF6\xFC\xDF")), "\xE4\xF6\xFC\xDF");
}

TEST(CodePage, Utf8RoundTripOfEveryAssignedByte) {
    std::string all;
    for (int c = 1; c < 256; ++c)
        if (c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D)
            all.push_back(static_cast<char>(c));
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
    EXPECT_EQ(AnsiToUtf8("\x80\xFC"), "\xE2\x82\xAC\xC3\xBC");
    EXPECT_EQ(Utf8ToAnsi("\xE4\xB8\xAD"), "?");
}

// Library texts: CP1252 as it stands, a character CP1252 lacks as its UTF-8 bytes.
struct TextFormRow {
    const char* Name;
    std::string Text; // library text
    std::string Utf8; // as Qt shows it
};

class CodePageTextForm : public testing::TestWithParam<TextFormRow> {};

TEST_P(CodePageTextForm, ShowsAndReadsBackEveryCharacter) {
    const TextFormRow& row = GetParam();
    EXPECT_EQ(TextToUtf8(row.Text), row.Utf8);
    EXPECT_EQ(Utf8ToText(row.Utf8), row.Text);
}

INSTANTIATE_TEST_SUITE_P(
    CodePage, CodePageTextForm,
    testing::Values(TextFormRow{"ascii", "Datei", "Datei"},
                    TextFormRow{"umlauts", "W\xE4hlen \x80", "W\xC3\xA4hlen \xE2\x82\xAC"},
                    TextFormRow{"polish",
                                "Zamknij \xC5\x82\xF3"
                                "d\xC5\xBA",
                                "Zamknij \xC5\x82\xC3\xB3"
                                "d\xC5\xBA"},
                    TextFormRow{"russian", "\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB",
                                "\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB"},
                    // UTF-8 of a character CP1252 has stays two CP1252 letters ("Ã¤").
                    TextFormRow{"cp1252 that looks like utf8", "\xC3\xA4", "\xC3\x83\xC2\xA4"},
                    // A Polish text after a German one: each keeps its letters.
                    TextFormRow{"mixed",
                                "M\xFCller \xC5\x81\xF3"
                                "d\xC5\xBA",
                                "M\xC3\xBCller \xC5\x81\xC3\xB3"
                                "d\xC5\xBA"},
                    TextFormRow{"chinese", "\xE4\xB8\xAD", "\xE4\xB8\xAD"}),
    [](const auto& row) {
        std::string name = row.param.Name;
        for (auto& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(CodePage, TextPrefixAndForeignCharacterCountCharacters) {
    // 3 Cyrillic letters (6 bytes) and 2 CP1252 letters.
    const std::string text = "\xD0\x90\xD0\x91\xD0\x92\xE4\xF6";
    EXPECT_EQ(TextPrefix(text, 2), "\xD0\x90\xD0\x91");
    EXPECT_EQ(TextPrefix(text, 4), "\xD0\x90\xD0\x91\xD0\x92\xE4");
    EXPECT_EQ(TextPrefix(text, 99), text);
    EXPECT_EQ(TextPrefix("W\xE4hlen", 2), "W\xE4");
    int column = 0;
    EXPECT_EQ(FirstTextCharacterNotInCp1252("ab\xE4\xC5\x82", &column), 0x142u);
    EXPECT_EQ(column, 4);
    EXPECT_EQ(FirstTextCharacterNotInCp1252("W\xE4hlen \xC3\xA4", &column), 0u);
    EXPECT_EQ(column, 0);
}

// The language file's form: one function tells it, for every reader.
struct FileFormRow {
    const char* Name;
    std::string Bytes;
    TLngFileForm Form;
    std::vector<std::string> Lines; // library texts, plain
};

class LngFileFormRows : public testing::TestWithParam<FileFormRow> {};

TEST_P(LngFileFormRows, ReadsAndWritesTheFileByteForByte) {
    const FileFormRow& row = GetParam();
    EXPECT_EQ(LngFileFormOf(row.Bytes), row.Form);
    for (const bool scrambled : {false, true}) {
        // The stored form scrambles each line; the mark and UTF-8 bytes stay as they are.
        std::string bytes = row.Bytes;
        if (scrambled)
            bytes = LngFileBytes(LngFileLinesOfBytes(row.Bytes, false).Lines, row.Form, true);
        const TLngFileLines read = LngFileLinesOfBytes(bytes, scrambled);
        EXPECT_EQ(read.Form, row.Form);
        EXPECT_EQ(read.Lines.Lines(), row.Lines);
        EXPECT_EQ(LngFileBytes(read.Lines, read.Form, scrambled), bytes);
        EXPECT_EQ(LngFileFormOf(bytes), row.Form);
    }
    EXPECT_EQ(LngFileFormNeeded(LngFileLinesOfBytes(row.Bytes, false).Lines),
              std::string(row.Name) == "polish" || std::string(row.Name) == "russian"
                  ? TLngFileForm::Utf8
                  : TLngFileForm::Cp1252);
}

INSTANTIATE_TEST_SUITE_P(
    LngFileForm, LngFileFormRows,
    testing::Values(FileFormRow{"cp1252",
                                "~OK=W\xE4hlen\r\n~A=\x80\r\n",
                                TLngFileForm::Cp1252,
                                {"~OK=W\xE4hlen", "~A=\x80"}},
                    FileFormRow{"empty", "", TLngFileForm::Cp1252, {}},
                    FileFormRow{"utf8 german",
                                "\xEF\xBB\xBF~OK=W\xC3\xA4hlen\r\n",
                                TLngFileForm::Utf8,
                                {"~OK=W\xE4hlen"}},
                    FileFormRow{"polish",
                                "\xEF\xBB\xBF# c\r\n~FILE=&Plik\r\n~END=Za&ko\xC5\x84\x63z\r\n",
                                TLngFileForm::Utf8,
                                {"# c", "~FILE=&Plik", "~END=Za&ko\xC5\x84\x63z"}},
                    FileFormRow{"russian",
                                "\xEF\xBB\xBF~FILE=&\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB\r\n",
                                TLngFileForm::Utf8,
                                {"~FILE=&\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB"}},
                    FileFormRow{"mark only", "\xEF\xBB\xBF", TLngFileForm::Utf8, {}}),
    [](const auto& row) {
        std::string name = row.param.Name;
        for (auto& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// Narrowing to code page 1252 is never silent: the line and the character are named.
TEST(LngFileForm, Cp1252FileRefusesWhatItCannotHold) {
    TStringList lines;
    lines.Add("~OK=OK");
    lines.Add("~PL=Zamknij \xC5\x82");
    try {
        LngFileBytes(lines, TLngFileForm::Cp1252, true);
        FAIL() << "narrowed in silence";
    } catch (const ENotInCodePage& e) {
        EXPECT_EQ(e.Line, 2);
        EXPECT_EQ(e.Character, 0x142u);
        EXPECT_NE(std::string(e.what()).find("U+0142"), std::string::npos);
    }
    EXPECT_EQ(LngFileBytes(lines, TLngFileForm::Utf8, false),
              "\xEF\xBB\xBF~OK=OK\r\n~PL=Zamknij \xC5\x82\r\n");
}

// Every shipped code page 1252 source reads and writes byte for byte as before, stored and
// plain; every UTF-8 source is marked and reads back byte for byte too.
TEST(LngFileForm, ShippedSourcesKeepTheirBytes) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(LANGUAGE_SOURCES)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || ext.size() != 4 || ext[1] != '0')
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The sources are written with CR LF or LF; the file the build writes has CR LF.
        TLngFileLines read = LngFileLinesOfBytes(bytes, false);
        std::string crlf;
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
                crlf += '\r';
            crlf += bytes[i];
        }
        EXPECT_EQ(LngFileBytes(read.Lines, read.Form, false), crlf) << entry.path();
        const bool utf8 = ext == ".048" || ext == ".007";
        EXPECT_EQ(read.Form, utf8 ? TLngFileForm::Utf8 : TLngFileForm::Cp1252) << entry.path();
        // The windows show a code page 1252 file's texts exactly as before.
        if (!utf8) {
            for (const auto& line : read.Lines.Lines())
                EXPECT_EQ(TextToUtf8(line), AnsiToUtf8(line)) << entry.path();
        }
        ++files;
    }
    EXPECT_GE(files, 36);
}
