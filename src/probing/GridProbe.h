// Grid probing under one engraving path: a regular grid is laid over the path's extents,
// the nodes the path passes near are marked, only those are probed with the touch probe
// of a LANG MCG, and the path is written again with every point's Z raised by the surface
// height interpolated from the grid.
//
// The grid (the "TastRel" raster) is a 16-bit work raster, row 0 the lowest (y =
// OriginY), square cells of ProbeStepX (section 16), OriginZ 0. Cell values:
//   -32768  not needed       1  to be probed       other  a measured raw height
// (height = raw x ZStep + OriginZ, the height being the negated measured depth). After
// the probing every node still -32768 becomes 0. The grid is saved as the relief working
// file (top row first) at the end of every job that built one, so the operator can look
// at the measured surface.
//
// Grid size, for extents min .. max of the drawn records and a step s: OriginX = minX - s,
// SpanX = (n + 1) s when (maxX - OriginX) / s is a whole number n, else (n + 2) s with n
// truncated; Columns = SpanX / s + 1 (likewise in Y). ZStep = PickZStep of the Z range
// (at least 100).
//
// The projection (shared with the probe-line method, TSurfaceProjection below): every
// line point of the output is an op-12 record with an absolute Z, a line is subdivided at
// most every cell width, a straight stretch at constant height shrinks to its ends, op 10
// takes the cutting depth of the tool header (op 156, Y), the op-155 record gets the
// creating-function code of a projected path (33 here), every other record is copied.
// The output records are appended to the output file through a buffer of 5,000 records.
//
// CalcErrorCode after GridProbeAndProject: 0 done; 1 Escape while marking or projecting,
// or more than 10,000 marked nodes (nothing probed or projected); 1080 a grid that does
// not fit (more than 65,534 columns or 65,535 rows, or no memory: nothing probed,
// projected or saved); file errors of the checked file routines. A machine error while
// probing stays in MachineError; the heights are then not filled in, and the unfilled
// grid is still cleaned and projected, unless the error came from a cancel confirmed
// with Escape, which also sets CalcErrorCode 1. On any machine type but the LANG MCG
// nothing is probed and every height is 0.
//
// A record range without drawn records (ops 10, 11, 12, 17, 18) or a probing step that
// is not positive gets no grid: nothing is probed or saved, and the records are copied
// with op 155 set to 33.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/MachineSections.h"
#include "core/VectorRecords.h"
#include "relief/ReliefWork.h"

