// The export through views and one output buffer against the export as it was first written
// (a string per field, per date part and per line, AnsiToOem per text), kept here as the oracle:
// the same bytes for the sample tables and for random dBASE and Paradox tables of every date form,
// code page, deleted records and texts of any bytes (a NUL among them ends a text).
#include "CodePage.h"
#include "DbfFixture.h"
#include "Export.h"
#include "ExportFormats.h"
#include "ParadoxFixture.h"
#include "SysUtils.h"
#include "Table.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace {

namespace oracle {

std::string chars(const std::string& text, size_t from, size_t to) {
    if (from > text.size())
        return {};
    return text.substr(from - 1, std::min(to, text.size()) - from + 1);
}

bool digitsAt(const std::string& d, size_t from, size_t count) {
    for (size_t i = from; i < from + count; ++i)
        if (i >= d.size() || d[i] < '0' || d[i] > '9')
            return false;
    return true;
}

bool isTimestamp(const std::string& d) {
    const bool date =
        digitsAt(d, 0, 2) && d[2] == '.' && digitsAt(d, 3, 2) && d[5] == '.' && digitsAt(d, 6, 4);
    if (!date || d.size() < 16 || d[10] != ' ')
        return false;
    const bool hoursMinutes = digitsAt(d, 11, 2) && d[13] == ':' && digitsAt(d, 14, 2);
    if (!hoursMinutes)
        return false;
    return d.size() == 16 || (d.size() == 19 && d[16] == ':' && digitsAt(d, 17, 2));
}

bool hasTwoDigitYear(const std::string& d) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return d.size() == 8 && digit(d[6]) && digit(d[7]) && !digit(d[5]);
}

std::string exportDate(const std::string& d) {
    std::string out = chars(d, 1, 2) + "." + chars(d, 4, 5) + ".";
    if (d.size() == 10 || isTimestamp(d))
        out += chars(d, 7, 10);
    else if (hasTwoDigitYear(d))
        out += (d[6] < '3' ? "20" : "19") + chars(d, 7, 8);
    else
        out += "19" + chars(d, 7, 8);
    return out;
}

// A line break in a text (CR LF, CR or LF) is one blank: a record stays one line. (The first
// export wrote it as it was.)
std::string oneLine(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            out += ' ';
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string exportFile(TTable& table, const TExportOptions& options) {
    table.First();
    TField& date = table.FieldByName(options.Columns[0]);
    TField& text = table.FieldByName(options.Columns[1]);
    TField* second = options.Columns.size() == 3 ? &table.FieldByName(options.Columns[2]) : nullptr;
    std::string file;
    while (!table.Eof()) {
        // The texts as the table gives them in CP1252 (the .dif export's code page).
        const std::string first = oneLine(text.AnsiString());
        std::string joined = options.Ansi ? first : AnsiToOem(first);
        if (second) {
            const std::string more = oneLine(second->AnsiString());
            joined += ' ' + (options.Ansi ? more : AnsiToOem(more));
        }
        file += "\"" + exportDate(date.AnsiString()) +
                (options.Yearly ? "\",\"J\",\"" : "\",\"\",\"") + joined + "\"\r\n";
        table.Next();
    }
    return file;
}

} // namespace oracle

// Column combinations of the table (date column any field, a text column any field, alone or
// with the field after it), each with and without yearly and ansi, exported both ways.
void expectSameExports(const std::string& path, const TempDir& dir, int maxCombinations = 400) {
    TTable table;
    table.TableName = FilePath(path);
    table.Open();
    std::vector<std::string> names;
    for (int i = 0; i < table.FieldCount(); ++i)
        names.push_back(table.Fields(i).FieldName());
    int tried = 0;
    for (const auto& date : names)
        for (const auto& text : names)
            for (int s = 0; s < 2; ++s)
                for (int flags = 0; flags < 4 && tried < maxCombinations; ++flags, ++tried) {
                    TExportOptions options;
                    options.Columns = {date, text};
                    if (s == 1)
                        options.Columns.push_back(names[(tried / 8 + 1) % names.size()]);
                    options.Yearly = flags & 1;
                    options.Ansi = flags & 2;
                    const std::string expected = oracle::exportFile(table, options);
                    // A new file each time: a replaced one is synced, which costs time here.
                    const TestPath out = dir.File("out.dif");
                    std::filesystem::remove(out);
                    ExportTable(table, options, out);
                    const std::string written = ReadFileBytes(out);
                    ASSERT_EQ(written, expected) << path << " " << options.Columns.back() << " "
                                                 << date << " " << text << " " << flags;
                }
    EXPECT_GT(tried, 0);
}

class SampleExports : public testing::TestWithParam<const char*> {};

