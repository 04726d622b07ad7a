#!/usr/bin/env bash
# Installs the Debian packages that building and running Korvath need.
#   bash scripts/install-deps.sh --play   what building the game and its tools in Release and running the game need
#                                         (scripts/play.sh, scripts/play-fixture.sh);
#   bash scripts/install-deps.sh --native-tests
#                                         that and what the native test programs need (GoogleTest, Python for the
#                                         source checks): one test without the whole test command;
#   bash scripts/install-deps.sh          that and everything the tests need (scripts/test-all.sh): the clang and
#                                         mingw-w64 compilers, Wine, Xvfb, the test and benchmark libraries, and
#                                         Debian's SDL2 and minizip source packages, fetched into build/sdl2-source and
#                                         build/minizip-source (the Windows build makes SDL2.dll and the setup worker's
#                                         ZIP reader from them; see cmake/KestWindowsRuntime.cmake).
set -euo pipefail
cd "$(dirname "$0")/.."
play_packages=(
    cmake ninja-build g++ ccache pkg-config libssl-dev nlohmann-json3-dev libcurl4-openssl-dev libminizip-dev
    zlib1g-dev libsdl2-2.0-0 libsdl2-dev
)
native_test_packages=(python3 openssl libgtest-dev libgmock-dev)
test_packages=(
    "${native_test_packages[@]}" dpkg-dev libz-mingw-w64-dev
    googletest libbenchmark-dev
    clang libclang-rt-14-dev clang-format clang-tidy lld
    xvfb xauth xdotool x11-utils
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
    wine64 wine
)
case "${1:-}" in
    --play) play_only=1 packages=("${play_packages[@]}") ;;
    --native-tests) play_only=1 packages=("${play_packages[@]}" "${native_test_packages[@]}") ;;
    "") play_only=0 packages=("${play_packages[@]}" "${test_packages[@]}") ;;
    *) echo "usage: bash scripts/install-deps.sh [--play | --native-tests]" >&2; exit 2 ;;
esac
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
updated=0
# apt-get waits this many seconds for the dpkg lock that another apt-get or an automatic update holds, then fails.
lock_wait=600
# apt's own lines (hundreds for a fresh machine) go to a log that is shown only when it fails.
apt_log=$(mktemp "${TMPDIR:-/tmp}/kest-apt.XXXXXX")
trap 'rm -f "$apt_log"' EXIT
apt_get() {
    if ! DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get -o DPkg::Lock::Timeout=$lock_wait "$@" >"$apt_log" 2>&1; then
        cat "$apt_log"
        echo "apt-get $1 failed (its output is above)." >&2
        return 1
    fi
}

# A source entry beside each binary one, so that apt-get source finds SDL2's source package (the test set only).
source_list=/etc/apt/sources.list.d/kest-debian-src.sources
if [ "$play_only" = 0 ] && ! grep -rqs "^Types:.*deb-src\|^deb-src " /etc/apt/sources.list /etc/apt/sources.list.d/; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $sudo_cmd tee "$source_list" >/dev/null
    else
        grep -hs "^deb " /etc/apt/sources.list | sed 's/^deb /deb-src /' | $sudo_cmd tee "${source_list%.sources}.list" >/dev/null
    fi
    apt_get update
    updated=1
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing ${#missing[@]} Debian packages with apt-get: ${missing[*]}"
    [ "$updated" -eq 1 ] || apt_get update
    apt_get install -y "${missing[@]}"
fi

# SDL2's and minizip's source packages, downloaded only (nothing is built or installed here); unpacked by the
# Windows configure.
fetch_source() {
    local package=$1 folder=$2 pattern=$3
    if ! ls "$folder"/$pattern >/dev/null 2>&1; then
        mkdir -p "$folder"
        # apt downloads as its own unprivileged user where it can write the folder.
        if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
            chown _apt "$folder"
        fi
        echo "Fetching Debian's $package source package into $folder"
        if ! (cd "$folder" && apt-get source --download-only "$package") >"$apt_log" 2>&1; then
            cat "$apt_log"
            echo "apt-get source $package failed (its output is above)." >&2
            return 1
        fi
    fi
}
if [ "$play_only" = 0 ]; then
    fetch_source libsdl2 build/sdl2-source 'libsdl2_*.dsc'
    fetch_source minizip build/minizip-source 'minizip_*.dsc'
fi
