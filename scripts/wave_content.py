#!/usr/bin/env python3
"""Writes the wave content: the spawn apron, spawn points, wave spawner, wave UI and completion effect
(assets/templates/levels/arena_waves.json), the level template that puts them beside the arena
(assets/templates/levels/wave_arena.json), the wave data of each level
(assets/data/waves/level_N.json) and the levels' "waveData" field.

Run from the repository root after changing a number below; the output is plain data that the game
reads, and it can be edited by hand as well (running the script again overwrites it).
"""
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# --- spawn layout -----------------------------------------------------------------------------------
# Units walk and drive in straight toward the arena centre, so each comes down a ray from the origin.
# People come from two spawn points beyond each wall; cars from spawn points of their own on the
# diagonals, a ray no people's grid covers, so a car never drives into the backs of its wave's people
# while both are still walking in (it climbed the crowd, flew over the restore volume and stayed a dummy
# until it was removed). Local +z of every grid points away from the arena, so cells past a grid's last
# row stay outside.
SPAWN_POINTS = [  # name, position, yaw (degrees)
    ("North West", [-12, 0, 35.5], 0), ("North East", [12, 0, 35.5], 0),
    ("East North", [33.5, 0, 12], 90), ("East South", [33.5, 0, -12], 90),
    ("South East", [12, 0, -35.5], 180), ("South West", [-12, 0, -35.5], 180),
    ("West South", [-33.5, 0, -12], 270), ("West North", [-33.5, 0, 12], 270),
]
PEOPLE_GRID = {"bounds": [19.2, 6], "numberOfRow": 5, "numberOfColumn": 16}   # 1.2 m cells, 80 of them
N_POINTS = len(SPAWN_POINTS)
# Car spawn points, after the people's in the spawner's list: a near and a far set, one point in each
# corner. Consecutive mini-waves alternate between the sets, so a mini-wave sent at once after the
# last never spawns its cars in the cells the last one's cars are just leaving.
# Off the exact diagonal, clear of the crates and the pillar just inside the north corners, which a car
# still walking in would pile up behind before its restore volume.
CAR_CORNERS = [("North East", 47), ("South East", 133), ("South West", 227), ("North West", 313)]
CAR_DISTANCES = [("near", 50), ("far", 57)]  # from the arena centre, on the apron's ground


def car_points():
    import math
    out = []
    for set_name, d in CAR_DISTANCES:
        for name, yaw in CAR_CORNERS:
            a = math.radians(yaw)
            out.append(("Cars %s %s" % (name, set_name), [round(d * math.sin(a), 2), 0, round(d * math.cos(a), 2)], yaw))
    return out


CAR_POINTS = car_points()
CAR_GRID = {"bounds": [7, 12], "numberOfRow": 2, "numberOfColumn": 2}  # two abreast 3.5 m apart, rows 6 m
PER_CAR_SET = len(CAR_CORNERS)

PEOPLE = {
    "walker": "templates/people/walker.json",
    "runner": "templates/people/runner.json",
    "brute": "templates/people/brute.json",
}
# Hostile cars: a kind is left out of the waves (with a note) while its template is not there yet.
CARS = {
    "rammer": "templates/cars/rammer.json",
    "shooter": "templates/cars/gunner.json",
    "bomber": "templates/cars/bomber.json",
}


def car_available(kind):
    return os.path.isfile(os.path.join(ROOT, "assets", CARS[kind]))



# --- waves --------------------------------------------------------------------------------------------
# A mini-wave is given as counts per kind; its people are spread over the spawn points so that no two
# micro-waves of people share a spawn point (each starts at the first cell of its grid), and its cars
# go at most CAR_GRID's columns to a spawn point. `turn` rotates where the mini-wave comes from.
PEOPLE_KINDS = ("walker", "runner", "brute")
CAR_KINDS = ("shooter", "rammer", "bomber")
GUNS = {  # overrides of the shooter's gun, by difficulty
    "easy": [{"weaponType": 0, "fireRateFactor": 0.6, "bulletFactors": {"damageFactor": 0.5}}],
    "mid": [{"weaponType": 0, "fireRateFactor": 0.8, "bulletFactors": {"damageFactor": 0.7}}],
    "hard": [{"weaponType": 0, "burstFire": True, "burstFireCountFactor": 3, "bulletFactors": {"damageFactor": 0.8}}],
}


