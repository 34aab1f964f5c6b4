/*
 * Fills closed contours with a surface that is 0 on the contours and rises towards the Z of cubic
 * control curves. Contours and curves are kept together in the active objects file;
 * SplitActiveAtLevel moves the curves to the scratch file before they are edited or computed, and
 * AppendFileToActive puts them back. ApplyPolylineBlend scans the contour interior, measures the
 * distances from a cell to the contour and to the curves and turns them into a height with
 * BlendWeight. The dialog edits the curve list in memory and shows it in XOR, so a change needs an
 * erasing call before and a drawing call after it.
 */
#include "relieftools/PolylineBlendTool.h"

#include <algorithm>
#include <cmath>

#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "drawing/PointInput.h"
#include "platform/Dc.h"
#include "relief/ActiveObjectsLoading.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefGapFill.h"
#include "relief/ReliefWork.h"
#include "relief/ScanCrossings.h"
#include "reliefmodel/ContourDistanceRelief.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/ProfileStamping.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ReliefToolServices.h"
#include "relieftools/ContourReliefTool.h"
#include "reliefmodel/ReliefToolServices.h"
#include "relieftools/SegmentDistanceGrid.h"
#include "ui/ChoiceMenus.h"
#include "ui/ContourPick.h"
#include "ui/Markers.h"
#include "ui/PointInput.h"
#include "ui/RedrawModes.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr int16_t kBlendCombineFlags = 12;
constexpr int16_t kEntryRow = 6;
constexpr double kFarAway2 = 1e8;

std::string Active() { return WorkFilePath(kActiveObjectsFile); }
std::string CurveFile() { return WorkFilePath(kScratchFile); }

// Never below 1, so a curve's polyline has at least its two end points.
int32_t CurveSteps() { return std::max<int32_t>(1, CurveResolution); }

// The distance from (x, y) to a curve's polyline and the Z there: over each segment the
// foot when it lies on it (Z interpolated), else point i + 1; then point 0; the first
// smallest wins.
void CurveDistance(const std::vector<TVectorRecord>& line, double x, double y, double& d2, double& z) {
    d2 = kFarAway2 * kFarAway2;
    z = 0;
    auto take = [&](double e2, double ez) {
        if (e2 < d2) d2 = e2, z = ez;
    };
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const TVectorRecord& a = line[i];
        const TVectorRecord& b = line[i + 1];
        const double dx = static_cast<double>(b.X) - a.X, dy = static_cast<double>(b.Y) - a.Y, l2 = dx * dx + dy * dy;
        // A segment of no length gets t = -1 and counts by its end point, without a division by
        // zero. For a at (0, 0) with Z 1, b at (10, 0) with Z 3 and the point (5, 2), t is 0.5,
        // the squared distance 4 and the Z 2.
        const double t = l2 > 0 ? ((x - a.X) * dx + (y - a.Y) * dy) / l2 : -1;
        if (t >= 0 && t <= 1) {
            const double px = a.X + t * dx - x, py = a.Y + t * dy - y;
            take(px * px + py * py, a.Z + t * (static_cast<double>(b.Z) - a.Z));
        } else {
            take((b.X - x) * (b.X - x) + (b.Y - y) * (b.Y - y), b.Z);
        }
    }
    // The loop tries end points only as b, so the first point needs its own test, which also
    // serves a line of one point. An empty line leaves d2 at its start value and z at 0.
    if (!line.empty()) take((line[0].X - x) * (line[0].X - x) + (line[0].Y - y) * (line[0].Y - y), line[0].Z);
}

}  // namespace

// db is the distance to the contour and dc the distance to the curve; the weight runs from 0 on
// the contour to 1 on the curve. For db = 1 and dc = 3 the kinds 0, 1 and 2 give 0.25, 0.4375 and
// 0.15625.
double BlendWeight(int kind, double db, double dc) {
    const double c = db + dc;
    // Both distances are 0 where a curve touches the contour; the contour's height of 0 wins
    // there, and c is not used as a zero divisor.
    if (!(c > 0)) return 0.0;
    switch (kind) {
        case 0: return db > 0 ? db / c : 0.0;
        // Steepest at the contour and level at the curve.
        case 1: return 1 - (dc / c) * (dc / c);
        // Level at both ends; this also serves a kind other than 0, 1 and 2.
        default: {
            const double f = db / c;
            return 3 * f * f - 2 * f * f * f;
        }
    }
}

