/*
 * Draws a set of path files as a tilted 3D picture, as filled curtains, or flat in height colours
 * when both view angles are zero. A call turns its flag byte into one TViewCall, which carries the
 * extents, the view record, the zoom and the dialog state through the helpers. The extents must be
 * known before the first drawing, because the fit, the level limits and the colour scale are taken
 * from them. The drawing routines get their records through ForEachBlock and keep the previous
 * point outside its callback, so a line continues across a block border. View settings pass
 * between the dialogs and the drawing through the projection section of the parameter store.
 */
#include "projection/LayerView3D.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "drawing/ProjectedView.h"
#include "drawing/View3DDialog.h"
#include "platform/Dc.h"
#include "projection/ProjectionSupport.h"
#include "tooltable/ToolLibrary.h"
#include "ui/Markers.h"
#include "ui/ParamForms.h"
#include "ui/PointInput.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewRotationPanel.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr int16_t kMsgNoData = 42;
// Records per read; a buffer handed to ForEachBlock must hold at least this many, as the read does
// not check its size.
constexpr uint32_t kBlock = 5000;
constexpr int kLastNumberedFile = 15;
constexpr uint16_t kGridColour = 11;
constexpr uint16_t kAxisColour = 3;
constexpr float kAxisPixels = 20.0f;
constexpr float kFixedTilt = 60.0f;
constexpr float kFixedRotation = 30.0f;
// Lies outside 1 to 3, so DrawFileLines leaves the moves undrawn and uses line colour 7.
constexpr uint8_t kFixedMode = 4;
constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;

// The state of one call.
struct TViewCall {
    // Changes during an interactive call: the loop sets and clears the zoom bit between drawings.
    uint8_t flags = 0;
    uint8_t set = 0;
    int first = 0, last = 0;
    TExtentsPair extents{};
    TProjectedView view;
    TProjectionRecord record{};
    float level = kNoViewLevel;
    // Set once the level form has been accepted; later drawings of the same call then reuse the
    // stored level without asking.
    bool levelAsked = false;
    TWorldRect zoom{};
    bool zoomPicked = false;
    // Set inside a block callback and tested by the loop over the files, so Esc ends the whole
    // drawing and not just the current file.
    bool escaped = false;
    uint8_t state = 0;
};

// An empty name means that the set has no file for n, and HasRecords answers false for it. The
// active objects file comes back for whatever n is given, so callers must pass a single n for that
// set or it would be drawn repeatedly.
std::string FileOfSet(uint8_t set, int n) {
    switch (set) {
        case kView3DPLayerFiles: return PLayerFileName(n);
        case kView3DLayerFiles: return LayerFileName(n);
        case kView3DCurrentLayer: return n == CurrentLayer ? CurrentLayerFileName() : std::string();
        case kView3DActiveObjects: return WorkFilePath(kActiveObjectsFile);
        case kView3DWLayerFiles: return WLayerFileName(n);
        default: return std::string();
    }
}

// The line and curtain views ask for one record, the flat view and the extents of the numbered
// sets for two, since a single record makes no line.
bool HasRecords(const std::string& name, int32_t atLeast) {
    return !name.empty() && FileOrMatchExists(name) && GetRecordCount(name) >= atLeast;
}

float ToolDepth(int n) {
    TToolRecord tool{};
    GetToolRecord(tool, static_cast<int16_t>(n));
    return tool.FEt;
}

// Reads a vector file block by block; the routine gets each block and its length and
// answers false to stop. False when the file could not be opened.
template <typename Routine>
bool ForEachBlock(const std::string& name, std::vector<TVectorRecord>& block, Routine routine) {
    TFileVar f;
    AssignFile(f, name);
    // FileMode is global and decides how ResetFile opens the file; 0 means read-only. It is put
    // back at once so that later opens elsewhere keep their own mode.
    const uint8_t saved = FileMode;
    FileMode = 0;
    ResetFile(f, sizeof(TVectorRecord));
    FileMode = saved;
    if (TakeIOResult() != 0) return false;
    // A block shorter than kBlock is the last one: 12000 records come as 5000, 5000 and 2000
    // without a further read, while 10000 need a third read that returns 0. The routine is
    // therefore not called with an empty block. A read error or a stop by the routine also ends
    // the loop, and the result is still true because the file had been opened.
    for (;;) {
        uint32_t read = 0;
        BlockRead(f, block.data(), kBlock, read);
        if (TakeIOResult() != 0 || read == 0) break;
        if (!routine(read)) break;
        if (read < kBlock) break;
    }
    CloseFile(f);
    TakeIOResult();
    return true;
}

