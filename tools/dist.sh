#!/usr/bin/env bash
# Packs the 32-bit release into dist/tokoroya-<version>-win32.zip: the
# program without its debug sections, its SHA-256 beside it, and the Japanese
# README. The program as linked, with its debug sections, stays in dist/ as
# tokoroya-<version>-win32-unstripped.exe for reading crash reports.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
PROGRAM=$(find "$ROOT/build/win32" -name tokoroya.exe -type f | head -1)
VERSION=$(sed -n 's/^project(Tokoroya VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
STAGE="$ROOT/build/dist/tokoroya-$VERSION"
STRIP=${STRIP:-i686-w64-mingw32-strip}

rm -rf "$ROOT/build/dist"
mkdir -p "$STAGE" "$ROOT/dist"
cp "$PROGRAM" "$ROOT/dist/tokoroya-$VERSION-win32-unstripped.exe"
"$STRIP" --strip-debug --strip-unneeded -o "$STAGE/tokoroya.exe" "$PROGRAM"
# Notepad on every Windows reads UTF-8 with a byte-order mark and CR LF.
crlf_with_bom() { printf '\xEF\xBB\xBF'; sed 's/$/\r/'; }
(cd "$STAGE" && sha256sum tokoroya.exe) | crlf_with_bom >"$STAGE/SHA256.txt"
crlf_with_bom <tools/dist/README.txt >"$STAGE/README.txt"
ZIP="$ROOT/dist/tokoroya-$VERSION-win32.zip"
rm -f "$ZIP"
(cd "$ROOT/build/dist" && zip -qr "$ZIP" "tokoroya-$VERSION")
echo "$ZIP"
