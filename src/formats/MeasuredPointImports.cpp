/*
 * Takes measured points from text, NC, DXF and vector files and makes the working relief from
 * them. A chooser gets the file and, where several formats are possible, picks the reader by
 * extension. The reader writes the points as vector records into a work file, unless the chosen
 * file already holds such records. ImportPointsIntoRelief then checks their extents, shows them,
 * runs the relief dialog and rasterizes. Readers report through the globals CalcErrorCode and
 * ReliefStatus, so these have to be read before a later step resets them. The work files are
 * shared between imports, so one run overwrites the points of another.
 */
#include "formats/MeasuredPointImports.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/DamagedFiles.h"
#include "core/GeneralSettings.h"
#include "core/LayerValidation.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "drawing/ProjectedView.h"
#include "formats/DinIsoImport.h"
#include "formats/DxfReader.h"
#include "formats/MeasuredPointFiles.h"
#include "relief/NewRelief.h"
#include "relief/ReliefCommands.h"
#include "relief/ReliefWork.h"
#include "relief/VectorFileRelief.h"
#include "reliefformats/PointTextImport.h"
#include "platform/Files.h"
#include "ui/FileDlg.h"
#include "ui/ParamForms.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

// Used for both gap arguments by the imports that do not work out a gap of their own.
constexpr int16_t kDefaultGap = 4;
constexpr int16_t kLineModeHigher = 1;
constexpr int16_t kLineModeLower = 2;
constexpr uint8_t kKindAnyFile = 10;
constexpr uint8_t kKindLg1 = 2;
constexpr uint8_t kKindWinPcNc = 23;
constexpr uint8_t kKindNcGraf = 24;
constexpr uint8_t kKindKuhlmann = 25;
constexpr uint8_t kDinIsoReliefFlags = kDinIsoFixedOptions | kDinIsoNoZShift;  // 18
constexpr int kMirrorSurfaceLayer = 11;
// FloatReliefMode decides which of the two goes to the rasterizer as the empty value, so the value
// has to fit the kind of relief being made.
constexpr float kFloatEmpty = -9999.999f;
constexpr float kRawEmpty = -32767.0f;

constexpr int16_t kMsgReliefWord = 2029;
constexpr int16_t kMsgNoObjects = 42;
constexpr int16_t kMsgAsciiCaption = 2650;
constexpr int16_t kMsgAsciiLineMode = 2651;
constexpr int16_t kMsgAsciiBreakMode = 2652;
constexpr int16_t kMsgAsciiLineModes = 2653;   // 2653, 2654
constexpr int16_t kMsgAsciiBreakModes = 2655;  // 2655 .. 2659
constexpr int16_t kMsgGaussCaption = 3242;
constexpr int16_t kMsgGaussScale = 3243;
constexpr int16_t kMsgGaussDirection = 3244;
constexpr int16_t kMsgLinesInX = 274;  // 274, 275
// ReliefStatus of a point text import that Escape ended.
constexpr int16_t kPointTextEscaped = 1;

// Titles in the DOS code page, as the screen shows them.
const char* const kDinIsoPrefix = "DIN/ISO-Zeilen: ";
const char* const kLg1Prefix = "LG1-Zeilen: ";
const char* const kMirrorTitle = "Import Spiegelfl\x84" "che";
const char* const kAsciiPrefix = "Import ASCII: ";
const char* const kMach3Prefix = "Import Mach3: ";
const char* const kGaussPrefix = "Gau\xE1-Kr\x81" "ger: ";
const char* const kMesPrefix = "WinPC-NC - MES: ";
const char* const kDxfPrefix = "DXF - St\x81" "tzpunkdaten: ";
const char* const kKuhlmannAsciiPrefix = "Kuhlmann ASCII: ";
const char* const kIblPrefix = "Kuhlmann - IBL: ";
const char* const kMfPrefix = "Kuhlmann - MF: ";

// This is also the file of the active objects, so an import that reads into it replaces what was
// there.
std::string PointFile() { return WorkFilePath(kActiveObjectsFile); }  // "VekAR1.TMP"
// The DXF import uses this file twice: first as a second output of the DXF reader, then, after
// erasing it, as the target of the connected lines.
std::string PointTextFile() { return WorkFilePath(kScratchFile); }   // "VekAR2.TMP"
std::string DxfFile() { return WorkFilePath(kDxfVectorFile); }       // "VekAR3.TMP"

