// The line engraving tool (property "LINGRA", op -983): the user draws a 3D line in the
// view (by positions, freehand strokes or a smooth curve through clicked control points),
// every point carrying a height chosen while drawing (F3 and F4 or the wheel step ZAkt);
// the profile of the settings is swept along the line into the relief by the path relief
// kernel.
//
// Command 1742 edits the settings (parameter section 28) only; command 1743 draws a new
// line into "VekAR1.TMP", stores it with its property in the relief object file and
// computes it. The re-edit of the function list (RunLineEngravingTool) moves points,
// changes their heights and edits them as a table; it computes nothing.
//
// The line: an op-11 start (Z 0, later the property tag), then op-12 points with their
// heights. A freehand drawing of several strokes joins them with pen-up points (op 10,
// Z -10000). A spline line holds, behind each clicked control point's curve point, an
// op-10 record at the same place and height; those control records are dropped from the
// working copy before every computation, because the sweep takes op-10 points at height 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ReliefSections.h"
#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"

namespace zevo {

inline constexpr int16_t kLineEngravingOp = -983;
inline constexpr int16_t kLineEngravingSettingsCommand = 1742;
inline constexpr int16_t kLineEngravingCommand = 1743;

// Input kinds of section 28.
inline constexpr uint8_t kLineByPositions = 1, kLineFreehand = 2, kLineSpline = 3;

// The heights of section 28 a drawing steps through.
struct TLineHeights {
    float ZAkt = 0.2f;
    float Zmax = 10.0f;
    float Zmin = 0.0f;
    float ZStep = 0.05f;
};
TLineHeights HeightsOf(const TProfileSettings& s);
void StoreHeights(const TLineHeights& h, TProfileSettings& s);

// One step of the height keys: F3 (61) raises ZAkt by ZStep up to Zmax, F4 (62) lowers it
// down to Zmin, a wheel movement steps it (ApplyWheelStep) within Zmin .. Zmax. True when
// ZAkt changed.
bool StepLineHeight(TLineHeights& h, bool extendedKey, uint8_t key);

// ---- The line ---------------------------------------------------------------------------------

// Builds the line as records arrive: an op-11 record is only remembered as the pending
// start; any other record first writes the pending start, then itself. Records other than
// op 10 are drawn as a line from the point before in copy mode, colour 12.
class TLineBuilder {
public:
    explicit TLineBuilder(bool draw) : draw_(draw) {}
    void Add(uint8_t op, float z, float x, float y);
    const std::vector<TVectorRecord>& Records() const { return records_; }
    std::vector<TVectorRecord>& Records() { return records_; }
    TVectorRecord Last() const { return last_; }

private:
    bool draw_;
    bool pendingStart_ = false;
    TVectorRecord start_{};
    TVectorRecord last_{};
    std::vector<TVectorRecord> records_;
};

// Appends a freehand stroke to the line: only a stroke of more than one record is taken;
// its op-10 and op-12 records become op-12 points with their heights; the first op-11
// record of the whole drawing stays a start, every later one becomes a pen-up point.
void CopyFreehandStroke(const std::vector<TVectorRecord>& stroke, TLineBuilder& line);

// The curve through the control points (the first is the line's first point): the start,
// the first point as op-12 point and its op-10 control record, then the spans of a smooth
// 3D curve with min(steps, 80) points each, every control point's curve point followed by
// its op-10 record. Fewer than four control points give the start, the first point and its
// control record only.
std::vector<TVectorRecord> BuildSplineLine(const std::vector<TVectorRecord>& controls, int16_t steps);
// The records without the control records of a spline line (op 10 at a height above
// -10000, after the start).
std::vector<TVectorRecord> DropControlPoints(const std::vector<TVectorRecord>& line);
// The start and the control records only (ops 10 and 11).
std::vector<TVectorRecord> KeepControlPoints(const std::vector<TVectorRecord>& line);
// The control points of a line reduced by KeepControlPoints, as BuildSplineLine takes them.
std::vector<TVectorRecord> ControlPointsOf(const std::vector<TVectorRecord>& reduced);

// ---- Settings, profiles and properties ----------------------------------------------------------

// Section 28: the profile, bytes 256 .. 258 the combination mode, the line ends (1
// rounded) and the input kind, then the heights.
TProfileSettings ReadLineSettings();
void WriteLineSettings(const TProfileSettings& s);
inline uint8_t& ModeOf(TProfileSettings& s) { return s.Bytes256[0]; }
inline uint8_t& EdgeOf(TProfileSettings& s) { return s.Bytes256[1]; }
inline uint8_t& KindOf(TProfileSettings& s) { return s.Bytes256[2]; }

// Tags the line in kActiveObjectsFile with its "LINGRA" property: profile, edge, mode,
// lower limit, kind.
void WriteLineEngravingProperty(const std::string& profile, uint8_t edge, uint8_t kind, float lower, uint8_t mode);
// A ".PLI" profile resolved and drawn as it is, any other mirrored.
void DrawLineProfilePreview(std::string profile, const TScreenRect& box);

// A standard name ("#...") through EnsureDefaultProfile, any other through
// ResolveProjectFile.
void ResolveLineProfile(std::string& name);

// ---- Commands ---------------------------------------------------------------------------------

// Command 1742: the settings dialog.
void RunLineEngravingDialog();
// The heights form of the settings dialog (Zmax, ZAkt, ZStep).
void EditLineEngravingHeights(TProfileSettings& settings);
// Command 1743: a new line drawn, stored and computed.
void RunLineEngravingCommand();
// The recompute entry of property n; kActiveObjectsFile holds its line.
void RecomputeLineEngraving(int32_t n);
// The re-edit entry: works on the line in kActiveObjectsFile.
void RunLineEngravingTool();

// The line rebuilt from its control points (a spline line reduced by KeepControlPoints).
std::vector<TVectorRecord> RebuildSplineLine(const std::vector<TVectorRecord>& reduced, int16_t steps);
// Replaces the stored copy of the line in the relief object file: the object from the op-11
// record whose Z equals the line's start Z up to the next op-11 record gives way to the
// line (ReplaceTaggedObject); false when the file held no such object and the line was
// appended.
bool StoreChangedLineObject(const std::string& objectFile, const std::vector<TVectorRecord>& line);

// The index of the op-10 or op-12 record strictly nearest in X, Y to (x, y), searched
// from 10000 mm; -1 when none lies nearer.
int32_t FindNearestLinePoint(const std::vector<TVectorRecord>& line, float x, float y);

void RegisterLineEngravingHooks();

}  // namespace zevo
