/*
 * Rewrites picked closed contours so that the tool enters them by an arc or a descending ramp at
 * the clicked point. RunLeadInOutCommand puts the active objects into the layer, gets the settings
 * from the menu and then loops over the picks: a contour is taken into the active file,
 * MakeLeadPath builds its new records, and the result is written back to the layer. The settings
 * live in two parameter sections, read before the menu and written on its OK. A refused contour is
 * written back unchanged.
 */
#include "machining/LeadInOut.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <numbers>
#include <string>

#include "core/ActiveObjects.h"
#include "core/ArcPoints.h"
#include "core/Geometry.h"
#include "core/GeneralSettings.h"
#include "core/MachiningSections.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "toolpath/DepthPasses.h"
#include "machining/MovedPathBlock.h"
#include "toolpath/PathEndEdits.h"
#include "tooltable/ToolLibrary.h"
#include "ui/ChoiceMenus.h"
#include "ui/ContourPick.h"
#include "ui/ParamForms.h"
#include "ui/PointInput.h"
#include "ui/StepValues.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr float kRadians = std::numbers::pi_v<float> / 180.0f;

TVectorRecord P(uint8_t op, float x, float y, float z = 0) { return {op, x, y, z}; }

// The contour from record k to its end, then from record 1 to k - 1, as line records at Z 0.
std::vector<TVectorRecord> Rotated(const std::vector<TVectorRecord>& contour, int32_t k) {
    // The contour is expected to repeat its first point as its last record, so record 0 is left
    // out; with it that corner would come twice. With 5 records and k = 3 the order is 3, 4, 1, 2.
    // k must be at least 1, which MakeLeadPath ensures.
    std::vector<TVectorRecord> out;
    const int32_t n = static_cast<int32_t>(contour.size());
    for (int32_t i = k; i < n; ++i) out.push_back(P(op::Point, contour[i].X, contour[i].Y));
    for (int32_t i = 1; i < k; ++i) out.push_back(P(op::Point, contour[i].X, contour[i].Y));
    return out;
}

// Shared by ReduceEndFeed and the closing feed record of MakeLeadPath, so both follow the same
// limits. A percentage above 99 counts as full feed: 99.5 gives no reduction.
bool FeedReduced(const TLeadSettings& s, const TToolRecord& tool) {
    return tool.VXY >= 0.01f && s.ExitLength >= 0.01f && s.FeedPercent <= 99.0f;
}

// Passes the records through InsertEndFeedReduction in a TVectorArray and takes back what it
// leaves there. Without a reduction, with fewer than two records or with too little array capacity
// they stay as they were.
void ReduceEndFeed(std::vector<TVectorRecord>& records, const TLeadSettings& s, const TToolRecord& tool) {
    if (!FeedReduced(s, tool) || records.size() < 2) return;
    TMachiningProperties settings{};
    ReadParamSection(kMachiningPropertySection, &settings, sizeof settings);
    // The stored section supplies the other fields; these two come from s, so the path follows the
    // settings handed in even if the section holds different ones.
    settings.Value24 = s.FeedPercent;
    settings.Value28 = s.ExitLength;
    TVectorArray array;
    array.Count = static_cast<int32_t>(records.size());
    AllocVectorArray(array);
    if (array.Capacity < array.Count) return;
    std::copy(records.begin(), records.end(), array.Records);
    InsertEndFeedReduction(array, settings, 0.0f, tool.VXY, tool.FEt, tool.Off);
    // array.Count is read after the call because the insertion can change it; the old size could
    // cut off the end.
    records.assign(array.Records, array.Records + array.Count);
    FreeVectorArray(array);
}

// x and y are the point of the arc at the angle start, not its centre; angles are in radians. An
// arc of fewer than two points adds nothing.
void AppendArc(std::vector<TVectorRecord>& path, float x, float y, float r, float start, float sweep) {
    TVectorRecord points[kArcPointCapacity];
    int16_t count = 0;
    ArcToPoints2(points, count, x, y, 0.0f, r, r, start, sweep);
    if (count < 2) return;
    for (int16_t i = 0; i < count; ++i) path.push_back(P(op::Point, points[i].X, points[i].Y));
}

}  // namespace