// An empty result means that no file was chosen; the callers then return without a message. The
// folder section is the same for these choosers, while LG1 files use a section of their own.
std::string ChoosePointFile(const std::string& extension, uint8_t kind) {
    return SelectFileInStoredFolder(kPointFileFolderSection, extension, kind, 0);
}

std::string Extension(const std::string& file) { return GetFileNamePart(file, 'E'); }

// The ranges start inverted, so a file without a usable record comes back with Min.X 1e30 above
// Max.X -1e30. ImportPointsIntoRelief relies on this to recognise that there are no points.
TExtentsPair VectorFileExtents(const std::string& file) {
    // Packed records: their fields are copied, never bound to references.
    float x1 = 1e30f, y1 = 1e30f, z1 = 9999.0f, x2 = -1e30f, y2 = -1e30f, z2 = -9999.0f;
    for (const TVectorRecord& r : LoadVectorRecords(file)) {
        const float x = r.X, y = r.Y, z = r.Z;
        switch (r.Op) {
            case 10: case 11: case 12: case 27:
                // A coordinate that is not a number compares false and leaves the range as it was;
                // an infinite one does enter the range and is refused by the caller.
                x1 = std::min(x1, x);
                x2 = std::max(x2, x);
                y1 = std::min(y1, y);
                y2 = std::max(y2, y);
                // Only op-12 records count for Z, because the op-11 record that starts a line
                // carries Z 0. A line with points at -5 and -3 thus gives -5 to -3, not -5 to 0.
                if (r.Op == 12) {
                    z1 = std::min(z1, z);
                    z2 = std::max(z2, z);
                }
                break;
            // This record carries its height in the Y field; it can raise the upper Z limit but
            // never widens X or Y.
            case 156: z2 = std::max(z2, y); break;
            default: break;
        }
    }
    TExtentsPair e{};
    e.Min = {1, x1, y1, z1};
    e.Max = {5, x2, y2, z2};
    return e;
}

void FinishTitle() { UpdateTitleLine(kReliefTitleVersion); }

// A point text that gave no point (empty, or a line that is no point) leaves the relief and
// names the file; after an Escape nothing is said.
void SayNothingRead(const std::string& file) {
    // Reads the status the reader left behind, so it has to be called before anything else sets
    // ReliefStatus.
    if (ReliefStatus != kPointTextEscaped) ShowFileMessage(kMsgNothingReadFrom, file);
}

// A point reader that gave no point names the file, unless Escape ended it or a write error
// (message 8, CalcErrorCode 8) was said already.
void SayNoPoints(const std::string& file) {
    if (CalcErrorCode != static_cast<int32_t>(kMsgWriteError)) SayNothingRead(file);
}

// The ASCII readers' shared end.
void ImportAsciiFile(const std::string& file, const std::string& prefix, int32_t breakMode, int16_t lineMode,
                     float sx, float sy, float sz) {
    int32_t records = 0;
    // The count starts at 0 and is the only result tested here, so a reader that gives nothing
    // ends in the message below.
    ImportPointTextAxes(file, PointTextFile(), breakMode, sx, sy, sz, records);
    if (records <= 0) {
        SayNothingRead(file);
        return;
    }
    float stepX = 0, stepY = 0;
    DetectGridSpacing(PointTextFile(), stepX, stepY);
    // The records come from the work file, but the chosen file is passed as the source so that
    // messages name the file the user knows.
    ImportPointFileIntoRelief(PointTextFile(), prefix + ImportTitleName(file), stepX, stepY, lineMode, file);
}

// Every record of a vector file holds values a drawing can hold (the repair of the layer
// validation finds nothing to mend): bytes that are no vector file hold numbers beyond
// 100 m or no numbers at all, and would ask for a relief of any size.
bool Lg1RecordsSound(const std::string& file) {
    // The loop works on copies, so a repair made while testing never reaches the user's file. One
    // record in need of repair is enough to refuse the whole file.
    for (TVectorRecord r : LoadVectorRecords(file))
        if (RepairVectorRecord(r) > 0) return false;
    return true;
}

// At least one whole record of 13 bytes is needed. The cast keeps the comparison signed; against
// an unsigned size, a negative file size would count as huge.
bool HasRecords(const std::string& file) { return GetFileSizeQuiet(file) >= static_cast<int32_t>(sizeof(TVectorRecord)); }

}  // namespace

