// TTable as the converter uses it: naming the table, opening and closing, the field list, field
// lookup and record navigation, and how each failure is reported.
#include "ByteSource.h"
#include "DbfFixture.h"
#include "ParadoxFixture.h"
#include "StringList.h"
#include "Table.h"
#include "TableTestUtil.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Three live records with a deleted one between them; field names in mixed case.
void writeDbf(const std::string& path) {
    DbfFixture dbf;
    // 0x57 marks the table as CP1252, where D6 and DF in the third field name are the letters Ö
    // and ß.
    dbf.languageDriver = 0x57;
    // The literal is split because the E is a hex digit and would otherwise be taken into the
    // escape before it.
    dbf.fields = {{"DATUM", 'D', 8},
                  {"BETREFF", 'C', 20},
                  {"Gr\xD6\xDF"
                   "E",
                   'N', 5}};
    dbf.AddRecord({DbfDate(1999, 12, 24), "Weihnachtsfeier", DbfNumber("1", 5)});
    dbf.AddRecord({DbfDate(2000, 1, 1), "gel\xF6scht", DbfNumber("2", 5)}, true);
    dbf.AddRecord({DbfDate(1998, 3, 7), "Zahnarzt", DbfNumber("3", 5)});
    // A live record whose values are all empty: it must be delivered, not skipped like the deleted
    // one.
    dbf.AddRecord({"", "", ""});
    dbf.Write(path);
}

void writeParadox(const std::string& path) {
    ParadoxFixture px;
    px.fields = {{"Datum", 0x02, 4}, {"Betreff", 0x01, 20}};
    // The same first date as in writeDbf, so TableNames can expect one text whichever of the two
    // files is opened.
    px.AddRecord({PxDate(1999, 12, 24), PxAlpha("Weihnachtsfeier", 20)});
    px.AddRecord({PxDate(1998, 3, 7), PxAlpha("Zahnarzt", 20)});
    px.Write(path);
}

// Returns the message of a failed open and checks that the table stayed closed. "<opened>" matches
// none of the expected messages, so an open that succeeds by mistake fails at the caller.
// Exceptions of other types are not caught here.
std::string openError(TTable& table) {
    try {
        table.Open();
    } catch (const EDatabaseError& e) {
        EXPECT_FALSE(table.Active());
        return e.Message();
    }
    return "<opened>";
}

TEST(TableInterface, OpensAsTheConverterNamesTheTable) {
    TempDir dir;
    writeDbf(dir.File("termine.dbf"));
    TTable table;
    table.DatabaseName = dir.Path() + "/";
    // TableName is already a full path although DatabaseName is set too; FileName() below shows
    // that the two are not joined.
    table.TableName = dir.File("termine.dbf");
    table.ReadOnly = true;
    EXPECT_FALSE(table.Active());
    table.SetActive(true);
    EXPECT_TRUE(table.Active());
    EXPECT_EQ(table.FileName(), dir.File("termine.dbf"));
    EXPECT_FALSE(table.Eof());
    EXPECT_EQ(table.FieldByName("BETREFF").AsString(), "Weihnachtsfeier");
    table.SetActive(false);
    EXPECT_FALSE(table.Active());
    EXPECT_TRUE(table.Eof());
}

struct NameCase {
    const char* name;
    bool databaseIsFolder; // DatabaseName the folder, or a BDE alias that is no folder
    const char* tableName; // relative to the folder when it does not start with "/"
    const char* expectedFile;
};

class TableNames : public testing::TestWithParam<NameCase> {};

// Both tables exist in the folder in every case, so FileName() shows which one the lookup chose.
// Reading the first field then proves that the file was opened with the right format.
TEST_P(TableNames, FindTheFile) {
    const NameCase& c = GetParam();
    TempDir dir;
    writeDbf(dir.File("termine.dbf"));
    writeParadox(dir.File("KALENDER.DB"));
    TTable table;
    table.DatabaseName = c.databaseIsFolder ? dir.Path() : "dBASE-Dateien";
    // The temporary folder is known only at run time, so a name starting with "/" gets it put in
    // front here; other names reach the table unchanged.
    table.TableName = c.tableName[0] == '/' ? dir.Path() + c.tableName : c.tableName;
    table.Open();
    EXPECT_EQ(table.FileName(), dir.File(c.expectedFile));
    EXPECT_EQ(table.Fields(0).AsString(), "24.12.1999");
}

