#!/usr/bin/env python3
"""Tries seeds for a stage's layout and keeps the ones the level checker can win.

    python3 tools/levels/pick_seeds.py STAGE [FIRST_SEED] [COUNT] [--first]

For each seed: build the layout (layout.build), write it into a scratch content folder, run
build/level_check on it (as a player opens it: start scene, then LoadLevel) and print seed,
moves, seconds, the model states the search needed and the share of random playouts that end
with no free hole. With --first it stops at the first seed that wins.
"""
import json
import os
import re
import subprocess
import shutil
import sys
import tempfile

import layout
import make_levels
from stagekit import ROOT, stage

CHECK = os.path.join(ROOT, "build", "level_check")
# Solutions of the seeds that win, ready to be copied to content/solutions/ with the scene.
SOLVED = os.path.join(ROOT, "build", "picked")


def scratch():
    d = tempfile.mkdtemp(prefix="pinwood-seeds-")
    os.makedirs(os.path.join(d, "scenes"))
    os.symlink(os.path.join(ROOT, "content", "resources"), os.path.join(d, "resources"))
    os.symlink(os.path.join(ROOT, "content", "project.json"), os.path.join(d, "project.json"))
    # The scenes a player passes through on the way to a stage (a fresh profile opens 1.1).
    for f in os.listdir(os.path.join(ROOT, "content", "scenes")):
        if f.endswith(".json") and (not f[0].isdigit() or f == "1.1.json"):
            os.symlink(os.path.join(ROOT, "content", "scenes", f), os.path.join(d, "scenes", f))
    return d


def trial(name, seed, content, nodes=200000):
    plan, time, hard = make_levels.PLANS[name]
    lay = layout.build(seed, plan)
    if lay is None:
        return None
    stage(name, time or 300, lay["plates"], lay["holes"], lay["locked"], lay["keys"], hard=hard,
          scenes=os.path.join(content, "scenes"), quiet=True)
    try:
        sol = os.path.join(SOLVED, "%s-seed%d.json" % (name, seed))
        out = subprocess.run([CHECK, name, "--content", content, "--nodes", str(nodes), "--shell", "--no-timings",
                              "--playouts", "200", "--out", sol], capture_output=True, text=True, timeout=300).stdout
    except subprocess.TimeoutExpired:
        return {"stage": name, "seed": seed, "won": False, "why": "timeout"}
    m = re.search(r"model: (\d+) states", out)
    w = re.search(r"WON in (\d+) moves, ([\d.]+) s", out)
    t = re.search(r"tilted: (\d+) of (\d+)", out)
    d = re.search(r"stuck with no free hole \((\d+)%\)", out)
    if not (m and w):
        return {"stage": name, "seed": seed, "won": False, "why": out.strip().splitlines()[-1:]}
    return {"stage": name, "seed": seed, "won": True, "states": int(m.group(1)), "moves": int(w.group(1)),
            "seconds": float(w.group(2)), "tilted": t.group(1) + "/" + t.group(2) if t else "-",
            "stuck": int(d.group(1)) if d else -1}


def main():
    args = [a for a in sys.argv[1:] if a != "--first"]
    stop = "--first" in sys.argv
    name = args[0]
    first = int(args[1]) if len(args) > 1 else 1
    count = int(args[2]) if len(args) > 2 else 20
    content = scratch()
    os.makedirs(SOLVED, exist_ok=True)
    try:
        for seed in range(first, first + count):
            r = trial(name, seed, content)
            if r:
                print(json.dumps(r), flush=True)
                if stop and r["won"]:
                    break
    finally:
        shutil.rmtree(content, ignore_errors=True)


if __name__ == "__main__":
    main()
