#!/usr/bin/env python3
"""Lists the tests CTest skipped, each with the reason its output gives, and fails when a test was
skipped that ALLOWED below does not name: every package a test needs is installed by
scripts/install-deps.sh, so a skip elsewhere means a test that did not run.

Usage: skipped-tests.py JUNIT_XML   (written by ctest --output-junit)
"""
import re
import sys
import xml.etree.ElementTree as ET

REASON = re.compile(r"(SKIP +: .*|\[  SKIPPED \].*|^SKIP: .*|.*[Ss]kipp?ed.*)", re.M)

# Tests that may be skipped (a full match of the CTest name), each with the reason.
ALLOWED = {
    r"install\.read_only":
        "needs a user namespace to mount the installed tree read-only; containers often forbid it",
    r"printer_tests\.pdfPrinterWritesEveryPage":
        "where a printer is installed the PDF fallback is not used; CI machines have none",
    r"SetupCore\.TargetInsideTheSourceThroughABindMountIsRefused":
        "needs a bind mount (root or a user namespace); containers often forbid it",
    r"SetupCore\.UnderSudoTheUsersHomeStaysTheirs":
        "only root can hand files to another user; runs in CI (root), skips for a developer",
}


def allowed(name):
    return any(re.fullmatch(pattern, name) for pattern in ALLOWED)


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
    unexpected = [name for name, _ in skipped if not allowed(name)]
    if unexpected:
        print(f"{len(unexpected)} skip(s) not allowed in scripts/skipped-tests.py (install what "
              "they need, or allow them there with the reason):", file=sys.stderr)
        for name in unexpected:
            print(f"  {name}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
