/*
 * Makes holding tabs by running the last stretch of a closed contour at a reduced depth, or marks
 * a tab with a thin contour beside it. RunHoldingTabs works on the current layer: it reads and
 * asks the settings, then either rewrites every contour of the file at once or loops over clicks,
 * taking one contour out, changing it and writing it back. In a layer without tool headers one
 * tool serves the whole run. With headers, the tool comes from the path at hand, so span and depth
 * are worked out again for each contour. A contour taken out must be written back on every route.
 */
#include "machining/HoldingTabs.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/ActiveObjects.h"
#include "core/Geometry.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ToolRecord.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "machining/MovedPathBlock.h"
#include "toolpath/PathEndEdits.h"
#include "toolpath/PolylineOffset.h"
#include "tooltable/ToolLibrary.h"
#include "ui/ContourPick.h"
#include "ui/ParamForms.h"
#include "ui/PointInput.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr float kTabDegree = 3.14159265f / 180.0f;

// Placement 1 puts the tab before the clicked point, 2 at the contour's start, 3 at the start of
// every contour in the layer, and 4 leaves the contour alone and adds a companion beside it. 4 is
// only for layers without tool headers.
struct TTabSettings {
    float Length = 1.0f;
    float Height = 0.2f;
    uint8_t Placement = 1;
};

bool IsPoint(const TVectorRecord& r) { return r.Op == op::Point || r.Op == op::Point3D; }

// Length in the plane; Z is ignored. Each point is measured from the record before it, so a 10 by
// 10 square stored as a start and four points gives 40.
float ContourLength(const std::vector<TVectorRecord>& c) {
    float length = 0;
    for (size_t i = 1; i < c.size(); ++i)
        if (IsPoint(c[i])) length += std::hypot(c[i].X - c[i - 1].X, c[i].Y - c[i - 1].Y);
    return length;
}

// LowerPathEnd on the records; the stop flag as its result.
bool RaiseEnd(std::vector<TVectorRecord>& path, float span, float depth) {
    TVectorArray array;
    array.Count = static_cast<int32_t>(path.size());
    AllocVectorArray(array);
    if (array.Capacity < array.Count) return true;
    std::copy(path.begin(), path.end(), array.Records);
    uint8_t stop = 0;
    LowerPathEnd(array, stop, span, depth);
    // The count is read again from the array because the call may change the number of records.
    // After a stop, path keeps its old content, which the callers rely on when they write it back.
    if (!stop) path.assign(array.Records, array.Records + array.Count);
    FreeVectorArray(array);
    return stop != 0;
}

// The tool test against a minimum depth: true when usable; each failure a warning.
bool TestTabTool(const TToolRecord& tool, float minimumDepth) {
    if (tool.FrS < 0.01f) {
        ShowWarning(GetMessageText(508, 80) + "\r\n" + GetMessageText(1032, 80));
        return false;
    }
    if (tool.FEt < 0.01f || tool.FEt < minimumDepth) {
        ShowWarning(GetMessageText(1505, 80) + "\r\n" + GetMessageText(978, 80) + "\r\n" + GetMessageText(2845, 80));
        return false;
    }
    if (tool.WSt == 0) {
        ShowWarning(GetMessageText(508, 80) + "\r\n" + GetMessageText(1034, 80));
        return false;
    }
    return true;
}

TTabSettings ReadTabSettings() {
    TGeneralSettings g{};
    ReadParamSection(kGeneralSection, &g, sizeof g);
    TTabSettings s;
    s.Length = g.Value125;
    s.Height = g.Value129;
    // 0 counts as not set and becomes the first placement.
    s.Placement = g.Value133 == 0 ? 1 : g.Value133;
    return s;
}

void WriteTabSettings(const TTabSettings& s) {
    TGeneralSettings g{};
    // The section is read in full first, so that writing it back changes these three values and
    // keeps the others.
    ReadParamSection(kGeneralSection, &g, sizeof g);
    g.Value125 = s.Length;
    g.Value129 = s.Height;
    g.Value133 = s.Placement;
    WriteParamSection(kGeneralSection, &g, sizeof g);
}

