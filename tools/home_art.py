#!/usr/bin/env python3
"""Draws the home scene's pictures: the level map (sea, ten islands, path dots, node looks),
the tab bar and its icons, the counters' extras, the settings controls, the reward chest's
parts, the leaderboard row and badges, and the shop cards. Same style as the board and HUD art:
chunky shapes, a dark brown outline, a light top lip and a soft drop shadow.

Run from the repository root: python3 tools/home_art.py
"""
import json
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svg_art import OUTLINE, ROOT, lin, meta, rad, svg, write  # noqa: E402


def blob(cx, cy, rx, ry, n, rnd, wobble=0.08):
    """A closed smooth-ish outline (polygon of many points) around an ellipse."""
    pts = []
    phase = [rnd.uniform(0, 6.28) for _ in range(3)]
    for i in range(n):
        a = 2 * math.pi * i / n
        k = 1 + wobble * (math.sin(3 * a + phase[0]) + 0.6 * math.sin(5 * a + phase[1]) + 0.4 * math.sin(2 * a + phase[2]))
        pts.append((cx + rx * k * math.cos(a), cy + ry * k * math.sin(a)))
    return "M" + " L".join("%.1f,%.1f" % p for p in pts) + " Z"


def scaled(path_pts_fn, *a):
    return path_pts_fn(*a)


# ------------------------------------------------------------------ map

ISLANDS = [
    # grass top, grass bottom, decoration kind, accent
    ("#9BE35A", "#58B03A", "pine", "#FFD34D"),
    ("#B6E86A", "#6DB842", "round", "#FF8FB0"),
    ("#F2D27A", "#D9A84E", "cactus", "#E86A3C"),
    ("#8FD6A0", "#3F9F6B", "round", "#FFFFFF"),
    ("#F0A35E", "#C9702F", "autumn", "#FFE08A"),
    ("#C7E3F5", "#8DB7D8", "snow", "#FFFFFF"),
    ("#D3A7F0", "#9D6BC9", "mushroom", "#FFE3F2"),
    ("#A7E07A", "#4F9B3C", "pine", "#FFB347"),
    ("#F5C98E", "#D08F4F", "rocks", "#8AD1FF"),
    ("#FFD86B", "#E0A43A", "crown", "#FF6B6B"),
]


def tree(kind, x, y, s, accent, rnd):
    if kind == "pine":
        return ('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="#7A4A26"/>'
                '<polygon points="%.1f,%.1f %.1f,%.1f %.1f,%.1f" fill="#2F7D3A" stroke="%s" stroke-width="4"/>'
                '<polygon points="%.1f,%.1f %.1f,%.1f %.1f,%.1f" fill="#3E9A48"/>'
                % (x - 6 * s, y - 20 * s, 12 * s, 24 * s, x, y - 110 * s, x - 42 * s, y - 16 * s, x + 42 * s, y - 16 * s,
                   OUTLINE, x, y - 100 * s, x - 26 * s, y - 40 * s, x + 20 * s, y - 40 * s))
    if kind in ("round", "autumn"):
        leaf = "#4DAA3F" if kind == "round" else "#E0642C"
        light = "#7FD35A" if kind == "round" else "#FFA94D"
        return ('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="4" fill="#7A4A26" stroke="%s" stroke-width="3"/>'
                '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" stroke="%s" stroke-width="4"/>'
                '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/>'
                '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/>'
                % (x - 7 * s, y - 40 * s, 14 * s, 42 * s, OUTLINE, x, y - 62 * s, 36 * s, leaf, OUTLINE,
                   x - 10 * s, y - 72 * s, 16 * s, light, x + 14 * s, y - 56 * s, 6 * s, accent))
    if kind == "cactus":
        return ('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="#4E9E45" stroke="%s" stroke-width="4"/>'
                '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="#4E9E45" stroke="%s" stroke-width="4"/>'
                '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/>'
                % (x - 14 * s, y - 90 * s, 28 * s, 92 * s, 14 * s, OUTLINE, x + 12 * s, y - 66 * s, 30 * s, 18 * s, 9 * s,
                   OUTLINE, x, y - 92 * s, 8 * s, accent))
    if kind == "snow":
        return ('<polygon points="%.1f,%.1f %.1f,%.1f %.1f,%.1f" fill="#5F8FB0" stroke="%s" stroke-width="4"/>'
                '<polygon points="%.1f,%.1f %.1f,%.1f %.1f,%.1f" fill="#FFFFFF"/>'
                % (x, y - 120 * s, x - 60 * s, y, x + 60 * s, y, OUTLINE, x, y - 116 * s, x - 26 * s, y - 66 * s,
                   x + 24 * s, y - 70 * s))
    if kind == "mushroom":
        return ('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="6" fill="#FFF1DC" stroke="%s" stroke-width="3"/>'
                '<path d="M%.1f,%.1f A%.1f,%.1f 0 0 1 %.1f,%.1f Z" fill="#E5484D" stroke="%s" stroke-width="4"/>'
                '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#FFFFFF"/><circle cx="%.1f" cy="%.1f" r="%.1f" fill="#FFFFFF"/>'
                % (x - 10 * s, y - 40 * s, 20 * s, 42 * s, OUTLINE, x - 40 * s, y - 38 * s, 40 * s, 34 * s, x + 40 * s,
                   y - 38 * s, OUTLINE, x - 14 * s, y - 56 * s, 7 * s, x + 14 * s, y - 50 * s, 5 * s))
    if kind == "rocks":
        return ('<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="#9A8F86" stroke="%s" stroke-width="4"/>'
                '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="#BDB3A9"/>'
                % (x, y - 22 * s, 40 * s, 26 * s, OUTLINE, x - 8 * s, y - 30 * s, 20 * s, 10 * s))
    if kind == "crown":
        return ('<polygon points="%.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f" fill="#FFC933" '
                'stroke="%s" stroke-width="4"/><circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/>'
                % (x - 40 * s, y, x - 46 * s, y - 60 * s, x - 20 * s, y - 34 * s, x, y - 74 * s, x + 20 * s, y - 34 * s,
                   x + 46 * s, y - 60 * s, x + 40 * s, y, OUTLINE, x, y - 30 * s, 9 * s, accent))
    return ""


