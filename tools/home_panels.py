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
                       stretch, text, wide, write)

# TypeText keys.
SETTING_TITLE, SETTING_MUSIC, SETTING_SOUND, SETTING_VIBRATION, SETTING_LANGUAGE = 9, 10, 11, 12, 13
SETTING_ON, SETTING_OFF = 14, 15
SHOP_TRADING_TITLE, SHOP_TRADING_PACK_1, SHOP_TRADING_PACK_2 = 25, 26, 27
SKIN_TITLE, SKIN_POPUP_CHARACTER, SKIN_POPUP_BACKGROUND, SKIN_POPUP_BOARD, SKIN_POPUP_SCREW = 28, 30, 31, 32, 33
PAUSE_HOME_BUTTON, SHOP_TITLE, WIN_CLOSE_POPUP = 47, 50, 42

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
                   children=[icon("Glyph", "UI/icon_ads", (0, 6), (80, 80))])])
    return node("PackDaily", (0.5, 1), (0, -330), (940, 640), pivot=(0.5, 1), comps=[
        image("UI/Home/shop_card", sliced=True), {"type": "PackIAP"}], children=[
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
    return node("PackTrading", (0.5, 1), (0, -1300), (940, 640), pivot=(0.5, 1), comps=[
        image("UI/Home/shop_card", sliced=True), {"type": "PackIAP"}], children=[
        label("Title", "Trade gold for tickets", 54, (800, 90), DARK, key=SHOP_TRADING_TITLE, id="tradeTitle",
              pos=(0, 230), shadow=False),
        row("Pack1", SHOP_TRADING_PACK_1, "3 tickets for 100 gold", 100, 60),
        row("Pack2", SHOP_TRADING_PACK_2, "10 tickets for 300 gold", 300, -160)])


def shop():
    content = node("Content", (0, 0.5), (0, 0), (0, 2600), anchor_max=(1, 0.5), pivot=(0.5, 1), id="shopContent",
                   children=[ribbon("Ribbon", SHOP_TITLE, "Shop", (0, -150), id="shopTitle"), pack_daily(), pack_trading()])
    view = node("Scroll", (0, 0), (0, -200), (0, -200), anchor_max=(1, 1), id="shopScroll",
                comps=[hit(), {"type": "RectMask2D"},
                       {"type": "ScrollRect", "content": "@shopContent", "horizontal": False, "movementType": "Elastic"}],
                children=[content])
    view["pivot"] = [0.5, 0.5]
    return {"name": "ScreenShopIAP", "ui": True, "anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, 0],
            "sizeDelta": [0, 0], "components": [{"type": "ScreenShopIAP", "scrollRect": "@shopScroll",
                                                 "contentPanel": "@shopContent"}],
            "children": screen_back("#F6D5AE") + [view]}


def top_safe(n):
    """Kept clear of the phone's top inset, like the frame's top bar above it."""
    n["components"] = n.get("components", []) + [{"type": "SafeAreaUI", "isTop": True}]
    return n


def skin_screen():
    cats = [(SKIN_POPUP_CHARACTER, "Character"), (SKIN_POPUP_BACKGROUND, "Background"), (SKIN_POPUP_BOARD, "Board"),
            (SKIN_POPUP_SCREW, "Screw")]
    tabs = []
    for i, (key, caption) in enumerate(cats):
        tabs.append(node("Tab%d" % i, pos=(-345 + 230 * i, 0), size=(220, 100),
                         comps=[image("UI/label_pill", None if i == 0 else "#FFFFFF90", sliced=True, raycast=False)],
                         children=[label("Label", caption, 36, (200, 70), key=key, id="skinTab%d" % i)]))
    body = node("Body", (0.5, 1), (0, -420), (960, 1100), pivot=(0.5, 1),
                children=[node("Tabs", (0.5, 1), (0, -60), (960, 100), children=tabs),
                          node("Card", (0.5, 1), (0, -160), (940, 860), pivot=(0.5, 1),
                               comps=[image("UI/Home/shop_card", sliced=True, raycast=False)],
                               children=[icon("Glow", "UI/win_glow", (0, 40), (560, 560)),
                                         node("Character", pos=(0, -120), size=(10, 10), comps=[
                                             {"type": "SkeletonAnimation", "skeleton": "Skin/ScewCharacter/ScewCharacter",
                                              "animation": "win", "loop": True}])])])
    return {"name": "ScreenShopSkin", "ui": True, "anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, 0],
            "sizeDelta": [0, 0], "components": [{"type": "ScreenShopSkin", "txtTitle": "@skinTitle"}],
            "children": screen_back("#E9D7F5") + [top_safe(ribbon("Ribbon", None, "Skins", (0, -250), id="skinTitle")),
                                                   top_safe(body)]}


# ------------------------------------------------------------------ popups

def reward_popup():
    comp = {"type": "PopupReward", "ui": "@rewardRow", "anim": "@chest", "transRewardUI": "@rewards"}
    row = node("UIReward", size=(200, 220), id="rewardRow",
               comps=[{"type": "UIReward", "imgItem": "@rewardIcon", "txt": "@rewardText"}],
               children=[node("Back", size=(190, 210), comps=[image("UI/label_pill", "#FFFFFF90", sliced=True, raycast=False)]),
                         node("imgItem", pos=(0, 30), size=(128, 128), id="rewardIcon",
                              comps=[image("Item/Gold", raycast=False, aspect=True)]),
                         node("txt", pos=(0, -68), size=(180, 70), id="rewardText", comps=[text("10", 56), outline()])])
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
    write(os.path.join(PANELS, "PopUpFeatureGame.json"), frame())
    write(os.path.join(PANELS, "ScreenHome.json"), home())
    write(os.path.join(PANELS, "ScreenShopIAP.json"), shop())
    write(os.path.join(PANELS, "ScreenShopSkin.json"), skin_screen())
    write(os.path.join(PANELS, "PopupReward.json"), reward_popup())
    write(os.path.join(PANELS, "PopupSetting.json"), settings_popup())


if __name__ == "__main__":
    main()
