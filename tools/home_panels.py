#!/usr/bin/env python3
"""Writes the home scene's templates: the main frame with its tab bar and counters, the three
tab screens (shop, home with the level map and leaderboard, skins), and the reward and
settings popups.

Layout is for the 1080 x 1920 reference canvas; bars are anchored to the edges they belong to
(and kept clear of the phone's unsafe edges), screens stretch, so 1080 x 2400 and 1600 x 1920
keep it readable. Run from the repository root: python3 tools/home_panels.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ui_panels import (CREAM, DARK, PANELS, button, icon, image, label, node, outline, popup_frame,  # noqa: E402
                       reward_row, stretch, text, wide, write_all)

# TypeText keys.
SETTING_TITLE, SETTING_MUSIC, SETTING_SOUND, SETTING_VIBRATION, SETTING_LANGUAGE = 9, 10, 11, 12, 13
SETTING_ON, SETTING_OFF = 14, 15
SHOP_TRADING_TITLE, SHOP_TRADING_PACK_1, SHOP_TRADING_PACK_2 = 25, 26, 27
SKIN_TITLE, SKIN_UNLOCK, SKIN_POPUP_CHARACTER, SKIN_POPUP_BACKGROUND, SKIN_POPUP_BOARD, SKIN_POPUP_SCREW = 28, 29, 30, 31, 32, 33
SKIN_SELECTED, SKIN_OWNED, SKIN_POPUP_ADS, SKIN_POPUP_BUY = 70, 71, 72, 73
PAUSE_HOME_BUTTON, SHOP_TITLE, WIN_CLOSE_POPUP = 47, 50, 42

PREB = "content/resources/Preb"
LEVELS, LANDS = 30, 10
LAND_STEP, LAND_BASE, NODE_STEP = 450, 500, 150
CONTENT_H = 5600
SEA_OVERRUN = 800


def hit(color="#FFFFFF00"):
    """An invisible raycast target (buttons and drag areas)."""
    return image("Preb/Look/white", color)


def fill(color):
    return image("Preb/Look/white", color, raycast=False)


def ribbon(name, key, caption, pos, id=None, width=700):
    return node(name, (0.5, 1), pos, (width, 160), comps=[image("UI/title_ribbon", sliced=True, raycast=False)],
                children=[label("Title", caption, 62, (width - 240, 100), key=key, id=id, pos=(0, 18))])


# ------------------------------------------------------------------ main frame

def tab_button(name, icon_sprite, key, caption, x, looks_id):
    off = node("Off", size=(240, 180), id=looks_id + "Off", comps=[image("UI/Home/tab_slot", raycast=False)],
               children=[icon("Icon", icon_sprite, (0, 4), (104, 104))])
    on = node("On", pos=(0, 22), size=(300, 220), id=looks_id + "On", comps=[image("UI/Home/tab_selected", raycast=False)],
              children=[icon("Icon", icon_sprite, (0, 26), (136, 136)),
                        label("Label", caption, 44, (270, 60), key=key, id=looks_id + "Label", pos=(0, -62))])
    return node(name, pos=(x, 0), size=(320, 210), id=name,
                comps=[hit(), {"type": "Button"}, {"type": "RippleButton", "activeScale": 1.05}], children=[off, on])


def frame():
    comp = {"type": "PopUpFeatureGame",
            "btnShopIAP": "@btnShopIAP", "btnHome": "@btnHome", "btnShopSkin": "@btnShopSkin",
            "btnSetting": "@btnSetting", "btnPackTicket": "@btnPackTicket",
            "tabShopIAP": ["@tabShopOff", "@tabShopOn"], "tabHome": ["@tabHomeOff", "@tabHomeOn"],
            "tabSkin": ["@tabSkinOff", "@tabSkinOn"],
            "txtGold": "@txtGold", "txtTickets": "@txtTickets", "iconCoins": "@iconCoins", "iconTicket": "@iconTicket",
            "topBar": "@frameTop", "tabBar": "@frameTabBar", "speedTranslation": 3.5}
    top = node("Top", (0, 1), (0, 0), (0, 200), anchor_max=(1, 1), pivot=(0.5, 1), id="frameTop",
               comps=[{"type": "SafeAreaUI", "isTop": True}],
               children=[
                   button("btnSetting", "UI/Home/button_setting", (100, -100), (140, 140), anchor=(0, 1)),
                   node("GoldPill", (0.5, 1), (-40, -100), (300, 100), comps=[image("UI/label_pill", sliced=True, raycast=False)],
                        children=[icon("iconCoins", "Item/Gold", (-125, 2), (104, 104), id="iconCoins"),
                                  node("txtGold", pos=(30, 0), size=(190, 80), id="txtGold", comps=[text("0", 52), outline()])]),
                   node("TicketPill", (0.5, 1), (290, -100), (280, 100), comps=[image("UI/label_pill", sliced=True, raycast=False)],
                        children=[icon("iconTicket", "Item/Ticket", (-115, 4), (104, 104), id="iconTicket"),
                                  node("txtTickets", pos=(10, 0), size=(150, 80), id="txtTickets", comps=[text("0", 52), outline()]),
                                  button("btnPackTicket", "UI/badge_add", (135, 0), (84, 84))]),
               ])
    bar = node("TabBar", (0, 0), (0, 0), (0, 230), anchor_max=(1, 0), pivot=(0.5, 0), id="frameTabBar",
               comps=[{"type": "SafeAreaUI", "isTop": False}],
               children=[
                   node("Bar", (0, 0), (0, -400), (0, 400), anchor_max=(1, 1), pivot=(0.5, 0),
                        comps=[image("UI/Home/tab_bar", sliced=True)]),
                   node("Tabs", (0.5, 0.5), (0, -4), (1080, 230), children=[
                       tab_button("btnShopIAP", "UI/Home/icon_tab_shop", SHOP_TITLE, "Shop", -340, "tabShop"),
                       tab_button("btnHome", "UI/Home/icon_tab_home", PAUSE_HOME_BUTTON, "Home", 0, "tabHome"),
                       tab_button("btnShopSkin", "UI/Home/icon_tab_skins", SKIN_TITLE, "Skins", 340, "tabSkin")]),
               ])
    return {"name": "PopUpFeatureGame", "ui": True, "anchorMin": [0, 0], "anchorMax": [1, 1],
            "anchoredPosition": [0, 0], "sizeDelta": [0, 0], "components": [comp], "children": [top, bar]}


# ------------------------------------------------------------------ home screen and map

def node_pos(lv):
    """Centre of level lv's node in the map content (x from the centre, y from the bottom)."""
    return 320 * math.sin(lv * math.pi / 4), LAND_BASE + NODE_STEP * lv + 75


