#!/usr/bin/env python3
"""Writes the seed images of the bmp and png fuzz targets (corpus/bmp, corpus/png).

Each seed is a tiny picture in one of the layouts the decoders must handle, so that fuzzing
starts from every branch of the file formats rather than from random bytes.
Run it from anywhere: python3 fuzz/make_image_seeds.py
"""

import pathlib
import struct
import zlib

HERE = pathlib.Path(__file__).resolve().parent
WIDTH, HEIGHT = 5, 3  # odd width: BMP rows need padding


def colour(x, y):
    return (40 * x + 20, 90 * y + 10, 255 - 30 * x - 50 * y)


# ---- BMP -------------------------------------------------------------------------------------

def bmp(bits, rows, palette=b"", header_size=40, compression=0, masks=b"", top_down=False):
    info_extra = b"\0" * (header_size - 40)
    offset = 14 + header_size + len(masks) + len(palette)
    data = b"".join(rows)
    height = -HEIGHT if top_down else HEIGHT
    info = struct.pack("<IiiHHIIiiII", header_size, WIDTH, height, 1, bits, compression, len(data),
                       2835, 2835, len(palette) // 4, 0) + info_extra
    head = b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset)
    return head + info + masks + palette + data


def padded(row):
    return row + b"\0" * (-len(row) % 4)


def file_rows(top_down):
    order = range(HEIGHT) if top_down else reversed(range(HEIGHT))
    return list(order)


def bmp_direct(bits, top_down=False, bitfields=False):
    rows = []
    for y in file_rows(top_down):
        row = b""
        for x in range(WIDTH):
            r, g, b = colour(x, y)
            row += bytes((b, g, r)) + (b"\xff" if bits == 32 else b"")
        rows.append(padded(row))
    masks = struct.pack("<III", 0x00FF0000, 0x0000FF00, 0x000000FF) if bitfields else b""
    return bmp(bits, rows, compression=3 if bitfields else 0, masks=masks, top_down=top_down)


def bmp_paletted(bits):
    entries = 1 << bits
    palette = b"".join(bytes((i * 255 // (entries - 1), 128, 255 - i * 255 // (entries - 1), 0))
                       for i in range(entries))
    rows = []
    for y in file_rows(False):
        indexes = [(x + y) % entries for x in range(WIDTH)]
        bitstring = "".join(format(i, "0%db" % bits) for i in indexes)
        bitstring += "0" * (-len(bitstring) % 8)
        row = bytes(int(bitstring[k:k + 8], 2) for k in range(0, len(bitstring), 8))
        rows.append(padded(row))
    return bmp(bits, rows, palette=palette)


# ---- PNG -------------------------------------------------------------------------------------

def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def png(colour_type, depth, pixel, extra_chunks=b"", interlaced=False):
    """pixel(x, y) gives the sample values of one pixel."""
    def scanlines(xs, ys):
        out = b""
        for y in ys:
            samples = [s for x in xs for s in pixel(x, y)]
            if depth == 16:
                line = b"".join(struct.pack(">H", s) for s in samples)
            elif depth == 8:
                line = bytes(samples)
            else:
                bitstring = "".join(format(s, "0%db" % depth) for s in samples)
                bitstring += "0" * (-len(bitstring) % 8)
                line = bytes(int(bitstring[k:k + 8], 2) for k in range(0, len(bitstring), 8))
            out += b"\0" + line  # filter type 0
        return out

    if interlaced:
        passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
                  (0, 1, 1, 2)]
        raw = b""
        for x0, y0, dx, dy in passes:
            xs, ys = range(x0, WIDTH, dx), range(y0, HEIGHT, dy)
            if len(xs) and len(ys):
                raw += scanlines(xs, ys)
    else:
        raw = scanlines(range(WIDTH), range(HEIGHT))
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, depth, colour_type, 0, 0, 1 if interlaced else 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra_chunks +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def grey(x, y):
    return sum(colour(x, y)) // 3


def write(folder, name, data):
    path = HERE / "corpus" / folder / name
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)


def main():
    write("bmp", "rgb24-bottom-up.bmp", bmp_direct(24))
    write("bmp", "rgb24-top-down.bmp", bmp_direct(24, top_down=True))
    write("bmp", "rgb32.bmp", bmp_direct(32))
    write("bmp", "rgb32-bitfields.bmp", bmp_direct(32, bitfields=True))
    for bits in (1, 4, 8):
        write("bmp", "palette%d.bmp" % bits, bmp_paletted(bits))

    write("png", "rgb8.png", png(2, 8, colour))
    write("png", "rgba8.png", png(6, 8, lambda x, y: colour(x, y) + (200,)))
    write("png", "rgb16.png", png(2, 16, lambda x, y: tuple(c * 257 for c in colour(x, y))))
    write("png", "grey1.png", png(0, 1, lambda x, y: ((x + y) % 2,)))
    write("png", "grey-alpha8.png", png(4, 8, lambda x, y: (grey(x, y), 255 - 40 * x)))
    palette = b"".join(bytes(colour(i % WIDTH, i // WIDTH)) for i in range(WIDTH * HEIGHT))
    transparency = bytes(255 - 15 * i for i in range(WIDTH * HEIGHT))
    write("png", "palette4-transparent.png",
          png(3, 4, lambda x, y: (y * WIDTH + x,),
              chunk(b"PLTE", palette) + chunk(b"tRNS", transparency)))
    write("png", "rgb8-interlaced.png", png(2, 8, colour, interlaced=True))


if __name__ == "__main__":
    main()