// The last case is the hardest: "kalender" has no extension and differs in case, yet must lead to
// KALENDER.DB.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableNames,
    testing::Values(NameCase{"FullPathIgnoresAlias", false, "/termine.dbf", "termine.dbf"},
                    NameCase{"NameInFolder", true, "termine.dbf", "termine.dbf"},
                    NameCase{"WithoutExtension", true, "termine", "termine.dbf"},
                    NameCase{"UpperCaseExtension", true, "KALENDER.DB", "KALENDER.DB"},
                    NameCase{"ParadoxWithoutExtension", true, "KALENDER", "KALENDER.DB"},
                    NameCase{"ExtensionCaseDiffers", true, "kalender", "KALENDER.DB"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(TableInterface, FilesThatAreNoReadableTable) {
    TempDir dir;
    // The version byte is the file's first byte, here the D of "Dies", which is 0x44 as the
    // expected message says.
    dir.Write("text.dbf", "Dies ist keine Tabelle, nur ein Text.\r\n");
    // The 200 dashes make the text long enough for a header, so it is refused for its content and
    // not for its length.
    dir.Write("text.db",
              "Dies ist keine Tabelle, nur ein Text, aber lang genug f\xFCr einen Kopf. " +
                  std::string(200, '-'));
    dir.Write("empty.dbf", "");
    dir.Write("notes.txt", "x");
    ::mkdir(dir.File("folder.dbf").c_str(), 0700);
    struct Case {
        std::string file;
        std::string message;
    };
    const Case cases[] = {
        {"missing.dbf", "Table does not exist."},
        {"text.dbf", "Not a dBASE table (version byte 0x44)."},
        {"text.db", "Not a Paradox table."},
        {"empty.dbf", "Not a dBASE table: the file is too short."},
        {"notes.txt", "Unknown table type \".txt\""},
        {"folder.dbf", "This is a folder, not a table file."},
    };
    for (const auto& c : cases) {
        TTable table;
        table.TableName = dir.File(c.file);
        const std::string message = openError(table);
        // rfind with position 0 can match only at the very start, so this checks that the message
        // begins with the expected text. The file's path follows on a line of its own, which the
        // next check looks for.
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << c.file << ": " << message;
        EXPECT_NE(message.find("\nFile: " + dir.File(c.file)), std::string::npos) << message;
        TStringList names;
        // GetFieldNames must replace the list's content, so an old entry may not survive even when
        // the table could not be opened.
        names.Add("stale");
        table.GetFieldNames(names);
        EXPECT_EQ(names.Count(), 0) << c.file;
    }
    // No TableName is set, so the message can name no file and is checked on its own.
    TTable unnamed;
    EXPECT_NE(openError(unnamed).find("No table name"), std::string::npos);
}

TEST(TableInterface, FieldNamesAndLookup) {
    TempDir dir;
    writeDbf(dir.File("t.dbf"));
    TTable table;
    table.TableName = dir.File("t.dbf");
    table.Open();
    TStringList names;
    names.Add("stale");
    table.GetFieldNames(names);
    // Names in UTF-8, decoded from the table's code page.
    EXPECT_EQ(names.Lines(), (std::vector<std::string>{"DATUM", "BETREFF",
                                                       "Gr\xC3\x96\xC3\x9F"
                                                       "E"}));
    EXPECT_EQ(table.FieldCount(), 3);
    // Names compare without regard to case where that leaves one field, umlauts included.
    EXPECT_EQ(&table.FieldByName("betreff"), &table.Fields(1));
    // C3 B6 is a small ö while the field has the capital, C3 96. Folding case byte by byte over
    // ASCII would miss this match. Comparing addresses shows that the lookup returns the table's
    // own field object.
    EXPECT_EQ(&table.FieldByName("gr\xC3\xB6\xC3\x9F"
                                 "e"),
              &table.Fields(2));
    // The CP1252 spelling is no UTF-8 name.
    EXPECT_EQ(table.FindField("Gr\xD6\xDF"
                              "E"),
              nullptr);
    EXPECT_EQ(table.FieldByName("Datum").DataType(), TFieldType::ftDate);
    // FindField reports an unknown name as nullptr; FieldByName throws for the same name and lists
    // the fields there are.
    EXPECT_EQ(table.FindField("Ort"), nullptr);
    try {
        table.FieldByName("Ort");
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Field 'Ort' not found (fields: DATUM, BETREFF, Gr\xC3\x96\xC3\x9F"
                               "E)");
    }
    // Three fields give the indexes 0 to 2, so 3 is the first one out of range.
    EXPECT_THROW(table.Fields(3), EDatabaseError);
}

TEST(TableInterface, NavigationSkipsDeletedRecordsAndKeepsTheLastAtEof) {
    TempDir dir;
    writeDbf(dir.File("t.dbf"));
    TTable table;
    table.TableName = dir.File("t.dbf");
    table.Open();
    // The reference is taken once and kept through the loop and after First(): a field object
    // shows the value of whichever record is current.
    TField& subject = table.FieldByName("BETREFF");
    std::vector<std::string> seen;
    for (table.First(); !table.Eof(); table.Next())
        seen.push_back(subject.AsString() + "|" + table.FieldByName("DATUM").AsString());
    // The lone "|" is the record with empty values, and "gelöscht" is absent because its record is
    // deleted.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"Weihnachtsfeier|24.12.1999", "Zahnarzt|07.03.1998", "|"}));
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(table.DeletedSkipped(), 1);
    table.Next(); // stays at the end
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(table.DeletedSkipped(), 1);
    EXPECT_EQ(table
                  .FieldByName("Gr\xC3\x96\xC3\x9F"
                               "E")
                  .AsString(),
              "");
    // First() starts the count of skipped records over. The deleted record lies behind the first
    // one, so the count is 0 here and 1 again after Next() has passed it.
    table.First();
    EXPECT_FALSE(table.Eof());
    EXPECT_EQ(subject.AsString(), "Weihnachtsfeier");
    EXPECT_EQ(table.DeletedSkipped(), 0);
    table.Next();
    EXPECT_EQ(table.DeletedSkipped(), 1);
    table.Close();
    EXPECT_EQ(table.DeletedSkipped(), 0);
}

// Three ways to have nothing to show: a dBASE table without records, one with deleted records
// only, and a Paradox table without records. Fields can still be looked up and read as empty.
TEST(TableInterface, EmptyTablesAreAtEofAtOnce) {
    TempDir dir;
    DbfFixture none;
    none.fields = {{"A", 'C', 5}};
    none.Write(dir.File("none.dbf"));
    DbfFixture deleted;
    deleted.fields = {{"A", 'C', 5}};
    deleted.AddRecord({"x"}, true);
    deleted.AddRecord({"y"}, true);
    deleted.Write(dir.File("deleted.dbf"));
    ParadoxFixture px;
    px.fields = {{"A", 0x01, 5}};
    px.Write(dir.File("none.db"));
    for (const char* name : {"none.dbf", "deleted.dbf", "none.db"}) {
        TTable table;
        table.TableName = dir.File(name);
        table.Open();
        EXPECT_TRUE(table.Eof()) << name;
        EXPECT_EQ(table.FieldByName("a").AsString(), "") << name;
        table.First();
        EXPECT_TRUE(table.Eof()) << name;
        // Opening has already passed both deleted records, and First() passes them again. The
        // count is 2 and not 4 because it restarts each time.
        EXPECT_EQ(table.DeletedSkipped(), std::string(name) == "deleted.dbf" ? 2 : 0) << name;
        TStringList names;
        table.GetFieldNames(names);
        EXPECT_EQ(names.Count(), 1) << name;
    }
}

TEST(TableInterface, ClosedTableRefusesNavigation) {
    TTable table;
    // A closed table is at its end, so a loop that tests Eof() first never reaches the calls that
    // throw.
    EXPECT_TRUE(table.Eof());
    // Member pointers let First and Next share one check, since both must refuse with the same
    // message.
    for (auto op : {&TTable::First, &TTable::Next}) {
        try {
            (table.*op)();
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), "Cannot perform this operation on a closed dataset");
        }
    }
    EXPECT_THROW(table.FieldByName("A"), EDatabaseError);
}

