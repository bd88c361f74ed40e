#!/usr/bin/env python3
"""Writes the plate pictures (SVG) and their meta files (JSON) under content/resources/Plates/.

Every plate is described once, as a chain of circles in world units (y up, centred on the
picture centre): a convex corner is a circle the outline runs counter-clockwise around, a
concave corner one it runs clockwise around (negative radius). The drawn edge (SVG arcs and
lines), the inset rim lines of the wood look and the physics outline (points) all come from that
one description, so the outline always matches the drawn edge.

    python3 tools/plate_art.py            # rewrite all plates
"""
import json
import math
import os
import random

PPU = 100  # pixels per world unit
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "resources", "Plates")

# Colours: light, warm and near neutral, so the per-layer tint multiplies into clear colours.
WOOD_TOP = "#FFFBF3"
WOOD_BOTTOM = "#F2E3CA"
GRAIN = "#C9A97F"
GRAIN_LIGHT = "#FFFFFF"
EDGE = "#B08A60"
HIGHLIGHT = "#FFFFFF"
SIDE = "#DCC29C"


# ----------------------------------------------------------------------------- geometry
def tangent(a, b):
    """Outer tangent from circle a to circle b, each (cx, cy, rho); rho < 0 for concave.
    Returns the outward normal n of the tangent line; the line touches a at c_a + rho_a n."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    L = math.hypot(dx, dy)
    ux, uy = dx / L, dy / L
    px, py = uy, -ux  # right-hand normal of the centre line: outward for a CCW chain
    k = (a[2] - b[2]) / L
    s = math.sqrt(max(0.0, 1 - k * k))
    return (k * ux + s * px, k * uy + s * py)


def chain(corners, inset=0.0):
    """Returns a list of segments for the outline inset by `inset` world units:
    ('arc', cx, cy, rho, a0, a1) pieces (from angle a0 to a1 around the centre; CCW when rho > 0)
    in order, each followed implicitly by a straight line to the next arc's start."""
    cs = [(x, y, r - inset) for (x, y, r) in corners]
    n = len(cs)
    if n == 1:
        x, y, r = cs[0]
        return [("arc", x, y, r, 0.0, 2 * math.pi)]
    normals = [tangent(cs[i], cs[(i + 1) % n]) for i in range(n)]  # edge i: corner i -> i+1
    segs = []
    for i in range(n):
        x, y, r = cs[i]
        nin = normals[(i - 1) % n]
        nout = normals[i]
        sg = 1 if r > 0 else -1
        a0 = math.atan2(sg * nin[1], sg * nin[0])
        a1 = math.atan2(sg * nout[1], sg * nout[0])
        if r > 0:
            while a1 < a0 - 1e-9:
                a1 += 2 * math.pi
        else:
            while a1 > a0 + 1e-9:
                a1 -= 2 * math.pi
        segs.append(("arc", x, y, r, a0, a1))
    return segs


def arc_point(seg, a):
    _, x, y, r, _, _ = seg
    ar = abs(r)
    return (x + ar * math.cos(a), y + ar * math.sin(a))


def outline_points(corners, per_half_circle=8, inset=0.0):
    """Physics points: every arc split into pieces of at most 180/per_half_circle degrees."""
    pts = []
    for seg in chain(corners, inset):
        _, x, y, r, a0, a1 = seg
        sweep = a1 - a0
        full = abs(sweep) >= 2 * math.pi - 1e-9
        steps = max(1, int(math.ceil(abs(sweep) / (math.pi / per_half_circle) - 1e-6)))
        last = steps if not full else steps - 1
        for j in range(0, last + 1):
            a = a0 + sweep * j / steps
            p = arc_point(seg, a)
            if not pts or math.hypot(p[0] - pts[-1][0], p[1] - pts[-1][1]) > 1e-6:
                pts.append(p)
    if len(pts) > 1 and math.hypot(pts[0][0] - pts[-1][0], pts[0][1] - pts[-1][1]) < 1e-6:
        pts.pop()
    return pts


def dense_points(corners, inset=0.0):
    return outline_points(corners, per_half_circle=48, inset=inset)


