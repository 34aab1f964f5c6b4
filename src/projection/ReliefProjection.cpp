/*
 * Lays 2D paths onto the current relief: segments are cut into steps, the relief's depth at each
 * step is added to the path's own Z, and the result goes to the PLayer files. The start menu and
 * the surface-kind loop both project through ProjectOntoRelief, which checks the relief, has
 * PrepareProjectionOntoRelief settle tool, lift and area, and then works file by file with a
 * TReliefDepthSampler. They share one TProjectionRecord passed by reference, whose ZMax grows as
 * files are written. The command table's routines take no arguments, so the record reaches them
 * through g_call, and a window repaint finds it through g_loopRecord.
 */
#include "projection/ReliefProjection.h"

#include "projection/ProjectionWorkspace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ScopedValue.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/MainWindow.h"
#include "core/WorkFiles.h"
#include "formats/MeasuredPointImports.h"
#include "projection/LayerView3D.h"
#include "relief/ReliefLoadSave.h"
#include "relief/ReliefView.h"
#include "reliefformats/BffRelief.h"
#include "reliefformats/PictureCommands.h"
#include "reliefformats/ReliefRasterPanel.h"
#include "reliefformats/RlfRelief.h"
#include "projection/ProjectionCommands.h"
#include "projection/ProjectionPathServices.h"
#include "projection/ProjectionRecordFiles.h"
#include "projection/ProjectionSupport.h"
#include "projection/ReliefRolling.h"
#include "toolpath/LayerWorkFiles.h"
#include "tooltable/ToolHeader.h"
#include "ui/ChoiceMenus.h"
#include "ui/CursorTracking.h"
#include "ui/Markers.h"
#include "ui/PointInput.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"
#include "ui/HelpViewer.h"
#include "ui/Palettes.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/Waits.h"
#include "ui/WorkspaceRepaint.h"
#include "ui/ZoomCommands.h"

