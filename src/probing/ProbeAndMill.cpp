/*
 * Drives the probe-and-mill menu and keeps its last projection on disk. One session record carries
 * the machine, the run context, the offset, the height reference and the unraised zero Z from
 * entry to entry. Whether a projection is at hand is read from the context: PathFile then differs
 * from OpenedPathFile, so code that swaps PathFile must leave OpenedPathFile naming the drawing.
 * Probing replaces PathFile, the run works with a raised zero Z, and the result is then saved with
 * its description. Later repeats and changes of the offset build on that pair, while the project
 * export reads the saved file alone.
 */
#include "probing/ProbeAndMill.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/CodePage.h"
#include "core/FolderSections.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorRecords.h"
#include "machine/MachineDispatcher.h"
#include "machine/PathRunContext.h"
#include "machine/RunPathCommand.h"
#include "machine/ToolChangeRun.h"
#include "platform/Process.h"
#include "probing/ProbeLines.h"
#include "probing/ProbeSettings.h"
#include "probing/ZeroPointDialog.h"
#include "text/SignText.h"
#include "ui/FileDlg.h"
#include "ui/StatusLine.h"
#include "ui/StepValues.h"

namespace zevo {

namespace {

// Gives the probing routine the seam's signature by fixing its name-length argument at 255.
void ProbeSurfaceOfPaths(std::string& fileName, TMachineRecord& machine, float& top) {
    ProbeSurfaceAlongPolylines(fileName, 255, machine, top);
}

}  // namespace

TestSeam<void(std::string& fileName, TMachineRecord& machine, float& top)> ProbeSurfaceTestSeam{
    ProbeSurfaceOfPaths};
TestSeam<void(TChoiceMenu& menu)> ProbeAndMillMenuTestSeam{RunChoiceMenu};

namespace {

constexpr int16_t kMsgNotMcg = 5176;
constexpr int16_t kMsgNoProbeLength = 5177;
constexpr int16_t kMsgNoProjection = 5178;
constexpr int16_t kMsgNoSavedProjection = 5179;
constexpr int16_t kMsgToolChangeQuestion = 5180;
constexpr int16_t kMsgMenuTitle = 5181;
constexpr int16_t kMsgFirstInfoLine = 5182;  // three lines beside the menu's picture
constexpr int16_t kMsgFirstEntry = 5185;     // the eight entries, one message each
constexpr int16_t kMsgProjection = 5193;
constexpr int16_t kMsgProjectNotSaved = 5442;
constexpr int16_t kMsgImmersionOffset = 5443;
constexpr const char* kOffsetMarker = "EintOffs=";
constexpr int16_t kMsgContinue = 15;
constexpr int16_t kMsgSaveProject = 606;
constexpr uint16_t kDescriptionColour = 274;
constexpr uint16_t kStatusBackground = 261;

constexpr int16_t kProbeStation = 99;
// The value ToolLengthMode takes for the time of the zero-point dialog.
constexpr uint8_t kLengthsFromStations = 3;
constexpr uint8_t kSaveMode = 1;
constexpr int kProjectKind = 0;
// Counted in records: 5,000 of 13 bytes, so a writer that counts in bytes gets 65,000 as its
// buffer size.
constexpr size_t kProjectionBlock = 5000;
constexpr uint8_t kProjectVersion = 8;
constexpr size_t kNoteLength = 50;

constexpr int16_t kOffsetRow = 4;
constexpr float kOffsetStep = 0.1f, kOffsetLimit = 10.0f;

// In the order of the menu's entries: picture i belongs to message kMsgFirstEntry + i and is
// returned as choice i + 1.
constexpr const char* kEntryPictures[8] = {"Parameter",       "Spannmittel",  "WerkzFEt", "EXPORTFR",
                                           "AnwendungsDaten", "ProjNormZoom", "SPEICHE",  "Hilfe"};

std::string MaschProPath() { return InWorkFolder(kMaschProFile); }

// The size of a file in bytes, -1 when it cannot be opened.
int64_t FileBytes(const std::string& name) {
    TFileVar f;
    AssignFile(f, name);
    // Opened with a record size of 1, so the size comes out in bytes.
    ResetFile(f, 1);
    if (TakeIOResult() != 0) return -1;
    const int64_t size = FileSizeOf(f);
    CloseFile(f);
    TakeIOResult();
    return size;
}

// Reads the first `count` bytes; false when the file is shorter or cannot be read.
bool ReadHead(const std::string& name, void* buffer, uint32_t count) {
    TFileVar f;
    AssignFile(f, name);
    ResetFile(f, 1);
    if (TakeIOResult() != 0) return false;
    uint32_t done = 0;
    BlockRead(f, buffer, count, done);
    // A short read counts as a failure, so a caller never works on a partly filled buffer.
    const bool ok = TakeIOResult() == 0 && done == count;
    CloseFile(f);
    TakeIOResult();
    return ok;
}

// Writes the bytes over the start of an existing file; false on any failure.
bool WriteHead(const std::string& name, const void* buffer, uint32_t count) {
    TFileVar f;
    AssignFile(f, name);
    // Opens the file without cutting it, so whatever lies behind the first count bytes stays as it
    // is.
    ResetFile(f, 1);
    if (TakeIOResult() != 0) return false;
    uint32_t done = 0;
    BlockWrite(f, buffer, count, done);
    bool ok = TakeIOResult() == 0 && done == count;
    CloseFile(f);
    // The result is taken first in the condition, so it is fetched even when the write has already
    // failed.
    ok = TakeIOResult() == 0 && ok;
    return ok;
}

// Copies the records of "MaschPro.TMP" from record 8 on to the writer (of records or
// of bytes).
bool CopyProjectedRecords(RecordWriter& out, bool asBytes) {
    RecordReader in(sizeof(TVectorRecord), kProjectionBlock);
    if (!in.Open(MaschProPath())) return false;
    TVectorRecord r{};
    // Steps over the description: 8 records of 13 bytes are its 104 bytes. A file that ends within
    // them gives false.
    for (int i = 0; i < kMaschProFirstRecord; ++i)
        if (!in.Next(&r)) return false;
    while (in.Next(&r)) out.PutMany(&r, asBytes ? sizeof r : 1);
    return !out.Failed();
}

// Zero points are numbered from 1 and the array from 0, hence the - 1 after the number has been
// made valid.
TZeroPoint& CurrentZero(TMachineRecord& m) { return m.ZeroPoints[ValidZeroPoint(m.CurrentZeroPoint) - 1]; }

void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text cannot loop forever.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

std::string TrimmedDescription(std::string text) {
    TrimTrailingBlanks(text);
    return text;
}

// The description (Windows code page) as the screen's texts take it (DOS code page).
std::string ShownText(std::string text) {
    for (char& c : text) c = static_cast<char>(WindowsToDosChar(static_cast<uint8_t>(c)));
    return text;
}

// Runs the projection with the zero point's Z raised to SavedZeroZ + Top + ImmersionOffset
// and puts the Z back afterwards, in memory and in section 22: the run stores the machine
// record at its end with the raised Z, which would otherwise stay as the zero point.
void RunWithRaisedZero(TProbeAndMillSession& s, int16_t mode) {
    // The number is fixed before the run, so the Z is put back into the same zero point that was
    // raised, whichever one is current afterwards.
    const int n = ValidZeroPoint(s.Machine.CurrentZeroPoint);
    // For example, a saved Z of 10, a Top of 0.5 and an offset of 0.25 run with Z 10.75, and 10 is
    // put back. It starts from SavedZeroZ rather than from the record's Z, so repeated runs do not
    // add up.
    const float raised = s.SavedZeroZ + s.Top + s.ImmersionOffset;
    s.Machine.ZeroPoints[n - 1].Z = raised;
    RunPathCommand(s.Machine, s.Context, mode);
    s.Machine.ZeroPoints[n - 1].Z = s.SavedZeroZ;
    TMachineRecord stored{};
    ReadParamSection(kMachineSection, &stored, sizeof stored);
    // Section 22 is read again and corrected only where it holds exactly the raised value; any
    // other Z there is left alone. When the raise was 0 there is nothing to undo and nothing is
    // written.
    if (stored.ZeroPoints[n - 1].Z == raised && raised != s.SavedZeroZ) {
        stored.ZeroPoints[n - 1].Z = s.SavedZeroZ;
        WriteParamSection(kMachineSection, &stored, sizeof stored);
    }
}

void OpenHelpDocument() { platform::OpenDocument(ExpandPath(kProbeAndMillHelpFile)); }

}  // namespace

// ---- The projection file ------------------------------------------------------------------------

bool MaschProExists() {
    const int64_t size = FileBytes(MaschProPath());
    // 104 bytes pass as a projection with no records and 117 as one with a single record, while
    // 118 fails. The -1 of a file that cannot be opened fails the first test.
    return size >= kMaschProDescriptionBytes &&
           (size - kMaschProDescriptionBytes) % static_cast<int64_t>(sizeof(TVectorRecord)) == 0;
}

std::string BuildMaschProDescription(float offset) {
    // The text before the offset must stay free of "*", because the reader takes the number behind
    // the first one. An offset of 0.25 is written as "*" and "0.250" padded to 8 characters.
    std::string text = "LANG MCG tasten & fr\xe4sen\r\nProjektion erstellt " + FormatDateTimeNow() + "\r\n*" +
                       FixedPointText(offset, 8, 3);
    // Pads or cuts to exactly 104 characters. Any other length would shift the records behind it
    // away from record 8.
    text.resize(kMaschProDescriptionBytes, ' ');
    return text;
}

std::string ReadMaschProDescription() {
    if (!MaschProExists()) return "";
    std::string text(kMaschProDescriptionBytes, ' ');
    if (!ReadHead(MaschProPath(), text.data(), kMaschProDescriptionBytes)) return "";
    return text;
}

std::string FormatMaschProDescription(const std::string& text) {
    // The result is a single line, fit for the status line and a project note: "A" CR LF "B" CR LF
    // "*1.000" becomes "A / B / EintOffs=1.000".
    std::string line;
    for (char c : TrimmedDescription(text)) {
        if (c == '\n') continue;
        if (c == '\r') line += " / ";
        else if (c == '*') line += kOffsetMarker;
        else line += c;
    }
    return line;
}

std::string MaschProDescriptionLine() { return FormatMaschProDescription(ReadMaschProDescription()); }

float MaschProOffset(const std::string& description) {
    const size_t star = description.find('*');
    if (star == std::string::npos || star + 1 >= description.size()) return 0;
    int errorPos = 0;
    // Reads the same 8 characters the description's builder writes, so the padding blanks behind
    // them do not reach the parser.
    const double value = ParseRealQuiet(description.substr(star + 1, 8), errorPos);
    return errorPos == 0 ? static_cast<float>(value) : 0.0f;
}

void SaveMaschPro(const TProbeAndMillSession& s) {
    const std::string pathFile = s.Context.PathFile;
    // An unchanged path file means that the probing gave no projection. Returning here keeps the
    // older saved one instead of overwriting it with the drawing.
    if (!s.MadeProjection || pathFile == s.Context.OpenedPathFile.str()) return;
    const std::string name = MaschProPath();
    {
        RecordWriter out(1, kMaschProDescriptionBytes);
        if (!out.Create(name)) return;
        const std::string description = BuildMaschProDescription(s.ImmersionOffset);
        out.PutMany(description.data(), description.size());
        if (!out.Close()) return;
    }
    CopyVectorFile(pathFile, name, 0, 0);
}

void UpdateMaschProOffset(float offset) {
    if (!MaschProExists()) return;
    // The new text has the old one's length, so it can be written in place without moving a
    // record.
    const std::string description = BuildMaschProDescription(offset);
    WriteHead(MaschProPath(), description.data(), kMaschProDescriptionBytes);
}

bool ConfirmSavedProjection() {
    if (!MaschProExists()) {
        ShowWarning(GetMessageText(kMsgNoSavedProjection, -39));
        return false;
    }
    // Unlike the status line's text this one keeps its line breaks; only the offset's marker is
    // replaced.
    std::string text = TrimmedDescription(ReadMaschProDescription());
    ReplaceAll(text, "*", kOffsetMarker);
    return AskYesNo(ShownText(text) + "\r\n" + GetMessageText(kMsgContinue, -40));
}

void LoadSavedProjection(TProbeAndMillSession& s) {
    TPathRunContext& c = s.Context;
    if (!MaschProExists()) {
        c.OpenedPathFile = c.PathFile.str();
        return;
    }
    const std::string description = ReadMaschProDescription();
    WriteStatusLine(1, ShownText(FormatMaschProDescription(description)), kStatusBackground, kDescriptionColour);
    // The offset comes back with the projection, so a repeat after reopening the menu runs at the
    // depth last stored.
    s.ImmersionOffset = MaschProOffset(description);
    // Must come before PathFile is changed, because the drawing's name is needed to tell a
    // projection apart and to restore the window's file at the end.
    c.OpenedPathFile = c.PathFile.str();
    const std::string backup = MakeBackupName(c.PathFile);
    RecordWriter out(sizeof(TVectorRecord), kProjectionBlock);
    if (!out.Create(backup)) return;
    const bool copied = CopyProjectedRecords(out, false);
    // The close stands first so that it happens even after a failed copy. PathFile moves to the
    // backup only when both succeeded; otherwise the session starts without a projection.
    if (out.Close() && copied) c.PathFile = backup;
}

std::string ChooseProjectionProjectFile() {
    WriteStatusLine(1, GetMessageText(kMsgProjection, -39) + " " + GetMessageText(kMsgSaveProject, -40), kStatusBackground,
                    kDescriptionColour);
    return SelectFileInStoredFolder(kExportFolderSection, ".SLD", kProjectKind, kSaveMode);
}

// Writes the header twice: first with just the start of the drawing, to hold its place, then again
// once the records are in and the end of the file is known.
bool WriteProjectionProject(const std::string& fileName, const std::string& line) {
    TSignParams header{};
    InitSignParams(header);
    header.Version = kProjectVersion;
    // A longer line is cut to its first 50 characters, a shorter one is taken whole.
    header.FileNote[0] = line.substr(0, kNoteLength);
    for (int i = 1; i < 4; ++i) header.FileNote[i] = "";
    header.VectorStart = static_cast<int32_t>(sizeof header);
    {
        RecordWriter out(1, kProjectionBlock * sizeof(TVectorRecord));
        if (!out.Create(fileName)) return false;
        out.PutMany(&header, sizeof header);
        const bool copied = CopyProjectedRecords(out, true);
        if (!out.Close() || !copied) return false;
    }
    // Read only after the writer has closed, so that buffered records are counted. Ten records
    // give the header's size + 130.
    const int64_t end = FileBytes(fileName);
    if (end < 0) return false;
    const auto at = static_cast<int32_t>(end);
    // Every section behind the drawing starts where the file ends, which makes it empty and also
    // marks the end of the drawing.
    header.GuideLineStart = header.ToolStart = header.FrameStart = at;
    header.PropertyStart = header.PropertyEnd = at;
    // The sixteen fields from 105 run on into the two 4-byte places from 161 (written as
    // bytes: the header is packed).
    for (size_t at105 = 105; at105 <= 165; at105 += 4) std::memcpy(reinterpret_cast<char*>(&header) + at105, &at, sizeof at);
    return WriteHead(fileName, &header, sizeof header);
}

void SaveProjectionAsProject(const std::string& line) {
    const std::string name = ChooseProjectionProjectFile();
    // Removes the prompt that the file selection left in the status line, also after a cancel.
    ClearStatusLine();
    if (name.empty()) return;
    if (!WriteProjectionProject(name, line)) ShowError(GetMessageText(kMsgProjectNotSaved, -39) + " " + name);
}

// ---- The workflow -------------------------------------------------------------------------------

bool UseProbeAsTool(TMachineRecord& machine) {
    // Zeroed before the read, so a section that fills nothing in counts as a missing probe length.
    TProbeSettings settings{};
    ReadParamSection(kProbeSettingsSection, &settings, sizeof settings);
    if (settings.ProbeLength == 0) {
        ShowError(GetMessageText(kMsgNoProbeLength, -39));
        return false;
    }
    // These three changes to the machine record are not undone here; a caller that needs another
    // tool has to set it afterwards.
    machine.ToolStations[kProbeStation - 1].Length = settings.ProbeLength;
    machine.ReferenceTool = kProbeStation;
    machine.SpindleTool = kProbeStation;
    return true;
}

// The order matters: probe tool, probing of the drawing, survey of the new file, then the run. Top
// is set by the probing and stays in the session for later repeats.
void ProbeAndMill(TProbeAndMillSession& s, int16_t mode) {
    if (!UseProbeAsTool(s.Machine)) return;
    TPathRunContext& c = s.Context;
    // Starts again from the drawing, since PathFile may still name an earlier projection, whose Z
    // would otherwise be raised a second time.
    c.PathFile = c.OpenedPathFile.str();
    std::string file = c.PathFile;
    ProbeSurfaceTestSeam(file, s.Machine, s.Top);
    c.PathFile = file;
    // Without a projected file nothing runs: the paths as drawn would cut into the surface.
    if (MachineError != 0 || file == c.OpenedPathFile.str()) return;
    // The context must describe the projected file, whose Z values differ from the drawing's,
    // before the run uses it.
    SurveyRunPathFile(c, false, SurveyClearance(s.Machine));
    RunWithRaisedZero(s, mode);
}

void RepeatProjectedMilling(TProbeAndMillSession& s, int16_t mode) {
    TPathRunContext& c = s.Context;
    if (c.PathFile.str() == c.OpenedPathFile.str()) {
        ShowError(GetMessageText(kMsgNoProjection, -39));
        return;
    }
    // Answering no skips just the tool change; the milling follows either way.
    if (AskYesNo(GetMessageText(kMsgToolChangeQuestion, -39))) RunToolChange(c, s.Machine, false, false);
    RunWithRaisedZero(s, mode);
}

void ProbeZeroPointForProjection(TProbeAndMillSession& s) {
    if (!UseProbeAsTool(s.Machine)) return;
    // The length mode is changed only around the dialog, so that it works with the length just
    // entered for station 99, and the former mode is put back.
    const uint8_t lengthMode = s.Machine.ToolLengthMode;
    s.Machine.ToolLengthMode = kLengthsFromStations;
    RunZeroPointDialog(s.Machine, s.Context);
    s.Machine.ToolLengthMode = lengthMode;
    // Taken after the dialog, because later runs add to this value and restore it; with the old
    // one they would undo the newly probed zero.
    s.SavedZeroZ = CurrentZero(s.Machine).Z;
    CloseMachineStatusPanel(s.Machine);
}

void RunProbeAndMillMenu(TMachineRecord& machine, TPathRunContext& context) {
    TProbeAndMillSession s{machine, context};
    // The reference for every run of this opening, taken before anything can raise the Z.
    s.SavedZeroZ = CurrentZero(machine).Z;
    if (machine.MachineType != kMachineLangMcg) {
        ShowError(GetMessageText(kMsgNotMcg, -39));
        return;
    }
    LoadSavedProjection(s);
    // Lives outside the loop because each menu holds just a pointer to it.
    TChoiceMenuInfoLines info;
    for (int i = 0; i < 3; ++i) info[static_cast<size_t>(i)] = GetMessageText(static_cast<int16_t>(kMsgFirstInfoLine + i), -39);
    for (;;) {
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        int16_t x = 0, y = 0;
        ReadMouse(x, y);
        menu.X = x;
        menu.Y = static_cast<int16_t>(y - 32);
        menu.Title = GetMessageText(kMsgMenuTitle, -39);
        menu.PictureFile = "_TASTENFRAES.BMP";
        menu.PictureWidth = 140;
        menu.PictureHeight = 100;
        menu.InfoLines = &info;
        for (int i = 0; i < 8; ++i) {
            menu.Items[i] = GetMessageText(static_cast<int16_t>(kMsgFirstEntry + i), -39);
            menu.ItemPictures[i] = kEntryPictures[i];
        }
        ProbeAndMillMenuTestSeam(menu);
        // Zero or a negative choice closes the menu; the choices 1 to 8 match the items 0 to 7.
        if (menu.Choice <= 0) break;
        switch (menu.Choice) {
            case kProbeMillSetup: RunProbeAndMillSettings(); break;
            case kProbeMillZeroPoint: ProbeZeroPointForProjection(s); break;
            case kProbeMillOffset: {
                const float before = s.ImmersionOffset;
                uint8_t exitCode = 0;
                InputValueStepped(GetMessageText(kMsgImmersionOffset, -39), kOffsetRow, s.ImmersionOffset,
                                  -kOffsetLimit, kOffsetLimit, kOffsetStep, exitCode);
                // The saved description is rewritten only after a real change, so its date and
                // time stay when the value is left as it was.
                if (s.ImmersionOffset != before) UpdateMaschProOffset(s.ImmersionOffset);
                break;
            }
            case kProbeMillRun:
            case kProbeMillPreview:
                // A new projection starts without extra depth. The offset is set afterwards
                // through its own entry and takes effect with the repeat.
                s.ImmersionOffset = 0;
                ProbeAndMill(s, menu.Choice == kProbeMillRun ? kRunFromStart : kPreviewWhole);
                // Set even when the probing failed; the comparison of the path names in
                // SaveMaschPro decides whether there is something to save.
                s.MadeProjection = true;
                SaveMaschPro(s);
                break;
            case kProbeMillRepeat:
                if (ConfirmSavedProjection()) RepeatProjectedMilling(s, kRunFromStart);
                break;
            case kProbeMillSaveProject:
                // Exports the saved file and not the session's path file, with its description as
                // the project's first note.
                if (ConfirmSavedProjection()) SaveProjectionAsProject(MaschProDescriptionLine());
                break;
            case kProbeMillHelp: OpenHelpDocument(); break;
            default: break;
        }
    }
    context.PathFile = context.OpenedPathFile.str();
    MachineError = 0;
    ClearStatusLine();
}

}  // namespace zevo
