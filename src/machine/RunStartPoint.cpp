/*
 * Lets the user choose where a run on the path file begins and draws the choice on the path. The
 * start is a record index in TPathRunContext, and the step, pick and length functions read the
 * file in blocks to move that index and the contour number shown with it. ChooseRunStart is the
 * way in: it leads either to the chooser panel or to a list of tools. The panel loops over Step,
 * which turns keys and mouse into Press; Press changes the shared context directly and Redraw
 * repaints the stretch in between. Since nothing is buffered, a cancel puts the Reset values of
 * the context back.
 */
#include "machine/RunStartPoint.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "core/VectorChannels.h"
#include "machine/JogStepBar.h"
#include "machine/PathRunContext.h"
#include "ui/BitmapButtons.h"
#include "ui/ChoiceMenus.h"
#include "ui/EntryFields.h"
#include "ui/HelpViewer.h"
#include "ui/Markers.h"
#include "ui/Panels.h"
#include "ui/ParamForms.h"
#include "ui/PointInput.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr uint8_t kReadRecords = 1;
constexpr uint8_t kReadOnly = 0;
// Stands for "no end": as EndRecord or as the last record of a range it lies beyond the file, so
// reading stops at the file's end instead.
constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
constexpr int32_t kHeaderToPath = 8;     // FirstRecord + 8 is a tool's first path record
constexpr int32_t kHeaderBefore = 6;     // a tool's path ends 6 records before the next FirstRecord
constexpr uint16_t kDoneColour = 13;
constexpr int16_t kStartMarker = 10;
constexpr int16_t kResetMarker = 4;
constexpr uint16_t kChoiceColour = 274;
constexpr uint16_t kNoChoiceColour = 7;
constexpr uint8_t kNoKey = 255;
constexpr uint8_t kTabKey = 9;
constexpr uint32_t kFirstRepeat = 800;  // ms a button is held before it repeats
constexpr uint32_t kNextRepeat = 50;
constexpr int16_t kMaxStepIndex = 15;
// Step runs again for as long as the result is kRunning; either of the other two ends the panel.
constexpr uint8_t kRunning = 0, kAccepted = 2, kCancelled = 3;
constexpr int16_t kPanelTop = 68, kPanelBottom = 592;

