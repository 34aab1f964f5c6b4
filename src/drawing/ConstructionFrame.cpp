/*
 * Runs one construction command on a vector layer file, from opening the file to closing it.
 * RunConstructionCommand resets the shared Construction state, rebuilds the contour state from the
 * tail of the file, and hands the code to a command here or in the line, arc, shape, spline or
 * circle module. Those commands take points through a polling input loop and append records
 * through the output functions, which also detect when a point closes the contour. The file is
 * closed for a while during the snap menu and point snapping, so reads and appends seek to their
 * position first. A right button at the end moves the last contour from the layer into the active
 * objects file.
 */
#include "drawing/ConstructionFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "drawing/Arcs.h"
#include "drawing/Circles.h"
#include "drawing/Lines.h"
#include "drawing/Shapes.h"
#include "drawing/SnapModeMenu.h"
#include "drawing/Splines.h"
#include "platform/Dc.h"
#include "ui/CursorTracking.h"
#include "ui/Markers.h"
#include "ui/NotAvailable.h"
#include "ui/PointInput.h"
#include "ui/PointSnapping.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

TConstructionState Construction;

// An open file is closed before the state is replaced, since the assignment overwrites the file
// variable along with everything else.
void ResetConstructionFrame() {
    if (Construction.File.IsOpen()) CloseFile(Construction.File);
    Construction = TConstructionState{};
}

namespace {

constexpr uint8_t kMiddleButton = 1;
constexpr uint16_t kPickColour = 12;
constexpr uint32_t kFlashMs = 250;
constexpr uint8_t kActiveDrawFlag = 0x40;
constexpr uint8_t kFreehandFlags = 3;        // drawn while drawn, then smoothed
constexpr uint16_t kFreehandBlock = 1000;

TVectorRecord2D Head(const TVectorRecord& r) { return TVectorRecord2D{r.Op, r.X, r.Y}; }

// Kind 3 files hold the short record without Z. ChannelKind must therefore be set before the layer
// is opened, because the record size is fixed at opening.
uint32_t RecordSize() { return Construction.ChannelKind == 3 ? sizeof(TVectorRecord2D) : sizeof(TVectorRecord); }

bool OpenLayerFile() {
    TConstructionState& s = Construction;
    AssignFileChecked(s.File, s.FileName);
    ResetFileChecked(s.File, static_cast<uint16_t>(RecordSize()), 2);
    return s.File.IsOpen();
}

void CloseLayerFile() {
    if (Construction.File.IsOpen()) CloseFileChecked(Construction.File);
}

// A closed file counts as empty, so a caller gets 0 rather than a failure.
int32_t FileRecordCount() { return Construction.File.IsOpen() ? FileSizeChecked(Construction.File) : 0; }

}  // namespace

// Reads up to count records from index first and returns those actually read, which can be fewer
// at the end of the file. The count is cast to 16 bits for the block read, so callers must stay at
// or below 65535. A closed file, a negative index or a count of 0 gives an empty list.
std::vector<TVectorRecord> ReadConstructionRecords(int32_t first, int32_t count) {
    std::vector<TVectorRecord> records;
    TFileVar& f = Construction.File;
    if (!f.IsOpen() || count <= 0 || first < 0) return records;
    const uint32_t size = RecordSize();
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * size);
    SeekFile(f, first);
    uint16_t read = 0;
    BlockReadChecked(f, bytes.data(), static_cast<uint16_t>(count), read);
    records.resize(read);
    for (uint16_t i = 0; i < read; ++i) {
        TVectorRecord r{};
        // The short record fills the leading fields of the long one, so this copy relies on both
        // types starting with the same layout of Op, X and Y.
        std::memcpy(&r, bytes.data() + static_cast<size_t>(i) * size, size);
        if (size != sizeof(TVectorRecord)) r.Z = 0.0f;
        records[i] = r;
    }
    return records;
}

