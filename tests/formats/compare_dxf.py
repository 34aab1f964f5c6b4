#!/usr/bin/python3
"""Compares the layers a DXF import wrote with ezdxf's own reading of the same drawing.

  compare_dxf.py <drawing.dxf> <program folder> <MaxLayer> <tolerance>

ezdxf explodes the inserts (recursively) and flattens every curve to within 0.001 mm; the
entities of DXF layer n (its place in the LAYER table) belong to drawing layer
n mod (MaxLayer + 1). For each drawing layer every point of the layer file
("Layer<n>.TMP", 13-byte records: ops 11 start, 10 and 12 continue a contour) must lie within
the tolerance of ezdxf's polylines, and every point of ezdxf's polylines within the tolerance
of the layer file's. The texts of "HS01.TMP" must match ezdxf's TEXT entities in position,
height, rotation and string (in the DOS code page). Prints what differs; exit code 0 when
everything matches.
"""
import math
import os
import struct
import sys

import ezdxf
import numpy as np
from ezdxf import path as ezpath


def explode(entity, out):
    if entity.dxftype() == "INSERT":
        for child in entity.virtual_entities():
            explode(child, out)
    else:
        out.append(entity)


def ezdxf_geometry(doc, layers):
    numbers = {}
    for index, layer in enumerate(doc.layers):
        numbers.setdefault(layer.dxf.name, index % 256)
    polylines = {}
    texts = []
    entities = []
    for e in doc.modelspace():
        explode(e, entities)
    for e in entities:
        number = numbers.get(e.dxf.layer, 0) % layers
        if e.dxftype() == "TEXT":
            texts.append((number, e))
            continue
        try:
            p = ezpath.make_path(e)
        except TypeError:
            continue
        points = [(v.x, v.y) for v in p.flattening(distance=0.001)]
        if len(points) >= 2:
            polylines.setdefault(number, []).append(np.array(points))
    return polylines, texts


def layer_file(folder, n):
    name = os.path.join(folder, "Layer%d.TMP" % n)
    contours = []
    if not os.path.exists(name):
        return contours
    data = open(name, "rb").read()
    current = []
    for i in range(0, len(data) - 12, 13):
        op, x, y, z = struct.unpack_from("<Bfff", data, i)
        if op == 11:
            if len(current) >= 1:
                contours.append(current)
            current = [(x, y)]
        elif op in (10, 12):
            current.append((x, y))
    if current:
        contours.append(current)
    return [np.array(c) for c in contours]


def segments(polylines):
    starts, ends = [], []
    for p in polylines:
        if len(p) == 1:
            starts.append(p[0])
            ends.append(p[0])
        else:
            starts.extend(p[:-1])
            ends.extend(p[1:])
    return np.array(starts), np.array(ends)


def worst_distance(points, polylines):
    """The largest distance of a point from the nearest segment of the polylines, and that point."""
    if len(points) == 0:
        return 0.0, None
    if not polylines:
        return math.inf, points[0]
    a, b = segments(polylines)
    d = b - a
    length2 = np.maximum((d * d).sum(axis=1), 1e-30)
    worst, where = 0.0, None
    for chunk in range(0, len(points), 512):
        p = points[chunk:chunk + 512]
        t = ((p[:, None, :] - a[None, :, :]) * d[None, :, :]).sum(axis=2) / length2[None, :]
        t = np.clip(t, 0.0, 1.0)
        nearest = a[None, :, :] + t[:, :, None] * d[None, :, :]
        dist = np.sqrt(((p[:, None, :] - nearest) ** 2).sum(axis=2)).min(axis=1)
        i = int(dist.argmax())
        if dist[i] > worst:
            worst, where = float(dist[i]), p[i]
    return worst, where


def sign_texts(folder):
    data = open(os.path.join(folder, "HS01.TMP"), "rb").read()
    count = struct.unpack_from("<h", data, 35)[0]
    lines = []
    for i in range(count):
        base = 379 + 219 * i
        x, y = struct.unpack_from("<ff", data, base)
        height = struct.unpack_from("<f", data, base + 22)[0]
        rotation = struct.unpack_from("<f", data, base + 48)[0]
        length = data[base + 57]
        text = data[base + 58:base + 58 + length]
        layer = struct.unpack_from("<H", data, base + 158)[0]
        lines.append((layer, x, y, height, rotation, text))
    return lines


def main():
    dxf, folder, max_layer, tolerance = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
    doc = ezdxf.readfile(dxf)
    layers = max_layer + 1
    expected, texts = ezdxf_geometry(doc, layers)
    failures = 0
    compared = 0
    for n in range(layers):
        ours = layer_file(folder, n)
        theirs = expected.get(n, [])
        if not ours and not theirs:
            continue
        compared += 1
        our_points = np.concatenate(ours) if ours else np.zeros((0, 2))
        their_points = np.concatenate(theirs) if theirs else np.zeros((0, 2))
        d1, p1 = worst_distance(our_points, theirs)
        d2, p2 = worst_distance(their_points, ours)
        if d1 > tolerance or d2 > tolerance:
            failures += 1
            print("layer %d: ours off by %.4f at %s, ezdxf's off by %.4f at %s" % (n, d1, p1, d2, p2))
    if compared == 0:
        print("no geometry compared")
        failures += 1

    ours = sorted(sign_texts(folder), key=lambda t: (round(t[1], 2), round(t[2], 2)))
    theirs = []
    for number, e in texts:
        align, p1, p2 = e.get_pos()
        position = p1 if align == "LEFT" else (p2 if p2 is not None else p1)
        value = e.dxf.text.encode("cp850")
        theirs.append((number, position[0], position[1], e.dxf.height, e.dxf.rotation, value))
    theirs.sort(key=lambda t: (round(t[1], 2), round(t[2], 2)))
    if len(ours) != len(theirs):
        failures += 1
        print("texts: %d in the sign text, %d in the drawing" % (len(ours), len(theirs)))
    for a, b in zip(ours, theirs):
        same = (a[0] == b[0] and abs(a[1] - b[1]) <= tolerance and abs(a[2] - b[2]) <= tolerance
                and abs(a[3] - b[3]) <= 1e-4 and abs(a[4] - b[4]) <= 1e-3 and a[5] == b[5])
        if not same:
            failures += 1
            print("text differs: ours %s, ezdxf %s" % (a, b))
    print("%d layers and %d texts compared, %d differences" % (compared, len(theirs), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
