/*
 * Draws the active objects or, when there are none, the shown layers and sign text lines as
 * strokes of their tools' width. ShowToolWidthPreview first loads the tool table and the options,
 * which the other routines read as shared state. Files without tool records then pass through
 * ContourCollector, which picks the way to show a contour from the Z of its first record; files
 * with tool records are split into contours drawn with the tool their headers describe. Text
 * outlines come last, by way of a RAM channel. CalcErrorCode is the common stop signal: once it is
 * set, the later stages are skipped.
 */
#include "signs/ToolWidthPreview.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/CurvePoints.h"
#include "core/GeneralSettings.h"
#include "core/RamFile.h"
#include "core/Geometry.h"
#include "core/Colours.h"
#include "core/LayerVisibility.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/TurningSense.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"
#include "tooltable/ToolLibrary.h"
#include "reliefmodel/MachiningFeature.h"
#include "toolpath/DepthPasses.h"
#include "toolpath/DrillCycles.h"
#include "toolpath/HatchEngine.h"
#include "toolpath/OffsetEngine.h"
#include "toolpath/OffsetResult.h"
#include "toolpath/PointReduction.h"
#include "toolpath/PolylineOffset.h"
#include "ui/ContourAreas.h"
#include "ui/ErrorReporter.h"
#include "ui/Questions.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"
#include "ui/WideLines.h"

