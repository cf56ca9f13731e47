#!/usr/bin/env python3
"""Fails when a ctest JUnit report (ctest --output-junit) lists a test that did not run: skipped
(GTEST_SKIP, a missing tool or locale), disabled, or not run for another reason. CI uses it so that
no test can pass by not running."""
import sys
import xml.etree.ElementTree as ElementTree

if len(sys.argv) != 2:
    sys.exit(f"usage: {sys.argv[0]} REPORT.xml")
cases = ElementTree.parse(sys.argv[1]).getroot().iter("testcase")
not_run = [case for case in cases
           if case.find("skipped") is not None or case.get("status") not in ("run", "fail")]
for case in not_run:
    skipped = case.find("skipped")
    reason = skipped.get("message", "") if skipped is not None else case.get("status", "")
    print(f"did not run: {case.get('name')}: {reason}", file=sys.stderr)
if not_run:
    sys.exit(f"{len(not_run)} test(s) did not run; every test must run in CI")
