#pragma once
// The iCalendar export (RFC 5545): every record of the table becomes one all-day event on the
// date the line export would write, its summary the line export's text in UTF-8. Records whose
// date is no real day are skipped and counted, never given a made-up date.
#include "Export.h"

#include <ctime>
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

// A stable identifier of a table's record: its record number (deleted records counted, so a
// later deletion does not renumber), a hash of the table's file name, "@vornaxel".
std::string IcsUid(const FilePath& table, long long recordNumber);

// One VEVENT, folded, with CR LF line ends.
std::string IcsEvent(const std::string& date, bool yearly, const std::string& summaryUtf8,
                     const std::string& uid, const std::string& stamp);

// The calendar's first and last lines.
std::string IcsBegin();
std::string IcsEnd();

// Writes the calendar of the open table into fileName through TExportFile. Texts are decoded
// from CP1252 whatever options.Ansi says. Throws as ExportTable.
TExportCounts ExportIcs(TTable& table, const TExportOptions& options, const FilePath& fileName,
                        const std::string& stamp, const TExportProgress& progress = {});

// One event of the export on its own, for a calendar server: its UID and a whole calendar that
// holds just that event.
struct TIcsItem {
    std::string Uid;
    std::string Calendar;
};

// The events ExportIcs would write, one calendar each, in record order; counts as ExportIcs.
std::vector<TIcsItem> IcsItems(TTable& table, const TExportOptions& options,
                               const std::string& stamp, TExportCounts& counts,
                               const TExportProgress& progress = {});

// Whether uid is one IcsUid gives for some record of table: a calendar server may hold events of
// other tables and programs, which a clean-up must leave alone.
bool IcsUidOfTable(const std::string& uid, const FilePath& table);
