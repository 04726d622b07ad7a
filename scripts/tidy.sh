#!/usr/bin/env bash
# clang-tidy (with the project's .clang-tidy) over the C++ files a submission changed; fails on any warning.
#   scripts/tidy.sh                 the .cpp files changed since the base (below), and the changed headers; when
#                                   .clang-tidy itself changed since the base, also every file and header of the
#                                   repository with the checks it changed (every check when other settings changed)
#   scripts/tidy.sh FILE.cpp...     these files
# The base: KEST_TIDY_BASE when set (a commit), else the commit .ci/tidy-base names when HEAD descends from it (the
# commit the last landed submission ended on, which its own CI run checked; a submission sets it when it begins),
# else the newest commit on HEAD's first-parent line made more than 4 hours (KEST_TIDY_HOURS) before HEAD (a
# session's commits are made within three hours), else none (every file). A base left behind only makes the window
# wider. Only the repository decides it, so a fresh clone with the whole history finds the same files. Changes not yet
# committed and new files git does not ignore count as changed too. A changed header is checked through its own .cpp
# or, for a header without one, through the first file that includes it; its warnings are reported, those of the
# headers nobody changed are not. It reads build/linux/compile_commands.json (KEST_TIDY_BUILD for another build
# folder, made by CMake's configure step) and runs clang-tidy in parallel (KEST_TIDY_JOBS, default all cores), once
# a file or once a unity batch where three or more of the batch's files changed. Files the build does not compile (the other OS's files) are left out.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
clang_tidy=${CLANG_TIDY:-clang-tidy}
build=${KEST_TIDY_BUILD:-build/linux}
jobs=${KEST_TIDY_JOBS:-$(nproc)}
database=$build/compile_commands.json
if [ ! -f "$database" ]; then
    echo "tidy: $database not found; configure that build first (cmake -S . -B $build ...)" >&2
    exit 2
fi

# The build's database with an entry for each source of a unity batch (the libraries' and test programs' sources are
# compiled as batches, so the build lists the batches, not the files): each takes its batch's command. batches.tsv
# names the batch of each such source. GCC's tuning parameters (--param) are left out of every command: clang reports
# them unused.
output=$(mktemp -d)
trap 'rm -rf "$output"' EXIT
python3 - "$database" "$output/compile_commands.json" "$output/batches.tsv" "$root" <<'PY'
import json, os, re, sys
entries = json.load(open(sys.argv[1]))
for entry in entries:
    entry["command"] = re.sub(r" --param=\S+", "", entry["command"])
extra = []
with open(sys.argv[3], "w") as batches:
    for entry in entries:
        if re.search(r"/Unity/unity_[^/]*\.(cxx|c)$", entry["file"]):
            # A batch names its sources relative to the repository (cmake/KestTargets.cmake, kest_unity_build).
            for source in re.findall(r'^#include "([^"]+)"', open(entry["file"]).read(), re.M):
                source = os.path.join(sys.argv[4], source)
                extra.append(dict(entry, file=source, command=entry["command"].replace(entry["file"], source)))
                batches.write(f"{source}\t{entry['file']}\n")
json.dump(entries + extra, open(sys.argv[2], "w"), indent=1)
PY
database=$output/compile_commands.json

# Every file the build compiles, as paths relative to the repository.
declare -A compiled=()
while IFS= read -r file; do
    compiled[$file]=1
done < <(sed -n 's|^ *"file": *"\(.*\)",\{0,1\}$|\1|p' "$database" | sed "s|^$root/||")
is_compiled() {
    [ -n "${compiled[$1]:-}" ]
}

# The checks of .clang-tidy that differ from those of the base's copy (enabled since, or with options changed), as
# clang-tidy's --checks list; "*" when any other setting changed or the base has no copy. Empty: only comments changed.
# A file nobody changed has no findings under the checks that did not change (the previous CI run checked it), so
# the whole tree is read again with only these.
changed_checks() {
    if ! git show "$1:.clang-tidy" >"$output/base.clang-tidy" 2>/dev/null; then
        echo "*"
        return
    fi
    python3 - "$clang_tidy" "$output/base.clang-tidy" .clang-tidy <<'PY'
import re, subprocess, sys
tidy, old_path, new_path = sys.argv[1:]
def read(path):
    run = lambda flag: subprocess.run([tidy, f"--config-file={path}", flag], capture_output=True, text=True,
                                      check=True).stdout
    checks = set(re.findall(r"^    (\S+)$", run("--list-checks"), re.M))
    dump = run("--dump-config")
    options = dict(re.findall(r"^  - key: +(\S+)\n    value: +(.*)$", dump, re.M))
    others = re.sub(r"(?ms)^(Checks|CheckOptions):.*?(?=^\S)", "", dump)
    return checks, options, others
old_checks, old_options, old_others = read(old_path)
checks, options, others = read(new_path)
if others != old_others:
    print("*")
    sys.exit()
changed = checks - old_checks
for key in set(options) | set(old_options):
    if options.get(key) != old_options.get(key) and key.rsplit(".", 1)[0] in checks:
        changed.add(key.rsplit(".", 1)[0])
if changed:
    print("-*," + ",".join(sorted(changed)))
PY
}