def level_node(lv):
    x, y = node_pos(lv)
    return node("Node%d" % lv, (0.5, 0), (x, y), (150, 150), id="node%d" % lv,
                comps=[{"type": "NodeLevel", "transReward": "@reward%d" % lv, "transLock": "@lock%d" % lv,
                        "transDone": "@done%d" % lv, "transCurr": "@curr%d" % lv, "txtLevel": "@txt%d" % lv}],
                children=[
                    icon("Curr", "UI/Home/node_curr", (0, 6), (230, 230), id="curr%d" % lv, active=False),
                    icon("Face", "UI/Home/node_face", (0, -6), (160, 160)),
                    node("txtLevel", pos=(0, 2), size=(130, 90), id="txt%d" % lv,
                         comps=[text(str(lv), 64, CREAM), outline("#5A2E0ECC", (3, -4))]),
                    icon("Lock", "UI/Home/node_lock", (0, -6), (160, 160), id="lock%d" % lv),
                    icon("Done", "UI/Home/node_done", (52, -44), (70, 70), id="done%d" % lv, active=False),
                    icon("Reward", "UI/Home/chest", (58, 58), (96, 80), id="reward%d" % lv, active=False),
                ])


def map_path():
    dots = []
    for lv in range(0, LEVELS):
        x0, y0 = node_pos(lv) if lv else (0, LAND_BASE - 40)
        x1, y1 = node_pos(lv + 1)
        d = math.hypot(x1 - x0, y1 - y0)
        n = max(2, int(d / 46))
        for k in range(1, n):
            f = k / n
            dots.append(icon("Dot", "UI/Home/path_dot", (x0 + (x1 - x0) * f, y0 + (y1 - y0) * f), (30, 30)))
    for d in dots:
        d["anchorMin"] = d["anchorMax"] = [0.5, 0]
    return node("Path", (0, 0), (0, 0), (0, 0), anchor_max=(1, 1), children=dots)


def islands():
    out = []
    for k in range(LANDS):
        x = 60 if k % 2 else -60
        out.append(node(str(k), (0.5, 0), (x, LAND_BASE + LAND_STEP * k + 225), (1000, 440),
                        comps=[{"type": "Island"}],
                        children=[node("Focus", pos=(-x, -425), size=(10, 10)),
                                  node("Art", size=(1000, 440), comps=[image("UI/Home/island_%d" % k, raycast=False)])]))
    return out


