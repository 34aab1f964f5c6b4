/*
 * Builds ready-made area clearing paths and appends them to the current layer. The menu command
 * first settles what the layer already holds, then passes the choice on to the pattern concerned.
 * The circular and the plate rectangle patterns keep one order: read the stored settings, ask,
 * store the answers, take the undo snapshot, write the path; a cancelled dialog leaves before
 * anything is stored. The rectangle geometry is computed as a plain list of records without
 * touching screen or files, and a separate step draws and writes that list.
 */
#include "machining/ClearingPatterns.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/ActiveObjects.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProjectionSections.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "drawing/Shapes.h"
#include "machining/RoundedSpirals.h"
#include "toolpath/PatternPaths.h"
#include "ui/ChoiceMenus.h"
#include "ui/ParamForms.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

// Messages of the command.
constexpr int16_t kMsgLayerNotEmpty = 15;
constexpr int16_t kMsgAppendToLayer = 1253;
constexpr int16_t kMsgPatternMenu = 1418;
constexpr int16_t kMsgRectangleTitle = 236;

// The limits of the rectangle dialog; a stored value outside them is held to them before
// any loop runs (a step of 0 would never end).
constexpr float kMinStep = 0.01f;
constexpr float kMaxStep = 400.0f;
constexpr float kMaxEdgeOffset = 400.0f;
constexpr float kLineLimit = 10000.0f;

// The position in this list plus one is the dialog's choice number: 'S' is choice 3. The settings
// keep the letter, so the order may change without altering what is stored, but
// AskRectanglePattern counts on six entries.
constexpr char kKindLetters[] = {'H', 'V', 'S', 'R', 'T', 'U'};

// Only the first record of an empty list opens a contour, so all that a generator adds, the border
// pass included, becomes one unbroken cut.
void Add(std::vector<TVectorRecord>& out, float x, float y) {
    out.push_back({out.empty() ? op::ContourStart : op::Point, x, y, 0.0f});
}

// Kind H: lines along X stepping in Y, the last line pulled onto hi.
void LinesAlongX(std::vector<TVectorRecord>& out, float x0, float y0, float x1, float y1, float step, bool border,
                 bool& endedAtX0) {
    // With a border pass the lines keep off both edges the border cuts: the first lies one step
    // inside y0, the last stays 0.0005 below y1.
    const float lo = border ? y0 + step : y0;
    const float hi = border ? y1 - 0.0005f : y1;
    // Less than one whole step between the edges gives no lines; a border pass is then the whole
    // pattern.
    if (std::trunc((y1 - y0) / step) < 1.0f) return;
    float cur = lo;
    bool forward = true;
    do {
        // The loop goes on while the next line overshoots hi by at most half a step, and this
        // pulls that line back. From 0 to 10 without border, step 4 gives 0, 4, 8 and then 12,
        // which becomes 10; step 3 stops at 9, because 12 is past 11.5. After a pulled line cur is
        // a full step above hi, which ends the loop.
        cur = std::min(cur, hi);
        if (forward) {
            Add(out, x0, cur);
            Add(out, x1, cur);
        } else {
            Add(out, x1, cur);
            Add(out, x0, cur);
        }
        endedAtX0 = !forward;
        cur += step;
        forward = !forward;
    } while (hi + step / 2 >= cur);
}

// Kind V: lines along Y stepping in X; the last line stays where the step puts it.
void LinesAlongY(std::vector<TVectorRecord>& out, float x0, float y0, float x1, float y1, float step, bool border,
                 bool& endedAtY0) {
    const float lo = border ? x0 + step : x0;
    // Stopping 0.1 short keeps a later line off the edge the border cuts: from 0 to 10, step 5
    // gives one line at 5, since 10 is above 9.9. Without border, step 4 gives 0, 4 and 8, so the
    // last line may lie well short of x1.
    const float hi = border ? x1 - 0.1f : x1;
    if (std::trunc((x1 - x0) / step) < 1.0f) return;
    float cur = lo;
    bool forward = true;
    do {
        if (forward) {
            Add(out, cur, y0);
            Add(out, cur, y1);
        } else {
            Add(out, cur, y1);
            Add(out, cur, y0);
        }
        endedAtY0 = !forward;
        cur += step;
        forward = !forward;
    } while (cur <= hi);
}

