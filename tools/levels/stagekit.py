"""Building blocks for the level stages: writes stage scenes in the shape the board controller
expects ("Main Camera", the Canvas with ScreenUI and PopupUI, "GameController", "Obj Base",
"Board" with its authored holes, one "LayerN" group per plate layer, the screws, the keys).

A stage is described by plates placed on layers; each plate names the cells of its picture
that get a screw. Screws at the same world point are one screw shared by the plates there.
"""
import json
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCENES = os.path.join(ROOT, "content", "scenes")

# Screw spots of each plate picture, in the picture's local units (centre pivot).
CELLS = {
    "bar_2": [(-0.5, 0), (0.5, 0)],
    "bar_3": [(-1, 0), (0, 0), (1, 0)],
    "bar_4": [(-1.5, 0), (-0.5, 0), (0.5, 0), (1.5, 0)],
    "bar_5": [(-2, 0), (-1, 0), (0, 0), (1, 0), (2, 0)],
    "bar_6": [(-2.5, 0), (-1.5, 0), (-0.5, 0), (0.5, 0), (1.5, 0), (2.5, 0)],
    "bar_7": [(-3, 0), (-2, 0), (-1, 0), (0, 0), (1, 0), (2, 0), (3, 0)],
    "bar_8": [(-3.5, 0), (-2.5, 0), (-1.5, 0), (-0.5, 0), (0.5, 0), (1.5, 0), (2.5, 0), (3.5, 0)],
    "hexagon_3": [(0, 0)] + [(round(0.85 * math.cos(math.radians(a)), 3), round(0.85 * math.sin(math.radians(a)), 3))
                             for a in range(0, 360, 60)],
    "plus_3": [(0, 0), (1, 0), (0, 1), (-1, 0), (0, -1)],
    "square_2": [(-0.5, 0.5), (0.5, 0.5), (0.5, -0.5), (-0.5, -0.5)],
    "square_3": [(-1, 1), (0, 1), (1, 1), (1, 0), (1, -1), (0, -1), (-1, -1), (-1, 0), (0, 0)],
    "disc_2": [(0, 0), (0, 0.45), (0, -0.45)],
    "disc_3": [(0, 0), (0, 0.8), (0.8, 0), (0, -0.8), (-0.8, 0)],
    "shape_l": [(-0.5, 1), (-0.5, 0), (-0.5, -1), (0.5, -1)],
    "shape_t": [(-1, 0.5), (0, 0.5), (1, 0.5), (0, -0.5)],
    "triangle_3": [(0, 0.25), (0.85, -0.75), (-0.85, -0.75)],
}

# One tint per plate layer, so layers read apart.
TINTS = ["#F2A65A", "#7FB8E8", "#9CCF7A", "#F4D35E", "#C39BD3", "#EE8E8E", "#76CCC4", "#D8B48A",
         "#A3A8F0", "#F0A3C8", "#B5D86A", "#E8C07A", "#8EC9E8", "#D9A3A3", "#A8D8B8"]


def obj_base():
    """Layout guides shown by pinwood --gizmos (hidden in play): 9 x 13 one-unit cells centred
    on whole units inside the board and a coordinate grid at whole units; between them every
    half unit, where screws and holes go, is a line crossing."""
    return {"name": "Obj Base",
            "components": [{"type": "GameEdior", "xy": [9, 13], "size": [1, 1], "offset": [0, 0],
                            "pointCheck": "@guide"},
                           {"type": "GridDraw", "minX": 5, "maxX": 5, "minY": 7, "maxY": 7}],
            "children": [{"name": "Guide", "id": "guide"}]}


def rot(p, deg):
    a = math.radians(deg)
    return (p[0] * math.cos(a) - p[1] * math.sin(a), p[0] * math.sin(a) + p[1] * math.cos(a))


class Plate:
    def __init__(self, layer, shape, x, y, r=0, pins=(), hidden=(), name=None):
        self.layer, self.shape, self.x, self.y, self.r = layer, shape, x, y, r
        self.pins, self.hidden, self.name = list(pins), list(hidden), name

    def cell(self, i):
        c = rot(CELLS[self.shape][i], self.r)
        return (round(self.x + c[0], 3), round(self.y + c[1], 3))


