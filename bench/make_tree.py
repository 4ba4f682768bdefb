#!/usr/bin/env python3
"""Generates a folder tree of about 200,000 entries for the search benchmarks.

Folders of varied size and depth; files with a mix of extensions; some large (sparse) files
for the size query; modification times spread over several years for the date query.
Deterministic: the same seed gives the same tree.
"""
import os
import random
import sys

EXTENSIONS = ["txt", "log", "c", "h", "json", "png", "so", "md", "py", ""]


def main():
    root = sys.argv[1]
    target = int(sys.argv[2]) if len(sys.argv) > 2 else 200_000
    rng = random.Random(20261212)
    os.makedirs(root, exist_ok=True)
    made = 0
    pending = [(root, 0)]
    while pending and made < target:
        folder, depth = pending.pop(rng.randrange(len(pending)))
        # Mostly small folders, a few large ones that take several rounds to read.
        files = rng.choice([0, 2, 5, 8, 12, 20, 40]) if rng.random() > 0.03 else rng.randint(100, 600)
        subfolders = rng.choice([0, 1, 2, 3, 4, 6]) if depth < 12 else 0
        if not pending and subfolders == 0:
            subfolders = 2
        for i in range(files):
            if made >= target:
                break
            ext = rng.choice(EXTENSIONS)
            name = f"file{i}" + (f".{ext}" if ext else "")
            path = os.path.join(folder, name)
            with open(path, "wb"):
                pass
            if rng.random() < 0.01:
                os.truncate(path, rng.randint(1, 8) * 1024 * 1024)
            stamp = rng.randint(1_500_000_000, 1_780_000_000)
            os.utime(path, (stamp, stamp))
            made += 1
        for i in range(subfolders):
            if made >= target:
                break
            sub = os.path.join(folder, f"dir{depth}_{i}")
            os.mkdir(sub)
            made += 1
            pending.append((sub, depth + 1))
    print(f"{made} entries under {root}")


if __name__ == "__main__":
    main()