def mini(ratio, turn=0, guns="mid", **counts):
    micro = []
    groups = [(k, counts[k]) for k in PEOPLE_KINDS if counts.get(k)]
    total = sum(n for _, n in groups)
    # Spawn points per kind in proportion to its count (at least one each), disjoint.
    shares = [max(1, round(N_POINTS * n / total)) for _, n in groups] if total else []
    while sum(shares) > N_POINTS:
        shares[shares.index(max(shares))] -= 1
    point = turn
    for (kind, n), share in zip(groups, shares):
        for i in range(share):
            c = n // share + (1 if i < n % share else 0)
            if c:
                micro.append({"type": "Human", "spawnPointIndex": point % N_POINTS, "count": c,
                              "humanData": {"template": PEOPLE[kind]}})
            point += 1
    per_point = CAR_GRID["numberOfColumn"] * CAR_GRID["numberOfRow"]
    j = 0  # car micro-waves of this mini-wave
    for kind in CAR_KINDS:
        n = counts.get(kind, 0)
        if not n or not car_available(kind):
            continue
        while n > 0:
            c = min(n, per_point)
            data = {"template": CARS[kind]}
            if kind == "shooter":
                data["guns"] = GUNS[guns]
            car_set = (turn + j // PER_CAR_SET) % len(CAR_DISTANCES)
            point = N_POINTS + car_set * PER_CAR_SET + (turn + j) % PER_CAR_SET
            micro.append({"type": "Car", "spawnPointIndex": point, "count": c, "carData": data})
            n -= c
            j += 1
    assert j <= len(CAR_POINTS), "more cars than car grids in one mini-wave"
    return {"wavePassRatio": ratio, "microWaves": micro}


def wave(minis, start_delay=5):
    return {"startDelay": start_delay, "miniWave": minis}


def level_1():  # gentle: people first, the first car in wave 4
    return [
        wave([mini(0.5, walker=8)]),
        wave([mini(0.5, walker=8), mini(0.5, 2, walker=10)]),
        wave([mini(0.5, walker=12), mini(0.5, 4, walker=10, runner=4)]),
        wave([mini(0.5, walker=14, runner=4), mini(0.4, 2, walker=16, brute=2, rammer=1)]),
        wave([mini(0.5, walker=16, runner=6), mini(0.5, 3, walker=14, rammer=2),
              mini(0.4, 6, walker=20, brute=3)]),
        wave([mini(0.5, walker=24, runner=8), mini(0.5, 4, walker=20, rammer=2, shooter=2, guns="easy"),
              mini(0.4, 1, walker=28, brute=5, rammer=2)]),
    ]


def level_2():  # denser, with more cars and shooters
    return [
        wave([mini(0.5, walker=16), mini(0.5, 4, walker=10, runner=10)]),
        wave([mini(0.5, walker=24, rammer=1), mini(0.5, 2, walker=20, runner=8)]),
        wave([mini(0.6, walker=28, brute=4), mini(0.5, 4, walker=24, shooter=3)]),
        wave([mini(0.6, walker=32, runner=12), mini(0.6, 2, walker=28, rammer=3),
              mini(0.5, 5, walker=30, brute=6)]),
        wave([mini(0.7, walker=36, runner=16, shooter=2), mini(0.6, 3, walker=30, rammer=3, shooter=2),
              mini(0.5, 6, walker=40, runner=8, brute=8)]),
        wave([mini(0.7, walker=40, runner=16), mini(0.7, 4, walker=36, shooter=4),
              mini(0.6, 2, walker=40, brute=6, rammer=4), mini(0.5, 6, walker=44, runner=14, bomber=2)]),
        wave([mini(0.8, walker=48, runner=16, shooter=3),
              mini(0.7, 3, walker=44, rammer=4, shooter=3),
              mini(0.7, 5, walker=52, brute=8, rammer=3),
              mini(0.5, 7, walker=56, runner=20, shooter=3, bomber=2, guns="hard")]),
    ]


# The last wave of level 3 is the heaviest of the game: its mini-waves follow each other quickly
# (a high pass ratio), so about 500 people and 50 cars are alive at its peak.
def final_wave():
    minis = [mini(0.97, i, guns="hard", walker=56, runner=16, brute=8,
                  **({"shooter": 8, "rammer": 8} if i < 3 else {})) for i in range(6)]
    minis.append(mini(0.5, 7, guns="hard", walker=24, shooter=1, bomber=1))
    return wave(minis, 6)


def level_3():
    return [
        wave([mini(0.6, walker=32, runner=8), mini(0.5, 4, walker=32, rammer=2, shooter=2)]),
        wave([mini(0.7, walker=40, runner=12, shooter=2), mini(0.6, 3, walker=36, brute=6, rammer=3)]),
        wave([mini(0.7, walker=44, runner=14, shooter=3),
              mini(0.7, 2, walker=44, rammer=4, shooter=2, guns="hard"),
              mini(0.6, 5, walker=48, brute=10, runner=14)]),
        wave([mini(0.8, walker=56, runner=20, shooter=3),
              mini(0.7, 3, walker=48, brute=12, rammer=6, bomber=2),
              mini(0.7, 6, walker=56, runner=20, shooter=3, guns="hard")]),
        wave([mini(0.8, walker=64, runner=20, brute=6),
              mini(0.8, 2, walker=56, shooter=6, guns="hard"),
              mini(0.7, 4, walker=64, brute=12, rammer=6),
              mini(0.6, 6, walker=68, runner=28, bomber=3)]),
        final_wave(),
    ]


def write_waves():
    folder = os.path.join(ROOT, "assets/data/waves")
    os.makedirs(folder, exist_ok=True)
    for n, waves in ((1, level_1()), (2, level_2()), (3, level_3())):
        data = {"type": "Vortanix.WaveLogic.WaveData", "waves": waves}
        with open(os.path.join(folder, "level_%d.json" % n), "w") as f:
            f.write(compact(data) + "\n")
        level_path = os.path.join(ROOT, "assets/data/levels/level_%d.json" % n)
        with open(level_path) as f:
            level = json.load(f)
        level["levelTemplate"] = TUTORIAL_TEMPLATE if level.get("hasTutorial") else LEVEL_TEMPLATE
        level["waveData"] = "data/waves/level_%d.json" % n
        with open(level_path, "w") as f:
            json.dump(level, f, indent=2)
            f.write("\n")
        people_total = sum(m["count"] for w in waves for mw in w["miniWave"] for m in mw["microWaves"]
                           if m["type"] == "Human")
        car_total = sum(m["count"] for w in waves for mw in w["miniWave"] for m in mw["microWaves"]
                        if m["type"] == "Car")
        print("level %d: %d waves, %d people, %d cars" % (n, len(waves), people_total, car_total))
    missing = [k for k in CARS if not car_available(k)]
    if missing:
        print("car kinds left out (no template yet): " + ", ".join(missing))


# --- arena objects ------------------------------------------------------------------------------------
def rect(anchor, pos, size, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch(inset=(0, 0)):
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": list(inset)}


def text(value, size, color="#FFFFFFFF", align=1):
    return {"type": "Text", "text": value, "fontSize": size, "alignment": align, "verticalAlignment": 1,
            "color": color, "wrap": False}


def image(color, sprite="round", image_type=2, **extra):
    c = {"type": "Image", "sprite": sprite, "imageType": image_type, "color": color, "raycastTarget": False}
    c.update(extra)
    return c


def arena_objects():
    apron_material = "render/materials/arena_apron.json"
    apron = {"name": "SpawnApron", "components": [], "children": []}
    # Ground beyond the walls where waves gather and walk in; not part of the navigation mesh.
    for name, centre, size, mesh_centre, mesh_size in (
            ("North", [0, -0.5, 42], [100, 1, 16], [0, -0.06, 39.5], [100, 0.1, 21]),
            ("South", [0, -0.5, -42], [100, 1, 16], [0, -0.06, -39.5], [100, 0.1, 21]),
            ("East", [40, -0.5, 0], [20, 1, 68], [37.5, -0.06, 0], [25, 0.1, 58]),
            ("West", [-40, -0.5, 0], [20, 1, 68], [-37.5, -0.06, 0], [25, 0.1, 58])):
        apron["children"].append({"name": "Apron " + name, "tag": "Ground", "layer": "Ground", "position": centre,
                                  "components": [{"type": "BoxCollider", "size": size}]})
        apron["children"].append({"name": "Apron mesh " + name, "position": mesh_centre,
                                  "components": [{"type": "MeshRenderer", "mesh": "box", "size": mesh_size,
                                                  "material": apron_material}]})

    points = {"name": "SpawnPoints", "components": [], "children": []}
    point_ids = []

    def add_point(pid, area_id, name, pos, yaw, enemy_type, grid_name, grid):
        point_ids.append(pid)
        points["children"].append({
            "id": pid, "name": "Spawn " + name, "position": pos, "rotation": [0, yaw, 0],
            "components": [{"type": "Vortanix.WaveLogic.SpawnPoint", "enemySpawnPoints": [
                {"enemyType": enemy_type, "spawnArea": area_id}]}],
            "children": [
                {"id": area_id, "name": grid_name,
                 "components": [dict({"type": "Vortanix.WaveLogic.CustomGrid2D"}, **grid)]},
            ]})

    for i, (name, pos, yaw) in enumerate(SPAWN_POINTS):
        add_point(910 + i * 3, 911 + i * 3, name, pos, yaw, 1, "People grid", PEOPLE_GRID)
    for i, (name, pos, yaw) in enumerate(CAR_POINTS):
        add_point(1000 + i * 2, 1001 + i * 2, name, pos, yaw, 0, "Car grid", CAR_GRID)

    spawner = {"id": 900, "name": "WaveSpawner",
               "components": [{"type": "Vortanix.WaveLogic.WaveSpawner", "spawnPoints": point_ids,
                               "nextWaveDelay": 2}]}

    effect = {"id": 940, "name": "WaveCompleteEffect",
              "components": [{"type": "Vortanix.WaveLogic.WaveCompleteEffect", "pivot": 941}],
              "children": [{"id": 941, "name": "Celebration", "position": [0, -20, 0], "components": [],
                            "children": [
                                {"name": "Burst", "position": [0, 0.5, 0], "rotation": [0, 0, 0], "components": [{
                                    "type": "ParticleSystem", "playOnAwake": False, "looping": False,
                                    "duration": 0.25, "startLifetime": 1.2, "startSpeed": 9, "startSize": 0.35,
                                    "startColor": "#FFD23FFF", "gravityModifier": 1.1, "rateOverTime": 360,
                                    "shape": 2, "shapeAngle": 35, "shapeRadius": 0.6, "maxParticles": 120,
                                    "additive": False, "fadeOut": True, "endSizeFactor": 0.5}]},
                                {"name": "Sparkle", "position": [0, 0.8, 0], "components": [{
                                    "type": "ParticleSystem", "playOnAwake": False, "looping": False,
                                    "duration": 0.3, "startLifetime": 0.8, "startSpeed": 5, "startSize": 0.25,
                                    "startColor": "#5CFF6EFF", "gravityModifier": 0.6, "rateOverTime": 240,
                                    "shape": 1, "shapeRadius": 0.4, "maxParticles": 80,
                                    "additive": True, "fadeOut": True, "endSizeFactor": 0.3}]}]}]}

    # Scaled by width like the HUD's canvas, so on tall phone screens the wave counter keeps its row
    # between the HUD's first row and the skill bar; the counter is placed in the screen's safe area as the
    # HUD is.
    ui = {
        "id": 950, "name": "WaveCanvas",
        "components": [{"type": "Canvas", "renderMode": 0, "sortOrder": 20, "matchWidthOrHeight": 0},
                       {"type": "Vortanix.WaveLogic.WaveMessageUI", "waveCompleteObject": 960,
                        "waveCompleteScaleUpDuration": 0.5, "waveCompleteDuration": 1, "wavePromptParent": 955,
                        "wavePromptAnimationDuration": 0.5, "wavePromptPunchScale": 0.1,
                        "wavePromptPunchDuration": 0.5, "wavePromptCloseDelay": 0.5, "waveText": 957},
                       {"type": "Vortanix.WaveLogic.WaveProgressUI", "fillImage": 974, "progressText": 972,
                        "waveNameText": 971, "fillSpeed": 10},
                       {"type": "Core.UI.GameplayOnlyParts", "parts": [970], "closeOnEnd": [955]}],
        "children": [
            {"id": 955, "name": "WavePrompt", "components": [rect([0.5, 0.5], [0, 380], [960, 150]),
                                                                image("#141B2AD9")],
             "children": [{"id": 957, "name": "PromptText",
                           "components": [stretch([-40, 0]), text("", 64),
                                          {"type": "Vortanix.WaveLogic.WaveIncomingText",
                                           "color1": "#5CFF6EFF", "color2": "#FFFFFFFF", "color3": "#FFD23FFF",
                                           "part1": "Wave", "part2": "Coming In ", "part3": "Seconds",
                                           "text": 957}]}]},
            {"id": 960, "name": "WaveCompleteBanner", "active": False,
             "components": [rect([0.5, 0.5], [0, 260], [920, 190]), image("#FFB22EF2")],
             "children": [{"name": "BannerText", "components": [stretch([-30, 0]),
                                                                 text("WAVE COMPLETE!", 82, "#1B2233FF")]}]},
            {"id": 970, "name": "WaveCounter", "components": [rect([0.5, 1], [0, -170], [640, 170], (0.5, 1)),
                                                               {"type": "SafeArea"}, image("#141B2AC7")],
             "children": [
                 {"id": 971, "name": "WaveName",
                  "components": [rect([0, 1], [40, -20], [360, 80], (0, 1)), text("WAVE 1", 60, "#FFFFFFFF", 0),
                                 {"type": "Core.UI.TextController", "prefix": "WAVE ", "suffix": ""}]},
                 {"id": 972, "name": "WaveProgress",
                  "components": [rect([1, 1], [-40, -20], [240, 80], (1, 1)), text("1/1", 60, "#FFD23FFF", 2)]},
                 {"id": 973, "name": "KillBar", "components": [rect([0.5, 0], [0, 28], [560, 38], (0.5, 0)),
                                                               image("#2E3A52FF")],
                  "children": [{"id": 974, "name": "KillFill",
                                "components": [stretch([-8, -8]),
                                               image("#FF6B3DFF", "white", 1, fillMethod=0, fillOrigin=0,
                                                     fillAmount=0)]}]},
             ]},
        ]}
    return apron, spawner, points, effect, ui


def compact(v, ind=0, width=110, prefix=0):
    """JSON with objects and arrays kept on one line where they fit, like the other content files."""
    flat = json.dumps(v, separators=(", ", ": "))
    if ind + prefix + len(flat) <= width or not isinstance(v, (list, dict)) or not v:
        return flat
    pad = " " * (ind + 2)
    if isinstance(v, list):
        return "[\n" + ",\n".join(pad + compact(x, ind + 2, width) for x in v) + "\n" + " " * ind + "]"
    items = [pad + json.dumps(k) + ": " + compact(x, ind + 2, width, len(json.dumps(k)) + 2) for k, x in v.items()]
    return "{\n" + ",\n".join(items) + "\n" + " " * ind + "}"


WAVES_TEMPLATE = "templates/levels/arena_waves.json"
LEVEL_TEMPLATE = "templates/levels/wave_arena.json"
# The same arena with the first-play tutorial in it (written by tutorial_content.py).
TUTORIAL_TEMPLATE = "templates/levels/tutorial_arena.json"


def write_arena():
    apron, spawner, points, effect, ui = arena_objects()
    # The spawner first: the wave UI and effect find it when they are created.
    waves = {"name": "Waves", "components": [], "children": [spawner, apron, points, effect, ui]}
    with open(os.path.join(ROOT, "assets", WAVES_TEMPLATE), "w") as f:
        f.write(compact(waves) + "\n")
    # The levels play the arena with its waves; the arena alone (the horde scene's) has none.
    level = {"name": "WaveArena", "components": [],
             "children": [{"template": "templates/levels/arena.json"}, {"template": WAVES_TEMPLATE}]}
    with open(os.path.join(ROOT, "assets", LEVEL_TEMPLATE), "w") as f:
        f.write(compact(level) + "\n")
    material = os.path.join(ROOT, "assets/render/materials/arena_apron.json")
    with open(material, "w") as f:
        json.dump({"type": "Material", "name": "arena_apron", "shader": "Lit",
                   "properties": {"_BaseColor": "#46505E"}}, f)
        f.write("\n")


if __name__ == "__main__":
    write_waves()
    write_arena()