# The sources to read for FILES (changed .cpp files and headers): a header through its own .cpp or, for a header
# without one, the first compiled file that includes it. Sets sources and headers.
sources_for() {
    sources=()
    headers=()
    local file includer
    for file in "$@"; do
        case $file in
        *.cpp) sources+=("$file") ;;
        *.h)
            headers+=("$file")
            if is_compiled "${file%.h}.cpp"; then
                sources+=("${file%.h}.cpp")
            else
                # By its path from the repository or, from its own folder, by its name.
                while IFS= read -r includer; do
                    if is_compiled "$includer"; then
                        sources+=("$includer")
                        break
                    fi
                done < <({
                    git grep -l -F "#include \"$file\"" -- '*.cpp' || true
                    git grep -l -F "#include \"${file##*/}\"" -- "$(dirname "$file")/*.cpp" || true
                } | sort)
            fi
            ;;
        esac
    done
}

# The compiled ones of SOURCES, sorted and each once, in checked (the others are reported, or counted when QUIET).
left_out=0
compiled_only() {
    local quiet=$1 file
    shift
    checked=()
    for file in "$@"; do
        if is_compiled "$file"; then
            checked+=("$file")
        elif [ "$quiet" = 1 ]; then
            left_out=$((left_out + 1))
        else
            echo "tidy: $file is not in $database; left out"
        fi
    done
    mapfile -t checked < <(printf '%s\n' "${checked[@]}" | sed '/^$/d' | sort -u)
}