def island(i):
    top, bottom, kind, accent = ISLANDS[i]
    rnd = random.Random(100 + i)
    w, h = 1000, 440
    defs = lin("grass", top, bottom) + lin("sand", "#FBE3B0", "#E7C07F") + rad("foam", "#FFFFFF", "#FFFFFF", 0.5, 0)
    cx, cy = w / 2, h / 2 + 10
    body = '  <ellipse cx="%d" cy="%d" rx="470" ry="175" fill="url(#foam)"/>\n' % (cx, cy + 20)
    body += '  <path d="%s" fill="#000000" fill-opacity="0.18"/>\n' % blob(cx, cy + 26, 440, 160, 72, random.Random(i))
    body += '  <path d="%s" fill="%s"/>\n' % (blob(cx, cy + 8, 446, 168, 72, random.Random(i)), OUTLINE)
    body += '  <path d="%s" fill="url(#sand)"/>\n' % blob(cx, cy + 6, 438, 160, 72, random.Random(i))
    body += '  <path d="%s" fill="#8A5A2E" fill-opacity="0.35"/>\n' % blob(cx, cy + 2, 400, 138, 72, random.Random(i + 50))
    body += '  <path d="%s" fill="url(#grass)" stroke="%s" stroke-width="5"/>\n' % (
        blob(cx, cy - 8, 396, 134, 72, random.Random(i + 50)), OUTLINE)
    body += '  <path d="%s" fill="#FFFFFF" fill-opacity="0.18"/>\n' % blob(cx - 30, cy - 60, 300, 60, 48, random.Random(i + 7))
    # tufts and flowers across the grass, decorations at the rim (the middle is the path's)
    for _ in range(14):
        a = rnd.uniform(0, 2 * math.pi)
        r = rnd.uniform(0.35, 0.85)
        x, y = cx + 380 * r * math.cos(a), cy - 8 + 120 * r * math.sin(a)
        body += '  <circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" fill-opacity="0.9"/>\n' % (x, y, rnd.uniform(4, 7), accent)
    spots = [(-350, 10), (-300, -60), (330, -40), (370, 30), (-180, 110), (220, 105)]
    for k, (dx, dy) in enumerate(spots):
        s = rnd.uniform(0.75, 1.05)
        body += "  " + tree(kind, cx + dx, cy + dy, s, accent, rnd) + "\n"
    return svg(w, h, body, defs)


def sea():
    w, h = 540, 540
    defs = lin("water", "#5EC4E6", "#46AEDC")
    body = '  <rect x="0" y="0" width="%d" height="%d" fill="url(#water)"/>\n' % (w, h)
    rnd = random.Random(7)
    for _ in range(12):
        x, y = rnd.uniform(30, w - 90), rnd.uniform(20, h - 20)
        body += ('  <path d="M%.1f,%.1f q15,-12 30,0 q15,12 30,0" fill="none" stroke="#FFFFFF" stroke-opacity="0.45" '
                 'stroke-width="5" stroke-linecap="round"/>\n' % (x, y))
    return svg(w, h, body, defs)


