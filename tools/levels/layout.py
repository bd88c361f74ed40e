"""Seeded stage layouts for the larger stages: plates dropped on a half-unit grid, each new
plate pinned where it crosses plates of other layers (shared screws) plus screws of its own,
then free holes, holes hidden under plates, locked holes and keys.

Every layout is checked as it is built: plates inside the board, plates of one layer apart
(they would push each other), no screw cutting across a plate's edge, holes and keys clear.
A layout is only used once the level checker has found a winning sequence for it
(pick_seeds.py); make_levels.py then writes it again from its seed.
"""
import math
import random

from stagekit import CELLS, P, outline, signed_distance

ROTS = {"bar_2": [0, 90], "bar_3": [0, 90], "bar_4": [0, 90], "bar_5": [0, 90], "bar_6": [0], "bar_7": [0, 90], "bar_8": [0, 90],
        "hexagon_3": [0, 90], "plus_3": [0, 45],
        "square_2": [0], "square_3": [0], "disc_2": [0], "disc_3": [0],
        "shape_l": [0, 90, 180, 270], "shape_t": [0, 90, 180, 270], "triangle_3": [0]}
# Plates that may hang from a single screw (they swing).
SWINGERS = {"bar_3", "bar_4", "bar_5", "shape_l", "shape_t", "disc_2", "disc_3", "square_2", "hexagon_3",
            "plus_3"}

XMIN, XMAX, YMIN, YMAX = -4.35, 4.35, -5.85, 5.85


class StagePlan:
    def __init__(self, plates, layers, shapes, free=1, hidden=1, locked=0, keys=0, swing=0.25,
                 extra_pins=(1, 2), top=5.0, bottom=-4.5, anchor=0.55, salt=0):
        self.plates, self.layers, self.shapes = plates, layers, shapes
        self.free, self.hidden, self.locked, self.keys = free, hidden, locked, keys
        self.swing, self.extra_pins = swing, extra_pins
        self.top, self.bottom, self.anchor = top, bottom, anchor
        self.salt = salt  # another family of layouts for the same seeds


def _snap(v):
    return round(v * 2) / 2


def _inside_board(poly):
    return all(XMIN <= x <= XMAX and YMIN <= y <= YMAX for x, y in poly)


def _apart(a, b, gap=0.12):
    """Whether two outlines are apart by at least `gap` (vertices and edges)."""
    for p in a:
        if signed_distance(p, b) < gap:
            return False
    for p in b:
        if signed_distance(p, a) < gap:
            return False
    return True


def _clear_of_edges(pt, polys):
    return all(not (-0.48 < signed_distance(pt, poly) < 0.48) for poly in polys)


def build(seed, plan):
    rng = random.Random(seed + 100000 * plan.salt)
    plates, polys, screws = [], [], []  # screws: list of points (pins)

    def layer_of(i):
        return 1 + (i * plan.layers) // plan.plates

    for i in range(plan.plates):
        layer = layer_of(i)
        for attempt in range(500):
            shape = rng.choice(plan.shapes)
            r = rng.choice(ROTS[shape])
            cells = [P(layer, shape, 0, 0, r).cell(k) for k in range(len(CELLS[shape]))]
            anchor = None
            others = [(pl, k) for pl in plates if pl.layer != layer for k in range(len(CELLS[pl.shape]))]
            if others and rng.random() < plan.anchor:
                pl, k = rng.choice(others)
                target = pl.cell(k)
                c = rng.randrange(len(cells))
                cx, cy = target[0] - cells[c][0], target[1] - cells[c][1]
                anchor = c
            else:
                cx = _snap(rng.uniform(-3, 3))
                cy = _snap(rng.uniform(plan.bottom, plan.top))
            cand = P(layer, shape, round(cx, 3), round(cy, 3), r)
            poly = outline(cand)
            if not _inside_board(poly):
                continue
            if any(pl.layer == layer and not _apart(poly, pp) for pl, pp in zip(plates, polys)):
                continue
            # Pins: the anchored cell (shared with the plate below), then a few of its own.
            n_cells = len(CELLS[shape])
            order = list(range(n_cells))
            rng.shuffle(order)
            if shape in SWINGERS and rng.random() < plan.swing:
                want = 1
            else:
                want = rng.randint(*plan.extra_pins) + 1
            want = max(1, min(want, n_cells, 3))
            pins = [anchor] if anchor is not None else []
            for k in order:
                if len(pins) >= want:
                    break
                if k in pins:
                    continue
                # Two pins of one plate at least 1.4 apart, so that it is held firmly.
                pk = cand.cell(k)
                if any(math.dist(pk, cand.cell(q)) < 1.4 for q in pins):
                    continue
                pins.append(k)
            # A plate on one screw must hang from it, not stand balanced on it: a pin below the
            # plate's centre moves to its topmost spot.
            if len(pins) == 1 and cand.cell(pins[0])[1] < cand.y - 0.01:
                pins = [max(range(n_cells), key=lambda k: (cand.cell(k)[1], -k))]
            cand.pins = pins
            pts = [cand.cell(k) for k in pins]
            all_polys = polys + [poly]
            if not all(_clear_of_edges(p, all_polys) for p in pts + screws):
                continue
            if not all(-3.6 <= p[0] <= 3.6 and -4.9 <= p[1] <= 4.9 for p in pts):
                continue
            # New screws not crowding old ones (a tap must pick the right one).
            if any(0.01 < math.dist(p, q) < 1.0 for p in pts for q in screws):
                continue
            plates.append(cand)
            polys.append(poly)
            for p in pts:
                if p not in screws:
                    screws.append(p)
            break
        else:
            return None

    grid = [(x / 2, y / 2) for x in range(-6, 7) for y in range(-9, 10)]
    rng.shuffle(grid)

    def far(pt, pts, d):
        return all(math.dist(pt, q) >= d for q in pts)

    free, hidden, locked = [], [], []
    for g in grid:
        if not far(g, screws + free + hidden + locked, 1.05):
            continue
        ds = [signed_distance(g, pp) for pp in polys]
        if len(free) < plan.free and all(d > 0.5 for d in ds):
            free.append(g)
        elif len(hidden) < plan.hidden and any(d < -0.3 for d in ds):
            hidden.append(g)
        elif len(locked) < plan.locked and all(d > 0.5 for d in ds) and far(g, screws + free + hidden, 1.3):
            locked.append(g)
    if len(free) < plan.free or len(hidden) < plan.hidden or len(locked) < plan.locked:
        return None

    keys = []
    for _ in range(plan.keys):
        # Below a plate in its fall path; its screw is one that does not pin that plate.
        for _ in range(200):
            j = rng.randrange(len(plates))
            pl, pp = plates[j], polys[j]
            low = min(y for _, y in pp)
            kp = (_snap(pl.x - rng.choice([0, 0.5])), _snap(low - rng.choice([0.75, 1.0, 1.5])))
            if kp[1] < -4.9 or abs(kp[0]) > 3.4 or not all(signed_distance(kp, q) > 0.55 for q in polys):
                continue
            if not far(kp, screws + free + hidden + locked + [k for k, _ in keys], 1.0):
                continue
            own = {pl.cell(k) for k in pl.pins}
            choices = [s for s in screws if s not in own and all(s != k for _, k in keys)]
            if not choices:
                continue
            keys.append((kp, rng.choice(choices)))
            break
        else:
            return None
    return {"plates": plates, "holes": free + hidden, "locked": locked, "keys": keys}
