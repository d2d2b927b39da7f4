#!/usr/bin/env python3
"""Writes the people on foot: their templates (assets/templates/people/), animation controllers and
clips (assets/animation/) and materials (assets/render/materials/person_*.json).

Every person is a low-poly body made of the engine's meshes: Rig/Torso, Rig/Head and four limbs
(Rig/ArmL, Rig/ArmR, Rig/LegL, Rig/LegR) below the animated object. Each limb object sits at the
centre of its mesh; the clips swing it about its shoulder or hip by moving and turning it together,
and its ragdoll joint is anchored at that pivot. Run this again after changing a kind or a pose here.
"""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")

# Per kind: body proportions (metres), colours and game values. Read at a glance from the game camera:
# the walker is a blue everyman, the runner a slim yellow sprinter with a headband, the brute a broad,
# tall red bruiser with a shaved head.
KINDS = {
    "walker": dict(
        torso=[0.52, 0.62, 0.32], hip_y=0.82, leg=[0.2, 0.82, 0.22], arm=[0.17, 0.66, 0.17], shoulder_x=0.36,
        head=0.38, hat="cap", colours=dict(shirt="#3F86E8", pants="#2C3350", skin="#F2C49B", hat="#F2F2F2"),
        health=30, speed=2.4, dummy=9, strike=2, reach=3.3, priority=1, money=[1, 3], anim=1.0,
        knock=10, mass=2),
    "runner": dict(
        torso=[0.42, 0.56, 0.26], hip_y=0.86, leg=[0.16, 0.86, 0.18], arm=[0.14, 0.62, 0.14], shoulder_x=0.3,
        head=0.34, hat="band", colours=dict(shirt="#FFC93C", pants="#E8622C", skin="#C98E64", hat="#E8622C"),
        health=15, speed=5.0, dummy=12, strike=1, reach=3.0, priority=2, money=[1, 2], anim=1.15,
        knock=10, mass=1.5),
    "brute": dict(
        torso=[0.86, 0.8, 0.5], hip_y=0.9, leg=[0.3, 0.9, 0.32], arm=[0.27, 0.82, 0.27], shoulder_x=0.58,
        head=0.44, hat=None, colours=dict(shirt="#C9343E", pants="#3B2E2A", skin="#A86F4C", hat="#000000"),
        health=120, speed=1.7, dummy=7, strike=6, reach=3.8, priority=3, money=[3, 6], anim=0.85,
        knock=10, mass=6),
}

STRIKE_LENGTH = 0.8  # seconds of one swing: at animator speed 1, damage per second = strike / 0.8
STRIKE_HIT = 0.42    # the hammer blow lands here


def r(v, n=4):
    return [round(x, n) for x in v]


def rot_x_z(v, ax, az):
    """FromEuler order (z, then x, then y): v turned about z by az, then about x by ax (degrees)."""
    ax, az = math.radians(ax), math.radians(az)
    x, y, z = v
    x, y = x * math.cos(az) - y * math.sin(az), x * math.sin(az) + y * math.cos(az)
    y, z = y * math.cos(ax) - z * math.sin(ax), y * math.sin(ax) + z * math.cos(ax)
    return [x, y, z]


class Body:
    def __init__(self, k):
        self.k = k
        t = k["torso"]
        self.torso_centre = [0, k["hip_y"] + t[1] / 2 + 0.02, 0]
        self.shoulder_y = k["hip_y"] + t[1] - 0.06
        self.head_centre = [0, k["hip_y"] + t[1] + k["head"] / 2 + 0.04, 0]

    def limbs(self):
        k = self.k
        sx, hx = k["shoulder_x"], k["torso"][0] / 4
        return {
            "ArmL": dict(pivot=[-sx, self.shoulder_y, 0], size=k["arm"], splay=-7),
            "ArmR": dict(pivot=[sx, self.shoulder_y, 0], size=k["arm"], splay=7),
            "LegL": dict(pivot=[-hx, k["hip_y"], 0], size=k["leg"], splay=0),
            "LegR": dict(pivot=[hx, k["hip_y"], 0], size=k["leg"], splay=0),
        }

    def limb_pose(self, name, swing, splay_extra=0):
        """Local position and Euler rotation of a limb swung `swing` degrees about x at its pivot."""
        limb = self.limbs()[name]
        az = limb["splay"] + splay_extra
        half = [0, -limb["size"][1] / 2, 0]
        off = rot_x_z(half, swing, az)
        return r([limb["pivot"][i] + off[i] for i in range(3)]), r([swing, 0, az], 2)