def path_dot():
    return svg(44, 44, '  <circle cx="22" cy="25" r="17" fill="#000000" fill-opacity="0.2"/>\n'
                       '  <circle cx="22" cy="22" r="17" fill="%s"/>\n  <circle cx="22" cy="21" r="13" fill="#FFF3DA"/>\n'
                       '  <circle cx="18" cy="17" r="5" fill="#FFFFFF" fill-opacity="0.8"/>\n' % OUTLINE)


def node_face():
    defs = lin("wood", "#FFC46B", "#E08A35") + lin("rim", "#A8602C", "#6E3A17")
    body = ('  <ellipse cx="90" cy="160" rx="70" ry="14" fill="#000000" fill-opacity="0.22"/>\n'
            '  <circle cx="90" cy="92" r="80" fill="%s"/>\n'
            '  <circle cx="90" cy="92" r="75" fill="url(#rim)"/>\n'
            '  <circle cx="90" cy="84" r="75" fill="%s"/>\n'
            '  <circle cx="90" cy="84" r="70" fill="url(#wood)"/>\n'
            '  <circle cx="90" cy="84" r="52" fill="none" stroke="#B86A2C" stroke-opacity="0.35" stroke-width="4"/>\n'
            '  <circle cx="90" cy="84" r="34" fill="none" stroke="#B86A2C" stroke-opacity="0.25" stroke-width="3"/>\n'
            '  <path d="M36,64 A58,50 0 0 1 144,64 A64,24 0 0 1 36,64 Z" fill="#FFFFFF" fill-opacity="0.35"/>\n'
            % (OUTLINE, OUTLINE))
    return svg(180, 180, body, defs)


def node_lock():
    defs = lin("stone", "#B9B2AA", "#8A837C")
    body = ('  <circle cx="90" cy="84" r="75" fill="%s"/>\n  <circle cx="90" cy="84" r="70" fill="url(#stone)"/>\n'
            '  <path d="M36,64 A58,50 0 0 1 144,64 A64,24 0 0 1 36,64 Z" fill="#FFFFFF" fill-opacity="0.25"/>\n'
            '  <path d="M68,80 L68,62 A22,22 0 0 1 112,62 L112,80" fill="none" stroke="%s" stroke-width="20" stroke-linecap="round"/>\n'
            '  <path d="M68,80 L68,62 A22,22 0 0 1 112,62 L112,80" fill="none" stroke="#D9D9D9" stroke-width="10" stroke-linecap="round"/>\n'
            '  <rect x="54" y="76" width="72" height="56" rx="12" fill="%s"/>\n'
            '  <rect x="58" y="80" width="64" height="48" rx="9" fill="#F2B43A"/>\n'
            '  <rect x="58" y="80" width="64" height="14" rx="7" fill="#FFE08A"/>\n'
            '  <circle cx="90" cy="102" r="7" fill="%s"/><rect x="87" y="104" width="6" height="14" rx="3" fill="%s"/>\n'
            % (OUTLINE, OUTLINE, OUTLINE, OUTLINE, OUTLINE))
    return svg(180, 180, body, defs)


def node_done():
    defs = lin("g", "#8BE05A", "#3FA52E")
    body = ('  <circle cx="40" cy="43" r="36" fill="#000000" fill-opacity="0.2"/>\n'
            '  <circle cx="40" cy="40" r="36" fill="%s"/>\n  <circle cx="40" cy="40" r="31" fill="url(#g)"/>\n'
            '  <path d="M24,41 L36,53 L58,28" fill="none" stroke="%s" stroke-width="13" stroke-linecap="round" stroke-linejoin="round"/>\n'
            '  <path d="M24,41 L36,53 L58,28" fill="none" stroke="#FFFFFF" stroke-width="7" stroke-linecap="round" stroke-linejoin="round"/>\n'
            % (OUTLINE, OUTLINE))
    return svg(80, 80, body, defs)