namespace {

std::vector<TVectorRecord> ReadRecords(int32_t first, int32_t count) { return ReadConstructionRecords(first, count); }

// Writes at the end of the file whatever the position was, and leaves RecordCount, LastPoint and
// the contour start unchanged; those are up to the caller.
void AppendRecord(const TVectorRecord& r) {
    TFileVar& f = Construction.File;
    if (!f.IsOpen()) return;
    SeekFile(f, FileSizeOf(f));
    uint16_t written = 0;
    BlockWriteChecked(f, &r, 1, written);
}

// Cuts the record at index and everything after it, so index is also the number of records kept.
void TruncateLayerAt(int32_t index) {
    TFileVar& f = Construction.File;
    if (!f.IsOpen()) return;
    SeekFile(f, index);
    TruncateFile(f);
    CheckIOResult();
}

void DrawLine(float x1, float y1, float x2, float y2, int rop, uint16_t colour) {
    HideSoftwareCursor();
    SetDrawMode(rop, colour);
    MoveToWorld(x1, y1);
    LineToWorld(x2, y2);
}

// The records drawn as lines (ops 10 and 12) and moves (op 11) in the colour.
void DrawRecords(const std::vector<TVectorRecord>& records, uint16_t colour) {
    HideSoftwareCursor();
    SetDrawMode(platform::R2_COPYPEN, colour);
    for (const TVectorRecord& r : records) DrawRecordSimple(r);
}

// The pull distance is set in pixels and converted to layer units, so it feels the same at every
// zoom. A pull of 20 pixels at 4 pixels per unit reaches 5 units. Without a contour start, or with
// a scale that cannot be divided by, nothing pulls.
bool CursorNearStart() {
    const TConstructionState& s = Construction;
    if (s.ContourStart.Op == op::Empty || ViewScaleX <= 0.0f) return false;
    const float pull = std::max<float>(s.SnapRadius, kContourStartPullPixels) / ViewScaleX;
    return std::hypot(CursorWorldPos.X - s.ContourStart.X, CursorWorldPos.Y - s.ContourStart.Y) < pull;
}

}  // namespace

void TakeTypedOrCursorPoint(TVectorRecord2D& point, bool accepted) {
    TypedPoints numbers{};
    uint8_t count = 0;
    ParseTypedPoints(Construction.TypedText, numbers, accepted ? 2 : 0, count);
    // Exactly two typed numbers make a point, taken as typed without snapping; any other count
    // falls back to the cursor.
    if (count == 2) {
        point = TVectorRecord2D{op::Point, numbers[0].X, numbers[0].Y};
    } else {
        TakeConstructionPoint(point);
    }
}

