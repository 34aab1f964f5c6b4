/*
 * Repairs damaged numbers in vector records and writes the repaired blocks back into their files.
 * RepairVectorRecord picks one rule per value from the record's op and counts the changes;
 * ValidateVectorFile runs it over a file block by block; ValidateLayerFiles does that for each
 * layer file and adds up the counts. The fixes argument carries both results between them: a count
 * of 0 or more, or -1 when the user cancelled, so test its sign before adding it.
 */
#include "core/LayerValidation.h"

#include <bit>
#include <cmath>
#include <memory>

#include "core/CheckedFiles.h"
#include "core/FilePassHooks.h"
#include "core/VectorChannels.h"

namespace zevo {

namespace {

constexpr float kMostCoordinate = 100000.0f;
constexpr float kMostCount = 999999.0f;
// One turn as the float sweeps hold it: a whole circle is written with this value, which
// lies a little above 2 pi; it is not damage.
constexpr float kTurn = 6.28318548f;
constexpr float kTurnDegrees = 360.0f;

// The seven high bits of the exponent all set: not a number, infinite, or 2^127 and more.
bool IsBad(float v) {
    constexpr uint32_t kHighExponent = 0x7F000000u;
    // The mask leaves out the sign bit, so negative values are judged alike. Infinity (0x7F800000)
    // and 2^127 (0x7F000000) both match.
    return (std::bit_cast<uint32_t>(v) & kHighExponent) == kHighExponent;
}

// Each rule gives true when it changed the value.
bool Coordinate(float& v, float replacement) {
    if (!IsBad(v) && std::fabs(v) <= kMostCoordinate) return false;
    v = replacement;
    return true;
}

// Removes the whole turns of the period; a value that is not finite becomes 0.
bool WholeTurns(float& v, float period) {
    if (!IsBad(v) && std::fabs(v) <= period) return false;
    // fmod keeps the sign of v: with period 360, -450 becomes -90 and 720 becomes 0. A finite
    // value of 2^127 or more is reduced too, not zeroed.
    v = std::isfinite(v) ? static_cast<float>(std::fmod(static_cast<double>(v), static_cast<double>(period))) : 0.0f;
    return true;
}

bool Count(float& v) {
    if (!IsBad(v) && std::fabs(v) <= kMostCount) return false;
    v = 0.0f;
    return true;
}

bool Range(float& v, float low, float high) {
    // A NaN fails both comparisons and so falls through to 0. The ranges passed in
    // RepairVectorRecord all contain 0, so a repaired value passes the next run.
    if (v >= low && v <= high) return false;
    v = 0.0f;
    return true;
}

// The minimum Z of an extents head: negative (-0 included) or bad becomes 0.
bool NotNegative(float& v) {
    // Testing the sign bit rather than v < 0 also catches -0. There is no upper limit short of a
    // bad value.
    if (!std::signbit(v) && !IsBad(v)) return false;
    v = 0.0f;
    return true;
}

}  // namespace

int RepairVectorRecord(TVectorRecord& r) {
    // The rules take float references, which the unaligned floats of a 13-byte record cannot
    // supply, hence the local copies.
    float x = r.X, y = r.Y, z = r.Z;
    int fixes = 0;
    switch (r.Op) {
        case op::ExtentsMin:
        case op::HeaderFourth:
            // The bool results are added, not joined with ||, so every rule runs even after one
            // has made a repair.
            fixes = Coordinate(x, 0) + Coordinate(y, 0) + NotNegative(z);
            break;
        case op::ExtentsMax:
        case op::Point:
        case op::ContourStart:
        case op::Point3D:
        case op::Bezier1:
        case op::Bezier2:
        case op::BezierEnd:
        case op::SplineEdge:
        case op::SplinePoint:
        case op::SmoothControl:
        case op::SmoothEnd:
        case op::RapidMove:
        case op::Reserved129:
        case op::ToolGeometry:
        case op::ToolZero:
        case op::ToolFunction:
        case op::ToolFeed:
        case op::ZCorrection:
            fixes = Coordinate(x, 0) + Coordinate(y, 0) + Coordinate(z, 0);
            break;
        case op::HeaderThird: fixes = Coordinate(x, 1) + Coordinate(y, 0) + Coordinate(z, 0); break;
        case op::Arc: fixes = Coordinate(x, 0) + WholeTurns(y, kTurn) + WholeTurns(z, kTurn); break;
        case op::PenChange: fixes = Range(x, -1, 50); break;
        case 132: fixes = WholeTurns(x, kTurnDegrees) + Coordinate(y, 0) + Coordinate(z, 0); break;
        case 133: fixes = Range(x, 0, 3) + Range(y, 0, 100) + Coordinate(z, 0); break;
        case op::ToolBall: fixes = Coordinate(x, 0) + Coordinate(y, 0); break;
        case op::ToolSpeed: fixes = Range(x, 0, kMostCoordinate) + Count(y) + Range(z, 0, 9999); break;
        default: return 0;
    }
    r.X = x;
    r.Y = y;
    r.Z = z;
    return fixes;
}

void ValidateVectorFile(const std::string& name, int32_t& fixes) {
    fixes = 0;
    if (!FileOrMatchExists(name)) return;
    TFileVar f;
    AssignFileChecked(f, name);
    ResetFileChecked(f, sizeof(TVectorRecord), 2);
    if (!f.IsOpen()) return;
    auto block = std::make_unique<TVectorRecord[]>(kBlockRecords);
    int64_t start = 0;
    uint16_t read = 0;
    do {
        // A block shorter than kBlockRecords ends the loop; a file of exactly full blocks takes
        // one more read that gives 0 records.
        BlockReadChecked(f, block.get(), kBlockRecords, read);
        int32_t blockFixes = 0;
        for (uint16_t i = 0; i < read; ++i) blockFixes += RepairVectorRecord(block[i]);
        if (blockFixes > 0) {
            // Reading moved the position past the block, so go back to its first record; start
            // counts records, not bytes. After the write the position is again at the next block.
            SeekFile(f, start);
            uint16_t written = 0;
            BlockWriteChecked(f, block.get(), read, written);
            // A short write ends the pass before this block's repairs are counted.
            if (written != read) break;
            fixes += blockFixes;
        }
        start += read;
        if (PassEscapeHook()) {
            fixes = -1;
            break;
        }
    } while (read == kBlockRecords);
    CloseFileChecked(f);
}

int ValidateLayerFiles() {
    int total = 0;
    for (int n = 0; n <= MaxLayer; ++n) {
        int32_t fixes = 0;
        ValidateVectorFile(LayerFileName(n), fixes);
        if (fixes < 0) break;
        total += fixes;
    }
    return total;
}

}  // namespace zevo
