/*
 * Takes an export from request to result. ValidateExportRequest looks at the request alone,
 * OpenExportTable sets up and opens the table, and RunExport checks the columns and then either
 * writes a file or standard output, or delivers events to a calendar server. The calls belong in
 * that order, and the caller's table is passed by reference through the last two. Failures
 * foreseen here are returned as a TExportError with a kind and its details, so that each front end
 * can word them itself.
 */
#include "ExportJob.h"

#include "CaldavClient.h"
#include "CaldavGate.h"
#include "CodePage.h"
#include "ExportFormats.h"
#include "IcsExport.h"
#include "SysUtils.h"
#include "Table.h"
#include "Utf8.h"

#include <cstdlib>
#include <sys/stat.h>

namespace {

// Why a table name names no table file (empty: a regular file).
std::string notATableFile(const FilePath& path) {
    // stat follows symbolic links, so a link to a regular file passes as one.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return "does not exist.";
    if (S_ISDIR(st.st_mode))
        return "is a folder, not a table file.";
    if (!S_ISREG(st.st_mode))
        return "is not a regular file (a FIFO or device), not a table file.";
    return {};
}

// An export file there that its owner has made read-only (whoever runs the export: root ignores
// the permission, a save dialog does not).
bool writeProtected(const FilePath& path) {
    struct stat st {};
    // A file that is not there yet is not protected. One write bit for anybody is enough to pass:
    // mode 0444 is protected, 0644 is not.
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Stops at the first column that does not match exactly one field: no match gives NoSuchField,
// several give AmbiguousField. An empty result means that every column was found.
std::optional<TExportError> checkColumns(TTable& table, const TExportOptions& options) {
    for (const std::string& column : options.Columns) {
        const int found = table.MatchingFields(column);
        if (found == 1)
            continue;
        TExportError error{found == 0 ? TExportFailure::NoSuchField
                                      : TExportFailure::AmbiguousField,
                           column,
                           {},
                           table.FieldList()};
        // The reader's own words for the window's box.
        try {
            // Called only for the exception it throws, whose message becomes Text; if it does not
            // throw, Text stays empty.
            table.FieldByName(column);
        } catch (const std::exception& e) {
            error.Text = e.what();
        }
        return error;
    }
    return std::nullopt;
}

void writeFile(const TExportRequest& request, TTable& table, const TExportHooks& hooks,
               TExportResult& result) {
    const bool toOutput = request.Target == TExportTarget::StandardOutput;
    TExportOptions options = request.Options;
    // The target decides, whatever the caller's options say; the request is const, hence the copy.
    options.StandardOutput = toOutput;
    // Set before anything can fail, so that the result and the errors below name the file with its
    // extension. "-" stands for standard output.
    result.Written =
        toOutput ? FilePath("-") : ExportFileName(request.Output, ExportExtension(options.Format));
    if (!toOutput && writeProtected(result.Written)) {
        result.Failure = TExportError{TExportFailure::WriteProtected, result.Written.Bytes()};
        return;
    }
    try {
        result.Counts = ExportTable(table, options, result.Written, hooks.Progress);
    } catch (const EExportCancelled&) {
        // The first matching handler wins, so cancelling and damage have to come before
        // std::exception, which would report them as WriteFailed. After any of the three, Counts
        // keeps its initial values, since the assignment never took place.
        result.Failure = TExportError{TExportFailure::Cancelled, result.Written.Bytes()};
    } catch (const EDamagedTable& e) {
        result.Failure = TExportError{TExportFailure::Damaged, result.Written.Bytes(), e.what()};
    } catch (const std::exception& e) {
        result.Failure =
            TExportError{TExportFailure::WriteFailed, result.Written.Bytes(), e.what()};
    }
}

// Settles the address, password and certificates before the table is read, and reads all events
// before the client is made. A declined password or an unreadable certificate file therefore ends
// the run before any request is sent.
void deliver(const TExportRequest& request, TTable& table, const TExportHooks& hooks,
             TExportResult& result) {
    const TCalendarSettings& settings = request.Calendar;
    const TCaldavAddress address = ParseCaldavAddress(settings.Url);
    result.Collection = address.Collection;
    // Only a warning, the delivery goes on. The hook hears of it at once, before a password is
    // asked for; the result keeps it for later.
    if (address.Collection.scheme() == "http" && !CaldavIsLoopback(address.Collection.host())) {
        result.Warnings.push_back(TExportWarning::PlainHttp);
        if (hooks.Warned)
            hooks.Warned(TExportWarning::PlainHttp);
    }
    // A user in the settings takes precedence over the one in the address.
    const std::string user = settings.User.empty() ? address.User : settings.User;
    std::string password = settings.Password;
    // Without a user there is nothing to ask, and the client gets an empty name.
    if (!user.empty() && password.empty()) {
        std::optional<std::string> asked;
        if (hooks.Password)
            asked = hooks.Password(user, address.Collection.host().toStdString());
        // A missing hook counts the same as a declined question. An empty string as the answer is
        // still an answer and goes on.
        if (!asked) {
            result.Failure = TExportError{TExportFailure::NoPassword, user};
            return;
        }
        password = *asked;
    }
    QList<QSslCertificate> authorities;
    // The assignment is meant: the optional is stored as the result's failure and then tested, so
    // success leaves Failure empty.
    if ((result.Failure = TrustedAuthorities(settings, authorities)))
        return;

    TCaldavEvents events;
    try {
        events = ReadCaldavEvents(table, request.Options);
    } catch (const std::exception& e) {
        result.Failure = TExportError{TExportFailure::ReadFailed, {}, e.what()};
        return;
    }
    result.Counts = events.Counts;
    result.Events = static_cast<long long>(events.Items.size());

    TCaldavLimits limits;
    // Seconds to milliseconds. ValidateExportRequest allows at most 86400 seconds, which gives
    // 86400000 and fits an int; the limit for the whole run also depends on the number of events.
    limits.RequestMs = settings.TimeoutSeconds * 1000;
    limits.RunMs = CaldavRunLimitMs(limits.RequestMs, events.Items.size());
    TCaldavClient client(TCaldavGate(address.Collection), QString::fromStdString(user),
                         QString::fromStdString(password), limits);
    password.assign(password.size(), '\0');
    client.AddCaCertificates(authorities);
    // The client already has its certificates but has sent nothing yet. It is a local object, so a
    // hook that keeps the reference must drop it before this function returns.
    if (hooks.Connected)
        hooks.Connected(client);
    TCaldavPlan plan;
    plan.Collection = address.Collection;
    plan.Prune = settings.Prune;
    plan.OwnUid = events.OwnUid;
    plan.Progress = hooks.CalendarProgress;
    plan.EventFailed = hooks.EventFailed;
    const TCaldavResult delivered = DeliverToCaldav(client, plan, events.Items);
    result.Delivered = delivered.Counts;
    result.Stopped = delivered.Stopped;
    // A stop outranks single refusals: if three events were refused and the delivery then stopped,
    // Failure says Stopped and the three remain in Delivered.Failed.
    if (result.Stopped)
        result.Failure = TExportError{TExportFailure::Stopped};
    else if (result.Delivered.Failed > 0)
        result.Failure = TExportError{TExportFailure::EventsFailed};
}

} // namespace

// Collects every problem instead of ending at the first, so a front end can show them together. An
// empty list means the request may go on to OpenExportTable.
std::vector<TRequestIssue> ValidateExportRequest(const TExportRequest& request) {
    std::vector<TRequestIssue> issues;
    const auto add = [&](TRequestProblem problem, std::string detail = {}) {
        issues.push_back({problem, std::move(detail)});
    };
    if (request.Table.empty())
        add(TRequestProblem::NoTable);
    // The first column is the date, the others are texts, so two or three columns pass and a
    // fourth is one text too many.
    const size_t columns = request.Options.Columns.size();
    if (columns == 0)
        add(TRequestProblem::NoDateColumn);
    else if (columns == 1)
        add(TRequestProblem::NoTextColumn);
    else if (columns > 3)
        add(TRequestProblem::TooManyTextColumns);
    if (request.Target == TExportTarget::Calendar) {
        const TCalendarSettings& settings = request.Calendar;
        const TCaldavAddress address = ParseCaldavAddress(settings.Url);
        if (request.Options.Format != TExportFormat::Ics)
            add(TRequestProblem::CalendarNotIcs);
        // A password in the address is reported first and alone; only without one is the address
        // itself judged, where an empty refusal means accepted.
        if (address.HasPassword)
            add(TRequestProblem::PasswordInAddress);
        else if (const std::string refusal =
                     CaldavUrlRefusal(address.Collection, settings.Insecure);
                 !refusal.empty())
            add(TRequestProblem::AddressRefused, refusal);
        if (settings.TimeoutSeconds <= 0 || settings.TimeoutSeconds > 86400)
            add(TRequestProblem::BadTimeout);
    } else if (request.Target == TExportTarget::File && request.Output.empty()) {
        add(TRequestProblem::NoOutput);
    }
    return issues;
}

TFieldKind FieldKindOf(TFieldType type) {
    switch (type) {
    case TFieldType::ftString:
        return TFieldKind::Text;
    case TFieldType::ftMemo:
    case TFieldType::ftFmtMemo:
        return TFieldKind::Memo;
    case TFieldType::ftDate:
        return TFieldKind::Date;
    case TFieldType::ftTime:
        return TFieldKind::Time;
    case TFieldType::ftDateTime:
        return TFieldKind::Timestamp;
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
        return TFieldKind::Integer;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
        return TFieldKind::Number;
    case TFieldType::ftBoolean:
        return TFieldKind::Logical;
    case TFieldType::ftBlob:
    case TFieldType::ftBytes:
    case TFieldType::ftGraphic:
        return TFieldKind::Binary;
    // Leaves the switch for Other below. There is no default label, so a compiler that checks enum
    // switches can point out a field type added later without a case.
    case TFieldType::ftUnknown:
        break;
    }
    return TFieldKind::Other;
}

// Gives one warning at most: a code-page mark that cannot be followed hides the guess about DOS
// bytes.
std::vector<TExportWarning> TableWarnings(const TTable& table) {
    if (!table.CodePageWarning().empty())
        return {TExportWarning::CodePageUnknown};
    if (table.MayBeDos())
        return {TExportWarning::MayBeDos};
    return {};
}

TOpenedTable OpenExportTable(const TExportRequest& request, TTable& table) {
    TOpenedTable opened;
    const FilePath path = AbsolutePath(request.Table);
    // The table may still be open from an earlier request; it is closed before its name and
    // settings change, and all of them are set before Open.
    table.Close();
    table.DatabaseName = ExtractFilePath(path);
    table.TableName = path;
    table.ReadOnly = true;
    table.CodePage = request.CodePage;
    table.Salvage = request.Salvage;
    try {
        // A FIFO or device would block the reader; a folder is no table.
        if (std::string why = notATableFile(path); !why.empty()) {
            opened.Failure = TExportError{TExportFailure::NotATable, request.Table.Bytes(), why};
            return opened;
        }
        table.Open();
    } catch (const EDamagedTable& e) {
        // Damage is caught ahead of the general database error to keep its own kind, and
        // std::exception takes the rest. The errors name the table as the request gave it, not by
        // its absolute path.
        opened.Failure = TExportError{TExportFailure::Damaged, request.Table.Bytes(), e.what()};
        return opened;
    } catch (const EDatabaseError& e) {
        opened.Failure = TExportError{TExportFailure::CannotOpen, request.Table.Bytes(), e.what()};
        return opened;
    } catch (const std::exception& e) {
        opened.Failure = TExportError{TExportFailure::OpenFailed, request.Table.Bytes(), e.what()};
        return opened;
    }
    // Asked only after a successful Open; on a failure the warnings stay empty.
    opened.Warnings = TableWarnings(table);
    opened.CodePageText = table.CodePageWarning();
    return opened;
}

std::optional<TExportError> TrustedAuthorities(const TCalendarSettings& settings,
                                               QList<QSslCertificate>& authorities) {
    const char* environment = std::getenv("SSL_CERT_FILE");
    // One file is used, not both: with CaFile set, SSL_CERT_FILE is ignored. A variable that is
    // set but empty counts as unset.
    const std::string caFile = !settings.CaFile.empty() ? settings.CaFile
                               : environment            ? environment
                                                        : "";
    // No file named is not a failure; authorities stays as the caller passed it.
    if (caFile.empty())
        return std::nullopt;
    QString error;
    const auto read = CaldavReadCaFile(QString::fromStdString(caFile), &error);
    if (!read)
        return TExportError{TExportFailure::CaFile, caFile, error.toStdString()};
    authorities = *read;
    return std::nullopt;
}

long long TExportResult::NotSent() const {
    // Ten events with three created, two updated, one unchanged and one failed leave three not
    // sent. A negative remainder is returned as 0.
    const long long open =
        Events - Delivered.Created - Delivered.Updated - Delivered.Unchanged - Delivered.Failed;
    return open > 0 ? open : 0;
}

TExportResult RunExport(const TExportRequest& request, TTable& table, const TExportHooks& hooks) {
    TExportResult result;
    // Checked before anything is written, so that a mistyped name leaves no file.
    if ((result.Failure = checkColumns(table, request.Options)))
        return result;
    // Both branches report through result, whose empty Failure means that the run completed.
    if (request.Target == TExportTarget::Calendar)
        deliver(request, table, hooks, result);
    else
        writeFile(request, table, hooks, result);
    return result;
}

std::string ExportTextUtf8(const std::string& message) {
    // The message is judged as a whole. Plain ASCII is valid UTF-8 and passes unchanged; a CP1252
    // "ä", the single byte E4 before an ASCII letter, is not valid, so the message is converted.
    return IsValidUtf8(message) ? message : AnsiToUtf8(message);
}
