#!/usr/bin/env python3
"""Compares what `zarvo-tool inspect` prints for the real LightWave scenes with a second reader.

This reader is written independently of the player's token scanner: it walks the file line by line
and keeps track of which record (object, bone, light, camera) the lines belong to. Usage:
inspect_scene_reference.py ZARVO_TOOL TESTDATA_DIR. Exits 77 (skipped) without the test data.
"""
import json
import pathlib
import struct
import subprocess
import sys

SKIP = 77


def f32(text):
    """A number as the player holds it: a 32-bit float."""
    return struct.unpack("f", struct.pack("f", float(text)))[0]


def read_scene(path):
    lines = [line.split() for line in path.read_text(encoding="latin-1").splitlines()]
    lines = [words for words in lines if words]
    version = int(lines[1][0]) if lines[0][0] == "LWSC" else 3
    scene = {"items": [], "lights": [], "cameras": [], "fog_type": 0,
             "fog_color": [0.0, 0.0, 0.0], "backdrop": None}
    record = None  # the dict the following lines belong to
    previous = None
    for words in lines:
        head, rest = words[0], words[1:]
        if head in ("LoadObjectLayer", "AddNullObject"):
            null = head == "AddNullObject"
            skip = (0 if null else 1) + (1 if version >= 4 else 0)
            record = {"name": rest[skip], "null": null, "bones": 0, "parent": 0}
            scene["items"].append(record)
        elif head == "AddBone":
            scene["items"][-1]["bones"] += 1
            record = {"parent": 0}  # a bone's own lines, not its item's
        elif head == "AddLight":
            record = {"parent": 0}
            scene["lights"].append(record)
        elif head == "AddCamera":
            record = {"dof": False}
            scene["cameras"].append(record)
        elif head == "ParentItem" and record is not None:
            record["parent"] = int(rest[0], 16)
        elif head == "LightColor":
            record["color"] = [f32(v) for v in rest[:3]]
        elif head == "LightIntensity":
            record["intensity"] = None if rest[0] == "(envelope)" else f32(rest[0])
        elif head == "LightType":
            record["type"] = int(rest[0])
        elif head == "CameraName":
            record["name"] = rest[0]
        elif head == "ZoomFactor":
            record["zoom"] = None if rest[0] == "(envelope)" else f32(rest[0])
        elif head == "DepthOfField" and previous == "FieldRendering":
            record["dof"] = True
        elif head == "BackdropColor":
            scene["backdrop"] = [f32(v) for v in rest[:3]]
        elif head == "FogType":
            scene["fog_type"] = int(rest[0])
        elif head == "FogColor" and scene["fog_type"] != 0:
            scene["fog_color"] = [f32(v) for v in rest[:3]]
        previous = head
    return scene


def expected_json(path, scene):
    items = []
    for item in scene["items"]:
        ref = item["parent"]
        kind = ref >> 28
        entry = {"name": item["name"], "null": item["null"], "bones": item["bones"],
                 "parent_kind": kind if 1 <= kind <= 4 else 0}
        if kind == 4:
            entry["parent_index"] = ref & 0xFFFF
            entry["parent_bone"] = (ref >> 16) & 0xFFF
        else:
            entry["parent_index"] = ref & 0x0FFFFFFF if 1 <= kind <= 3 else None
        items.append(entry)
    return {
        "file": str(path),
        "items": items,
        "lights": [{"type": l["type"], "color": l["color"], "intensity": l["intensity"]}
                   for l in scene["lights"]],
        "cameras": [{"name": c["name"], "zoom": c["zoom"], "depth_of_field": c["dof"]}
                    for c in scene["cameras"]],
        "fog_type": scene["fog_type"],
        "fog_color": scene["fog_color"],
        "backdrop": scene["backdrop"],
    }


def as_f32(value):
    """JSON numbers from the tool parsed back into the float they stand for."""
    if isinstance(value, float):
        return f32(value)
    if isinstance(value, list):
        return [as_f32(v) for v in value]
    if isinstance(value, dict):
        return {k: as_f32(v) for k, v in value.items()}
    return value


def main():
    tool, data = sys.argv[1], pathlib.Path(sys.argv[2]) / "lightwave" / "scenes"
    if not data.is_dir():
        print("no shared test data beside the checkout; skipped")
        return SKIP
    scenes = sorted(data.rglob("*.lws"))
    failures = 0
    for path in scenes:
        version_line = path.read_text(encoding="latin-1").split()[1]
        run = subprocess.run([tool, "inspect", str(path)], capture_output=True, text=True)
        if int(version_line) < 3:
            if run.returncode == 0 or str(path) not in run.stderr:
                print(f"FAIL {path}: a format-{version_line} scene was not refused by name")
                failures += 1
            continue
        if run.returncode != 0:
            print(f"FAIL {path}: refused: {run.stderr.strip()}")
            failures += 1
            continue
        got = as_f32(json.loads(run.stdout))
        want = expected_json(path, read_scene(path))
        for key in want:
            if got.get(key) != want[key]:
                print(f"FAIL {path}: {key}\n  inspect: {got.get(key)}\n  reference: {want[key]}")
                failures += 1
    print(f"{len(scenes)} scenes compared, {failures} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