def limb_track(body, name, samples):
    """samples: [(time, swing)] -> a clip track moving and turning the limb about its pivot."""
    pos, rot = [], []
    for t, swing in samples:
        p, e = body.limb_pose(name, swing)
        pos.append([round(t, 4), p])
        rot.append([round(t, 4), e])
    return {"position": pos, "rotation": rot}


def cycle(length, n, fn):
    return [(length * i / n, fn((i / n) % 1.0)) for i in range(n + 1)]


def bobbed(centre, length, n, bob):
    """Keys of a part at `centre` rising `bob` twice a cycle (each footfall)."""
    return [[round(length * i / n, 4),
             r([centre[0], centre[1] + bob * abs(math.cos(2 * math.pi * i / n)), centre[2]])] for i in range(n + 1)]


def gait(body, length, leg, arm, bob, lean):
    s = lambda p: math.sin(2 * math.pi * p)
    n = 12
    return {
        "length": length, "loop": True,
        "tracks": {
            # The bob moves torso and head rather than the whole rig: every transform written marks its
            # descendants changed, and the rig holds all the limbs.
            "Rig/Torso": {"rotation": [[round(t, 4), [lean, round(5 * s(t / length) * arm / 40, 2), 0]]
                                       for t, _ in cycle(length, n, lambda p: 0)],
                          "position": bobbed(body.torso_centre, length, n, bob)},
            "Rig/Head": {"position": bobbed(body.head_centre, length, n, bob)},
            "Rig/LegL": limb_track(body, "LegL", cycle(length, n, lambda p: -leg * s(p))),
            "Rig/LegR": limb_track(body, "LegR", cycle(length, n, lambda p: leg * s(p))),
            "Rig/ArmL": limb_track(body, "ArmL", cycle(length, n, lambda p: arm * s(p))),
            "Rig/ArmR": limb_track(body, "ArmR", cycle(length, n, lambda p: -arm * s(p))),
        },
    }


def idle(body):
    length = 2.0
    s = lambda p: math.sin(2 * math.pi * p)
    return {
        "length": length, "loop": True,
        "tracks": {
            "Rig/Torso": {"rotation": [[t, [round(1.5 * s(t / length), 2), 0, 0]] for t in (0, 0.5, 1, 1.5, 2)]},
            "Rig/LegL": limb_track(body, "LegL", [(0, 0)]),
            "Rig/LegR": limb_track(body, "LegR", [(0, 0)]),
            "Rig/ArmL": limb_track(body, "ArmL", cycle(length, 4, lambda p: 4 * s(p))),
            "Rig/ArmR": limb_track(body, "ArmR", cycle(length, 4, lambda p: -4 * s(p))),
        },
    }


def strike(body):
    keys = [(0, -40), (0.3, -165), (STRIKE_HIT, -20), (0.6, -10), (STRIKE_LENGTH, -40)]

    def swing(t):
        for (t0, a0), (t1, a1) in zip(keys, keys[1:]):
            if t <= t1:
                return a0 + (a1 - a0) * (t - t0) / (t1 - t0)
        return keys[-1][1]

    times = sorted(set([round(STRIKE_LENGTH * i / 16, 4) for i in range(17)] + [k[0] for k in keys]))
    samples = [(t, swing(t)) for t in times]
    return {
        "length": STRIKE_LENGTH, "loop": True,
        "tracks": {"Rig/ArmL": limb_track(body, "ArmL", samples), "Rig/ArmR": limb_track(body, "ArmR", samples)},
        "events": [{"time": STRIKE_HIT, "operation": "DamagePlayer", "component": "HumanAI"}],
    }


def flinch():
    return {
        "length": 0.35, "loop": False,
        "tracks": {"Rig/Torso": {"rotation": [[0, [0, 0, 0]], [0.08, [-24, 0, 0]], [0.35, [0, 0, 0]]]},
                   "Rig/Head": {"rotation": [[0, [0, 0, 0]], [0.08, [-20, 0, 10]], [0.35, [0, 0, 0]]]}},
    }


