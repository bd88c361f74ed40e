#!/usr/bin/env python3
"""Writes content/scenes/LEVELS.md: one row per stage from its scene and its recorded solution.

    python3 tools/levels/levels_table.py
"""
import json
import os

from stagekit import ROOT

SCENES = os.path.join(ROOT, "content", "scenes")
SOLUTIONS = os.path.join(ROOT, "content", "solutions")


def walk(objs):
    for o in objs:
        yield o
        yield from walk(o.get("children", []))


def row(name):
    objs = json.load(open(os.path.join(SCENES, name + ".json")))["objects"]
    plates = layers = screws = keys = locked = 0
    time, hard = 0, False
    for o in walk(objs):
        t = o.get("template", "")
        comps = {c["type"]: c for c in o.get("components", [])}
        if t.startswith("Preb/ElementPlate"):
            plates += 1
        elif t == "Preb/ElementScrew" and not comps.get("ElementScrew", {}).get("visibleOnPlay"):
            screws += 1
        elif t == "Preb/ElementKey":
            keys += 1
        elif t == "Preb/ElementHoleMaskAds":
            locked += 1
        if "EditorLayer" in comps:
            layers += 1
        if "GameController" in comps:
            time = comps["GameController"].get("timeUpdate", 0)
            hard = comps["GameController"].get("hardLevel", False)
    sol = os.path.join(SOLUTIONS, name + ".json")
    moves = secs = "-"
    if os.path.exists(sol):
        s = json.load(open(sol))
        moves = str(len(s["moves"]))
        secs = "%.1f" % s["seconds"]
    return "| %s | %d | %d | %d | %d | %d | %g%s | %s | %s |" % (name, plates, layers, screws, keys, locked, time,
                                                            " (hard)" if hard else "", moves, secs)


def main():
    names = sorted((f[:-5] for f in os.listdir(SCENES) if f[0].isdigit() and f.endswith(".json")),
                   key=lambda n: tuple(int(x) for x in n.split(".")))
    lines = ["# Level stages", "",
             "Written by `tools/levels/levels_table.py` from the scenes and `content/solutions/`.",
             "Countdown in seconds; the solution's seconds are play time at 60 frames per second,",
             "taps and waits included, as the replay test plays it.", "",
             "| Stage | Plates | Layers | Screws | Keys | Locked holes | Countdown | Solution moves | Solution s |",
             "|---|---|---|---|---|---|---|---|---|"]
    lines += [row(n) for n in names]
    with open(os.path.join(SCENES, "LEVELS.md"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