# The runs: a line each, the file to run on, the header filter of the run and the checks (empty: the configuration's).
runs=$output/runs.tsv
: >"$runs"
declare -A batch_of=()
while IFS=$'\t' read -r source batch; do
    batch_of[${source#"$root"/}]=$batch
done <"$output/batches.tsv"
# plan_runs HEADER_FILTER CHECKS: the runs over the files in checked. Where three or more of them share a unity batch,
# clang-tidy reads the batch once and reports on those files (as it reports on changed headers): a third of the time
# of a run per file. Every other file gets a run of its own. A run that reads a file named in full_files gets every
# check instead of CHECKS.
declare -A full_files=()
plan_runs() {
    local header_filter=$1 checks=$2 file batch filter members member run_checks
    local -A batch_files=()
    for file in "${checked[@]}"; do
        batch=${batch_of[$file]:-}
        if [ -n "$batch" ]; then
            batch_files[$batch]+="$file"$'\n'
        fi
    done
    for file in "${checked[@]}"; do
        batch=${batch_of[$file]:-}
        if [ -n "$batch" ] && [ "$(printf '%s' "${batch_files[$batch]}" | grep -c .)" -ge 3 ]; then
            continue
        fi
        run_checks=$checks
        [ -z "${full_files[$file]:-}" ] || run_checks=""
        printf '%s\t%s\t%s\n' "$file" "$header_filter" "$run_checks" >>"$runs"
    done
    for batch in "${!batch_files[@]}"; do
        mapfile -t members < <(printf '%s' "${batch_files[$batch]}")
        if [ ${#members[@]} -ge 3 ]; then
            filter="(^|/)($(printf '%s\n' "${members[@]}" | sed 's/[.]/\\./g' | paste -sd '|'))\$"
            run_checks=$checks
            for member in "${members[@]}"; do
                [ -z "${full_files[$member]:-}" ] || run_checks=""
            done
            printf '%s\t%s\t%s\n' "$batch" "$filter${header_filter:+|$header_filter}" "$run_checks" >>"$runs"
        fi
    done
}
# The header filter that reports every file of the repository's source folders (clang names a header by the folder it
# was found in and the include's text: the repository's root, which the build's include path names, or the
# includer's folder).
every_header() {
    local root_pattern folders
    root_pattern=$(printf '%s' "$root" | sed 's/[][\.*^$+?(){}|]/\\&/g')
    folders=$(git ls-files -- '*.h' '*.cpp' | sed -n 's|/.*||p' | sort -u | paste -sd '|')
    echo "^($root_pattern/)?($folders)/"
}
# The header filter that reports the given headers, as their paths end (clang names them as they were included).
these_headers() {
    [ $# -gt 0 ] || return 0
    echo "(^|/)($(printf '%s\n' "$@" | sed 's/[.]/\\./g' | paste -sd '|'))\$"
}

files_checked=0
if [ $# -gt 0 ]; then
    echo "tidy: $# files named on the command line"
    compiled_only 0 "$@"
    plan_runs "" ""
    files_checked=${#checked[@]}
else
    recorded=$(sed -n '/^[0-9a-f]\{7,40\}$/{p;q}' .ci/tidy-base 2>/dev/null || true)
    if [ -n "${KEST_TIDY_BASE:-}" ]; then
        base=$(git rev-parse --verify "$KEST_TIDY_BASE^{commit}")
    elif [ -n "$recorded" ] && git merge-base --is-ancestor "$recorded" HEAD 2>/dev/null; then
        base=$(git rev-parse --verify "$recorded^{commit}")
    else
        head_time=$(git log -1 --format=%ct HEAD)
        base=$(git rev-list --first-parent -1 --before="$((head_time - ${KEST_TIDY_HOURS:-4} * 3600))" HEAD)
    fi
    if [ -n "$base" ]; then
        echo "tidy: files changed since $(git log -1 --format='%h %ci' "$base")"
    else
        base=$(git hash-object -t tree /dev/null) # the empty tree: every file counts as changed
        echo "tidy: every file (no commit that old)"
    fi
    # The checks to run over every file: those .clang-tidy changed since the base.
    whole_checks=""
    if [ -n "$(git diff --name-only "$base" -- .clang-tidy)" ] \
        || [ -n "$(git ls-files --others --exclude-standard -- .clang-tidy)" ]; then
        whole_checks=$(changed_checks "$base")
        case $whole_checks in
        "") echo "tidy: .clang-tidy changed since then, but none of its checks or settings" ;;
        "*") echo "tidy: .clang-tidy's settings changed since then: every check on every file and header" ;;
        *) echo "tidy: .clang-tidy changed these checks since then, run on every file and header: ${whole_checks#-\*,}" ;;
        esac
    fi
    # The changed files, read with every check.
    mapfile -t changed < <({
        git diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.h'
        git ls-files --others --exclude-standard -- '*.cpp' '*.h'
    } | sort -u)
    sources_for "${changed[@]}"
    compiled_only 0 "${sources[@]}"
    if [ -z "$whole_checks" ]; then
        plan_runs "$(these_headers "${headers[@]}")" ""
        files_checked=${#checked[@]}
    else
        # Every file and header, with the changed checks (or every check); a run that reads a changed file gets every
        # check, so that no file is read twice.
        for file in "${checked[@]}"; do
            full_files[$file]=1
        done
        mapfile -t every < <(git ls-files -- '*.cpp')
        compiled_only 1 "${every[@]}"
        plan_runs "$(every_header)" "${whole_checks/#\*/}"
        files_checked=${#checked[@]}
        if [ "$left_out" -gt 0 ]; then
            echo "tidy: $left_out files this build does not compile (another OS's, or the benchmarks' and fuzz" \
                "targets' where the build leaves them out) are left out"
        fi
    fi
fi
if [ ! -s "$runs" ]; then
    echo "tidy: no changed C++ file to check"
    exit 0
fi
tidy_args=(-p "$output" --quiet --warnings-as-errors='*' --extra-arg=-Wno-unknown-warning-option)

# One clang-tidy per run, in parallel; a run's findings are printed together, after it ends.
export clang_tidy output
sort "$runs" | awk '{ print NR "\t" $0 }' | tr '\n' '\0' | xargs -0 -n 1 -P "$jobs" bash -c '
    run=${!#}
    tab=$(printf "\t")
    index=${run%%"$tab"*} && run=${run#*"$tab"}
    file=${run%%"$tab"*} && run=${run#*"$tab"}
    filter=${run%%"$tab"*}
    checks=${run#*"$tab"}
    args=("${@:1:$#-1}")
    if [ -n "$filter" ]; then
        args+=("--header-filter=$filter")
    fi
    case $file in
    *.cxx | *.c) checks="${checks:+$checks,}-bugprone-suspicious-include" ;; # a unity batch includes its sources
    esac
    if [ -n "$checks" ]; then
        args+=("--checks=$checks")
    fi
    log=$output/run-$index.log
    if "$clang_tidy" "${args[@]}" "$file" >"$log" 2>&1; then
        rm -f "$log"
    else
        grep -v "^[0-9]* warnings\{0,1\} generated\.$" "$log" || true
    fi
' tidy_one "${tidy_args[@]}" >"$output/all.txt" || true
failed=$(find "$output" -name '*.log' | wc -l)
# Each finding once: a header's finding is reported by every run that reads the header.
python3 - "$output/all.txt" <<'PY'
import re, sys
findings, current = [], []
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    if re.match(r"^\S.*:\d+:\d+: (warning|error): ", line) and current:
        findings.append("".join(current))
        current = []
    current.append(line)
findings.append("".join(current))
seen = set()
for finding in findings:
    if finding not in seen:
        seen.add(finding)
        sys.stdout.write(finding)
PY
if [ "$failed" -gt 0 ]; then
    echo "tidy: $failed of $(wc -l <"$runs") runs over $files_checked files have findings (see above; .clang-tidy" \
        "lists the checks)" >&2
    exit 1
fi
echo "tidy: $files_checked files pass clang-tidy ($(wc -l <"$runs") runs)"
