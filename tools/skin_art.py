#!/usr/bin/env python3
"""Draws the pictures of every skin the shop sells: screws 1..10 (head, tail and the shop's
locked look; screw 0's head and tail are the hand-drawn originals, only its locked look is
written here), boards 1..3 (nine-slice like board 0), backgrounds 1..3 and the shop thumbnails
of all four, the screw characters' hats, faces and materials with their skeleton skins "0".."10",
the characters' shop icons and locked looks, and the shop's cards, tabs, price tag and buy popup.

Same style as the board and HUD art: chunky shapes, a dark outline, a light top lip, soft
shadows. Run from the repository root: python3 tools/skin_art.py
"""
import json
import math
import os
import random
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svg_art import OUTLINE, ROOT, lin, lin_stops, meta, mix, multiply, rad, rad_stops, rgb, svg, write  # noqa: E402

# ------------------------------------------------------------------ locked looks


def locked(text, dark="#3A3F52", light="#B8BDCB", hint=0.3):
    """The shop's locked look of a picture: every colour turned into its brightness on a cool
    grey ramp with a faint hint of the colour left, so the shape, its inner lines and its hue
    still tell the item apart but it plainly reads as not owned."""
    def grey(m):
        c = m.group(0)
        r, g, b = rgb(c)
        return mix(mix(dark, light, (0.3 * r + 0.59 * g + 0.11 * b) / 255.0), c, hint)
    return re.sub(r"#[0-9A-Fa-f]{6}\b", grey, text)


def padlock(cx, cy, s, outline=OUTLINE):
    """A small brass padlock centred at (cx, cy), s = 1 is 40 px wide."""
    return ('  <g transform="translate(%.1f,%.1f) scale(%.3f)">'
            '<path d="M-12,-2 L-12,-12 A12,12 0 0 1 12,-12 L12,-2" fill="none" stroke="%s" stroke-width="10" stroke-linecap="round"/>'
            '<path d="M-12,-2 L-12,-12 A12,12 0 0 1 12,-12 L12,-2" fill="none" stroke="#D9DCE2" stroke-width="5" stroke-linecap="round"/>'
            '<rect x="-20" y="-6" width="40" height="32" rx="7" fill="%s"/>'
            '<rect x="-17" y="-3" width="34" height="26" rx="5" fill="#F2B43A"/>'
            '<rect x="-17" y="-3" width="34" height="8" rx="4" fill="#FFE08A"/>'
            '<circle cx="0" cy="8" r="4" fill="%s"/><rect x="-2" y="9" width="4" height="9" rx="2" fill="%s"/></g>\n'
            % (cx, cy, s, outline, outline, outline, outline))


# ------------------------------------------------------------------ screws

# name: (light, mid, dark) of the head's metal, rim colour, recess colour, recess kind
SCREWS = [
    None,  # screw 0: the original steel head with a cross recess (hand-drawn, kept)
    ("#FFF6C8", "#F2C94C", "#A8741A", "#5A3C0A", "#6B4A10", "slot"),      # 1 brass, one slot
    ("#FFD9C2", "#E08A55", "#8E3F1C", "#4E2210", "#5E2A14", "hex"),       # 2 copper, hex socket
    ("#8A8F99", "#4A4F58", "#22252B", "#0E0F12", "#E5484D", "torx"),      # 3 black iron, red star socket
    ("#DDF0FF", "#5AA8F0", "#1F5EA8", "#12305A", "#173F73", "square"),    # 4 blue anodised, square socket
    ("#FFE6F1", "#FF8FC0", "#C8407F", "#6E1C44", "#B02A6A", "heart"),     # 5 candy pink, heart
    ("#E8FFE0", "#6FD67A", "#2E8A44", "#17482A", "#1F6B36", "star"),      # 6 mint green, five-point star
    ("#F1E4FF", "#A779E8", "#5A2FA0", "#2C1658", "#3D1F78", "gem"),       # 7 purple, cross round a gem
    ("#F6D3A0", "#C98A4E", "#7A4A22", "#3B2615", "#5A3418", "wood"),      # 8 wooden peg with end-grain rings
    ("#FFF1C4", "#FF9F3D", "#D2521E", "#6A2410", "#FFF6E0", "flower"),    # 9 orange, white flower
    ("#FFFFFF", "#B8F1FF", "#4FB6D8", "#1D5C78", "#2A86A8", "crystal"),   # 10 ice crystal, facets
]


def recess(kind, fill):
    """The recess shape in the head's middle (90 x 90 picture, centre 45, 45)."""
    c = 45
    if kind == "cross":
        return ('<rect x="39" y="22" width="12" height="46" rx="4" fill="%s"/>'
                '<rect x="22" y="39" width="46" height="12" rx="4" fill="%s"/>' % (fill, fill))
    if kind == "slot":
        return '<rect x="18" y="39" width="54" height="12" rx="5" fill="%s" transform="rotate(-35 45 45)"/>' % fill
    if kind == "hex":
        pts = " ".join("%.1f,%.1f" % (c + 17 * math.cos(math.pi / 3 * k), c + 17 * math.sin(math.pi / 3 * k)) for k in range(6))
        return '<polygon points="%s" fill="%s"/>' % (pts, fill)
    if kind == "torx":
        pts = []
        for k in range(12):
            r = 19 if k % 2 == 0 else 10
            a = math.pi / 6 * k - math.pi / 2
            pts.append("%.1f,%.1f" % (c + r * math.cos(a), c + r * math.sin(a)))
        return '<polygon points="%s" fill="%s" stroke="%s" stroke-width="3" stroke-linejoin="round"/>' % (" ".join(pts), fill, fill)
    if kind == "square":
        return '<rect x="31" y="31" width="28" height="28" rx="4" fill="%s" transform="rotate(45 45 45)"/>' % fill
    if kind == "heart":
        return ('<path d="M45,64 C30,52 22,44 22,35 C22,27 28,22 34,22 C39,22 43,25 45,30 C47,25 51,22 56,22 '
                'C62,22 68,27 68,35 C68,44 60,52 45,64 Z" fill="%s"/>' % fill)
    if kind == "star":
        pts = []
        for k in range(10):
            r = 23 if k % 2 == 0 else 10
            a = math.pi / 5 * k - math.pi / 2
            pts.append("%.1f,%.1f" % (c + r * math.cos(a), c + 2 + r * math.sin(a)))
        return '<polygon points="%s" fill="%s" stroke="%s" stroke-width="3" stroke-linejoin="round"/>' % (" ".join(pts), fill, fill)
    if kind == "gem":
        return ('<rect x="40" y="20" width="10" height="50" rx="4" fill="%s"/>'
                '<rect x="20" y="40" width="50" height="10" rx="4" fill="%s"/>'
                '<polygon points="45,32 58,45 45,58 32,45" fill="#3B1A5E"/>'
                '<polygon points="45,35 55,45 45,55 35,45" fill="#FF5FA8"/>'
                '<polygon points="45,35 55,45 45,45" fill="#FFC2E0"/>' % (fill, fill))
    if kind == "wood":
        return ('<circle cx="45" cy="45" r="25" fill="none" stroke="#8A5A2E" stroke-opacity="0.6" stroke-width="2.5"/>'
                '<circle cx="46" cy="44" r="16" fill="none" stroke="#8A5A2E" stroke-opacity="0.55" stroke-width="2.5"/>'
                '<circle cx="46" cy="44" r="8" fill="none" stroke="#8A5A2E" stroke-opacity="0.5" stroke-width="2"/>'
                '<rect x="18" y="40" width="54" height="10" rx="4" fill="%s"/>' % fill)
    if kind == "flower":
        petals = "".join('<circle cx="%.1f" cy="%.1f" r="9" fill="%s"/>' % (c + 13 * math.cos(math.pi / 3 * k),
                                                                              c + 13 * math.sin(math.pi / 3 * k), fill)
                         for k in range(6))
        return petals + '<circle cx="45" cy="45" r="8" fill="#FFC933" stroke="#D2521E" stroke-width="2"/>'
    if kind == "crystal":
        return ('<polygon points="45,14 72,40 45,76 18,40" fill="#FFFFFF" fill-opacity="0.35"/>'
                '<polygon points="45,14 45,76 18,40" fill="#FFFFFF" fill-opacity="0.35"/>'
                '<polygon points="45,26 58,42 45,60 32,42" fill="%s"/>'
                '<polygon points="45,26 45,60 32,42" fill="#7FD8F2"/>' % fill)
    raise ValueError(kind)


