#pragma once
// The export job, one for both programs: the window and the command line each build a
// TExportRequest, ValidateExportRequest names what it lacks, RunExport does the work and returns
// one TExportResult, which each front end renders in its own words. Nothing here writes to a
// terminal or opens a box.
#include "CaldavDelivery.h"
#include "CaldavTarget.h"
#include "Export.h"
#include "TableTypes.h"

#include <QList>
#include <QSslCertificate>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class TTable;

enum class TExportTarget { File, StandardOutput, Calendar };

// Where a calendar delivery goes and how.
struct TCalendarSettings {
    // The collection's address as given.
    std::string Url;
    // Empty: the address's user (or none).
    std::string User;
    // Empty: asked through TExportHooks::Password when there is a user.
    std::string Password;
    bool Prune = false;
    // Plain http:// to another machine.
    bool Insecure = false;
    int TimeoutSeconds = kCaldavTimeoutSeconds;
    // Certificate authorities trusted besides the system's; empty: SSL_CERT_FILE's, if set.
    std::string CaFile;
};

struct TExportRequest {
    FilePath Table;
    // The code page the table is read in (iconv name); empty: as the table says.
    std::string CodePage;
    // Export the intact records of a damaged table.
    bool Salvage = false;
    // Columns, format, yearly, ansi, calendar id.
    TExportOptions Options;
    TExportTarget Target = TExportTarget::File;
    // File: the name chosen; the format's extension is put on it.
    FilePath Output;
    TCalendarSettings Calendar;
};

// What a request lacks, in the order the checks run.
enum class TRequestProblem {
    NoTable,
    NoDateColumn,
    NoTextColumn,
    TooManyTextColumns,
    // Calendar: a format other than iCalendar.
    CalendarNotIcs,
    // Calendar: a password in the address.
    PasswordInAddress,
    // Calendar: no http(s) address, or plain http to another machine (Detail: the reason).
    AddressRefused,
    // Calendar: a time limit outside 1 to 86400 seconds.
    BadTimeout,
    // File: no name.
    NoOutput,
};
struct TRequestIssue {
    TRequestProblem Problem;
    std::string Detail = {};
};
// The checks that need no table.
std::vector<TRequestIssue> ValidateExportRequest(const TExportRequest& request);

// Why a run failed.
enum class TExportFailure {
    // Subject: the table; Text: "does not exist." / "is a folder, ..." / "is not a regular ...".
    NotATable,
    // The table reader refused it (Text: its reason, as the reader gives it).
    CannotOpen,
    // Damaged (found at opening or while reading; Text: the reader's reason).
    Damaged,
    // Not a table error (Text: what()).
    OpenFailed,
    // Subject: the column; Text: the reader's words; Fields: the table's field list.
    NoSuchField,
    AmbiguousField,
    // Subject: the export file.
    WriteProtected,
    Cancelled,
    // Subject: the export file; Text: the reason.
    WriteFailed,
    // Calendar: reading the table's events failed (Text: the reason).
    ReadFailed,
    // Calendar: a user but no password (Subject: the user).
    NoPassword,
    // Calendar: Subject: the certificate file; Text: why it cannot be used.
    CaFile,
    // Calendar: the delivery stopped (TExportResult::Stopped says why).
    Stopped,
    // Calendar: some events did not arrive (Delivered.Failed).
    EventsFailed,
};
struct TExportError {
    TExportFailure Kind;
    std::string Subject = {};
    std::string Text = {};
    std::string Fields = {};
};

// What kind of field a field list shows (the window's type words, the command line's
// --list-fields), one place for both.
enum class TFieldKind {
    Text,
    Memo,
    Date,
    Time,
    Timestamp,
    Integer,
    Number,
    Logical,
    Binary,
    Other
};
TFieldKind FieldKindOf(TFieldType type);

// What an open table says of its code page that its user should hear.
enum class TExportWarning {
    // A code-page mark that cannot be followed (the reader's text in TOpenedTable::CodePageText).
    CodePageUnknown,
    // No code page named, and bytes as DOS programs write them.
    MayBeDos,
    // Calendar: plain http to another machine.
    PlainHttp,
};

struct TOpenedTable {
    std::optional<TExportError> Failure;
    std::vector<TExportWarning> Warnings;
    std::string CodePageText;
};
// Opens the request's table read-only into table (a relative name from the current folder).
TOpenedTable OpenExportTable(const TExportRequest& request, TTable& table);
// What the open table says of its code page.
std::vector<TExportWarning> TableWarnings(const TTable& table);

struct TExportHooks {
    // Each warning as it arises (also in the result).
    std::function<void(TExportWarning warning)> Warned;
    // File and standard output: the records done of the table's; false cancels.
    TExportProgress Progress;
    // Calendar: the password of user at host, asked when the request has none; nothing: none.
    std::function<std::optional<std::string>(const std::string& user, const std::string& host)>
        Password;
    // Calendar: the client made, before the first request (a window connects Cancel to it).
    std::function<void(TCaldavClient& client)> Connected;
    // Calendar: events done of total, and each event refused while the delivery goes on.
    std::function<void(long long done, long long total)> CalendarProgress;
    std::function<void(const TCaldavFailure& failure)> EventFailed;
};

// A private certificate authority (settings.CaFile, else SSL_CERT_FILE's) into authorities:
// trusted besides the system's, never instead of the checks. The failure when it cannot be read.
std::optional<TExportError> TrustedAuthorities(const TCalendarSettings& settings,
                                               QList<QSslCertificate>& authorities);

struct TExportResult {
    // What the export read and wrote (a calendar delivery: what it read).
    TExportCounts Counts;
    // File: the export file's name with the format's extension.
    FilePath Written;
    std::vector<TExportWarning> Warnings;
    std::optional<TExportError> Failure;
    // Calendar: the collection, the events read, what the server did, and why it stopped.
    QUrl Collection;
    long long Events = 0;
    TCaldavCounts Delivered;
    std::optional<TCaldavFailure> Stopped;
    // Calendar: events neither delivered nor refused when it stopped.
    long long NotSent() const;
};

// Runs a valid request on table, opened by OpenExportTable (a closed one has no fields):
// checked column by column before anything is written, then written to the file, standard
// output or the calendar server. A file that was there keeps its
// content unless the export completes.
TExportResult RunExport(const TExportRequest& request, TTable& table,
                        const TExportHooks& hooks = {});

// The lines of the CP1252 texts of the library and the table's names as UTF-8 (for a terminal).
std::string ExportTextUtf8(const std::string& message);
