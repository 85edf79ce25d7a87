/*
 * Turns table records into iCalendar events, either as one file or as a list of calendars holding
 * one event each. ForEachIcsEvent makes the pass over the table, skips records without a valid
 * date and hands each event to a callback; WriteIcs and IcsItems differ in what that callback
 * does. IcsEvent puts an event together from escaped and folded lines. A UID is made of the
 * record's position and a hash of table and column, so a later export of the same record gets the
 * same one.
 */
#include "IcsExport.h"

#include "CodePage.h"
#include "KonvGl.h"
#include "Table.h"
#include "ValueText.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

// The line length iCalendar allows, without the CR LF.
constexpr size_t kLineOctets = 75;

bool isContinuation(unsigned char c) {
    // UTF-8 bytes after a character's first have the form 10xxxxxx, 0x80 to 0xBF.
    return (c & 0xC0) == 0x80;
}

// The number of the digits at text[from, from + count), or -1.
int number(const std::string& text, size_t from, size_t count) {
    int n = 0;
    for (size_t i = from; i < from + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return -1;
        n = n * 10 + (text[i] - '0');
    }
    return n;
}

// FNV-1a, 64 bits: the same on every platform and run, unlike std::hash.
std::uint64_t fnv1a(const std::string& bytes) {
    // These constants are part of the UIDs; with others IcsUidOfTable would no longer recognise
    // events exported before.
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

} // namespace

// Escapes a text value: "a;b", CR LF, "c" becomes "a\;b\nc" on one line, with CR LF, CR and LF
// each giving one \n. Left raw, a line break would end the property.
std::string IcsEscape(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\\' || c == ';' || c == ',') {
            out += '\\';
            out += c;
        } else if (c == '\r' || c == '\n') {
            out += "\\n";
            if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')
                ++i;
        } else if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) {
            // Other control characters are dropped. The cast above keeps UTF-8 bytes out of this
            // branch where char is signed, since they would be negative there.
            continue;
        } else {
            out += c;
        }
    }
    return out;
}

// Cuts a line into pieces of at most 75 octets: 160 ASCII characters give 75, 74 and 11. The loop
// runs at least once, so an empty line still gets its CR LF.
std::string IcsFold(const std::string& line) {
    std::string out;
    size_t pos = 0;
    bool first = true;
    do {
        // A continuation line's leading blank counts towards its 75 octets.
        const size_t room = first ? kLineOctets : kLineOctets - 1;
        // The cut moves back to a character's start: if a two-byte character takes octets 75 and
        // 76, the first piece ends after 74.
        size_t end = std::min(line.size(), pos + room);
        while (end > pos && end < line.size() &&
               isContinuation(static_cast<unsigned char>(line[end])))
            --end;
        // Bytes that are not UTF-8 (no character start in reach) are cut where they fill the line.
        if (end == pos)
            end = std::min(line.size(), pos + room);
        if (!first)
            out += ' ';
        out.append(line, pos, end - pos);
        out += "\r\n";
        pos = end;
        first = false;
    } while (pos < line.size());
    return out;
}

std::string IcsDate(const std::string& dateText) {
    const std::string d = ExportDate(dateText);
    // ExportDate returns something for any input, so its form and then the calendar day are
    // checked here. "05.01.2003" gives "20030105"; an empty result means no usable date.
    if (d.size() != 10 || d[2] != '.' || d[5] != '.')
        return {};
    const int day = number(d, 0, 2), month = number(d, 3, 2), year = number(d, 6, 4);
    if (!IsValidDate(year, month, day))
        return {};
    return d.substr(6, 4) + d.substr(3, 2) + d.substr(0, 2);
}

std::string IcsStamp(std::time_t moment) {
    std::tm utc{};
    gmtime_r(&moment, &utc);
    char text[64];
    // Always UTC, as the Z says: moment 0 gives 19700101T000000Z. The remainder keeps the year
    // from growing past four digits.
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", (utc.tm_year + 1900) % 10000,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

namespace {

// What every UID of one table's events from one date column ends with: a hash of the table's file
// name without its folder (so that the UIDs stay when the folder moves) and of the column's name.
std::string uidTableSuffix(const FilePath& table, const std::string& dateColumn) {
    char hash[24];
    // A NUL cannot occur in either name: "ab"+"c" and "a"+"bc" differ.
    const std::string key = ExtractFileName(table).Bytes() + std::string(1, '\0') + dateColumn;
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(key)));
    return std::string("-") + hash + "@vornaxel";
}

} // namespace

std::string IcsUid(const FilePath& table, const std::string& dateColumn, long long recordNumber) {
    return std::to_string(recordNumber) + uidTableSuffix(table, dateColumn);
}

