#!/usr/bin/env python3
"""Writes the screen templates of the main scene's UI (assets/templates/ui/screens/*.json).

Layout on the canvas reference of 1080 x 1920 (portrait), distances from the top edge:
row 1 (y 40..150) money pill, level pill and pause button; row 2 (y 170..340) the level's wave counter;
row 3 (y 360..470) the skill bar's slot. On tall phone screens these rows are measured from the top of
the safe area (a SafeArea component on the HUD, the start screen's content and the pause button). The lower 55 % of the screen is the joystick's during play, so
the in-game screens put no buttons there. Run from the repository root: python3 scripts/screen_content.py
"""
import json
import os

OUT = os.path.join("assets", "templates", "ui", "screens")
BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
ICONS = "ui/icons/hud/"

NAVY = "#141B2ACC"
NAVY_SOLID = "#141B2AFF"
INK = "#0B0F1A"
ORANGE = "#FF8A1F"
YELLOW = "#FFD23F"
GREEN = "#3DDC84"
RED = "#FF4B4B"
WHITE = "#FFFFFF"

# An element with this component is placed in the safe area of the screen instead of its parent's
# full rectangle (project.json "safeArea"); backgrounds stay outside it so they still cover the screen.
SAFE_AREA = {"type": "SafeArea"}

_next_id = [1]


def new_id():
    _next_id[0] += 1
    return _next_id[0]


def obj(name, components, children=None, active=None, oid=None):
    o = {"id": oid if oid is not None else new_id(), "name": name, "components": components}
    if active is not None:
        o["active"] = active
    if children:
        o["children"] = children
    return o


def rect(amin, amax, pivot=(0.5, 0.5), pos=(0, 0), size=(0, 0)):
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch(inset=0):
    return rect((0, 0), (1, 1), size=(-2 * inset, -2 * inset))


def top_left(x, y, w, h):
    """A rectangle placed by its top-left corner, x from the left edge and y down from the top."""
    return rect((0, 1), (0, 1), (0, 1), (x, -y), (w, h))


def top_right(x_right, y, w, h):
    return rect((1, 1), (1, 1), (1, 1), (-x_right, -y), (w, h))


def centred(x, y, w, h, anchor=(0.5, 0.5)):
    return rect(anchor, anchor, (0.5, 0.5), (x, y), (w, h))


def image(sprite="", colour=WHITE, sliced=False, raycast=False):
    c = {"type": "Image", "sprite": sprite, "color": colour, "raycastTarget": raycast}
    if sliced:
        c["imageType"] = 2
    return c


def text(value, size, colour=WHITE, align=1, bold=True):
    c = {"type": "Text", "text": value, "fontSize": size, "alignment": align, "verticalAlignment": 1,
         "color": colour, "wrap": False}
    if bold:
        c["font"] = BOLD
    return c


def label(name, placement, value, size, colour=WHITE, shadow=INK + "B0", drop=7, extra=None):
    """A static text with a soft dark copy below it, readable over the bright arena."""
    shadow_obj = obj(name + "Shadow", [rect((0, 0), (1, 1), pos=(0, -drop)), text(value, size, shadow)])
    main = obj(name + "Text", [stretch(), text(value, size, colour)])
    return obj(name, [placement] + (extra or []), [shadow_obj, main])


def safe(name, children):
    """Children laid out in the screen's safe area: clear of a phone's status bar, notch and gesture bar."""
    return obj(name, [stretch(), SAFE_AREA], children)


def pill(name, placement, colour=NAVY, children=None, extra=None):
    return obj(name, [placement, image("round", colour, sliced=True)] + (extra or []), children)


def button(name, placement, colour, caption, size, caption_colour=WHITE, on_click=None):
    """A big rounded button with a darker lip below it and its caption."""
    lip = obj(name + "Lip", [rect((0, 0), (1, 1), pos=(0, -12)), image("round", INK + "99", sliced=True)])
    face = obj(name + "Face", [stretch(), image("round", colour, sliced=True, raycast=True)],
               [obj(name + "Caption", [stretch(), text(caption, size, caption_colour)])])
    comps = [placement, {"type": "Button", "onClick": on_click or []}]
    return obj(name, comps, [lip, face])


