// vornaxel-export --caldav against a real calendar server: Radicale on 127.0.0.1 with a storage
// folder and a user of its own per test. The events are read back by python3-icalendar
// (caldav_peer.py), never by the program's own code.
#include "ChildProcess.h"
#include "DbfFixture.h"
#include "RadicaleServer.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

struct RunResult {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

RunResult run(const TempDir& dir, std::vector<std::string> argv) {
    const TestPath out = dir.File(".stdout"), err = dir.File(".stderr");
    RunResult result;
    result.ExitCode = RunChild(argv, {out.c_str(), err.c_str(), dir.Path(), false});
    result.Out = ReadFileBytes(out);
    result.Err = ReadFileBytes(err);
    return result;
}

int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

class CaldavRadicale : public testing::Test {
protected:
    void SetUp() override {
        // Radicale takes no request above 600 bytes: a long event is refused (413).
        server_ = std::make_unique<RadicaleServer>(dir_, 600);
        if (!server_->Problem().empty())
            GTEST_SKIP() << server_->Problem();
        port_ = server_->Port();
        setenv("VORNAXEL_CALDAV_PASSWORD", "secret", 1);
        collection_ = server_->Base() + "/anna/termine/";
        ASSERT_EQ(server_->Peer({"mkcal", collection_}), 0);
    }

    std::string base() const { return server_->Base(); }
    void stopServer() { server_->Stop(); }

    RunResult peer(const std::vector<std::string>& args) {
        RunResult result;
        result.ExitCode = server_->Peer(args, &result.Out);
        return result;
    }

    // The collection's events as python3-icalendar reads them.
    std::string readBack() {
        const RunResult listed = peer({"list", collection_});
        EXPECT_EQ(listed.ExitCode, 0);
        return listed.Out;
    }