namespace {

// ---- The frame's own commands -------------------------------------------------------------------

// 90: the last contour removed (drawn over in the plate colour first).
void DeleteLastContour() {
    WaitMouseButtonsUp();
    const int32_t count = Construction.RecordCount;
    if (count == 0) return;
    if (count == 1) {
        TruncateLayerAt(0);
        return;
    }
    const int32_t n = std::min<int32_t>(count, kBlockRecords);
    const int32_t first = count - n;
    std::vector<TVectorRecord> records = ReadRecords(first, n);
    size_t start = 0;
    // Searches backwards, so the start found is the one of the last contour. With starts at
    // records 0 and 6 of 10, records 6 to 9 are painted over and the file is cut to 6 records.
    for (size_t i = records.size(); i-- > 0;) {
        if (records[i].Op == op::ContourStart) {
            start = i;
            break;
        }
    }
    records.erase(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(start));
    DrawRecords(records, PlateColour);
    TruncateLayerAt(first + static_cast<int32_t>(start));
}

// 91 and 229: the last point removed; in the record variant an arc's end record goes
// together with its arc record.
void DeleteLastPoint(bool recordVariant) {
    WaitMouseButtonsUp();
    const TConstructionState& s = Construction;
    const int32_t count = s.RecordCount;
    if (count == 0) return;
    if (count == 1) {
        DrawLine(0.0f, 0.0f, s.LastPoint.X, s.LastPoint.Y, platform::R2_COPYPEN, PlateColour);
        TruncateLayerAt(0);
        return;
    }
    // An arc written as a record ends with its op-0 end record: the record variant takes
    // the arc record with it, so no arc is left without its end.
    const bool arcEnd = recordVariant && s.LastPoint.Op == op::Empty && count > 2;
    // Index of the record that becomes the new last one. With 10 records a plain delete gives 8
    // and keeps 9 records; an arc end gives 7 and keeps 8, dropping records 8 and 9 together.
    const int32_t index = arcEnd ? count - 3 : count - 2;
    const std::vector<TVectorRecord> read = ReadRecords(index, 1);
    if (read.empty()) return;
    DrawLine(read[0].X, read[0].Y, s.LastPoint.X, s.LastPoint.Y, platform::R2_COPYPEN, PlateColour);
    TruncateLayerAt(index + 1);
}

// 94: a drill point, an op-11 and an op-10 record at one point.
void PlaceDrillPoint() {
    TVectorRecord2D p;
    InputConstructionPoint(GetMessageText(kMsgConstructionPoint, -39), p);
    if (Construction.Buttons != kMouseLeft) return;
    // Both records bypass WriteConstructionPoint, so neither is tested against the contour start
    // and no closing flash appears.
    AppendRecord(TVectorRecord{op::ContourStart, p.X, p.Y, 0.0f});
    AppendRecord(TVectorRecord{op::Point, p.X, p.Y, 0.0f});
    HideSoftwareCursor();
    SetDrawMode(platform::R2_COPYPEN, Construction.PenColour);
    DrawMarker(7, p.X, p.Y);
    Construction.LastPoint = TVectorRecord2D{op::Point, p.X, p.Y};
}

// 104: a jump with the rubber line to a new contour start.
void MoveWithRubberBand() {
    TVectorRecord2D p;
    InputPointWithRubberBand(GetMessageText(kMsgConstructionPoint, -39), p);
    if (Construction.Buttons != kMouseLeft) {
        // The input loop leaves the rubber line drawn to its final point, so a cancelled jump has
        // to paint it over.
        DrawLine(Construction.LastPoint.X, Construction.LastPoint.Y, p.X, p.Y, platform::R2_COPYPEN, PlateColour);
        return;
    }
    FinishSegment(p, op::ContourStart);
}

// 108 and 236: the line back to the contour start, which closes the contour.
void CloseToContourStart() {
    const TConstructionState& s = Construction;
    // A contour already back at its start gets no further record, which would only add a segment
    // of no length.
    if (!PointsDiffer(s.LastPoint, s.ContourStart)) return;
    TVectorRecord2D p{op::Point, s.ContourStart.X, s.ContourStart.Y};
    WriteAndDrawSegment(p, s.PenColour);
}

// Commands 96, 100, 227 and 234 take their centre first (marked, not written); false
// when the user ended the run there.
bool TakeCentreFirst() {
    TVectorRecord2D p;
    InputConstructionPoint(GetMessageText(kMsgConstructionPoint, -39), p);
    if (Construction.Buttons != kMouseLeft) return false;
    // Hands the centre to RunCircleConstruction, which takes LastPoint as the anchor of its centre
    // shapes.
    Construction.LastPoint = p;
    return true;
}

// These commands continue from an existing point. When the last contour is closed or the file is
// empty, the run sets a new start point instead and ends; the next run finds that start as an open
// contour and does the real work.
bool NeedsOpenContour(uint16_t code) { return code == 95 || code == 98 || code == 105 || code == 131 || code == 135; }

// The command of the code table.
void RunCodeCommand(uint16_t code) {
    if (NeedsOpenContour(code) && Construction.NoOpenContour) {
        InputAndWritePoint(op::ContourStart, kMsgConstructionPoint);
        return;
    }
    switch (code) {
        case 90: DeleteLastContour(); return;
        case 91: DeleteLastPoint(false); return;
        case 229: DeleteLastPoint(true); return;
        case 94: PlaceDrillPoint(); return;
        case 102: InputAndWritePoint(op::ContourStart, kMsgConstructionPoint); return;
        case 103: InputAndWritePoint(op::Point, kMsgConstructionPoint); return;
        case 104: MoveWithRubberBand(); return;
        case 107: DrawFreehandLine(); return;
        case 108:
        case 236: CloseToContourStart(); return;
        default: break;
    }
    if (code == 96 || code == 100 || code == 227 || code == 234) {
        if (!TakeCentreFirst()) return;
    }
    if (code == 93 || code == 105 || code == 106 || (code >= 113 && code <= 117) || code == 123 || code == 131 ||
        code == 135) {
        RunLineConstruction(code);
    } else if (code == 98 || code == 99 || (code >= 125 && code <= 130) || code == 133 || code == 134 ||
               (code >= 219 && code <= 226)) {
        RunArcConstruction(code);
    } else if ((code >= 109 && code <= 112) || (code >= 118 && code <= 122) || code == 132 || code == 136 ||
               (code >= 230 && code <= 233)) {
        RunShapeConstruction(code);
    } else if (code == 95 || code == 218) {
        RunSplineConstruction(code);
    } else if (code == 96 || code == 97 || code == 100 || code == 101 || code == 227 || code == 228 ||
               code == 234 || code == 235) {
        RunCircleConstruction(code);
    }
    // Every other code runs the frame only.
}

}  // namespace

