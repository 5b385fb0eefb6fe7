"""Compares what `inspect` printed for an LWO2 object with what assimp, an independent reader of
the format, makes of the same file.

Usage: assimp_compare.py ASSIMP OBJECT INSPECT_JSON

ASSIMP is the assimp command-line tool; it exports OBJECT to its JSON scene format, and the counts
and values both readers expose are compared: triangles (in total and per surface), distinct point
positions, the bounding box, the surface names, diffuse colour, specular strength, opacity,
flat or smooth shading, and the texture paths. Exit status 0 when they agree; otherwise each
disagreement is printed.
"""
import json
import os
import subprocess
import sys
import tempfile


def close(a, b, tolerance=1e-5):
    return abs(a - b) <= tolerance * max(1.0, abs(a), abs(b))


def properties(material):
    return {p["key"]: p["value"] for p in material["properties"]}


def amiga_path(path):
    # assimp writes "D:work/..." as "D:/work/...".
    colon = path.find(":")
    if colon > 0 and "/" not in path[:colon] and not path[colon + 1:].startswith("/"):
        return path[:colon + 1] + "/" + path[colon + 1:]
    return path


def main(assimp, path, inspect_path):
    ours = json.load(open(inspect_path))
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "scene.assjson")
        subprocess.run([assimp, "export", path, out, "-fassjson"], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        theirs = json.load(open(out))

    problems = []

    def expect(ok, what):
        if not ok:
            problems.append(what)

    meshes = theirs["meshes"]
    faces = sum(len(m["faces"]) for m in meshes)
    expect(all(len(f) == 3 for m in meshes for f in m["faces"]), "assimp found non-triangles")
    expect(faces == ours["triangles"], f"triangles: ours {ours['triangles']}, assimp {faces}")

    positions = set()
    for m in meshes:
        v = m["vertices"]
        positions.update(tuple(round(x, 5) for x in v[i:i + 3]) for i in range(0, len(v), 3))
    expect(len(positions) == ours["points"],
           f"points: ours {ours['points']}, assimp's distinct positions {len(positions)}")
    # assimp turns LightWave's left-handed space right-handed by negating Z.
    positions = {(x, y, -z) for x, y, z in positions}
    for axis in range(3):
        low = min(p[axis] for p in positions)
        high = max(p[axis] for p in positions)
        expect(close(low, ours["bounding_box"][axis], 1e-4), f"box min {axis}: {low}")
        expect(close(high, ours["bounding_box"][3 + axis], 1e-4), f"box max {axis}: {high}")

    materials = [properties(m) for m in theirs["materials"]]
    faces_by_name = {}
    for m in meshes:
        name = materials[m["materialindex"]]["?mat.name"]
        faces_by_name[name] = faces_by_name.get(name, 0) + len(m["faces"])
    used = [s for s in ours["surfaces"] if s["triangles"] > 0]
    expect(sorted(s["name"] for s in used) == sorted(faces_by_name),
           f"surfaces: ours {[s['name'] for s in used]}, assimp {sorted(faces_by_name)}")

    by_name = {m["?mat.name"]: m for m in materials}
    for s in used:
        m = by_name.get(s["name"])
        if m is None:
            continue
        name = s["name"]
        expect(faces_by_name[name] == s["triangles"],
               f"{name}: triangles ours {s['triangles']}, assimp {faces_by_name[name]}")
        diffuse = [c * s["diffuse"] for c in s["color"][:3]]
        expect(all(close(a, b, 1e-4) for a, b in zip(diffuse, m["$clr.diffuse"])),
               f"{name}: diffuse colour ours {diffuse}, assimp {m['$clr.diffuse']}")
        expect(close(s["specularity"], m.get("$mat.shinpercent", 0), 1e-4),
               f"{name}: specularity ours {s['specularity']}, assimp {m.get('$mat.shinpercent')}")
        opacity = m.get("$mat.opacity", 1)
        if not close(opacity, 1):
            # Our fourth colour value is the "TRAN" value itself.
            expect(close(s["color"][3], 1 - opacity, 1e-4),
                   f"{name}: transparency ours {s['color'][3]}, assimp opacity {opacity}")
        if s["specularity"] == 0:
            flat = m.get("$mat.shadingm") == 1
            expect(flat == (s["smoothing_angle"] <= 0),
                   f"{name}: smoothing angle {s['smoothing_angle']}, assimp shading "
                   f"{m.get('$mat.shadingm')}")
        if "$tex.file" in m:
            paths = [amiga_path(ours["clips"][l["clip"]]["prefix"]) for l in s["layers"]
                     if l["clip"] is not None]
            expect(m["$tex.file"] in paths, f"{name}: texture {m['$tex.file']}, ours {paths}")

    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
