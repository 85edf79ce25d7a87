/*
 * Turns the records of an open table into iCalendar events and delivers them as one calendar file,
 * through a callback, or as a list of calendars with one event each. All three ways run through
 * forEachEvent, which walks the table once, checks the date, joins the texts, makes the UID and
 * has appendEvent build the VEVENT. Text is escaped first and folded afterwards, so that the line
 * limit counts the escaped octets. TIcsSource hashes the table's identity and the date column into
 * a key; the same input gives the same UIDs on a later run, and Owns can recognise them.
 */
#include "IcsExport.h"

#include "CodePage.h"
#include "Table.h"
#include "ValueText.h"
#include "Version.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// Counts octets, not characters, and leaves out the CR LF. A line of two-byte umlauts is therefore
// full after 37 letters.
constexpr size_t kLineOctets = 75;

// UTF-8 bytes after the first of a character have the form 10xxxxxx. Of "ü" (C3 BC), BC gives 0x80
// under the mask and counts, C3 gives 0xC0 and does not.
bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The number of the digits at text[from, from + count), or -1.
int number(const std::string& text, size_t from, size_t count) {
    // Signs, blanks and a text that ends too early all give -1. number("24.12.1999", 3, 2) is 12.
    // There is no overflow check, so count must stay small; the callers here ask for at most four
    // digits.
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
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        // XOR before multiply is what makes this FNV-1a. The other order, or a signed char in the
        // loop, would change the keys and with them the UIDs already stored in calendars. The
        // product wraps modulo 2^64 by design.
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

} // namespace

namespace {

// A TEXT value appended to out (the rule of IcsEscape).
// Whether a byte is written as it is in a TEXT value.
bool plainTextByte(unsigned char c) {
    // Bytes from 0x80 up count as plain, so multi-byte UTF-8 characters are copied untouched. A
    // tab is not plain here, but the last branch of appendEscaped still keeps it.
    return c >= 0x20 && c != '\\' && c != ';' && c != ',' && c != 0x7F;
}

void appendEscaped(std::string& out, std::string_view utf8) {
    for (size_t i = 0; i < utf8.size(); ++i) {
        // Runs of plain bytes go in one piece.
        size_t run = i;
        while (run < utf8.size() && plainTextByte(static_cast<unsigned char>(utf8[run])))
            ++run;
        if (run > i) {
            out.append(utf8.data() + i, run - i);
            i = run;
            // A run that reaches the end leaves no special byte, and utf8[i] below would read past
            // the view.
            if (i == utf8.size())
                break;
        }
        const char c = utf8[i];
        if (c == '\\' || c == ';' || c == ',') {
            out += '\\';
            out += c;
        } else if (c == '\r' || c == '\n') {
            out += "\\n";
            // CR LF is one line break, so the LF is stepped over here. "a" CR LF "b" becomes a\nb
            // with a single escaped break, not two.
            if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')
                ++i;
        } else if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) {
            continue;
        } else {
            out += c;
        }
    }
}

// A content line appended to out, folded (the rule of IcsFold).
void appendFolded(std::string& out, std::string_view line) {
    // A line of exactly 75 octets still fits and stays whole; one of 76 goes through the loop
    // below.
    if (line.size() <= kLineOctets) { // most lines: nothing to fold
        out.append(line);
        out += "\r\n";
        return;
    }
    size_t pos = 0;
    bool first = true;
    do {
        // A continuation line's leading blank counts towards its 75 octets.
        const size_t room = first ? kLineOctets : kLineOctets - 1;
        size_t end = std::min(line.size(), pos + room);
        // line[end] would be the first byte of the next piece, so the cut moves back until a
        // character starts there. With "ü" at indexes 74 and 75, end goes from 75 to 74, and the
        // first line holds 74 octets.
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
        // The fallback above leaves end beyond pos, so each pass uses up at least one byte and the
        // loop ends on malformed UTF-8 too.
        pos = end;
        first = false;
    } while (pos < line.size());
}

