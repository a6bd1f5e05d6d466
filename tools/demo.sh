#!/usr/bin/env bash
# Makes a HAMLOG folder under build/demo with the program, the log library
# stand-in, a log of contacts around today and a master, starts the licence
# search stand-in, and runs the program there under Wine.
#
# With a display the window opens for a person. Without one a virtual display
# is started and the whole workflow is walked in the window: list, look up,
# write back, with a screenshot after each step and the changed contacts
# printed before and after.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
DEMO="$ROOT/build/demo"
PORT=${TOKOROYA_STANDIN_PORT:-18520}

find_built() { find "$ROOT/build/$1" -name "$2" -type f | head -1; }
HAMLOGTOOL=$(find_built native hamlogtool)
STANDIN=$(find_built native licence-standin)
WINDOWS_BUILD=${1:-win64} # or win32-test: the 32-bit program, under 32-bit Wine
BITS=64
[[ $WINDOWS_BUILD == win32-test ]] && BITS=32
PROGRAM=$(find_built "$WINDOWS_BUILD" tokoroya.exe)
LIBRARY=$(find_built "$WINDOWS_BUILD" hamlog50.dll)
DRIVER=$(find_built "$WINDOWS_BUILD" demo_driver.exe)

rm -rf "$DEMO"
mkdir -p "$DEMO"
cp "$PROGRAM" "$LIBRARY" "$DEMO/"

day() { date -d "$1 day" +%Y/%m/%d; }
{
    echo "CALL,DATE,TIME,CODE,QTH,QSL,HIS,MY,FREQ,MODE,NAME,RMK1"
    echo "JK1JJJ,$(day -1),20:15J,,,,59,59,7.041,SSB,Ken,"
    echo "JA1ABC/1,$(day -1),21:00J,,,,59,59,7.041,SSB,,"
    echo "JA1AAA,$(day 0),09:02J,,,J,599,599,7.012,CW,Taro,"
    echo "JH1BBB,$(day 0),09:10J,,,J,59,59,14.210,SSB,Hana,"
    echo "JR7CCC,$(day 0),09:31J,,,JE,599,579,10.120,CW,Jiro,"
    echo "JA8DDD,$(day 0),10:05J,,,,59,59,21.300,SSB,Yuki,"
    echo "JE3EEE,$(day 0),10:40J,,,JE,599,599,18.080,CW,,"
    echo "7K1FFF,$(day 0),11:02J,,,,59,55,50.150,SSB,,"
    echo "JF1GGG,$(day 0),11:30J,100105,,J,59,59,144.20,FM,Sachi,"
    echo "JA2HHH,$(day 0),12:00J,2001,愛知県名古屋市中区,J,599,599,3.525,CW,Ichiro,"
    echo "W1AW,$(day 0),13:15J,,,,599,599,14.020,CW,,"
    echo "JG3III,$(day 1),08:00J,,,,59,59,7.090,SSB,,"
} >"$DEMO/log.csv"
"$HAMLOGTOOL" make-log "$DEMO/log.csv" "$DEMO" >/dev/null
"$HAMLOGTOOL" make-master "$ROOT/tests/fixtures/e2e/master.csv" "$DEMO" >/dev/null

pids=()
stop_all() {
    wineserver -k 2>/dev/null || true
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap stop_all EXIT

"$STANDIN" --port "$PORT" --fixtures "$ROOT/tools/demo/licence.csv" --log "$DEMO/licence-requests.log" \
    --exit-after 3600 >"$DEMO/licence-standin.out" 2>&1 &
pids+=($!)
for _ in $(seq 50); do grep -q 'listening on' "$DEMO/licence-standin.out" && break; sleep 0.1; done

if [[ -n "${DISPLAY:-}" ]] && xdotool getdisplaygeometry >/dev/null 2>&1; then
    # The test bed leaves the prefix's windows unmanaged; on a person's
    # desktop the window manager frames them.
    tools/testbed.sh windows-managed "$BITS" Y || true
    echo "Tokoroya runs in $DEMO; close its window to end the demo."
    (cd "$DEMO" && wine tokoroya.exe)
    exit 0
fi

number=99
while [[ -e "/tmp/.X${number}-lock" ]]; do number=$((number + 1)); done
Xvfb ":$number" -screen 0 1024x640x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$number"
for _ in $(seq 50); do [[ -e "/tmp/.X11-unix/X$number" ]] && break; sleep 0.1; done

# No window manager on the virtual display: windows go at once unmanaged.
tools/testbed.sh windows-managed "$BITS" N || true
(cd "$DEMO" && wine tokoroya.exe) &
driver() { wine "$DRIVER" "$@"; }
shot() { import -window root "$DEMO/$1.png"; echo "screenshot: $DEMO/$1.png"; }
dump_log() { "$HAMLOGTOOL" dump-log "$DEMO"; }

driver wait
echo "== listed: $(driver status)"
shot 1-listed
dump_log >"$DEMO/log-before.csv"

driver click Button1
driver wait-status "免許情報検索を終了しました" >/dev/null
echo "== looked up: $(driver status)"
driver rows | cut -f1-8
shot 2-looked-up

driver click Button2
driver confirm ok
driver wait-status "更新終了" >/dev/null
echo "== written back: $(driver status)"
shot 3-written-back
dump_log >"$DEMO/log-after.csv"

echo "== the contacts the write-back changed (< before, > after):"
diff "$DEMO/log-before.csv" "$DEMO/log-after.csv" || true
driver close
wait "$!" 2>/dev/null || true