std::string ImportTitleName(const std::string& path) { return GetFileNamePart(path, 'N') + GetFileNamePart(path, 'E'); }

// Gives true only when a new working relief was made. The checks and the isometric preview come
// before PlateRect is touched, so leaving early there needs no restoring.
bool ImportPointsIntoRelief(const std::string& vectorFile, const std::string& title, float stepX, float stepY,
                            int16_t lineMode, int16_t gap1, int16_t gap2, const std::string& source) {
    const std::string named = source.empty() ? vectorFile : source;
    // Works on copies of the spacing. Steps of 0.100 and 0.105 differ by less than 1.1 times, so
    // both cells become 0.100 with mode 2; steps of 0, from callers that measure no spacing,
    // become 0.0005 with mode 1.
    float cellX = stepX, cellY = stepY;
    const int16_t cellMode = ProposeCellSizes(cellX, cellY);
    // The tests below are written as negated "less than", so that inverted ranges, a zero width
    // and values that do not compare are all caught by the same condition.
    TExtentsPair extents = VectorFileExtents(vectorFile);
    // Points that span no plate (none at all, one line, numbers that are no numbers) give
    // no relief: the file is named and nothing changes.
    if (!(extents.Min.X < extents.Max.X) || !(extents.Min.Y < extents.Max.Y) ||
        !std::isfinite(extents.Max.X - extents.Min.X) || !std::isfinite(extents.Max.Y - extents.Min.Y)) {
        ShowFileMessage(kMsgNothingReadFrom, named);
        return false;
    }
    if (!ReliefSpanAccepted(named, extents.Max.X - extents.Min.X, extents.Max.Y - extents.Min.Y)) return false;
    // Without this the start values 9999 and -9999 would remain and give a height of about -21998
    // further down.
    if (extents.Min.Z > extents.Max.Z) extents.Min.Z = extents.Max.Z = 0.0f;  // no 3D point: a flat range
    bool escaped = false;
    DrawVectorFileIsometric(vectorFile, extents, escaped);
    if (escaped) return false;

    // Kept because the dialog and the rasterizing can still fail after the plate has been set to
    // the new extents.
    const TWorldRect savedPlate = PlateRect;
    PlateRect.Op1 = 1;
    PlateRect.X1 = extents.Min.X;
    PlateRect.Y1 = extents.Min.Y;
    PlateRect.Op2 = 5;
    PlateRect.X2 = extents.Max.X;
    PlateRect.Y2 = extents.Max.Y;
    // Leaves a tenth more than the range of the points: Z from 2 to 12 gives a height of 11.
    float height = 1.1f * (extents.Max.Z - extents.Min.Z);
    // The relief is made beside the working relief, which it replaces only when whole; the
    // relief before becomes the undo copy.
    const bool made = TakeNewWorkingRelief([&](const std::string& file) {
        // Cleared so that the test after the dialog sees only an error from the dialog, not one
        // left by an earlier step.
        CalcErrorCode = 0;
        RunNewReliefPictureDialog(height, 2, false, extents.Min.Z, cellMode, cellX, cellY, gap1, gap2, file, named);
        if (CalcErrorCode != 0) return false;
        ClearHeaderArea();
        WriteTextCell(1, 2, GetMessageText(kMsgReliefWord, -39) + " " + GetMessageText(kMsgCombineExtraKind, -39),
                      15, 0);
        // An Escape during reading can leave ReliefStatus 1 although points were read and the
        // import goes on. Without the reset, the result below would report the finished relief as
        // failed.
        ReliefStatus = 0;
        RasterizeVectorFileToRelief(vectorFile, extents, file, static_cast<uint8_t>(lineMode), gap1, gap2,
                                    FloatReliefMode != 0 ? kFloatEmpty : kRawEmpty, title);
        return ReliefStatus == 0;
    });
    // These files are deleted only once the new relief is in place; after a failure they stay and
    // the earlier plate comes back.
    if (made) DeleteRoTmrFiles();
    else PlateRect = savedPlate;
    // Runs in both cases, with PlateRect already holding either the new plate or the restored one.
    RedrawInRect("", PlateRect, kReliefRedrawMode);
    return made;
}

bool ImportPointFileIntoRelief(const std::string& vectorFile, const std::string& title, float stepX, float stepY,
                               int16_t lineMode, const std::string& source) {
    return ImportPointsIntoRelief(vectorFile, title, stepX, stepY, lineMode, kDefaultGap, kDefaultGap, source);
}