// Op 11 is a move and ops 10 and 12 are cuts; any other op, such as those in a tool header, bounds
// the path for the step functions.
bool IsPath(uint8_t op) { return op == 10 || op == 11 || op == 12; }
bool IsCut(uint8_t op) { return op == 10 || op == 12; }
float Dist2D(const TVectorRecord& a, const TVectorRecord& b) { return std::hypot(b.X - a.X, b.Y - a.Y); }
float Dist3D(const TVectorRecord& a, const TVectorRecord& b) {
    const float dx = b.X - a.X, dy = b.Y - a.Y, dz = b.Z - a.Z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Up to `count` records from record `first` on (a negative first is cut off).
std::vector<TVectorRecord> ReadRecords(const std::string& file, int32_t first, int32_t count) {
    std::vector<TVectorRecord> out;
    // The part before the file's start is taken off the count: first -3 with count 5 reads 2
    // records from record 0.
    if (first < 0) {
        count += first;
        first = 0;
    }
    if (count <= 0) return out;
    RecordBufferHold hold;
    uint8_t channel = 0;
    OpenChannel(file, kReadRecords, channel, kReadOnly);
    // A file that does not open gives the same empty result as a position past the end, so callers
    // treat both as "no such record".
    if (channel == 0) return out;
    SeekChannel(channel, first);
    uint16_t read = 0;
    // One call gives at most kRunBlockRecords records, however large the count. Callers with
    // longer ranges loop and advance by the size they got.
    ReadChannel(channel, static_cast<uint16_t>(std::min<int32_t>(count, kRunBlockRecords)), read);
    // The records are copied out of the shared RecordBuffer, so a result stays valid while the
    // caller reads the next block.
    out.assign(RecordBuffer, RecordBuffer + read);
    CloseChannel(channel);
    return out;
}

// Calls take(record, index) for every record of the file, block by block, until it
// returns false. False when the file could not be opened.
template <typename Take>
bool WalkFile(const std::string& file, Take take) {
    RecordBufferHold hold;
    uint8_t channel = 0;
    OpenChannel(file, kReadRecords, channel, kReadOnly);
    if (channel == 0) return false;
    int32_t index = 0;
    uint16_t read = 0;
    bool go = true;
    // A block shorter than kRunBlockRecords marks the file's end. The record handed to take lies
    // in RecordBuffer and is overwritten by the next block, so take has to copy what it wants to
    // keep.
    do {
        ReadChannel(channel, kRunBlockRecords, read);
        for (uint16_t i = 0; i < read && go; ++i) go = take(RecordBuffer[i], index + i);
        index += read;
    } while (go && read == kRunBlockRecords);
    CloseChannel(channel);
    return true;
}

// Guards every use of ToolStats and Tools; without these tables the whole file is handled as one
// stretch starting at kFirstPathRecord.
bool HasTools(const TPathRunContext& c) { return c.ToolStats && c.Tools && c.ToolCount > 0; }
// StartTool counts from 1, the tables from 0. The clamp also gives 0 when there are no tools, so
// the index may be used on the tables only after HasTools.
int16_t ToolIndex(const TPathRunContext& c) { return static_cast<int16_t>(std::clamp<int>(c.StartTool, 1, std::max<int>(c.ToolCount, 1)) - 1); }
int32_t FirstPathRecord(const TPathRunContext& c, int16_t tool) {
    return HasTools(c) ? c.ToolStats[tool].FirstRecord + kHeaderToPath : kFirstPathRecord;
}
// The last path record of a tool: 6 before the next tool's FirstRecord, or the file's end.
int32_t LastPathRecord(const TPathRunContext& c, int16_t tool) {
    // With the next tool's FirstRecord at 500 this tool's path ends at record 494. The last tool
    // has no successor and gets kLargest.
    if (HasTools(c) && tool + 1 < c.ToolCount) return c.ToolStats[tool + 1].FirstRecord - kHeaderBefore;
    return kLargest;
}

// Goes one record on if that record still belongs to the path. A tool header or the file's end
// leaves the start where it is, so stepping does not cross into another tool.
void StepForwardPos(TPathRunContext& c) {
    const auto r = ReadRecords(c.PathFile, c.StartRecord + 1, 1);
    if (!r.empty() && IsPath(r[0].Op)) ++c.StartRecord;
}

void StepBackPos(TPathRunContext& c) {
    const auto r = ReadRecords(c.PathFile, c.StartRecord - 1, 1);
    if (c.StartRecord > 0 && !r.empty() && IsPath(r[0].Op)) --c.StartRecord;
}

// Goes to the next op 11 record, skipping the cuts in between. From record 20 with cuts at 21 and
// 22 and a move at 23, i is 2 and the start becomes 23. Any other op met first leaves the start
// unchanged.
void StepForwardContour(TPathRunContext& c) {
    const auto r = ReadRecords(c.PathFile, c.StartRecord + 1, kRunBlockRecords);
    for (size_t i = 0; i < r.size(); ++i) {
        if (IsCut(r[i].Op)) continue;
        if (r[i].Op == 11) c.StartRecord += static_cast<int32_t>(i) + 1;
        return;
    }
    // The whole block was cuts: the start goes to the last record read, and the next press
    // searches on from there. With nothing read it adds 0.
    c.StartRecord += static_cast<int32_t>(r.size());
}

// Searches backwards from the record before the start. Inside a contour this finds the contour's
// own move; from a move it finds the move of the contour before. A block without a move leaves the
// start unchanged, unlike StepForwardContour.
void StepBackContour(TPathRunContext& c) {
    const int32_t from = std::max(c.StartRecord - kRunBlockRecords, 0);
    const auto r = ReadRecords(c.PathFile, from, c.StartRecord - from);
    for (size_t k = r.size(); k-- > 0;) {
        if (IsCut(r[k].Op)) continue;
        if (r[k].Op == 11) c.StartRecord = from + static_cast<int32_t>(k);
        return;
    }
}

// Adds up the cuts after the start until the step is reached and stops on that record, so the
// start lies on a recorded point and not at the exact length. Cuts of 4 with a step of 10 give 4,
// 8, 12 and move the start 3 records. If the path or the block ends sooner, the start stays.
void StepForwardLength(TPathRunContext& c, float step) {
    const auto r = ReadRecords(c.PathFile, c.StartRecord, kRunBlockRecords);
    if (r.empty()) return;
    TVectorRecord previous = r[0];
    float sum = 0;
    for (size_t i = 1; i < r.size(); ++i) {
        if (r[i].Op == 11) continue;
        if (!IsCut(r[i].Op)) return;
        sum += Dist2D(previous, r[i]);
        previous = r[i];
        if (sum >= step) {
            c.StartRecord += static_cast<int32_t>(i);
            return;
        }
    }
}

void StepBackLength(TPathRunContext& c, float step) {
    const int32_t from = std::max(c.StartRecord - kRunBlockRecords, 0);
    const auto r = ReadRecords(c.PathFile, from, c.StartRecord - from + 1);
    if (r.empty()) return;
    TVectorRecord previous = r.back();
    float sum = 0;
    // The last record read is the start itself, so the walk begins one before it.
    int32_t k = static_cast<int32_t>(r.size()) - 2;
    for (; k >= 0; --k) {
        if (r[k].Op == 11) continue;
        if (!IsCut(r[k].Op)) break;
        sum += Dist2D(previous, r[k]);
        previous = r[k];
        // Here the sum has to exceed the step, while StepForwardLength stops on reaching it: with
        // cuts of 5 and a step of 10, forward goes 2 records and back goes 3.
        if (sum > step) {
            c.StartRecord = from + k;
            return;
        }
    }
    // The walk reached the block's first records (the file's start or a tool header
    // there): the start goes to the start tool's first path record.
    if (k <= 11) c.StartRecord = FirstPathRecord(c, ToolIndex(c));
}

// The colour a path drawn back to the un-run state gets: the current layer's pen.
uint16_t PathColour() { return GetPenColour(CurrentLayerPen()); }

// Draws records first .. last (op 11 moves, ops 10 and 12 lines) in the colour.
void DrawRecordRange(const std::string& file, int32_t first, int32_t last, uint16_t colour) {
    if (last < first) return;
    SetDrawColour(colour);
    // A range may begin in the middle of a contour. Its first cut then only sets the position,
    // since there is no earlier point to draw from. The flag is kept across blocks, so a line that
    // spans two blocks is drawn as well.
    bool moved = false;
    for (int32_t from = first; from <= last;) {
        const int32_t count = std::min<int32_t>(last - from + 1, kRunBlockRecords);
        const auto r = ReadRecords(file, from, count);
        // Ends the loop when the file is shorter than the range; otherwise from would no longer
        // advance.
        if (r.empty()) break;
        for (const TVectorRecord& v : r) {
            if (v.Op == 11 || (!moved && IsCut(v.Op))) {
                MoveToWorld(v.X, v.Y);
                moved = true;
            } else if (IsCut(v.Op)) {
                LineToWorld(v.X, v.Y);
            }
        }
        from += static_cast<int32_t>(r.size());
    }
}

// On failure the point is left as it was.
bool RecordPoint(const std::string& file, int32_t index, TVectorRecord& point) {
    const auto r = ReadRecords(file, index, 1);
    if (r.empty()) return false;
    point = r[0];
    return true;
}

}  // namespace