def node_curr():
    defs = rad("glow", "#FFF2A8", "#FFD34D", 0.9, 0)
    body = ('  <circle cx="120" cy="120" r="118" fill="url(#glow)"/>\n'
            '  <circle cx="120" cy="114" r="92" fill="none" stroke="%s" stroke-width="16"/>\n'
            '  <circle cx="120" cy="114" r="92" fill="none" stroke="#FFD34D" stroke-width="10"/>\n'
            '  <circle cx="120" cy="114" r="92" fill="none" stroke="#FFF6C4" stroke-width="3"/>\n' % OUTLINE)
    return svg(240, 240, body, defs)


def chest_parts():
    """Base and lid of the reward chest (skeleton parts), the closed chest for map nodes, a glow."""
    defs = lin("wood", "#D98A45", "#A45A25") + lin("band", "#FFE07A", "#E0A12E")
    base = ('  <ellipse cx="160" cy="196" rx="140" ry="16" fill="#000000" fill-opacity="0.22"/>\n'
            '  <rect x="16" y="10" width="288" height="180" rx="22" fill="%s"/>\n'
            '  <rect x="24" y="16" width="272" height="166" rx="16" fill="url(#wood)"/>\n'
            '  <rect x="24" y="16" width="272" height="60" rx="16" fill="#7A3A14" fill-opacity="0.45"/>\n'
            '  <rect x="24" y="88" width="272" height="6" fill="#7A3A14" fill-opacity="0.35"/>\n'
            '  <rect x="24" y="132" width="272" height="6" fill="#7A3A14" fill-opacity="0.35"/>\n'
            '  <rect x="58" y="12" width="34" height="174" fill="%s"/><rect x="62" y="12" width="26" height="172" fill="url(#band)"/>\n'
            '  <rect x="228" y="12" width="34" height="174" fill="%s"/><rect x="232" y="12" width="26" height="172" fill="url(#band)"/>\n'
            '  <rect x="128" y="8" width="64" height="70" rx="12" fill="%s"/><rect x="134" y="14" width="52" height="58" rx="9" fill="url(#band)"/>\n'
            '  <circle cx="160" cy="38" r="8" fill="%s"/><rect x="156" y="40" width="8" height="18" rx="4" fill="%s"/>\n'
            % (OUTLINE, OUTLINE, OUTLINE, OUTLINE, OUTLINE, OUTLINE))
    lid = ('  <path d="M16,130 L16,80 A144,70 0 0 1 304,80 L304,130 Z" fill="%s"/>\n'
           '  <path d="M24,124 L24,82 A136,62 0 0 1 296,82 L296,124 Z" fill="url(#wood)"/>\n'
           '  <path d="M40,70 A130,52 0 0 1 280,70 A140,30 0 0 1 40,70 Z" fill="#FFFFFF" fill-opacity="0.25"/>\n'
           '  <path d="M58,124 L58,40 L92,30 L92,124 Z" fill="%s"/><path d="M62,124 L62,42 L88,34 L88,124 Z" fill="url(#band)"/>\n'
           '  <path d="M228,124 L228,30 L262,40 L262,124 Z" fill="%s"/><path d="M232,124 L232,34 L258,42 L258,124 Z" fill="url(#band)"/>\n'
           '  <rect x="16" y="118" width="288" height="16" rx="6" fill="%s"/><rect x="20" y="120" width="280" height="10" rx="5" fill="url(#band)"/>\n'
           % (OUTLINE, OUTLINE, OUTLINE, OUTLINE))
    write("Skin/Chest/chest_base.svg", svg(320, 210, base, defs))
    write("Skin/Chest/chest_lid.svg", svg(320, 140, lid, defs))
    glow = rad("glow", "#FFF6B0", "#FFC933", 0.95, 0)
    rays = ""
    for k in range(12):
        a = 2 * math.pi * k / 12
        x1, y1 = 260 + 250 * math.cos(a - 0.09), 260 + 250 * math.sin(a - 0.09)
        x2, y2 = 260 + 250 * math.cos(a + 0.09), 260 + 250 * math.sin(a + 0.09)
        rays += '  <polygon points="260,260 %.1f,%.1f %.1f,%.1f" fill="#FFE680" fill-opacity="0.45"/>\n' % (x1, y1, x2, y2)
    write("Skin/Chest/chest_glow.svg", svg(520, 520, rays + '  <circle cx="260" cy="260" r="200" fill="url(#glow)"/>\n', glow))
    # the closed chest as one picture (node marker): lid over base
    closed = base.replace('cy="196"', 'cy="226"')
    closed = ('  <g transform="translate(0,50)">\n%s  </g>\n  <g transform="translate(0,-26)">\n%s  </g>\n' % (base, lid))
    write("UI/Home/chest.svg", svg(320, 262, closed, defs))


