#!/usr/bin/env bash
# The test bed of a Windows build's tests: Wine with the project's prefix, a
# virtual display of its own, the prefix's services and the licence stand-in
# that the HTTP client's tests ask. CTest starts it before the first Windows
# test and stops it after the last (the fixture "testbed" of
# tests/CMakeLists.txt) and runs every Windows test program through `run`, so
# that `ctest --preset win64` needs nothing started beforehand.
#
# Usage: tools/testbed.sh start BUILD               start the test bed of BUILD
#        tools/testbed.sh stop BUILD                stop it
#        tools/testbed.sh run BUILD PROGRAM [ARGS]  run a Windows program in it
#        tools/testbed.sh prefix 32|64             make the Wine prefix (once)
#        tools/testbed.sh env 32|64                print the Wine environment (for eval)
#        tools/testbed.sh display                  start a virtual display; prints
#                                                  its name and the display's pid
#        tools/testbed.sh windows-managed 32|64 Y|N  whether a window manager frames
#                                                  Wine's windows (the test bed: N)
#
# BUILD is a Windows build folder; its testbed/settings (written by CMake)
# say whether its programs are 32- or 64-bit and where the stand-in program
# and its answers are; testbed/state holds what `start` started.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)

log() { printf '== %s\n' "$*" >&2; }

# The Wine environment of 64-bit (or 32-bit: tools/wine32.sh) programs.
wine_env() { # 32|64
    printf 'export WINEARCH=win64\n'
    printf 'export WINEPREFIX=%q\n' "$ROOT/build/wineprefix"
    printf 'export WINEDEBUG=%q\n' "${WINEDEBUG:--all}"
    printf 'export WINEDLLOVERRIDES=%q\n' "mscoree,mshtml="
    if [[ $1 == 32 ]]; then
        "$ROOT/tools/wine32.sh" --env
    fi
}

use_wine() { # 32|64
    eval "$(wine_env "$1")"
    # Without it the system's 64-bit Wine would take a 32-bit program and
    # end at once, as if its tests had passed.
    if [[ $1 == 32 && ! -x $ROOT/build/wine32/bin/wine ]]; then
        echo "32-bit Wine is not set up here: run ./run deps (tools/wine32.sh) first" >&2
        exit 1
    fi
}

# The prefix, made once: the window's fonts mapped to the IPA fonts, so
# that Japanese text shows. Two test beds may start at once; one makes it.
# On a busy machine Wine's first start in a new prefix now and then ends
# before the prefix is usable, so it is tried again; what Wine printed goes
# to $WINEPREFIX.log, shown when the last try fails.
make_prefix() {
    mkdir -p "$WINEPREFIX"
    exec {lock}>"$WINEPREFIX.lock"
    flock "$lock"
    local attempt status=0
    if [[ ! -f "$WINEPREFIX/.tokoroya-ready" ]]; then
        log "making the Wine prefix $WINEPREFIX"
        for attempt in 1 2 3; do
            if fill_prefix >>"$WINEPREFIX.log" 2>&1; then
                touch "$WINEPREFIX/.tokoroya-ready"
                break
            fi
            log "making the Wine prefix $WINEPREFIX failed (try $attempt of 3)"
            wineserver -k >/dev/null 2>&1 || true
            sleep 1
        done
        if [[ ! -f "$WINEPREFIX/.tokoroya-ready" ]]; then
            tail -40 "$WINEPREFIX.log" >&2
            status=1
        fi
    fi
    flock -u "$lock"
    return "$status"
}

fill_prefix() {
    local key='HKCU\Software\Wine\Fonts\Replacements'
    # wineboot reports some optional parts it could not set up; what counts
    # is that the registry then takes the fonts.
    wine wineboot -i </dev/null || true
    wineserver -w &&
        wine reg add "$key" /v "ＭＳ ゴシック" /d "IPAGothic" /f </dev/null &&
        wine reg add "$key" /v "ＭＳ 明朝" /d "IPAMincho" /f </dev/null &&
        wine reg add "$key" /v "MS UI Gothic" /d "IPAGothic" /f </dev/null &&
        wineserver -w
}

load_settings() { # build
    BUILD=$(cd "$1" && pwd)
    SETTINGS="$BUILD/testbed/settings"
    STATE="$BUILD/testbed/state"
    [[ -f $SETTINGS ]] || { echo "$SETTINGS is missing: configure $BUILD first" >&2; exit 1; }
    # shellcheck source=/dev/null
    source "$SETTINGS"
    use_wine "$TESTBED_BITS"
}

# Started processes run in a session of their own with no output to the
# caller: CTest waits until a test's output closes, and Wine's services, the
# display and the stand-in outlive the test that starts them.
detached() { # log file, command...
    local output=$1
    shift
    setsid "$@" </dev/null >"$output" 2>&1 &
    STARTED_PID=$!
}

