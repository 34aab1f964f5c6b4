/*
 * Mirrors, scales, distorts, moves, turns and reverses the records of the current layer or of
 * layers 0 to MaxLayer, working directly on the layer files. A command asks its questions, takes a
 * fixed point or displacement, builds a plane map from it and sends the layer files of the scope
 * through that map. Text objects either get the same change or are put into graphic beforehand, so
 * that text and graphic stay together. The scope comes from LayoutAllLayers, a flag bit or a
 * parameter. Drag outlines are drawn in XOR and vanish only when drawn again with the same values.
 * Contour reversal writes a second file and swaps it in on success.
 */
#include "editing/LayoutTransforms.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "editing/ContourReversal.h"
#include "editing/MirrorRotateScale.h"
#include "editing/RecordTransforms.h"
#include "platform/Dc.h"
#include "text/SignText.h"
#include "text/TextObjects.h"
#include "ui/CursorTracking.h"
#include "ui/Markers.h"
#include "ui/ParamForms.h"
#include "ui/PointInput.h"
#include "ui/RedrawModes.h"
#include "ui/SpecialDataQuestions.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewFurniture.h"
#include "ui/Waits.h"
#include "ui/ZoomCommands.h"

namespace zevo {

// 1 selects all layers, any other value the current layer alone. MirrorLayout and OpenScale read
// it; the functions with a flags or allLayers parameter take their scope from that instead.
uint8_t LayoutAllLayers = 1;

void ResetLayoutTransforms() { LayoutAllLayers = 1; }

namespace {

// Messages.
constexpr uint16_t kMsgShortWrite = 8;
constexpr int16_t kMsgFirstCorner = 6;
constexpr int16_t kMsgWidth = 13;
constexpr int16_t kMsgHeight = 14;
constexpr uint16_t kMsgTooSmall = 58;
constexpr uint16_t kMsgNotReversed = 76;
constexpr int16_t kMsgPercent = 104;
constexpr int16_t kMsgScaleObject = 105;
constexpr int16_t kMsgDistortObject = 106;
constexpr int16_t kMsgDistortPercent = 107;
constexpr int16_t kMsgScaleXYZ = 108;
constexpr int16_t kMsgFactorX = 109;
constexpr int16_t kMsgFactorY = 110;
constexpr int16_t kMsgFactorZ = 111;
constexpr int16_t kMsgMoveBy = 112;
constexpr int16_t kMsgMoveTo = 113;
constexpr int16_t kMsgMirrorCurrent = 748;
constexpr int16_t kMsgMirrorAll = 749;
constexpr int16_t kMsgRotateFree = 784;
constexpr int16_t kMsgMirrorHint = 1007;
constexpr int16_t kMsgMirrorAxis = 1855;
constexpr int16_t kMsgMirrorReference = 1856;
constexpr int16_t kMsgReferenceBox = 1857;
constexpr int16_t kMsgReferenceLimits = 1858;

// Holds three floats, the X, Y and Z factors last entered in ScaleDrawingXYZ.
constexpr int16_t kAxisFactorsSection = 6;
// The text objects belong to the snapshot because a scale or mirror changes them along with the
// layer files.
constexpr uint16_t kUndoLayerAndTexts = kUndoCurrentLayer | kUndoSignTexts;
constexpr uint16_t kUndoLayersAndTexts = kUndoAllLayers | kUndoSignTexts;
// Low above high marks a box with nothing in it. The first Unite replaces both ends, provided that
// the coordinates lie within -100000 to 100000.
constexpr float kEmptyLow = 100000.0f, kEmptyHigh = -100000.0f;
constexpr float kFlatBox = 0.01f;            // a box side up to this is no box (mm)
constexpr float kSmallestMeasured = 0.001f;  // a picked size below this: error 58
constexpr float kSmallestSize = 0.01f;       // a new size below this: error 58
// ScaleDrawingXYZ clamps its factors to this range, while SizeLayout refuses a percentage that
// falls below the lower end.
constexpr float kSmallestFactor = 0.001f, kLargestFactor = 1000.0f;
constexpr uint16_t kDragColour = 12;
// A total over all layers of the scope, which bounds the work of each preview redraw.
constexpr int32_t kPreviewRecords = 20000;
constexpr float kTurnStep = static_cast<float>(std::numbers::pi / 6.0);  // F3 and F4: 30 degrees
constexpr uint8_t kKeyF3 = 61, kKeyF4 = 62;
// Also the size of one spill block: block b starts at record b x 5000, so the spill file may hold
// full blocks only.
constexpr size_t kReverseBlock = 5000;

bool AllLayersByFlag() { return LayoutAllLayers == 1; }

// The layers of a scope.
int FirstLayer(bool all) { return all ? 0 : CurrentLayer; }
// MaxLayer itself is included, so loops over a scope run with <=.
int LastLayer(bool all) { return all ? MaxLayer : CurrentLayer; }
// For text objects -1 stands for all layers; otherwise the number of the layer is passed.
int16_t TextScope(bool all) { return static_cast<int16_t>(all ? -1 : CurrentLayer); }

// An inverted rectangle is ignored, so a source without content leaves the box as it is. Uniting
// an empty box with 10..50 gives 10..50, since min(100000, 10) is 10 and max(-100000, 50) is 50.
// The op fields of the box are not touched.
void Unite(TWorldRect& into, float x1, float y1, float x2, float y2) {
    if (x2 < x1 || y2 < y1) return;
    const float ix1 = into.X1, iy1 = into.Y1, ix2 = into.X2, iy2 = into.Y2;
    into.X1 = std::min(ix1, x1);
    into.Y1 = std::min(iy1, y1);
    into.X2 = std::max(ix2, x2);
    into.Y2 = std::max(iy2, y2);
}

// Inverted on both axes, so that Unite can start from it. IsFlat is true for this box, because X2
// - X1 is -200000.
TWorldRect EmptyBox() {
    TWorldRect box{};
    box.Op1 = op::ExtentsMin;
    box.Op2 = op::ExtentsMax;
    box.X1 = box.Y1 = kEmptyLow;
    box.X2 = box.Y2 = kEmptyHigh;
    return box;
}

void UniteTexts(TWorldRect& box, int16_t layer) {
    if (!HasTextObjects()) return;
    TExtentsPair2D texts;
    InitBounds2D(texts);
    GetTextObjectsBounds(layer, texts);
    Unite(box, texts.Min.X, texts.Min.Y, texts.Max.X, texts.Max.Y);
}

// One short side is enough: a box of 100 x 0.005 mm is flat, as is a single horizontal or vertical
// line. An inverted box gives a negative difference and counts as flat too.
bool IsFlat(const TWorldRect& box) { return box.X2 - box.X1 <= kFlatBox || box.Y2 - box.Y1 <= kFlatBox; }

// The two sources differ when there is no content: the drawing box falls back to the plate, the
// layer box stays inverted and is then caught by IsFlat.
TWorldRect ScopeBox(bool all, bool withText) { return all ? GetDrawingBounds(withText) : GetLayerBounds(withText); }

// Maps a layer file in place; files without records are passed over.
void MapFile(const std::string& name, const TPlaneMap& map) {
    // The size is tested first so that a file shorter than one record is not opened for a
    // transformation.
    if (GetFileSizeBytes(name) >= static_cast<int32_t>(sizeof(TVectorRecord))) TransformRecordFile(name, map);
}

void MapScope(bool all, const TPlaneMap& map) {
    for (int layer = FirstLayer(all); layer <= LastLayer(all); ++layer) MapFile(LayerFileName(layer), map);
}

// Scales the layer files of the scope about the origin: the plane by (fx, fy), and the Z
// of 3D points, rapid moves and extents by fz (contour marks and pen-up Z stay).
void ScaleScopeFiles(bool all, double fx, double fy, double fz) {
    // The fixed point is the origin and not a corner of the box, so positions scale as well: with
    // factor 2 a point at x = 10 goes to x = 20.
    const TPlaneMap map = ScaleMapAbout(0.0, 0.0, fx, fy);
    for (int layer = FirstLayer(all); layer <= LastLayer(all); ++layer) {
        const std::string name = LayerFileName(layer);
        if (GetFileSizeBytes(name) < static_cast<int32_t>(sizeof(TVectorRecord))) continue;
        std::vector<TVectorRecord> records = LoadVectorRecords(name);
        if (records.empty()) continue;
        TransformRecords(records, map);
        // The plane map covers X and Y only, so Z needs its own pass, which is left out when the
        // factor is exactly 1.
        if (fz != 1.0)
            for (TVectorRecord& r : records)
                if (r.Op == op::Point3D || r.Op == op::RapidMove || r.Op == op::ExtentsMin || r.Op == op::ExtentsMax)
                    r.Z = static_cast<float>(r.Z * fz);
        WriteVectorRecords(name, records, false);
    }
}

// One number form with its caption and label; false when cancelled.
bool AskNumber(const std::string& caption, const std::string& label, float& value, float minimum, float maximum,
               const std::string& picture = "") {
    // The value is both the preset of the field and the result; a cancelled form (exit code 3)
    // leaves it unchanged.
    TParamForm form{};
    form[0] = MakeParamField(label, 'S', 8, value, minimum, maximum, 3);
    if (picture.empty())
        RunParameterFormPlain(caption, form, 1);
    else
        RunParameterFormPictured(caption, form, 1, picture, 200, 120);
    if (ExitCode(form) == 3) return false;
    value = form[0].Value;
    return true;
}

// The sign of the entry is dropped, so a percentage cannot mirror the drawing: 250 and -250 both
// give the factor 2.5. The factor is written only when the form was accepted.
bool AskPercent(int16_t caption, int16_t label, float& factor) {
    float value = 100.0f;
    if (!AskNumber(GetMessageText(caption, -39), GetMessageText(label, -39), value, -9999.999f, 9999.999f))
        return false;
    factor = std::fabs(value) / 100.0f;
    return true;
}

// XOR drawing is its own inverse: a second call with the same point removes the marker. The cursor
// is hidden first so that it does not mix with the pixels being inverted.
void XorMarker(float x, float y) {
    HideSoftwareCursor();
    SetDrawMode(platform::R2_XORPEN, kDragColour);
    DrawBoxMarker(3, x, y);
}

// As with XorMarker, the same rectangle must be passed again to remove it.
void XorRect(const TWorldRect& rect) {
    HideSoftwareCursor();
    SetDrawMode(platform::R2_XORPEN, kDragColour);
    DrawWorldRect(rect);
}

// Decides which reversal a file gets. A single arc, curve or empty record is enough to send the
// whole file to ReverseContoursInFile.
bool HasArcsOrCurves(const std::vector<TVectorRecord>& records) {
    for (const TVectorRecord& r : records)
        if (r.Op == op::Empty || (r.Op >= 13 && r.Op <= 16) || (r.Op >= 19 && r.Op <= 21)) return true;
    return false;
}

// ---- Reversing through blocks -------------------------------------------------------------

// Writes the collected contour last point first behind the records written so far. The
// contour's first kReverseBlock x spilled records lie in the spill file, the rest in tail.
class ContourReverser {
public:
    // The writer is kept by reference and must outlive this object. The spill file is not created
    // here but by the first Spill, so short contours need no file.
    ContourReverser(RecordWriter& out, const std::string& spillName) : out_(out), spillName_(spillName) {
        tail_.reserve(kReverseBlock);
    }
    // Runs on any way out of the scope, so the scratch file does not stay behind after a failure
    // either.
    ~ContourReverser() { EraseQuiet(spillName_); }

