#pragma once
// The iCalendar export (RFC 5545): every record of the table becomes one all-day event on the
// date the line export would write, its summary the first line of the export's text in UTF-8
// (the whole text, when it has more lines, as its description). Records whose date is no real
// day are skipped and counted, never given a made-up date.
#include "Export.h"

#include <ctime>
#include <functional>
#include <string>
#include <vector>

// A TEXT value: "\" ";" "," escaped with "\", each line break (CR LF, CR or LF) as "\n"; other
// control characters, which TEXT cannot hold, are dropped.
std::string IcsEscape(const std::string& utf8);

// One content line (without line end) folded into lines of at most 75 octets, each ending in
// CR LF; a continuation line begins with one blank. A UTF-8 character is never split.
std::string IcsFold(const std::string& line);

// "yyyymmdd" of the day ExportDate makes of dateText, or empty when that is no real day.
std::string IcsDate(const std::string& dateText);

// "yyyymmddThhmmssZ" of a moment, in UTC.
std::string IcsStamp(std::time_t moment);

// Where an export's events come from: the table and the date column. Its key (a hash of the
// table's canonical absolute path, or of the calendar id the user pins instead, and of the date
// column's name) ends every UID and stands in every event's X-VORNAXEL-SOURCE, so that two
// tables of the same name never share events (a moved folder gives new ones; a calendar id keeps
// them) and a clean-up takes only this table's and date column's events.
class TIcsSource {
public:
    TIcsSource(const FilePath& table, const std::string& dateColumn,
               const std::string& calendarId = {});
    // 16 hexadecimal digits.
    const std::string& Key() const { return key_; }
    // The UID of a record: its number (deleted records counted, so a later deletion does not
    // renumber), "-", the key, "@vornaxel".
    std::string Uid(long long recordNumber) const;
    // Whether uid is one Uid gives for some record: a calendar may hold events of other tables,
    // of other date columns of this table, and of other programs, which a clean-up leaves alone.
    bool Owns(const std::string& uid) const;

private:
    std::string key_;
    // "-" key "@vornaxel".
    std::string suffix_;
};

// The source of the export of the open table with these options (its date column as the table
// spells it, options.CalendarId).
TIcsSource IcsSourceOf(TTable& table, const TExportOptions& options);

// TIcsSource(table, dateColumn).Uid(recordNumber).
std::string IcsUid(const FilePath& table, const std::string& dateColumn, long long recordNumber);

// The RRULE of a yearly event on date ("yyyymmdd"): every year on that day; on 29 February the
// last day of February, so that the event is there in the years without a 29th.
std::string IcsYearlyRule(const std::string& date);

// One VEVENT, folded, with CR LF line ends. text (UTF-8) may have several lines: the first
// (not blank) one is the SUMMARY, and then the whole text the DESCRIPTION. source, when not
// empty, is the X-VORNAXEL-SOURCE key.
std::string IcsEvent(const std::string& date, bool yearly, const std::string& text,
                     const std::string& uid, const std::string& stamp,
                     const std::string& source = {});

// One event of a record, as the export writes it.
struct TIcsEvent {
    std::string Uid;
    // BEGIN:VEVENT ... END:VEVENT CR LF, folded.
    std::string Text;
};

// The events of the open table from its first record, one call of each per record with a real
// date (a CalDAV upload puts each under its UID). Throws as ExportTable (each may throw too).
TExportCounts ForEachIcsEvent(TTable& table, const TExportOptions& options,
                              const std::function<void(const TIcsEvent&)>& each,
                              const TExportProgress& progress = {});

// The calendar's first and last lines.
std::string IcsBegin();
std::string IcsEnd();

// The writer of the format table: the calendar of the open table into out. Texts are UTF-8
// whatever options.Ansi says.
TExportCounts WriteIcs(TTable& table, const TExportOptions& options, TExportFile& out,
                       const TExportProgress& progress);

// The name of the date column whose days the export of the open table takes, as the table spells
// it: with the table's file name the key of its events' UIDs.
std::string IcsDateColumn(TTable& table, const TExportOptions& options);

// One event of the export on its own, for a calendar server: its UID and a whole calendar that
// holds just that event.
struct TIcsItem {
    std::string Uid;
    std::string Calendar;
};

// The events the iCalendar export would write, one calendar each, in record order; counts as the
// export's. stamp, when not empty, is every event's DTSTAMP (otherwise options.Stamp's rule).
std::vector<TIcsItem> IcsItems(TTable& table, const TExportOptions& options,
                               const std::string& stamp, TExportCounts& counts,
                               const TExportProgress& progress = {});

// TIcsSource(table, dateColumn).Owns(uid).
bool IcsUidOfTable(const std::string& uid, const FilePath& table, const std::string& dateColumn);