// Compares each axis by itself, so the tolerance is a square around the point, and a difference of
// exactly the tolerance still counts as the same place.
bool PointsDiffer(const TVectorRecord2D& a, const TVectorRecord2D& b) {
    return std::fabs(a.X - b.X) > kConstructionCoincidence || std::fabs(a.Y - b.Y) > kConstructionCoincidence;
}

// ---- The frame ------------------------------------------------------------------------------------

void InitConstructionState() {
    TConstructionState& s = Construction;
    s.ContourStart = TVectorRecord2D{op::ContourStart, 0.0f, 0.0f};
    s.LastPoint = s.ContourStart;
    s.ContourStartIndex = 0;
    s.RecordCount = FileRecordCount();
    if (s.RecordCount == 0) {
        // An Empty op marks that there is no contour start, which switches off both the closing
        // test and the cursor pull.
        s.ContourStart.Op = op::Empty;
        s.LastPoint.Op = op::Empty;
        return;
    }
    const int32_t n = std::min<int32_t>(s.RecordCount, kBlockRecords);
    const int32_t first = s.RecordCount - n;
    const std::vector<TVectorRecord> records = ReadRecords(first, n);
    if (records.empty()) return;
    s.LastPoint = Head(records.back());
    // Without a contour start among the records read, the contour starts at the first.
    s.ContourStart = Head(records.front());
    s.ContourStartIndex = first;
    for (size_t i = records.size(); i-- > 0;) {
        if (records[i].Op == op::ContourStart) {
            s.ContourStart = Head(records[i]);
            s.ContourStartIndex = first + static_cast<int32_t>(i);
            break;
        }
    }
    // The last contour is closed when its last point lies on its start. The op test is needed for
    // a contour of one record: its last point is its start, yet it is still open.
    s.NoOpenContour = s.LastPoint.Op != op::ContourStart && !PointsDiffer(s.LastPoint, s.ContourStart);
}

// Besides answering, this sets NoOpenContour for an allowed code, so it may be asked only when the
// file is empty. RunConstructionCommand ensures that by testing RecordCount first.
bool IsAllowedOnEmptyFile(uint16_t code) {
    const bool allowed = (code >= 92 && code <= 98) || (code >= 100 && code <= 102) || (code >= 104 && code <= 107) ||
                         (code >= 109 && code <= 113) || code == 115 || (code >= 118 && code <= 122) ||
                         code == 124 || code == 131 || code == 132 || code == 135 || code == 136 || code == 227 ||
                         code == 228 || (code >= 230 && code <= 235);
    if (allowed) Construction.NoOpenContour = true;
    return allowed;
}