// Other records use X, Y and Z for different values, such as a feed depth or rotary angles, and
// would distort the bounds if they were counted.
bool IsPathPoint(uint8_t o) {
    return o == op::Point || o == op::ContourStart || o == op::Point3D || o == op::RapidMove;
}

void MergeBounds(TExtentsPair& into, const TExtentsPair& b, bool& any) {
    // The first box is copied, not united, because the target still holds its initial zeros: a
    // first box of X 100 to 200 would otherwise become 0 to 200.
    if (!any) {
        into = b;
        any = true;
        return;
    }
    UnionBounds3D(into, b, into);
}

void ComputeExtents(TViewCall& c) {
    bool any = false;
    TExtentsPair b{};
    if (c.set == kView3DCurrentLayer) {
        if (GetPathFileBounds3D(CurrentLayerFileName(), b)) MergeBounds(c.extents, b, any);
        // Op-10 points are drawn at the tool's depth, which need not be in their stored Z, so the
        // upper limit is raised to it. The unary plus makes a temporary value, so that std::max
        // does not bind a reference to the record's field.
        if (any) c.extents.Max.Z = std::max(+c.extents.Max.Z, ToolDepth(CurrentLayer));
    } else if (c.set == kView3DActiveObjects) {
        if (GetPathFileBounds3D(WorkFilePath(kActiveObjectsFile), b)) MergeBounds(c.extents, b, any);
    } else {
        const int last = c.set == kView3DLayerFiles ? MaxLayer : kLastNumberedFile;
        for (int n = 0; n <= last; ++n) {
            const std::string name = FileOfSet(c.set, n);
            if (HasRecords(name, 2) && GetPathFileBounds3D(name, b)) MergeBounds(c.extents, b, any);
        }
    }
    // Without a single point a unit box is used, so that the extents have a size other than zero
    // in each direction.
    if (!any) c.extents = TExtentsPair{{op::ExtentsMin, 0, 0, 0}, {op::ExtentsMax, 1, 1, 1}};
}

// ---- Lines --------------------------------------------------------------------------------