// The day ExportDate makes of dateText as "yyyymmdd" in day, or false when that is no real day.
bool icsDay(std::string_view dateText, char (&day)[8]) {
    char d[kExportDateBytes];
    const char* end = WriteExportDate(d, dateText);
    // Only the form dd.mm.yyyy goes on; anything else WriteExportDate leaves in d counts as no
    // date. The length is tested first because d[2] and d[5] may not have been written otherwise.
    if (end - d != 10 || d[2] != '.' || d[5] != '.')
        return false;
    const std::string text(d, 10);
    const int date = number(text, 0, 2), month = number(text, 3, 2), year = number(text, 6, 4);
    if (!IsValidDate(year, month, date))
        return false;
    // Reorders the characters instead of printing the numbers again: "24.12.1999" becomes
    // "19991224". day gets no terminating NUL, so callers must pass its size along.
    const char ordered[8] = {d[6], d[7], d[8], d[9], d[3], d[4], d[0], d[1]};
    std::memcpy(day, ordered, sizeof ordered);
    return true;
}

} // namespace

std::string IcsEscape(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    appendEscaped(out, utf8);
    return out;
}

std::string IcsFold(const std::string& line) {
    std::string out;
    appendFolded(out, line);
    return out;
}

std::string IcsDate(const std::string& dateText) {
    char day[8];
    return icsDay(dateText, day) ? std::string(day, sizeof day) : std::string();
}

