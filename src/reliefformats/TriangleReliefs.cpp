/*
 * Renders 3D objects, read as triangles from STL files or as four-cornered faces from DXF files,
 * into 16-bit height reliefs. A reader fills one scratch file with vector records and reports
 * their extents; a box made from these (after turning, for a triangle object) sets the plate and
 * the relief to render into, whose work raster then receives the records, is smoothed and closed
 * back into the file. CalcErrorCode carries failures between the steps: a render clears it at its
 * start and tests it before opening the raster. PlateRect and ReliefFileName are globals that a
 * render changes, so the imports save the plate and ScopedReliefFile the file name.
 */
#include "reliefformats/TriangleReliefs.h"

#include <algorithm>
#include <cmath>

#include "core/CheckedFiles.h"
#include "core/DamagedFiles.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefBackup.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "relief/NewRelief.h"
#include "relief/ReliefGapFill.h"
#include "relief/ReliefRender.h"
#include "relief/ReliefZLimits.h"
#include "relief/ScanCrossings.h"
#include "relief/TriangleRaster.h"
#include "reliefformats/ObjectOrientation.h"
#include "reliefformats/StlFiles.h"
#include "reliefformats/TriangleReaders.h"
#include "toolpath/ToolpathServices.h"
#include "ui/RedrawModes.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

// Object angles are kept in degrees and multiplied by this where they are handed to the rotation
// and raster routines, which work in radians.
constexpr float kDegrees = 3.14159265358979f / 180.0f;
constexpr uint8_t kRedrawAll = 7;
constexpr uint8_t kRedrawEmptyActive = 1;
constexpr int kFaceScanTries = 10;

// One scratch file serves both imports and the preview, holding three records per triangle or five
// per face, so a render must follow the read that filled it and use the routine for that layout.
std::string ScratchPath() { return WorkFilePath(kScratchFile); }

// Keeps X and Y of the box; the Z range reaches the relief separately, as its lowest Z and height.
TWorldRect PlateOf(const TExtentsPair& e) {
    TWorldRect r{};
    r.Op1 = 1;
    r.Op2 = 5;
    r.X1 = e.Min.X;
    r.Y1 = e.Min.Y;
    r.X2 = e.Max.X;
    r.Y2 = e.Max.Y;
    return r;
}

// The relief of RenderObjectIntoRelief and RenderFaceFileIntoRelief, written into
// `target`: by the new-relief dialog (interactive) or over PlateRect with the given cells.
// A size beyond the disk or the largest relief is refused by a box naming `source`.
void CreateObjectRelief(bool dialog, const TExtentsPair& e, float cellSizeX, float cellSizeY, const std::string& target,
                        const std::string& source) {
    // The raster is of 16-bit cells: a float relief would be replaced by a flat one and the
    // object rendered into nothing. Refused before anything is written.
    if (FloatReliefMode != 0) {
        // The code 1 set here makes both renderers return before they open a raster, and so makes
        // the callback of the import report failure.
        ShowWarning(GetMessageText(kMsgRenderNotForFloat, -39) + "\r\n" + source);
        CalcErrorCode = 1;
        return;
    }
    float height = e.Max.Z - e.Min.Z;
    if (dialog) {
        int16_t countX = 0, countY = 0;
        RunNewReliefPictureDialog(height, 0, true, e.Min.Z, 1, 0.0f, 0.0f, countX, countY, target, source);
    } else if (cellSizeX > 0.0f && cellSizeY > 0.0f) {
        CreateReliefForFrame(e.Min.Z, height, cellSizeX, cellSizeY, target, source);
    } else {
        // Without cells no relief is made: stop as a cancelled dialog does, instead of
        // rendering into the old relief's raster.
        CalcErrorCode = 1;
    }
    // A relief the writer did not make (the float working file written instead, a write
    // that failed) is nothing to render into.
    if (CalcErrorCode == 0 && !ReliefFileWhole(target)) CalcErrorCode = 1;
}