namespace zevo {

struct TProbePointList;

inline constexpr const char* kProbeGridTitle = "TastRel";
inline constexpr int16_t kGridNotNeeded = -32768;
inline constexpr int16_t kGridToProbe = 1;
// The creating-function code op 155 gets in a path projected on the grid.
inline constexpr float kGridProjectedCode = 33;
// Output records held before they are written.
inline constexpr int32_t kGridOutputBuffer = 5000;
// Colours of the grid's drawings.
inline constexpr uint16_t kGridPathColour = 13;
inline constexpr uint16_t kGridNodeColour = 1;
inline constexpr uint16_t kGridProjectionColour = 12;

using TProbeGrid = TReliefWork;

// ---- The job -----------------------------------------------------------------------------

// The whole job for the records first .. last of the source file (13-byte records), the
// projected path appended to the output file (created when missing); see above.
void GridProbeAndProject(const std::string& source, const std::string& output, int32_t first, int32_t last,
                         TMachineRecord& machine);

// ---- The steps ---------------------------------------------------------------------------

// Records first .. min(file size, last + 1) - 1 of the file; empty when first is not below
// that count, when the file cannot be opened or when the read comes short.
std::vector<TVectorRecord> LoadRecordRange(const std::string& file, int32_t first, int32_t last);
// From InitBounds3D: ops 10, 11, 17, 18 widen X and Y, op 12 X, Y and Z; an op 156 whose
// Y exceeds the maximum Z raises it to that Y. Other ops are ignored.
TExtentsPair RecordExtents(const std::vector<TVectorRecord>& records);
// The grid's header for the records and the step (see above); false, with the header
// left alone, when the records hold no drawn record or the step is not positive.
bool BuildProbeGridHeader(const std::vector<TVectorRecord>& records, float step, TProbeGrid& grid);
// The row table and the cells, every cell -32768, ChannelBuffer2 at row 0; false with
// CalcErrorCode 1080 when the header's grid is too large or the memory is not there.
bool AllocProbeGrid(TProbeGrid& grid);
// Walks the drawn lines, drawing them and marking the nodes around every point placed at
// most a step apart along them (MarkGridCellsAround). Escape: CalcErrorCode 1, the walk
// ends.
void MarkPathCells(const std::vector<TVectorRecord>& records, TProbeGrid& grid);
// The (up to four) nodes around (x, y) become 1: the columns c and c + 1 of the cell
// (limited to the grid), only one of them when x lies within 0.05 mm of it; likewise
// the rows.
void MarkGridCellsAround(TProbeGrid& grid, float x, float y);
// The marked nodes row by row in serpentine order (rows without marks are skipped and do
// not turn the direction) into a probe list, probed on a LANG MCG (ProbePointList), the
// last point as the machine's last position, the heights into the grid. More than
// 10,000 nodes: CalcErrorCode 1 and nothing probed. A machine error: the grid keeps its
// marks.
void ProbeMarkedCells(TProbeGrid& grid, TMachineRecord& machine, TProbeSettings& settings);
// The negated depths of the list into the grid: every point's node, then its four
// direct neighbours still -32768, and in a second pass its four diagonal neighbours still
// -32768 (the first point to reach a node keeps it). MinRaw and MaxRaw become the range
// of the values, widened to 0.
void FillGridFromPoints(TProbeGrid& grid, const TProbePointList& list);
// Every cell still -32768 becomes 0.
void ClearEmptyGridCells(TProbeGrid& grid);
// The records projected onto the grid, appended to the output file (see above). Escape,
// polled at every 20th record: CalcErrorCode 1, the rest is not written.
void ProjectPathsOntoGrid(const std::vector<TVectorRecord>& records, const std::string& output,
                          const TProbeGrid& grid);
// The measured depth at (x, y): bilinear in the cell, 0 outside the inner cells (c from
// 0 to Columns - 2, r from 0 to Rows - 2). With Base = -OriginZ when that is positive,
// else 0: Base - (interpolated raw) x ZStep.
float GridSurfaceOffset(const TProbeGrid& grid, float x, float y);

// Appends records to a 13-byte record file (created when missing) through a buffer of
// `capacity` records, written when full and at the end. File errors go through the
// checked file routines (CalcErrorCode).
class TRecordAppender {
public:
    TRecordAppender(const std::string& name, int32_t capacity);
    ~TRecordAppender();
    TRecordAppender(const TRecordAppender&) = delete;
    TRecordAppender& operator=(const TRecordAppender&) = delete;

    [[nodiscard]] bool IsOpen() const { return file_.IsOpen(); }
    void Add(const TVectorRecord& record);
    void Flush();

private:
    TFileVar file_;
    int32_t capacity_;
    std::vector<TVectorRecord> buffer_;
};

// ---- The projection of path records onto a measured surface --------------------------------

// The rules that differ between the grid and the probe-line methods.
struct TSurfaceProjectionRules {
    std::function<float(float x, float y)> SurfaceOffset;  // the depth of the surface at (x, y)
    float Step = 1;                 // the longest piece a line is cut into
    bool StepAlongLength = false;   // false: measured along the larger of dX and dY
    float ProjectedCode = kGridProjectedCode;  // the new X of op 155
};

// The record walk of the projection, record by record, with its state between them. Each
// Take hands the records to emit to the sink, in order.
class TSurfaceProjection {
public:
    TSurfaceProjection(TSurfaceProjectionRules rules, std::function<void(const TVectorRecord&)> sink);
    void Take(TVectorRecord record);

private:
    void Emit(uint8_t op, float x, float y, float z);
    void TakeLinePoint(TVectorRecord& r, bool fromPoint);

    TSurfaceProjectionRules rules_;
    std::function<void(const TVectorRecord&)> sink_;
    TVectorRecord previous_{op::ContourStart, 0, 0, 0};
    bool startPending_ = true;
    float lastZ_ = 0;
    float defaultDepth_ = 0;
    TVectorRecord pending_{};
    bool hasPending_ = false;
};

}  // namespace zevo
