/*
 * Converts the listed layers, and the text lines that belong to them, into one output file of
 * vector records. The exported function at the end walks the layer list. A layer is copied as it
 * stands when no tool paths are wanted or when it already has a tool header; otherwise a header
 * goes out, its contours are offset, hatched, drilled and split into depth passes, and the header
 * is finished once the layer's end is known. One TConversion carries the state of the run, while
 * CalcErrorCode is the common stop signal that loops and writers test. The steps hand contours on
 * through a few shared work files, so each result must be used before the next step overwrites it.
 */
#include "machining/TextObjectsToPaths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/CurveFlattening.h"
#include "core/ErrorNumbers.h"
#include "core/GeneralSettings.h"
#include "core/Geometry.h"
#include "core/MachiningSections.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "core/TurningSense.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "reliefmodel/MachiningFeature.h"
#include "text/SignText.h"
#include "toolpath/ContourDirection.h"
#include "toolpath/ContourStart.h"
#include "toolpath/DepthPasses.h"
#include "toolpath/DrillCycles.h"
#include "toolpath/HatchEngine.h"
#include "toolpath/OffsetEngine.h"
#include "toolpath/OffsetResult.h"
#include "toolpath/PointReduction.h"
#include "tooltable/ToolHeader.h"
#include "tooltable/ToolTableDialog.h"
#include "ui/Questions.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

// The callers take 2 as going on and 3 as opening the tool table. Any other value, including the
// initial 0, cancels the conversion.
int16_t AskToolForLayerDialog(const std::string& title, const std::string& message) {
    int16_t choice = 0;
    AskButtonChoice(title, message, GetMessageText(kMsgButtonCancel, -20), "Abbruch", GetMessageText(kMsgButtonOk, -20),
                    "OK", GetMessageText(kMsgButtonTool, -20), "Werkzeug", 2, 0, choice);
    return choice;
}

}  // namespace

// Both tool questions below go through this replaceable function, so the conversion can run
// without the dialog.
TestSeam<int16_t(const std::string& title, const std::string& message)> AskToolForLayerTestSeam{
    AskToolForLayerDialog};