// a, b, c and d are the left, bottom, right and top of the rectangle still to be cut. A 10 by 10
// square from (0,0) with step 4 gives (0,0), (10,0), (10,10), (0,10), (0,4), (6,4), (6,6), (4,6);
// then b becomes 8, above d = 6, and the loop breaks.
void SpiralCounterclockwise(std::vector<TVectorRecord>& out, float x0, float y0, float x1, float y1, float step) {
    const float h = step / 2;
    float a = x0, b = y0, c = x1, d = y1;
    Add(out, a, b);
    while (c - a >= h) {
        Add(out, c, b);
        if (d - b < h) break;
        Add(out, c, d);
        Add(out, a, d);
        // b moves before the left leg is cut, so that leg ends one step above the first bottom leg
        // and leads into the next turn. Moved together with the other sides, it would close the
        // rectangle instead.
        b += step;
        if (d - b < h) break;
        Add(out, a, b);
        a += step;
        c -= step;
        d -= step;
    }
    // Runs only if some area is left, narrower than half a step in at least one direction; its
    // right side is cut last.
    if (a < c && b < d) {
        Add(out, c, b);
        Add(out, c, d);
    }
}

// The same inward walk with X and Y exchanged: it climbs the left side first, which turns the
// direction round. Here a moves early: in the 10 by 10 square with step 4 the bottom leg runs from
// (10,0) to (4,0), and the next turn climbs from there to (4,6).
void SpiralClockwise(std::vector<TVectorRecord>& out, float x0, float y0, float x1, float y1, float step) {
    const float h = step / 2;
    float a = x0, b = y0, c = x1, d = y1;
    Add(out, a, b);
    while (d - b >= h) {
        Add(out, a, d);
        if (c - a < h) break;
        Add(out, c, d);
        Add(out, c, b);
        a += step;
        if (c - a < h) break;
        Add(out, a, b);
        b += step;
        c -= step;
        d -= step;
    }
    if (a < c && b < d) {
        Add(out, a, d);
        Add(out, c, d);
    }
}

TProjectionRecord ReadPatternSection() {
    TProjectionRecord p{};
    ReadParamSection(kProjectionSection, &p, sizeof p);
    return p;
}

void WritePatternSection(const TProjectionRecord& p) { WriteParamSection(kProjectionSection, &p, sizeof p); }

// ---- The circular patterns -------------------------------------------------------------------

// The common fields 206-209 and the pattern's own; false when cancelled.
bool AskCircularPattern(TProjectionRecord& p, int16_t captionMessage, const char* picture, int pattern) {
    TParamForm form{};
    auto number = [](int16_t message, float value, float lo, float hi) {
        return MakeParamField(GetMessageText(message, 39), 'S', 8, value, lo, hi, 3);
    };
    form[0] = number(206, p.PatternCentreX, -9999.999f, 9999.999f);
    form[1] = number(207, p.PatternCentreY, -9999.999f, 9999.999f);
    form[2] = number(208, p.PatternStartRadius, 0.0f, 9999.999f);
    form[3] = number(209, p.PatternEndRadius, 0.0f, 9999.999f);
    int16_t count = 4;
    if (pattern == 3) {
        form[count++] = number(1274, p.PatternRadialStep, 0.0f, 9999.999f);
    } else {
        form[count++] = number(210, p.PatternRadialStep, 0.0f, 9999.999f);
        form[count++] = number(212, p.PatternAngleStep, -10.0f, 10.0f);
        if (pattern == 1) form[count++] = MakeYesNoField(GetMessageText(216, 39), p.PatternFullCircles == 'J', 8);
    }
    RunParameterFormPictured(GetMessageText(captionMessage, 39), form, count, picture, 0, 0);
    if (ExitCode(form) == 3) return false;
    p.PatternCentreX = form[0].Value;
    p.PatternCentreY = form[1].Value;
    p.PatternStartRadius = form[2].Value;
    p.PatternEndRadius = form[3].Value;
    p.PatternRadialStep = form[4].Value;
    // Fields 5 and 6 exist just for the patterns that added them above. A setting the form did not
    // ask for keeps its stored value, while field 4 is the radial step for all three patterns.
    if (pattern != 3) p.PatternAngleStep = form[5].Value;
    if (pattern == 1) p.PatternFullCircles = form[6].Value >= 0.5f ? 'J' : 'N';
    return true;
}

