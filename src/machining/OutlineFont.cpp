/*
 * Machines every glyph of the loaded font into tool paths and stores the results as glyphs of a
 * second font file. ConvertAllGlyphs prepares the settings and runs the dialog;
 * ConvertGlyphsToOutlines then copies the font, renders each code into a work file and passes it
 * to OutlineGlyph. The finished bytes stay in memory until RewriteWithGlyphs puts them into the
 * copy. The steps hand over through fixed work file names and the global CalcErrorCode, so one
 * glyph must be finished and encoded before the next begins.
 */
#include "machining/OutlineFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CharacterSetFile.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/RecordFiles.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "text/FontEditorCommands.h"
#include "text/GlyphArcRounding.h"
#include "text/GlyphCoding.h"
#include "text/GlyphEditorView.h"
#include "text/GlyphRendering.h"
#include "text/HzeFont.h"
#include "toolpath/ActiveToolPaths.h"
#include "toolpath/ContourDirection.h"
#include "toolpath/ContourLinking.h"
#include "toolpath/GridSnap.h"
#include "toolpath/OffsetRings.h"
#include "toolpath/PathChecks.h"
#include "toolpath/PointReduction.h"
#include "toolpath/SnapAndConvert.h"
#include "tooltable/ToolTableDialog.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/FileDlg.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/ViewFurniture.h"
#include "ui/Waits.h"
#include "ui/WideLines.h"

