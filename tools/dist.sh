#!/usr/bin/env bash
# Packs the 32-bit release program and its Japanese README into
# dist/tokoroya-<version>-win32.zip.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
PROGRAM=$(find "$ROOT/build/win32" -name tokoroya.exe -type f | head -1)
VERSION=$(sed -n 's/^project(Tokoroya VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
STAGE="$ROOT/build/dist/tokoroya-$VERSION"

rm -rf "$ROOT/build/dist"
mkdir -p "$STAGE" "$ROOT/dist"
cp "$PROGRAM" "$STAGE/tokoroya.exe"
# Notepad on every Windows reads UTF-8 with a byte-order mark and CR LF.
printf '\xEF\xBB\xBF' >"$STAGE/README.txt"
sed 's/$/\r/' tools/dist/README.txt >>"$STAGE/README.txt"
ZIP="$ROOT/dist/tokoroya-$VERSION-win32.zip"
rm -f "$ZIP"
(cd "$ROOT/build/dist" && zip -qr "$ZIP" "tokoroya-$VERSION")
echo "$ZIP"
