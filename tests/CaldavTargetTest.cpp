// The calendar server's addresses and names: which addresses may be reached over plain HTTP,
// the resource name of a UID (and back), when a stored event equals a fresh one, and which UIDs
// belong to a table.
#include "CaldavTarget.h"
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
    [](const testing::TestParamInfo<UrlCase>& info) { return info.param.Name; });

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
    [](const testing::TestParamInfo<NameCase>& info) { return info.param.Test; });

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
