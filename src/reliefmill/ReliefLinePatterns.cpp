/*
 * Turns the current relief into flat line work for a laser, one Z level after another.
 * RunReliefLinePatterns takes the settings from the dialog, works out the levels, swaps the
 * working relief for a copy with a margin and calls OneLevel until the levels are done or
 * CalcErrorCode is set. OneLevel hands its data on through work files: slice, outlines, hatching,
 * clipped lines, layer file. StartLaserHeader must run before the first level and
 * FinishLaserHeader after the last. The levels share CalcErrorCode and the work file names, so
 * they have to run one at a time.
 */
#include "reliefmill/ReliefLinePatterns.h"

#include <cmath>
#include <numbers>
#include <string>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/SystemServices.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "relief/ReliefMargins.h"
#include "relief/ReliefSlicing.h"
#include "reliefformats/ReliefRasterPanel.h"
#include "reliefmill/ReliefLayerRoutines.h"
#include "tooltable/ToolHeader.h"
#include "tooltable/ToolTable.h"
#include "toolpath/HatchEngine.h"
#include "toolpath/LayerWorkFiles.h"
#include "toolpath/RecordConversion.h"
#include "toolpath/VectorClip.h"
#include "ui/ErrorReporter.h"
#include "ui/Palettes.h"
#include "ui/ParamForms.h"
#include "ui/StatusLine.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

// The dialog of the open command (none between commands).
TSingleLayerMillingSettings* DialogState = nullptr;

constexpr uint8_t kFormCancelled = 3;
constexpr float kLaserFunctionCode = 40.0f;
constexpr int16_t kHatchErrorBase = 20;
constexpr float kSmallestZStep = 0.001f;

std::string Caption(int16_t message) { return GetMessageText(message, -39); }
bool Yes(uint8_t b) { return b == 'J'; }

// The spot form: spot width and overlap; on OK the overlap is stored and the spacing follows.
void RunSpotForm(TSingleLayerMillingSettings& s) {
    // An overlap of 100 would make the divisor in LinePatternSpotWidth zero; 99 keeps it at about
    // 0.01. The clamp comes first because the width shown in the form is derived from this value.
    float overlap = s.Value8;
    overlap = overlap < 0 ? 0 : overlap > 99 ? 99 : overlap;
    TParamForm form{};
    form[0] = MakeParamField(Caption(kMsgLinePatternSpot), 'S', 8, LinePatternSpotWidth(s.Value1, overlap), 0.001f,
                             1.0f, 3);
    form[1] = MakeParamField(Caption(kMsgLinePatternOverlap), 'I', 5, overlap, 0, 99);
    RunParameterFormPlain(Caption(kMsgLinePatternSpotForm), form, 2);
    if (ExitCode(form) == kFormCancelled) return;
    // A spot of 0.2 with 25 percent overlap gives a spacing of 0.75 x 0.2 = 0.15. Cancelling
    // leaves both values alone, so Value1 and Value8 change together.
    s.Value8 = form[1].Value;
    s.Value1 = LinePatternSpacing(form[0].Value, form[1].Value);
}

// The pen of level i (counted from 1): round(i x scale) + the relief palette's base.
uint16_t LevelPen(int32_t i, float scale) {
    // In the default rounding mode nearbyint takes a half to the even number: level 3 at scale 2.5
    // gives 7.5 and so 8, level 1 gives 2.5 and so 2. The base is added after rounding, and the
    // sum is clamped before the cast.
    const double pen = std::nearbyint(i * static_cast<double>(scale)) + HeightColourBase;
    return static_cast<uint16_t>(pen < 0 ? 0 : pen > 255 ? 255 : pen);
}

// The tool records of the laser tool at the start of "PLayer0.TMP"; the header for the
// finish comes back.
bool StartLaserHeader(const TToolRecord& tool, const std::string& target, TToolHeader& header, int32_t& start) {
    // The file starts empty, so the header records come first and AppendClipped adds its lines
    // behind them.
    CreateEmptyFileQuiet(target);
    uint8_t channel = 0;
    OpenChannel(target, 1, channel, 2);
    if (channel == 0) return false;
    SeekChannelEnd(channel);
    int32_t start2 = 0;
    WriteToolHeader(0, channel, tool, kLaserFunctionCode, header, start, start2);
    CloseChannel(channel);
    return true;
}