void MakeLeadPath(const std::vector<TVectorRecord>& contour, int32_t k, float fx, float fy, const TLeadSettings& s,
                  const TToolRecord& tool, std::vector<TVectorRecord>& path) {
    // contour is read after this line, so path must not be the same vector.
    path.clear();
    // The ends of the clicked segment. Record 0 has no record before it, so k = 0 uses the segment
    // 0 to 1; k = 3 gives 2 and 3.
    const int32_t a = k == 0 ? 0 : k - 1, b = k == 0 ? 1 : k;
    const TVectorRecord F = P(op::Point, fx, fy);
    std::vector<TVectorRecord> rotated = Rotated(contour, b);
    if (s.Kind == 1 || s.Kind == 2) {
        // Becomes the unit direction of the segment. A segment without length would divide by
        // zero, so the command has to refuse it beforehand (message 2856).
        float dx = contour[b].X - contour[a].X, dy = contour[b].Y - contour[a].Y;
        const float len = std::hypot(dx, dy);
        dx /= len;
        dy /= len;
        // The sign carries the side: a positive ar puts the centre C right of the direction, a
        // negative one left. RadiusFactor 2 and FrS 1.5 give 3 or -3.
        const float ar = (s.Side == 2 ? -1.0f : 1.0f) * s.RadiusFactor * tool.FrS;
        const float nx = -dy, ny = dx;  // left normal of the segment
        const TVectorRecord C = P(op::Point, fx - ar * nx, fy - ar * ny);
        float ux = fx - C.X, uy = fy - C.Y;
        const float ul = std::hypot(ux, uy);
        ux /= ul;
        uy /= ul;
        // S is a quarter circle from F, on the side the tool comes from. For F at (0, 0) and the
        // direction (1, 0), ar = 3 gives C (0, -3) and S (-3, -3), and ar = -3 gives C (0, 3) and
        // S (-3, 3). So the arc runs into the contour forwards on either side.
        const TVectorRecord S = P(op::Point, C.X - ar * uy, C.Y + ar * ux);  // u turned by +90 degrees
        float r = 0, q = 0, sweep = 0;
        ArcAnglesFromPoints(F, S, C, r, q, sweep);
        // S decides only the sense of rotation; ArcAngle decides how far the arc reaches. With ar
        // = 3 in the example above, F is at 90 degrees and S at 180, so an ArcAngle of 45 puts the
        // start point p0 at 135.
        const float turn = (sweep < 0 ? -1.0f : 1.0f) * s.ArcAngle * kRadians;
        const float p0x = C.X + r * std::cos(q + turn), p0y = C.Y + r * std::sin(q + turn);
        path.push_back(P(op::ContourStart, p0x, p0y));
        // Started at p0 and swept by -turn, the arc ends at F, where the contour begins.
        AppendArc(path, p0x, p0y, r, q + turn, -turn);
        // Only the contour records pass through the feed insertion here; the closing F and the
        // exit arc are added afterwards.
        ReduceEndFeed(rotated, s, tool);
        path.insert(path.end(), rotated.begin(), rotated.end());
        path.push_back(F);
        if (s.Kind == 2) {
            // S2 is opposite S on the circle, ahead of F, so the exit arc leaves forwards. F and C
            // are those of the entry, so r and q still hold and only the sign of sweep2 is used.
            const TVectorRecord S2 = P(op::Point, C.X + ar * uy, C.Y - ar * ux);
            float r2 = 0, q2 = 0, sweep2 = 0;
            ArcAnglesFromPoints(F, S2, C, r2, q2, sweep2);
            const float turn2 = (sweep2 < 0 ? -1.0f : 1.0f) * s.ArcAngle * kRadians;
            AppendArc(path, fx, fy, r, q, turn2);
        }
    } else {
        std::vector<TVectorRecord> closed;
        closed.push_back(P(op::ContourStart, fx, fy));
        closed.insert(closed.end(), rotated.begin(), rotated.end());
        closed.push_back(F);
        // The length in the plane over which a ramp at EntryAngle reaches the depth FEt: for FEt =
        // 2 and 30 degrees, 2 * tan 60 = 3.46. The settings hold the angle to 5 to 85 degrees,
        // which keeps the tangent finite.
        const float L = tool.FEt * std::tan((90.0f - s.EntryAngle) * kRadians);
        float lateral = 0;
        // Sideways offset of the slant, negative for side 1. L = 3.46 and a SideAngle of 10
        // degrees give 2 * 3.46 * 0.176 = 1.22.
        if (s.Kind == 4) lateral = (s.Side == 1 ? -1.0f : 1.0f) * 2 * L * std::tan(s.SideAngle * kRadians);
        std::vector<TVectorRecord> ramp;
        RampIntoContour(closed.data(), static_cast<int32_t>(closed.size()), ramp, tool.FEt, L, tool.FEt, lateral, true);
        path = ramp;
        // The first record of closed is a ContourStart; copied behind the ramp it would begin a
        // second contour and cut the ramp off from the path.
        path.insert(path.end(), closed.begin() + 1, closed.end());
        ReduceEndFeed(path, s, tool);
    }
    // Carries the tool's own VXY and stands last, so the reduced feed is not the last one the path
    // sets.
    if (FeedReduced(s, tool)) path.push_back(P(op::ToolFeed, tool.VXY, tool.FEt, tool.Off));
}

