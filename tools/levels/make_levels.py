#!/usr/bin/env python3
"""Writes the level stages content/scenes/1.1.json ... 30.2.json.

    python3 tools/levels/make_levels.py

Board: 9 x 12 units round the origin (x -4.5..4.5, y -6..6). Plates sit on whole-unit grids
so that their screw spots (stagekit.CELLS) land on tidy points.
"""
import json
import sys

import layout
from layout import StagePlan
from stagekit import CELLS, P, outline, stage

STAGES = {}


def define(name):
    def wrap(fn):
        STAGES[name] = fn
        return fn
    return wrap


# ---------------------------------------------------------------- level 1: first moves
@define("1.1")
def l1_1():
    # The walk-through: the first screw (left end of the bar) goes into the third board hole,
    # the bar swings down on its right screw, the right screw follows into any free hole.
    return stage("1.1", 40, [P(1, "bar_3", 0, 2, pins=[0, 2])],
                 holes=[(-3, -4), (3.2, 4.5), (-3, 0)], first_screw=(-1, 2))


@define("1.2")
def l1_2():
    # Two layers share a screw: the upright bar hangs from the shared screw once its own
    # lower screw is gone, and the cross bar keeps it until the shared one moves.
    return stage("1.2", 45, [P(1, "bar_4", 0, 2.5, pins=[0, 3]),
                             P(2, "bar_3", 1.5, 1.5, r=90, pins=[0, 2])],
                 holes=[(-3, -3.5), (3, -3.5)])


# ---------------------------------------------------------------- level 2: swinging plates
@define("2.1")
def l2_1():
    # A square on two screws covers a board hole; a bar hangs from a single screw.
    return stage("2.1", 50, [P(1, "square_2", -1.5, 2, pins=[0, 2]),
                             P(1, "bar_4", 1.5, 0, r=90, pins=[3]),
                             P(2, "bar_3", 0, -3, pins=[0, 2])],
                 holes=[(-1.5, 2), (3, -4.5), (-3, -4.5)])


@define("2.2")
def l2_2():
    # Three bars in a zig-zag over two layers; one free hole at the start and one under the
    # top bar.
    return stage("2.2", 55, [P(1, "bar_5", 0, 4, pins=[0, 4]),
                             P(2, "bar_4", -1.5, 1.5, r=-30, pins=[0, 3]),
                             P(1, "bar_4", 1.5, -1.5, r=30, pins=[0, 3])],
                 holes=[(0, 4), (0, -4.5)])


# ---------------------------------------------------------------- level 3: keys
@define("3.1")
def l3_1():
    # The key sits under a bar; the bar's fall carries the key to the locked screw of the
    # triangle.
    return stage("3.1", 60, [P(1, "bar_4", -1, 3, pins=[0, 3]),
                             P(2, "triangle_3", 2, -2, pins=[0, 1, 2]),
                             P(1, "square_2", -2.5, -2.5, pins=[1, 3])],
                 holes=[(-3, 4.5), (3, 4.5), (0, 4.5)],
                 keys=[((-1, 0.5), (2, -1.75))])


@define("3.2")
def l3_2():
    # Three layers; a locked board hole offers a shortcut the stage does not need.
    return stage("3.2", 65, [P(1, "shape_l", -2, 2, pins=[0, 3]),
                             P(2, "bar_5", 0, 0, pins=[0, 2, 4]),
                             P(3, "disc_2", 2, 2.5, pins=[0]),
                             P(3, "bar_3", -1, -3, r=90, pins=[0, 2])],
                 holes=[(3, -4.5), (-3, -4.5)], locked=[(0, -4.5)])


BARS = ["bar_3", "bar_4", "bar_5"]
MIX = ["bar_3", "bar_4", "bar_5", "bar_6", "square_2", "disc_2"]
ALL = MIX + ["shape_l", "shape_t", "square_3", "disc_3", "triangle_3", "bar_2"]

