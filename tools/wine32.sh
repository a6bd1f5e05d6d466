#!/usr/bin/env bash
# Sets up 32-bit Wine beside the system's 64-bit Wine, so that the 32-bit
# release program and its tests run here as they run on users' machines.
#
# The kernel here runs no 32-bit ELF programs, so:
#   - qemu-i386 (user emulation, static, from Debian 13's qemu-user: older
#     versions crash or hang multi-threaded 32-bit Wine) runs i386 ELF programs
#     through binfmt_misc;
#   - the i386 half of Wine (wine32, libwine:i386, wine32-preloader at exactly
#     the system wine64's version, with their i386 libraries) is unpacked into
#     build/wine32/root, never installed: dpkg's architectures and the
#     system's /usr/bin/wine and /usr/lib/wine stay as they are.
# Both are fetched with private apt configurations (own lists, cache and an
# empty status file). Run again, it only checks the binfmt_misc handler.
#
# Usage: tools/wine32.sh [--env]
#   --env  prints the environment that runs 32-bit programs with `wine`
#          (for eval; `./run` does it for the 32-bit tests and demo)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BASE="$ROOT/build/wine32"
WINE32_ROOT="$BASE/root"
QEMU="$BASE/qemu/usr/bin/qemu-i386"
BINFMT=/proc/sys/fs/binfmt_misc
HANDLER=tokoroya-i386
KEYRING=/usr/share/keyrings/debian-archive-keyring.gpg

log() { printf '== %s\n' "$*" >&2; }

wine_version() { dpkg-query -W -f='${Version}' wine64; }

CODENAME=$(. /etc/os-release && echo "$VERSION_CODENAME")

# The archive the system's apt takes SUITE from; a suite it does not use
# (Debian 13's) from the archive of the system's own release.
archive_of() {
    local suite=$1
    apt-get indextargets --format '$(RELEASE) $(SITE)' |
        awk -v suite="$suite" -v own="$CODENAME" '
            $1 == suite { found = $2 } $1 == own { fallback = $2 }
            END { print found ? found : fallback }'
}

# The environment of 32-bit Wine: a 64-bit prefix of WoW64 layout of its own,
# whose services the system's 64-bit Wine runs. `wine` is the root's copy of
# the 64-bit loader: seeing a 32-bit program, it runs the loader beside
# itself without "64", the root's i386 one, under qemu-i386, which finds the
# root's i386 libraries through QEMU_LD_PREFIX. WINEDLLPATH is where 64-bit
# wineboot finds the i386 DLLs for syswow64.
print_env() {
    printf 'export QEMU_LD_PREFIX=%q\n' "$WINE32_ROOT"
    printf 'export WINEDLLPATH=%q\n' "$WINE32_ROOT/usr/lib/i386-linux-gnu/wine"
    printf 'export WINEPREFIX=%q\n' "$ROOT/build/wineprefix32"
    printf 'export PATH=%q:"$PATH"\n' "$BASE/bin"
}

# private_apt NAME ARCH SUITE... : writes an apt configuration of its own
# under build/wine32/apt-NAME and prints its path.
private_apt() {
    local name=$1 arch=$2 suite
    shift 2
    local dir="$BASE/apt-$name"
    mkdir -p "$dir/state/lists/partial" "$dir/cache/archives/partial" "$dir/sources.list.d" "$dir/preferences.d"
    : >"$dir/status"
    : >"$dir/sources.list"
    for suite in "$@"; do
        local archive
        archive=$(archive_of "$suite")
        [[ -n $archive ]] || { echo "no archive for $suite in the system's apt sources" >&2; return 1; }
        echo "deb [arch=$arch signed-by=$KEYRING] $archive $suite main" >>"$dir/sources.list"
    done
    cat >"$dir/apt.conf" <<EOF
Dir::State "$dir/state";
Dir::State::status "$dir/status";
Dir::Cache "$dir/cache";
Dir::Etc::SourceList "$dir/sources.list";
Dir::Etc::SourceParts "$dir/sources.list.d";
Dir::Etc::PreferencesParts "$dir/preferences.d";
Dir::Etc::Preferences "$dir/preferences";
APT::Architecture "$arch";
APT::Architectures { "$arch"; };
APT::Install-Recommends "false";
APT::Install-Suggests "false";
Acquire::Languages "none";
APT::Sandbox::User "root";
EOF
    echo "$dir/apt.conf"
}

