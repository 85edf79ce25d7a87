// The calendar server's addresses and names: which addresses may be reached over plain HTTP,
// the resource name of a UID (and back), when a stored event equals a fresh one, and which UIDs
// belong to a table.
#include "CaldavTarget.h"
#include "CaldavDiscovery.h"
#include "CaldavGate.h"
#include "CaldavMultistatus.h"
#include "CaldavTexts.h"
#include "FilePath.h"
#include "IcsExport.h"

#include <gtest/gtest.h>

namespace {

struct UrlCase {
    const char* Name;
    const char* Url;
    bool Insecure;
    bool Allowed;
};

class CaldavUrlRule : public testing::TestWithParam<UrlCase> {};

TEST_P(CaldavUrlRule, PlainHttpOnlyOnThisMachine) {
    const UrlCase& c = GetParam();
    const std::string refusal = CaldavUrlRefusal(CaldavCollectionUrl(c.Url), c.Insecure);
    EXPECT_EQ(refusal.empty(), c.Allowed) << c.Url << ": " << refusal;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaldavUrlRule,
    testing::Values(
        UrlCase{"Https", "https://cal.example.org/dav/anna/home/", false, true},
        UrlCase{"Loopback4", "http://127.0.0.1:5232/anna/home/", false, true},
        UrlCase{"Loopback4Other", "http://127.1.2.3/anna/home", false, true},
        UrlCase{"Loopback6", "http://[::1]:5232/anna/home/", false, true},
        UrlCase{"Localhost", "http://localhost:5232/anna/home/", false, true},
        UrlCase{"LocalhostUpper", "http://LOCALHOST/anna/", false, true},
        UrlCase{"PlainRemote", "http://cal.example.org/anna/home/", false, false},
        UrlCase{"PlainRemoteInsecure", "http://cal.example.org/anna/home/", true, true},
        UrlCase{"PrivateNet", "http://192.168.1.10/anna/", false, false},
        UrlCase{"MappedV4", "http://[::ffff:10.0.0.1]/anna/", false, false},
        // Names that only look like this machine.
        UrlCase{"LocalhostLookalike", "http://localhost.example.org/anna/", false, false},
        UrlCase{"LoopbackLookalike", "http://127.0.0.1.example.org/anna/", false, false},
        UrlCase{"Ftp", "ftp://127.0.0.1/anna/", false, false},
        UrlCase{"NoScheme", "127.0.0.1/anna/", true, false}, UrlCase{"Empty", "", true, false}),
    [](const testing::TestParamInfo<UrlCase>& row) { return row.param.Name; });

TEST(CaldavCollectionUrl, EndsInSlashWithoutUserQueryOrFragment) {
    const QUrl url = CaldavCollectionUrl("HTTPS://anna@cal.example.org/dav/anna/home?x=1#top");
    EXPECT_EQ(url.toString().toStdString(), "https://cal.example.org/dav/anna/home/");
    EXPECT_EQ(CaldavCollectionUrl("https://cal.example.org/a%20b/").toEncoded().toStdString(),
              "https://cal.example.org/a%20b/");
}

struct NameCase {
    const char* Test;
    const char* Uid;
    const char* Name;
};

class CaldavResourceNames : public testing::TestWithParam<NameCase> {};

TEST_P(CaldavResourceNames, EncodeAndBack) {
    const NameCase& c = GetParam();
    const QByteArray name = CaldavResourceName(c.Uid);
    EXPECT_EQ(name.toStdString(), c.Name);
    EXPECT_EQ(CaldavUidOfResource(name), c.Uid);
    // Nothing in a name can leave the collection or start a query.
    for (char bad : std::string("/?#@: \\"))
        EXPECT_EQ(name.indexOf(bad), -1) << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaldavResourceNames,
    testing::Values(NameCase{"VornaxelUid", "12-00ab34cd56ef7890@vornaxel",
                             "12-00ab34cd56ef7890%40vornaxel.ics"},
                    NameCase{"PathSteps", "../../etc/passwd", "..%2F..%2Fetc%2Fpasswd.ics"},
                    NameCase{"DotDot", "..", "...ics"},
                    NameCase{"QueryAndFragment", "a b?c#d", "a%20b%3Fc%23d.ics"},
                    NameCase{"Percent", "100%", "100%25.ics"},
                    NameCase{"Utf8", "K\xC3\xB6ln", "K%C3%B6ln.ics"}),
    [](const testing::TestParamInfo<NameCase>& row) { return row.param.Test; });

TEST(CaldavUidOfResource, OtherNamesAreNoEvents) {
    EXPECT_EQ(CaldavUidOfResource(".ics"), "");
    EXPECT_EQ(CaldavUidOfResource("event.vcf"), "");
    // Servers may send "@" unencoded in their listing.
    EXPECT_EQ(CaldavUidOfResource("3-ab@vornaxel.ics"), "3-ab@vornaxel");
}

const std::string kStored = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nCALSCALE:GREGORIAN\r\n"
                            "PRODID:-//Vornaxel//Vornaxel 2.0//DE\r\nBEGIN:VEVENT\r\n"
                            "UID:1-abc@vornaxel\r\nDTSTART;VALUE=DATE:20240101\r\n"
                            "DTSTAMP:20261216T000000Z\r\nSUMMARY:Geburtstag\\, Anna in K\xC3\xB6"
                            "ln und eine lange Zeile\r\n  die weitergeht\r\nEND:VEVENT\r\n"
                            "END:VCALENDAR\r\n";

TEST(CaldavSameEvent, OrderFoldingAndStampDoNotMatter) {
    const std::string fresh = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
                              "BEGIN:VEVENT\r\nuid:1-abc@vornaxel\r\nDTSTAMP:20270101T101010Z\r\n"
                              "DTSTART;VALUE=DATE:20240101\r\nSUMMARY:Geburtstag\\, Anna in K"
                              "\xC3\xB6ln und eine lange Zeile die weitergeht\r\nEND:VEVENT\r\n"
                              "END:VCALENDAR\r\n";
    EXPECT_TRUE(CaldavSameEvent(kStored, fresh));
}

TEST(CaldavSameEvent, ChangedTextDateOrRuleDiffer) {
    std::string text = kStored;
    text.replace(text.find("Anna"), 4, "Anne");
    EXPECT_FALSE(CaldavSameEvent(kStored, text));
    std::string date = kStored;
    date.replace(date.find("20240101"), 8, "20240102");
    EXPECT_FALSE(CaldavSameEvent(kStored, date));
    std::string yearly = kStored;
    yearly.insert(yearly.find("SUMMARY"), "RRULE:FREQ=YEARLY\r\n");
    EXPECT_FALSE(CaldavSameEvent(kStored, yearly));
    EXPECT_FALSE(CaldavSameEvent("", ""));
}

// A server's normalising of a stored event changes no meaning.
struct SameCase {
    const char* Name;
    const char* Stored; // the event's lines as a server gave them back
    bool Same;
};

const char kFreshEvent[] = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\n"
                           "UID:7-ab@vornaxel\r\nDTSTAMP:20261216T000000Z\r\n"
                           "DTSTART;VALUE=DATE:20240229\r\n"
                           "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1\r\n"
                           "SUMMARY:Schalttag\\, Feier\r\nDESCRIPTION:Zeile 1\\nZeile 2\r\n"
                           "END:VEVENT\r\nEND:VCALENDAR\r\n";

class CaldavSameMeaning : public testing::TestWithParam<SameCase> {};

TEST_P(CaldavSameMeaning, ComparedByMeaning) {
    const std::string stored = std::string("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n") +
                               GetParam().Stored + "END:VEVENT\r\nEND:VCALENDAR\r\n";
    EXPECT_EQ(CaldavSameEvent(stored, kFreshEvent), GetParam().Same) << GetParam().Stored;
}

#define SAME_LINES(dtstart, rrule, summary, description)                                           \
    "UID:7-ab@vornaxel\r\n" dtstart "\r\n" rrule "\r\n" summary "\r\n" description "\r\n"
INSTANTIATE_TEST_SUITE_P(
    Cases, CaldavSameMeaning,
    testing::Values(
        SameCase{"AsWritten",
                 SAME_LINES("DTSTART;VALUE=DATE:20240229",
                            "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1",
                            "SUMMARY:Schalttag\\, Feier", "DESCRIPTION:Zeile 1\\nZeile 2"),
                 true},
        SameCase{"RuleReordered",
                 SAME_LINES("DTSTART;VALUE=DATE:20240229",
                            "RRULE:BYMONTHDAY=-1;BYMONTH=2;FREQ=YEARLY",
                            "SUMMARY:Schalttag\\, Feier", "DESCRIPTION:Zeile 1\\nZeile 2"),
                 true},
        SameCase{"RuleLowerCase",
                 SAME_LINES("DTSTART;VALUE=DATE:20240229",
                            "rrule:freq=yearly;bymonth=2;bymonthday=-1",
                            "SUMMARY:Schalttag\\, Feier", "DESCRIPTION:Zeile 1\\nZeile 2"),
                 true},
        SameCase{"ParameterQuotedLowerCase",
                 SAME_LINES("DTSTART;value=\"date\":20240229",
                            "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1",
                            "SUMMARY:Schalttag\\, Feier", "DESCRIPTION:Zeile 1\\nZeile 2"),
                 true},
        SameCase{"FoldedAndEscapedOtherwise",
                 SAME_LINES("DTSTART;VALUE=DATE:20240229",
                            "RRULE:FREQ=YEARLY;BYMONTH=2;\r\n BYMONTHDAY=-1",
                            "SUMMARY:Schalt\r\n\ttag, Feier", "DESCRIPTION:Zeile 1\\NZeile 2"),
                 true},
        SameCase{"PropertiesInOtherOrder",
                 "DESCRIPTION:Zeile 1\\nZeile 2\r\nSUMMARY:Schalttag\\, Feier\r\n"
                 "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1\r\nDTSTART;VALUE=DATE:20240229\r\n"
                 "LAST-MODIFIED:20261217T101010Z\r\nUID:7-ab@vornaxel\r\n",
                 true},
        SameCase{"OtherRule",
                 SAME_LINES("DTSTART;VALUE=DATE:20240229",
                            "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29",
                            "SUMMARY:Schalttag\\, Feier", "DESCRIPTION:Zeile 1\\nZeile 2"),
                 false},
        SameCase{"NoRule",
                 "UID:7-ab@vornaxel\r\nDTSTART;VALUE=DATE:20240229\r\n"
                 "SUMMARY:Schalttag\\, Feier\r\nDESCRIPTION:Zeile 1\\nZeile 2\r\n",
                 false},
        SameCase{"OtherParameter",
                 SAME_LINES("DTSTART;VALUE=DATE-TIME:20240229",
                            "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1",
                            "SUMMARY:Schalttag\\, Feier", "DESCRIPTION:Zeile 1\\nZeile 2"),
                 false},
        SameCase{"OtherText",
                 SAME_LINES("DTSTART;VALUE=DATE:20240229",
                            "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1",
                            "SUMMARY:Schalttag\\; Feier", "DESCRIPTION:Zeile 1\\nZeile 2"),
                 false}),
    [](const testing::TestParamInfo<SameCase>& row) { return row.param.Name; });
#undef SAME_LINES

// Every address a delivery may send to, for the collection https://cal.example.org/dav/anna/cal/.
struct GateCase {
    const char* Name;
    const char* Href;
    const char* Resolved; // empty: refused
};

class CaldavGateRule : public testing::TestWithParam<GateCase> {};

TEST_P(CaldavGateRule, OnlyTheCollectionAndItsMembers) {
    const TCaldavGate gate(CaldavCollectionUrl("https://cal.example.org/dav/anna/cal/"));
    const auto url = gate.Resolve(GetParam().Href);
    EXPECT_EQ(url ? url->toString(QUrl::FullyEncoded).toStdString() : "", GetParam().Resolved)
        << GetParam().Href;
    if (url) {
        EXPECT_TRUE(gate.Allows(*url));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaldavGateRule,
    testing::Values(
        GateCase{"Member", "/dav/anna/cal/1-a%40vornaxel.ics",
                 "https://cal.example.org/dav/anna/cal/1-a%40vornaxel.ics"},
        GateCase{"RelativeMember", "2-b.ics", "https://cal.example.org/dav/anna/cal/2-b.ics"},
        GateCase{"AbsoluteMember", "https://CAL.example.org:443/dav/anna/cal/3.ics",
                 "https://cal.example.org:443/dav/anna/cal/3.ics"},
        GateCase{"TheCollection", "/dav/anna/cal/", "https://cal.example.org/dav/anna/cal/"},
        GateCase{"EncodedSlashStaysInTheName", "/dav/anna/cal/a%2Fb.ics",
                 "https://cal.example.org/dav/anna/cal/a%2Fb.ics"},
        GateCase{"OtherHost", "https://evil.example.org/dav/anna/cal/1.ics", ""},
        GateCase{"OtherPort", "https://cal.example.org:8443/dav/anna/cal/1.ics", ""},
        GateCase{"PlainHttp", "http://cal.example.org/dav/anna/cal/1.ics", ""},
        GateCase{"NetworkPath", "//evil.example.org/dav/anna/cal/1.ics", ""},
        GateCase{"DotDot", "/dav/anna/cal/../private/1.ics", ""},
        GateCase{"DotDotBackIn", "/dav/anna/cal/x/../1.ics", ""},
        GateCase{"EncodedDotDot", "/dav/anna/cal/%2E%2E/private/1.ics", ""},
        GateCase{"Dot", "/dav/anna/cal/./1.ics", ""},
        GateCase{"RelativeDotDot", "../other/1.ics", ""},
        GateCase{"OtherCollection", "/dav/anna/other/1.ics", ""},
        GateCase{"Parent", "/dav/anna/", ""}, GateCase{"Deeper", "/dav/anna/cal/sub/1.ics", ""},
        GateCase{"SubCollection", "/dav/anna/cal/sub/", ""},
        GateCase{"PrefixOnly", "/dav/anna/calendar/1.ics", ""},
        GateCase{"WithUser", "https://anna@cal.example.org/dav/anna/cal/1.ics", ""},
        GateCase{"WithQuery", "/dav/anna/cal/1.ics?export", ""},
        GateCase{"OtherScheme", "ftp://cal.example.org/dav/anna/cal/1.ics", ""},
        GateCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<GateCase>& row) { return row.param.Name; });

TEST(CaldavGate, OriginScopeTakesAnyPathOfTheOriginOnly) {
    const TCaldavGate gate(CaldavCollectionUrl("https://cal.example.org/"),
                           TCaldavGate::TScope::Origin);
    EXPECT_TRUE(gate.Resolve("/principals/anna/"));
    EXPECT_TRUE(gate.Resolve("/.well-known/caldav"));
    EXPECT_FALSE(gate.Resolve("/dav/../etc/"));
    EXPECT_FALSE(gate.Resolve("http://cal.example.org/principals/anna/"));
    EXPECT_FALSE(gate.Resolve("https://evil.example.org/principals/anna/"));
    EXPECT_TRUE(gate.SameOrigin(QUrl("https://cal.example.org:443/x")));
    EXPECT_FALSE(gate.SameOrigin(QUrl("http://cal.example.org:443/x")));
}

TEST(CaldavDiscoveryStart, AccountAddressServerAddressOrNeither) {
    std::string user;
    EXPECT_EQ(CaldavDiscoveryStart("anna@example.org", &user).toString().toStdString(),
              "https://example.org/");
    EXPECT_EQ(user, "anna");
    user = "bernd";
    EXPECT_EQ(CaldavDiscoveryStart(" anna.b@cal.example.org ", &user).toString().toStdString(),
              "https://cal.example.org/");
    EXPECT_EQ(user, "bernd") << "a user given wins";
    EXPECT_EQ(CaldavDiscoveryStart("https://cal.example.org/dav").toString().toStdString(),
              "https://cal.example.org/dav/");
    EXPECT_TRUE(CaldavDiscoveryStart("example.org").isEmpty());
    EXPECT_TRUE(CaldavDiscoveryStart("@example.org").isEmpty());
}

struct MultistatusCase {
    const char* Name;
    const char* Xml;
    bool Readable;
    int Responses;
    bool Calendar; // of the first response
};

class CaldavMultistatusRead : public testing::TestWithParam<MultistatusCase> {};

TEST_P(CaldavMultistatusRead, ReadableOrNot) {
    const TCaldavMultistatus read = CaldavParseMultistatus(GetParam().Xml);
    EXPECT_EQ(read.Readable, GetParam().Readable);
    ASSERT_EQ(static_cast<int>(read.Responses.size()), GetParam().Responses);
    if (!read.Responses.empty()) {
        EXPECT_EQ(read.Responses.front().Calendar, GetParam().Calendar);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaldavMultistatusRead,
    testing::Values(
        MultistatusCase{"Calendar",
                        "<d:multistatus xmlns:d='DAV:' xmlns:c='urn:ietf:params:xml:ns:caldav'>"
                        "<d:response><d:href>/c/</d:href><d:propstat><d:prop><d:resourcetype>"
                        "<d:collection/><c:calendar/></d:resourcetype></d:prop>"
                        "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
                        "</d:multistatus>",
                        true, 1, true},
        // A property the server reports as missing (404 propstat) is not there.
        MultistatusCase{"CalendarOnlyIn404",
                        "<d:multistatus xmlns:d='DAV:' xmlns:c='urn:ietf:params:xml:ns:caldav'>"
                        "<d:response><d:href>/c/</d:href><d:propstat><d:prop><d:resourcetype>"
                        "<c:calendar/></d:resourcetype></d:prop>"
                        "<d:status>HTTP/1.1 404 Not Found</d:status></d:propstat></d:response>"
                        "</d:multistatus>",
                        true, 1, false},
        MultistatusCase{"NoXml", "this is no XML <<<", false, 0, false},
        MultistatusCase{"Truncated",
                        "<d:multistatus xmlns:d='DAV:'><d:response><d:href>/c/</d:href>", false, 0,
                        false},
        MultistatusCase{"OtherRoot", "<html><body>Login</body></html>", false, 0, false},
        MultistatusCase{"Empty", "", false, 0, false}),
    [](const testing::TestParamInfo<MultistatusCase>& row) { return row.param.Name; });

// What a server writes reaches a terminal or a message box without control characters.
TEST(CaldavShownText, ControlCharactersAndBadBytesBecomeQuestionMarks) {
    EXPECT_EQ(CaldavShownText("refused \x1b[2J\x07"
                              "by policy"),
              "refused ?[2J?by policy");
    EXPECT_EQ(CaldavShownText("C1 \xC2\x9B"
                              "31m and DEL \x7F"),
              "C1 ?31m and DEL ?");
    EXPECT_EQ(CaldavShownText("bad \xFF byte"), "bad ? byte");
    EXPECT_EQ(CaldavShownText("K\xC3\xB6ln /cal/a%20b.ics"), "K\xC3\xB6ln /cal/a%20b.ics");
    EXPECT_EQ(CaldavShownText(QByteArray(500, 'x')).size(), 200u);
}

TEST(IcsUidOfTable, OnlyThisTablesRecordsOfThisDateColumn) {
    const FilePath table("/home/anna/termine.dbf");
    EXPECT_TRUE(IcsUidOfTable(IcsUid(table, "DATUM", 1), table, "DATUM"));
    EXPECT_TRUE(IcsUidOfTable(IcsUid(table, "DATUM", 12345), table, "DATUM"));
    // A table of the same name in another folder is another table.
    EXPECT_FALSE(
        IcsUidOfTable(IcsUid(FilePath("/media/alt/termine.dbf"), "DATUM", 7), table, "DATUM"));
    EXPECT_FALSE(
        IcsUidOfTable(IcsUid(FilePath("/home/anna/other.dbf"), "DATUM", 1), table, "DATUM"));
    // Another date column of the same table gives other events, which its prune leaves alone.
    EXPECT_FALSE(IcsUidOfTable(IcsUid(table, "GEBURT", 1), table, "DATUM"));
    EXPECT_FALSE(IcsUidOfTable(IcsUid(table, "DATUM", 1), table, "GEBURT"));
    EXPECT_FALSE(IcsUidOfTable("x" + IcsUid(table, "DATUM", 1), table, "DATUM"));
    EXPECT_FALSE(IcsUidOfTable(IcsUid(table, "DATUM", 1).substr(1), table, "DATUM"));
    EXPECT_FALSE(IcsUidOfTable("event-from-another-program@example.org", table, "DATUM"));
}

} // namespace

namespace {

// One function words a failure for both front ends: the command line's sentences (the event
// inside them) and the window's language texts (the event after them) from the same failure.
struct FailureTextCase {
    const char* Name;
    TCaldavFailure Failure;
    const char* Command;
    const char* Window;
};

TCaldavFailure failure(TCaldavProblem problem, std::string event = {}, std::string status = {}) {
    TCaldavFailure f;
    f.Problem = problem;
    f.Server = "cal.example.org:8443";
    f.Event = std::move(event);
    f.Status = std::move(status);
    return f;
}

TCaldavFailure with(TCaldavFailure f, void (*change)(TCaldavFailure&)) {
    change(f);
    return f;
}

// The English language file's texts the rows use.
std::vector<std::string> windowTexts() {
    std::vector<std::string> t(kCaldavTextCount);
    t[ctUnreachable] = "The calendar server %1 cannot be reached: %2";
    t[ctTimedOut] = "The calendar server %1 stopped answering (time limit reached).";
    t[ctTooSlow] = "The calendar server %1 is too slow: an answer took longer than %2 seconds.";
    t[ctNeedsUser] = "The calendar server %1 asks for a user and password; please enter the user.";
    t[ctNotCalendar] = "There is no calendar at this address on %1 (%2).";
    t[ctUnreadable] = "The calendar server %1 sent an answer that cannot be read (no calendar "
                      "listing).";
    t[ctOutside] = "The calendar server %1 named an address outside the calendar: %2. Nothing "
                   "was sent there.";
    t[ctRefused] = "The calendar server %1 refused the appointment %2: %3";
    t[ctCancelled] = "Sending was cancelled.";
    t[ctAtEvent] = " (at the appointment %1)";
    t[ctNetRefused] = "the connection was refused";
    t[ctNetOther] = "network error %1";
    t[ctNoCalendarHere] = "a collection, but no calendar";
    return t;
}

void PrintTo(const FailureTextCase& c, std::ostream* os) {
    *os << c.Name;
}

class CaldavFailureWords : public testing::TestWithParam<FailureTextCase> {};

TEST_P(CaldavFailureWords, OneFunctionForBothFrontEnds) {
    const FailureTextCase& c = GetParam();
    EXPECT_EQ(CaldavFailureMessage(CaldavCommandTexts(), c.Failure, true).toStdString(), c.Command);
    EXPECT_EQ(CaldavFailureMessage(windowTexts(), c.Failure).toStdString(), c.Window);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaldavFailureWords,
    testing::Values(
        FailureTextCase{"RefusedConnection",
                        with(failure(TCaldavProblem::Unreachable),
                             [](TCaldavFailure& f) {
                                 f.Net = TCaldavNetReason::Refused;
                                 f.NetText = "Connection refused";
                             }),
                        "the calendar server cal.example.org:8443 cannot be reached: the "
                        "connection was refused (Connection refused)",
                        "The calendar server cal.example.org:8443 cannot be reached: the "
                        "connection was refused"},
        FailureTextCase{"OtherNetworkErrorAtAnEvent",
                        with(failure(TCaldavProblem::Unreachable, "7-ab@vornaxel"),
                             [](TCaldavFailure& f) {
                                 f.Net = TCaldavNetReason::Other;
                                 f.NetCode = 99;
                             }),
                        "the calendar server cal.example.org:8443 cannot be reached at the "
                        "event 7-ab@vornaxel: network error 99",
                        "The calendar server cal.example.org:8443 cannot be reached: network "
                        "error 99 (at the appointment 7-ab@vornaxel)"},
        FailureTextCase{"TimedOutAtAnEvent", failure(TCaldavProblem::TimedOut, "1-ab@vornaxel"),
                        "the calendar server cal.example.org:8443 stopped answering at the "
                        "event 1-ab@vornaxel (time limit reached)",
                        "The calendar server cal.example.org:8443 stopped answering (time limit "
                        "reached). (at the appointment 1-ab@vornaxel)"},
        FailureTextCase{
            "TooSlow",
            with(failure(TCaldavProblem::TooSlow), [](TCaldavFailure& f) { f.Number = 30; }),
            "the calendar server cal.example.org:8443 is too slow: its answer took "
            "longer than the time limit of 30 s (--timeout)",
            "The calendar server cal.example.org:8443 is too slow: an answer took "
            "longer than 30 seconds."},
        FailureTextCase{"NeedsUserNamesNoEventOnTheCommandLine",
                        failure(TCaldavProblem::NeedsUser, "2-ab@vornaxel"),
                        "the calendar server cal.example.org:8443 asks for a user and password "
                        "(HTTP 401); give the user with --user",
                        "The calendar server cal.example.org:8443 asks for a user and password; "
                        "please enter the user. (at the appointment 2-ab@vornaxel)"},
        FailureTextCase{"CollectionWithoutCalendar",
                        with(failure(TCaldavProblem::NotCalendar),
                             [](TCaldavFailure& f) { f.Collection = true; }),
                        "the calendar server cal.example.org:8443 has no calendar at this address "
                        "(a collection, but no calendar); give the address of a calendar "
                        "collection",
                        "There is no calendar at this address on cal.example.org:8443 (a "
                        "collection, but no calendar)."},
        FailureTextCase{"Unreadable",
                        failure(TCaldavProblem::Unreadable, {}, "HTTP 207 (Multi-Status)"),
                        "the calendar server cal.example.org:8443 sent an answer that cannot be "
                        "read (HTTP 207 (Multi-Status), no WebDAV listing)",
                        "The calendar server cal.example.org:8443 sent an answer that cannot be "
                        "read (no calendar listing)."},
        FailureTextCase{"Outside",
                        with(failure(TCaldavProblem::Outside),
                             [](TCaldavFailure& f) { f.Where = "https://elsewhere.example/x"; }),
                        "the calendar server cal.example.org:8443 named an address outside the "
                        "calendar: https://elsewhere.example/x; nothing was sent there",
                        "The calendar server cal.example.org:8443 named an address outside the "
                        "calendar: https://elsewhere.example/x. Nothing was sent there."},
        FailureTextCase{"RefusedEventOnceInTheSentence",
                        failure(TCaldavProblem::Refused, "3-ab@vornaxel", "HTTP 403 (Forbidden)"),
                        "the calendar server cal.example.org:8443 refused the event "
                        "3-ab@vornaxel: HTTP 403 (Forbidden)",
                        "The calendar server cal.example.org:8443 refused the appointment "
                        "3-ab@vornaxel: HTTP 403 (Forbidden)"},
        FailureTextCase{"Cancelled", failure(TCaldavProblem::Cancelled, "4-ab@vornaxel"),
                        "the delivery to cal.example.org:8443 was cancelled at the event "
                        "4-ab@vornaxel",
                        "Sending was cancelled. (at the appointment 4-ab@vornaxel)"}),
    [](const auto& row) { return std::string(row.param.Name); });

// The calendar address is read once: collection, user, and whether it holds a password.
TEST(CaldavAddress, ReadOnceForEveryUse) {
    const TCaldavAddress plain = ParseCaldavAddress("https://anna@cal.example.org/dav/home?x=1");
    EXPECT_EQ(plain.Collection.toString().toStdString(), "https://cal.example.org/dav/home/");
    EXPECT_EQ(plain.User, "anna");
    EXPECT_FALSE(plain.HasPassword);
    const TCaldavAddress secret = ParseCaldavAddress("https://anna:geheim@cal.example.org/");
    EXPECT_TRUE(secret.HasPassword);
    EXPECT_TRUE(ParseCaldavAddress("ftp://cal.example.org/").Collection.isEmpty());
}

} // namespace