// The full form (pathMode: three placements) or the short form; false when cancelled.
bool AskTabSettings(TTabSettings& s, bool shortForm, bool pathMode, float maxHeight) {
    TParamForm form{};
    form[0] = MakeParamField(GetMessageText(2346, 39), 'S', 8, std::clamp(s.Length, 0.001f, 1000.0f), 0.001f, 1000.0f, 3);
    // The height can be limited to the cutting depth only when the tool is already known. In path
    // mode the tool follows from the contour picked later, so a fixed limit stands in and the
    // height is tested then. The lower bound of 0.001 keeps the range valid for std::clamp.
    const float high = shortForm ? 100.0f : (pathMode ? 1000.0f : std::max(maxHeight, 0.001f));
    form[1] = MakeParamField(GetMessageText(2347, 39), 'S', 8, std::clamp(s.Height, 0.001f, high), 0.001f, high, 3);
    int16_t count = 2;
    if (!shortForm) {
        std::vector<std::string> items;
        for (int16_t m : {2945, 2946, 2947}) items.push_back(GetMessageText(m, -39));
        if (!pathMode) items.push_back(GetMessageText(2948, -39));
        uint8_t shown = s.Placement;
        // The fourth choice is missing from the list in path mode, so a stored 4 is shown as 1.
        if (shown == 0 || (pathMode && shown == 4)) shown = 1;
        form[2] = MakeChoiceField(GetMessageText(2944, 39), shown, items, 8);
        count = 3;
    }
    RunParameterFormPictured(GetMessageText(2345, 39), form, count, pathMode || shortForm ? "_HaltestegeP2D" : "_HaltestegeP",
                             0, 0);
    if (ExitCode(form) == 3) return false;
    s.Length = form[0].Value;
    s.Height = form[1].Value;
    s.Placement = shortForm ? 1 : static_cast<uint8_t>(std::lround(form[2].Value));
    WriteTabSettings(s);
    return true;
}

// Placement 3: every contour of the layer file raised at its end, through the ".BAK" file.
void TabEveryContour(const std::string& layer, bool pathMode, TToolRecord tool, const TTabSettings& s, float span,
                     float depth) {
    // Clears the tool so that contours before the first header are not worked with values of some
    // other tool.
    if (pathMode) InitToolRecord(tool, 0);
    const std::vector<TVectorRecord> records = LoadVectorRecords(layer);
    std::vector<TVectorRecord> out, contour;
    // Closes the contour collected so far and appends its tabbed form to out; with nothing
    // collected it does nothing. Each record that is not part of a contour calls it first, which
    // keeps the order of the file.
    auto finish = [&] {
        if (contour.empty()) return;
        if (pathMode) {
            TestTabTool(tool, s.Height);
            // The header last read decides, so both values are set per contour. With FrS 1.5,
            // length 1, FEt 3 and height 0.2 the span is 4 and the depth 2.8.
            span = 2 * tool.FrS + s.Length;
            depth = tool.FEt - s.Height;
        }
        std::vector<TVectorRecord> path;
        MakeTabAtStart(contour, span, depth, path);
        out.insert(out.end(), path.begin(), path.end());
        contour.clear();
    };
    for (size_t i = 0; i < records.size(); ++i) {
        const TVectorRecord& r = records[i];
        if (r.Op == op::ContourStart) {
            finish();
            contour.push_back(r);
        } else if (r.Op == op::Point && !contour.empty()) {
            contour.push_back({op::Point, r.X, r.Y, 0.0f});
        } else if (r.Op == op::Point3D && !contour.empty()) {
            contour.push_back(r);
        } else if (r.Op == op::PathEnd) {
            finish();
            out.push_back(r);
        } else if (r.Op >= 150 && r.Op <= 157) {
            finish();
            // A tool header: its records give the tool of the paths after it.
            size_t end = i;
            while (end < records.size() && records[end].Op >= 150 && records[end].Op <= 157) ++end;
            if (pathMode) ReadToolFromRecords(records.data() + i, end - i, tool);
            out.insert(out.end(), records.begin() + static_cast<std::ptrdiff_t>(i),
                       records.begin() + static_cast<std::ptrdiff_t>(end));
            // The loop's own increment then lands on the first record after the header: a header
            // in records 4 to 15 gives end 16 and i 15.
            i = end - 1;
        } else {
            // Other records keep their place: the contour before them is finished first.
            finish();
            out.push_back(r);
        }
    }
    finish();
    // The new content is written completely to the backup name before it takes the layer's name,
    // so the layer is not left half written.
    const std::string backup = MakeBackupName(layer);
    CreateEmptyFile(backup);
    WriteVectorRecords(backup, out, false);
    RenameFileTo(backup, layer);
}

}  // namespace