def controller(kind):
    clip = lambda n: f"animation/{kind}_{n}.clip.json"
    return {
        "parameters": [{"name": "_speed", "type": "float"}, {"name": "_strike", "type": "bool"},
                       {"name": "_hit", "type": "trigger"}],
        "layers": [
            {"name": "Base", "states": [{"name": "Locomotion", "blend": {"parameter": "_speed", "motions": [
                {"clip": clip("idle"), "threshold": 0}, {"clip": clip("walk"), "threshold": 1.6},
                {"clip": clip("run"), "threshold": 4.5}]}}]},
            {"name": "Strike", "weight": 0, "mask": ["Rig/ArmL", "Rig/ArmR"], "states": [
                {"name": "Empty", "transitions": [
                    {"to": "Strike", "duration": 0.1, "conditions": [{"parameter": "_strike"}]}]},
                {"name": "Strike", "clip": clip("strike"), "transitions": [
                    {"to": "Empty", "duration": 0.15, "conditions": [{"parameter": "_strike", "mode": "false"}]}]}]},
            {"name": "Flinch", "mask": ["Rig/Torso", "Rig/Head"], "states": [
                {"name": "Empty", "transitions": [
                    {"to": "Flinch", "duration": 0.04, "conditions": [{"parameter": "_hit"}]}]},
                {"name": "Flinch", "clip": clip("flinch"), "transitions": [
                    {"to": "Empty", "duration": 0.1, "exitTime": 1}]}]},
        ],
    }


def material(kind, part, colour):
    return {"type": "Material", "name": f"person_{kind}_{part}", "shader": "Lit",
            "properties": {"_BaseColor": colour, "_OutlineColor": "#14101C", "_OutlineWidth": 4.31}}