bool IcsUidOfTable(const std::string& uid, const FilePath& table, const std::string& dateColumn) {
    const std::string suffix = uidTableSuffix(table, dateColumn);
    // A UID as long as the suffix has no record number and must fail here, because all_of is true
    // for an empty range.
    if (uid.size() <= suffix.size() ||
        uid.compare(uid.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const size_t digits = uid.size() - suffix.size();
    return std::all_of(uid.begin(), uid.begin() + static_cast<std::ptrdiff_t>(digits),
                       [](char c) { return c >= '0' && c <= '9'; });
}

std::string IcsYearlyRule(const std::string& date) {
    // A plain yearly rule from 29 February would skip common years; day -1 is the last of the
    // month, so the event falls on the 28th there and on the 29th in leap years.
    if (date.size() == 8 && date.compare(4, 4, "0229") == 0)
        return "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1";
    return "RRULE:FREQ=YEARLY";
}

namespace {

// The first line of text that is not blank (the whole text when it has one line).
std::string firstLine(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        const std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        if (line.find_first_not_of(" \t") != std::string::npos || end == std::string::npos)
            return line;
        // CR LF counts as two ends with an empty line between, which is passed over as blank.
        start = end + 1;
    }
    return {};
}

} // namespace

std::string IcsEvent(const std::string& date, bool yearly, const std::string& text,
                     const std::string& uid, const std::string& stamp) {
    std::string event = "BEGIN:VEVENT\r\n";
    event += IcsFold("UID:" + uid);
    event += "DTSTAMP:" + stamp + "\r\n";
    event += "DTSTART;VALUE=DATE:" + date + "\r\n";
    if (yearly)
        event += IcsYearlyRule(date) + "\r\n";
    // A text of several lines gives its first non-blank line as the summary and appears whole in
    // the description.
    const bool lines = text.find_first_of("\r\n") != std::string::npos;
    event += IcsFold("SUMMARY:" + IcsEscape(lines ? firstLine(text) : text));
    if (lines)
        event += IcsFold("DESCRIPTION:" + IcsEscape(text));
    event += "END:VEVENT\r\n";
    return event;
}

std::string IcsBegin() {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" +
           IcsFold(std::string("PRODID:-//Vornaxel//Vornaxel ") + VersionText + "//DE") +
           "CALSCALE:GREGORIAN\r\n";
}

std::string IcsEnd() {
    return "END:VCALENDAR\r\n";
}

TExportCounts ForEachIcsEvent(TTable& table, const TExportOptions& options,
                              const std::function<void(const TIcsEvent&)>& each,
                              const TExportProgress& progress) {
    table.First();
    const TExportFields fields(table, options);
    // Taken once, so all events of a pass carry the same stamp.
    const std::string stamp = options.Stamp.empty() ? IcsStamp(std::time(nullptr)) : options.Stamp;
    const std::string& dateColumn = fields.Date.FieldName();
    TExportCounts counts;
    long long sinceReport = 0;
    while (!table.Eof()) {
        // A countdown rather than a remainder of Exported, since undated records leave Exported
        // unchanged. The first record reports, then every kProgressRecords-th after it.
        if (sinceReport-- == 0) {
            ReportProgress(progress, table,
                           counts.Exported + counts.UndatedSkipped + table.DeletedSkipped());
            sinceReport = kProgressRecords - 1;
        }
        // The number is the record's place in the table, from 1, with undated and deleted records
        // included: after 3 exported, 1 undated and 2 deleted it is 7. Numbering the exported
        // events alone would shift the later UIDs whenever a date was emptied or a record deleted.
        const std::string date = IcsDate(fields.Date.AsString());
        const long long recordNumber =
            counts.Exported + counts.UndatedSkipped + table.DeletedSkipped() + 1;
        if (date.empty()) {
            ++counts.UndatedSkipped;
        } else {
            TIcsEvent event;
            event.Uid = IcsUid(table.FileName(), dateColumn, recordNumber);
            event.Text = IcsEvent(date, options.Yearly, fields.JoinedText(), event.Uid, stamp);
            each(event);
            ++counts.Exported;
        }
        table.Next();
    }
    counts.DeletedSkipped = table.DeletedSkipped();
    return counts;
}

TExportCounts WriteIcs(TTable& table, const TExportOptions& options, TExportFile& out,
                       const TExportProgress& progress) {
    out.Write(IcsBegin());
    const TExportCounts counts = ForEachIcsEvent(
        table, options, [&](const TIcsEvent& event) { out.Write(event.Text); }, progress);
    out.Write(IcsEnd());
    return counts;
}

std::string IcsDateColumn(TTable& table, const TExportOptions& options) {
    // Read from the field, as for the UIDs in ForEachIcsEvent, so that both hash the same string.
    return TExportFields(table, options).Date.FieldName();
}

std::vector<TIcsItem> IcsItems(TTable& table, const TExportOptions& options,
                               const std::string& stamp, TExportCounts& counts,
                               const TExportProgress& progress) {
    TExportOptions eventOptions = options;
    // An empty stamp leaves the one in options, and if that is empty too, ForEachIcsEvent takes
    // the current time.
    if (!stamp.empty())
        eventOptions.Stamp = stamp;
    const std::string begin = IcsBegin(), end = IcsEnd();
    std::vector<TIcsItem> items;
    counts = ForEachIcsEvent(
        table, eventOptions,
        [&](const TIcsEvent& event) {
            // Every item is a complete calendar of its own, and all are held in memory together.
            items.push_back({event.Uid, begin + event.Text + end});
        },
        progress);
    return items;
}