// ---- The readers behind the choosers --------------------------------------------------------------

void ImportDinIsoPoints(const std::string& file) {
    // A program the reader refuses leaves its target alone: points of an earlier run (or
    // the active objects) must not become the relief.
    CreateEmptyFile(PointFile());
    ImportDinIsoFile(file, PointFile(), kDinIsoReliefFlags);
    // The reader's own result is not used; whether the freshly emptied file now holds a record
    // decides if there is anything to import.
    if (!HasRecords(PointFile())) return;
    float stepX = 0, stepY = 0;
    DetectGridSpacing(PointFile(), stepX, stepY);
    ImportPointFileIntoRelief(PointFile(), kDinIsoPrefix + ImportTitleName(file), stepX, stepY, kLineModeHigher, file);
    FinishTitle();
}

// The cell spacing comes from the header of the file, so unlike the other text readers no spacing
// is measured from the points.
void ImportMesPoints(const std::string& file) {
    float stepX = 0, stepY = 0;
    int32_t records = 0;
    ReadMesFile(file, PointFile(), stepX, stepY, records);
    // An Escape is no error here: if at least one point was read before it, the import goes on
    // with those points.
    if (CalcErrorCode != 0 || records <= 0) {
        SayNoPoints(file);
        return;
    }
    ImportPointFileIntoRelief(PointFile(), kMesPrefix + ImportTitleName(file), stepX, stepY, kLineModeHigher, file);
    FinishTitle();
}

void ImportDxfSupportPoints(const std::string& file) {
    uint8_t status = 0, flags = 0;
    ReadDxfFile(file, DxfFile(), PointTextFile(), WorkFilePath(kDxfLineTypeFile), status, flags);
    platform::DeleteFile(WorkFilePath(kDxfLineTypeFile));
    // Drops the reader's second output before the same name is used for the connected points.
    EraseQuiet(PointTextFile());
    // A drawing that was refused or read only in part gives no relief; a refused one may
    // have left the points of an earlier run in the vector file.
    if (status != kDxfOk) {
        ShowFileMessage(kMsgNothingReadFrom, file);
        return;
    }
    float dx = 0, dy = 0;
    // The spacing is measured before the points are connected, because it sets the connecting
    // distance. With dx 3 and dy 4 the limit is 10 mm: a point 9 mm away continues the line, one
    // 10 mm away starts a new one. It serves again as the proposed cell size.
    DetectGridSpacing(DxfFile(), dx, dy);
    // The DXF reader may have left a code; the test below and SayNoPoints should judge only the
    // connecting step.
    CalcErrorCode = 0;
    if (ConnectSupportPoints(DxfFile(), PointTextFile(), dx, dy) <= 0 || CalcErrorCode != 0) {
        SayNoPoints(file);
        return;
    }
    ImportPointFileIntoRelief(PointTextFile(), kDxfPrefix + ImportTitleName(file), dx, dy, kLineModeHigher, file);
    FinishTitle();
}

void ImportIblPoints(const std::string& file) {
    int32_t records = 0;
    ReadIblFile(file, PointFile(), records);
    if (CalcErrorCode != 0 || records <= 0) {
        SayNoPoints(file);
        return;
    }
    float stepX = 0, stepY = 0;
    DetectGridSpacing(PointFile(), stepX, stepY);
    ImportPointFileIntoRelief(PointFile(), kIblPrefix + ImportTitleName(file), stepX, stepY, kLineModeHigher, file);
    FinishTitle();
}

void ImportMfPoints(const std::string& file) {
    int32_t records = 0;
    ReadMfFile(file, PointFile(), records);
    if (CalcErrorCode != 0 || records <= 0) {
        SayNoPoints(file);
        return;
    }
    float stepX = 0, stepY = 0;
    DetectGridSpacing(PointFile(), stepX, stepY);
    ImportPointFileIntoRelief(PointFile(), kMfPrefix + ImportTitleName(file), stepX, stepY, kLineModeHigher, file);
    FinishTitle();
}

void ImportKuhlmannAsciiPoints(const std::string& file) {
    // The Z factor is -1 where the other ASCII imports pass 1, so Z is taken with the opposite
    // sign.
    ImportAsciiFile(file, kKuhlmannAsciiPrefix, kBreakNever, kLineModeLower, 1.0f, 1.0f, -1.0f);
}

