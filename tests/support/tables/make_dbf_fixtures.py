"""Writes dBASE fixture tables with python3-dbf and, read back by python3-dbf, the values they hold.

Usage: make_dbf_fixtures.py FOLDER

Each table lands in FOLDER; FOLDER/expected.txt has one line per value of every record that is not
deleted, in table order: table, record number (from 0, counting live records), field name, kind
and the value as hex of its CP1252 bytes. Kinds: text, num, date, datetime, bool, empty.
"""
import datetime
import os
import sys

import dbf

LONG_MEMO = ("Lange Notiz \u00fcber mehrere Bl\u00f6cke. " * 40).strip()

TABLES = [
    # name, dbf type, code page, field spec, records (values), records to delete
    ("db3", "db3", "cp437",
     "NAME C(20); BORN D; AMOUNT N(10,2); COUNT N(5,0); OK L; NOTES M",
     [("  M\u00fcller", datetime.date(1999, 12, 24), 12.5, 3, True, "Geburtstag \u00e4\u00f6\u00fc\u00df"),
      ("Stra\u00dfe", None, None, None, None, ""),
      ("gel\u00f6scht", datetime.date(2000, 1, 1), -3.25, -7, False, "weg"),
      ("Zahnarzt", datetime.date(2003, 1, 5), -0.5, 0, False, LONG_MEMO),
      ("", datetime.date(1900, 2, 28), 1234567.89, 99999, True, "kurz")],
     [2]),
    ("db3_850", "db3", "cp850",
     "DATUM D; BETREFF C(30); ORT C(20)",
     [(datetime.date(1999, 12, 24), "Weihnachtsfeier", "K\u00f6ln"),
      (datetime.date(1998, 3, 7), "Zahnarzt", "Dr. B\u00e4r"),
      (datetime.date(2024, 2, 29), "\u00c4rger \u00fcber \u00d6l", "Gie\u00dfen")],
     []),
    ("db3_1252", "db3", "cp1252",
     "DATUM D; BETREFF C(30); ORT C(20)",
     [(datetime.date(2000, 1, 1), "Neujahr \u20ac", "M\u00fcnchen"),
      (None, "ohne Datum", "")],
     [1]),
    ("fox", "fp", "cp850",
     "NAME C(25); NOTES M; VALUE N(9,3); RATE F(12,4); OK L; DAY D",
     [("K\u00f6ln", "Notiz mit \u00fc", 1.5, 0.125, True, datetime.date(2010, 10, 10)),
      ("leer", None, None, None, None, None),
      ("lang", LONG_MEMO, -1234.567, -0.0001, False, datetime.date(1, 1, 1))],
     []),
    ("vfp", "vfp", "cp1252",
     "NAME C(20) null; DAY D null; NUM I null; DBL B null; CUR Y null; TS T null; "
     "NOTES M null; OK L null; AMOUNT N(9,2) null",
     [("Gr\u00fc\u00dfe", datetime.date(2001, 2, 3), 42, 1.25, 12.3456,
       datetime.datetime(2001, 2, 3, 4, 5, 6), "hallo \u00e4", True, 99.5),
      (None, None, None, None, None, None, None, None, None),
      ("  vorn", datetime.date(1970, 1, 1), -2147483647, -1e-7, -922337203685.4775,
       datetime.datetime(1999, 12, 31, 23, 59, 59), LONG_MEMO, False, -0.01)],
     []),
]


def expected_lines(table_name, table):
    lines = []
    live = 0
    for record in table:
        if dbf.is_deleted(record):
            continue
        for field in dbf.field_names(table):
            value = record[field]
            if value is None or isinstance(value, type(dbf.Null)) or value is dbf.Null:
                kind, text = "empty", ""
            elif isinstance(value, bool) or type(value).__name__ == "Logical":
                truth = value == True  # noqa: E712 (dbf.Logical compares, it is no bool)
                if value is dbf.Unknown or (not truth and not (value == False)):  # noqa: E712
                    kind, text = "empty", ""
                else:
                    kind, text = "bool", "True" if truth else "False"
            elif isinstance(value, datetime.datetime):
                kind, text = "datetime", value.strftime("%d.%m.") + "%04d" % value.year + value.strftime(" %H:%M:%S")
            elif isinstance(value, datetime.date):
                kind, text = "date", value.strftime("%d.%m.") + "%04d" % value.year
            elif type(value).__name__ in ("DateTime",):
                v = value._datetime if hasattr(value, "_datetime") else None
                kind, text = ("empty", "") if v is None else (
                    "datetime", v.strftime("%d.%m.") + "%04d" % v.year + v.strftime(" %H:%M:%S"))
            elif type(value).__name__ in ("Date",):
                v = value._date if hasattr(value, "_date") else None
                kind, text = ("empty", "") if v is None else ("date", v.strftime("%d.%m.") + "%04d" % v.year)
            elif isinstance(value, (int, float)) or type(value).__name__ == "Decimal":
                kind, text = "num", repr(value) if isinstance(value, float) else str(value)
            else:
                text = str(value).rstrip(" ") if isinstance(value, str) else str(value)
                kind = "text" if text else "empty"
            data = text.encode("cp1252", errors="replace")
            lines.append("\t".join([table_name, str(live), field.upper(), kind, data.hex()]))
        live += 1
    return lines


def main():
    folder = sys.argv[1]
    lines = []
    for name, dbf_type, codepage, spec, records, deleted in TABLES:
        path = os.path.join(folder, name + ".dbf")
        table = dbf.Table(path, spec, dbf_type=dbf_type, codepage=codepage)
        table.open(mode=dbf.READ_WRITE)
        for values in records:
            table.append(values)
        for index in deleted:
            dbf.delete(table[index])
        table.close()
        table = dbf.Table(path)
        table.open(mode=dbf.READ_ONLY)
        lines.extend(expected_lines(name, table))
        table.close()
    with open(os.path.join(folder, "expected.txt"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
