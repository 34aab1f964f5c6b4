#include "machining/MachiningProperties.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/Colours.h"
#include "core/MachiningSections.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "core/TurningSense.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "drawing/ProjectedView.h"
#include "machining/FeatureToolHeader.h"
#include "machining/MachiningPropertyParams.h"
#include "reliefmodel/PropertyObjects.h"
#include "toolpath/ContourDirection.h"
#include "toolpath/DepthPasses.h"
#include "toolpath/DrillCycles.h"
#include "toolpath/HatchEngine.h"
#include "toolpath/OffsetEngine.h"
#include "toolpath/OffsetResult.h"
#include "toolpath/PathEndEdits.h"
#include "toolpath/PatternPaths.h"
#include "ui/ChoiceMenus.h"
#include "ui/CursorTracking.h"
#include "ui/ObjectSelection.h"
#include "ui/PictureParamDialog.h"
#include "ui/StatusLine.h"

namespace zevo {

namespace {

constexpr int16_t kMsgOffsetError = 58;
constexpr int16_t kMsgNoToolNumber = 508;
constexpr int16_t kMsgSetToolNumber = 837;
constexpr int16_t kMsgDepthSetToMinimum = 978;
constexpr int16_t kMsgNotOneContour = 1289;
constexpr int16_t kMsgDrilling = 1397;
constexpr int16_t kMsgSpiralDrilling = 1399;
constexpr int16_t kMsgCountersink = 1403;
constexpr int16_t kMsgBreakOutInside = 1406;
constexpr int16_t kMsgBreakOutOutside = 1407;
constexpr int16_t kMsgPocket = 1408;
constexpr int16_t kMsgHoleDiameter = 1424;
constexpr int16_t kMsgHoleNarrowerThanTool = 1425;
constexpr int16_t kMsgHelixDrilling = 1426;
constexpr int16_t kMsgHelixPitch = 1427;
constexpr int16_t kMsgCounterboreDepth = 1428;
constexpr int16_t kMsgCountersinkDiameter = 1429;
constexpr int16_t kMsgCountersinkAngle = 1430;
constexpr int16_t kMsgMenuTitle = 1431;
constexpr int16_t kMsgHelixItem = 1432;
constexpr int16_t kMsgParameters = 1456;
constexpr int16_t kMsgNoCuttingDepth = 1505;
constexpr int16_t kMsgCountersinkTooSmall = 1558;
constexpr int16_t kMsgMillAlongPath = 1958;
constexpr int16_t kMsgMenuInfo1 = 2203;
constexpr int16_t kMsgMenuInfo2 = 2204;
constexpr int16_t kMsgDrillPatterns = 2660;

constexpr uint8_t kExitCancelled = 3;
constexpr uint16_t kPropertyUndoParts = 6;
constexpr uint16_t kOffsetColour = 12;
constexpr uint16_t kNoPreview = 0x8000;
constexpr float kRoundingAngle = 0.349066f;  // 20 degrees
constexpr float kHelixAngleStep = 0.0349066f;  // 2 degrees
constexpr int32_t kMaxContourRecords = 32765;

std::string Message(int16_t n) { return GetMessageText(n, -39); }
std::string Work(const char* name) { return WorkFilePath(name); }

// The classification of the active objects, made once per command.
struct TObjectClass {
    int kinds = 0;  // 1 closed contour, 2 point, 4 open contour
    int single = 0;
    bool closedSingle = false;
};
TObjectClass g_objects;

// One value field of an operation's dialog.
struct TField {
    int16_t caption = 0;
    float* value = nullptr;
    float maximum = 0, minimum = 0;
};

// Step 1 and 2 of every operation: the dialog and the tool checks. False when cancelled
// or the tool has no tool number.
bool AskOperation(int16_t title, const char* picture, TMachiningProperties& props, std::vector<TField> fields,
                  TToolRecord& tool) {
    float spare[4] = {0, 0, 0, 0};
    fields.resize(std::min<size_t>(fields.size(), 4));
    const auto count = static_cast<uint8_t>(fields.size());
    while (fields.size() < 4) fields.push_back(TField{0, &spare[fields.size()], 0, 0});
    auto caption = [](const TField& f) { return f.caption != 0 ? Message(f.caption) : std::string(); };
    uint8_t exitCode = 0;
    ShowPictureParamDialog(Message(title), picture, 192, 63, props.Value20, props.Value22, caption(fields[0]),
                           *fields[0].value, fields[0].maximum, fields[0].minimum, caption(fields[1]),
                           *fields[1].value, fields[1].maximum, fields[1].minimum, caption(fields[2]),
                           *fields[2].value, fields[2].maximum, fields[2].minimum, caption(fields[3]),
                           *fields[3].value, fields[3].maximum, fields[3].minimum, count, exitCode);
    if (exitCode == kExitCancelled) return false;
    WriteParamSection(kMachiningPropertySection, &props, sizeof props);
    GetToolRecord(tool, props.Value20);
    if (tool.FEt < 0.001f) {
        tool.FEt = 0.001f;
        ShowWarning(Message(kMsgNoCuttingDepth) + "\r\n" + Message(kMsgDepthSetToMinimum));
    }
    if (tool.WSt == 0) {
        ShowWarning(Message(kMsgNoToolNumber) + "\r\n" + Message(kMsgSetToolNumber));
        return false;
    }
    return true;
}

float DepthPerPass(const TToolRecord& tool) { return tool.STi < 0.01f ? tool.FEt : tool.STi; }

// Step 3: the undo snapshot, the objects back into the current layer, an empty path file.
void StartPath() {
    TakeUndoSnapshot(kPropertyUndoParts);
    EnsureFileExists(CurrentLayerFileName());
    CopyVectorFile(Work(kActiveObjectsFile), CurrentLayerFileName(), kCopyDraw, GetPenColour(CurrentLayer));
    CreateEmptyFile(Work(kScratchFile));
}

// Step 5: the path behind its header into the layer of the dialog.
void WritePathToLayer(const TMachiningProperties& props) {
    TFeatureHeaderBlock block;
    WriteFeatureToolHeader(props.Value22, props.Value20, block);
    AppendVectorFileWhole(Work(kScratchFile), LayerFileName(props.Value22), GetPenColour(props.Value22));
    FinishFeatureToolHeader(props.Value22, block);
}

// The contour sense of a break-out or pocket and the first offset: kActiveObjectsFile
// then holds the contour at the tool radius; r comes back with the sign of the offset.
// False when the offset was refused.
bool OrientAndOffset(bool outside, uint8_t direction, float& r) {
    const std::string active = Work(kActiveObjectsFile);
    const bool positive = IsFirstContourPositive(active);
    const auto pen = static_cast<int16_t>(GetPenColour(CurrentLayer));
    // Outside, direction 1 runs clockwise; inside, direction 1 runs counter-clockwise.
    const bool wantPositive = outside ? direction != 1 : direction == 1;
    if (positive != wantPositive) ReverseAllContours(active, pen);
    if (direction == 1) r = -r;
    if (!OffsetSingleContour(active, r)) return false;
    CopyVectorFile(Work(kFeatureOffsetFile), active, kCopyReplace | (outside ? 0 : kCopyDraw),
                   outside ? 0 : kOffsetColour);
    return true;
}

TDepthPassParams Passes(float finalDepth, float secondDepth, float step, float ramp, float allowance, char mode,
                        bool startFlag, uint8_t side) {
    TDepthPassParams p;
    p.StartDepth = 0;
    p.FinalDepth = finalDepth;
    p.SecondDepth = secondDepth;
    p.DepthStep = step;
    p.RampAngle = ramp;
    p.LeadLength = allowance;
    p.Mode = mode;
    p.StayDown = startFlag ? 1 : 0;
    p.LeadSide = side;
    return p;
}

// The passes to the tool's full depth, in steps of its depth per pass.
TDepthPassParams FullDepthPasses(const TToolRecord& tool, const TMachiningProperties& props, char mode,
                                 bool startFlag, uint8_t side) {
    return Passes(tool.FEt, tool.FEt, DepthPerPass(tool), props.Value32, 0, mode, startFlag, side);
}

// The roughing passes around a finishing allowance d: down to the depth less the tool's
// finishing share, the last pass to the full depth.
TDepthPassParams RoughPasses(const TToolRecord& tool, const TMachiningProperties& props, float d, char mode,
                             bool startFlag, uint8_t side) {
    return Passes(tool.FEt * (1 - tool.Sof / 100), tool.FEt, DepthPerPass(tool), props.Value32, std::fabs(d), mode,
                  startFlag, side);
}

// Steps 1 to 3 of an operation without extra fields: the properties, the dialog and the
// tool checks, then the path begun. False when cancelled.
bool BeginOperation(int16_t title, const char* picture, TMachiningProperties& props, TToolRecord& tool) {
    ReadParamSection(kMachiningPropertySection, &props, sizeof props);
    if (!AskOperation(title, picture, props, {}, tool)) return false;
    StartPath();
    return true;
}

// The end of an operation: the path into its layer when it was made, the objects let go.
void FinishOperation(const TMachiningProperties& props, bool ok) {
    if (ok) WritePathToLayer(props);
    ClearActiveObjects();
}

// ---- The operations ---------------------------------------------------------------------

void BreakOut(bool outside) {
    TMachiningProperties props{};
    TToolRecord tool{};
    if (!BeginOperation(outside ? kMsgBreakOutOutside : kMsgBreakOutInside,
                        outside ? "_UmfraesungBild" : "AusbruchBild", props, tool))
        return;
    float r = tool.FrS;
    bool ok = true;
    if (tool.FrS > 0) ok = OrientAndOffset(outside, props.Byte36, r);
    if (ok) {
        const uint8_t side = outside ? 0 : 1;
        TDepthPassParams p;
        std::string first = Work(kActiveObjectsFile), second;
        if (tool.Sof > 0 && r != 0) {
            const float d = r * tool.Sof / 100;
            ok = OffsetSingleContour(first, d);
            p = RoughPasses(tool, props, d, outside ? 'l' : 'L', true, side);
            second = first;
            first = Work(kFeatureOffsetFile);
        } else {
            p = FullDepthPasses(tool, props, 'E', true, side);
        }
        if (ok) {
            p.TabCount = props.Value45;
            p.TabAngle = props.Values47[0] + 90;
            p.TabWidth = props.Values47[1] + 2 * std::fabs(r);
            p.TabHeight = props.Values47[2];
            WriteDepthPasses(first, second, Work(kScratchFile), p);
            ApplyEndFeedReduction(Work(kScratchFile), outside ? 0.0f : std::fabs(r), tool.VXY, tool.FEt, tool.Off);
        }
    }
    FinishOperation(props, ok);
}

void Pocket() {
    TMachiningProperties props{};
    TToolRecord tool{};
    if (!BeginOperation(kMsgPocket, "TascheBild", props, tool)) return;
    const float spacing = 1.4f * tool.FrS;
    const auto pen = static_cast<int16_t>(GetPenColour(CurrentLayer));
    float r = tool.FrS;
    bool ok = true;
    if (tool.FrS > 0) ok = OrientAndOffset(false, props.Byte36, r);
    if (ok) {
        const std::string active = Work(kActiveObjectsFile);
        const bool sameSense = GetContoursTurnSense(active);
        if (tool.Sof > 0 && r != 0) {
            const float d = r * tool.Sof / 100;
            ok = OffsetSingleContour(active, d);
            if (ok) {
                HatchVectorFile(Work(kFeatureOffsetFile), pen, spacing);
                WriteDepthPasses(Work(kFeatureOffsetFile), active, Work(kScratchFile),
                                 RoughPasses(tool, props, d, 'L', sameSense, 1));
            }
        } else {
            HatchVectorFile(active, pen, spacing);
            WriteDepthPasses(active, "", Work(kScratchFile), FullDepthPasses(tool, props, 'E', sameSense, 1));
        }
    }
    FinishOperation(props, ok);
}

void MillAlongPath() {
    TMachiningProperties props{};
    TToolRecord tool{};
    if (!BeginOperation(kMsgMillAlongPath, "StreckeBild", props, tool)) return;
    const std::string active = Work(kActiveObjectsFile);
    const bool closed = IsClosedPath(active, false);
    const TDepthPassParams p = FullDepthPasses(tool, props, 'K', closed, 1);
    if (g_objects.single != 0) {
        WriteDepthPasses(active, "", Work(kScratchFile), p);
    } else {
        int32_t position = 0;
        while (position >= 0) {
            int32_t count = 0;
            ExtractNextObject(active, Work(kFeatureObjectFile), position, count);
            if (count > 1) WriteDepthPasses(Work(kFeatureObjectFile), "", Work(kScratchFile), p);
        }
    }
    FinishOperation(props, true);
}

// The centres of the objects: the single object's, or each object's in turn.
std::vector<TVectorRecord> ObjectCentres(const TVectorRecord& single) {
    if (g_objects.single != 0) return {single};
    std::vector<TVectorRecord> centres;
    int32_t position = 0;
    while (position >= 0) {
        TVectorRecord c{};
        GetNextObjectCentre(Work(kActiveObjectsFile), position, c);
        if (c.Op != 0) centres.push_back(c);
    }
    return centres;
}

bool SingleCentre(TVectorRecord& centre) {
    centre = TVectorRecord{};
    if (g_objects.single == 0) return true;
    GetSingleObjectCentre(Work(kActiveObjectsFile), centre);
    return centre.Op != 0;
}

// The properties read and the single object's centre taken (see SingleCentre); with
// pointDiameter a 3D point gives the diameter (twice its z) of the second value. False
// when the single object has no centre.
bool ReadPropertiesAtCentre(TMachiningProperties& props, TVectorRecord& single, bool pointDiameter) {
    ReadParamSection(kMachiningPropertySection, &props, sizeof props);
    if (!SingleCentre(single)) return false;
    if (pointDiameter && single.Op == op::Point3D) props.Values0[1] = 2 * single.Z;
    return true;
}

void Drilling() {
    TMachiningProperties props{};
    TVectorRecord single{};
    if (!ReadPropertiesAtCentre(props, single, true)) return;
    TToolRecord tool{};
    if (!AskOperation(kMsgDrilling, "BohrungBild", props, {{kMsgHoleDiameter, &props.Values0[3], 999.999f, 0}},
                      tool))
        return;
    const float r = tool.FrS;
    float rr = props.Values0[3] / 2 - r;
    if (rr < -0.001f) {
        ShowWarning(Message(kMsgHoleNarrowerThanTool));
        rr = 0;
    }
    const float rough = std::max(0.0f, rr - r * tool.Sof / 100);
    StartPath();
    const auto pen = static_cast<int16_t>(GetPenColour(props.Value22));
    const auto kind = static_cast<uint8_t>(props.Value43);
    auto hole = [&](const std::string& file, const TVectorRecord& c) {
        if (rr <= 0.01f) {
            WriteDrillPlunge(file, props.Value20, kind, c.X, c.Y, 0, tool.FEt, DepthPerPass(tool), tool.BrZ,
                             props.Value39);
            return;
        }
        WriteHelixDrilling(file, 'L', pen, c.X, c.Y, rough, rr, 0, tool.FEt * (1 - tool.Sof / 100), tool.FEt,
                           DepthPerPass(tool), props.Value32, tool.BrZ, props.Value20, props.Value39, kind);
        ApplyEndFeedReduction(file, r, tool.VXY, tool.FEt, tool.Off);
    };
    if (g_objects.single != 0) {
        hole(Work(kScratchFile), single);
    } else {
        for (const TVectorRecord& c : ObjectCentres(single)) {
            CreateEmptyFile(Work(kFeatureObjectFile));
            hole(Work(kFeatureObjectFile), c);
            AppendVectorFileWhole(Work(kFeatureObjectFile), Work(kScratchFile), static_cast<uint16_t>(pen));
        }
    }
    FinishOperation(props, true);
}

void HelicalDrilling(bool helix) {
    TMachiningProperties props{};
    TVectorRecord single{};
    if (!ReadPropertiesAtCentre(props, single, false)) return;
    TToolRecord tool{};
    if (!AskOperation(helix ? kMsgHelixDrilling : kMsgSpiralDrilling, "SpBohrBild", props,
                      {{kMsgHoleDiameter, &props.Values0[3], 999.999f, 0},
                       {kMsgHelixPitch, &props.Values0[4], 999.999f, 0.01f}},
                      tool))
        return;
    const float radius = props.Values0[3] / 2 - tool.FrS;
    if (radius <= 0.001f) {
        ShowError(Message(kMsgHoleNarrowerThanTool));
        return;
    }
    StartPath();
    const std::string path = Work(kScratchFile);
    const auto pen = static_cast<int16_t>(GetPenColour(CurrentLayer));
    bool ok = true;
    for (const TVectorRecord& c : ObjectCentres(single)) {
        if (helix) {
            ok = WriteHelixToFile(path, c.X, c.Y, radius, 0, kHelixAngleStep, props.Values0[4], tool.FEt);
            if (ok) {
                std::vector<TVectorRecord> bottom = {TVectorRecord{op::Point3D, c.X, c.Y, tool.FEt}};
                int32_t written = 0;
                TVectorArray array{bottom.data(), 1, 1};
                AppendVectorArrayQuiet(path, array, written);
            }
        } else {
            ok = !WriteSpiralPath(path, 'J', pen, c.X, c.Y, radius, radius, 0, kHelixAngleStep, 0, props.Values0[4], 0,
                                  tool.FEt);
        }
        if (!ok) break;
    }
    FinishOperation(props, ok);
}

void Countersink() {
    TMachiningProperties props{};
    TVectorRecord single{};
    if (!ReadPropertiesAtCentre(props, single, true)) return;
    TToolRecord tool{};
    for (;;) {
        if (!AskOperation(kMsgCountersink, "SenkungBild", props,
                          {{kMsgCounterboreDepth, &props.Values0[0], 999.999f, 0},
                           {kMsgCountersinkDiameter, &props.Values0[1], 999.999f, 0.1f},
                           {kMsgCountersinkAngle, &props.Values0[2], 180.0f, 0},
                           {kMsgHoleDiameter, &props.Values0[3], 999.999f, 0.1f}},
                          tool))
            return;
        if (!(props.Values0[1] < props.Values0[3])) break;
        ShowError(Message(kMsgCountersinkTooSmall));
    }
    const float rc = props.Values0[1] / 2, rh = props.Values0[3] / 2, r = tool.FrS;
    if (r > rh) {
        ShowError(Message(kMsgHoleNarrowerThanTool));
        return;
    }
    StartPath();
    const auto pen = static_cast<int16_t>(GetPenColour(props.Value22));
    const float halfAngle = props.Values0[2] / 2 * std::numbers::pi_v<float> / 180;
    for (const TVectorRecord& c : ObjectCentres(single)) {
        WriteCountersinkOrSpiralDrill(Work(kScratchFile), pen, props.Value20, c.X, c.Y, props.Values0[0], rc - r,
                                      halfAngle, rh - r, tool.FEt, r, tool.Sof, DepthPerPass(tool), props.Value32,
                                      tool.BrZ, props.Value39);
    }
    FinishOperation(props, true);
}

// ---- Menus ------------------------------------------------------------------------------------

void SetItem(TChoiceMenu& menu, int item, int16_t message, const char* picture, uint8_t state) {
    menu.Items[item - 1] = Message(message);
    menu.ItemPictures[item - 1] = picture;
    menu.ItemStates[item - 1] = state;
}

// Items 1 to 4 of the full menu need their objects; a refused choice says so.
bool Applicable(bool condition) {
    if (!condition) ShowWarning(Message(kMsgNotOneContour));
    return condition;
}

}  // namespace

// ---- Object helpers ---------------------------------------------------------------------

bool IsSingleClosedContour(const std::string& fileName) {
    const std::vector<TVectorRecord> r = LoadVectorRecords(fileName);
    const auto n = static_cast<int32_t>(r.size());
    if (n >= 4 && n <= kMaxContourRecords && r.front().Op == op::ContourStart && r.back().Op == op::Point &&
        std::fabs(r.back().X - r.front().X) <= 0.001f && std::fabs(r.back().Y - r.front().Y) <= 0.001f)
        return true;
    ShowError(Message(kMsgNotOneContour));
    return false;
}

void GetSingleObjectCentre(const std::string& fileName, TVectorRecord& centre) {
    centre = TVectorRecord{};
    const std::vector<TVectorRecord> r = LoadVectorRecords(fileName);
    if (r.size() == 2 && r[0].Op == op::ContourStart && r[1].Op == op::Point &&
        std::fabs(r[1].X - r[0].X) <= 0.001f && std::fabs(r[1].Y - r[0].Y) <= 0.001f) {
        centre = TVectorRecord{op::Point, r[0].X, r[0].Y, 0};
        return;
    }
    TExtentsPair2D box{};
    GetFileBoundsPair2D(WorkFilePath(kActiveObjectsFile), true, box);
    if (GetFileSizeBytes(WorkFilePath(kActiveObjectsFile)) > 0 && box.Max.X >= box.Min.X && box.Max.Y >= box.Min.Y) {
        centre = TVectorRecord{op::Point3D, (box.Min.X + box.Max.X) / 2, (box.Min.Y + box.Max.Y) / 2,
                               ((box.Max.X - box.Min.X) + (box.Max.Y - box.Min.Y)) / 4};
        return;
    }
    ShowError(Message(kMsgNotOneContour));
}

namespace {

bool StartsObject(uint8_t o) { return o == op::ContourStart || o == op::Arc || o == op::RapidMove; }
bool Widens(uint8_t o) { return (o >= op::Point && o <= op::Arc) || o == op::RapidMove; }

// The records of the object at position: [first, end); position moves on.
void WalkObject(const std::vector<TVectorRecord>& r, int32_t& position, size_t& first, size_t& end) {
    const auto n = static_cast<int32_t>(r.size());
    if (position < 0 || position >= n) {
        first = end = r.size();
        position = -1;
        return;
    }
    first = static_cast<size_t>(position);
    size_t i = first + 1;
    while (i < r.size() && !StartsObject(r[i].Op)) ++i;
    end = i;
    position = i < r.size() ? static_cast<int32_t>(i) : -1;
}

}  // namespace

void GetNextObjectCentre(const std::string& fileName, int32_t& position, TVectorRecord& centre) {
    centre = TVectorRecord{};
    const std::vector<TVectorRecord> r = LoadVectorRecords(fileName);
    size_t first = 0, end = 0;
    WalkObject(r, position, first, end);
    bool any = false;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    for (size_t i = first; i < end; ++i) {
        if (!Widens(r[i].Op)) continue;
        const float x = r[i].X, y = r[i].Y;
        if (!any) x1 = x2 = x, y1 = y2 = y;
        x1 = std::min(x1, x), x2 = std::max(x2, x);
        y1 = std::min(y1, y), y2 = std::max(y2, y);
        any = true;
    }
    if (any) centre = TVectorRecord{op::Point, (x1 + x2) / 2, (y1 + y2) / 2, 0};
}

void ExtractNextObject(const std::string& source, const std::string& target, int32_t& position, int32_t& count) {
    const std::vector<TVectorRecord> r = LoadVectorRecords(source);
    size_t first = 0, end = 0;
    WalkObject(r, position, first, end);
    std::vector<TVectorRecord> object;
    for (size_t i = first; i < end; ++i)
        if (Widens(r[i].Op)) object.push_back(r[i]);
    count = static_cast<int32_t>(object.size());
    CreateEmptyFile(target);
    if (object.empty()) return;
    int32_t written = 0;
    TVectorArray array{object.data(), count, count};
    AppendVectorArrayQuiet(target, array, written);
}

bool IsFirstContourPositive(const std::string& fileName) {
    std::vector<TVectorRecord> r = LoadVectorRecords(fileName);
    if (r.size() > 5000) r.resize(5000);
    if (r.size() < 2) return false;
    return IsContourOrientedPositive(r.data(), static_cast<int32_t>(r.size()));
}

bool OffsetSingleContour(const std::string& fileName, float distance) {
    const std::string result = WorkFilePath(kFeatureOffsetFile);
    CreateEmptyFile(result);
    if (!IsSingleClosedContour(fileName)) return false;
    const float d = std::fabs(distance);
    float tolerance = OffsetTolerance(PlateRect, d);
    if (d + 0.03f > tolerance) tolerance = d + 0.03f;
    const uint8_t side = distance >= 0 ? 1 : 0;
    CalcErrorCode = -2;
    OffsetContours(fileName, side, tolerance, kRoundingAngle, std::numbers::pi_v<float>);
    if (CalcErrorCode <= 0) WriteOffsetResult("", kFeatureOffsetFile, side, tolerance, d, 0, 1, kNoPreview, 1);
    if (CalcErrorCode > 0) {
        char number[12];
        std::snprintf(number, sizeof number, "%4d", CalcErrorCode);
        ShowError(Message(kMsgOffsetError) + number);
        CreateEmptyFile(result);
        return false;
    }
    CalcErrorCode = 0;
    return true;
}

// ---- The command --------------------------------------------------------------------------------

namespace {

void ClassifyActiveObjects() {
    int32_t number = 0;
    const std::string active = WorkFilePath(kActiveObjectsFile);
    g_objects.kinds = FindObjectProperty(active, 0, number);
    g_objects.single = IsSingleContourFile(active);
    g_objects.closedSingle = (g_objects.single == 1 && (g_objects.kinds == 1 || g_objects.kinds == 4)) ||
                             (g_objects.single == 2 && (g_objects.kinds == 2 || g_objects.kinds == 4));
}

bool ClosedSingle() { return g_objects.closedSingle && (g_objects.kinds & 1) != 0; }
bool AnyPath() { return (g_objects.kinds & 5) != 0; }

// Item 1 to 8 of the full menu; false for item 9 (the parameters, then the menu again).
bool RunItem(int16_t item) {
    switch (item) {
        case 1: if (Applicable(ClosedSingle())) BreakOut(false); return true;
        case 2: if (Applicable(ClosedSingle())) BreakOut(true); return true;
        case 3: if (Applicable(ClosedSingle())) Pocket(); return true;
        case 4: if (Applicable(AnyPath())) MillAlongPath(); return true;
        case 5: Drilling(); return true;
        case 6: HelicalDrilling(true); return true;
        case 7: HelicalDrilling(false); return true;
        case 8: Countersink(); return true;
        case 9: EditMachiningPropertyParams(); return false;
        default: return true;
    }
}

}  // namespace

void RunMachiningPropertyItem(int16_t item) {
    ClassifyActiveObjects();
    RunItem(item);
}

void RunMachiningPropertyCommand(int16_t menu) {
    if (menu != 0 && menu != 1) {
        CalcErrorCode = 1;
        return;
    }
    if (!SelectForEdit()) return;
    ClassifyActiveObjects();
    const bool closed = ClosedSingle();
    const bool paths = AnyPath();
    const uint8_t points = (g_objects.kinds & 2) != 0 ? 1 : 2;
    TChoiceMenuInfoLines info{};
    for (;;) {
        TChoiceMenu m;
        InitChoiceMenu(m);
        m.X = CursorX;
        m.Y = static_cast<int16_t>(CursorY - 32);
        int16_t choice = 0;
        if (menu == 0) {
            m.Title = Message(kMsgMenuTitle);
            SetChoiceMenuPicture("FraesEigenschaft", 60, 60, m);
            info[0] = Message(kMsgMenuInfo1);
            info[1] = Message(kMsgMenuInfo2);
            m.InfoLines = &info;
            SetItem(m, 1, kMsgBreakOutInside, "AusbrIn", closed ? 1 : 3);
            SetItem(m, 2, kMsgBreakOutOutside, "AusbrAu", closed ? 1 : 3);
            SetItem(m, 3, kMsgPocket, "Tasche", closed ? 1 : 3);
            SetItem(m, 4, kMsgMillAlongPath, "STUETZPNKT", paths ? 1 : 3);
            SetItem(m, 5, kMsgDrilling, "Bohrung", points);
            SetItem(m, 6, kMsgHelixItem, "Spiralbohr", points);
            SetItem(m, 7, kMsgSpiralDrilling, "Spiralbohr", points);
            SetItem(m, 8, kMsgCountersink, "Senkung", points);
            SetItem(m, 9, kMsgParameters, "Parameter", 1);
            RunChoiceMenu(m);
            choice = m.Choice;
        } else {
            m.Title = "3D-" + Message(kMsgDrillPatterns);
            SetItem(m, 1, kMsgDrilling, "Bohrung", points);
            SetItem(m, 2, kMsgHelixItem, "Spiralbohr", points);
            SetItem(m, 3, kMsgSpiralDrilling, "Spiralbohr", points);
            SetItem(m, 4, kMsgCountersink, "Senkung", points);
            RunChoiceMenu(m);
            choice = m.Choice > 0 ? static_cast<int16_t>(m.Choice + 4) : 0;
        }
        if (choice <= 0) {
            EnterDefaultCommandMode();
            return;
        }
        if (RunItem(choice)) return;
    }
}

void ResetMachiningProperties() { g_objects = TObjectClass{}; }

}  // namespace zevo