def screw_head(i):
    light, mid, dark, rim, rec, kind = SCREWS[i]
    defs = rad_stops("metal", [(0, light), (0.45, mid), (1, dark)], cx="36%", cy="30%", r="72%")
    body = '  <circle cx="45" cy="45" r="44" fill="%s"/>\n' % rim
    body += '  <circle cx="45" cy="45" r="40.5" fill="url(#metal)"/>\n'
    if kind == "crystal":  # cut facets round the rim
        for k in range(8):
            a0, a1 = math.pi / 4 * k, math.pi / 4 * (k + 1)
            body += ('  <polygon points="45,45 %.1f,%.1f %.1f,%.1f" fill="#FFFFFF" fill-opacity="%.2f"/>\n'
                     % (45 + 40 * math.cos(a0), 45 + 40 * math.sin(a0), 45 + 40 * math.cos(a1), 45 + 40 * math.sin(a1),
                        0.08 + 0.1 * (k % 2)))
    if kind == "torx":  # a red ring marks the black head
        body += '  <circle cx="45" cy="45" r="33" fill="none" stroke="#E5484D" stroke-opacity="0.8" stroke-width="3"/>\n'
    if kind == "heart":  # candy swirl dots
        for k in range(8):
            a = math.pi / 4 * k + 0.4
            body += '  <circle cx="%.1f" cy="%.1f" r="3.2" fill="#FFFFFF" fill-opacity="0.75"/>\n' % (
                45 + 33 * math.cos(a), 45 + 33 * math.sin(a))
    body += ('  <path d="M14,34 A33,33 0 0 1 34,13" fill="none" stroke="#FFFFFF" stroke-opacity="0.9" stroke-width="3" '
             'stroke-linecap="round"/>\n')
    body += ('  <path d="M76,58 A33,33 0 0 1 58,76" fill="none" stroke="%s" stroke-opacity="0.6" stroke-width="2.5" '
             'stroke-linecap="round"/>\n' % dark)
    # a lit lower right wall under the recess, then the recess
    body += '  <g transform="translate(1.6,1.8)" opacity="0.9">%s</g>\n' % recess(kind, mix(light, "#FFFFFF", 0.5))
    body += '  <g>%s</g>\n' % recess(kind, rec)
    return svg(90, 90, body, defs)


def screw_tail(i):
    """The head's soft shadow and a short threaded shank in the head's metal (like screw 0's tail)."""
    light, mid, dark, rim, rec, kind = SCREWS[i]
    defs = lin_stops("shank", [(0, dark), (0.4, mix(light, mid, 0.4)), (1, dark)], x2="100%", y2="0%")
    body = ''.join('  <circle cx="45" cy="47" r="%d" fill="#000000" fill-opacity="0.15"/>\n' % r for r in (41, 34, 25))
    body += '  <ellipse cx="45" cy="48" rx="17" ry="7" fill="#140C06" fill-opacity="0.7"/>\n'
    body += '  <path d="M32,48 L32,14 A13,6 0 0 1 58,14 L58,48 A13,6 0 0 1 32,48 Z" fill="%s"/>\n' % rim
    body += '  <path d="M34,47 L34,14 A11,5 0 0 1 56,14 L56,47 A11,5 0 0 1 34,47 Z" fill="url(#shank)"/>\n'
    body += '  <g stroke="%s" stroke-width="2.2" stroke-linecap="round" stroke-opacity="0.85">\n' % rim
    for y in (20, 27, 34, 41):
        body += '    <line x1="34" y1="%d" x2="56" y2="%d"/>\n' % (y, y - 5)
    body += '    <line x1="36" y1="47" x2="56" y2="43"/>\n  </g>\n'
    body += '  <g stroke="#FFFFFF" stroke-width="1.2" stroke-linecap="round" stroke-opacity="0.7">\n'
    for y in (22, 29, 36, 43):
        body += '    <line x1="36" y1="%d" x2="47" y2="%.1f"/>\n' % (y, y - 2.5)
    body += '  </g>\n'
    return svg(90, 90, body, defs)


def screw_lock(head_text):
    """Locked look of a screw in the shop list: the head greyed, with a small padlock."""
    inner = head_text.split("\n", 1)[1].rsplit("</svg>", 1)[0]
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="90" height="90" viewBox="0 0 90 90">\n'
            + locked(inner) + padlock(66, 66, 0.62) + '</svg>\n')


def screws():
    head0 = open(os.path.join(ROOT, "Skin/Screw/Scew/screw_0.svg"), encoding="utf-8").read()
    write("Skin/Screw/ScewOff/screw_lock_0.svg", screw_lock(head0))
    for i in range(1, len(SCREWS)):
        head = screw_head(i)
        write("Skin/Screw/Scew/screw_%d.svg" % i, head)
        write("Skin/Screw/TailScew/screw_%d.svg" % i, screw_tail(i))
        write("Skin/Screw/ScewOff/screw_lock_%d.svg" % i, screw_lock(head))


# ------------------------------------------------------------------ boards

# frame (top, bottom, outline, lip), panel (top, bottom, seam dark, seam light, grain), seams, corner stud
BOARDS = [
    None,  # board 0: the original plank panel in a bevelled frame with brass nails (hand-drawn, kept)
    dict(frame=("#6E737D", "#3C4048"), edge="#1E2026", lip="#C9CED8", panel=("#74503A", "#5E3E2B"),
         seam=("#3A2417", "#9C7256"), grain="#3E281A", seams="vertical", stud="bolt"),
    dict(frame=("#F7F0E4", "#D8C8AE"), edge="#5A4632", lip="#FFFFFF", panel=("#4FA5A0", "#3D8A86"),
         seam=("#2B6461", "#8FD3CC"), grain="#2F6F6B", seams="horizontal", stud="copper"),
    dict(frame=("#FFE08A", "#C98A1E"), edge="#5A3A08", lip="#FFF6C4", panel=("#5558A6", "#40438A"),
         seam=("#2C2E66", "#8D90D8"), grain="#34367A", seams="diamond", stud="gem"),
]


def board_stud(kind, cx, cy):
    if kind == "bolt":  # silver hex bolt
        pts = " ".join("%.1f,%.1f" % (cx + 13 * math.cos(math.pi / 3 * k + 0.3), cy + 13 * math.sin(math.pi / 3 * k + 0.3))
                       for k in range(6))
        return ('  <circle cx="%.1f" cy="%.1f" r="15" fill="#000000" fill-opacity="0.35"/>\n'
                '  <polygon points="%s" fill="url(#stud)" stroke="#23252B" stroke-width="2"/>\n'
                '  <circle cx="%.1f" cy="%.1f" r="4" fill="#5A5F69"/>\n' % (cx, cy + 2, pts, cx, cy))
    if kind == "copper":
        return ('  <circle cx="%.1f" cy="%.1f" r="12" fill="#3A2210" fill-opacity="0.4"/>\n'
                '  <circle cx="%.1f" cy="%.1f" r="11" fill="url(#stud)" stroke="#7A3A14" stroke-width="1.5"/>\n'
                % (cx, cy + 1.5, cx, cy))
    # a red gem set in gold
    return ('  <circle cx="%.1f" cy="%.1f" r="15" fill="#5A3A08" fill-opacity="0.5"/>\n'
            '  <circle cx="%.1f" cy="%.1f" r="14" fill="#FFD34D" stroke="#5A3A08" stroke-width="2"/>\n'
            '  <polygon points="%.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f" fill="url(#stud)" stroke="#6E0F1C" stroke-width="1.5"/>\n'
            '  <polygon points="%.1f,%.1f %.1f,%.1f %.1f,%.1f" fill="#FFFFFF" fill-opacity="0.5"/>\n'
            % (cx, cy + 2, cx, cy, cx, cy - 10, cx + 10, cy, cx, cy + 10, cx - 10, cy, cx, cy - 10, cx + 10, cy, cx, cy))