    bool Open() const { return open_; }
    // The previous contour must have been finished, since the tail is not cleared here. The Z of
    // the start is kept aside because Emit needs it for the first record written, long before the
    // old start itself comes up.
    void Start(const TVectorRecord& r) {
        open_ = true;
        startZ_ = r.Z;
        Add(r);
    }
    // Spills when record 5001 arrives, not when 5000 are stored. A contour of exactly 5000 records
    // therefore stays in memory, and the tail of an open contour is never empty. The 3D mark is
    // not reset between contours; it speaks for the whole file.
    void Add(const TVectorRecord& r) {
        if (r.Op == op::Point3D) held3D_ = true;
        if (tail_.size() == kReverseBlock) Spill();
        tail_.push_back(r);
    }
    // Writes the contour out; false after a failed spill.
    bool Finish() {
        // With no contour open there is nothing to write, so this counts as success. An earlier
        // failure has already been returned by the Finish of the contour it happened in.
        if (!open_) return true;
        open_ = false;
        first_ = true;
        // The tail holds the end of the contour and so goes out first, backwards. Its record 0 is
        // the old start only if nothing was spilled.
        for (size_t k = tail_.size(); k-- > 0;) Emit(tail_[k], spilled_ == 0 && k == 0);
        if (spilled_ > 0) {
            // The spill file must be closed before it is read, so that records still buffered in
            // the writer reach it.
            if (!spill_.Close()) failed_ = true;
            TFileVar in;
            AssignFile(in, spillName_);
            ResetFile(in, sizeof(TVectorRecord));
            std::vector<TVectorRecord> block(kReverseBlock);
            // Blocks are read from last to first. A contour of 12000 records has spilled two
            // blocks and kept 2000 in the tail: after the tail come records 9999 down to 5000 from
            // block 1, then 4999 down to 0 from block 0.
            for (int64_t b = spilled_; b-- > 0 && !failed_;) {
                SeekFile(in, b * static_cast<int64_t>(kReverseBlock));
                uint32_t done = 0;
                BlockRead(in, block.data(), static_cast<uint32_t>(kReverseBlock), done);
                // Only full blocks were written, so a shorter read is a failure. The count starts
                // at 0, which makes a read that delivers nothing fail as well.
                if (done != kReverseBlock) {
                    failed_ = true;
                    break;
                }
                // The old start is the first record of block 0 and thus the very last one to be
                // written.
                for (size_t k = kReverseBlock; k-- > 0;) Emit(block[k], b == 0 && k == 0);
            }
            CloseFile(in);
            TakeIOResult();
        }
        tail_.clear();
        // Back to 0 so that the next long contour creates the spill file anew and counts its
        // blocks from the beginning.
        spilled_ = 0;
        return !failed_;
    }
    bool Held3D() const { return held3D_; }
    bool Failed() const { return failed_; }

private:
    // Called by Add only when the tail is full, which keeps each block at exactly kReverseBlock
    // records. A failed creation is remembered in failed_ and comes out through Finish.
    void Spill() {
        if (spilled_ == 0 && !spill_.Create(spillName_)) failed_ = true;
        spill_.PutMany(tail_.data(), tail_.size());
        ++spilled_;
        tail_.clear();
    }
    // The first record written becomes the start; the old start (written last) a line-to.
    void Emit(TVectorRecord r, bool oldStart) {
        // Tested before oldStart: in a contour of one record that record is first and last at
        // once, and it has to remain a start. The record was passed by value, so the caller's
        // block is not changed.
        if (first_) {
            const float z = startZ_;
            r.Op = op::ContourStart;
            // Only a negative Z is carried over from the old start to the new one: -2.5 stays
            // -2.5, while 5 becomes 0.
            r.Z = z < 0.0f ? z : 0.0f;
            first_ = false;
        } else if (oldStart || r.Op != op::Point3D) {
            // 3D points keep their op and Z, except when the record is the old start, which
            // becomes a plain 2D point.
            r.Op = op::Point;
            r.Z = 0.0f;
        }
        out_.Put(&r);
    }