void DrawFileLines(TViewCall& c, int n, uint8_t mode, std::vector<TVectorRecord>& block) {
    // Walks the records with a pen. The file number n selects both the pen colour and the tool
    // whose depth applies until a feed record in the file replaces it.
    TProjectedView& v = c.view;
    v.ColourBelow = GetPenColour(static_cast<int16_t>(n));
    const bool movesShown = mode >= 1 && mode <= 3;
    v.LineMode = movesShown ? 1 : 0;
    v.LineColour = mode == 2 ? 3 : mode == 3 ? 12 : 7;
    float depth = ToolDepth(n);
    // newPath is true at the start of the file and after a tool speed record: the next contour
    // start or rapid move is then reached without drawing the way to it. pendingStart means that
    // the pen waits at Z 0 over a contour start, because the depth to go down to is known only at
    // the next point.
    bool newPath = true, pendingStart = false, havePrevious = false, axes = false;
    TVectorRecord previous{};
    auto drawAxis = [&](const TVectorRecord& at, float a, float b) {
        // Dividing by the view scale keeps the axis about the same length on the screen at each
        // zoom: at a scale of 4 the 20 pixels become 5 world units. With both angles 0 the line
        // runs along Z alone, from Z - l to the point.
        const float l = ViewScaleX > 0 ? kAxisPixels / ViewScaleX : kAxisPixels;
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        ProjectPoint(v, at.X + l * std::sin(b), at.Y + l * std::sin(a), at.Z - l * std::cos(a) * std::cos(b), x1, y1);
        ProjectPoint(v, at.X, at.Y, at.Z, x2, y2);
        SetDrawMode(platform::R2_COPYPEN, kAxisColour);
        MoveToWorld(x1, y1);
        LineToWorld(x2, y2);
        // The axis line has moved the pen away, so it is set back to the path point from which the
        // next segment starts.
        ProjMoveTo(v, at.X, at.Y, at.Z);
    };
    float axisA = 0, axisB = 0;
    ForEachBlock(FileOfSet(c.set, n), block, [&](uint32_t read) {
        for (uint32_t i = 0; i < read; ++i) {
            TVectorRecord r = block[i];
            switch (r.Op) {
                case op::Point:
                    // A depth of 0 or less leaves the Z stored in the record as it is.
                    if (depth > 0.0f) r.Z = depth;
                    // Goes down at the contour start to the depth of this point before the line to
                    // it is drawn; the way down is visible only when moves are shown.
                    if (pendingStart) {
                        if (v.LineMode != 0)
                            ProjMoveOrDraw(v, previous.X, previous.Y, r.Z);
                        else
                            ProjMoveTo(v, previous.X, previous.Y, r.Z);
                        pendingStart = false;
                    }
                    ProjLineTo(v, r.X, r.Y, r.Z);
                    break;
                case op::ContourStart:
                    if (newPath || !havePrevious) {
                        ProjMoveTo(v, r.X, r.Y, 0.0f);
                        newPath = false;
                    } else {
                        // Up to Z 0 at the last position, then across at Z 0. If the last contour
                        // start had no point after it, the pen is already at Z 0 and the way up is
                        // left out.
                        if (!pendingStart) ProjMoveOrDraw(v, previous.X, previous.Y, 0.0f);
                        ProjMoveOrDraw(v, r.X, r.Y, 0.0f);
                    }
                    pendingStart = true;
                    break;
                case op::Point3D:
                    // A step that changes Z alone is a plunge or a retract; with moves hidden the
                    // pen just follows it. The first point of a file has nothing to compare with
                    // and goes to ProjLineTo.
                    if (v.LineMode != 0 || !havePrevious || r.X != previous.X || r.Y != previous.Y)
                        ProjLineTo(v, r.X, r.Y, r.Z);
                    else
                        ProjMoveTo(v, r.X, r.Y, r.Z);
                    pendingStart = false;
                    break;
                case op::RapidMove:
                    if (newPath || !havePrevious) {
                        ProjMoveTo(v, r.X, r.Y, r.Z);
                        newPath = false;
                    } else {
                        ProjMoveOrDraw(v, r.X, r.Y, r.Z);
                    }
                    break;
                case op::RotaryAngles:
                    // From the first angle record on, mode 2 draws the tool axis at the path
                    // positions and hides the moves.
                    if (mode == 2) {
                        axes = true;
                        axisA = r.X;
                        axisB = r.Y;
                        v.LineMode = 0;
                    }
                    // This continue belongs to the for loop, so angle, colour and tool records do
                    // not become the previous point.
                    continue;
                case op::ColourRecord: v.ColourBelow = GetColourRecordColour(r); continue;
                case op::ToolFeed: depth = r.Y; continue;
                case op::ToolSpeed: newPath = true; continue;
                default: continue;
            }
            if (axes) drawAxis(r, axisA, axisB);
            // Stores the copy with its replaced Z, so that the next way up starts at the depth
            // really drawn.
            previous = r;
            havePrevious = true;
        }
        // Esc is looked at once per block, so up to 5000 records are still drawn after the key is
        // pressed.
        if (EscapePressed()) {
            c.escaped = true;
            return false;
        }
        const TVectorRecord& lastRecord = block[read - 1];
        // The pen is set to previous and not to lastRecord, whose Z is still the one from the file
        // and may differ from the depth drawn.
        if (lastRecord.Op == op::Point || lastRecord.Op == op::Point3D) ProjMoveTo(v, previous.X, previous.Y, previous.Z);
        return true;
    });
}

// ---- Curtains -------------------------------------------------------------------------------

