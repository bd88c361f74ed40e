#!/usr/bin/env python3
"""Writes the level stages content/scenes/1.1.json ... 30.2.json.

    python3 tools/levels/make_levels.py

Board: 9 x 12 units round the origin (x -4.5..4.5, y -6..6). Plates sit on whole-unit grids
so that their screw spots (stagekit.CELLS) land on tidy points.
"""
import json
import math
import sys

import layout
from layout import StagePlan
import stagekit
from stagekit import CELLS, P, outline, signed_distance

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
    "10.1": (StagePlan(10, 8, ALL, free=2, hidden=2, keys=1, locked=1, salt=3), 85, False),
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

# Countdown of each level slot (s), from its solution's play time; those of 11-30 are worked out
# by order_levels.py (3-6 times the play time, hard stages 3-3.5 times).
TIMES = {"11.1": 160, "11.2": 160, "12.1": 135, "12.2": 210, "13.1": 190, "13.2": 240, "14.1": 175, "14.2": 210, "15.1": 240, "15.2": 115, "16.1": 95, "16.2": 170, "17.1": 150, "17.2": 215, "18.1": 220, "18.2": 275, "19.1": 280, "19.2": 280, "20.1": 330, "20.2": 110, "21.1": 290, "21.2": 300, "22.1": 430, "22.2": 305, "23.1": 370, "23.2": 360, "24.1": 460, "24.2": 295, "25.1": 450, "25.2": 140, "26.1": 125, "26.2": 110, "27.1": 180, "27.2": 165, "28.1": 160, "28.2": 200, "29.1": 230, "29.2": 240, "30.1": 255, "30.2": 230}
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


def _seg_gap(a, b, c, d):
    """Least distance between segments ab and cd."""
    def pt_seg(p, q, r):
        dx, dy = r[0] - q[0], r[1] - q[1]
        t = max(0, min(1, ((p[0] - q[0]) * dx + (p[1] - q[1]) * dy) / (dx * dx + dy * dy)))
        return math.hypot(p[0] - q[0] - t * dx, p[1] - q[1] - t * dy)
    def cross(o, p, q):
        return (p[0] - o[0]) * (q[1] - o[1]) - (p[1] - o[1]) * (q[0] - o[0])
    if cross(a, b, c) * cross(a, b, d) < 0 and cross(c, d, a) * cross(c, d, b) < 0:
        return 0.0
    return min(pt_seg(a, c, d), pt_seg(b, c, d), pt_seg(c, a, b), pt_seg(d, a, b))


BAR_FOR_SPAN = {2: "bar_3", 3: "bar_4", 4: "bar_5"}


def _segments(pl):
    """Centre lines of a bar or plus plate, for telling which plates touch."""
    if pl.shape == "plus_3":
        return [(pl.cell(1), pl.cell(3)), (pl.cell(2), pl.cell(4))]
    return [(pl.cell(0), pl.cell(len(CELLS[pl.shape]) - 1))]


