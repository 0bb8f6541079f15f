#!/usr/bin/env python3
"""Builds the seed corpus of every fuzz target from the generated assets (a release build folder)
and the test fixtures: python3 fuzz/seeds.py BUILD OUT. Writes OUT/<target>/<name> files."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXTURES = os.path.join(SOURCE, "tests", "data")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def fixtures(ext):
    return sorted(os.path.join(FIXTURES, n) for n in os.listdir(FIXTURES) if n.endswith(ext))


class Corpus:
    def __init__(self, out):
        self.out = out

    def add(self, target, name, data):
        folder = os.path.join(self.out, target)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def pack(dxg, manifest_text, files):
    """An archive packed by the dxg tool from a manifest and the files it names."""
    with tempfile.TemporaryDirectory() as work:
        for src in files:
            shutil.copy(src, work)
        with open(os.path.join(work, "seed.manifest"), "w") as f:
            f.write(manifest_text)
        out = os.path.join(work, "seed.dxg")
        subprocess.run([dxg, "pack", os.path.join(work, "seed.manifest"), out], check=True)
        return read(out)


def picture_item(name, file, cls, pattern=(0, 0), skip=(0, 0)):
    return (f"item {name}\n  file {os.path.basename(file)}\n  class {cls}\n"
            f"  pattern {pattern[0]} {pattern[1]}\n  skip {skip[0]} {skip[1]}\n"
            f"  transparent 1\n  color 0x00FF00FF\n")


def settings_record(run_count, extra, names):
    b = bytes([1, 1, 0, 1])
    b += bytes([len(extra)]) + extra.ljust(11, b"\0")
    for i, (name, score) in enumerate(names, start=1):
        encoded = bytes((c + i) % 256 for c in name)
        b += bytes([len(name)]) + encoded.ljust(11, b"\0") + struct.pack("<I", score ^ 0x6A2F)
    return b + struct.pack("<q", run_count)


def dib(header_size, width, height, bits, compression, bits_data, palette=(), masks=None, core=False):
    """A DIB laid out by hand: header of the size given, bit masks, palette, pixel bits."""
    if core:
        head = struct.pack("<IHHHH", 12, width, height, 1, bits)
    else:
        head = struct.pack("<IiiHHIIiiII", header_size, width, height, 1, bits, compression,
                           len(bits_data), 2835, 2835, len(palette), 0)
        if header_size > 40:
            head += struct.pack("<III", *(masks or (0, 0, 0))) + bytes(header_size - 52)
        elif masks:
            head += struct.pack("<III", *masks)
    entry = (lambda c: bytes(c)) if core else (lambda c: bytes(c) + b"\0")
    return head + b"".join(entry(c) for c in palette) + bits_data


def dib_variants():
    """Every header size, depth and compression the decoder knows, 4 x 2 pixels each."""
    grey = [(i * 17 % 256, i * 51 % 256, i * 85 % 256) for i in range(16)]
    rows8 = bytes([1, 2, 3, 4, 5, 6, 7, 8])
    yield "core-24", dib(12, 4, 2, 24, 0, bytes(range(24)), core=True)
    yield "core-1", dib(12, 4, 2, 1, 0, b"\xa0\0\0\0\x50\0\0\0", palette=grey[:2], core=True)
    yield "info-1", dib(40, 4, 2, 1, 0, b"\xa0\0\0\0\x50\0\0\0", palette=grey[:2])
    yield "info-4", dib(40, 4, 2, 4, 0, b"\x12\x34\0\0\x56\x78\0\0", palette=grey)
    yield "info-8-top-down", dib(40, 4, -2, 8, 0, rows8, palette=grey)
    yield "info-16", dib(40, 4, 2, 16, 0, bytes(range(16)))
    yield "info-32", dib(40, 4, 2, 32, 0, bytes(range(32)))
    yield "bitfields-565", dib(40, 4, 2, 16, 3, bytes(range(16)), masks=(0xF800, 0x07E0, 0x001F))
    yield "bitfields-32", dib(40, 4, 2, 32, 3, bytes(range(32)), masks=(0xFF, 0xFF00, 0xFF0000))
    yield "rle8", dib(40, 4, 2, 8, 1, b"\x04\x01\x00\x00\x00\x03\x01\x02\x03\x00\x00\x01",
                      palette=grey)
    yield "rle4-jump", dib(40, 4, 2, 4, 2, b"\x04\x12\x00\x02\x01\x01\x02\x34\x00\x01",
                           palette=grey)
    for size in (52, 56, 108, 124):
        yield f"v{size}-32", dib(size, 4, 2, 32, 3, bytes(range(32)), masks=(0xFF0000, 0xFF00, 0xFF))


def bmp_file(dib_bytes, header_size):
    return b"BM" + struct.pack("<IHHI", 14 + len(dib_bytes), 0, 0, 0) + dib_bytes


def main():
    build, out = sys.argv[1], sys.argv[2]
    c = Corpus(out)
    art = os.path.join(build, "art")
    dxg = os.path.join(build, "dxg")
    small = [os.path.join(art, n) for n in ("Puzir.png", "Puziri.png", "Sklt1.png")]
    have_art = os.path.exists(dxg) and all(os.path.exists(p) for p in small)

    # Picture archives: one small archive per class, one with every class and a colour table.
    if have_art:
        for cls in ("TDIB", "TBitmap", "TJPEGImage"):
            text = "archive pictures\n" + picture_item("Puzir", small[0], cls, (10, 10))
            c.add("archive", f"puzir-{cls}.dxg", pack(dxg, text, small[:1]))
        text = ("archive pictures\ncolortable 1\n" + picture_item("Puzir", small[0], "TDIB") +
                picture_item("Puziri", small[1], "TJPEGImage", (8, 8), (1, 1)) +
                picture_item("Sklt1", small[2], "TBitmap", (0, 0)))
        c.add("archive", "three.dxg", pack(dxg, text, small))
        bmp = [p for p in fixtures(".bmp") if os.path.getsize(p) < 1024]
        text = "archive pictures\n" + "".join(
            picture_item(f"F{i}", p, "TDIB", (4, 4)) for i, p in enumerate(bmp))
        c.add("archive", "fixtures.dxg", pack(dxg, text, bmp))

    # Bitmaps: every fixture through every road of the DIB target, and as TBitmap.
    for p in fixtures(".bmp"):
        name = os.path.basename(p)
        data = read(p)
        c.add("dib", "stored-" + name, b"\0" + data[14:])
        c.add("dib", "extended-" + name, b"\1" + data[14:])
        c.add("dib", "file-" + name, b"\2" + data)
        c.add("bitmap", name, data)
    for name, data in dib_variants():
        c.add("dib", "stored-" + name, b"\0" + data)
        c.add("dib", "extended-" + name, b"\1" + data)
        c.add("dib", "file-" + name, b"\2" + bmp_file(data, 0))
        c.add("bitmap", name, bmp_file(data, 0))
    for p in fixtures(".png"):
        c.add("dib", "file-" + os.path.basename(p), b"\2" + read(p))

    # JPEG streams: fixtures, a small picture of ours, and a progressive one when convert is there.
    for p in fixtures(".jpg"):
        c.add("jpeg", os.path.basename(p), read(p))
    if shutil.which("convert"):
        with tempfile.TemporaryDirectory() as work:
            for mode, args in (("progressive", ["-interlace", "JPEG"]), ("grey", ["-colorspace", "Gray"]),
                               ("subsampled", ["-sampling-factor", "2x2"])):
                dst = os.path.join(work, mode + ".jpg")
                subprocess.run(["convert", os.path.join(FIXTURES, "rose.jpg"), "-resize", "24x24"] + args +
                               [dst], check=True)
                c.add("jpeg", mode + ".jpg", read(dst))

    # Waves: the recordings alone, and a small wave archive of them.
    wavs = fixtures(".wav")
    for p in wavs:
        c.add("wave", os.path.basename(p), b"\1" + read(p))
    if os.path.exists(dxg):
        text = "archive waves\n" + "".join(
            f"item W{i}\n  file {os.path.basename(p)}\n  looped {i % 2}\n  maxplaying {i + 1}\n"
            for i, p in enumerate(wavs))
        c.add("wave", "waves.dxg", b"\0" + pack(dxg, text, wavs))

    # Settings: a fresh table, a played one, short and long files.
    anon = [(b"Anonymous", (11 - i) * 100) for i in range(1, 11)]
    fresh = settings_record(1, b"", anon)
    c.add("settings", "fresh.cfg", fresh)
    played = settings_record(41, b"NEMO", [(b"Dory", 90000)] + anon[:9])
    c.add("settings", "played.cfg", played)
    c.add("settings", "short.cfg", fresh[:100])
    c.add("settings", "long.cfg", played + b"\0" * 16)

    # Music: our own modules.
    for n in ("1.xm", "2.xm"):
        p = os.path.join(build, "Sound", n)
        if os.path.exists(p):
            c.add("music", n, read(p))

    # Replies, uploads and request scripts are written by hand beside this script.
    here = os.path.join(SOURCE, "fuzz", "seeds")
    for target in sorted(os.listdir(here)):
        for n in sorted(os.listdir(os.path.join(here, target))):
            c.add(target, n, read(os.path.join(here, target, n)))


if __name__ == "__main__":
    main()