std::string IcsStamp(std::time_t moment) {
    std::tm utc{};
    gmtime_r(&moment, &utc);
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0. The modulo keeps the year within four digits,
    // which the fixed-width stamp needs.
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", (utc.tm_year + 1900) % 10000,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

namespace {

// The path a table is known by: links resolved where the file is there, else its absolute form.
std::string canonicalPath(const FilePath& table) {
    if (table.empty())
        return {};
    char* resolved = ::realpath(table.c_str(), nullptr);
    if (!resolved)
        return AbsolutePath(table).Bytes();
    // realpath allocated this buffer with malloc because it was given a null pointer, so it is
    // copied and then released with free, not delete.
    std::string path(resolved);
    std::free(resolved);
    return path;
}

} // namespace

TIcsSource::TIcsSource(const FilePath& table, const std::string& dateColumn,
                       const std::string& calendarId) {
    // A pinned id cannot be taken for a path (a path never begins with SOH); a NUL cannot occur
    // in either name, so "ab"+"c" and "a"+"bc" differ.
    const std::string identity = calendarId.empty() ? canonicalPath(table) : "\x01" + calendarId;
    // 16 hexadecimal digits and the NUL take 17 bytes. The leading zeros matter, as Key promises a
    // fixed length. The separator is built as std::string(1, '\0') because a "\0" literal would
    // convert to an empty string.
    char hash[24];
    std::snprintf(
        hash, sizeof hash, "%016llx",
        static_cast<unsigned long long>(fnv1a(identity + std::string(1, '\0') + dateColumn)));
    key_ = hash;
    // Uid appends this text and Owns looks for it, so both must use the same one. A change here
    // would make the events of earlier exports look foreign.
    suffix_ = "-" + key_ + "@vornaxel";
}

std::string TIcsSource::Uid(long long recordNumber) const {
    return std::to_string(recordNumber) + suffix_;
}

bool TIcsSource::Owns(const std::string& uid) const {
    // The size test demands at least one character before the suffix, and it also keeps the
    // subtraction in the next condition from wrapping. "12" plus the suffix is owned; the suffix
    // alone, or "x12" plus the suffix, is not.
    if (uid.size() <= suffix_.size() ||
        uid.compare(uid.size() - suffix_.size(), suffix_.size(), suffix_) != 0)
        return false;
    const size_t digits = uid.size() - suffix_.size();
    return std::all_of(uid.begin(), uid.begin() + static_cast<std::ptrdiff_t>(digits),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// Resolves the date column just as forEachEvent does, so the key matches that of the exported
// events.
TIcsSource IcsSourceOf(TTable& table, const TExportOptions& options) {
    return TIcsSource(table.FileName(), IcsDateColumn(table, options), options.CalendarId);
}

// Takes no calendar id, so the key comes from the path. For an export with options.CalendarId set,
// IcsSourceOf gives the matching source.
std::string IcsUid(const FilePath& table, const std::string& dateColumn, long long recordNumber) {
    return TIcsSource(table, dateColumn).Uid(recordNumber);
}

bool IcsUidOfTable(const std::string& uid, const FilePath& table, const std::string& dateColumn) {
    return TIcsSource(table, dateColumn).Owns(uid);
}

std::string IcsYearlyRule(const std::string& date) {
    // BYMONTHDAY=-1 counts from the end of the month, giving 29 February in leap years and 28
    // February otherwise. The length test comes first because compare throws when the position
    // lies beyond the string.
    if (date.size() == 8 && date.compare(4, 4, "0229") == 0)
        return "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1";
    return "RRULE:FREQ=YEARLY";
}

namespace {

// The first line of text that is not blank (the whole text when it has one line).
std::string_view firstLine(std::string_view text) {
    // CR and LF each end a line here, so CR LF leaves an empty line in between, which is skipped
    // as blank. CR LF "Anna" CR LF "Berlin" gives "Anna". The last line is returned even when it
    // is blank, and a text of blank lines that ends in a break gives an empty view.
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        const std::string_view line =
            text.substr(start, end == std::string_view::npos ? end : end - start);
        if (line.find_first_not_of(" \t") != std::string_view::npos ||
            end == std::string_view::npos)
            return line;
        start = end + 1;
    }
    return {};
}

// One VEVENT appended to event; line is room for one content line, reused.
void appendEvent(std::string& event, std::string& line, std::string_view date, bool yearly,
                 std::string_view text, std::string_view uid, std::string_view stamp,
                 std::string_view source) {
    // event is appended to and not cleared, so the caller decides where it starts. line is
    // overwritten for each property that needs folding.
    event += "BEGIN:VEVENT\r\n";
    line.assign("UID:");
    line += uid;
    appendFolded(event, line);
    if (!source.empty()) {
        // Written without folding: the name and a 16-digit key make 34 octets.
        event += "X-VORNAXEL-SOURCE:";
        event += source;
        event += "\r\n";
    }
    event += "DTSTAMP:";
    event += stamp;
    event += "\r\nDTSTART;VALUE=DATE:";
    event += date;
    event += "\r\n";
    if (yearly) {
        event += IcsYearlyRule(std::string(date));
        event += "\r\n";
    }
    const bool lines = text.find_first_of("\r\n") != std::string_view::npos;
    line.assign("SUMMARY:");
    // The summary must not hold a line break, so a text of several lines gives only its first one
    // here; the whole text follows as DESCRIPTION.
    appendEscaped(line, lines ? firstLine(text) : text);
    appendFolded(event, line);
    if (lines) {
        line.assign("DESCRIPTION:");
        appendEscaped(line, text);
        appendFolded(event, line);
    }
    event += "END:VEVENT\r\n";
}

// Calls each(uid, event) for every record with a real date, the event's bytes made in one
// buffer that is reused from record to record; what differs from event to event is all that is
// made per record.
template <class Each>
TExportCounts forEachEvent(TTable& table, const TExportOptions& options,
                           const TExportProgress& progress, Each each) {
    table.First();
    const TExportFields fields(table, options);
    const std::string stamp = options.Stamp.empty() ? IcsStamp(std::time(nullptr)) : options.Stamp;
    const TIcsSource source(table.FileName(), fields.Date.FieldName(), options.CalendarId);
    // Uid(0) is "0" followed by the suffix, so dropping one character leaves the part that all
    // UIDs of this export share.
    const std::string uidSuffix = source.Uid(0).substr(1);
    // Each field has its own scratch string because a view may point into it: reading the second
    // text must not overwrite the first.
    std::string dateScratch, textScratch, secondScratch, joined, uid, event, line;
    TExportCounts counts;
    long long sinceReport = 0;
    while (!table.Eof()) {
        // Starts at 0, so the first record reports at once, then one record in every
        // kProgressRecords.
        if (sinceReport-- == 0) {
            ReportProgress(progress, table,
                           counts.Exported + counts.UndatedSkipped + table.DeletedSkipped());
            sinceReport = kProgressRecords - 1;
        }
        char day[8];
        // The position in the table, counting skipped records too. After 3 exported, 1 undated and
        // 2 deleted records the next one is number 7. It must be taken before the counters below
        // change.
        const long long recordNumber =
            counts.Exported + counts.UndatedSkipped + table.DeletedSkipped() + 1;
        if (!icsDay(fields.Date.View(dateScratch), day)) {
            ++counts.UndatedSkipped;
        } else {
            char digits[24];
            const int n = std::snprintf(digits, sizeof digits, "%lld", recordNumber);
            uid.assign(digits, static_cast<size_t>(n));
            uid += uidSuffix;
            std::string_view text = fields.Text.View(textScratch);
            if (fields.Second) {
                joined.assign(text);
                joined += ' ';
                joined += fields.Second->View(secondScratch);
                text = joined;
            }
            event.clear();
            appendEvent(event, line, std::string_view(day, sizeof day), options.Yearly, text, uid,
                        stamp, source.Key());
            // Both strings are overwritten for the next record, so a callback that keeps them must
            // copy them.
            each(uid, event);
            ++counts.Exported;
        }
        table.Next();
    }
    // Read again after the loop, so that deleted records passed behind the last exported one are
    // counted as well.
    counts.DeletedSkipped = table.DeletedSkipped();
    return counts;
}

} // namespace

std::string IcsEvent(const std::string& date, bool yearly, const std::string& text,
                     const std::string& uid, const std::string& stamp, const std::string& source) {
    std::string event, line;
    appendEvent(event, line, date, yearly, text, uid, stamp, source);
    return event;
}

std::string IcsBegin() {
    // Only PRODID is folded, since the version text decides its length. IcsFold also adds its CR
    // LF.
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" +
           IcsFold(std::string("PRODID:-//Vornaxel//Vornaxel ") + ConverterVersionText + "//DE") +
           "CALSCALE:GREGORIAN\r\n";
}

std::string IcsEnd() {
    return "END:VCALENDAR\r\n";
}

TExportCounts ForEachIcsEvent(TTable& table, const TExportOptions& options,
                              const std::function<void(const TIcsEvent&)>& each,
                              const TExportProgress& progress) {
    // One object serves all records. The reference given to each holds this event's content only
    // until the next call.
    TIcsEvent event;
    return forEachEvent(table, options, progress,
                        [&](const std::string& uid, const std::string& text) {
                            event.Uid = uid;
                            event.Text = text;
                            each(event);
                        });
}

TExportCounts WriteIcs(TTable& table, const TExportOptions& options, TExportFile& out,
                       const TExportProgress& progress) {
    out.Write(IcsBegin());
    const TExportCounts counts =
        forEachEvent(table, options, progress,
                     [&](const std::string&, const std::string& event) { out.Write(event); });
    // Reached only when the walk ends normally; an exception from it leaves out without the
    // closing line.
    out.Write(IcsEnd());
    return counts;
}

std::string IcsDateColumn(TTable& table, const TExportOptions& options) {
    return TExportFields(table, options).Date.FieldName();
}

std::vector<TIcsItem> IcsItems(TTable& table, const TExportOptions& options,
                               const std::string& stamp, TExportCounts& counts,
                               const TExportProgress& progress) {
    // A copy, so that the stamp given here can replace options.Stamp without touching the caller's
    // options.
    TExportOptions eventOptions = options;
    if (!stamp.empty())
        eventOptions.Stamp = stamp;
    const std::string begin = IcsBegin(), end = IcsEnd();
    std::vector<TIcsItem> items;
    counts = forEachEvent(table, eventOptions, progress,
                          [&](const std::string& uid, const std::string& event) {
                              // Each item carries its own calendar frame. All of them stay in
                              // memory until the caller is done, unlike in WriteIcs.
                              items.push_back({uid, begin + event + end});
                          });
    return items;
}