// ChooseRunStart shows its menu through this variable, so a test can put its own choice in place
// of RunChoiceMenu.
TestSeam<void(TChoiceMenu& menu)> RunStartMenuTestSeam{RunChoiceMenu};

// One pass, plus one for each of the four ExtraValues that lies below the tool's MaxDepth. With
// MaxDepth 10 and the values 3, 6, 10 and 12 that makes 3 passes.
int16_t StartToolPasses(const TPathRunContext& c) {
    if (!HasTools(c)) return 1;
    const int16_t t = ToolIndex(c);
    int16_t passes = 1;
    for (int i = 0; i < 4; ++i)
        if (c.Tools[t].ExtraValues[i] < c.ToolStats[t].MaxDepth) ++passes;
    return passes;
}

// Counts the contours of the start tool up to the start. A contour counts at its first cut after a
// move, so several moves in a row count once.
void RecountStartContour(TPathRunContext& c) {
    const int32_t first = FirstPathRecord(c, ToolIndex(c));
    // One record past the start is included so that a start on a move already counts the contour
    // it opens. With moves at 20 and 23 and cuts at 21, 22 and 24, a start at 23 gives contour 2
    // and a start at 22 gives 1.
    const int32_t last = c.StartRecord + 1;
    if (last < first) {
        c.StartContour = 1;
        return;
    }
    int32_t contours = 0;
    bool afterMove = false;
    for (int32_t from = first; from <= last;) {
        const auto r = ReadRecords(c.PathFile, from, std::min<int32_t>(last - from + 1, kRunBlockRecords));
        if (r.empty()) break;
        for (const TVectorRecord& v : r) {
            if (v.Op == 11) {
                afterMove = true;
            } else if (IsCut(v.Op)) {
                if (afterMove) ++contours;
                afterMove = false;
            } else {
                // A record outside the path ends the tool, and the count reached so far holds.
                c.StartContour = contours;
                return;
            }
        }
        from += static_cast<int32_t>(r.size());
    }
    c.StartContour = contours;
}

// Takes the panel's button numbers 4 to 9. The step functions change StartRecord alone, so the
// contour number is brought up to date here; other buttons change nothing.
void StepRunStart(TPathRunContext& c, int button, float stepLength) {
    switch (button) {
        case 4: StepBackLength(c, stepLength); break;
        case 5: StepForwardLength(c, stepLength); break;
        case 6: StepBackPos(c); break;
        case 7: StepForwardPos(c); break;
        case 8: StepBackContour(c); break;
        case 9: StepForwardContour(c); break;
        default: return;
    }
    RecountStartContour(c);
}

// Finds the segment of the start tool nearest to the point. The start becomes the record that ends
// this segment, or, for a contour pick, the move that opens its contour.
void PickRunStart(TPathRunContext& c, float x, float y, bool contour) {
    const int16_t tool = ToolIndex(c);
    const int32_t first = FirstPathRecord(c, tool);
    const int32_t last = LastPathRecord(c, tool);
    // Also the reach of the pick: if no segment is nearer than this, bestRecord stays -1 and the
    // start is kept.
    float best = 9999.0f;
    int32_t bestRecord = -1, bestContour = 0, bestContourStart = first;
    int32_t contourNumber = 0, contourStart = first;
    bool havePrevious = false;
    TVectorRecord previous{};
    const TVectorRecord p{0, x, y, 0};
    const bool opened = WalkFile(c.PathFile, [&](const TVectorRecord& v, int32_t index) {
        // Records of earlier tools are passed over without setting previous, so no segment is
        // measured from one tool to the next.
        if (index < first) return true;
        if (index > last) return false;
        if (v.Op == 11) {
            ++contourNumber;
            contourStart = index;
        }
        if (IsCut(v.Op) && havePrevious) {
            const float d0 = Dist2D(previous, p), d1 = Dist2D(v, p), length = Dist2D(previous, v);
            float d;
            // If the foot of the perpendicular lies outside the segment, one end is farther away
            // than the segment is long, and the distance to the nearer end counts. A point far to
            // the side of a short segment is measured this way too.
            if (d0 > length || d1 > length) {
                d = std::min(d0, d1);
            } else {
                // The cross product divided by the length is the perpendicular distance; d0 is on
                // both sides of the fraction and cancels out. For (0,0) to (10,0) and the point
                // (4,3), d0 is 5 and cross is 30, giving 5 * 30 / 50 = 3. The lower limit of the
                // divisor prevents a division by zero for a segment without length or a point on
                // its start.
                const float cross = (v.X - previous.X) * (p.Y - previous.Y) - (v.Y - previous.Y) * (p.X - previous.X);
                d = d0 * std::fabs(cross) / std::max(d0 * length, 0.0001f);
            }
            // Of equally near segments the first in the file wins.
            if (d < best) {
                best = d;
                bestRecord = index;
                bestContour = contourNumber;
                bestContourStart = contourStart;
            }
        }
        // Moves set previous as well, so the first cut of a contour is measured from the point its
        // move went to.
        if (IsPath(v.Op)) {
            previous = v;
            havePrevious = true;
        }
        return true;
    });
    if (!opened) {
        c.StartContour = 0;
        c.StartRecord = first;
        return;
    }
    if (bestRecord < 0) return;
    c.StartContour = bestContour;
    c.StartRecord = contour ? bestContourStart : bestRecord;
}

