#!/usr/bin/env python3
"""Writes the seed drawings of the vector-file fuzz target (fuzz_vectorfile.cpp).

    fuzz/make_vectorfile_seeds.py fuzz/seeds/vectorfile

Each seed is the target's choice byte (bit 0 a 2D ".H2R" file of 9-byte records, bit 1 a
load as the new drawing, bit 2 arcs made into points) followed by a whole drawing as users
bring them: an extents head, several layers behind pen records, closed contours of lines
and arcs, lettering drawn as strokes (lines of text), splines and Bezier points, and in the
toolpath seeds a tool header with its name records, 3D moves, rotary angles and path ends.
Every seed holds more than 1,000 records, so that the fuzzer starts deep in the loader
(block boundaries of 5,000 records, layer switches, arc flattening, the buffer of 1,000
output records) instead of growing there from a few bytes. The drawings are made from
fixed numbers: the same seeds come out on every run.
"""
import math
import os
import struct
import sys

# Record kinds of the loader (core/VectorRecords.h).
EXTENTS_MIN, EXTENTS_MAX, HEADER_THIRD, HEADER_FOURTH = 1, 5, 6, 7
PATH_END, POINT, CONTOUR_START, POINT_3D, ARC, BEZIER1 = 9, 10, 11, 12, 13, 14
SPLINE_EDGE, SPLINE_POINT, RAPID_MOVE, PEN_CHANGE, ROTARY_ANGLES = 17, 18, 27, 128, 131
TOOL_GEOMETRY, TOOL_BALL, TOOL_NAME1, TOOL_NAME2, TOOL_ZERO = 150, 151, 152, 153, 154
TOOL_FUNCTION, TOOL_FEED, TOOL_SPEED, Z_CORRECTION = 155, 156, 157, 158

# Strokes of the letters used for lettering, on a grid of 4 x 6 units: each stroke is a
# polyline of (x, y) points.
LETTERS = {
    "Z": [[(0, 6), (4, 6), (0, 0), (4, 0)]],
    "E": [[(4, 6), (0, 6), (0, 0), (4, 0)], [(0, 3), (3, 3)]],
    "V": [[(0, 6), (2, 0), (4, 6)]],
    "O": [[(1, 0), (3, 0), (4, 1), (4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0)]],
    "S": [[(4, 6), (1, 6), (0, 5), (0, 4), (1, 3), (3, 3), (4, 2), (4, 1), (3, 0), (0, 0)]],
    "C": [[(4, 6), (1, 6), (0, 5), (0, 1), (1, 0), (4, 0)]],
    "H": [[(0, 0), (0, 6)], [(4, 0), (4, 6)], [(0, 3), (4, 3)]],
    "I": [[(2, 0), (2, 6)], [(1, 0), (3, 0)], [(1, 6), (3, 6)]],
    "L": [[(0, 6), (0, 0), (4, 0)]],
    "D": [[(0, 0), (0, 6), (3, 6), (4, 5), (4, 1), (3, 0), (0, 0)]],
    "1": [[(1, 5), (2, 6), (2, 0)], [(1, 0), (3, 0)]],
    "2": [[(0, 5), (1, 6), (3, 6), (4, 5), (4, 4), (0, 0), (4, 0)]],
    "3": [[(0, 6), (4, 6), (2, 3), (4, 2), (4, 1), (3, 0), (0, 0)]],
    "-": [[(1, 3), (3, 3)]],
}
TEXT_LINES = ["ZEVO SCHILD 1", "HEIZ-DECO 23", "SCHILDER 312", "CLEVES DIESEL"]


class Drawing:
    def __init__(self, two_d):
        self.two_d = two_d
        self.records = []

    def add(self, op, x=0.0, y=0.0, z=0.0):
        self.records.append((op, float(x), float(y), float(z)))

    def add_text_record(self, op, text):
        # A length byte and up to 11 characters in the X..Z fields.
        raw = bytes([len(text)]) + text.encode("ascii")[:11]
        raw = raw.ljust(12, b"\0")
        x, y, z = struct.unpack("<fff", raw)
        self.records.append((op, x, y, z))

    def bytes(self):
        out = bytearray()
        for op, x, y, z in self.records:
            if self.two_d:
                out += struct.pack("<Bff", op, x, y)
            else:
                out += struct.pack("<Bfff", op, x, y, z)
        return bytes(out)


def extents(d, x1, y1, x2, y2):
    d.add(EXTENTS_MIN, x1, y1, 0)
    d.add(EXTENTS_MAX, x2, y2, 0)


def rectangle(d, x, y, w, h, z=0.0):
    d.add(CONTOUR_START, x, y, z)
    for px, py in ((x + w, y), (x + w, y + h), (x, y + h), (x, y)):
        d.add(POINT, px, py, z)


def rounded_rectangle(d, x, y, w, h, r):
    # Straight sides joined by quarter arcs: an arc record carries its end point in X, Y
    # and the signed bulge angle in Z.
    d.add(CONTOUR_START, x + r, y, 0)
    d.add(POINT, x + w - r, y, 0)
    d.add(ARC, x + w, y + r, 90.0)
    d.add(POINT, x + w, y + h - r, 0)
    d.add(ARC, x + w - r, y + h, 90.0)
    d.add(POINT, x + r, y + h, 0)
    d.add(ARC, x, y + h - r, 90.0)
    d.add(POINT, x, y + r, 0)
    d.add(ARC, x + r, y, 90.0)


