#!/usr/bin/env python3
"""Writes the close-range and area weapons' content: the SideSaw, WreckBall, FireTrail, Shield and
MineSpawner slots of the player's car (assets/templates/player_car.json), the rocket box caps on its
RocketLauncher slot, the mine, blast and poison templates under assets/templates/weapons/, and the
horde_arsenal scene (from the main and horde scenes).
Run from the repository root; it rewrites only those objects and files."""
import json
import os

CAR = "assets/templates/player_car.json"
OUT = "assets/templates/weapons"
CABIN = "render/materials/car_cabin.json"
STEEL = "render/materials/arena_post.json"
DARK = {"_BaseColor": "#4A5466", "_OutlineColor": "#1A1420", "_OutlineWidth": 3}
BLADE = {"_BaseColor": "#D8DEE6", "_OutlineColor": "#1A1420", "_OutlineWidth": 3}
TOOTH = {"_BaseColor": "#F2C94C", "_OutlineColor": "#1A1420", "_OutlineWidth": 2}


def mesh(mesh_name, size, material=CABIN, props=None, segments=None):
    c = {"type": "MeshRenderer", "mesh": mesh_name, "size": size, "material": material}
    if segments:
        c["segments"] = segments
    if props:
        c["properties"] = props
    return c


def obj(name, position=(0, 0, 0), components=(), children=(), rotation=None, oid=None, active=None, scale=None):
    o = {"name": name, "position": list(position), "components": list(components), "children": list(children)}
    if rotation:
        o["rotation"] = list(rotation)
    if oid is not None:
        o["id"] = oid
    if active is not None:
        o["active"] = active
    if scale:
        o["scale"] = list(scale)
    return o


def blade(name, x, diameter, damage):
    teeth = []
    for k in range(8):
        import math
        a = 2 * math.pi * k / 8
        r = diameter / 2
        teeth.append(obj(f"Tooth {k}", (round(r * math.cos(a), 3), 0, round(r * math.sin(a), 3)),
                         [mesh("box", [0.16, 0.06, 0.16], STEEL, TOOTH)], rotation=(0, round(-math.degrees(a) + 45, 1), 0)))
    disc = obj("Disc", (0, 0, 0), [mesh("cylinder", [diameter, 0.05, diameter], STEEL, BLADE, 14),
                                   {"type": "RotateAround", "axis": [0, 1, 0], "speed": 900}],
               [obj("Hub", (0, 0, 0), [mesh("cylinder", [diameter * 0.3, 0.12, diameter * 0.3], CABIN, DARK, 8)])] + teeth)
    return obj(name, (x, 0, 0), [
        {"type": "SphereCollider", "isTrigger": True, "radius": round(diameter * 0.6, 3)},
        {"type": "Vortanix.CarTriggerDamager", "damagePerTrigger": damage, "tagsToDamage": ["Enemy"],
         "damageCooldown": 0.3, "damageForce": 6, "supressYForce": True},
    ], [obj("Arm", (-x * 0.25, 0, 0), [mesh("box", [abs(x) * 0.5, 0.1, 0.16], CABIN, DARK)]),
        obj("Mount", (0, 0, 0), [], [disc], rotation=(0, 0, 90))])


def side_saw():
    sets = [(501, 1.12, 0.95, 7), (502, 1.3, 1.35, 10), (503, 1.45, 1.7, 14)]
    return obj("SideSaw", (0, 0.62, 0.55), [
        {"type": "WeaponController", "weaponType": 2},
        {"type": "SawController", "saws": [s[0] for s in sets]},
    ], [obj(f"Saws {i + 1}", (0, 0, 0), [], [blade("Blade L", -x, d, dmg), blade("Blade R", x, d, dmg)], oid=oid)
        for i, (oid, x, d, dmg) in enumerate(sets)])


