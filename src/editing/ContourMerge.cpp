/*
 * Combines two groups of contours by cutting each at the contours of the other and keeping the
 * pieces inside or outside. MergeContours runs the interactive command: a dialog gives one mode
 * per group, two rounds of picking fill the group files, and MergeContourGroups clips A by B, then
 * B by A, and joins the pieces. MergeContourFiles uses the same clipping without a dialog, to cut
 * a spiral to a boundary. Data passes between the steps in work files, and each clip overwrites
 * the scratch file, so nothing needed later may be kept there.
 */
#include "editing/ContourMerge.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/ProgramState.h"
#include "core/RecordFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "toolpath/ContourJoining.h"
#include "toolpath/OffsetWrappers.h"
#include "toolpath/PathClipping.h"
#include "toolpath/PatternPaths.h"
#include "ui/BitmapButtons.h"
#include "ui/ContourPick.h"
#include "ui/CursorTracking.h"
#include "ui/ObjectSelection.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/RedrawModes.h"
#include "ui/SpecialDataQuestions.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr int16_t kMsgBoundaryTooLong = 1097;
constexpr int16_t kMsgPickGroupsEnd = 2156;
constexpr int16_t kMsgMergeTitle = 2157;
constexpr int16_t kMsgMergeSum = 2158;
constexpr int16_t kMsgMergeIntersection = 2159;
constexpr int16_t kMsgMergeDifference = 2160;
constexpr int16_t kMsgPickGroupA = 2161;
constexpr int16_t kMsgPickGroupB = 2162;
constexpr int16_t kMsgMergePunch = 611;

constexpr uint16_t kGroupAColour = 10;
constexpr uint16_t kGroupBColour = 9;
constexpr float kFrameMargin = 0.01f;
constexpr int kCopyMode = platform::R2_COPYPEN;
constexpr uint8_t kRedrawLayersAndTexts = 2;

std::string Work(const char* name) { return WorkFilePath(name); }

// ---- Clipping one group by the other --------------------------------------------------

// The union of both files' 2D extents, widened by kFrameMargin on every side.
TExtentsPair2D MergeFrame(const std::string& a, const std::string& b) {
    TExtentsPair2D ea{}, eb{}, frame{};
    GetFileBounds2D(a, ea);
    GetFileBounds2D(b, eb);
    UnionBounds2DPair(ea, eb, frame);
    // Without the margin, the outermost edges of a group could lie exactly on the frame. X extents
    // of 0 to 10 and 5 to 20 give a frame from -0.01 to 20.01.
    frame.Min.X = frame.Min.X - kFrameMargin;
    frame.Min.Y = frame.Min.Y - kFrameMargin;
    frame.Max.X = frame.Max.X + kFrameMargin;
    frame.Max.Y = frame.Max.Y + kFrameMargin;
    return frame;
}

// Appends to result the fragments of source inside (kMergeInside) or outside
// (kMergeOutside) the contours of other. False when the boundary would be too long
// (warning 1097) or Escape stopped the split.
bool ClipGroup(const std::string& source, const std::string& other, const std::string& result, uint8_t mode,
               const TExtentsPair2D& frame) {
    // The frame rectangle takes five records, four corners and the return to the first, and they
    // count towards the limit.
    const size_t frameRecords = mode == kMergeOutside ? 5 : 0;
    // A negative count would turn into a huge number in the cast to size_t below and raise the
    // warning wrongly, so it is taken as zero.
    const int32_t otherRecords = std::max<int32_t>(GetRecordCount(other), 0);
    if (static_cast<size_t>(otherRecords) + frameRecords > kMaxMergeBoundary) {
        ShowWarning(GetMessageText(kMsgBoundaryTooLong, -39));
        return false;
    }
    std::vector<TVectorRecord> boundary;
    // Both modes end in the same call, which keeps the pieces inside the boundary. For the outside
    // mode a rectangle around both groups is put in front of the other group's contours, so that
    // the region to keep becomes the one between the rectangle and those contours.
    if (mode == kMergeOutside) {
        const float x1 = frame.Min.X, y1 = frame.Min.Y, x2 = frame.Max.X, y2 = frame.Max.Y;
        boundary = {{op::ContourStart, x1, y1, 0.0f},
                    {op::Point, x2, y1, 0.0f},
                    {op::Point, x2, y2, 0.0f},
                    {op::Point, x1, y2, 0.0f},
                    {op::Point, x1, y1, 0.0f}};
    }
    std::vector<TVectorRecord> records;
    ReadWholeFile(other, records);
    // The file may have grown since it was counted; the limit holds for what is used.
    if (records.size() + frameRecords > kMaxMergeBoundary) records.resize(kMaxMergeBoundary - frameRecords);
    boundary.insert(boundary.end(), records.begin(), records.end());
    const std::string split = Work(kScratchFile);
    // The source is first cut where it crosses the boundary, so that each piece can be kept or
    // dropped as a whole by the call below.
    if (!SplitPathsAtContour(boundary.data(), boundary.size(), source, split, true)) return false;
    AppendPathsInsideContour(split, result, boundary.data(), boundary.size(), CurrentLayerPen(),
                             static_cast<int16_t>(PlateColour));
    return true;
}