def circle(d, cx, cy, r, points):
    d.add(CONTOUR_START, cx + r, cy, 0)
    for k in range(1, points + 1):
        a = 2 * math.pi * k / points
        d.add(POINT, cx + r * math.cos(a), cy + r * math.sin(a), 0)


def lettering(d, text, x, y, size):
    scale = size / 6.0
    for i, ch in enumerate(text):
        for stroke in LETTERS.get(ch, []):
            ox = x + i * 5.5 * scale
            d.add(CONTOUR_START, ox + stroke[0][0] * scale, y + stroke[0][1] * scale, 0)
            for px, py in stroke[1:]:
                d.add(POINT, ox + px * scale, y + py * scale, 0)


def spline(d, x, y, w, count):
    d.add(CONTOUR_START, x, y, 0)
    for k in range(count):
        t = k / (count - 1)
        op = SPLINE_EDGE if k in (0, count - 1) else SPLINE_POINT
        d.add(op, x + w * t, y + 10 * math.sin(4 * math.pi * t), 0)
    d.add(BEZIER1, x + w + 5, y + 5, 0)
    d.add(POINT, x + w + 10, y, 0)


def sign_drawing(two_d, layers):
    """A sign: plate outline, rounded frames, holes and lettering over several layers."""
    d = Drawing(two_d)
    extents(d, 0, 0, 600, 400)
    for layer in range(layers):
        d.add(PEN_CHANGE, layer, 0, 0)
        base = 20 + layer * 90
        rectangle(d, 0, 0, 600, 400)
        rounded_rectangle(d, 10 + layer, 10 + layer, 580 - 2 * layer, 380 - 2 * layer, 15)
        for hole in range(4):
            circle(d, 30 + hole * 180, 30, 6 + layer, 48)
        for n, line in enumerate(TEXT_LINES):
            lettering(d, line, 40, base + n * 18, 12 + layer)
        spline(d, 40, 360 - layer * 10, 200, 24)
    # A pen record for a layer beyond the drawing's count raises it once.
    d.add(PEN_CHANGE, layers + 20, 0, 0)
    lettering(d, "ZEVO", 400, 300, 30)
    return d


def toolpath_file(passes):
    """A path file: the tool header with its name, then passes of 3D moves with ramps."""
    d = Drawing(False)
    extents(d, -5, -5, 305, 205)
    d.add(HEADER_THIRD, 1, 0, 0)
    d.add(HEADER_FOURTH, 0, 0, 0)
    d.add(TOOL_GEOMETRY, 3.0, 30.0, 0.5)
    d.add(TOOL_BALL, 0.0, 0.0, 0.0)
    d.add_text_record(TOOL_NAME1, "V-Fraeser 3")
    d.add_text_record(TOOL_NAME2, "0 Grad x 3m")
    d.add(TOOL_ZERO, 0.0, 0.0, 5.0)
    d.add(TOOL_FUNCTION, 1.0, 0.0, 0.0)  # a zero plunge feed, which the loader replaces
    d.add(TOOL_FEED, 1200.0, 300.0, 0.0)
    d.add(TOOL_SPEED, 18000.0, 0.0, 0.0)
    d.add(Z_CORRECTION, 0.0, 0.0, 0.0)
    for p in range(passes):
        depth = -0.5 * (p + 1)
        d.add(PEN_CHANGE, p % 6, 0, 0)
        d.add(ROTARY_ANGLES, 0.0, 15.0 * p, 0.0)
        d.add(RAPID_MOVE, 0, 0, 5)
        d.add(CONTOUR_START, 0, 0, 0)
        for k in range(60):
            a = 2 * math.pi * k / 60
            d.add(POINT_3D, 150 + 140 * math.cos(a), 100 + 90 * math.sin(a), depth * min(1.0, k / 10))
        for row in range(10):
            y = 10 + row * 18
            d.add(POINT_3D, 10, y, depth)
            d.add(POINT_3D, 290, y, depth)
        d.add(PATH_END, 0, 0, 5)
        d.add(PATH_END, 0, 0, 5)  # a repeated path end is stored once
    return d


def seeds():
    yield "sign_new_drawing.bin", 0b010, sign_drawing(False, 5)
    yield "sign_merged_arcs_to_points.bin", 0b100, sign_drawing(False, 3)
    yield "sign_2d_new_drawing.bin", 0b011, sign_drawing(True, 4)
    yield "toolpath_new_drawing.bin", 0b010, toolpath_file(14)
    yield "toolpath_merged.bin", 0b000, toolpath_file(12)
    # Past the loader's block of 5,000 records.
    yield "sign_many_layers.bin", 0b010, sign_drawing(False, 11)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_vectorfile_seeds.py <folder>")
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, choice, drawing in seeds():
        assert len(drawing.records) > 1000, (name, len(drawing.records))
        with open(os.path.join(folder, name), "wb") as f:
            f.write(bytes([choice]) + drawing.bytes())
        print(f"{name}: {len(drawing.records)} records")


if __name__ == "__main__":
    main()
