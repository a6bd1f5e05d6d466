#!/usr/bin/env python3
"""Checks that the program in the release zip is the program the tests ran.

Usage: check_release.py RELEASE_BUILD ZIP TESTED_BUILD JUNIT

RELEASE_BUILD is the build folder `./run dist` made the zip from (preset
win32), TESTED_BUILD the one whose 32-bit program the tests ran (preset
win32-test), possibly of another checkout. Checked:
  - the zip holds exactly the release build's tokoroya.exe, stripped;
  - every command that makes tokoroya.exe (compiles, archives, resources,
    link) is the same in both builds once the two folders' paths are set
    aside, except the licence search service's base address;
  - every file of the tree those commands read (sources and headers) has the
    same contents in both checkouts.
Writes the results as JUnit (one case per check) for summarise_tests.py and
prints what differs. Exits 1 when a check failed.
"""
import hashlib
import os
import re
import shlex
import subprocess
import sys
import zipfile
from pathlib import Path
from xml.sax.saxutils import quoteattr, escape

TARGET = "tokoroya"
# The service's address, the one setting in which the two builds differ.
BASE_URL = re.compile(r'-D(TOKOROYA_LICENCE_BASE_URL)=(\\"[^ ]*\\"|"[^"]*"|\S+)')
# A compiler launcher before the compiler (ccache) makes nothing different.
LAUNCHER = re.compile(r'^(?:\S*/)?ccache ')


def ninja(build, *args):
    return subprocess.run(["ninja", "-C", str(build), *args], check=True,
                          capture_output=True, text=True).stdout


def source_dir(build):
    for line in (build / "CMakeCache.txt").read_text().splitlines():
        if line.startswith("CMAKE_HOME_DIRECTORY:INTERNAL="):
            return Path(line.split("=", 1)[1]).resolve()
    raise RuntimeError(f"{build}: no source folder in CMakeCache.txt")


def commands(build):
    """The commands that make the program, with the folders set aside."""
    source = str(source_dir(build))
    folder = str(build.resolve())
    result = []
    base_urls = set()
    for line in ninja(build, "-t", "commands", TARGET).splitlines():
        base_urls.update(value for _, value in BASE_URL.findall(line))
        line = LAUNCHER.sub("", BASE_URL.sub(r"-D\1=<base address>", line))
        result.append(line.replace(folder, "<build>").replace(source, "<source>"))
    return result, base_urls


def include_folders(words):
    """The folders a compiler command names with -I."""
    for i, word in enumerate(words):
        if word == "-I" and i + 1 < len(words):
            yield Path(words[i + 1])
        elif word.startswith("-I") and len(word) > 2:
            yield Path(word[2:])


def sources(build):
    """Relative path and SHA-256 of every file the program is made from: the
    tree's own files, and the build's generated ones (the resource script)
    under "<build>/"."""
    source = source_dir(build)
    folder = build.resolve()
    files = set()
    objects = []
    for command in ninja(build, "-t", "commands", TARGET).splitlines():
        words = shlex.split(command)
        objects += [words[i + 1] for i, word in enumerate(words[:-1])
                    if word == "-o" and words[i + 1].endswith(".obj")]
        files.update(Path(word) for word in words if word.startswith(str(source)))
        # The resource compiler leaves no dependencies: what its script
        # reads (icon, manifest) lies in the tree's folders it is told of.
        if any(word.endswith(".rc") for word in words):
            for included in include_folders(words):
                included = included.resolve()
                if included.is_dir() and not included.is_relative_to(folder):
                    files.update(included.iterdir())
    for line in ninja(build, "-t", "deps", *objects).splitlines():
        path = line.strip()
        if line.startswith((" ", "\t")) and path:
            files.add(Path(path) if Path(path).is_absolute() else (build / path))
    result = {}
    for path in files:
        path = path.resolve()
        if not path.is_file():
            continue
        if path.is_relative_to(folder):
            if path.suffix in (".rc", ".h"):  # made by the configuration
                result["<build>/" + str(path.relative_to(folder))] = hashlib.sha256(path.read_bytes()).hexdigest()
        elif path.is_relative_to(source):
            result[str(path.relative_to(source))] = hashlib.sha256(path.read_bytes()).hexdigest()
    return result


