"""vornaxel-export --format ics over the code-page tables, read by calendar programs.

Each calendar is parsed by the icalendar library (texts as the table wrote them, UIDs unique even
over two date columns of one table), expanded by recurring_ical_events (a yearly 29 February on
28 February in other years) and imported into calcurse, whose agenda must show the same texts on
the same days. Usage:
    ics_calendar_check.py VORNAXEL_EXPORT SCRIPTS_DIR
"""
import datetime
import os
import subprocess
import sys
import tempfile

import icalendar
import recurring_ical_events

D = datetime.date
# table, date column, text column, (day, summary) of each event.
ROWS = [
    ("kyrill866.dbf", "ДАТА", "ИМЯ", [(D(1961, 4, 12), "Юрий Гагарин"), (D(1975, 2, 28), "Наталья Ёлкина")]),
    ("kyrill1251.dbf", "ДЕНЬ", "СОБЫТИЕ", [(D(1999, 12, 24), "Встреча с друзьями"), (D(2000, 1, 7), "Рождество")]),
    ("polski1250.dbf", "DATA", "TREŚĆ", [(D(2001, 5, 3), "Zażółć gęślą jaźń"), (D(2001, 11, 11), "Święto Łodzi")]),
    ("zhongwen936.dbf", "日期", "事件", [(D(2024, 2, 10), "春节"), (D(2024, 9, 17), "中秋节 月饼")]),
    ("familie.dbf", "GEBURT", "NAME", [(D(1964, 2, 29), "Anna Schmidt"), (D(1962, 10, 3), "Bernd Schmidt"),
                                       (D(1992, 3, 1), "Clara Weiß")]),
    ("familie.dbf", "HOCHZEIT", "NAME", [(D(1990, 6, 2), "Anna Schmidt"), (D(1990, 6, 2), "Bernd Schmidt")]),
]


def export(program, scripts, work, table, date, text, name):
    out = os.path.join(work, name)
    done = subprocess.run([program, os.path.join(scripts, table), "--date", date, "--text", text,
                           "--yearly", "--format", "ics", "-o", out], capture_output=True)
    assert done.returncode == 0, done.stderr.decode()
    return out + ".ics"


def agenda(data, day):
    """calcurse's appointments and events of one day, as it prints them."""
    done = subprocess.run(["calcurse", "-D", data, "-Q", "--from", day.strftime("%m/%d/%Y"),
                           "--days", "1"], capture_output=True, check=True)
    return done.stdout.decode()


def main(program, scripts):
    failures = []
    with tempfile.TemporaryDirectory() as work:
        data = os.path.join(work, "calcurse")
        os.mkdir(data)
        uids = {}
        for i, (table, date, text, events) in enumerate(ROWS):
            path = export(program, scripts, work, table, date, text, f"c{i}")
            cal = icalendar.Calendar.from_ical(open(path, "rb").read())
            for event in cal.walk("VEVENT"):
                uid = str(event["UID"])
                if uid in uids:
                    failures.append(f"{table} {date}: UID {uid} also in {uids[uid]}")
                uids[uid] = f"{table} {date}"
            found = sorted((e["DTSTART"].dt, str(e["SUMMARY"])) for e in cal.walk("VEVENT"))
            # A text of several lines: its first line is the summary.
            expected = sorted(events)
            if found != expected:
                failures.append(f"{table} {date}: {found} != {expected}")
            # Every event comes back in 2025 and 2028 on its day; a 29 February on the 28th
            # when the year has none.
            for year in (2025, 2028):
                days = [(e["DTSTART"].dt, str(e["SUMMARY"])) for e in
                        recurring_ical_events.of(cal).between(D(year, 1, 1), D(year + 1, 1, 1))]
                for day, summary in events:
                    want = D(year, 2, 28) if (day.month, day.day) == (2, 29) and year % 4 else \
                        D(year, day.month, day.day)
                    if (want, summary) not in days:
                        failures.append(f"{table} {date} {year}: {want} {summary} not in {days}")
            done = subprocess.run(["calcurse", "-D", data, "-i", path], capture_output=True)
            report = done.stdout.decode() + done.stderr.decode()
            if done.returncode != 0 or " 0 skipped" not in report:
                failures.append(f"{table} {date}: calcurse import: {report}")
        # One calendar of everything: each event on its day in 2025 and 2028, birthdays and
        # wedding days of one table side by side.
        for table, date, text, events in ROWS:
            for year in (2025, 2028):
                for day, summary in events:
                    want = D(year, 2, 28) if (day.month, day.day) == (2, 29) and year % 4 else \
                        D(year, day.month, day.day)
                    shown = agenda(data, want)
                    if summary not in shown:
                        failures.append(f"calcurse {want}: {summary!r} not in {shown!r}")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