def _mirror_layers(name, plates, layers, band, axis=1):
    """Deals the layers again so that the board maps onto itself under x -> -x with its layers:
    a plate and its mirror image take layers l and swap(l) (1 <-> 2, 3 <-> 4, ...; the last
    `axis` layers alone), so that plates of one layer on one side are plates of one layer on the
    other. A plate that is its own mirror image (on the axis) takes one of the last `axis`
    layers; touching plates never share a layer. A solution found on a phone tilted one way can
    then be played mirrored on a phone tilted the other way (`level_check --tilt G --moves`
    confirms it in the real physics)."""
    swap = lambda l: l if l >= layers - axis else l ^ 1
    def image(pl):
        r = (180 - pl.r) % (90 if pl.shape == "plus_3" else 180)
        return (pl.shape, round(-pl.x, 3) + 0.0, round(pl.y, 3), round(r, 3))
    where = {}
    for k, pl in enumerate(plates):
        where[(pl.shape, round(pl.x, 3) + 0.0, round(pl.y, 3), round(pl.r % (90 if pl.shape == "plus_3" else 180), 3))] = k
    segs = [_segments(pl) for pl in plates]
    touch = lambda a, b: any(_seg_gap(p, q, c, d) < 1.05 for p, q in segs[a] for c, d in segs[b])
    dealt = {}
    for k, pl in enumerate(plates):
        if k in dealt:
            continue
        m = where.get(image(pl))
        if m is None:
            raise SystemExit("%s: %s at (%s, %s) has no mirror image" % (name, pl.shape, pl.x, pl.y))
        want = (len(dealt) // 2 * band) % layers  # one step of the band per pair
        for i in range(layers):
            l = (want + i) % layers
            if (m == k) != (swap(l) == l) or (m != k and touch(k, m) and swap(l) == l):
                continue
            if any(touch(k, j) and dealt[j] == l for j in dealt) or any(
                    touch(m, j) and dealt[j] == swap(l) for j in dealt):
                continue
            dealt[k], dealt[m] = l, swap(l)
            break
        else:
            raise SystemExit("%s: no layer left for %s at (%s, %s)" % (name, pl.shape, pl.x, pl.y))
    for k, pl in enumerate(plates):
        pl.layer = dealt[k] + 1


def frame(name, time, bars, layers, holes=(), locked=(), keys=(), hard=False, band=1, hangs=(), flowers=(),
          crosses=(), studs=False, scenes=None, mirror=False):
    """A frame of bars between screw nodes: each bar runs from node to node with a screw at
    either end (a long bar also takes the screws of the nodes it crosses), so every screw pins
    the bars that meet there and the tint of each bar shows between the heads. Layers are dealt
    out in the listed order (`band` layers further on each bar, so colours run in bands); bars
    that touch never share a layer, as plates of one layer collide. `hangs`: nodes with a short
    bar hanging below them on that screw alone. `flowers`: nodes with a plus plate held at its
    centre by the node's screw, its arms level and upright. `crosses`: pairs of window centres
    two apart across a bar, each joined by a three-cell bar on screws of its own there. `studs`:
    a three-cell bar whose middle is clear of every other plate, hole and key takes a third screw
    there, so that it stays put on that screw alone (`studs` a number: that many of those bars).
    `mirror`: the layers dealt again so that the frame maps onto itself under x -> -x (True, or
    how many layers to keep for plates on the axis; see _mirror_layers)."""
    plates, dealt = [], []
    for k, (a, b) in enumerate(bars):
        span = round(math.hypot(b[0] - a[0], b[1] - a[1]))
        shape = BAR_FOR_SPAN[span]
        want = (k * band) % layers
        near = {dealt[j] for j, (c, d) in enumerate(bars[:k]) if _seg_gap(a, b, c, d) < 1.05}
        layer = next((want + i) % layers for i in range(layers) if (want + i) % layers not in near)
        dealt.append(layer)
        mid = (round((a[0] + b[0]) / 2, 3), round((a[1] + b[1]) / 2, 3))
        deg = round(math.degrees(math.atan2(b[1] - a[1], b[0] - a[0])), 3)
        plates.append(P(layer + 1, shape, mid[0], mid[1], r=deg, pins=[0, len(CELLS[shape]) - 1]))
    # A long bar crossing a node takes that screw too (a screw pins every plate under it).
    nodes = {p for ab in bars for p in ab}
    for pl in plates:
        for i in range(1, len(CELLS[pl.shape]) - 1):
            if pl.cell(i) in nodes:
                pl.pins.append(i)
    for k, node in enumerate(hangs):
        low = (node[0], round(node[1] - 1, 3))
        near = {dealt[j] for j, (c, d) in enumerate(bars) if _seg_gap(node, low, c, d) < 1.05}
        want = ((len(bars) + k) * band) % layers
        layer = next((want + i) % layers for i in range(layers) if (want + i) % layers not in near)
        plates.append(P(layer + 1, "bar_2", node[0], round(node[1] - 0.5, 3), r=-90, pins=[0]))
        dealt.append(layer)
    hung = [(n, (n[0], round(n[1] - 1, 3))) for n in hangs]
    for k, c in enumerate(flowers):
        arms = [((c[0] - 1, c[1]), (c[0] + 1, c[1])), ((c[0], c[1] - 1), (c[0], c[1] + 1))]
        near = {dealt[j] for j, (a, b) in enumerate(list(bars) + hung) for d, e in arms if _seg_gap(a, b, d, e) < 1.05}
        want = ((len(bars) + len(hangs) + k) * band) % layers
        layer = next((want + i) % layers for i in range(layers) if (want + i) % layers not in near)
        plates.append(P(layer + 1, "plus_3", c[0], c[1], pins=[0]))
        dealt.append(layer)
    arms = [(d, e) for c in flowers for d, e in (((c[0] - 1, c[1]), (c[0] + 1, c[1])), ((c[0], c[1] - 1), (c[0], c[1] + 1)))]
    for k, (a, b) in enumerate(crosses):
        near = {dealt[j] for j, (c, d) in enumerate(list(bars) + hung) if _seg_gap(a, b, c, d) < 1.05}
        near |= {dealt[len(bars) + len(hangs) + j // 2] for j, (c, d) in enumerate(arms) if _seg_gap(a, b, c, d) < 1.05}
        near |= {dealt[len(bars) + len(hangs) + len(flowers) + j] for j, (c, d) in enumerate(crosses[:k])
                 if _seg_gap(a, b, c, d) < 1.05}
        want = ((len(bars) + len(hangs) + len(flowers) + k) * band) % layers
        layer = next((want + i) % layers for i in range(layers) if (want + i) % layers not in near)
        mid = (round((a[0] + b[0]) / 2, 3), round((a[1] + b[1]) / 2, 3))
        deg = round(math.degrees(math.atan2(b[1] - a[1], b[0] - a[0])), 3)
        plates.append(P(layer + 1, "bar_3", mid[0], mid[1], r=deg, pins=[0, 2]))
        dealt.append(layer)
    nodes |= set(flowers) | {p for ab in crosses for p in ab}
    if mirror:  # True, or how many layers are kept for plates on the axis
        _mirror_layers(name, plates, layers, band, 1 if mirror is True else mirror)
    if studs:
        marks = list(holes) + list(locked) + [k for k, _ in keys]
        clear = [pl for pl in plates[:len(bars)] if pl.shape == "bar_3" and all(
            math.hypot(pl.cell(1)[0] - h[0], pl.cell(1)[1] - h[1]) >= 1.0 for h in marks) and all(
            q is pl or abs(signed_distance(pl.cell(1), outline(q))) >= 0.47 for q in plates)]
        if studs is not True and studs < len(clear) and mirror:  # that many, in mirror pairs, from the top
            left = [pl for pl in clear if pl.x < 0]
            pairs = [(pl, next(q for q in clear if q.shape == pl.shape and abs(q.x + pl.x) < 1e-6 and
                                abs(q.y - pl.y) < 1e-6)) for pl in left]
            pairs = [pairs[len(pairs) * k // (studs // 2)] for k in range(studs // 2)]
            clear = [pl for pair in pairs for pl in pair]
        elif studs is not True and studs < len(clear):  # that many, spread over the clear bars in reading order
            clear = [clear[len(clear) * k // studs] for k in range(studs)]
        for pl in clear:
            pl.pins.append(1)
            nodes.add(pl.cell(1))
    for pl in plates:
        for i in pl.pins:
            if pl.cell(i) not in nodes:
                raise SystemExit("%s: %s pinned off the nodes at %s" % (name, pl.shape, pl.cell(i)))
    return stage(name, time, plates, holes=list(holes), locked=list(locked), keys=list(keys), hard=hard,
                 scenes=scenes)


def grid_bars(xs, ys, skip=()):
    """Bars of a square frame over the nodes xs x ys: across each row, then down each column;
    `skip` names bars left out by their (node, node) pair."""
    out = []
    for y in ys:
        out += [((a, y), (b, y)) for a, b in zip(xs, xs[1:])]
    for x in xs:
        out += [((x, a), (x, b)) for a, b in zip(ys, ys[1:])]
    return [ab for ab in out if ab not in skip and (ab[1], ab[0]) not in skip]


S2 = round(math.sqrt(2), 3)


def trellis_bars(odd=False, skip=()):
    """Bars of a diamond trellis: nodes at (i, j) * sqrt 2 with i + j even (odd: i + j odd),
    i in -2..2, j in -3..3, each bar joining two diagonal neighbours; read row by row."""
    out = []
    for j in range(-3, 3):
        for i in range(-2, 3):
            if (i + j) % 2 != (1 if odd else 0):
                continue
            for di in (1, -1):
                if -2 <= i + di <= 2:
                    out.append(((round(i * S2, 3), round(j * S2, 3)), (round((i + di) * S2, 3), round((j + 1) * S2, 3))))
    out.sort(key=lambda ab: (-max(ab[0][1], ab[1][1]), ab[0][0] + ab[1][0]))
    return [ab for ab in out if ab not in skip]


# Frames of three-cell bars: diamond trellises (a bar left on one screw hangs clear of the
# screws below) and square lattices with short bars hanging under the bottom row. Like every
# stage of 11-25 they are named as composed; SLOTS says where each is played.
COLS = [-3, -1, 1, 3]
ROWS = [4.5, 2.5, 0.5, -1.5, -3.5]
UNDER = [(-2, -5), (0, -5), (2, -5)]  # board holes under the lattice, between its columns
STAGES["18.2"] = lambda: frame(
    "18.2", TIMES.get("18.2", 300),
    trellis_bars(odd=True, skip=[((-2 * S2, -3 * S2), (-S2, -2 * S2)), ((2 * S2, -3 * S2), (S2, -2 * S2)),
                                 ((-S2, 2 * S2), (-2 * S2, 3 * S2)), ((S2, 2 * S2), (2 * S2, 3 * S2))]),
    11, holes=[(-S2, -3 * S2), (S2, -3 * S2), (0, 0)], locked=[(-2 * S2, 0)])
STAGES["19.1"] = lambda: frame("19.1", TIMES.get("19.1", 300), trellis_bars(), 12,
                               holes=[(-2 * S2, -3 * S2), (0, -3 * S2), (2 * S2, -3 * S2)], locked=[(0, 3 * S2)],
                               keys=[((0, S2), (-S2, -3 * S2))])
STAGES["20.2"] = lambda: frame("20.2", TIMES.get("20.2", 300), trellis_bars(odd=True), 12, hard=True, band=5,
                               holes=[(-S2, -3 * S2), (S2, -3 * S2)])
STAGES["20.1"] = lambda: frame(
    "20.1", TIMES.get("20.1", 300),
    grid_bars(COLS, ROWS, skip=[((-1, 4.5), (-1, 2.5)), ((1, 4.5), (1, 2.5)), ((-1, -1.5), (1, -1.5))]), 12,
    holes=UNDER, keys=[((0, 3.5), (3, -3.5))])
STAGES["21.2"] = lambda: frame(
    "21.2", TIMES.get("21.2", 300),
    grid_bars(COLS, ROWS, skip=[((-1, 0.5), (1, 0.5)), ((-3, 0.5), (-3, -1.5)), ((3, 0.5), (3, -1.5))]), 13,
    band=4, holes=UNDER[:2] + [(0, 0.5)], locked=[(2, -5)])
STAGES["23.2"] = lambda: frame(
    "23.2", TIMES.get("23.2", 300),
    grid_bars(COLS, ROWS, skip=[((-1, 2.5), (1, 2.5)), ((-1, -1.5), (-1, -3.5)), ((1, -1.5), (1, -3.5))]), 14,
    hangs=[(x, -3.5) for x in COLS], holes=[(-2, -5), (2, -5), (0, 1.5)], locked=[(0, -5)],
    keys=[((-2, 3.5), (1, 0.5))])
STAGES["25.1"] = lambda: frame(
    "25.1", TIMES.get("25.1", 300),
    grid_bars(COLS, ROWS, skip=[((-3, 4.5), (-1, 4.5)), ((1, 4.5), (3, 4.5)), ((-1, 0.5), (1, 0.5))]), 15,
    band=2, hangs=[(x, -3.5) for x in COLS], holes=UNDER + [(0, 4.5)], keys=[((0, 3.5), (-3, -3.5))])
# The hard 25.2: the offset trellis of 20.2 with a short bar hanging from each node of its upper
# part; each covers the cell below its node, so a careless move soon leaves no free hole.
CHIMES = [(-2 * S2, 3 * S2), (0, 3 * S2), (2 * S2, 3 * S2), (-S2, 2 * S2), (S2, 2 * S2), (-2 * S2, S2), (0, S2),
          (2 * S2, S2), (-S2, 0), (S2, 0), (0, -S2)]
STAGES["25.2"] = lambda: frame("25.2", TIMES.get("25.2", 300), trellis_bars(odd=True), 15, hard=True, band=4,
                               hangs=CHIMES, holes=[(-S2, -3 * S2), (S2, -3 * S2)])

# Long weaves of three-cell bars (each overlaps the next by its end cell) in level 17-19.
STAGES["17.2"] = lambda: woven("17.2", TIMES.get("17.2", 300), rows=(-3.5, -1.75, 0, 1.75, 3.5), xs=(-3, -1, 1, 3),
                               layers=12, holes=[(-2.6, -5), (0.9, -5), (2.6, -5)], locked=[(-0.9, -5)],
                               shape="bar_3", upright=True)
STAGES["18.1"] = lambda: woven("18.1", TIMES.get("18.1", 300), rows=(-3, -1.5, 0, 1.5, 3), xs=(-3, -1, 1, 3),
                               layers=11, holes=[(-2.25, -5), (2.25, -5), (0, 5)], shape="bar_3",
                               upright=True)
STAGES["19.2"] = lambda: woven("19.2", TIMES.get("19.2", 300), rows=(-3.5, -2.1, -0.7, 0.7, 2.1, 3.5),
                               xs=(-3, -1, 1, 3), layers=12, holes=[(-2.8, -5), (0, -5), (2.8, -5), (0, 5)],
                               shape="bar_3", upright=True)
STAGES["21.1"] = lambda: woven("21.1", TIMES.get("21.1", 300), rows=(-3.5, -1.75, 0, 1.75, 3.5), xs=(-3, -1, 1, 3),
                               layers=13, holes=[(-2.6, -5), (-0.9, -5), (0.9, -5), (0, 5)], locked=[(2.6, -5)],
                               shape="bar_3", upright=True)
STAGES["24.2"] = lambda: woven("24.2", TIMES.get("24.2", 300), rows=(-3.5, -1.75, 0, 1.75, 3.5), xs=(-2.5, -0.5, 1.5, 3.5),
                               layers=14, holes=[(-2.6, -5), (-0.9, -5), (2.6, -5)], locked=[(0.9, -5)],
                               shape="bar_3", upright=True)
for _name in ("17.2", "18.1", "18.2", "19.1", "19.2", "20.1", "20.2", "21.1", "21.2", "23.2", "24.1", "24.2", "25.1",
              "25.2", "30.2"):
    del PLANS[_name]


# Play order of levels 11-30: the slot each composition is played in, where that is not its
# own name (the rule is in content/scenes/LEVELS.md, "Order of levels 11-30"). Scene and
# solution files carry the slot's name; TIMES holds each slot's countdown.
SLOTS = {"11.1": "11.2", "11.2": "11.1", "12.1": "12.2", "12.2": "14.1", "13.1": "15.1", "14.1": "12.1", "14.2": "13.1", "15.1": "14.2", "16.1": "16.2", "16.2": "24.1", "17.2": "18.2", "18.1": "19.1", "18.2": "21.2", "19.1": "20.1", "19.2": "23.1", "20.1": "16.1", "21.1": "23.2", "21.2": "22.2", "22.1": "25.1", "22.2": "21.1", "23.1": "22.1", "23.2": "18.1", "24.1": "24.2", "24.2": "19.2", "25.1": "17.2", "26.1": "30.2", "26.2": "28.1", "27.1": "28.2", "27.2": "29.1", "28.1": "26.1", "28.2": "26.2", "29.1": "30.1", "29.2": "27.2", "30.1": "27.1", "30.2": "29.2"}
_SLOT_OF = {c: s for s, c in SLOTS.items()}


def stage(name, time, *args, **kw):
    """stagekit.stage under the slot the composition is played in, with that slot's countdown."""
    slot = _SLOT_OF.get(name, name)
    return stagekit.stage(slot, TIMES.get(slot, time), *args, **kw)


# ---------------------------------------------------------------- levels 26-30: diamond lattices
def N(i, j):
    """Node (i, j) of a diamond lattice: (i, j) * sqrt 2."""
    return (round(i * S2, 3), round(j * S2, 3))


def long_bars(bars, spans):
    """Joins the two bars of a diamond lattice that meet in line at a node into one five-cell bar:
    `spans` names each long bar by its end nodes (two steps apart)."""
    out = list(bars)
    for a, b in spans:
        mid = (round((a[0] + b[0]) / 2, 3), round((a[1] + b[1]) / 2, 3))
        for half in ((a, mid), (mid, b)):
            out = [ab for ab in out if ab != half and (ab[1], ab[0]) != half]
        out.append((a, b))
    return out


# Levels 26-30: diamond lattices on the full board, all fifteen layers. A bar left on one screw
# hangs straight down to the node below, whose hole it then covers; short bars hanging from
# nodes ("chimes") cover the window under them, a hole there opens when the chime falls; plus
# plates ("flowers") sit on a node, held by its screw with the bars there, and cover the four
# windows round it; five-cell bars run across a node.
# Fewer free holes and more chimes towards level 30 punish careless moves more often. Named as
# composed; SLOTS says where each is played.
EVEN_BOTTOM = [N(-2, -3), N(0, -3), N(2, -3)]  # windows along the bottom of the even lattice
ODD_BOTTOM = [N(-1, -3), N(1, -3)]
KEY_LOW = (0, -5.2)  # a key under the lattice, in the fall path of the plates over the middle
DIAMONDS = {
    # name: bars, layers, hangs, flowers, holes (free ones, then hidden ones), locked, keys, hard
    "26.1": (lambda: trellis_bars(skip=[(N(0, 2), N(-1, 3)), (N(0, 2), N(1, 3))]), [N(-1, 3), N(1, 3), N(0, 0)],
             [], EVEN_BOTTOM + [N(0, -1)], [N(0, 3)], [(N(-2, 1), N(-1, -3)), (N(2, 1), N(1, -3))], False),
    "26.2": (lambda: trellis_bars(odd=True), [N(-2, 3), N(2, 3), N(0, 1), N(-1, 0), N(1, 0)], [],
             ODD_BOTTOM + [N(0, 2), N(-1, -1)], [N(2, 0)], [(N(0, -2), N(2, -3))], False),
    "27.1": (lambda: long_bars(trellis_bars(), [(N(-2, -2), N(0, 0)), (N(2, -2), N(0, 0))]),
             [N(-1, 3), N(-2, 2), N(2, 2), N(0, 2), N(-1, 1), N(1, 1)], [N(0, -2)],
             EVEN_BOTTOM[::2] + [N(0, 1), N(-1, 2)], [N(2, 1)], [(N(-2, -1), N(1, -3))], False),
    "27.2": (lambda: trellis_bars(odd=True), [N(-2, 3), N(0, 3), N(2, 3), N(-1, 2), N(1, 2), N(0, 1), N(-2, -1),
                                            N(2, -1)],
             [], ODD_BOTTOM + [N(0, 2), N(-2, -2)], [N(2, -2)], [(N(-2, 0), N(-1, -2))], False),
    "28.1": (lambda: long_bars(trellis_bars(), [(N(-1, -3), N(1, -1)), (N(1, -3), N(-1, -1))]),
             [N(-1, 3), N(1, 3), N(-2, 2), N(0, 2), N(2, 2), N(-1, 1), N(1, 1), N(-2, 0), N(2, 0)], [N(0, -2)],
             EVEN_BOTTOM + [N(0, 1)], [N(1, 2)], [(KEY_LOW, N(2, 0))], False),
    "28.2": (lambda: trellis_bars(odd=True, skip=[(N(0, -1), N(-1, 0)), (N(0, -1), N(1, 0))]),
             [N(-2, 3), N(0, 3), N(2, 3), N(-1, 2), N(1, 2), N(-2, 1), N(0, 1), N(2, 1), N(-1, 0), N(1, 0)], [],
             ODD_BOTTOM + [N(0, 0), N(-2, 2)], [N(2, -2)], [(N(-2, -2), N(0, -1))], False),
    "29.1": (lambda: trellis_bars(), [N(-1, 3), N(-2, 2), N(0, 2), N(2, 2), N(1, 1), N(0, 0), N(2, 0)], [N(0, -2)],
             EVEN_BOTTOM[::2] + [N(0, 1), N(-1, 2), N(1, 0)], [N(0, -3)], [(KEY_LOW, N(-2, 0))], False),
    # The hard one, played at 30.2: the odd lattice under a roof of two long bars, six chimes and
    # studs on the bars clear of them, over a long game (about 40 moves).
    "29.2": (lambda: long_bars(trellis_bars(odd=True), [(N(-2, 1), N(0, 3)), (N(2, 1), N(0, 3))]),
             [N(0, 3), N(2, 3), N(0, 1), N(-1, 0), N(0, -1), N(-2, -1)], [], [N(1, 3)] + ODD_BOTTOM + [N(0, 0), N(0, -2)], [N(-2, -2)],
             [((-S2, -5.2), N(2, -3))], True),
    "30.1": (lambda: trellis_bars(), [N(1, 3), N(-2, 2), N(0, 2), N(2, 2), N(-1, 1), N(1, 1), N(-2, 0), N(2, 0),
                                      N(-1, -1), N(1, -1)], [N(0, -2)],
             EVEN_BOTTOM + [N(0, 1)], [N(2, -1)], [(KEY_LOW, N(1, -3))], False),
    # 30.2: a chime under every node but the bottom row, a flower among them at the bottom, two
    # free holes along the top and one hidden in the middle.
    "30.2": (lambda: trellis_bars(), [N(-1, 3), N(1, 3), N(-2, 2), N(0, 2), N(2, 2), N(-1, 1), N(1, 1), N(-2, 0),
                                      N(0, 0), N(2, 0), N(-1, -1), N(1, -1), N(-2, -2), N(0, -2), N(2, -2)],
             [N(0, -2)], [N(0, 3), N(2, 3), N(0, 1)], [N(2, -1)], [], False),
}


# Cross bars: a three-cell bar across a lattice bar, joining the centres of the two windows on
# either side of it, with a screw of its own in each (composed where no chime, flower, hole or
# key is in the way). Taken off one screw it swings until it leans on the screw of the node
# below that window (the board model stops it there too).
#
# Studs (see frame): a third screw in the middle of every bar clear of chimes, flowers, holes
# and keys. Lattices with studs have fewer chimes, so that more bars are clear.
CROSSES = {
    "29.1": [(N(-2, -1), N(-1, 0)), (N(0, 3), N(1, 2))],
    "26.2": [(N(-2, 0), N(-1, 1))],
}

# Lattices whose bars take studs: composition name -> True (every clear bar) or how many.
STUDDED = {"29.2": True, "26.2": 2, "27.1": True, "28.2": True, "30.1": True, "27.2": 2, "26.1": 2}

# Lattices laid out the same under x -> -x, layers too (see _mirror_layers), so that a solution
# found tilted one way can be tried mirrored on the other; their studs and keys come in mirror
# pairs.
MIRRORED = {"26.1"}


def diamond_stage(name):
    bars, hangs, flowers, holes, locked, keys, hard = DIAMONDS[name]
    return frame(name, TIMES.get(name, 300), bars(), 15, holes=holes, locked=locked, keys=keys, hard=hard, band=4,
                 hangs=hangs, flowers=flowers, crosses=CROSSES.get(name, ()), studs=STUDDED.get(name, False),
                 mirror=name in MIRRORED)


for _name in DIAMONDS:
    STAGES[_name] = (lambda n: (lambda: diamond_stage(n)))(_name)
    PLANS.pop(_name, None)


# Board holes of seeded stages moved by hand after the layout, so that the stage stays winnable
# with the phone tilted either way: composition name -> [(hole as laid out, where it goes)];
# a hole laid out as None is added (after the laid-out ones).
HOLE_EDITS = {
    "10.1": [(None, (1.5, 5.0))],
    "10.2": [((2.5, 3.0), (3.0, 2.5))],  # clear of the short bar that hangs from (2, 4.5)
    "11.2": [(None, (3.0, -4.5))],
    "12.1": [(None, (3.0, 3.5))],
    "15.1": [(None, (-2.0, 2.5)), (None, (3.0, 4.5))],  # room left of the screw cluster, top right
    "16.1": [(None, (3.5, -4.5))],  # bottom right, where plates falling to the left leave it open
}


def edit_holes(name, holes):
    holes = list(holes)
    for old, new in HOLE_EDITS.get(name, ()):
        if old is None:
            holes.append(new)
        elif old in holes:
            holes[holes.index(old)] = new
        else:
            raise SystemExit("%s: no laid-out hole at %s to move" % (name, old))
    return holes


# Plates of seeded stages put on another layer after the layout, for the same reason:
# composition name -> [((layer, shape, x, y) as laid out, new layer)].
LAYER_EDITS = {
    # The one-screw T hanging from (2, 2) falls clear of the L plate below it instead of
    # landing aslant on it (plates of one layer collide) and covering the hole at (2, 2).
    "15.1": [((2, "shape_t", 2.5, 2.0), 10)],
}


def edit_layers(name, plates):
    for (layer, shape, x, y), new in LAYER_EDITS.get(name, ()):
        found = [p for p in plates if (p.layer, p.shape, p.x, p.y) == (layer, shape, x, y)]
        if not found:
            raise SystemExit("%s: no laid-out %s at (%s, %s) on layer %d to move" % (name, shape, x, y, layer))
        found[0].layer = new
    return plates


def seeded(name):
    plan, time, hard = PLANS[name]
    time = TIMES.get(name, time) or 300
    lay = layout.build(SEEDS[name], plan)
    if lay is None:
        raise SystemExit("%s: seed %d gives no layout" % (name, SEEDS[name]))
    return stage(name, time, edit_layers(name, lay["plates"]), edit_holes(name, lay["holes"]), lay["locked"],
                 lay["keys"], hard=hard)


for _name in PLANS:
    STAGES[_name] = (lambda n: (lambda: seeded(n)))(_name)


def main(names):
    rows = []
    for name, fn in STAGES.items():
        if names and _SLOT_OF.get(name, name) not in names:
            continue
        if name in PLANS and name not in SEEDS:
            continue
        rows.append(fn())
    for r in rows:
        print(json.dumps(r))


if __name__ == "__main__":
    main(sys.argv[1:])