def leaderboard_row():
    return node("UILeaderBoard", (0.5, 1), (0, 0), (820, 130), id="lbRow", pivot=(0.5, 1), active=False,
                comps=[image("UI/Home/leader_row", sliced=True, raycast=False),
                       {"type": "UILeaderBoard", "txtRank": "@lbRank", "txtName": "@lbName", "txtScore": "@lbScore",
                        "anim": "@lbBadge"}],
                children=[
                    node("Badge", (0, 0.5), (80, -4), (10, 10), id="lbBadge",
                         comps=[{"type": "SkeletonAnimation", "skeleton": "Skin/LeaderBadge/LeaderBadge",
                                 "animation": "idle", "loop": True}]),
                    node("txtRank", (0, 0.5), (80, 2), (100, 60), id="lbRank", comps=[text("0st", 34, CREAM), outline()]),
                    node("txtName", (0, 0.5), (330, 0), (300, 70), id="lbName",
                         comps=[text("0", 46, DARK, align="MiddleLeft")]),
                    node("txtScore", (1, 0.5), (-150, 0), (260, 70), id="lbScore",
                         comps=[text("Score : 0", 40, "#A5582A", align="MiddleRight")]),
                ])


def leaderboard_panel():
    lst = node("List", pos=(0, -60), size=(860, 1120), id="lbList",
               comps=[hit("#00000000"), {"type": "RectMask2D"},
                      {"type": "ScrollRect", "content": "@lbContent", "horizontal": False, "movementType": "Elastic"},
                      {"type": "ListView", "rowTemplates": ["@lbRow"], "spacing": 12, "padding": 10}],
               children=[node("Content", (0, 1), (0, 0), (0, 0), anchor_max=(1, 1), pivot=(0.5, 1), id="lbContent"),
                         leaderboard_row()])
    body = node("Frame", size=(940, 1400), comps=[image("UI/popup_panel", sliced=True)],
                children=[
                    node("Ribbon", (0.5, 1), (0, 20), (700, 160), comps=[image("UI/title_ribbon", sliced=True, raycast=False)],
                         children=[icon("Trophy", "UI/Home/button_leaderboard", (0, 30), (110, 110))]),
                    lst,
                    button("btnCloseLeaderBoard", "UI/button_close", (-36, -36), (110, 110), anchor=(1, 1)),
                ])
    return node("LeaderBoard", (0, 0), (0, 0), (0, 0), anchor_max=(1, 1), id="lbPanel", active=False,
                children=[stretch("Shade", comps=[image("Preb/Look/white", "#1A0F08B0")]), body])


def home():
    comp = {"type": "ScreenHome", "leaderBoard": "@lbList", "leaderBoardPanel": "@lbPanel", "btnPlay": "@btnPlay",
            "btnLeaderBoard": "@btnLeaderBoard", "btnCloseLeaderBoard": "@btnCloseLeaderBoard",
            "treeLevel": "@map", "txtLevel": "@txtLevel"}
    character = node("Character", (0.5, 0), node_pos(1), (10, 10), id="character", children=[
        node("Skeleton", pos=(0, 30), size=(10, 10), id="characterAnim",
             comps=[{"type": "SkeletonAnimation", "skeleton": "Skin/ScewCharacter/ScewCharacter",
                     "animation": "idle", "loop": True}])])
    character["children"][0]["scale"] = [0.42, 0.42, 1]
    # The sea runs on past both ends of the content, so the water stays whole where the scroll
    # limits let an end come in from the view's edge.
    sea = stretch("Sea", comps=[{"type": "Image", "sprite": "UI/Home/map_sea", "imageType": "Tiled",
                                 "raycastTarget": False}])
    sea["sizeDelta"] = [0, 2 * SEA_OVERRUN]
    # Anchored at the view's centre line, so that an anchored position is an offset from the view's
    # reference point (what the snapping works in).
    content = node("Content", (0, 0.5), (0, 0), (0, CONTENT_H), anchor_max=(1, 0.5), pivot=(0.5, 0), id="mapContent",
                   children=[sea]
                   + islands() + [map_path()] + [level_node(lv) for lv in range(1, LEVELS + 1)] + [character])
    tree = {"type": "TreeLevel", "character": "@character", "anim": "@characterAnim",
            "animCurve": [[0, 0], [0.22, 0], [0.5, 0.5], [0.78, 1], [1, 1]],
            "scrollRect": "@map", "contentPanel": "@mapContent", "covers": ["@btnPlay", "@btnLeaderBoard"]}
    # The scroll limits are the viewport's edges; the map moves them in from the view's edges
    # as far as the first and the last level need to be shown clear of the buttons and bars.
    viewport = node("Viewport", (0, 0), (0, 0), (0, 0), anchor_max=(1, 1), id="mapViewport")
    mp = node("Map", (0, 0), (0, 0), (0, 0), anchor_max=(1, 1), id="map",
              comps=[hit(), {"type": "ScrollRect", "content": "@mapContent", "viewport": "@mapViewport",
                             "horizontal": False, "movementType": "Elastic", "elasticity": 0.12}, tree],
              children=[content, viewport])
    play_label = label("txtLevel", "Level 1", 64, (360, 110), id="txtLevel", pos=(40, 8))
    bottom = node("Bottom", (0, 0), (0, 0), (0, 560), anchor_max=(1, 0), pivot=(0.5, 0),
                  comps=[{"type": "SafeAreaUI", "isTop": False}],
                  children=[
                      button("btnPlay", "UI/button_wide_green", (0, 350), (580, 170), sliced=True,
                             children=[icon("Glyph", "UI/icon_play", (-200, 8), (100, 100)), play_label]),
                      button("btnLeaderBoard", "UI/Home/button_leaderboard", (-110, 350), (140, 140), anchor=(1, 0)),
                  ])
    return {"name": "ScreenHome", "ui": True, "anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, 0],
            "sizeDelta": [0, 0], "components": [comp, {"type": "Animator", "defaultState": "Idle", "states": [
                {"name": "Idle", "clip": {"length": 1.6, "loop": True, "tracks": [
                    {"path": "Bottom/btnPlay", "property": "scale", "interp": "smooth",
                     "keys": [[0, 1], [0.8, 1.05], [1.6, 1]]}]}}]}],
            "children": [stretch("Backdrop", comps=[{"type": "Image", "sprite": "UI/Home/map_sea", "imageType": "Tiled",
                                                     "raycastTarget": False}]),
                         mp, bottom, leaderboard_panel()]}


