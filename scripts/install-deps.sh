#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Korvath need.
set -euo pipefail
packages=(
    cmake ninja-build g++ ccache pkg-config python3
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    clang libclang-rt-14-dev
    libsdl2-2.0-0 libsdl2-dev xvfb xauth
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
    wine64 wine
)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y "${missing[@]}"
fi