fetch_qemu() {
    [[ -x $QEMU ]] && return
    log "fetching qemu-i386 from Debian 13's qemu-user"
    local config
    config=$(private_apt trixie amd64 trixie)
    APT_CONFIG=$config apt-get update -qq
    local debs="$BASE/debs-qemu"
    rm -rf "$debs" && mkdir -p "$debs"
    (cd "$debs" && APT_CONFIG=$config apt-get download -qq qemu-user)
    rm -rf "$BASE/qemu"
    dpkg -x "$debs"/qemu-user_*.deb "$BASE/qemu.partial"
    # Only the one emulator is needed; the rest of the package is 200 MB.
    mkdir -p "$BASE/qemu/usr/bin"
    mv "$BASE/qemu.partial/usr/bin/qemu-i386" "$QEMU"
    rm -rf "$BASE/qemu.partial" "$debs"
}

# An i386 ELF handler, with the interpreter opened at registration (F) so
# that it works inside any root, and the program's own name kept (P).
register_binfmt() {
    if [[ ! -e $BINFMT/register ]]; then
        mount -t binfmt_misc binfmt_misc "$BINFMT"
    fi
    if [[ -e $BINFMT/$HANDLER ]]; then
        grep -qxF "interpreter $QEMU" "$BINFMT/$HANDLER" && grep -qx enabled "$BINFMT/$HANDLER" && return
        echo -1 >"$BINFMT/$HANDLER"
    fi
    log "registering $QEMU for i386 programs"
    local magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
    local mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    echo ":$HANDLER:M::$magic:$mask:$QEMU:POF" >"$BINFMT/register"
}

fetch_wine32() {
    local version=$1
    log "fetching the i386 half of Wine $version and its libraries"
    local config
    config=$(private_apt system i386 "$CODENAME" "$CODENAME-updates" "$CODENAME-security")
    APT_CONFIG=$config apt-get update -qq
    APT_CONFIG=$config apt-get install -qq --download-only -y \
        "wine32=$version" "libwine=$version" "wine32-preloader=$version" >/dev/null
}

unpack_wine32() {
    local version=$1 archives="$BASE/apt-system/cache/archives" deb
    log "unpacking them into $WINE32_ROOT"
    rm -rf "$WINE32_ROOT"
    mkdir -p "$WINE32_ROOT"
    for deb in "$archives"/*.deb; do
        dpkg -x "$deb" "$WINE32_ROOT"
    done
    local wine_dir="$WINE32_ROOT/usr/lib/i386-linux-gnu/wine"
    # libwine's install script: zlib from the MinGW build, marked as a Wine
    # builtin DLL (user32 does not load without it).
    local zlib="$WINE32_ROOT/usr/i686-w64-mingw32/lib/zlib1.dll"
    {
        head -c 64 "$zlib"
        printf 'Wine builtin DLL'
        head -c 16 /dev/zero
        tail -c +97 "$zlib"
    } >"$wine_dir/i386-windows/zlib1.dll"
    # The system's 64-bit loader beside the root's 32-bit one (see print_env):
    # a copy, since Wine finds its sibling loaders from the real path of the
    # running one, and its own libraries from there through a link.
    cp /usr/lib/wine/wine64 "$WINE32_ROOT/usr/lib/wine/wine64"
    mkdir -p "$WINE32_ROOT/usr/lib/x86_64-linux-gnu" "$BASE/bin"
    ln -sfn /usr/lib/x86_64-linux-gnu/wine "$WINE32_ROOT/usr/lib/x86_64-linux-gnu/wine"
    ln -sfn "$WINE32_ROOT/usr/lib/wine/wine64" "$BASE/bin/wine"
    # The system's Japanese fonts, not the root's few.
    rm -rf "$WINE32_ROOT/usr/share/fonts"
    # Without a cache of its own the 32-bit loader finds the system's /lib32
    # C library, which is of another build.
    mkdir -p "$WINE32_ROOT/etc"
    printf '%s\n' /lib/i386-linux-gnu /usr/lib/i386-linux-gnu >"$WINE32_ROOT/etc/ld.so.conf"
    ldconfig -r "$WINE32_ROOT"
    echo "$version" >"$BASE/ready"
}

main() {
    if [[ ${1:-} == --env ]]; then
        print_env
        return
    fi
    local version
    version=$(wine_version)
    mkdir -p "$BASE"
    fetch_qemu
    register_binfmt
    if [[ "$(cat "$BASE/ready" 2>/dev/null)" != "$version" ]]; then
        local started=$SECONDS
        fetch_wine32 "$version"
        unpack_wine32 "$version"
        rm -rf "$BASE/apt-system/cache/archives"/*.deb
        log "32-bit Wine ready in $((SECONDS - started)) s"
    fi
}

main "$@"
