// The export job both front ends share: a request checked once into typed problems, the table
// opened once, and one runner whose result says what was written or why not.
#include "ExportJob.h"
#include "DbfFixture.h"
#include "SysUtils.h"
#include "Table.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <vector>

namespace {

TExportRequest fileRequest() {
    TExportRequest r;
    r.Table = FilePath("termine.dbf");
    r.Options.Columns = {"DATUM", "BETREFF"};
    r.Output = FilePath("export");
    return r;
}

TExportRequest calendarRequest(const std::string& url) {
    TExportRequest r = fileRequest();
    r.Target = TExportTarget::Calendar;
    r.Options.Format = TExportFormat::Ics;
    r.Output = FilePath();
    r.Calendar.Url = url;
    return r;
}

struct ValidateCase {
    const char* Name;
    TExportRequest Request;
    std::vector<TRequestProblem> Problems;
};

template <class F> TExportRequest changed(TExportRequest r, F change) {
    change(r);
    return r;
}

void PrintTo(const ValidateCase& c, std::ostream* os) {
    *os << c.Name;
}

class ExportRequestChecks : public testing::TestWithParam<ValidateCase> {};

TEST_P(ExportRequestChecks, NameWhatIsMissingInOrder) {
    const ValidateCase& c = GetParam();
    std::vector<TRequestProblem> found;
    for (const TRequestIssue& issue : ValidateExportRequest(c.Request))
        found.push_back(issue.Problem);
    EXPECT_EQ(found, c.Problems);
}

using P = TRequestProblem;
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportRequestChecks,
    testing::Values(
        ValidateCase{"Complete", fileRequest(), {}},
        ValidateCase{"Empty", TExportRequest{}, {P::NoTable, P::NoDateColumn, P::NoOutput}},
        ValidateCase{"DateOnly",
                     changed(fileRequest(), [](auto& r) { r.Options.Columns = {"DATUM"}; }),
                     {P::NoTextColumn}},
        ValidateCase{"ThreeTexts",
                     changed(fileRequest(),
                             [](auto& r) {
                                 r.Options.Columns = {"D", "A", "B", "C"};
                             }),
                     {P::TooManyTextColumns}},
        ValidateCase{"StandardOutputNeedsNoName",
                     changed(fileRequest(),
                             [](auto& r) {
                                 r.Target = TExportTarget::StandardOutput;
                                 r.Output = FilePath();
                             }),
                     {}},
        ValidateCase{"CalendarHttps", calendarRequest("https://cal.example.org/anna/"), {}},
        ValidateCase{"CalendarPlainRemote",
                     calendarRequest("http://cal.example.org/anna/"),
                     {P::AddressRefused}},
        ValidateCase{"CalendarPlainRemoteInsecure",
                     changed(calendarRequest("http://cal.example.org/anna/"),
                             [](auto& r) { r.Calendar.Insecure = true; }),
                     {}},
        ValidateCase{"CalendarPasswordInAddress",
                     calendarRequest("https://anna:geheim@cal.example.org/anna/"),
                     {P::PasswordInAddress}},
        ValidateCase{"CalendarNotIcs",
                     changed(calendarRequest("https://cal.example.org/anna/"),
                             [](auto& r) { r.Options.Format = TExportFormat::Csv; }),
                     {P::CalendarNotIcs}},
        ValidateCase{"CalendarTimeLimit",
                     changed(calendarRequest("https://cal.example.org/anna/"),
                             [](auto& r) { r.Calendar.TimeoutSeconds = 0; }),
                     {P::BadTimeout}},
        ValidateCase{"CalendarNoAddress", calendarRequest(""), {P::AddressRefused}}),
    [](const auto& row) { return std::string(row.param.Name); });

// A small table of two appointments in the test's folder.
void writeTable(const std::string& path) {
    DbfFixture dbf;
    dbf.languageDriver = 0x57;
    dbf.fields = {{"DATUM", 'D', 8}, {"BETREFF", 'C', 20}};
    dbf.AddRecord({DbfDate(2024, 12, 24), "Weihnachten"});
    dbf.AddRecord({DbfDate(2025, 1, 1), "Neujahr"});
    dbf.Write(path);
}

TExportRequest requestIn(const TempDir& dir) {
    TExportRequest r = fileRequest();
    r.Table = FilePath(dir.File("termine.dbf"));
    r.Output = FilePath(dir.File("export"));
    return r;
}