# ------------------------------------------------------------------ shop and skin screens

def screen_back(color):
    return [stretch("Back", comps=[fill(color)]),
            stretch("Pattern", comps=[{"type": "Image", "sprite": "Skin/BG/bgr_0", "raycastTarget": False,
                                       "color": "#FFFFFFB0"}])]


def pack_daily():
    def offer(name, item, amount, x):
        return node(name, pos=(x, -40), size=(380, 380), children=[
            node("Back", size=(360, 360), comps=[image("UI/label_pill", "#FFFFFF80", sliced=True, raycast=False)]),
            icon("Icon", "Item/" + item, (0, 70), (150, 150)),
            node("Amount", pos=(0, -30), size=(260, 80), comps=[text("+%d" % amount, 60, "#E2552E"), outline("#FFFFFFC0")]),
            button("btn" + name, "UI/button_wide_green", (0, -120), (300, 110), sliced=True,
                   children=[icon("Glyph", "UI/icon_ads", (0, 6), (80, 80))]),
            # Claims left today, "n/3".
            node("Count", pos=(120, 150), size=(130, 60), id="txtAds" + ("Tickets" if item == "Ticket" else "Gold"),
                 comps=[text("3/3", 45, "#E2552E"), outline("#FFFFFFC0")])])
    # Packs are placed by their centres: the shop's snap rule measures a pack from its centre.
    return node("PackDaily", (0.5, 1), (0, -650), (940, 640), pivot=(0.5, 0.5), comps=[
        image("UI/Home/shop_card", sliced=True),
        {"type": "PackDaily", "txtAdsGold": "@txtAdsGold", "txtAdsTickets": "@txtAdsTickets",
         "btnClaimGold": "@btnGold", "btnClaimTicket": "@btnTicket"}], children=[
        icon("Star", "UI/star", (0, 250), (120, 120)),
        offer("Gold", "Gold", 25, -215), offer("Ticket", "Ticket", 1, 215)])


def pack_trading():
    def row(name, key, caption, price, y):
        return node(name, pos=(0, y), size=(840, 180), comps=[image("UI/label_pill", "#FFFFFF80", sliced=True, raycast=False)],
                    children=[icon("Ticket", "Item/Ticket", (-340, 0), (120, 120)),
                              label("Label", caption, 44, (420, 80), DARK, key=key, id=name + "Label", pos=(-60, 0),
                                    shadow=False),
                              button("btn" + name, "UI/button_wide_orange", (270, 0), (250, 120), sliced=True, children=[
                                  icon("Coin", "Item/Gold", (-70, 4), (76, 76)),
                                  node("Price", pos=(30, 4), size=(130, 70), comps=[text(str(price), 50), outline()])])])
    return node("PackTrading", (0.5, 1), (0, -1370), (940, 640), pivot=(0.5, 0.5), comps=[
        image("UI/Home/shop_card", sliced=True),
        {"type": "PackTrading", "btnTradeGoldSliver": "@btnPack1", "btnTradeGoldGold": "@btnPack2"}], children=[
        label("Title", "Trade gold for tickets", 54, (800, 90), DARK, key=SHOP_TRADING_TITLE, id="tradeTitle",
              pos=(0, 230), shadow=False),
        row("Pack1", SHOP_TRADING_PACK_1, "3 tickets for 100 gold", 100, 60),
        row("Pack2", SHOP_TRADING_PACK_2, "10 tickets for 300 gold", 300, -160)])


