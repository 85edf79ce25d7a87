#!/usr/bin/env python3
"""Writes the sample tables of samples/: small dBASE and Paradox tables of appointments with a
date column and two text columns (subject and place), so that an export can be tried at once.

Usage: scripts/make-samples.py [FOLDER]   (default: samples/ beside this script's folder)

Only the standard library is used, and the files come out byte for byte the same on every run.
"""
import os
import struct
import sys

# (date, subject, place, note); texts as Unicode, stored in each table's code page.
APPOINTMENTS = [
    ((1999, 12, 24), "Weihnachtsfeier", "K\u00f6ln", ""),
    ((2000, 1, 1), "Neujahrsempfang", "Rathaus M\u00fcnchen", "Anzug nicht vergessen"),
    ((2000, 2, 14), "Valentinstag", "", ""),
    ((2000, 3, 7), "Zahnarzt", "Dr. B\u00e4r, Stra\u00dfe 5", "Bonusheft mitnehmen"),
    ((2000, 4, 23), "Ostern bei den Gro\u00dfeltern", "D\u00fcsseldorf", ""),
    ((2000, 5, 1), "Maifeier", "Gie\u00dfen", ""),
    ((2000, 6, 18), "Sommerfest", "Gartenverein \u00c4pfelwiese", "Kuchen backen"),
    ((2000, 8, 16), "Geburtstag Oma", "L\u00fcbeck", "Blumen besorgen"),
    ((2000, 10, 3), "Tag der Einheit", "Berlin", ""),
    ((2000, 11, 11), "Karnevalsbeginn", "Mainz", "Kost\u00fcm \u00fcberpr\u00fcfen"),
    ((2000, 12, 31), "Silvester", "Br\u00fccke am Fluss", ""),
]

BIRTHDAYS = [
    ((1931, 8, 16), "Erna M\u00fcller", "L\u00fcbeck"),
    ((1958, 2, 28), "J\u00fcrgen Wei\u00df", "N\u00fcrnberg"),
    ((1964, 2, 29), "Schaltjahrkind \u00d6zdemir", "Stuttgart"),
    ((1987, 11, 30), "Bj\u00f6rn \u00c5str\u00f6m", "Hamburg"),
    ((2001, 7, 4), "Zo\u00eb \u00c9lise", "Saarbr\u00fccken"),
]


def dbf_table(path, version, language_driver, codepage, fields, records, memo=None):
    """fields: (name, type, length); records: (deleted, [values as bytes])."""
    record_length = 1 + sum(length for _, _, length in fields)
    header_length = 32 + 32 * len(fields) + 1
    out = bytearray()
    # Last update 2000-01-01 keeps the files reproducible.
    out += struct.pack("<B3BIHH", version, 100, 1, 1, len(records), header_length, record_length)
    out += bytes(17) + bytes([language_driver]) + bytes(2)
    for name, ftype, length in fields:
        out += name.encode("ascii").ljust(11, b"\0") + ftype.encode("ascii")
        out += bytes(4) + bytes([length, 0]) + bytes(14)
    out += b"\r"
    for deleted, values in records:
        out += b"*" if deleted else b" "
        for (_, _, length), value in zip(fields, values):
            out += value[:length].ljust(length, b" ")
    out += b"\x1a"
    with open(path, "wb") as f:
        f.write(out)
    if memo is not None:
        with open(os.path.splitext(path)[0] + ".dbt", "wb") as f:
            f.write(memo)