// Streams the records of a 13-byte file in blocks.
struct RecordReader {
    // Open is taken from the file after the reset: a file that could not be opened reads like an
    // empty one, and the destructor then closes nothing.
    TFileVar File;
    std::vector<TVectorRecord> Block = std::vector<TVectorRecord>(kBlockRecords);
    // Count is the number of records the last block read delivered, Next the index of the first
    // one not handed out yet; the block is refilled when they meet.
    int32_t Count = 0, Next = 0;
    bool Open = false;

    explicit RecordReader(const std::string& name) {
        AssignFile(File, name);
        ResetWithStatus(File, sizeof(TVectorRecord), 0);
        Open = File.IsOpen();
    }
    ~RecordReader() {
        if (Open) CloseWithStatus(File);
    }
    bool Read(TVectorRecord& r) {
        if (Next >= Count) {
            if (!Open) return false;
            BlockReadWithStatus(File, Block.data(), kBlockRecords, Count);
            Next = 0;
            if (Count <= 0) return false;
        }
        r = Block[static_cast<size_t>(Next++)];
        return true;
    }
};

// One point where a face outline meets a scan line; Y is left out because all crossings of one
// call share it.
struct FaceCrossing {
    float X;
    float Z;
};

// The crossings of the face outline (records 1-2, 2-3, 3-4, 4-5) with the line at y;
// false when a corner lies on the line or the count is odd.
bool FaceCrossings(const TVectorRecord* v, float y, std::vector<FaceCrossing>& out) {
    out.clear();
    // A corner exactly on the line belongs to two edges and could be counted twice or not at all,
    // which would spoil the pairing into inside spans; the caller tries again with a line moved
    // slightly.
    for (int i = 0; i < kFaceRecords; ++i)
        if (v[i].Y == y) return false;
    for (int i = 0; i < kFaceRecords - 1; ++i) {
        const TVectorRecord& p = v[i];
        const TVectorRecord& q = v[i + 1];
        // Level edges cannot cross the line and would divide by zero below. This also passes over
        // the zero-length edge of a triangle face, whose fourth corner repeats the third.
        if (q.Y == p.Y) continue;
        // t is the share of the edge lying before the line, and X and Z are interpolated with it.
        // An edge from (0, 0, 0) to (10, 10, 20) met at y = 5 gives t = 0.5, so X = 5 and Z = 10.
        const float t = (y - p.Y) / (q.Y - p.Y);
        if (t >= 0.0f && t < 1.0f) out.push_back({p.X + t * (q.X - p.X), p.Z + t * (q.Z - p.Z)});
    }
    return out.size() % 2 == 0;
}

// Fills one face row by row: each grid line within the face's Y range is cut with the outline, and
// the raster gets a span between each pair of crossings, with Z running from one crossing to the
// other.
void RasterizeFace(TReliefWork& raster, const TVectorRecord* v, float epsilon) {
    const TReliefHeader& h = raster.Header;
    // The row loop below steps down by this size, so zero or a negative value would keep it from
    // ending; the negated test also stops a NaN.
    if (!(h.CellSizeY > 0.0f)) return;
    TWorldRect box{};
    box.Y1 = box.Y2 = v[0].Y;
    for (int i = 1; i < kFaceRecords; ++i) {
        const float y = v[i].Y;
        if (y < box.Y1) box.Y1 = y;
        if (y > box.Y2) box.Y2 = y;
    }
    float yStart = 0, yEnd = 0;
    GetScanRangeYRaw(yStart, yEnd, h, box);
    std::vector<FaceCrossing> crossings;
    for (float y = yStart; y >= yEnd; y -= h.CellSizeY) {
        bool usable = FaceCrossings(v, y, crossings);
        float moved = y;
        // The line is lowered by epsilon until it misses the corners, ten times at most. With the
        // epsilon of RasterizeFaceFile, a twentieth of a cell, that is half a cell at the
        // furthest; a row still unusable then gets no span from this face.
        for (int tries = 0; tries < kFaceScanTries && !usable; ++tries) {
            moved -= epsilon;
            usable = FaceCrossings(v, moved, crossings);
        }
        if (!usable || crossings.size() < 2) continue;
        // The crossings arrive in outline order. Sorted by X, the first and second enclose one
        // inside span and the third and fourth another, as a concave face can have; four edges
        // give no more than four crossings.
        std::stable_sort(crossings.begin(), crossings.end(),
                         [](const FaceCrossing& a, const FaceCrossing& b) { return a.X < b.X; });
        int32_t row = 0;
        // The row is chosen by the unmoved y, so a lowered scan line still fills the row it stands
        // for.
        SelectReliefWorkRow(raster, row, y);
        FillTriangleSpan(raster, -1, crossings[1].Z, crossings[0].Z, crossings[1].X, crossings[0].X);
        if (crossings.size() > 3)
            FillTriangleSpan(raster, -1, crossings[3].Z, crossings[2].Z, crossings[3].X, crossings[2].X);
    }
}

}  // namespace

