#!/usr/bin/python3
"""Writes the DXF fixtures of the DXF import tests with ezdxf (python3-ezdxf).

  make_dxf_fixtures.py <folder>

writes drawing_r12.dxf, drawing_r2000.dxf and drawing_r2018.dxf: lines, 2D polylines with
bulges, arcs, circles, texts (left and centred, one with umlauts) and nested, scaled, rotated
and mirrored inserts on several layers; from R2000 on also light-weight polylines, ellipses
and splines. It also writes fit_splines.dxf: splines given only by their fit points, with
and without end tangents, one of them in a rotated and scaled insert. The files are checked
in; run this again only to change them.
"""
import os
import sys

import ezdxf

LAYERS = ["WALLS", "HOLES", "CURVES", "TEXTS", "BLOCKS"]


def polyline(space, version, points, closed, layer):
    """A 2D polyline of (x, y, bulge) points: LWPOLYLINE from R2000 on, POLYLINE in R12."""
    if version == "R12":
        space.add_polyline2d(points, format="xyb", close=closed, dxfattribs={"layer": layer})
    else:
        space.add_lwpolyline(points, format="xyb", close=closed, dxfattribs={"layer": layer})


def text(space, value, position, align, height, rotation):
    t = space.add_text(value, dxfattribs={"layer": "TEXTS", "height": height, "rotation": rotation})
    t.set_pos(position, align=align)


def write(version, path):
    doc = ezdxf.new(version)
    for name in LAYERS:
        doc.layers.new(name)
    msp = doc.modelspace()

    msp.add_line((0, 0), (50, 0), dxfattribs={"layer": "WALLS"})
    msp.add_line((50, 0), (50, 30), dxfattribs={"layer": "WALLS"})
    msp.add_polyline2d([(0, 10, 0.5), (20, 10, -1), (30, 20, 0), (10, 25, 0)], format="xyb", close=True,
                       dxfattribs={"layer": "WALLS"})
    msp.add_polyline2d([(60, 0, 0.25), (80, 5, 0), (90, 0, 0)], format="xyb", dxfattribs={"layer": "WALLS"})

    msp.add_circle((20, -20), 7.5, dxfattribs={"layer": "HOLES"})
    msp.add_arc((50, -20), 10, 30, 250, dxfattribs={"layer": "HOLES"})
    msp.add_arc((80, -20), 6, 300, 60, dxfattribs={"layer": "HOLES"})

    text(msp, "Hallo", (5, 60), "LEFT", 2.5, 15)
    text(msp, "Mitte", (40, 60), "CENTER", 5, 0)
    text(msp, "Gr\u00fc\u00dfe", (70, 60), "MIDDLE_CENTER", 3.5, 90)

    inner = doc.blocks.new("INNER")
    inner.add_line((0, 0), (10, 0), dxfattribs={"layer": "BLOCKS"})
    inner.add_circle((5, 5), 3, dxfattribs={"layer": "BLOCKS"})
    inner.add_arc((0, 0), 5, 0, 120, dxfattribs={"layer": "HOLES"})
    outer = doc.blocks.new("OUTER", base_point=(2, 1))
    outer.add_blockref("INNER", (20, 0), dxfattribs={"xscale": 1.5, "yscale": 1.5, "rotation": 45})
    outer.add_arc((0, 0), 4, 0, 90, dxfattribs={"layer": "BLOCKS"})
    polyline(outer, version, [(0, -5, 0), (8, -5, 0.4), (8, -10, 0)], False, "BLOCKS")
    ring = doc.blocks.new("RING")
    ring.add_circle((0, 0), 5, dxfattribs={"layer": "BLOCKS"})
    ring.add_arc((0, 0), 8, 45, 135, dxfattribs={"layer": "BLOCKS"})

    msp.add_blockref("OUTER", (100, 50), dxfattribs={"xscale": 2, "yscale": 2, "rotation": 30, "layer": "BLOCKS"})
    msp.add_blockref("OUTER", (0, -60), dxfattribs={"xscale": -1, "yscale": 1, "layer": "BLOCKS"})
    msp.add_blockref("RING", (150, 0), dxfattribs={"xscale": 2, "yscale": 1, "layer": "BLOCKS"})

    if version != "R12":
        polyline(msp, version, [(100, -40, 0), (120, -40, 1), (120, -30, 0), (100, -30, 0)], True, "WALLS")
        msp.add_ellipse((150, -40), major_axis=(12, 4), ratio=0.5, start_param=0, end_param=6.283185307179586,
                        dxfattribs={"layer": "CURVES"})
        msp.add_ellipse((180, -40), major_axis=(0, 8), ratio=0.25, start_param=0.5, end_param=4.0,
                        dxfattribs={"layer": "CURVES"})
        msp.add_open_spline([(0, 80), (10, 95), (25, 70), (40, 90), (55, 80)], degree=3,
                            dxfattribs={"layer": "CURVES"})
        msp.add_spline_control_frame([(70, 80), (80, 90), (95, 85), (100, 70)], dxfattribs={"layer": "CURVES"})
        curves = doc.blocks.new("CURVES")
        curves.add_ellipse((0, 0), major_axis=(6, 0), ratio=0.5, dxfattribs={"layer": "CURVES"})
        curves.add_open_spline([(0, 0), (5, 8), (10, -4), (15, 3)], dxfattribs={"layer": "CURVES"})
        msp.add_blockref("CURVES", (200, 60), dxfattribs={"xscale": 1.5, "yscale": 1.5, "rotation": 60})
    doc.saveas(path)


def write_fit_splines(path):
    doc = ezdxf.new("R2000")
    doc.layers.add("CURVES")
    msp = doc.modelspace()
    msp.add_spline([(0, 0), (20, 30), (40, -10), (60, 25), (80, 0)], dxfattribs={"layer": "CURVES"})
    tangent = msp.add_spline([(0, 50), (15, 70), (35, 55), (50, 75)], dxfattribs={"layer": "CURVES"})
    tangent.dxf.start_tangent = (0, 1, 0)
    tangent.dxf.end_tangent = (1, -1, 0)
    block = doc.blocks.new("WAVE")
    turned = block.add_spline([(0, 0), (10, 12), (25, -6), (40, 8)], dxfattribs={"layer": "CURVES"})
    turned.dxf.start_tangent = (1, 1, 0)
    turned.dxf.end_tangent = (1, 0, 0)
    msp.add_blockref("WAVE", (120, 20), dxfattribs={"xscale": 1.5, "yscale": 1.5, "rotation": 40,
                                                     "layer": "CURVES"})
    doc.saveas(path)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "fixtures", "dxf")
    os.makedirs(folder, exist_ok=True)
    for version in ("R12", "R2000", "R2018"):
        write(version, os.path.join(folder, "drawing_%s.dxf" % version.lower()))
    write_fit_splines(os.path.join(folder, "fit_splines.dxf"))


if __name__ == "__main__":
    main()