// ---- The choosers -------------------------------------------------------------------------------------

void ChooseAndImportDinIsoPoints() {
    const std::string file = ChoosePointFile(".*", kKindAnyFile);
    if (!file.empty()) ImportDinIsoPoints(file);
}

void ChooseAndImportLg1Lines() {
    const std::string file = SelectFileInStoredFolder(kLg1FolderSection, "", kKindLg1, 0);
    if (file.empty()) return;
    // The size is tested first, so a file too short for one record is refused without loading it.
    // A 30-byte file passes this test with two whole records, and its 4 bytes left over lead to
    // the question below.
    if (!HasRecords(file) || !Lg1RecordsSound(file)) {
        ShowFileMessage(kMsgNothingReadFrom, file);
        return;
    }
    // A file that ends inside a record gives the whole records before it: the user decides.
    if (GetFileSizeQuiet(file) % static_cast<int32_t>(sizeof(TVectorRecord)) != 0 &&
        !AskYesNo(GetMessageText(kMsgReadInPart, -39) + "\r\n" + file + "\r\n" + GetMessageText(kMsgKeepPartRead, -39)))
        return;
    // The chosen file already is a vector file and is used in place, without a work file. Both
    // steps are 0, so the dialog starts in cell mode 1.
    ImportPointFileIntoRelief(file, kLg1Prefix + ImportTitleName(file), 0.0f, 0.0f, kLineModeHigher, file);
    FinishTitle();
}

void ImportMirrorSurface() {
    const std::string file = WLayerFileName(kMirrorSurfaceLayer);
    if (!HasRecords(file)) {
        ShowError(GetMessageText(kMsgNoObjects, -39));
        return;
    }
    // No source is given, so messages name the layer file itself.
    ImportPointFileIntoRelief(file, kMirrorTitle, 0.0f, 0.0f, kLineModeHigher);
}

void ImportAsciiPointsWithOptions() {
    const std::string file = ChoosePointFile(".*", kKindAnyFile);
    if (file.empty()) return;
    // Starts zeroed; a field still 0 after reading is raised to 1 by the clamps below, the first
    // choice of its list.
    TAsciiImportOptions options{};
    ReadParamSection(kAsciiImportSection, &options, sizeof options);
    // Collects the texts of consecutive message numbers: first 2655 with count 5 gives 2655 to
    // 2659.
    auto texts = [](int16_t first, int count) {
        std::vector<std::string> items;
        for (int i = 0; i < count; ++i) items.push_back(GetMessageText(static_cast<int16_t>(first + i), -39));
        return items;
    };
    const int16_t storedLine = options.LineMode, storedBreak = options.BreakMode;
    TParamForm form{};
    form[0] = MakeChoiceField(GetMessageText(kMsgAsciiLineMode, -39), std::clamp<int16_t>(storedLine, 1, 2),
                              texts(kMsgAsciiLineModes, 2), 20);
    // The position in the list is passed on unchanged as the break mode, so the order of the
    // messages has to match the mode numbers of the point text reader. The line modes above depend
    // on their order in the same way.
    form[1] = MakeChoiceField(GetMessageText(kMsgAsciiBreakMode, -39), std::clamp<int16_t>(storedBreak, 1, 5),
                              texts(kMsgAsciiBreakModes, 5), 20);
    RunParameterFormPictured(GetMessageText(kMsgAsciiCaption, -39), form, 2, "", 0, 0);
    // Leaves before anything is written, so the stored options stay as they were.
    if (ExitCode(form) == 3) return;
    const float lineMode = form[0].Value, breakMode = form[1].Value;  // packed fields: copied
    // Form values are floats; they are clamped first, so the conversion cannot give a mode outside
    // the list.
    options.LineMode = static_cast<int16_t>(std::clamp(lineMode, 1.0f, 2.0f));
    options.BreakMode = static_cast<int16_t>(std::clamp(breakMode, 1.0f, 5.0f));
    WriteParamSection(kAsciiImportSection, &options, sizeof options);
    ImportAsciiFile(file, kAsciiPrefix, options.BreakMode, options.LineMode, 1.0f, 1.0f, 1.0f);
}

