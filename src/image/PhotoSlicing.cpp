/*
 * Turns the photo relief into hatch lines in work layer 0. SlicePhoto mirrors the relief, has
 * SliceLevel write an outline file for each grey level, puts the relief back and only then lets
 * HatchLevels fill the rings between neighbouring levels. The level files are the link between the
 * two passes, and a missing file means an empty level. The steps share CalcErrorCode, and an error
 * in it keeps the later steps from running. The tool header is begun before the hatch lines and
 * completed after them, because it records where they end.
 */
#include "image/PhotoSlicing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/WorkFiles.h"
#include "image/OutlineTracer.h"
#include "image/ScanFilters.h"
#include "image/ScanRaster.h"
#include "relief/ReliefSlicing.h"
#include "relief/ReliefTransforms.h"
#include "toolpath/HatchEngine.h"
#include "tooltable/ToolHeader.h"
#include "tooltable/ToolTableDialog.h"
#include "ui/ContourAreas.h"
#include "ui/ErrorReporter.h"
#include "ui/ParamForms.h"
#include "ui/ProgressBar.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr int kMostLevels = 32;
constexpr int16_t kHatchPen = 13;
constexpr int32_t kOutlineColour = 4;
constexpr int16_t kMsgSlicingTitle = 3280;
constexpr int16_t kMsgFirstCaption = 3281;
constexpr int16_t kMsgToolListTitle = 1509;
// An outline file with fewer records than this counts as an empty level and gets no level file.
constexpr int32_t kLeastOutlineRecords = 4;

// The form hands back its yes/no answers as floats; only exactly 1 counts as yes.
uint8_t YesNoByte(float value) { return value == 1.0f ? 'J' : 'N'; }

// One level: the cells at or above z into the scan raster, grown by one pixel and traced
// into the level file. Nothing is left when the level holds no picture.
void SliceLevel(int pen, float z, const std::string& file, const TReliefHeader& h, const TExtentsPair& box) {
    // Cleared so that the tests below see only this level's errors. The loop in SlicePhoto has
    // already checked the code left by the level before.
    CalcErrorCode = 0;
    if (SliceReliefToScan(ReliefFileName, kScanFile, true, -z) <= 0 || CalcErrorCode != 0 || !IsScanPresent()) return;
    GrowScanInk();
    // The outlines are built in the scratch file and get the level's name only after the record
    // count is checked, so an early return creates no level file.
    CreateEmptyFile(kScratchFile);
    TraceOutlines(ScanZoomFactor, ScanFirstScreenRow, ScanZoomReduced != 0, h.CellSizeX, h.CellSizeY,
                  box.Min.X - 3 * h.CellSizeX, box.Min.Y - 2 * h.CellSizeY, kScratchFile);
    if (CalcErrorCode != 0 || GetRecordCount(kScratchFile) < kLeastOutlineRecords) return;
    TVectorArray array;
    LoadVectorArray(kScratchFile, array);
    OrderShortPieces(array, static_cast<uint16_t>(std::clamp(pen, 0, 255)), ViewScaleY > 0 ? 1 / ViewScaleY : 1.0f);
    FreeVectorArray(array);
    // The rename needs the name to be free. It also takes the scratch file away, so an empty one
    // is created again for the next level.
    DeleteFileIfExists(file);
    RenameFileTo(kScratchFile, file);
    CreateEmptyFile(kScratchFile);
}

// The hatching of the levels: each level's ring in its directions into WLayer0.TMP.
void HatchLevels(const TSlicingSettings& s, const TExtentsPair& box, const TReliefHeader& h) {
    const int n = s.LevelCount;
    const std::string target = WLayerFileName(0);
    StartProgress(n);
    for (int i = 1; i <= n && CalcErrorCode == 0; ++i) {
        THatchParams params{};
        params.MinX = box.Min.X - 0.01f - 2 * h.CellSizeX;
        params.MaxX = box.Max.X + 0.01f;
        params.MaxY = box.Max.Y + 0.01f + 2 * h.CellSizeY;
        params.MinY = box.Min.Y - 0.01f - 2 * h.CellSizeY;
        params.Spacing = SliceLevelSpacing(s, i);
        // The overlap is a percentage of the line spacing: a spacing of 0.4 with an overlap of 50
        // gives 0.2.
        params.EndDistance = params.Spacing * s.Overlap / 100;
        params.BoxFromData = 1;
        params.LinkLines = s.HatchOption == 'J' ? 1 : 0;
        params.Zoned = 1;
        params.OneWay = 0;
        const THatchParams saved = params;
        const std::string level = SliceLevelFileName(i);
        // The last level has no successor, so its own outlines are hatched alone instead of a
        // ring.
        const std::string next = i < n ? SliceLevelFileName(i + 1) : std::string();
        const int k = s.HatchDirections;
        const double base = SliceLevelAngle(s, i) * M_PI / 180.0;
        // The directions divide a half turn evenly, since a line turned by 180 degrees runs the
        // same way again. With three directions and a base of 0 they are 0, 60 and 120 degrees. A
        // count outside 1 to 6 hatches nothing, which also keeps the division by k valid.
        for (int j = 0; k >= 1 && k <= 6 && j < k && CalcErrorCode == 0; ++j) {
            params.Angle = static_cast<float>(std::fmod(base + j * M_PI / k, 2 * M_PI));
            // Emptied for each direction, so that a missing level file cannot leave the previous
            // outlines in the source.
            CreateEmptyFile(kHatchSourceFile);
            if (FileOrMatchExists(level)) CopyVectorFile(level, kHatchSourceFile, kCopyReplace, kHatchPen);
            if (!next.empty() && FileOrMatchExists(next)) CopyVectorFile(next, kHatchSourceFile, 0, kHatchPen);
            uint8_t error = 0;
            HatchContourFile(kHatchSourceFile, kHatchLinesFile, kHatchPen, params, error);
            if (error != 0) {
                CalcErrorCode = error + 20;
            } else {
                CopyVectorFile(kHatchLinesFile, target, 0, kHatchPen);
            }
            // Each direction starts from the same parameters; only the angle differs.
            params = saved;
        }
        if (s.AddOutlines == 'J' && FileOrMatchExists(level)) CopyVectorFile(level, target, 0, kOutlineColour);
        UpdateProgress(i);
    }
    ClearProgressBar();
}

}  // namespace