TEST(ExportJob, WritesTheFileAndCountsIt) {
    TempDir dir;
    writeTable(dir.File("termine.dbf"));
    const TExportRequest request = requestIn(dir);
    TTable table;
    ASSERT_FALSE(OpenExportTable(request, table).Failure);
    const TExportResult result = RunExport(request, table);
    ASSERT_FALSE(result.Failure) << result.Failure->Text;
    EXPECT_EQ(result.Written.Bytes(), dir.File("export.dif"));
    EXPECT_EQ(result.Counts.Exported, 2);
    EXPECT_EQ(dir.Read("export.dif"), "\"24.12.2024\",\"\",\"Weihnachten\"\r\n"
                                      "\"01.01.2025\",\"\",\"Neujahr\"\r\n");
}

// Each failure typed, and nothing written where an earlier file was.
struct RunCase {
    const char* Name;
    TExportFailure Kind;
    void (*Prepare)(const TempDir& dir, TExportRequest& request);
};

void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.Name;
}

class ExportJobFailures : public testing::TestWithParam<RunCase> {};

TEST_P(ExportJobFailures, AreTypedAndKeepTheEarlierFile) {
    const RunCase& c = GetParam();
    TempDir dir;
    writeTable(dir.File("termine.dbf"));
    TExportRequest request = requestIn(dir);
    c.Prepare(dir, request);
    TTable table;
    std::optional<TExportError> failure = OpenExportTable(request, table).Failure;
    if (!failure)
        failure = RunExport(request, table).Failure;
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Kind, c.Kind) << failure->Text;
    if (std::filesystem::exists(dir.File("export.dif"))) {
        EXPECT_EQ(dir.Read("export.dif"), "earlier");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportJobFailures,
    testing::Values(RunCase{"TableMissing", TExportFailure::NotATable,
                            [](const TempDir& dir, TExportRequest& r) {
                                r.Table = FilePath(dir.File("fehlt.dbf"));
                            }},
                    RunCase{"TableIsAFolder", TExportFailure::NotATable,
                            [](const TempDir& dir, TExportRequest& r) {
                                std::filesystem::create_directory(dir.File("ordner.dbf"));
                                r.Table = FilePath(dir.File("ordner.dbf"));
                            }},
                    // A FIFO would block the reader forever: refused before it is opened.
                    RunCase{"TableIsAFifo", TExportFailure::NotATable,
                            [](const TempDir& dir, TExportRequest& r) {
                                ASSERT_EQ(::mkfifo(dir.File("rohr.dbf").c_str(), 0600), 0);
                                r.Table = FilePath(dir.File("rohr.dbf"));
                            }},
                    RunCase{"NoSuchColumn", TExportFailure::NoSuchField,
                            [](const TempDir& dir, TExportRequest& r) {
                                WriteFileBytes(dir.File("export.dif"), "earlier");
                                r.Options.Columns = {"DATUM", "ORT"};
                            }},
                    RunCase{"WriteProtected", TExportFailure::WriteProtected,
                            [](const TempDir& dir, TExportRequest& r) {
                                WriteFileBytes(dir.File("export.dif"), "earlier");
                                ASSERT_EQ(::chmod(dir.File("export.dif").c_str(), 0444), 0);
                                (void)r;
                            }},
                    RunCase{"CannotWrite", TExportFailure::WriteFailed,
                            [](const TempDir& dir, TExportRequest& r) {
                                std::filesystem::create_directory(dir.File("ordner.dif"));
                                r.Output = FilePath(dir.File("ordner"));
                            }}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(ExportJob, CancelIsAFailureAndKeepsTheEarlierFile) {
    TempDir dir;
    writeTable(dir.File("termine.dbf"));
    WriteFileBytes(dir.File("export.dif"), "earlier");
    const TExportRequest request = requestIn(dir);
    TTable table;
    ASSERT_FALSE(OpenExportTable(request, table).Failure);
    TExportHooks hooks;
    hooks.Progress = [](long long, long long) { return false; };
    const TExportResult result = RunExport(request, table, hooks);
    ASSERT_TRUE(result.Failure);
    EXPECT_EQ(result.Failure->Kind, TExportFailure::Cancelled);
    EXPECT_EQ(dir.Read("export.dif"), "earlier");
}

} // namespace
