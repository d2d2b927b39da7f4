#!/usr/bin/env python3
"""Draws the consumable icons (assets/ui/icons/consumables/*.png), the garage's signs
(assets/ui/icons/garage/*.png) and the HUD icons (assets/ui/icons/hud/*.png: coin, pause bars, pointing
hand, two-way arrow) with the standard library only.

Each icon is a rounded tile in the consumable's colour with a white glyph outlined in dark ink, drawn
from signed distance functions and supersampled, so edges stay clean when shown at 96 px.
Run from the repository root: python3 scripts/make_icons.py
"""
import math
import os
import struct
import zlib

SIZE = 128
SAMPLES = 3  # per axis, per pixel
OUT = os.path.join("assets", "ui", "icons", "consumables")
INK = (26, 20, 32)
WHITE = (255, 255, 255)


# --- signed distance shapes, in tile units: x, y in [-1, 1], y up ------------------------------------

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def box(cx, cy, hw, hh, radius=0.0):
    def d(x, y):
        qx, qy = abs(x - cx) - hw + radius, abs(y - cy) - hh + radius
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - radius
    return d


def rotated(shape, angle, cx=0.0, cy=0.0):
    c, s = math.cos(-angle), math.sin(-angle)
    return lambda x, y: shape(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c)


def polygon(points):
    def d(x, y):
        best, inside = 1e9, False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            wx, wy = x - ax, y - ay
            t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
            best = min(best, math.hypot(wx - ex * t, wy - ey * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / ey:
                inside = not inside
        return -best if inside else best
    return d


def scaled(shape, factor, cx=0.0, cy=0.0):
    """The shape shrunk or grown by `factor` and moved to (cx, cy)."""
    return lambda x, y: shape((x - cx) / factor, (y - cy) / factor) * factor


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width


def segment(ax, ay, bx, by, width):
    def d(x, y):
        ex, ey = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey)))
        return math.hypot(x - ax - ex * t, y - ay - ey * t) - width
    return d


# --- glyphs --------------------------------------------------------------------------------------------

def rifle():
    return union(box(0.05, 0.12, 0.62, 0.11, 0.04), box(0.62, 0.12, 0.14, 0.05), box(-0.48, -0.02, 0.2, 0.18, 0.06),
                 rotated(box(-0.05, -0.18, 0.08, 0.2, 0.03), -0.35, -0.05, -0.05), box(0.2, 0.26, 0.12, 0.05, 0.02))


def rocket():
    body = box(0, -0.05, 0.2, 0.42, 0.12)
    nose = polygon([(-0.2, 0.33), (0.2, 0.33), (0, 0.72)])
    fins = union(polygon([(-0.2, -0.2), (-0.42, -0.55), (-0.2, -0.42)]), polygon([(0.2, -0.2), (0.42, -0.55), (0.2, -0.42)]))
    return rotated(union(body, nose, fins), -0.6)


def saw():
    teeth = [rotated(polygon([(-0.1, 0.5), (0.12, 0.5), (0.0, 0.74)]), i * math.tau / 10) for i in range(10)]
    return subtract(union(circle(0, 0, 0.52), *teeth), circle(0, 0, 0.16))


def wreck_ball():
    chain = union(*[ring(-0.3 + 0.16 * i, 0.62 - 0.16 * i, 0.07, 0.03) for i in range(3)])
    return union(circle(0.12, -0.18, 0.42), chain)


def tongue():
    """One tongue of flame: a round base drawn up into a leaning point."""
    return union(circle(0, -0.3, 0.36), polygon([(-0.35, -0.22), (0.36, -0.26), (0.12, 0.7)]))


def flame():
    main = tongue()
    left = scaled(rotated(tongue(), 0.35), 0.55, -0.36, -0.2)
    right = scaled(rotated(tongue(), -0.4), 0.6, 0.36, -0.16)
    inner = scaled(tongue(), 0.42, 0.02, -0.32)
    return subtract(union(main, left, right), inner)


def shield():
    return polygon([(-0.55, 0.55), (0, 0.7), (0.55, 0.55), (0.5, -0.05), (0, -0.72), (-0.5, -0.05)])


def mine():
    spikes = [rotated(box(0, 0.5, 0.07, 0.16, 0.03), i * math.tau / 8) for i in range(8)]
    return union(circle(0, 0, 0.42), *spikes)


def heart():
    return union(circle(-0.25, 0.15, 0.3), circle(0.25, 0.15, 0.3), polygon([(-0.53, 0.05), (0.53, 0.05), (0, -0.62)]))


def speed():
    arc = subtract(ring(0, -0.15, 0.58, 0.09), box(0, -0.55, 1, 0.4))
    needle = segment(0, -0.15, 0.34, 0.3, 0.08)
    return union(arc, needle, circle(0, -0.15, 0.14))