// Walks from the start of the file through all tools and stops at the first cut where the summed
// length is reached. If the length is beyond the total, the last cut is taken; a file without cuts
// leaves the context unchanged.
void SetRunStartAtLength(TPathRunContext& c, float length) {
    float sum = 0, depth = 0;
    int32_t contours = 0, found = -1, foundContours = 0, tool = 0;
    int16_t foundTool = 0;
    bool havePrevious = false, contourOpen = false;
    TVectorRecord previous{};
    WalkFile(c.PathFile, [&](const TVectorRecord& v, int32_t index) {
        // The tool of the record: the contours are counted within it.
        while (HasTools(c) && tool + 1 < c.ToolCount && index >= c.ToolStats[tool + 1].FirstRecord) {
            // The table is followed while the records go by, as the length may end in a later tool
            // than the current StartTool. A loop is needed because one record can pass more than
            // one FirstRecord.
            ++tool;
            contours = 0;
        }
        switch (v.Op) {
            case 156: depth = v.Y; break;
            case 11:
                // A move adds no length; it just sets the point from which the next cut is
                // measured.
                previous = v;
                havePrevious = true;
                ++contours;
                contourOpen = true;
                break;
            case 10:
                if (havePrevious) sum += Dist2D(previous, v);
                // The first op 10 after a move adds the depth once for going down. With depth 2, a
                // move to (0,0) and cuts to (10,0) and (10,5), the sums are 12 and 17, so a length
                // of 15 finds the second cut.
                if (contourOpen) sum += depth;
                contourOpen = false;
                previous = v;
                havePrevious = true;
                break;
            case 12:
                if (havePrevious) sum += Dist3D(previous, v);
                previous = v;
                havePrevious = true;
                break;
            default: break;
        }
        // Kept at every cut, so that the last one is at hand when the file ends before the length
        // is reached.
        if (IsCut(v.Op)) {
            found = index;
            foundContours = contours;
            foundTool = static_cast<int16_t>(tool + 1);
            if (sum >= length) return false;
        }
        return true;
    });
    if (found < 0) return;
    c.StartRecord = found;
    c.StartContour = foundContours;
    if (HasTools(c)) c.StartTool = foundTool;
}

// Used when the panel opens and when it is cancelled. An EndRecord set by an earlier choice of a
// single tool is cleared too.
void ResetChosenRunStart(TPathRunContext& c) {
    c.StartTool = c.ResetTool;
    c.StartPass = c.ResetPass;
    c.StartContour = c.ResetContour;
    c.StartRecord = c.ResetRecord;
    c.EndRecord = kLargest;
    c.StartColumn = c.ResetColumn;
    c.StartRow = c.ResetRow;
}

// The place of a button, counted from 1: 1 to 3 are the step size row, 4 to 11 stand in two
// columns, 12 to 17 one per row. Button 7 gives k = 3, thus the right column at x1 + 82 and the
// second row at y1 + 64.
TScreenRect RunStartButtonRect(int b) {
    const int x1 = ScreenWidth - kRunStartPanelWidth + 8, y1 = kPanelTop + 28;
    auto rect = [](int ax, int ay, int w, int h) {
        TScreenRect r;
        r.Visible = 1;
        r.X1 = static_cast<int16_t>(ax);
        r.Y1 = static_cast<int16_t>(ay);
        r.X2 = static_cast<int16_t>(ax + w);
        r.Y2 = static_cast<int16_t>(ay + h);
        return r;
    };
    if (b == 1) return rect(x1, y1, 24, 24);
    if (b == 2) return rect(x1 + 28, y1, 104, 24);
    if (b == 3) return rect(x1 + 136, y1, 24, 24);
    if (b >= 4 && b <= 11) {
        const int k = b - 4;
        return rect(x1 + (k % 2) * 82, y1 + 32 + (k / 2) * 32, 78, 26);
    }
    // 12 .. 17: one per row, the value pair at the right.
    return rect(x1, y1 + 164 + (b - 12) * 40, 96, 32);
}

namespace {

// State of the open panel. The context is held by reference, so each change is at once the
// caller's; m has to be set before the values are drawn.
struct TChooser {
    TPathRunContext& c;
    TMachineRecord* m = nullptr;
    // The framed row, 1 to 4, on which the + and - keys act.
    uint8_t mode = 1;
    int16_t stepIndex = kRunStartFirstStep;
    // The start up to which the path has been painted; Redraw compares it with the new start and
    // then takes that over.
    int32_t previousStart = 0;
    float startLength = 0;
    uint8_t result = kRunning;
    // Where the last marker was drawn, so that Redraw can paint over it there.
    TVectorRecord marker{};
    // Kept from StartToolPasses and depends on the start tool, so it has to be renewed whenever
    // StartTool may have changed.
    int16_t passes = 1;
    TPopupPanel panel;
    TScreenRect buttons[kRunStartButtons + 1];
    // The button being held down, 0 for none; Step uses it to tell a new press from a repeat.
    int held = 0;
    uint32_t stamp = 0;  // tick of the press or of the last repeat
    uint32_t delay = kFirstRepeat;