def ball_rope(oid, ball_id, x, start_anchor):
    return obj(f"Rope {oid - 600}", (0, 0, 0), [{
        "type": "Rope", "startBody": 1, "startAnchor": start_anchor, "endBody": ball_id, "endAnchor": [0, 0.42, 0],
        "length": 2.8, "segmentCount": 10, "segmentRadius": 0.07, "segmentMass": 0.4, "drag": 1.2,
        "collideSegments": False, "stiffness": 0.2,
        "segmentVisual": [{"type": "MeshRenderer", "mesh": "capsule", "size": [2, 1, 2],
                           "material": "render/materials/rope.json"}]}],
        [obj("Ball", (x, 0.5, -3.8), [
            {"type": "Rigidbody", "mass": 45, "drag": 0.4, "angularDrag": 0.5},
            {"type": "SphereCollider", "radius": 0.5},
            {"type": "Vortanix.CarColliderDamager", "damageRange": [14, 40], "damageSpeedRange": [2.5, 12],
             "tagsToDamage": ["Enemy"], "damageCooldown": 0.4, "forceRange": [3, 9], "supressYForce": False},
            mesh("sphere", [1, 1, 1], "render/materials/wreck_ball.json", None, 14),
            {"type": "BlobShadow", "radius": 0.6, "opacity": 0.45}],
            [obj(f"Spike {k}", p, [mesh("box", [0.22, 0.22, 0.22], STEEL, BLADE)], rotation=(45, 45, 0))
             for k, p in enumerate([(0.5, 0, 0), (-0.5, 0, 0), (0, 0, 0.5), (0, 0, -0.5), (0, 0.5, 0), (0, -0.5, 0)])],
            oid=ball_id)], oid=oid)


def wreck_ball():
    return obj("WreckBall", (0, 0, 0), [
        {"type": "WeaponController", "weaponType": 3},
        {"type": "WreckBallController", "ballRopes": [601, 602]},
    ], [obj("Hitch", (0, 0.72, -1.66), [mesh("box", [0.5, 0.16, 0.2], CABIN, DARK)]),
        ball_rope(601, 611, -0.35, [-0.2, 0.72, -1.7]), ball_rope(602, 612, 0.35, [0.2, 0.72, -1.7])])


def fire_trail(old):
    kept = [c for c in old["children"] if c["name"] in ("Pipe L", "Pipe R", "Tank")]
    fire = obj("Fire", (0, 0, 0), [{
        "type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 0.1, "startLifetime": 1.2,
        "startSpeed": 1.2, "startSize": 0.75, "startColor": "#FF8A1EFF", "gravityModifier": -0.25,
        "rateOverTime": 0, "shape": 1, "shapeRadius": 0.25, "maxParticles": 900, "additive": True,
        "fadeOut": True, "endSizeFactor": 0.3}], oid=701)
    return obj("FireTrail", old["position"], [
        {"type": "WeaponController", "weaponType": 4},
        {"type": "FireTrail", "fireTrailParticle": 701, "trailDuration": 3.5, "emitCount": 1, "poisonDuration": 4,
         "damagePercentagePerSeconds": 12},
        {"type": "PoisonAreaCreator", "poisonAreaTemplate": "templates/weapons/poison_area.json", "areaDuration": 1.5},
    ], kept + [fire])


def shield():
    hit = obj("Hit", (0, 0, 0), [{
        "type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 0.05, "startLifetime": 0.35,
        "startSpeed": 4, "startSize": 0.5, "startColor": "#8FE8FFFF", "rateOverTime": 200, "shape": 1,
        "shapeRadius": 0.1, "maxParticles": 20, "additive": True, "fadeOut": True, "endSizeFactor": 0.2}], oid=801)
    dome = obj("Dome", (0, 0, 0), [mesh("sphere", [3.8, 2.6, 4.8], "render/materials/glass.json",
                                        {"_BaseColor": [0.45, 0.85, 1.0, 0.3], "_EmissionColor": "#0E3A55"}, 20)],
               [obj("Rim", (0, -0.55, 0), [mesh("cylinder", [3.7, 0.06, 4.7], "render/materials/glass.json",
                                                 {"_BaseColor": [0.6, 0.95, 1.0, 0.55], "_EmissionColor": "#1B6E96"}, 24)])],
               oid=802)
    return obj("Shield", (0, 0.9, 0), [
        {"type": "WeaponController", "weaponType": 5},
        {"type": "SphereCollider", "isTrigger": True, "radius": 2.4},
        {"type": "ShieldController", "hitParticle": 801, "shieldRecoverTime": 5,
         "explosionTemplate": "templates/weapons/shield_blast.json", "dome": 802},
    ], [dome, hit])