// ---- The dialog ---------------------------------------------------------------------------

struct TMergeTile {
    const char* picture;
    int16_t caption;  // message number, 0 for none
    const char* suffix;
    // modeA selects the pieces of group A as clipped by B, modeB those of B as clipped by A. For
    // two overlapping squares, outside for both leaves the outline of their union and inside for
    // both that of their overlap. Inside for A with outside for B leaves the outline of B without
    // A; the reverse pair gives A without B. With kMergeNothing a group adds no pieces and serves
    // only as the boundary.
    uint8_t modeA, modeB;
    // False for a tile that is only a picture; clicks on it are ignored.
    bool button;
};

// Row by row, left then right.
constexpr TMergeTile kMergeTiles[6] = {
    {"Verschmelzen", 0, "", 0, 0, false},
    {"VerschmAusstanz", kMsgMergePunch, "", kMergeInside, kMergeNothing, true},
    {"VerschmSumme", kMsgMergeSum, "", kMergeOutside, kMergeOutside, true},
    {"VerschmGemeins", kMsgMergeIntersection, "", kMergeInside, kMergeInside, true},
    {"VerschmDiff1", kMsgMergeDifference, " 1", kMergeInside, kMergeOutside, true},
    {"VerschmDiff2", kMsgMergeDifference, " 2", kMergeOutside, kMergeInside, true},
};

constexpr int kTileWidth = 86;
constexpr int kTileHeight = 70;
// Tops of the tile rows below the panel's top. Rows are 102 pixels apart and a tile is 70 high,
// which leaves 32 pixels under it for the caption.
constexpr int kRowOffsets[3] = {32, 134, 236};

// LayOutMergeDialog sets the tiles, but close gets its rectangle only when DrawMergeDialog makes
// the button, so both must have run before a click is tested.
struct TMergeDialog {
    TPopupPanel panel;
    TScreenRect close;
    TScreenRect tiles[6];
};

void LayOutMergeDialog(TMergeDialog& d) {
    TPopupPanel& p = d.panel;
    p.X1 = static_cast<int16_t>(ScreenWidth - 236);
    p.X2 = ScreenWidth;
    p.Y1 = 96;
    p.Y2 = 426;
    p.Rows = 21;
    for (int i = 0; i < 6; ++i) {
        // Two tiles share a row: index 3 gives row 1 and the right column. On a screen 1024 wide
        // the panel starts at 788, the left tiles at 804 and the right ones at 922.
        const int top = p.Y1 + kRowOffsets[i / 2];
        const int left = (i % 2) == 0 ? p.X1 + 16 : p.X2 - 16 - kTileWidth;
        d.tiles[i] = TScreenRect{1, static_cast<int16_t>(left), static_cast<int16_t>(top),
                                 static_cast<int16_t>(left + kTileWidth), static_cast<int16_t>(top + kTileHeight)};
    }
}

// The suffix tells the two difference tiles apart, since they share one message.
std::string TileCaption(const TMergeTile& tile) {
    if (tile.caption == 0) return "";
    return GetMessageText(tile.caption, -39) + tile.suffix;
}

void DrawMergeTile(TMergeDialog& d, int i, bool pressed) {
    TScreenRect& r = d.tiles[i];
    DrawButton("", r, kColourFace, kColourBlack, pressed);
    // The 80 by 64 picture sits 3 pixels inside the 86 by 70 tile, so the button's edge stays
    // visible around it.
    DrawBitmapResource(r.X1 + 3, r.Y1 + 3, 80, 64, kMergeTiles[i].picture, platform::SRCCOPY);
    const std::string caption = TileCaption(kMergeTiles[i]);
    if (caption.empty()) return;
    SetDrawMode(kCopyMode, kColourBlack);
    // Centres the caption under the tile: between 804 and 890, a text 40 wide starts at 827, with
    // 23 pixels on either side.
    DrawDosText((r.X1 + r.X2 - GetTextWidth(caption)) / 2, r.Y1 + 64 + 6, caption);
}

