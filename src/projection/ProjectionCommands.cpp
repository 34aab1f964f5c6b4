/*
 * Carries out the project command of flat projection kinds and runs the command loop that surface
 * kinds share. RunProjectCommand checks the sources, asks for the tool values, adds lift moves if
 * enabled, and then sends the source files through ProjectFileFlat into the PLayer files,
 * collecting abort, warning and greatest height in a TProjectionRun. The projection record carries
 * tool values, source mode and ZMax from step to step, so the order of these steps matters.
 * RunSurfaceKindLoop draws a kind, waits for codes in CommandCode and registers its drawing for
 * window repaints through g_kindDrawing.
 */
#include "projection/ProjectionCommands.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/CommandTable.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScopedValue.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/WorkFiles.h"
#include "projection/ProjectionRecordFiles.h"
#include "projection/ProjectionSupport.h"
#include "toolpath/LayerWorkFiles.h"
#include "tooltable/ToolHeader.h"
#include "tooltable/ToolTable.h"
#include "ui/ParamForms.h"
#include "ui/Questions.h"
#include "ui/VectorDrawing.h"
#include "ui/WorkspaceRepaint.h"

namespace zevo {

namespace {
// Without the shell no command comes: the kind's loop ends.
void EndKindLoop() { CommandCode = 9999; }
}  // namespace

// The default stores 9999, which is above the limit of 9998 in RunSurfaceKindLoop, so the loop
// ends at its first wait. A default that did nothing would keep it turning forever.
Hook<void()> ProjectionWaitForCommandHook{EndKindLoop};
Hook<void()> ProjectionSettingsMenuHook;
Hook<void(int index, const std::string& text)> ProjectionMenuSuffixHook;
Hook<void()> ProjectionPathLayerSwitchHook;

namespace {

constexpr int16_t kMsgNoSources = 42;
constexpr int16_t kMsgBelowSurface = 380;
constexpr int16_t kMsgAgain1 = 246;
constexpr int16_t kMsgAgain2 = 247;
constexpr int16_t kMsgToolTitle = 253;
constexpr int16_t kMsgClearance = 242;
constexpr int16_t kMsgCutDepth = 243;
constexpr int16_t kMsgRadius = 244;
constexpr int16_t kMsgToolOption = 2059;
constexpr const char* kProjectionToolName = "HProjekt";

constexpr uint32_t kLiftBlock = 5000;
constexpr uint32_t kProjectBlock = 300;
constexpr uint32_t kAbortPollEvery = 20;
// Heights down to -0.01 count as rounding: -0.005 raises no warning, -0.05 does.
constexpr float kBelowSurfaceLimit = -0.01f;

}  // namespace

// ---- Tool values --------------------------------------------------------------------------

void EditProjectionToolValues(TProjectionToolValues& values, int count, bool withOption, uint8_t& exitCode) {
    TParamForm form{};
    // Captions and fields run in parallel, and count takes them from the front: with count 2 the
    // radius is neither shown nor changed.
    const int16_t captions[3] = {kMsgClearance, kMsgCutDepth, kMsgRadius};
    float* fields[3] = {&values.Clearance, &values.CutDepth, &values.Radius};
    // Both arrays hold three entries, and count also serves below as the index of the option row,
    // so it must be limited before either use.
    count = std::clamp(count, 0, 3);
    int rows = 0;
    for (int i = 0; i < count; ++i, ++rows) {
        TParamField& f = form[rows];
        f.Caption = GetMessageText(captions[i], -29);
        f.Kind = 'S';
        f.Value = *fields[i];
        f.Minimum = 0.0f;
        f.Maximum = 9999.0f;
        f.Width = 8;
        f.Decimals = 3;
    }
    if (withOption) {
        TParamField& f = form[rows++];
        f.Caption = GetMessageText(kMsgToolOption, -29);
        f.Kind = 'B';
        f.Value = values.Option ? 1.0f : 0.0f;
        f.Maximum = 1.0f;
        f.Width = 5;
    }
    RunParameterFormPlain(GetMessageText(kMsgToolTitle, -39), form, static_cast<int16_t>(rows));
    exitCode = ExitCode(form);
    // On cancel nothing has been copied back, so the caller's values are as they were.
    if (exitCode == kProjectionCancelled) return;
    // The sign is dropped: an entry of -2.5 is stored as 2.5.
    for (int i = 0; i < count; ++i) *fields[i] = std::fabs(+form[i].Value);
    // The option row follows directly after the number rows, so its index is count; with count 0
    // it is the first row.
    if (withOption) values.Option = form[count].Value == 1.0f;
}

void AskProjectionTool(bool again, TProjectionRecord& record, int count, uint8_t& exitCode, bool withOption) {
    exitCode = 0;
    // Projecting again asks just the yes/no question. The tool values in the record stay those of
    // the earlier run, and the lift and the projection use them again.
    if (again) {
        if (!AskYesNoTwoLines(GetMessageText(kMsgAgain1, -60), GetMessageText(kMsgAgain2, -60)))
            exitCode = kProjectionCancelled;
        WaitMouseButtonsUp();
        return;
    }
    // Work layers, and a drawing that already carries a tool header, take no values from the
    // current tool: all three become 0, and count 0 removes their rows from the form.
    if (record.SourceMode != kSourcesDrawing || HasToolHeader(WorkFilePath(kProjectionSourceFile))) {
        record.ClearanceHeight = 0.0f;
        record.CutDepth = 0.0f;
        record.ToolRadius = 0.0f;
        count = 0;
    } else {
        TToolRecord tool{};
        GetToolRecord(tool, CurrentLayer);
        // A tool lacking radius, feed or number counts as a cancel, and the record has not been
        // touched at this point.
        if (!ValidateToolRecord(tool, kToolNeedsRadius | kToolNeedsFeed | kToolNeedsNumber)) {
            exitCode = kProjectionCancelled;
            return;
        }
        record.ClearanceHeight = tool.Off;
        record.CutDepth = tool.FEt;
        // A caller that asks for fewer than three values does not show the radius, so the tool's
        // radius must not slip in unseen.
        record.ToolRadius = count == 3 ? tool.FrK : 0.0f;
    }
    // The form works on a copy, which goes back into the record only when the form was not
    // cancelled.
    TProjectionToolValues values{record.ClearanceHeight, record.CutDepth, record.ToolRadius, record.ToolOption != 0};
    EditProjectionToolValues(values, count, withOption, exitCode);
    if (exitCode != kProjectionCancelled) {
        record.ClearanceHeight = values.Clearance;
        record.CutDepth = values.CutDepth;
        record.ToolRadius = values.Radius;
        record.ToolOption = values.Option ? 1 : 0;
    }
    WaitMouseButtonsUp();
}

// ---- Lift pass ----------------------------------------------------------------------------

void AddLiftMoves(const std::string& fileName, float startDepth, float liftZ) {
    // A record has 13 bytes, so this skips a file of one record or none, in which there is nothing
    // to join.
    if (GetFileSizeBytes(fileName) < 14) return;
    TFileVar in;
    if (!OpenRecordsForReading(in, fileName)) return;
    const std::string workName = WorkFilePath(kProjectionLiftFile);
    TFileVar out;
    AssignFileChecked(out, workName);
    RewriteFileChecked(out, sizeof(TVectorRecord));
    if (!out.IsOpen()) {
        CloseFile(in);
        TakeIOResult();
        return;
    }
    std::vector<TVectorRecord> block(kLiftBlock);
    TRecordWriter writer(out, kLiftBlock);
    // Cut depth for plain points until a ToolFeed record brings another one.
    float depth = startDepth;
    // The Empty op lets the first contour start of the file through unchanged, as there is no
    // earlier point to lift from.
    TVectorRecord previous{op::Empty, 0.0f, 0.0f, 0.0f};
    for (;;) {
        uint32_t read = 0;
        BlockRead(in, block.data(), kLiftBlock, read);
        if (TakeIOResult() != 0) break;
        for (uint32_t i = 0; i < read; ++i) {
            const TVectorRecord r = block[i];
            switch (r.Op) {
                case op::Point:
                    // The contour start was passed on or turned into a lifted point, so its
                    // position is written once more at cut depth before the first point. This
                    // gives the downward move at the start.
                    if (previous.Op == op::ContourStart) writer.Put({op::Point3D, previous.X, previous.Y, depth});
                    writer.Put({op::Point3D, r.X, r.Y, depth});
                    break;
                // Joins contours by a raised move. Start (0,0), point (10,0), start (20,0), point
                // (30,0) with depth 1 and lift -5 become start (0,0), then 3D points (0,0,1),
                // (10,0,1), (10,0,-5), (20,0,-5), (20,0,1), (30,0,1). After any other record, such
                // as ToolFeed, the start remains a real contour start.
                case op::ContourStart: {
                    const bool afterPoint = previous.Op == op::Point || previous.Op == op::Point3D;
                    if (afterPoint) writer.Put({op::Point3D, previous.X, previous.Y, liftZ});
                    if (afterPoint || previous.Op == op::ContourStart)
                        writer.Put({op::Point3D, r.X, r.Y, liftZ});
                    else
                        writer.Put(r);
                    break;
                }
                case op::ToolFeed:
                    depth = r.Y;
                    writer.Put(r);
                    break;
                default: writer.Put(r); break;
            }
            // Keeps the record as read, not as written, because the tests above ask for the
            // source's op. Since the result holds no plain points, a second pass over a lifted
            // file leaves it unchanged.
            previous = r;
        }
        // A short block marks the end of the file; if the length is an exact multiple of the
        // block, the next read delivers 0 records and ends the loop.
        if (read < kLiftBlock) break;
    }
    // The writer collects records in blocks, so it must be flushed while the file is still open.
    writer.Flush();
    CloseFile(in);
    TakeIOResult();
    CloseFileChecked(out);
    // Both files are closed before the work file takes the source's name; from here on the source
    // itself contains the lift moves.
    RenameFileReplace(workName, fileName);
}

void ApplyLiftToSources(TProjectionRecord& record, bool again) {
    if (record.LiftEnabled == 0) return;
    // Heights count as depths, positive downwards, so a lift of 5 above the surface is -5.
    const float liftZ = -record.LiftHeight;
    if (record.SourceMode == kSourcesDrawing) {
        // When projecting again the PLayer files are the input, so they receive the lift moves
        // instead of the sources.
        AddLiftMoves(again ? PLayerFileName(0) : WorkFilePath(kProjectionSourceFile), record.CutDepth, liftZ);
    } else if (record.SourceMode == kSourcesWorkLayers) {
        for (int i = 0; i < kProjectionLayerCount; ++i)
            AddLiftMoves(again ? PLayerFileName(i) : WLayerFileName(i), record.CutDepth, liftZ);
    }
    record.SourcesLifted = 1;
}

// ---- Tool header --------------------------------------------------------------------------

void WriteProjectionToolHeader(int16_t toolNumber, bool rewrite, const std::string& fileName, float radius,
                               float clearance, float depth, float functionCode) {
    // A copy of the table entry: the projection's values must not reach the tool table.
    TToolRecord tool{};
    GetToolRecord(tool, toolNumber);
    tool.FEt = depth;
    tool.Off = clearance;
    tool.FrK = radius;
    std::string name = tool.Name.str();
    // A name of blanks alone counts as empty and is replaced too.
    TrimTrailingBlanks(name);
    if (name.empty()) tool.Name = kProjectionToolName;
    TToolHeader header{};
    // A negative tool number is entered in the header as 0, because the header takes an unsigned
    // number.
    BuildToolHeader(static_cast<uint16_t>(std::max<int16_t>(toolNumber, 0)), tool, header, functionCode);
    TFileVar f;
    AssignFileChecked(f, fileName);
    if (rewrite || !FileOrMatchExists(fileName)) {
        RewriteFileChecked(f, sizeof(TVectorRecord));
    } else {
        ResetFileChecked(f, sizeof(TVectorRecord), 2);
        // An existing file keeps its records and the header goes behind them; without the seek it
        // would overwrite the first ones.
        if (f.IsOpen()) SeekFile(f, FileSizeOf(f));
    }
    if (!f.IsOpen()) return;
    uint16_t done = 0;
    BlockWriteChecked(f, header.Records, kToolHeaderRecords, done);
    CloseFileChecked(f);
}

bool ProjectionSourcesExist(bool again, uint8_t mode) {
    auto anyOf = [](std::string (*name)(int)) {
        for (int i = 0; i < kProjectionLayerCount; ++i)
            if (FileOrMatchExists(name(i))) return true;
        return false;
    };
    // For a repeat any PLayer file will do, whatever the source mode.
    if (again) return anyOf(PLayerFileName);
    if (mode == kSourcesDrawing) return FileOrMatchExists(WorkFilePath(kProjectionSourceFile));
    if (mode == kSourcesWorkLayers) return anyOf(WLayerFileName);
    return false;
}

// ---- Flat projector -------------------------------------------------------------------------

void ProjectFileFlat(const std::string& source, const std::string& target, float depth, float functionCode,
                     const TSurfaceHeight& surface, TProjectionRecord& record, TProjectionRun& run) {
    TFileVar in, out;
    if (OpenProjectionFiles(in, source, out, target) != TProjectionFiles::Opened) return;
    std::vector<TVectorRecord> block(kProjectBlock);
    TRecordWriter writer(out, kProjectBlock);
    // Together with pending this makes the first point of a file be treated as the start of a
    // contour even if no ContourStart comes before it.
    TVectorRecord previous{op::ContourStart, 0.0f, 0.0f, 0.0f};
    bool pending = true;
    // Far below real heights, so a file without points changes neither run.Highest nor ZMax in the
    // maximum taken at the end.
    float highest = -1.0e30f;
    // The one place where a height is formed: surface plus the z handed in. It also keeps the
    // warning and the maximum, so each point has to go through it.
    auto height = [&](float x, float y, float z) {
        const float h = surface(x, y) + z;
        if (h < kBelowSurfaceLimit) run.Warning = true;
        highest = std::max(highest, h);
        return h;
    };
    for (;;) {
        uint32_t read = 0;
        BlockRead(in, block.data(), kProjectBlock, read);
        if (TakeIOResult() != 0) break;
        for (uint32_t i = 0; i < read && !run.Aborted; ++i) {
            TVectorRecord r = block[i];
            switch (r.Op) {
                case op::Point:
                case op::Point3D:
                case op::RapidMove: PutFlatProjectedPoint(writer, r, depth, previous, pending, height); break;
                // The start is not written here; it is merely noted, and the next point is handed
                // over with pending and the start as previous.
                case op::ContourStart: pending = true; break;
                default: PassProjectorRecord(writer, r, functionCode, depth); break;
            }
            previous = r;
            // The index restarts with each block, so a full block of 300 polls 15 times, at 0, 20
            // and so on up to 280.
            if (i % kAbortPollEvery == 0 && PollRedrawAbort()) run.Aborted = true;
        }
        if (run.Aborted || read < kProjectBlock) break;
    }
    // Reached after an abort as well, so the points converted up to then are still written to the
    // target.
    writer.Flush();
    CloseFile(in);
    TakeIOResult();
    CloseFileChecked(out);
    run.Highest = std::max(run.Highest, highest);
    // The maximum runs on over all files of the command; RunProjectCommand sets it to 0 for a
    // fresh run, while a repeat continues from the old value.
    record.ZMax = std::max(+record.ZMax, highest);
    ShowZMaxReadout(record.ZMax);
}

// ---- Project command ------------------------------------------------------------------------

void RunProjectCommand(TProjectionRecord& record, bool again, const TProjectionKind& kind) {
    if (!ProjectionSourcesExist(again, record.SourceMode)) {
        ShowErrorMessage(kMsgNoSources);
        return;
    }
    // The check is optional: a kind without Valid goes straight on to the tool values.
    if (kind.Valid && !kind.Valid()) return;
    uint8_t exitCode = 0;
    AskProjectionTool(again, record, 3, exitCode, false);
    if (exitCode == kProjectionCancelled) return;
    // Comes after the question, so a cancel leaves the sources unchanged, and before the
    // projection, which has to read the lifted files. The cut depth used here is the one just
    // entered.
    ApplyLiftToSources(record, again);
    TProjectionRun run;
    if (!again) record.ZMax = 0.0f;
    record.PLayerMaker = kPLayersByProjection;
    const std::string againSource = WorkFilePath(kProjectAgainFile);
    // Projects the PLayer file again from its copy, or creates it empty when missing.
    auto projectAgain = [&](const std::string& target, float depth) {
        // The PLayer file is input and output at once, so it is copied aside and emptied before
        // the copy is projected back into it.
        if (FileOrMatchExists(target)) {
            CopyVectorFile(target, againSource, kCopyReplace, 0);
            CreateEmptyFile(target);
            if (!run.Aborted) ProjectFileFlat(againSource, target, depth, kind.FunctionCode, kind.Surface, record, run);
        } else {
            CreateEmptyFile(target);
        }
    };
    if (record.SourceMode == kSourcesDrawing) {
        // A kind may supply its own depth for the drawing; the cut depth is the fallback.
        const float depth = kind.DrawingDepth ? kind.DrawingDepth() : record.CutDepth;
        const std::string target = PLayerFileName(0);
        if (again) {
            projectAgain(target, depth);
        } else {
            const std::string sources = WorkFilePath(kProjectionSourceFile);
            // A drawing with its own header needs no second one, so the target starts empty.
            // Otherwise the header is written to a new file first, to stand ahead of the projected
            // records.
            if (HasToolHeader(sources))
                CreateEmptyFile(target);
            else
                WriteProjectionToolHeader(CurrentLayer, true, target, record.ToolRadius, record.ClearanceHeight,
                                          record.CutDepth, kind.FunctionCode);
            ProjectFileFlat(sources, target, depth, kind.FunctionCode, kind.Surface, record, run);
        }
        // A drawing fills PLayer file 0 alone; files from 1 upwards can stem from an earlier
        // projection of the work layers.
        DeletePLayerFiles(1);
    } else {
        constexpr float kWorkLayerDepth = 1.0f;
        for (int i = 0; i < kProjectionLayerCount; ++i) {
            const std::string target = PLayerFileName(i);
            if (again) {
                projectAgain(target, kWorkLayerDepth);
                continue;
            }
            // Emptied even when the source is missing or the run was aborted, so no layer keeps
            // the result of an earlier projection.
            CreateEmptyFile(target);
            const std::string source = WLayerFileName(i);
            if (!run.Aborted && FileOrMatchExists(source))
                ProjectFileFlat(source, target, kWorkLayerDepth, kind.FunctionCode, kind.Surface, record, run);
        }
    }
    // Shown once after all files, however many points were too low.
    if (run.Warning) ShowErrorMessage(kMsgBelowSurface);
}

void OpenProjectionSettingsMenu() { ProjectionSettingsMenuHook(); }

const CommandRow* RunSurfaceKindCommand(std::span<const CommandRow> table, uint16_t code) {
    return RunTracedCommand(table, TCommandLoop::SurfaceKind, code);
}

namespace {

// What the kind loop running innermost draws: a repaint of the window lays out its display
// again (the plate with the sources, the strips), its picture and the values in its side
// menu's lines.
struct TSurfaceKindDrawing {
    const std::function<void()>* layOut = nullptr;
    const std::function<std::string()>* picture = nullptr;
    const std::function<void()>* captions = nullptr;
};
const TSurfaceKindDrawing* g_kindDrawing = nullptr;

// Does nothing while no kind loop is running. Otherwise it draws in the same order as the loop:
// lay-out, picture, captions.
void RepaintSurfaceKind() {
    if (!g_kindDrawing) return;
    (*g_kindDrawing->layOut)();
    ShowKindPicture((*g_kindDrawing->picture)());
    (*g_kindDrawing->captions)();
}

}  // namespace

// Afterwards a repaint draws nothing for a kind until a loop registers its drawing again.
void ResetSurfaceKindRepaint() { g_kindDrawing = nullptr; }

// The codes a click into a kind's view may take up again: the lay-out, redraw and zoom of
// the view, and the commands that pick a point or move a source in it.
constexpr uint16_t kSurfaceKindViewCodes[] = {1101, 1102, 1105, 1106, 1107, 1111,
                                              8622, 8701, 8711, 8741, 8785, 8791};

void KeepOnlySurfaceKindViewCodePending() { CommandCode = KeptAfterCommand(CommandCode, kSurfaceKindViewCodes); }

void RunSurfaceKindLoop(TProjectionRecord& record, const std::function<void()>& layOut,
                        const std::function<std::string()>& picture, const std::function<void()>& captions,
                        const std::function<void(uint16_t code)>& command,
                        const std::function<void()>& leave) {
    const uint8_t savedViewMode = ViewMode;
    const TSurfaceKindDrawing drawing{&layOut, &picture, &captions};
    // The earlier value returns when this loop ends, so after a nested kind the outer one is
    // repainted again. The repaint below is declared later and is therefore removed first, while
    // the pointer is still set.
    const TScopedValue<const TSurfaceKindDrawing*> drawingScope{g_kindDrawing, &drawing};
    const TWorkspaceRepaint repaint{RepaintSurfaceKind};
    layOut();
    ShowKindPicture(picture());
    uint16_t code = 0;
    for (;;) {
        captions();
        ProjectionPathLayerSwitchHook();
        // After code 8799 the picture is left as it is; after the other codes it is shown anew.
        if (code != 8799) ShowKindPicture(picture());
        WaitMouseButtonsUp();
        ProjectionWaitForCommandHook();
        // A change of the view is answered by a new lay-out, and the code is cleared. The command
        // function is then still called, with 0, and must accept that.
        if (ViewEvent == 1) {
            ViewEvent = 0;
            layOut();
            CommandCode = 0;
        }
        // A copy, because the command may itself set CommandCode; the test for 8799 in the next
        // round needs the code that was run.
        code = CommandCode;
        // Tested before the call, so the command function never sees the codes that end the loop.
        if (code >= 9998) break;
        command(code);
        KeepOnlySurfaceKindViewCodePending();
    }
    // Runs before the record is stored, so changes it makes to the record are saved as well.
    if (leave) leave();
    WriteParamSection(kProjectionSection, &record, sizeof record);
    ViewMode = savedViewMode;
}

}  // namespace zevo
