#!/usr/bin/env python3
"""Tells whether every failed test of a ctest run (its JUnit file) failed only because LeakSanitizer's
own stop-the-world tracer crashed at the end of the test process: the process's tests all passed,
the tracer printed "Tracer caught signal 11" and LeakSanitizer "has encountered a fatal error", and
there is no sanitizer report and no failed test case. The sanitizer runtime does that now and then
when a thread ends while the leak check stops the world, with no finding behind it; such a test is
worth one more run, any other failure is not.

Usage: tools/lsantracer.py <junit file>; exit 0 (and the tests' names) when every failed test is such
a crash, 1 otherwise or when nothing failed.
"""
import sys
import xml.etree.ElementTree as ET

TRACER = "Tracer caught signal 11"
FATAL = "LeakSanitizer has encountered a fatal error"
PASSED = "[  PASSED  ]"
# Any of these is a finding or a failed case, never rerun.
FINDINGS = ("[  FAILED  ]", "ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
            "SUMMARY: ", "Sanitizer:DEADLYSIGNAL", "Failure\n")


def tracer_crash_only(output: str) -> bool:
    return (TRACER in output and FATAL in output and PASSED in output
            and not any(f in output for f in FINDINGS))


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        root = ET.parse(sys.argv[1]).getroot()
    except (OSError, ET.ParseError):
        return 1
    failed = [t for t in root.iter("testcase") if t.get("status") == "fail"]
    if not failed:
        return 1
    for t in failed:
        out = t.find("system-out")
        if out is None or not tracer_crash_only(out.text or ""):
            return 1
    for t in failed:
        print(t.get("name"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