def outline(pl):
    """The plate's physics outline in world units."""
    with open(os.path.join(ROOT, "content", "resources", "Plates", pl.shape + ".json")) as f:
        pts = json.load(f)["physicsShapes"][0]
    return [(pl.x + q[0], pl.y + q[1]) for q in (rot(p, pl.r) for p in pts)]


def signed_distance(pt, poly):
    """Distance from pt to the polygon's edge, negative inside."""
    best = 1e9
    inside = False
    n = len(poly)
    for i in range(n):
        a, b = poly[i], poly[(i + 1) % n]
        if (a[1] > pt[1]) != (b[1] > pt[1]):
            x = a[0] + (pt[1] - a[1]) * (b[0] - a[0]) / (b[1] - a[1])
            if x > pt[0]:
                inside = not inside
        dx, dy = b[0] - a[0], b[1] - a[1]
        t = max(0, min(1, ((pt[0] - a[0]) * dx + (pt[1] - a[1]) * dy) / (dx * dx + dy * dy)))
        d = math.hypot(pt[0] - a[0] - t * dx, pt[1] - a[1] - t * dy)
        best = min(best, d)
    return -best if inside else best


def on_panel(pt):
    """A screw there sits with its whole head (radius 0.44) on the panel inside the board's frame."""
    return -3.5 <= pt[0] <= 3.5 and -5.0 <= pt[1] <= 5.0


def P(layer, shape, x, y, r=0, pins=(), hidden=(), name=None):
    return Plate(layer, shape, x, y, r, pins, hidden, name)