void RunCircularPattern(int pattern) {
    static constexpr int16_t kCaptions[] = {0, 1410, 1411, 1412};
    static constexpr const char* kPictures[] = {"", "Spirale", "Kreise", "Radiale"};
    TProjectionRecord p = ReadPatternSection();
    if (!AskCircularPattern(p, kCaptions[pattern], kPictures[pattern], pattern)) return;
    WritePatternSection(p);
    TakeUndoSnapshot(1);
    const std::string layer = CurrentLayerFileName();
    const int16_t pen = CurrentLayerPen();
    const float degrees = std::numbers::pi_v<float> / 180.0f;
    switch (pattern) {
        case 1: {
            float step = p.PatternAngleStep * degrees;
            // The turning step is negated unless the start radius is the smaller one, so equal
            // radii count as inwards. An angle step of 2 degrees becomes about 0.0349 radians
            // outwards and -0.0349 inwards.
            if (!(p.PatternStartRadius < p.PatternEndRadius)) step = -step;
            WriteSpiralPath(layer, p.PatternFullCircles == 'J' ? 'K' : 'N', pen, p.PatternCentreX, p.PatternCentreY,
                            p.PatternStartRadius, p.PatternEndRadius, 0.0f, step, p.PatternRadialStep, 0.0f, 0.0f, 0.0f);
            break;
        }
        case 2:
            WriteConcentricCirclesPath(layer, pen, false, p.PatternCentreX, p.PatternCentreY, p.PatternStartRadius,
                                       p.PatternEndRadius, p.PatternAngleStep * degrees, p.PatternRadialStep, 0.0f,
                                       0.0f, 10.0f, 0.0f, 2);
            break;
        default:
            WriteRadialLinesPath(layer, pen, false, p.PatternCentreX, p.PatternCentreY, p.PatternStartRadius,
                                 p.PatternEndRadius, p.PatternRadialStep, 0.0f, 0.0f, false);
            break;
    }
}

// ---- The rectangle pattern -------------------------------------------------------------------

bool AskRectanglePattern(TProjectionRecord& p) {
    std::vector<std::string> kinds;
    int selected = 1;
    for (int i = 0; i < 6; ++i) {
        kinds.push_back(PatternKindText(kKindLetters[i]));
        if (p.PatternKind == static_cast<uint8_t>(kKindLetters[i])) selected = i + 1;
    }
    TParamForm form{};
    form[0] = MakeChoiceField(GetMessageText(237, 39), static_cast<float>(selected), kinds, 16);
    form[1] = MakeParamField(GetMessageText(238, 39), 'S', 8, std::clamp(+p.PatternEdgeOffset, 0.0f, kMaxEdgeOffset),
                             0.0f, kMaxEdgeOffset, 3);
    form[2] = MakeParamField(GetMessageText(239, 39), 'S', 8, std::clamp(+p.PatternStep, kMinStep, kMaxStep),
                             kMinStep, kMaxStep, 3);
    form[3] = MakeChoiceField(GetMessageText(240, 39), p.PatternBorderPass == 'J' ? 1.0f : 2.0f,
                              {PatternKindText('J'), PatternKindText('N')}, 16);
    RunParameterFormPictured(GetMessageText(kMsgRectangleTitle, 39), form, 4, "AbrRecht", 0, 0);
    if (ExitCode(form) == 3) return false;
    // The form returns the choice as a float. It is rounded and held to 1 to 6 before it indexes
    // the letters: 2.9 gives 3, the letter 'S'.
    const int kind = std::clamp(static_cast<int>(std::lround(form[0].Value)), 1, 6);
    p.PatternKind = static_cast<uint8_t>(kKindLetters[kind - 1]);
    p.PatternEdgeOffset = form[1].Value;
    p.PatternStep = form[2].Value;
    p.PatternBorderPass = std::lround(form[3].Value) == 1 ? 'J' : 'N';
    return true;
}

void RunRectanglePattern() {
    TProjectionRecord p = ReadPatternSection();
    if (!AskRectanglePattern(p)) return;
    WritePatternSection(p);
    const float offset = std::clamp(+p.PatternEdgeOffset, 0.0f, kMaxEdgeOffset);
    const float step = std::clamp(+p.PatternStep, kMinStep, kMaxStep);
    TakeUndoSnapshot(1);
    // An offset that uses up the plate is no error: sides at 0 and 100 with offset 60 become 60
    // and 40, the generator returns no records, and nothing is drawn or written.
    WritePatternToLayer(MakeRectanglePattern(static_cast<char>(p.PatternKind), PlateRect.X1 + offset,
                                       PlateRect.Y1 + offset, PlateRect.X2 - offset, PlateRect.Y2 - offset, step,
                                       p.PatternBorderPass == 'J'),
                        true);
    ClearKeyQueue();
    WaitMouseButtonsUp();
}

}  // namespace

TestSeam<void(TChoiceMenu&)> ClearingPatternMenuSeam(RunChoiceMenu);

std::string PatternKindText(char letter) {
    switch (letter) {
        case 'H': return GetMessageText(274, 30);
        case 'V': return GetMessageText(275, 30);
        case 'S': return GetMessageText(276, 30);
        case 'R': return GetMessageText(277, 30);
        case 'T': return GetMessageText(2473, 30);
        case 'U': return GetMessageText(2474, 30);
        case 'J': return "   " + GetMessageText(100, 30);
        case 'N': return "   " + GetMessageText(101, 30);
        default: return std::string(8, ' ');
    }
}