void DrawFileCurtains(TViewCall& c, int n, uint8_t mode, std::vector<TVectorRecord>& block) {
    // Each path segment becomes a wall between Z 0 and the path. The walls are painted in file
    // order without sorting by distance, so a later filled wall covers an earlier one.
    const float rotation = c.record.ViewRotation * kDegree, tilt = c.record.ViewTilt * kDegree;
    DrawProjectedBox(c.extents, rotation, tilt);
    TToolRecord tool{};
    GetToolRecord(tool, static_cast<int16_t>(n));
    const uint16_t outline = mode == 1 ? kColourBlack : mode == 2 ? 3 : mode == 3 ? 12 : 7;
    bool havePrevious = false;
    TVectorRecord previous{};
    auto screen = [&](float x, float y, float z) {
        RotatePoint2Angles(x, y, z, TVectorRecord{}, rotation, tilt);
        int16_t sx = 0, sy = 0;
        WorldToScreen(x, y, sx, sy);
        return platform::Point{sx, sy};
    };
    ForEachBlock(FileOfSet(c.set, n), block, [&](uint32_t read) {
        for (uint32_t i = 0; i < read; ++i) {
            TVectorRecord r = block[i];
            if (r.Op == op::Point || r.Op == op::Point3D) {
                if (r.Op == op::Point) {
                    r.Z = tool.FEt;
                    // The contour start gets the tool depth as well; otherwise the first wall of
                    // an op-10 contour would begin at the start record's own Z and slope to the
                    // depth.
                    if (previous.Op == op::ContourStart) previous.Z = tool.FEt;
                }
                if (havePrevious) {
                    platform::Point q[5] = {screen(previous.X, previous.Y, 0.0f),
                                            screen(previous.X, previous.Y, previous.Z), screen(r.X, r.Y, r.Z),
                                            screen(r.X, r.Y, 0.0f), {}};
                    // The fifth corner repeats the first, which closes the outline for
                    // DrawPolyline in mode 1.
                    q[4] = q[0];
                    SetPenColourNumber(outline);
                    if (mode == 1) {
                        DrawPolyline(5, q);
                    } else {
                        SetFillStyle(1, 7);
                        SetPenColourNumber(outline);
                        DrawPolygon(5, q);
                    }
                }
                previous = r;
                havePrevious = true;
            } else if (r.Op == op::ContourStart) {
                // Replaces the previous point without a wall, so the gap between two contours
                // stays open.
                previous = r;
                havePrevious = true;
            } else if (r.Op >= op::ToolGeometry && r.Op <= op::ToolSpeed) {
                // Tool records inside the file update the tool, so the points after them take the
                // new FEt.
                ReadToolHeaderRecord(r, tool);
            }
        }
        if (EscapePressed()) {
            c.escaped = true;
            return false;
        }
        return true;
    });
    SetCopyMode();
}

// ---- Flat height colours ---------------------------------------------------------------------

void DrawFileFlat(TViewCall& c, int n, float scale, std::vector<TVectorRecord>& block) {
    // Serves as the depth of op-10 points until the first feed record of the file gives another
    // one.
    float depth = c.extents.Max.Z;
    THeightLineRecord line;
    line.ZMin = c.extents.Min.Z;
    line.ColourScale = scale;
    TVectorRecord previous{};
    ForEachBlock(FileOfSet(c.set, n), block, [&](uint32_t read) {
        for (uint32_t i = 0; i < read; ++i) {
            TVectorRecord r = block[i];
            if (r.Op == op::ToolFeed) {
                depth = r.Y;
                continue;
            }
            if (r.Op == op::ContourStart) {
                r.Z = depth;
            } else if (r.Op == op::Point) {
                r.Op = op::Point3D;
                r.Z = depth;
                // A line needs op Point3D at both ends. Changing the contour start here lets the
                // first op-10 segment be drawn, while the way from the last contour to a new start
                // has op ContourStart at its end and is skipped.
                if (previous.Op == op::ContourStart) previous.Op = op::Point3D;
            }
            if (r.Op == op::Point3D && previous.Op == op::Point3D) {
                line.Previous = previous;
                line.Current = r;
                DrawHeightColouredLine(line);
            }
            previous = r;
        }
        if (EscapePressed()) {
            c.escaped = true;
            return false;
        }
        return true;
    });
}

// ---- The view ---------------------------------------------------------------------------------

