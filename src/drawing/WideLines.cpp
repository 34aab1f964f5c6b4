/*
 * Turns a picked contour into a band of parallel lines, and builds parallel copies, corners and
 * joined contours from single picked segments. The segment tools first put the active objects into
 * the current layer, pick through PickSegment and leave their result as the new active objects.
 * The band goes into the current layer instead, after its lines have been offset step by step to
 * both sides and joined by ZigZagOfLines. Offsetting, thinning and joining work on files through
 * the hooks, so records travel through the work files between the steps.
 */
#include "drawing/WideLines.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/Geometry.h"
#include "core/MachiningSections.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "drawing/ContourEditSupport.h"
#include "platform/Dc.h"
#include "ui/ChoiceMenus.h"
#include "ui/ContourPick.h"
#include "ui/CursorTracking.h"
#include "ui/Markers.h"
#include "ui/NotAvailable.h"
#include "ui/ParamForms.h"
#include "ui/PointInput.h"
#include "ui/SpecialDataQuestions.h"
#include "ui/StatusLine.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"
#include "ui/Waits.h"

namespace zevo {

Hook<void(const std::string&, const std::string&, uint8_t, float)> OffsetPolylinesOneSideHook;
Hook<void(const std::string&, uint16_t, float)> OptimiseTravelOrderPreviewHook;
Hook<void(const std::string&, uint8_t, bool, float)> JoinOpenContoursHook;

namespace {

constexpr uint16_t kMsgPickPoint = 32;
constexpr uint16_t kMsgWidthTitle = 315;
constexpr uint16_t kMsgWidth = 316;
constexpr uint16_t kMsgCount = 317;
constexpr uint16_t kMsgGap = 318;
constexpr uint16_t kMsgDistance = 1446;
constexpr uint16_t kMsgToolMenuTitle = 1990;
constexpr uint16_t kMsgToolMenuItems[3] = {1991, 1992, 1993};
constexpr uint16_t kPickColour = 12;
// Section 32: the distance of the parallel segment (f32 at byte 33).
constexpr int16_t kSegmentSection = 32;
constexpr size_t kSegmentSectionSize = 71;
constexpr size_t kSegmentDistanceAt = 33;
// The offset flags of the wide lines: drawn, corners checked.
constexpr uint8_t kWideLineOffsetFlags = 3;
// The segment contour's buffer: 2500 segments of two records.
constexpr size_t kSegmentBufferRecords = 5000;

// During MakeParallelLines this file and the next hold the line from which the next offset of
// their side starts. The picked contour is also read from this one after TakeContourAt.
constexpr char kSourceMinus[] = "VekAR1.TMP";
constexpr char kSourcePlus[] = "VekAR2.TMP";
constexpr char kOffsetFile[] = "VekAR3.TMP";
constexpr char kLinesFile[] = "VekAR4.TMP";

using Records = std::vector<TVectorRecord>;

Records WithoutExtents(Records r) {
    std::erase_if(r, [](const TVectorRecord& x) { return x.Op == 1 || x.Op == 5; });
    return r;
}

void DrawRecords(const Records& r, uint16_t colour) {
    SetCopyMode();
    SetDrawColour(colour);
    for (const TVectorRecord& record : r) DrawVectorRecord(record);
    FlushPolygon();
}

// Offsets the file by the distance and gives back the result.
Records OffsetOf(const std::string& source, float distance) {
    const std::string target = WorkFilePath(kOffsetFile);
    CreateEmptyFile(target);
    OffsetPolylinesOneSideHook(source, target, kWideLineOffsetFlags, distance);
    return LoadVectorRecords(target);
}

// The picked segment: the nearest point record of the current layer and the one before it,
// made op 11 and op 10 and drawn in colour 12. False unless the left button picked one.
bool PickSegment(TVectorRecord& a, TVectorRecord& b) {
    TVectorRecord2D point{};
    InputPoint(ReadMessageRaw(kMsgPickPoint), point);
    if (point.Op == 0 || MouseButtons != kMouseLeft) return false;
    const Records layer = LoadVectorRecords(CurrentLayerFileName());
    int32_t index = 0;
    FindNearestInArray(layer.data(), static_cast<int32_t>(layer.size()), point, kNearestBySegment, index);
    // Record 0 has no record before it and so cannot be the end of a segment.
    if (point.Op == 0 || index <= 0) return false;
    a = layer[static_cast<size_t>(index - 1)];
    b = layer[static_cast<size_t>(index)];
    // The two records may come from the middle of a longer contour. Setting their ops makes them a
    // contour of their own, whatever they were in the layer.
    a.Op = op::ContourStart;
    b.Op = op::Point;
    SetCopyMode();
    SetDrawColour(kPickColour);
    MoveToWorld(a.X, a.Y);
    LineToWorld(b.X, b.Y);
    return true;
}

void RedrawSegment(const TVectorRecord& a, const TVectorRecord& b, uint16_t colour) {
    SetCopyMode();
    SetDrawColour(colour);
    MoveToWorld(a.X, a.Y);
    LineToWorld(b.X, b.Y);
}

// Copies one picked segment at a typed distance and makes the copy the active objects. The last
// distance is kept in the parameter store and offered again next time.
void ParallelSegment() {
    PutActiveObjectsInto(CurrentLayerFileName());
    TVectorRecord a{}, b{};
    if (!PickSegment(a, b)) return;
    HideSoftwareCursor();
    CursorShape = 4;
    SetDrawColour(kPickColour);
    // The arrow shows the direction from a to b, on which the side of the copy depends.
    DrawArrowHead(a, b);
    uint8_t section[kSegmentSectionSize] = {};
    ReadParamSection(kSegmentSection, section, sizeof section);
    float distance = 0;
    // Copied bytewise because the value starts at the odd offset 33, where a direct float access
    // would be misaligned.
    std::memcpy(&distance, section + kSegmentDistanceAt, sizeof distance);
    TrackCursor();
    uint8_t exitCode = 0;
    InputValueStepped(GetMessageText(kMsgDistance, -20), 6, distance, -1000.0f, 1000.0f, 0.1f, exitCode);
    SetDrawColour(PlateColour);
    DrawArrowHead(a, b);
    // Plate colour takes off the pick colour, then the layer's pen puts the segment back as it
    // was.
    RedrawSegment(a, b, PlateColour);
    RedrawSegment(a, b, CurrentLayerPen());
    // Exit code 3 leaves before the undo snapshot and the parameter store are touched, so the
    // typed distance is not kept.
    if (exitCode == 3) {
        ClearActiveObjects();
        return;
    }
    TakeUndoSnapshot(kUndoCurrentLayer | kUndoActiveObjects);
    // The section is written back whole as it was read, with just the four bytes of the distance
    // replaced.
    std::memcpy(section + kSegmentDistanceAt, &distance, sizeof distance);
    WriteParamSection(kSegmentSection, section, sizeof section);
    float vx = 0, vy = 0;
    PerpendicularVector(vx, vy, a.X, a.Y, b.X, b.Y, distance);
    // The offset vector is subtracted from both ends, so the copy keeps length and direction. A
    // vector of (0, 5) takes the segment (0, 0) to (10, 0) to (0, -5) to (10, -5).
    const Records copy{{op::ContourStart, a.X - vx, a.Y - vy, a.Z}, {op::Point, b.X - vx, b.Y - vy, b.Z}};
    RedrawSegment(copy[0], copy[1], kPickColour);
    if (WriteVectorRecords(ActiveBufferPath(), copy, false)) ActiveBufferInUse = 1;
}

void CornerOfSegments() {
    PutActiveObjectsInto(CurrentLayerFileName());
    TVectorRecord a1{}, a2{}, b1{}, b2{};
    if (!PickSegment(a1, a2)) return;
    // The result is held back until the first segment has its layer colour again, which has to
    // happen whether or not the second pick succeeds.
    const bool second = PickSegment(b1, b2);
    RedrawSegment(a1, a2, CurrentLayerPen());
    if (!second) return;
    RedrawSegment(b1, b2, CurrentLayerPen());
    Records corner;
    // Parallel segments end the command here, before an undo step is taken for nothing.
    if (!SegmentCorner(a1, a2, b1, b2, corner)) return;
    TakeUndoSnapshot(kUndoCurrentLayer | kUndoActiveObjects);
    SetCopyMode();
    SetDrawColour(kPickColour);
    MoveToWorld(corner[0].X, corner[0].Y);
    LineToWorld(corner[1].X, corner[1].Y);
    LineToWorld(corner[2].X, corner[2].Y);
    if (WriteVectorRecords(ActiveBufferPath(), corner, false)) ActiveBufferInUse = 1;
}

// Collects segments until a pick ends with the right button or with no button. A left click that
// finds no segment just leads to the next pick.
void ContourOfSegments() {
    PutActiveObjectsInto(CurrentLayerFileName());
    Records buffer;
    for (;;) {
        TVectorRecord a{}, b{};
        const bool picked = PickSegment(a, b);
        if (MouseButtons == kMouseRight || MouseButtons == 0) break;
        // The buffer never grows past its 2500 segments; further picks are left out.
        if (picked && buffer.size() + 2 <= kSegmentBufferRecords) AddSegmentOnce(buffer, a, b);
    }
    if (buffer.empty()) return;
    const std::string active = ActiveBufferPath();
    if (!WriteVectorRecords(active, buffer, false)) return;
    // The hook gets just the file name and joins the pieces in that file, so the buffer has to be
    // written first and the result is drawn from the file.
    JoinOpenContoursHook(active, 1, true, 0.0f);
    ActiveBufferInUse = 1;
    SleepMs(200);
    DrawVectorFile(active, platform::R2_COPYPEN, kPickColour, 0);
}

}  // namespace

// Lines a, b and c of two points each become a1 a2 b2 b1 c1 c2 with a single op 11 at a1, so each
// line's end leads to the near end of the next.
Records ZigZagOfLines(const std::vector<Records>& lines) {
    Records out;
    for (size_t k = 0; k < lines.size(); ++k) {
        Records line = lines[k];
        // An empty line is left out but still counts in k, so the direction of the lines after it
        // stays the same.
        if (line.empty()) continue;
        if (k % 2 == 1) {
            std::reverse(line.begin(), line.end());
            // After the reversal the op 11 record stands at the end, where it would start a new
            // contour, so the ops are set afresh.
            for (TVectorRecord& r : line) r.Op = op::Point;
        } else if (k > 0) {
            line.front().Op = op::Point;
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

// Solves a1 + u * A = b1 + v * B with cross products. For A from (0, 0) to (10, 0) and B from (15,
// -5) to (15, 5), det is 100, u is 1.5 and v is 0.5. The corner then runs from (0, 0) over (15, 0)
// to (15, -5).
bool SegmentCorner(const TVectorRecord& a1, const TVectorRecord& a2, const TVectorRecord& b1,
                   const TVectorRecord& b2, Records& corner) {
    corner.clear();
    const float ax = a2.X - a1.X, ay = a2.Y - a1.Y, bx = b2.X - b1.X, by = b2.Y - b1.Y;
    const float det = ax * by - ay * bx;
    // Also catches a segment of zero length. Just an exact 0 counts, so nearly parallel segments
    // give a crossing far away.
    if (det == 0.0f) return false;
    const float cx = b1.X - a1.X, cy = b1.Y - a1.Y;
    const float u = (cx * by - cy * bx) / det;
    const float v = (cx * ay - cy * ax) / det;
    const TVectorRecord x{op::Point, a1.X + u * ax, a1.Y + u * ay, 0.0f};
    auto as = [](TVectorRecord r, uint8_t o) {
        r.Op = o;
        return r;
    };
    // With u above 1 the crossing lies beyond A2, so the corner keeps A1 and leaves along B.
    // Otherwise it comes in along B and keeps A2, even when the crossing lies between A1 and A2.
    if (u > 1.0f)
        corner = {as(a1, op::ContourStart), x, as(v > 0.0f ? b1 : b2, op::Point)};
    else
        corner = {as(v > 1.0f ? b1 : b2, op::ContourStart), x, as(a2, op::Point)};
    return true;
}

bool AddSegmentOnce(Records& buffer, const TVectorRecord& a, const TVectorRecord& b) {
    // Written as k + 1 < size because size - 1 would wrap round to a huge number for an empty
    // buffer.
    for (size_t k = 0; k + 1 < buffer.size(); ++k) {
        const TVectorRecord& p = buffer[k];
        const TVectorRecord& q = buffer[k + 1];
        if ((SamePoint2D3(p, a) && SamePoint2D3(q, b)) || (SamePoint2D3(p, b) && SamePoint2D3(q, a))) return false;
    }
    buffer.push_back(a);
    buffer.push_back(b);
    return true;
}

// Reads the whole settings section, changes three values through the form and writes the whole
// section back, so the other settings in it are kept.
void EditLineWidthSettings() {
    TGeneralSettings s{};
    ReadParamSection(kGeneralSection, &s, sizeof s);
    TParamForm form{};
    form[0] = MakeParamField(GetMessageText(kMsgWidth, -29), 'S', 8, s.ParallelWidth, 0.2f, 50.0f, 3);
    form[1] = MakeParamField(GetMessageText(kMsgCount, -29), 'I', 2, s.ParallelCount, 2.0f, 50.0f, 0);
    form[2] = MakeParamField(GetMessageText(kMsgGap, -29), 'S', 8, s.WidthDistance, 0.01f, 99.999f, 3);
    RunParameterFormAt(GetMessageText(kMsgWidthTitle, -39), form, 3, "BreiteLinie", 47, 230, 1);
    s.ParallelWidth = form[0].Value;
    // The form holds the count as a float. Rounding keeps a value such as 4.9999 at 5, where a
    // plain cast would give 4.
    s.ParallelCount = static_cast<int16_t>(std::nearbyint(form[1].Value));
    s.WidthDistance = form[2].Value;
    WriteParamSection(kGeneralSection, &s, sizeof s);
}

// Takes the picked contour out of the layer, builds the lines outwards from it on both sides and
// writes them back as one contour. Positive offsets form the plus side, negative ones the minus
// side.
void MakeParallelLines() {
    if (!OffsetPolylinesOneSideHook.IsFilled()) {
        ShowCommandNotAvailable("MakeParallelLines");
        return;
    }
    if (!ReturnActiveObjects(7)) return;
    // Must come before TakeContourAt, which removes the contour from the layer.
    TakeUndoSnapshot(kUndoCurrentLayer);
    TGeneralSettings s{};
    ReadParamSection(kGeneralSection, &s, sizeof s);
    const std::string minusSource = WorkFilePath(kSourceMinus), plusSource = WorkFilePath(kSourcePlus);
    CreateEmptyFile(minusSource);
    TVectorRecord2D point{};
    InputPoint(ReadMessageRaw(kMsgPickPoint), point);
    uint8_t found = 0;
    if (point.Op != 0) TakeContourAt(CurrentLayerFileName(), point, kTakeBySegment | kTakeDraw | kTakeRemove, found);
    if (!found) {
        ClearActiveObjects();
        return;
    }
    const int n = std::max<int>(2, s.ParallelCount);
    // n lines have n - 1 gaps. Width 10 with 5 lines gives d = 2.5 and lines at 0, ±2.5 and ±5;
    // with 4 lines d is 3.33 and they lie at ±1.67 and ±5. The lower limit of 2 on n rules out a
    // division by zero.
    const float d = s.ParallelWidth / static_cast<float>(n - 1);
    const int h = n / 2;
    const uint16_t pen = CurrentLayerPen();
    // Thinned before it is loaded, so that both sides start from the same points.
    OptimiseTravelOrderPreviewHook(minusSource, pen, d);
    const Records picked = WithoutExtents(LoadVectorRecords(minusSource));
    std::vector<Records> plus, minus;  // inner to outer on each side
    Records centre;
    int steps = h;
    if (n % 2 == 1) {
        centre = picked;
        WriteVectorRecords(WorkFilePath(kLinesFile), centre, false);
        WriteVectorRecords(plusSource, picked, false);
    } else {
        WriteVectorRecords(plusSource, picked, false);
        // With an even count no line lies on the picked contour, so it is wiped from the screen.
        DrawRecords(picked, PlateColour);
        CreateEmptyFile(WorkFilePath(kLinesFile));
        minus.push_back(OffsetOf(minusSource, -d / 2));
        plus.push_back(OffsetOf(plusSource, d / 2));
        WriteVectorRecords(minusSource, minus.back(), false);
        WriteVectorRecords(plusSource, plus.back(), false);
        // The pair at half the distance is already the first line of each side. For 2 lines this
        // leaves 0 steps and the loop does not run.
        steps = h - 1;
    }
    for (int i = 1; i <= steps; ++i) {
        const bool last = i == steps;
        minus.push_back(OffsetOf(minusSource, -d));
        // The outermost line is no source for a further offset and needs no writing or thinning.
        // The thinning works on the file, so the line already stored in memory keeps its points.
        if (!last) {
            WriteVectorRecords(minusSource, minus.back(), false);
            OptimiseTravelOrderPreviewHook(minusSource, pen, d);
        }
        plus.push_back(OffsetOf(plusSource, d));
        if (!last) {
            WriteVectorRecords(plusSource, plus.back(), false);
            OptimiseTravelOrderPreviewHook(plusSource, pen, d);
        }
    }
    // Puts the lines in order across the band, for 5 lines of width 10: +5, +2.5, 0, -2.5, -5.
    // Neighbours in the table are then neighbours on the plate, which keeps the links of the
    // zig-zag short.
    std::vector<Records> table(plus.rbegin(), plus.rend());
    if (n % 2 == 1) table.push_back(centre);
    table.insert(table.end(), minus.begin(), minus.end());
    Records lines;
    for (const Records& line : table) lines.insert(lines.end(), line.begin(), line.end());
    WriteVectorRecords(WorkFilePath(kLinesFile), lines, false);
    const Records out = ZigZagOfLines(table);
    // Drawn after the write has succeeded, so the screen does not show lines that the layer lacks.
    if (WriteVectorRecords(CurrentLayerFileName(), out, true)) DrawRecords(out, pen);
    ClearActiveObjects();
    ClearStatusLine();
}

void RunParallelCutContourMenu() {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(kMsgToolMenuTitle, -39);
    static constexpr const char* kPictures[3] = {"VektBParallel", "VektBSchneid", "VektBKontur"};
    for (int i = 0; i < 3; ++i) {
        menu.Items[i] = GetMessageText(static_cast<int16_t>(kMsgToolMenuItems[i]), -39);
        menu.ItemPictures[i] = kPictures[i];
    }
    menu.Choice = 1;
    RunChoiceMenu(menu);
    // The click that chose the item has to be released first, or the tool could take it for its
    // first pick.
    WaitMouseButtonsUp();
    switch (menu.Choice) {
        case 1: ParallelSegment(); return;
        case 2: CornerOfSegments(); return;
        case 3: ContourOfSegments(); return;
        default: return;
    }
}

}  // namespace zevo