void DrawMergeDialog(TMergeDialog& d) {
    const TPopupPanel& p = d.panel;
    std::string title = GetMessageText(kMsgMergeTitle, 29);
    while (!title.empty() && title.back() == ' ') title.pop_back();
    DrawPanelFace(p.X1, p.Y1, p.X2, p.Y2, title, 1, p.X2 - 26);
    MakeCancelButton(static_cast<int16_t>(p.X2 - 26), static_cast<int16_t>(p.Y1 + 4), d.close);
    SetDrawMode(kCopyMode, kColourBlack);
    // The left tiles end at X1 + 102 and the right ones begin at X2 - 102, so the connecting lines
    // keep 2 pixels clear of both columns.
    const int lineLeft = p.X1 + 104, lineRight = p.X2 - 104, middle = (lineLeft + lineRight) / 2;
    for (int top : kRowOffsets) {
        const int y = p.Y1 + top + kTileHeight / 2;
        DrawLine(lineLeft, y, lineRight, y);
    }
    // The upright line ties the three cross lines together, from the middle of the first row to
    // the middle of the last.
    DrawLine(middle, p.Y1 + kRowOffsets[0] + kTileHeight / 2, middle, p.Y1 + kRowOffsets[2] + kTileHeight / 2);
    for (int i = 0; i < 6; ++i) DrawMergeTile(d, i, false);
}

int TileUnderCursor(const TMergeDialog& d) {
    for (int i = 0; i < 6; ++i)
        if (kMergeTiles[i].button && IsCursorInRect(d.tiles[i])) return i;
    return -1;
}

// ---- The command's steps ---------------------------------------------------------------

// The picks of one group: the prompt in status rows 0 and 1, then picks out of the current
// layer until the right button ends them. True when objects were picked; they are then
// copied over the group file (drawn in the colour) and the active objects cleared.
bool PickGroup(int16_t prompt, const std::string& groupFile, uint16_t colour) {
    WriteStatusLine(0, GetMessageText(prompt, 39), kColourWhite, kColourBlack);
    WriteStatusLine(1, GetMessageText(kMsgPickGroupsEnd, 39), kColourWhite, kColourBlack);
    // The button that ended the previous step may still be down; without the wait, the right click
    // that closed group A could end group B at once.
    WaitMouseButtonsUp();
    do {
        // MergeContours took its undo snapshot before the first pick, and that one covers both
        // groups.
        SelectObjectsInteractively(CurrentLayerFileName(), kSelectNoUndo);
    } while (MouseButtons != kMouseRight);
    WaitMouseButtonsUp();
    const std::string active = Work(kActiveObjectsFile);
    // On false the group file is not written and may still hold the picks of an earlier merge, so
    // a caller may read it only after true.
    if (ActiveBufferInUse == 0 || GetRecordCount(active) <= 0) {
        ClearActiveObjects();
        return false;
    }
    CopyVectorFileWhole(active, groupFile);
    DrawVectorFile(groupFile, kCopyMode, colour, 0);
    // Empties the active objects for the next round; otherwise group B would also contain the
    // picks of group A.
    ClearActiveObjects();
    return true;
}

// Appends a file to the current layer in the layer's pen.
void AppendToLayer(const std::string& file) {
    CopyVectorFile(file, CurrentLayerFileName(), kCopyDraw, CurrentLayerPen());
}

}  // namespace

// The two modes are written only when a tile is hit, so after a cancel the caller's values are
// unchanged. Every way out of the loop leads through the same closing steps, which restore the
// cursor shape.
bool ChooseMergeModes(uint8_t& modeA, uint8_t& modeB) {
    const uint8_t savedShape = CursorShape;
    HideSoftwareCursor();
    SetArrowCursorShape();
    TMergeDialog d;
    LayOutMergeDialog(d);
    OpenPanel(d.panel);
    DrawMergeDialog(d);
    WaitMouseButtonsUp();
    bool chosen = false;
    for (;;) {
        RunDialogTrackStep();
        if (MouseButtons == kMouseRight) break;
        if (MouseButtons != kMouseLeft) continue;
        if (IsCursorInRect(d.close)) break;
        const int hit = TileUnderCursor(d);
        // A click beside the buttons is ignored and the dialog stays open.
        if (hit < 0) continue;
        DrawMergeTile(d, hit, true);
        modeA = kMergeTiles[hit].modeA;
        modeB = kMergeTiles[hit].modeB;
        chosen = true;
        break;
    }
    // Waits for the release so that the closing click is not taken as the first pick in the layer.
    WaitMouseButtonsUp();
    ClosePanel(d.panel);
    CursorShape = savedShape;
    return chosen;
}

