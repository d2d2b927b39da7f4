#!/usr/bin/env python3
"""Writes the first-play tutorial's content in the arena: the level template of the levels with a
tutorial (the wave arena plus the TutorialController and the grid its frozen enemies stand on), the
arrow on the player's car that points at the garage (assets/templates/player_car.json, the GarageArrow
object only) and its materials. The tutorial's messages on screen are written by screen_content.py.
Run from the repository root; wave_content.py points the levels with "hasTutorial" at TEMPLATE."""
import json
import os

TEMPLATE = "assets/templates/levels/tutorial_arena.json"
CAR = "assets/templates/player_car.json"
MATERIALS = "assets/render/materials"


def tutorial_arena():
    # Eight walkers come first; they stand in two rows of four across the car's path, a few metres
    # ahead of where it starts (-8, -10), facing the arena's centre.
    grid = {"id": 2, "name": "PlacementGrid", "position": [-6, 0, -2],
            "components": [{"type": "Vortanix.WaveLogic.CustomGrid2D", "bounds": [8, 3],
                            "numberOfRow": 2, "numberOfColumn": 4}]}
    tutorial = {"id": 1, "name": "Tutorial",
                "components": [{"type": "Vortanix.TutorialController", "minimumSwirlTutorialTime": 0.5,
                                "placementGrid": 2}],
                "children": [grid]}
    return {"name": "TutorialArena", "components": [],
            "children": [{"template": "templates/levels/wave_arena.json"}, tutorial]}


def part(name, mesh, position, size, material, segments=None):
    renderer = {"type": "MeshRenderer", "mesh": mesh, "size": size, "material": material}
    if segments:
        renderer["segments"] = segments
    return {"name": name, "position": position, "components": [renderer]}


def arrow_shape(prefix, material, grow, y):
    """Head (a three-sided prism: a triangle with its tip at +z) and shaft, `grow` units larger all round."""
    return [part(prefix + "Head", "cylinder", [0, y, 0.3], [1.9 + 2 * grow, 0.14, 1.9 + 2 * grow], material, 3),
            part(prefix + "Shaft", "box", [0, y, -0.95], [0.62 + 2 * grow, 0.14, 1.3 + 2 * grow], material)]


def garage_arrow():
    # A flat arrow lying on the ground in front of the car, bright yellow with a dark rim so it reads on
    # the grey floor; the CarArrow turns it to the garage. Its one child is what SetArrowActive switches.
    pointer = {"name": "Pointer", "position": [0, 0, 3.8], "active": False, "components": [],
               "children": arrow_shape("Rim", "render/materials/garage_arrow_rim.json", 0.14, -0.03) +
                           arrow_shape("", "render/materials/garage_arrow.json", 0, 0)}
    return {"name": "GarageArrow", "position": [0, 0.25, 0],
            "components": [{"type": "Rampex.CarArrow", "lerpSpeed": 12}], "children": [pointer]}


def main():
    with open(TEMPLATE, "w") as f:
        json.dump(tutorial_arena(), f, indent=1)
        f.write("\n")
    car = json.load(open(CAR))
    car["children"] = [c for c in car["children"] if c.get("name") != "GarageArrow"] + [garage_arrow()]
    with open(CAR, "w") as f:
        json.dump(car, f, indent=1)
        f.write("\n")
    materials = {"garage_arrow": {"_BaseColor": "#FFD23F", "_EmissionColor": "#8A6A00"},
                 "garage_arrow_rim": {"_BaseColor": "#2A1E00"}}
    for name, properties in materials.items():
        with open(os.path.join(MATERIALS, name + ".json"), "w") as f:
            json.dump({"type": "Material", "name": name, "shader": "Lit", "properties": properties}, f)
            f.write("\n")


if __name__ == "__main__":
    main()