namespace {

using Records = std::vector<TVectorRecord>;

// A point at this Z or below is a move with the pen up and is turned into a contour start when a
// layer is read.
constexpr float kPenUpZ = -10000.0f;
constexpr uint8_t kOpDeleted = 255;
constexpr size_t kContourLimit = 5000;
constexpr uint32_t kMissingDepthPauseMs = 500;  // after a layer cut without a depth per pass
// Layers beyond this number are still compared with the remembered ones but are no longer
// remembered themselves.
constexpr int kUsedToolLimit = 51;
constexpr uint8_t kCutWidthBit = 4;
constexpr uint16_t kCrossColour = 12;
constexpr float kRoundingAngle = 0.34906584f;  // 20 degrees
constexpr float kPi = 3.14159265358979f;

// The file is emptied even when there is nothing to save, so that no records of an earlier contour
// stay in a reused work file. The array only borrows the vector's memory.
void SaveRecords(const std::string& name, const Records& records) {
    CreateEmptyFile(name);
    if (records.empty()) return;
    TVectorArray array{};
    array.Records = const_cast<TVectorRecord*>(records.data());
    array.Count = static_cast<int32_t>(records.size());
    array.Capacity = array.Count;
    int32_t written = 0;
    SaveVectorArray(name, array, written);
}

std::string Msg(int16_t n) { return GetMessageText(n, -79); }

// The state of one run of the conversion.
struct TConversion {
    uint8_t channel = 0;
    std::vector<TToolRecord> tools;
    bool cutWidth = false;
    // Supplies the ramp angle for the depth passes and the tab values for offset contours.
    TMachiningProperties section35{};
    std::vector<uint8_t> usedTools;  // layers whose tools were used
    // Also the index of the layer's tool in tools.
    int layer = 0;
    uint16_t colour = 0;
    // Starts as the plate and is only widened, so it exceeds the plate exactly when some point lay
    // outside.
    TWorldRect extents{};
    bool depthWarned = false;
};

// The target's size in records; the channel then stands at its end.
int32_t ChannelSize(const TConversion& c) {
    SeekChannelEnd(c.channel);
    // Channel numbers start at 1, the array at 0.
    return static_cast<int32_t>(FilePos(ChannelFiles[c.channel - 1]));
}

// Appends at the end of the target in blocks that fit the shared RecordBuffer. After an error it
// writes nothing, so callers need not test CalcErrorCode before each call.
void Put(TConversion& c, const Records& records) {
    if (CalcErrorCode > 0 || records.empty()) return;
    SeekChannelEnd(c.channel);
    size_t i = 0;
    while (i < records.size()) {
        const uint16_t n = static_cast<uint16_t>(std::min<size_t>(records.size() - i, kBlockRecords));
        std::copy(records.begin() + static_cast<std::ptrdiff_t>(i), records.begin() + static_cast<std::ptrdiff_t>(i + n),
                  RecordBuffer);
        uint16_t done = 0;
        WriteChannel(c.channel, n, done);
        if (done < n) return;
        i += n;
    }
}

void PutFile(TConversion& c, const std::string& name) { Put(c, LoadVectorRecords(name)); }

// (The rectangle is packed: its fields are read by value.)
void Widen(TWorldRect& r, float x, float y) {
    const float x1 = r.X1, y1 = r.Y1, x2 = r.X2, y2 = r.Y2;
    r.X1 = std::min(x1, x);
    r.Y1 = std::min(y1, y);
    r.X2 = std::max(x2, x);
    r.Y2 = std::max(y2, y);
}

// Curve records are not drawn, only starts, rapid moves and points. Both point kinds are drawn by
// X and Y alone.
void DrawRecords(const Records& records, uint16_t colour) {
    SetDrawMode(platform::R2_COPYPEN, colour);
    for (const TVectorRecord& r : records) {
        if (r.Op == op::ContourStart || r.Op == op::RapidMove) MoveToWorld(r.X, r.Y);
        else if (r.Op == op::Point || r.Op == op::Point3D) LineToWorld(r.X, r.Y);
    }
}

// Rounding to three decimals keeps float noise from counting as a difference: 100.0004 becomes
// 100.0, while 100.0006 becomes 100.001.
double Round3(double v) { return std::round(v * 1000.0) / 1000.0; }

// Only warns; CalcErrorCode stays as it is and the conversion goes on. An edge that lies exactly
// on the plate's edge passes.
void PlateCheck(const TWorldRect& e) {
    if (Round3(e.X1) < Round3(PlateRect.X1) || Round3(e.Y1) < Round3(PlateRect.Y1) ||
        Round3(e.X2) > Round3(PlateRect.X2) || Round3(e.Y2) > Round3(PlateRect.Y2))
        ShowWarning(Msg(kMsgAttention) + "\r\n" + Msg(kMsgOutsidePlate));
}

// ---- Layers with tool paths ---------------------------------------------------------------------

// Copies the layer by the copy rules; in tool mode an unfinished last header block is
// finished with the plate as extents.
void CopyLayerIntoOutput(TConversion& c, bool toolMode) {
    c.extents = PlateRect;
    const Records records = LoadVectorRecords(LayerFileName(c.layer));
    // Taken before anything is written, so that it marks where this layer begins in the target.
    const int32_t start = ChannelSize(c);
    TToolHeader header{};
    bool haveHeader = false;
    bool finished = true;
    Records block;
    block.reserve(std::min<size_t>(records.size(), kBlockRecords));
    SetDrawMode(platform::R2_COPYPEN, c.colour);
    for (size_t i = 0; i < records.size(); ++i) {
        TVectorRecord r = records[i];
        if (r.Op == kOpDeleted) continue;
        if (r.Op == op::Point && r.Z <= kPenUpZ) {
            r.Op = op::ContourStart;
            r.Z = 0;
        }
        if (r.Op == op::ColourRecord) r.Y = 0;
        switch (r.Op) {
            case op::ExtentsMin:
                // A new block replaces the one gathered before, so after the loop header holds the
                // records of the last block only.
                header = TToolHeader{};
                header.Records[0] = r;
                haveHeader = true;
                finished = false;
                break;
            case op::ExtentsMax: header.Records[1] = r; break;
            case op::HeaderThird: header.Records[2] = r; break;
            case op::HeaderFourth: header.Records[3] = r; break;
            case op::PathEnd:
                finished = true;
                header.Records[12] = r;
                break;
            case op::Point:
            case op::Point3D:
            case op::RapidMove:
            case op::ContourStart:
                Widen(c.extents, r.X, r.Y);
                break;
            default:
                // The tool records fill the slots from 4 on in the order of their codes:
                // ToolGeometry goes to 4, the next code to 5. Slot 12 is kept for the path end.
                if (r.Op >= op::ToolGeometry && r.Op <= op::ToolSpeed) header.Records[4 + (r.Op - op::ToolGeometry)] = r;
                break;
        }
        // Header records are copied to the output like the others; header only keeps a second copy
        // in case the block has to be finished.
        block.push_back(r);
        if (block.size() == kBlockRecords) {
            DrawRecords(block, c.colour);
            Put(c, block);
            block.clear();
            // Escape is polled only after a full block, so a cancelled copy leaves whole blocks in
            // the target.
            if (EscapePressed()) CalcErrorCode = kErrCancelled;
            if (CalcErrorCode > 0) return;
        }
    }
    DrawRecords(block, c.colour);
    Put(c, block);
    // A block that met its path end was finished already and is left alone. ChannelSize is read
    // after the last Put, so it gives the true end of the layer.
    if (toolMode && haveHeader && !finished && CalcErrorCode <= 0) {
        PlateCheck(c.extents);
        header.Records[12] = TVectorRecord{op::PathEnd, 0, 0, 0};
        FinishToolHeader(c.channel, PlateRect, header, start, ChannelSize(c));
    }
}

// ---- Tool headers --------------------------------------------------------------------------------

bool SameGeometry(const TToolRecord& a, const TToolRecord& b) { return a.FrS == b.FrS && a.FWi == b.FWi && a.FrK == b.FrK; }

// Stores a tool chosen from the table for the layer; false when none with a tool number.
bool ChooseToolForLayer(TConversion& c) {
    int16_t index = static_cast<int16_t>(c.layer);
    if (!ChooseToolFromList(kMsgToolListTitle, c.tools.data(), index, kToolCount - 1, 0)) return false;
    if (index < 0 || index >= kToolCount || c.tools[static_cast<size_t>(index)].WSt == 0) return false;
    // The chosen tool is copied into the layer's own slot: on layer 3 a choice of entry 7 makes
    // tools[3] equal to tools[7]. Storing it as well keeps the choice beyond this run.
    c.tools[static_cast<size_t>(c.layer)] = c.tools[static_cast<size_t>(index)];
    StoreToolRecord(c.tools[static_cast<size_t>(c.layer)], static_cast<int16_t>(c.layer));
    return true;
}

// The layer's tool against the tools used before; false when the conversion is cancelled.
bool CheckToolNumber(TConversion& c) {
    const TToolRecord& tool = c.tools[static_cast<size_t>(c.layer)];
    // One tool number must stand for one geometry. If layers 2 and 5 both use number 7 but with
    // FrS 3 and 4, the question comes up; with the same FrS, FWi and FrK layer 5 passes silently.
    for (uint8_t used : c.usedTools) {
        const TToolRecord& other = c.tools[used];
        if (other.WSt != tool.WSt) continue;
        // The layer is not added to usedTools here, because the earlier layer already stands for
        // this number and geometry.
        if (SameGeometry(other, tool)) return true;
        const std::string text = "Layer: " + std::to_string(used) + " + " + std::to_string(c.layer) + "\r\n" +
                                 Msg(kMsgSameToolNumber1) + Msg(kMsgSameToolNumber2);
        const int16_t choice = AskToolForLayerTestSeam(Msg(kMsgToolQuestionTitle), text);
        if (choice == 2) return true;
        // Even after a new choice the conversion is cancelled, since the header of the old tool is
        // already in the output. The stored choice takes effect when the conversion is started
        // again.
        if (choice == 3) {
            ChooseToolForLayer(c);
            ShowWarning(Msg(kMsgCheckTools1) + "\r\n" + Msg(kMsgCheckTools2));
        }
        CalcErrorCode = kErrCancelled;
        return false;
    }
    if (c.usedTools.size() < kUsedToolLimit) c.usedTools.push_back(static_cast<uint8_t>(c.layer));
    return true;
}

// The tool header of the layer. written: whether one went out; false when cancelled.
bool WriteLayerToolHeader(TConversion& c, TToolHeader& header, int32_t& start, bool& written) {
    written = false;
    // Goes round again after the tool table was shown, so closing the table without a usable tool
    // brings the question back. The loop ends with a header, with going on without one, or with a
    // cancel.
    for (;;) {
        TToolRecord& tool = c.tools[static_cast<size_t>(c.layer)];
        if (tool.WSt > 0) {
            BuildToolHeader(static_cast<uint16_t>(c.layer), tool, header, 0.0f);
            // Must be read before the header is written: FinishToolHeader later needs the place
            // where the header begins.
            start = ChannelSize(c);
            Put(c, Records(header.Records, header.Records + kToolHeaderRecords));
            written = true;
            return CheckToolNumber(c);
        }
        const std::string text = "Layer: " + std::to_string(c.layer) + "  " + Msg(kMsgNoToolForLayer);
        const int16_t choice = AskToolForLayerTestSeam(Msg(kMsgToolQuestionTitle), text);
        // Going on without a tool leaves written false, so no header is finished later. The radius
        // is then 0, and contours tagged for an offset are written as drawn.
        if (choice == 2) return true;
        if (choice != 3) {
            CalcErrorCode = kErrCancelled;
            return false;
        }
        ChooseToolForLayer(c);
    }
}

// ---- Machining contours ----------------------------------------------------------------------------

bool IsClosed(const Records& contour) {
    // Compares the end points in X and Y only, each within 0.001; Z plays no part.
    return contour.size() >= 2 && std::fabs(contour.front().X - contour.back().X) <= 0.001f &&
           std::fabs(contour.front().Y - contour.back().Y) <= 0.001f;
}

// Marks on the screen a contour that could not be offset. Nothing goes into the output for it.
void DrawCross(const Records& contour) {
    TWorldRect box{0, contour.front().X, contour.front().Y, 0, contour.front().X, contour.front().Y};
    for (const TVectorRecord& r : contour) Widen(box, r.X, r.Y);
    SetDrawMode(platform::R2_COPYPEN, kCrossColour);
    MoveToWorld(box.X1, box.Y1);
    LineToWorld(box.X2, box.Y2);
    MoveToWorld(box.X1, box.Y2);
    LineToWorld(box.X2, box.Y1);
}

// Offsets the collected contour to the right (x >= 0) or left by |x| into kPathBuildFile.
bool OffsetCollectedContour(TConversion& c, const Records& contour, float x) {
    const uint8_t side = x >= 0 ? 1 : 0;
    const float d = std::fabs(x);
    SaveRecords(WorkFilePath(kScratchFile), contour);
    // The working width is always at least 0.03 above the offset itself: for an offset of 3 it is
    // 3.03 or more.
    const float w = std::max(OffsetTolerance(PlateRect, d), d + 0.03f);
    // A negative code counts as no error in the tests below, which look for values above 0. Both
    // ways out set it back to 0.
    CalcErrorCode = -1;
    CreateEmptyFile(WorkFilePath(kPathBuildFile));
    ReduceContourPoints(WorkFilePath(kScratchFile), WorkFilePath(kThinnedContoursFile), 0, 0.0001f, -1, w, 0.0002f);
    // Fewer than three records left after the reduction do not make a contour that can be offset.
    if (GetRecordCount(WorkFilePath(kThinnedContoursFile)) < 3) CalcErrorCode = kErrContourNoData;
    if (CalcErrorCode <= 0) {
        OffsetContours(WorkFilePath(kThinnedContoursFile), side, w, kRoundingAngle, kPi);
        if (CalcErrorCode <= 0) WriteOffsetResult("", kPathBuildFile, side, w, d, 0, 1, c.colour, 1);
    }
    // The error is shown and then cleared, so that one contour that fails does not end the whole
    // conversion.
    if (CalcErrorCode >= 2) {
        ShowWarning(Msg(kMsgOffsetError) + FormatInteger(CalcErrorCode, 4));
        CalcErrorCode = 0;
        return false;
    }
    CalcErrorCode = 0;
    // A single record is no path, so the caller treats the contour as failed.
    return GetRecordCount(WorkFilePath(kPathBuildFile)) > 1;
}

// Fills the values common to all cuts. Callers with a finishing allowance then lower FinalDepth,
// while SecondDepth keeps the full cutting depth.
TDepthPassParams PassParams(const TConversion& c, const TToolRecord& tool, float step) {
    TDepthPassParams p;
    p.StartDepth = 0;
    p.FinalDepth = tool.FEt;
    p.SecondDepth = tool.FEt;
    p.DepthStep = step;
    p.RampAngle = c.section35.Value32;
    return p;
}

// The depth per pass; a missing one is the cutting depth (said once per layer, with a
// beep; the layer loop pauses after such a layer so that the message can be read).
float DepthStep(TConversion& c, const TToolRecord& tool, float below) {
    if (tool.STi >= below) return tool.STi;
    if (!c.depthWarned) {
        c.depthWarned = true;
        SignalBeep();
        WriteStatusLine(0,
                        GetMessageText(kMsgAttention, -39) + " " + GetMessageText(1782, -39) + " #" +
                            std::to_string(tool.WSt) + " " + GetMessageText(2032, -39),
                        kColourWhite, kColourBlack);
    }
    return tool.FEt;
}

// A positive distance offsets to the right of the contour and a negative one to the left; near
// zero the tool runs on the contour itself. The finished passes are appended to the target.
void MachineContourWithTool(TConversion& c, const Records& contour, uint8_t side, float distance) {
    const TToolRecord& tool = c.tools[static_cast<size_t>(c.layer)];
    const float step = DepthStep(c, tool, 0.01f);
    const TMachiningProperties& s = c.section35;
    if (std::fabs(distance) <= 0.01f) {
        SaveRecords(WorkFilePath(kScratchFile), contour);
        CreateEmptyFile(WorkFilePath(kPathBuildFile));
        TDepthPassParams p = PassParams(c, tool, step);
        p.LeadLength = 0;
        p.Mode = 'E';
        // Only a closed contour ends where the next pass begins, so only there may the tool stay
        // down.
        p.StayDown = IsClosed(contour) ? 1 : 0;
        p.LeadSide = side;
        WriteDepthPasses(WorkFilePath(kScratchFile), "", WorkFilePath(kPathBuildFile), p);
        PutFile(c, WorkFilePath(kPathBuildFile));
        return;
    }
    // Sof is an allowance in percent: a distance of -3 with Sof 10 gives an offset of -3.3, which
    // leaves 0.3 for the finishing path.
    const float e = distance * (1 + tool.Sof / 100);
    if (!OffsetCollectedContour(c, contour, e)) {
        if (CalcErrorCode != kErrCancelled) DrawCross(contour);
        return;
    }
    char mode = 'E';
    if (tool.Sof > 0) {
        const uint8_t s2 = distance >= 0 ? 1 : 0;
        // The finishing path lies at the plain distance. No second OffsetContours call is made, so
        // this must follow OffsetCollectedContour directly, before another contour is offset.
        WriteOffsetResult("", kTextFinishingFile, s2, OffsetTolerance(PlateRect, std::fabs(e)), std::fabs(distance), 0, 1,
                          c.colour, 1);
        mode = 'L';
    }
    const float a = mode == 'E' ? distance : std::fabs(distance);
    // The scratch file held the collected contour until now. The offset path is in kPathBuildFile,
    // so it can be reused for the result.
    CreateEmptyFile(WorkFilePath(kScratchFile));
    TDepthPassParams p = PassParams(c, tool, step);
    // The allowance also applies to the depth: with FEt 10 and Sof 10 this is 9, and SecondDepth
    // remains 10.
    p.FinalDepth = tool.FEt * (1 - tool.Sof / 100);
    // Without an allowance e equals a and the length is 0.
    p.LeadLength = e - a;
    p.Mode = mode;
    p.StayDown = 1;
    p.LeadSide = side;
    // Tabs are set only here, so neither a cut on the contour itself nor a pocket gets them.
    p.TabCount = s.Value45;
    p.TabAngle = s.Values47[0];
    p.TabWidth = s.Values47[1] + 2 * a;
    p.TabHeight = s.Values47[2];
    WriteDepthPasses(WorkFilePath(kPathBuildFile), mode == 'L' ? WorkFilePath(kTextFinishingFile) : "",
                     WorkFilePath(kScratchFile), p);
    PutFile(c, WorkFilePath(kScratchFile));
}

// Takes the contour by value because it may be reversed in place. The outline is offset by the
// radius, filled with hatch lines and then cut in depth passes.
void MachinePocket(TConversion& c, Records contour, float r) {
    if (r <= 0.01f) return;
    const TToolRecord& tool = c.tools[static_cast<size_t>(c.layer)];
    // A depth per pass below 0.1 counts as missing for a pocket, but for a contour only one below
    // 0.01. A step of 0.05 is therefore used as it is on a contour and replaced by the full depth
    // here.
    const float step = DepthStep(c, tool, 0.1f);
    // The offset below goes to the left, so the contour must run in the positive sense for the
    // path to fall on the pocket's side.
    if (!IsContourOrientedPositive(contour.data(), static_cast<int32_t>(contour.size())))
        ReverseContour(contour.data(), static_cast<int32_t>(contour.size()), -1);
    const float e = -r * (1 + tool.Sof / 100);
    if (!OffsetCollectedContour(c, contour, e)) {
        if (CalcErrorCode != kErrCancelled) DrawCross(contour);
        return;
    }
    char mode = 'E';
    if (tool.Sof > 0) {
        WriteOffsetResult("", kTextFinishingFile, 0, OffsetTolerance(PlateRect, std::fabs(e)), r, 0, 1, c.colour, 1);
        mode = 'L';
    }
    const float a = mode == 'L' ? r : -r;
    RotateContourStart(WorkFilePath(kPathBuildFile));
    // The hatch is given 1.4 times FrS, for example 4.2 for an FrS of 3. It needs the offset
    // contour in kPathBuildFile, and the depth passes read the same file afterwards.
    HatchVectorFile(WorkFilePath(kPathBuildFile), static_cast<int16_t>(c.colour), 1.4f * tool.FrS);
    CreateEmptyFile(WorkFilePath(kScratchFile));
    TDepthPassParams p = PassParams(c, tool, step);
    p.FinalDepth = tool.FEt * (1 - tool.Sof / 100);
    p.LeadLength = e - a;
    p.Mode = mode;
    p.StayDown = GetContoursTurnSense(WorkFilePath(kPathBuildFile)) ? 1 : 0;
    p.LeadSide = 1;
    WriteDepthPasses(WorkFilePath(kPathBuildFile), mode == 'L' ? WorkFilePath(kTextFinishingFile) : "",
                     WorkFilePath(kScratchFile), p);
    PutFile(c, WorkFilePath(kScratchFile));
}

// Carries out the feature that the tag refers to. A hole is a contour of just two records, a start
// and one point, and the point gives its position; longer contours are ignored for the drilling
// kinds.
void MachineFeature(TConversion& c, const Records& contour, float tag, float r) {
    int16_t kind = kFeatureNone;
    std::array<float, 4> v{};
    GetMachiningFeature(tag, kind, v);
    // A copy, so that the hole writers cannot change the layer's entry in the tool table.
    TToolRecord tool = c.tools[static_cast<size_t>(c.layer)];
    const int16_t pen = static_cast<int16_t>(c.colour);
    const bool point = contour.size() == 2;
    switch (kind) {
        case kFeatureDrill:
            if (!point) return;
            // Emptied first, because the whole scratch file is appended to the target at the end
            // and must hold this hole alone.
            CreateEmptyFile(WorkFilePath(kScratchFile));
            WriteDrillHole(contour[1], tool, pen, v[0], r);
            break;
        case kFeatureSpiralDrill:
            if (!point) return;
            CreateEmptyFile(WorkFilePath(kScratchFile));
            WriteSpiralHole(contour[1], tool, pen, v[0], v[1], static_cast<int16_t>(std::lround(v[2])), r);
            break;
        case kFeatureCountersink:
            if (!point) return;
            CreateEmptyFile(WorkFilePath(kScratchFile));
            WriteHelicalDrilling(contour[1], tool, pen, v[0], v[1], v[2], v[3], r);
            break;
        case kFeaturePocket:
            // The smallest closed outline is a triangle: a start and three points, four records.
            // The pocket writes its own output, hence the return that skips the shared PutFile.
            if (contour.size() >= 4 && IsClosed(contour)) MachinePocket(c, contour, r);
            return;
        default:
            ShowError(Msg(kMsgUnknownFeature));
            return;
    }
    PutFile(c, WorkFilePath(kScratchFile));
}

// Chooses the machining by the tag in the Z of the contour start: -1 and -2 offset by the radius,
// -4 cuts on the line, values below -999 name a feature. Everything else goes out as drawn.
void MachineContour(TConversion& c, Records& contour, float r) {
    if (contour.size() < 2) return;
    // Read before any reversal, which may put another record in front. A contour that does not
    // begin with a start record counts as untagged.
    const float tag = contour.front().Op == op::ContourStart ? contour.front().Z : 0.0f;
    const bool closed = IsClosed(contour);
    if (tag == -1.0f || tag == -2.0f) {
        if (r > 0.01f && closed) {
            const bool positive = IsContourOrientedPositive(contour.data(), static_cast<int32_t>(contour.size()));
            // The offset is to the left in both cases, so the direction decides the side. A
            // positive contour stays as it is for -1 and is reversed for -2, which puts the two
            // paths on opposite sides of the outline.
            if (positive != (tag == -1.0f)) ReverseContour(contour.data(), static_cast<int32_t>(contour.size()), -1);
            MachineContourWithTool(c, contour, tag == -1.0f ? 1 : 0, -r);
        } else {
            DrawRecords(contour, c.colour);
            Put(c, contour);
        }
        return;
    }
    if (tag == -4.0f) {
        MachineContourWithTool(c, contour, 1, 0);
        return;
    }
    if (tag < -999.0f) {
        // A hole passes the test for being closed because its start and its only point coincide.
        if (r > 0.01f && closed) {
            MachineFeature(c, contour, tag, r);
        } else {
            DrawRecords(contour, c.colour);
            Put(c, contour);
        }
        return;
    }
    DrawRecords(contour, c.colour);
    Put(c, contour);
}

// The points of a curve of the drawing from the point `from` (an arc, an ellipse or elliptical
// arc after its radii, a Bezier curve with its controls, a spline from its opening op-17
// record to its closing one), flattened by the curve flattening as everywhere else in the
// program: op-10 points at Z 0.
Records FlattenCurve(const TVectorRecord& from, const Records& curve, uint16_t colour) {
    // The curve records hold no starting point of their own, so one is put in front. Both work
    // files are overwritten, which does no harm because the contour being collected is kept in
    // memory.
    Records run{TVectorRecord{op::ContourStart, from.X, from.Y, 0}};
    run.insert(run.end(), curve.begin(), curve.end());
    SaveRecords(WorkFilePath(kScratchFile), run);
    FlattenCurvesFile(WorkFilePath(kScratchFile), WorkFilePath(kThinnedContoursFile), colour, 0);
    Records points;
    for (const TVectorRecord& p : LoadVectorRecords(WorkFilePath(kThinnedContoursFile)))
        if (p.Op == op::Point) points.push_back(TVectorRecord{op::Point, p.X, p.Y, 0});
    return points;
}

void MachineLayerContours(TConversion& c) {
    const TToolRecord& tool = c.tools[static_cast<size_t>(c.layer)];
    // Remains 0 for a layer without a tool, which keeps its contours from being offset.
    float r = 0;
    if (tool.WSt > 0) {
        // The cut width replaces the plain tool radius when the general settings ask for it.
        TToolRecord copy = tool;
        r = c.cutWidth ? GetToolCutWidth(copy) : tool.FrS;
    }
    const Records records = LoadVectorRecords(LayerFileName(c.layer));
    Records contour;
    // A start is held back until a point follows it, so two starts in a row do not produce an
    // empty contour.
    bool pending = false;
    TVectorRecord start{};
    // The point the drawing stands at, where a curve starts; the records of a curve that is
    // open (a spline from its opening op-17 record on, or a Bezier curve's controls); the
    // last ellipse radii, which the elliptical arcs after them use.
    TVectorRecord current{op::ContourStart, 0, 0, 0};
    Records curve;
    TVectorRecord radii{};
    auto close = [&]() {
        // A contour of a single record is dropped without a message.
        if (contour.size() > 1) MachineContour(c, contour, r);
        contour.clear();
    };
    auto collect = [&](const TVectorRecord& point) {
        if (pending) {
            contour.push_back(start);
            pending = false;
        }
        contour.push_back(point);
        current = point;
        if (contour.size() >= kContourLimit) {
            // Too long to machine: written as it is, in pieces.
            Put(c, contour);
            const TVectorRecord last = contour.back();
            contour.clear();
            // The next piece starts where the last one ended, so the line has no gap. Its Z of 0
            // carries no tag, and the rest is therefore also written as drawn.
            contour.push_back(TVectorRecord{op::ContourStart, last.X, last.Y, 0});
        }
    };
    // A finished curve continues the contour from the point where it began.
    auto follow = [&](const Records& records) {
        // The curve is flattened completely before the first point is collected, so current still
        // is the curve's starting point although collect moves it on.
        for (const TVectorRecord& point : FlattenCurve(current, records, c.colour)) collect(point);
        curve.clear();
    };
    const auto splineOpen = [&]() { return !curve.empty() && curve.front().Op == op::SplineEdge; };
    for (size_t i = 0; i < records.size() && CalcErrorCode <= 0; ++i) {
        TVectorRecord rec = records[i];
        if (rec.Op == op::Point && rec.Z <= kPenUpZ) {
            rec.Op = op::ContourStart;
            rec.Z = 0;
        }
        switch (rec.Op) {
            case op::Point:
            case op::Point3D:
                if (rec.Op == op::Point) rec.Z = 0;
                curve.clear();  // a curve left open ends with nothing
                collect(rec);
                break;
            case op::Arc:
                follow(Records{rec});
                break;
            case op::EllipseRadii:
                radii = rec;
                // The ellipse of the drawing commands: whole, from the current point.
                if (rec.Z == -1.0f) follow(Records{rec});
                break;
            case op::EllipseArc:
                // An elliptical arc without radii before it is ignored.
                if (radii.Op == op::EllipseRadii) follow(Records{radii, rec});
                break;
            case op::Bezier1:
                curve.assign(1, rec);
                break;
            case op::Bezier2:
                // The control records count only in their proper order; a curve with a missing or
                // misplaced one is dropped.
                if (curve.size() == 1 && curve.front().Op == op::Bezier1) curve.push_back(rec);
                break;
            case op::BezierEnd:
                if (curve.size() == 2 && curve.front().Op == op::Bezier1) {
                    curve.push_back(rec);
                    follow(curve);
                }
                curve.clear();
                break;
            case op::SplineEdge:
                // The same code opens and closes a spline, so its meaning depends on whether one
                // is open.
                if (!splineOpen()) {
                    curve.assign(1, rec);
                    break;
                }
                // The closing record.
                curve.push_back(rec);
                follow(curve);
                break;
            case op::SplinePoint:
                if (splineOpen()) curve.push_back(rec);
                break;
            case op::ContourStart:
                // The previous contour is machined only now, when it is known to be complete.
                close();
                curve.clear();
                start = rec;
                current = rec;
                pending = true;
                break;
            case op::RotaryTurn:
            case 133:
            case op::ToolFeed:
                // The contour collected so far must go out first, so that this record keeps its
                // place in the sequence.
                close();
                pending = false;
                Put(c, Records{rec});
                break;
            default:
                break;
        }
        if ((i + 1) % kBlockRecords == 0 && EscapePressed()) CalcErrorCode = kErrCancelled;
    }
    // No start record follows the last contour, so it is closed here. After an error or a cancel
    // it is discarded.
    if (CalcErrorCode <= 0) close();
}

}  // namespace