SHOP_BODY_TOP, SHOP_BODY_BOTTOM = 200, 230


def shop():
    # The view's pivot is its top edge and the content hangs from it, so the ticket button's snap
    # (a pack's centre half its height plus 100 below the view's top) shows the whole pack.
    content = node("Content", (0, 1), (0, 0), (0, 2670), anchor_max=(1, 1), pivot=(0.5, 1), id="shopContent",
                   children=[ribbon("Ribbon", SHOP_TITLE, "Shop", (0, -150), id="shopTitle"), pack_daily(), pack_trading()])
    view = stretch("Scroll", id="shopScroll", children=[content],
                   comps=[hit(), {"type": "RectMask2D"},
                          {"type": "ScrollRect", "content": "@shopContent", "horizontal": False, "movementType": "Elastic"}])
    view["pivot"] = [0.5, 1]
    # The body spans the room between the frame's bars (the screen fits it to them at run time,
    # at the frame's scale; these are the offsets on the reference canvas).
    body = stretch("Body", id="shopBody", children=[view])
    body["sizeDelta"] = [0, -(SHOP_BODY_TOP + SHOP_BODY_BOTTOM)]
    body["anchoredPosition"] = [0, (SHOP_BODY_BOTTOM - SHOP_BODY_TOP) / 2]
    return {"name": "ScreenShopIAP", "ui": True, "anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, 0],
            "sizeDelta": [0, 0], "components": [{"type": "ScreenShopIAP", "scrollRect": "@shopScroll",
                                                 "contentPanel": "@shopContent", "body": "@shopBody"}],
            "children": screen_back("#F6D5AE") + [body]}


def top_safe(n):
    """Kept clear of the phone's top inset, like the frame's top bar above it."""
    n["components"] = n.get("components", []) + [{"type": "SafeAreaUI", "isTop": True}]
    return n


SKIN_TABS = [(SKIN_POPUP_CHARACTER, "Character"), (SKIN_POPUP_BACKGROUND, "Background"), (SKIN_POPUP_BOARD, "Board"),
             (SKIN_POPUP_SCREW, "Screw")]
CARD_CELL = (320, 380)
CARD_SIZE = (300, 360)
GREEN = "#4FA83A"


def skin_tab(i, key, caption):
    """A sub-shop tab: child 0 the selected look (its "AnimTab" pops it), child 1 the other."""
    pop = {"length": 0.25, "tracks": [{"path": "", "property": "scale", "interp": "smooth",
                                       "keys": [[0, 0.85], [0.15, 1.08], [0.25, 1]]}]}
    on = node("On", size=(236, 118), id="skinTab%dOn" % i,
              comps=[image("UI/Shop/tab_on", sliced=True, raycast=False),
                     {"type": "Animator", "defaultState": "AnimTab", "states": [{"name": "AnimTab", "clip": pop}]}],
              children=[label("Label", caption, 40, (200, 76), key=key, id="skinTab%dOnLabel" % i, pos=(0, 4))])
    off = node("Off", size=(226, 108), id="skinTab%dOff" % i,
               comps=[image("UI/Shop/tab_off", sliced=True, raycast=False)],
               children=[label("Label", caption, 36, (190, 70), "#F3DEC2", key=key, id="skinTab%dOffLabel" % i,
                               pos=(0, 2))])
    return node("Tab%d" % (i + 1), pos=(-375 + 250 * i, 0), size=(240, 118), id="skinTab%d" % (i + 1),
                comps=[hit(), {"type": "Button"}, {"type": "RippleButton", "activeScale": 1.05}], children=[on, off])


# The skin screen's body spans the room between the frame's top bar and its tab bar (the
# screen fits it to them at run time; these are the offsets on the reference canvas).
SKIN_BODY_TOP, SKIN_BODY_BOTTOM = 200, 230
# The cards' panel ends clear of the tab bar; the list (and its clip) keeps inside the panel's
# cream face, 34 units in from its top edge and 42 from its bottom, so a row cut by the clip
# scrolls out of sight inside the panel and never over its frame or the bar.
SKIN_PANEL_TOP, SKIN_PANEL_BOTTOM = 295, 16
SKIN_LIST_TOP, SKIN_LIST_BOTTOM = 340, 64
SKIN_PADDING = 24