    RecordWriter& out_;
    std::string spillName_;
    RecordWriter spill_{sizeof(TVectorRecord), kReverseBlock};
    std::vector<TVectorRecord> tail_;
    // Counts blocks of kReverseBlock records, not single records.
    int64_t spilled_ = 0;
    float startZ_ = 0.0f;
    // first_ is true until Emit has written the new start. failed_ is never reset, so one failure
    // spoils the whole run.
    bool open_ = false, first_ = false, held3D_ = false, failed_ = false;
};

// ---- The drag of PlaceDrawingInLimits -------------------------------------------------------

// The preview: up to 20000 records of the scope and the box outline (dashed), moved by the
// displacement and turned about the moved box centre, drawn in XOR.
class PlacePreview {
public:
    // The records are loaded once, so the drag does not read the files again. Layers are taken in
    // order until the limit is full: after 15000 records from layer 0, a layer 1 with 8000
    // contributes its first 5000.
    PlacePreview(bool all, const TWorldRect& box) : box_(box) {
        for (int layer = FirstLayer(all); layer <= LastLayer(all); ++layer) {
            if (static_cast<int32_t>(records_.size()) >= kPreviewRecords) break;
            const std::vector<TVectorRecord> more = LoadVectorRecords(LayerFileName(layer));
            const size_t take = std::min(more.size(), static_cast<size_t>(kPreviewRecords) - records_.size());
            records_.insert(records_.end(), more.begin(), more.begin() + static_cast<std::ptrdiff_t>(take));
        }
    }
    // The old picture has to be removed before the new values are stored, because Draw computes
    // its map from the stored displacement and angle.
    void Show(float dx, float dy, float angle) {
        Hide();
        dx_ = dx;
        dy_ = dy;
        angle_ = angle;
        Draw();
        shown_ = true;
    }
    // May be called repeatedly: shown_ prevents a second drawing, which in XOR would bring the
    // picture back.
    void Hide() {
        if (shown_) Draw();
        shown_ = false;
    }

private:
    TPlaneMap Map() const {
        // The centre already contains the displacement because the turn comes after the move. For
        // a box 0..100 moved by 50, cx is 100.
        const double cx = (static_cast<double>(box_.X1) + box_.X2) / 2 + dx_;
        const double cy = (static_cast<double>(box_.Y1) + box_.Y2) / 2 + dy_;
        TPlaneMap move = MoveMap(dx_, dy_);
        const TPlaneMap turn = RotateMapAbout(cx, cy, angle_);
        TPlaneMap m;
        // The product "first move, then turn" for x' = A x + B y + E and y' = C x + D y + F. It
        // matches the two separate passes that PlaceDrawingInLimits makes over the files, so the
        // drawing lands where the preview showed it.
        m.A = turn.A * move.A + turn.B * move.C;
        m.B = turn.A * move.B + turn.B * move.D;
        m.C = turn.C * move.A + turn.D * move.C;
        m.D = turn.C * move.B + turn.D * move.D;
        m.E = turn.A * move.E + turn.B * move.F + turn.E;
        m.F = turn.C * move.E + turn.D * move.F + turn.F;
        return m;
    }
    void Draw() const {
        HideSoftwareCursor();
        SetDrawMode(platform::R2_XORPEN, kDragColour);
        const TPlaneMap map = Map();
        // Records with ops not tested below draw nothing, and op 13 only sets the pen position.
        for (const TVectorRecord& r : records_) {
            float x = r.X, y = r.Y;
            MapPoint(map, x, y);
            if (r.Op == op::Point || r.Op == op::Point3D)
                LineToWorld(x, y);
            else if (r.Op == op::ContourStart || r.Op == 13 || r.Op == op::RapidMove)
                MoveToWorld(x, y);
        }
        // The corners are mapped one by one because a turned box no longer has sides parallel to
        // the axes and could not be drawn as a world rectangle.
        float xs[4] = {box_.X1, box_.X2, box_.X2, box_.X1};
        float ys[4] = {box_.Y1, box_.Y1, box_.Y2, box_.Y2};
        for (int i = 0; i < 4; ++i) MapPoint(map, xs[i], ys[i]);
        // The pattern 0x3333 sets two bits of every four, which gives the dashes. The solid style
        // is set again after the outline, so that later lines are not dashed.
        SetLineStyle(2, 0x3333, 1);
        // Starting at the last corner lets four line-tos close the outline.
        MoveToWorld(xs[3], ys[3]);
        for (int i = 0; i < 4; ++i) LineToWorld(xs[i], ys[i]);
        SetLineStyle(0, 0xFFFF, 1);
    }