namespace zevo {

namespace {

constexpr int16_t kMsgNoFont = 390;
constexpr int16_t kMsgCaption = 2246;
constexpr int16_t kMsgOtherFolder = 2245;
constexpr int16_t kMsgInsertDisk = 15;
constexpr int16_t kMsgExists = 2244;
constexpr int16_t kMsgOverwrite = 122;
constexpr int16_t kMsgToolTitle = 540;
constexpr int16_t kMsgConverted = 2257, kMsgNoneFailed = 2258, kMsgFailed = 2259, kMsgStopped = 2260;
constexpr int16_t kMsgDone1 = 2261, kMsgDone2 = 2262, kMsgPausePrompt = 2263;
constexpr int16_t kMsgSpeed[2] = {1728, 1727};
constexpr int16_t kMsgMethod[2] = {1546, 1548}, kMsgMethodSpecial = 5110;
constexpr int16_t kMsgShow[2] = {2241, 1667};
constexpr int16_t kMsgPause[3] = {269, 2242, 2243};
// The row index is the field number, so row 0 is unused. A second number of 0 means the label has
// one line only.
constexpr int16_t kMsgLabels[8][2] = {{0, 0},        {2247, 2248}, {2250, 2251}, {2252, 0},
                                      {1737, 2253}, {2254, 0},    {738, 2255},  {2256, 0}};

constexpr const char* kActiveFile = "VekAR1.TMP";
constexpr const char* kFinishedFile = "VekAR2.TMP";
constexpr const char* kRenderedFile = "VekAR3.TMP";
constexpr const char* kStepFile = "VekAR10.TMP";
constexpr const char* kLinkedFile = "VekAR11.TMP";
constexpr int16_t kPreviewPen = 274;
constexpr int16_t kPathPen = 13;
constexpr uint16_t kShowColour = 14;
// Both codes are put into CalcErrorCode by OutlineGlyph itself. Its closing switch gives 100 a
// result of its own, while 2 falls to the default and counts as failed.
constexpr int16_t kErrTooFewPoints = 100;
constexpr int16_t kErrCrossing = 2;
// The list holds one character per failed glyph and a comma between them, so n failures take 2n -
// 1 characters: the 31st makes 61 and stops the run.
constexpr size_t kFailedListLimit = 60;
// These two extend the exit codes of the value fields: 8 accepts the whole form, 9 leaves the
// field to choose a tool.
constexpr uint8_t kExitConfirm = 8;
constexpr uint8_t kExitTool = 9;
constexpr float kLeast = 0.01f, kMost = 10.0f;

#pragma pack(push, 1)
// The stored image of section 36. Order, packing and sizes are the saved layout, so a change here
// would misread settings already written. Target and Result are not kept, and Pause shrinks to one
// byte.
struct TStoredSettings {
    float Distance;
    float Step;
    uint8_t SpeedChoice;
    uint8_t Method;
    uint8_t Show;
    uint8_t Pause;
};
#pragma pack(pop)
static_assert(sizeof(TStoredSettings) == 12);

int16_t Short(int v) { return static_cast<int16_t>(v); }

// A result of 0 makes OutlineGlyph take its branch without arc fitting.
float ArcTolerance() {
    TGeneralSettings general{};
    ReadParamSection(kGeneralSection, &general, sizeof general);
    return general.ArcFitTolerance;
}

void EmptyFile(const std::string& name) { CreateEmptyFile(name); }

// The text of a choice field.
std::string ChoiceText(int field, const TOutlineFontSettings& s) {
    // Values outside the known range still get a text: a non-zero speed or show flag takes the
    // second entry, a method other than C or D the third name, and the pause is clamped to the
    // table.
    switch (field) {
        case 4: return GetMessageText(kMsgSpeed[s.SpeedChoice ? 1 : 0], -39);
        case 5: return s.Method == 'C' ? GetMessageText(kMsgMethod[0], -39)
                       : s.Method == 'D' ? GetMessageText(kMsgMethod[1], -39) : GetMessageText(kMsgMethodSpecial, -39);
        case 6: return GetMessageText(kMsgShow[s.Show ? 1 : 0], -39);
        default: return GetMessageText(kMsgPause[std::clamp<int>(s.Pause, 0, 2)], -39);
    }
}

// Field 1 shows the name and extension without the folder, though Target may hold a full path.
std::string FieldText(int field, const TOutlineFontSettings& s) {
    if (field == 1) return GetFileNamePart(s.Target.str(), 'N') + GetFileNamePart(s.Target.str(), 'E');
    if (field == 2) return FormatNumber(8, 3, s.Distance);
    if (field == 3) return FormatNumber(8, 3, s.Step);
    return ChoiceText(field, s);
}

// A choice list at the pointer, titled with the field's label: the item chosen (1-based),
// or 0 when the right button closed it.
int Choose(int16_t title, const std::vector<std::string>& items) {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = Short(CursorX);
    menu.Y = Short(CursorY - 32);
    menu.Title = GetMessageText(title, -39);
    for (size_t k = 0; k < items.size(); ++k) menu.Items[k] = items[k];
    RunChoiceMenu(menu);
    // Negative choices become 0, so callers need only test for k > 0.
    return std::max<int>(menu.Choice, 0);
}

// The tool key of the distance and step fields: both from a chosen tool.
void TakeFromTool(TOutlineFontSettings& s) {
    std::vector<TToolRecord> tools = ReadToolTable();
    int16_t index = 0;
    if (!ChooseToolFromList(kMsgToolTitle, tools.data(), index, kToolCount - 1, 0)) return;
    // The list works on this local copy of the table; without the write, changes it makes to the
    // records would be lost. It happens before the index is checked.
    WriteParamSection(kToolTableSection, tools.data(), kToolTableBytes);
    if (index < 0 || index >= kToolCount) return;
    const TToolRecord& t = tools[static_cast<size_t>(index)];
    const float depth = t.FEt, tip = t.FrS, flank = t.FWi;
    // A record without depth, or with neither tip nor flank, leaves both settings as they were.
    if (depth > 0 && (tip > 0 || flank > 0)) {
        // The distance is the radius of the cone at full depth, with the flank angle in degrees.
        // Depth 2, tip 0.1 and flank 15 give tan(15) * 2 + 0.1 = 0.636, and the step becomes the
        // tip, 0.1. Both are held within 0.01 to 10.
        s.Distance = std::clamp(static_cast<float>(std::tan(flank * std::numbers::pi / 180.0) * depth + tip), kLeast, kMost);
        s.Step = std::clamp(tip, kLeast, kMost);
    }
}

// A new font file named by the user: in the current folder, or elsewhere after two yeses.
void ChooseTarget(TOutlineFontSettings& s) {
    const std::string name = SelectFile(ExpandPath(""), ".HZE", 0, 1);
    if (name.empty()) return;
    // The folders are compared as plain text. The second question comes only after a yes to the
    // first, and a no to either keeps the former target.
    if (GetFileNamePart(name, 'D') != ExpandPath("") &&
        !(AskYesNoMessage(kMsgOtherFolder) && AskYesNoMessage(kMsgInsertDisk)))
        return;
    s.Target = name;
}

// Builds the new font from the target file with the glyphs of the converted codes
// replaced, written through a temporary; false (the target left whole) on a failure.
bool RewriteWithGlyphs(const std::string& target, const std::map<uint16_t, std::vector<uint8_t>>& glyphs) {
    if (glyphs.empty()) return true;
    // The whole font is read into memory first. The buffer is cut to the bytes really read, so a
    // failed open or short read shows up as a smaller size in the check below.
    const std::vector<uint8_t> old = [&] {
        TFileVar f;
        AssignFileChecked(f, target);
        ResetFileChecked(f, 1, 0);
        std::vector<uint8_t> bytes;
        if (!f.IsOpen()) return bytes;
        bytes.resize(static_cast<size_t>(std::max<int64_t>(FileSizeOf(f), 0)));
        int32_t done = 0;
        BlockReadLong(f, bytes.data(), static_cast<int32_t>(bytes.size()), done);
        CloseFileChecked(f);
        bytes.resize(static_cast<size_t>(std::max(done, 0)));
        return bytes;
    }();
    if (old.size() < static_cast<size_t>(kHzeHeaderSize)) return false;
    THzeFontHeader header;
    // Starting from the old header carries over its other fields; only the glyph offsets are set
    // anew.
    std::memcpy(&header, old.data(), sizeof header);
    std::vector<uint8_t> data;
    // Offsets count from the first byte after the header. A code without data still gets one,
    // equal to that of the next code: lengths 10, 0 and 5 give offsets 0, 10 and 10, with the end
    // mark at 15.
    for (uint16_t c = kFirstGlyphCode; c <= kLastGlyphCode; ++c) {
        header.Glyphs[c - kFirstGlyphCode].Offset = static_cast<int32_t>(data.size());
        const auto replaced = glyphs.find(c);
        if (replaced != glyphs.end()) {
            data.insert(data.end(), replaced->second.begin(), replaced->second.end());
            continue;
        }
        // GlyphRange is not told a file, it answers for the loaded font. The target must therefore
        // be the font loaded now and unchanged since. The end is summed in 64 bits, and a range
        // reaching past the file is left out, which makes that glyph empty.
        int32_t start = 0, length = 0;
        if (GlyphRange(c, start, length) && kHzeHeaderSize + int64_t{start} + length <= static_cast<int64_t>(old.size()))
            data.insert(data.end(), old.begin() + kHzeHeaderSize + start, old.begin() + kHzeHeaderSize + start + length);
    }
    // The end mark closes the last glyph, whose length could not be told from the offsets
    // otherwise.
    header.Glyphs[kGlyphEndMark - kFirstGlyphCode].Offset = static_cast<int32_t>(data.size());
    const std::string temporary = SaveTemporaryName(target);
    RemoveStaleSaveTemporary(target);
    TFileVar f;
    AssignFileChecked(f, temporary);
    RewriteFileChecked(f, 1);
    if (!f.IsOpen()) return false;
    int32_t done = 0, done2 = 0;
    BlockWriteLong(f, &header, kHzeHeaderSize, done);
    if (!data.empty()) BlockWriteLong(f, data.data(), static_cast<int32_t>(data.size()), done2);
    CloseFileChecked(f);
    // With no glyph data done2 stays 0 and equals the empty size. After a short write the
    // temporary is dropped and the target is never touched.
    if (done != kHzeHeaderSize || done2 != static_cast<int32_t>(data.size())) {
        EraseQuiet(temporary);
        return false;
    }
    return ReplaceUserFileWith(temporary, target);
}

// The wide-form glyph bytes of a vector file.
std::vector<uint8_t> EncodeFile(const std::string& name) {
    std::vector<uint8_t> bytes;
    // Holds one command at a time; only the n bytes reported by the encoder are appended.
    uint8_t out[kLongestGlyphCommand];
    for (const TVectorRecord& r : LoadVectorRecords(name)) {
        const size_t n = EncodeGlyphRecord(r, false, out);
        bytes.insert(bytes.end(), out, out + n);
    }
    return bytes;
}

}  // namespace

// Target is left for the caller to fill, as it depends on the current font.
TOutlineFontSettings DefaultOutlineFontSettings() {
    TOutlineFontSettings s{};
    s.Distance = 0.15f;
    s.Step = 0.1f;
    s.SpeedChoice = 1;
    s.Method = 'D';
    s.Show = 0;
    s.Pause = 0;
    s.Result = 0;
    return s;
}

// The first letter is replaced, not put in front: "GOTHIC.HZE" gives "ZOTHIC.HZE" and "Arial.HZE"
// gives "Grial.HZE".
std::string MakeOutlineFontName(const std::string& fontFile) {
    std::string name = GetFileNamePart(fontFile, 'N') + GetFileNamePart(fontFile, 'E');
    if (name.empty()) return "KeinName.HZE";
    name[0] = name[0] == 'G' ? 'Z' : 'G';
    return name;
}

// Each step runs only while CalcErrorCode is 0, so the first failure skips the rest and its code
// reaches the switch at the end. The caller may use target only when Result is kOutlineDone. The
// source file does not survive unchanged when arcs are fitted.
void OutlineGlyph(const std::string& source, const std::string& target, TOutlineFontSettings& settings,
                  TSpecialCuttingParams& params, float arcTolerance) {
    CalcErrorCode = 0;
    ReduceContourPoints(source, kActiveFile, kPreviewPen, 0.01f, -static_cast<float>(params.Bytes20[1]),
                        settings.Distance, 0.0001f);
    // Three records or fewer are too few; four pass.
    if (CalcErrorCode == 0 && GetRecordCount(kActiveFile) <= 3) CalcErrorCode = kErrTooFewPoints;
    if (CalcErrorCode == 0) {
        // The oriented contours go to the step file and replace the active file only if the
        // crossing check, made when Bytes20[2] is set, finds nothing.
        EmptyFile(kStepFile);
        OrientContoursByNesting(kActiveFile, kStepFile, 1, 1, 0);
        if (params.Bytes20[2] != 0 && CheckPathIntersections(kStepFile, true, false)) CalcErrorCode = kErrCrossing;
        if (CalcErrorCode == 0) RenameFileTo(kStepFile, kActiveFile);
    }
    // Reversing works on the oriented contours, so it has to come after the rename.
    if (CalcErrorCode == 0 && params.Bytes20[0] != 0) ReverseAllContours(kActiveFile, -1);
    if (CalcErrorCode == 0) {
        // The rename has used up the step file, so it is created afresh. Whichever method runs,
        // its result must end there, because the linking reads only that file.
        EmptyFile(kStepFile);
        switch (settings.Method) {
            case 'C':
                PocketActiveByRadius(kStepFile, params, kPathPen, settings.Distance, settings.Step);
                break;
            case 'E':
                // This method works on the active file in place, so its flattened result is copied
                // to the step file before the active objects are cleared.
                OffsetActiveWithDepth(0, static_cast<float>(std::numbers::pi), settings.Distance);
                FlattenToPlane(kActiveFile);
                CopyVectorFile(kActiveFile, kStepFile, kCopyReplace, 0);
                ClearActiveObjects();
                break;
            // Takes 'D' and any letter not listed above.
            default:
                OffsetThenHatch(kActiveFile, kStepFile, params, settings.Distance, settings.Step, kPathPen);
                break;
        }
    }
    if (CalcErrorCode == 0) {
        // The linking gets twice the step, 0.2 for a step of 0.1. It also needs source with the
        // rendered outline, so source must not be reused before this call.
        EmptyFile(kLinkedFile);
        LinkContoursInsideFile(kStepFile, kLinkedFile, source, 2 * settings.Step, kPathPen, true, false);
    }
    if (CalcErrorCode == 0) {
        if (arcTolerance > 0) {
            // From here source is only a scratch file: the converted paths overwrite the rendered
            // glyph, and the rounding reads them back from it into target.
            SnapAndConvertVectorFile(kLinkedFile, source, 192, 10000.0f, arcTolerance,
                                     static_cast<float>(2 * std::numbers::pi));
            EmptyFile(target);
            RoundArcsToGlyphPrecision(source, target);
        } else {
            // Cleans the linked file in place, so a later drawing of that file shows the cleaned
            // paths.
            SnapAndCleanPathFile(kLinkedFile, kSnapDropToolChanges, 0.001f);
            CopyVectorFile(kLinkedFile, target, kCopyReplace, 0);
        }
    }
    switch (CalcErrorCode) {
        case 0: settings.Result = kOutlineDone; break;
        case 1: settings.Result = kOutlineCancelled; break;
        case kErrTooFewPoints: settings.Result = kOutlineTooFewPoints; break;
        default: settings.Result = kOutlineFailed; break;
    }
    // The outcome now lives in settings.Result alone; clearing the global keeps one glyph's
    // failure from reaching later code.
    CalcErrorCode = 0;
}

// The form is a loop over a field number from 1 to 7. Each pass opens the editor or list of that
// field, and its exit code then moves to another field, repeats the same one or ends the form.
void RunOutlineFontDialog(TOutlineFontSettings& s) {
    HideSoftwareCursor();
    TPopupPanel panel;
    panel.X1 = 0;
    panel.Y1 = 48;
    panel.X2 = 320;
    panel.Y2 = 287;
    panel.Rows = 15;
    OpenPanel(panel);
    TScreenRect ok, cancel;
    DrawDialogFrame(panel, GetMessageText(kMsgCaption, -39), 1, ok, cancel);
    const int16_t column = Short(panel.X1 / 8 + 1), valueColumn = Short(panel.X1 / 8 + 20);
    // Each field takes two text rows: with Y1 at 48, field 1 starts in row 6 and field 2 in row 8.
    auto rowOf = [&](int field) { return Short(panel.Y1 / 16 + 1 + 2 * field); };
    auto drawField = [&](int field) {
        SetDrawMode(platform::R2_COPYPEN, kColourBlack);
        std::string label = GetMessageText(kMsgLabels[field][0], -39);
        if (field == 6) label += ":";
        DrawDosText(8 * column, 16 * rowOf(field) + 2, FitTextToCells(label, 8 * column, 16 * rowOf(field) + 2, 18));
        if (kMsgLabels[field][1] != 0)
            DrawDosText(
                8 * column, 16 * (rowOf(field) + 1) + 2,
                FitTextToCells(GetMessageText(kMsgLabels[field][1], -39), 8 * column, 16 * (rowOf(field) + 1) + 2, 18));
        DrawTextFieldFrame(valueColumn, rowOf(field), 18);
        WriteTextAt(valueColumn, rowOf(field), FieldText(field, s), kColourWhite, kColourBlack, false);
    };
    for (int field = 1; field <= 7; ++field) drawField(field);
    SetCopyMode();
    SwitchToArrowCursor();

    // The right button in a choice list cancels the form like Esc in a value field.
    int16_t field = 2;
    // The form opens on the distance; the target in field 1 already has a proposed name and is
    // reached by a click or by going back.
    uint8_t exitCode = 0;
    do {
        exitCode = 0;
        switch (field) {
            case 1:
                ChooseTarget(s);
                // Goes on to the distance even when no new target was chosen.
                exitCode = kExitAccept;
                break;
            case 2:
            case 3: {
                float& value = field == 2 ? s.Distance : s.Step;
                EditFloatField(value, valueColumn, rowOf(field), kMost, kLeast, 3, exitCode);
                // A tool sets distance and step together, so both are redrawn. Exit code 0 moves
                // nowhere, and the next pass reopens the same field with the new value.
                if (exitCode == kExitTool) {
                    TakeFromTool(s);
                    drawField(2);
                    drawField(3);
                    exitCode = 0;
                }
                break;
            }
            case 4: {
                const int k = Choose(kMsgLabels[4][0], {GetMessageText(kMsgSpeed[0], -39), GetMessageText(kMsgSpeed[1], -39)});
                // List items count from 1 and the setting from 0: the second item stores 1.
                if (k > 0) s.SpeedChoice = static_cast<uint8_t>(k - 1);
                exitCode = k > 0 ? kExitAccept : kExitCancel;
                break;
            }
            case 5: {
                const int k = Choose(kMsgLabels[5][0], {GetMessageText(kMsgMethod[0], -39), GetMessageText(kMsgMethod[1], -39), GetMessageText(kMsgMethodSpecial, -39)});
                // Items 1, 2 and 3 pick C, D and E, so the texts above must stay in that order.
                if (k > 0) s.Method = "CDE"[k - 1];
                exitCode = k > 0 ? kExitAccept : kExitCancel;
                break;
            }
            case 6: {
                const int k = Choose(kMsgLabels[6][0], {GetMessageText(kMsgShow[0], -39), GetMessageText(kMsgShow[1], -39)});
                if (k > 0) s.Show = static_cast<uint8_t>(k - 1);
                exitCode = k > 0 ? kExitAccept : kExitCancel;
                break;
            }
            default: {
                const int k = Choose(kMsgLabels[7][0], {GetMessageText(kMsgPause[0], -39), GetMessageText(kMsgPause[1], -39),
                                      GetMessageText(kMsgPause[2], -39)});
                if (k > 0) s.Pause = static_cast<int16_t>(k - 1);
                // The choice lists open at once on their field: the last one's choice accepts
                // the form, so that the form is never a loop of lists without a way out.
                exitCode = k > 0 ? kExitConfirm : kExitCancel;
                break;
            }
        }
        drawField(field);
        SetCopyMode();
        // Accept and code 5 go forward, code 4 goes back; at the last or first field the number
        // stays put.
        if (exitCode == kExitAccept || exitCode == 5) {
            if (field < 7) ++field;
        } else if (exitCode == 4) {
            if (field > 1) --field;
        }
        if (GetMouseButtons() == kMouseRight) exitCode = kExitCancel;
        // A click on a value selects its field; Abbruch cancels, OK accepts.
        int16_t line = -1;
        CheckPanelClick(panel.X1, Short(16 * rowOf(1)), panel.X2, Short(16 * rowOf(7) + 31), 0, 13, ok, cancel, line,
                        exitCode);
        if (exitCode != kExitCancel && exitCode != kExitConfirm && line >= 0) field = Short(line / 2 + 1);
        // An existing, non-empty target needs a yes. A no turns the acceptance into a cancel,
        // which closes the form instead of returning to it.
        if (exitCode == kExitConfirm) {
            const std::string target = s.Target.str();
            if (!target.empty() && GetFileSizeBytes(target) > 0 &&
                !AskYesNoTwoLines(GetMessageText(kMsgExists, -39), GetMessageText(kMsgOverwrite, -39)))
                exitCode = kExitCancel;
        }
    } while (exitCode != kExitCancel && exitCode != kExitConfirm);
    HideSoftwareCursor();
    ClosePanel(panel);
    s.Result = exitCode == kExitConfirm ? 2 : 3;
}

int ConvertGlyphsToOutlines(TFontEditorState& font, TOutlineFontSettings& settings) {
    const std::string source = GetFileNamePart(font.FontFile, 'N') + GetFileNamePart(font.FontFile, 'E');
    const std::string target = settings.Target.str();
    TStoredSettings stored{settings.Distance, settings.Step, settings.SpeedChoice, static_cast<uint8_t>(settings.Method),
                           settings.Show, static_cast<uint8_t>(settings.Pause)};
    // Written before the copy is tried, so the choices are remembered even if the conversion
    // cannot start.
    WriteParamSection(kOutlineFontSection, &stored, sizeof stored);
    if (!CopyFileBytesAppend(source, target, false)) return 0;
    TSpecialCuttingParams params{};
    ReadParamSection(kSpecialCuttingSection, &params, sizeof params);
    // Only this local copy of the parameters is changed; the stored section keeps its own values.
    params.Values0[0] = params.Values0[1] = settings.SpeedChoice == 0 ? 150.0f : 20.0f;
    const float tolerance = ArcTolerance();

    ShowGlyphEditorView();
    // The editor moves to the copy before the first glyph is rendered. RewriteWithGlyphs relies on
    // this, since it takes the ranges of unconverted glyphs from the loaded font.
    font.FontFile = target;
    ReleaseFont();
    LoadFont(target);
    StartProgress(224);
    int converted = 0;
    std::string failed;
    bool stopped = false;
    // Finished glyphs are collected here by code. The font file stays unwritten during the loop,
    // so the loaded offsets remain valid for every glyph still to be rendered.
    std::map<uint16_t, std::vector<uint8_t>> glyphs;
    for (uint16_t code = kFirstGlyphCode; code <= kLastGlyphCode && !stopped; ++code) {
        if (!HasGlyph(code)) continue;
        font.CurrentCode = code;
        StepProgressBar(code - kFirstGlyphCode);
        ClearGraphicArea();
        if (!RenderGlyphIntoFile(kRenderedFile, code)) break;
        OutlineGlyph(kRenderedFile, kFinishedFile, settings, params, tolerance);
        if (settings.Result == kOutlineDone) {
            ++converted;
            glyphs[code] = EncodeFile(kFinishedFile);
            if (settings.Show == 1) DrawVectorFileThick(kLinkedFile, kShowColour, true, settings.Step / 2);
        } else if (settings.Result == kOutlineFailed) {
            // Only real failures are listed. A glyph with too few points is neither counted nor
            // named in the report.
            if (!failed.empty()) failed += ",";
            failed += static_cast<char>(code);
        }
        // Stopping ends the loop but discards nothing: glyphs already in the map are still written
        // below.
        if (failed.size() > kFailedListLimit || settings.Result == kOutlineCancelled || EscapePressed()) stopped = true;
        if (!stopped && settings.Pause == 1) SleepMs(1000);
        if (!stopped && settings.Pause == 2) {
            WriteTextAt(8, 21, GetMessageText(kMsgPausePrompt, -39), kColourWhite, 12, false);
            BeepKind(1);
            // A key, a button or a view event goes on; Esc (confirmed) stops the run.
            while (!KeyPressed() && GetMouseButtons() == 0 && ViewEvent == 0) WaitForMessage();
            // After a key EscapePressed decides whether the run ends. After a button its release
            // is awaited, so that one press does not also skip the next pause.
            if (KeyPressed()) stopped = EscapePressed();
            else WaitMouseButtonsUp();
        }
    }
    // The converted characters go into the font in one rewrite.
    RewriteWithGlyphs(target, glyphs);
    // The rewrite moved the glyph offsets, so the font in memory no longer matches the file and
    // must be loaded again.
    ReleaseFont();
    LoadFont(target);
    ShowGlyphEditorView();
    std::string report = std::to_string(converted) + " " + GetMessageText(kMsgConverted, -39) + "\r\n";
    // The list of failures is cut to 20 characters for the box, though up to 61 may have been
    // collected.
    if (failed.empty()) report += GetMessageText(kMsgNoneFailed, -39) + "\r\n";
    else report += GetMessageText(kMsgFailed, -39) + " " + (failed.size() > 20 ? failed.substr(0, 20) + ".." : failed) + "\r\n";
    if (stopped) report += GetMessageText(kMsgStopped, -39);
    else report += GetMessageText(kMsgDone1, -39) + "\r\n" + GetMessageText(kMsgDone2, -39);
    ShowWarning(report);
    return converted;
}

void ConvertAllGlyphs(TFontEditorState& font) {
    ActiveBufferInUse = 0;
    if (font.FontFile.empty() || font.Loaded != kFontLoaded) {
        ShowErrorMessage(kMsgNoFont);
        return;
    }
    TOutlineFontSettings settings = DefaultOutlineFontSettings();
    // The target is proposed afresh from the font name each time, as the stored section does not
    // hold it.
    settings.Target = MakeOutlineFontName(font.FontFile);
    TStoredSettings stored{};
    ReadParamSection(kOutlineFontSection, &stored, sizeof stored);
    // A section never written holds zeros: the defaults stand then.
    if (stored.Distance >= kLeast && stored.Step >= kLeast) {
        // Stored values are brought into range before use: sizes to at most 10, flags to 0 or 1,
        // an unknown method to 'D' and the pause to at most 2.
        settings.Distance = std::min(stored.Distance, kMost);
        settings.Step = std::min(stored.Step, kMost);
        settings.SpeedChoice = stored.SpeedChoice ? 1 : 0;
        settings.Method = stored.Method == 'C' || stored.Method == 'E' ? static_cast<char>(stored.Method) : 'D';
        settings.Show = stored.Show ? 1 : 0;
        settings.Pause = std::min<int16_t>(stored.Pause, 2);
    }
    RunOutlineFontDialog(settings);
    // After a cancel the editor keeps its font and nothing is stored.
    if (settings.Result != 2) return;
    ConvertGlyphsToOutlines(font, settings);
}

}  // namespace zevo
