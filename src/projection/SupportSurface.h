// The support-point surface of the projection workspace: a regular grid of heights typed
// in by the user, spaced over the plate (or over one half of it, the other half mirrored),
// interpolated by cubic Hermite curves first along the grid rows and then across them.
// The tangents of the curves come from a cubic spline through each grid row and each grid
// column (clamped: both end tangents 0).
//
// The grid. a x b support points; around them one border row and column on each side, so
// the grid has C = a + 2 columns and R = b + 2 rows of 32-bit heights, row by row from the
// bottom, each row from the left. Support point (i, j), i = 0..a-1, j = 0..b-1, is grid
// value (j + 1) C + (i + 1) and lies at (area min x + i dx, area min y + j dy). The border
// values continue the grid straight (ComputeSupportBorder) so that the curves towards the
// plate edge have somewhere to go. With symmetry "X" the a points cover the left half of
// the plate, the last on its middle, and the right half mirrors them; "Y" likewise.
//
// Files, both of the same layout (little-endian): the 46-byte TSupportGridHeader followed
// by the C x R heights.
//   kSupportGridWorkFile  "HProjSPK.TMP", the grid between two runs of the kind's loop
//   "*.SPT"               grids the user saved
// A header is taken only when CheckSupportGridBytes accepts it: C = a + 2, R = b + 2 with a
// and b in 3..998, C x R at most kMaxSupportGridValues, a known symmetry and height mode,
// the interval counts that a, b and the symmetry give, a finite area of positive size that dx
// and dy divide into those intervals, and the heights complete behind the header.
//
// Messages: 28 (a work file or grid file too short or damaged: the grid is not taken), 42
// (no work file), 264 (a grid of more than kMaxSupportGridValues or fewer than 4 values is
// not made), 1166 (the Yes/No question when heights outside -1000..1000 were cut back).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ProjectionSections.h"
#include "core/ScreenLayout.h"