namespace zevo {

// A working copy that PreviewToolWidth changes: once a tool's width has been asked for, SnR here
// holds the preview width and Version the mark, so neither may be read as the tool's stored value.
std::vector<TToolRecord> PreviewTools;
uint8_t PreviewOptions = 0;

namespace {

constexpr int kCopyMode = platform::R2_COPYPEN;
constexpr uint16_t kActiveObjectsColour = 12;
constexpr uint16_t kFailedOffsetColour = 12;
constexpr uint8_t kWidthKnown = 255;
constexpr size_t kContourBlock = 1000;
constexpr size_t kPathBlock = 5000;
constexpr size_t kCollectorRoom = 5000;
constexpr float kClosedWithin = 0.001f;
constexpr float kSmallestOffsetWidth = 0.01f;
constexpr float kThinOnlyWidth = 0.0011f;
constexpr int16_t kOffsetTooShort = 100;
constexpr uint8_t kLineStartsMarked = 16;
constexpr uint16_t kNoPreviewPen = 0x8000;
constexpr int kCrossHatch = 8;

// Shrinks the block to the records really read, so callers can loop over it without a count; an
// empty block ends their loop. A file of 2300 records read with room for 1000 gives blocks of
// 1000, 1000 and 300, then false. A negative count is taken as none.
bool ReadRecordBlock(TFileVar& f, std::vector<TVectorRecord>& block, size_t room) {
    block.resize(room);
    int32_t done = 0;
    BlockReadLong(f, block.data(), static_cast<int32_t>(room), done);
    block.resize(static_cast<size_t>(std::max(done, 0)));
    return !block.empty();
}

// An empty list still creates the file and counts as success, so records of an earlier contour do
// not stay behind in a work file. False means the file did not open or fewer records were written
// than asked.
bool WriteRecordsTo(const std::string& name, const std::vector<TVectorRecord>& records) {
    TFileVar f;
    AssignFileChecked(f, name);
    RewriteFileChecked(f, sizeof(TVectorRecord));
    if (!f.IsOpen()) return false;
    int32_t done = 0;
    if (!records.empty()) BlockWriteLong(f, records.data(), static_cast<int32_t>(records.size()), done);
    CloseFileChecked(f);
    return done == static_cast<int32_t>(records.size());
}

// A file that cannot be opened gives an empty list, the same as an empty file. After a short read
// the list is cut to the records that arrived, so no zeroed records are drawn.
std::vector<TVectorRecord> ReadRecordsFrom(const std::string& name) {
    std::vector<TVectorRecord> records;
    TFileVar f;
    AssignFileChecked(f, name);
    ResetFileChecked(f, sizeof(TVectorRecord), 0);
    if (!f.IsOpen()) return records;
    records.resize(static_cast<size_t>(std::max(FileSizeChecked(f), 0)));
    int32_t done = 0;
    if (!records.empty()) BlockReadLong(f, records.data(), static_cast<int32_t>(records.size()), done);
    records.resize(static_cast<size_t>(std::max(done, 0)));
    CloseFileChecked(f);
    return records;
}

// The one-sided offset of OffsetForPreview (thinned at 0.001, offset by -distance) of a
// contour in memory; true when the outline holds at least 2 records and no error was set.
bool OffsetInMemory(const std::vector<TVectorRecord>& contour, float distance, std::vector<TVectorRecord>& outline) {
    TVectorArray source, result;
    source.Count = static_cast<int32_t>(contour.size());
    AllocVectorArray(source);
    // Leaving here is possible without freeing because result has not been filled yet; past this
    // point both arrays must be freed on the way out.
    if (source.Records == nullptr) return false;
    std::copy(contour.begin(), contour.end(), source.Records);
    ThinPolylineArray(source, 0.001f);
    // The sign is turned round here, while the engine branch of OffsetForPreview passes side 1 for
    // a distance of 0 or more. Callers rely on one meaning of the sign for both methods, so a
    // change of convention has to be made in both.
    OffsetPolylineArray(source, result, 0, -distance);
    // Copied out before the arrays are freed, since outline is what outlives this call.
    outline.assign(result.Records, result.Records + std::max(result.Count, 0));
    FreeVectorArray(source);
    FreeVectorArray(result);
    return CalcErrorCode == 0 && outline.size() >= 2;
}

bool OutsideView(float minX, float minY, float maxX, float maxY) {
    return maxX < ViewMinX || minX > ViewMaxX || maxY < ViewMinY || minY > ViewMaxY;
}

void DrawCross(float minX, float minY, float maxX, float maxY) {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    WorldToScreen(minX, minY, x1, y1);
    WorldToScreen(maxX, maxY, x2, y2);
    SetDrawMode(kCopyMode, kFailedOffsetColour);
    DrawLine(x1, y1, x2, y2);
    DrawLine(x1, y2, x2, y1);
}

// Works with 32-bit screen coordinates, because a contour lying partly outside a strongly enlarged
// view can reach far beyond the 16-bit range. Fewer than 3 points enclose no area and draw
// nothing.
void FillCrossHatched(const std::vector<TVectorRecord>& contour, uint16_t colour) {
    std::vector<platform::Point> points;
    points.reserve(contour.size());
    for (const TVectorRecord& r : contour) {
        int32_t x = 0, y = 0;
        WorldToScreenLong(r.X, r.Y, x, y);
        points.push_back(platform::Point{x, y});
    }
    if (points.size() < 3) return;
    SetDrawMode(kCopyMode, colour);
    SetFillStyle(kCrossHatch, colour);
    DrawPolygon(static_cast<int>(points.size()), points.data());
}

// A contour held in memory drawn with strokes of the width (mm), as DrawVectorFileThick
// draws a file, without a file between.
void DrawContourThick(const std::vector<TVectorRecord>& records, uint16_t colour, float width) {
    TThickLineState& s = ThickLine;
    UseGraphicArea(s);
    SetDrawMode(kCopyMode, colour);
    SetLineStyle(0, 0xFFFF, 1);
    SetFillStyle(1, colour);
    MoveToWorld(0, 0);
    // Limited to 32000 so that the value fits the 16-bit radius fields: a width of 50 at a scale
    // of 1000 would be 50000 and wrap to a negative number.
    const auto pixels = static_cast<int16_t>(std::clamp(std::lround(width * ViewScaleX), -32000L, 32000L));
    s.StartRadius = s.EndRadius = pixels;
    SetThickClipWindow(s);
    // Only starts, rapid moves and points have an effect; spline records are passed over, so the
    // caller must have turned them into points beforehand, as ContourCollector does.
    for (const TVectorRecord& r : records) {
        if (r.Op == op::ContourStart || r.Op == op::RapidMove) {
            MoveToWorld(r.X, r.Y);
        } else if (r.Op == op::Point || r.Op == op::Point3D) {
            s.TargetX = r.X;
            s.TargetY = r.Y;
            s.StartRadius = s.EndRadius = pixels;
            ThickLineToWorld(s);
        }
    }
    ResetClipWindow();
}

// The closed contours of the records (op 11 or 27 starts one, ops 10 and 12 continue it)
// filled by the scanline sweep of the turning-sense display, in the colour.
void ShowTurningSense(const std::vector<TVectorRecord>& records, uint16_t colour) {
    // The sweep step below is 1 / ViewScaleY, one pixel row in world units, so a scale of 0 has to
    // be turned away first.
    if (ViewScaleY <= 0) return;
    TRamFile ram;
    RamFileInit(ram);
    std::vector<TVectorRecord> contour;
    bool failed = false;
    // Moves the collected contour into the RAM file if it is closed, and drops it if it is open,
    // since an open line has no inside to fill. It runs at each new start and once more after the
    // loop, without which the last contour would be lost.
    auto finish = [&] {
        if (contour.size() >= 2 && !failed) {
            const TVectorRecord& s = contour.front();
            const TVectorRecord& e = contour.back();
            const float dx = std::fabs(e.X - s.X), dy = std::fabs(e.Y - s.Y);
            if (dx <= kClosedWithin && dy <= kClosedWithin) {
                // Makes the contour close exactly. With a start at (0, 0) and a last point at
                // (0.0005, 0) the gap is within 0.001, so a further point at (0, 0) is added; a
                // contour that already ends on its start gets none.
                if (dx > 0 || dy > 0) contour.push_back(TVectorRecord{op::Point, s.X, s.Y, s.Z});
                size_t done = 0;
                while (done < contour.size() && !failed) {
                    // The RAM file takes a 16-bit count, so long contours are written in parts of
                    // at most kBlockRecords. One incomplete write sets failed, which stops further
                    // writing and suppresses the whole display instead of filling from half a
                    // contour.
                    const auto part = static_cast<uint16_t>(std::min<size_t>(contour.size() - done, kBlockRecords));
                    uint16_t written = 0;
                    RamFileWrite(ram, contour.data() + done, part, written);
                    failed = written != part || ram.Status != 0;
                    done += part;
                }
            }
        }
        contour.clear();
    };
    for (const TVectorRecord& r : records) {
        if (r.Op == op::ContourStart || r.Op == op::RapidMove) {
            finish();
            TVectorRecord start = r;
            start.Op = op::ContourStart;
            contour.push_back(start);
        } else if ((r.Op == op::Point || r.Op == op::Point3D) && !contour.empty()) {
            contour.push_back(r);
        }
    }
    finish();
    if (!failed && ram.HighWater > 0) {
        bool cancelled = false;
        double area = 0;
        AnalyseContours(cancelled, ram, colour, 1.0f / ViewScaleY, false, area);
    }
    RamFileClear(ram);
}

bool ShowsTurningSense() { return (PreviewOptions & kPreviewTurningSense) != 0; }

// The contours of a file without tool records, one at a time (see the header).
class ContourCollector {
public:
    ContourCollector(int16_t layer, uint16_t colour, float width) : layer_(layer), colour_(colour), width_(width) {
        records_.reserve(64);
        spline_.Steps = CurveResolution;
    }