def program(build):
    found = sorted(build.rglob(f"{TARGET}.exe"))
    if not found:
        raise RuntimeError(f"{build}: no {TARGET}.exe")
    return found[0]


def stripped(path, build):
    """The program as tools/dist.sh puts it into the zip."""
    strip = os.environ.get("STRIP", "i686-w64-mingw32-strip")
    copy = build / f"{TARGET}-stripped-for-check.exe"
    subprocess.run([strip, "--strip-debug", "--strip-unneeded", "-o", str(copy), str(path)], check=True,
                   capture_output=True)
    try:
        return copy.read_bytes()
    finally:
        copy.unlink()


def without_timestamp(image):
    """A PE image with what strip writes anew every time zeroed: the file
    header's time stamp and the optional header's checksum."""
    image = bytearray(image)
    header = int.from_bytes(image[0x3C:0x40], "little")
    image[header + 8:header + 12] = bytes(4)
    image[header + 24 + 64:header + 24 + 68] = bytes(4)
    return bytes(image)


def check_zip(release, zip_path):
    with zipfile.ZipFile(zip_path) as archive:
        inside = [n for n in archive.namelist() if n.endswith(f"/{TARGET}.exe")]
        if len(inside) != 1:
            return [f"{zip_path} holds {len(inside)} copies of {TARGET}.exe"]
        if without_timestamp(archive.read(inside[0])) != without_timestamp(stripped(program(release), release)):
            return [f"{zip_path}: {inside[0]} is not {program(release)}, stripped"]
    return []


def check_commands(release, tested):
    ours, release_urls = commands(release)
    theirs, tested_urls = commands(tested)
    problems = [f"only in the release build: {c}" for c in sorted(set(ours) - set(theirs))]
    problems += [f"only in the tested build: {c}" for c in sorted(set(theirs) - set(ours))]
    if len(release_urls) != 1 or len(tested_urls) != 1:
        problems.append(f"not one base address per build: {release_urls} {tested_urls}")
    elif release_urls == tested_urls:
        problems.append(f"the release asks the tests' stand-in: {release_urls}")
    return problems


def check_sources(release, tested):
    ours, theirs = sources(release), sources(tested)
    if not ours:
        return ["no sources found in the release build"]
    problems = [f"only in the release build: {p}" for p in sorted(ours.keys() - theirs.keys())]
    problems += [f"only in the tested build: {p}" for p in sorted(theirs.keys() - ours.keys())]
    problems += [f"different contents: {p}" for p in sorted(ours.keys() & theirs.keys())
                 if ours[p] != theirs[p]]
    return problems


def run_check(check, *args):
    try:
        return check(*args)
    except Exception as error:  # a missing build or zip is a failed check
        return [f"{type(error).__name__}: {error}"]


def main(release, zip_path, tested, junit):
    release, tested = Path(release), Path(tested)
    checks = [
        ("release_zip_holds_the_built_program", check_zip, release, Path(zip_path)),
        ("release_made_by_the_tested_commands", check_commands, release, tested),
        ("release_made_from_the_tested_sources", check_sources, release, tested),
    ]
    cases = []
    for name, check, *args in checks:
        problems = run_check(check, *args)
        for problem in problems[:20]:
            print(f"{name}: {problem}")
        if len(problems) > 20:
            print(f"{name}: ... and {len(problems) - 20} more")
        print(f"{name}: {'ok' if not problems else 'FAILED'}")
        cases.append((name, problems))
    Path(junit).parent.mkdir(parents=True, exist_ok=True)
    with open(junit, "w", encoding="utf-8") as out:
        out.write(f'<?xml version="1.0" encoding="UTF-8"?>\n<testsuite name="release" tests="{len(cases)}">\n')
        for name, problems in cases:
            status = "fail" if problems else "run"
            out.write(f'  <testcase name={quoteattr(name)} status="{status}">')
            if problems:
                out.write(f'<failure message="differs">{escape(chr(10).join(problems))}</failure>')
            out.write("</testcase>\n")
        out.write("</testsuite>\n")
    return 1 if any(problems for _, problems in cases) else 0


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