// Settles the Z level of this drawing (form when the display mode is 0).
void SettleLevel(TViewCall& c) {
    c.level = kNoViewLevel;
    // The other display modes are not sliced and keep kNoViewLevel.
    if (c.record.ViewMode3D != 0) return;
    const float lo = c.extents.Min.Z, hi = c.extents.Max.Z;
    if (c.levelAsked) {
        c.level = c.record.ViewLevelZ;
        return;
    }
    TParamForm form{};
    form[0].Caption = "Level Z        [mm]:";
    form[0].Kind = 'S';
    const float stored = c.record.ViewLevelZ;
    // A stored level outside the extents, including the 10000 that stands for no level, is offered
    // as the upper limit. With extents of -5 to 20, a stored 10000 shows as 20.
    form[0].Value = stored < lo || stored > hi ? hi : stored;
    form[0].Minimum = -9999.0f;
    form[0].Maximum = kNoViewLevel;
    form[0].Width = 8;
    form[0].Decimals = 3;
    RunParameterFormPlain("Level (" + FormatNumber(0, 3, lo) + " .. " + FormatNumber(0, 3, hi) + ")mm", form, 1);
    // Leaving the form this way draws without a level and does not set levelAsked, so the next
    // drawing asks again.
    if (ExitCode(form) == 3) return;
    float value = form[0].Value;
    // A value below the extents is raised to their lower limit, one above them switches the
    // slicing off: with extents of -5 to 20, -8 becomes -5 and 25 becomes 10000, while 20 itself
    // stays a level.
    if (value < lo) value = lo;
    if (value > hi) value = kNoViewLevel;
    c.level = value;
    c.record.ViewLevelZ = value;
    // The section is read afresh and just the level replaced, so the other settings of this call's
    // record are not written over the stored ones. Storing it also matters within the call,
    // because the dialog loop reloads the record before it draws again.
    TProjectionRecord stored5{};
    ReadParamSection(kProjectionSection, &stored5, sizeof stored5);
    stored5.ViewLevelZ = value;
    WriteParamSection(kProjectionSection, &stored5, sizeof stored5);
    c.levelAsked = true;
}

// Eleven lines each way divide the extents into ten parts: X from 0 to 50 gives a line every 5.
// The points go through c.view, so BeginProjectedView must have run first.
void DrawLevelGrid(TViewCall& c) {
    const TExtentsPair& e = c.extents;
    SetDrawMode(platform::R2_COPYPEN, kGridColour);
    auto line = [&](float x1, float y1, float x2, float y2) {
        float a = 0, b = 0;
        ProjectPoint(c.view, x1, y1, c.level, a, b);
        MoveToWorld(a, b);
        ProjectPoint(c.view, x2, y2, c.level, a, b);
        LineToWorld(a, b);
    };
    for (int i = 0; i <= 10; ++i) {
        const float x = e.Min.X + (e.Max.X - e.Min.X) * static_cast<float>(i) / 10.0f;
        const float y = e.Min.Y + (e.Max.Y - e.Min.Y) * static_cast<float>(i) / 10.0f;
        line(x, e.Min.Y, x, e.Max.Y);
        line(e.Min.X, y, e.Max.X, y);
    }
    SetCopyMode();
}

