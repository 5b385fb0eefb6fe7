"""Decodes one image with PIL, the independent decoder of the image suite tests, and writes its
pixels in the layout our decoders deliver, so that the two can be compared byte for byte.

Usage: pil_decode.py FILE [REFERENCE]

Output on stdout: one line "width height channels gamma", then width * height * channels bytes.
Layout: rows bottom-up and blue-green-red for BMP, PNG and TGA (TGA as stored: bottom-left
origin rows reversed, right-to-left origins mirrored, run-length images turned by 180 degrees);
rows top-down and red-green-blue for JPEG. gamma is the PNG file gamma, 0 when there is none;
the pixels are PIL's, without gamma correction.
"""
import sys

from PIL import Image


def main(path, pixels_path=None):
    """pixels_path: a reference picture of `path` to take the pixels from, where PIL cannot
    decode the file itself; the layout still follows `path`."""
    lower = path.lower()
    raw = open(path, "rb").read()
    im = Image.open(pixels_path or path)
    im.load()
    gamma = 0.0
    mode = im.mode
    if lower.endswith(".png"):
        gamma = float(im.info.get("gamma", 0.0))
        depth = raw[24]  # IHDR bit depth
        if mode == "P":
            if "transparency" in im.info:
                im = im.convert("RGBA")
            elif depth < 8:
                im = im.convert("RGB")
        elif "transparency" in im.info:
            im = im.convert("LA" if mode in ("L", "1") else "RGBA")
    mode = im.mode
    width, height = im.size
    if mode in ("I", "I;16", "I;16B"):
        flat = [v >> 8 for v in im.getdata()]
        channels = 1
        pixels = [[flat[y * width + x]] for y in range(height) for x in range(width)]
    else:
        if mode == "1":
            im = im.convert("L")
        if lower.endswith(".tga") and im.mode != ("RGBA" if raw[16] == 32 else "RGB"):
            im = im.convert("RGBA" if raw[16] == 32 else "RGB")
        channels = {"L": 1, "P": 1, "LA": 2, "RGB": 3, "RGBA": 4}[im.mode]
        data = list(im.getdata())
        pixels = [list(p) if isinstance(p, tuple) else [p] for p in data]
    # pixels: display order, top row first, channels in PIL order (R, G, B, A).
    if not lower.endswith((".jpg", ".jpeg")) and channels >= 3:
        pixels = [[p[2], p[1], p[0]] + p[3:] for p in pixels]
    grid = [pixels[y * width:(y + 1) * width] for y in range(height)]
    if lower.endswith(".tga"):
        descriptor = raw[17]
        if not descriptor & 0x20:
            grid.reverse()
        if descriptor & 0x10:
            grid = [list(reversed(row)) for row in grid]
        if raw[2] == 10:
            grid = [list(reversed(row)) for row in reversed(grid)]
    elif not lower.endswith((".jpg", ".jpeg")):
        grid.reverse()
    out = bytearray()
    for row in grid:
        for p in row:
            out.extend(p)
    sys.stdout.write("%d %d %d %.6f\n" % (width, height, channels, gamma))
    sys.stdout.flush()
    sys.stdout.buffer.write(bytes(out))


if __name__ == "__main__":
    main(*sys.argv[1:3])
