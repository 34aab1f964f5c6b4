// The start of the Python scripts that check written vector files with Shapely:
// contours(path) gives the point lists of a file of 13-byte records, a new list at every
// op-11 start, points taken from ops 10, 11 and 12. A check script is this text followed
// by its own.
#pragma once

namespace zevo::test {

inline constexpr const char* kPythonContourReader = R"PY(
import struct, sys

def contours(path):
    data = open(path, 'rb').read()
    out = []
    for op, x, y, z in struct.iter_unpack('<Bfff', data[:len(data) // 13 * 13]):
        if op == 11:
            out.append([])
        if op in (10, 11, 12) and out:
            out[-1].append((x, y))
    return out
)PY";

}  // namespace zevo::test
