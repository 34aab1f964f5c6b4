/*
 * Turns the relief working file into engraving lines. A flat line pattern is laid over the relief,
 * dropped onto a copy offset by the tool shape, bent by the contrast curve and written to the
 * first work layer, as depth passes for variant 0 and as power values otherwise. The dialog and
 * the generator share no variables for the settings: the dialog stores them on OK and the
 * generator reads them back. The path stages pass their data through kReliefPatternFile and then
 * kDroppedPatternFile, so they must run in that order, and a ReliefStatus above 0 ends the path
 * building early.
 */
#include "image/PhotoLineEngraving.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/GeneralSettings.h"
#include "core/Geometry.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "image/PhotoDialogs.h"
#include "image/PhotoDots.h"
#include "image/PhotoTools.h"
#include "relief/ReliefTransforms.h"
#include "relief/ToolShapeOffset.h"
#include "reliefmill/DepthLevels.h"
#include "reliefmill/HatchPatterns.h"
#include "reliefmill/MachiningPatterns.h"
#include "reliefmill/ReliefDrop.h"
#include "reliefmill/ReliefLayerRoutines.h"
#include "reliefmill/ReliefMachiningSettings.h"
#include "reliefmill/ReliefPasses.h"
#include "reliefmodel/ProfileTables.h"
#include "toolpath/VectorClip.h"
#include "tooltable/ToolHeader.h"
#include "tooltable/ToolProfile.h"
#include "tooltable/ToolTableDialog.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"