def money_pill(x, y):
    """Row 1, top left: the coin and the player's money, abbreviated once it is large."""
    coin = obj("Coin", [rect((0, 0.5), (0, 0.5), (0, 0.5), (14, 0), (84, 84)), image(ICONS + "coin.png")])
    amount = obj("Amount", [rect((0, 0), (1, 1), (0, 0.5), (112, 0), (-130, 0)), text("0", 60, WHITE, align=0),
                            {"type": "UI.MoneyText", "moneyType": 0, "useKFormat": True}])
    # A small punch when the money changes (at most one per 0.3 s, as a deposit counts down every frame).
    pill_id = new_id()
    punch = {"type": "FeedbackPlayer", "minInterval": 0.3, "effects": [{"kind": "scalePunch", "duration": 0.3,
                                                     "punch": [0.12, 0.12, 0], "vibrato": 6}]}
    feel = {"type": "Core.ActionTriggers.FeelTrigger", "eventName": "OnGameMoneyChanged", "feedbacks": [pill_id]}
    return obj("MoneyPill", [top_left(x, y, 370, 110), image("round", NAVY, sliced=True), punch, feel], [coin, amount],
               oid=pill_id)


def level_pill(name, placement, size=46, prefix="LEVEL ", suffix="", colour=NAVY, text_colour=WHITE):
    value = obj("LevelValue", [stretch(), text(prefix + "1" + suffix, size, text_colour),
                               {"type": "UI.LevelText", "prefix": prefix, "suffix": suffix}])
    return pill(name, placement, colour, [value])


def write(name, root):
    os.makedirs(OUT, exist_ok=True)
    path = os.path.join(OUT, name)
    with open(path, "w") as f:
        json.dump(root, f, indent=2)
        f.write("\n")
    print(path)


def call(target, component, operation):
    return [{"target": target, "component": component, "operation": operation}]


def shade(name, top, height, steps, alpha):
    """A darkening toward one edge made of overlapping strips, so it fades instead of ending in a line."""
    strips = []
    for i in range(steps):
        h = height * (i + 1) / steps
        anchor_y = 1 if top else 0
        strips.append(obj(f"{name}{i}", [rect((0, anchor_y), (1, anchor_y), (0.5, anchor_y), (0, 0), (0, h)),
                                         image("white", INK + f"{alpha:02X}")]))
    return obj(name, [stretch()], strips)


# --- start screen -----------------------------------------------------------------------------------

def start_screen():
    _next_id[0] = 1
    content_id = new_id()
    top_shade = shade("TopShade", top=True, height=900, steps=8, alpha=0x16)
    bottom_shade = shade("BottomShade", top=False, height=700, steps=7, alpha=0x16)
    title = label("Title", rect((0, 1), (1, 1), (0.5, 1), (0, -330), (0, 230)), "VORTANIX", 168, YELLOW,
                  drop=12, extra=[{"type": "UI.LoopingMotion", "scale": 1.03, "period": 1.4}])
    tagline = label("Tagline", rect((0, 1), (1, 1), (0.5, 1), (0, -560), (0, 70)), "ARENA CAR COMBAT", 52, WHITE)
    level = level_pill("LevelBadge", rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -680), (360, 120)), size=58,
                       colour=ORANGE + "F2")
    hand = obj("TapHand", [rect((0.5, 0), (0.5, 0), (0.5, 0.5), (0, 560), (170, 170)), image(ICONS + "hand.png"),
                           {"type": "UI.LoopingMotion", "scale": 0.86, "period": 0.5}])
    tap = label("TapToPlay", rect((0, 0), (1, 0), (0.5, 0.5), (0, 380), (0, 140)), "TAP TO PLAY", 104, WHITE,
                drop=9, extra=[{"type": "UI.LoopingMotion", "scale": 1.1, "period": 0.55}])
    content = obj("Content", [stretch()], [top_shade, bottom_shade,
                                           safe("Safe", [money_pill(30, 40), title, tagline, level, hand, tap])],
                  oid=content_id)
    root = obj("StartScreen", [stretch(), {"type": "Core.UI.StartUIController", "uiObjects": [content_id]}],
               [content], oid=1)
    write("start_screen.json", root)