class Canvas:
    def __init__(self, w_units, h_units):
        self.w = round(w_units * PPU)
        self.h = round(h_units * PPU)

    def px(self, p):
        return (self.w / 2 + p[0] * PPU, self.h / 2 - p[1] * PPU)

    def path(self, corners, inset=0.0):
        """SVG path data of the outline inset by `inset` world units, with true arcs."""
        segs = chain(corners, inset)
        d = []
        for i, seg in enumerate(segs):
            _, x, y, r, a0, a1 = seg
            ar = abs(r) * PPU
            sweep = a1 - a0
            p0 = self.px(arc_point(seg, a0))
            d.append(("M" if i == 0 else "L") + f"{p0[0]:.2f},{p0[1]:.2f}")
            if abs(r) < 1e-9 or abs(sweep) < 1e-9:
                continue
            # Screen y points down: a counter-clockwise world arc is a sweep-flag 0 arc.
            flag = 0 if sweep > 0 else 1
            if abs(sweep) >= 2 * math.pi - 1e-9:
                mid = self.px(arc_point(seg, a0 + sweep / 2))
                d.append(f"A{ar:.2f},{ar:.2f} 0 0 {flag} {mid[0]:.2f},{mid[1]:.2f}")
                d.append(f"A{ar:.2f},{ar:.2f} 0 0 {flag} {p0[0]:.2f},{p0[1]:.2f}")
                continue
            p1 = self.px(arc_point(seg, a1))
            large = 1 if abs(sweep) > math.pi else 0
            d.append(f"A{ar:.2f},{ar:.2f} 0 {large} {flag} {p1[0]:.2f},{p1[1]:.2f}")
        d.append("Z")
        return " ".join(d)


def inside(poly, x, y):
    c = False
    n = len(poly)
    for i in range(n):
        x1, y1 = poly[i]
        x2, y2 = poly[(i + 1) % n]
        if (y1 > y) != (y2 > y):
            t = (y - y1) / (y2 - y1)
            if x < x1 + t * (x2 - x1):
                c = not c
    return c


# ----------------------------------------------------------------------------- wood look
def grain_lines(cv, corners, w, h, seed, rings=False):
    """Wavy grain running along x (or rings for discs), cut to the part of the plate that lies
    at least 0.09 units inside the edge. Returns SVG elements."""
    rnd = random.Random(seed)
    safe = dense_points(corners, inset=0.075)
    out = []
    if rings:
        r_max = min(w, h) / 2 - 0.12
        r = 0.10 + rnd.uniform(0, 0.05)
        cx, cy = rnd.uniform(-0.08, 0.08), rnd.uniform(-0.08, 0.08)
        i = 0
        while r < r_max:
            pts = []
            wob = rnd.uniform(0.01, 0.03)
            ph = rnd.uniform(0, 6.28)
            for j in range(73):
                a = j / 72 * 2 * math.pi
                rr = r + wob * math.sin(3 * a + ph)
                pts.append(cv.px((cx + rr * math.cos(a), cy + rr * math.sin(a))))
            d = "M" + " L".join(f"{x:.1f},{y:.1f}" for x, y in pts) + " Z"
            op = 0.42 if i % 2 == 0 else 0.26
            out.append(f'<path d="{d}" fill="none" stroke="{GRAIN}" stroke-width="{2.2 if i % 2 == 0 else 1.4}" '
                       f'stroke-opacity="{op}"/>')
            r += rnd.uniform(0.13, 0.2)
            i += 1
        return out
    n_lines = max(3, int(h / 0.16))
    for k in range(n_lines):
        y0 = -h / 2 + (k + 0.5 + rnd.uniform(-0.25, 0.25)) * h / n_lines
        amp = rnd.uniform(0.012, 0.035)
        freq = rnd.uniform(0.7, 1.6)
        ph = rnd.uniform(0, 6.28)
        runs, cur = [], []
        steps = int(w * 40) + 1
        for j in range(steps + 1):
            x = -w / 2 + w * j / steps
            y = y0 + amp * math.sin(freq * x * 2 + ph) + 0.5 * amp * math.sin(freq * x * 5.3 + 2 * ph)
            if inside(safe, x, y):
                cur.append((x, y))
            elif cur:
                runs.append(cur)
                cur = []
        if cur:
            runs.append(cur)
        for run in runs:
            if len(run) < 4:
                continue
            # grain fades in and out: split into a couple of dashes of irregular length
            i = 0
            while i < len(run) - 3:
                ln = rnd.randint(12, 50)
                gap = rnd.randint(3, 14)
                piece = run[i:i + ln]
                if len(piece) >= 4:
                    d = "M" + " L".join(f"{cv.px(p)[0]:.1f},{cv.px(p)[1]:.1f}" for p in piece)
                    strong = rnd.random() < 0.45
                    out.append(f'<path d="{d}" fill="none" stroke="{GRAIN}" stroke-width="{2.0 if strong else 1.3}" '
                               f'stroke-opacity="{0.45 if strong else 0.28}" stroke-linecap="round"/>')
                i += ln + gap
    # a soft light streak or two
    return out