namespace zevo {

inline constexpr const char* kSupportGridWorkFile = "HProjSPK.TMP";
inline constexpr const char* kSupportGridExtension = ".SPT";

inline constexpr int32_t kMaxSupportGridValues = 16370;
inline constexpr int32_t kMinSupportGridValues = 4;
inline constexpr int16_t kMinSupportPoints = 3;
inline constexpr int16_t kMaxSupportPoints = 998;
inline constexpr float kSupportHeightLimit = 1000.0f;
// The Hermite curves are sampled at kHermiteSteps + 1 parameters 0, 0.1 ... 1.
inline constexpr int kHermiteSteps = 10;

inline constexpr uint8_t kSymmetryNone = '0';
inline constexpr uint8_t kSymmetryX = 'X';
inline constexpr uint8_t kSymmetryY = 'Y';
// Height modes: "N" heights rise from the lowest support point, "K" they fall from the
// highest.
inline constexpr uint8_t kHeightModeN = 'N';
inline constexpr uint8_t kHeightModeK = 'K';

#pragma pack(push, 1)
struct TSupportGridHeader {
    int16_t Count;       // C x R, 0 for no grid
    int16_t PointsX;     // a
    int16_t PointsY;     // b
    int16_t Columns;     // C = a + 2
    int16_t Rows;        // R = b + 2
    uint8_t Symmetry;    // '0', 'X' or 'Y'
    uint8_t HeightMode;  // 'N' or 'K'
    int16_t IntervalsX;  // a - 1, with symmetry X 2a - 2
    int16_t IntervalsY;  // b - 1, with symmetry Y 2b - 2
    float SpacingX;      // dx: area width / IntervalsX
    float SpacingY;      // dy: area height / IntervalsY
    float Top;           // the largest support height
    TWorldRect Area;     // the plate the grid was spaced for
};
#pragma pack(pop)
static_assert(sizeof(TSupportGridHeader) == 46);
static_assert(offsetof(TSupportGridHeader, Symmetry) == 10 && offsetof(TSupportGridHeader, IntervalsX) == 12);
static_assert(offsetof(TSupportGridHeader, SpacingX) == 16 && offsetof(TSupportGridHeader, Top) == 24);
static_assert(offsetof(TSupportGridHeader, Area) == 28);

// The grid in memory: five arrays of C x R values, made and dropped together.
struct TSupportGrid {
    std::vector<float> Heights;
    std::vector<float> RowTangentX, RowTangentH;     // along the rows: spacing part, height part
    std::vector<float> ColumnTangentY, ColumnTangentH;  // along the columns
};

// The cubic Hermite basis at kHermiteSteps + 1 samples.
struct THermiteBasisTable {
    std::array<float, kHermiteSteps + 1> T{}, H00{}, H01{}, H10{}, H11{};
};

// What an evaluation of the surface needs beyond the grid.
struct TSupportSurfaceState {
    float SymmetryCentre = 0;
    THermiteBasisTable Basis;
    float Smallest = 0, Largest = 0, Range = 0;
    // The projection: the plate widened by half the step, and the clearance.
    TWorldRect Bounds;
    float Clearance = 0;
};

// ---- Module state ------------------------------------------------------------------------

extern TSupportGridHeader SupportGridHeader;
extern TSupportGrid SupportGrid;
extern TSupportSurfaceState SupportSurfaceState;

// The default header, no grid, a cleared evaluation.
void ResetSupportSurface();

// ---- Grid and header -----------------------------------------------------------------------

// Count 0, a = b = 3, C = R = 5, symmetry '0', mode 'N', intervals, spacings and top 0,
// area PlateRect; the grid is dropped.
void ResetSupportGridHeader();
// C, R, the interval counts, dx, dy and the area from a, b, the symmetry and PlateRect.
void UpdateSupportGridHeader(TSupportGridHeader& header);
// Makes the five arrays for C x R values of the header (heights 0) and sets its count.
// More than kMaxSupportGridValues or fewer than 4 values: message 264, count 0, no grid,
// false.
bool AllocSupportGrid();
void FreeSupportGrid();
// True when a grid with more than 2 values is there (the projection and the pictures).
bool SupportGridUsable();
// Index of grid value (column, row).
inline size_t SupportGridIndex(const TSupportGridHeader& header, int column, int row) {
    return static_cast<size_t>(row) * static_cast<size_t>(header.Columns) + static_cast<size_t>(column);
}

// ---- The surface ---------------------------------------------------------------------------

// The border rows and columns from the support points: rows 0 and R-1, then columns 0 and
// C-1 continue their line straight, then each corner takes the mean of its two neighbours.
void ComputeSupportBorder(const TSupportGridHeader& header, std::vector<float>& heights);
// The tangents of a line of count points at the given spacing, values[k x stride]: both
// ends 0, the inner ones from D(k-1) + 4 D(k) + D(k+1) = 3 (P(k+1) - P(k-1)) solved
// forwards and back. Spacing parts go to spacingPart, height parts to heightPart (same
// stride).
void SolveLineTangents(const float* values, size_t stride, int count, float spacing, float* spacingPart,
                       float* heightPart);
// The tangents of every grid row (spacing dx), then of every grid column (spacing dy).
void SolveRowTangents(const TSupportGridHeader& header, TSupportGrid& grid);
void SolveColumnTangents(const TSupportGridHeader& header, TSupportGrid& grid);

// t(0) = 0 and t(k+1) = t(k) + 1/n summed in 32-bit floats, with the four basis values.
void BuildHermiteBasisTable(THermiteBasisTable& table);

// A point or a tangent of a Hermite curve: abscissa part and ordinate part.
struct THermitePair {
    float A = 0, O = 0;
};
// The ordinate of the curve from p0 to p1 with tangents t0, t1 at abscissa d: the sample
// nearest to d is found in the table, walked to the two samples around d and interpolated
// linearly between them. Beyond the first or last sample the nearest pair of samples is
// extended. Two samples at one abscissa give the ordinate of the first.
float HermiteCurveValueAt(const THermiteBasisTable& table, THermitePair p0, THermitePair p1, THermitePair t0,
                          THermitePair t1, float d);

// The surface height at the plan point (world mm); needs PrepareSupportSurface. Points
// outside the support points are evaluated on the curves towards the border, at most one
// spacing beyond the last support point.
float SupportSurfaceHeight(float x, float y);
// Everything an evaluation needs: the symmetry centre, the basis table, with compensate
// the grid offset by the ball radius of the record along its slopes (mode K adds, mode N
// subtracts), the smallest and largest support height (the largest becomes the header's
// top) and the tangents. smallest and range are given back.
void PrepareSupportSurface(bool compensate, const TProjectionRecord& record, float& smallest, float& range);
// The projection's bounds: the plate widened by half of step, and the record's clearance.
void SetSupportProjectionBounds(float step, float clearance);
// The height the projector adds at (x, y): the point clamped into the bounds, the surface
// height capped at half the clearance above the top; mode K top - h, mode N h - smallest.
float SupportProjectionHeight(float x, float y);

// ---- Files -----------------------------------------------------------------------------------

// True when the bytes hold a grid file that can be taken whole (see the top); header is
// then its header.
bool CheckSupportGridBytes(const std::vector<uint8_t>& bytes, TSupportGridHeader& header);
// The bytes of a grid file of the current header and grid.
std::vector<uint8_t> SupportGridFileBytes();
// Takes a checked grid file: the header, a new grid, its heights. False (and no grid) when
// the allocation is refused.
bool TakeSupportGridBytes(const std::vector<uint8_t>& bytes, const TSupportGridHeader& header);
// The whole file into bytes; false (without a message) when it cannot be read.
bool ReadSupportGridFile(const std::string& path, std::vector<uint8_t>& bytes);
// Writes the current header and grid to the file through a temporary (user files durably).
bool WriteSupportGridFile(const std::string& path, bool userFile);

// ClampSupportHeights, then with a grid the work file rewritten with header and heights.
void SaveSupportGridWorkFile();
// No work file or one shorter than a header: message 42, false. A damaged or short one:
// count 0, message 28, false. Else the grid is made from it, clamped, and true.
bool LoadSupportGridWorkFile();
// With a grid and a work file, header and heights read again (dropping a compensation);
// a work file that no longer holds a grid leaves the grid as it is. Then clamped.
void ReloadSupportGridWorkFile();
// Heights above 1000 become 1000, below -1000 become -1000, others not a number 0; when
// one changed, question 1166, and Yes drops the grid. True when one changed.
bool ClampSupportHeights();

}  // namespace zevo