void DrawView(TViewCall& c) {
    // Show3DLayerView tests this value: a later zoom call that finds 2 here skips the rotation
    // panel and reuses the stored angles.
    ViewInitialised = 2;
    const float rotation = c.record.ViewRotation, tilt = c.record.ViewTilt;
    const bool curtains = (c.flags & kView3DCurtains) != 0;
    // The window must be set before BeginProjectedView, which is told not to fit the extents when
    // the zoom bit is on. With the bit on but no rectangle picked, the window stays as it is.
    if (c.zoomPicked && (c.flags & kView3DZoomBox) != 0) SetViewWindow(c.zoom);
    if (!curtains)
        BeginProjectedView(c.extents, c.view, rotation, tilt, 'N', (c.flags & kView3DZoomBox) == 0,
                           (c.flags & kView3DRecord) != 0);
    std::vector<TVectorRecord> block(kBlock);
    // Both angles must be exactly 0 for the flat height colours; the curtain flag then has no
    // effect on how the files are drawn.
    if (rotation != 0.0f || tilt != 0.0f) {
        if (!curtains) {
            SettleLevel(c);
            // Has to be in the view before the first file is drawn. The curtains do not use
            // c.view, which is why they skip the level, the grid and EndProjectedView.
            c.view.ZLevel = c.level;
            if (c.level < kNoViewLevel) DrawLevelGrid(c);
        }
        if (c.state != 3) {
            c.escaped = false;
            for (int n = c.first; n <= c.last && !c.escaped; ++n) {
                if (!HasRecords(FileOfSet(c.set, n), 1)) continue;
                if (curtains)
                    DrawFileCurtains(c, n, c.record.ViewMode3D, block);
                else
                    DrawFileLines(c, n, c.record.ViewMode3D, block);
            }
        }
        if (!curtains) EndProjectedView(c.view);
        return;
    }
    float scale = 1.0f;
    // One scale from the common extents serves all files, so equal heights get equal colours in
    // different layers.
    ComputeHeightColourScale(true, scale, c.extents.Min.Z, c.extents.Max.Z);
    c.escaped = false;
    for (int n = c.first; n <= c.last && !c.escaped; ++n)
        if (HasRecords(FileOfSet(c.set, n), 2)) DrawFileFlat(c, n, scale, block);
    // The flat view keeps its lines: only the recording is closed, the box is not drawn over.
    c.view.BoxShown = 0;
    if (!curtains) EndProjectedView(c.view);
}

void DrawFixedView(TViewCall& c) {
    ViewInitialised = 2;
    // The fixed angles and mode go into the call's copy of the record, which is not written back,
    // so the user's own view settings survive a preview. No level is asked for here.
    ReadParamSection(kProjectionSection, &c.record, sizeof c.record);
    c.record.ViewTilt = kFixedTilt;
    c.record.ViewRotation = kFixedRotation;
    c.record.ViewMode3D = kFixedMode;
    BeginProjectedView(c.extents, c.view, kFixedRotation, kFixedTilt, 'N', true, (c.flags & kView3DRecord) != 0);
    std::vector<TVectorRecord> block(kBlock);
    c.escaped = false;
    for (int n = c.first; n <= c.last && !c.escaped; ++n)
        if (HasRecords(FileOfSet(c.set, n), 1)) DrawFileLines(c, n, kFixedMode, block);
    EndProjectedView(c.view);
}

// A cancelled pick leaves the earlier rectangle and zoomPicked as they were.
void AskZoom(TViewCall& c) {
    bool picked = false;
    TWorldRect rect{};
    PickWorldRectangle(rect, picked);
    if (picked) {
        XorWorldRect(rect, 12);
        c.zoom = rect;
        c.zoomPicked = true;
    }
}

}  // namespace

bool GetPathFileBounds3D(const std::string& name, TExtentsPair& bounds) {
    std::vector<TVectorRecord> block(kBlock);
    bool any = false;
    TExtentsPair b{};
    ForEachBlock(name, block, [&](uint32_t read) {
        for (uint32_t i = 0; i < read; ++i) {
            const TVectorRecord& r = block[i];
            if (!IsPathPoint(r.Op)) continue;
            const TExtentsPair one{{op::ExtentsMin, r.X, r.Y, r.Z}, {op::ExtentsMax, r.X, r.Y, r.Z}};
            MergeBounds(b, one, any);
        }
        return true;
    });
    // On false the caller's bounds are left untouched. The Z values are those of the records,
    // without the tool depth that the drawing may put in their place.
    if (any) bounds = b;
    return any;
}