def tab_art():
    defs = lin("bar", "#C9803E", "#8E4F22") + lin("sel", "#FFD36B", "#F29A2E") + lin("slot", "#7A4420", "#5A3015")
    bar = ('  <rect x="0" y="0" width="360" height="230" fill="%s"/>\n'
           '  <rect x="0" y="6" width="360" height="224" fill="url(#bar)"/>\n'
           '  <rect x="0" y="8" width="360" height="8" fill="#FFD9A6" fill-opacity="0.6"/>\n'
           '  <rect x="0" y="70" width="360" height="4" fill="#6E3A17" fill-opacity="0.35"/>\n'
           '  <rect x="0" y="140" width="360" height="4" fill="#6E3A17" fill-opacity="0.35"/>\n' % OUTLINE)
    write("UI/Home/tab_bar.svg", svg(360, 230, bar, defs))
    meta("UI/Home/tab_bar.json", {"border": [20, 20, 20, 20]})
    slot = ('  <rect x="10" y="14" width="220" height="156" rx="34" fill="url(#slot)"/>\n'
            '  <rect x="10" y="150" width="220" height="20" rx="10" fill="#FFFFFF" fill-opacity="0.12"/>\n')
    write("UI/Home/tab_slot.svg", svg(240, 180, slot, defs))
    sel = ('  <rect x="6" y="16" width="288" height="200" rx="40" fill="#000000" fill-opacity="0.25"/>\n'
           '  <rect x="4" y="4" width="292" height="204" rx="40" fill="%s"/>\n'
           '  <rect x="10" y="10" width="280" height="190" rx="34" fill="url(#sel)"/>\n'
           '  <rect x="22" y="18" width="256" height="60" rx="28" fill="#FFFFFF" fill-opacity="0.35"/>\n' % OUTLINE)
    write("UI/Home/tab_selected.svg", svg(300, 220, sel, defs))

    # icons, 140 x 140
    shop = ('  <path d="M30,52 L110,52 L102,122 L38,122 Z" fill="%s"/>\n'
            '  <path d="M36,58 L104,58 L97,116 L43,116 Z" fill="#4FB5E8"/>\n'
            '  <path d="M36,58 L104,58 L102,74 L38,74 Z" fill="#FFFFFF" fill-opacity="0.35"/>\n'
            '  <path d="M50,58 L50,40 A20,20 0 0 1 90,40 L90,58" fill="none" stroke="%s" stroke-width="12" stroke-linecap="round"/>\n'
            '  <path d="M50,58 L50,40 A20,20 0 0 1 90,40 L90,58" fill="none" stroke="#FFE08A" stroke-width="6" stroke-linecap="round"/>\n'
            '  <circle cx="70" cy="90" r="16" fill="%s"/><circle cx="70" cy="90" r="12" fill="#FFC933"/>\n'
            % (OUTLINE, OUTLINE, OUTLINE))
    write("UI/Home/icon_tab_shop.svg", svg(140, 140, shop))
    home = ('  <path d="M18,70 L70,22 L122,70 Z" fill="%s"/>\n  <path d="M28,68 L70,30 L112,68 Z" fill="#E5484D"/>\n'
            '  <rect x="32" y="64" width="76" height="60" fill="%s"/>\n  <rect x="37" y="66" width="66" height="54" fill="#FFF3DA"/>\n'
            '  <rect x="60" y="86" width="22" height="34" rx="4" fill="%s"/>\n  <rect x="63" y="89" width="16" height="31" rx="3" fill="#B86A2C"/>\n'
            '  <rect x="42" y="76" width="14" height="14" fill="#4FB5E8"/><rect x="86" y="76" width="14" height="14" fill="#4FB5E8"/>\n'
            % (OUTLINE, OUTLINE, OUTLINE))
    write("UI/Home/icon_tab_home.svg", svg(140, 140, home))
    skins = ('  <path d="M40,30 L58,22 Q70,36 82,22 L100,30 L124,56 L106,72 L98,64 L98,120 L42,120 L42,64 L34,72 L16,56 Z" fill="%s"/>\n'
             '  <path d="M43,36 L58,29 Q70,42 82,29 L97,36 L116,56 L106,64 L92,52 L92,114 L48,114 L48,52 L34,64 L24,56 Z" fill="#9D6BC9"/>\n'
             '  <circle cx="70" cy="80" r="14" fill="#FFD34D" stroke="%s" stroke-width="4"/>\n' % (OUTLINE, OUTLINE))
    write("UI/Home/icon_tab_skins.svg", svg(140, 140, skins))


