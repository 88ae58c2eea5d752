#!/usr/bin/env python3
"""Every include runs downward: a folder includes only itself and the folders
below it. Prints each include that runs up or sideways and exits 1 if any.

    check, plot, combine, modeller -> rules -> drawing, files, frame -> driver
        -> equations, reports -> members -> model -> recio
"""
import pathlib
import re
import sys

# Folder -> floor. Folders on one floor never include each other.
FLOORS = {
    "recio": 0,
    "model": 1,
    "members": 2,
    "equations": 3,
    "reports": 3,
    "driver": 4,
    "drawing": 5,
    "files": 5,
    "frame": 5,
    "rules": 6,
    "check": 7,
    "plot": 7,
    "combine": 7,
    "modeller": 7,
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"')


def main(root: pathlib.Path) -> int:
    wrong = []
    for folder, floor in FLOORS.items():
        base = root / folder
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            if path.suffix not in (".h", ".cpp") or "tests" in path.relative_to(base).parts:
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match or match.group(1) not in FLOORS:
                    continue
                target = match.group(1)
                if target != folder and FLOORS[target] >= floor:
                    wrong.append(f"{path.relative_to(root)}:{number}: {folder} includes {target}")
    for line in wrong:
        print(line)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")))