// Points the global ReliefFileName at another file for the lifetime of the object, for routines
// that are passed no file name. The old name comes back on every way out of the scope, early
// returns included.
ScopedReliefFile::ScopedReliefFile(const std::string& file) : saved_(ReliefFileName) { ReliefFileName = file; }
ScopedReliefFile::~ScopedReliefFile() { ReliefFileName = saved_; }

// ---- Relief for a box and the preview service ------------------------------------------------

void CreateReliefForTriangles(const TExtentsPair& box, uint16_t rows, uint16_t columns) {
    const float sx = box.Max.X - box.Min.X;
    const float sy = box.Max.Y - box.Min.Y;
    const float sz = box.Max.Z - box.Min.Z;
    const float zStep = PickZStep(sz);
    // Raw heights are counted from the middle of the box: a height of 10 mm with a step of 0.001
    // gives h = 5000, raw values from -5001 to 5000 and raw 0 at mid-height. The extra step at the
    // bottom puts the flat start level just below the lowest point of the object.
    const double half = std::trunc(static_cast<double>(sz) / 2.0 / zStep);
    // A span within the table gives h below 15,000; the clamp only guards a broken box.
    const int16_t h = static_cast<int16_t>(std::isnan(half) ? 0.0 : std::clamp(half, 0.0, 32766.0));
    TReliefHeader header{};
    BuildReliefHeader(header, rows, columns, static_cast<int16_t>(-h - 1), h, sx / static_cast<float>(rows),
                      sy / static_cast<float>(columns), zStep, box.Min.X, box.Min.Y, box.Min.Z + sz / 2.0f,
                      kTriangleReliefTitle);
    WriteFlatRelief(header, static_cast<int16_t>(-h - 1));
}

// Makes a flat relief over the box and draws the triangles into it, turned about the centre by
// three angles in degrees. The box is taken as given, so it must already suit the turned object.
void RenderTriangleFile(const std::string& triangleFile, const TExtentsPair& box, const TVectorRecord& centre,
                        uint16_t rows, uint16_t columns, float angle1, float angle2, float angle3) {
    // Cleared first, so that a failure left by an earlier operation is not taken for one of the
    // relief made here.
    CalcErrorCode = 0;
    CreateReliefForTriangles(box, rows, columns);
    if (CalcErrorCode == 1) return;
    TReliefWork raster;
    int32_t snapshot = 0;
    OpenReliefWork(raster, snapshot);
    RasterizeTriangleFile(triangleFile, raster, centre, false, angle1 * kDegrees, angle2 * kDegrees,
                          angle3 * kDegrees);
    // A preview is no relief tool: the tool snapshot "ROSICH.TMR" stays as it was.
    snapshot = -1;
    CloseReliefWork(raster, snapshot, kCombineCopy);
}