    // A contour is finished only when the next start arrives, so the last one waits for End().
    // Records of other kinds are ignored.
    void Add(const TVectorRecord& r) {
        switch (r.Op) {
            case op::ContourStart:
                // A spline still open at a new start is given up, so that its control points do
                // not run into the next contour.
                splineOpen_ = false;
                if (records_.size() > 1) Finish();
                records_.clear();  // a start after a lone start replaces it
                records_.push_back(r);
                return;
            case op::Point:
            case op::Point3D: Push(r); return;
            case op::SplineEdge: SplineEdge(r); return;
            case op::SplinePoint: SplinePoint(r); return;
            default: return;
        }
    }
    void End() {
        if (records_.size() > 1) Finish();
        records_.clear();
        if (outlineUnsaved_) {
            // As the offset through the files would have left them.
            WriteRecordsTo(WorkFilePath(kPathBuildFile), outline_);
            CreateEmptyFile(WorkFilePath(kScratchFile));
            outlineUnsaved_ = false;
        }
    }

private:
    void Finish();
    void FinishFeature(float tag, float minX, float minY, float maxX, float maxY);
    void DrawScratch();

    // Points before the first start are dropped, because Finish takes the tag from the start
    // record. Beyond 5000 records the contour is still collected whole, but marked so that Finish
    // ignores its tag.
    void Push(const TVectorRecord& r) {
        if (records_.empty()) return;
        records_.push_back(r);
        if (records_.size() > kCollectorRoom) tooLong_ = true;
    }