# Seeded stages: plan, countdown (s), hard level. Seeds were picked with pick_seeds.py.
PLANS = {
    "4.1": (StagePlan(4, 3, BARS + ["square_2"], free=2, hidden=1), 65, False),
    "4.2": (StagePlan(5, 4, MIX + ["shape_l"], free=2, hidden=1), 70, False),
    "5.1": (StagePlan(5, 4, MIX + ["shape_t"], free=3, hidden=1, keys=1), 70, False),
    "5.2": (StagePlan(6, 5, MIX + ["shape_l", "shape_t"], free=2, hidden=2), 60, True),
    "6.1": (StagePlan(6, 5, ALL, free=2, hidden=1, locked=1, salt=1), 80, False),
    "6.2": (StagePlan(7, 5, ALL, free=3, hidden=1), 80, False),
    "7.1": (StagePlan(7, 6, ALL, free=2, hidden=2, keys=1), 75, False),
    "7.2": (StagePlan(8, 6, ALL, free=2, hidden=2, locked=1), 80, False),
    "8.1": (StagePlan(8, 7, ALL, free=3, hidden=1, keys=1), 90, False),
    "8.2": (StagePlan(8, 7, ALL, free=2, hidden=2, locked=1), 90, False),
    "9.1": (StagePlan(9, 7, ALL, free=2, hidden=2, keys=1), 95, False),
    "9.2": (StagePlan(9, 8, ALL, free=3, hidden=2, locked=1), 90, False),
    "10.1": (StagePlan(10, 8, ALL, free=2, hidden=2, keys=1, locked=1, salt=3), 95, False),
    "10.2": (StagePlan(10, 8, ALL, free=3, hidden=2, keys=1, salt=2), 85, True),
}
SEEDS = {"4.1": 6, "4.2": 2, "5.1": 65, "5.2": 13, "6.1": 18, "7.1": 61, "7.2": 2, "8.1": 67, "8.2": 5, "6.2": 8, "9.1": 4, "10.1": 81, "10.2": 25, "9.2": 71}


BIG = ALL + ["bar_7", "bar_8", "hexagon_3", "plus_3"]