TEST_P(SampleExports, GiveTheBytesOfTheFirstExport) {
    TempDir dir;
    expectSameExports(std::string(CONVERTER_SAMPLES_DIR) + "/" + GetParam(), dir);
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleExports,
                         testing::Values("termine.dbf", "termine_dos.dbf", "termine.db",
                                         "geburtstage.db"),
                         [](const auto& row) {
                             std::string name = row.param;
                             for (auto& c : name)
                                 if (c == '.')
                                     c = '_';
                             return name;
                         });

// Texts a date column may hold: dates of every length, timestamps, two-digit years, near
// misses, and random bytes.
std::string randomDateText(std::mt19937& rng) {
    static const char* forms[] = {"24.12.1999",
                                  "07.03.98",
                                  "05.01.03",
                                  "01.01.30",
                                  "07.03.1998 10:00:00",
                                  "24.12.1999 18:00",
                                  "07.03.1998T10:00",
                                  "1.2.1999",
                                  "",
                                  "7",
                                  "0a.03.1998 10:00:00",
                                  "05.01.ab",
                                  "24.12.1999 18:0",
                                  "24.12.1999 18:00:0x",
                                  "24/12-1999"};
    const auto pick = rng() % 20;
    if (pick < std::size(forms))
        return forms[pick];
    std::string text(rng() % 22, ' ');
    for (auto& c : text)
        c = static_cast<char>(rng() % 3 ? '0' + rng() % 10 : " .:/-x"[rng() % 6]);
    return text;
}

std::string randomText(std::mt19937& rng, size_t most) {
    std::string text(rng() % (most + 1), ' ');
    for (auto& c : text)
        c = static_cast<char>(rng() % 4 ? 'a' + rng() % 26 : rng() % 256);
    return text;
}

struct RandomTable {
    const char* name;
    unsigned char languageDriver; // dBASE: 0x57 CP1252 (no conversion), 0x02 code page 850
    unsigned codePage;            // Paradox
    bool paradox;
};

class RandomExports : public testing::TestWithParam<RandomTable> {};

TEST_P(RandomExports, GiveTheBytesOfTheFirstExport) {
    const RandomTable& c = GetParam();
    TempDir dir;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::mt19937 rng(seed);
        // Enough records to fill the output buffer more than once on some seeds.
        const int records = seed % 3 == 0 ? 40000 : static_cast<int>(rng() % 300);
        std::string path;
        if (c.paradox) {
            ParadoxFixture px;
            px.codePage = c.codePage;
            px.fields = {{"Text", 0x01, 22},
                         {"Datum", 0x02, 4},
                         {"Betreff", 0x01, 40},
                         {"Stempel", 0x15, 8}};
            for (int i = 0; i < records; ++i)
                px.AddRecord({PxAlpha(randomDateText(rng), 22),
                              rng() % 5 ? PxDate(1 + static_cast<int>(rng() % 2100),
                                                 1 + static_cast<int>(rng() % 12),
                                                 1 + static_cast<int>(rng() % 28))
                                        : PxEmpty(4),
                              PxAlpha(randomText(rng, 40), 40),
                              PxTimestamp(1900 + static_cast<int>(rng() % 200), 3, 7, 10, 0, 0)});
            path = dir.File("random" + std::to_string(seed) + ".db");
            px.Write(path);
        } else {
            DbfFixture dbf;
            dbf.languageDriver = c.languageDriver;
            dbf.fields = {{"TEXT", 'C', 22},
                          {"DATUM", 'D', 8},
                          {"BETREFF", 'C', 40},
                          {"ORT", 'C', 30},
                          {"NR", 'N', 8}};
            for (int i = 0; i < records; ++i)
                dbf.AddRecord({randomDateText(rng),
                               rng() % 5 ? DbfDate(1 + static_cast<int>(rng() % 2100),
                                                   1 + static_cast<int>(rng() % 12),
                                                   1 + static_cast<int>(rng() % 28))
                                         : "        ",
                               randomText(rng, 40), randomText(rng, 30),
                               DbfNumber(std::to_string(rng() % 100000), 8)},
                              rng() % 7 == 0);
            path = dir.File("random" + std::to_string(seed) + ".dbf");
            dbf.Write(path);
        }
        expectSameExports(path, dir, records > 1000 ? 8 : 100);
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, RandomExports,
                         testing::Values(RandomTable{"DbaseAnsi", 0x57, 0, false},
                                         RandomTable{"DbaseDos850", 0x02, 0, false},
                                         RandomTable{"DbaseNoCodePage", 0x00, 0, false},
                                         RandomTable{"ParadoxAnsi", 0, 1252, true},
                                         RandomTable{"ParadoxDos437", 0, 437, true}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