    RunResult deliver(const std::vector<std::string>& extra = {},
                      const std::string& table = "termine.dbf") {
        std::vector<std::string> argv = {CONVERTER_EXPORT_PROGRAM,
                                         table,
                                         "--date",
                                         "DATUM",
                                         "--text",
                                         "BETREFF",
                                         "--caldav",
                                         collection_,
                                         "--user",
                                         "anna"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return run(dir_, argv);
    }

    // A table of appointments in code page 1252; place: the ORT column of one record.
    void writeTable(const std::vector<std::pair<std::string, std::string>>& rows,
                    const std::string& name = "termine.dbf", size_t placeRow = 0,
                    const std::string& place = "") {
        DbfFixture dbf;
        dbf.fields = {{"DATUM", 'D', 8}, {"BETREFF", 'C', 250}, {"ORT", 'C', 250}};
        for (size_t i = 0; i < rows.size(); ++i)
            dbf.AddRecord({rows[i].first, rows[i].second, i == placeRow ? place : ""});
        dbf.Write(dir_.File(name));
    }

    TempDir dir_;
    std::unique_ptr<RadicaleServer> server_;
    int port_ = 0;
    std::string collection_;
};

const std::vector<std::pair<std::string, std::string>> kRows = {
    {"20241224", "Weihnachtsfeier K\xF6ln"},
    {"        ", "ohne Datum"},
    {"20250214", "Valentinstag; Blumen, Karte"},
    {"20250307", "Zahnarzt Dr. B\xE4r"},
};

TEST_F(CaldavRadicale, SecondDeliveryUpdatesInsteadOfDoubling) {
    writeTable(kRows);
    const RunResult first = deliver();
    EXPECT_EQ(first.ExitCode, 0) << first.Err;
    EXPECT_NE(first.Out.find("3 created, 0 updated, 0 unchanged, 0 failed"), std::string::npos)
        << first.Out;
    EXPECT_NE(first.Out.find("1 records without a readable date skipped"), std::string::npos);
    const std::string stored = readBack();
    EXPECT_EQ(lineCount(stored), 3) << stored;
    EXPECT_NE(stored.find("\t2024-12-24\t\tWeihnachtsfeier K\xC3\xB6ln\n"), std::string::npos)
        << stored;
    EXPECT_NE(stored.find("\t2025-02-14\t\tValentinstag; Blumen, Karte\n"), std::string::npos);
    EXPECT_NE(stored.find("\t2025-03-07\t\tZahnarzt Dr. B\xC3\xA4r\n"), std::string::npos);

    // Nothing changed: nothing is written again.
    const RunResult same = deliver();
    EXPECT_EQ(same.ExitCode, 0) << same.Err;
    EXPECT_NE(same.Out.find("0 created, 0 updated, 3 unchanged, 0 failed"), std::string::npos)
        << same.Out;
    EXPECT_EQ(readBack(), stored);

    // One text changed, the rule of all: updated in place, never doubled.
    auto rows = kRows;
    rows[3].second = "Zahnarzt Dr. B\xE4r (verschoben)";
    writeTable(rows);
    const RunResult changed = deliver();
    EXPECT_EQ(changed.ExitCode, 0) << changed.Err;
    EXPECT_NE(changed.Out.find("0 created, 1 updated, 2 unchanged, 0 failed"), std::string::npos)
        << changed.Out;
    const RunResult yearly = deliver({"--yearly"});
    EXPECT_NE(yearly.Out.find("0 created, 3 updated, 0 unchanged, 0 failed"), std::string::npos)
        << yearly.Out;
    const std::string after = readBack();
    EXPECT_EQ(lineCount(after), 3) << after;
    EXPECT_NE(after.find("\t2025-03-07\tFREQ=YEARLY\tZahnarzt Dr. B\xC3\xA4r (verschoben)\n"),
              std::string::npos)
        << after;
}

TEST_F(CaldavRadicale, PruneRemovesOnlyThisTablesVanishedEvents) {
    writeTable(kRows);
    writeTable({{"20240101", "andere Tabelle"}}, "andere.dbf");
    ASSERT_EQ(deliver().ExitCode, 0);
    ASSERT_EQ(deliver({}, "andere.dbf").ExitCode, 0);
    ASSERT_EQ(peer({"put", collection_, "fremd-1@example.org", "von Hand"}).ExitCode, 0);
    ASSERT_EQ(lineCount(readBack()), 5);

    // The last two records are gone from the table.
    writeTable({kRows[0], kRows[1]});
    const RunResult kept = deliver();
    EXPECT_EQ(kept.ExitCode, 0) << kept.Err;
    EXPECT_EQ(lineCount(readBack()), 5) << "without --prune nothing is removed";

    const RunResult pruned = deliver({"--prune"});
    EXPECT_EQ(pruned.ExitCode, 0) << pruned.Err;
    EXPECT_NE(pruned.Out.find("0 created, 0 updated, 1 unchanged, 0 failed, 2 removed"),
              std::string::npos)
        << pruned.Out;
    const std::string after = readBack();
    EXPECT_EQ(lineCount(after), 3) << after;
    EXPECT_NE(after.find("Weihnachtsfeier"), std::string::npos);
    EXPECT_NE(after.find("andere Tabelle"), std::string::npos);
    EXPECT_NE(after.find("fremd-1@example.org\t2024-01-01\t\tvon Hand"), std::string::npos);
}

// Two date columns of one table are two sets of events: a prune of one leaves the other alone,
// even where its records have vanished too.
TEST_F(CaldavRadicale, PruneKeepsTheEventsOfTheTablesOtherDateColumn) {
    const auto writeTwoDates = [&](size_t records) {
        DbfFixture dbf;
        dbf.fields = {{"GEBURT", 'D', 8}, {"HOCHZEIT", 'D', 8}, {"NAME", 'C', 40}};
        const char* rows[][3] = {{"19700101", "19950505", "Anna"},
                                 {"19720202", "19980606", "Bernd"},
                                 {"19740303", "20010707", "Clara"}};
        for (size_t i = 0; i < records; ++i)
            dbf.AddRecord({rows[i][0], rows[i][1], rows[i][2]});
        dbf.Write(dir_.File("familie.dbf"));
    };
    const auto deliverColumn = [&](const std::string& column, bool prune) {
        std::vector<std::string> argv = {CONVERTER_EXPORT_PROGRAM,
                                         "familie.dbf",
                                         "--date",
                                         column,
                                         "--text",
                                         "NAME",
                                         "--caldav",
                                         collection_,
                                         "--user",
                                         "anna"};
        if (prune)
            argv.push_back("--prune");
        return run(dir_, argv);
    };
    writeTwoDates(3);
    ASSERT_EQ(deliverColumn("GEBURT", false).ExitCode, 0);
    ASSERT_EQ(deliverColumn("HOCHZEIT", false).ExitCode, 0);
    ASSERT_EQ(lineCount(readBack()), 6) << readBack();

    writeTwoDates(1);
    const RunResult pruned = deliverColumn("GEBURT", true);
    EXPECT_EQ(pruned.ExitCode, 0) << pruned.Err;
    EXPECT_NE(pruned.Out.find("0 created, 0 updated, 1 unchanged, 0 failed, 2 removed"),
              std::string::npos)
        << pruned.Out;
    const std::string after = readBack();
    EXPECT_EQ(lineCount(after), 4) << after;
    EXPECT_NE(after.find("\t1970-01-01\t"), std::string::npos) << after;
    EXPECT_EQ(after.find("\t1972-02-02\t"), std::string::npos) << after;
    EXPECT_EQ(after.find("\t1974-03-03\t"), std::string::npos) << after;
    for (const char* wedding : {"\t1995-05-05\t", "\t1998-06-06\t", "\t2001-07-07\t"})
        EXPECT_NE(after.find(wedding), std::string::npos) << wedding << after;
}

TEST_F(CaldavRadicale, WrongPasswordStopsBeforeAnyEvent) {
    writeTable(kRows);
    setenv("VORNAXEL_CALDAV_PASSWORD", "wrong", 1);
    const RunResult result = deliver();
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Err.find("the calendar server 127.0.0.1:" + std::to_string(port_) +
                              " did not accept the user and password"),
              std::string::npos)
        << result.Err;
    EXPECT_EQ(result.Err.find("wrong"), std::string::npos) << "the password shows";
    EXPECT_EQ(lineCount(readBack()), 0);
}

TEST_F(CaldavRadicale, AddressWithoutCalendarIsRefusedBeforeAnyEvent) {
    writeTable(kRows);
    collection_ = base() + "/anna/fehlt/";
    RunResult result = deliver();
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Err.find("has no collection at this address (HTTP 404"), std::string::npos)
        << result.Err;
    // The user's own folder is a collection, but no calendar.
    collection_ = base() + "/anna/";
    result = deliver();
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Err.find("has no calendar at this address (a collection, but no calendar)"),
              std::string::npos)
        << result.Err;
    collection_ = base() + "/anna/termine/";
    EXPECT_EQ(lineCount(readBack()), 0);
}