    // Splines: an op-17 record opens one (its reflection through the point reached gives
    // the start direction), op-18 records are its control points, a second op-17 record
    // closes it (the end direction); the spans between the points become op-10 points.
    void SplineEdge(const TVectorRecord& r) {
        if (records_.empty()) return;
        const TVectorRecord current = records_.back();
        if (!splineOpen_) {
            splineOpen_ = true;
            spline_.Pts[1] = current;
            spline_.Pts[0] = r;
            // Mirrors the edge record through the point reached: from (10, 5) with an edge record
            // at (12, 5), Pts[0] becomes (8, 5), so the curve leaves in the direction of the edge
            // record.
            spline_.Pts[0].X = 2 * current.X - r.X;
            spline_.Pts[0].Y = 2 * current.Y - r.Y;
            splinePhase_ = kSplineFirst;
            return;
        }
        splineOpen_ = false;
        if (splinePhase_ == kSplineFirst) return;
        if (splinePhase_ == kSplineSecond) {  // one point: a straight piece
            TVectorRecord p = spline_.Pts[2];
            p.Op = op::Point;
            p.Z = current.Z;
            Push(p);
            return;
        }
        // The window holds five points. After a span has been made, Pts[4] is occupied and
        // everything moves down one place first; straight after kHermiteStart, with two control
        // points only, Pts[4] is still free and a shift would lose a point.
        if (splinePhase_ == kHermiteAdvance) ShiftSpline();
        spline_.Pts[4] = r;
        SplineSpans(true);
    }
    // The first control point goes to Pts[2], the second to Pts[3], where the curve is set up
    // without giving points. The third fills Pts[4] and yields the first spans; from the fourth
    // on, the window shifts before each new point. The curve thus lags behind its control points,
    // and the closing edge record brings out the rest.
    void SplinePoint(const TVectorRecord& r) {
        if (!splineOpen_) return;
        if (splinePhase_ == kSplineFirst) {
            spline_.Pts[2] = r;
            splinePhase_ = kSplineSecond;
        } else if (splinePhase_ == kSplineSecond) {
            spline_.Pts[3] = r;
            splinePhase_ = kHermiteStart;
            HermiteSegment2D(spline_, splinePoints_, kHermiteStart, 0, false);
        } else {
            if (splinePhase_ == kHermiteAdvance)
                ShiftSpline();
            else
                splinePhase_ = kHermiteAdvance;
            spline_.Pts[4] = r;
            SplineSpans(false);
        }
    }
    void ShiftSpline() {
        for (int i = 0; i < 4; ++i) spline_.Pts[i] = spline_.Pts[i + 1];
    }
    void SplineSpans(bool last) {
        HermiteSegment2D(spline_, splinePoints_, kHermiteAdvance, 0, last);
        for (int i = 0; i < spline_.Count; ++i) Push(splinePoints_[i]);
    }

    static constexpr int16_t kSplineFirst = 2;
    static constexpr int16_t kSplineSecond = 3;

