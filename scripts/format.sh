#!/usr/bin/env bash
# The format gate: clang-format (the machine's, with the project's .clang-format) over the C and C++ files of the
# game, the platform layer, the setup worker, the tests, the tools, the benchmarks and the fuzz targets.
#   scripts/format.sh --check   lists every file that differs from the format and fails if there is one
#   scripts/format.sh --fix     rewrites the files in place
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-}
if [ "$mode" != "--check" ] && [ "$mode" != "--fix" ]; then
    echo "usage: scripts/format.sh --check | --fix" >&2
    exit 2
fi
clang_format=${CLANG_FORMAT:-clang-format}

folders=(game platform setup_worker tests tools bench fuzz)
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- "${folders[@]/%//*.cpp}" "${folders[@]/%//*.h}" "${folders[@]/%//*.c}" \
                                          "${folders[@]/%//*.inc}")
else
    mapfile -t files < <(find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' -o -name '*.inc' \) |
                             sort)
fi
if [ ${#files[@]} -eq 0 ]; then
    echo "format: no source files found" >&2
    exit 2
fi

if [ "$mode" = "--fix" ]; then
    printf '%s\0' "${files[@]}" | xargs -0 -n 16 -P "$(nproc)" "$clang_format" -i
    echo "format: ${#files[@]} files formatted"
    exit 0
fi

# clang-format checks the files in parallel, 32 to a run (a process per file would spend most of the gate starting
# processes); a run that fails has each of its files checked alone, which prints the name of each file that differs
# (or on which clang-format itself fails, which is reported as a failure too).
differing=$(printf '%s\0' "${files[@]}" |
    xargs -0 -n 32 -P "$(nproc)" sh -c '
        tool=$0
        "$tool" --dry-run --Werror "$@" >/dev/null 2>&1 && exit 0
        for file in "$@"; do
            "$tool" --dry-run --Werror "$file" >/dev/null 2>&1 || echo "$file"
        done' "$clang_format" |
    sort)
if [ -n "$differing" ]; then
    count=$(printf '%s\n' "$differing" | wc -l)
    printf '%s\n' "$differing"
    echo "format: $count of ${#files[@]} files differ from .clang-format; run scripts/format.sh --fix" >&2
    exit 1
fi
echo "format: ${#files[@]} files follow .clang-format"
