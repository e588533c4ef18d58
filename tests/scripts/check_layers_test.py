#!/usr/bin/env python3
"""The layer checker against small made-up trees: a clean tree passes, and each kind of forbidden
include (a lower layer reaching up, core reaching past QtCore, one style reaching into another's
folder, a shared ui folder reaching a view, a cycle between folders at any depth of any layer)
fails, naming the file and line.

    check_layers_test.py CHECKER QTCORE_DIR
"""

import os
import subprocess
import sys
import tempfile

CHECKER, QTCORE = sys.argv[1], sys.argv[2]

# One file per layer and ui folder, each including only what it may.
CLEAN = {
    "core/Value.h": ['<QString>'],
    "platform/hal/Server.h": ['"platform/dispatch/Queue.h"', "<QObject>"],
    "platform/dispatch/Queue.h": [],
    "audio/Engine.h": ['"core/Value.h"', '"platform/hal/Server.h"'],
    "app/Controller.h": ['"audio/Engine.h"', '"core/Value.h"'],
    "app/chain/Mix.h": ['"core/Value.h"'],
    "app/view/Health.h": ['"app/chain/Mix.h"'],
    "ui/symbols/Symbol.h": [],
    "ui/widgets/Meter.h": ['"app/Controller.h"', '"ui/symbols/Symbol.h"', "<QWidget>"],
    "ui/list/View.cpp": ['"ui/widgets/Meter.h"', '"ui/list/Row.h"', '"Beside.h"'],
    "ui/list/Row.h": [],
    "ui/strips/Tile.h": ['"ui/widgets/Meter.h"', '"ui/symbols/Symbol.h"'],
    "ui/mixer/Board.h": ['"ui/widgets/Meter.h"'],
    "ui/mixer/inspector/Inspector.h": ['"ui/mixer/panels/Panel.h"'],
    "ui/mixer/panels/Panel.h": ['"ui/mixer/Board.h"'],
    "ui/mixer/panels/deep/a/A.h": ['"ui/mixer/panels/deep/b/B.h"'],
    "ui/mixer/panels/deep/b/B.h": [],
    "ui/shell/Shell.cpp": ['"ui/list/View.h"', '"ui/strips/Tile.h"', '"ui/mixer/Board.h"', '"ui/widgets/Meter.h"'],
    "main.cpp": ['"ui/shell/Shell.h"'],
}

# (file, include, what the report must say beyond the file and line; None: the added line itself)
FORBIDDEN = [
    ("core/Value.h", '"platform/hal/Server.h"', None),
    ("core/Value.h", '"ui/list/Row.h"', None),
    ("core/Value.h", "<QWidget>", None),
    ("platform/hal/Server.h", '"core/Value.h"', None),
    ("platform/hal/Server.h", '"audio/Engine.h"', None),
    ("audio/Engine.h", '"app/Controller.h"', None),
    ("audio/Engine.h", '"ui/widgets/Meter.h"', None),
    ("app/Controller.h", '"ui/widgets/Meter.h"', None),
    ("ui/widgets/Meter.h", '"ui/list/Row.h"', "cycle between folders src/ui/list <-> src/ui/widgets"),
    ("ui/list/Row.h", '"ui/shell/Shell.h"', "cycle between folders src/ui/list <-> src/ui/shell"),
    # Cycles below the top folders: two subfolders of one layer, of one style, and deeper still.
    ("app/chain/Mix.h", '"app/view/Health.h"', "cycle between folders src/app/chain <-> src/app/view"),
    ("ui/mixer/panels/Panel.h", '"ui/mixer/inspector/Inspector.h"',
     "cycle between folders src/ui/mixer/inspector <-> src/ui/mixer/panels"),
    ("ui/mixer/panels/deep/b/B.h", '"ui/mixer/panels/deep/a/A.h"',
     "cycle between folders src/ui/mixer/panels/deep/a <-> src/ui/mixer/panels/deep/b"),
    ("ui/list/Row.h", '"ui/shell/Shell.h"', 'ui/list includes "ui/shell/Shell.h": shell is not below list'),
    ("ui/strips/Tile.h", '"ui/list/Row.h"', "ui/strips includes \"ui/list/Row.h\": one style or tool window"),
    ("ui/list/View.cpp", '"ui/strips/Tile.h"', "ui/list includes \"ui/strips/Tile.h\": one style or tool window"),
    # A folder the checker has never heard of is a style like the others.
    ("ui/mixer/Board.h", '"ui/strips/Tile.h"', "ui/mixer includes \"ui/strips/Tile.h\": one style or tool window"),
    ("ui/symbols/Symbol.h", '"ui/list/Row.h"', 'ui/symbols includes "ui/list/Row.h": list is not below symbols'),
    ("ui/widgets/Meter.h", '"ui/list/Row.h"', 'ui/widgets includes "ui/list/Row.h": list is not below widgets'),
]


def write_tree(root, extra=None):
    for name, targets in CLEAN.items():
        lines = [f"#include {t}" for t in targets]
        if extra and extra[0] == name:
            lines.append(f"#include {extra[1]}")
        path = os.path.join(root, "src", name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write("#pragma once\n" + "\n".join(lines) + "\n")


def run(root):
    done = subprocess.run([sys.executable, CHECKER, os.path.join(root, "src"), "--qtcore", QTCORE],
                          capture_output=True, text=True)
    return done.returncode, done.stdout


failures = []
with tempfile.TemporaryDirectory() as root:
    write_tree(root)
    code, out = run(root)
    if code != 0:
        failures.append(f"the clean tree failed:\n{out}")
for name, target, expected in FORBIDDEN:
    # The added include is the file's last line, after "#pragma once" and its allowed ones.
    location = f"src/{name}:{len(CLEAN[name]) + 2}"
    expected = expected or f"{location}: {name.split('/')[0]} includes {target}"
    with tempfile.TemporaryDirectory() as root:
        write_tree(root, (name, target))
        code, out = run(root)
        if code != 1 or expected not in out or location not in out:
            failures.append(f"{name} + {target}: exit {code}, wanted a report naming '{expected}':\n{out}")

for failure in failures:
    print(failure)
print(f"{len(FORBIDDEN) + 1 - len(failures)} of {len(FORBIDDEN) + 1} cases as expected")
sys.exit(1 if failures else 0)