def gear_button():
    defs = lin("face", "#7CCBF5", "#3D93D6")
    teeth = ""
    for k in range(8):
        a = math.degrees(2 * math.pi * k / 8)
        teeth += '<rect x="71" y="30" width="18" height="24" rx="4" fill="#FFFFFF" transform="rotate(%.1f 80 78)"/>' % a
    body = ('  <ellipse cx="80" cy="146" rx="60" ry="10" fill="#000000" fill-opacity="0.18"/>\n'
            '  <circle cx="80" cy="82" r="74" fill="%s"/>\n  <circle cx="80" cy="84" r="70" fill="#2B6FA8"/>\n'
            '  <circle cx="80" cy="74" r="70" fill="#2B6FA8"/>\n  <circle cx="80" cy="74" r="66" fill="url(#face)"/>\n'
            '  <g transform="translate(0,-4)">%s<circle cx="80" cy="78" r="32" fill="#FFFFFF"/>'
            '<circle cx="80" cy="78" r="13" fill="#3D93D6"/></g>\n'
            '  <path d="M30,62 A52,48 0 0 1 130,62 A60,26 0 0 1 30,62 Z" fill="#FFFFFF" fill-opacity="0.25"/>\n'
            % (OUTLINE, teeth))
    write("UI/Home/button_setting.svg", svg(160, 160, body, defs))


def trophy_button():
    defs = lin("face", "#FFD36B", "#F29A2E") + lin("cup", "#FFF3A8", "#F2B43A")
    body = ('  <ellipse cx="80" cy="146" rx="60" ry="10" fill="#000000" fill-opacity="0.18"/>\n'
            '  <circle cx="80" cy="82" r="74" fill="%s"/>\n  <circle cx="80" cy="84" r="70" fill="#C46A1C"/>\n'
            '  <circle cx="80" cy="74" r="70" fill="#C46A1C"/>\n  <circle cx="80" cy="74" r="66" fill="url(#face)"/>\n'
            '  <path d="M50,36 L110,36 L106,72 A26,26 0 0 1 54,72 Z" fill="%s"/>\n'
            '  <path d="M56,42 L104,42 L100,70 A20,20 0 0 1 60,70 Z" fill="url(#cup)"/>\n'
            '  <path d="M52,46 A16,16 0 0 0 52,76" fill="none" stroke="%s" stroke-width="7"/>\n'
            '  <path d="M108,46 A16,16 0 0 1 108,76" fill="none" stroke="%s" stroke-width="7"/>\n'
            '  <rect x="72" y="92" width="16" height="16" fill="%s"/>\n'
            '  <rect x="56" y="104" width="48" height="16" rx="5" fill="%s"/><rect x="60" y="107" width="40" height="10" rx="4" fill="#B86A2C"/>\n'
            % (OUTLINE, OUTLINE, OUTLINE, OUTLINE, OUTLINE, OUTLINE))
    write("UI/Home/button_leaderboard.svg", svg(160, 160, body, defs))


def switches():
    defs = lin("on", "#8BE05A", "#3FA52E") + lin("off", "#C9C2BA", "#968E86") + lin("knob", "#FFFFFF", "#E8DCCB")
    for name, grad, knob_x in (("switch_on", "on", 150), ("switch_off", "off", 50)):
        body = ('  <rect x="4" y="10" width="192" height="84" rx="42" fill="#000000" fill-opacity="0.2"/>\n'
                '  <rect x="2" y="2" width="196" height="86" rx="43" fill="%s"/>\n'
                '  <rect x="8" y="8" width="184" height="74" rx="37" fill="url(#%s)"/>\n'
                '  <rect x="18" y="12" width="164" height="22" rx="11" fill="#FFFFFF" fill-opacity="0.25"/>\n'
                '  <circle cx="%d" cy="47" r="36" fill="%s"/>\n  <circle cx="%d" cy="45" r="31" fill="url(#knob)"/>\n'
                % (OUTLINE, grad, knob_x, OUTLINE, knob_x))
        write("UI/Home/%s.svg" % name, svg(200, 96, body, defs))