// Moves the last contour into the active objects file by copying it, checking the copy, and only
// then cutting it from the layer. It opens the layer through its own file variable, so the frame
// must have closed Construction.File before.
void TakeLastContourAsActive() {
    TConstructionState& s = Construction;
    if (s.ChannelKind != 1) return;
    TFileVar layer;
    AssignFileChecked(layer, s.FileName);
    ResetFileChecked(layer, sizeof(TVectorRecord), 2);
    if (!layer.IsOpen()) return;
    s.RecordCount = FileSizeChecked(layer);
    // The count was read afresh because the command may have changed the file. After code 90 has
    // removed a contour that began at record 6, 6 records remain and there is nothing to take.
    if (s.RecordCount == 0 || s.ContourStartIndex >= s.RecordCount) {
        CloseFileChecked(layer);
        return;
    }
    const std::string buffer = WorkFilePath(kActiveObjectsFile);
    TFileVar target;
    AssignFileChecked(target, buffer);
    RewriteFileChecked(target, sizeof(TVectorRecord));
    if (!target.IsOpen()) {
        CloseFileChecked(layer);
        return;
    }
    // The contour leaves the layer only when the buffer holds all of it.
    std::vector<TVectorRecord> block(kBlockRecords);
    SeekFile(layer, s.ContourStartIndex);
    int32_t copied = 0;
    const int32_t wanted = s.RecordCount - s.ContourStartIndex;
    uint16_t read = 0;
    do {
        BlockReadChecked(layer, block.data(), kBlockRecords, read);
        uint16_t written = 0;
        if (read > 0) BlockWriteChecked(target, block.data(), read, written);
        copied += written;
        if (written != read) break;
    } while (read == kBlockRecords);
    CloseFileChecked(target);
    // A read or write that stopped early leaves copied below wanted. The layer is then left whole
    // and the buffer emptied, so that no part of the contour exists twice.
    if (copied != wanted) {
        CloseFileChecked(layer);
        CreateEmptyFile(buffer);
        ShowErrorMessage(kMsgWriteError);
        return;
    }
    SeekFile(layer, s.ContourStartIndex);
    TruncateFile(layer);
    CheckIOResult();
    CloseFileChecked(layer);
    ActiveBufferInUse = 1;
    HideSoftwareCursor();
    DrawVectorFile(buffer, platform::R2_COPYPEN, kPickColour, static_cast<uint8_t>(LayerDrawFlags | kActiveDrawFlag));
}

// Entry point for one command. The order matters: the active objects go back and the undo snapshot
// is taken while the layer is still closed, the kind is known before the file is opened, and the
// contour state is read before the command runs.
void RunConstructionCommand(const std::string& layerFile, uint16_t code) {
    ClearStatusLine();
    ResetConstructionFrame();
    TConstructionState& s = Construction;
    s.FileName = layerFile;
    s.Code = code;
    // Limited before the cast to 8 bits: 300 pixels become 255 instead of wrapping round to 44.
    s.SnapRadius = static_cast<uint8_t>(std::min<uint16_t>(SnapRadiusPixels, 255));

    PutActiveObjectsBack();
    TakeUndoSnapshot(1);

    s.PointBuffer.assign(kConstructionPointBuffer, TVectorRecord2D{});
    s.PointCount = 0;
    s.PreviewDensity = ViewScaleX / 16.0f;

    s.ChannelKind = static_cast<uint8_t>(GetVectorFileKind(layerFile));
    if (s.ChannelKind != 1 && s.ChannelKind != 3) return;
    if (!OpenLayerFile()) return;

    InitConstructionState();
    s.TypedText.clear();
    // Code 107 skips the wait, so a button still held down when the command starts is not waited
    // out before the freehand stroke.
    if (code != 107) WaitMouseButtonsUp();

    if (s.RecordCount > 0 || IsAllowedOnEmptyFile(code)) {
        s.PenColour = CurrentLayerPen();
        RunCodeCommand(code);
    } else {
        ShowErrorMessage(kMsgNeedsPreviousPoint);
    }

    CloseLayerFile();
    s.PointBuffer.clear();
    // Tests the live button state rather than Construction.Buttons, and only after the layer is
    // closed, because the contour is moved through a second file variable.
    if (MouseButtons == kMouseRight) {
        TakeLastContourAsActive();
        WaitMouseButtonsUp();
    }
    if (layerFile == CurrentLayerFileName()) UpdateCurrentLayerRecordCount();
}

