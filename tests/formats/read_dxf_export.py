"""Reads a DXF file written by the export with ezdxf's recovering reader and prints its
audit and its entities, one a line, for the test to compare with the source records:

  AUDIT <errors> <fixes>
  LINE <layer> <x1> <y1> <x2> <y2>
  ARC <layer> <cx> <cy> <radius> <start> <end>
  POLYLINE <layer> <vertex count> <x y z of each vertex ...>

Exit code 1 when the file cannot be read or the audit finds errors."""
import sys

from ezdxf import recover


def main():
    doc, auditor = recover.readfile(sys.argv[1])
    print("AUDIT", len(auditor.errors), len(auditor.fixes))
    for e in doc.modelspace():
        kind = e.dxftype()
        layer = e.dxf.layer
        if kind == "LINE":
            s, t = e.dxf.start, e.dxf.end
            print("LINE", layer, repr(s.x), repr(s.y), repr(t.x), repr(t.y))
        elif kind == "ARC":
            c = e.dxf.center
            print("ARC", layer, repr(c.x), repr(c.y), repr(e.dxf.radius), repr(e.dxf.start_angle),
                  repr(e.dxf.end_angle))
        elif kind == "POLYLINE":
            points = [v.dxf.location for v in e.vertices]
            values = " ".join(f"{p.x!r} {p.y!r} {p.z!r}" for p in points)
            print("POLYLINE", layer, len(points), values)
        else:
            print("OTHER", kind)
    return 1 if auditor.has_errors else 0


if __name__ == "__main__":
    sys.exit(main())