def skin_scroll(i):
    """A sub-shop's scroll view; its cards go under the first child of the first child."""
    content = node("Content", (0, 1), (0, 0), (0, 800), anchor_max=(1, 1), pivot=(0.5, 1), id="skinContent%d" % (i + 1))
    viewport = stretch("Viewport", comps=[{"type": "RectMask2D"}], children=[content], id="skinViewport%d" % (i + 1))
    top, bottom = SKIN_LIST_TOP, SKIN_LIST_BOTTOM
    return node("Scroll%d" % (i + 1), (0.5, 0), (0, (bottom - top) / 2), (1000, -(top + bottom)), anchor_max=(0.5, 1),
                id="skinScroll%d" % (i + 1), active=(i == 0),
                comps=[hit(), {"type": "ScrollRect", "content": "@skinContent%d" % (i + 1),
                               "viewport": "@skinViewport%d" % (i + 1), "horizontal": False, "movementType": "Elastic"}],
                children=[viewport])


def skin_screen():
    comp = {"type": "ScreenShopSkin", "txtTitle": "@skinTitle", "btnX": "@skinBtnX", "body": "@skinBody",
            "anim": [[0, 0], [0.6, 1.12], [1, 1]], "columns": 3, "cellSize": list(CARD_CELL), "padding": SKIN_PADDING,
            # title, tabs and two whole rows of cards
            "minBodyHeight": SKIN_LIST_TOP + SKIN_LIST_BOTTOM + SKIN_PADDING + 2 * CARD_CELL[1]}
    for i in range(4):
        comp["tab%d" % (i + 1)] = "@skinTab%d" % (i + 1)
        comp["scroll%d" % (i + 1)] = "@skinScroll%d" % (i + 1)
    panel = node("Panel", (0.5, 0), (0, (SKIN_PANEL_BOTTOM - SKIN_PANEL_TOP) / 2), (1040, -(SKIN_PANEL_TOP + SKIN_PANEL_BOTTOM)),
                 anchor_max=(0.5, 1),
                 comps=[image("UI/popup_panel", sliced=True, raycast=False)])
    body = stretch("Body", id="skinBody", children=[
        ribbon("Ribbon", None, "Skins", (0, -85), id="skinTitle"),
        node("Tabs", (0.5, 1), (0, -245), (1000, 120), children=[skin_tab(i, k, c) for i, (k, c) in enumerate(SKIN_TABS)]),
        panel] + [skin_scroll(i) for i in range(4)] + [
        button("btnX", "UI/button_close", (-90, -50), (110, 110), id="skinBtnX", anchor=(1, 1), active=False)])
    body["sizeDelta"] = [0, -(SKIN_BODY_TOP + SKIN_BODY_BOTTOM)]
    body["anchoredPosition"] = [0, (SKIN_BODY_BOTTOM - SKIN_BODY_TOP) / 2]
    return {"name": "ScreenShopSkin", "ui": True, "anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, 0],
            "sizeDelta": [0, 0], "components": [comp], "children": screen_back("#E9D7F5") + [body]}


# ------------------------------------------------------------------ skin cards (Preb/ItemShop...)

def card_faces():
    """The owned and in-use faces of a card (their card backs lie under the pictures)."""
    unlock = stretch("Unlock", id="transUnlock", comps=[image("UI/Shop/card_owned", sliced=True, raycast=False)],
                     children=[label("Label", "Tap to use", 34, (220, 56), DARK, key=SKIN_OWNED, id="ownedLabel",
                                     pos=(0, -136), shadow=False)])
    unlock["active"] = False
    select = stretch("Select", id="transSelect", comps=[image("UI/Shop/card_select", sliced=True, raycast=False)],
                     children=[label("Label", "In use", 38, (220, 56), GREEN, key=SKIN_SELECTED, id="selectedLabel",
                                     pos=(0, -136), shadow=False),
                               icon("Check", "UI/Shop/badge_select", (118, 150), (80, 84))])
    select["active"] = False
    return [unlock, select]


def lock_face(children):
    """The locked face: a dull card back, the locked look, and the unlock button with the price."""
    btn = button("btnUnlock", "UI/Shop/price_tag", (0, -136), (220, 84), sliced=True, id="btnUnlock",
                 children=[icon("Coin", "Item/Gold", (-62, 2), (64, 64)),
                           node("txtCost", pos=(26, 2), size=(110, 60), id="txtCost", comps=[text("200", 44), outline()])])
    return stretch("Lock", id="transLock", comps=[image("UI/Shop/card_locked", sliced=True, raycast=False)],
                   children=children + [icon("Padlock", "UI/icon_lock", (-112, 148), (56, 56)), btn])


def card(cls, comp, pictures, locked):
    comp = dict({"type": cls, "transLock": "@transLock", "transUnlock": "@transUnlock", "transSelect": "@transSelect",
                 "btnUnlock": "@btnUnlock", "txtCost": "@txtCost"}, **comp)
    return {"name": cls, "ui": True, "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "anchoredPosition": [0, 0],
            "sizeDelta": list(CARD_SIZE), "components": [hit(), comp],
            "children": [lock_face(locked)] + card_faces() + pictures}