std::string SliceLevelFileName(int b) {
    // Clamping keeps the number at two digits at most: 7 gives FotoSch07.TMP.
    std::string digits = std::to_string(std::clamp(b, 0, 99));
    if (digits.size() < 2) digits = "0" + digits;
    return "FotoSch" + digits + ".TMP";
}

float SliceLevelSpacing(const TSlicingSettings& s, int d) {
    // The spacing shrinks as d grows. With 8 levels, FrS 0.1 and both settings at 0, level 1 gets
    // 1 * 8 * 0.1 * 2 = 1.6 and level 8 gets 0.2. DensityA must stay above -25; the form's lower
    // limit of -20 makes the first factor 5.
    const float n = static_cast<float>(s.LevelCount);
    return 25 / (s.DensityA + 25) * n / static_cast<float>(d) * s.SlicingTool.FrS * (s.SpacingB / 20 + 2);
}

float SliceLevelAngle(const TSlicingSettings& s, int d) {
    // With 4 levels, mode -2 gives 135, 90, 45 and 0 degrees. Mode -1 mirrors the odd levels and
    // gives 45, 90, 135 and 0. Any other mode is itself the angle in degrees for all levels.
    const float turn = (1 - static_cast<float>(d) / static_cast<float>(s.LevelCount)) * 180;
    if (s.AngleMode == -2) return turn;
    if (s.AngleMode == -1) return d % 2 == 0 ? turn : 180 - turn;
    return static_cast<float>(s.AngleMode);
}