// ---- Point input ------------------------------------------------------------------------------------

void ConstructionInputStep(std::string& typed) {
    EditStatusLineText(typed);
    const bool menuAsked = MouseButtons == kMiddleButton || (MouseButtons == kMouseRight && !IsShiftUp());
    if (!menuAsked || Construction.ChannelKind != 1) return;
    CloseLayerFile();
    // Stays 0 for the rest of the command. From then on PullCursorToContourStart snaps to guide
    // lines, and the pull of the contour start falls back to its fixed pixel distance.
    Construction.SnapRadius = 0;
    const TVectorRecord2D reference = Head(CursorWorldPos);
    RunSnapModeMenu(reference, typed, -1);
    OpenLayerFile();
}

void PullCursorToContourStart() {
    TConstructionState& s = Construction;
    if (s.SnapRadius == 0) {
        TVectorRecord2D p = Head(CursorWorldPos);
        SnapPointToGuideLines(p);
        CursorWorldPos.X = p.X;
        CursorWorldPos.Y = p.Y;
    }
    // Tested after the guide lines have moved the cursor, so the contour start wins when both are
    // in reach.
    s.CursorOnStart = CursorNearStart();
    if (s.CursorOnStart) {
        CursorWorldPos.Op = s.ContourStart.Op;
        CursorWorldPos.X = s.ContourStart.X;
        CursorWorldPos.Y = s.ContourStart.Y;
    }
}

void TakeConstructionPoint(TVectorRecord2D& point) {
    CloseLayerFile();
    point = Head(CursorWorldPos);
    // Decided from the cursor before SnapPoint runs, so a point near the contour start ends
    // exactly on it whatever the snapping found. The layer is closed around the snapping and must
    // be reopened before the caller writes.
    const bool nearStart = CursorNearStart();
    SnapPoint(point, SnapMode);
    if (nearStart) point = Construction.ContourStart;
    OpenLayerFile();
}

void MarkConstructionPoint(const TVectorRecord2D& point) {
    HideSoftwareCursor();
    SetDrawMode(platform::R2_COPYPEN, kPickColour);
    DrawMarker(2, point.X, point.Y);
}