def board(i):
    b = BOARDS[i]
    w, h = 1000, 1400
    rnd = random.Random(500 + i)
    studs = {"bolt": [(0, "#FFFFFF"), (0.5, "#C9CED8"), (1, "#6E737D")],
             "copper": [(0, "#FFE1C8"), (0.5, "#E08A55"), (1, "#8E3F1C")],
             "gem": [(0, "#FF9AA8"), (0.5, "#E5304D"), (1, "#8A0E22")]}[b["stud"]]
    defs = lin("frame", *b["frame"]) + lin("panel", *b["panel"]) + rad_stops("stud", studs, cx="38%", cy="35%", r="70%")
    body = '  <!-- frame: dark outer edge, bevelled face, light inner lip -->\n'
    body += '  <rect x="0" y="0" width="%d" height="%d" rx="48" ry="48" fill="%s"/>\n' % (w, h, b["edge"])
    body += '  <rect x="5" y="4" width="%d" height="%d" rx="43" ry="43" fill="url(#frame)"/>\n' % (w - 10, h - 10)
    body += ('  <rect x="12" y="10" width="%d" height="%d" rx="37" ry="37" fill="none" stroke="%s" stroke-opacity="0.55" '
             'stroke-width="3"/>\n' % (w - 24, h - 22, b["lip"]))
    body += '  <rect x="48" y="48" width="%d" height="%d" rx="24" ry="24" fill="%s"/>\n' % (w - 96, h - 96, b["edge"])
    body += ('  <rect x="52" y="54" width="%d" height="%d" rx="22" ry="22" fill="%s" fill-opacity="0.6"/>\n'
             % (w - 104, h - 108, b["lip"]))
    body += '  <!-- the panel the plates lie on -->\n'
    body += '  <rect x="56" y="56" width="%d" height="%d" rx="18" ry="18" fill="url(#panel)"/>\n' % (w - 112, h - 112)
    dark, light = b["seam"]
    if b["seams"] == "horizontal":
        for y in range(240, h - 100, 184):
            body += '  <path d="M58,%d L942,%d" stroke="%s" stroke-opacity="0.6" stroke-width="4"/>\n' % (y, y, dark)
            body += '  <path d="M58,%.1f L942,%.1f" stroke="%s" stroke-opacity="0.35" stroke-width="2"/>\n' % (y + 3, y + 3, light)
        for k in range(26):  # worn paint streaks along the planks
            x, y = rnd.uniform(80, 800), rnd.uniform(70, h - 90)
            body += ('  <path d="M%.0f,%.0f L%.0f,%.0f" stroke="%s" stroke-opacity="0.22" stroke-width="%.1f" '
                     'stroke-linecap="round"/>\n' % (x, y, x + rnd.uniform(60, 160), y + rnd.uniform(-2, 2), light,
                                                      rnd.uniform(2, 5)))
    elif b["seams"] == "vertical":
        for x in range(204, w - 100, 148):
            body += '  <path d="M%d,58 L%d,1342" stroke="%s" stroke-opacity="0.7" stroke-width="4"/>\n' % (x, x, dark)
            body += '  <path d="M%.1f,58 L%.1f,1342" stroke="%s" stroke-opacity="0.3" stroke-width="2"/>\n' % (x + 3, x + 3, light)
        for k in range(34):  # long wavy grain down the planks
            x = rnd.uniform(70, 930)
            y0 = rnd.uniform(70, 900)
            pts = ["%.1f,%.1f" % (x + 3 * math.sin(t / 60.0 + k), y0 + t) for t in range(0, int(rnd.uniform(200, 420)), 20)]
            body += ('  <path d="M%s" fill="none" stroke="%s" stroke-opacity="0.35" stroke-width="2.4" stroke-linecap="round"/>\n'
                     % (" L".join(pts), b["grain"]))
    else:  # diamond quilting with small buttons at the crossings
        step = 148
        x_lo, x_hi, y_lo, y_hi = 60, 940, 60, 1340
        for k in range(-10, 8):
            x0 = 56 + k * step  # the line x = x0 + (y - 56), and its mirror x = (x0 + 1288) - (y - 56)
            for sign, base in ((1, x0), (-1, x0 + 1288)):
                ya = max(y_lo, 56 + (x_lo - base) * sign) if sign > 0 else max(y_lo, 56 + (base - x_hi))
                yb = min(y_hi, 56 + (x_hi - base)) if sign > 0 else min(y_hi, 56 + (base - x_lo))
                if yb - ya < 10:
                    continue
                xa, xb = base + sign * (ya - 56), base + sign * (yb - 56)
                body += ('  <path d="M%.0f,%.0f L%.0f,%.0f" stroke="%s" stroke-opacity="0.45" stroke-width="3"/>\n'
                         % (xa, ya, xb, yb, dark))
        for r in range(0, 20):
            for c in range(0, 14):
                x, y = 56 + c * step / 2, 56 + r * step / 2
                if (r + c) % 2 == 0 and 70 < x < 930 and 70 < y < 1330:
                    body += '  <circle cx="%.0f" cy="%.0f" r="5" fill="%s" fill-opacity="0.5"/>\n' % (x, y, light)
    # a soft shade along the panel's top edge (the frame's shadow) and a light bottom lip
    body += '  <rect x="56" y="56" width="888" height="18" rx="9" fill="#000000" fill-opacity="0.18"/>\n'
    body += '  <rect x="56" y="1334" width="888" height="8" rx="4" fill="#FFFFFF" fill-opacity="0.12"/>\n'
    for cx, cy in ((28, 28), (972, 28), (28, 1372), (972, 1372)):
        body += board_stud(b["stud"], cx, cy)
    return svg(w, h, body, defs)


def boards():
    for i in range(1, len(BOARDS)):
        write("Skin/Board/broad_%d.svg" % i, board(i))
        meta("Skin/Board/broad_%d.json" % i, {"pixelsPerUnit": 100, "pivot": [0.5, 0.5], "border": [80, 80, 80, 80]})


# ------------------------------------------------------------------ backgrounds

def cloud(cx, cy, s, opacity):
    parts = [(-60, 10, 48), (-10, -14, 62), (50, 4, 50), (95, 20, 34), (-100, 26, 30)]
    body = ('  <rect x="%.0f" y="%.0f" width="%.0f" height="%.0f" rx="%.0f" fill="#FFFFFF" fill-opacity="%.2f"/>\n'
            % (cx - 130 * s, cy + 6 * s, 260 * s, 50 * s, 25 * s, opacity))
    body += "".join('  <circle cx="%.0f" cy="%.0f" r="%.0f" fill="#FFFFFF" fill-opacity="%.2f"/>\n'
                    % (cx + dx * s, cy + dy * s, r * s, opacity) for dx, dy, r in parts)
    return body


def bg_sky():
    defs = lin_stops("sky", [(0, "#8FD3F7"), (0.55, "#BDE6FA"), (1, "#E6F6FD")]) + rad("sun", "#FFF6C8", "#FFF6C8", 0.9, 0)
    body = '  <rect x="0" y="0" width="1080" height="1920" fill="url(#sky)"/>\n'
    body += '  <circle cx="880" cy="230" r="330" fill="url(#sun)"/>\n'
    body += '  <circle cx="880" cy="230" r="92" fill="#FFF3B0"/>\n  <circle cx="880" cy="230" r="74" fill="#FFE066"/>\n'
    for k in range(12):  # sun rays
        a = 2 * math.pi * k / 12
        body += ('  <path d="M%.0f,%.0f L%.0f,%.0f" stroke="#FFE066" stroke-opacity="0.55" stroke-width="14" '
                 'stroke-linecap="round"/>\n' % (880 + 115 * math.cos(a), 230 + 115 * math.sin(a),
                                                 880 + 160 * math.cos(a), 230 + 160 * math.sin(a)))
    for cx, cy, sc, op in ((220, 170, 1.2, 0.95), (640, 420, 0.8, 0.8), (140, 760, 1.0, 0.6), (930, 980, 1.1, 0.6),
                           (300, 1300, 0.9, 0.55), (820, 1560, 1.3, 0.7), (120, 1800, 1.0, 0.8)):
        body += cloud(cx, cy, sc, op)
    rnd = random.Random(21)
    for _ in range(6):  # a few birds far away
        x, y = rnd.uniform(80, 1000), rnd.uniform(300, 1100)
        body += ('  <path d="M%.0f,%.0f q12,-12 24,0 q12,-12 24,0" fill="none" stroke="#5A86A8" stroke-opacity="0.45" '
                 'stroke-width="4" stroke-linecap="round"/>\n' % (x, y))
    return svg(1080, 1920, body, defs)


def leaf(x, y, s, a, color, opacity):
    return ('  <path d="M0,0 C12,-22 40,-26 60,0 C40,26 12,22 0,0 Z" fill="%s" fill-opacity="%.2f" '
            'transform="translate(%.0f,%.0f) rotate(%.0f) scale(%.2f)"/>\n' % (color, opacity, x, y, a, s))


