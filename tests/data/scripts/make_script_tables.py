#!/usr/bin/env python3
"""Writes the small dBASE tables of the code-page tests (run once; the tables are committed).

Each table holds a date column and text columns whose names and texts are in the table's own
code page, marked by the language-driver byte (or unmarked, for the .cpg and --codepage rows).
"""
import datetime
import struct
import sys
from pathlib import Path


def dbf(path, driver, codec, fields, records):
    """fields: (name, type, length); records: tuples of str (texts) or datetime.date."""
    header_len = 32 + 32 * len(fields) + 1
    record_len = 1 + sum(f[2] for f in fields)
    today = datetime.date(2026, 12, 16)
    out = bytearray(struct.pack("<BBBBIHH", 0x03, today.year - 1900, today.month, today.day,
                                len(records), header_len, record_len))
    out += bytes(17) + bytes([driver]) + bytes(2)
    for name, kind, length in fields:
        raw = name.encode(codec)
        assert len(raw) <= 10, name
        out += raw.ljust(11, b"\0") + kind.encode() + bytes(4) + bytes([length, 0]) + bytes(14)
    out += b"\r"
    for rec in records:
        out += b" "
        for (name, kind, length), value in zip(fields, rec):
            if kind == "D":
                out += value.strftime("%Y%m%d").encode() if value else b" " * 8
            else:
                raw = value.encode(codec)
                assert len(raw) <= length, value
                out += raw.ljust(length, b" ")
    out += b"\x1a"
    Path(path).write_bytes(out)


D = datetime.date
here = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
# Cyrillic, DOS code page 866 (language driver 0x26) and Windows 1251 (0xC9).
dbf(here / "kyrill866.dbf", 0x26, "cp866",
    [("ДАТА", "D", 8), ("ИМЯ", "C", 24), ("ГОРОД", "C", 16)],
    [(D(1961, 4, 12), "Юрий Гагарин", "Москва"),
     (D(1975, 2, 29 - 1), "Наталья Ёлкина", "Санкт-Петербург")])
dbf(here / "kyrill1251.dbf", 0xC9, "cp1251",
    [("ДЕНЬ", "D", 8), ("СОБЫТИЕ", "C", 30)],
    [(D(1999, 12, 24), "Встреча с друзьями"), (D(2000, 1, 7), "Рождество")])
# Polish, Windows 1250 (0xC8).
dbf(here / "polski1250.dbf", 0xC8, "cp1250",
    [("DATA", "D", 8), ("TREŚĆ", "C", 30)],
    [(D(2001, 5, 3), "Zażółć gęślą jaźń"), (D(2001, 11, 11), "Święto Łodzi")])
# Chinese, code page 936 (0x7A).
dbf(here / "zhongwen936.dbf", 0x7A, "gbk",
    [("日期", "D", 8), ("事件", "C", 20)],
    [(D(2024, 2, 10), "春节"), (D(2024, 9, 17), "中秋节 月饼")])
# Code page 850 without a mark: read as 1252 it is garbled; --codepage 850 or a .cpg mends it.
dbf(here / "unmarked850.dbf", 0x00, "cp850",
    [("DATUM", "D", 8), ("NAME", "C", 20)],
    [(D(1931, 8, 16), "Erna Müller"), (D(1958, 2, 28), "Jürgen Weiß")])
# Birthdays and wedding days of one table, with a 29 February and a text of two lines.
dbf(here / "familie.dbf", 0x57, "cp1252",
    [("NAME", "C", 40), ("GEBURT", "D", 8), ("HOCHZEIT", "D", 8)],
    [("Anna Schmidt", D(1964, 2, 29), D(1990, 6, 2)),
     ("Bernd Schmidt\r\nGeschenk: Buch", D(1962, 10, 3), D(1990, 6, 2)),
     ("Clara Weiß", D(1992, 3, 1), None)])