def knot(cv, corners, x, y, size):
    safe = dense_points(corners, inset=0.12)
    if not all(inside(safe, x + dx * size * 1.6, y + dy * size) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
        return []
    cx, cy = cv.px((x, y))
    rx, ry = size * 1.6 * PPU, size * PPU
    return [
        f'<ellipse cx="{cx:.1f}" cy="{cy:.1f}" rx="{rx:.1f}" ry="{ry:.1f}" fill="none" stroke="{GRAIN}" '
        f'stroke-width="1.4" stroke-opacity="0.35"/>',
        f'<ellipse cx="{cx:.1f}" cy="{cy:.1f}" rx="{rx * 0.55:.1f}" ry="{ry * 0.5:.1f}" fill="{GRAIN}" fill-opacity="0.3"/>',
    ]


def plate_svg(name, w, h, corners, seed, rings=False, knots=(), border=None, per_half_circle=None):
    cv = Canvas(w, h)
    e = 1.0 / PPU  # one pixel in world units
    body = cv.path(corners)
    edge = cv.path(corners, inset=1.1 * e)
    lit = cv.path(corners, inset=3.0 * e)
    face = cv.path(corners, inset=5.0 * e)
    # The bevel is made of filled, shifted insets (the rasteriser of the game draws gradient
    # strokes flat): the plate's side colour all round, a light band where the face meets the
    # top edge, a darker band along the bottom.
    parts = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{cv.w}" height="{cv.h}" viewBox="0 0 {cv.w} {cv.h}">',
        "<defs>",
        f'<linearGradient id="wood" x1="0%" y1="0%" x2="25%" y2="100%">'
        f'<stop offset="0" stop-color="{WOOD_TOP}"/><stop offset="1" stop-color="{WOOD_BOTTOM}"/></linearGradient>',
        "</defs>",
        f'<path d="{body}" fill="{SIDE}"/>',
        f'<path d="{lit}" fill="{HIGHLIGHT}" fill-opacity="0.9" transform="translate(0,-1.8)"/>',
        f'<path d="{face}" fill="url(#wood)" transform="translate(0,1.2)"/>',
    ]
    parts += grain_lines(cv, corners, w, h, seed, rings)
    for (kx, ky, ks) in knots:
        parts += knot(cv, corners, kx, ky, ks)
    parts += [
        f'<path d="{edge}" fill="none" stroke="{EDGE}" stroke-width="2.2" stroke-opacity="0.85"/>',
        "</svg>",
    ]
    with open(os.path.join(ROOT, name + ".svg"), "w") as f:
        f.write("\n".join(parts) + "\n")
    if per_half_circle is None:
        per_half_circle = 16 if len(corners) == 1 else 8
    pts = outline_points(corners, per_half_circle=per_half_circle)
    meta = {"pixelsPerUnit": PPU, "pivot": [0.5, 0.5]}
    if border:
        meta["border"] = border
    meta["physicsShapes"] = [[[round(x, 4), round(y, 4)] for x, y in pts]]
    with open(os.path.join(ROOT, name + ".json"), "w") as f:
        f.write(json.dumps(meta) + "\n")
    return len(pts)


# ----------------------------------------------------------------------------- the set
def bar(n):
    a = n / 2 - 0.5
    return [(a, 0, 0.5), (-a, 0, 0.5)]


def square(n, rc=0.28):
    a = n / 2 - rc
    return [(a, -a, rc), (a, a, rc), (-a, a, rc), (-a, -a, rc)]


def rectangle(w, h, rc):
    a, b = w / 2 - rc, h / 2 - rc
    return [(a, -b, rc), (a, b, rc), (-a, b, rc), (-a, -b, rc)]


