// Rolling a flat drawing onto the relief (code 8798 of the projection workspace and of the
// relief-projection loop): the current layer file is stretched in the plane so that, once
// it is projected onto the relief working file, distances measured along the relief
// surface equal those of the flat drawing. Two kinds:
//   along a direction   from an axis point (record.Values2754: axis X, Y, direction angle
//                       in degrees counter-clockwise from +X, smallest sampling step); the
//                       drawing is turned so that the direction is +X, every X is rolled
//                       from the axis point with the arc-length tables of the direction and
//                       of its opposite, and the drawing is turned back;
//   over an area        from the centre of the drawing, with a grid of ratios along X and
//                       along Y (at most 1001 x 1001 points, steps of at least 0.1 mm).
// Both rewrite the current layer file in place after an undo snapshot, through its ".BAK"
// name; a file error leaves CalcErrorCode set and the backup in place. Op-10 records lose
// their Z; ops 11 and 27 start a contour (the area kind writes op 27 as op 11); every
// other record is copied unchanged.
//
// Heights are those of the relief working file (ReliefFileName): bilinear over the four
// cells around a point, raw heights x ZStep (float reliefs: mm), cell indices clamped to
// the relief. The relief is read into memory when it fits, else cell by cell from disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Hook.h"
#include "core/ProjectionSections.h"
#include "core/ReliefMemory.h"
#include "core/VectorRecords.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

// Messages of rolling.
inline constexpr int16_t kMsgRollingMenuTitle = 3245;
inline constexpr int16_t kMsgRollAlongDirection = 3246;
inline constexpr int16_t kMsgRollInArea = 3247;
inline constexpr int16_t kMsgRollingAxisCaption = 2176;
inline constexpr int16_t kMsgRollingAngle = 2174;
inline constexpr int16_t kMsgRollingStep = 2175;
inline constexpr int16_t kMsgRollingAxisX = 947;
inline constexpr int16_t kMsgRollingAxisY = 948;
inline constexpr int16_t kMsgRollingNeedsDrawing = 2181;
inline constexpr int16_t kMsgRollingLayerEmpty = 3215;
inline constexpr int16_t kMsgRollingOutside1 = 1505;
inline constexpr int16_t kMsgRollingOutside2 = 2177;
inline constexpr int16_t kMsgRollingOutside3 = 2178;
inline constexpr int16_t kMsgRollingAxisOff1 = 609;
inline constexpr int16_t kMsgRollingAxisOff2 = 2179;
inline constexpr int16_t kMsgRollingAxisOff3 = 2180;

// The most samples of one arc-length table and the most grid steps per side of the area.
inline constexpr int32_t kRollingMaxSamples = 20000;
inline constexpr int32_t kRollingMaxGridSteps = 500;
inline constexpr float kRollingSmallestGridStep = 0.1f;

// Heights of the relief working file for rolling (see above).
class TRollingHeights {
public:
    // Reads the header and, with inMemory, every row; a relief that cannot be held in
    // memory is read from disk. False when the file holds no readable relief.
    bool Open(const std::string& name, bool inMemory = true);
    // Height in mm at (x, y).
    [[nodiscard]] double HeightAt(double x, double y);
    [[nodiscard]] const TReliefHeader& Header() const { return relief_.Header; }
    [[nodiscard]] bool InMemory() const { return relief_.HasRows(); }

private:
    double Cell(int32_t column, int32_t row);
    TMemoryRelief relief_;
    TFileVar file_;
    bool float_ = false;
};

// The arc-length table of one direction: Ratio[k] is the planar distance from the axis
// point to sample k divided by the arc length over the relief to it (Arc[k]); Ratio[0] is
// 1 and Arc[0] 0; samples 1 .. Samples lie Step apart.
struct TRollingTable {
    float Step = 0.0f;
    int32_t Samples = 0;
    std::vector<float> Ratio;
    std::vector<float> Arc;
};

// The sampled length of a table from the axis point at the angle (degrees): to the upper
// edges of the box (maxX, maxY) when forward, to its lower edges otherwise (see the .cpp).
float RollingTableLength(float axisX, float axisY, float angle, float step, const TExtentsPair& box, bool forward);
// Builds the table of the direction at the angle; step grows when more than 20,000 samples
// would be needed. Each sample is drawn as a pixel (colour 14) when draw is set.
void BuildRollingTable(TRollingHeights& heights, float axisX, float axisY, float angle, float step,
                       const TExtentsPair& box, bool forward, TRollingTable& table, bool draw = true);