void RenderTrianglesIntoRelief(const TExtentsPair& extents) {
    const float hx = (extents.Max.X - extents.Min.X) / 2.0f;
    const float hy = (extents.Max.Y - extents.Min.Y) / 2.0f;
    const float hz = (extents.Max.Z - extents.Min.Z) / 2.0f;
    // An unread mesh keeps the empty extents (minimum above maximum): nothing to render.
    if (!(hx >= 0.0f && hy >= 0.0f && hz >= 0.0f) || (hx == 0.0f && hy == 0.0f)) return;
    TVectorRecord centre{};
    centre.X = extents.Min.X + hx;
    centre.Y = extents.Min.Y + hy;
    centre.Z = extents.Min.Z + hz;
    // The larger half side plus 8 percent is used in both directions, giving a square box to match
    // the equal row and column counts. An object of 100 x 40 mm has halves 50 and 20, so m = 54
    // and the box measures 108 x 108 mm.
    const float m = 1.08f * (hx > hy ? hx : hy);
    TExtentsPair box{};
    box.Min = {1, centre.X - m, centre.Y - m, centre.Z - hz};
    box.Max = {5, centre.X + m, centre.Y + m, centre.Z + hz};
    RenderTriangleFile(ScratchPath(), box, centre, kFilePreviewCells, kFilePreviewCells, 0, 0, 0);
}

// ---- The STL import ----------------------------------------------------------------------------------

void ScaleOversizeObject(TExtentsPair& extents, const std::string& file) {
    const float sx = extents.Max.X - extents.Min.X;
    const float sy = extents.Max.Y - extents.Min.Y;
    const float sz = extents.Max.Z - extents.Min.Z;
    // Written as a negated test so that spans which are not numbers, or are negative as in the
    // empty extents of an unread mesh, also leave without scaling.
    if (!(sx > kOversizeSpan || sy > kOversizeSpan || sz > kOversizeSpan)) return;
    const float largest = std::max({sx, sy, sz});
    // One factor for all three axes keeps the proportions; the longest side comes out at
    // kOversizeTarget.
    const float factor = kOversizeTarget / largest;
    ShowWarning(GetMessageText(kMsgOversize1, -40) + "\r\n" + (file.empty() ? "" : file + "\r\n") +
                GetMessageText(kMsgOversize2, -40) +
                FormatNumber(8, 0, sx) + " x " + FormatNumber(8, 0, sy) + " x " + FormatNumber(8, 0, sz) + "\r\n" +
                GetMessageText(kMsgOversizeTail, -40));
    // The records and the extents must shrink by the same factor, because the object's centre and
    // preview cube are later derived from the extents while the drawing reads the file.
    ScaleVectorFileXYZ(ScratchPath(), factor);
    for (TVectorRecord* r : {&extents.Min, &extents.Max}) {
        r->X *= factor;
        r->Y *= factor;
        r->Z *= factor;
    }
}

// Sets the centre about which the object is turned and a cube around it. The cube's half side is
// half the space diagonal plus 4 percent, so the object stays inside at any angle: sides of 60, 80
// and 0 mm have halves 30, 40 and 0, a half diagonal of 50 and r = 52.
void SetObjectPreviewCube(TObjectImport& object) {
    const TExtentsPair& e = object.Extents;
    const float hx = (e.Max.X - e.Min.X) / 2.0f;
    const float hy = (e.Max.Y - e.Min.Y) / 2.0f;
    const float hz = (e.Max.Z - e.Min.Z) / 2.0f;
    const float cx = e.Min.X + hx, cy = e.Min.Y + hy, cz = e.Min.Z + hz;
    const float r = 1.04f * std::sqrt(hx * hx + hy * hy + hz * hz);
    object.PreviewCube.Min = {1, cx - r, cy - r, cz - r};
    object.PreviewCube.Max = {5, cx + r, cy + r, cz + r};
    object.Centre = {0, cx, cy, cz};
}