// Goes by position alone: the first record of each five is skipped and the next four are the
// control points. Twelve records give two curves and the last two records are ignored; curves
// beyond kMaxControlCurves are dropped.
std::vector<TControlCurve> ReadControlCurves(const std::string& name) {
    const std::vector<TVectorRecord> records = LoadVectorRecords(name);
    std::vector<TControlCurve> curves;
    for (size_t i = 0; i + 5 <= records.size() && curves.size() < kMaxControlCurves; i += 5)
        curves.push_back(TControlCurve{records[i + 1], records[i + 2], records[i + 3], records[i + 4]});
    return curves;
}

// Writes the groups of five that ReadControlCurves expects. The start record repeats the place of
// the first control point with Z 0; its real Z is in the record after it.
void WriteControlCurves(const std::string& name, const std::vector<TControlCurve>& curves) {
    std::vector<TVectorRecord> records;
    for (const TControlCurve& c : curves) {
        records.push_back(TVectorRecord{op::ContourStart, c[0].X, c[0].Y, 0.0f});
        for (TVectorRecord r : c) {
            r.Op = op::Point3D;
            records.push_back(r);
        }
    }
    WriteVectorRecords(name, records, false);
}

// Gives steps + 1 points of a cubic Bézier curve, with Z run through the same weights as X and Y.
// At t = 0.5 the weights are 0.125, 0.375, 0.375 and 0.125; they add up to 1 for every t, so four
// equal Z values give a level curve.
std::vector<TVectorRecord> ControlCurvePolyline(const TControlCurve& c, int32_t steps) {
    std::vector<TVectorRecord> line;
    line.push_back(TVectorRecord{op::Point, c[0].X, c[0].Y, c[0].Z});
    for (int32_t a = 1; a <= steps; ++a) {
        const double t = static_cast<double>(a) / steps, u = 1 - t;
        const double w0 = u * u * u, w1 = 3 * t * u * u, w2 = 3 * t * t * u, w3 = t * t * t;
        auto mix = [&](float a, float b, float d, float e) { return static_cast<float>(w0 * a + w1 * b + w2 * d + w3 * e); };
        line.push_back(TVectorRecord{op::Point, mix(c[0].X, c[1].X, c[2].X, c[3].X), mix(c[0].Y, c[1].Y, c[2].Y, c[3].Y),
                                     mix(c[0].Z, c[1].Z, c[2].Z, c[3].Z)});
    }
    return line;
}