// The rolled X of a point: its distance f from axisX is an arc length; forward for f > 0,
// backward (with |f|) otherwise. Beyond the last sample the last segment's ratio goes on.
float RollX(const TRollingTable& forward, const TRollingTable& backward, float axisX, float x);

// The grid of the area kind around the centre (CentreX, CentreY): cell (i, j), i and j
// -CountX..CountX and -CountY..CountY, holds the ratio along X from the centre line to the
// grid point (RatioX) and along Y (RatioY).
struct TRollingGrid {
    float CentreX = 0.0f, CentreY = 0.0f;
    float StepX = 0.0f, StepY = 0.0f;
    int32_t CountX = 0, CountY = 0;
    std::vector<float> RatioX, RatioY;
    [[nodiscard]] size_t Index(int32_t i, int32_t j) const {
        return static_cast<size_t>(j + CountY) * static_cast<size_t>(2 * CountX + 1) + static_cast<size_t>(i + CountX);
    }
};

// Count and step of one axis of the grid for half the drawing's size: count = round
// (half / 0.1), plus 1 when count x 0.1 stays below half, at most 500; step = half / count.
void SetAreaGridSteps(float half, int32_t& count, float& step);
// Sets up the grid over the bounds (sides under 2 mm widened by 1 mm at both ends) and
// fills it from the heights; each grid point is drawn as a pixel when draw is set.
void BuildRollingGrid(TRollingHeights& heights, float minX, float minY, float maxX, float maxY, TRollingGrid& grid,
                      bool draw = true);
// Moves the point by the ratios of the grid point at the truncated grid indices.
void RollPointInArea(const TRollingGrid& grid, float& x, float& y);

// The writer of rolled records: a record equal to the last one given is dropped; a point
// held back is dropped when it lies within 0.001 mm of the line from the point before it
// to the new point and between them (also in Z); a contour start writes the held record
// and begins anew; Finish writes a held record that is neither empty nor an op-11 start.
class TRolledRecordWriter {
public:
    explicit TRolledRecordWriter(std::vector<TVectorRecord>& out) : out_(out) {}
    void Put(const TVectorRecord& r);
    // Other records: written in order after the held one, not thinned.
    void PutUnchanged(const TVectorRecord& r);
    void Finish();

private:
    std::vector<TVectorRecord>& out_;
    TVectorRecord last_{};
    bool haveLast_ = false;
    TVectorRecord held_{};
    bool haveHeld_ = false;
    TVectorRecord before_{};
    bool haveBefore_ = false;
};

// Rolls the records of a file along +X (the file turned already): op-10 records get Z 0,
// segments longer than minStep in X are divided. The records go through the writer.
void RollRecordsAlongX(const std::vector<TVectorRecord>& in, const TRollingTable& forward,
                       const TRollingTable& backward, float axisX, float minStep, std::vector<TVectorRecord>& out);
// Rolls the records over the area of the grid: segments longer than one grid step in X or
// Y are divided; op 27 becomes op 11. Every transformed record is drawn when draw is set.
void RollRecordsInArea(const std::vector<TVectorRecord>& in, const TRollingGrid& grid,
                       std::vector<TVectorRecord>& out, bool draw = true);

// Code 8798: the menu of the two kinds (title 3245, item 1 along a direction, item 2 over
// an area, item 1 preselected).
void RunRollingMenu(TProjectionRecord& record);
// The menu's run; tests set the choice instead.
extern TestSeam<void(TChoiceMenu& menu)> RollingMenuTestSeam;

// The two kinds (see above). The record's axis values are stored in section 5 when the
// axis form changes them.
void RollPathsAlongDirection(TProjectionRecord& record);
void RollPathsInArea(TProjectionRecord& record);

// After a roll: waits 500 ms, rebuilds the drawing source from the current layer, clears
// CalcErrorCode, redraws the plate with it and draws the sources of the mode over it.
void RedrawAfterRolling(uint8_t sourceMode);

}  // namespace zevo