TEST(TableInterface, ReopeningAnotherTable) {
    TempDir dir;
    writeDbf(dir.File("a.dbf"));
    writeParadox(dir.File("b.db"));
    TTable table;
    table.TableName = dir.File("a.dbf");
    table.Open();
    table.Open(); // already open: nothing happens
    EXPECT_EQ(table.FieldCount(), 3);
    table.Close();
    // The name is changed only after Close(). The next Open() must take the new file and its
    // format, here from dBASE to Paradox, and keep none of the old fields.
    table.TableName = dir.File("b.db");
    table.Open();
    TStringList names;
    table.GetFieldNames(names);
    EXPECT_EQ(names.Lines(), (std::vector<std::string>{"Datum", "Betreff"}));
    table.Next();
    EXPECT_EQ(table.FieldByName("Betreff").AsString(), "Zahnarzt");
    // A failed open leaves the table closed and without fields.
    table.Close();
    table.TableName = dir.File("missing.db");
    EXPECT_THROW(table.Open(), EDatabaseError);
    // The table had two fields from b.db before, so 0 shows that the failed open left nothing of
    // them behind.
    EXPECT_EQ(table.FieldCount(), 0);
}

// Records stream through a fixed buffer: values across many buffer refills, deleted records at
// the refill borders, dBASE and Paradox alike.
TEST(TableInterface, ManyRecordsStreamInOrder) {
    TempDir dir;
    DbfFixture dbf;
    dbf.fields = {{"NR", 'N', 7}, {"TEXT", 'C', 90}};
    ParadoxFixture px;
    px.fields = {{"Nr", 0x04, 4}, {"Text", 0x01, 90}};
    const int count = 20000;
    std::vector<std::string> expected;
    for (int i = 0; i < count; ++i) {
        // The two patterns drift apart by one record per round: both hit 661, then they hit 1322
        // and 1323, then 1983 and 1985. This gives single deleted records, neighbouring ones and
        // pairs with a gap at changing offsets.
        const bool deleted = i % 661 == 0 || i % 662 == 661;
        // The text carries i * 7 and not i, so a value taken from the wrong record shows up:
        // record 3 reads "3 Satz 21".
        const std::string text = "Satz " + std::to_string(i * 7);
        dbf.AddRecord({DbfNumber(std::to_string(i), 7), text}, deleted);
        // The Paradox table gets each record, including those marked deleted in the dBASE one, so
        // its expected count is the full 20000.
        px.AddRecord({PxInteger(i, 4), PxAlpha(text, 90)});
        if (!deleted)
            expected.push_back(std::to_string(i) + " " + text);
    }
    dbf.Write(dir.File("many.dbf"));
    // Rows must still arrive in the order they were added, which the samples below check.
    px.reverseBlocks = true;
    px.Write(dir.File("many.db"));
    for (const char* name : {"many.dbf", "many.db"}) {
        std::vector<std::string> seen;
        for (const auto& row : ReadTableFile(dir.File(name)))
            seen.push_back(row[0] + " " + row[1]);
        if (std::string(name) == "many.dbf") {
            EXPECT_EQ(seen, expected);
        } else {
            ASSERT_EQ(seen.size(), static_cast<size_t>(count));
            // Checks 21 samples, from record 0 to 19940. The size is asserted first, so the
            // indexes stay in range.
            for (int i = 0; i < count; i += 997)
                EXPECT_EQ(seen[static_cast<size_t>(i)],
                          std::to_string(i) + " Satz " + std::to_string(i * 7));
        }
    }
}

