/*
 * Words a failed calendar delivery as one sentence. CaldavFailureMessage chooses a pattern and its
 * arguments from the failure's problem, and CaldavFill puts those arguments into the pattern's
 * placeholders. The patterns come from the list the caller passes, indexed by TCaldavText, so one
 * choice of sentence serves several wordings. CaldavCommandTexts builds the command line's list on
 * first use, and its patterns take the event's place in mid-sentence.
 */
#include "CaldavTexts.h"

#include "CaldavDelivery.h"
#include "CodePage.h"

QString CaldavFill(const std::string& pattern, const QStringList& args) {
    const QString text = QString::fromStdString(TextToUtf8(pattern));
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A "%" counts as a placeholder only before a digit from 1 to 9: "%1" takes args[0], "%9"
        // args[8]. Of "%12" the 2 stays as plain text after the first argument. A placeholder
        // beyond the arguments is copied as it stands, so "%1: %3" with two arguments keeps its
        // "%3".
        if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] >= u'1' && text[i + 1] <= u'9') {
            const qsizetype n = text[i + 1].unicode() - u'1';
            if (n < args.size()) {
                out += args[n];
                // Steps onto the digit; the loop's own increment then passes it.
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// texts is indexed without a range check, so it must have an entry for each key this function can
// pick.
QString CaldavFailureMessage(const std::vector<std::string>& texts, const TCaldavFailure& f,
                             bool eventInside) {
    const QString server = QString::fromStdString(f.Server);
    const QString status = QString::fromStdString(f.Status);
    const QString event = QString::fromStdString(f.Event);
    const QString number = QString::number(f.Number);
    TCaldavText pattern = ctServerError;
    QStringList args;
    // Cleared where the sentence has the event among its own arguments, so that it is not named
    // twice.
    bool namesEvent = true;
    switch (f.Problem) {
    case TCaldavProblem::Unreachable: {
        // The reason is filled first and then becomes "%2" of the outer sentence. A "%" inside the
        // network's words survives this, because CaldavFill does not search inserted text again.
        const TCaldavText reason = f.Net == TCaldavNetReason::Refused        ? ctNetRefused
                                   : f.Net == TCaldavNetReason::HostNotFound ? ctNetHost
                                   : f.Net == TCaldavNetReason::Certificate  ? ctNetCertificate
                                   : f.Net == TCaldavNetReason::Closed       ? ctNetClosed
                                                                             : ctNetOther;
        // Qt's own words (English) only where a pattern asks for them (%2).
        const QString netText =
            f.NetText.empty() ? QString() : " (" + QString::fromStdString(f.NetText) + ")";
        pattern = ctUnreachable;
        args = {server, CaldavFill(texts[reason], {QString::number(f.NetCode), netText})};
        break;
    }
    case TCaldavProblem::TimedOut:
        pattern = ctTimedOut;
        args = {server};
        break;
    case TCaldavProblem::TooSlow:
        pattern = ctTooSlow;
        args = {server, number};
        break;
    case TCaldavProblem::RunTime:
        pattern = ctRunLimit;
        args = {server, number};
        break;
    case TCaldavProblem::Unauthorized:
        pattern = ctUnauthorized;
        args = {server};
        break;
    case TCaldavProblem::NeedsUser:
        pattern = ctNeedsUser;
        args = {server};
        break;
    case TCaldavProblem::NoCollection:
        pattern = ctNoCollection;
        args = {server, status};
        break;
    case TCaldavProblem::NotCalendar:
        pattern = ctNotCalendar;
        // A status from the server wins; without one, the failure's Collection flag decides which
        // of the two fixed explanations is shown.
        args = {server, !status.isEmpty() ? status
                        : f.Collection    ? CaldavFill(texts[ctNoCalendarHere])
                                          : CaldavFill(texts[ctSingleResource])};
        break;
    case TCaldavProblem::Unreadable:
        pattern = ctUnreadable;
        args = {server, status};
        break;
    case TCaldavProblem::TooLarge:
        pattern = ctTooLarge;
        args = {server, number};
        break;
    case TCaldavProblem::Outside:
        pattern = ctOutside;
        args = {server, QString::fromStdString(f.Where)};
        break;
    case TCaldavProblem::Refused:
        // The event is part of the sentence.
        pattern = ctRefused;
        // The order must match the pattern: "%2" is the event here, while the status moves to
        // "%3".
        args = {server, event, status};
        namesEvent = false;
        break;
    case TCaldavProblem::ServerError:
        pattern = ctServerError;
        args = {server, status};
        break;
    case TCaldavProblem::Cancelled:
        pattern = ctCancelled;
        args = {server};
        break;
    }
    const QString atEvent =
        namesEvent && !event.isEmpty() ? CaldavFill(texts[ctAtEvent], {event}) : QString();
    if (!eventInside)
        return CaldavFill(texts[pattern], args) + atEvent;
    // Pads to eight arguments so that the event's place lands at index 8, which is "%9". A timeout
    // has one argument and gets seven empty ones; unpadded, the place would become "%2". With
    // nothing to name, "%9" vanishes from the sentence.
    while (args.size() < 8)
        args << QString();
    args << atEvent;
    return CaldavFill(texts[pattern], args);
}

const std::vector<std::string>& CaldavCommandTexts() {
    // Keys not set below, such as ctTitle, stay empty strings; CaldavFailureMessage does not use
    // them.
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> t(kCaldavTextCount);
        const std::string at = "the calendar server %1";
        t[ctUnreachable] = at + " cannot be reached%9: %2";
        t[ctTimedOut] = at + " stopped answering%9 (time limit reached)";
        t[ctTooSlow] =
            at + " is too slow%9: its answer took longer than the time limit of %2 s (--timeout)";
        t[ctRunLimit] = at + " is too slow%9: the delivery took longer than its limit of %2 min "
                             "(ten times --timeout and one second per event)";
        t[ctUnauthorized] = at + " did not accept the user and password%9 (HTTP 401)";
        // Without a "%9" in the pattern, the place of the event is dropped from the sentence.
        t[ctNeedsUser] = at + " asks for a user and password (HTTP 401); give the user with --user";
        t[ctNoCollection] = at + " has no collection at this address (%2)";
        t[ctNotCalendar] = at + " has no calendar at this address (%2); give the address of a "
                                "calendar collection";
        t[ctUnreadable] = at + " sent an answer that cannot be read (%2, no WebDAV listing)";
        t[ctTooLarge] = at + " sent an answer larger than %2 MiB%9; it was not read";
        t[ctOutside] = at + " named an address outside the calendar%9: %2; nothing was sent there";
        t[ctRefused] = at + " refused the event %2: %3";
        t[ctServerError] = at + " answered %2%9";
        t[ctCancelled] = "the delivery to %1 was cancelled%9";
        // The leading blank belongs to the text, which is why "%9" follows the word before it
        // directly in the patterns above.
        t[ctAtEvent] = " at the event %1";
        t[ctNetRefused] = "the connection was refused%2";
        t[ctNetHost] = "the name is unknown%2";
        t[ctNetCertificate] = "its certificate cannot be verified%2";
        t[ctNetClosed] = "it closed the connection%2";
        t[ctNetOther] = "network error %1%2";
        t[ctNoCalendarHere] = "a collection, but no calendar";
        t[ctSingleResource] = "a single resource, no collection";
        return t;
    }();
    return texts;
}
