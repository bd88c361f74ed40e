#!/usr/bin/env python3
"""Writes the gameplay HUD and the level-end / pause popup templates.

Layout is for the 1080 x 1920 reference canvas; every element is anchored to the edge or
centre it belongs to, so taller (1080 x 2400) and wider (1600 x 1920) screens keep it readable.
Run from the repository root: python3 tools/ui_panels.py
"""
import json
import os

PANELS = "content/resources/Prefabs/UI/Panels"

# TypeText keys used for fixed captions.
HOME_LEVEL, WIN_TITLE, WIN_CLOSE_POPUP = 19, 41, 42
LOSE_TITLE, LOSE_WATCH_ADS, LOSE_RETRY = 43, 44, 45
PAUSE_TITLE, PAUSE_HOME_BUTTON, PAUSE_RETRY_BUTTON, PAUSE_CLOSE_POPUP = 46, 47, 48, 49
TUT_ROTATE, TUT_TITLE, GAMEPLAY_UNLOCK_HOLE = 7, 8, 52

DARK = "#3B2A1C"
CREAM = "#FFF6E6"


def node(name, anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), comps=None, children=None,
         id=None, anchor_max=None, pivot=None, active=True):
    n = {"name": name, "ui": True, "anchorMin": list(anchor),
         "anchorMax": list(anchor_max if anchor_max else anchor),
         "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if pivot:
        n["pivot"] = list(pivot)
    if id:
        n["id"] = id
    if not active:
        n["active"] = False
    n["components"] = comps or []
    if children:
        n["children"] = children
    return n


def stretch(name, comps=None, children=None, id=None):
    return node(name, (0, 0), (0, 0), (0, 0), comps, children, id, anchor_max=(1, 1))


def image(sprite, color=None, sliced=False, raycast=True, aspect=False):
    c = {"type": "Image", "sprite": sprite, "raycastTarget": raycast}
    if color:
        c["color"] = color
    if sliced:
        c["imageType"] = "Sliced"
    if aspect:
        c["preserveAspect"] = True
    return c


def text(t, size, color=CREAM, bold=True, align=None, best=True):
    c = {"type": "Text", "text": t, "fontSize": size, "bold": bold, "color": color,
         "raycastTarget": False, "wrap": False}
    if best:
        c["bestFit"] = True
        c["minFontSize"] = 20
    if align:
        c["alignment"] = align
    return c


def outline(color="#00000080", d=(3, -3)):
    return {"type": "Shadow", "effectColor": color, "effectDistance": list(d)}


def label(name, t, size, box, color=CREAM, key=None, id=None, pos=(0, 0), align=None, shadow=True):
    comps = [text(t, size, color, align=align)]
    if shadow:
        comps.append(outline())
    if key is not None:
        comps.append({"type": "TextMutil", "typeText": key, "txt": "@" + (id or name)})
        id = id or name
    return node(name, pos=pos, size=box, comps=comps, id=id)


def button(name, sprite, pos, size, children=None, id=None, anchor=(0.5, 0.5), sliced=False,
           active=True, invoke_once=False):
    rb = {"type": "RippleButton", "activeScale": 1.1}
    if invoke_once:
        rb["invokeOnce"] = True
    return node(name, anchor, pos, size, [image(sprite, sliced=sliced), {"type": "Button"}, rb],
                children, id or name, active=active)


def icon(name, sprite, pos, size, id=None, active=True):
    return node(name, pos=pos, size=size, comps=[image(sprite, raycast=False, aspect=True)], id=id,
                active=active)


def write(path, obj):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(obj, f, indent=1, ensure_ascii=False)
        f.write("\n")


def write_all(folder, templates):
    """Writes each template to folder/<its root name>.json, the file name the game loads it by."""
    for t in templates:
        write(os.path.join(folder, t["name"] + ".json"), t)


# ------------------------------------------------------------------ HUD

def booster(i, item, x):
    """One booster button: cream slot with the item icon, a count badge, an add badge and a lock."""
    key = ["UnScew", "Replay", "Undo", "Drilling"][i]
    count = node("Count", pos=(62, 62), size=(72, 72), id="count" + key,
                 comps=[image("UI/badge_count", raycast=False)],
                 children=[node("txt", size=(64, 56), id="txt" + key,
                                comps=[text("0", 40), outline()])])
    add = button("btnAdd", "UI/badge_add", (62, 62), (76, 76), id="btnAddItem%d" % (i + 1))
    lock = node("Lock", size=(176, 176), id="lock" + key, comps=[image("UI/button_round_cream", "#3A281AB0", raycast=False)],
                children=[icon("icon", "UI/icon_lock", (0, 0), (96, 96))])
    return button("btnItem%d" % (i + 1), "UI/button_round_cream", (x, 0), (190, 190),
                  children=[icon("Icon", "Item/" + item, (0, 4), (140, 140)), lock, count, add])


def hud():
    top = node("Top", (0, 1), (0, 0), (0, 300), anchor_max=(1, 1), pivot=(0.5, 1),
               comps=[{"type": "SafeAreaUI", "isTop": True}],
               children=[node("Slide", (0, 0), (0, 0), (0, 0), anchor_max=(1, 1), children=[
                   button("btnPause", "UI/icon_pause", (95, -90), (120, 120), anchor=(0, 1)),
                   node("LevelPill", (0.5, 1), (-40, -88), (400, 100),
                        comps=[image("UI/label_pill", sliced=True, raycast=False)],
                        children=[
                            node("txtLevel", (0, 0.5), (150, 2), (240, 80), id="txtLevel",
                                 comps=[text("Level 1", 48), outline()]),
                            icon("dot1", "UI/stage_dot_empty", (105, 0), (46, 46)),
                            icon("dot2", "UI/stage_dot_empty", (155, 0), (46, 46)),
                            icon("index1", "UI/stage_dot_filled", (105, 0), (46, 46), id="index1"),
                            icon("index2", "UI/stage_dot_filled", (155, 0), (46, 46), id="index2"),
                        ]),
                   node("TimePill", (0.5, 1), (-40, -205), (320, 100),
                        comps=[image("UI/label_pill", sliced=True, raycast=False)],
                        children=[icon("clock", "UI/icon_clock", (-120, 6), (92, 100)),
                                  node("txtTimeUpdate", pos=(30, 0), size=(220, 84), id="txtTimeUpdate",
                                       comps=[text("00:00", 56), outline()])]),
                   node("TicketPill", (1, 1), (-150, -90), (250, 100),
                        comps=[image("UI/label_pill", sliced=True, raycast=False)],
                        children=[icon("ticket", "Item/Ticket", (-95, 4), (104, 104)),
                                  node("txtCoins", pos=(35, 0), size=(150, 80), id="txtCoins",
                                       comps=[text("0", 52), outline()])]),
                   button("btnWarring", "UI/icon_warning", (-100, -215), (120, 110), anchor=(1, 1),
                          active=False),
               ])])
    bottom = node("Bottom", (0, 0), (0, 0), (0, 300), anchor_max=(1, 0), pivot=(0.5, 0),
                  comps=[{"type": "SafeAreaUI", "isTop": False}],
                  children=[node("Slide", (0, 0), (0, 0), (0, 0), anchor_max=(1, 1), children=[
                      node("Row", (0.5, 0), (0, 150), (1000, 200), children=[
                          booster(0, "ItemUnScew", -375), booster(1, "ItemReplay", -125),
                          booster(2, "ItemUndo", 125), booster(3, "ItemDrillMachine", 375)])])])

    def slide_clip(show):
        t = 0.3
        a, b = (1, 0) if not show else (0, 1)
        top_y, bot_y = (0, 360) if not show else (360, 0)
        if show:
            keys_top = [[0, 360], [t, 0]]
            keys_bot = [[0, -360], [t, 0]]
        else:
            keys_top = [[0, 0], [t, 360]]
            keys_bot = [[0, 0], [t, -360]]
        return {"length": t, "tracks": [
            {"path": "", "property": "alpha", "keys": [[0, a], [t, b]]},
            {"path": "Container/Top/Slide", "property": "anchoredPosition.y", "interp": "smooth", "keys": keys_top},
            {"path": "Container/Bottom/Slide", "property": "anchoredPosition.y", "interp": "smooth", "keys": keys_bot},
        ]}

    names = ["UnScew", "Replay", "Undo", "Drilling"]
    screen = {
        "type": "ScreenGamePlay",
        "btnItem1": "@btnItem1", "btnItem2": "@btnItem2", "btnItem3": "@btnItem3", "btnItem4": "@btnItem4",
        "btnAddItem1": "@btnAddItem1", "btnAddItem2": "@btnAddItem2", "btnAddItem3": "@btnAddItem3",
        "btnAddItem4": "@btnAddItem4", "btnPause": "@btnPause", "txtTimeUpdate": "@txtTimeUpdate",
        "txtUnScew": "@txtUnScew", "txtReplay": "@txtReplay", "txtUndo": "@txtUndo",
        "txtDrilling": "@txtDrilling", "txtCoins": "@txtCoins", "txtLevel": "@txtLevel",
        "transLock": ["@lock" + n for n in names],
        "transIndex1": "@index1", "transIndex2": "@index2", "transWarring": "@btnWarring",
    }
    for i, n in enumerate(names):
        screen["trans" + n] = ["@count" + n, "@btnAddItem%d" % (i + 1)]
    return {
        "name": "ScreenGamePlay", "ui": True, "anchorMin": [0, 0], "anchorMax": [1, 1],
        "anchoredPosition": [0, 0], "sizeDelta": [0, 0], "id": "hud",
        "components": [screen, {"type": "CanvasGroup"},
                       {"type": "Animator", "states": [{"name": "Anim_1", "clip": slide_clip(True)},
                                                       {"name": "Anim_2", "clip": slide_clip(False)}]}],
        "children": [stretch("Container", children=[top, bottom])],
    }


# ------------------------------------------------------------------ popups

def popup_frame(name, comp, size, title_key, title, body, pop_id="frame", shade_takes_taps=False, ribbon=True):
    """Dimmed backdrop, a wooden frame with a ribbon title, and a short pop-in.

    With shade_takes_taps the backdrop carries a Button, so a tap anywhere on the popup is the
    popup's and never reaches the board under it (popups that close on any tap)."""
    has_ribbon = ribbon
    ribbon = node("Ribbon", (0.5, 1), (0, 10), (760, 170), comps=[image("UI/title_ribbon", sliced=True, raycast=False)],
                  children=[label("Title", title, 64, (520, 110), key=title_key, id="title", pos=(0, 20))])
    frame = node("Frame", size=size, id=pop_id, comps=[image("UI/popup_panel", sliced=True)],
                 children=([ribbon] if has_ribbon else []) + body)
    pop = {"length": 0.3, "tracks": [
        {"path": "", "property": "alpha", "keys": [[0, 0], [0.15, 1]]},
        {"path": "Frame", "property": "scale", "interp": "smooth", "keys": [[0, 0.7], [0.2, 1.05], [0.3, 1]]}]}
    return {
        "name": name, "ui": True, "anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, 0],
        "sizeDelta": [0, 0],
        "components": [comp, {"type": "CanvasGroup"},
                       {"type": "Animator", "defaultState": "Open", "states": [{"name": "Open", "clip": pop}]}],
        "children": [stretch("Shade", comps=[image("Preb/Look/white", "#1A0F08B0")] +
                             ([{"type": "Button"}] if shade_takes_taps else [])), frame],
    }


def wide(name, sprite, pos, caption_key, caption, glyph=None, width=560, id=None, invoke_once=False,
         extra=None):
    kids = []
    if glyph:
        kids.append(icon("Glyph", glyph, (-width / 2 + 85, 6), (90, 90)))
    kids.append(label("Label", caption, 50, (width - (200 if glyph else 80), 90), key=caption_key,
                      id=(id or name) + "Label", pos=(40 if glyph else 0, 6)))
    kids += extra or []
    return button(name, sprite, pos, (width, 150), kids, id=id, sliced=True, invoke_once=invoke_once)


def pause():
    body = [
        wide("btnResume", "UI/button_wide_green", (0, 170), PAUSE_CLOSE_POPUP, "Resume", "UI/icon_play"),
        wide("btnReplay", "UI/button_wide_blue", (0, 0), PAUSE_RETRY_BUTTON, "Restart", "UI/icon_replay"),
        wide("btnHome", "UI/button_wide_orange", (0, -170), PAUSE_HOME_BUTTON, "Home", "UI/icon_home"),
    ]
    return popup_frame("PopUpPause", {"type": "PopUpPause"}, (820, 760), PAUSE_TITLE, "Paused", body)


def lose():
    comp = {"type": "PopUpLoseGame", "btnBuyTimeAds": "@btnBuyTimeAds", "btnBuyTime": "@btnBuyTime",
            "btnReplay": "@btnReplay", "btnX": "@btnX", "txtConis": "@txtConis", "txtTime": "@txtTime"}
    price = [icon("Coin", "Item/Gold", (-150, 6), (96, 96)),
             node("Price", pos=(40, 6), size=(200, 90), comps=[text("35", 60), outline()])]
    body = [
        button("btnX", "UI/button_close", (-30, -30), (110, 110), anchor=(1, 1)),
        node("GoldPill", (0.5, 1), (0, -170), (300, 96), comps=[image("UI/label_pill", sliced=True, raycast=False)],
             children=[icon("Coin", "Item/Gold", (-115, 2), (92, 92)),
                       node("txtConis", pos=(30, 0), size=(180, 80), id="txtConis", comps=[text("0", 50), outline()])]),
        icon("Clock", "UI/icon_clock", (-120, 150), (150, 164)),
        node("txtTime", pos=(90, 150), size=(280, 140), id="txtTime", comps=[text("+60s", 96, "#E2552E"),
                                                                           outline("#FFFFFFC0", (4, -4))]),
        wide("btnBuyTimeAds", "UI/button_wide_green", (0, -40), LOSE_WATCH_ADS, "+60 seconds", "UI/icon_ads"),
        button("btnBuyTime", "UI/button_wide_orange", (0, -210), (560, 150), price, sliced=True),
        wide("btnReplay", "UI/button_wide_blue", (0, -380), LOSE_RETRY, "Try again", "UI/icon_replay"),
    ]
    return popup_frame("PopUpLoseGame", comp, (840, 1100), LOSE_TITLE, "Out of time!", body)


def reward_row():
    """One reward of a popup's reward list: a pill with the item icon and its amount."""
    return node("UIReward", size=(200, 220), id="rewardRow",
                comps=[{"type": "UIReward", "imgItem": "@rewardIcon", "txt": "@rewardText"}],
                children=[node("Back", size=(190, 210), comps=[image("UI/label_pill", "#FFFFFF90", sliced=True, raycast=False)]),
                          node("imgItem", pos=(0, 30), size=(128, 128), id="rewardIcon",
                               comps=[image("Item/Gold", raycast=False, aspect=True)]),
                          node("txt", pos=(0, -68), size=(180, 70), id="rewardText", comps=[text("10", 56), outline()])])


def win():
    comp = {"type": "PopUpWinGame", "anim": "@character", "ui": "@rewardRow", "transRewardUI": "@rewards"}
    row = reward_row()
    body = [
        node("Glow", pos=(0, 170), size=(520, 520), comps=[image("UI/win_glow", raycast=False)]),
        node("Character", pos=(0, 15), size=(10, 10), id="character",
             comps=[{"type": "SkeletonAnimation", "skeleton": "Skin/ScewCharacter/ScewCharacter",
                     "animation": "win", "loop": True}]),
        icon("StarL", "UI/star", (-280, 300), (110, 110)),
        icon("StarR", "UI/star", (280, 300), (110, 110)),
        node("Rewards", pos=(0, -180), size=(760, 230), id="rewards", children=[row]),
        wide("btnNextLevel", "UI/button_wide_green", (0, -400), WIN_CLOSE_POPUP, "Continue", width=520),
    ]
    return popup_frame("PopUpWinGame", comp, (840, 1080), WIN_TITLE, "Well done!", body)


def ticket_price(name, pos, amount="1"):
    """Orange wide button: the price and the ticket icon."""
    kids = [node("Price", pos=(-50, 6), size=(120, 90), comps=[text(amount, 64), outline()]),
            icon("Ticket", "Item/Ticket", (60, 6), (110, 110))]
    return button(name, "UI/button_wide_orange", pos, (460, 150), kids, sliced=True)


def ads_button(name, pos, caption="+1"):
    """Green wide button: the watch-a-video glyph and what the video gives."""
    kids = [icon("Glyph", "UI/icon_ads", (-60, 6), (110, 110)),
            node("Label", pos=(60, 6), size=(140, 90), comps=[text(caption, 60), outline()])]
    return button(name, "UI/button_wide_green", pos, (460, 150), kids, sliced=True)


def ticket_pill(id, pos=(0, -170)):
    return node("TicketPill", (0.5, 1), pos, (280, 96), comps=[image("UI/label_pill", sliced=True, raycast=False)],
                children=[icon("Ticket", "Item/Ticket", (-105, 2), (96, 96)),
                          node(id, pos=(30, 0), size=(170, 80), id=id, comps=[text("0", 50), outline()])])


def bonus_item():
    comp = {"type": "PopupBonusItem", "txtTittle": "@title", "txtAmount": "@txtAmount", "txtTickets": "@txtTickets",
            "btnClaimAds": "@btnClaimAds", "btnBuyItem": "@btnBuyItem", "btnX": "@btnX", "imgIcon": "@imgIcon"}
    holder = node("IconHolder", pos=(0, 90), size=(128, 128), children=[
        node("imgIcon", size=(128, 128), id="imgIcon", comps=[image("Item/ItemUndo", raycast=False, aspect=True)])])
    holder["scale"] = [2.2, 2.2, 1]
    body = [
        button("btnX", "UI/button_close", (-30, -30), (110, 110), anchor=(1, 1)),
        ticket_pill("txtTickets"),
        node("Glow", pos=(0, 90), size=(440, 440), comps=[image("UI/win_glow", raycast=False)]),
        holder,
        node("txtAmount", pos=(170, -40), size=(160, 100), id="txtAmount",
             comps=[text("x1", 72, "#E2552E"), outline("#FFFFFFC0", (4, -4))]),
        ticket_price("btnBuyItem", (0, -190)),
        ads_button("btnClaimAds", (0, -360)),
    ]
    return popup_frame("PopupBonusItem", comp, (840, 1060), None, "Undo", body)


def unlock_scew():
    comp = {"type": "PopupUnlockScew", "btnBuy": "@btnBuy", "btnBuyAds": "@btnBuyAds", "btnX": "@btnX",
            "txtTickets": "@txtTickets"}
    body = [
        button("btnX", "UI/button_close", (-30, -30), (110, 110), anchor=(1, 1)),
        ticket_pill("txtTickets"),
        node("Glow", pos=(0, 90), size=(420, 420), comps=[image("UI/win_glow", raycast=False)]),
        icon("Lock", "UI/hole_locked", (0, 90), (300, 300)),
        ticket_price("btnBuy", (0, -190)),
        ads_button("btnBuyAds", (0, -360), "+1"),
    ]
    return popup_frame("PopupUnlockScew", comp, (840, 1060), GAMEPLAY_UNLOCK_HOLE, "Unlock hole", body)


def tap_hint(y):
    """A small pulsing hand telling the player that a tap closes the popup."""
    hint = node("TapHint", pos=(0, y), size=(100, 120), comps=[image("UI/tutorial_hand", raycast=False, aspect=True),
                                                               {"type": "Animator", "defaultState": "Pulse", "states": [
                                                                   {"name": "Pulse", "clip": {"length": 0.9, "loop": True, "tracks": [
                                                                       {"path": "", "property": "scale", "interp": "smooth",
                                                                        "keys": [[0, 1], [0.45, 0.86], [0.9, 1]]}]}}]}])
    return hint


def unlock_item():
    comp = {"type": "PopupUnlockItem", "txtTittle": "@title", "txtDescription": "@txtDescription", "imgIcon": "@imgIcon"}
    holder = node("IconHolder", pos=(0, 120), size=(128, 128), children=[
        node("imgIcon", size=(128, 128), id="imgIcon", comps=[image("Item/ItemUndo", raycast=False, aspect=True)])])
    holder["scale"] = [2.4, 2.4, 1]
    desc = {"type": "Text", "text": "", "fontSize": 52, "bold": True, "color": DARK, "raycastTarget": False,
            "wrap": True, "bestFit": True, "minFontSize": 30}
    body = [
        node("Glow", pos=(0, 120), size=(480, 480), comps=[image("UI/win_glow", raycast=False)]),
        holder,
        node("txtDescription", pos=(0, -210), size=(680, 200), id="txtDescription", comps=[desc]),
        tap_hint(-380),
    ]
    return popup_frame("PopupUnlockItem", comp, (840, 1000), TUT_TITLE, "New booster!", body, shade_takes_taps=True)


def unlock_feature():
    comp = {"type": "PopupUnlockFeaureScreen", "txtDes": "@txtDes", "transPhone": "@phone"}
    desc = {"type": "Text", "text": "", "fontSize": 52, "bold": True, "color": DARK, "raycastTarget": False,
            "wrap": True, "bestFit": True, "minFontSize": 30}
    body = [
        icon("Arrows", "UI/tilt_arrows", (0, 300), (520, 160)),
        node("Phone", pos=(0, 120), size=(240, 388), id="phone", comps=[image("UI/phone_tilt", raycast=False, aspect=True)]),
        node("txtDes", pos=(0, -230), size=(680, 200), id="txtDes", comps=[desc]),
        tap_hint(-390),
    ]
    return popup_frame("PopupUnlockFeaureScreen", comp, (840, 1040), None, "", body,
                       shade_takes_taps=True, ribbon=False)


def main():
    write_all(PANELS, [hud(), pause(), lose(), win(), bonus_item(), unlock_scew(), unlock_item(), unlock_feature()])


if __name__ == "__main__":
    main()