// The end passed on is the file size once the lines of the levels are in; start and header are the
// ones StartLaserHeader gave back. The extents are those of the relief without its margin, the
// same box the lines were clipped to.
void FinishLaserHeader(const std::string& target, const TExtentsPair& box, TToolHeader& header, int32_t start) {
    uint8_t channel = 0;
    OpenChannel(target, 1, channel, 2);
    if (channel == 0) return;
    SeekChannelEnd(channel);
    // Channels count from 1, with 0 for a file that did not open, hence the index one lower.
    const int32_t end = FileSizeChecked(ChannelFiles[channel - 1]);
    TWorldRect extents{};
    extents.X1 = box.Min.X;
    extents.Y1 = box.Min.Y;
    extents.X2 = box.Max.X;
    extents.Y2 = box.Max.Y;
    FinishToolHeader(channel, extents, header, start, end);
    CloseChannel(channel);
}

// Clips the file to the relief's extents into "VekAR3.TMP" and appends it to the target
// as moves and lines at Z 0 in the pen.
void AppendClipped(const std::string& source, const TExtentsPair& box, uint16_t pen) {
    // The clip takes full paths, the conversion a bare name for the same file. The next call uses
    // VekAR3.TMP again, so its lines must be appended before this one returns.
    ClipVectorFileToRect(WorkFilePath(source), WorkFilePath("VekAR3.TMP"), false, box.Min.X, box.Min.Y, box.Max.X,
                         box.Max.Y, 0.0f, 0.0f);
    ConvertPathToLines("VekAR3.TMP", PLayerFileName(0), false, pen, 0.0f);
}

void OneLevel(int32_t i, int32_t n, float z, float scale, const TSingleLayerMillingSettings& s,
              const std::vector<float>& angles, const TReliefHeader& h, const TExtentsPair& box, THatchParams base) {
    WriteTextAt(21, 2, std::to_string(i) + "/" + std::to_string(n), kColourWhite, kColourBlack, false);
    const uint16_t pen = LevelPen(i, scale);
    // Emptied first: when the slice fails or is too small, the record count below must not find
    // the outlines of the level before.
    CreateEmptyFileQuiet(WorkFilePath("VekAR2.TMP"));
    const int32_t sliced = SliceReliefToScan(ReliefFileName, WorkFilePath(kScanFile), false, z);
    if (sliced == 1 && CalcErrorCode == 0 && ScanHeight > 3) {
        GrowScanInkHook();
        // The origin moves out by three cells in X and two in Y: with cells of 0.1 and an origin
        // at 0 it becomes (-0.3, -0.2). h has to be the header of the relief with its margin, as
        // that is the file being sliced.
        TraceScanRasterHook(kTraceOutlines, h.CellSizeX, h.CellSizeY, h.OriginX - 3 * h.CellSizeX,
                            h.OriginY - 2 * h.CellSizeY, WorkFilePath("VekAR2.TMP"));
    }
    if (GetRecordCountQuiet(WorkFilePath("VekAR2.TMP")) <= 3) return;
    ClampVectorFileToBox("VekAR2.TMP", box);
    for (const float angle : angles) {
        // The hatching turns its source in place: each direction hatches a fresh copy.
        ConvertVectorToH2R(WorkFilePath("VekAR2.TMP"), WorkFilePath("VekH2R0.H2R"), false);
        // A copy for each direction, so the spacing and box in base stay as they are while the
        // angle changes. Degrees become radians here: 60 gives about 1.047.
        THatchParams params = base;
        params.Angle = angle * std::numbers::pi_v<float> / 180.0f;
        uint8_t error = 0;
        HatchContourFile(WorkFilePath("VekH2R0.H2R"), WorkFilePath("VekH2R1.H2R"), static_cast<int16_t>(pen), params,
                         error);
        if (error != 0) {
            // A hatch error of 3 becomes 23. The return also skips this level's outlines, and the
            // positive code ends the loop in RunReliefLinePatterns; lines already appended stay in
            // the layer file.
            CalcErrorCode = static_cast<int16_t>(error + kHatchErrorBase);
            return;
        }
        ConvertH2RToVector(WorkFilePath("VekH2R1.H2R"), WorkFilePath("VekAR4.TMP"), false);
        AppendClipped("VekAR4.TMP", box, pen);
    }
    // The outlines follow the hatching in the same pen. VekAR2.TMP can still be used here because
    // the hatching worked on converted copies.
    if (Yes(s.Flag0)) AppendClipped("VekAR2.TMP", box, pen);
}

}  // namespace

void ResetLinePatterns() { DialogState = nullptr; }

void InitLinePatternUnit() { ResetLinePatterns(); }

void FinalizeLinePatternUnit() {}