def template(kind, k):
    body = Body(k)
    mat = lambda part: f"render/materials/person_{kind}_{part}.json"
    ids = {"root": 1, "Rig": 2, "Torso": 3, "Head": 4, "ArmL": 5, "ArmR": 6, "LegL": 7, "LegR": 8, "Hat": 9,
           "HealthBar": 20}
    limbs = body.limbs()
    mass = k["mass"]

    def ragdoll_part(name, position, mesh, size, material_path, collider, body_mass, joint=None, children=()):
        comps = [{"type": "MeshRenderer", "mesh": mesh, "size": size, "material": material_path},
                 {"type": "Rigidbody", "mass": body_mass, "drag": 0.1, "angularDrag": 0.8, "isKinematic": True},
                 collider]
        if joint:
            comps.append(joint)
        o = {"id": ids[name], "name": name, "tag": "Enemy", "layer": "Enemy", "position": position,
             "components": comps}
        if children:
            o["children"] = list(children)
        return o

    def limb(name, material_path, part_mass):
        l = limbs[name]
        p, e = body.limb_pose(name, 0)
        anchor = [0, l["size"][1] / 2, 0]
        return ragdoll_part(name, p, "box", l["size"], material_path, {"type": "BoxCollider", "size": l["size"]},
                            part_mass, {"type": "Joint", "jointType": 1, "connectedBody": ids["Torso"],
                                        "anchor": r(anchor), "axis": [1, 0, 0], "swingSpan1": 70,
                                        "swingSpan2": 40, "twistSpan": 20})

    head_children = []
    if k["hat"] == "cap":
        head_children.append({"id": ids["Hat"], "name": "Cap", "position": [0, k["head"] * 0.38, 0.04],
                              "components": [{"type": "MeshRenderer", "mesh": "cylinder",
                                              "size": [k["head"] * 1.05, 0.1, k["head"] * 1.1],
                                              "material": mat("hat")}]})
    elif k["hat"] == "band":
        head_children.append({"id": ids["Hat"], "name": "Headband", "position": [0, k["head"] * 0.12, 0],
                              "components": [{"type": "MeshRenderer", "mesh": "cylinder",
                                              "size": [k["head"] * 1.06, 0.07, k["head"] * 1.06],
                                              "material": mat("hat")}]})
    torso_size = k["torso"]
    rig = {"id": ids["Rig"], "name": "Rig", "position": [0, 0, 0],
           "components": [{"type": "Helpers.RagdollKiller", "forcePerBone": [0, 50, 0]}],
           "children": [
               ragdoll_part("Torso", r(body.torso_centre), "box", torso_size, mat("shirt"),
                            {"type": "BoxCollider", "size": torso_size}, mass * 1.2),
               ragdoll_part("Head", r(body.head_centre), "sphere", [k["head"]] * 3, mat("skin"),
                            {"type": "SphereCollider", "radius": k["head"] / 2}, mass * 0.4,
                            {"type": "Joint", "jointType": 0, "connectedBody": ids["Torso"],
                             "anchor": [0, -k["head"] / 2, 0]}, head_children),
               limb("ArmL", mat("shirt"), mass * 0.3), limb("ArmR", mat("shirt"), mass * 0.3),
               limb("LegL", mat("pants"), mass * 0.4), limb("LegR", mat("pants"), mass * 0.4)]}
    height = body.head_centre[1] + k["head"] / 2
    width = max(torso_size[0] / 2 + 0.05, k["shoulder_x"] + k["arm"][0] / 2)
    return {
        "id": ids["root"], "name": kind, "tag": "Enemy", "layer": "Enemy",
        "components": [
            {"type": "Rigidbody", "mass": mass, "drag": 0.5, "angularDrag": 0.05, "isKinematic": True,
             "constraints": 112},
            {"type": "CapsuleCollider", "radius": round(width, 3), "height": round(height, 3),
             "center": [0, round(height / 2, 3), 0]},
            {"type": "NavAgent", "speed": k["speed"], "acceleration": 14, "angularSpeed": 720,
             "radius": round(min(0.55, width + 0.05), 3), "height": round(height, 3), "stoppingDistance": 0.2,
             "obstacleAvoidance": False},
            {"type": "Animator", "controller": f"animation/{kind}.controller.json", "speed": k["anim"]},
            {"type": "Vortanix.HealthController", "health": k["health"]},
            {"type": "Vortanix.HumanAI", "strikeDistance": k["reach"], "strikeDamage": k["strike"],
             "dummySpeed": k["dummy"], "movementSpeed": k["speed"], "selfCollider": ids["root"],
             "ragdollColliders": [ids[n] for n in ("Torso", "Head", "ArmL", "ArmR", "LegL", "LegR")],
             "knockBackForce": k["knock"] * mass, "farAnimationDistance": 8, "farAnimationInterval": 3,
             "farAnimationCrowd": 150},
            {"type": "Vortanix.Enemy", "destroyAfterDeathTime": 2, "enemyType": 1, "priority": k["priority"],
             "moneyRewardRange": k["money"], "moneyValue": 1, "healthProbability": 0.05,
             "healthValueRange": [10, 15], "magnetProbability": 0.02},
            {"type": "PoisonTrigger"},
            {"type": "Vortanix.DamageMaterialController", "aimMaterial": mat("shirt"), "effectDuration": 0.25,
             "minSecondsBetweenFlashes": 0.25},
            {"type": "Vortanix.DamageTextSpawner", "template": "templates/damage_number.json",
             "animationDistance": 1.2, "animationDuration": 0.6, "fadeOutDelay": 0.3, "fadeOutDuration": 0.3,
             "randomnessRadius": 0.3, "minFramesBetweenSpawns": 10, "minSecondsBetweenSpawns": 0.3},
            # The arena's inner wall faces (templates/levels/arena.json): a person pushed back over a wall
            # after its walk-in cannot find its way in again and would hold its wave for ever.
            {"type": "Vortanix.OutOfPlayRemover", "maxDistance": 70, "maxOutsideTime": 12,
             "arenaHalfExtents": [24, 28]},
            {"type": "BlobShadow", "radius": round(width + 0.2, 3), "opacity": 0.45, "groundHeight": 0.02},
        ],
        "children": [rig, {"id": ids["HealthBar"], "template": "templates/health_bar.json",
                           "position": [0, round(height + 0.45 - 1.8, 3), 0]}],
    }


def write(path, data):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    for kind, k in KINDS.items():
        body = Body(k)
        write(f"animation/{kind}_idle.clip.json", idle(body))
        write(f"animation/{kind}_walk.clip.json", gait(body, 0.9, leg=32, arm=28, bob=0.04, lean=3))
        write(f"animation/{kind}_run.clip.json", gait(body, 0.55, leg=52, arm=50, bob=0.07, lean=12))
        write(f"animation/{kind}_strike.clip.json", strike(body))
        write(f"animation/{kind}_flinch.clip.json", flinch())
        write(f"animation/{kind}.controller.json", controller(kind))
        for part, colour in k["colours"].items():
            if part == "hat" and not k["hat"]:
                continue
            write(f"render/materials/person_{kind}_{part}.json", material(kind, part, colour))
        write(f"templates/people/{kind}.json", template(kind, k))