void ApplyPolylineBlend(int16_t blendKind, uint8_t columnStep, uint8_t smoothPasses, float baseHeight, uint8_t mode,
                        uint8_t curveMode, bool draw) {
    (void)baseHeight;  // shown and stored; the surface starts at 0 on the contours
    // Takes the curves out first, so that the contours loaded below are not mixed with them. A
    // caller that needs both in one file afterwards has to append the curves again.
    SplitActiveAtLevel(Active(), CurveFile());
    TReliefWork raster;
    int32_t snapshotFlag = 0;
    OpenReliefWork(raster, snapshotFlag);
    if (raster.RowTable.empty()) return;
    std::vector<TVectorRecord> records;
    TWorldRect box{};
    int32_t count = 0;
    LoadActiveObjectsBox(records, box, count);
    // Held to the number of records loaded, because the grid and the scan get a bare pointer and
    // this count.
    count = std::min<int32_t>(count, static_cast<int32_t>(records.size()));
    LinesToPoints(records, count);
    std::vector<std::vector<TVectorRecord>> lines;
    for (const TControlCurve& c : ReadControlCurves(CurveFile())) lines.push_back(ControlCurvePolyline(c, CurveSteps()));
    const TReliefHeader& h = raster.Header;
    TSegmentDistanceGrid grid;
    // The third argument is a 64th of the box's width plus height, but at least four cells: a box
    // of 100 by 60 gives 2.5, well above the bound of 0.4 for cells of 0.1.
    grid.Build(records.data(), count, std::max<double>(4 * h.CellSizeX, (box.X2 - box.X1 + box.Y2 - box.Y1) / 64));
    const int32_t step = std::max<int32_t>(1, columnStep);
    int16_t* row = nullptr;
    double rowY = 0;
    bool escaped = false;
    // The first callback sets row and rowY, and the second uses them for the spans of that line,
    // so it depends on the first having run.
    ScanContourSpans(
        h, records.data(), count, box, true,
        [&](double y) {
            const int32_t r = GridRowAtY(h, static_cast<float>(y));
            row = raster.RowTable[static_cast<size_t>(r)];
            // Distances are measured from the row's own Y, since the scan line's y need not lie
            // exactly on the row.
            rowY = h.OriginY + static_cast<double>(r) * h.CellSizeY;
        },
        [&](double y, int32_t c1, int32_t c2) {
            for (int32_t c = c1; c <= c2; ++c) {
                // Leaves out columns for speed but keeps two at each end of the span, where the
                // contour is. With step 3 the span 10 to 20 computes 10, 11, 12, 15, 18, 19 and
                // 20; FillRowGapsRaw closes the rest after the scan.
                if (step > 1 && c % step != 0 && c > c1 + 1 && c < c2 - 1) continue;
                const double x = h.OriginX + static_cast<double>(c) * h.CellSizeX;
                const double db = std::sqrt(grid.Nearest2(x, rowY, kFarAway2));
                double height = 0;
                // Mode 1 uses the nearest curve only, the other mode the highest result of all
                // curves. Take a linear blend, db = 4, one curve with Z 2 at distance 1 and one
                // with Z 10 at distance 4: mode 1 gives 2 * 4 / 5 = 1.6, the other mode 10 * 4 / 8
                // = 5.
                if (curveMode == 1) {
                    double best2 = kFarAway2 * kFarAway2, z = 0;
                    for (const auto& line : lines) {
                        double d2 = 0, zc = 0;
                        CurveDistance(line, x, rowY, d2, zc);
                        if (d2 < best2) best2 = d2, z = zc;
                    }
                    if (!lines.empty()) height = z * BlendWeight(blendKind, db, std::sqrt(best2));
                } else {
                    // height starts at 0, so a curve with negative Z adds nothing in this mode.
                    for (const auto& line : lines) {
                        double d2 = 0, zc = 0;
                        CurveDistance(line, x, rowY, d2, zc);
                        height = std::max(height, zc * BlendWeight(blendKind, db, std::sqrt(d2)));
                    }
                }
                // Clamped before the cast to stay within 16 bits. The cell is then raised or left
                // as it is, never lowered.
                const double raw = std::clamp(std::nearbyint(height / h.ZStep), -32766.0, 32767.0);
                if (raw > row[c]) row[c] = static_cast<int16_t>(raw);
            }
            if (draw) {
                int32_t sx = 0, sy = 0;
                WorldToScreenLong(h.OriginX, static_cast<float>(y), sx, sy);
                DrawReliefCellSpan(h, c1, c2, sy);
            }
        },
        escaped);
    // After a broken-off scan the error code skips the filling and the smoothing, but the raster
    // is still closed.
    if (escaped) CalcErrorCode = 1;
    // Comes before the smoothing, which would otherwise work on rows with columns left out.
    if (CalcErrorCode == 0 && step > 1) FillRowGapsRaw(raster, static_cast<int16_t>(step));
    // smoothPasses is the number of passes and also, held to 1 to 4, the argument of each pass: 5
    // runs five passes with 4, and 0 runs none.
    for (int i = 0; i < smoothPasses && CalcErrorCode == 0; ++i) SmoothReliefWork(raster, static_cast<int16_t>(std::clamp<int>(smoothPasses, 1, 4)));
    CloseReliefWork(raster, snapshotFlag, mode);
}

// ---- The curve editors -------------------------------------------------------------------------