std::vector<float> LinePatternAngles(int32_t directions) {
    const int32_t n = directions < 1 ? 1 : directions > 6 ? 6 : directions;
    std::vector<float> angles;
    // Four directions give 0, 45, 90 and 135 degrees. The series stops short of 180, which would
    // run parallel to 0 again.
    for (int32_t k = 0; k < n; ++k) angles.push_back(static_cast<float>(k) * 180.0f / static_cast<float>(n));
    return angles;
}

float LinePatternSpacing(float spot, float overlap) { return (1.0f - overlap / 100.0f) * spot; }

// The inverse of LinePatternSpacing for overlaps below 100: 0.15 at 25 percent leads back to 0.2.
float LinePatternSpotWidth(float spacing, float overlap) { return spacing / (1.0f - overlap / 100.0f); }

std::vector<float> LinePatternLevels(float height, float zStep, int16_t order) {
    std::vector<float> levels;
    // The negated comparison refuses a NaN step as well. With a step of 0 the loops below would
    // not end.
    if (!(zStep > kSmallestZStep)) return levels;
    if (order == 1) {
        for (int32_t k = 1;; ++k) {
            // Computed from k and not from the level before, so rounding errors do not add up.
            // Height 1 and step 0.3 give 0.7, 0.4, 0.1 here but 0.3, 0.6, 0.9 in the other order,
            // so one list is not simply the reverse of the other.
            const float z = height - static_cast<float>(k) * zStep;
            if (!(z >= 0.0f)) break;
            levels.push_back(z);
        }
    } else {
        for (int32_t k = 1;; ++k) {
            const float z = static_cast<float>(k) * zStep;
            if (!(z <= height)) break;
            levels.push_back(z);
        }
    }
    return levels;
}

void SettleOutlineAnswers(TSingleLayerMillingSettings& s, bool flag0Set) {
    // The newer answer wins: outlines just switched on drop the exclusion, while outlines that
    // were on before give way to a Byte5 of 1. J and 1 never come out together.
    if (flag0Set && Yes(s.Flag0)) s.Byte5 = 0;
    else if (s.Byte5 == 1) s.Flag0 = 'N';
}

bool RunLinePatternDialog(TSingleLayerMillingSettings& s) {
    // s belongs to the caller, so the pointer is cleared on the way out and does not outlive it.
    DialogState = &s;
    bool accepted = false;
    for (;;) {
        // Built anew from s in each round, so a spacing changed in the spot form shows when this
        // form returns.
        TParamForm form{};
        form[0] = MakeParamField(Caption(kMsgLinePatternSpacing), 'S', 8, s.Value1, 0.01f, 100.0f, 3);
        form[1] = MakeYesNoField(Caption(kMsgLinePatternOutlines), Yes(s.Flag0), 5);
        // Yes stands for Byte5 0 here, the reverse of a usual flag; reading the answer back
        // inverts it the same way.
        form[2] = MakeYesNoField(Caption(kMsgLinePatternExclude), s.Byte5 == 0, 5);
        form[3] = MakeYesNoField(Caption(kMsgLinePatternOption), Yes(s.Flag6), 5);
        form[4] = MakeParamField(Caption(kMsgLinePatternDirections), 'I', 5, s.Byte7 < 1 ? 1 : s.Byte7 > 6 ? 6 : s.Byte7,
                                 1, 6);
        form[5] = MakeParamField(Caption(kMsgLinePatternZStep), 'S', 8, s.Value12, 0.001f, 100.0f, 3);
        form[6] = MakeChoiceField(Caption(kMsgLinePatternOrder), s.Value16 == 1 ? 2.0f : 1.0f,
                                  {GetMessageText(kMsgLinePatternOrderUp, -20),
                                   GetMessageText(kMsgLinePatternOrderUp + 1, -20)},
                                  16);
        // Starts at no in each round and works like a button: yes keeps the other answers in s,
        // opens the spot form and comes back.
        form[7] = MakeYesNoField(Caption(kMsgLinePatternSpotForm), false, 5);
        form[7].Kind = 'D';
        TToolRecord laser{};
        MakeLaserToolRecord(laser, 0, LinePatternSpotWidth(s.Value1, s.Value8));
        RunParameterFormPictured(Caption(kMsgLinePatternTitle), form, 8, "", 0, 0);
        // Cancelling after a visit to the spot form leaves the earlier answers in s, but the
        // stored section is not written.
        if (ExitCode(form) == kFormCancelled) break;
        // Taken before the answer overwrites Flag0, because SettleOutlineAnswers needs to know
        // whether it was switched on in this round.
        const bool flag0Before = Yes(s.Flag0);
        s.Value1 = form[0].Value;
        s.Flag0 = form[1].Value == 1.0f ? 'J' : 'N';
        s.Byte5 = form[2].Value == 1.0f ? 0 : 1;
        s.Flag6 = form[3].Value == 1.0f ? 'J' : 'N';
        s.Byte7 = static_cast<uint8_t>(std::nearbyint(float{form[4].Value}));
        s.Value12 = form[5].Value;
        s.Value16 = static_cast<int16_t>(form[6].Value == 2.0f ? 1 : 0);
        SettleOutlineAnswers(s, !flag0Before && Yes(s.Flag0));
        if (form[7].Value == 1.0f) {
            RunSpotForm(s);
            continue;
        }
        accepted = true;
        break;
    }
    DialogState = nullptr;
    if (accepted) WriteParamSection(kSingleLayerMillingSection, &s, sizeof s);
    return accepted;
}