    std::vector<TVectorRecord> records_;
    int16_t layer_;
    uint16_t colour_;
    float width_;
    bool tooLong_ = false;
    THermiteState2D spline_{};
    int16_t splinePhase_ = 0;
    bool splineOpen_ = false;
    TVectorRecord splinePoints_[2 * 256];
    std::vector<TVectorRecord> outline_;  // the last offset outline
    bool outlineUnsaved_ = false;
};

// Chooses how the collected contour is shown. Tags -1 and -2 count only for closed contours; an
// open one with such a tag is drawn as a plain stroke. Tags below -999 go to FinishFeature whether
// closed or not.
void ContourCollector::Finish() {
    float tag = records_.front().Z;
    if (tooLong_) tag = 0;
    // Cleared before the early return for contours outside the view, so that the mark cannot pass
    // to the next contour.
    tooLong_ = false;
    float minX = records_[0].X, maxX = minX, minY = records_[0].Y, maxY = minY;
    for (const TVectorRecord& r : records_) {
        // The unary plus makes a plain float value, so std::min and std::max bind to a temporary
        // and not to a field of the record.
        minX = std::min(minX, +r.X);
        maxX = std::max(maxX, +r.X);
        minY = std::min(minY, +r.Y);
        maxY = std::max(maxY, +r.Y);
    }
    if (OutsideView(minX, minY, maxX, maxY)) return;
    const float w = width_;
    const TVectorRecord& first = records_.front();
    const TVectorRecord& last = records_.back();
    const bool closed = std::hypot(last.X - first.X, last.Y - first.Y) <= kClosedWithin;
    if (closed && (tag == -1 || tag == -2)) {
        const bool positive = IsContourOrientedPositive(records_.data(), static_cast<int32_t>(records_.size()));
        if (tag == -1) FillCrossHatched(records_, colour_);
        if (w > kSmallestOffsetWidth) {
            // The two tags offset to opposite sides, whatever the turning sense. For a width of 3,
            // tag -1 gives -3 on a positive contour and 3 on a negative one; tag -2 gives 3 and
            // -3.
            const float distance = (tag == -1) == positive ? -w : w;
            // The outline stays in memory; only the last one is left in kPathBuildFile when
            // the file is done.
            const bool offset = OffsetForPreview((PreviewOptions & kPreviewOffsetEngine) != 0, distance, records_, outline_);
            outlineUnsaved_ = offset;
            if (offset) {
                if (ShowsTurningSense()) ShowTurningSense(outline_, colour_);
                DrawContourThick(outline_, colour_, w);
            } else {
                DrawCross(minX, minY, maxX, maxY);
            }
        }
    } else if (tag < -999) {
        FinishFeature(tag, minX, minY, maxX, maxY);
    } else {
        if (ShowsTurningSense()) ShowTurningSense(records_, colour_);
        DrawContourThick(records_, colour_, w);
    }
}

// A contour that carries a machining property: the holes and pocket passes it will give.
void ContourCollector::FinishFeature(float tag, float minX, float minY, float maxX, float maxY) {
    int16_t kind = kFeatureNone;
    std::array<float, 4> v{};
    GetMachiningFeature(tag, kind, v);
    const float w = width_;
    TToolRecord tool{};
    GetToolRecord(tool, layer_);
    const auto pen = static_cast<int16_t>(colour_);
    const std::string scratch = WorkFilePath(kScratchFile);
    const bool point = records_.size() == 2;
    switch (kind) {
        case kFeatureDrill:
        case kFeatureSpiralDrill:
        case kFeatureCountersink:
            if (!point) break;
            // The writers' result is drawn from the scratch file, so it is emptied before them to
            // keep out earlier records, and again after drawing.
            CreateEmptyFile(scratch);
            if (kind == kFeatureDrill)
                WriteDrillHole(records_[1], tool, pen, v[0], w);
            else if (kind == kFeatureSpiralDrill)
                WriteSpiralHole(records_[1], tool, pen, v[0], v[1], static_cast<int16_t>(std::lround(v[2])), w);
            else
                WriteHelicalDrilling(records_[1], tool, pen, v[0], v[1], v[2], v[3], w);
            DrawScratch();
            CreateEmptyFile(scratch);
            return;
        case kFeaturePocket: {
            if (records_.size() <= 3) break;
            const bool positive = IsContourOrientedPositive(records_.data(), static_cast<int32_t>(records_.size()));
            // Sof acts as a percentage on top of the width: with w 4 and Sof 10 the pocket is
            // offset by 4.4. The side is the same as for tag -1.
            const float e = (1 + tool.Sof / 100) * w;
            outlineUnsaved_ = false;  // this offset's file is the last one, not a held outline
            std::vector<TVectorRecord> pocket;
            const bool offset = OffsetForPreview((PreviewOptions & kPreviewOffsetEngine) != 0, positive ? -e : e,
                                                 records_, pocket);
            const std::string path = WorkFilePath(kPathBuildFile);
            WriteRecordsTo(path, pocket);
            if (offset) {
                // The order matters: the hatching works on the offset contour just written to
                // path, and the depth passes then read path and write into scratch, which
                // DrawScratch shows.
                HatchVectorFile(path, pen, 1.8f * w);
                CreateEmptyFile(scratch);
                TDepthPassParams p;
                p.FinalDepth = p.SecondDepth = tool.FEt;
                // A step below 0.1 is replaced by the full depth: with FEt 6, a step of 0.05
                // becomes 6, while a step of 2 stays 2. This avoids a huge number of passes.
                p.DepthStep = tool.STi < 0.1f ? tool.FEt : tool.STi;
                p.Mode = 'E';
                WriteDepthPasses(path, "", scratch, p);
                DrawScratch();
            } else {
                DrawCross(minX, minY, maxX, maxY);
            }
            CreateEmptyFile(scratch);
            return;
        }
        default: break;
    }
    if (ShowsTurningSense()) ShowTurningSense(records_, colour_);
    DrawContourThick(records_, colour_, w);
}

// kScratchFile drawn with the width (its turning sense first, when asked for).
void ContourCollector::DrawScratch() {
    const std::vector<TVectorRecord> records = ReadRecordsFrom(WorkFilePath(kScratchFile));
    if (ShowsTurningSense()) ShowTurningSense(records, colour_);
    DrawContourThick(records, colour_, width_);
}

// Besides ending the caller's read loop, the code set here makes the later CalcErrorCode tests
// skip the remaining contours, the thin lines, the other layers and the text lines.
bool EscapeStops() {
    if (!EscapePressed()) return false;
    CalcErrorCode = 1;
    return true;
}

}  // namespace

void ResetToolWidthPreview() {
    PreviewTools.clear();
    PreviewTools.shrink_to_fit();
    PreviewOptions = 0;
}

float PreviewToolWidth(int16_t n) {
    // Numbers outside the loaded table give width 0, which callers take as nothing to draw thick.
    // A positive result therefore also proves that n is a valid index into PreviewTools.
    if (n < 0 || n >= static_cast<int16_t>(PreviewTools.size())) return 0;
    TToolRecord& tool = PreviewTools[static_cast<size_t>(n)];
    if (tool.Version == kWidthKnown) return tool.SnR;
    float w = 0;
    if (tool.WSt != 0) {
        // The width is worked out on a copy, so the cached record changes only in the two fields
        // set below.
        TToolRecord copy = tool;
        w = (PreviewOptions & kPreviewWidthAtDepth) ? GetToolCutWidth(copy) : +tool.FrS;
    }
    tool.SnR = w;
    tool.Version = kWidthKnown;
    return w;
}

bool OffsetForPreview(bool engine, float distance, const std::vector<TVectorRecord>& contour,
                      std::vector<TVectorRecord>& outline) {
    outline.clear();
    if (!engine) return OffsetInMemory(contour, distance, outline);
    const float d = std::fabs(distance);
    std::vector<TVectorRecord> thinned;
    // Thinning comes first, and the count is tested on its result: a contour of many nearly
    // coincident points can shrink below 3 records and is then refused with an error before the
    // engine runs.
    ReduceContourRecords(contour, thinned, 0, 0.001f, kReduceAbsolute, 1);
    if (thinned.size() < 3) {
        CalcErrorCode = kOffsetTooShort;
        ReportCalcError();
        return false;
    }
    const uint8_t side = distance >= 0 ? 1 : 0;
    const float runAt = OffsetTolerance(PlateRect, d);
    CalcErrorCode = 0;
    TOffsetWork work;
    OffsetContourRecords(thinned, side, runAt, 20.0f * std::numbers::pi_v<float> / 180.0f, std::numbers::pi_v<float>,
                         work);
    // Only positive codes count as failure. A negative one lets the result be fetched and is reset
    // to 0 below, since callers go on only while the code is exactly 0.
    if (CalcErrorCode <= 0) OffsetResultRecords(work, side, runAt, d, outline);
    if (CalcErrorCode > 0) {
        ReportCalcError();
        outline.clear();
        return false;
    }
    CalcErrorCode = 0;
    return outline.size() >= 2;
}

void PreviewContourFile(int16_t layer, const std::string& file, uint16_t colour) {
    const float w = PreviewToolWidth(layer);
    // Widths up to 0.0011 get no strokes: the turning sense is shown if asked for, and otherwise
    // just the thin lines.
    if (w > kThinOnlyWidth) {
        TFileVar f;
        AssignFileChecked(f, file);
        ResetFileChecked(f, sizeof(TVectorRecord), 0);
        if (f.IsOpen()) {
            ContourCollector collector(layer, colour, w);
            std::vector<TVectorRecord> block;
            while (ReadRecordBlock(f, block, kContourBlock)) {
                for (const TVectorRecord& r : block) collector.Add(r);
                if (EscapeStops()) break;
            }
            // After a stop the last contour is neither drawn nor saved to the work files; the file
            // is closed in either case.
            if (CalcErrorCode == 0) collector.End();
            CloseFileChecked(f);
        }
    } else if (w > 0 && ShowsTurningSense()) {
        ShowTurningSense(ReadRecordsFrom(file), colour);
    }
    if (CalcErrorCode == 0) DrawVectorFile(file, kCopyMode, colour, kLineStartsMarked);
}

void PreviewPathFile(int16_t layer, const std::string& file, uint16_t colour) {
    PreviewToolWidth(layer);
    TToolRecord layerTool{};
    GetToolRecord(layerTool, layer);
    TToolRecord tool = layerTool;
    const uint8_t flags = (PreviewOptions & kPreviewWidthAtDepth) ? 0 : kToolFixedWidth;
    const std::string path = WorkFilePath(kPathBuildFile);
    std::vector<TVectorRecord> collected;
    // Draws the collected contour with the tool as it stands at this moment. Header records do not
    // close a contour themselves, so a path end before the next headers is what keeps a path with
    // its own tool. A lone start draws nothing.
    auto close = [&] {
        if (collected.size() > 1) {
            WriteRecordsTo(path, collected);
            DrawVectorFileFromMemory(path, flags, static_cast<int16_t>(colour), tool);
        }
        collected.clear();
    };
    TFileVar f;
    AssignFileChecked(f, file);
    ResetFileChecked(f, sizeof(TVectorRecord), 0);
    if (f.IsOpen()) {
        std::vector<TVectorRecord> block;
        while (ReadRecordBlock(f, block, kPathBlock)) {
            for (const TVectorRecord& r : block) {
                if (r.Op >= 150 && r.Op <= 157) {
                    // Op 150 begins a new set of headers, so values left from the previous tool
                    // are first replaced by those of the layer's tool.
                    if (r.Op == 150) tool = layerTool;
                    ReadToolHeaderRecord(r, tool);
                } else if (r.Op == op::ContourStart || r.Op == op::PathEnd) {
                    close();
                    if (r.Op == op::ContourStart) collected.push_back(r);
                } else if (r.Op == 27) {
                    close();
                    TVectorRecord start = r;
                    start.Op = op::ContourStart;
                    collected.push_back(start);
                } else if (r.Op == op::Point || r.Op == op::Point3D) {
                    collected.push_back(r);
                }
            }
            if (EscapeStops()) break;
        }
        if (CalcErrorCode == 0) close();
        CloseFileChecked(f);
    }
    if (CalcErrorCode == 0) DrawVectorFile(file, kCopyMode, colour, kLineStartsMarked);
}

namespace {

// A RAM channel that the text outlines are written into, one line at a time, so that no
// file is opened per line; its slot is given back at the end.
class OutlineChannel {
public:
    OutlineChannel() { OpenChannel(kOutlineChannelName, 13, id_, 0); }
    // The channel object owns its RAM file. Clearing the slot after the delete keeps the table
    // from pointing at freed memory. Copying is disabled because one copy's end would take the
    // slot away from the other.
    ~OutlineChannel() {
        if (TRamFile* f = File()) {
            RamFileClear(*f);
            delete f;
            RamFileSlots[id_ - 9].SlotFile = nullptr;
            RamFileSlots[id_ - 9].Name = "";
        }
    }
    OutlineChannel(const OutlineChannel&) = delete;
    OutlineChannel& operator=(const OutlineChannel&) = delete;