# A virtual display on the first free number; prints its number.
start_display() {
    local number
    for number in $(seq 90 150); do
        [[ -e "/tmp/.X${number}-lock" || -e "/tmp/.X11-unix/X${number}" ]] && continue
        detached "$XVFB_LOG" Xvfb ":${number}" -screen 0 1280x1024x24 -nolisten tcp
        local _
        for _ in $(seq 50); do
            # Another display that took the number first ends this one.
            kill -0 "$STARTED_PID" 2>/dev/null || break
            if [[ -e "/tmp/.X11-unix/X${number}" ]]; then
                XVFB_PID=$STARTED_PID
                DISPLAY=":${number}"
                return
            fi
            sleep 0.1
        done
        kill "$STARTED_PID" 2>/dev/null || true
    done
    echo "cannot start a virtual display" >&2
    return 1
}

# Wine's server, kept up until `stop`, and the prefix's services (explorer,
# services, plugplay...), on the test bed's display. Started by a test,
# they would outlive it holding its output open.
start_wine_services() {
    wineserver -p </dev/null >/dev/null 2>&1
    DISPLAY=$DISPLAY wine cmd /c exit </dev/null >/dev/null 2>&1
    windows_managed N
}

# Wine's X11 driver waits up to 2 s for a window manager to withdraw each
# window that is hidden or destroyed, and the test bed's display has none:
# every closed window, message box and program end would take 2 s more
# than on Windows. Unmanaged (N), Wine lets them go at once, as Windows
# does. The demo on a person's desktop sets Y, so that its window manager
# frames them (tools/demo.sh).
windows_managed() { # Y|N
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d "$1" /f </dev/null >/dev/null 2>&1
}

# The stand-in on a free port, for the HTTP client's tests; the end-to-end
# tests start their own on the build's port.
start_licence_standin() {
    local out="$BUILD/testbed/licence-standin.out" _
    [[ -x $TESTBED_STANDIN_PROGRAM ]] || { echo "no licence stand-in at $TESTBED_STANDIN_PROGRAM" >&2; return 1; }
    detached "$out" "$TESTBED_STANDIN_PROGRAM" --port 0 --fixtures "$TESTBED_STANDIN_FIXTURES" \
        --log "$BUILD/testbed/licence-standin.log" --exit-after 3600
    STANDIN_PID=$STARTED_PID
    for _ in $(seq 100); do
        if grep -q 'listening on' "$out" 2>/dev/null; then
            STANDIN_BASE="http://$(grep -o '127\.0\.0\.1:[0-9]*' "$out" | head -1)"
            return
        fi
        sleep 0.1
    done
    echo "the licence stand-in did not start" >&2
    return 1
}

cmd_start() {
    load_settings "$1"
    cmd_stop "$BUILD" 2>/dev/null || true
    mkdir -p "$BUILD/testbed"
    make_prefix
    XVFB_PID=""
    if [[ -n "${TOKOROYA_KEEP_DISPLAY:-}" && -n "${DISPLAY:-}" ]]; then
        log "the tests show on $DISPLAY"
    else
        XVFB_LOG="$BUILD/testbed/xvfb.log" start_display
    fi
    start_licence_standin
    {
        printf 'DISPLAY=%q\n' "$DISPLAY"
        printf 'XVFB_PID=%q\n' "$XVFB_PID"
        printf 'STANDIN_PID=%q\n' "$STANDIN_PID"
        printf 'STANDIN_BASE=%q\n' "$STANDIN_BASE"
    } >"$STATE"
    start_wine_services
    log "test bed of $BUILD: display $DISPLAY, licence stand-in $STANDIN_BASE, prefix $WINEPREFIX"
}

# Ends the process `pid` if it still runs `program`.
end_process() { # pid program
    [[ -n $1 ]] || return 0
    grep -qa "$2" "/proc/$1/cmdline" 2>/dev/null && kill "$1" 2>/dev/null || true
}

cmd_stop() {
    load_settings "$1"
    [[ -f $STATE ]] || return 0
    # shellcheck source=/dev/null
    source "$STATE"
    end_process "$STANDIN_PID" licence-standin
    wineserver -k 2>/dev/null || true
    end_process "$XVFB_PID" Xvfb
    rm -f "$STATE"
}

cmd_run() {
    load_settings "$1"
    shift
    [[ -f $STATE ]] || { echo "the test bed of $BUILD is not started (tools/testbed.sh start $BUILD)" >&2; exit 1; }
    # shellcheck source=/dev/null
    source "$STATE"
    export DISPLAY
    export TOKOROYA_LICENCE_STANDIN=$STANDIN_BASE
    export TOKOROYA_LICENCE_STANDIN_PROGRAM=$TESTBED_STANDIN_PROGRAM
    exec wine "$@"
}

case "${1:-}" in
    prefix) use_wine "$2"; make_prefix ;;
    env) wine_env "$2" ;;
    display) XVFB_LOG=/dev/null start_display; echo "$DISPLAY $XVFB_PID" ;;
    start) cmd_start "$2" ;;
    stop) cmd_stop "$2" ;;
    run) shift; cmd_run "$@" ;;
    windows-managed) use_wine "$2"; windows_managed "$3" ;;
    *)
        sed -n '9,17s/^# \{0,1\}//p' "$0"
        exit 2
        ;;
esac