    TWorldRect box_;
    std::vector<TVectorRecord> records_;
    double dx_ = 0, dy_ = 0, angle_ = 0;
    bool shown_ = false;
};

}  // namespace

// ---- Boxes ---------------------------------------------------------------------------------

TWorldRect GetLayerBounds(bool withText) {
    // A layer without content returns the inverted box, which callers have to test, for example
    // with IsFlat.
    TWorldRect box = EmptyBox();
    TExtentsPair2D layer;
    InitBounds2D(layer);
    if (GetFileSizeBytes(CurrentLayerFileName()) >= static_cast<int32_t>(sizeof(TVectorRecord)))
        GetFileBounds2D(CurrentLayerFileName(), layer);
    Unite(box, layer.Min.X, layer.Min.Y, layer.Max.X, layer.Max.Y);
    if (withText) UniteTexts(box, static_cast<int16_t>(CurrentLayer));
    return box;
}

TWorldRect GetDrawingBounds(bool withText) {
    TWorldRect box = EmptyBox();
    TWorldRect layers{};
    ComputeVisibleExtents(0x80, layers);
    Unite(box, layers.X1, layers.Y1, layers.X2, layers.Y2);
    if (withText) UniteTexts(box, -1);
    // Nothing was found in any layer or text, so the plate stands in and the caller gets a usable
    // box.
    if (box.X2 < box.X1 || box.Y2 < box.Y1) return PlateRect;
    return box;
}

// ---- Mirror --------------------------------------------------------------------------------

void MirrorLayout() {
    // The whole section is read first because it is written back whole; only the mirror reference
    // changes in between.
    TGeneralSettings general{};
    ReadParamSection(kGeneralSection, &general, sizeof general);
    const bool all = AllLayersByFlag();
    const std::string caption =
        GetMessageText(all ? kMsgMirrorAll : kMsgMirrorCurrent, -39) + " " + GetMessageText(kMsgMirrorHint, -39);
    // Any stored value other than 2 is shown as choice 1, the box.
    const uint8_t stored = general.LayoutMirror;
    TParamForm form{};
    form[0] = MakeChoiceField(GetMessageText(kMsgMirrorAxis, -39), 1.0f, {"       X", "       Y"});
    form[1] = MakeChoiceField(GetMessageText(kMsgMirrorReference, -39), stored == 2 ? 2.0f : 1.0f,
                              {GetMessageText(kMsgReferenceBox, -20), GetMessageText(kMsgReferenceLimits, -20)});
    RunParameterFormPictured(caption, form, 2, "SpiegelnXY", 200, 120);
    // The cancel comes before the settings, the active objects or the undo store are touched.
    if (ExitCode(form) == 3) return;
    const int axis = static_cast<int>(form[0].Value);
    const uint8_t reference = form[1].Value >= 2.0f ? 2 : 1;
    general.LayoutMirror = reference;
    WriteParamSection(kGeneralSection, &general, sizeof general);
    // The active objects return to their layer before the snapshot, so that both the snapshot and
    // the mirror include them.
    PutActiveObjectsBack();
    TakeUndoSnapshot(all ? kUndoLayersAndTexts : kUndoLayerAndTexts);
    // Reversal is requested because a mirror turns the sense of every closed contour: clockwise
    // becomes counter-clockwise. Reversing the point order restores it.
    uint8_t flags = kMirrorReverse | (axis == 2 ? kMirrorY : kMirrorX);
    if (all) flags |= kLayoutAll;
    if (reference == 2) flags |= kMirrorAboutLimits;
    MirrorDrawing(flags);
}

void MirrorDrawing(uint8_t flags) {
    const bool all = (flags & kLayoutAll) != 0;
    if (!ConfirmEditSpecialData(CurrentLayerFileName(), CurrentLayerPen(), kConfirm3DPoints)) return;
    // Only the layer files are mapped below, so text objects have to become graphic first or they
    // would stay unmirrored. Declining ends the command with the files unchanged.
    if (HasTextObjects() && !AskTextIntoGraphic()) return;
    const TWorldRect box = (flags & kMirrorAboutLimits) ? PlateRect : ScopeBox(all, false);
    if (IsFlat(box)) return;
    // The sum of both edges is twice the centre, so x' = sx - x mirrors about the centre. For a
    // box 10..50, sx is 60: 10 goes to 50 and 50 to 10.
    const double sx = static_cast<double>(box.X1) + box.X2, sy = static_cast<double>(box.Y1) + box.Y2;
    TPlaneMap map;
    // Only the changed entries are set, which relies on a new TPlaneMap being the identity. Any
    // value of the two axis bits other than kMirrorY mirrors the X coordinates.
    if ((flags & 3) == kMirrorY) {
        map.D = -1.0;
        map.F = sy;
    } else {
        map.A = -1.0;
        map.E = sx;
    }
    bool warned = false;
    for (int layer = FirstLayer(all); layer <= LastLayer(all); ++layer) {
        const std::string name = LayerFileName(layer);
        if (GetFileSizeBytes(name) < static_cast<int32_t>(sizeof(TVectorRecord))) continue;
        MapFile(name, map);
        if (!(flags & kMirrorReverse)) continue;
        // With all layers in scope, a layer holding tool records or 3D points is mirrored but
        // keeps its point order. The message appears once, however many layers are concerned.
        if (all && (HasToolRecords(name) || Has3DPoints(name))) {
            if (!warned) ShowErrorMessage(kMsgNotReversed);
            warned = true;
            continue;
        }
        ReverseContoursInPlace(name);
    }
    if (flags & kMirrorRedrawLayer) {
        ClearGraphicArea();
        DrawPlate(false);
        HideSoftwareCursor();
        DrawVectorFile(CurrentLayerFileName(), platform::R2_COPYPEN, CurrentLayerPen(), 0);
    } else {
        RefreshView(2);
    }
}

// ---- Size ----------------------------------------------------------------------------------

void SizeLayout(uint8_t flags) {
    const uint8_t kind = flags & 7;
    const bool all = (flags & kLayoutAll) != 0;
    // Distortion changes one axis only. Text objects are then put into graphic, while for equal
    // factors they stay text and are scaled as objects further down.
    const bool distort = kind == kDistortWidth || kind == kDistortHeight || kind == kDistortPercentX;
    if (!ConfirmEditSpecialData(CurrentLayerFileName(), CurrentLayerPen(), kConfirm3DPoints)) return;
    if (distort && HasTextObjects() && !AskTextIntoGraphic()) return;

    double fx = 1.0, fy = 1.0;
    if (kind == kSizeWidth || kind == kSizeHeight || kind == kDistortWidth || kind == kDistortHeight) {
        TVectorRecord2D p1{}, p2{};
        uint8_t code = kPickCancelled;
        PickTwoPoints(p1, p2, all ? kPickVisibleLayers : kPickCurrentLayer, code);
        if (code != kPickedBoth) return;
        // Removes the two pick markers by drawing them again in XOR. It has to run exactly once on
        // each path after a successful pick; a second call would bring them back.
        auto eraseMarks = [&] {
            XorMarker(p1.X, p1.Y);
            XorMarker(p2.X, p2.Y);
        };
        const bool widthKind = kind == kSizeWidth || kind == kDistortWidth;
        // Only the distance along the chosen axis counts: points (10, 5) and (50, 90) measure 40
        // for a width and 85 for a height.
        const float measured = widthKind ? std::fabs(p2.X - p1.X) : std::fabs(p2.Y - p1.Y);
        if (measured < kSmallestMeasured) {
            eraseMarks();
            ShowErrorMessage(kMsgTooSmall);
            return;
        }
        const std::string label = GetMessageText(widthKind ? kMsgWidth : kMsgHeight, 12);
        // Indexed by kind, so the order has to follow the kind constants. The empty entries belong
        // to kinds that do not enter this branch.
        static constexpr const char* kPictures[] = {"", "MassBreiteBild", "MassHoeheBild", "", "VerzBreiteBild",
                                                    "VerzHoeheBild"};
        const std::string caption = label + " " + FormatNumber(8, 3, measured);
        float size = measured;
        const bool accepted =
            AskNumber(caption, GetMessageText(kMsgPercent, -39), size, 0.001f, 9999.999f, kPictures[kind]);
        eraseMarks();
        if (!accepted) return;
        if (size < kSmallestSize) {
            ShowErrorMessage(kMsgTooSmall);
            return;
        }
        // The measured size is at least 0.001 here, so the division is defined. A measured 40 with
        // 60 entered gives 1.5.
        const double f = static_cast<double>(size) / measured;
        if (kind == kSizeWidth || kind == kSizeHeight) fx = fy = f;
        if (kind == kDistortWidth) fx = f;
        if (kind == kDistortHeight) fy = f;
    } else if (kind == kSizePercent || kind == kDistortPercentX) {
        float f = 1.0f;
        if (!(kind == kSizePercent ? AskPercent(kMsgScaleObject, kMsgPercent, f)
                                   : AskPercent(kMsgDistortObject, kMsgDistortPercent, f)))
            return;
        // A percentage below 0.1 is refused: 0.05 % would be the factor 0.0005. This also catches
        // an entry of 0.
        if (f < kSmallestFactor) {
            ShowErrorMessage(kMsgTooSmall);
            return;
        }
        fx = f;
        fy = kind == kSizePercent ? f : 1.0;
    } else {
        return;
    }
    // An entry of 100 % ends here without rewriting a file.
    if (fx == 1.0 && fy == 1.0) return;
    const TWorldRect box = ScopeBox(all, true);
    // The lower left corner of the box stays in place. A flat or empty box offers no useful
    // corner, so the origin is used instead.
    const double cx = IsFlat(box) ? 0.0 : box.X1, cy = IsFlat(box) ? 0.0 : box.Y1;
    MapScope(all, ScaleMapAbout(cx, cy, fx, fy));
    // The texts are scaled about the same point and by the same factors as the records; otherwise
    // they would drift away from the graphic.
    if (!distort) {
        const TVectorRecord2D origin{op::Point, static_cast<float>(cx), static_cast<float>(cy)};
        const TVectorRecord2D factors{op::Point, static_cast<float>(fx), static_cast<float>(fy)};
        TransformTextObjects(TextScope(all), origin, factors, kTextScale);
    }
    RefreshView(2);
    ClearStatusLine();
}

// ---- Move ----------------------------------------------------------------------------------

void MoveLayoutXY(uint8_t flags) {
    const uint8_t kind = flags & 7;
    const bool all = (flags & kLayoutAll) != 0;
    // The form takes four values, but only the first two are shown; the other two just fill the
    // parameters.
    float x = 0.0f, y = 0.0f, unused1 = 0.0f, unused2 = 0.0f;
    TWorldRect box{};
    // For "move to", the fields start with the lower left corner of the box and the entry is its
    // new position. For "move by" they start at 0 and the entry is the displacement itself.
    if (kind == kMoveTo) {
        box = ScopeBox(all, true);
        x = box.X1;
        y = box.Y1;
        XorRect(box);
        XorMarker(box.X1, box.Y1);
    } else if (kind != kMoveBy) {
        return;
    }
    uint8_t exitCode = 0;
    EditValuesForm(GetMessageText(kind == kMoveTo ? kMsgMoveTo : kMsgMoveBy, -39), "X:", x, "Y:", y, "", unused1, "",
                   unused2, 2, exitCode);
    // Removes the outline and marker before the exit code is tested, so that a cancel leaves a
    // clean screen as well.
    if (kind == kMoveTo) {
        XorRect(box);
        XorMarker(box.X1, box.Y1);
    }
    if (exitCode == 3) return;
    double dx = x, dy = y;
    if (kind == kMoveTo) {
        // Turns the target into a displacement: a corner at (10, 20) with (50, 20) entered moves
        // by (40, 0).
        dx -= box.X1;
        dy -= box.Y1;
    }
    MapScope(all, MoveMap(dx, dy));
    const TVectorRecord2D origin{op::Point, 0.0f, 0.0f};
    const TVectorRecord2D amount{op::Point, static_cast<float>(dx), static_cast<float>(dy)};
    TransformTextObjects(TextScope(all), origin, amount, kTextMove);
    RefreshView(2);
}

// ---- Scale by percent and by axes ----------------------------------------------------------

namespace {

// The opening of a scale: the active objects back into the layer, the special data
// confirmed and the undo snapshot of the scope (all := every layer); false when declined.
bool OpenScale(bool& all) {
    // This happens before the question, so the active objects are back in the layer even when the
    // user declines.
    PutActiveObjectsBack();
    if (!ConfirmEditSpecialData(CurrentLayerFileName(), CurrentLayerPen(), kConfirmToolRecords)) return false;
    all = AllLayersByFlag();
    TakeUndoSnapshot(all ? kUndoLayersAndTexts : kUndoLayerAndTexts);
    return true;
}

}  // namespace

void ScaleDrawingPercent() {
    bool all = false;
    if (!OpenScale(all)) return;
    float f = 1.0f;
    if (!AskPercent(kMsgScaleObject, kMsgPercent, f)) return;
    // One factor serves all three axes, and the fixed point is the origin. Unlike SizeLayout, this
    // also shifts a drawing that does not lie at the origin; the texts below use the same origin.
    ScaleScopeFiles(all, f, f, f);
    const TVectorRecord2D origin{op::Point, 0.0f, 0.0f};
    const TVectorRecord2D factors{op::Point, f, f};
    TransformTextObjects(TextScope(all), origin, factors, kTextScale);
    RefreshView(2);
}

void ScaleDrawingXYZ() {
    bool all = false;
    if (!OpenScale(all)) return;
    // The factors may differ between the axes, and no text transformation follows, so texts have
    // to become graphic first.
    if (HasTextObjects() && !AskTextIntoGraphic()) return;
    float factors[3] = {1.0f, 1.0f, 1.0f};
    ReadParamSection(kAxisFactorsSection, factors, sizeof factors);
    TParamForm form{};
    const int16_t labels[3] = {kMsgFactorX, kMsgFactorY, kMsgFactorZ};
    for (int i = 0; i < 3; ++i)
        form[i] = MakeParamField(GetMessageText(labels[i], -39), 'S', 8, factors[i], -9999.999f, 9999.999f, 3);
    RunParameterFormPlain(GetMessageText(kMsgScaleXYZ, -39), form, 3);
    if (ExitCode(form) == 3) return;
    // Entries outside the range are clamped and not refused: 5000 becomes 1000, and both 0 and -2
    // become 0.001.
    for (int i = 0; i < 3; ++i) {
        const float v = form[i].Value;
        // Written so that a value that is not a number is taken as the smallest factor.
        factors[i] = v >= kSmallestFactor ? std::min(v, kLargestFactor) : kSmallestFactor;
    }
    // Stored after clamping and before the test for 1, 1, 1, so that plain ones are remembered as
    // the next preset too.
    WriteParamSection(kAxisFactorsSection, factors, sizeof factors);
    if (factors[0] == 1.0f && factors[1] == 1.0f && factors[2] == 1.0f) return;
    ScaleScopeFiles(all, factors[0], factors[1], factors[2]);
    RefreshView(2);
}

// ---- Drags -------------------------------------------------------------------------------

void PickPointWithRubberLine(const TWorldRect& rect, uint16_t colour, TVectorRecord2D& point, uint8_t& code) {
    // The rectangle follows the cursor by the distance from where the cursor was at the call. The
    // result is that displacement, not a position.
    const float startX = CursorWorldPos.X, startY = CursorWorldPos.Y;
    auto draw = [&](float dx, float dy) {
        TWorldRect moved = rect;
        moved.X1 = rect.X1 + dx;
        moved.X2 = rect.X2 + dx;
        moved.Y1 = rect.Y1 + dy;
        moved.Y2 = rect.Y2 + dy;
        HideSoftwareCursor();
        SetDrawMode(platform::R2_XORPEN, colour);
        DrawWorldRect(moved);
    };
    float shownX = 0.0f, shownY = 0.0f;
    // The first drawing gives the loop something to remove. From here on exactly one outline is on
    // the screen, at shownX and shownY.
    draw(shownX, shownY);
    ShowStatusText(GetMessageText(kMsgFirstCorner, -39));
    WaitMouseButtonsUp();
    std::string typed;
    do {
        EditStatusLineText(typed);
        const float dx = CursorWorldPos.X - startX, dy = CursorWorldPos.Y - startY;
        // Redraws only after a real movement, which avoids flicker, and no longer once a button is
        // down.
        if (MouseButtons == 0 && (dx != shownX || dy != shownY)) {
            draw(shownX, shownY);
            shownX = dx;
            shownY = dy;
            draw(shownX, shownY);
        }
    } while (MouseButtons == 0);
    draw(shownX, shownY);
    float x = CursorWorldPos.X, y = CursorWorldPos.Y;
    // Any button other than the left one cancels. The point is still filled in then, so the caller
    // must look at the code first.
    code = MouseButtons == kMouseLeft ? kRubberPicked : kRubberCancelled;
    if (code == kRubberPicked) {
        TypedPoints typedPoints{};
        uint8_t count = 0;
        ParseTypedPoints(typed, typedPoints, 2, count);
        // Typed coordinates take precedence over the cursor; with any other count the cursor
        // position stands.
        if (count == 2) {
            x = typedPoints[0].X;
            y = typedPoints[0].Y;
        }
    }
    point = TVectorRecord2D{op::Point, x - startX, y - startY};
    ClearStatusLine();
    // Waits for the release so that the same click is not taken as input by whatever comes next.
    WaitMouseButtonsUp();
}

void PlaceDrawingInLimits(bool allLayers) {
    const TWorldRect box = ScopeBox(allLayers, true);
    if (IsFlat(box)) return;
    PlacePreview preview(allLayers, box);
    const float startX = CursorWorldPos.X, startY = CursorWorldPos.Y;
    ShowStatusText(GetMessageText(kMsgFirstCorner, -39) + " (" + GetMessageText(kMsgRotateFree, -39) +
                   " <F3>:+30\xF8 <F4>:-30\xF8)");
    WaitMouseButtonsUp();
    float angle = 0.0f, shownX = 0.0f, shownY = 0.0f;
    preview.Show(0.0f, 0.0f, 0.0f);
    std::string typed;
    do {
        EditStatusLineText(typed);
        bool redraw = false;
        // The angle adds up over the drag: three times F3 gives 90 degrees, and F3 followed by F4
        // returns to exactly 0. Twelve times F3 gives about 2 pi, not 0, and is still handled as a
        // turn.
        if (LastKeyExtended == 1 && (LastKeyCode == kKeyF3 || LastKeyCode == kKeyF4)) {
            angle += LastKeyCode == kKeyF3 ? kTurnStep : -kTurnStep;
            redraw = true;
        }
        const float dx = CursorWorldPos.X - startX, dy = CursorWorldPos.Y - startY;
        if (MouseButtons == 0 && (dx != shownX || dy != shownY)) {
            shownX = dx;
            shownY = dy;
            redraw = true;
        }
        // One redraw serves a turn and a movement that fall into the same pass.
        if (redraw) preview.Show(shownX, shownY, angle);
    } while (MouseButtons == 0);
    // The preview must be removed while its stored values are still the drawn ones, and before
    // normal drawing is switched back on.
    preview.Hide();
    SetCopyMode();
    // Saved before the wait, because the button state is gone once the buttons are released.
    const uint8_t button = MouseButtons;
    ClearStatusLine();
    WaitMouseButtonsUp();
    if (button != kMouseLeft) return;
    float x = CursorWorldPos.X, y = CursorWorldPos.Y;
    TypedPoints typedPoints{};
    uint8_t count = 0;
    ParseTypedPoints(typed, typedPoints, 2, count);
    if (count == 2) {
        x = typedPoints[0].X;
        y = typedPoints[0].Y;
    }
    // Typed coordinates also count from the starting cursor position: a start at (20, 10) and a
    // typed (100, 50) move the drawing by (80, 40).
    const double dx = static_cast<double>(x) - startX, dy = static_cast<double>(y) - startY;
    // Texts can be moved but are not turned here, so a turn needs them as graphic. This is asked
    // before the first file changes; declining leaves the drawing as it was.
    if (angle != 0.0f && HasTextObjects() && !AskTextIntoGraphic()) return;
    MapScope(allLayers, MoveMap(dx, dy));
    if (angle != 0.0f) {
        // The turn is about the box centre after the move, in the same order and about the same
        // point as in the preview.
        const double cx = (static_cast<double>(box.X1) + box.X2) / 2 + dx;
        const double cy = (static_cast<double>(box.Y1) + box.Y2) / 2 + dy;
        MapScope(allLayers, RotateMapAbout(cx, cy, angle));
    }
    const TVectorRecord2D origin{op::Point, 0.0f, 0.0f};
    const TVectorRecord2D amount{op::Point, static_cast<float>(dx), static_cast<float>(dy)};
    TransformTextObjects(TextScope(allLayers), origin, amount, kTextMove);
    RefreshView(2);
}

// ---- Reversing -----------------------------------------------------------------------------

bool ReverseContoursInPlace(const std::string& file) {
    const std::string path = InWorkFolder(file);
    // Too short for a single record: nothing to reverse, which counts as success.
    if (GetFileSizeBytes(path) < static_cast<int32_t>(sizeof(TVectorRecord))) return true;
    // Arcs and curves are turned by the whole-file reversal, which knows their fields.
    if (HasArcsOrCurves(LoadVectorRecords(path))) return ReverseContoursInFile(path);
    RecordReader in(sizeof(TVectorRecord), kReverseBlock);
    if (!in.Open(path)) return false;
    std::string bak;
    // The result goes into a second file, so the original stays complete until the swap at the
    // end.
    MakeBakFileName(path, bak);
    RecordWriter out(sizeof(TVectorRecord), kReverseBlock);
    if (!out.Create(bak)) return false;
    bool ok = true;
    bool held3D = false;
    {
        // The enclosing block ends the reverser before the output is closed, and with it goes the
        // scratch file.
        ContourReverser contour(out, InWorkFolder(kScratchFile));
        TVectorRecord r{};
        int64_t index = 0;
        bool leadingMin = false;
        while (in.Next(&r)) {
            // A leading extents pair stays in place.
            if (index == 0 && r.Op == op::ExtentsMin) leadingMin = true;
            // Only records 0 and 1 can form this pair. An extents record further on is treated
            // like any other foreign record: it ends the contour and is copied.
            const bool extentsPair = (index == 0 && leadingMin) || (index == 1 && leadingMin && r.Op == op::ExtentsMax);
            ++index;
            if (!extentsPair && (r.Op == op::ContourStart || r.Op == op::RapidMove)) {
                // Finish stands to the left of && so that it runs even when an earlier contour has
                // failed.
                ok = contour.Finish() && ok;
                contour.Start(r);
            } else if (!extentsPair && contour.Open() && (r.Op == op::Point || r.Op == op::Point3D)) {
                contour.Add(r);
            } else {
                // Any other record, or a point without an open contour, is copied as it is. The
                // contour before it is written out first, so contours and the records between them
                // keep their order in the file.
                ok = contour.Finish() && ok;
                out.Put(&r);
            }
        }
        // The last contour has no following record to end it.
        ok = contour.Finish() && ok;
        held3D = contour.Held3D();
    }
    // Reading must have reached the last record and the output must close without error. Otherwise
    // the new file is erased and the original stays as it was.
    ok = ok && in.Position() == in.Count() && out.Close();
    if (!ok) {
        EraseQuiet(bak);
        ShowErrorMessage(kMsgShortWrite);
        return false;
    }
    if (!ReplaceFileWith(bak, path)) return false;
    if (held3D) ShowErrorMessage(kMsgNotReversed);
    return true;
}

}  // namespace zevo