// The code page of a dBASE table: a .cpg file beside it wins over the language-driver byte;
// without either the bytes are taken as CP1252.
TEST(TableInterface, CodePageFromCpgFileOrLanguageDriver) {
    TempDir dir;
    const std::string stored = "K\x94ln"; // "Köln" in code page 850
    struct Case {
        unsigned char driver;
        const char* cpg; // nullptr: no .cpg file
        std::string expected;
    };
    // The byte 94 tells the outcomes apart: read as code page 850 it is ö and comes back as F6,
    // read as CP1252 it comes back unchanged.
    const Case cases[] = {
        {0x02, nullptr, "K\xF6ln"}, // 850
        {0x00, nullptr, stored},    // none: as stored
        {0x57, "850", "K\xF6ln"},   // the .cpg file wins
        {0x02, "1252", stored},
        {0x00, "OEM 850", "K\xF6ln"},
        {0x00, "  cp850\r\n", "K\xF6ln"},
        {0x02, "gibberish", "K\xF6ln"}, // an unknown .cpg is ignored
    };
    // All cases write the same file name, so the .cpg file of the previous case is removed first;
    // otherwise it would decide the code page of the next. Its capital name beside cp.dbf also
    // requires a lookup that ignores case.
    for (const auto& c : cases) {
        DbfFixture dbf;
        dbf.languageDriver = c.driver;
        dbf.fields = {{"ORT", 'C', 10}};
        dbf.AddRecord({stored});
        dbf.Write(dir.File("cp.dbf"));
        ::unlink(dir.File("CP.CPG").c_str());
        if (c.cpg)
            dir.Write("CP.CPG", c.cpg);
        EXPECT_EQ(ReadTableFile(dir.File("cp.dbf"))[0][0], c.expected)
            << static_cast<int>(c.driver) << " " << (c.cpg ? c.cpg : "-");
    }
}

} // namespace

