#!/usr/bin/env python3
"""Writes the program's icon and its five sound cues under assets/.

Standard library only, so the assets can be remade anywhere:
    python3 scripts/make-assets.py
With --hicolor DIR it writes only the icon as PNG files DIR/<size>x<size>/apps/quorvane.png,
the layout of the freedesktop icon theme (the build makes them for the installation).
"""
import argparse
import math
import pathlib
import struct
import wave
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
ICON_SIZES = (16, 32, 48)
HICOLOR_SIZES = (16, 32, 48, 64, 128, 256)
SAMPLE_RATE = 22050

# Colours of the icon (the program's palette): background, antenna, waves.
PANEL = (0x20, 0x20, 0x20)
FG = (0xF2, 0xF2, 0xF2)
ORANGE = (0xFF, 0x8C, 0x00)

# Each cue is a list of (frequency in Hz, duration in seconds) notes; 0 Hz is a rest.
CUES = {
    "startup.wav": [(523.25, 0.09), (659.25, 0.09), (783.99, 0.16)],
    "click.wav": [(1800.0, 0.025)],
    "success.wav": [(659.25, 0.08), (987.77, 0.14)],
    "alert.wav": [(440.0, 0.12), (0.0, 0.05), (440.0, 0.12)],
    "tab.wav": [(1200.0, 0.04)],
}


def icon_pixel(x, y, size):
    """RGBA of one pixel: a rounded dark square, a mast with its base, and three wave arcs."""
    u = (x + 0.5) / size
    v = (y + 0.5) / size
    corner = 0.18
    dx = max(corner - u, u - (1 - corner), 0)
    dy = max(corner - v, v - (1 - corner), 0)
    if dx * dx + dy * dy > corner * corner:
        return (0, 0, 0, 0)
    mast_x, mast_top = 0.5, 0.42
    if abs(u - mast_x) < 0.045 and mast_top < v < 0.86:
        return FG + (255,)
    if abs(v - 0.86) < 0.04 and abs(u - mast_x) < 0.2:
        return FG + (255,)
    r = math.hypot(u - mast_x, v - mast_top)
    angle = math.degrees(math.atan2(mast_top - v, u - mast_x))
    in_arc_sector = 35 < angle < 145
    if in_arc_sector:
        for radius in (0.12, 0.22, 0.32):
            if abs(r - radius) < 0.035:
                return ORANGE + (255,)
    if r < 0.06:
        return ORANGE + (255,)
    return PANEL + (255,)


def icon_image(size):
    """One icon entry as a BMP: header, bottom-up BGRA rows, then the AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in reversed(range(size)):
        for x in range(size):
            r, g, b, a = icon_pixel(x, y, size)
            rows.append(struct.pack("BBBB", b, g, r, a))
    mask_row = bytes(((size + 31) // 32) * 4)
    return header + b"".join(rows) + mask_row * size


def write_icon(path):
    images = [icon_image(size) for size in ICON_SIZES]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for size, image in zip(ICON_SIZES, images):
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    path.write_bytes(directory + entries + b"".join(images))


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def write_png(path, size):
    """The icon drawn at one size as an 8-bit RGBA PNG."""
    rows = b"".join(b"\0" + b"".join(bytes(icon_pixel(x, y, size)) for x in range(size))
                    for y in range(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) +
                     png_chunk(b"IDAT", zlib.compress(rows, 9)) + png_chunk(b"IEND", b""))


def write_hicolor(directory):
    for size in HICOLOR_SIZES:
        apps = directory / ("%dx%d" % (size, size)) / "apps"
        apps.mkdir(parents=True, exist_ok=True)
        write_png(apps / "quorvane.png", size)


def cue_samples(notes):
    """16-bit mono samples of the notes, each with a short fade in and out against clicks."""
    samples = []
    for frequency, duration in notes:
        count = int(SAMPLE_RATE * duration)
        fade = max(1, int(SAMPLE_RATE * 0.005))
        for i in range(count):
            envelope = min(1.0, i / fade, (count - 1 - i) / fade)
            value = math.sin(2 * math.pi * frequency * i / SAMPLE_RATE) if frequency else 0.0
            samples.append(int(value * envelope * 0.4 * 32767))
    return samples


def write_cue(path, notes):
    samples = cue_samples(notes)
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(SAMPLE_RATE)
        out.writeframes(struct.pack("<%dh" % len(samples), *samples))


def main():
    parser = argparse.ArgumentParser(description="Writes the program's icon and sound cues.")
    parser.add_argument("--hicolor", type=pathlib.Path,
                        help="write only the icon's PNG files, in the icon theme layout, here")
    args = parser.parse_args()
    if args.hicolor:
        write_hicolor(args.hicolor)
        return
    icons = ROOT / "assets" / "icons"
    sounds = ROOT / "assets" / "sounds"
    icons.mkdir(parents=True, exist_ok=True)
    sounds.mkdir(parents=True, exist_ok=True)
    write_icon(icons / "quorvane.ico")
    for name, notes in CUES.items():
        write_cue(sounds / name, notes)


if __name__ == "__main__":
    main()