namespace {

// The limits are those of the menu's input, so an empty section still gives usable values: a
// stored Kind of 0 becomes 1, an EntryAngle of 0 becomes 5.
TLeadSettings ReadLeadSettings() {
    TGeneralSettings g{};
    ReadParamSection(kGeneralSection, &g, sizeof g);
    TMachiningProperties m{};
    ReadParamSection(kMachiningPropertySection, &m, sizeof m);
    TLeadSettings s;
    // The unary plus hands over a copy of the field: std::clamp takes references, and the section
    // has fields at odd offsets such as 71.
    s.EntryAngle = std::clamp(+g.ReliefRampAngle, 5.0f, 85.0f);
    s.ArcAngle = std::clamp(+g.Value71, 10.0f, 90.0f);
    s.RadiusFactor = std::clamp(+g.Value75, 0.5f, 5.0f);
    s.SideAngle = std::clamp(+g.Value81, 1.0f, 10.0f);
    s.Kind = std::clamp<int16_t>(g.Value134, 1, 4);
    s.Side = g.Value136 == 2 ? 2 : 1;
    s.FeedPercent = std::clamp(+m.Value24, 1.0f, 100.0f);
    s.ExitLength = std::clamp(+m.Value28, 0.0f, 9999.0f);
    return s;
}

// The section is read first so that the fields not edited here keep their stored values.
void WriteLeadSettings(const TLeadSettings& s) {
    TGeneralSettings g{};
    ReadParamSection(kGeneralSection, &g, sizeof g);
    g.ReliefRampAngle = s.EntryAngle;
    g.Value71 = s.ArcAngle;
    g.Value75 = s.RadiusFactor;
    g.Value81 = s.SideAngle;
    g.Value134 = s.Kind;
    g.Value136 = s.Side;
    WriteParamSection(kGeneralSection, &g, sizeof g);
}

// Read before writing as well: the section also holds the default dimensions of the feature dialog
// (Values0), which a blank struct would erase.
void WriteFeedSettings(const TLeadSettings& s) {
    TMachiningProperties m{};
    ReadParamSection(kMachiningPropertySection, &m, sizeof m);
    m.Value24 = s.FeedPercent;
    m.Value28 = s.ExitLength;
    WriteParamSection(kMachiningPropertySection, &m, sizeof m);
}

std::string Fixed(float v, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(v));
    return text;
}