def bg_meadow():
    defs = lin_stops("sky", [(0, "#E4F7D2"), (0.6, "#C8EDB0"), (1, "#9FD98A")]) + rad("glow", "#FFFFFF", "#FFFFFF", 0.5, 0)
    body = '  <rect x="0" y="0" width="1080" height="1920" fill="url(#sky)"/>\n'
    body += '  <circle cx="540" cy="880" r="820" fill="url(#glow)"/>\n'
    # rolling hills along the bottom
    body += '  <path d="M0,1640 C220,1540 420,1580 600,1650 C780,1720 930,1640 1080,1600 L1080,1920 L0,1920 Z" fill="#8FD07A"/>\n'
    body += '  <path d="M0,1760 C200,1700 380,1730 560,1790 C760,1850 900,1780 1080,1750 L1080,1920 L0,1920 Z" fill="#6FBF63"/>\n'
    rnd = random.Random(31)
    for _ in range(40):
        body += leaf(rnd.uniform(0, 1080), rnd.uniform(0, 1600), rnd.uniform(0.6, 1.3), rnd.uniform(0, 360),
                     rnd.choice(["#7CC86A", "#5FB35A", "#A5DB8C"]), rnd.uniform(0.25, 0.45))
    for _ in range(22):  # small flowers: five petals and a yellow middle
        x, y, r = rnd.uniform(30, 1050), rnd.uniform(40, 1880), rnd.uniform(7, 12)
        color = rnd.choice(["#FFFFFF", "#FFB6D2", "#FFE27A"])
        body += "".join('  <circle cx="%.0f" cy="%.0f" r="%.1f" fill="%s" fill-opacity="0.7"/>\n'
                        % (x + r * math.cos(2 * math.pi * k / 5), y + r * math.sin(2 * math.pi * k / 5), r * 0.8, color)
                        for k in range(5))
        body += '  <circle cx="%.0f" cy="%.0f" r="%.1f" fill="#F2B43A" fill-opacity="0.8"/>\n' % (x, y, r * 0.55)
    return svg(1080, 1920, body, defs)


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for k in range(2 * n):
        r = r_out if k % 2 == 0 else r_in
        a = math.radians(rot + 180.0 / n * k)
        pts.append("%.1f,%.1f" % (cx + r * math.cos(a), cy + r * math.sin(a)))
    return " ".join(pts)


def crescent_tip(sign):
    """A tip of the night sky's crescent: where the moon's disc (centre 200, 240, radius 86) meets
    the disc that hides it (centre 236, 214, radius 78); sign picks the upper or lower meeting."""
    x0, y0, r0, x1, y1, r1 = 200.0, 240.0, 86.0, 236.0, 214.0, 78.0
    dx, dy = x1 - x0, y1 - y0
    d = math.hypot(dx, dy)
    a = (r0 * r0 - r1 * r1 + d * d) / (2 * d)
    h = math.sqrt(r0 * r0 - a * a)
    mx, my = x0 + a * dx / d, y0 + a * dy / d
    return "%.1f,%.1f" % (mx - sign * h * dy / d, my + sign * h * dx / d)


def bg_night():
    defs = lin_stops("sky", [(0, "#1E2456"), (0.55, "#3A3480"), (1, "#6A4A9A")]) + rad("glow", "#9C8CFF", "#9C8CFF", 0.35, 0)
    defs += rad("moon", "#FFF6D8", "#FFF6D8", 0.6, 0)
    body = '  <rect x="0" y="0" width="1080" height="1920" fill="url(#sky)"/>\n'
    body += '  <circle cx="540" cy="900" r="760" fill="url(#glow)"/>\n'
    body += '  <circle cx="200" cy="240" r="210" fill="url(#moon)"/>\n'
    # a crescent: the moon's outer arc, then back along the arc of the disc that hides its right side
    body += ('  <path d="M%s A86,86 0 1 0 %s A78,78 0 1 1 %s Z" fill="#FFF3C4"/>\n'
             % (crescent_tip(-1), crescent_tip(1), crescent_tip(-1)))
    rnd = random.Random(41)
    for _ in range(70):
        x, y = rnd.uniform(0, 1080), rnd.uniform(0, 1920)
        body += '  <circle cx="%.0f" cy="%.0f" r="%.1f" fill="#FFFFFF" fill-opacity="%.2f"/>\n' % (
            x, y, rnd.uniform(1.5, 4), rnd.uniform(0.35, 0.9))
    for _ in range(14):
        x, y, r = rnd.uniform(40, 1040), rnd.uniform(40, 1880), rnd.uniform(12, 24)
        body += '  <polygon points="%s" fill="#FFE27A" fill-opacity="%.2f"/>\n' % (
            star_points(x, y, r, r * 0.45), rnd.uniform(0.45, 0.85))
    # town rooftops far below
    body += ('  <path d="M0,1800 L0,1700 L80,1700 L80,1650 L150,1600 L220,1650 L220,1720 L330,1720 L330,1660 L420,1660 '
             'L420,1740 L520,1740 L520,1620 L580,1570 L640,1620 L640,1730 L760,1730 L760,1680 L860,1680 L860,1610 '
             'L940,1610 L940,1700 L1080,1700 L1080,1920 L0,1920 Z" fill="#221D4A" fill-opacity="0.8"/>\n')
    for _ in range(16):
        x, y = rnd.uniform(20, 1050), rnd.uniform(1750, 1880)
        body += '  <rect x="%.0f" y="%.0f" width="14" height="18" rx="2" fill="#FFD86B" fill-opacity="0.7"/>\n' % (x, y)
    return svg(1080, 1920, body, defs)


def thumbnail(full):
    """A shop thumbnail (270 x 480) of a full-screen background: the same drawing at a quarter."""
    inner = full.split("\n", 1)[1].rsplit("</svg>", 1)[0]
    defs = ""
    if "<defs>" in inner:
        _, rest = inner.split("  <defs>\n", 1)
        defs, inner = rest.split("  </defs>\n", 1)
    return svg(270, 480, '  <g transform="scale(0.25)">\n%s  </g>\n' % inner, defs)


def stacked(under, over):
    """One drawing of two full-screen SVGs of the same size: `over` drawn on `under` (a picture
    over its backdrop, as the game draws them)."""
    def split(full):
        inner = full.split("\n", 1)[1].rsplit("</svg>", 1)[0]
        if "<defs>" not in inner:
            return "", inner
        before, rest = inner.split("  <defs>\n", 1)
        defs, after = rest.split("  </defs>\n", 1)
        return defs, before + after
    d0, b0 = split(under)
    d1, b1 = split(over)
    return svg(1080, 1920, b0 + b1, d0 + d1)


def backgrounds():
    # Background 0 is drawn by hand: its gradients in a backdrop, its fine lines over it.
    def read(rel):
        return open(os.path.join(ROOT, rel), encoding="utf-8").read()
    full0 = stacked(read("Skin/BG/bgr_0_backdrop.svg"), read("Skin/BG/bgr_0.svg"))
    write("Skin/BG/BgUI/bgr_0.svg", thumbnail(full0))
    for i, draw in ((1, bg_sky), (2, bg_meadow), (3, bg_night)):
        full = draw()
        write("Skin/BG/bgr_%d.svg" % i, full)
        write("Skin/BG/BgUI/bgr_%d.svg" % i, thumbnail(full))


# ------------------------------------------------------------------ screw characters

CHAR = "Skin/ScewCharacter/"
INK = "#2B2420"


def eyes(open_l=True, open_r=True, y=26):
    out = ""
    for x, op in ((30, open_l), (90, open_r)):
        if op:
            out += '  <ellipse cx="%d" cy="%d" rx="14" ry="17" fill="%s"/>\n' % (x, y, INK)
            out += '  <circle cx="%d" cy="%d" r="5.5" fill="#FFFFFF"/>\n' % (x + 5, y - 7)
        else:  # closed: a happy arc
            out += ('  <path d="M%d,%d Q%d,%d %d,%d" fill="none" stroke="%s" stroke-width="6" stroke-linecap="round"/>\n'
                    % (x - 13, y + 4, x, y - 14, x + 13, y + 4, INK))
    return out


def cheeks(color="#FF7A7A", opacity=0.6):
    return ('  <ellipse cx="12" cy="50" rx="10" ry="6" fill="%s" fill-opacity="%.2f"/>\n'
            '  <ellipse cx="108" cy="50" rx="10" ry="6" fill="%s" fill-opacity="%.2f"/>\n' % (color, opacity, color, opacity))