def mine_spawner():
    return obj("MineSpawner", (0, 1.02, 1.15), [
        {"type": "WeaponController", "weaponType": 6},
        {"type": "MineSpawner", "mineTemplate": "templates/weapons/mine.json", "spawnPoint": 901, "aimPoint": 902,
         "reloadTime": 1.4, "mineSize": 1, "damage": 45, "damageRange": 4, "minDistanceForNewMine": 3,
         "jumpPower": 1.6, "jumpDuration": 0.55},
    ], [obj("Hopper", (0, 0.1, 0), [mesh("box", [0.7, 0.26, 0.5], CABIN, DARK)]),
        obj("Chute", (0, 0.18, 0.3), [mesh("box", [0.4, 0.1, 0.3], STEEL, BLADE)]),
        obj("SpawnPoint", (0, 0.35, 0.35), oid=901),
        obj("AimPoint", (0, -1.0, 4.5), oid=902)])


def rocket_caps(launcher):
    launcher["children"] = [c for c in launcher["children"] if not c["name"].startswith("Cap ")]
    lid = lambda x: obj("Lid", (x, 0.02, 0), [mesh("box", [0.43, 0.05, 0.72], CABIN,
                                                   {"_BaseColor": "#E0483A", "_OutlineColor": "#1A1420", "_OutlineWidth": 3})])
    launcher["children"].append(obj("Cap R", (0.02, 0.45, 0.0), [], [lid(0.225)], oid=421))
    launcher["children"].append(obj("Cap L", (-0.02, 0.45, 0.0), [], [lid(-0.225)], oid=422))
    # The caps open by the gun's time left to fire, 1 / fireRate - its clock; the launcher fires in
    # bursts (fireRate does not pace it), so its fireRate is set to one burst per burstDelay and the caps
    # open half a second before each burst.
    gun = next(c for c in launcher["components"] if c["type"] == "Vortanix.GunController")
    gun["fireRate"] = round(1 / gun["burstDelay"], 4)
    launcher["components"] = [c for c in launcher["components"] if c["type"] != "RocketBox"]
    launcher["components"].append({"type": "RocketBox", "animationDuration": 0.5, "rightCap": 421, "leftCap": 422})


def blast(name, radius, damage, colour, tags):
    return {"name": name, "components": [{
        "type": "Explosion", "explosionRadius": radius, "carExplosionForce": 6, "humanExplosionForce": 9,
        "effectiveTags": tags, "destroyDelay": 1.4, "radialExplosionDamage": True, "explosionDamage": damage,
        "forceMode": 2}],
        "children": [
            obj("Flash", (0, 0.8, 0), [{"type": "ParticleSystem", "playOnAwake": True, "looping": False, "duration": 0.04,
                                        "startLifetime": 0.18, "startSpeed": 0, "startSize": radius * 1.1,
                                        "startColor": "#FFF0C0FF", "rateOverTime": 100, "shape": 0, "maxParticles": 4,
                                        "additive": True, "fadeOut": True, "endSizeFactor": 1.8}]),
            obj("Fire", (0, 0.6, 0), [{"type": "ParticleSystem", "playOnAwake": True, "looping": False, "duration": 0.12,
                                       "startLifetime": 0.55, "startSpeed": radius * 1.2, "startSize": 1.3,
                                       "startColor": colour, "gravityModifier": -0.3, "rateOverTime": 300,
                                       "shape": 1, "shapeRadius": 0.5, "maxParticles": 36, "additive": True,
                                       "fadeOut": True, "endSizeFactor": 2}]),
            obj("Smoke", (0, 1, 0), [{"type": "ParticleSystem", "playOnAwake": True, "looping": False, "duration": 0.2,
                                      "startLifetime": 1.1, "startSpeed": 1.5, "startSize": 1.8,
                                      "startColor": "#4A4650B0", "gravityModifier": -0.15, "rateOverTime": 80,
                                      "shape": 1, "shapeRadius": 0.6, "maxParticles": 16, "additive": False,
                                      "fadeOut": True, "endSizeFactor": 2.2}])]}