// The settings menu until OK (true, both sections written) or cancel (false).
bool RunLeadMenu(TLeadSettings& s) {
    const std::string degree(1, '\xB0');
    // Each pass rebuilds the menu from s, so a new kind shows at once which values apply. On
    // cancel s may already be changed, but nothing has been stored.
    for (;;) {
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = CursorX;
        menu.Y = static_cast<int16_t>(CursorY - 32);
        menu.Title = GetMessageText(2849, 39);
        const bool tangential = s.Kind == 1 || s.Kind == 2;
        const bool slow = s.ExitLength >= 0.01f;
        const struct {
            std::string text;
            const char* picture;
            uint8_t state;
        } items[13] = {
            {GetMessageText(2850, 40), "_ANFTANGEIN", static_cast<uint8_t>(s.Kind == 1 ? 0x21 : 0x22)},
            {GetMessageText(2851, 40), "_ANFTANGEINAUS", static_cast<uint8_t>(s.Kind == 2 ? 0x21 : 0x22)},
            {GetMessageText(2852, 40), "_ANF3DKONTUR", static_cast<uint8_t>(s.Kind == 3 ? 0x21 : 0x22)},
            {GetMessageText(2853, 40), "_ANF3DTANG", static_cast<uint8_t>(s.Kind == 4 ? 0x21 : 0x22)},
            {GetMessageText(1303, 20) + " " + GetMessageText(2561, 20), "_ANFVONRECHTS",
             static_cast<uint8_t>(s.Kind == 3 ? 0x43 : (s.Side == 1 ? 0x41 : 0x42))},
            {GetMessageText(1303, 20) + " " + GetMessageText(2560, 20), "_ANFVONLINKS",
             static_cast<uint8_t>(s.Kind == 3 ? 0x43 : (s.Side == 2 ? 0x41 : 0x42))},
            {GetMessageText(3484, 30) + ":" + Fixed(s.ArcAngle, 3) + degree, "BogRAWEW",
             static_cast<uint8_t>(tangential ? 0x11 : 0x13)},
            {GetMessageText(3485, 30) + ":" + Fixed(s.RadiusFactor, 3) + degree, "ProjER",
             static_cast<uint8_t>(tangential ? 0x11 : 0x13)},
            {GetMessageText(2854, 30) + ":" + Fixed(s.EntryAngle, 3) + degree, "SpanEintWi",
             static_cast<uint8_t>(!tangential ? 0x11 : 0x13)},
            {GetMessageText(2855, 30) + ":" + Fixed(s.SideAngle, 3) + degree, "_ANFTANGWI",
             static_cast<uint8_t>(s.Kind == 4 ? 0x11 : 0x13)},
            {GetMessageText(2881, 30) + ":" + Fixed(s.FeedPercent, 0) + "%", "_VorschubMind",
             static_cast<uint8_t>(slow ? 0x31 : 0x33)},
            {GetMessageText(2882, 30) + ":" + Fixed(s.ExitLength, 3) + "mm", "_AusfahrStre",
             static_cast<uint8_t>(slow ? 0x31 : 0x33)},
            {GetMessageText(2040, 40), "OK", 0x51},
        };
        for (int i = 0; i < 13; ++i) {
            menu.Items[i] = items[i].text;
            menu.ItemPictures[i] = items[i].picture;
            menu.ItemStates[i] = items[i].state;
        }
        RunChoiceMenu(menu);
        // Pixels to a text row of 16 pixels, counted from 1: Y = 200 gives row 13.
        const int16_t row = static_cast<int16_t>(menu.Y / 16 + 1);
        // The order here is step, maximum, minimum, unlike the call inside: 5, 90, 10 means 10 to
        // 90 in steps of 5.
        auto ask = [&](int16_t caption, float& value, float step, float maximum, float minimum) {
            uint8_t exitCode = 0;
            float edited = value;
            InputValueStepped(GetMessageText(caption, 39), row, edited, minimum, maximum, step, exitCode);
            value = edited;
        };
        switch (menu.Choice) {
            case 0: return false;
            case 1:
            case 2:
            case 3:
            case 4: s.Kind = menu.Choice; break;
            case 5: s.Side = 1; break;
            case 6: s.Side = 2; break;
            case 7: if (tangential) ask(48, s.ArcAngle, 5, 90, 10); break;
            case 8: if (tangential) ask(958, s.RadiusFactor, 0.5f, 5, 0.5f); break;
            case 9: if (!tangential) ask(48, s.EntryAngle, 5, 85, 5); break;
            case 10: if (s.Kind == 4) ask(48, s.SideAngle, 1, 10, 1); break;
            // Items 11 and 12 are asked without a condition; refusing them while the exit length
            // is below 0.01 would leave no way to enter one.
            case 11: ask(2883, s.FeedPercent, 1, 100, 1); break;
            case 12: ask(1958, s.ExitLength, 1, 9999, 0); break;
            case 13:
                WriteLeadSettings(s);
                WriteFeedSettings(s);
                return true;
            default: break;
        }
    }
}