SMILE = '  <path d="M44,44 C50,62 70,62 76,44 Z" fill="#8C2A22" stroke="%s" stroke-width="3" stroke-linejoin="round"/>\n' % INK


def face_happy():
    return eyes(False, False) + cheeks() + ('  <path d="M40,42 C46,66 74,66 80,42 Z" fill="#8C2A22" stroke="%s" stroke-width="3" '
                                             'stroke-linejoin="round"/>\n  <path d="M50,56 C55,62 65,62 70,56 C65,52 55,52 50,56 Z" '
                                             'fill="#FF8A8A"/>\n' % INK)


def face_wink():
    return eyes(True, False) + cheeks() + SMILE + '  <ellipse cx="62" cy="55" rx="7" ry="5" fill="#FF8A8A"/>\n'


def face_determined():
    brows = ('  <path d="M14,8 L44,16" stroke="%s" stroke-width="7" stroke-linecap="round"/>\n'
             '  <path d="M106,8 L76,16" stroke="%s" stroke-width="7" stroke-linecap="round"/>\n' % (INK, INK))
    return (eyes(y=30) + brows + cheeks(opacity=0.35) +
            '  <path d="M46,52 Q60,58 74,52" fill="none" stroke="%s" stroke-width="5" stroke-linecap="round"/>\n' % INK)


def face_sleepy():
    lids = ""
    for x in (30, 90):
        lids += ('  <path d="M%d,24 A14,12 0 0 0 %d,24 Z" fill="%s"/>\n' % (x - 14, x + 14, INK))
        lids += ('  <path d="M%d,24 L%d,24" stroke="%s" stroke-width="4" stroke-linecap="round"/>\n' % (x - 16, x + 16, INK))
    return (lids + cheeks(opacity=0.5) +
            '  <ellipse cx="60" cy="52" rx="7" ry="8" fill="#8C2A22" stroke="%s" stroke-width="3"/>\n' % INK)


def face_lashes():
    lashes = ""
    for x in (30, 90):
        for dx, dy in ((-14, -12), (-8, -18), (0, -20)):
            sx = x + (dx if x < 60 else -dx)
            lashes += ('  <path d="M%d,%d L%d,%d" stroke="%s" stroke-width="3.5" stroke-linecap="round"/>\n'
                       % (sx, 26 + dy + 4, sx + (-4 if x < 60 else 4) * (1 if dx < 0 else 0), 26 + dy - 2, INK))
    return eyes() + lashes + cheeks("#FF5F9E", 0.7) + (
        '  <path d="M48,46 C52,58 68,58 72,46" fill="none" stroke="%s" stroke-width="5" stroke-linecap="round"/>\n' % INK)


def face_surprised():
    out = ""
    for x in (30, 90):
        out += '  <circle cx="%d" cy="26" r="17" fill="#FFFFFF" stroke="%s" stroke-width="4"/>\n' % (x, INK)
        out += '  <circle cx="%d" cy="28" r="7" fill="%s"/>\n' % (x, INK)
    return out + cheeks(opacity=0.4) + '  <ellipse cx="60" cy="56" rx="9" ry="11" fill="#8C2A22" stroke="%s" stroke-width="3"/>\n' % INK


def face_pirate():
    patch = ('  <path d="M0,6 L120,30" stroke="%s" stroke-width="4"/>\n'
             '  <ellipse cx="30" cy="26" rx="19" ry="18" fill="%s"/>\n'
             '  <path d="M20,18 L26,22" stroke="#FFFFFF" stroke-opacity="0.4" stroke-width="3" stroke-linecap="round"/>\n'
             % (INK, INK))
    grin = ('  <path d="M40,44 C48,64 72,64 80,44 Z" fill="#FFFFFF" stroke="%s" stroke-width="3" stroke-linejoin="round"/>\n'
            '  <path d="M50,46 L50,58 M60,46 L60,60 M70,46 L70,58" stroke="%s" stroke-width="2"/>\n' % (INK, INK))
    return eyes(False, True).split("  <path")[0] + '  <ellipse cx="90" cy="26" rx="14" ry="17" fill="%s"/>\n' % INK + \
        '  <circle cx="95" cy="19" r="5.5" fill="#FFFFFF"/>\n' + patch + grin


def face_cool():
    glasses = ('  <path d="M4,14 L116,14 L112,22 L108,36 C104,44 76,44 72,36 L68,24 L52,24 L48,36 C44,44 16,44 12,36 L8,22 Z" '
               'fill="%s"/>\n'
               '  <path d="M18,20 L40,20 L34,32 Z" fill="#FFFFFF" fill-opacity="0.45"/>\n'
               '  <path d="M78,20 L100,20 L94,32 Z" fill="#FFFFFF" fill-opacity="0.45"/>\n' % INK)
    return glasses + ('  <path d="M50,54 Q64,62 78,50" fill="none" stroke="%s" stroke-width="5" stroke-linecap="round"/>\n' % INK)


def face_grin():
    return eyes() + cheeks() + ('  <path d="M34,40 C40,70 80,70 86,40 Z" fill="#8C2A22" stroke="%s" stroke-width="3" '
                                'stroke-linejoin="round"/>\n  <path d="M37,42 L83,42 L81,50 L39,50 Z" fill="#FFFFFF"/>\n' % INK)


def face_stars():
    out = ""
    for x in (30, 90):
        out += '  <polygon points="%s" fill="#FFC933" stroke="%s" stroke-width="3" stroke-linejoin="round"/>\n' % (
            star_points(x, 27, 19, 8), INK)
    return out + cheeks() + SMILE


FACES = {"face_happy": face_happy, "face_wink": face_wink, "face_determined": face_determined,
         "face_sleepy": face_sleepy, "face_lashes": face_lashes, "face_surprised": face_surprised,
         "face_pirate": face_pirate, "face_cool": face_cool, "face_grin": face_grin, "face_stars": face_stars}

# Hats: 240 x 200 pictures drawn as if the head picture (180 x 120) lay at (30, 78) in them
# (HAT_DY lower than the picture's centre would put it); the attachment sits 60 + HAT_DY px above
# the head bone so brims rest on the dome above the eyes.
HAT_W, HAT_H, HAT_DY = 240, 200, 22
HAT_POS = [0, 60 + HAT_DY]
# Hats that sit on the dome itself (a sprout, a bow) are drawn against the head at (30, 100).
ON_DOME = '  <g transform="translate(0,%d)">\n%%s  </g>\n' % HAT_DY


def hat_crown():
    defs = lin("gold", "#FFF0A0", "#E0A020")
    body = ('  <path d="M56,146 L48,70 L86,106 L120,52 L154,106 L192,70 L184,146 Z" fill="%s"/>\n'
            '  <path d="M62,140 L56,84 L88,114 L120,64 L152,114 L184,84 L178,140 Z" fill="url(#gold)"/>\n'
            '  <rect x="52" y="126" width="136" height="28" rx="8" fill="%s"/>\n'
            '  <rect x="56" y="129" width="128" height="21" rx="6" fill="#F2B43A"/>\n'
            '  <circle cx="120" cy="140" r="8" fill="#E5304D" stroke="%s" stroke-width="2"/>\n'
            '  <circle cx="86" cy="140" r="6" fill="#3D93D6" stroke="%s" stroke-width="2"/>\n'
            '  <circle cx="154" cy="140" r="6" fill="#3FA52E" stroke="%s" stroke-width="2"/>\n'
            '  <circle cx="48" cy="70" r="8" fill="#FFE08A" stroke="%s" stroke-width="3"/>\n'
            '  <circle cx="120" cy="52" r="9" fill="#FFE08A" stroke="%s" stroke-width="3"/>\n'
            '  <circle cx="192" cy="70" r="8" fill="#FFE08A" stroke="%s" stroke-width="3"/>\n'
            % ((OUTLINE,) * 8))
    return svg(HAT_W, HAT_H, body, defs)