void RunReliefLinePatterns() {
    if (!CheckReliefPresent()) return;
    TSingleLayerMillingSettings s{};
    ReadParamSection(kSingleLayerMillingSection, &s, sizeof s);
    ShowCurrentReliefRasterPanel(false);
    const bool accepted = RunLinePatternDialog(s);
    CloseReliefRasterPanel();
    const float zStep = s.Value12;
    if (!accepted || !(zStep > kSmallestZStep)) return;

    TReliefHeader h{};
    ReadCurrentReliefHeader(h);
    // Measured before the margin is added, so that clipping to this box cuts off whatever lies in
    // the margin.
    TExtentsPair box{};
    GetReliefExtents(h, box, false);
    const float height = box.Max.Z - box.Min.Z;
    const std::vector<float> levels = LinePatternLevels(height, zStep, s.Value16);
    // Levels times directions must stay workable: refused before anything is touched.
    if (levels.size() > static_cast<size_t>(kMaxLinePatternLevels)) {
        ShowWarning(GetMessageText(kMsgTooManyLevels, -39));
        return;
    }
    // Set back at the very end. Any return added between here and there would have to restore it,
    // and the relief too once it is backed up.
    const uint8_t absoluteBefore = ReliefZAbsolute;
    ReliefZAbsolute = 0;
    DeletePLayerFiles(0);
    TToolRecord laser{};
    MakeLaserToolRecord(laser, 0, LinePatternSpotWidth(s.Value1, s.Value8));
    const std::string target = PLayerFileName(0);
    TToolHeader header{};
    int32_t start = 0;
    StartLaserHeader(laser, target, header, start);
    // The whole steps in the height, 3 for height 10 and step 3. It feeds the progress text and
    // the pen scale; the loop itself runs over levels.
    const int32_t n = static_cast<int32_t>(height / zStep);
    const float scale = ReliefColourScale(n + 3, 0);

    // The backup must come first, since the margin is built from it into the working file.
    BackupRelief();
    AddReliefMargin(GetCurrentReliefBakName(), ReliefFileName, 'J', 2 * h.CellSizeY, 0.0f);
    CalcErrorCode = 0;
    THatchParams params{};
    params.Spacing = s.Value1;
    params.EndDistance = s.Value1 / 4.0f;
    params.MinX = box.Min.X - 0.01f - 2 * h.CellSizeX;
    params.MaxX = box.Max.X + 0.01f;
    params.MinY = box.Min.Y - 0.01f - 2 * h.CellSizeY;
    params.MaxY = box.Max.Y + 0.01f + 2 * h.CellSizeY;
    params.BoxFromData = Yes(s.Flag6) ? 1 : 0;
    TReliefHeader margined{};
    // Read again because the working file now has its margin; OneLevel places the outlines by this
    // header while box keeps the old limits.
    ReadCurrentReliefHeader(margined);
    const std::vector<float> angles = LinePatternAngles(s.Byte7);
    for (size_t k = 0; k < levels.size() && CalcErrorCode < 1; ++k)
        OneLevel(static_cast<int32_t>(k + 1), n, levels[k], scale, s, angles, margined, box, params);

    // An error ends the loop above without a return, so the relief is put back and the header
    // finished in that case too.
    RestoreRelief();
    CreateEmptyFileQuiet(WorkFilePath(kScanFile));
    ReportCalcError();
    EraseQuiet(WorkFilePath("VekH2R0.H2R"));
    EraseQuiet(WorkFilePath("VekH2R1.H2R"));
    for (const char* name : {"VekAR2.TMP", "VekAR3.TMP", "VekAR4.TMP"}) CreateEmptyFileQuiet(WorkFilePath(name));
    FinishLaserHeader(target, box, header, start);
    SetProjectionZ(box.Max.Z);
    ReliefZAbsolute = absoluteBefore;
    ClearHeader();
}

}  // namespace zevo