TEST_F(CaldavRadicale, RefusedEventIsCountedAndTheRestArrives) {
    // Radicale takes no request above 600 bytes (max_content_length): this event is refused.
    writeTable(kRows, "termine.dbf", 2, std::string(250, '\xE4'));
    const RunResult result = deliver({"--text", "ORT"});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Out.find("2 created, 0 updated, 0 unchanged, 1 failed"), std::string::npos)
        << result.Out;
    EXPECT_NE(result.Err.find("refused the event 3-"), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find("HTTP 413"), std::string::npos) << result.Err;
    EXPECT_EQ(lineCount(readBack()), 2);
}

TEST_F(CaldavRadicale, ServerStoppedMidwayStopsTheRun) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (int i = 0; i < 3000; ++i)
        rows.emplace_back("2025" + std::string(i % 12 < 9 ? "0" : "") + std::to_string(i % 12 + 1) +
                              "15",
                          "Termin " + std::to_string(i));
    writeTable(rows);
    std::vector<std::string> argv = {CONVERTER_EXPORT_PROGRAM,
                                     "termine.dbf",
                                     "--date",
                                     "DATUM",
                                     "--text",
                                     "BETREFF",
                                     "--caldav",
                                     collection_,
                                     "--user",
                                     "anna",
                                     "--timeout",
                                     "5"};
    const pid_t exporter =
        StartChild(argv, {dir_.File("export.out"), dir_.File("export.err"), dir_.Path(), false});
    ASSERT_GT(exporter, 0);
    // Radicale's storage: one file per event.
    const std::filesystem::path stored = server_->StorageOf("/anna/termine");
    auto storedCount = [&]() {
        std::error_code error;
        int n = 0;
        for (auto it = std::filesystem::directory_iterator(stored, error);
             !error && it != std::filesystem::directory_iterator(); it.increment(error))
            n += it->path().extension() == ".ics";
        return n;
    };
    for (int i = 0; i < 600 && storedCount() < 20; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_GE(storedCount(), 20);
    stopServer();
    EXPECT_EQ(WaitChild(exporter), 1);
    const std::string err = ReadFileBytes(dir_.File("export.err"));
    const std::string out = ReadFileBytes(dir_.File("export.out"));
    const std::string server = "127.0.0.1:" + std::to_string(port_);
    EXPECT_TRUE(err.find("the calendar server " + server + " cannot be reached at the event ") !=
                    std::string::npos ||
                err.find("the calendar server " + server + " stopped answering at the event ") !=
                    std::string::npos)
        << err;
    EXPECT_NE(err.find("; stopped, "), std::string::npos) << err;
    EXPECT_NE(out.find(" created, 0 updated, 0 unchanged, 0 failed"), std::string::npos) << out;
}