def dropdown():
    defs = lin("box", "#FFFFFF", "#F3E3C8")
    body = ('  <rect x="2" y="2" width="416" height="106" rx="26" fill="%s"/>\n'
            '  <rect x="8" y="8" width="404" height="94" rx="21" fill="url(#box)"/>\n'
            '  <rect x="320" y="8" width="92" height="94" rx="21" fill="#F29A2E"/>\n'
            '  <rect x="316" y="8" width="10" height="94" fill="%s"/>\n'
            '  <path d="M346,44 L366,66 L386,44" fill="none" stroke="%s" stroke-width="14" stroke-linecap="round" stroke-linejoin="round"/>\n'
            '  <path d="M346,44 L366,66 L386,44" fill="none" stroke="#FFFFFF" stroke-width="7" stroke-linecap="round" stroke-linejoin="round"/>\n'
            % (OUTLINE, OUTLINE, OUTLINE))
    write("UI/Home/dropdown.svg", svg(420, 110, body, defs))
    meta("UI/Home/dropdown.json", {"border": [40, 40, 110, 40]})
    item = ('  <rect x="0" y="0" width="200" height="90" fill="#FFF6E6"/>\n'
            '  <rect x="0" y="86" width="200" height="4" fill="#E0C8A6"/>\n')
    write("UI/Home/dropdown_item.svg", svg(200, 90, item))
    meta("UI/Home/dropdown_item.json", {"border": [10, 10, 10, 10]})


def leaderboard():
    defs = lin("row", "#FFF9EE", "#F6E2C2")
    row = ('  <rect x="2" y="6" width="596" height="130" rx="30" fill="#000000" fill-opacity="0.15"/>\n'
           '  <rect x="2" y="2" width="596" height="128" rx="30" fill="#A5582A"/>\n'
           '  <rect x="6" y="6" width="588" height="118" rx="26" fill="url(#row)"/>\n'
           '  <rect x="16" y="12" width="568" height="20" rx="10" fill="#FFFFFF" fill-opacity="0.6"/>\n')
    write("UI/Home/leader_row.svg", svg(600, 136, row, defs))
    meta("UI/Home/leader_row.json", {"border": [40, 40, 40, 40]})
    looks = {"badge_green": ("#7EE08A", "#2F9E55"), "badge_gold": ("#FFE27A", "#E3A020"),
             "badge_orange": ("#FFB36B", "#E0642C")}
    for name, (top, bottom) in looks.items():
        d = lin("b", top, bottom)
        body = ('  <path d="M36,84 L22,126 L42,118 L52,136 L62,92 Z" fill="#E5484D" stroke="%s" stroke-width="4"/>\n'
                '  <path d="M84,84 L98,126 L78,118 L68,136 L58,92 Z" fill="#E5484D" stroke="%s" stroke-width="4"/>\n'
                '  <circle cx="60" cy="60" r="52" fill="%s"/>\n  <circle cx="60" cy="60" r="46" fill="url(#b)"/>\n'
                '  <circle cx="60" cy="60" r="34" fill="none" stroke="#FFFFFF" stroke-opacity="0.55" stroke-width="4"/>\n'
                '  <path d="M22,46 A40,36 0 0 1 98,46 A46,18 0 0 1 22,46 Z" fill="#FFFFFF" fill-opacity="0.35"/>\n'
                % (OUTLINE, OUTLINE, OUTLINE))
        write("Skin/LeaderBadge/%s.svg" % name, svg(120, 140, body, d))


def shop_card():
    defs = lin("card", "#FFF9EE", "#F6E2C2") + lin("rim", "#7CCBF5", "#3D93D6")
    body = ('  <rect x="4" y="12" width="592" height="392" rx="48" fill="#000000" fill-opacity="0.2"/>\n'
            '  <rect x="2" y="2" width="596" height="396" rx="48" fill="%s"/>\n'
            '  <rect x="8" y="8" width="584" height="384" rx="42" fill="url(#rim)"/>\n'
            '  <rect x="24" y="24" width="552" height="352" rx="30" fill="#2B6FA8"/>\n'
            '  <rect x="26" y="28" width="548" height="346" rx="28" fill="url(#card)"/>\n' % OUTLINE)
    write("UI/Home/shop_card.svg", svg(600, 410, body, defs))
    meta("UI/Home/shop_card.json", {"border": [70, 70, 70, 70]})