bool Show3DLayerView(uint8_t flags) {
    TViewCall c;
    c.flags = flags;
    c.set = flags & kView3DSetMask;
    // Holds for the layer and current layer sets with or without the zoom bit; a higher bit such
    // as the interactive one skips it. It comes before the record count and the extents because it
    // concerns the file they read.
    if (flags >= 4 && flags <= 7) PutActiveObjectsInto(CurrentLayerFileName());
    if (c.set == kView3DLayerFiles) {
        c.first = 0;
        c.last = MaxLayer;
    } else if (c.set == kView3DCurrentLayer || c.set == kView3DActiveObjects) {
        // One number is enough for a single file, and it still selects the pen and the tool.
        c.first = c.last = CurrentLayer;
    } else {
        c.first = 0;
        c.last = kLastNumberedFile;
    }
    bool data = false;
    for (int n = c.first; n <= c.last && !data; ++n) data = HasRecords(FileOfSet(c.set, n), 1);
    // The files do not change while the view is shown: their extents serve every drawing.
    if (data) ComputeExtents(c);
    // Tested before the message, so a preview without data ends silently.
    if ((flags & kView3DFixedPreview) != 0) {
        if (data) DrawFixedView(c);
        return false;
    }
    if (!data) {
        ShowErrorMessage(kMsgNoData);
        ClearKeyQueue();
        return false;
    }
    if ((flags & kView3DInteractive) == 0) {
        ReadParamSection(kProjectionSection, &c.record, sizeof c.record);
        // A zoom into a view that is already 3D goes straight to the rectangle with the stored
        // angles. Otherwise the panel asks, and result 3 returns before anything is stored or
        // drawn.
        if (!(ViewInitialised == 2 && (flags & kView3DZoomBox) != 0)) {
            float rotation = c.record.ViewRotation, tilt = c.record.ViewTilt;
            int16_t style = 0;
            uint8_t result = 0;
            uint8_t mode = c.record.ViewMode3D;
            RunViewRotationPanel(rotation, tilt, style, result, mode);
            if (result == 3) return false;
            c.record.ViewRotation = rotation;
            c.record.ViewTilt = tilt;
            c.record.ViewMode3D = mode;
            WriteParamSection(kProjectionSection, &c.record, sizeof c.record);
        }
        if ((flags & kView3DZoomBox) != 0) AskZoom(c);
        DrawView(c);
        return false;
    }
    c.zoomPicked = false;
    ReadParamSection(kProjectionSection, &c.record, sizeof c.record);
    if (c.record.ViewDrawFirst == 0) DrawView(c);
    // A zoom bit given by the caller counts for the first drawing alone; after it the view is
    // fitted until the user zooms in the dialog.
    c.flags &= static_cast<uint8_t>(~kView3DZoomBox);
    WaitMouseButtonsUp();
    for (;;) {
        float rotation = c.record.ViewRotation, tilt = c.record.ViewTilt;
        int16_t mark = c.set == kView3DPLayerFiles ? -1 : 0;
        uint8_t mode = c.record.ViewMode3D;
        Run3DViewDialog(rotation, tilt, mark, mode, c.state);
        // The local values passed to the dialog are dropped; what the drawing uses is the section
        // as it stands after the dialog.
        ReadParamSection(kProjectionSection, &c.record, sizeof c.record);
        if (c.state == kView3DZoom) {
            // Zooming draws twice: first the present view for the user to span the rectangle on,
            // then below with the zoom bit set. Because the first drawing keeps an earlier zoom, a
            // second one narrows it further.
            DrawView(c);
            AskZoom(c);
            c.flags |= kView3DZoomBox;
        }
        if (c.state != kView3DCancel) {
            if (c.state == kView3DOkLarge || c.state == kView3DCompact) c.flags &= static_cast<uint8_t>(~kView3DZoomBox);
            DrawView(c);
        }
        // For the PLayer files a zoom ends the dialog. The state is changed after the drawing,
        // since kView3DOkLarge before it would have cleared the zoom bit.
        if (c.set == kView3DPLayerFiles && c.state == kView3DZoom) c.state = kView3DOkLarge;
        if (c.state == kView3DOkLarge || c.state == kView3DOkCompact || c.state == kView3DCancel) break;
    }
    return c.state == kView3DCancel;
}

void Show3DCurrentLayer() {
    if (Show3DLayerView(kView3DInteractive | kView3DCurrentLayer)) ShowWorldRect(PlateRect, 2);
}

// The sources are redrawn in the caller's mode only after a cancelled dialog; after another ending
// nothing is drawn over the 3D picture here.
void Show3DProjectedPaths(uint8_t mode) {
    if (Show3DLayerView(kView3DInteractive | kView3DPLayerFiles))
        RedrawInRect(WorkFilePath(kProjectionSourceFile), PlateRect, mode);
}

void Show3DReliefPaths() {
    if (Show3DLayerView(kView3DInteractive | kView3DPLayerFiles)) RedrawInRect("", PlateRect, 7);
}

}  // namespace zevo