namespace {

// Folder and table names as the system has them, also for the memo file beside a table whose
// name differs in case (as tables from other systems do).
class TableFolderNames : public testing::TestWithParam<const char*> {};

TEST_P(TableFolderNames, OpenWithTheirMemoFiles) {
    TempDir dir;
    // One of the folder names is a single FC byte among ASCII letters, which is not valid UTF-8.
    // Paths must therefore pass through as bytes, without conversion.
    const TestPath folder = dir.Path() + "/" + GetParam();
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    DbfMemoFixture memo(DbfMemoFixture::Format::DBase3);
    DbfFixture dbf;
    dbf.version = 0x83;
    dbf.fields = {{"NOTIZ", 'M', 10}};
    // Add() returns the reference that the record stores, so the memo must be added before the
    // table's bytes are taken, and both files must come from these same two fixtures.
    dbf.AddRecord({DbfMemoRef(memo.Add("gefunden"))});
    WriteFileBytes(folder + "/Gr\xC3\xBC\xC3\x9F"
                            "e.dbf",
                   dbf.Bytes());
    // The memo file is GRÜßE.DBT beside Grüße.dbf: finding it means folding Ü to ü in UTF-8 as
    // well as the ASCII letters.
    WriteFileBytes(folder + "/GR\xC3\x9C\xC3\x9F"
                            "E.DBT",
                   memo.Bytes());
    TTable table;
    table.DatabaseName = folder + "/";
    table.TableName = folder + "/Gr\xC3\xBC\xC3\x9F"
                               "e.dbf";
    table.Open();
    EXPECT_EQ(table.FieldByName("NOTIZ").AsString(), "gefunden");
    table.Close();
    // A bare name is looked up in the folder; a relative path with a folder is taken as it is.
    table.TableName = FilePath("Gr\xC3\xBC\xC3\x9F"
                               "e.dbf");
    table.Open();
    table.Close();
    // The relative name below starts at the current folder. Joined to DatabaseName it would lead
    // to the folder inside itself, which does not exist, so the open succeeds only if the path is
    // taken as it is.
    ASSERT_TRUE(SetCurrentDir(dir.Path()));
    table.DatabaseName = FilePath(folder);
    table.TableName = FilePath(std::string(GetParam()) + "/Gr\xC3\xBC\xC3\x9F"
                                                         "e.dbf");
    table.Open();
    EXPECT_EQ(table.FieldByName("NOTIZ").AsString(), "gefunden");
    // The current folder belongs to the whole process, so it is moved out of the temporary folder
    // before that goes away and later tests run.
    ASSERT_TRUE(SetCurrentDir(FilePath("/")));
}

// No name function is given, so gtest numbers the cases; these folder names hold characters that
// test names may not contain. The d in the second one is written as \x64 because a plain d would
// extend the escape before it.
INSTANTIATE_TEST_SUITE_P(TableInterface, TableFolderNames,
                         testing::Values("K\xC3\xB6ln", "\xC5\x81\xC3\xB3\x64\xC5\xBA",
                                         "\xD0\x94\xD0\xBE\xD0\xBC", "\xE6\x97\xA5\xE6\x9C\xAC",
                                         "M\xFCller", "a b, \"c\""));

} // namespace