namespace {

// A control curve as the dialog shows it: markers, the curve, the dotted control polygon and
// the height symbols (a circle of radius Z, a square of side |Z|).
void DrawControlCurve(const TControlCurve& c) {
    // The draw mode is not set here; callers set XOR first, so that a second identical call erases
    // the curve.
    DrawMarker(1, c[0].X, c[0].Y);
    DrawMarker(2, c[1].X, c[1].Y);
    DrawMarker(2, c[2].X, c[2].Y);
    DrawMarker(4, c[3].X, c[3].Y);
    const std::vector<TVectorRecord> line = ControlCurvePolyline(c, CurveSteps());
    MoveToWorld(line[0].X, line[0].Y);
    for (const TVectorRecord& r : line) LineToWorld(r.X, r.Y);
    SetLineStyle(4, 0x3333, 1);
    MoveToWorld(c[0].X, c[0].Y);
    for (int i = 1; i < 4; ++i) LineToWorld(c[i].X, c[i].Y);
    SetLineStyle(0, 0xFFFF, 1);
    for (const TVectorRecord& p : c) {
        if (p.Z > 0) {
            // The pen starts at angle 0, where the 32nd chord ends, so the circle closes. A Z of 0
            // draws no symbol.
            MoveToWorld(p.X + p.Z, p.Y);
            for (int k = 1; k <= 32; ++k) {
                const double a = k * 2 * 3.14159265358979 / 32;
                LineToWorld(static_cast<float>(p.X + p.Z * std::cos(a)), static_cast<float>(p.Y + p.Z * std::sin(a)));
            }
        } else if (p.Z < 0) {
            const float s = -p.Z / 2;
            MoveToWorld(p.X - s, p.Y - s);
            LineToWorld(p.X + s, p.Y - s);
            LineToWorld(p.X + s, p.Y + s);
            LineToWorld(p.X - s, p.Y + s);
            LineToWorld(p.X - s, p.Y - s);
        }
    }
}

// All curves in XOR: a second call erases them.
void DrawControlCurves(const std::vector<TControlCurve>& curves) {
    // The list must be the same in the drawing and the erasing call, or lines stay on the screen.
    SetDrawMode(platform::R2_XORPEN, kColourReliefHighlight);
    for (const TControlCurve& c : curves) DrawControlCurve(c);
}

// The control point nearest to the point (closer than 10000); index -1 when none.
void NearestControlPoint(const std::vector<TControlCurve>& curves, double x, double y, int& index, int& number) {
    // index counts from 0 but number from 1 to 4, so a caller subtracts 1 from number.
    index = -1;
    number = 0;
    double best = 10000.0 * 10000.0;
    for (size_t i = 0; i < curves.size(); ++i)
        for (int k = 0; k < 4; ++k) {
            const double d2 = (curves[i][k].X - x) * (curves[i][k].X - x) + (curves[i][k].Y - y) * (curves[i][k].Y - y);
            if (d2 < best) best = d2, index = static_cast<int>(i), number = k + 1;
        }
}

// Asks a point; false when cancelled.
bool AskPoint(int16_t prompt, TVectorRecord2D& point) {
    // Cleared first, so an Op left from an earlier prompt cannot pass for an answer.
    point = TVectorRecord2D{};
    InputPointOrKey(GetMessageText(prompt, -39), point);
    return point.Op == 2;
}

void AddCurves(std::vector<TControlCurve>& curves) {
    for (;;) {
        TVectorRecord s{}, c1{}, c2{}, e{};
        PickThreePointArc(s, c1, c2, e);
        if (s.Op == 0) return;
        // Tested after the pick, so a curve over the limit is dropped with the warning.
        if (curves.size() >= kMaxControlCurves) {
            ShowWarning(GetMessageText(kMsgTooManyCurves, -39));
            return;
        }
        TControlCurve c{s, c1, c2, e};
        // A new curve starts level, with Z 0.5 at its four points, until items 4 or 5 change them.
        for (TVectorRecord& r : c) r.Z = 0.5f, r.Op = op::Point3D;
        DrawControlCurves(curves);
        curves.push_back(c);
        DrawControlCurves(curves);
    }
}

// Items 2 to 5: repeated until the point prompt is cancelled.
void EditControlPoints(std::vector<TControlCurve>& curves, int16_t item, float wheelStep) {
    // Indexed by item - 2, so item has to be 2 to 5.
    const int16_t prompts[] = {2135, 134, 2136, 2134};
    for (;;) {
        TVectorRecord2D pick{};
        if (!AskPoint(prompts[item - 2], pick)) return;
        int index = -1, number = 0;
        NearestControlPoint(curves, pick.X, pick.Y, index, number);
        if (index < 0) continue;
        // A reference into the list: it stays good for moves and Z changes, but not after the
        // erase in case 3, which does not use it.
        TVectorRecord& point = curves[static_cast<size_t>(index)][static_cast<size_t>(number - 1)];
        const std::vector<TControlCurve> before = curves;
        uint8_t exitCode = 0;
        switch (item) {
            case 2: {
                TVectorRecord2D to{};
                // Cancelling the target changes neither the point nor the picture, so the redraw
                // below is skipped.
                if (!AskPoint(727, to)) continue;
                point.X = to.X, point.Y = to.Y;
                break;
            }
            case 3:
                // Takes all curves off the screen and shows the chosen one alone during the
                // question. Afterwards the copy in before erases it, since curves may no longer
                // hold it, and the remaining list is drawn.
                DrawControlCurves(curves);
                SetDrawMode(platform::R2_XORPEN, kColourReliefHighlight);
                DrawControlCurve(curves[static_cast<size_t>(index)]);
                if (AskYesNo(GetMessageText(2565, -39))) curves.erase(curves.begin() + index);
                SetDrawMode(platform::R2_XORPEN, kColourReliefHighlight);
                DrawControlCurve(before[static_cast<size_t>(index)]);
                DrawControlCurves(curves);
                continue;
            case 4:
                InputValueStepped(GetMessageText(2137, -39), kEntryRow, point.Z, -9999, 9999, wheelStep, exitCode);
                break;
            default:
                InputValueStepped(GetMessageText(1016, -39), kEntryRow, point.Z, -9999, 9999, 0.1f, exitCode);
                break;
        }
        // The old copy erases the previous picture; if the value did not change, the two calls
        // give the same picture again.
        DrawControlCurves(before);
        DrawControlCurves(curves);
    }
}

const char* BlendPicture(int16_t kind) { return kind == 0 ? "RelLLin" : kind == 1 ? "RelLParab" : "RelLCUBIC"; }

void EditPolylineBlend() { RunPolylineBlendTool(0); }
void RunPolylineBlendCommand() { RunPolylineBlendTool(1); }

}  // namespace