def hat_cap():
    defs = lin("cap", "#FF6B6B", "#C8282E")
    body = ('  <path d="M40,156 C40,96 76,74 120,74 C164,74 200,96 200,156 Z" fill="%s"/>\n'
            '  <path d="M46,150 C46,100 80,80 120,80 C160,80 194,100 194,150 Z" fill="url(#cap)"/>\n'
            '  <path d="M120,80 L120,150" stroke="#9A1C22" stroke-width="3" stroke-opacity="0.6"/>\n'
            '  <path d="M66,110 C76,92 96,86 112,86" fill="none" stroke="#FFFFFF" stroke-opacity="0.5" stroke-width="6" stroke-linecap="round"/>\n'
            '  <path d="M150,146 C180,140 214,146 234,160 C214,170 176,166 150,162 Z" fill="%s"/>\n'
            '  <path d="M154,150 C180,146 208,150 224,158 C206,164 178,162 154,158 Z" fill="#2B6FA8"/>\n'
            '  <rect x="40" y="146" width="160" height="14" rx="6" fill="%s"/>\n'
            '  <rect x="44" y="148" width="152" height="9" rx="4" fill="#2B6FA8"/>\n'
            '  <circle cx="120" cy="76" r="9" fill="%s"/><circle cx="120" cy="76" r="6" fill="#2B6FA8"/>\n'
            % ((OUTLINE,) * 4))
    return svg(HAT_W, HAT_H, body, defs)


def hat_sprout():
    body = ('  <path d="M120,108 C118,90 120,76 124,62" fill="none" stroke="%s" stroke-width="10" stroke-linecap="round"/>\n'
            '  <path d="M120,108 C118,90 120,76 124,62" fill="none" stroke="#5FB35A" stroke-width="5" stroke-linecap="round"/>\n'
            '  <path d="M124,66 C130,36 164,26 186,36 C176,62 146,74 124,66 Z" fill="#6FD67A" stroke="%s" stroke-width="4"/>\n'
            '  <path d="M130,62 C146,50 164,42 180,40" fill="none" stroke="#3E8A3E" stroke-width="3" stroke-linecap="round"/>\n'
            '  <path d="M122,72 C112,50 84,44 66,54 C76,76 104,82 122,72 Z" fill="#8BE05A" stroke="%s" stroke-width="4"/>\n'
            '  <path d="M116,70 C104,62 88,56 74,56" fill="none" stroke="#3E8A3E" stroke-width="3" stroke-linecap="round"/>\n'
            '  <circle cx="166" cy="120" r="7" fill="#FFFFFF" stroke="%s" stroke-width="2"/><circle cx="166" cy="120" r="3" fill="#FFC933"/>\n'
            % ((OUTLINE,) * 4))
    return svg(HAT_W, HAT_H, ON_DOME % body)


def hat_hardhat():
    defs = lin("hh", "#FFE66B", "#F0A818")
    body = ('  <path d="M44,154 C44,98 78,70 120,70 C162,70 196,98 196,154 Z" fill="%s"/>\n'
            '  <path d="M50,150 C50,102 82,76 120,76 C158,76 190,102 190,150 Z" fill="url(#hh)"/>\n'
            '  <path d="M108,74 L132,74 L134,150 L106,150 Z" fill="#F7C52B" stroke="%s" stroke-width="3"/>\n'
            '  <path d="M66,112 C74,94 88,86 100,84" fill="none" stroke="#FFFFFF" stroke-opacity="0.6" stroke-width="6" stroke-linecap="round"/>\n'
            '  <rect x="18" y="146" width="204" height="20" rx="10" fill="%s"/>\n'
            '  <rect x="22" y="148" width="196" height="13" rx="6" fill="#F7C52B"/>\n'
            '  <rect x="26" y="149" width="188" height="4" rx="2" fill="#FFF3A8"/>\n'
            % ((OUTLINE,) * 3))
    return svg(HAT_W, HAT_H, body, defs)


def hat_bow():
    body = ('  <path d="M162,118 C150,84 120,80 114,96 C108,114 136,124 162,118 Z" fill="#FF5F9E" stroke="%s" stroke-width="4"/>\n'
            '  <path d="M162,118 C190,96 218,104 214,122 C210,140 180,136 162,118 Z" fill="#FF5F9E" stroke="%s" stroke-width="4"/>\n'
            '  <path d="M158,120 L140,150 L152,150 L162,130 Z" fill="#E0407F" stroke="%s" stroke-width="3"/>\n'
            '  <path d="M166,120 L190,146 L198,138 L172,118 Z" fill="#E0407F" stroke="%s" stroke-width="3"/>\n'
            '  <circle cx="162" cy="118" r="11" fill="#FF8FC0" stroke="%s" stroke-width="4"/>\n'
            '  <path d="M124,96 C130,92 140,94 146,100" fill="none" stroke="#FFFFFF" stroke-opacity="0.6" stroke-width="4" stroke-linecap="round"/>\n'
            % ((OUTLINE,) * 5))
    return svg(HAT_W, HAT_H, ON_DOME % body)


def hat_straw():
    defs = lin("straw", "#FFE7A8", "#E0B35A")
    body = ('  <ellipse cx="120" cy="146" rx="116" ry="18" fill="%s"/>\n'
            '  <ellipse cx="120" cy="144" rx="110" ry="13" fill="url(#straw)"/>\n'
            '  <path d="M70,142 C70,96 90,80 120,80 C150,80 170,96 170,142 Z" fill="%s"/>\n'
            '  <path d="M75,140 C75,100 93,86 120,86 C147,86 165,100 165,140 Z" fill="url(#straw)"/>\n'
            '  <path d="M75,122 L165,122 L165,138 L75,138 Z" fill="#E5484D"/>\n'
            '  <path d="M20,150 C60,160 180,160 220,150" fill="none" stroke="#C9953E" stroke-width="2" stroke-opacity="0.8"/>\n'
            '  <path d="M36,140 C70,132 170,132 204,140" fill="none" stroke="#C9953E" stroke-width="2" stroke-opacity="0.6"/>\n'
            '  <path d="M86,110 C88,98 98,92 110,90" fill="none" stroke="#FFFFFF" stroke-opacity="0.5" stroke-width="5" stroke-linecap="round"/>\n'
            % (OUTLINE, OUTLINE))
    return svg(HAT_W, HAT_H, body, defs)


def hat_bandana():
    dots = "".join('<circle cx="%d" cy="%d" r="4.5" fill="#FFFFFF"/>' % p
                   for p in ((80, 110), (104, 96), (128, 92), (152, 100), (172, 118), (96, 130), (124, 118), (150, 132)))
    body = ('  <path d="M40,162 C40,100 76,76 120,76 C164,76 200,100 200,162 C160,150 80,150 40,162 Z" fill="%s"/>\n'
            '  <path d="M46,156 C46,104 80,82 120,82 C160,82 194,104 194,156 C156,146 84,146 46,156 Z" fill="#D8303A"/>\n'
            '  %s\n'
            '  <path d="M46,150 C20,150 8,166 10,182 C26,176 36,168 46,160 Z" fill="#D8303A" stroke="%s" stroke-width="4"/>\n'
            '  <path d="M46,152 C30,162 24,180 30,196 C42,186 48,172 50,160 Z" fill="#B8242E" stroke="%s" stroke-width="4"/>\n'
            '  <circle cx="46" cy="154" r="9" fill="#D8303A" stroke="%s" stroke-width="4"/>\n'
            % (OUTLINE, dots, OUTLINE, OUTLINE, OUTLINE))
    return svg(HAT_W, HAT_H, body)


def hat_wizard():
    defs = lin("wiz", "#9D6BE0", "#4A2A8A")
    stars = "".join('  <polygon points="%s" fill="#FFE27A"/>\n' % star_points(x, y, r, r * 0.45)
                    for x, y, r in ((106, 74, 10), (136, 110, 8), (118, 48, 6), (98, 120, 6)))
    body = ('  <path d="M120,24 C132,56 150,100 176,146 L64,146 C90,96 110,40 120,4 Z" fill="%s"/>\n'
            '  <path d="M120,34 C129,62 146,102 168,142 L72,142 C94,98 112,46 120,14 Z" fill="url(#wiz)"/>\n'
            '%s'
            '  <ellipse cx="120" cy="148" rx="104" ry="18" fill="%s"/>\n'
            '  <ellipse cx="120" cy="146" rx="98" ry="13" fill="#6A3FB5"/>\n'
            '  <path d="M28,146 C70,138 170,138 212,146" fill="none" stroke="#B894F0" stroke-width="3" stroke-opacity="0.7"/>\n'
            % (OUTLINE, stars, OUTLINE))
    return svg(HAT_W, HAT_H, body, defs)