// What Radicale cannot show: Digest authentication and refusals with 403 and 507, from the
// small server of caldav_fake_server.py.
class CaldavDigestServer : public testing::Test {
protected:
    void SetUp() override {
        server_ = StartChild({"/usr/bin/python3", CALDAV_FAKE_SERVER, dir_.File("port")},
                             {dir_.File("server.out"), dir_.File("server.err"), {}, false});
        ASSERT_GT(server_, 0);
        for (int i = 0; i < 100 && !std::filesystem::exists(dir_.File("port").c_str()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(std::filesystem::exists(dir_.File("port").c_str()))
            << ReadFileBytes(dir_.File("server.err"));
        port_ = std::stoi(ReadFileBytes(dir_.File("port")));
    }
    void TearDown() override {
        if (server_ > 0) {
            kill(server_, SIGTERM);
            WaitChild(server_);
        }
    }
    RunResult deliver(const std::vector<std::string>& texts, const char* password) {
        DbfFixture dbf;
        dbf.fields = {{"DATUM", 'D', 8}, {"BETREFF", 'C', 40}};
        for (const std::string& text : texts)
            dbf.AddRecord({"20250101", text});
        dbf.Write(dir_.File("t.dbf"));
        setenv("VORNAXEL_CALDAV_PASSWORD", password, 1);
        return run(dir_, {CONVERTER_EXPORT_PROGRAM, "t.dbf", "--date", "DATUM", "--text", "BETREFF",
                          "--caldav", "http://127.0.0.1:" + std::to_string(port_) + "/anna/cal/",
                          "--user", "anna"});
    }

    TempDir dir_;
    pid_t server_ = -1;
    int port_ = 0;
};

TEST_F(CaldavDigestServer, DigestAuthenticationDelivers) {
    const RunResult first = deliver({"Neujahr", "Dreik\xF6nig"}, "secret");
    EXPECT_EQ(first.ExitCode, 0) << first.Err;
    EXPECT_NE(first.Out.find("2 created, 0 updated, 0 unchanged, 0 failed"), std::string::npos)
        << first.Out;
    const RunResult second = deliver({"Neujahr", "Heilige Drei K\xF6nige"}, "secret");
    EXPECT_EQ(second.ExitCode, 0) << second.Err;
    EXPECT_NE(second.Out.find("0 created, 1 updated, 1 unchanged, 0 failed"), std::string::npos)
        << second.Out;
}

TEST_F(CaldavDigestServer, WrongDigestPasswordIsAnsweredOnce) {
    const RunResult result = deliver({"Neujahr"}, "falsch");
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Err.find("did not accept the user and password (HTTP 401)"), std::string::npos)
        << result.Err;
}

TEST_F(CaldavDigestServer, RefusedEventsAreNamedAndTheRunGoesOn) {
    const RunResult result = deliver({"REFUSE403", "Neujahr", "REFUSE507", "Ostern"}, "secret");
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Out.find("2 created, 0 updated, 0 unchanged, 2 failed"), std::string::npos)
        << result.Out;
    const std::string server = "the calendar server 127.0.0.1:" + std::to_string(port_);
    EXPECT_NE(result.Err.find(server + " refused the event 1-"), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find("HTTP 403 (refused by the test server)"), std::string::npos)
        << result.Err;
    EXPECT_NE(result.Err.find(server + " refused the event 3-"), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find("HTTP 507"), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find("2 events did not arrive"), std::string::npos) << result.Err;
}

// No server behind the port, or one that never answers.
class CaldavNoServer : public testing::Test {
protected:
    TempDir dir_;
    RunResult deliver(const std::string& url, std::vector<std::string> extra = {}) {
        DbfFixture dbf;
        dbf.fields = {{"DATUM", 'D', 8}, {"BETREFF", 'C', 20}};
        dbf.AddRecord({"20241224", "Feier"});
        dbf.Write(dir_.File("t.dbf"));
        setenv("VORNAXEL_CALDAV_PASSWORD", "secret", 1);
        std::vector<std::string> argv = {CONVERTER_EXPORT_PROGRAM,
                                         "t.dbf",
                                         "--date",
                                         "DATUM",
                                         "--text",
                                         "BETREFF",
                                         "--caldav",
                                         url,
                                         "--user",
                                         "anna"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return run(dir_, argv);
    }
};

TEST_F(CaldavNoServer, UnreachableServerIsNamed) {
    int port = 0;
    const int fd = BoundLoopbackSocket(port, false);
    ASSERT_GE(fd, 0);
    close(fd);
    const RunResult result = deliver("http://127.0.0.1:" + std::to_string(port) + "/anna/cal/");
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Err.find("the calendar server 127.0.0.1:" + std::to_string(port) +
                              " cannot be reached"),
              std::string::npos)
        << result.Err;
}