namespace zevo {

// Runs the start menu and leaves the result in menu.Choice; a replacement can set the choice
// without any screen input.
TestSeam<void(TChoiceMenu& menu)> ReliefProjectionMenuTestSeam{RunChoiceMenu};

namespace {

constexpr int16_t kMsgNothingThere = 42;
constexpr int16_t kMsgMenuTitle = 2046;
constexpr int16_t kMsgOpenRelief = 3887;
constexpr int16_t kMsgMoveSourceTitle = 5605;
constexpr int16_t kMsgProject = 477;
constexpr int16_t kMsgView3D = 1671;
constexpr int16_t kMsgView3DZoomed = 1672;
constexpr int16_t kMsgHelp = 1154;
constexpr int16_t kMsgProjected = 3888;
constexpr uint16_t kStartCommand = 8795;

// Also sets how often Escape is looked at while projecting: once after each block of this many
// records.
constexpr uint32_t kInputBlock = 1000;
constexpr uint32_t kOutputBlock = 5000;
// The Z given to the 2D points of the WLayer files, where a drawing uses the record's CutDepth
// instead.
constexpr float kWorkLayerDepth = 1.0f;

// The title of a relief that carries a Z correction for STL output.
constexpr const char* kStlCorrectionTitle = "STL #ZKORR";

// The number in characters 11..30 of a "STL #ZKORR" title; false when there is none.
bool StlCorrectionOf(const TReliefHeader& header, float& value) {
    const std::string title = header.Title.str();
    // Compares exactly the 10 characters of the marker, so a longer title still matches and its
    // rest is read as the number.
    if (title.compare(0, 10, kStlCorrectionTitle) != 0) return false;
    std::string text = title.size() > 10 ? title.substr(10, 20) : std::string();
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return false;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The whole trimmed text has to be a number: "STL #ZKORR  -2.5 " gives -2.5, while "STL #ZKORR
    // 2.5mm" is refused because strtod stops before "mm". strtod also accepts "inf" and "nan",
    // which the finite test turns away. On false the caller's value is left unchanged.
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    value = static_cast<float>(v);
    return true;
}

// The records that are projected as path positions; everything else is either a contour start or
// handed on by PassProjectorRecord.
bool IsPointOp(uint8_t o) { return o == op::Point || o == op::Point3D || o == op::RapidMove; }

// The Z of a contour start is no height when it is an object's tag: a property link
// (-(1000 + n)) anywhere, and in a drawing every start's Z (-1, -2, -4 are machining tags).
// The segment to the contour's first point then starts at the start's own Z of 0.
constexpr float kPropertyTagZ = -1000.0f;
bool IsContourTag(const TVectorRecord& r, uint8_t sourceMode) {
    // In a WLayer source a start with Z -1003 is a tag but one with Z -4 is not and keeps its Z;
    // in a drawing both count as tags.
    return r.Op == op::ContourStart && (sourceMode == kSourcesDrawing || r.Z <= kPropertyTagZ);
}

}  // namespace

// ---- Relief depth -------------------------------------------------------------------------

bool TReliefDepthSampler::Load(const std::string& name, bool absolute) {
    // The mode is kept for DepthAt, which computes depth differently for absolute heights.
    // Clearing the old relief first means a failed load leaves no earlier data behind, and the
    // final size test then returns false.
    absolute_ = absolute;
    relief_ = TMemoryRelief{};
    // Both file kinds end up as raw 16-bit heights, so DepthAt needs only one way of reading them.
    if (IsFloatReliefFile(name))
        LoadFloatReliefAsRaw(name, relief_);
    else
        LoadReliefRaw(name, relief_);
    return !relief_.Raw.empty() && relief_.Header.Rows > 0 && relief_.Header.Columns > 0;
}

// Interpolates bilinearly between the four grid heights around the position and returns a depth
// that is positive downwards. Positions outside the grid give 0, so a path running past the
// relief's edge continues at its own Z there.
double TReliefDepthSampler::DepthAt(double x, double y) const {
    const TReliefHeader& h = relief_.Header;
    const double xr = x - h.OriginX;
    const double yr = y - h.OriginY;
    const double u = xr / h.CellSizeX;
    const double v = yr / h.CellSizeY;
    // Has to come before the casts: a cell size of 0 makes u or v infinite or NaN, and converting
    // such a value, or a huge one, to an integer is undefined.
    if (!std::isfinite(u) || !std::isfinite(v) || std::fabs(u) > 1.0e9 || std::fabs(v) > 1.0e9) return 0.0;
    const int64_t col = static_cast<int64_t>(std::trunc(u));
    // Rows are stored from the largest Y downwards, so the last row lies at OriginY. With 101 rows
    // and v = 2.25 the row is 100 - 2 = 98.
    const int64_t row = (h.Rows - 1) - static_cast<int64_t>(std::trunc(v));
    // The interpolation also reads column col + 1 and row - 1, so the last column and row 0 cannot
    // serve as the lower corner of a cell.
    if (col < 0 || col >= h.Columns - 1 || row <= 0 || row > h.Rows - 1) return 0.0;
    const double fx = u - static_cast<double>(col);
    // The fraction of the way from this row up to the one above: with 101 rows, v = 2.25 and row
    // 98 it is 2.25 - 100 + 98 = 0.25.
    const double fy = v - (h.Rows - 1) + static_cast<double>(row);
    const int16_t* below = relief_.RawRow(static_cast<int32_t>(row));
    const int16_t* above = relief_.RawRow(static_cast<int32_t>(row - 1));
    const double hB = below[col] + (below[col + 1] - below[col]) * fx;
    const double hA = above[col] + (above[col + 1] - above[col]) * fx;
    const double height = hB + (hA - hB) * fy;
    // Absolute mode negates the real height, so a surface at -3 has depth 3. Otherwise depth is
    // measured from the highest raw value: MaxRaw 1000, height 400 and ZStep 0.01 give (1000 -
    // 400) * 0.01 = 6.
    if (absolute_) return -static_cast<double>(h.OriginZ) - height * h.ZStep;
    return (h.MaxRaw - height) * h.ZStep;
}

// ---- Projecting one file ---------------------------------------------------------------------

void ProjectFileOntoRelief(TProjectionRecord& record, const std::string& source, const std::string& target,
                           bool& abort, float z) {
    // Projects source into target, with z as the Z for 2D points; 3D points and rapid moves keep
    // their own Z, and the relief depth is added to it. The early returns for a missing relief or
    // files that do not open leave ZMax as it was. Escape sets abort and ends the reading, but the
    // records produced so far are still flushed and counted in ZMax.
    abort = false;
    TReliefDepthSampler relief;
    if (!relief.Load(ReliefFileName, ReliefZAbsolute != 0)) {
        ShowErrorMessage(kMsgNothingThere);
        return;
    }
    TFileVar in, out;
    if (OpenProjectionFiles(in, source, out, target) != TProjectionFiles::Opened) return;
    SetDrawMode(13, 13);
    std::vector<TVectorRecord> block(kInputBlock);
    TRecordWriter writer(out, kOutputBlock);
    // Stands in for a contour start at the origin, so a file that begins with points and no start
    // record still has a place to begin from.
    TVectorRecord previous{op::ContourStart, 0.0f, 0.0f, 0.0f};
    bool firstPoint = true;
    bool stlChecked = false;
    float lastZ = 0.0f;
    float largest = 0.0f;
    TVectorRecord pendingRecord{};
    bool pending = false;
    // Writes a projected point and keeps the two values that depend on it: lastZ, against which
    // the next steps are compared to thin out flat stretches, and the largest depth of this file.
    auto put = [&](const TVectorRecord& r) {
        writer.Put(r);
        lastZ = r.Z;
        if (lastZ > largest) largest = lastZ;
    };
    for (;;) {
        uint32_t read = 0;
        BlockRead(in, block.data(), kInputBlock, read);
        if (TakeIOResult() != 0) break;
        for (uint32_t i = 0; i < read; ++i) {
            TVectorRecord r = block[i];
            if (IsPointOp(r.Op)) {
                // A 2D point has no usable height, so it becomes a 3D point with the caller's z;
                // the other point kinds keep their code.
                const uint8_t outOp = r.Op == op::Point ? op::Point3D : r.Op;
                if (r.Op == op::Point) r.Z = z;
                // The contour start is written only when its first point arrives, so a start
                // without points leaves nothing in the target.
                if (firstPoint) {
                    // The correction is looked for once per file and goes in ahead of the first
                    // contour start. It is written only for absolute Z and a title that carries a
                    // number.
                    if (!stlChecked) {
                        stlChecked = true;
                        float correction = 0.0f;
                        if (ReliefZAbsolute != 0 && StlCorrectionOf(relief.Header(), correction))
                            writer.Put({op::ZCorrection, 0.0f, 0.0f, correction});
                    }
                    MoveToWorld(previous.X, previous.Y);
                    writer.Put({op::ContourStart, previous.X, previous.Y, 0.0f});
                    firstPoint = false;
                    float d = static_cast<float>(relief.DepthAt(previous.X, previous.Y));
                    // A 2D contour runs at one depth, so its start takes the first point's Z; the
                    // same holds when the first point lies on the start itself. Setting previous.Z
                    // as well keeps the interpolation of the first segment level. A first 3D point
                    // elsewhere leaves previous.Z alone, and the segment ramps from there to the
                    // point's Z.
                    if (r.Op == op::Point || (r.X == previous.X && r.Y == previous.Y)) {
                        d += r.Z;
                        previous.Z = r.Z;
                    }
                    put({outOp, previous.X, previous.Y, d});
                }
                const float dx = std::fabs(r.X - previous.X);
                const float dy = std::fabs(r.Y - previous.Y);
                const float dz = std::fabs(r.Z - previous.Z);
                // A record that repeats the previous position and Z adds nothing; for a first
                // point lying on its start, the point written just above is already the result.
                if (dx + dy + dz != 0.0f) {
                    // The longer axis decides the number of parts, and truncation keeps each part
                    // at least one step long on that axis. With dx = 10, dy = 4 and StepX = 0.5
                    // there are 20 parts; a segment no longer than its step stays whole and is
                    // sampled only at its end.
                    int64_t n = 1;
                    if (dx > dy && dx > record.StepX)
                        n = std::max<int64_t>(1, static_cast<int64_t>(dx / record.StepX));
                    else if (dx <= dy && dy > record.StepY)
                        n = std::max<int64_t>(1, static_cast<int64_t>(dy / record.StepY));
                    for (int64_t k = 1; k <= n; ++k) {
                        const float t = static_cast<float>(k) / static_cast<float>(n);
                        // The last part takes the record's exact coordinates, so rounding in the
                        // interpolation does not move the corners of the path.
                        const float px = k == n ? r.X : previous.X + (r.X - previous.X) * t;
                        const float py = k == n ? r.Y : previous.Y + (r.Y - previous.Y) * t;
                        const float pz = k == n ? r.Z : previous.Z + (r.Z - previous.Z) * t;
                        LineToWorldMarked(px, py);
                        const float d = static_cast<float>(relief.DepthAt(px, py)) + pz;
                        // Points at an unchanged depth are held back and only the latest is kept;
                        // it is written as soon as the depth changes, so the slope begins where
                        // the flat stretch ended. With lastZ = 2 and samples 2, 2, 2, 3, 3 the
                        // third, fourth and fifth are written. The end of a segment is written in
                        // any case, so nothing stays pending across records.
                        if (k == n || d != lastZ) {
                            if (pending) {
                                writer.Put(pendingRecord);
                                pending = false;
                            }
                            put({outOp, px, py, d});
                        } else {
                            pendingRecord = {outOp, px, py, d};
                            pending = true;
                        }
                    }
                }
            } else {
                switch (r.Op) {
                    case op::ContourStart: firstPoint = true; break;
                    // The other records go through the projector's common routine, which gets the
                    // relief function code and z.
                    default: PassProjectorRecord(writer, r, kReliefFunctionCode, z); break;
                }
                // Done before the record becomes previous, because its Z is the starting height
                // for interpolating the first segment; a tag of -1003 would otherwise act as a
                // height.
                if (IsContourTag(r, record.SourceMode)) r.Z = 0.0f;
            }
            previous = r;
        }
        // Checked between blocks, so a file shorter than one block is processed completely before
        // Escape has an effect.
        if (EscapePressed()) {
            abort = true;
            break;
        }
        if (read < kInputBlock) break;
    }
    writer.Flush();
    CloseFile(in);
    TakeIOResult();
    CloseFileChecked(out);
    // ZMax is only ever raised here, so it ends as the maximum over all files of a run;
    // PrepareProjectionOntoRelief is what resets it.
    if (largest > record.ZMax) record.ZMax = largest;
    ShowZMaxReadout(record.ZMax);
}

// For callers without a record of their own: the stored section is read and written back around
// the projection, so the new ZMax is kept. The abort result is dropped.
void ProjectFileOntoRelief(const std::string& source, const std::string& target, float z) {
    TProjectionRecord record{};
    ReadParamSection(kProjectionSection, &record, sizeof record);
    bool abort = false;
    ProjectFileOntoRelief(record, source, target, abort, z);
    WriteParamSection(kProjectionSection, &record, sizeof record);
}

// ---- Projecting the sources -----------------------------------------------------------------

bool PrepareProjectionOntoRelief(TProjectionRecord& record, bool again) {
    // A relief file no longer than its header holds no heights. The check comes before the tool
    // questions, so the user is not asked in vain.
    if (GetFileSizeBytes(ReliefFileName) <= kReliefHeaderSize || !ProjectionSourcesExist(again, record.SourceMode)) {
        ShowErrorMessage(kMsgNothingThere);
        return false;
    }
    uint8_t exitCode = 0;
    AskProjectionTool(again, record, 3, exitCode, false);
    // Cancelling leaves before the sources are lifted or ZMax is reset.
    if (exitCode == kProjectionCancelled) return false;
    ApplyLiftToSources(record, again);
    // A repeated projection adds to paths that are already projected, so it keeps the largest
    // depth reached so far.
    if (!again) record.ZMax = 0.0f;
    FitProjectionAreaToRelief(record);
    return true;
}

// Runs a whole projection, from the WLayer files or the drawing, or with again from the PLayer
// files already there. A relief failing CheckReliefBelowZero sets CalcErrorCode to 1 and leaves
// the PLayer files alone, as does a refused preparation.
void ProjectOntoRelief(TProjectionRecord& record, bool again) {
    TExtentsPair extents{};
    GetCurrentReliefExtents(extents, ReliefZAbsolute != 0);
    if (!CheckReliefBelowZero(extents)) {
        CalcErrorCode = 1;
        return;
    }
    if (!PrepareProjectionOntoRelief(record, again)) return;
    StartWorkClock();
    record.PLayerMaker = kPLayersByProjection;
    const std::string copy = WorkFilePath(kProjectAgainFile);
    bool abort = false;
    // Projects the PLayer file again from its copy, or creates it empty when missing.
    auto projectAgain = [&](const std::string& layer, float depth) {
        if (FileOrMatchExists(layer)) {
            // The layer is both source and target here, so it is copied aside before being
            // emptied; projecting it directly would read the file being written.
            CopyVectorFile(layer, copy, kCopyReplace, CurrentLayerPen());
            CreateEmptyFile(layer);
            ProjectFileOntoRelief(record, copy, layer, abort, depth);
        } else {
            CreateEmptyFile(layer);
        }
    };
    if (record.SourceMode == kSourcesDrawing) {
        // A drawing yields a single output, PLayer file 0, for both a first and a repeated
        // projection.
        const std::string target = PLayerFileName(0);
        if (again) {
            projectAgain(target, record.CutDepth);
        } else {
            const std::string sources = WorkFilePath(kProjectionSourceFile);
            // A source with its own tool header starts from an empty target; without one, the
            // header is built from the record's tool radius, clearance height and cutting depth.
            // Either way the target is set up before the projection opens it.
            if (HasToolHeader(sources))
                CreateEmptyFile(target);
            else
                WriteProjectionToolHeader(CurrentLayer, true, target, record.ToolRadius, record.ClearanceHeight,
                                          record.CutDepth, kReliefFunctionCode);
            ProjectFileOntoRelief(record, sources, target, abort, record.CutDepth);
        }
        DeletePLayerFiles(1);
    } else if (record.SourceMode == kSourcesWorkLayers) {
        for (int n = 0; n < kProjectionLayerCount; ++n) {
            const std::string target = PLayerFileName(n);
            if (again) {
                projectAgain(target, kWorkLayerDepth);
                continue;
            }
            // Each target is emptied even when its WLayer file is missing, so no paths of an
            // earlier projection remain under that number.
            CreateEmptyFile(target);
            const std::string source = WLayerFileName(n);
            if (FileOrMatchExists(source)) ProjectFileOntoRelief(record, source, target, abort, kWorkLayerDepth);
        }
    }
    ShowWorkTime();
}

// ---- Moving the sources ----------------------------------------------------------------------

TestSeam<void(TChoiceMenu& menu)> MoveSourceMenuTestSeam{RunChoiceMenu};

namespace {

constexpr int16_t kMsgPromptPoint = 32;
constexpr int16_t kMsgPromptMove = 79;
constexpr int16_t kMsgPromptMoveX = 80;
constexpr int16_t kMsgPromptMoveY = 81;
constexpr float kSmallestMove = 0.001f;

// The offsets of a move of the kind (1 new position of the reference point, 2 dx and dy,
// 3 dx, 4 dy) from the typed text or, without fitting numbers, from the cursor; the
// reference point is (minX, minY).
void MoveFromInput(uint8_t kind, const std::string& typed, float cursorX, float cursorY, float minX, float minY,
                   float& dx, float& dy) {
    // The parsed count is the number of typed values, not of points: one value suits dx or dy
    // alone, two suit a position or a dx, dy pair. Any other count, such as two values for kind 3,
    // keeps the cursor's offsets.
    TypedPoints points{};
    uint8_t count = 0;
    ParseTypedPoints(typed, points, 0, count);
    dx = kind == 4 ? 0.0f : cursorX - minX;
    dy = kind == 3 ? 0.0f : cursorY - minY;
    if (count == 1 && (kind == 3 || kind == 4)) {
        if (kind == 3) dx = points[0].X;
        // A single typed value is stored in the first X field, even when it means dy.
        if (kind == 4) dy = points[0].X;
    } else if (count == 2 && kind == 2) {
        dx = points[0].X;
        dy = points[0].Y;
    } else if (count == 2 && kind == 1) {
        // A typed position is turned into an offset: with the reference point at (10, 20), typing
        // 50 and 30 gives dx = 40 and dy = 10. For kind 2 the same input moves by 50 and 30.
        dx = points[0].X - minX;
        dy = points[0].Y - minY;
    }
}

// Shows what the cursor alone would give; typed numbers do not change it. Kind 1 shows the
// position itself, since there the target point is being chosen.
std::string MoveReadout(uint8_t kind, float cursorX, float cursorY, float minX, float minY) {
    switch (kind) {
        case 2: return "dx=" + FormatNumber(8, 3, cursorX - minX) + " dy=" + FormatNumber(8, 3, cursorY - minY);
        case 3: return "dx=" + FormatNumber(8, 3, cursorX - minX);
        case 4: return "dy=" + FormatNumber(8, 3, cursorY - minY);
        default: return "x=" + FormatNumber(8, 3, cursorX) + " y=" + FormatNumber(8, 3, cursorY);
    }
}

}  // namespace

// Gives callers outside the mouse dialogue the same offset rules. False means both offsets are
// below 0.001 and no move is worthwhile; dx and dy are filled in either case.
bool MoveOffsetsFromInput(uint8_t kind, const std::string& typed, float cursorX, float cursorY, float minX,
                          float minY, float& dx, float& dy) {
    MoveFromInput(kind, typed, cursorX, cursorY, minX, minY, dx, dy);
    return std::fabs(dx) >= kSmallestMove || std::fabs(dy) >= kSmallestMove;
}

// Moves the drawing file, or every existing WLayer file, by one common offset, so the layers keep
// their positions relative to each other. Choices 1 to 4 take the offset from the cursor or typed
// numbers, 5 and 6 compute it from the relief. The source files themselves are changed.
void MoveProjectionSource(TProjectionRecord& record) {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(kMsgMoveSourceTitle, -39);
    const int16_t items[6] = {664, 665, 666, 667, 669, 670};
    for (int i = 0; i < 6; ++i) menu.Items[i] = GetMessageText(items[i], -39);
    MoveSourceMenuTestSeam(menu);
    const int16_t kind = menu.Choice;
    if (kind < 1 || kind > 6) return;

    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (record.SourceMode == kSourcesDrawing) {
        TExtentsPair2D pair{};
        GetFileBoundsPair2DBuffered(WorkFilePath(kProjectionSourceFile), true, pair);
        minX = pair.Min.X;
        minY = pair.Min.Y;
        maxX = pair.Max.X;
        maxY = pair.Max.Y;
    } else {
        TWorldRect rect{};
        ComputeVisibleExtents(1, rect);
        minX = rect.X1;
        minY = rect.Y1;
        maxX = rect.X2;
        maxY = rect.Y2;
    }
    TExtentsPair relief{};
    GetCurrentReliefExtents(relief, ReliefZAbsolute != 0);
    const float centreX = (relief.Min.X + relief.Max.X) / 2.0f;
    const float centreY = (relief.Min.Y + relief.Max.Y) / 2.0f;

    float dx = 0.0f, dy = 0.0f;
    // Moves by the relief centre's own coordinates, so the source's zero point lands on that
    // centre wherever its paths lie.
    if (kind == 5) {
        dx = centreX;
        dy = centreY;
    } else if (kind == 6) {
        // Brings the middle of the source's extents onto the relief centre: with the centre at X
        // 50 and paths from X 0 to 20, dx is 50 - 10 = 40.
        dx = centreX - (minX + maxX) / 2.0f;
        dy = centreY - (minY + maxY) / 2.0f;
    } else {
        const int16_t prompts[4] = {kMsgPromptPoint, kMsgPromptMove, kMsgPromptMoveX, kMsgPromptMoveY};
        ShowStatusText(GetMessageText(prompts[kind - 1], -39));
        int16_t sx = 0, sy = 0;
        WorldToScreen(centreX, centreY, sx, sy);
        // Two crosses help with aiming: one on the relief centre, the other on the source's lower
        // left corner, the reference point of the move.
        DrawCrossFlag(sx, sy, 14);
        WorldToScreen(minX, minY, sx, sy);
        DrawCrossFlag(sx, sy, 12);
        // The click that chose the menu line must be released first, or the loop below would take
        // it as the chosen position.
        WaitMouseButtonsUp();
        ClearKeyQueue();
        std::string typed;
        // NaN compares unequal to everything, so the first pass shows the readout even if the
        // cursor has not moved.
        float shownX = NAN, shownY = NAN;
        do {
            EditStatusLineText(typed);
            if (CursorWorldPos.X != shownX || CursorWorldPos.Y != shownY) {
                shownX = CursorWorldPos.X;
                shownY = CursorWorldPos.Y;
                ShowStatusHint(MoveReadout(static_cast<uint8_t>(kind), shownX, shownY, minX, minY));
            }
        } while (MouseButtons == 0);
        // Any button state other than the left one alone cancels, and no file is touched.
        if (MouseButtons != kMouseLeft) {
            ClearStatusLine();
            return;
        }
        MoveFromInput(static_cast<uint8_t>(kind), typed, CursorWorldPos.X, CursorWorldPos.Y, minX, minY, dx, dy);
    }
    // The threshold avoids rewriting the files and redrawing for a move of practically nothing.
    if (std::fabs(dx) >= kSmallestMove || std::fabs(dy) >= kSmallestMove) {
        const TVectorRecord2D centre{0, 0.0f, 0.0f};
        const TVectorRecord2D amount{0, dx, dy};
        if (record.SourceMode == kSourcesDrawing) {
            TransformVectorFile(WorkFilePath(kProjectionSourceFile), centre, amount, 1);
        } else {
            for (int n = 0; n < kProjectionLayerCount; ++n)
                if (FileOrMatchExists(WLayerFileName(n))) TransformVectorFile(WLayerFileName(n), centre, amount, 1);
        }
        ClearGraphicArea();
        RedrawInRect("", PlateRect, 7);
        RedrawProjectionSources(record.SourceMode);
    }
    ClearStatusLine();
}

// ---- Relief-projection loop of the projection workspace ----------------------------------------

namespace {

// What the routine of a row works on: the loop's record and the code it was chosen by, set
// by RunReliefProjectionCommand for its call.
struct TReliefProjectionCall {
    TProjectionRecord* record = nullptr;
    uint16_t code = 0;
};
TReliefProjectionCall g_call;

// Valid only while RunReliefProjectionCommand is running a row; outside it the pointer is null.
TProjectionRecord& CallRecord() { return *g_call.record; }

// The view commands of the loop redraw without the relief editor's overlays.
void ReliefProjectionView(void (*redraw)(), const TProjectionRecord& record) {
    // The overlay flags are shared program state, so they are put back after the redraw. The
    // sources are drawn last because the redraw would otherwise cover them.
    const bool objects = ReliefObjectOverlay, store = ReliefStoreOverlay;
    ReliefObjectOverlay = ReliefStoreOverlay = false;
    redraw();
    ReliefObjectOverlay = objects;
    ReliefStoreOverlay = store;
    RedrawProjectionSources(record.SourceMode);
}
void RedrawReliefPlate() { RedrawInRect("", PlateRect, 7); }
void RedrawReliefProjectionView() {
    // The lambda must capture nothing to convert to the plain function pointer, which is why the
    // view's arguments are fixed inside it.
    ReliefProjectionView([] { RedrawView("", 7); }, CallRecord());
}
void ShowReliefProjectionPlate() { ReliefProjectionView(RedrawReliefPlate, CallRecord()); }
void ZoomOutReliefProjection() {
    ReliefProjectionView([] { ZoomOutView("", 7); }, CallRecord());
}
void ZoomReliefProjectionByRectangle() {
    ReliefProjectionView([] { ZoomByRectangle("", 7); }, CallRecord());
}
void ZoomReliefProjectionToExtents() {
    ReliefProjectionView([] { ZoomToExtents("", 7); }, CallRecord());
}
void ChooseAndImportPictureCommand() { ChooseAndImportPicture(false); }
// Codes 8718 and 8728 both run this first projection; 8719 runs the repeated one.
void ProjectOntoReliefCommand() { ProjectOntoRelief(CallRecord(), false); }
void ProjectOntoReliefAgain() { ProjectOntoRelief(CallRecord(), true); }
void MoveProjectionSourceCommand() { MoveProjectionSource(CallRecord()); }
void RunRollingMenuCommand() { RunRollingMenu(CallRecord()); }

// The kind's commands. One row a line: {code, last code, routine, "routine", flags}
// (tools/check_menu_codes.py reads the rows in this layout). The first row that holds a
// code runs it. A code in no row does nothing.
constexpr CommandRow kReliefProjectionCommands[] = {
    {1092, 1092, OpenProjectionSettingsMenu, "OpenProjectionSettingsMenu", kRowPlain},
    {1102, 1102, RedrawReliefProjectionView, "RedrawReliefProjectionView", kRowPlain},
    {1105, 1105, ShowReliefProjectionPlate, "ShowReliefProjectionPlate", kRowPlain},
    {1106, 1106, ZoomOutReliefProjection, "ZoomOutReliefProjection", kRowPlain},
    {1107, 1107, ZoomReliefProjectionByRectangle, "ZoomReliefProjectionByRectangle", kRowPlain},
    {1111, 1111, ZoomReliefProjectionToExtents, "ZoomReliefProjectionToExtents", kRowPlain},
    {1750, 1750, ShowReliefRasterInfo, "ShowReliefRasterInfo", kRowPlain},
    {1751, 1751, ChooseAndLoadRelief, "ChooseAndLoadRelief", kRowPlain},
    {1755, 1755, ChooseAndImportPictureCommand, "ChooseAndImportPictureCommand", kRowPlain},
    {1758, 1758, ChooseReliefZAbsolute, "ChooseReliefZAbsolute", kRowPlain},
    {3301, 3301, ChooseAndImportRlf, "ChooseAndImportRlf", kRowPlain},
    {3303, 3303, ChooseAndImportLg1Lines, "ChooseAndImportLg1Lines", kRowPlain},
    {3304, 3304, ImportAsciiPointsWithOptions, "ImportAsciiPointsWithOptions", kRowPlain},
    {3305, 3305, ChooseAndImportBff, "ChooseAndImportBff", kRowPlain},
    {8718, 8718, ProjectOntoReliefCommand, "ProjectOntoReliefCommand", kRowPlain},
    {8728, 8728, ProjectOntoReliefCommand, "ProjectOntoReliefCommand", kRowPlain},
    {8719, 8719, ProjectOntoReliefAgain, "ProjectOntoReliefAgain", kRowPlain},
    {8791, 8791, MoveProjectionSourceCommand, "MoveProjectionSourceCommand", kRowPlain},
    {8798, 8798, RunRollingMenuCommand, "RunRollingMenuCommand", kRowPlain},
    {8799, 8799, ShowProjectedPreview, "ShowProjectedPreview", kRowPlain},
};

void RunReliefProjectionCommand(TProjectionRecord& record, uint16_t code) {
    // The former call is saved and restored, so a command started from within another gives the
    // outer routine its own record back.
    const TReliefProjectionCall outer = g_call;
    g_call = {&record, code};
    RunSurfaceKindCommand(kReliefProjectionCommands, code);
    g_call = outer;
}

}  // namespace

std::span<const CommandRow> ReliefProjectionCommandTable() { return kReliefProjectionCommands; }

namespace {

// The record of the kind's loop: a repaint of the window draws the relief of its view
// without the relief editor's overlays and the sources over it again.
const TProjectionRecord* g_loopRecord = nullptr;

void RepaintReliefKindView() {
    // Outside the loop the pointer is null and a repaint does nothing here.
    if (g_loopRecord) ReliefProjectionView([] { RedrawView("", 7); }, *g_loopRecord);
}

}  // namespace

// Runs the relief kind's commands until the code reaches 9998. The code present on entry is
// executed before the first wait. The record lives in the caller and is stored in the parameter
// section on leaving.
void RunReliefProjection(TProjectionRecord& record) {
    record.AutoFit = 0;
    // Declared before the repaint object, so it is destroyed after it: the record pointer stays
    // set for as long as that object exists.
    const TScopedValue<const TProjectionRecord*> loopRecord{g_loopRecord, &record};
    const TWorkspaceRepaint repaint{RepaintReliefKindView};
    ReliefProjectionView(RedrawReliefPlate, record);
    while (CommandCode < 9998) {
        RunReliefProjectionCommand(record, CommandCode);
        // Comes between running a command and waiting for the next, so what is left in CommandCode
        // is sorted out before the loop tests it again.
        KeepOnlySurfaceKindViewCodePending();
        ProjectionPathLayerSwitchHook();
        WaitMouseButtonsUp();
        ProjectionWaitForCommandHook();
    }
    WriteParamSection(kProjectionSection, &record, sizeof record);
}

// ---- Main command 8795 ------------------------------------------------------------------------

void RunReliefProjectionStart() {
    TProjectionRecord record{};
    LoadProjectionRecord(record);
    record.AutoFit = 1;
    ApplyReliefPalette();
    if (!CheckProjectionDrawing()) return;
    RedrawInRect("", PlateRect, 7);
    RedrawProjectionSources(record.SourceMode);
    for (;;) {
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = ScreenWidth;
        menu.Y = static_cast<int16_t>(HeaderHeight + 64);
        menu.Title = GetMessageText(kMsgMenuTitle, -39);
        const int16_t items[5] = {kMsgOpenRelief, kMsgProject, kMsgView3D, kMsgView3DZoomed, kMsgHelp};
        const char* pictures[5] = {"Oeffnen", "PProjektion", "ProjNormZoom", "ProjNZoom", "HilfeText"};
        for (int i = 0; i < 5; ++i) {
            menu.Items[i] = GetMessageText(items[i], -39);
            menu.ItemPictures[i] = pictures[i];
        }
        ReliefProjectionMenuTestSeam(menu);
        switch (menu.Choice) {
            case 1: ChooseAndLoadRelief(); break;
            case 2:
                ProjectOntoRelief(record, false);
                WriteStatusLine(1, GetMessageText(kMsgProjected, -39), 261, 274);
                TransferLayerWorkFiles(2);
                RedrawInRect("", PlateRect, 7);
                break;
            case 3:
                Show3DLayerView(2);
                // The local copy is replaced by the stored section after this view, so later
                // projections use the stored values; the zoomed view below leaves the copy as it
                // is.
                ReadParamSection(kProjectionSection, &record, sizeof record);
                break;
            case 4: Show3DLayerView(3); break;
            case 5: ShowHelp(kStartCommand); break;
            default: return;
        }
    }
}

// Both pointers refer to records owned by callers, so a module reset must drop them rather than
// leave them pointing at a record that is gone.
void ResetReliefCommandCall() {
    g_call = {};
    g_loopRecord = nullptr;
}

}  // namespace zevo