int16_t CheckTabContour(const std::vector<TVectorRecord>& contour, float span) {
    // The length must exceed five spans, so a span of 4 needs more than 20. This is tested before
    // closure, so a short open contour is reported as too short.
    if (!(ContourLength(contour) > 5 * span)) return kMsgTabContourTooShort;
    if (contour.size() < 2 || std::fabs(contour.front().X - contour.back().X) > 0.001f ||
        std::fabs(contour.front().Y - contour.back().Y) > 0.001f)
        return kMsgTabContourOpen;
    return 0;
}

// Turns the closed contour so that it starts and ends at the foot point (fx, fy); k is the record
// that ends the segment holding it. The raised end then lies just before the clicked point. Record
// 0 is left out because the closing record repeats it: with records 0 to 4 and k 2 the order is
// foot, 2, 3, 4, 1, foot.
int16_t MakeTabBeforePoint(const std::vector<TVectorRecord>& contour, int32_t k, float fx, float fy, float span,
                           float depth, float cuttingDepth, std::vector<TVectorRecord>& path) {
    const int32_t n = static_cast<int32_t>(contour.size());
    path.clear();
    path.push_back({op::ContourStart, fx, fy, 0.0f});
    auto add = [&](TVectorRecord r) {
        if (r.Op == op::ContourStart) r.Op = op::Point;
        if (r.Z < 0) r.Z = 0;
        path.push_back(r);
    };
    for (int32_t i = k; i < n; ++i) add(contour[i]);
    // When the old contour ends in a 3D point above the cutting depth, such as Z 2.5 against 3, a
    // plain point is added at the same place before the path goes on from the old start. The 0.001
    // allows for rounding.
    if (path.back().Op == op::Point3D && path.back().Z < cuttingDepth - 0.001f)
        path.push_back({op::Point, path.back().X, path.back().Y, 0.0f});
    for (int32_t i = 1; i < k; ++i) add(contour[i]);
    path.push_back({op::Point, fx, fy, 0.0f});
    return RaiseEnd(path, span, depth) ? kMsgTab3DPoint : 0;
}

// Keeps the start point; since a closed contour ends where it starts, raising its end puts the tab
// just before the start. Plain points lose their Z, 3D points keep theirs.
int16_t MakeTabAtStart(const std::vector<TVectorRecord>& contour, float span, float depth,
                       std::vector<TVectorRecord>& path) {
    path = contour;
    for (TVectorRecord& r : path)
        if (r.Op == op::Point) r.Z = 0;
    // A contour not longer than the tab span has no start for the stretch: it stays whole.
    if (!(ContourLength(path) > span)) return 0;
    return RaiseEnd(path, span, depth) ? kMsgTab3DPoint : 0;
}