# --- in-game HUD ------------------------------------------------------------------------------------

def in_game_screen():
    _next_id[0] = 1
    hud_id = new_id()
    level = level_pill("LevelPill", top_left(430, 40, 220, 110), size=44)
    # The skill bar (row 3, x 30..1050) is laid out by its own template against the full HUD.
    skill_bar = {"template": "templates/ui/skill_bar.json"}
    hud = obj("HUD", [stretch(), SAFE_AREA], [money_pill(30, 40), level, skill_bar], oid=hud_id)
    root = obj("InGameScreen", [stretch(), {"type": "UI.InGameUIController", "uiObjects": [hud_id]}], [hud], oid=1)
    write("in_game_screen.json", root)


# --- end screen -------------------------------------------------------------------------------------

def kills_count():
    """The session's kills, counted up from 0 each time the panel shows."""
    return obj("Kills", [rect((0, 1), (1, 1), (0.5, 1), (0, -455), (0, 80)), text("", 54, WHITE),
                         {"type": "Vortanix.CountUpText", "prefix": "ENEMIES DOWN  ", "suffix": "", "countType": 0,
                          "totalCountUpTime": 1.2}])


def panel(name, title, title_colour, subtitle_obj, button_obj, oid, accent, title_size=104):
    back = obj("Card", [centred(0, 0, 880, 860), image("round", NAVY_SOLID, sliced=True, raycast=True)],
               [obj("Accent", [rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 26)), image("round", accent, sliced=True)]),
                label("Title", rect((0, 1), (1, 1), (0.5, 1), (0, -110), (0, 170)), title, title_size, title_colour,
                      drop=10),
                subtitle_obj,
                kills_count(),
                button_obj])
    return obj(name, [centred(0, 60, 880, 860)], [back], active=False, oid=oid)


def end_screen():
    _next_id[0] = 1
    dim_id, win_id, fail_id = new_id(), new_id(), new_id()
    dim = obj("Dim", [stretch(), image("white", INK + "99")], oid=dim_id)
    win_sub = level_pill("Cleared", rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -320), (560, 110)), size=52,
                         suffix=" CLEARED", colour="#FFFFFF1A", text_colour=YELLOW)
    next_button = button("NextButton", rect((0.5, 0), (0.5, 0), (0.5, 0), (0, 90), (620, 180)), GREEN, "NEXT", 96,
                         INK, call(1, "UI.EndUIController", "NextLevel"))
    win = panel("WinPanel", "LEVEL COMPLETE!", GREEN, win_sub, next_button, win_id, GREEN, title_size=82)
    fail_sub = label("Reason", rect((0, 1), (1, 1), (0.5, 1), (0, -330), (0, 90)), "Your car was destroyed", 50,
                     "#FFFFFFD9", drop=0)
    retry_button = button("RetryButton", rect((0.5, 0), (0.5, 0), (0.5, 0), (0, 90), (620, 180)), ORANGE, "RETRY", 96,
                          INK, call(1, "UI.EndUIController", "RestartLevel"))
    fail = panel("FailPanel", "WRECKED!", RED, fail_sub, retry_button, fail_id, RED)
    root = obj("EndScreen", [stretch(), {"type": "UI.EndUIController", "uiObjects": [dim_id], "panelDelay": 1.5,
                                         "winPanel": win_id, "failPanel": fail_id, "panelPopDuration": 0.35}],
               [dim, win, fail], oid=1)
    write("end_screen.json", root)


# --- tutorial screen --------------------------------------------------------------------------------