void WriteTextObjectsAsPaths(const std::string& textFile, const std::string& target, const TLayerList& layers,
                             bool toolMode, bool penRecords) {
    TConversion c;
    TGeneralSettings general{};
    ReadParamSection(kGeneralSection, &general, sizeof general);
    c.cutWidth = (general.Options104 & kCutWidthBit) != 0;
    c.tools = ReadToolTable();
    // Layer numbers index the table directly, so it is given its full length even if fewer tools
    // were read.
    c.tools.resize(kToolCount);
    ReadParamSection(kMachiningPropertySection, &c.section35, sizeof c.section35);
    // Entry n holds the layer of text line n + 1; a line that has been written is set to -1.
    std::vector<int16_t> lineLayers = ReadTextLineLayers(textFile);
    // Must be cleared before the loop, because a code left from earlier work would stop it and
    // keep Put from writing.
    CalcErrorCode = 0;
    // Put fills the shared RecordBuffer, so it is held for the whole run.
    RecordBufferHold hold;
    OpenChannel(target, 2, c.channel, 2);
    if (c.channel == 0) return;
    for (int i = 0; i < kLayerListLength && layers[static_cast<size_t>(i)] != kLayerListEnd && CalcErrorCode <= 0; ++i) {
        c.layer = layers[static_cast<size_t>(i)];
        if (c.layer > MaxLayer) continue;
        c.colour = GetPenColour(static_cast<int16_t>(c.layer));
        c.depthWarned = false;
        const std::string layerFile = LayerFileName(c.layer);
        const bool hasRecords = GetRecordCount(layerFile) > 0;
        const bool hasLines = std::find(lineLayers.begin(), lineLayers.end(), c.layer) != lineLayers.end();
        if (!hasRecords && !hasLines) continue;
        const bool hasHeader = hasRecords && HasToolHeader(layerFile);
        // Only output without tool paths gets pen changes, and not for a layer with a tool header
        // of its own. The value is the position in the list, not the layer: for layers 4 and 9 it
        // is 0 and 1.
        if (penRecords && !toolMode && (!hasRecords || !hasHeader))
            Put(c, Records{TVectorRecord{op::PenChange, static_cast<float>(i), 0, 0}});
        TToolHeader header{};
        int32_t start = 0;
        bool headerWritten = false;
        // Keeps a layer with both records and text lines from asking for its tool twice, even when
        // the user went on without one.
        bool headerAsked = false;
        bool linesToo = true;
        c.extents = PlateRect;
        if (hasRecords && toolMode && hasHeader) {
            CopyLayerIntoOutput(c, true);
            // A layer copied with its own header is complete, so its text lines are not added
            // behind it.
            linesToo = false;
        } else if (hasRecords && toolMode) {
            headerAsked = true;
            // Only a cancel leads here. The loop ends, but the channel is still closed below.
            if (!WriteLayerToolHeader(c, header, start, headerWritten)) break;
            MachineLayerContours(c);
        } else if (hasRecords) {
            CopyLayerIntoOutput(c, false);
        }
        for (size_t n = 0; linesToo && n < lineLayers.size() && CalcErrorCode <= 0; ++n) {
            if (lineLayers[n] != c.layer) continue;
            // Marked as done, so that a layer listed twice does not write its text lines again.
            lineLayers[n] = -1;
            if (toolMode && !headerAsked) {
                headerAsked = true;
                // Leaves only the loop over the lines; the cancel code then skips finishing the
                // header and ends the layer loop.
                if (!WriteLayerToolHeader(c, header, start, headerWritten)) break;
            }
            SeekChannelEnd(c.channel);
            OutputTextLineIntoFile(textFile, static_cast<int>(n + 1), c.channel, c.colour, c.extents);
            TTextLine line{};
            // The serial number is handled only after the line has gone out, so the output keeps
            // the text the line had before.
            if (ReadTextLine(textFile, static_cast<int>(n + 1), line))
                FillSerialNumberField(textFile, line, static_cast<int>(n + 1));
            if (EscapePressed()) CalcErrorCode = kErrCancelled;
        }
        // Comes after the contours and the text lines, because the header is finished with the
        // position where the layer ends.
        if (headerWritten && CalcErrorCode <= 0) {
            PlateCheck(c.extents);
            FinishToolHeader(c.channel, PlateRect, header, start, ChannelSize(c));
        }
        if (c.depthWarned) SleepMs(kMissingDepthPauseMs);
    }
    CloseChannel(c.channel);
    // The channel is closed before counting. An empty target is reported as missing data unless an
    // earlier error already explains it.
    if (GetRecordCount(target) == 0 && CalcErrorCode <= 0) CalcErrorCode = kErrContourNoData;
}

// Connects the conversion to its hook; it must run before anything calls through the hook.
void RegisterTextObjectsToPathsHooks() { WriteTextObjectsAsPathsHook = WriteTextObjectsAsPaths; }

}  // namespace zevo