TEST_F(CaldavNoServer, SilentServerTimesOut) {
    int port = 0;
    const int fd =
        BoundLoopbackSocket(port, true); // connections wait in the backlog, never answered
    ASSERT_GE(fd, 0);
    const auto start = std::chrono::steady_clock::now();
    const RunResult result =
        deliver("http://127.0.0.1:" + std::to_string(port) + "/anna/cal/", {"--timeout", "1"});
    close(fd);
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Err.find("stopped answering (time limit reached)"), std::string::npos)
        << result.Err;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

struct RefusedCall {
    const char* Name;
    std::vector<std::string> Args;
    const char* Message;
};

class CaldavRefusedCall : public testing::TestWithParam<RefusedCall> {};

TEST_P(CaldavRefusedCall, UsageErrorBeforeAnything) {
    TempDir dir;
    std::vector<std::string> argv = {
        CONVERTER_EXPORT_PROGRAM, "t.dbf", "--date", "DATUM", "--text", "BETREFF"};
    argv.insert(argv.end(), GetParam().Args.begin(), GetParam().Args.end());
    const RunResult result = run(dir, argv);
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_NE(result.Err.find(GetParam().Message), std::string::npos) << result.Err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaldavRefusedCall,
    testing::Values(
        RefusedCall{"PlainHttpElsewhere",
                    {"--caldav", "http://cal.example.org/anna/"},
                    "plain http:// is used only"},
        RefusedCall{"PasswordInAddress",
                    {"--caldav", "https://anna:geheim@cal.example.org/anna/"},
                    "the calendar address holds a password"},
        RefusedCall{
            "NoScheme", {"--caldav", "cal.example.org/anna/"}, "must be an http:// or https://"},
        RefusedCall{"WithOutputFile",
                    {"--caldav", "https://cal.example.org/anna/", "-o", "x"},
                    "-o and --caldav cannot be combined"},
        RefusedCall{"PruneWithoutServer", {"--prune", "-o", "x"}, "need --caldav URL"},
        RefusedCall{"CsvToServer",
                    {"--caldav", "https://cal.example.org/anna/", "--format", "csv"},
                    "--format csv cannot be combined"},
        RefusedCall{"ServerTwice",
                    {"--caldav", "https://a.example.org/", "--caldav", "https://b.example.org/"},
                    "--caldav given twice"},
        RefusedCall{"ZeroTimeout",
                    {"--caldav", "https://cal.example.org/anna/", "--timeout", "0"},
                    "must be a number of seconds above 0"}),
    [](const testing::TestParamInfo<RefusedCall>& info) { return info.param.Name; });

} // namespace

namespace {

// Two tables of the same name in two folders are two sets of events in one calendar: all six
// arrive, and a prune of one table removes only its own vanished events.
TEST_F(CaldavRadicale, PruneKeepsTheEventsOfASameNameTableElsewhere) {
    const std::vector<std::pair<std::string, std::string>> home = {
        {"19700101", "Anna"}, {"19720202", "Bernd"}, {"19740303", "Clara"}};
    const std::vector<std::pair<std::string, std::string>> office = {
        {"19800404", "Dora"}, {"19820505", "Emil"}, {"19840606", "Frieda"}};
    for (const char* folder : {"home", "office"})
        std::filesystem::create_directories(dir_.File(folder).c_str());
    writeTable(home, "home/familie.dbf");
    writeTable(office, "office/familie.dbf");
    ASSERT_EQ(deliver({}, "home/familie.dbf").ExitCode, 0);
    ASSERT_EQ(deliver({}, "office/familie.dbf").ExitCode, 0);
    ASSERT_EQ(lineCount(readBack()), 6) << readBack();

    writeTable({home[0]}, "home/familie.dbf");
    const RunResult pruned = deliver({"--prune"}, "home/familie.dbf");
    EXPECT_EQ(pruned.ExitCode, 0) << pruned.Err;
    EXPECT_NE(pruned.Out.find("0 created, 0 updated, 1 unchanged, 0 failed, 2 removed"),
              std::string::npos)
        << pruned.Out;
    const std::string after = readBack();
    EXPECT_EQ(lineCount(after), 4) << after;
    EXPECT_NE(after.find("\t1970-01-01\t"), std::string::npos) << after;
    EXPECT_EQ(after.find("\t1972-02-02\t"), std::string::npos) << after;
    for (const char* kept : {"\t1980-04-04\t", "\t1982-05-05\t", "\t1984-06-06\t"})
        EXPECT_NE(after.find(kept), std::string::npos) << kept << after;
}

} // namespace
