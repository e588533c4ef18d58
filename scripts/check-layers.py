#!/usr/bin/env python3
"""Checks the include rules between the layers of src/ and between the folders of src/ui.

    check-layers.py SRC [--qtcore DIR]

Layers, lowest first: core (QtCore at most), platform (knows nothing of OLBRIX), audio, app, ui.
A file may include its own layer and the layers the table below allows; main.cpp at the top of
SRC may include anything. Inside src/ui the folders form tiers of their own: shell on top; the
styles and the tool windows (any other folder) in the middle, none including another's files; the
shared folders (widgets, symbols, palettes) at the bottom, including no view. No cycle between
folders at any depth either: for every folder, its subfolders (with all they hold) must not include
each other round in a circle; a cycle is reported with every include line that joins its folders. With --qtcore, every <Q...> header a core file includes must be one of QtCore's.
Prints one line per violation and exits 1 when there is any.
"""

import argparse
import os
import re
import sys

ALLOWED = {
    "core": {"core"},
    "platform": {"platform"},
    "audio": {"audio", "core", "platform"},
    "app": {"app", "audio", "core", "platform"},
    "ui": {"ui", "app", "audio", "core", "platform"},
}
# Tiers of the src/ui folders; a folder not named here is a style or a tool window.
UI_SHELL, UI_VIEW, UI_SHARED = 2, 1, 0
UI_TIERS = {"shell": UI_SHELL, "widgets": UI_SHARED, "symbols": UI_SHARED, "palettes": UI_SHARED}
QUOTED = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
ANGLED = re.compile(r"^\s*#\s*include\s+<(Q[^>]*)>")


def sources(src):
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if name.endswith((".h", ".cpp")):
                yield os.path.join(folder, name)


def includes(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            quoted = QUOTED.match(line)
            if quoted:
                yield number, "quoted", quoted.group(1)
            angled = ANGLED.match(line)
            if angled:
                yield number, "qt", angled.group(1)


def cycles(edges):
    """Every strongly connected group of more than one folder, each as a sorted list."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for target in sorted(edges.get(node, ())):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return groups


def folder_edge(folders, target):
    """(parent, from, to) for an include from a file in FOLDERS (a list) of the header TARGET: the
    two sibling folders under their deepest common parent that the include joins, or None when one
    holds the other (a folder's own files sit above its subfolders and join no sibling)."""
    target_folders = target.split("/")[:-1]
    depth = 0
    while depth < min(len(folders), len(target_folders)) and folders[depth] == target_folders[depth]:
        depth += 1
    if depth == len(folders) or depth == len(target_folders):
        return None
    return "/".join(folders[:depth]), folders[depth], target_folders[depth]


def ui_tier(folder):
    return UI_TIERS.get(folder, UI_VIEW)


def ui_include_problem(here, there):
    """Why a file of src/ui/HERE may not include one of src/ui/THERE, or None."""
    if here == there or ui_tier(there) < ui_tier(here):
        return None
    if ui_tier(here) == UI_VIEW and ui_tier(there) == UI_VIEW:
        return "one style or tool window includes another's file (shared pieces go to src/ui/widgets)"
    if ui_tier(here) == UI_SHARED and ui_tier(there) == UI_SHARED:
        return None  # the shared folders may use each other; a cycle is reported below
    return f"{there} is not below {here}"


def check(src, qtcore=None):
    problems = []
    edges = {}  # parent folder -> {subfolder -> subfolders it includes}
    witnesses = {}  # (parent, from, to) -> the include lines that join them
    for path in sources(src):
        relative = os.path.relpath(path, src).replace(os.sep, "/")
        parts = relative.split("/")
        layer = parts[0] if len(parts) > 1 else None
        if layer not in ALLOWED:
            continue  # main.cpp and anything outside the layers
        for number, kind, target in includes(path):
            where = f"src/{relative}:{number}"
            if kind == "qt":
                if layer == "core" and qtcore and not os.path.exists(os.path.join(qtcore, target)):
                    problems.append(f"{where}: core includes <{target}>, which is not QtCore")
                continue
            target_layer = target.split("/")[0]
            if target_layer not in ALLOWED or "/" not in target:
                continue  # a header beside the file, or a library's
            if target_layer not in ALLOWED[layer]:
                problems.append(f'{where}: {layer} includes "{target}": {target_layer} is not below it')
            elif layer == "ui" and target_layer == "ui" and len(parts) > 2 and target.count("/") > 1:
                here, there = parts[1], target.split("/")[1]
                why = ui_include_problem(here, there)
                if why:
                    problems.append(f'{where}: ui/{here} includes "{target}": {why}')
            edge = folder_edge(parts[:-1], target)
            if edge:
                parent, here, there = edge
                edges.setdefault(parent, {}).setdefault(here, set()).add(there)
                witnesses.setdefault(edge, []).append(f'{where} includes "{target}"')
    for parent in sorted(edges):
        prefix = "src/" + (parent + "/" if parent else "")
        for group in cycles(edges[parent]):
            links = [w for a in group for b in group for w in witnesses.get((parent, a, b), [])]
            names = " <-> ".join(prefix + folder for folder in group)
            problems.append(f"cycle between folders {names}: " + "; ".join(links))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("src")
    parser.add_argument("--qtcore", help="QtCore's include folder")
    arguments = parser.parse_args()
    problems = check(arguments.src, arguments.qtcore)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) break the layer rules (docs/ARCHITECTURE.md, Layers)")
        return 1
    print("layers: every include points downwards, no style includes another's files, no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