def regen():
    cross = union(box(0, 0, 0.12, 0.34, 0.03), box(0, 0, 0.34, 0.12, 0.03))
    arc = subtract(ring(0, 0, 0.6, 0.07), polygon([(0, 0), (1, 1), (1, -0.2)]))
    head = polygon([(0.62, 0.1), (0.88, 0.42), (0.36, 0.42)])
    return union(cross, arc, rotated(head, -0.25))


def clover():
    # four small hearts, each pointing at the centre
    leaves = [rotated(scaled(heart(), 0.5, 0, 0.33), a, 0, 0.02) for a in (0.0, 1.571, 3.142, 4.712)]
    stem = segment(0.04, -0.1, 0.3, -0.72, 0.07)
    return union(stem, *leaves)


def chevrons():
    up = lambda cy: subtract(polygon([(-0.55, cy - 0.2), (0, cy + 0.32), (0.55, cy - 0.2)]),
                             polygon([(-0.3, cy - 0.2), (0, cy + 0.08), (0.3, cy - 0.2)]))
    return union(up(0.28), up(-0.3))


def burst():
    pts = []
    for i in range(16):
        r = 0.68 if i % 2 == 0 else 0.32
        a = math.pi / 2 + i * math.tau / 16
        pts.append((r * math.cos(a), r * math.sin(a)))
    return polygon(pts)


def twin_bullets():
    bullet = lambda cx: union(box(cx, -0.15, 0.14, 0.36, 0.03), circle(cx, 0.2, 0.14))
    return union(bullet(-0.24), bullet(0.24))


def plus_rockets():
    return union(scaled(rocket(), 0.56, -0.3, 0.2), scaled(rocket(), 0.56, 0.3, -0.2))


def arrow_up():
    return union(polygon([(-0.5, 0.0), (0, 0.6), (0.5, 0.0)]), box(0, -0.3, 0.2, 0.32, 0.04))


def clock():
    return union(ring(0, 0, 0.5, 0.1), segment(0, 0, 0, 0.32, 0.08), segment(0, 0, 0.26, -0.1, 0.08))


def badged(main, badge):
    """A weapon's glyph with a small sign of its upgrade in the lower right corner."""
    return union(scaled(main, 0.78, -0.14, 0.14), scaled(badge, 0.42, 0.52, -0.52))


def saw_bigger():
    return badged(saw(), arrow_up())


def saw_damage():
    return badged(saw(), burst())


def ball_damage():
    return badged(wreck_ball(), burst())


def ball_bigger():
    return badged(wreck_ball(), arrow_up())


def ball_more():
    return union(scaled(wreck_ball(), 0.6, -0.32, 0.25), scaled(wreck_ball(), 0.6, 0.32, -0.25))


def shield_reload():
    return badged(shield(), clock())


def mine_bigger():
    return badged(mine(), arrow_up())


def mine_reload():
    return badged(mine(), chevrons())


def fire_longer():
    return badged(flame(), clock())


def fire_damage():
    return badged(flame(), burst())


# --- tile and PNG -------------------------------------------------------------------------------------