namespace zevo {

namespace {

// Lower bound for the z that RunPhotoLineEngraving hands back on success, and the value returned
// when it stops early.
constexpr float kLeastSimulationHeight = 20.0f;
constexpr int32_t kMostLevels = 99;
// Powers run from 0 to 1; a value up to this one counts as switched off.
constexpr float kPowerOff = 0.003f;
constexpr float kSmallestContrast = 0.02f;
constexpr float kRampAngle = 90.0f;
constexpr float kPowerDepthStep = 10.0f;
constexpr uint16_t kLineEngravingCode = 1790;
constexpr uint16_t kLineJobCode = 1791;

constexpr int16_t kMsgLineTitle = 3941;
constexpr int16_t kMsgPictureSize = 3486;
constexpr int16_t kMsgHeightRange = 2722;
constexpr int16_t kMsgLineDistanceMm = 3942;
constexpr int16_t kMsgLineCount = 3828;
constexpr int16_t kMsgLevelCount = 3943;
constexpr int16_t kMsgLineExplanation = 3944;
constexpr int16_t kMsgTool = 501;
constexpr int16_t kMsgLineDistance = 3945;
constexpr int16_t kMsgAngle = 2904;
constexpr int16_t kMsgStyle = 687;
constexpr int16_t kMsgDepthStep = 3223;
constexpr int16_t kMsgDepthStepEdit = 3947;
constexpr int16_t kMsgContrast = 1041;
constexpr int16_t kMsgInvert = 3929;
constexpr int16_t kMsgLowerPower = 4017;
constexpr int16_t kMsgUpperPower = 4018;
constexpr int16_t kMsgHelp = 1154;
constexpr int16_t kMsgOk = 2040;

// One hatch style: its menu text, its menu picture and the letter that picks the pattern
// generator.
struct THatchStyle {
    int16_t text;
    const char* picture;
    char letter;
};
// The stored HatchStyle is an index into this table, so reordering the rows would change what
// saved settings mean.
constexpr THatchStyle kStyles[10] = {
    {4004, "_SCHRINNEN", 'b'},       {4005, "_SchraffKreuz", 'y'},  {4006, "_AbraemWink", 'B'},
    {4007, "_SchraffMaeander", 'Y'}, {1278, "_AbraeumRechteck", 't'}, {1411, "_FAbrKrEck", 'k'},
    {1419, "_FAbrSpirEck", 'L'},     {4008, "_ZeilRadRecht", 'P'},  {4009, "_AbrRadRecht", 'O'},
    {2606, "_ReSpirRund", 'C'}};

std::string YesNo(uint8_t flag) { return GetMessageText(flag != 0 ? 100 : 101, -8); }

// The number of lines across the picture rectangle turned by the hatch angle.
int32_t LineCount(float width, float height, float angle, float distance) {
    // A distance near zero would make the quotient below huge or undefined, so it gives no lines.
    if (distance < 0.001f) return 0;
    const double a = angle * M_PI / 180.0;
    // This is the extent of the rectangle at right angles to the lines. For 100 x 50 at angle 0 it
    // is 50, and a distance of 0.5 gives 50 / 0.5 - 1 = 99 lines.
    const double across = std::fabs(width * std::sin(a)) + std::fabs(height * std::cos(a));
    return static_cast<int32_t>(across / distance) - 1;
}

void DrawLineInfoPanel(const TReliefHeader& header, float range, const TToolRecord& tool, const TPhotoSettings& s) {
    TExtentsPair box{};
    GetReliefExtents(header, box, false);
    const float width = box.Max.X - box.Min.X, height = box.Max.Y - box.Min.Y;
    TToolRecord cut = tool;
    // The cut width depends on the depth in FEt, so the full height range is put into a copy and
    // the caller's tool stays unchanged.
    cut.FEt = range;
    const float distance = GetToolCutWidth(cut) * s.LineDistance / 100;
    TParameterSummary pairs;
    pairs[0] = {GetMessageText(kMsgPictureSize, -20) + " X [mm]:", FormatPhotoValue(width)};
    pairs[1] = {GetMessageText(kMsgPictureSize, -20) + " Y [mm]:", FormatPhotoValue(height)};
    pairs[2] = {GetMessageText(kMsgHeightRange, -30), FormatPhotoValue(range)};
    pairs[3] = {GetMessageText(kMsgLineDistanceMm, -30) + " [mm]:", FormatPhotoValue(distance)};
    pairs[4] = {GetMessageText(kMsgLineCount, -30), std::to_string(LineCount(width, height, s.HatchAngle, distance))};
    pairs[5] = {GetMessageText(kMsgLevelCount, -30) + ":",
                std::to_string(s.DepthStep > 0 ? static_cast<int32_t>(range / s.DepthStep) : 0)};
    pairs[6] = {GetMessageText(kMsgLineExplanation, -39), ""};
    ShowParameterSummary(pairs);
}

// The pattern of the style letter into "VekAR1.TMP" over the relief box.
void GenerateLineEngravingPattern(char letter, const TReliefHeader& h, const TExtentsPair& box, float d, float angle) {
    // Two boxes are derived from the relief box. With a cell of 0.1 and a box from 0 to 50, inner
    // runs from 0.08 to 49.92 and outer from -0.2 to 50.2. Styles that are clipped are generated
    // over outer and cut back to inner; the others are generated over inner directly.
    TExtentsPair inner = box, outer = box;
    inner.Min.X += 0.8f * h.CellSizeX, inner.Min.Y += 0.8f * h.CellSizeY;
    inner.Max.X -= 0.8f * h.CellSizeX, inner.Max.Y -= 0.8f * h.CellSizeY;
    outer.Min.X -= 2 * h.CellSizeX, outer.Min.Y -= 2 * h.CellSizeY;
    outer.Max.X += 2 * h.CellSizeX, outer.Max.Y += 2 * h.CellSizeY;
    const std::string pattern = kReliefPatternFile;
    bool clip = false;
    switch (letter) {
        case 'b':
        case 'y': GenerateHatchPattern(inner, letter, d, h.CellSizeX, h.CellSizeY, angle); break;
        case 'k':
        case 't':
            GenerateConcentricPattern(letter, 'I', pattern, inner.Min.X, inner.Min.Y, inner.Max.X, inner.Max.Y, d);
            break;
        case 'L':
        case 'P':
            GenerateLinePattern(letter, 'I', pattern, inner.Min.X, inner.Min.Y, inner.Max.X, inner.Max.Y, d,
                                GetSpiralAngleStep());
            break;
        case 'C':
            GenerateSpiralPattern(letter, 'I', pattern, inner.Min.X, inner.Min.Y, inner.Max.X, inner.Max.Y, d, 5.0f);
            break;
        case 'B':
        case 'Y':
            GenerateHatchPattern(outer, letter, d, h.CellSizeX, h.CellSizeY, angle);
            clip = true;
            break;
        case 'O':
            GenerateLinePattern(letter, 'I', pattern, outer.Min.X, outer.Min.Y, outer.Max.X, outer.Max.Y, d,
                                GetSpiralAngleStep());
            clip = true;
            break;
        default: break;
    }
    if (clip) {
        // The clip needs a target other than its source, so the dropped-path file serves as
        // scratch here; its real content comes later, from the drop in BuildLineEngravingPaths.
        ClipVectorFileToRect(pattern, kDroppedPatternFile, false, inner.Min.X, inner.Min.Y, inner.Max.X, inner.Max.Y,
                             0, 0);
        CopyVectorFileWhole(kDroppedPatternFile, pattern);
    }
}

// The dropped depths through the tone curve of the contrast (a flat drop keeps them).
void RemapDroppedDepths(float contrast, float maxDepth) {
    // A contrast close to zero would leave the depths almost as they are, so the file is not
    // touched. The negated test also turns away a maxDepth that is not a number, and it guards the
    // division below.
    if (std::fabs(contrast) < kSmallestContrast || !(maxDepth > 0)) return;
    std::vector<TVectorRecord> records;
    if (!ReadWholeFile(kDroppedPatternFile, records)) return;
    std::vector<float> table(kProfileHeights);
    BuildToneCurve(contrast, table.data());
    for (TVectorRecord& r : records) {
        // Only Point3D records are remapped; the others are written back unchanged.
        if (r.Op != op::Point3D) continue;
        // The depth becomes a share of the deepest point and then a table index. With maxDepth 2,
        // a Z of 0.5 gives 0.25 * 9999 = 2499.75, so entry 2500 is read and scaled by 2 again. The
        // clamp keeps depths outside 0 .. maxDepth within the table.
        const int index = std::clamp(static_cast<int>(std::nearbyint(r.Z / maxDepth * 9999)), 0, 9999);
        r.Z = table[static_cast<size_t>(index)] * maxDepth;
    }
    RecordWriter out(sizeof(TVectorRecord), kBlockRecords);
    // The records were all read into memory before this, so the same file can be created anew.
    if (out.Create(kDroppedPatternFile)) {
        out.PutMany(records.data(), records.size());
        out.Close();
    }
}

void BuildLineEngravingPaths(const TPhotoSettings& s, const TToolRecord& tool, int variant, int32_t levels,
                             float& z) {
    // A failed tool offset leaves no usable relief to drop onto; z then keeps the value the caller
    // set.
    if (ReliefStatus > 0) return;
    TReliefHeader h{};
    ReadReliefHeaderQuiet(kLineOffsetRelief, h);
    TExtentsPair box{};
    GetReliefHeaderBox(h, box);
    // The height range comes from the offset relief, and it is handed back to the caller as well
    // as used as the cutting depth for the line distance.
    z = box.Max.Z - box.Min.Z;
    TToolRecord cut = tool;
    cut.FEt = z;
    const float d = GetToolCutWidth(cut) * s.LineDistance / 100;
    const float tolerance = GetPathTolerance();
    GenerateLineEngravingPattern(HatchStyleLetter(s.HatchStyle), h, box, d, s.HatchAngle);
    float maxDepth = 0;
    // The drop also reports the deepest point in maxDepth, which the contrast step needs as its
    // scale.
    DropPathOntoRelief(kReliefPatternFile, kDroppedPatternFile, kLineOffsetRelief, h, 0, h.CellSizeX, maxDepth,
                       tolerance);
    if (ReliefStatus > 0) return;
    // The contrast must be applied before the branch below, because both variants read the depths
    // from this file.
    RemapDroppedDepths(s.Contrast, maxDepth);
    NormaliseBoxZ(box);
    const std::string target = WLayerFileName(0);
    if (variant == 0) {
        WritePathInDepthLevels(kDroppedPatternFile, target, box, levels, kRampAngle, 1, tolerance);
        return;
    }
    std::vector<TVectorRecord> dropped;
    ReadWholeFile(kDroppedPatternFile, dropped);
    // The dropped Z values are taken directly as power shares from 0 to 1. This fits the photo
    // jobs, where LoadJobPicture scales the relief to a height of 1 mm.
    const std::vector<TVectorRecord> power = BuildPowerPath(dropped, s.PowerLow, s.PowerHigh);
    RecordWriter out(sizeof(TVectorRecord), kBlockRecords);
    // The file is opened for appending because GenerateLineEngraving has already put the tool
    // header into it.
    if (out.OpenAppend(target)) {
        out.PutMany(power.data(), power.size());
        out.Close();
    }
}

}  // namespace

// An index outside the table falls back to the letter of style 0, the same row the dialog shows in
// that case.
char HatchStyleLetter(int16_t style) { return style >= 0 && style <= 9 ? kStyles[style].letter : 'b'; }

int32_t LineEngravingLevelCount(float range, float depthStep) {
    // A step of zero or less, or one that is not a number, means a single pass.
    if (!(depthStep > 0)) return 1;
    // A started step counts as a whole level: a range of 1 with a step of 0.3 gives trunc(3.33) +
    // 1 = 4. The upper limit is tested while the value is still a float, so a tiny step cannot
    // overflow the conversion to an integer.
    const float levels = std::trunc(range / depthStep) + 1;
    return levels >= static_cast<float>(kMostLevels) ? kMostLevels : std::max(1, static_cast<int32_t>(levels));
}

// Turns depths into a path that is lit only where there is power. Dark stretches shrink to one
// jump: points A 0, B 0.5, C 0.6, D 0, E 0, F 0.4 become a contour start at B with 0, B 0.5, C
// 0.6, C 0, F 0, F 0.4. Input without a lit point gives back only the records copied unchanged.
std::vector<TVectorRecord> BuildPowerPath(const std::vector<TVectorRecord>& dropped, float lower, float upper) {
    std::vector<TVectorRecord> out;
    out.reserve(dropped.size() + dropped.size() / 4);
    bool started = false, haveLast = false;
    TVectorRecord last{};
    for (const TVectorRecord& r : dropped) {
        // Records that are not path points pass through in place and do not affect the on or off
        // state.
        if (r.Op < op::Point || r.Op > op::Point3D) {
            out.push_back(r);
            continue;
        }
        // A contour start counts as dark, so the travel from one contour to the next is never lit.
        float p = r.Op == op::ContourStart ? 0.0f : r.Z;
        // Both ends of the range snap: with limits 0.05 and 0.9, a power of 0.03 becomes 0 and
        // 0.95 becomes 1, while 0.4 stays as it is.
        if (p <= lower) p = 0;
        if (p >= upper) p = 1;
        if (p <= kPowerOff) {
            // On the first dark point the last lit position is repeated with power 0. Since last
            // then holds 0 itself, the dark points that follow add nothing.
            if (haveLast && last.Z > kPowerOff) {
                last.Z = 0;
                out.push_back(last);
            }
            continue;
        }
        if (!started) {
            // The first lit point opens the only contour start this function creates; dark points
            // before it have been dropped.
            out.push_back(TVectorRecord{op::ContourStart, r.X, r.Y, 0});
            started = true;
        } else if (haveLast && last.Z <= kPowerOff) {
            // After a gap the new position is first reached with power 0, then repeated below with
            // its own power, so the jump itself stays dark.
            out.push_back(TVectorRecord{r.Op, r.X, r.Y, 0});
        }
        last = TVectorRecord{r.Op, r.X, r.Y, p};
        haveLast = true;
        out.push_back(last);
    }
    return out;
}

int16_t ChooseHatchStyle(int16_t x, int16_t y) {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = x;
    menu.Y = y;
    for (int i = 0; i < 10; ++i) {
        menu.Items[i] = GetMessageText(kStyles[i].text, -39);
        menu.ItemPictures[i] = kStyles[i].picture;
        menu.ItemStates[i] = 129;
    }
    RunPhotoDialogMenu(menu);
    // Menu choices count from 1 and styles from 0: choice 3 returns 2, and choice 0, which means
    // cancelled, returns -1.
    return static_cast<int16_t>(menu.Choice - 1 >= 0 ? menu.Choice - 1 : -1);
}

void RunPhotoLineDialog(int variant, uint8_t& exitCode) {
    HideSoftwareCursor();
    CursorShape = 4;
    exitCode = 0;
    // The dialog edits this local copy, so cancelling leaves the stored settings as they were.
    TPhotoSettings s = ReadPhotoSettings();
    if (variant == 0) {
        if (s.LineTool < 0 || s.LineTool > 199) s.LineTool = 0;
    } else {
        // The power variant has no menu items for tool, depth step and style, so they are fixed
        // here; style 2 is the hatch with letter 'B'. On OK these values are stored along with the
        // rest.
        s.LineTool = kLinePowerTool;
        s.DepthStep = kPowerDepthStep;
        s.HatchStyle = 2;
    }
    TToolRecord tool{};
    LoadPhotoTool(s.LineTool, tool);
    TReliefHeader header{};
    ReadReliefHeaderQuiet(ReliefFileName, header);
    TExtentsPair extents{};
    GetReliefExtents(header, extents, true);
    const float range = extents.Max.Z - extents.Min.Z;
    PhotoDialogPicture picture("LinienGravur.gif", "_BildDat1.gif");
    // Panel and menu are rebuilt on every turn, so an edited value shows at once. The loop ends
    // when exitCode becomes 3 for cancel or 2 for OK.
    while (exitCode == 0) {
        DrawLineInfoPanel(header, range, tool, s);
        TChoiceMenu menu;
        InitPhotoDialogMenu(menu, GetMessageText(kMsgLineTitle, -39), picture);
        const std::string distance =
            GetMessageText(kMsgLineDistance, -20) + " [10..500%]:  " + FormatPhotoValue(s.LineDistance);
        const std::string angle = GetMessageText(kMsgAngle, -20) + " [-90..+90\xF8]:  " + FormatPhotoValue(s.HatchAngle);
        const std::string invert = GetMessageText(kMsgInvert, -20) + ":  " + YesNo(s.Invert);
        uint8_t edit = 0;
        if (variant == 0) {
            SetPhotoMenuItem(menu, 1, GetMessageText(kMsgTool, -20) + ":  " + FormatSmallInt(s.LineTool, 3), "Werkzeug");
            SetPhotoMenuItem(menu, 2, distance, "_FORMABSTX");
            SetPhotoMenuItem(menu, 3, angle, "DreheWagger");
            SetPhotoMenuItem(menu, 4,
                             GetMessageText(kMsgStyle, -20) + ":  " +
                                 GetMessageText(kStyles[s.HatchStyle >= 0 && s.HatchStyle <= 9 ? s.HatchStyle : 0].text,
                                                -39),
                             "_KREUZSCHRAFFUR");
            SetPhotoMenuItem(menu, 5, GetMessageText(kMsgDepthStep, -20) + ":  " + FormatPhotoValue(s.DepthStep),
                             "RelLLevel");
            SetPhotoMenuItem(menu, 6,
                             GetMessageText(kMsgContrast, -20) + " [-0,5..+0,5]:  " + FormatPhotoValue(s.Contrast),
                             "RelDZGraf");
            SetPhotoMenuItem(menu, 7, invert, "_GRAFINVERS");
            SetPhotoMenuItem(menu, 8, GetMessageText(kMsgHelp, -30), "HILFE_W", kPhotoItemHelp);
            SetPhotoMenuItem(menu, 9, GetMessageText(kMsgOk, -30), "OK", kPhotoItemOk);
            RunPhotoDialogMenu(menu);
            switch (menu.Choice) {
                case 0: exitCode = 3; break;
                case 1: {
                    int16_t number = s.LineTool;
                    // The number is taken over only when a tool was chosen within 0 .. 199;
                    // otherwise the old tool stays.
                    if (ChooseTool(number, 199, 0) && number >= 0 && number <= 199) {
                        s.LineTool = number;
                        LoadPhotoTool(number, tool);
                        // The result is not used here, so an unsuitable tool can stay selected;
                        // GenerateLineEngraving checks again and then refuses it.
                        CheckPhotoTool(tool);
                    }
                    break;
                }
                case 2:
                    s.LineDistance =
                        EditedPhotoValue(GetMessageText(kMsgLineDistance, -30), 2, s.LineDistance, 10, 500, 10, edit);
                    break;
                case 3:
                    s.HatchAngle = EditedPhotoValue(GetMessageText(kMsgAngle, -30), 3, s.HatchAngle, -90, 90, 5, edit);
                    break;
                case 4: {
                    const int16_t style = ChooseHatchStyle(menu.X, static_cast<int16_t>(menu.Y + 10 * 21));
                    // A cancelled style menu returns -1 and keeps the current style.
                    if (style >= 0) s.HatchStyle = style;
                    break;
                }
                case 5:
                    s.DepthStep =
                        EditedPhotoValue(GetMessageText(kMsgDepthStepEdit, -30), 5, s.DepthStep, 0.1f, 10, 0.2f, edit);
                    break;
                case 6:
                    s.Contrast = EditedPhotoValue(GetMessageText(kMsgContrast, -20) + " [+/-0,5]", 6, s.Contrast, -0.5f,
                                                  0.5f, 0.05f, edit);
                    break;
                case 7: s.Invert = s.Invert != 0 ? 0 : 1; break;
                case 8: ShowPhotoHelp(kLineEngravingCode); break;
                case 9:
                    WritePhotoSettings(s);
                    exitCode = 2;
                    break;
                default: break;
            }
            // This skips the menu below, which belongs to the power variant and numbers its
            // choices differently.
            continue;
        }
        SetPhotoMenuItem(menu, 1, distance, "_FORMABSTX");
        SetPhotoMenuItem(menu, 2, angle, "DreheWagger");
        SetPhotoMenuItem(menu, 3,
                         GetMessageText(kMsgLowerPower, -20) + " [0..20%]: " + FormatPhotoValue(s.PowerLow * 100),
                         "RelDZGraf");
        SetPhotoMenuItem(menu, 4,
                         GetMessageText(kMsgUpperPower, -20) + " [80..100%]: " + FormatPhotoValue(s.PowerHigh * 100),
                         "RelDZGraf");
        SetPhotoMenuItem(menu, 5, invert, "_GRAFINVERS");
        SetPhotoMenuItem(menu, 6, GetMessageText(kMsgHelp, -30), "HILFE_W", kPhotoItemHelp);
        SetPhotoMenuItem(menu, 7, GetMessageText(kMsgOk, -30), "OK", kPhotoItemOk);
        RunPhotoDialogMenu(menu);
        float percent = 0;
        switch (menu.Choice) {
            case 0: exitCode = 3; break;
            case 1:
                s.LineDistance =
                    EditedPhotoValue(GetMessageText(kMsgLineDistance, -30), 1, s.LineDistance, 10, 500, 10, edit);
                break;
            case 2:
                s.HatchAngle = EditedPhotoValue(GetMessageText(kMsgAngle, -30), 2, s.HatchAngle, -90, 90, 5, edit);
                break;
            case 3:
                // Powers are stored as shares but edited in percent, so 0.05 is offered as 5 and
                // divided by 100 again afterwards. The limits passed to the two editors, 0 to 20
                // and 80 to 100, keep the lower power clear of the upper one.
                percent = s.PowerLow * 100;
                EditPhotoValueTestSeam(GetMessageText(kMsgLowerPower, -30), 3, percent, 0, 20, 1, edit);
                s.PowerLow = percent / 100;
                break;
            case 4:
                percent = s.PowerHigh * 100;
                EditPhotoValueTestSeam(GetMessageText(kMsgUpperPower, -30), 4, percent, 80, 100, 1, edit);
                s.PowerHigh = percent / 100;
                break;
            case 5: s.Invert = s.Invert != 0 ? 0 : 1; break;
            case 6: ShowPhotoHelp(kLineJobCode); break;
            case 7:
                WritePhotoSettings(s);
                exitCode = 2;
                break;
            default: break;
        }
    }
}

// Builds the engraving from the stored settings. True means that the tool could be loaded and
// passed its check; errors from the relief steps are shown to the user but do not change the
// result.
bool GenerateLineEngraving(float& z, int variant) {
    z = kLeastSimulationHeight;
    const TPhotoSettings s = ReadPhotoSettings();
    TToolRecord tool{};
    if (!LoadPhotoTool(s.LineTool, tool) || !CheckPhotoTool(tool)) return false;
    // BuildLineEngravingPaths tests this shared status, so a value left from an earlier operation
    // would stop it.
    ReliefStatus = 0;
    // The inversion works on the relief file itself and is needed only while the offset copy is
    // made. RestoreRelief must follow directly, or the user's relief would stay inverted.
    if (s.Invert != 0) RunReliefTransform(ReliefFileName, 3);
    OffsetReliefByTool(ReliefFileName, kLineOffsetRelief, 2, tool.FrS, 0, tool.FrK, tool.SnR);
    if (s.Invert != 0) RestoreRelief();
    MillingZAbsolute = ReliefZAbsolute;
    const std::string target = WLayerFileName(0);
    // The header must be in the target before the paths, because the power path is appended to the
    // same file.
    WriteToolHeaderFile(tool, 0, target);
    TExtentsPair box{};
    GetReliefFileBox(kLineOffsetRelief, box);
    // The levels are counted over the height of the offset relief, which the lines are dropped
    // onto, and not over that of the original.
    const int32_t levels = LineEngravingLevelCount(box.Max.Z - box.Min.Z, s.DepthStep);
    BuildLineEngravingPaths(s, tool, variant, levels, z);
    // The offset relief serves this run only and is removed whether or not the paths were built.
    DeleteFileIfExists(kLineOffsetRelief);
    ShowReliefOpError(TakeReliefOpResult());
    return true;
}

bool RunPhotoLineEngraving(float& z, int variant) {
    z = kLeastSimulationHeight;
    if (!ReliefFilePresent(ReliefFileName)) {
        ShowErrorMessage(kMsgNoReliefData);
        return false;
    }
    RedrawInRect("", PlateRect, 7);
    uint8_t exitCode = 0;
    RunPhotoLineDialog(variant, exitCode);
    // Only OK goes on; after a cancel the layer file has not been touched by this function.
    if (exitCode != 2) return false;
    GenerateLineEngraving(z, variant);
    // The generator may have replaced z with the true height range. A photo sized to about 1 mm
    // would then give about 1, which is raised to 20 here.
    if (z < kLeastSimulationHeight) z = kLeastSimulationHeight;
    return true;
}

}  // namespace zevo