def pic(name, sprite, pos, size, id, color=None):
    return node(name, pos=pos, size=size, id=id, comps=[image(sprite, color, raycast=False, aspect=True)])


def card_character():
    return card("ItemShopScewCharacter", {"imgIcon": "@imgIcon", "skinOff": "@skinOff"},
                [pic("imgIcon", "Skin/ScewCharacter/hero/0", (0, 24), (230, 250), "imgIcon")],
                [pic("skinOff", "Skin/ScewCharacter/Skin_off/hero_0", (0, 24), (230, 250), "skinOff")])


def card_bg():
    return card("ItemShopBG", {"imgBg": "@imgBg"},
                [pic("imgBg", "Skin/BG/BgUI/bgr_0", (0, 24), (150, 250), "imgBg")], [])


def card_board():
    return card("ItemShopBoard", {"imgBg": "@imgBg", "shadow": "@shadow"},
                [pic("imgBg", "Skin/Board/broad_0", (0, 24), (170, 238), "imgBg"),
                 node("shadow", pos=(0, 24), size=(170, 238), id="shadow", active=False,
                      comps=[image("Preb/Look/white", "#2A1A0E70", raycast=False)])], [])


def card_screw():
    holder = node("Screw", pos=(0, 30), size=(90, 90), children=[
        pic("img2", "Skin/Screw/TailScew/screw_0", (0, 0), (90, 90), "img2"),
        pic("img1", "Skin/Screw/Scew/screw_0", (0, 0), (90, 90), "img1")])
    holder["scale"] = [2.2, 2.2, 1]
    off = node("ScrewOff", pos=(0, 30), size=(90, 90), children=[
        pic("screwOff", "Skin/Screw/ScewOff/screw_lock_0", (0, 0), (90, 90), "screwOff")])
    off["scale"] = [2.2, 2.2, 1]
    return card("ItemShopScew", {"img1": "@img1", "img2": "@img2", "screwOff": "@screwOff"}, [holder], [off])


def buy_popup():
    comp = {"type": "PopUpBuySkin", "txtUnlock": "@title", "txtRemainAds": "@txtRemainAds", "txtGold": "@buyGold",
            "txtCostGold": "@txtCostGold", "btnBuy": "@btnBuy", "btnAds": "@btnAds", "btnX": "@btnX",
            "imgSkin": "@imgSkin", "img1": "@buyImg1", "img2": "@buyImg2"}
    screw = node("Screw", pos=(0, 170), size=(90, 90), children=[
        pic("img2", "Skin/Screw/TailScew/screw_0", (0, 0), (90, 90), "buyImg2"),
        pic("img1", "Skin/Screw/Scew/screw_0", (0, 0), (90, 90), "buyImg1")])
    screw["scale"] = [3.0, 3.0, 1]
    gold = node("GoldPill", pos=(0, -95), size=(300, 96), comps=[image("UI/label_pill", "#FFFFFFB0", sliced=True, raycast=False)],
                children=[icon("Coin", "Item/Gold", (-110, 2), (84, 84)),
                          node("txtGold", pos=(30, 0), size=(190, 76), id="buyGold",
                               comps=[text("0", 50), outline()])])
    buy = button("btnBuy", "UI/button_wide_green", (0, -225), (560, 150), sliced=True, children=[
        label("Label", "Buy", 54, (200, 90), key=SKIN_POPUP_BUY, id="buyLabel", pos=(-130, 8)),
        icon("Coin", "Item/Gold", (60, 8), (90, 90)),
        node("txtCostGold", pos=(170, 8), size=(150, 90), id="txtCostGold", comps=[text("200", 58), outline()])])
    ads = button("btnAds", "UI/button_wide_orange", (0, -380), (560, 150), sliced=True, children=[
        icon("Glyph", "UI/icon_ads", (-210, 8), (90, 90)),
        label("Label", "Free with videos", 40, (290, 80), key=SKIN_POPUP_ADS, id="adsLabel", pos=(-12, 8)),
        node("txtRemainAds", pos=(210, 8), size=(100, 80), id="txtRemainAds", comps=[text("0/5", 50), outline()])])
    body = [
        button("btnX", "UI/button_close", (-30, -30), (110, 110), anchor=(1, 1)),
        node("Display", pos=(0, 170), size=(440, 400), comps=[image("UI/Shop/display", sliced=True, raycast=False)]),
        icon("Glow", "UI/win_glow", (0, 170), (380, 380)),
        node("imgSkin", pos=(0, 170), size=(280, 320), id="imgSkin",
             comps=[image("Skin/ScewCharacter/head", raycast=False, aspect=True)]),
        screw, gold, buy, ads]
    pop = popup_frame("PopUpBuySkin", comp, (860, 1020), None, "Character", body)
    for child in pop["children"]:
        if child["name"] == "Frame":
            child["components"][0]["sprite"] = "UI/Shop/popup_buy"
    return pop