// Cuts a stretch of one span, centred on the foot point, out of the contour and builds a narrow
// closed loop beside it. The companion stays empty when k names no segment or an offset gives
// nothing.
void MakeTabCompanion(const std::vector<TVectorRecord>& contour, int32_t k, float fx, float fy, float span,
                      float width, std::vector<TVectorRecord>& stretch, std::vector<TVectorRecord>& companion) {
    stretch.clear();
    companion.clear();
    const int32_t n = static_cast<int32_t>(contour.size());
    if (n < 3 || k < 1 || k >= n) return;
    // Walks half a span from the foot point towards the records step gives (-1 back, +1
    // on); the closing record equals the start, so the walk wraps past it. The records
    // passed go into passed, the point reached is the result.
    auto walk = [&](int32_t i, int32_t step, std::vector<TVectorRecord>& passed) {
        float px = fx, py = fy, rest = span / 2;
        // The guard ends the walk when the contour is too short to use up the distance. With span
        // 4 and a corner 0.5 away, the corner is passed and the walk stops 1.5 into the next
        // segment.
        for (int32_t guard = 0; guard < 2 * n; ++guard) {
            const float d = std::hypot(contour[i].X - px, contour[i].Y - py);
            if (d >= rest && d > 0) {
                const float t = rest / d;
                return TVectorRecord{op::Point, px + (contour[i].X - px) * t, py + (contour[i].Y - py) * t, 0.0f};
            }
            rest -= d;
            px = contour[i].X;
            py = contour[i].Y;
            passed.push_back({op::Point, px, py, 0.0f});
            i += step;
            if (i < 0) i = n - 2;
            if (i >= n) i = 1;
        }
        return TVectorRecord{op::Point, px, py, 0.0f};
    };
    std::vector<TVectorRecord> before, after;
    const TVectorRecord a = walk(k - 1, -1, before);
    const TVectorRecord b = walk(k, 1, after);
    stretch.push_back({op::ContourStart, a.X, a.Y, 0.0f});
    // The backward walk collected its records from the foot point outwards, so they are reversed
    // to make the stretch run in one direction from a to b.
    stretch.insert(stretch.end(), before.rbegin(), before.rend());
    stretch.insert(stretch.end(), after.begin(), after.end());
    stretch.push_back(b);

    auto offset = [&](float distance) {
        TVectorArray input, output;
        input.Count = static_cast<int32_t>(stretch.size());
        AllocVectorArray(input);
        std::vector<TVectorRecord> result;
        if (input.Capacity < input.Count) {
            FreeVectorArray(input);
            return result;
        }
        std::copy(stretch.begin(), stretch.end(), input.Records);
        OffsetPolylinesInSteps(input, output, 1, distance);
        result.assign(output.Records, output.Records + output.Count);
        FreeVectorArray(input);
        FreeVectorArray(output);
        return result;
    };
    const std::vector<TVectorRecord> first = offset(-width);
    // The second line lies 0.02 further out. Run backwards behind the first, and with its start
    // turned into a plain point, it makes one loop 0.02 wide instead of two open lines.
    std::vector<TVectorRecord> second = offset(-width - 0.02f);
    if (first.empty() || second.empty()) return;
    companion = first;
    std::reverse(second.begin(), second.end());
    for (TVectorRecord r : second) {
        r.Op = op::Point;
        companion.push_back(r);
    }
    companion.push_back({op::Point, first.front().X, first.front().Y, first.front().Z});
}

