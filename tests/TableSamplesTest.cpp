// The sample tables of samples/: readable, with the dates and texts a newcomer's first export
// will show, and exactly what scripts/make-samples.py writes.
#include "StringList.h"
#include "Table.h"
#include "TableTestUtil.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// One sample table: its field names, its record count and two full records, the first and the
// fourth.
struct SampleCase {
    const char* file;
    std::vector<std::string> fields;
    size_t records;
    std::vector<std::string> first;
    // Read as rows[3], so each sample needs at least four records.
    std::vector<std::string> fourth;
};

// Found by GoogleTest through the type's namespace; a failure then shows the file name instead of
// the raw bytes of the structure.
void PrintTo(const SampleCase& c, std::ostream* os) {
    *os << c.file;
}

class Samples : public testing::TestWithParam<SampleCase> {};

TEST_P(Samples, ReadAsExpected) {
    const SampleCase& c = GetParam();
    std::vector<std::string> names;
    const auto rows = ReadTableFile(std::string(TABLES_SAMPLES_DIR) + "/" + c.file, &names);
    EXPECT_EQ(names, c.fields);
    // Fatal, because the two checks below index the rows.
    ASSERT_EQ(rows.size(), c.records);
    EXPECT_EQ(rows[0], c.first);
    EXPECT_EQ(rows[3], c.fourth);
}

// Shared by termine.dbf and termine.db: both formats must give the same texts for the same
// appointments.
const std::vector<std::string> kFirst = {"24.12.1999", "Weihnachtsfeier", "K\xF6ln"};
const std::vector<std::string> kFourth = {"07.03.2000", "Zahnarzt",
                                          "Dr. B\xE4r, Stra\xDF"
                                          "e 5"};

// The DOS table has a fourth column, empty in the first record and filled in the fourth, so both a
// missing and a present note are read.
INSTANTIATE_TEST_SUITE_P(
    Tables, Samples,
    testing::Values(SampleCase{"termine.dbf", {"DATUM", "BETREFF", "ORT"}, 11, kFirst, kFourth},
                    SampleCase{"termine_dos.dbf",
                               {"DATUM", "BETREFF", "ORT", "NOTIZ"},
                               11,
                               {"24.12.1999", "Weihnachtsfeier", "K\xF6ln", ""},
                               {"07.03.2000", "Zahnarzt",
                                "Dr. B\xE4r, Stra\xDF"
                                "e 5",
                                "Bonusheft mitnehmen"}},
                    SampleCase{"termine.db", {"Datum", "Betreff", "Ort"}, 11, kFirst, kFourth},
                    SampleCase{"geburtstage.db",
                               {"Geburtstag", "Name", "Ort"},
                               5,
                               {"16.08.1931", "Erna M\xFCller",
                                "L\xFC"
                                "beck"},
                               {"30.11.1987", "Bj\xF6rn \xC5str\xF6m", "Hamburg"}}),
    [](const auto& row) {
        // Test names may not hold a dot, so "termine.db" becomes "termine_db".
        std::string name = row.param.file;
        for (auto& ch : name)
            if (ch == '.')
                ch = '_';
        return name;
    });

TEST(Samples, ScriptWritesTheCommittedFiles) {
    // Without an interpreter the command below would begin with the script's path.
    ASSERT_FALSE(std::string(TABLES_PYTHON3).empty()) << "python3 is missing";
    TempDir dir;
    const std::string command =
        std::string(TABLES_PYTHON3) + " " + TABLES_SAMPLES_SCRIPT + " " + dir.Path();
    // A failed script stops the test before files it did not write are compared.
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Compared byte for byte, the memo file included. A change to the script therefore needs its
    // new output committed with it.
    for (const char* file :
         {"termine.dbf", "termine_dos.dbf", "termine_dos.dbt", "termine.db", "geburtstage.db"})
        EXPECT_EQ(dir.Read(file), ReadFileBytes(std::string(TABLES_SAMPLES_DIR) + "/" + file))
            << file;
}

} // namespace