// Runs the whole STL import: choose, read, scale down, orient, render, take over. Mode 0 is the
// interactive way with file selection, orientation dialog and redraw; other modes need a file name
// and positive cell sizes. The Y cell size comes before the X one in the parameter list.
bool Import3DObject(uint8_t mode, const std::string& fileName, float cellSizeY, float cellSizeX) {
    TObjectImport object;
    // Saved before anything else, since rendering sets PlateRect to the box of the turned object
    // and a failed import must bring the old plate back.
    object.SavedPlate = PlateRect;
    object.Mode = mode;
    object.FileName = fileName;
    object.CellSizeX = cellSizeX;
    object.CellSizeY = cellSizeY;
    ChooseStlFile(object);
    CalcErrorCode = 0;
    const std::string name = object.FileName;
    if (name.empty()) return false;
    object.Angle1 = object.Angle2 = object.Angle3 = 0.0f;
    ReadStlIntoTriangleFile(name, ScratchPath(), object.Extents);
    if (CalcErrorCode == 0) ScaleOversizeObject(object.Extents, name);
    const TExtentsPair& e = object.Extents;
    // Strict comparisons refuse both the empty extents, whose minimum lies above the maximum, and
    // an object without width or depth, which has no area to cover with cells.
    if (CalcErrorCode != 0 || !(e.Min.X < e.Max.X) || !(e.Min.Y < e.Max.Y)) return false;
    SetObjectPreviewCube(object);
    if (mode == 0) {
        LoadPreviewTriangles(object);
        RunObjectOrientationDialog(object.ExitCode, object);
        // Clearing alone would keep the memory reserved; the preview triangles are given up before
        // the raster is built.
        object.PreviewList.clear();
        object.PreviewList.shrink_to_fit();
        if (object.ExitCode == 3) {
            PlateRect = object.SavedPlate;
            SetViewWindow(PlateRect);
            RedrawView("", kRedrawAll);
            return false;
        }
    }
    // The object becomes a relief beside the working one, which it replaces only when
    // whole (the relief before becomes the undo copy): an import that fails or is killed
    // on the way (no relief made, the dialog cancelled, Escape, no memory, a write error)
    // leaves the working relief and the snapshots as they were.
    const bool taken = TakeNewWorkingRelief([&](const std::string& made) {
        RenderObjectIntoRelief(object, made);
        return CalcErrorCode == 0;
    });
    if (!taken) {
        // The takeover can fail although the render itself succeeded; the code is then set here,
        // so that false comes with a nonzero code.
        if (CalcErrorCode == 0) CalcErrorCode = 1;
        PlateRect = object.SavedPlate;
        // The dialog left the turned wireframe in a view of its own: the plate comes back
        // in its view, as after a cancelled dialog.
        if (mode == 0) {
            SetViewWindow(PlateRect);
            RedrawView("", kRedrawAll);
        }
        return false;
    }
    DeleteRoTmrFiles();
    if (mode == 0) RedrawView("", kRedrawAll);
    return true;
}

// Measures the object as it lies after turning. Each vertex is turned rather than the corners of
// the unturned box, which would give too large a box. The centre and angles must be those later
// used for drawing, or the object would not fit the relief.
void GetRotatedTriangleBox(const TObjectImport& object, TExtentsPair& box) {
    // Starts with the minimum above the maximum, so the first vertex sets both ends; a file
    // without a whole triangle leaves the box reversed.
    box.Min = {1, 1000000.0f, 1000000.0f, 1000000.0f};
    box.Max = {5, -1000000.0f, -1000000.0f, -1000000.0f};
    const float a1 = object.Angle1 * kDegrees, a2 = object.Angle2 * kDegrees, a3 = object.Angle3 * kDegrees;
    RecordReader reader(ScratchPath());
    TVectorRecord t[3];
    while (reader.Read(t[0]) && reader.Read(t[1]) && reader.Read(t[2])) {
        for (TVectorRecord& v : t) {
            RotateRecord3Angles(v, object.Centre, a1, a2, a3);
            WidenExtentsXYZ(box, v);
        }
    }
    const float hx = (box.Max.X - box.Min.X) / 2.0f, hy = (box.Max.Y - box.Min.Y) / 2.0f;
    const float mx = box.Min.X + hx, my = box.Min.Y + hy;
    // The same margin goes on all four sides, 5 percent of the larger half side: halves of 50 and
    // 20 give d = 2.5 and become 52.5 and 22.5. Z gets no margin, so the relief height is that of
    // the object.
    const float d = 0.05f * (hx > hy ? hx : hy);
    box.Min.X = mx - (hx + d);
    box.Max.X = mx + (hx + d);
    box.Min.Y = my - (hy + d);
    box.Max.Y = my + (hy + d);
}