def dbt_memos(texts, codepage):
    """dBASE III memo file: 512-byte blocks, each text ended by two 0x1A; returns (file, blocks)."""
    data = bytearray(512)
    blocks = []
    for text in texts:
        if not text:
            blocks.append(None)
            continue
        blocks.append(len(data) // 512)
        entry = text.encode(codepage) + b"\x1a\x1a"
        data += entry.ljust((len(entry) + 511) // 512 * 512, b"\0")
    data[0:4] = struct.pack("<I", len(data) // 512)
    return bytes(data), blocks


def paradox_date(y, m, d):
    """Days since 31.12.0000, big-endian with the sign bit set (how Paradox stores a date)."""
    import datetime
    return struct.pack(">I", datetime.date(y, m, d).toordinal() | 0x80000000)


def paradox_table(path, version_id, codepage_number, codepage, fields, records, block_kib=2):
    """fields: (name, type byte, size); records: lists of field bytes."""
    record_size = sum(size for _, _, size in fields)
    data_header = version_id >= 5
    field_info = 0x78 if data_header else 0x58
    table_name_length = 261 if version_id >= 12 else 79
    names = b"".join(name.encode(codepage) + b"\0" for name, _, _ in fields)
    used = field_info + len(fields) * 6 + 4 + table_name_length + len(names)
    header_size = (used // 0x800 + 1) * 0x800
    block_size = block_kib * 1024
    per_block = (block_size - 6) // record_size
    blocks = [records[i:i + per_block] for i in range(0, len(records), per_block)]

    header = bytearray(header_size)
    struct.pack_into("<HHBBI", header, 0, record_size, header_size, 2, block_kib, len(records))
    struct.pack_into("<HHHH", header, 0x0A, len(blocks), len(blocks), 1 if blocks else 0, len(blocks))
    struct.pack_into("<H", header, 0x21, len(fields))
    struct.pack_into("<I", header, 0x25, 0xFF00FF00 if data_header else 0)
    header[0x39] = version_id
    if data_header:
        struct.pack_into("<HH", header, 0x58, 0x100 | version_id, 0x100 | version_id)
        struct.pack_into("<H", header, 0x6A, codepage_number)
    pos = field_info
    for _, ftype, size in fields:
        header[pos:pos + 2] = bytes([ftype, size])
        pos += 2
    pos += 4 + 4 * len(fields)
    table_name = os.path.basename(path).upper().encode("ascii")
    header[pos:pos + len(table_name)] = table_name
    pos += table_name_length
    header[pos:pos + len(names)] = names

    body = bytearray()
    for number, block in enumerate(blocks, start=1):
        following = number + 1 if number < len(blocks) else 0
        body += struct.pack("<HHh", following, number - 1, (len(block) - 1) * record_size)
        body += b"".join(b"".join(record) for record in block).ljust(block_size - 6, b"\0")
    with open(path, "wb") as f:
        f.write(bytes(header) + bytes(body))


def alpha(text, size, codepage):
    return text.encode(codepage)[:size].ljust(size, b"\0")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                 os.pardir, "samples")
    os.makedirs(folder, exist_ok=True)

    # dBASE III in the Windows code page (language driver 0x57: ANSI).
    fields = [("DATUM", "D", 8), ("BETREFF", "C", 40), ("ORT", "C", 30)]
    records = [(False, [b"%04d%02d%02d" % date, subject.encode("cp1252"), place.encode("cp1252")])
               for date, subject, place, _ in APPOINTMENTS]
    dbf_table(os.path.join(folder, "termine.dbf"), 0x03, 0x57, "cp1252", fields, records)

    # dBASE III with a memo file, texts in the DOS code page 850, one record deleted.
    memo, blocks = dbt_memos([note for _, _, _, note in APPOINTMENTS], "cp850")
    fields = [("DATUM", "D", 8), ("BETREFF", "C", 40), ("ORT", "C", 30), ("NOTIZ", "M", 10)]
    records = []
    for (date, subject, place, _), block in zip(APPOINTMENTS, blocks):
        pointer = b"%10d" % block if block else b" " * 10
        records.append((False, [b"%04d%02d%02d" % date, subject.encode("cp850"), place.encode("cp850"), pointer]))
    records.insert(3, (True, [b"20000301", "Abgesagter Termin".encode("cp850"), b"", b" " * 10]))
    dbf_table(os.path.join(folder, "termine_dos.dbf"), 0x83, 0x02, "cp850", fields, records, memo)

    # Paradox 7 in the Windows code page, and Paradox 4 in the DOS code page 850.
    fields = [("Datum", 0x02, 4), ("Betreff", 0x01, 40), ("Ort", 0x01, 30)]
    records = [[paradox_date(*date), alpha(subject, 40, "cp1252"), alpha(place, 30, "cp1252")]
               for date, subject, place, _ in APPOINTMENTS]
    paradox_table(os.path.join(folder, "termine.db"), 12, 1252, "cp1252", fields, records)

    fields = [("Geburtstag", 0x02, 4), ("Name", 0x01, 30), ("Ort", 0x01, 25)]
    records = [[paradox_date(*date), alpha(name, 30, "cp850"), alpha(place, 25, "cp850")]
               for date, name, place in BIRTHDAYS]
    paradox_table(os.path.join(folder, "geburtstage.db"), 5, 850, "cp850", fields, records, block_kib=1)


if __name__ == "__main__":
    main()