// A contour reaches from its start record to the next start or the end of the list. Records ahead
// of the first start are treated as a contour too and receive a start mark.
void ReversePatternContours(std::vector<TVectorRecord>& records) {
    size_t start = 0;
    while (start < records.size()) {
        size_t end = start + 1;
        while (end < records.size() && records[end].Op != op::ContourStart) ++end;
        std::reverse(records.begin() + static_cast<std::ptrdiff_t>(start),
                     records.begin() + static_cast<std::ptrdiff_t>(end));
        // Reversing carries the start mark to the contour's end, so the marks are set anew;
        // otherwise the contour would run on from the one before it. The other records become
        // plain points, whatever op they had.
        for (size_t i = start; i < end; ++i) records[i].Op = i == start ? op::ContourStart : op::Point;
        start = end;
    }
}

void WritePatternToLayer(const std::vector<TVectorRecord>& records, bool append) {
    if (records.empty()) return;
    SetDrawMode(13, CurrentLayerPen());
    for (const TVectorRecord& r : records) DrawVectorRecord(r);
    FlushPolygon();
    WriteVectorRecords(CurrentLayerFileName(), records, append);
}

std::vector<TVectorRecord> MakeRectanglePattern(char kind, float x0, float y0, float x1, float y1, float step,
                                                bool borderPass) {
    std::vector<TVectorRecord> out;
    // The comparisons are negated so that a NaN ends here as well.
    if (!(x1 > x0 && y1 > y0) || !(step > 0.0f)) return out;
    if (kind == 'H' || kind == 'V') {
        const float n = kind == 'H' ? (y1 - y0) / step : (x1 - x0) / step;
        if (n >= kLineLimit) return out;
        bool endedLow = false;
        if (kind == 'H')
            LinesAlongX(out, x0, y0, x1, y1, step, borderPass, endedLow);
        else
            LinesAlongY(out, x0, y0, x1, y1, step, borderPass, endedLow);
        // The border runs counterclockwise and starts at the corner on the side where the last
        // line ended, which keeps the link short. For kind H on a 10 by 10 square from (0,0) with
        // step 4, the lines at 4 and 8 end at (0,8), so the border starts at (0,10) and returns
        // there.
        if (borderPass) {
            const bool any = !out.empty();
            if (kind == 'H' && any && endedLow) {
                for (auto [x, y] : {std::pair{x0, y1}, {x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) Add(out, x, y);
            } else if (kind == 'V' && any && endedLow) {
                for (auto [x, y] : {std::pair{x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}, {x1, y0}}) Add(out, x, y);
            } else {
                // Ended at x1 (H) or y1 (V), or no line at all.
                for (auto [x, y] : {std::pair{x1, y1}, {x0, y1}, {x0, y0}, {x1, y0}, {x1, y1}}) Add(out, x, y);
            }
        }
        return out;
    }
    if (kind == 'S' || kind == 'R')
        SpiralCounterclockwise(out, x0, y0, x1, y1, step);
    else if (kind == 'U' || kind == 'T')
        SpiralClockwise(out, x0, y0, x1, y1, step);
    // Reversed, the cut starts in the middle and works outwards to (x0, y0). The turning direction
    // changes with it: 'R' is cut clockwise, 'T' counterclockwise.
    if (kind == 'R' || kind == 'T') ReversePatternContours(out);
    return out;
}

void RunClearingPatternsCommand() {
    // Comes before the record count, so that the count includes what this call puts into the
    // layer.
    PutActiveObjectsInto(CurrentLayerFileName());
    if (GetRecordCount(CurrentLayerFileName()) > 0 &&
        !AskYesNoTwoLines(GetMessageText(kMsgLayerNotEmpty, 80), GetMessageText(kMsgAppendToLayer, 80)))
        return;
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(kMsgPatternMenu, 39);
    // The order is tied to the switch below: a choice is the item's position counted from 1, and
    // choices 1 to 3 go on as the pattern number, which also indexes the captions and pictures in
    // RunCircularPattern.
    static constexpr int16_t kItems[] = {1419, 1420, 1421, 1422, 2479, 2606, 103};
    static constexpr const char* kPictures[] = {"AbrSpirale", "AbrKreise", "AbrRadial", "AbrRecht",
                                                "ReSpirRund", "ReSpirEckig", "RECHTEMD"};
    for (int i = 0; i < 7; ++i) {
        menu.Items[i] = GetMessageText(kItems[i], 39);
        menu.ItemPictures[i] = kPictures[i];
    }
    ClearingPatternMenuSeam(menu);
    switch (menu.Choice) {
        case 1:
        case 2:
        case 3: RunCircularPattern(menu.Choice); break;
        case 4: RunRectanglePattern(); break;
        case 5: RunRoundedRectanglePattern(); break;
        case 6: RunPlateSpiralPattern(); break;
        case 7: WriteRectangleSpiralMd(); break;
        default: break;
    }
}

}  // namespace zevo