def lerp(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def shade(colour, factor):
    return tuple(max(0, min(255, c * factor)) for c in colour)


def render(glyph, colour):
    tile = box(0, 0, 0.9, 0.9, 0.26)
    top, bottom = shade(colour, 1.18), shade(colour, 0.78)
    rows = []
    for py in range(SIZE):
        row = bytearray()
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = ((px + (sx + 0.5) / SAMPLES) / SIZE) * 2 - 1
                    y = 1 - ((py + (sy + 0.5) / SAMPLES) / SIZE) * 2
                    dt = tile(x, y)
                    if dt > 0:
                        continue
                    c = INK if dt > -0.06 else lerp(bottom, top, (y + 1) / 2)
                    if -0.06 >= dt > -0.12 and y > 0:
                        c = shade(c, 1.12)  # a light rim along the top
                    dg = glyph(x * 1.12, y * 1.12)
                    if dg < 0:
                        c = WHITE
                    elif dg < 0.07:
                        c = INK
                    acc[0] += c[0]
                    acc[1] += c[1]
                    acc[2] += c[2]
                    acc[3] += 255
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if alpha > 0:
                row += bytes((int(acc[0] / (acc[3] / 255)), int(acc[1] / (acc[3] / 255)), int(acc[2] / (acc[3] / 255)),
                              int(alpha)))
            else:
                row += bytes((0, 0, 0, 0))
        rows.append(bytes(row))
    return rows


def write_png(path, rows):
    raw = b"".join(b"\x00" + r for r in rows)
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def hex_colour(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


# name -> (glyph, tile colour); the data assets use the same colours
ICONS = {
    "rifle": (rifle, "#3A7BD5"),
    "rocket_launcher": (rocket, "#E0533A"),
    "side_saw": (saw, "#8E9AAF"),
    "wreck_ball": (wreck_ball, "#6C5B7B"),
    "fire_trail": (flame, "#F28C28"),
    "shield": (shield, "#2BB5A8"),
    "mine_spawner": (mine, "#5C7A29"),
    "health": (heart, "#E23E57"),
    "speed": (speed, "#F2B544"),
    "health_regen": (regen, "#3FBF6F"),
    "luck": (clover, "#2E9E4F"),
    "fire_rate": (chevrons, "#3A7BD5"),
    "damage": (burst, "#C0392B"),
    "multi_shot": (twin_bullets, "#7B5EA7"),
    "rocket_multi": (plus_rockets, "#E0533A"),
    "saw_bigger": (saw_bigger, "#8E9AAF"),
    "saw_damage": (saw_damage, "#C0392B"),
    "ball_damage": (ball_damage, "#C0392B"),
    "ball_bigger": (ball_bigger, "#6C5B7B"),
    "ball_more": (ball_more, "#6C5B7B"),
    "shield_reload": (shield_reload, "#2BB5A8"),
    "mine_bigger": (mine_bigger, "#5C7A29"),
    "mine_reload": (mine_reload, "#5C7A29"),
    "fire_longer": (fire_longer, "#F28C28"),
    "fire_damage": (fire_damage, "#8BC34A"),
}


# the garage's signs: the offer card's boost arrow and the level-up badge over the pad
GARAGE_OUT = os.path.join("assets", "ui", "icons", "garage")
GARAGE_ICONS = {
    "boost_arrow": (arrow_up, "#3DDC84"),
    "level_up": (chevrons, "#FF8A1F"),
}


# --- HUD icons: no tile, coloured layers over a dark ink outline ---------------------------------------

HUD_OUT = os.path.join("assets", "ui", "icons", "hud")
OUTLINE = 0.09


def render_layers(layers):
    """Paints (shape, colour) layers in order; the first layer's shape, grown by OUTLINE, is the ink."""
    outer = layers[0][0]
    rows = []
    for py in range(SIZE):
        row = bytearray()
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = ((px + (sx + 0.5) / SAMPLES) / SIZE) * 2 - 1
                    y = 1 - ((py + (sy + 0.5) / SAMPLES) / SIZE) * 2
                    if outer(x, y) > OUTLINE:
                        continue
                    c = INK
                    for shape, colour in layers:
                        if shape(x, y) < 0:
                            c = colour
                    acc[0] += c[0]
                    acc[1] += c[1]
                    acc[2] += c[2]
                    acc[3] += 255
            alpha = acc[3] / (SAMPLES * SAMPLES)
            if alpha > 0:
                k = acc[3] / 255
                row += bytes((int(acc[0] / k), int(acc[1] / k), int(acc[2] / k), int(alpha)))
            else:
                row += bytes((0, 0, 0, 0))
        rows.append(bytes(row))
    return rows


def hud_coin():
    gold, deep, light = hex_colour("#FFD23F"), hex_colour("#E09A12"), hex_colour("#FFF0A8")
    return [(circle(0, 0, 0.8), gold), (ring(0, 0, 0.56, 0.07), deep),
            (box(0, 0, 0.09, 0.3, 0.05), deep), (circle(-0.36, 0.4, 0.1), light)]


def hud_pause():
    bars = union(box(-0.3, 0, 0.17, 0.62, 0.07), box(0.3, 0, 0.17, 0.62, 0.07))
    return [(bars, WHITE)]


def hud_hand():
    finger = box(-0.14, 0.28, 0.14, 0.5, 0.13)
    palm = box(0.06, -0.38, 0.42, 0.36, 0.18)
    knuckles = union(circle(0.15, -0.05, 0.13), circle(0.38, -0.08, 0.12))
    thumb = rotated(box(-0.42, -0.28, 0.12, 0.26, 0.11), 0.7, -0.42, -0.28)
    hand = union(finger, palm, knuckles, thumb)
    return [(hand, WHITE), (circle(-0.14, 0.66, 0.07), hex_colour("#FFD9C2"))]


def hud_two_way_arrow():
    shaft = box(0, 0, 0.5, 0.11, 0.03)
    left = polygon([(-0.92, 0), (-0.45, 0.38), (-0.45, -0.38)])
    right = polygon([(0.92, 0), (0.45, -0.38), (0.45, 0.38)])
    return [(union(shaft, left, right), WHITE)]


HUD_ICONS = {"coin": hud_coin, "pause": hud_pause, "hand": hud_hand, "two_way_arrow": hud_two_way_arrow}


def main():
    for folder, icons in ((OUT, ICONS), (GARAGE_OUT, GARAGE_ICONS)):
        os.makedirs(folder, exist_ok=True)
        for name, (glyph, colour) in icons.items():
            write_png(os.path.join(folder, name + ".png"), render(glyph(), hex_colour(colour)))
            print(os.path.join(folder, name + ".png"))
    os.makedirs(HUD_OUT, exist_ok=True)
    for name, layers in HUD_ICONS.items():
        write_png(os.path.join(HUD_OUT, name + ".png"), render_layers(layers()))
        print(os.path.join(HUD_OUT, name + ".png"))


if __name__ == "__main__":
    main()