    explicit TChooser(TPathRunContext& context) : c(context) {}

    static bool IsRowButton(int b) { return b >= 1 && b <= 9; }
    // Buttons 1 to 3 are row 1, then each pair is a row: 4 and 5 give 2, 6 and 7 give 3, 8 and 9
    // give 4.
    static uint8_t RowOf(int b) { return b <= 3 ? 1 : static_cast<uint8_t>((b - 4) / 2 + 2); }

    TScreenRect Rect(int b) const { return RunStartButtonRect(b); }

    void DrawStep() { DrawJogProgressBar(buttons[2], JogStepSize(stepIndex), JogStepSize(kMaxStepIndex)); }

    void DrawRows() {
        for (uint8_t row = 1; row <= 4; ++row) {
            const int b = row == 1 ? 1 : 4 + (row - 2) * 2;
            const int e = row == 1 ? 3 : b + 1;
            TScreenRect frame = buttons[b];
            frame.X2 = buttons[e].X2;
            frame.X1 = static_cast<int16_t>(frame.X1 - 3);
            frame.Y1 = static_cast<int16_t>(frame.Y1 - 3);
            frame.X2 = static_cast<int16_t>(frame.X2 + 3);
            frame.Y2 = static_cast<int16_t>(frame.Y2 + 3);
            // All four frames are drawn each time; the face colour wipes the frame of the row left
            // behind.
            SetDrawColour(row == mode ? kColourBlack : kColourFace);
            DrawFrameRect(frame.X1, frame.Y1, frame.X2, frame.Y2);
        }
    }

    void DrawPair(int b, const std::string& text, bool choice) {
        const int16_t column = static_cast<int16_t>((buttons[b].X2 + 8) / 8 + 1);
        const int16_t row = static_cast<int16_t>((buttons[b].Y1 + 8) / 16 + 1);
        // Filled with blanks to 9 characters so that a shorter text covers the rest of a longer
        // one. The min keeps the unsigned subtraction from wrapping when the text is longer than
        // 9.
        WriteTextAt(column, row, text + std::string(9 - std::min<size_t>(text.size(), 9), ' '),
                    choice ? kChoiceColour : kNoChoiceColour, kColourFace, false);
    }

    void DrawValues() {
        const int t = ToolIndex(c);
        DrawPair(12, std::to_string(c.StartColumn) + "/" + std::to_string(m->CopiesX) + " x " +
                         std::to_string(c.StartRow) + "/" + std::to_string(m->CopiesY),
                 m->CopiesX > 1 || m->CopiesY > 1);
        DrawPair(13, std::to_string(c.StartTool) + "/" + std::to_string(c.ToolCount), c.ToolCount > 1);
        DrawPair(14, std::to_string(c.StartPass) + "/" + std::to_string(passes), passes > 1);
        const int32_t contours = HasTools(c) ? c.ToolStats[t].Contours : 0;
        DrawPair(15, std::to_string(c.StartContour) + "/" + std::to_string(contours), contours > 1);
    }

    void Draw() {
        DrawPanelFrame(panel, GetMessageText(kMsgRunStartCaption, -39));
        const std::string contour = GetMessageText(kMsgRunStartContourButton, -39);
        const std::string captions[] = {"", "\x04", "", "\x06", "- mm", "+ mm", "- Pos", "+ Pos",
                                        "- " + contour, "+ " + contour, "Esc", "OK"};
        for (int b = 1; b <= 11; ++b)
            if (b != 2) DrawButton(captions[b], buttons[b], kColourFace, kColourBlack, false);
        DrawBitmapButton("Esc", "Abbruch", buttons[10], kColourFace, kColourBlack, false);
        DrawBitmapButton("OK", "OK", buttons[11], kColourFace, kColourBlack, false);
        static const int16_t kMessages[] = {kMsgRunStartCopy, kMsgRunStartTool, kMsgRunStartPass,
                                            kMsgRunStartPickContour, kMsgRunStartPickPoint};
        static const char* const kPictures[] = {"SchErzeug", "Werkzeug", "SpanTiefen", "PaintObjekt", "AbPosition"};
        for (int b = 12; b <= 16; ++b)
            DrawBitmapButton(GetMessageText(kMessages[b - 12], -12), kPictures[b - 12], buttons[b], kColourFace,
                             kColourBlack, false);
        DrawBitmapButton(GetMessageText(kMsgRunStartLengthButton, -39), "AbStartweg", buttons[17], kColourFace,
                         kColourBlack, false);
        DrawStep();
        DrawRows();
        DrawValues();
    }

    // A record that cannot be read draws nothing and leaves the remembered marker point as it was.
    void DrawMarkerAt(int16_t kind, int32_t record) {
        TVectorRecord p{};
        if (!RecordPoint(c.PathFile, record, p)) return;
        marker = p;
        SetDrawColour(kDoneColour);
        DrawMarker(kind, p.X, p.Y);
    }