bool MergeContourGroups(const std::string& a, const std::string& b, const std::string& result, uint8_t modeA,
                        uint8_t modeB, int16_t joinPen) {
    // Returns before the result file is touched, so it keeps whatever it held.
    if (modeA == kMergeNothing && modeB == kMergeNothing) return true;
    // The clips append, so the result has to start empty.
    WriteVectorRecords(result, {}, false);
    // One frame spans both groups and serves both clips.
    const TExtentsPair2D frame = MergeFrame(a, b);
    // On false the result may already hold pieces from a clip that did finish, so it must not be
    // used as a merge.
    if (modeA != kMergeNothing && !ClipGroup(a, b, result, modeA, frame)) return false;
    if (modeB != kMergeNothing && !ClipGroup(b, a, result, modeB, frame)) return false;
    // Pieces of A and B meet at the points where the groups crossed, so two overlapping squares
    // merged as a sum become one closed outline. With a single clip there are no partner pieces
    // and the result stays open. joinPen only acts as a yes or no.
    if (modeA != kMergeNothing && modeB != kMergeNothing) JoinOpenContours(result, 0, joinPen != 0, 0.0f);
    return true;
}

void MergeContourFiles(const std::string& source, const std::string& target, int16_t pen, float step) {
    const float cx = (PlateRect.X1 + PlateRect.X2) / 2, cy = (PlateRect.Y1 + PlateRect.Y2) / 2;
    // Half the longer side of the plate: 300 by 200 gives 150. The value is negative only when
    // both sides of the rectangle run backwards; its size is then used as the radius, and its sign
    // only reverses the one-degree step below.
    const float r = std::max((PlateRect.X2 - PlateRect.X1) / 2, (PlateRect.Y2 - PlateRect.Y1) / 2);
    const std::string spiral = Work(kMergeSpiralFile), boundary = Work(kMergeBoundaryFile),
                      result = Work(kMergeResultFile);
    WriteVectorRecords(spiral, {}, false);
    const float degree = std::numbers::pi_v<float> / 180.0f;
    WriteSpiralPath(spiral, ' ', pen, cx, cy, 0.0f, std::fabs(r), 0.0f, r < 0 ? degree : -degree, step, 0.0f, 0.0f,
                    0.0f);
    // The frame contour and the pen-up conversion are applied to a copy, so the source file keeps
    // its content.
    CopyVectorFileWhole(source, boundary);
    AppendBoundaryContour(boundary, Work(kScratchFile), FrameFileName(), PlateRect, true, -1);
    ConvertPenUpMoves(boundary, 0);
    // The spiral is group A and the boundary group B: only spiral pieces inside the boundary are
    // kept, and the boundary itself does not enter the result. As one mode is kMergeNothing
    // nothing is joined, so the last argument has no effect here.
    MergeContourGroups(spiral, boundary, result, kMergeInside, kMergeNothing, 1);
    CopyVectorFile(result, target, kCopyDraw, pen);
}

void MergeContours() {
    if (!ReturnActiveObjects(7)) return;
    uint8_t modeA = kMergeOutside, modeB = kMergeOutside;
    if (!ChooseMergeModes(modeA, modeB)) return;
    // Taken after the dialog, so a cancelled choice leaves no undo step, and before the picks,
    // because they already take objects out of the layer.
    TakeUndoSnapshot(kUndoCurrentLayer);
    const std::string groupA = Work(kMergeGroupAFile), groupB = Work(kMergeGroupBFile),
                      active = Work(kActiveObjectsFile);
    const bool pickedA = PickGroup(kMsgPickGroupA, groupA, kGroupAColour);
    // Group B is asked for even when group A stayed empty; the branches below handle each
    // combination.
    const bool pickedB = PickGroup(kMsgPickGroupB, groupB, kGroupBColour);
    if (pickedA && pickedB) {
        // The picks as they came out of the layer: a merge that does not run to its end
        // puts them back instead of a partial result.
        std::vector<TVectorRecord> picksA, picksB;
        // Read before the pen-up conversion changes the group files, so that the copies hold the
        // picks exactly as they were.
        ReadWholeFile(groupA, picksA);
        ReadWholeFile(groupB, picksB);
        ConvertPenUpMoves(groupA, 0);
        ConvertPenUpMoves(groupB, 0);
        // The active-object file, emptied by the last pick, serves as the result file here.
        if (MergeContourGroups(groupA, groupB, active, modeA, modeB, 1)) {
            AppendToLayer(active);
        } else {
            WriteVectorRecords(CurrentLayerFileName(), picksA, true);
            WriteVectorRecords(CurrentLayerFileName(), picksB, true);
        }
    } else if (pickedA) {
        // Group B is missing, so the picks of A go back into the layer unmerged.
        AppendToLayer(groupA);
    } else if (pickedB) {
        // Without a group A nothing is merged, and group B is not lost either.
        AppendToLayer(groupB);
    }
    UpdateCurrentLayerRecordCount();
    // The merge result still stands in the active-object file; left there, it would remain active
    // beside its copy in the layer.
    ClearActiveObjects();
    RedrawView("", kRedrawLayersAndTexts);
    ClearHeader();
    WaitMouseButtonsUp();
    EnterDefaultCommandMode();
}

}  // namespace zevo