void RunPolylineBlendTool(uint16_t runFlag) {
    const bool isNew = (runFlag & 0xFF) != 0;
    std::vector<TControlCurve> curves;
    if (isNew) {
        if (!CheckReliefPresent()) return;
        PickReliefToolObjects();
        // With nothing picked the run ends before an undo copy is taken.
        if (ActiveBufferInUse == 0) return;
        TakeReliefUndoCopy();
    } else {
        // Parted before the kind test below, which accepts closed contours only and must not see
        // the curves.
        SplitActiveAtLevel(Active(), CurveFile());
        curves = ReadControlCurves(CurveFile());
        DrawVectorFile(CurveFile(), platform::R2_COPYPEN, PlateColour, 0);
        DrawControlCurves(curves);
    }
    TPolylineBlendProperty p;
    int32_t n = 0;
    bool accepted = false;
    if (FindObjectProperty(Active(), 0, n) != kObjectsClosed) {
        ShowError(GetMessageText(kMsgWrongObjectKinds, -39));
        if (!isNew) DrawControlCurves(curves);
    } else {
        if (!isNew && n > 0) {
            ReadToolProperty(n, p);
        } else {
            // Initialised by position, so the values must follow the field order of
            // TPolylineBlendProperty.
            p = TPolylineBlendProperty{0.0f, kCombineOr, 1, 3, 1, 2};
            if (isNew) ZeroFirstActiveZ();
        }
        // Not part of the property: each run starts at 0.1 again, and item 11 changes it for the Z
        // entry of item 4.
        float wheelStep = 0.1f;
        TReliefToolSteps tool;
        tool.Name = "RunPolylineBlendTool";
        tool.CombineFlags = kBlendCombineFlags;
        tool.AcceptPicture = "RelPolyAusgl";
        tool.Mode = &p.CombineMode;
        tool.FillItems = [&](TChoiceMenu& menu) {
            menu.Title = GetMessageText(kMsgPolylineBlendTitle, -39);
            const int16_t texts[] = {2567, 2568, 2569, 2137, 2138};
            const char* pictures[] = {"BogenNeu", "BogenPunkt", "BogenLoesch", "ScrollZ", "ZEIGEPOS3DZ"};
            for (int i = 0; i < 5; ++i) {
                menu.Items[i] = GetMessageText(texts[i], -39);
                menu.ItemPictures[i] = pictures[i];
                // Items 2 to 5 need an existing curve, so their state differs while the list is
                // empty; ActOnItem makes the same test.
                menu.ItemStates[i] = i > 0 && curves.empty() ? 3 : 1;
            }
            // The clamp keeps a stored kind outside 0 to 2 from selecting an unrelated text.
            menu.Items[5] = GetMessageText(static_cast<int16_t>(2570 + std::clamp<int16_t>(p.ProfileKind, 0, 2)), -39);
            menu.ItemPictures[5] = BlendPicture(p.ProfileKind);
            menu.Items[6] = GetMessageText(kMsgLowerLimit, -39) + " " + FormatNumber(0, 3, p.LowerLimit);
            menu.ItemPictures[6] = "GrenzeUnten";
            menu.Items[7] = GetMessageText(1974, -39) + " " + std::to_string(p.LineKind);
            menu.ItemPictures[7] = "LinieFreihand";
            menu.Items[8] = GetMessageText(2163, -39) + " " + std::to_string(p.PathSmoothing);
            menu.ItemPictures[8] = "GlattLinie";
            menu.Items[9] = GetMessageText(1030, -39) + " " + std::to_string(p.SupportPointMode);
            menu.ItemPictures[9] = "RelPolyAusgl";
            menu.Items[10] = GetMessageText(3197, -39);
            menu.ItemPictures[10] = "ScrollZ";
        };
        tool.ActOnItem = [&](int16_t item) {
            uint8_t exitCode = 0;
            switch (item) {
                case 1: AddCurves(curves); break;
                case 2:
                case 3:
                case 4:
                case 5:
                    if (!curves.empty()) EditControlPoints(curves, item, wheelStep);
                    break;
                case 6: p.ProfileKind = static_cast<int16_t>(p.ProfileKind >= 2 ? 0 : p.ProfileKind + 1); break;
                case 7: EnterToolHeight(GetMessageText(kMsgLowerLimit, -39), p.LowerLimit, kEntryRow, false); break;
                // Runs from 1 to 5 and back to 1. The value becomes the column step, so 1 computes
                // every column.
                case 8: p.LineKind = static_cast<uint8_t>(p.LineKind >= 5 ? 1 : p.LineKind + 1); break;
                // Runs from 0 to 5 and back to 0, where 0 means no smoothing.
                case 9: p.PathSmoothing = static_cast<uint8_t>(p.PathSmoothing >= 5 ? 0 : p.PathSmoothing + 1); break;
                case 10: p.SupportPointMode = p.SupportPointMode == 1 ? 2 : 1; break;
                case 11:
                    InputValueStepped(GetMessageText(3197, -39), 8, wheelStep, 0.01f, 10, 0.05f, exitCode);
                    break;
                default: break;
            }
        };
        accepted = RunReliefToolDialog(tool, isNew);
        // Erases the curves in XOR, after an accepted and a cancelled dialog alike.
        DrawControlCurves(curves);
        if (accepted) {
            DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
            // The edited list replaces the scratch file and is appended to the contours, so the
            // active file holds the whole object again.
            WriteControlCurves(CurveFile(), curves);
            AppendFileToActive(Active(), CurveFile());
            if (isNew && (p.CombineMode & kCombineInactive) == 0) {
                // LineKind goes in as the column step, PathSmoothing as the number of passes and
                // SupportPointMode as the curve mode.
                ApplyPolylineBlend(p.ProfileKind, p.LineKind, p.PathSmoothing, p.LowerLimit, p.CombineMode,
                                   p.SupportPointMode, true);
                // The computation has split the active file again; without this second append the
                // object would lose its curves.
                AppendFileToActive(Active(), CurveFile());
                RedrawView("", 7);
            }
            WriteToolProperty(Active(), p);
        }
    }
    // Comes after WriteToolProperty, so the replacing object carries the new values; a cancelled
    // edit does not replace it.
    if (!isNew && accepted) ReplaceReliefObject(Active());
    EndReliefToolRun(isNew, accepted);
    MouseWheelDelta = 0;
}

void RecomputePolylineBlend(int32_t n) {
    TPolylineBlendProperty p;
    ReadToolProperty(n, p);
    if (p.CombineMode & kCombineInactive) return;
    // When this returns true the recompute ends without a calculation.
    if (ReapplyReliefSnapshot(n, p.CombineMode)) return;
    DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
    ApplyPolylineBlend(p.ProfileKind, p.LineKind, p.PathSmoothing, p.LowerLimit, p.CombineMode, p.SupportPointMode,
                       false);
    // Saved under the n that ReapplyReliefSnapshot is asked for, so a later recompute can use the
    // result.
    SaveReliefSnapshot(n);
}

void RegisterPolylineBlendHooks() {
    RegisterReliefToolEntries(kPolylineBlendOp, EditPolylineBlend, RecomputePolylineBlend);
    RunPolylineBlendCommandHook = RunPolylineBlendCommand;
}

}  // namespace zevo
