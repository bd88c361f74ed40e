"""Shared helpers of the picture scripts (home_art.py, skin_art.py): SVG documents in the subset
the game's rasteriser draws (see content/resources/ART.md), gradients, colour arithmetic and
writing pictures with their meta files under content/resources.
"""
import json
import os

ROOT = "content/resources"
OUTLINE = "#3B2615"


def svg(w, h, body, defs=""):
    d = "  <defs>\n%s  </defs>\n" % defs if defs else ""
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n%s%s</svg>\n'
            % (w, h, w, h, d, body))


def lin(id, top, bottom, x2="0%", y2="100%"):
    return ('    <linearGradient id="%s" x1="0%%" y1="0%%" x2="%s" y2="%s"><stop offset="0" stop-color="%s"/>'
            '<stop offset="1" stop-color="%s"/></linearGradient>\n' % (id, x2, y2, top, bottom))


def lin_stops(id, stops, x2="0%", y2="100%"):
    """A linear gradient through (offset, colour) stops, top to bottom unless x2/y2 say otherwise."""
    s = "".join('<stop offset="%g" stop-color="%s"/>' % (o, c) for o, c in stops)
    return '    <linearGradient id="%s" x1="0%%" y1="0%%" x2="%s" y2="%s">%s</linearGradient>\n' % (id, x2, y2, s)


def rad(id, inner, outer, a0=1.0, a1=0.0):
    return ('    <radialGradient id="%s" cx="50%%" cy="50%%" r="50%%"><stop offset="0" stop-color="%s" stop-opacity="%g"/>'
            '<stop offset="1" stop-color="%s" stop-opacity="%g"/></radialGradient>\n' % (id, inner, a0, outer, a1))


def rad_stops(id, stops, cx="50%", cy="50%", r="50%"):
    """A radial gradient through (offset, colour) stops; an off-centre highlight moves cx/cy (no focal point)."""
    s = "".join('<stop offset="%g" stop-color="%s"/>' % (o, c) for o, c in stops)
    return '    <radialGradient id="%s" cx="%s" cy="%s" r="%s">%s</radialGradient>\n' % (id, cx, cy, r, s)


def write(rel, text):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def meta(rel, obj):
    write(rel, json.dumps(obj) + "\n")


def rgb(c):
    c = c.lstrip("#")
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))


def hexc(r, g, b):
    clamp = lambda v: max(0, min(255, int(round(v))))  # noqa: E731
    return "#%02X%02X%02X" % (clamp(r), clamp(g), clamp(b))


def mix(a, b, t):
    """Colour a moved the fraction t towards colour b."""
    ra, rb = rgb(a), rgb(b)
    return hexc(*(x + (y - x) * t for x, y in zip(ra, rb)))


def multiply(a, b):
    """Colour a multiplied by colour b, the way a sprite colour tints a picture."""
    return hexc(*(x * y / 255.0 for x, y in zip(rgb(a), rgb(b))))