def shifted(corners, dx, dy):
    return [(x + dx, y + dy, r) for (x, y, r) in corners]


def shape_l():
    # 2 wide, 3 tall; cells (0,0) (0,1) (0,2) (1,0) in cell coordinates, origin lower left
    rc, ri = 0.28, 0.16
    c = [(rc, rc, rc), (1.5, 0.5, 0.5), (1 + ri, 1 + ri, -ri), (0.5, 2.5, 0.5)]
    return shifted(c, -1.0, -1.5)


def shape_t():
    # 3 wide, 2 tall; top bar cells (0..2, 1), stem cell (1, 0)
    ri = 0.16
    c = [(1.5, 0.5, 0.5), (2 + ri, 1 - ri, -ri), (2.5, 1.5, 0.5), (0.5, 1.5, 0.5), (1 - ri, 1 - ri, -ri)]
    return shifted(c, -1.5, -1.0)


def triangle(w=3.0, h=2.6, rc=0.36):
    """A flat-bottomed triangle whose rounded corners touch the picture's edges: the fillet
    circles sit rc in from the left, right and top edges and from the bottom."""
    return [(-w / 2 + rc, -h / 2 + rc, rc), (w / 2 - rc, -h / 2 + rc, rc), (0.0, h / 2 - rc, rc)], w, h


def hexagon(w=3.0, rc=0.3):
    """A hexagon with two flat sides up and down and corners rounded by rc, whose left and right
    corners touch the picture's edges. Returns the corners and the picture's height."""
    r = w / 2 - rc
    return ([(r * math.cos(math.radians(a)), r * math.sin(math.radians(a)), rc) for a in range(0, 360, 60)],
            2 * (r * math.sin(math.radians(60)) + rc))


def plus(ri=0.0):
    """A plus of five cells (centre and four arms), ends rounded like a bar's, inner corners
    sharp (rounding them too would take the outline past 40 points)."""
    return [(1, 0, 0.5), (0.5 + ri, 0.5 + ri, -ri), (0, 1, 0.5), (-0.5 - ri, 0.5 + ri, -ri),
            (-1, 0, 0.5), (-0.5 - ri, -0.5 - ri, -ri), (0, -1, 0.5), (0.5 + ri, -0.5 - ri, -ri)]


def main():
    os.makedirs(ROOT, exist_ok=True)
    made = []
    for n in (2, 3, 4, 5, 6, 7, 8):
        knots = [(0.6 * (n / 2 - 1.2), 0.05, 0.09)] if n >= 4 else []
        made.append((f"bar_{n}", plate_svg(f"bar_{n}", n, 1, bar(n), seed=10 + n, knots=knots), n, 1))
    for n in (2, 3):
        made.append((f"square_{n}", plate_svg(f"square_{n}", n, n, square(n), seed=20 + n,
                                              knots=[(0.25 * n / 2, -0.2 * n / 2, 0.08 + 0.01 * n)]), n, n))
    for n in (2, 3):
        made.append((f"disc_{n}", plate_svg(f"disc_{n}", n, n, [(0, 0, n / 2)], seed=30 + n, rings=True), n, n))
    made.append(("shape_l", plate_svg("shape_l", 2, 3, shape_l(), seed=41), 2, 3))
    made.append(("shape_t", plate_svg("shape_t", 3, 2, shape_t(), seed=42), 3, 2))
    # For rectangle plates, whose outline is the rectangle they are drawn at: nearly square
    # corners, drawn nine-sliced at any size.
    made.append(("plank", plate_svg("plank", 3, 1, rectangle(3, 1, 0.06), seed=50, border=[40, 30, 40, 30]), 3, 1))
    tri, side, h = triangle()
    made.append(("triangle_3", plate_svg("triangle_3", side, h, tri, seed=43, knots=[(0.0, -0.25, 0.09)]), side, h))
    hexa, hh = hexagon(3.0)
    made.append(("hexagon_3", plate_svg("hexagon_3", 3.0, hh, hexa, seed=44, knots=[(0.45, -0.3, 0.09)]), 3.0, hh))
    made.append(("plus_3", plate_svg("plus_3", 3, 3, plus(), seed=45), 3, 3))
    for name, npts, w, h in made:
        print(f"{name:12s} {w:.3g} x {h:.3g} units  {npts} outline points")


if __name__ == "__main__":
    main()
