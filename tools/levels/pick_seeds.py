#!/usr/bin/env python3
"""Tries seeds for a stage's layout and keeps the ones the level checker can win.

    python3 tools/levels/pick_seeds.py STAGE [FIRST_SEED] [COUNT]

For each seed: build the layout (layout.build), write it into a scratch content folder, run
build/level_check on it and print seed, moves, seconds and the number of states the search
needed (a rough measure of how much the stage makes the player think).
"""
import os
import re
import subprocess
import sys
import tempfile

import layout
import make_levels
from stagekit import ROOT, stage

CHECK = os.path.join(ROOT, "build", "level_check")


def scratch():
    d = tempfile.mkdtemp(prefix="pinwood-seeds-")
    os.makedirs(os.path.join(d, "scenes"))
    os.symlink(os.path.join(ROOT, "content", "resources"), os.path.join(d, "resources"))
    os.symlink(os.path.join(ROOT, "content", "project.json"), os.path.join(d, "project.json"))
    return d


def trial(name, seed, content, nodes=400):
    plan, time, hard = make_levels.PLANS[name]
    lay = layout.build(seed, plan)
    if lay is None:
        return None
    stage(name, time, lay["plates"], lay["holes"], lay["locked"], lay["keys"], hard=hard,
          scenes=os.path.join(content, "scenes"), quiet=True)
    try:
        out = subprocess.run([CHECK, name, "--content", content, "--nodes", str(nodes)], capture_output=True,
                             text=True, timeout=240).stdout
    except subprocess.TimeoutExpired:
        return {"seed": seed, "won": False, "why": "timeout"}
    m = re.search(r"searched (\d+) states", out)
    w = re.search(r"WON in (\d+) moves, ([\d.]+) s", out)
    if not (m and w):
        return {"seed": seed, "won": False}
    return {"seed": seed, "won": True, "states": int(m.group(1)), "moves": int(w.group(1)),
            "seconds": float(w.group(2))}


def main():
    name = sys.argv[1]
    first = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    content = scratch()
    for seed in range(first, first + count):
        r = trial(name, seed, content)
        if r:
            print(r, flush=True)


if __name__ == "__main__":
    main()
