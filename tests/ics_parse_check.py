"""vornaxel-export --format ics over the sample tables, read back by the icalendar library.

Each calendar must parse; it holds one all-day event per record the program reports, on the date
and with the text the line export (--ansi) writes for the same record, a yearly rule exactly when
--yearly is given, and identifiers unique within the calendar. Usage:
    ics_parse_check.py VORNAXEL_EXPORT SAMPLES_DIR
"""
import datetime
import os
import re
import subprocess
import sys
import tempfile

import icalendar

TABLES = [
    ("termine.dbf", "DATUM", ["BETREFF", "ORT"], 0),
    ("termine_dos.dbf", "DATUM", ["BETREFF", "ORT"], 1),
    ("termine.db", "Datum", ["Betreff", "Ort"], 0),
    ("geburtstage.db", "Geburtstag", ["Name"], 0),
]


def run(program, args):
    done = subprocess.run([program] + args, capture_output=True, check=False)
    if done.returncode != 0:
        raise AssertionError(f"{args}: exit {done.returncode}: {done.stderr!r}")
    return done.stdout.decode()


def dif_records(path):
    """(date, text) of each line of a line export written with --ansi."""
    records = []
    for line in open(path, "rb").read().split(b"\r\n")[:-1]:
        m = re.fullmatch(rb'"(\d\d)\.(\d\d)\.(\d{4})","J?","(.*)"', line, re.S)
        assert m, line
        day = datetime.date(int(m[3]), int(m[2]), int(m[1]))
        records.append((day, m[4].decode("cp1252")))
    return records


def check(program, samples, work, table, date, texts, deleted, yearly):
    args = [os.path.join(samples, table), "--date", date]
    for text in texts:
        args += ["--text", text]
    if yearly:
        args.append("--yearly")
    ics_out = run(program, args + ["--format", "ics", "-o", os.path.join(work, "c")])
    run(program, args + ["--ansi", "-o", os.path.join(work, "c")])
    m = re.match(r"(\d+) records exported to .*c\.ics, (\d+) deleted records skipped, "
                 r"(\d+) records without a readable date skipped\n$", ics_out)
    assert m, ics_out
    assert int(m[2]) == deleted, ics_out
    raw = open(os.path.join(work, "c.ics"), "rb").read()
    assert raw.endswith(b"\r\n")
    for line in raw.split(b"\r\n")[:-1]:
        assert len(line) <= 75, line
        line.decode("utf-8")  # every folded piece is whole UTF-8
    calendar = icalendar.Calendar.from_ical(raw)
    assert str(calendar["VERSION"]) == "2.0"
    assert str(calendar["PRODID"])
    events = list(calendar.walk("VEVENT"))
    expected = dif_records(os.path.join(work, "c.dif"))
    assert len(events) == int(m[1]) == len(expected), (len(events), ics_out)
    uids = set()
    for event, (day, text) in zip(events, expected):
        start = event.decoded("DTSTART")
        assert type(start) is datetime.date, start  # all-day, not a moment
        assert start == day, (start, day)
        assert str(event["SUMMARY"]) == text, (str(event["SUMMARY"]), text)
        assert ("RRULE" in event) == yearly
        if yearly:
            assert event["RRULE"]["FREQ"] == ["YEARLY"]
        assert isinstance(event.decoded("DTSTAMP"), datetime.datetime)
        uids.add(str(event["UID"]))
    assert len(uids) == len(events)
    print(f"{table} yearly={yearly}: {len(events)} events")


def main():
    program, samples = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as work:
        for table, date, texts, deleted in TABLES:
            for yearly in (False, True):
                check(program, samples, work, table, date, texts, deleted, yearly)


if __name__ == "__main__":
    main()