# ------------------------------------------------------------------ popups

def reward_popup():
    comp = {"type": "PopupReward", "ui": "@rewardRow", "anim": "@chest", "transRewardUI": "@rewards"}
    row = reward_row()
    pop = {"length": 0.3, "tracks": [{"path": "", "property": "alpha", "keys": [[0, 0], [0.15, 1]]},
                                     {"path": "Chest", "property": "scale", "interp": "smooth",
                                      "keys": [[0, 0.6], [0.2, 1.08], [0.3, 1]]}]}
    return {"name": "PopupReward", "ui": True, "anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, 0],
            "sizeDelta": [0, 0],
            "components": [comp, {"type": "CanvasGroup"},
                           {"type": "Animator", "defaultState": "Open", "states": [{"name": "Open", "clip": pop}]}],
            "children": [stretch("Shade", comps=[image("Preb/Look/white", "#1A0F08C8")]),
                         icon("StarL", "UI/star", (-330, 520), (120, 120)),
                         icon("StarR", "UI/star", (330, 520), (120, 120)),
                         node("Chest", pos=(0, 140), size=(10, 10), id="chest",
                              comps=[{"type": "SkeletonAnimation", "skeleton": "Skin/Chest/Chest", "animation": "idle",
                                      "loop": True}]),
                         node("Rewards", pos=(0, -330), size=(900, 230), id="rewards", children=[row])]}


def switch(name, looks_id, y):
    on = node("On", size=(200, 96), id=looks_id + "On", comps=[image("UI/Home/switch_on", raycast=False)],
              children=[label("Label", "On", 34, (100, 60), key=SETTING_ON, id=looks_id + "OnLabel", pos=(-44, 2))])
    off = node("Off", size=(200, 96), id=looks_id + "Off", comps=[image("UI/Home/switch_off", raycast=False)],
               children=[label("Label", "Off", 34, (100, 60), key=SETTING_OFF, id=looks_id + "OffLabel", pos=(44, 2))])
    return node(name, pos=(210, y), size=(210, 100), id=name,
                comps=[hit(), {"type": "Button"}, {"type": "RippleButton", "activeScale": 1.05}], children=[on, off])


def setting_row(name, key, caption, y, icon_sprite=None):
    return label(name, caption, 52, (380, 90), DARK, key=key, id=name, pos=(-170, y), align="MiddleLeft", shadow=False)


def settings_popup():
    comp = {"type": "PopupSetting", "btnX": "@btnX", "btnSound": "@btnSound", "btnMusic": "@btnMusic",
            "btnVibration": "@btnVibration", "btnOnOffSound": ["@soundOn", "@soundOff"],
            "btnOnOffMusic": ["@musicOn", "@musicOff"], "btnOnOffVibration": ["@vibrationOn", "@vibrationOff"],
            "dropDownLangauge": "@language"}
    caption = node("Caption", (0, 0), (-40, 0), (-140, 0), anchor_max=(1, 1), id="languageCaption",
                   comps=[text("English", 44, DARK, align="MiddleLeft")])
    drop = node("Language", pos=(160, -250), size=(400, 110), id="language",
                comps=[image("UI/Home/dropdown", sliced=True),
                       {"type": "Dropdown", "options": ["English", "Tiếng Việt"], "captionText": "@languageCaption",
                        "itemHeight": 96, "fontSize": 42}, {"type": "RippleButton", "activeScale": 1.03}],
                children=[caption])
    body = [
        button("btnX", "UI/button_close", (-30, -30), (110, 110), anchor=(1, 1)),
        setting_row("SoundLabel", SETTING_SOUND, "Sound", 190), switch("btnSound", "sound", 190),
        setting_row("MusicLabel", SETTING_MUSIC, "Music", 50), switch("btnMusic", "music", 50),
        setting_row("VibrationLabel", SETTING_VIBRATION, "Vibration", -90), switch("btnVibration", "vibration", -90),
        label("LanguageLabel", "Language", 52, (300, 90), DARK, key=SETTING_LANGUAGE, id="LanguageLabel",
              pos=(-230, -250), align="MiddleLeft", shadow=False),
        drop,
    ]
    return popup_frame("PopupSetting", comp, (860, 900), SETTING_TITLE, "Settings", body)


def main():
    write_all(PANELS, [frame(), home(), shop(), skin_screen(), reward_popup(), settings_popup(), buy_popup()])
    write_all(PREB, [card_character(), card_bg(), card_board(), card_screw()])


if __name__ == "__main__":
    main()
