#!/usr/bin/env python3
"""Lists the tests CTest skipped, each with the reason its output gives.

Usage: skipped-tests.py JUNIT_XML   (written by ctest --output-junit)
"""
import re
import sys
import xml.etree.ElementTree as ET

REASON = re.compile(r"(SKIP +: .*|\[  SKIPPED \].*|^SKIP: .*|.*[Ss]kipp?ed.*)", re.M)


def main(path):
    root = ET.parse(path).getroot()
    skipped = []
    for case in root.iter("testcase"):
        if case.find("skipped") is None and case.get("status") not in ("notrun", "disabled"):
            continue
        out = case.findtext("system-out") or ""
        found = REASON.search(out)
        skipped.append((case.get("name"), found.group(0).strip() if found else "(no reason given)"))
    if not skipped:
        print("No test was skipped.")
        return 0
    print(f"{len(skipped)} test(s) skipped:")
    for name, reason in skipped:
        print(f"  SKIPPED {name}: {reason}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
