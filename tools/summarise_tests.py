#!/usr/bin/env python3
"""Adds up the test results of every build and prints "N passed, N failed".

Each build's ctest run leaves results/ctest-<build>.xml (JUnit), and a run
of a part of its tests with other settings results/ctest-<build>+<part>.xml,
which counts for the build too. A test that
is a GoogleTest program also leaves <build>/test-results/<name>.xml; its cases
are counted one by one. A program that failed without a failing case (a crash,
a sanitizer report, a time-out) counts as one more failure; any other ctest
test counts as one. Exits 1 when anything failed or nothing ran.
"""
import sys
import xml.etree.ElementTree as ET
from pathlib import Path


def gtest_counts(path):
    root = ET.parse(path).getroot()
    failed_cases = []
    skipped = 0
    total = 0
    for case in root.iter("testcase"):
        if case.get("status") == "notrun":
            continue
        total += 1
        if case.find("failure") is not None:
            failed_cases.append(f'{case.get("classname")}.{case.get("name")}')
        elif case.get("result") == "skipped" or case.find("skipped") is not None:
            skipped += 1
    return total - len(failed_cases) - skipped, failed_cases, skipped


def main(results_dir, builds):
    passed = failed = skipped = 0
    failures = []
    per_build = []
    for build in map(Path, builds):
        before = (passed, failed)
        junit = Path(results_dir) / f"ctest-{build.name}.xml"
        if not junit.exists():
            failures.append(f"{build.name}: no test results")
            failed += 1
            per_build.append(f"{build.name} 0/1")
            continue
        parts = [junit, *sorted(Path(results_dir).glob(f"ctest-{build.name}+*.xml"))]
        cases = [case for part in parts for case in ET.parse(part).getroot().iter("testcase")]
        for case in cases:
            name = case.get("name")
            status = case.get("status")
            if status in ("notrun", "disabled"):
                continue
            ctest_failed = status == "fail" or case.find("failure") is not None
            gtest_xml = build / "test-results" / f"{name}.xml"
            if gtest_xml.exists():
                ok, bad, skip = gtest_counts(gtest_xml)
                passed += ok
                skipped += skip
                failed += len(bad)
                failures += [f"{build.name}: {name}: {c}" for c in bad]
                if ctest_failed and not bad:
                    failed += 1
                    failures.append(f"{build.name}: {name} failed outside its test cases")
            elif ctest_failed:
                failed += 1
                failures.append(f"{build.name}: {name}")
            else:
                passed += 1
        per_build.append(f"{build.name} {passed - before[0]}/{failed - before[1]}")
    for line in failures:
        print(f"FAILED {line}")
    print(f"per build (passed/failed): {', '.join(per_build)}")
    summary = f"{passed} passed, {failed} failed"
    if skipped:
        summary += f", {skipped} skipped"
    print(summary)
    return 1 if failed or passed == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2:]))