    // Redraws the path between PreviousStart and the new start and moves the marker.
    void Redraw() {
        // Going from record 40 to 55 paints 40 to 55 as done; going back to 50 paints 50 to 55 in
        // the path's colour again.
        if (c.StartRecord > previousStart)
            DrawRecordRange(c.PathFile, previousStart, c.StartRecord, kDoneColour);
        else if (c.StartRecord < previousStart)
            DrawRecordRange(c.PathFile, c.StartRecord, previousStart, PathColour());
        // The old marker is painted over before the new one is drawn, since the two can overlap
        // when the start moves a little.
        SetDrawColour(PathColour());
        DrawMarker(kStartMarker, marker.X, marker.Y);
        DrawMarkerAt(kStartMarker, c.StartRecord);
        previousStart = c.StartRecord;
        DrawValues();
    }

    void Reset() {
        ResetChosenRunStart(c);
        passes = StartToolPasses(c);
        DrawMarkerAt(kResetMarker, c.ResetRecord);
    }

    void Copies() {
        // Without a copy grid of more than one copy there is nothing to choose, and the button
        // does nothing.
        if (!(m->CopyGrid == 'J' && (m->CopiesX > 1 || m->CopiesY >= 2))) return;
        TParamForm form{};
        form[0].Caption = GetMessageText(kMsgRunStartColumn, -20) + " (" + std::to_string(m->CopiesX) + " x " +
                          std::to_string(m->CopiesY) + ")";
        form[0].Value = c.StartColumn;
        form[0].Minimum = 1;
        form[0].Maximum = std::max<int16_t>(m->CopiesX, 1);
        form[1].Caption = GetMessageText(kMsgRunStartRow, -39);
        form[1].Value = c.StartRow;
        form[1].Minimum = 1;
        form[1].Maximum = std::max<int16_t>(m->CopiesY, 1);
        for (int i = 0; i < 2; ++i) {
            form[i].Kind = 'I';
            form[i].Width = 5;
        }
        RunParameterFormPlain(GetMessageText(kMsgRunStartCopyForm, -39), form, 2);
        if (ExitCode(form) == kExitCancel) return;
        c.StartColumn = static_cast<int16_t>(std::lround(form[0].Value));
        c.StartRow = static_cast<int16_t>(std::lround(form[1].Value));
        DrawValues();
    }

    void ToolAndPass() {
        if (!(c.ToolCount > 1 || passes > 1)) return;
        TParamForm form{};
        form[0].Caption = GetMessageText(kMsgRunStartToolField, -39) + " (" + std::to_string(c.ToolCount) + ") " +
                          GetMessageText(kMsgRunStartPassCount, -39) + " (" + std::to_string(passes) + ")";
        form[0].Value = c.StartTool;
        form[0].Minimum = 1;
        form[0].Maximum = std::max<int16_t>(c.ToolCount, 1);
        form[1].Caption = GetMessageText(kMsgRunStartPassField, -39);
        form[1].Value = c.StartPass;
        form[1].Minimum = 1;
        form[1].Maximum = passes;
        for (int i = 0; i < 2; ++i) {
            form[i].Kind = 'I';
            form[i].Width = 5;
        }
        RunParameterFormPlain(GetMessageText(kMsgRunStartToolForm, -39), form, 2);
        if (ExitCode(form) == kExitCancel) return;
        const auto tool = static_cast<int16_t>(std::lround(form[0].Value));
        const auto pass = static_cast<int16_t>(std::lround(form[1].Value));
        // A changed tool or pass begins at the tool's first path record. A form confirmed without
        // changes keeps a start that was set by stepping or picking.
        if (tool != c.StartTool || pass != c.StartPass) {
            // Has to be set first: ToolIndex, and with it the first record and the contour count,
            // goes by StartTool.
            c.StartTool = tool;
            c.StartRecord = FirstPathRecord(c, ToolIndex(c));
            RecountStartContour(c);
            Redraw();
        }
        c.StartPass = pass;
        passes = StartToolPasses(c);
        DrawValues();
    }

    void Pick(bool contour) {
        const int t = ToolIndex(c);
        // With a single contour, or without tool tables, a contour pick has nothing to select.
        if (contour && !(HasTools(c) && c.ToolStats[t].Contours > 1)) return;
        TVectorRecord2D p{0, 0, 0};
        InputPoint(GetMessageText(contour ? kMsgPickContour : kMsgPickPoint, 39), p);
        // Op was preset to 0; if it still is, no point was given and the start stays.
        if (p.Op == 0) return;
        PickRunStart(c, p.X, p.Y, contour);
        Redraw();
    }

    void TypedLength() {
        const int t = ToolIndex(c);
        const float total = HasTools(c) ? c.Tools[t].PathUsed : 0;
        TPopupPanel box;
        box.X1 = static_cast<int16_t>(ScreenWidth / 2 - 160);
        box.X2 = static_cast<int16_t>(box.X1 + 319);
        box.Y1 = static_cast<int16_t>(ScreenHeight / 2 - 48);
        box.Y2 = static_cast<int16_t>(box.Y1 + 95);
        box.Rows = 6;
        OpenPanel(box);
        DrawPanelFrame(box, GetMessageText(kMsgRunStartLengthTitle, -39) + " [" + FormatNumber(0, 3, startLength) +
                                " / " + FormatNumber(0, 3, total) + "]");
        const int16_t column = static_cast<int16_t>(box.TextX / 8 + 1), row = static_cast<int16_t>(box.TextY / 16 + 1);
        WriteTextAt(column, row, GetMessageText(kMsgRunStartLengthField, -20), kColourBlack, kColourFace, false);
        float value = startLength;
        uint8_t exit = 0;
        EditFloatField(value, static_cast<int16_t>(column + 21), row, 100000000.0f, 0, 3, exit);
        // Closed before the exit code is looked at, so that a cancel removes the box too.
        ClosePanel(box);
        if (exit == kExitCancel) return;
        SetRunStartAtLength(c, value);
        // The typed length can lead into another tool, so the passes are renewed before Redraw
        // writes the values.
        passes = StartToolPasses(c);
        Redraw();
        startLength = value;
    }