def tutorial_screen():
    """The tutorial's messages: the swipe hint over the joystick's half of the screen until the player
    first steers, and the survive message when the tutorial ends. Both start hidden; the tutorial shows
    them (CustomTutorialUI)."""
    _next_id[0] = 1
    content_id, hint_id, survive_id = new_id(), new_id(), new_id()
    # A dark band behind the hint keeps the white hand and caption readable over the bright arena.
    band = obj("Band", [stretch(), image("round", NAVY, sliced=True)])
    # Below the car (which stands a little under the middle of the screen), so it stays in view.
    arrow = obj("Arrow", [centred(0, 180, 400, 200), image(ICONS + "two_way_arrow.png", "#FFFFFFE6")])
    hand = obj("Hand", [centred(-170, 110, 230, 230), image(ICONS + "hand.png"),
                        {"type": "UI.LoopingMotion", "scale": 1.0, "offset": [340, 0], "period": 0.7}])
    caption = label("Caption", rect((0, 0), (1, 0), (0.5, 0), (0, 160), (0, 120)), "SWIPE TO DRIVE", 96, YELLOW,
                    drop=9)
    sub = label("Subcaption", rect((0, 0), (1, 0), (0.5, 0), (0, 70), (0, 80)), "slide your thumb anywhere", 56,
                WHITE, drop=6)
    hint = obj("SwipeHint", [rect((0, 0), (1, 0), (0.5, 0), (0, 110), (-80, 580)), SAFE_AREA],
               [band, arrow, hand, caption, sub], active=False, oid=hint_id)
    # Two lines on a dark card above the car, so the whole message fits a phone's width as it pulses.
    survive = pill("SurviveMessage", centred(0, 330, 860, 290), NAVY,
                   [label("Survive", rect((0, 1), (1, 1), (0.5, 1), (0, -30), (0, 130)), "SURVIVE", 120, YELLOW,
                          drop=9),
                    label("TheWaves", rect((0, 0), (1, 0), (0.5, 0), (0, 40), (0, 100)), "THE WAVES!", 80, WHITE,
                          drop=7)],
                   extra=[{"type": "UI.LoopingMotion", "scale": 1.05, "period": 0.5}])
    survive["id"] = survive_id
    survive["active"] = False
    content = obj("Content", [stretch()], [hint, survive], oid=content_id)
    root = obj("TutorialScreen", [stretch(), {"type": "UI.TutorialUIController", "uiObjects": [content_id]},
                                  {"type": "Vortanix.CustomTutorialUI", "swirlTutorialUI": hint_id,
                                   "surviveMessage": survive_id, "surviveMessageDuration": 3}],
               [content], oid=1)
    write("tutorial_screen.json", root)


# --- pause ------------------------------------------------------------------------------------------

BLUE = "#4FA3FF"
SWITCH_OFF = "#3A4256"


def settings_toggle(name, y, caption, preference, note=None):
    """A settings row: the whole row is the tap target; a switch at its right shows ON or OFF."""
    track_id, knob_id, state_id = new_id(), new_id(), new_id()
    label_placement = rect((0, 0.5), (0, 0.5), (0, 0.5), (40, 20 if note else 0), (560, 80))
    rows = [obj(name + "Label", [label_placement, text(caption, 48, WHITE, align=0)])]
    if note:
        rows.append(obj(name + "Note", [rect((0, 0.5), (0, 0.5), (0, 0.5), (40, -34), (560, 50)),
                                        text(note, 32, "#FFFFFFA6", align=0, bold=False)]))
    knob = obj("Knob", [centred(60, 0, 88, 88), image("circle", WHITE)], oid=knob_id)
    state = obj("State", [centred(-42, 0, 120, 80), text("ON", 40, INK)], oid=state_id)
    track = obj("Switch", [rect((1, 0.5), (1, 0.5), (1, 0.5), (-30, 0), (230, 112)),
                           image("round", GREEN, sliced=True)], [state, knob], oid=track_id)
    return obj(name, [rect((0.5, 1), (0.5, 1), (0.5, 1), (0, y), (880, 170)),
                      image("round", "#FFFFFF14", sliced=True, raycast=True), {"type": "Button"},
                      {"type": "UI.SettingsToggle", "preference": preference, "track": track_id, "knob": knob_id,
                       "stateLabel": state_id, "stateText": state_id, "onColor": GREEN, "offColor": SWITCH_OFF,
                       "onTextColor": INK, "offTextColor": WHITE, "knobX": 60, "labelX": -42,
                       "slideDuration": 0.12}],
               rows + [track])