// Measures the turned object, makes a relief of that size in the target file and draws the
// triangles into it with the same centre and angles. Success or failure is left in CalcErrorCode,
// which the import reads right after.
void RenderObjectIntoRelief(TObjectImport& object, const std::string& target) {
    CalcErrorCode = 0;
    TExtentsPair turned{};
    GetRotatedTriangleBox(object, turned);
    PlateRect = PlateOf(turned);
    CreateObjectRelief(object.Mode == 0, turned, object.CellSizeX, object.CellSizeY, target, object.FileName);
    if (CalcErrorCode != 0) return;
    // From here the global name means the target, so the header read and written at the end
    // belongs to the new relief and not to the working one.
    const ScopedReliefFile made(target);
    TReliefWork raster;
    int32_t snapshot = 0;
    OpenReliefWork(raster, snapshot);
    RasterizeTriangleFile(ScratchPath(), raster, object.Centre, true, object.Angle1 * kDegrees,
                          object.Angle2 * kDegrees, object.Angle3 * kDegrees);
    SmoothImportedRasterTestSeam(raster);
    raster.Header.Title = std::string(kZeroTopTitle) + "0.0";
    CloseReliefWork(raster, snapshot, kCombineCopy);
    // The merge keeps the working file's header but for its range: the title goes in here.
    if (CalcErrorCode == 0) {
        TReliefHeader header{};
        ReadCurrentReliefHeader(header);
        header.Title = std::string(kZeroTopTitle) + "0.0";
        WriteReliefHeader(ReliefFileName, header);
    }
}

// ---- The DXF face import -------------------------------------------------------------------------

void DrawFaceFile(const std::string& faceFile) {
    SetDrawMode(13, kFaceOutlineColour);
    RecordReader reader(faceFile);
    TVectorRecord r;
    // Counts the records of the current face drawn so far. Records before the first contour start,
    // or beyond the fifth of a face, draw nothing; the fifth repeats corner 1 and closes the
    // outline.
    int32_t inFace = 0;
    while (reader.Read(r)) {
        if (r.Op == op::ContourStart) {
            MoveToWorld(r.X, r.Y);
            inFace = 1;
        } else if (inFace > 0 && inFace < kFaceRecords) {
            LineToWorld(r.X, r.Y);
            ++inFace;
        }
    }
}

