#!/bin/sh
# Remakes the navigator page pictures: ImageMagick draws each picture as raw 8-bit grey
# levels; the BMP is then written with the identity grey palette (index i = grey i, i, i),
# so that a pixel's index is its grey level as the navigator reads it.
set -e
cd "$(dirname "$0")"
make_bmp() {  # name width height, the grey levels on stdin
python3 -c '
import struct, sys
name, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
grey = sys.stdin.buffer.read()
assert len(grey) == w * h
stride = (w + 3) & ~3
rows = b"".join(grey[(h - 1 - r) * w:(h - r) * w] + bytes(stride - w) for r in range(h))
palette = b"".join(bytes((i, i, i, 0)) for i in range(256))
offset = 14 + 40 + 1024
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(rows), 2835, 2835, 256, 0)
head = b"BM" + struct.pack("<IHHI", offset + len(rows), 0, 0, offset)
open(name, "wb").write(head + info + palette + rows)
' "$1" "$2" "$3"
}
convert -size 113x150 gradient:white-gray30 -rotate 90 -fill black -draw "rectangle 10,10 139,102" \
  -fill white -draw "rectangle 14,14 135,98" -fill gray30 -draw "rectangle 30,50 120,62" \
  -colorspace Gray -depth 8 gray:- | make_bmp NavSchild.BMP 150 113
convert -size 380x88 xc:gray85 -fill gray40 -draw "roundrectangle 4,4 375,83 8,8" -fill gray90 \
  -draw "circle 40,44 40,30" -draw "circle 340,44 340,30" -draw "rectangle 90,24 290,64" \
  -colorspace Gray -depth 8 gray:- | make_bmp NavFront.BMP 380 88
convert -size 150x226 gradient:white-gray60 -rotate 90 -fill gray50 -draw "rectangle 60,10 166,60" \
  -fill gray20 -draw "rectangle 20,60 206,140" -fill white -draw "rectangle 60,90 166,110" \
  -colorspace Gray -depth 8 gray:- | make_bmp NavStempel.BMP 226 150