def _camera():
    return {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographicSize": 10}]}


def _canvas():
    menu = lambda n: {"name": n, "ui": True, "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0],
                      "components": [{"type": n}]}
    return {"name": "Canvas", "ui": True, "components": [{"type": "Canvas", "matchWidthOrHeight": 1}],
            "children": [menu("ScreenUI"), menu("PopupUI")]}


def stage(name, time, plates, holes=(), locked=(), keys=(), hard=False, first_screw=None, scenes=None, quiet=False):
    """Writes content/scenes/NAME.json and returns a summary row.

    holes: authored board holes (free or under plates), in list order.
    locked: authored locked board holes (ElementHoleMaskAds), listed after `holes`.
    keys: (key point, screw point) pairs; the screw at that point starts locked.
    first_screw: world point of the screw listed first (the tutorial's screw).
    """
    screws = []  # (point, hidden)
    index = {}
    for p in plates:
        for i in p.pins:
            pt = p.cell(i)
            if pt not in index:
                index[pt] = len(screws)
                screws.append([pt, False])
        for i in p.hidden:
            pt = p.cell(i)
            if pt not in index:
                index[pt] = len(screws)
                screws.append([pt, True])
    if first_screw is not None:
        k = index[tuple(first_screw)]
        screws.insert(0, screws.pop(k))
        index = {s[0]: i for i, s in enumerate(screws)}
    key_targets = {}
    for n, (kp, sp) in enumerate(keys):
        key_targets[tuple(sp)] = "lock%d" % n
        if tuple(sp) not in index:
            raise SystemExit("%s: key %d names no screw at %s" % (name, n, sp))

    # Layout checks: screws fully inside or clear of each plate, holes covered or free.
    for pt, _ in screws:
        for p in plates:
            d = signed_distance(pt, outline(p))
            if -0.47 < d < 0.47:
                print("%s: screw at %s cuts the edge of %s (%.2f)" % (name, pt, p.shape, d), file=sys.stderr)
        if not on_panel(pt):
            print("%s: screw at %s is off the board's panel (its head reaches the frame)" % (name, pt),
                  file=sys.stderr)
    for p in plates:
        for q in outline(p):
            if not (-4.9 <= q[0] <= 4.9 and -7 <= q[1] <= 7):
                print("%s: %s at (%s, %s) leaves the view" % (name, p.shape, p.x, p.y), file=sys.stderr)
                break
    free = 0
    for h in list(holes) + list(locked):
        if not on_panel(h):
            print("%s: board hole %s is off the board's panel (a screw driven there reaches the frame)" %
                  (name, h), file=sys.stderr)
        cover = [p.shape for p in plates if signed_distance(h, outline(p)) < 0.375]
        if not cover and tuple(h) not in index:
            free += 1 if h in holes else 0
        if tuple(h) in index:
            print("%s: authored hole %s under a screw" % (name, h), file=sys.stderr)
        for o in list(holes) + list(locked):
            if o != h and math.hypot(o[0] - h[0], o[1] - h[1]) < 1.0:
                print("%s: holes %s and %s too close" % (name, h, o), file=sys.stderr)
    for kp, _ in keys:
        for p in plates:
            if signed_distance(kp, outline(p)) < 0.4:  # the key's trigger circle
                print("%s: key at %s touches %s at the start" % (name, kp, p.shape), file=sys.stderr)
    for h in locked:
        for pt, _ in screws:
            if math.hypot(pt[0] - h[0], pt[1] - h[1]) < 1.0:
                print("%s: locked hole %s within reach of screw %s" % (name, h, pt), file=sys.stderr)

    board_children = []
    for n, h in enumerate(holes):
        board_children.append({"template": "Preb/ElementHoleMask", "name": "Hole%d" % n, "position": [h[0], h[1], 0]})
    for n, h in enumerate(locked):
        # Authored locked as well, so that the lock marker shows from the start.
        board_children.append({"template": "Preb/ElementHoleMaskAds", "name": "HoleLocked%d" % n,
                               "position": [h[0], h[1], 0],
                               "components": [{"type": "ElementHoleMaskAds", "isLock": True}]})
    board = {"template": "Preb/Board", "name": "Board", "children": board_children}

    layers = {}
    counts = {}
    for p in plates:
        counts[p.shape] = counts.get(p.shape, 0) + 1
        lname = "PlateLayer%d" % p.layer
        obj = {"template": "Preb/ElementPlate", "name": p.name or "%s_%d" % (p.shape, counts[p.shape]),
               "layer": lname, "position": [p.x, p.y, 0], "rotation": p.r,
               "components": [{"type": "SpriteRenderer", "sprite": "Plates/" + p.shape,
                               "color": TINTS[(p.layer - 1) % len(TINTS)], "sortingLayerName": lname},
                              {"type": "SortingGroup", "sortingLayerName": lname}]}
        layers.setdefault(p.layer, []).append(obj)
    groups = [{"name": "Layer%d" % l, "components": [{"type": "EditorLayer", "layerSort": "PlateLayer%d" % l}],
               "children": layers[l]} for l in sorted(layers)]

    screw_objs = []
    for n, (pt, hidden) in enumerate(screws):
        s = {"template": "Preb/ElementScrew", "name": "Screw%d" % n, "position": [pt[0], pt[1], 0]}
        if hidden:
            s["components"] = [{"type": "ElementScrew", "visibleOnPlay": True}]
        if pt in key_targets:
            s["id"] = key_targets[pt]
        screw_objs.append(s)
    key_objs = [{"template": "Preb/ElementKey", "name": "Key%d" % n, "position": [kp[0], kp[1], 0],
                 "components": [{"type": "ElementKey", "elementScew": "@lock%d" % n}]}
                for n, (kp, sp) in enumerate(keys)]

    objs = [_camera(), _canvas(),
            {"name": "GameController", "components": [{"type": "GameController", "timeUpdate": time,
                                                       "hardLevel": hard}]},
            obj_base(),
            board, *groups, {"name": "Screws", "children": screw_objs}]
    if key_objs:
        objs.append({"name": "Keys", "children": key_objs})
    with open(os.path.join(scenes or SCENES, name + ".json"), "w") as f:
        f.write(json.dumps({"objects": objs}, indent=1) + "\n")
    return {"stage": name, "plates": len(plates), "layers": len(layers),
            "screws": sum(1 for s in screws if not s[1]), "keys": len(keys), "locked": len(locked),
            "time": time, "hard": hard, "free": free}
