/*
 * Keeps the general and screen settings in two forms: packed sections in the parameter store and
 * the globals that running code reads. The DefaultSection routines write only to the store;
 * ApplyGeneralSettings then copies the stored values into the globals, so new defaults take effect
 * only after it has run. ResetGeneralSettings goes the other way round the store and puts the
 * globals back to their start values. The title line mixes both sources with the relief file and
 * the tool of the current layer.
 */
#include "core/GeneralSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"

namespace zevo {

// The start values from here to CursorCircleRadiusMm are repeated in ResetGeneralSettings; a
// change to one needs the same change there.
float GridStepX = 0;
float GridStepY = 0;
int16_t ArcPrecision = 0;
uint8_t CurveResolution = 0;
// 24 steps per full turn divided by 2 pi, which is what SetArcResolution computes for a level
// without a row of its own.
float ArcStepsPerRadianMin = 3.8197186f;
float ArcStepsPerRadianMax = 80.0f;
uint8_t DisplayFlags = 0;
int16_t BackgroundContrast = 8;
uint8_t WarnOn3DPoints = 0;
uint8_t WarnOnToolRecords = 0;
uint8_t ShowObjectHandles = 0;
uint16_t SnapRadiusPixels = 0;
int16_t SnapMode = -1;
uint8_t MenuPanelStyle = 3;
uint8_t ReliefZAbsolute = 0;
int16_t ReliefObjectLayer = 0;
uint8_t PointMarkLevel = 0;
uint8_t ViewSetting = 0;
uint8_t GuideLineSnapOn = 0;
int32_t DeviceCoordinateLimit = 16000;
int32_t FilledContourCapacity = 8000;
int16_t NcSetting = 0;
uint8_t SoundMode = 0;
float CursorCircleRadiusMm = 0;
Hook<void()> ApplyViewSettingsHook;

namespace {

constexpr double kTwoPi = 6.283185307179586;
// The most layers LayerRecordCount has room for.
constexpr int kMaxLayerCount = 51;
// A level outside the table: the arc step limits of the "any other" rows.
constexpr int kArcLevelUnset = 0;

// The relief working file and the part of its header the title reads.
constexpr size_t kReliefHeaderSize = 128;
// Byte offsets into the header. The two counted strings close it exactly: 55 + 1 + 8 = 64 is where
// the title starts, and 64 + 1 + 63 = 128 is the header size.
constexpr size_t kReliefRowsAt = 2;
constexpr size_t kReliefColumnsAt = 4;
constexpr size_t kReliefCellSizeXAt = 10;
constexpr size_t kReliefCellSizeYAt = 14;
constexpr size_t kReliefCodeAt = 55;  // counted string of at most 8
constexpr size_t kReliefTitleAt = 64;  // counted string of at most 63

// Copies the bytes instead of casting the pointer, because fields such as the float at offset 10
// are not aligned for their type.
template <typename T>
T ReadAt(const uint8_t* bytes, size_t offset) {
    T v;
    std::memcpy(&v, bytes + offset, sizeof v);
    return v;
}

std::string CountedAt(const uint8_t* bytes, size_t offset, size_t capacity) {
    // The length byte comes from a file and may exceed the field; limiting it to the capacity
    // keeps the read inside the header.
    const size_t n = std::min<size_t>(bytes[offset], capacity);
    return std::string(reinterpret_cast<const char*>(bytes + offset + 1), n);
}

// A number with 3 decimals and a decimal point, whatever the locale.
std::string Fixed3(double value) {
    // Any float fits, since the largest has 39 digits before the point. A double that needs more
    // than 64 characters makes to_chars fail and gives "0.000".
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    if (r.ec != std::errc()) return "0.000";
    return std::string(buffer, r.ptr);
}

TScreenSettings ReadScreenSettings() {
    TScreenSettings s;
    ReadParamSection(kScreenSection, &s, sizeof s);
    return s;
}

// The part of the title that names the working relief: " - {w mm x h mm}" and its title.
std::string ReliefTitlePart() {
    // These texts stand when the relief file is missing or its header cannot be read in full,
    // giving {0.0mm x 0.0mm}.
    std::string width = "0.0", height = "0.0", title;
    const std::string name = WorkFilePath(kReliefWorkFile);
    if (FileExistsPlain(name)) {
        uint8_t header[kReliefHeaderSize] = {};
        TFileVar f;
        // FileMode is global, so it is changed only around this one open and put back at once;
        // otherwise later opens elsewhere would inherit the 0.
        const uint8_t previousMode = FileMode;
        FileMode = 0;
        AssignFile(f, name);
        ResetFile(f, 1);
        FileMode = previousMode;
        uint32_t done = 0;
        if (f.IsOpen()) {
            BlockRead(f, header, kReliefHeaderSize, done);
            CloseFile(f);
        }
        TakeIOResult();  // a relief that cannot be read only leaves the size at 0.0
        // A header that was read only in part is ignored as a whole, so the title never shows a
        // mix of real fields and zero bytes.
        if (done == kReliefHeaderSize) {
            const std::string code = CountedAt(header, kReliefCodeAt, 8);
            title = code + (code.empty() ? "" : " : ") + CountedAt(header, kReliefTitleAt, 63);
            const int rows = ReadAt<uint16_t>(header, kReliefRowsAt);
            const int columns = ReadAt<uint16_t>(header, kReliefColumnsAt);
            // The counts are grid points, and the size spans the gaps between them: 201 columns
            // with a cell size of 0.5 give 200 * 0.5 = "100.000".
            width = Fixed3(static_cast<float>(columns - 1) * ReadAt<float>(header, kReliefCellSizeXAt));
            height = Fixed3(static_cast<float>(rows - 1) * ReadAt<float>(header, kReliefCellSizeYAt));
        }
    }
    std::string part = " - {" + width + "mm x " + height + "mm}";
    if (!title.empty()) part += " - \"" + title + "\"";
    return part;
}

// The texts begin with a blank because BuildTitleLine appends them directly to the product word. A
// kind outside 1 to 7 adds nothing.
const char* SignKindText(int16_t kind) {
    switch (kind) {
        case 1: return " (label)";
        case 2: return " (plate)";
        case 3: return " (serial plate)";
        case 4: return " (panel)";
        case 5: return " (2D-mill)";
        case 6: return " (3D-stamp)";
        case 7: return " (relief)";
        default: return "";
    }
}

// The tool of the current layer as the title shows it: ` - "name"` cut to 30 characters,
// "NO TOOL!" for a tool without number and depth, nothing for a nameless tool.
std::string ToolTitlePart() {
    TToolRecord tool;
    GetToolRecord(tool, CurrentLayer);
    std::string name = tool.Name.str();
    if (name.size() > 30) name.resize(30);
    // Trimmed after the cut, since cutting at 30 can leave blanks at the new end. A name of blanks
    // becomes empty here and is then left out of the title.
    TrimTrailingBlanks(name);
    // Replaces a stored name as well, so it has to come before the test for an empty name.
    if (tool.WSt == 0 && tool.FEt == 0.0f) name = "NO TOOL!";
    if (name.empty()) return "";
    std::string part = " - \"" + name + "\"";
    // This limit counts the 4 characters before the name and the closing quote, so a name of up to
    // 25 characters fits whole.
    if (part.size() > 30) part.resize(30);
    return part;
}

std::string ProjectName() {
    // Section 26 is kProjectNameSection of core/FolderSections.h. Its factory default is
    // WorkFolder, so until a project name is stored the title shows that folder.
    ShortString<255> project;
    ReadParamSection(26, &project, sizeof project);
    return project.str();
}

}  // namespace

// ---- Section defaults ------------------------------------------------------------------

void DefaultSection0() {
    TGeneralSettings s;
    ReadParamSection(kGeneralSection, &s, sizeof s);  // keeps the reserved fields
    s.Value0 = 0.0f;
    s.ParallelWidth = 1.0f;
    s.ParallelCount = 3;
    s.WidthDistance = 0.5f;
    s.DotSpacing = 1.0f;
    s.SymbolKind = 2;
    s.SymbolWidth = 0.1f;
    s.SymbolHeight = 0.1f;
    s.ArcFitTolerance = 0.01f;
    s.IsoImportOptions = 5;
    s.Text32 = "";
    s.Value56 = 2;
    s.DepthOfCutA = 0.0f;
    s.DepthOfCutB = 1.0f;
    s.Value65 = 2;
    s.ReliefRampAngle = 30.0f;
    s.Value71 = 90.0f;
    s.Value75 = 2.0f;
    s.Value79 = 3;
    s.Value81 = 1.0f;
    s.PatternDropDepth = 0.1f;
    s.ReliefPathTolerance = 0.001f;
    s.Char93 = 'N';
    s.Char94 = 'J';
    // This limit and the capacity below equal the start values of their globals, so factory
    // defaults leave both as they are at start-up.
    s.DeviceCoordinateLimit = 16000;
    s.FilledContourCapacity = 8000;
    s.LayerDrawFlags = 8;
    s.Options104 = 12;
    s.Value105 = 0;
    s.Options106 = 6;
    s.Value107 = 1;
    s.Value108 = 0.01f;
    s.CornerRadius = 0.5f;
    s.CornerKind = 1;
    s.MeasureRefX = 0.0f;
    s.MeasureRefY = 0.0f;
    s.Value125 = 1.0f;
    s.Value129 = 0.2f;
    s.Value133 = 0;
    s.Value134 = 1;
    s.Value136 = 1;
    s.LayoutMirror = 2;
    s.Value139 = 10.0f;
    s.Value143 = 10.0f;
    s.EpsPaintMode = 2;
    s.EpsCurveForm = 2;
    s.NcSetting = 0;
    WriteParamSection(kGeneralSection, &s, sizeof s);
}

void DefaultSection3() {
    TScreenSettings s = ReadScreenSettings();  // keeps the bytes the defaults do not set
    s.GridStepX = 0.0f;
    s.GridStepY = 0.0f;
    // Reaches the global ArcPrecision, but not the arc step limits, which ApplyGeneralSettings
    // sets without regard to the stored level.
    s.ArcPrecision = 26;
    s.CurveResolution = 10;
    s.DisplayFlags = 0;
    // Not the start value of the global, which is 8. MenuPanelStyle (2 against 3) and
    // PointMarkLevel (1 against 0) differ in the same way, so the globals change when these
    // defaults are applied.
    s.BackgroundContrast = 5;
    s.SoundMode = 2;
    s.PlateRect.X1 = 0.0f;
    s.PlateRect.Y1 = 0.0f;
    s.PlateRect.X2 = 100.0f;
    s.PlateRect.Y2 = 100.0f;
    s.PlateMargins.Op1 = 7;
    s.PlateMargins.X1 = 10.0f;
    s.PlateMargins.Y1 = 11.0f;
    s.PlateMargins.X2 = 10.0f;
    s.PlateMargins.Y2 = 9.0f;
    s.ReliefColourScheme = 1006;
    s.ScreenColourScheme = 2;
    s.CursorCircleRadius = 0.0f;
    s.PickBoxHalfSize = 0;
    s.SnapMode = -1;
    // A count, while MaxLayer is the highest layer number: 32 becomes MaxLayer 31.
    // ApplyGeneralSettings first limits the count to 1 to 51, so a stored 0 gives layer 0 only and
    // a stored 200 gives 50.
    s.LayerCount = 32;
    s.Value61 = 0;
    s.Value62 = 1;
    s.MenuPanelStyle = 2;
    s.PrintFit = 'J';
    s.PrintKind = 'N';
    s.PrintFrame = 'N';
    s.PrintFooter = 'N';
    s.PrintMargin = 0.0f;
    s.PrintColouredPens = 'J';
    s.PrintLineWidth = 1;
    s.BitmapWidth = 1024;
    s.BitmapHeight = 768;
    s.JpegQuality = 50;
    s.ReliefZAbsolute = 0;
    s.WarnOn3DPoints = 1;
    s.WarnOnToolRecords = 1;
    s.ScreenSwitch = 1;
    s.ShowRulers = 1;
    s.ShowTopBar = 1;
    s.AskSaveAtExit = 1;
    s.ReliefObjectLayer = 15;
    s.Value90 = 1;
    s.Char91 = 'L';
    s.Value92 = 10.0f;
    s.Value96 = 10.0f;
    s.HintDelay = 10;
    s.PointMarkLevel = 1;
    s.Value103 = 1;
    s.ViewSetting = 2;
    s.Value106 = 1;
    s.SignKind = 0;
    s.Value110 = 0;
    s.Value112 = 0;
    s.Value114 = 0;
    s.Value116 = 2;
    s.Value118 = 0;
    WriteParamSection(kScreenSection, &s, sizeof s);
}

// Uses SetOutputMode, so the default and later changes go through the same one-byte write.
void DefaultSection69() { SetOutputMode(1); }

void DefaultSection71() {
    const TMenuStyleSettings s{0, 1.0f, 1};
    WriteParamSection(kMenuStyleSection, &s, sizeof s);
}

void DefaultSection74() {
    // Each row holds the first five fields of a TGradientRecord; the remaining two are 0 for all
    // eight gradients and are added in the loop.
    static const float kFactory[8][5] = {
        {0.0f, 0.0f, 0.0f, 0.0f, 100.0f},     {127.0f, 40.0f, -127.0f, 0.0f, 40.0f},
        {0.0f, 0.0f, 127.0f, 0.0f, 0.0f},     {0.0f, 127.0f, 0.0f, 0.0f, 0.0f},
        {127.0f, -127.0f, -127.0f, 0.0f, 0.0f}, {127.0f, 127.0f, -127.0f, 0.0f, 0.0f},
        {-127.0f, 127.0f, 127.0f, 0.0f, 0.0f}, {127.0f, -127.0f, 127.0f, 0.0f, 0.0f},
    };
    TUserGradients g;
    for (int i = 0; i < 8; ++i) {
        const float* f = kFactory[i];
        g.Gradients[i] = TGradientRecord{f[0], f[1], f[2], f[3], f[4], 0.0f, 0};
    }
    WriteParamSection(kUserGradientSection, &g, sizeof g);
}

// ---- Applying the store -----------------------------------------------------------------

void ApplyGeneralSettings() {
    // Works on one copy of the section, so the screen values taken below belong to the same stored
    // state.
    const TScreenSettings s = ReadScreenSettings();
    GridStepX = s.GridStepX;
    GridStepY = s.GridStepY;
    ArcPrecision = s.ArcPrecision;
    CurveResolution = s.CurveResolution;
    // The arc step limits stay those of the "any other" rows, whatever level is stored:
    // arcs keep the point density the program has always given them.
    SetArcResolution(kArcLevelUnset);
    // Clears bits 4 and 5 in the global only; the stored byte keeps them. A stored 0x35 becomes
    // 0x05.
    DisplayFlags = static_cast<uint8_t>(s.DisplayFlags & ~0x30);
    BackgroundContrast = s.BackgroundContrast;
    SoundMode = s.SoundMode;
    WarnOn3DPoints = s.WarnOn3DPoints;
    WarnOnToolRecords = s.WarnOnToolRecords;
    // The stored field and the global have different names: ScreenSwitch is what sets
    // ShowObjectHandles.
    ShowObjectHandles = s.ScreenSwitch;
    PlateRect = s.PlateRect;
    PlateMargins = s.PlateMargins;
    // A damaged count would let layer numbers run past the layer tables.
    MaxLayer = static_cast<uint8_t>(std::clamp<int>(s.LayerCount, 1, kMaxLayerCount) - 1);
    CursorCircleRadiusMm = s.CursorCircleRadius;
    // Runs in the middle of the copying: grid, display flags, plate, MaxLayer and cursor circle
    // are already new, while the pick box, snap, menu, relief and view values below are still the
    // previous ones. Code behind the hook can rely only on the first group.
    ApplyViewSettingsHook();
    PickBoxHalfSize = s.PickBoxHalfSize;
    // The same stored size serves both as pick box and as snap radius, so the two cannot be set
    // apart through the store.
    SnapRadiusPixels = s.PickBoxHalfSize;
    SnapMode = s.SnapMode;
    MenuPanelStyle = s.MenuPanelStyle;
    ReliefZAbsolute = s.ReliefZAbsolute;
    ReliefObjectLayer = s.ReliefObjectLayer;
    PointMarkLevel = s.PointMarkLevel;
    ViewSetting = s.ViewSetting;

    uint8_t guideSection[443];
    ReadParamSection(1, guideSection, sizeof guideSection);
    // Both bytes must be non-zero for snapping to be on; either one at 0 turns it off.
    GuideLineSnapOn = guideSection[440] != 0 && guideSection[441] != 0 ? 1 : 0;

    TGeneralSettings g;
    ReadParamSection(kGeneralSection, &g, sizeof g);
    DeviceCoordinateLimit = g.DeviceCoordinateLimit;
    FilledContourCapacity = g.FilledContourCapacity;
    NcSetting = g.NcSetting;

    // Only the start of the section is read: 12 bytes end exactly behind the float at offset 8.
    uint8_t ncHead[12];
    ReadParamSection(14, ncHead, sizeof ncHead);
    RotaryAxisDiameter = ReadAt<float>(ncHead, 8);
}

// Chooses the lower and upper limit from two separate tables, both in steps per full turn. A level
// may have a row in one and not in the other: level 8 takes the general lower limit of 24 but its
// own upper limit of 45. Level 12 gives 24 and 72 steps, stored as about 3.82 and 11.46 per
// radian.
void SetArcResolution(int level) {
    double minSteps = 24.0;
    if (level == 3) minSteps = 8.0;
    else if (level == 4) minSteps = 9.0;
    else if (level == 5) minSteps = 72.0 / 7.0;
    else if (level == 6) minSteps = 12.0;
    else if (level == 7) minSteps = 180.0 / 11.0;

    double maxSteps = 0;  // 0: the upper limit is 80 steps per radian
    if (level >= 3 && level <= 4) maxSteps = 36.0;
    else if (level <= 6 && level >= 5) maxSteps = 40.0;
    else if (level >= 7 && level <= 8) maxSteps = 45.0;
    else if (level == 9) maxSteps = 360.0 / 7.0;
    else if (level == 10) maxSteps = 720.0 / 13.0;
    else if (level == 11) maxSteps = 60.0;
    else if (level == 12) maxSteps = 72.0;
    else if (level >= 13 && level <= 14) maxSteps = 80.0;
    else if (level == 15) maxSteps = 90.0;
    else if (level == 16) maxSteps = 720.0 / 7.0;
    else if (level == 17) maxSteps = 120.0;
    else if (level >= 18 && level <= 19) maxSteps = 144.0;
    else if (level >= 20 && level <= 24) maxSteps = 180.0;
    else if (level >= 25 && level <= 29) maxSteps = 240.0;
    else if (level >= 30 && level <= 39) maxSteps = 288.0;
    else if (level >= 40 && level <= 49) maxSteps = 360.0;
    else if (level >= 50 && level <= 59) maxSteps = 400.0;
    else if (level >= 60 && level <= 69) maxSteps = 450.0;
    else if (level >= 70 && level <= 80) maxSteps = 3600.0 / 7.0;

    ArcStepsPerRadianMin = static_cast<float>(minSteps / kTwoPi);
    // The fallback of 80 is already per radian, about 503 steps per turn, and therefore must not
    // be divided by 2 pi. Level 0 ends here and yields the start values of both limits.
    ArcStepsPerRadianMax = maxSteps > 0 ? static_cast<float>(maxSteps / kTwoPi) : 80.0f;
}

uint8_t GetOutputMode() {
    // Set beforehand, so the result is 0 if the read leaves the byte untouched.
    uint8_t mode = 0;
    ReadParamSection(kOutputKindSection, &mode, 1);
    return mode;
}

void SetOutputMode(uint8_t mode) { WriteParamSection(kOutputKindSection, &mode, 1); }

uint16_t GetPlateContrastColour() { return PlateColour == 274 ? 15 : 8; }

std::string FormatThousandths(float value) {
    // The division is done in float and the rounding to 3 decimals hides its error: 6100 gives
    // 6.0999999 and prints as " 6.100". The leading blank separates it from the word before it.
    std::string number = Fixed3(static_cast<double>(value / 1000.0f));
    if (number.size() < 4) number.insert(0, 4 - number.size(), ' ');
    return " " + number;
}

// ---- Title line ---------------------------------------------------------------------------

std::string BuildTitleLine(float version) {
    // In this mode the title shows the working relief instead of the project, plate and tool, and
    // neither the screen section nor the tool record is read.
    if (WorkspaceMode == 1) return std::string(kProductWord) + FormatThousandths(version) + ReliefTitlePart();
    const TScreenSettings s = ReadScreenSettings();
    // The plate size comes from the global PlateRect, while the sign kind comes from the store. A
    // plate change therefore shows at the next title update even before it is stored, but a new
    // sign kind must be written first. With the factory plate of 0 to 100 both sides read
    // "100.000".
    const std::string width = Fixed3(static_cast<double>(PlateRect.X2 - PlateRect.X1));
    const std::string height = Fixed3(static_cast<double>(PlateRect.Y2 - PlateRect.Y1));
    return std::string(kProductWord) + SignKindText(s.SignKind) + FormatThousandths(version) + " - [" +
           ProjectName() + "] - {" + width + "mm x " + height + "mm}" + ToolTitlePart();
}

void UpdateTitleLine(float version) { SetWindowCaption(BuildTitleLine(version)); }

// Reads nothing from the store. PlateRect, PlateMargins, MaxLayer, PickBoxHalfSize and
// RotaryAxisDiameter are also set by ApplyGeneralSettings but are not reset here, and
// ApplyViewSettingsHook stays assigned and is not called.
void ResetGeneralSettings() {
    SoundMode = 0;
    CursorCircleRadiusMm = 0;
    GridStepX = GridStepY = 0;
    ArcPrecision = 0;
    CurveResolution = 0;
    ArcStepsPerRadianMin = 3.8197186f;
    ArcStepsPerRadianMax = 80.0f;
    DisplayFlags = 0;
    BackgroundContrast = 8;
    WarnOn3DPoints = 0;
    WarnOnToolRecords = 0;
    ShowObjectHandles = 0;
    SnapRadiusPixels = 0;
    SnapMode = -1;
    MenuPanelStyle = 3;
    ReliefZAbsolute = 0;
    ReliefObjectLayer = 0;
    PointMarkLevel = 0;
    ViewSetting = 0;
    GuideLineSnapOn = 0;
    DeviceCoordinateLimit = 16000;
    FilledContourCapacity = 8000;
    NcSetting = 0;
}

}  // namespace zevo
