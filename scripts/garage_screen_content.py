#!/usr/bin/env python3
"""Writes the garage's offer screen (assets/templates/ui/garage_screen.json): a dim backdrop, a panel
that slides away on close with the "LEVEL UP!" header, and three stacked cards for each of the offer's
card sets (first level-up, later level-ups, tutorial), laid out for the 1080 x 1920 portrait canvas.

The screen sits in the main scene as a direct child of the UI manager's canvas.
Run from the repository root: python3 scripts/garage_screen_content.py
"""
import json
import os

OUT = os.path.join("assets", "templates", "ui", "garage_screen.json")
BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
NAVY = "#141B2AF2"
YELLOW = "#FFD23F"
ORANGE = "#FF8A1F"
WHITE = "#FFFFFF"
MUTED = "#C9D3E6"

CARD_SIZE = (960, 330)
CARD_TOPS = (760, 1130, 1500)  # card centres, from the top edge

# The sets: each card's own list (guids, drawn first, never twice in one offer) and the kind it falls
# back to (0 None: filled from one draw of distinct consumables of every kind).
NONE, PASSIVE, WEAPON, WEAPON_UPGRADE = 0, 1, 2, 3
SETS = {
    # The first level-up offers three different weapons.
    "firstLevelCells": [
        (["weapon-rifle", "weapon-rocket-launcher"], WEAPON),
        (["weapon-side-saw", "weapon-wreck-ball", "weapon-shield"], WEAPON),
        (["weapon-mine-spawner", "weapon-fire-trail"], WEAPON),
    ],
    # Later: an upgrade of a carried weapon when there is one, then two of anything.
    "consumableCells": [([], WEAPON_UPGRADE), ([], NONE), ([], NONE)],
    # The tutorial hands the rifle first.
    "tutorialCells": [(["weapon-rifle"], WEAPON), ([], NONE), ([], NONE)],
}

_next_id = 1


def new_id():
    global _next_id
    _next_id += 1
    return _next_id


def rect(anchor_min=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max or anchor_min),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch(inset=0):
    return rect((0, 0), (1, 1), size=(-inset, -inset))


def image(sprite, color, raycast=False, **extra):
    return dict({"type": "Image", "sprite": sprite, "color": color, "raycastTarget": raycast}, **extra)


def text(value, size, color=WHITE, alignment=1, vertical=1, bold=True):
    t = {"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": alignment,
         "verticalAlignment": vertical, "richText": False, "wrap": True}
    if bold:
        t["font"] = BOLD
    return t


def node(name, components, children=None, id_=None, active=True):
    n = {"id": id_ or new_id(), "name": name, "components": components}
    if not active:
        n["active"] = False
    if children:
        n["children"] = children
    return n


def card(name, top, own_list, kind):
    ids = {k: new_id() for k in ("glow", "frame", "body", "icon", "arrow", "pill", "category", "name", "description")}
    left = 300  # text column, right of the icon
    children = [
        node("Legendary", [stretch(-44), image("round", YELLOW + "00", imageType=2)], id_=ids["glow"], active=False),
        node("Frame", [stretch(), image("round", WHITE, imageType=2)], id_=ids["frame"]),
        node("Body", [stretch(16), image("round", NAVY, raycast=True, imageType=2)], id_=ids["body"]),
        node("Icon", [rect((0, 0.5), pivot=(0, 0.5), pos=(34, 0), size=(236, 236)),
                      image("", WHITE, preserveAspect=True)], id_=ids["icon"]),
        node("BoostArrow", [rect((0, 0.5), pivot=(0.5, 0.5), pos=(250, 96), size=(92, 92)),
                            image("ui/icons/garage/boost_arrow.png", WHITE)], id_=ids["arrow"]),
        node("CategoryPill", [rect((0, 1), pivot=(0, 1), pos=(left, -34), size=(420, 64)),
                              image("round", WHITE, imageType=2)],
             [node("Category", [stretch(), dict(text("", 40), wrap=False)], id_=ids["category"])], id_=ids["pill"]),
        node("Name", [rect((0, 1), (1, 1), pivot=(0, 1), pos=(left, -108), size=(-left - 30, 84)),
                      text("", 62, alignment=0)], id_=ids["name"]),
        node("Description", [rect((0, 1), (1, 1), pivot=(0, 1), pos=(left, -196), size=(-left - 30, 110)),
                             text("", 40, MUTED, alignment=0, vertical=0, bold=False)], id_=ids["description"]),
    ]
    cell = {"type": "Vortanix.Consumables.ConsumableCell", "specificConsumable": bool(own_list),
            "consumablesToChooseFrom": own_list, "suggestedCellType": kind, "boostArrow": ids["arrow"],
            "legendary": ids["glow"], "consumableName": ids["name"], "consumableDescription": ids["description"],
            "category": ids["category"], "iconImage": ids["icon"], "colorImages": [ids["frame"], ids["pill"]]}
    card_id = new_id()
    return card_id, node(name, [rect((0.5, 1), pos=(0, -top), size=CARD_SIZE), {"type": "Button"}, cell],
                         children, id_=card_id)


def main():
    backdrop, panel, header = new_id(), new_id(), new_id()
    cards, sets = [], {}
    for set_name, cells in SETS.items():
        sets[set_name] = []
        for i, (own_list, kind) in enumerate(cells):
            card_id, n = card(f"{set_name[0].upper()}{set_name[1:]} {i}", CARD_TOPS[i], own_list, kind)
            sets[set_name].append(card_id)
            cards.append(n)
    header_node = node("Header", [rect((0.5, 1), pos=(0, -400), size=(900, 300))], [
        node("Ribbon", [rect(pos=(0, 40), size=(820, 170)), image("round", ORANGE, imageType=2)],
             [node("Title", [stretch(), text("LEVEL UP!", 112)])]),
        node("Subtitle", [rect(pos=(0, -100), size=(900, 70)), text("CHOOSE AN UPGRADE", 50, YELLOW)]),
    ], id_=header)
    screen = {
        "id": 1,
        "name": "GarageScreen",
        "components": [
            stretch(),
            dict({"type": "Vortanix.GarageUIController", "uiObjects": [backdrop, panel], "activateWithParent": False,
                  "parentRectTransform": panel, "header": header, "background": backdrop,
                  "animationDelayPerCell": 0.1, "cellActivationDelay": 0.2, "cellScaleDuration": 0.2,
                  "backgroundAlphaDuration": 0.2, "headerScaleUpDuration": 0.2, "closeSlideDuration": 0.2},
                 **sets),
        ],
        "children": [
            node("Backdrop", [stretch(), image("white", "#070B14C8", raycast=True)], id_=backdrop),
            # Laid out in the screen's safe area, so the header stays below a phone's status bar.
            node("Panel", [stretch(), {"type": "SafeArea"}], [header_node] + cards, id_=panel),
        ],
    }
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as f:
        json.dump(screen, f, indent=1)
        f.write("\n")
    print(OUT)


if __name__ == "__main__":
    main()