// Runs the DXF import: read the faces, show them, check them, render them into a new relief and
// take it over. With keepView 0 the new-relief dialog sets the raster and the view is redrawn;
// otherwise the given cell sizes apply and the view is left alone.
bool ImportDxf3DFace(uint8_t keepView, const std::string& fileName, float cellSizeY, float cellSizeX) {
    if (fileName.empty()) return false;
    TExtentsPair extents{};
    InitBounds3D(extents);
    const bool whole = ReadDxf3DFaceFile(fileName, ScratchPath(), extents);
    // Fails for the empty extents of a drawing without faces and for faces that have no width or
    // depth seen from above.
    const bool usable = extents.Min.X < extents.Max.X && extents.Min.Y < extents.Max.Y;
    if (keepView == 0 && usable) {
        RedrawInRect("", PlateOf(extents), kRedrawEmptyActive);
        DrawFaceFile(ScratchPath());
    }
    if (!usable) {
        ShowWarning(GetMessageText(kMsgNoDxfFaces, -39) + "\r\n" + fileName);
        return false;
    }
    // Checked before the question about a drawing read in part, so the user is not asked about one
    // that is refused for its size anyway.
    if (!ReliefSpanAccepted(fileName, extents.Max.X - extents.Min.X, extents.Max.Y - extents.Min.Y)) return false;
    // A drawing that ended early gives the faces read before: the user decides.
    if (!whole && !AskYesNo(GetMessageText(kMsgReadInPart, -39) + "\r\n" + fileName + "\r\n" +
                            GetMessageText(kMsgKeepPartRead, -39)))
        return false;
    // The render callback sets PlateRect to the extents of the faces; this copy undoes that when
    // no relief was taken over.
    const TWorldRect savedPlate = PlateRect;
    // The faces become a relief beside the working one, as the objects do (Import3DObject).
    const bool taken = TakeNewWorkingRelief([&](const std::string& made) {
        RenderFaceFileIntoRelief(keepView, ScratchPath(), extents, cellSizeY, cellSizeX, made, fileName);
        return CalcErrorCode == 0;
    });
    if (!taken) {
        if (CalcErrorCode == 0) CalcErrorCode = 1;
        PlateRect = savedPlate;
        return false;
    }
    DeleteRoTmrFiles();
    if (keepView == 0) RedrawView("", kRedrawAll);
    return true;
}

// The counterpart of RenderObjectIntoRelief for faces: nothing is turned, so the extents from the
// reader serve directly as the plate, without a margin.
void RenderFaceFileIntoRelief(uint8_t keepView, const std::string& faceFile, const TExtentsPair& extents,
                              float cellSizeY, float cellSizeX, const std::string& target, const std::string& source) {
    CalcErrorCode = 0;
    PlateRect = PlateOf(extents);
    CreateObjectRelief(keepView == 0, extents, cellSizeX, cellSizeY, target, source);
    if (CalcErrorCode != 0) return;
    const ScopedReliefFile made(target);
    TReliefWork raster;
    int32_t snapshot = 0;
    OpenReliefWork(raster, snapshot);
    RasterizeFaceFile(raster, faceFile);
    SmoothImportedRasterTestSeam(raster);
    CloseReliefWork(raster, snapshot, kCombineCopy);
}

void RasterizeFaceFile(TReliefWork& raster, const std::string& faceFile) {
    if (raster.RowTable.empty()) return;
    RecordReader reader(faceFile);
    if (!reader.Open) return;
    const int64_t total = FileSizeOf(reader.File);
    ReliefProgressStart(static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX)));
    // The shift for scan lines that hit a corner: small against a cell, so the moved line still
    // gives nearly the heights of its row. Cells of 0.2 mm give 0.01 mm.
    const float epsilon = raster.Header.CellSizeY / 20.0f;
    int32_t position = 0;
    TVectorRecord face[kFaceRecords];
    for (;;) {
        int32_t read = 0;
        bool started = false;
        // Skips ahead to the next contour start, so stray records before a face do not shift the
        // grouping. The four records after it are taken by position, without a look at their Op,
        // relying on the five-record layout the reader writes.
        while (!started && reader.Read(face[0])) {
            ++read;
            started = face[0].Op == op::ContourStart;
        }
        if (!started) break;
        int i = 1;
        while (i < kFaceRecords && reader.Read(face[i])) ++i, ++read;
        if (i < kFaceRecords) break;  // an incomplete last face is not drawn
        RasterizeFace(raster, face, epsilon);
        // Counts skipped records too, so that the progress follows the place in the file.
        position += read;
        ReliefProgressStep(position);
    }
}

// Gaps are filled before the median runs, because the median takes each cell's raw number as a
// height without testing for empty cells.
void SmoothImportedRaster(TReliefWork& raster) {
    FillRowGapsRaw(raster, 3);
    FillSingleGapsRaw(raster);
    MedianFilterWorkRaster(raster);
}