// The first failing test of the tool as a warning; true when fit.
bool TestLeadTool(const TToolRecord& tool, int16_t kind) {
    // The tip radius matters to kinds 1 and 2 alone, whose arc radius is a multiple of FrS; a tool
    // with FrS = 0 can still pass for kind 3.
    int16_t second = 0;
    if ((kind == 1 || kind == 2) && tool.FrS < 0.1f)
        second = 1032;
    else if (tool.FEt < 0.01f)
        second = 978;
    else if (tool.WSt == 0)
        second = 1034;
    if (second == 0) return true;
    ShowWarning(GetMessageText(508, 80) + "\r\n" + GetMessageText(second, 80));
    return false;
}

}  // namespace

void RunLeadInOutCommand() {
    const std::string layer = CurrentLayerFileName();
    // Done first so that the record count and the picks include the objects that were active.
    PutActiveObjectsInto(layer);
    if (GetRecordCount(layer) <= 0) {
        ShowErrorMessage(kMsgNoObjects);
        return;
    }
    const bool pathMode = HasToolRecords(layer);
    TLeadSettings s = ReadLeadSettings();
    if (!RunLeadMenu(s)) return;
    HideSoftwareCursor();
    CursorShape = 0;
    TToolRecord tool{};
    const uint16_t savedCircle = CursorCircleRadiusPx;
    if (!pathMode) {
        GetToolRecord(tool, CurrentLayer);
        if (!TestLeadTool(tool, s.Kind)) return;
        // The cursor circle shows the arc radius at screen scale: 2 * 1.5 mm at 20 pixels per mm
        // is 60. In path mode the tool is still blank at this point, so the circle is left alone.
        if (s.Kind == 1 || s.Kind == 2)
            CursorCircleRadiusPx = static_cast<uint16_t>(std::lround(s.RadiusFactor * tool.FrS * ViewScaleX));
    }
    const std::string active = WorkFilePath(kActiveObjectsFile);
    bool snapshot = false;
    TVectorRecord2D pick{};
    while (PickNextContour(snapshot, pick)) {
        TPickedContour picked;
        if (!TakePickedContour(layer, pathMode, pick, tool, picked)) continue;
        if (picked.InPath) TestLeadTool(tool, s.Kind);
        if (!picked.Found) {
            // no contour of the path under the click: the path goes back whole
            if (picked.InPath) WritePickedContour(layer, picked, {});
            continue;
        }
        const std::vector<TVectorRecord> contour = LoadVectorRecords(active);
        int32_t k = 0, b = 0;
        float fx = 0, fy = 0;
        const bool onSegment = NearestPickedSegment(contour, pick, k, b, fx, fy);
        int16_t message = 0;
        if (!AreAllContoursClosedInFile(active))
            message = 1641;
        else if (!onSegment)
            message = 2856;
        // Starts as a copy, so that a refused contour is written back unchanged instead of being
        // lost from the layer.
        std::vector<TVectorRecord> path = contour;
        if (message == 0)
            MakeLeadPath(contour, k, fx, fy, s, tool, path);
        else
            ShowWarning(GetMessageText(message, 80));
        WritePickedContour(layer, picked, path);
        ClearActiveObjects();
    }
    // The returns further up come before the radius is changed, so restoring it here is enough.
    CursorCircleRadiusPx = savedCircle;
}

}  // namespace zevo
