#include "IcsExport.h"

#include "CodePage.h"
#include "KonvGl.h"
#include "Table.h"
#include "ValueText.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

constexpr size_t kLineOctets = 75;

bool isContinuation(unsigned char c) {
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
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

} // namespace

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
            continue;
        } else {
            out += c;
        }
    }
    return out;
}

std::string IcsFold(const std::string& line) {
    std::string out;
    size_t pos = 0;
    bool first = true;
    do {
        // A continuation line's leading blank counts towards its 75 octets.
        const size_t room = first ? kLineOctets : kLineOctets - 1;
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
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", (utc.tm_year + 1900) % 10000,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

namespace {

// What every UID of one table's records ends with.
std::string uidTableSuffix(const FilePath& table) {
    char hash[24];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(fnv1a(table.Bytes())));
    return std::string("-") + hash + "@vornaxel";
}

} // namespace

std::string IcsUid(const FilePath& table, long long recordNumber) {
    return std::to_string(recordNumber) + uidTableSuffix(table);
}

bool IcsUidOfTable(const std::string& uid, const FilePath& table) {
    const std::string suffix = uidTableSuffix(table);
    if (uid.size() <= suffix.size() ||
        uid.compare(uid.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const size_t digits = uid.size() - suffix.size();
    return std::all_of(uid.begin(), uid.begin() + static_cast<std::ptrdiff_t>(digits),
                       [](char c) { return c >= '0' && c <= '9'; });
}

std::string IcsEvent(const std::string& date, bool yearly, const std::string& summaryUtf8,
                     const std::string& uid, const std::string& stamp) {
    std::string event = "BEGIN:VEVENT\r\n";
    event += IcsFold("UID:" + uid);
    event += "DTSTAMP:" + stamp + "\r\n";
    event += "DTSTART;VALUE=DATE:" + date + "\r\n";
    if (yearly)
        event += "RRULE:FREQ=YEARLY\r\n";
    event += IcsFold("SUMMARY:" + IcsEscape(summaryUtf8));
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

TExportCounts ExportIcs(TTable& table, const TExportOptions& options, const FilePath& fileName,
                        const std::string& stamp, const TExportProgress& progress) {
    table.First();
    const TExportFields fields(table, options);
    TExportFile out(fileName);
    out.Write(IcsBegin());
    TExportCounts counts;
    long long sinceReport = 0;
    while (!table.Eof()) {
        if (sinceReport-- == 0) {
            ReportProgress(progress, table,
                           counts.Exported + counts.UndatedSkipped + table.DeletedSkipped());
            sinceReport = kProgressRecords - 1;
        }
        const std::string date = IcsDate(fields.Date.AsString());
        const long long recordNumber =
            counts.Exported + counts.UndatedSkipped + table.DeletedSkipped() + 1;
        if (date.empty()) {
            ++counts.UndatedSkipped;
        } else {
            out.Write(IcsEvent(date, options.Yearly, AnsiToUtf8(fields.JoinedText(true)),
                               IcsUid(table.FileName(), recordNumber), stamp));
            ++counts.Exported;
        }
        table.Next();
    }
    out.Write(IcsEnd());
    out.Close();
    counts.DeletedSkipped = table.DeletedSkipped();
    return counts;
}

std::vector<TIcsItem> IcsItems(TTable& table, const TExportOptions& options,
                               const std::string& stamp, TExportCounts& counts,
                               const TExportProgress& progress) {
    table.First();
    const TExportFields fields(table, options);
    const std::string begin = IcsBegin();
    std::vector<TIcsItem> items;
    counts = {};
    long long sinceReport = 0;
    while (!table.Eof()) {
        if (sinceReport-- == 0) {
            ReportProgress(progress, table,
                           counts.Exported + counts.UndatedSkipped + table.DeletedSkipped());
            sinceReport = kProgressRecords - 1;
        }
        const std::string date = IcsDate(fields.Date.AsString());
        const long long recordNumber =
            counts.Exported + counts.UndatedSkipped + table.DeletedSkipped() + 1;
        if (date.empty()) {
            ++counts.UndatedSkipped;
        } else {
            TIcsItem item;
            item.Uid = IcsUid(table.FileName(), recordNumber);
            item.Calendar = begin +
                            IcsEvent(date, options.Yearly, AnsiToUtf8(fields.JoinedText(true)),
                                     item.Uid, stamp) +
                            IcsEnd();
            items.push_back(std::move(item));
            ++counts.Exported;
        }
        table.Next();
    }
    counts.DeletedSkipped = table.DeletedSkipped();
    return items;
}