def grown_plan(level, index):
    """Levels 11-30: boards grow from 10 plates on 8 layers to 25-28 plates on all 15.
    Keys and locked holes take turns, holes hidden under plates grow with the board."""
    t = (level - 11) / 19.0
    if level < 22:
        plates = round(10 + 20 * t) + (index - 1) * (1 + level // 15)
    else:  # the board is full: 21 plates at level 22 to 25 at level 30
        plates = round(21 + 4 * (level - 22) / 8) + (index - 1) * (1 + level // 15)
    layers = min(15, round(8 + 7 * t) + (index - 1))
    shapes = ALL if level < 14 else BIG
    keys = 1 if (level + index) % 2 == 0 else 0
    locked = 1 if (level + index) % 2 == 1 or level >= 25 else 0
    free = 3 if level < 20 else 4
    hidden = 2 + plates // 10
    return StagePlan(plates, layers, shapes, free=free, hidden=hidden, locked=locked, keys=keys,
                     extra_pins=(1, 2), salt=level * 10 + index)


for _level in range(11, 31):
    for _index in (1, 2):
        # Hard levels: every fifth level's second stage, with a tighter countdown.
        PLANS["%d.%d" % (_level, _index)] = (grown_plan(_level, _index), 0, _level % 5 == 0 and _index == 2)

# Countdowns of the grown stages (s), from the solution's play time: about four times it early
# on, a little over three times it late and on hard stages.
TIMES = {"11.1": 110, "11.2": 110, "12.1": 115, "12.2": 90, "13.1": 140, "13.2": 160, "14.1": 140, "14.2": 160, "15.1": 125, "16.1": 210, "16.2": 115, "15.2": 110, "17.1": 130, "17.2": 105, "19.1": 315, "20.2": 275, "19.2": 185, "18.1": 225, "18.2": 260, "20.1": 370, "22.1": 225, "22.2": 185, "21.2": 370, "23.1": 175, "23.2": 410, "21.1": 105, "24.2": 105, "25.1": 410, "25.2": 410, "24.1": 105,
         "26.1": 140, "27.1": 155, "28.1": 180, "29.1": 175, "30.2": 280, "26.2": 175, "28.2": 215, "30.1": 235, "29.2": 250, "27.2": 180}
SEEDS.update({"11.1": 1, "11.2": 1, "12.1": 1, "12.2": 2, "13.1": 10, "13.2": 3, "14.1": 1, "14.2": 1, "15.1": 2, "16.1": 1, "16.2": 1, "15.2": 2, "17.1": 4, "22.1": 1, "22.2": 2, "23.1": 13})


def woven(name, time, hard=False, rows=(4.5, 2.5, 0.5, -1.5, -3.5), xs=range(-3, 4), layers=15, holes=(),
          locked=(), shape="bar_2", upright=False):
    """A woven wall: rows of short bars, each overlapping the next by one cell on another layer,
    so that every screw pins two bars; the layers cycle, so the colours run in diagonal bands.
    A bar left on one screw hangs down to the gap above the next row. Upright, the rows are
    columns and the bars stand: one left on its lower screw turns over and hangs below it."""
    plates = []
    for r, y in enumerate(rows):
        for k, x in enumerate(xs):
            pins = [0, len(CELLS[shape]) - 1]  # the end cells, each shared with a neighbour
            layer = 1 + (r * len(xs) + k) % layers
            plates.append(P(layer, shape, y, x, r=90, pins=pins) if upright else P(layer, shape, x, y, pins=pins))
    return stage(name, time, plates, holes=list(holes), locked=list(locked), hard=hard)


# The hard levels 20.2, 25.2 and 30.2 are woven walls, growing to the full board.
BOTTOM = [(-3, -5), (-1, -5), (1, -5), (3, -5)]
STAGES["20.2"] = lambda: woven("20.2", TIMES.get("20.2", 300), hard=True, rows=(4.5, 2, -0.5, -3),
                               xs=[x - 2.5 for x in range(6)], layers=12, holes=BOTTOM[1:3])
STAGES["25.2"] = lambda: woven("25.2", TIMES.get("25.2", 300), hard=True, holes=BOTTOM)
STAGES["30.2"] = lambda: woven("30.2", TIMES.get("30.2", 300), hard=True, xs=[x - 3.5 for x in range(8)],
                               holes=BOTTOM)
# Long weaves of three-cell bars (each overlaps the next by its end cell) in level 17-19.
STAGES["17.2"] = lambda: woven("17.2", TIMES.get("17.2", 300), rows=(4.5, 2, -0.5, -3), xs=(-3, -1, 1, 3),
                               layers=10, holes=[(-3, -5), (3, -5)], locked=[(0, -5)], shape="bar_3")
STAGES["18.1"] = lambda: woven("18.1", TIMES.get("18.1", 300), rows=(-3, -1.5, 0, 1.5, 3), xs=(-3, -1, 1, 3),
                               layers=11, holes=[(-2.25, -5.3), (2.25, -5.3), (0, 5.3)], shape="bar_3",
                               upright=True)
STAGES["18.2"] = lambda: woven("18.2", TIMES.get("18.2", 300), rows=(4.5, 2, -0.5, -3), xs=range(-2, 3),
                               layers=11, holes=[(-1, -5), (1, -5)], locked=[(-3.5, -5)])
STAGES["19.1"] = lambda: woven("19.1", TIMES.get("19.1", 300), rows=(4.5, 2, -0.5, -3),
                               xs=[x - 2.5 for x in range(6)], layers=12, holes=[(-3, -5), (3, -5)],
                               locked=[(0, -5)])
STAGES["19.2"] = lambda: woven("19.2", TIMES.get("19.2", 300), rows=(-3.75, -2.25, -0.75, 0.75, 2.25, 3.75),
                               xs=(-3, -1, 1, 3), layers=12, holes=[(-3, -5.3), (0, -5.3), (3, -5.3), (0, 5.3)],
                               shape="bar_3", upright=True)
STAGES["20.1"] = lambda: woven("20.1", TIMES.get("20.1", 300), rows=(4.5, 2, -0.5, -3), xs=range(-3, 4),
                               layers=12, holes=BOTTOM)
STAGES["21.1"] = lambda: woven("21.1", TIMES.get("21.1", 300), rows=(4.5, 2, -0.5, -3), xs=(-3, -1, 1, 3),
                               layers=13, holes=[(-3, -5), (3, -5)], locked=[(0, -5)], shape="bar_3")
STAGES["21.2"] = lambda: woven("21.2", TIMES.get("21.2", 300), rows=(4.5, 2, -0.5, -3), xs=range(-3, 4),
                               layers=13, holes=BOTTOM[:3], locked=[(3, -5)])
STAGES["23.2"] = lambda: woven("23.2", TIMES.get("23.2", 300), rows=(4.5, 2, -0.5, -3), xs=[x - 3.5 for x in range(8)],
                               layers=14, holes=BOTTOM[1:], locked=[(-3, -5)])
STAGES["24.1"] = lambda: woven("24.1", TIMES.get("24.1", 300), rows=(4.5, 2, -0.5, -3), xs=(-3, -1, 1, 3),
                               layers=14, holes=[(-1, -5), (1, -5)], locked=[(-3, -5), (3, -5)], shape="bar_3")
STAGES["24.2"] = lambda: woven("24.2", TIMES.get("24.2", 300), rows=(4.5, 2, -0.5, -3), xs=(-3, -1, 1, 3),
                               layers=14, holes=[(-3, -5), (-1, -5), (3, -5)], locked=[(1, -5)], shape="bar_3")
STAGES["25.1"] = lambda: woven("25.1", TIMES.get("25.1", 300), rows=(4.5, 2, -0.5, -3),
                               xs=[x - 3.5 for x in range(8)], layers=15, holes=BOTTOM)
for _name in ("17.2", "18.1", "18.2", "19.1", "19.2", "20.1", "20.2", "21.1", "21.2", "23.2", "24.1", "24.2", "25.1",
              "25.2", "30.2"):
    del PLANS[_name]



# ---------------------------------------------------------------- levels 26-30: trellises
def _overlap(a, b, pad=0.05):
    ax = [q[0] for q in a]; ay = [q[1] for q in a]; bx = [q[0] for q in b]; by = [q[1] for q in b]
    return min(ax) < max(bx) + pad and min(bx) < max(ax) + pad and min(ay) < max(by) + pad and min(by) < max(ay) + pad


def layered(plates, layers, start=0):
    """Gives each plate (in order) the next layer of a cycle that no plate it overlaps already
    has, preferring one that no plate in its fall path below has either (a plate falling onto
    one of its own layer stops on it)."""
    polys = [outline(p) for p in plates]
    for i, p in enumerate(plates):
        over = {plates[j].layer for j in range(i) if _overlap(polys[i], polys[j])}
        below = {plates[j].layer for j in range(i)
                 if min(q[0] for q in polys[j]) < max(q[0] for q in polys[i]) - 0.05
                 and min(q[0] for q in polys[i]) < max(q[0] for q in polys[j]) - 0.05}
        cycle = [1 + (start + i + k) % layers for k in range(layers)]
        free = [l for l in cycle if l not in over]
        p.layer = next((l for l in free if l not in below), free[0])
    return plates


def trellis(cols=(-3, -1, 1, 3), ys=(-3, -1, 1, 3), skip=(), skip_upright=()):
    """A trellis: upright three-cell bars stacked in columns (each shares its end screws with
    the bars above and below), and level three-cell bars between neighbouring columns at every
    screw row, so a screw pins up to four bars. `skip` and `skip_upright` leave out level and
    upright bars (named by their middle point)."""
    plates = []
    for x in cols:
        for y in ys:
            if (x, y) not in skip_upright:
                plates.append(P(0, "bar_3", x, y, r=90, pins=[0, 2]))
    rows = sorted({y - 1 for y in ys} | {y + 1 for y in ys})
    for y in rows:
        for a, b in zip(cols, cols[1:]):
            mid = ((a + b) / 2, y)
            if mid not in skip:
                plates.append(P(0, "bar_3", mid[0], y, pins=[0, 2]))
    return plates


TOP3 = [(-2, 5.1), (0, 5.1), (2, 5.1)]
TRELLIS = {
    # name: plates, layers, holes (free ones in open windows or above the trellis, hidden ones under
    # the middle of a level bar), locked holes, keys (key point, screw point), hard
    "26.1": (lambda: trellis(ys=(-2, 0, 2)), 13, TOP3[::2] + [(0, -4.6), (0, 1)], [(2, -4.6)], [], False),
    "26.2": (lambda: trellis(skip=((0, 2), (0, -2), (-2, 4), (2, -4)), skip_upright=((-3, -1), (3, 1))), 14,
             [(0, 2), (0, -2), (-2, 4), (2, 0)], [(2, -5.1)], [((-1, -5.2), (1, 4))], False),
    "27.1": (lambda: trellis(skip=((0, 4), (-2, 0), (2, 0), (0, -4))), 14, TOP3 + [(0, 0), (0, -4)], [(2, -5.1)],
             [((-3, -5.2), (3, 4))], False),
    "27.2": (lambda: trellis(skip=((0, 4), (0, -4)), skip_upright=((-1, 1), (1, -1), (-3, 3))), 15,
             [(0, 4), (-2, 5.1), (2, 5.1), (-1, 1), (0, 2)], [(0, -5.1)], [((3, -5.2), (-3, 4))], False),
    "28.1": (lambda: trellis(skip=((-2, 4), (2, -4))), 15, TOP3 + [(2, -4), (0, 2)], [], [((3, -5.2), (-3, 4))], False),
    "28.2": (lambda: trellis(ys=(-4, -2, 0, 2, 4), skip=((0, 5), (-2, 1), (2, 1), (0, -3), (-2, -5), (2, -5))), 15,
             [(0, 5), (-2, 4), (2, 4), (0, -1)], [(2, -2)], [], False),
    "29.1": (lambda: trellis(), 15, TOP3 + [(0, -1), (-2, 3), (2, 0), (-2, -2)], [(0, -5.1)], [((-3, -5.2), (1, 4))], False),
    "29.2": (lambda: trellis(ys=(-4, -2, 0, 2, 4), skip=((0, 5), (-2, -1), (2, -1), (0, -5))), 15,
             [(0, 5), (-2, 4), (2, 4), (0, 1), (-2, -3)], [], [], False),
    "30.1": (lambda: trellis(ys=(-4, -2, 0, 2, 4), skip=((-2, 5), (2, 5))), 15,
             [(-2, 5), (2, 5), (0, 4), (0, -1), (2, -3)], [(-2, -2)], [], False),
    "30.2": (lambda: trellis(ys=(-4, -2, 0, 2, 4)), 15, [(-2, 4), (0, 4), (2, 4), (0, 1), (-2, -3)], [], [], True),
}


def trellis_stage(name):
    plates, layers, holes, locked, keys, hard = TRELLIS[name]
    return stage(name, TIMES.get(name, 300), layered(plates(), layers), holes=holes, locked=locked, keys=keys,
                 hard=hard)


for _name in TRELLIS:
    STAGES[_name] = (lambda n: (lambda: trellis_stage(n)))(_name)
    PLANS.pop(_name, None)


def seeded(name):
    plan, time, hard = PLANS[name]
    time = TIMES.get(name, time) or 300
    lay = layout.build(SEEDS[name], plan)
    if lay is None:
        raise SystemExit("%s: seed %d gives no layout" % (name, SEEDS[name]))
    return stage(name, time, lay["plates"], lay["holes"], lay["locked"], lay["keys"], hard=hard)


for _name in PLANS:
    STAGES[_name] = (lambda n: (lambda: seeded(n)))(_name)


def main(names):
    rows = []
    for name, fn in STAGES.items():
        if names and name not in names:
            continue
        if name in PLANS and name not in SEEDS:
            continue
        rows.append(fn())
    for r in rows:
        print(json.dumps(r))


if __name__ == "__main__":
    main(sys.argv[1:])