def mine():
    return {"id": 1, "name": "Mine", "tag": "Untagged", "layer": "Bullet", "components": [
        {"type": "Rigidbody", "mass": 1, "isKinematic": True, "useGravity": False},
        {"type": "SphereCollider", "isTrigger": True, "radius": 1.1, "center": [0, 0.3, 0]},
        {"type": "Mine", "explosionTemplate": "templates/weapons/mine_blast.json", "targetTag": ["Enemy"],
         "damageRadius": 4, "damage": 45, "lifetime": 40, "blinkLight": 3, "blinkRate": 2.5}],
        "children": [
            obj("Body", (0, 0.1, 0), [mesh("cylinder", [0.75, 0.2, 0.75], CABIN, {"_BaseColor": "#2E3440", "_OutlineColor": "#0E0C12", "_OutlineWidth": 3}, 12)]),
            obj("Ring", (0, 0.22, 0), [mesh("cylinder", [0.5, 0.06, 0.5], STEEL, TOOTH, 12)]),
            obj("Light", (0, 0.3, 0), [mesh("sphere", [0.2, 0.2, 0.2], "render/materials/lit.json",
                                            {"_BaseColor": "#FF3030", "_EmissionColor": "#FF2020"}, 8)], oid=3),
            {"name": "Shadow", "position": [0, 0, 0], "components": [{"type": "BlobShadow", "radius": 0.5, "opacity": 0.4}]}]}


def poison_area():
    return {"name": "PoisonArea", "tag": "Poison", "layer": "Trigger", "components": [
        {"type": "Spline", "points": [{"position": [0, 0, 0], "size": 1, "color": [0.45, 1.0, 0.25, 0.7]}, {"position": [0, 0, 0.5], "size": 1, "color": [0.45, 1.0, 0.25, 0.7]}],
         "subdivisions": 3},
        {"type": "SplineRibbon", "width": 2.6, "lift": 0.04, "material": "render/materials/poison_ribbon.json"},
        {"type": "PoisonArea", "particleDuration": 1.2, "poisonHeight": 2}]}


def tag_colliders(o):
    """Units and enemy bullets know the car by the "Player" tag on whatever collider of it they touch."""
    if any(c["type"].endswith("Collider") for c in o["components"]):
        o["tag"] = "Player"
    for c in o["children"]:
        tag_colliders(c)


def arsenal_scene():
    """The horde scene played as a session (the main scene's managers bind the joystick and start the
    game) with all seven weapons on the player's car."""
    main_scene = json.load(open("assets/scenes/main.json"))
    horde = json.load(open("assets/scenes/horde.json"))
    # A try-out scene: it starts by itself, without the main scene's screens and their tap to play.
    objects = [o for o in main_scene["objects"] if o.get("name") != "UI"]
    for o in objects:
        for c in o.get("components", []):
            if c["type"] == "Managers.CoreManager":
                c["autoStart"] = True
    for o in horde["objects"]:
        if o.get("name") in ("Horde", "CarHorde", "StartingWeapons"):
            for c in o.get("components", []):
                if c["type"] == "Vortanix.StartingWeapons":
                    c["weaponTypes"] = [0, 1, 2, 3, 4, 5, 6]
            objects.append(o)
    with open("assets/scenes/horde_arsenal.json", "w") as f:
        json.dump({"name": "horde_arsenal", "objects": objects}, f, indent=1)
        f.write("\n")


def main():
    car = json.load(open(CAR))
    weapons = next(c for c in car["children"] if c["name"] == "Weapons")
    by_name = {w["name"]: i for i, w in enumerate(weapons["children"])}
    weapons["children"][by_name["SideSaw"]] = side_saw()
    weapons["children"][by_name["WreckBall"]] = wreck_ball()
    weapons["children"][by_name["FireTrail"]] = fire_trail(weapons["children"][by_name["FireTrail"]])
    weapons["children"][by_name["Shield"]] = shield()
    weapons["children"][by_name["MineSpawner"]] = mine_spawner()
    rocket_caps(weapons["children"][by_name["RocketLauncher"]])
    for name in ("SideSaw", "WreckBall", "Shield"):
        tag_colliders(weapons["children"][by_name[name]])
    with open(CAR, "w") as f:
        json.dump(car, f, indent=1)
        f.write("\n")
    arsenal_scene()
    os.makedirs(OUT, exist_ok=True)
    files = {"mine.json": mine(), "mine_blast.json": blast("MineBlast", 4, 45, "#FF7A1AFF", ["Enemy"]),
             "shield_blast.json": blast("ShieldBlast", 5, 30, "#6FD8FFFF", ["Enemy"]),
             "poison_area.json": poison_area()}
    for name, content in files.items():
        with open(os.path.join(OUT, name), "w") as f:
            json.dump(content, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