// Both import renderers reach the smoothing through this object, which is set to
// SmoothImportedRaster here.
TestSeam<void(TReliefWork& raster)> SmoothImportedRasterTestSeam(&SmoothImportedRaster);

// ---- Median smoothing ------------------------------------------------------------------------------

int16_t MedianOfThree(int16_t a, int16_t b, int16_t c) {
    // After the swap a is the smaller of the first two. If c is not above b, the larger of a and c
    // is the middle value, otherwise b is: 5, 1, 3 becomes a = 1, b = 5, and c = 3 is returned.
    if (a > b) std::swap(a, b);
    if (b >= c) return c >= a ? c : a;
    return b;
}

// Removes one-cell spikes in place: each inner cell takes the median of its row neighbours, then
// the median of that and the cells of the two adjacent rows. For 10, 90, 12 with 11 and 13 in the
// adjacent rows, the first step gives 12 and the second keeps 12, so the 90 is gone. The first and
// last columns stay unchanged.
void MedianFilterWorkRaster(TReliefWork& raster) {
    if (CalcErrorCode > 0) return;
    const int32_t rows = raster.Header.Rows;
    const int32_t columns = raster.Header.Columns;
    // With fewer than three columns no cell has a neighbour on both sides; the table test keeps
    // the row accesses below within bounds.
    if (columns < 3 || rows < 1 || raster.RowTable.size() < static_cast<size_t>(rows)) return;
    std::vector<int16_t> copy(static_cast<size_t>(columns));
    // Used for the first and last rows, which lack a neighbour row on one side. The row is copied
    // first, since each result would otherwise feed into the next cell.
    auto horizontal = [&](int32_t r) {
        int16_t* row = raster.RowTable[static_cast<size_t>(r)];
        std::copy(row, row + columns, copy.begin());
        for (int32_t c = 1; c < columns - 1; ++c) row[c] = MedianOfThree(copy[c - 1], copy[c], copy[c + 1]);
    };
    horizontal(0);
    for (int32_t r = 1; r < rows - 1; ++r) {
        int16_t* row = raster.RowTable[static_cast<size_t>(r)];
        // Row r - 1 has already been smoothed at this point while row r + 1 still holds its old
        // values, so the result depends on rows being processed in rising order.
        const int16_t* below = raster.RowTable[static_cast<size_t>(r - 1)];
        const int16_t* above = raster.RowTable[static_cast<size_t>(r + 1)];
        std::copy(row, row + columns, copy.begin());
        for (int32_t c = 1; c < columns - 1; ++c) {
            const int16_t b = MedianOfThree(copy[c - 1], copy[c], copy[c + 1]);
            row[c] = MedianOfThree(below[c], b, above[c]);
        }
    }
    if (rows > 1) horizontal(rows - 1);
}

// ---- Z = 0 question ---------------------------------------------------------------------------------

void AskShiftReliefToZeroTop() {
    TReliefHeader header{};
    ReadCurrentReliefHeader(header);
    if (AskYesNo(GetMessageText(kMsgZeroTopQuestion, -39))) {
        // x is the height of the highest cell above raw 0. With MaxRaw 5000, a step of 0.001 and
        // OriginZ 2, x is 5: the title records the old top height 7, and the new OriginZ of -5
        // puts the top at Z = 0. The title must be built before OriginZ is overwritten.
        const float x = static_cast<float>(header.MaxRaw) * header.ZStep;
        std::string title = kZeroTopTitle + FormatNumber(0, 4, header.OriginZ + x);
        if (title.size() > 63) title.resize(63);
        header.Title = title;
        header.OriginZ = -x;
        WarnReliefZOrigin();
    } else {
        header.Title = std::string(kZeroTopTitle) + "0.0";
    }
    // Written for both answers, as a no also changes the title; the cells themselves are not
    // touched, since the shift lies in OriginZ alone.
    WriteReliefHeader(ReliefFileName, header);
}

}  // namespace zevo