def skeletons():
    """The reward chest ("open") and the leaderboard badge (skins "dao cam", "dao vang", "dao xanh")."""
    chest = {
        "bones": [{"name": "root"}, {"name": "glow", "parent": "root", "position": [0, 60]},
                  {"name": "base", "parent": "root"}, {"name": "lid", "parent": "base", "position": [150, 95]}],
        "slots": [{"name": "glow", "bone": "glow"}, {"name": "base", "bone": "base"}, {"name": "lid", "bone": "lid"}],
        "skins": {"default": {"glow": {"sprite": "Skin/Chest/chest_glow"},
                              "base": {"sprite": "Skin/Chest/chest_base"},
                              "lid": {"sprite": "Skin/Chest/chest_lid", "position": [-150, 56]}}},
        "animations": {
            "open": {"length": 1.0, "tracks": [
                {"bone": "root", "property": "scale", "interp": "smooth",
                 "keys": [[0, 1], [0.1, 1.08], [0.2, 0.94], [0.35, 1.06], [0.5, 1]]},
                {"bone": "root", "property": "rotation", "interp": "smooth",
                 "keys": [[0, 0], [0.05, -4], [0.1, 4], [0.15, -3], [0.2, 0]]},
                {"bone": "lid", "property": "position.y", "interp": "smooth", "keys": [[0, 95], [0.15, 90], [0.4, 150], [1, 160]]},
                {"bone": "lid", "property": "rotation", "interp": "smooth", "keys": [[0, 0], [0.4, 24], [0.7, 18], [1, 20]]},
                {"bone": "glow", "property": "scale", "interp": "smooth", "keys": [[0, 0.3], [0.3, 0.3], [0.7, 1.15], [1, 1]]},
                {"slot": "glow", "property": "alpha", "keys": [[0, 0], [0.3, 0], [0.6, 1], [1, 1]]}]},
            "idle": {"length": 1.0, "tracks": [{"slot": "glow", "property": "alpha", "keys": [[0, 0], [1, 0]]}]}}}
    meta("Skin/Chest/Chest.json", chest)
    badge = {
        "bones": [{"name": "root"}, {"name": "badge", "parent": "root"}],
        "slots": [{"name": "badge", "bone": "badge"}],
        "skins": {"dao cam": {"badge": {"sprite": "Skin/LeaderBadge/badge_orange"}},
                  "dao vang": {"badge": {"sprite": "Skin/LeaderBadge/badge_gold"}},
                  "dao xanh": {"badge": {"sprite": "Skin/LeaderBadge/badge_green"}}},
        "defaultSkin": "dao cam",
        "animations": {"idle": {"length": 1.6, "tracks": [
            {"bone": "badge", "property": "scale", "interp": "smooth", "keys": [[0, 1], [0.8, 1.06], [1.6, 1]]}]}}}
    meta("Skin/LeaderBadge/LeaderBadge.json", badge)


def character_jump():
    """The map character's 2 s jump from node to node, added to its skeleton."""
    path = os.path.join(ROOT, "Skin/ScewCharacter/ScewCharacter.json")
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    data["animations"]["jump"] = {"length": 2.0, "tracks": [
        {"bone": "hip", "property": "position.y", "interp": "smooth",
         "keys": [[0, 0], [0.3, -16], [0.45, 0], [1.0, 170], [1.55, 0], [1.7, -14], [2.0, 0]]},
        {"bone": "hip", "property": "scale.y", "interp": "smooth",
         "keys": [[0, 1], [0.3, 0.82], [0.45, 1.1], [1.0, 1], [1.55, 1.08], [1.7, 0.84], [2.0, 1]]},
        {"bone": "armL", "property": "rotation", "interp": "smooth", "keys": [[0, 150], [0.45, 95], [1.0, 70], [1.55, 120], [2.0, 150]]},
        {"bone": "armR", "property": "rotation", "interp": "smooth",
         "keys": [[0, -150], [0.45, -95], [1.0, -70], [1.55, -120], [2.0, -150]]},
        {"bone": "legL", "property": "rotation", "interp": "smooth", "keys": [[0, 0], [0.45, 0], [1.0, -22], [1.55, 0], [2.0, 0]]},
        {"bone": "legR", "property": "rotation", "interp": "smooth", "keys": [[0, 0], [0.45, 0], [1.0, 22], [1.55, 0], [2.0, 0]]}]}
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


def main():
    for i in range(len(ISLANDS)):
        write("UI/Home/island_%d.svg" % i, island(i))
    write("UI/Home/map_sea.svg", sea())
    write("UI/Home/path_dot.svg", path_dot())
    write("UI/Home/node_face.svg", node_face())
    write("UI/Home/node_lock.svg", node_lock())
    write("UI/Home/node_done.svg", node_done())
    write("UI/Home/node_curr.svg", node_curr())
    chest_parts()
    tab_art()
    gear_button()
    trophy_button()
    switches()
    dropdown()
    leaderboard()
    shop_card()
    skeletons()
    character_jump()


if __name__ == "__main__":
    main()
