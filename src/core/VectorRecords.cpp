/*
 * Sets up empty extents, turns file names into record kinds and works out the extents of a vector
 * file. The extents reader gets channel and record width from the kind, tries the first two
 * records as a head, and scans the points only when that gives no usable span.
 */
#include "core/VectorRecords.h"

#include <algorithm>
#include <cctype>

#include "core/Messages.h"
#include "core/VectorChannels.h"

namespace zevo {

void ClearVectorRecord(TVectorRecord& record) { std::memset(&record, 0, sizeof record); }

// Minima start at 100000 and maxima at -100000, so the first point replaces both: after one point
// at X 20 both are 20.
void InitBounds3D(TExtentsPair& pair) {
    pair.Min = TVectorRecord{op::ExtentsMin, kEmptyExtent, kEmptyExtent, 0.0f};
    pair.Max = TVectorRecord{op::ExtentsMax, -kEmptyExtent, -kEmptyExtent, 0.0f};
}

void InitBounds2D(TExtentsPair2D& pair) {
    pair.Min = TVectorRecord2D{op::ExtentsMin, kEmptyExtent, kEmptyExtent};
    pair.Max = TVectorRecord2D{op::ExtentsMax, -kEmptyExtent, -kEmptyExtent};
}

void VectorRecord2DTo3D(TVectorRecord& target, const TVectorRecord2D& source) {
    target.Op = source.Op;
    target.X = source.X;
    target.Y = source.Y;
    target.Z = 0.0f;
}

int VectorFileKindOf(const std::string& name) {
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    // The first extension found anywhere in the name decides, in this order.
    static constexpr struct {
        const char* ext;
        int kind;
    } kKinds[] = {{".LG1", 1}, {".H2R", 3}, {".TMP", 1}, {".RLF", 9},
                  {".HRL", 11}, {".TMR", 9}, {".SLD", 5}, {".PLI", 3}};
    // Table order beats position in the name: "A.TMP.H2R" gives 3, as .H2R is tested before .TMP.
    for (const auto& k : kKinds)
        if (upper.find(k.ext) != std::string::npos) return k.kind;
    return 0;
}

int GetVectorFileKind(const std::string& name) {
    int kind = VectorFileKindOf(name);
    if (kind == 0) ShowErrorMessage(1);
    return kind;
}

namespace {
// Each bound is tested on its own, because the first point in an empty pair must set minimum and
// maximum together.
void Widen(TExtentsPair& pair, float x, float y, float z, bool withZ) {
    // Packed fields: compare by value, never through references.
    if (x < pair.Min.X) pair.Min.X = x;
    if (y < pair.Min.Y) pair.Min.Y = y;
    if (x > pair.Max.X) pair.Max.X = x;
    if (y > pair.Max.Y) pair.Max.Y = y;
    if (withZ) {
        if (z < pair.Min.Z) pair.Min.Z = z;
        if (z > pair.Max.Z) pair.Max.Z = z;
    }
}

// Ops 1 and 5 do not count, so a scan from record 0 passes over the head.
bool CountsForExtents(uint8_t o) {
    return o == op::Point || o == op::ContourStart || o == op::Point3D || o == op::SplinePoint;
}
}  // namespace

// Reads the file through a channel of its kind (read only). The pair stays empty for
// an unknown kind or a file that cannot be opened; a file of fewer than two records
// gives the all-zero pair.
void GetFileBounds(const std::string& name, TExtentsPair& pair) {
    InitBounds3D(pair);
    const int kind = GetVectorFileKind(name);
    if (kind == 0) return;
    const bool wide = kind == 1;
    AllocChannelBuffer(kind, true);
    uint8_t ch = 0;
    OpenChannel(name, static_cast<uint8_t>(kind), ch, 0);
    if (ch == 0) {
        AllocChannelBuffer(kind, false);
        return;
    }
    uint16_t got = 0;
    ReadChannel(ch, 2, got);
    if (got < 2) {
        pair.Min = TVectorRecord{op::ExtentsMin, 0, 0, 0};
        pair.Max = TVectorRecord{op::ExtentsMax, 0, 0, 0};
    } else {
        TVectorRecord first{}, second{};
        if (wide) {
            first = RecordBuffer[0];
            second = RecordBuffer[1];
        } else {
            VectorRecord2DTo3D(first, RecordBuffer2D[0]);
            VectorRecord2DTo3D(second, RecordBuffer2D[1]);
        }
        // Without op 1 the pair stays empty, and its span of -100000 - 100000 = -200000 leads to
        // the scan below.
        if (first.Op == op::ExtentsMin) {
            pair.Min = first;
            pair.Max = second;
        }
        if (pair.Max.X - pair.Min.X <= 0.1f || pair.Max.Y - pair.Min.Y <= 0.1f) {
            // The head is missing or too narrow: the points decide.
            InitBounds3D(pair);
            // Starting from 0 would keep 0 in the Z range; this way points at Z -3 and -1 give a
            // maximum of -1.
            if (wide) {
                pair.Min.Z = 10000.0f;
                pair.Max.Z = -10000.0f;
            }
            // Without a head the two records already read may be points, so the scan starts over.
            SeekChannel(ch, 0);
            do {
                // A short block ends the loop; an exact multiple of the block size takes one more
                // read, which returns 0.
                ReadChannel(ch, kBlockRecords, got);
                for (uint16_t i = 0; i < got; ++i) {
                    if (wide) {
                        const TVectorRecord& r = RecordBuffer[i];
                        if (CountsForExtents(r.Op)) Widen(pair, r.X, r.Y, r.Z, true);
                    } else {
                        const TVectorRecord2D& r = RecordBuffer2D[i];
                        if (CountsForExtents(r.Op)) Widen(pair, r.X, r.Y, 0.0f, false);
                    }
                }
            } while (got == kBlockRecords);
        }
        if (!wide) {
            pair.Min.Z = 0.0f;
            pair.Max.Z = 0.0f;
        }
    }
    // The second record was taken as the maxima without checking its op, so both ops are set here.
    pair.Min.Op = op::ExtentsMin;
    pair.Max.Op = op::ExtentsMax;
    CloseChannel(ch);
    AllocChannelBuffer(kind, false);
}

}  // namespace zevo
