#!/usr/bin/env bash
# Screenshots of the program's window at 96, 144 and 192 DPI under Wine on a
# 1200 x 900 virtual screen, to see that the window fits its screen at every
# scale: build/screenshots/window-<dpi>dpi.png. Needs the native and win64
# builds (hamlogtool, tokoroya.exe, hamlog50.dll); the Wine prefix's DPI
# (LogPixels) is set for each shot and put back to 96 afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
OUT="$ROOT/build/screenshots"
export WINEPREFIX=${WINEPREFIX:-$ROOT/build/wineprefix} WINEDEBUG=-all

find_built() { find "$ROOT/build/$1" -name "$2" -type f | head -1; }
FOLDER=$(mktemp -d)
XVFB=""
finish() {
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1 || true
    wineserver -k 2>/dev/null || true
    [[ -n "$XVFB" ]] && kill "$XVFB" 2>/dev/null
    rm -rf "$FOLDER"
}
trap finish EXIT

cp "$(find_built win64 tokoroya.exe)" "$(find_built win64 hamlog50.dll)" "$FOLDER/"
"$(find_built native hamlogtool)" gen-log "$FOLDER" 40 --start "$(date +%Y/%m/%d)" --per-day 40 >/dev/null
"$(find_built native hamlogtool)" make-master "$ROOT/tests/fixtures/e2e/master.csv" "$FOLDER" >/dev/null

for number in $(seq 130 160); do
    [[ -e "/tmp/.X${number}-lock" || -e "/tmp/.X11-unix/X${number}" ]] && continue
    Xvfb ":$number" -screen 0 1200x900x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB=$!
    export DISPLAY=":$number"
    break
done
sleep 1
mkdir -p "$OUT"
for dpi in 96 144 192; do
    wineserver -k 2>/dev/null || true
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    wineserver -w
    (cd "$FOLDER" && wine tokoroya.exe >/dev/null 2>&1 &)
    window=""
    for _ in $(seq 100); do
        window=$(xdotool search --name '^Tokoroya v' 2>/dev/null | head -1) && [[ -n "$window" ]] && break
        sleep 0.2
    done
    sleep 2
    geometry=$(xdotool getwindowgeometry "$window" | tr '\n' ' ')
    import -window root "$OUT/window-${dpi}dpi.png"
    echo "$dpi dpi: $OUT/window-${dpi}dpi.png ($geometry)"
    wineserver -k 2>/dev/null || true
done