void RunHoldingTabs(uint8_t shortForm) {
    const std::string layer = CurrentLayerFileName();
    // The active objects go back into the layer first, so that they can be picked and are included
    // when every contour is tabbed.
    PutActiveObjectsInto(layer);
    if (GetRecordCount(layer) <= 0) {
        ShowErrorMessage(kMsgNoObjects);
        return;
    }
    if (!ResetContourStartMarks(layer, CurrentLayerPen())) return;
    const bool pathMode = HasToolRecords(layer);
    TTabSettings s = ReadTabSettings();
    TToolRecord tool{};
    if (!pathMode) {
        if (shortForm) {
            ShowWarning(GetMessageText(3744, 80) + "\r\n" + GetMessageText(3745, 80));
            return;
        }
        // Without tool headers the current layer's number serves as the tool number.
        GetToolRecord(tool, CurrentLayer);
        if (!TestTabTool(tool, 0)) return;
    }
    if (!AskTabSettings(s, shortForm != 0, pathMode, tool.FEt)) return;
    if (pathMode && s.Placement == 4) s.Placement = 1;
    // In path mode the tool is still empty here, so these two values are provisional; they are set
    // again after each pick or in TabEveryContour.
    float span = 2 * tool.FrS + s.Length;
    float depth = tool.FEt - s.Height;
    if (!pathMode && !TestTabTool(tool, s.Height)) return;
    if (s.Placement == 3) {
        TakeUndoSnapshot(kUndoCurrentLayer);
        TabEveryContour(layer, pathMode, tool, s, span, depth);
        return;
    }
    const std::string active = WorkFilePath(kActiveObjectsFile);
    bool snapshot = false;
    TVectorRecord2D pick{};
    while (PickNextContour(snapshot, pick)) {
        TPickedContour picked;
        if (!TakePickedContour(layer, pathMode, pick, tool, picked)) continue;
        if (picked.InPath) {
            if (!TestTabTool(tool, s.Height)) {
                // The path's tool cannot hold the tab, so the contour goes back exactly as it was
                // taken and the next click is awaited.
                WritePickedContour(layer, picked, LoadVectorRecords(active));
                continue;
            }
            span = 2 * tool.FrS + s.Length;
            depth = tool.FEt - s.Height;
        }
        if (!picked.Found) {
            // no contour of the path under the click: the path goes back whole
            if (picked.InPath) WritePickedContour(layer, picked, {});
            continue;
        }
        std::vector<TVectorRecord> contour = LoadVectorRecords(active);
        int32_t k = 0, b = 0;
        float fx = 0, fy = 0;
        const bool onSegment = NearestPickedSegment(contour, pick, k, b, fx, fy);
        int16_t message = CheckTabContour(contour, span);
        if (message == 0 && !onSegment) message = kMsgTabContourOpen;
        std::vector<TVectorRecord> path;
        if (message == 0 && s.Placement == 4) {
            // The contour stays as it is; a narrow contour beside the stretch marks the tab.
            std::vector<TVectorRecord> stretch, companion;
            // The tool is wider at the depth reached above the tab when its flank slopes by FWi
            // degrees: with FrS 1, FWi 45, FEt 3 and height 1 the width is 2 * (1 + 2) = 6.
            const float width = 2 * (tool.FrS + std::tan(tool.FWi * kTabDegree) * (tool.FEt - s.Height));
            MakeTabCompanion(contour, b, fx, fy, span, width, stretch, companion);
            // The stretch is only drawn, by way of the scratch file; the layer receives the
            // contour and its companion.
            WriteVectorRecords(WorkFilePath(kScratchFile), stretch, false);
            DrawVectorFile(WorkFilePath(kScratchFile), 13, 12, 0);
            // Into the layer, or into the picked path's block, with the companion behind.
            contour.insert(contour.end(), companion.begin(), companion.end());
            WritePickedContour(layer, picked, contour);
            ClearActiveObjects();
            continue;
        }
        if (message == 0) {
            if (s.Placement == 2)
                message = MakeTabAtStart(contour, span, depth, path);
            else
                message = MakeTabBeforePoint(contour, b, fx, fy, span, depth, tool.FEt, path);
        } else {
            path = contour;
        }
        if (message != 0) ShowWarning(GetMessageText(message, 80));
        // Written after a warning as well: path then holds the contour without a tab, and skipping
        // this would lose it from the layer.
        WritePickedContour(layer, picked, path);
        ClearActiveObjects();
    }
}

void RunHoldingTabsCommand() { RunHoldingTabs(0); }

void RunHoldingTabsShort() { RunHoldingTabs(1); }

}  // namespace zevo