def settings_panel(oid):
    """Opened from the pause menu in place of its card. A tap beside the card goes back, like BACK."""
    card = obj("SettingsCard", [centred(0, 40, 960, 1290), image("round", NAVY_SOLID, sliced=True, raycast=True),
                                {"type": "Button", "interactable": False}],
               [obj("Accent", [rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 26)), image("round", BLUE, sliced=True)]),
                label("Title", rect((0, 1), (1, 1), (0.5, 1), (0, -90), (0, 160)), "SETTINGS", 110, WHITE, drop=10),
                settings_toggle("SoundToggle", -280, "SOUND", "sound_on"),
                settings_toggle("MusicToggle", -470, "MUSIC", "music_on"),
                settings_toggle("HapticsToggle", -660, "VIBRATION", "haptics_on"),
                settings_toggle("ReducedMotionToggle", -850, "REDUCED MOTION", "reduced_motion",
                                note="No shake, fast flashes or freezes"),
                button("SettingsBackButton", rect((0.5, 0), (0.5, 0), (0.5, 0), (0, 70), (560, 150)), YELLOW, "BACK",
                       72, INK, call(1, "UI.SettingsPanel", "Close"))])
    return obj("SettingsPanel", [stretch(), image("white", "#00000000", raycast=True),
                                 {"type": "Button", "onClick": call(1, "UI.SettingsPanel", "Close")}], [card],
               active=False, oid=oid)


def pause_screen():
    _next_id[0] = 1
    button_id, menu_id, card_id, settings_id = new_id(), new_id(), new_id(), new_id()
    pause_button = obj("PauseButton", [top_right(30, 40, 110, 110), SAFE_AREA,
                                       image("round", NAVY, sliced=True, raycast=True), {"type": "Button"}],
                       [obj("Bars", [stretch(22), image(ICONS + "pause.png")])], oid=button_id)
    # The card catches its own taps (a button that never clicks), so only the dim around it resumes.
    card = obj("Card", [centred(0, 40, 820, 1010), image("round", NAVY_SOLID, sliced=True, raycast=True),
                        {"type": "Button", "interactable": False}],
               [obj("Accent", [rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 26)), image("round", YELLOW, sliced=True)]),
                label("Title", rect((0, 1), (1, 1), (0.5, 1), (0, -100), (0, 170)), "PAUSED", 120, WHITE, drop=10),
                button("ResumeButton", rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -330), (600, 170)), GREEN, "RESUME", 84,
                       INK, call(1, "CustomUI", "ContinueGame")),
                button("RestartButton", rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -570), (600, 150)), ORANGE,
                       "RESTART LEVEL", 60, INK, call(1, "CustomUI", "RestartGame")),
                button("SettingsButton", rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -780), (600, 150)), BLUE,
                       "SETTINGS", 64, INK, call(1, "UI.SettingsPanel", "Open"))], oid=card_id)
    menu = obj("PauseMenu", [stretch(), image("white", INK + "B3", raycast=True), {"type": "Button"}],
               [card, settings_panel(settings_id)], oid=menu_id)
    root = obj("PauseScreen", [stretch(), {"type": "CustomUI", "uiObjects": [menu_id], "_pauseMenu": menu_id,
                                           "_pauseButton": button_id},
                               {"type": "UI.SettingsPanel", "panel": settings_id, "pauseCard": card_id,
                                "popDuration": 0.15}],
               [pause_button, menu], oid=1)
    write("pause.json", root)


if __name__ == "__main__":
    start_screen()
    in_game_screen()
    end_screen()
    tutorial_screen()
    pause_screen()