namespace {

// The wait of both point inputs; band: the rubber line from LastPoint follows the cursor.
void InputPointLoop(const std::string& prompt, TVectorRecord2D& point, bool band) {
    TConstructionState& s = Construction;
    ShowStatusText(prompt);
    ClearKeyQueue();
    s.TypedText.clear();
    int16_t statusState = 1;
    float bandX = s.LastPoint.X, bandY = s.LastPoint.Y;
    bool bandShown = false;
    auto drawBand = [&] { DrawLine(s.LastPoint.X, s.LastPoint.Y, bandX, bandY, platform::R2_XORPEN, XorColour); };
    // Runs until some button is down. Status state 2 is turned into a right button, so it ends the
    // input as a cancel does.
    do {
        ConstructionInputStep(s.TypedText);
        PullCursorToContourStart();
        CheckCursorOverStatusLine(statusState);
        if (statusState == 2) MouseButtons = kMouseRight;
        if (band) {
            const bool moved = !bandShown || CursorWorldPos.X != bandX || CursorWorldPos.Y != bandY;
            if (moved || ViewEvent == 2) {
                // With ViewEvent 2 the old line is taken as gone from the screen; drawing it again
                // in XOR would show it instead of erasing it.
                if (bandShown && ViewEvent != 2) drawBand();
                ViewEvent = ViewEvent == 2 ? 0 : ViewEvent;
                bandX = CursorWorldPos.X;
                bandY = CursorWorldPos.Y;
                drawBand();
                bandShown = true;
            }
        }
    } while (MouseButtons == 0);
    s.Buttons = MouseButtons;
    const bool accepted = s.Buttons == kMouseLeft;
    // The point is filled in even when the input was cancelled, and MoveWithRubberBand uses it to
    // erase the line; other callers must check Buttons before they use it.
    TakeTypedOrCursorPoint(point, accepted);
    HideSoftwareCursor();
    // Snapping or typed numbers can move the point away from the cursor, so the line is erased at
    // its old end and drawn again to the final point, where it stays.
    if (band && bandShown) {
        drawBand();
        bandX = point.X;
        bandY = point.Y;
        drawBand();
    }
    if (accepted) MarkConstructionPoint(point);
    ClearStatusLine();
}

}  // namespace

void InputConstructionPoint(const std::string& prompt, TVectorRecord2D& point) { InputPointLoop(prompt, point, false); }

void InputPointWithRubberBand(const std::string& prompt, TVectorRecord2D& point) { InputPointLoop(prompt, point, true); }

void InputAndWritePoint(uint8_t opCode, int16_t prompt) {
    TVectorRecord2D p;
    InputConstructionPoint(GetMessageText(prompt, -39), p);
    if (Construction.Buttons != kMouseLeft) return;
    p.Op = opCode;
    WriteConstructionPoint(p);
    // Taken after the write, which may have shifted p onto the contour start.
    Construction.LastPoint = p;
}

// ---- Output ---------------------------------------------------------------------------------------

void WriteConstructionPoint(TVectorRecord2D& point) {
    TConstructionState& s = Construction;
    s.Closed = s.ContourStart.Op != op::Empty && !PointsDiffer(point, s.ContourStart);
    if (s.Closed) {
        point.X = s.ContourStart.X;
        point.Y = s.ContourStart.Y;
    }
    AppendRecord(TVectorRecord{point.Op, point.X, point.Y, 0.0f});
    // The flash reads the contour back from the file, so the closing record has to be appended
    // first.
    if (s.Closed) FlashCurrentContour();
}

// The same closing rule for a record with a Z value, but the coordinates come by value: a caller
// does not see them shifted and can only read Construction.Closed.
void WriteConstructionPointZ(uint8_t opCode, float z, float x, float y) {
    TConstructionState& s = Construction;
    TVectorRecord2D p{opCode, x, y};
    s.Closed = s.ContourStart.Op != op::Empty && !PointsDiffer(p, s.ContourStart);
    if (s.Closed) {
        p.X = s.ContourStart.X;
        p.Y = s.ContourStart.Y;
    }
    AppendRecord(TVectorRecord{p.Op, p.X, p.Y, z});
    if (s.Closed) FlashCurrentContour();
}

void WriteContourStart(TVectorRecord2D& point) {
    TConstructionState& s = Construction;
    point.Op = op::ContourStart;
    // Taken before the append, when the record count equals the index of the new record: with 12
    // records in the file the start becomes record 12. No closing test runs, so a new contour may
    // start on the old start point.
    const int32_t index = FileRecordCount();
    AppendRecord(TVectorRecord{point.Op, point.X, point.Y, 0.0f});
    s.Closed = false;
    s.ContourStart = point;
    s.ContourStartIndex = index;
}

void AppendConstructionRecord(const TVectorRecord& record) { AppendRecord(record); }

Hook<void(const std::string& fileName, uint8_t flags, bool& closed)> FreehandLineHook;