    void Press(int b, bool repeat) {
        // A click on a row's button also selects the row, so the + and - keys carry on with what
        // the mouse last did.
        if (IsRowButton(b) && RowOf(b) != mode) {
            mode = RowOf(b);
            DrawRows();
        }
        // These two change the step size, within 0 to kMaxStepIndex; the start itself does not
        // move.
        if (b == 1 || b == 3) {
            stepIndex = static_cast<int16_t>(std::clamp(stepIndex + (b == 1 ? -1 : 1), 0, static_cast<int>(kMaxStepIndex)));
            DrawStep();
            return;
        }
        if (b >= 4 && b <= 9) {
            StepRunStart(c, b, JogStepSize(stepIndex));
            Redraw();
            return;
        }
        // A held button repeats the steps above but not the forms, picks and questions below.
        if (repeat) return;
        switch (b) {
            case 10:
                if (AskYesNoMessage(kMsgRunStartCancel)) result = kCancelled;
                break;
            case 11: result = kAccepted; break;
            case 12: Copies(); break;
            case 13: case 14: ToolAndPass(); break;
            case 15: Pick(true); break;
            case 16: Pick(false); break;
            case 17: TypedLength(); break;
            default: break;
        }
    }

    // True when the key was used; Step then skips the mouse for this round. The two tables give
    // the button for + and - by row, so + in row 3 presses button 7. Entry 0 is a filler, as rows
    // count from 1.
    bool Key(uint8_t key) {
        static const int kPlus[5] = {0, 3, 5, 7, 9};
        static const int kMinus[5] = {0, 1, 4, 6, 8};
        switch (key >= 'a' && key <= 'z' ? key - 32 : key) {
            case kTabKey:
                mode = static_cast<uint8_t>(mode % 4 + 1);
                DrawRows();
                return true;
            case '+': Press(kPlus[mode], false); return true;
            case '-': Press(kMinus[mode], false); return true;
            case 'S': mode = 1; DrawRows(); return true;
            case 'M': mode = 2; DrawRows(); return true;
            case 'P': mode = 3; DrawRows(); return true;
            case 'B': mode = 4; DrawRows(); return true;
            case 'E': Press(11, false); return true;
            case 'F': Press(12, false); return true;
            case 'W': Press(13, false); return true;
            case 'K': Press(15, false); return true;
            case 'V': Press(16, false); return true;
            case 'X': Press(17, false); return true;
            default: return false;
        }
    }

    int ButtonUnderCursor() const {
        for (int b = 1; b <= kRunStartButtons; ++b)
            if (IsCursorInRect(buttons[b])) return b;
        return 0;
    }

    // One round of the panel: a used key comes first, then the left button, then the right one,
    // which acts like Esc.
    void Step() {
        RunDialogTrackStep();
        const uint8_t key = LastKeyCode;
        if (key != kNoKey && LastKeyExtended == 0 && Key(key)) {
            held = 0;
        } else if (MouseButtons == kMouseLeft && key == kNoKey) {
            const int b = ButtonUnderCursor();
            if (b != 0 && b == held && IsRowButton(b)) {
                // The first repeat comes after 800 ms, later ones 50 ms apart, so a button held
                // for one second acts about six times.
                if (GetTickCountMs() - stamp >= delay) {
                    stamp = GetTickCountMs();
                    delay = kNextRepeat;
                    Press(b, true);
                }
            } else if (b != held) {
                // A new press, or the cursor dragged onto another button with the mouse held down.
                held = b;
                delay = kFirstRepeat;
                stamp = GetTickCountMs();
                if (b != 0) Press(b, false);
                // Buttons that do not repeat act once per click: the release is awaited here, or
                // the next round would take the same click as a new press.
                if (!IsRowButton(b)) {
                    WaitMouseButtonsUp();
                    held = 0;
                }
            }
        } else if (MouseButtons == kMouseRight) {
            held = 0;
            Press(10, false);
            // After a "no" to the cancel question the release is awaited; a button still down
            // would ask again at once.
            if (result == kRunning) WaitMouseButtonsUp();
        } else {
            held = 0;
            delay = kFirstRepeat;
        }
    }
};

}  // namespace