// CalcErrorCode must be 0 on entry, because the level loop tests it before the first slice. The
// old work layers are deleted before the height check, so a refused photo leaves none behind.
bool SlicePhoto(const TSlicingSettings& s, std::string* levelsOut) {
    for (int n = 0; n <= 15; ++n) DeleteFileIfExists(WLayerFileName(n));
    TReliefHeader h{};
    ReadReliefHeaderQuiet(ReliefFileName, h);
    TExtentsPair box{};
    GetReliefExtents(h, box, true);
    // The clamp protects the division below from a stored count of 0. The clamped count is later
    // copied into the settings for HatchLevels, so both passes use the same levels.
    const int n = std::clamp<int>(s.LevelCount, 1, kMostLevels);
    const float step = (box.Max.Z - box.Min.Z) / static_cast<float>(n);
    // Without a height range the levels would never pass the bottom of the photo.
    if (!(step > 0) || h.MaxRaw <= h.MinRaw) {
        ShowErrorMessage(kMsgFlatPhoto);
        return false;
    }
    // The backup comes first, since the transform reads it and writes over the relief. The range
    // is then renewed before the mirrored extents are taken from the header.
    BackupRelief();
    TransformReliefStream(kReliefWorkBackupFile, ReliefFileName, 3);
    UpdateReliefFileRange(ReliefFileName);
    TReliefHeader mirrored{};
    ReadReliefHeaderQuiet(ReliefFileName, mirrored);
    TExtentsPair mirroredBox{};
    GetReliefExtents(mirrored, mirroredBox, true);
    StartProgress(n);
    // In the mirrored relief the dark parts of the photo are high: level b, at the middle of
    // step b from the top, holds everything at least that dark.
    for (int b = 1; b <= n && CalcErrorCode <= 0; ++b) {
        // With a height range of 8 and 4 levels the step is 2, so the slices lie 1, 3, 5 and 7
        // below the top of the mirrored relief.
        const float z = mirroredBox.Max.Z - step / 2 - static_cast<float>(b - 1) * step;
        if (levelsOut != nullptr) *levelsOut += FormatNumber(1, 3, z) + ";";
        SliceLevel(GetPenColour(static_cast<int16_t>(b)), z, SliceLevelFileName(b), h, box);
        UpdateProgress(b);
    }
    ClearProgressBar();
    // Restored before the error test, so that a failed slice does not leave the mirrored photo
    // behind.
    RestoreRelief();
    if (CalcErrorCode == 0) {
        TSlicingSettings levels = s;
        levels.LevelCount = static_cast<int16_t>(n);
        const std::string target = WLayerFileName(0);
        CreateEmptyFile(target);
        uint8_t channel = 0;
        OpenChannel(target, 1, channel, 2);
        TToolHeader header{};
        int32_t start = 0, start2 = 0;
        if (channel != 0) {
            WriteToolHeader(0, channel, s.SlicingTool, 40.0f, header, start, start2);
            // The channel is closed while HatchLevels adds lines to the file by name; it is opened
            // again to complete the header.
            CloseChannel(channel);
        }
        HatchLevels(levels, box, h);
        CreateEmptyFile(kScanFile);
        DeleteFileIfExists(kHatchSourceFile);
        DeleteFileIfExists(kHatchLinesFile);
        CreateEmptyFile(kScratchFile);
        OpenChannel(target, 1, channel, 2);
        if (channel != 0) {
            SeekChannelEnd(channel);
            const int32_t end = FileSizeChecked(ChannelFiles[channel - 1]);
            TWorldRect extents;
            // The header gets the box of the photo, not the measured extent of the hatch lines.
            extents.X1 = box.Min.X, extents.Y1 = box.Min.Y, extents.X2 = box.Max.X, extents.Y2 = box.Max.Y;
            FinishToolHeader(channel, extents, header, start, end);
            CloseChannel(channel);
        }
        for (int b = 1; b <= n; ++b) DeleteFileIfExists(SliceLevelFileName(b));
    }
    RedrawInRect("", PlateRect, 4);
    ReportCalcError();
    ClearHeader();
    return true;
}

bool RunPhotoSlicing() {
    if (!CheckReliefPresent()) return false;
    CalcErrorCode = 0;
    TSlicingSettings s{};
    ReadParamSection(kSlicingSettingsSection, &s, sizeof s);
    TParamForm form{};
    auto caption = [](int i) { return GetMessageText(static_cast<int16_t>(kMsgFirstCaption + i), -39); };
    form[0] = MakeParamField(caption(0), 'I', 8, s.LevelCount, 1, 32, 0);
    form[1] = MakeParamField(caption(1), 'S', 8, s.DensityA, -20, 100, 3);
    form[2] = MakeParamField(caption(2), 'S', 8, s.SpacingB, -20, 100, 3);
    form[3] = MakeParamField(caption(3), 'S', 8, s.Overlap, 0, 100, 3);
    form[4] = MakeParamField(caption(4), 'I', 8, s.AngleMode, -2, 180, 0);
    form[5] = MakeParamField(caption(5), 'I', 8, s.HatchDirections, 1, 6, 0);
    form[6] = MakeYesNoField(caption(6), s.HatchOption == 'J', 5);
    form[7] = MakeYesNoField(caption(7), s.AddOutlines == 'J', 5);
    RunParameterFormPlain(GetMessageText(kMsgSlicingTitle, -39), form, 8);
    if (ExitCode(form) == 3) {
        CalcErrorCode = 1;
        return false;
    }
    s.LevelCount = static_cast<int16_t>(std::nearbyint(form[0].Value));
    s.DensityA = form[1].Value;
    s.SpacingB = form[2].Value;
    s.Overlap = form[3].Value;
    s.AngleMode = static_cast<int16_t>(std::nearbyint(form[4].Value));
    s.HatchDirections = static_cast<int16_t>(std::nearbyint(form[5].Value));
    s.HatchOption = YesNoByte(form[6].Value);
    s.AddOutlines = YesNoByte(form[7].Value);
    // Saved before the tool list opens, so cancelling there keeps the values entered in the form.
    // The section is written again once the tool is chosen.
    WriteParamSection(kSlicingSettingsSection, &s, sizeof s);
    std::vector<TToolRecord> tools(200);
    for (int16_t i = 0; i < 200; ++i) InitToolRecord(tools[static_cast<size_t>(i)], GetPenColour(i));
    tools[0] = s.SlicingTool;
    int16_t index = 0;
    if (!ChooseToolFromList(kMsgToolListTitle, tools.data(), index, 0, 0)) {
        CalcErrorCode = 1;
        return false;
    }
    s.SlicingTool = tools[0];
    WriteParamSection(kSlicingSettingsSection, &s, sizeof s);
    SlicePhoto(s);
    return true;
}

}  // namespace zevo
