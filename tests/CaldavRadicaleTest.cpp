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

// The calendars of the account, found from the server's address, the user's principal, an
// address with the user in it, or a calendar's own address; each with its display name (else
// what the server calls it). Nothing is listed that is no calendar (the user's own folder).
TEST_F(CaldavRadicale, CalendarsFoundFromAnyAddressOfTheAccount) {
    ASSERT_EQ(peer({"mkcal", base() + "/anna/geburtstage/", "Geburtstage der Familie"}).ExitCode,
              0);
    struct Row {
        std::string Address;
        bool WithUser;
        bool OnlyThisOne;
    };
    const std::string withUser = "http://anna@127.0.0.1:" + std::to_string(port_) + "/";
    for (const Row& row : {Row{base() + "/", true, false}, Row{base() + "/anna/", true, false},
                           Row{withUser, false, false}, Row{collection_, true, true}}) {
        SCOPED_TRACE(row.Address);
        std::vector<std::string> argv = {CONVERTER_EXPORT_PROGRAM, "--list-calendars", row.Address};
        if (row.WithUser)
            argv.insert(argv.end(), {"--user", "anna"});
        const RunResult listed = run(dir_, argv);
        EXPECT_EQ(listed.ExitCode, 0) << listed.Err;
        // Radicale names a calendar without a display name by its path.
        EXPECT_NE(listed.Out.find(collection_ + "\tanna/termine\n"), std::string::npos)
            << listed.Out;
        EXPECT_EQ(listed.Out.find(base() + "/anna/geburtstage/\tGeburtstage der Familie\n") ==
                      std::string::npos,
                  row.OnlyThisOne)
            << listed.Out;
        EXPECT_EQ(lineCount(listed.Out), row.OnlyThisOne ? 1 : 2) << listed.Out;
    }
    // The wrong password is named as in a delivery.
    setenv("VORNAXEL_CALDAV_PASSWORD", "wrong", 1);
    const RunResult refused =
        run(dir_, {CONVERTER_EXPORT_PROGRAM, "--list-calendars", base() + "/", "--user", "anna"});
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_NE(refused.Err.find("did not accept the user and password"), std::string::npos)
        << refused.Err;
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

// The small server of caldav_fake_server.py, in the modes its comment lists; every request it
// gets is in Log().
class FakeServer {
public:
    FakeServer(const TempDir& dir, const std::string& name, const std::string& modes = "",
               const std::string& other = "")
        : dir_(dir), name_(name) {
        std::vector<std::string> argv = {"/usr/bin/python3", CALDAV_FAKE_SERVER, dir.File(name)};
        if (!modes.empty() || !other.empty())
            argv.insert(argv.end(), {modes.empty() ? "plain" : modes, other});
        pid_ = StartChild(argv, {dir.File(name + ".out"), dir.File(name + ".err"), {}, false});
        for (int i = 0; i < 100 && !std::filesystem::exists(dir.File(name).c_str()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (std::filesystem::exists(dir.File(name).c_str()))
            port_ = std::stoi(ReadFileBytes(dir.File(name)));
    }
    ~FakeServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            WaitChild(pid_);
        }
    }
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    int Port() const { return port_; }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string Collection() const { return Base() + "/anna/cal/"; }
    // "METHOD PATH AUTH" per request.
    std::string Log() const {
        const std::string path = dir_.File(name_ + ".log");
        return std::filesystem::exists(path) ? ReadFileBytes(path) : std::string();
    }
    std::string Errors() const { return ReadFileBytes(dir_.File(name_ + ".err")); }

private:
    const TempDir& dir_;
    std::string name_;
    pid_t pid_ = -1;
    int port_ = 0;
};

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The requests of a server's log with this verb that carried the password.
int answered(const std::string& log, const std::string& verb) {
    int n = 0;
    size_t start = 0;
    for (size_t end = log.find('\n'); end != std::string::npos;
         start = end + 1, end = log.find('\n', start)) {
        const std::string line = log.substr(start, end - start);
        n += line.rfind(verb, 0) == 0 && line.size() > 7 &&
             line.substr(line.size() - 7) == " Digest";
    }
    return n;
}

// What Radicale cannot show: Digest authentication, refusals with 403 and 507, and the odd or
// hostile server.
class CaldavDigestServer : public testing::Test {
protected:
    void start(const std::string& modes = "", const std::string& other = "") {
        server_ =
            std::make_unique<FakeServer>(dir_, "port" + std::to_string(++started_), modes, other);
        ASSERT_GT(server_->Port(), 0) << server_->Errors();
        port_ = server_->Port();
    }
    void SetUp() override { start(); }

    void writeTable(const std::vector<std::string>& texts, bool leapDay = false) {
        DbfFixture dbf;
        dbf.fields = {{"DATUM", 'D', 8}, {"BETREFF", 'C', 40}};
        for (const std::string& text : texts)
            dbf.AddRecord({leapDay ? "20240229" : "20250101", text});
        dbf.Write(dir_.File("t.dbf"));
    }
    RunResult deliver(const std::vector<std::string>& texts, const char* password,
                      const std::vector<std::string>& extra = {}, bool withUser = true) {
        writeTable(texts);
        return deliverTable(password, extra, withUser);
    }
    RunResult deliverTable(const char* password, const std::vector<std::string>& extra = {},
                           bool withUser = true) {
        setenv("VORNAXEL_CALDAV_PASSWORD", password, 1);
        std::vector<std::string> argv = {
            CONVERTER_EXPORT_PROGRAM, "t.dbf", "--date", "DATUM", "--text", "BETREFF", "--caldav",
            server_->Collection()};
        if (withUser)
            argv.insert(argv.end(), {"--user", "anna"});
        argv.insert(argv.end(), extra.begin(), extra.end());
        argv.insert(argv.begin(), wrapper_.begin(), wrapper_.end());
        return run(dir_, argv);
    }
    // The program's peak memory in KiB, written to the file by a python3 parent that runs it.
    void measurePeak(const std::string& file) {
        wrapper_ = {"/usr/bin/python3", "-c",
                    "import resource, subprocess, sys\n"
                    "code = subprocess.call(sys.argv[2:])\n"
                    "open(sys.argv[1], 'w').write(str(resource.getrusage("
                    "resource.RUSAGE_CHILDREN).ru_maxrss))\n"
                    "sys.exit(code)\n",
                    file};
    }

    TempDir dir_;
    std::vector<std::string> wrapper_;
    std::unique_ptr<FakeServer> server_;
    int port_ = 0;
    int started_ = 0;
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

// A listing that names the events also on another origin, over https, with "..", in another
// collection and with a query: none of those gets a request (nor the password), each is
// counted as failed and named, and --prune removes only the collection's own member.
TEST_F(CaldavDigestServer, HostileListingGetsNoRequestAndNoPassword) {
    const FakeServer other(dir_, "other");
    ASSERT_GT(other.Port(), 0) << other.Errors();
    start("hostile", other.Base());
    ASSERT_EQ(deliver({"Neujahr", "Ostern", "Pfingsten"}, "secret").ExitCode, 0);

    const RunResult result = deliver({"Neujahr", "Ostern"}, "secret", {"--prune"});
    EXPECT_EQ(result.ExitCode, 1);
    // Three stored events, six hostile hrefs each.
    EXPECT_NE(result.Out.find("0 created, 0 updated, 2 unchanged, 18 failed, 1 removed"),
              std::string::npos)
        << result.Out;
    EXPECT_EQ(countOf(result.Err, "named an address outside the calendar"), 18) << result.Err;
    for (const std::string& named :
         {other.Base() + "/anna/cal/", "https://127.0.0.1:" + std::to_string(port_) + "/anna/cal/",
          std::string("/anna/cal/../private/"), std::string("/anna/cal/%2e%2e/private/"),
          std::string("/anna/other/"), std::string(".ics?x=1")})
        EXPECT_NE(result.Err.find(named), std::string::npos) << named << "\n" << result.Err;
    EXPECT_EQ(other.Log(), "") << "a request left the gate";
    const std::string log = server_->Log();
    for (const char* outside : {"private", "/anna/other/", "?x=1", "%2e"})
        EXPECT_EQ(log.find(outside), std::string::npos) << outside << "\n" << log;
    EXPECT_EQ(countOf(log, "DELETE "), 1) << log;
}

// The events stored as a normalising server gives them back (properties in another order, the
// rule's parts reversed, parameters quoted, short folding): a second run changes nothing.
TEST_F(CaldavDigestServer, NormalisedEventsAreUnchanged) {
    start("normalise");
    writeTable({"Schalttag", "Geburtstag J\xFCrgen mit einem recht langen Text"}, true);
    const RunResult first = deliverTable("secret", {"--yearly"});
    EXPECT_EQ(first.ExitCode, 0) << first.Err;
    const RunResult second = deliverTable("secret", {"--yearly"});
    EXPECT_EQ(second.ExitCode, 0) << second.Err;
    EXPECT_NE(second.Out.find("0 created, 0 updated, 2 unchanged, 0 failed"), std::string::npos)
        << second.Out;
    EXPECT_EQ(countOf(server_->Log(), "PUT "), 2) << server_->Log();
}

// The unchanged second run reads the stored events in one REPORT per 200, not one GET each;
// a server without the REPORT gets the GETs.
TEST_F(CaldavDigestServer, UnchangedSecondRunReadsInBatches) {
    for (const char* modes : {"plain", "nomultiget"}) {
        SCOPED_TRACE(modes);
        start(modes);
        std::vector<std::string> texts;
        for (int i = 0; i < 250; ++i)
            texts.push_back("Termin " + std::to_string(i));
        ASSERT_EQ(deliver(texts, "secret").ExitCode, 0);
        const size_t before = server_->Log().size();
        const RunResult second = deliver(texts, "secret");
        EXPECT_EQ(second.ExitCode, 0) << second.Err;
        EXPECT_NE(second.Out.find("0 created, 0 updated, 250 unchanged, 0 failed"),
                  std::string::npos)
            << second.Out;
        const std::string log = server_->Log().substr(before);
        const bool multiget = std::string(modes) == "plain";
        // Counted as answered (Digest may first be refused with 401).
        EXPECT_EQ(answered(log, "GET "), multiget ? 0 : 250);
        EXPECT_EQ(answered(log, "REPORT "), multiget ? 2 : 1) << log;
        EXPECT_EQ(countOf(log, "PUT "), 0);
    }
}

struct OddServerCase {
    const char* Name;
    const char* Modes;
    std::vector<std::string> Extra;
    bool WithUser;
    const char* Message;
    int MaxSeconds;
    long MaxKiB = 0; // the peak memory of the program, when checked
};

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps freed blocks in quarantine (256 MiB by default) beside its shadow: the
// bound grows by that much, still below what reading the 1 GiB answer whole would take.
constexpr long kSanitizerKiB = 512 * 1024;
#else
constexpr long kSanitizerKiB = 0;
#endif

class CaldavOddServer : public CaldavDigestServer,
                        public testing::WithParamInterface<OddServerCase> {
protected:
    void SetUp() override {}
};

// Each odd answer ends the run with a message that names the server and what went wrong,
// bounded in time and memory; nothing is sent.
TEST_P(CaldavOddServer, EndsWithAClearMessage) {
    const OddServerCase& c = GetParam();
    const FakeServer other(dir_, "other");
    ASSERT_GT(other.Port(), 0) << other.Errors();
    start(c.Modes, other.Base());
    if (c.MaxKiB > 0)
        measurePeak(dir_.File("peak"));
    const auto begin = std::chrono::steady_clock::now();
    const RunResult result = deliver({"Neujahr"}, "secret", c.Extra, c.WithUser);
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - begin)
            .count();
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(
        result.Err.find("the calendar server 127.0.0.1:" + std::to_string(port_) + " " + c.Message),
        std::string::npos)
        << result.Err;
    EXPECT_LE(seconds, c.MaxSeconds);
    // The program's peak memory, offered a 1 GiB answer: the 64 MiB read, Qt's buffers and the
    // program itself (about 210 MB measured), far from the answer's size.
    if (c.MaxKiB > 0) {
        EXPECT_LT(std::stol(ReadFileBytes(dir_.File("peak"))), c.MaxKiB + kSanitizerKiB) << "KiB";
    }
    EXPECT_EQ(countOf(server_->Log(), "PUT "), 0) << server_->Log();
    EXPECT_EQ(other.Log(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaldavOddServer,
    testing::Values(
        OddServerCase{"RedirectElsewhere",
                      "redirect",
                      {},
                      true,
                      "named an address outside the calendar: http://127.0.0.1:",
                      30},
        OddServerCase{
            "HugeListing", "huge", {}, true, "sent an answer larger than 64 MiB", 60, 320 * 1024},
        OddServerCase{"DrippingListing",
                      "drip",
                      {"--timeout", "3"},
                      true,
                      "is too slow: its answer took longer than the time limit of 3 s",
                      20},
        OddServerCase{"UnreadableAnswer",
                      "garbage",
                      {},
                      true,
                      "sent an answer that cannot be read (HTTP 207",
                      30},
        OddServerCase{"NoUserGiven",
                      "plain",
                      {},
                      false,
                      "asks for a user and password (HTTP 401); give the user with --user",
                      30}),
    [](const testing::TestParamInfo<OddServerCase>& row) { return row.param.Name; });

// A server whose certificate a private authority signed: refused until that authority is
// trusted through --ca-file or SSL_CERT_FILE; a file without a certificate is named.
struct AuthorityCase {
    const char* Name;
    std::vector<std::string> Extra;
    bool Environment; // SSL_CERT_FILE names the authority
    int ExitCode;
    const char* Message;
};

class CaldavPrivateAuthority : public testing::TestWithParam<AuthorityCase> {};

TEST_P(CaldavPrivateAuthority, TrustedOnlyWhenGiven) {
    const AuthorityCase& c = GetParam();
    TempDir dir;
    const std::string openssl = "/usr/bin/openssl";
    if (access(openssl.c_str(), X_OK) != 0)
        GTEST_SKIP() << "openssl is not installed";
    const std::string server = dir.File("port");
    dir.Write("san.cnf", "subjectAltName=IP:127.0.0.1\n");
    const TChildOptions quiet{"/dev/null", dir.File("openssl.err"), dir.Path(), false};
    for (const std::vector<std::string>& step :
         {std::vector<std::string>{openssl, "req", "-x509", "-newkey", "rsa:2048", "-nodes",
                                   "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj",
                                   "/CN=Vornaxel Test Authority"},
          {openssl, "req", "-newkey", "rsa:2048", "-nodes", "-keyout", server + ".key", "-out",
           "server.csr", "-subj", "/CN=127.0.0.1"},
          {openssl, "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
           "-CAcreateserial", "-out", server + ".crt", "-days", "2", "-extfile", "san.cnf"}})
        ASSERT_EQ(RunChild(step, quiet), 0) << ReadFileBytes(dir.File("openssl.err"));
    dir.Write("empty.pem", "no certificate here\n");
    const FakeServer fake(dir, "port", "tls");
    ASSERT_GT(fake.Port(), 0) << fake.Errors();
    DbfFixture dbf;
    dbf.fields = {{"DATUM", 'D', 8}, {"BETREFF", 'C', 20}};
    dbf.AddRecord({"20250101", "Neujahr"});
    dbf.Write(dir.File("t.dbf"));
    setenv("VORNAXEL_CALDAV_PASSWORD", "secret", 1);
    if (c.Environment)
        setenv("SSL_CERT_FILE", dir.File("ca.pem").c_str(), 1);
    else
        unsetenv("SSL_CERT_FILE");
    std::vector<std::string> argv = {CONVERTER_EXPORT_PROGRAM,
                                     "t.dbf",
                                     "--date",
                                     "DATUM",
                                     "--text",
                                     "BETREFF",
                                     "--caldav",
                                     "https://127.0.0.1:" + std::to_string(fake.Port()) +
                                         "/anna/cal/",
                                     "--user",
                                     "anna"};
    argv.insert(argv.end(), c.Extra.begin(), c.Extra.end());
    const RunResult result = run(dir, argv);
    unsetenv("SSL_CERT_FILE");
    EXPECT_EQ(result.ExitCode, c.ExitCode) << result.Err;
    EXPECT_NE(result.Err.find(c.Message), std::string::npos) << result.Err;
    if (c.ExitCode == 0) {
        EXPECT_NE(result.Out.find("1 created"), std::string::npos) << result.Out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaldavPrivateAuthority,
    testing::Values(
        AuthorityCase{"NotTrusted", {}, false, 1, "cannot be reached: its certificate cannot be"},
        AuthorityCase{"CaFile", {"--ca-file", "ca.pem"}, false, 0, ""},
        AuthorityCase{"SslCertFile", {}, true, 0, ""},
        AuthorityCase{"FileWithoutCertificate",
                      {"--ca-file", "empty.pem"},
                      false,
                      1,
                      "the certificate file empty.pem cannot be used: no certificate"},
        AuthorityCase{
            "MissingFile", {"--ca-file", "missing.pem"}, false, 1, "missing.pem cannot be used"}),
    [](const testing::TestParamInfo<AuthorityCase>& row) { return row.param.Name; });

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
        RefusedCall{"ListCalendarsWithTable",
                    {"--list-calendars", "https://cal.example.org/"},
                    "--list-calendars takes no table"},
        RefusedCall{"ZeroTimeout",
                    {"--caldav", "https://cal.example.org/anna/", "--timeout", "0"},
                    "must be a number of seconds above 0"}),
    [](const testing::TestParamInfo<RefusedCall>& row) { return row.param.Name; });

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
