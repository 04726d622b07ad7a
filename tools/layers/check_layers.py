#!/usr/bin/env python3
"""Checks the layering of the project's static libraries in a build folder.

Every library of the project sits in one layer (the table below). A library may use symbols of libraries in lower
layers, and of libraries in its own layer as long as the library graph has no cycle. The check reads each
library's defined and undefined symbols with `nm`, turns every undefined symbol into an edge to the library that
defines it, and fails (exit 1) on

  - an edge into a higher layer:     lib -> lib (symbol, object)
  - an edge between two libraries of the subsystem layer (a subsystem reaches another only through a hook table
    or a service struct, bound by the program)
  - a cycle in the library graph:    the edge that closes it, then the cycle
  - a library missing from the table (it must be given a layer).

Usage: check_layers.py BUILD_DIR [--all-symbols] [--graph] [--nm NM]
"""

import argparse
import os
import re
import subprocess
import sys
from collections import defaultdict

# Layer of each library by name. Names ending in "_data" (the prepared-data libraries of the subsystems' folders)
# sit in the data layer unless listed here.
LAYERS = {
    "platform": 1,
    "platform_digest": 1,
    "platform_update": 1,
    "kest_base": 2,
    "kest_runtime": 3,
    "shell_data": 4,
    "game_rules": 5,
    "game_ai": 6,
    "game_battle_view": 6,
    "game_campaign": 6,
    "game_combat": 6,
    "game_cutscene": 6,
    "game_design": 6,
    "game_effects": 6,
    "game_front": 6,
    "game_intro": 6,
    "game_modes": 6,
    "game_saves": 6,
    "game_sound": 6,
    "shell_sdl": 6,
    "kest_load_chain": 7,
    "shell_main": 7,
    "kest_program": 7,
    "pin_file": 7,
    "kest_setup": 7,
    "kest_launcher_core": 7,
    "kest_launcher_win32": 7,
}
DATA_LAYER = 4
LAYER_NAMES = {1: "platform", 2: "base", 3: "runtime", 4: "data", 5: "rules", 6: "subsystems", 7: "program"}

# Libraries that are not part of the game's layers: the fixture kit, test and benchmark support, third-party code.
EXCLUDED = re.compile(r"^(fixture_kit|fixture_kit_rules|fixture_kit_worker|fixture_kit_zip|kest_sdl_standin|gtest|gtest_main|gmock|gmock_main|benchmark.*|.*_test_.*)$")

# nm symbol types that define a symbol (text, data, bss, read-only, weak, unique, common).
DEFINING = set("TDBRVWuGSCi")
WEAK = set("VWv")


def layer_of(name):
    if name in LAYERS:
        return LAYERS[name]
    if name.endswith("_data") and name.startswith("game_"):
        return DATA_LAYER
    return None


def built_archives(build_dir):
    """The archives a Ninja build folder builds now (absolute paths), or None for another generator. Archives left
    over from libraries that no longer exist are then not read."""
    ninja = os.path.join(build_dir, "build.ninja")
    if not os.path.exists(ninja):
        return None
    archives = set()
    with open(ninja, encoding="utf-8") as rules:
        for line in rules:
            match = re.match(r"^build ((?:[^:$]|\$.)*\.a):", line)
            if match:
                archives.add(os.path.realpath(os.path.join(build_dir, match.group(1).replace("$ ", " "))))
    return archives


def find_libraries(build_dir):
    """Maps library name to the path of its static archive, for every lib*.a below build_dir that the build
    folder still builds."""
    current = built_archives(build_dir)
    libraries = {}
    for root, dirs, files in os.walk(build_dir):
        dirs[:] = [d for d in dirs if d not in ("CMakeFiles", "_deps")]
        for file in files:
            if file.startswith("lib") and file.endswith(".a"):
                if current is not None and os.path.realpath(os.path.join(root, file)) not in current:
                    continue
                name = file[3:-2]
                if name in libraries:
                    sys.exit(f"check_layers: two archives named {file}: {libraries[name]} and {root}")
                libraries[name] = os.path.join(root, file)
    return libraries


def read_symbols(nm, path):
    """(defined, undefined) of one archive: defined maps symbol -> (object, weak); undefined maps symbol ->
    the first object that needs it. A symbol defined by another object of the same archive is not undefined."""
    output = subprocess.run([nm, "-A", "-P", path], check=True, capture_output=True, text=True).stdout
    defined = {}
    undefined = {}
    for line in output.splitlines():
        # "lib.a[object.o]: symbol TYPE value size" (value and size are absent for undefined symbols).
        match = re.match(r"^(.*?\.a)\[(.*?)\]: (\S+) (\S)", line)
        if match is None:
            continue
        obj, symbol, kind = match.group(2), match.group(3), match.group(4)
        if kind == "U":
            undefined.setdefault(symbol, obj)
        elif kind in DEFINING:
            weak = kind in WEAK
            if symbol not in defined or (defined[symbol][1] and not weak):
                defined[symbol] = (obj, weak)
    for symbol in list(undefined):
        if symbol in defined:
            del undefined[symbol]
    return defined, undefined


