#!/usr/bin/env python3
"""Writes content/scenes/LEVELS.md: one row per stage from its scene, its recorded solution and
the level checker's random playouts (build/level_check STAGE --playouts N).

    python3 tools/levels/levels_table.py
"""
import json
import os
import re
import subprocess
from concurrent.futures import ThreadPoolExecutor

from stagekit import ROOT

SCENES = os.path.join(ROOT, "content", "scenes")
SOLUTIONS = os.path.join(ROOT, "content", "solutions")
CHECK = os.path.join(ROOT, "build", "level_check")
PLAYOUTS = 300


def stuck_share(name):
    """Percent of random playouts that end with no free hole, or None without a checker."""
    if not os.path.exists(CHECK):
        return None
    out = subprocess.run([CHECK, name, "--playouts", str(PLAYOUTS)], capture_output=True, text=True).stdout
    m = re.search(r"stuck with no free hole \((\d+)%\)", out)
    return int(m.group(1)) if m else None


def walk(objs):
    for o in objs:
        yield o
        yield from walk(o.get("children", []))


def board_size(name):
    """(plates, plate layers) of a stage's scene."""
    objs = list(walk(json.load(open(os.path.join(SCENES, name + ".json")))["objects"]))
    return (sum(1 for o in objs if o.get("template", "").startswith("Preb/ElementPlate")),
            sum(1 for o in objs if any(c["type"] == "EditorLayer" for c in o.get("components", []))))


def row(name, stuck):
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
    moves = secs = slack = level = "-"
    if os.path.exists(sol):
        s = json.load(open(sol))
        moves = str(len(s["moves"]))
        secs = "%.1f" % s["seconds"]
        if s["seconds"] > 0:
            slack = "%.1f" % (time / s["seconds"])
            if stuck is not None:
                level = "%.0f" % difficulty(len(s["moves"]), time / s["seconds"], stuck / 100.0)
    tilted = [t for t in ("-0.25", "+0.25") if os.path.exists(os.path.join(SOLUTIONS, "%s.tilt%s.json" % (name, t)))]
    return "| %s | %d | %d | %d | %d | %d | %g%s | %s | %s | %s | %s | %s | %s |" % (
        name, plates, layers, screws, keys, locked, time, " (hard)" if hard else "", moves, secs, slack,
        "-" if stuck is None else "%d%%" % stuck, level, " and ".join(tilted) if tilted else "-")


def difficulty(moves, slack, stuck):
    """One figure per stage: the solution's moves, weighted up by how often careless play gets
    stuck (a board where every random playout sticks counts double) and by a tight countdown
    (4x the solution's time is neutral, 3x counts a third more)."""
    return moves * (1 + stuck) * 4 / slack


# How levels 11-30 are ordered (kept in make_levels.SLOTS and make_levels.TIMES).
ORDERING = [
    "Order of levels 11-30 (`tools/levels/order_levels.py` works it out from the figures below):",
    "",
    "- the hard stages stay on every fifth level's second stage (15.2, 20.2, 25.2, 30.2), with a",
    "  countdown of 3-3.5 times the solution's time;",
    "- the other stages are played in blocks of five levels (11-15, 16-20, 21-25, 26-30) and sorted",
    "  within their block by moves x (1 + stuck share), the difficulty without the clock. A stage",
    "  whose difficulty at the loosest countdown (6 times its solution's time) would not leave its",
    "  block's hard stage a tenth above it even at that stage's tightest (3 times) moves on to the",
    "  next block, which gives back as many of its stages with the lowest moves x (1 + stuck), on",
    "  13 layers at most. So three woven walls with 36-41 moves (compositions 18.1, 19.2 and 17.2,",
    "  now at 23.2, 24.2 and 25.1) play in 21-25, where they sit at 6 times, and three lighter",
    "  boards of 21-25 (compositions 24.1, 21.2 and 23.1: two 28-plate frames and a seeded board",
    "  with 25 moves, now at 16.2, 18.2 and 19.2) play in 16-20. Plates rise by block, not stage",
    "  by stage: 16-20 has boards of 15-28 plates on 10-13 layers, 21-25 of 20-35 on 11-15, 26-30",
    "  of 25-40 on all 15;",
    "- each countdown is set so that the difficulty meets a line rising from 14 at 11.1 to 55 at",
    "  30.1 and never falls below the stage before it (2 % above it at least, as far as the slack",
    "  bound allows); the first stage after a hard level (16.1, 21.1, 26.1) sits at 0.78 times the",
    "  stage before that hard level, a small dip; a hard stage a quarter above the line and a tenth",
    "  above both its neighbours at least. Countdowns stay within 3-6 times the solution's time",
    "  (counted from the first tap: the clock runs about a second before it), so a stage that bound",
    "  holds off its mark shows it here: 12.1-15.1, 20.1 and 21.2-25.1 sit above the line at",
    "  6 times (their boards take 16-41 moves), so 25.1 comes only 5 % under the hard 25.2, which",
    "  is at its tightest; 16.1 (16 moves, 22 % stuck) and the two lattices on their 17 node",
    "  screws (26.1, 26.2) meet their marks only at 3.1-3.2 times, as tight as a hard stage, and",
    "  such a lattice cannot rise above 45 (17 moves x 2 x 4 / 3): 26.2 comes 4 % over 26.1, and",
    "  both carry 17 screws against 18-30 in 21-25 and 19-25 in 27-30. The other stage of a hard",
    "  level and both stages of the level before are kept at least a tenth looser than the hard",
    "  stage;",
    "- the Stuck column comes from the board model that stops a swinging plate at the first screw",
    "  in its way and lets a falling plate land on the screws below it. Random playouts played in",
    "  the real game (`level_check STAGE --playouts 20 --physics`) agree with it within 0-9 points",
    "  on 5.1, 12.1, 15.1, 22.2, 25.1, 27.2 and 30.2 (75-100 % real; stage names as played then),",
    "  where plates hanging straight down and falling clear gave 0-75 %, and the swing alone",
    "  12-57 points too few on 5.1, 12.1, 15.1 and 30.2.",
    "",
    "`make_levels.SLOTS` names the composition each moved slot plays; the scene and solution",
    "files carry the slot's name. Composition 24.1 (at 16.2) has no generator left in",
    "`make_levels.py`: its scene is kept as written, and its countdown is set in the scene.", ""]