// Shows the panel and returns true for OK, false for cancel. Opening it already sets the start to
// the Reset values, so an earlier choice in the context is dropped in both cases.
bool RunStartPointChooser(TPathRunContext& context) {
    TChooser ch(context);
    auto machine = std::make_unique<TMachineRecord>();
    ch.m = machine.get();

    // The path, the part before the first path record done, the reset start.
    TWorldRect view;
    view.X1 = context.Extents.Min.X;
    view.Y1 = context.Extents.Min.Y;
    view.X2 = context.Extents.Max.X;
    view.Y2 = context.Extents.Max.Y;
    SetViewWindow(view);
    DrawVectorFile(context.PathFile, 13, 0, kDrawIgnoreColours | kDrawIgnorePens);
    DrawRecordRange(context.PathFile, 0, kFirstPathRecord, kDoneColour);
    ch.DrawMarkerAt(kStartMarker, kFirstPathRecord);
    ch.Reset();
    // Taken after Reset, which has just set StartRecord; Redraw measures the first change from
    // here.
    ch.previousStart = context.StartRecord;
    // Has to come before Draw, which shows the numbers of copies from this record.
    ReadParamSection(kMachineSection, machine.get(), sizeof(TMachineRecord));

    HideSoftwareCursor();
    ch.panel.X1 = static_cast<int16_t>(ScreenWidth - kRunStartPanelWidth);
    ch.panel.X2 = static_cast<int16_t>(ScreenWidth - 1);
    ch.panel.Y1 = kPanelTop;
    ch.panel.Y2 = kPanelBottom;
    ch.panel.Rows = static_cast<int16_t>((kPanelBottom - kPanelTop + 16) / 16);
    OpenPanel(ch.panel);
    for (int b = 1; b <= kRunStartButtons; ++b) ch.buttons[b] = ch.Rect(b);
    ch.passes = StartToolPasses(context);
    ch.Draw();
    // A mouse button still down from opening the panel would otherwise count as a press on it.
    WaitMouseButtonsUp();

    while (ch.result == kRunning) ch.Step();

    ClosePanel(ch.panel);
    if (ch.result == kAccepted) {
        // PickRunStart and SetRunStartAtLength count every move, RecountStartContour only moves
        // followed by a cut. The count is made anew so that an accepted start has the same
        // numbering however it was chosen.
        RecountStartContour(context);
        return true;
    }
    ResetChosenRunStart(context);
    return false;
}

// Returns true when a start was chosen. Machines of type kMachineRoland2D get the panel directly;
// the others first choose between the panel and a start at a tool, and leaving the menu without
// either returns false.
bool ChooseRunStart(const TMachineRecord& machine, TPathRunContext& context) {
    if (machine.MachineType == kMachineRoland2D) {
        const bool chosen = RunStartPointChooser(context);
        context.EndRecord = kLargest;
        return chosen;
    }
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(kMsgRunStartMenu, -39);
    menu.Items[0] = GetMessageText(kMsgRunStartCaption, -39);
    menu.ItemPictures[0] = "AbMarke";
    menu.Items[1] = GetMessageText(kMsgRunStartAtTool, -39);
    menu.ItemPictures[1] = "WERKZEUGOBJ";
    TChoiceMenuInfoLines info;
    info[0] = GetMessageText(kMsgRunStartInfo1, 39);
    info[1] = GetMessageText(kMsgRunStartInfo2, 39);
    info[2] = GetMessageText(kMsgRunStartInfo3, 39);
    menu.InfoLines = &info;
    RunStartMenuTestSeam(menu);
    if (menu.Choice == 1) {
        const bool chosen = RunStartPointChooser(context);
        context.EndRecord = kLargest;
        return chosen;
    }
    if (menu.Choice != 2) return false;
    // The start at a tool needs the FirstRecord of each tool, so a survey without error and its
    // tables have to be there.
    if (context.SurveyStatus != 0 || !HasTools(context)) {
        ShowErrorMessage(static_cast<uint16_t>(kMsgRunStartNoSurvey));
        return false;
    }
    const int16_t count = context.ToolCount;
    // The list works on the tools of the context themselves; the copy shows afterwards what was
    // edited there.
    std::vector<TToolRecord> before(context.Tools.get(), context.Tools.get() + count);
    int16_t index = 0;
    const bool chosen =
        ChooseRunToolTestSeam(kMsgRunStartToolList, context.Tools.get(), index, static_cast<int16_t>(count - 1), 0);
    bool edited = false;
    for (int16_t t = 0; t < count; ++t) {
        TToolRecord& a = context.Tools[t];
        const TToolRecord& b = before[t];
        // A tool set deeper in the list raises MaxDepth along with it, as StartToolPasses counts
        // the passes against that value. A smaller depth leaves MaxDepth as it was.
        if (a.FEt > context.ToolStats[t].MaxDepth) {
            context.ToolStats[t].MaxDepth = a.FEt;
            context.SurveyStatus = 0;
        }
        if (a.Name.str() != b.Name.str() || a.FEt != b.FEt || a.Off != b.Off || a.FrS != b.FrS || a.FWi != b.FWi ||
            a.FrK != b.FrK || a.SnR != b.SnR || a.VXY != b.VXY || a.EVZ != b.EVZ || a.Spd != b.Spd ||
            a.StZ != b.StZ || a.WSt != b.WSt)
            edited = true;
    }
    // An edit is reported but not undone: the changed tools stay in the context, whether or not a
    // tool was chosen.
    if (edited) {
        SignalError();
        ShowHelpTopic(kHelpRunToolEdited);
    }
    index = std::clamp<int16_t>(index, 0, static_cast<int16_t>(count - 1));
    context.StartTool = static_cast<int16_t>(index + 1);
    context.StartRecord = context.ToolStats[index].FirstRecord + kHeaderToPath;
    // Limits the run to the chosen tool. With FirstRecord 100 and 500 and index 0, the start is
    // 108 and the end 495, one past the last path record 494; the last tool runs to the file's
    // end. The three values are set even when the list returns false, so the caller has to go by
    // the result.
    context.EndRecord = context.StartTool < count ? context.ToolStats[index + 1].FirstRecord - 5 : kLargest;
    return chosen;
}

}  // namespace zevo