// Code 107: a freehand stroke (drawn and smoothed) into kActiveObjectsFile, then appended to
// the layer as the contour that starts at the layer's present end.
void DrawFreehandLine() {
    if (!FreehandLineHook.IsFilled()) {
        ShowCommandNotAvailable("DrawFreehandLine");
        return;
    }
    TConstructionState& s = Construction;
    bool closed = false;
    const std::string stroke = WorkFilePath(kActiveObjectsFile);
    FreehandLineHook(stroke, kFreehandFlags, closed);
    // Has to be read before the first append, as it is the index where the stroke will begin;
    // FlashCurrentContour relies on it.
    s.ContourStartIndex = FileRecordCount();
    TFileVar f;
    AssignFileChecked(f, stroke);
    ResetFileChecked(f, sizeof(TVectorRecord), 2);
    if (!f.IsOpen()) return;
    std::vector<TVectorRecord> block(kFreehandBlock);
    for (;;) {
        uint16_t read = 0;
        BlockReadChecked(f, block.data(), kFreehandBlock, read);
        for (uint16_t i = 0; i < read; ++i) {
            const TVectorRecord& r = block[i];
            // Points and contour starts are copied and other ops skipped. Each is appended
            // directly, so a stroke that passes its own start is not taken as closed; the flag
            // from the hook alone decides on the flash at the end.
            if (r.Op == op::Point || r.Op == op::Point3D) {
                AppendRecord(r);
                DrawLine(s.LastPoint.X, s.LastPoint.Y, r.X, r.Y, platform::R2_COPYPEN, s.PenColour);
                s.LastPoint = TVectorRecord2D{r.Op, r.X, r.Y};
            } else if (r.Op == op::ContourStart) {
                AppendRecord(r);
                s.LastPoint = TVectorRecord2D{r.Op, r.X, r.Y};
                s.ContourStart = s.LastPoint;
            }
        }
        if (read < kFreehandBlock) break;
    }
    CloseFileChecked(f);
    if (closed) FlashCurrentContour();
}

// Shows the contour in the pick colour for 250 ms, blocking meanwhile, and then in the pen colour
// again. It reads one block from ContourStartIndex, which must already point at the current
// contour.
void FlashCurrentContour() {
    const TConstructionState& s = Construction;
    const std::vector<TVectorRecord> records = ReadRecords(s.ContourStartIndex, kBlockRecords);
    DrawRecords(records, kPickColour);
    SignalBeep();
    SleepMs(kFlashMs);
    DrawRecords(records, s.PenColour);
}

void WriteAndDrawSegment(TVectorRecord2D& point, uint16_t colour) {
    // Written first because the write may move the point onto the contour start; the line is then
    // drawn to where the record really lies. LastPoint stays at the beginning of the segment, so a
    // caller that chains segments moves it itself.
    WriteConstructionPoint(point);
    const TVectorRecord2D& last = Construction.LastPoint;
    DrawLine(last.X, last.Y, point.X, point.Y, platform::R2_COPYPEN, colour);
}

void FinishSegment(TVectorRecord2D& point, uint8_t opCode) {
    TConstructionState& s = Construction;
    // Drops a repeated point with the same op. A contour start placed on the last op-10 point has
    // a different op and is still written.
    if (opCode == s.LastPoint.Op && !PointsDiffer(point, s.LastPoint)) return;
    point.Op = opCode;
    const int32_t index = FileRecordCount();
    MarkConstructionPoint(point);
    // Moves are drawn in line style 1 to set them apart from contour lines; the style is set back
    // after the segment so that later drawing is not affected.
    if (opCode != op::Point) SetLineStyle(1, 0, 1);
    WriteAndDrawSegment(point, s.PenColour);
    SetLineStyle(0, 0, 1);
    // A new start only after the write, which must not take it for the closing point.
    if (opCode != op::Point) {
        s.ContourStart = point;
        s.ContourStartIndex = index;
    }
}

}  // namespace zevo