def hat_headphones():
    body = ('  <path d="M34,170 C30,100 70,70 120,70 C170,70 210,100 206,170" fill="none" stroke="%s" stroke-width="18" stroke-linecap="round"/>\n'
            '  <path d="M34,170 C30,100 70,70 120,70 C170,70 210,100 206,170" fill="none" stroke="#3D93D6" stroke-width="10" stroke-linecap="round"/>\n'
            '  <path d="M62,96 C80,80 100,76 118,76" fill="none" stroke="#FFFFFF" stroke-opacity="0.5" stroke-width="4" stroke-linecap="round"/>\n'
            '  <rect x="8" y="140" width="46" height="58" rx="20" fill="%s"/>\n'
            '  <rect x="13" y="145" width="36" height="48" rx="16" fill="#E5484D"/>\n'
            '  <rect x="19" y="150" width="10" height="30" rx="5" fill="#FFFFFF" fill-opacity="0.45"/>\n'
            '  <rect x="186" y="140" width="46" height="58" rx="20" fill="%s"/>\n'
            '  <rect x="191" y="145" width="36" height="48" rx="16" fill="#E5484D"/>\n'
            '  <rect x="197" y="150" width="10" height="30" rx="5" fill="#FFFFFF" fill-opacity="0.45"/>\n'
            % ((OUTLINE,) * 3))
    return svg(HAT_W, HAT_H, body)


def hat_beanie():
    defs = lin("knit", "#6FC3F0", "#2B7FC0")
    ribs = "".join('<path d="M%d,144 L%d,160" stroke="#1F5E99" stroke-width="3" stroke-opacity="0.6"/>' % (x, x)
                   for x in range(56, 190, 12))
    body = ('  <path d="M42,160 C42,100 76,78 120,78 C164,78 198,100 198,160 Z" fill="%s"/>\n'
            '  <path d="M48,154 C48,104 80,84 120,84 C160,84 192,104 192,154 Z" fill="url(#knit)"/>\n'
            '  <path d="M70,120 L170,120 M62,136 L178,136" stroke="#FFFFFF" stroke-width="6" stroke-opacity="0.8"/>\n'
            '  <rect x="38" y="140" width="164" height="24" rx="11" fill="%s"/>\n'
            '  <rect x="42" y="143" width="156" height="17" rx="8" fill="#3D93D6"/>\n'
            '  %s\n'
            '  <circle cx="120" cy="74" r="22" fill="%s"/>\n  <circle cx="120" cy="74" r="18" fill="#FFFFFF"/>\n'
            '  <circle cx="113" cy="68" r="6" fill="#FFFFFF"/><circle cx="126" cy="80" r="5" fill="#DDEEFF"/>\n'
            % (OUTLINE, OUTLINE, ribs, OUTLINE))
    return svg(HAT_W, HAT_H, body, defs)


HATS = {"hat_crown": hat_crown, "hat_cap": hat_cap, "hat_sprout": hat_sprout, "hat_hardhat": hat_hardhat,
        "hat_bow": hat_bow, "hat_straw": hat_straw, "hat_bandana": hat_bandana, "hat_wizard": hat_wizard,
        "hat_headphones": hat_headphones, "hat_beanie": hat_beanie}


def material(text, stops, line):
    """The head or body picture recoloured as another material: the gradient stops replaced by the
    material's (light to dark, in order) and the dark outline by the material's line colour."""
    k = [0]

    def stop(m):
        c = stops[min(k[0], len(stops) - 1)]
        k[0] += 1
        return 'stop-color="%s"' % c
    text = re.sub(r'stop-color="#[0-9A-Fa-f]{6}"', stop, text)
    return text.replace("#4A4540", line).replace("#5E5953", line)


MATERIALS = {
    # head stops (light, mid, dark), body stops (edge, light, mid, edge), outline
    "gold": (("#FFF8C8", "#F5C542", "#B07810"), ("#B07810", "#FFF3B0", "#F2B43A", "#9A6410"), "#5A3A08"),
    "wood": (("#F8D7A8", "#D49A5E", "#8E5A2E"), ("#8E5A2E", "#F4C98E", "#C98A4E", "#7A4A22"), "#3B2615"),
}

# skin: tint of head, body and arms; head/body material (None: the tinted steel pictures); face; hat
CHARACTERS = [
    ("#FFFFFF", None, None, None),                       # 0 plain steel, the original look
    ("#FFFFFF", "gold", "face_stars", "hat_crown"),      # 1 golden king
    ("#FFFFFF", "wood", "face_sleepy", "hat_straw"),     # 2 wooden farmer
    ("#9CC8FF", None, "face_wink", "hat_cap"),           # 3 blue, baseball cap
    ("#A8E6A0", None, "face_happy", "hat_sprout"),       # 4 green, sprout
    ("#FFB0D0", None, "face_lashes", "hat_bow"),         # 5 pink, bow
    ("#C8A8FF", None, "face_surprised", "hat_wizard"),   # 6 purple wizard
    ("#FF8A80", None, "face_pirate", "hat_bandana"),     # 7 red pirate
    ("#9A9AAE", None, "face_determined", "hat_hardhat"),  # 8 iron builder
    ("#9FF0E0", None, "face_cool", "hat_headphones"),    # 9 mint, headphones
    ("#FFB060", None, "face_grin", "hat_beanie"),        # 10 orange, winter beanie
]


def part_file(name):
    return open(os.path.join(ROOT, CHAR + name + ".svg"), encoding="utf-8").read()


def embed(text, prefix, dx, dy, tint=None):
    """A picture's drawing placed at (dx, dy) inside another one: its gradient ids made unique and,
    with a tint, every colour multiplied the way a sprite colour tints it."""
    inner = text.split("\n", 1)[1].rsplit("</svg>", 1)[0]
    inner = re.sub(r'id="([^"]+)"', lambda m: 'id="%s_%s"' % (prefix, m.group(1)), inner)
    inner = re.sub(r'url\(#([^)]+)\)', lambda m: 'url(#%s_%s)' % (prefix, m.group(1)), inner)
    if tint and tint != "#FFFFFF":
        inner = re.sub(r"#[0-9A-Fa-f]{6}\b", lambda m: multiply(m.group(0), tint), inner)
    defs = ""
    if "  <defs>\n" in inner:
        _, rest = inner.split("  <defs>\n", 1)
        defs, inner = rest.split("  </defs>\n", 1)
    return defs, '  <g transform="translate(%g,%g)">\n%s  </g>\n' % (dx, dy, inner)


def hero_icon(i, parts):
    """Shop icon: head and shoulders of character i (240 x 260): the top of the shank, the head,
    the face and the hat, composed as the skeleton places them."""
    tint, mat, face, hat = CHARACTERS[i]
    layers = [("body", parts["body"], 85, 190, tint), ("head", parts["head"], 30, 100, tint),
              ("face", parts[face or "face"], 60, 133, None)]
    if hat:
        layers.append(("hat", parts[hat], 0, -HAT_DY, None))
    defs, body = "", '  <ellipse cx="120" cy="248" rx="80" ry="12" fill="#000000" fill-opacity="0.15"/>\n'
    for prefix, text, dx, dy, t in layers:
        d, b = embed(text, prefix, dx, dy, t)
        defs += d
        body += b
    return svg(240, 260, body, defs)


def characters():
    parts = {n: part_file(n) for n in ("head", "body", "face")}
    for name, draw in list(FACES.items()):
        text = svg(120, 70, draw())
        write(CHAR + name + ".svg", text)
        parts[name] = text
    for name, draw in HATS.items():
        text = draw()
        write(CHAR + name + ".svg", text)
        parts[name] = text
    for mat, (head_stops, body_stops, line) in MATERIALS.items():
        for piece, stops in (("head", head_stops), ("body", body_stops)):
            text = material(parts[piece], stops, line)
            write(CHAR + "%s_%s.svg" % (piece, mat), text)
            parts["%s_%s" % (piece, mat)] = text

    path = os.path.join(ROOT, CHAR + "ScewCharacter.json")
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    slots = [s for s in data["slots"] if s["name"] != "hat"]
    slots.append({"name": "hat", "bone": "head"})
    data["slots"] = slots
    skins = {"default": data["skins"]["default"]}
    for i, (tint, mat, face, hat) in enumerate(CHARACTERS):
        suffix = "_" + mat if mat else ""
        limb = {"gold": "#FFD45A", "wood": "#E8B07A"}.get(mat, tint)  # arms and legs match the material
        skin = {"head": {"sprite": CHAR + "head" + suffix, "color": tint},
                "body": {"sprite": CHAR + "body" + suffix, "color": tint},
                "armL": {"sprite": CHAR + "arm", "position": [0, 34], "color": limb},
                "armR": {"sprite": CHAR + "arm", "position": [0, 34], "color": limb},
                "legL": {"sprite": CHAR + "leg", "position": [0, -22], "color": limb},
                "legR": {"sprite": CHAR + "leg", "position": [0, -22], "scale": [-1, 1], "color": limb}}
        if face:
            skin["face"] = {"sprite": CHAR + face, "position": [0, -8]}
        if hat:
            skin["hat"] = {"sprite": CHAR + hat, "position": HAT_POS}
        skins[str(i)] = skin
        view = dict(parts)
        view["head"], view["body"] = parts["head" + suffix], parts["body" + suffix]
        icon = hero_icon(i, view)
        write(CHAR + "hero/%d.svg" % i, icon)
        write(CHAR + "Skin_off/hero_%d.svg" % i, locked(icon))
    data["skins"] = skins
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