def demangle(symbols):
    try:
        output = subprocess.run(["c++filt"], input="\n".join(symbols), check=True, capture_output=True,
                                text=True).stdout
        return dict(zip(symbols, output.splitlines()))
    except (OSError, subprocess.CalledProcessError):
        return {symbol: symbol for symbol in symbols}


def build_graph(symbols):
    """Edges lib -> {provider: [(symbol, object), ...]}. A symbol goes to the library of its strong definition, or
    of its weak ones (inline functions, templates) when it has none; of several, to the lowest."""
    strong = defaultdict(list)
    weak = defaultdict(list)
    for name, (defined, _) in symbols.items():
        for symbol, (_, is_weak) in defined.items():
            (weak if is_weak else strong)[symbol].append(name)
    edges = defaultdict(lambda: defaultdict(list))
    for name, (_, undefined) in symbols.items():
        for symbol, obj in sorted(undefined.items()):
            candidates = strong.get(symbol) or weak.get(symbol)
            if not candidates:
                continue  # the C and C++ runtime, the system
            # Several definitions are copies of one inline function or template (COFF objects show them as
            # strong): the linker may take any, so the lowest library counts.
            provider = min(candidates, key=lambda lib: (layer_of(lib), lib))
            if provider != name:
                edges[name][provider].append((symbol, obj))
    return edges


# The layer of the subsystems (battle view, computer player, sound, ..., the SDL port layer).
SUBSYSTEM_LAYER = 6


def find_cycle(nodes, edges):
    """The first back edge of a depth-first walk and the cycle it closes, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for target in sorted(edges.get(node, {})):
            if state.get(target) == "open":
                return (node, target), stack[stack.index(target):] + [target]
            if target not in state:
                found = visit(target)
                if found:
                    return found
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(nodes):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir")
    parser.add_argument("--all-symbols", action="store_true", help="list every symbol of an offending edge")
    parser.add_argument("--graph", action="store_true", help="print each library, its layer and its dependencies")
    parser.add_argument("--nm", default=os.environ.get("NM", "nm"))
    args = parser.parse_args()

    libraries = {name: path for name, path in find_libraries(args.build_dir).items() if not EXCLUDED.match(name)}
    if not libraries:
        sys.exit(f"check_layers: no static libraries below {args.build_dir}")
    failed = False
    unknown = sorted(name for name in libraries if layer_of(name) is None)
    for name in unknown:
        print(f"library {name} ({libraries[name]}) has no layer in the table of {os.path.basename(__file__)}")
        failed = True
    libraries = {name: path for name, path in libraries.items() if layer_of(name) is not None}

    symbols = {name: read_symbols(args.nm, path) for name, path in libraries.items()}
    edges = build_graph(symbols)
    names = demangle(sorted({s for targets in edges.values() for uses in targets.values() for s, _ in uses}))

    def show(source, target):
        uses = edges[source][target]
        listed = uses if args.all_symbols else uses[:1]
        text = "; ".join(f"{names.get(symbol, symbol)}, {obj}" for symbol, obj in listed)
        more = "" if args.all_symbols or len(uses) == 1 else f" (+{len(uses) - 1} more)"
        return (f"{source} [{layer_of(source)}] -> {target} [{layer_of(target)}] ({text}){more}")

    if args.graph:
        for name in sorted(libraries, key=lambda lib: (layer_of(lib), lib)):
            targets = sorted(edges.get(name, {}), key=lambda lib: (layer_of(lib), lib))
            print(f"{name}: layer {layer_of(name)} ({LAYER_NAMES[layer_of(name)]}) -> {' '.join(targets) or '-'}")
        print()

    upward = [(source, target) for source in sorted(edges) for target in sorted(edges[source])
              if layer_of(target) > layer_of(source)]
    for source, target in upward:
        print("upward edge: " + show(source, target))
        failed = True
    # A subsystem reaches another only through that one's hook table or a service struct of its own: no direct
    # edge between two libraries of the subsystem layer.
    sideways = [(source, target) for source in sorted(edges) for target in sorted(edges[source])
                if layer_of(source) == SUBSYSTEM_LAYER and layer_of(target) == SUBSYSTEM_LAYER]
    for source, target in sideways:
        print("edge between subsystems: " + show(source, target))
        failed = True

    cycle = find_cycle(list(libraries), edges)
    if cycle:
        (source, target), path = cycle
        print("cycle: " + show(source, target))
        print("  through " + " -> ".join(path))
        failed = True

    print(f"check_layers: {len(libraries)} libraries checked: {'FAILED' if failed else 'ok'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