namespace {

// A named pipe that looks like a table must not block the program.
TEST(TableInterface, PipeNamedLikeATableIsNoTable) {
    TempDir dir;
    // Opening a pipe for reading normally waits until someone opens it for writing. Nobody does
    // here, so a plain open would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(dir.File("pipe.dbf").c_str(), 0600), 0);
    TTable table;
    table.TableName = dir.File("pipe.dbf");
    EXPECT_THROW(table.Open(), EDatabaseError);
    // The file layer itself refuses it without waiting for a writer.
    EXPECT_THROW(TFileSource source(dir.File("pipe.dbf")), EDatabaseError);
}

} // namespace

namespace {

// Two fields of one name: each reachable as NAME#1 and NAME#2 (in any case, as plain names are)
// or by its place, @N; a field really called so is still found by its own name.
TEST(TableInterface, DuplicateFieldNamesAreEachReachable) {
    TempDir dir;
    DbfFixture dbf;
    dbf.fields = {{"NAME", 'C', 10}, {"DATUM", 'D', 8}, {"NAME", 'C', 10}, {"X#2", 'C', 4}};
    dbf.AddRecord({"Anna", DbfDate(2001, 2, 3), "Berta", "echt"});
    dbf.Write(dir.File("doppelt.dbf"));
    TTable table;
    table.TableName = dir.File("doppelt.dbf");
    table.Open();
    struct Case {
        const char* name;
        int field; // -1: none
        int matching;
    };
    // Numbers after # and @ count from 1: "NAME#2" is the second NAME, at index 2, and "@3" is the
    // same field by place. Zero, a number too high or a missing part finds nothing. A unique name
    // also accepts #1.
    const Case cases[] = {
        {"NAME", -1, 2},   {"NAME#1", 0, 1},  {"NAME#2", 2, 1}, {"name#2", 2, 1},
        {"@1", 0, 1},      {"@3", 2, 1},      {"@4", 3, 1},     {"X#2", 3, 1},
        {"NAME#3", -1, 0}, {"NAME#0", -1, 0}, {"@0", -1, 0},    {"@5", -1, 0},
        {"@", -1, 0},      {"#1", -1, 0},     {"NAME#", -1, 0}, {"DATUM#1", 1, 1},
    };
    for (const Case& c : cases) {
        // The count tells the two reasons for a null result apart: 2 for the ambiguous "NAME", 0
        // for a name that fits no field.
        EXPECT_EQ(table.MatchingFields(c.name), c.matching) << c.name;
        TField* found = table.FindField(c.name);
        EXPECT_EQ(found ? found->Index() : -1, c.field) << c.name;
    }
    EXPECT_EQ(table.FieldByName("NAME#2").AsString(), "Berta");
    EXPECT_THROW(table.FieldByName("NAME"), EDatabaseError);
    // A reference is the plain name where that is unique and gets a number only where it is not.
    // Each one must lead FindField back to the very same field.
    const std::vector<std::string> references = {"NAME#1", "DATUM", "NAME#2", "X#2"};
    for (int i = 0; i < table.FieldCount(); ++i) {
        EXPECT_EQ(table.FieldReference(i), references[static_cast<size_t>(i)]);
        EXPECT_EQ(table.FindField(table.FieldReference(i)), &table.Fields(i));
    }
}

} // namespace