void ImportAcsysPoints() {
    const std::string file = ChoosePointFile(".*", kKindAnyFile);
    // Lines are broken by the fixed rule kBreakYRises, without asking and without touching the
    // stored ASCII options.
    if (!file.empty()) ImportAsciiFile(file, kAsciiPrefix, kBreakYRises, kLineModeLower, 1.0f, 1.0f, 1.0f);
}

void ImportMach3Points() {
    const std::string file = ChoosePointFile(".TXT", kKindAnyFile);
    if (!file.empty()) ImportAsciiFile(file, kMach3Prefix, kBreakNever, kLineModeLower, 1.0f, 1.0f, 1.0f);
}

void ImportGaussKruegerPoints() {
    const std::string file = ChoosePointFile(".*", kKindAnyFile);
    if (file.empty()) return;
    TParamForm form{};
    form[0] = MakeParamField(GetMessageText(kMsgGaussScale, -39), 'S', 10, 0.001f, 0.00001f, 1.0f, 7);
    form[1] = MakeChoiceField(GetMessageText(kMsgGaussDirection, -39), 2,
                              {GetMessageText(kMsgLinesInX, -20), GetMessageText(kMsgLinesInX + 1, -20)}, 16);
    RunParameterFormPictured(GetMessageText(kMsgGaussCaption, -39), form, 2, "", 0, 0);
    if (ExitCode(form) == 3) return;
    const float scale = form[0].Value;
    const float chosen = form[1].Value;
    const int32_t direction = static_cast<int32_t>(std::clamp(chosen, 1.0f, 2.0f));
    int32_t lines = 0, records = 0;
    // Besides the records this reader counts the lines, which the gap calculation below needs.
    ImportPointTextScaled(file, PointTextFile(), direction, lines, records, scale);
    if (records <= 0) {
        SayNothingRead(file);
        return;
    }
    // Takes the screen extent across the lines: for direction 1, lines in X, that is the height of
    // the graphic area, otherwise its width.
    const int32_t span = direction == 1 ? GraphicArea.Y2 - GraphicArea.Y1 : GraphicArea.X2 - GraphicArea.X1;
    // Twice the whole pixels per line plus one: 480 pixels and 100 lines give 480 / 100 = 4 and a
    // gap of 9. More lines than pixels give 1, a count of 0 is treated as 1 to avoid dividing by
    // zero, and the limit of 1000 keeps the result within int16_t.
    const auto gap = static_cast<int16_t>(std::clamp(2 * (span / std::max(lines, 1)) + 1, 1, 1000));
    // No spacing is measured, so the steps are 0 and the dialog starts in cell mode 1.
    ImportPointsIntoRelief(PointTextFile(), kGaussPrefix + ImportTitleName(file), 0.0f, 0.0f, kLineModeLower, gap,
                           gap, file);
}

void ChooseAndImportWinPcNc() {
    const std::string file = ChoosePointFile("", kKindWinPcNc);
    if (file.empty()) return;
    const std::string ext = Extension(file);
    // Extensions are compared exactly, in capitals and with the dot; a file with any other
    // extension is left alone without a message.
    if (ext == ".CNC") ImportDinIsoPoints(file);
    else if (ext == ".MES") ImportMesPoints(file);
}

void ChooseAndImportDxfPoints() {
    const std::string file = ChoosePointFile(".DXF", kKindAnyFile);
    // The extension is tested again after the choice, so a file of another type never reaches the
    // DXF reader.
    if (!file.empty() && Extension(file) == ".DXF") ImportDxfSupportPoints(file);
}

void ChooseAndImportNcGraf() {
    const std::string file = ChoosePointFile("", kKindNcGraf);
    if (file.empty()) return;
    const std::string ext = Extension(file);
    if (ext == ".NC") ImportDinIsoPoints(file);
    else if (ext == ".DXF") ImportDxfSupportPoints(file);
}

void ChooseAndImportKuhlmann() {
    const std::string file = ChoosePointFile("", kKindKuhlmann);
    if (file.empty()) return;
    const std::string ext = Extension(file);
    // Only the ASCII branch measures through the shared ASCII import; the others have readers that
    // write vector records of their own.
    if (ext == ".ASC") ImportKuhlmannAsciiPoints(file);
    else if (ext == ".DXF") ImportDxfSupportPoints(file);
    else if (ext == ".IBL") ImportIblPoints(file);
    else if (ext == ".MF") ImportMfPoints(file);
}

}  // namespace zevo