def main():
    names = sorted((f[:-5] for f in os.listdir(SCENES) if f[0].isdigit() and f.endswith(".json")),
                   key=lambda n: tuple(int(x) for x in n.split(".")))
    lines = ["# Level stages", "",
             "Written by `tools/levels/levels_table.py` from the scenes and `content/solutions/`.",
             "Countdown in seconds; the solution's seconds are play time at 60 frames per second,",
             "taps and waits included, as the replay test plays it.", "",
             "How the stages are made and checked:", "",
             "- `tools/levels/make_levels.py` writes every scene. Levels 1-3 are laid out by hand (1.1 is",
             "  the walk-through: its first screw and its third hole are the tutorial's targets); levels",
             "  4-16.1 and several of 17-23 come from `layout.py` with a seed picked by `pick_seeds.py`: plates on a half-unit",
             "  grid, each new plate pinned where it crosses plates of other layers, free holes, holes",
             "  hidden under plates (they open when the plates above fall), locked holes, keys below a",
             "  plate in its fall path. From level 11 the boards grow (`make_levels.grown_plan`): 10",
             "  plates on 8 layers at 11.1, about 20 on 11-12 layers by level 20, 25-28 on all 15 layers",
             "  at level 30, with the long bars, hexagons and plus plates. The other stages of 16-25 are",
             "  woven walls (`make_levels.woven`): rows or upright columns of three-cell bars, each",
             "  overlapping the next by one cell on another layer, so that every screw pins two bars; or",
             "  frames (`make_levels.frame`): diamond trellises and square lattices of three-cell bars",
             "  joining screw nodes, some with short bars hanging from the nodes, so that each bar's tint",
             "  shows between the screw heads. Levels 26-30 are diamond lattices on the full board",
             "  (`make_levels.DIAMONDS`, 25-40 plates on all 15 layers): short bars hang from the nodes",
             "  (\"chimes\") over the windows below them, where hidden holes open as they fall; plus",
             "  plates (\"flowers\") sit on a node and cover the four windows round it; five-cell bars",
             "  run across a node. A bar left on one screw hangs down over the node below it, so careless",
             "  moves close holes; fewer free holes and more chimes towards level 30 make that likelier.",
             "  Most lattices carry screws of their own besides the nodes: \"studs\", a third screw in the",
             "  middle of a bar clear of chimes and flowers (the bar then stays put on that screw alone;",
             "  `make_levels.STUDDED` names the lattices and how many of their clear bars take one, and",
             "  some of them hang a chime or two fewer so that more bars are clear), and \"cross bars\",",
             "  three-cell bars across a lattice bar on screws in the centres of the two windows either",
             "  side of it (`make_levels.CROSSES`). With them a lattice carries 19-25 screws, against",
             "  17-18 on its nodes alone, and takes a longer game (22-39 moves against 17-20). The",
             "  lattice at 28.1 (`make_levels.MIRRORED`) is laid out the same under x -> -x, its",
             "  layers, studs and two keys too, so that its solution on a phone tilted one way, mirrored,",
             "  wins on a phone tilted the other way.",
             "- `build/level_check STAGE --shell --out content/solutions/STAGE.json` searches a winning",
             "  sequence over a rule-level model of the board and confirms it in the real controller and",
             "  physics, reading the model again wherever the real board parts from it; levels 1-10 were",
             "  also replayed at 54 timings (quicker and slower taps and waits, both roads).",
             "- The replay test (`game_levels_tests`) opens each stage through `GameMananger.LoadLevel`",
             "  and plays its solution with scripted taps, with no warning allowed in the log.",
             "- No stage needs a locked hole to be unlocked. Hard levels: every fifth level's second stage.",
             "",
             "Difficulty figures: *Solution moves* (the checker's solution, not always the shortest);",
             "*Slack*, the countdown over the solution's play time (lower is tighter); *Stuck*, the share of",
             "%d random playouts of the board model (any screw that holds a plate into any hole it fits)" % PLAYOUTS,
             "that end with no free hole for any screw: how punishing careless play is; *Difficulty*,",
             "moves x (1 + stuck share) x 4 / slack (`levels_table.difficulty`); *Tilted*, the tilts (g)",
             "at which a recorded solution (`STAGE.tilt+0.25.json`, `STAGE.tilt-0.25.json`, found with",
             "`level_check --tilt`) wins on a phone held tilted (the replay test plays them too).", "",
             ] + ORDERING + [
             "| Stage | Plates | Layers | Screws | Keys | Locked holes | Countdown | Solution moves | Solution s"
             " | Slack | Stuck | Difficulty | Tilted |",
             "|---|---|---|---|---|---|---|---|---|---|---|---|---|"]
    with ThreadPoolExecutor(4) as pool:
        stuck = list(pool.map(stuck_share, names))
    lines += [row(n, k) for n, k in zip(names, stuck)]
    with open(os.path.join(SCENES, "LEVELS.md"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