    uint8_t Id() const { return File() ? id_ : 0; }
    void Clear() {
        if (TRamFile* f = File()) {
            RamFileSeek(*f, 0);
            RamFileTruncate(*f);
        }
    }
    std::vector<TVectorRecord> Records() {
        std::vector<TVectorRecord> records;
        TRamFile* f = File();
        if (!f) return records;
        records.resize(static_cast<size_t>(f->HighWater));
        RamFileSeek(*f, 0);
        size_t done = 0;
        while (done < records.size()) {
            const auto part = static_cast<uint16_t>(std::min<size_t>(records.size() - done, kBlockRecords));
            uint16_t read = 0;
            RamFileRead(*f, records.data() + done, part, read);
            if (read == 0) break;
            done += read;
        }
        records.resize(done);
        return records;
    }

private:
    static constexpr const char* kOutlineChannelName = "(text outlines of the preview)";
    // Channel numbers 9 to 16 stand for slots 0 to 7; any other number, including the initial 0
    // after a failed open, gives null, and Id() then reports 0.
    TRamFile* File() const { return id_ >= 9 && id_ <= 16 ? RamFileSlots[id_ - 9].SlotFile : nullptr; }
    uint8_t id_ = 0;
};

}  // namespace

void PreviewTextLines() {
    if (!HasTextLines()) return;
    LoadSignParams();
    RecordBufferHold hold;  // one record buffer for the outlines of all lines
    TFileVar signText;
    const std::string name = SignTextFileName();
    AssignFileChecked(signText, name);
    if (FileOrMatchExists(name)) ResetFileChecked(signText, 1, 0);
    if (!signText.IsOpen()) return;
    OutlineChannel channel;
    if (channel.Id() == 0) {
        CloseFileChecked(signText);
        return;
    }
    std::vector<TVectorRecord> outline;
    bool outlineWritten = false;
    for (int16_t n = 1; n <= SignParams.LineCount && CalcErrorCode == 0; ++n) {
        TTextLine line{};
        ReadTextLine(signText, n, line);
        // Layers above 50 are treated as layer 50, for the visibility test as well as for tool and
        // colour.
        const int layer = std::min<int>(+line.Layer, 50);
        if (!IsTextLineActive(line) || !LayerShown(layer)) continue;
        // Emptied for each line, since Records() returns the whole channel and would otherwise
        // bring back earlier lines too.
        channel.Clear();
        TTextLineFrame frame{};
        LayoutTextLine(SignParams, line, frame, kCopyMode, PlateColour, true);
        SetDrawMode(kCopyMode, PlateColour);
        OutputTextLineTestSeam(SignParams, line, frame, channel.Id());
        outline = channel.Records();
        outlineWritten = true;
        const float w = PreviewToolWidth(static_cast<int16_t>(layer));
        if (w <= 0) continue;
        const uint16_t colour = GetPenColour(static_cast<int16_t>(layer));
        if (ShowsTurningSense()) ShowTurningSense(outline, colour);
        DrawContourThick(outline, colour, w);
        const float tip = PreviewTools[static_cast<size_t>(layer)].FrS;
        // The tip is drawn over the wider stroke only where it can be told apart. At 10 pixels per
        // mm, a width of 2 with a tip of 0.2 differs by 18 pixels and is drawn 2 pixels wide; a
        // width of 0.54 with a tip of 0.5 rounds to no difference and is skipped. Colour 13
        // replaces 14 when the stroke itself is 14.
        if (std::lround((w - tip) * ViewScaleX) != 0 && tip * ViewScaleX > 1)
            DrawContourThick(outline, colour == 14 ? 13 : 14, tip);
    }
    CloseFileChecked(signText);
    // The scratch file holds the last outline, as when each line went through it.
    if (outlineWritten) WriteRecordsTo(WorkFilePath(kScratchFile), outline);
}

void ShowToolWidthPreview() {
    HideSoftwareCursor();
    CalcErrorCode = 0;
    // The table and the options must be in place before any drawing, because a width is cached at
    // its first use and would not follow a later change of the options.
    PreviewTools = ReadToolTable();
    uint8_t section0[kPreviewOptionsByte + 1] = {};
    ReadParamSection(0, section0, sizeof section0);
    PreviewOptions = section0[kPreviewOptionsByte];
    const std::string active = WorkFilePath(kActiveObjectsFile);
    // While the active buffer holds records, only these are previewed, with the tool of the
    // current layer; layers and text lines are left out. An empty buffer counts as not in use.
    if (ActiveBufferInUse && GetRecordCount(active) > 0) {
        if (LayerShown(CurrentLayer)) {
            if (HasToolRecords(active))
                PreviewPathFile(CurrentLayer, active, kActiveObjectsColour);
            else
                PreviewContourFile(CurrentLayer, active, kActiveObjectsColour);
        }
    } else {
        for (int16_t layer = 0; layer <= MaxLayer && CalcErrorCode == 0; ++layer) {
            const std::string file = LayerFileName(layer);
            if (!LayerShown(layer) || GetRecordCount(file) <= 0) continue;
            const uint16_t colour = GetPenColour(layer);
            if (HasToolRecords(file))
                PreviewPathFile(layer, file, colour);
            else
                PreviewContourFile(layer, file, colour);
        }
        if (CalcErrorCode == 0) PreviewTextLines();
    }
    // Reached after a stop as well, so the altered tool table never survives the command.
    // CalcErrorCode is left as it is for the caller.
    ResetToolWidthPreview();
}

}  // namespace zevo