# ------------------------------------------------------------------ shop cards, tabs, price tag, buy popup

CARD_W, CARD_H, CARD_BORDER = 300, 360, [64, 64, 64, 64]


def card(rim_top, rim_bottom, inner_rim, face_top, face_bottom, glow=None):
    defs = lin("rim", rim_top, rim_bottom) + lin("face", face_top, face_bottom)
    body = ""
    if glow:
        body += '  <rect x="0" y="0" width="%d" height="%d" rx="52" fill="%s" fill-opacity="0.45"/>\n' % (CARD_W, CARD_H, glow)
    body += ('  <rect x="8" y="16" width="284" height="340" rx="44" fill="#000000" fill-opacity="0.2"/>\n'
             '  <rect x="6" y="6" width="288" height="344" rx="44" fill="%s"/>\n'
             '  <rect x="11" y="11" width="278" height="334" rx="39" fill="url(#rim)"/>\n'
             '  <rect x="17" y="15" width="266" height="14" rx="7" fill="#FFFFFF" fill-opacity="0.35"/>\n'
             '  <rect x="26" y="26" width="248" height="304" rx="28" fill="%s"/>\n'
             '  <rect x="28" y="30" width="244" height="298" rx="26" fill="url(#face)"/>\n'
             % (OUTLINE, inner_rim))
    return svg(CARD_W, CARD_H, body, defs)


def pill(name, w, h, top, bottom, dark, border):
    defs = lin("p", top, bottom)
    r = h // 2
    body = ('  <rect x="2" y="%d" width="%d" height="%d" rx="%d" fill="#000000" fill-opacity="0.2"/>\n'
            '  <rect x="0" y="0" width="%d" height="%d" rx="%d" fill="%s"/>\n'
            '  <rect x="4" y="4" width="%d" height="%d" rx="%d" fill="%s"/>\n'
            '  <rect x="4" y="4" width="%d" height="%d" rx="%d" fill="url(#p)"/>\n'
            '  <rect x="%d" y="8" width="%d" height="%d" rx="%d" fill="#FFFFFF" fill-opacity="0.35"/>\n'
            % (8, w - 4, h - 8, r - 4, w, h - 6, r - 3, OUTLINE, w - 8, h - 14, r - 7, dark, w - 8, h - 20, r - 8,
               r - 8, w - 2 * (r - 8), h // 4, h // 8))
    write("UI/Shop/%s.svg" % name, svg(w, h, body, defs))
    meta("UI/Shop/%s.json" % name, {"border": border})


def shop_ui():
    looks = {"card_select": card("#FFE27A", "#F29A2E", "#C46A1C", "#FFFBEA", "#FFE9B0", glow="#FFE27A"),
             "card_owned": card("#7CCBF5", "#3D93D6", "#2B6FA8", "#FFF9EE", "#F6E2C2"),
             "card_locked": card("#B7B0A8", "#847C74", "#5E5750", "#E6DED2", "#CFC4B4")}
    for name, text in looks.items():
        write("UI/Shop/%s.svg" % name, text)
        meta("UI/Shop/%s.json" % name, {"border": CARD_BORDER})
    pill("price_tag", 240, 92, "#8BE05A", "#3FA52E", "#2B7A22", [46, 44, 46, 44])
    pill("tab_on", 230, 116, "#FFD36B", "#F29A2E", "#C46A1C", [54, 54, 54, 54])
    # the unselected tab: a dark wooden recess
    defs = lin("p", "#7A4420", "#5A3015")
    body = ('  <rect x="0" y="6" width="230" height="104" rx="48" fill="%s"/>\n'
            '  <rect x="5" y="11" width="220" height="94" rx="43" fill="url(#p)"/>\n'
            '  <rect x="5" y="11" width="220" height="14" rx="7" fill="#000000" fill-opacity="0.25"/>\n'
            '  <rect x="20" y="90" width="190" height="10" rx="5" fill="#FFFFFF" fill-opacity="0.12"/>\n' % OUTLINE)
    write("UI/Shop/tab_off.svg", svg(230, 116, body, defs))
    meta("UI/Shop/tab_off.json", {"border": [54, 54, 54, 54]})
    # buy popup body: blue frame like the shop cards round a cream face
    defs = lin("rim", "#7CCBF5", "#3D93D6") + lin("face", "#FFF9EE", "#F6E2C2")
    body = ('  <rect x="8" y="20" width="744" height="976" rx="70" fill="#000000" fill-opacity="0.25"/>\n'
            '  <rect x="4" y="4" width="752" height="984" rx="70" fill="%s"/>\n'
            '  <rect x="11" y="11" width="738" height="970" rx="63" fill="url(#rim)"/>\n'
            '  <rect x="22" y="18" width="716" height="20" rx="10" fill="#FFFFFF" fill-opacity="0.35"/>\n'
            '  <rect x="40" y="40" width="680" height="912" rx="42" fill="#2B6FA8"/>\n'
            '  <rect x="42" y="44" width="676" height="906" rx="40" fill="url(#face)"/>\n' % OUTLINE)
    write("UI/Shop/popup_buy.svg", svg(760, 1000, body, defs))
    meta("UI/Shop/popup_buy.json", {"border": [100, 100, 100, 100]})
    # the window the item is shown in: a soft sunken blue field
    defs = lin("win", "#CFEAFB", "#A8D4F2")
    body = ('  <rect x="0" y="0" width="400" height="400" rx="40" fill="#8AB8D8"/>\n'
            '  <rect x="4" y="8" width="392" height="388" rx="36" fill="url(#win)"/>\n'
            '  <rect x="4" y="8" width="392" height="16" rx="8" fill="#000000" fill-opacity="0.12"/>\n'
            '  <rect x="20" y="376" width="360" height="10" rx="5" fill="#FFFFFF" fill-opacity="0.5"/>\n')
    write("UI/Shop/display.svg", svg(400, 400, body, defs))
    meta("UI/Shop/display.json", {"border": [50, 50, 50, 50]})
    # the selected card's badge: a green disc with a white tick
    defs = lin("g", "#8BE05A", "#3FA52E")
    body = ('  <circle cx="44" cy="47" r="40" fill="#000000" fill-opacity="0.2"/>\n'
            '  <circle cx="44" cy="44" r="40" fill="%s"/>\n  <circle cx="44" cy="44" r="35" fill="url(#g)"/>\n'
            '  <path d="M26,45 L39,58 L63,31" fill="none" stroke="%s" stroke-width="14" stroke-linecap="round" stroke-linejoin="round"/>\n'
            '  <path d="M26,45 L39,58 L63,31" fill="none" stroke="#FFFFFF" stroke-width="8" stroke-linecap="round" stroke-linejoin="round"/>\n'
            % (OUTLINE, OUTLINE))
    write("UI/Shop/badge_select.svg", svg(88, 92, body, defs))
    # a gold sparkle behind a flying coin or ticket (the icon's extra visual)
    defs = rad("glow", "#FFF6B0", "#FFC933", 0.85, 0)
    body = ('  <circle cx="64" cy="64" r="62" fill="url(#glow)"/>\n'
            '  <polygon points="%s" fill="#FFFFFF" fill-opacity="0.85"/>\n' % star_points(64, 64, 58, 9, n=4, rot=-90))
    write("UI/Shop/fly_spark.svg", svg(128, 128, body, defs))


def main():
    screws()
    boards()
    backgrounds()
    characters()
    shop_ui()


if __name__ == "__main__":
    main()
