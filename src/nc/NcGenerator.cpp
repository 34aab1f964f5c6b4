#include "nc/NcGenerator.h"

#include <cmath>
#include <memory>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NcParamBlock.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/SaveErrors.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "nc/NcBlockOutput.h"
#include "nc/NcDialectDialog.h"
#include "nc/NcFileNaming.h"
#include "nc/NcMainLoop.h"
#include "nc/NcPreamble.h"
#include "nc/NcProgramEnd.h"
#include "nc/PathPreprocessing.h"
#include "nc/PathSurvey.h"
#include "ui/ParamForms.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"

namespace zevo {

namespace {

constexpr uint16_t kStatusTextColour = 12;
constexpr uint16_t kStoredFileTextColour = kColourBlack;
constexpr size_t kNcFileNameMaximum = 255;
constexpr uint8_t kFormCancelled = 3;
constexpr uint32_t kToolLifeNoteMs = 2000;
constexpr uint32_t kTurnedViewMs = 1000;
// The warning after a program whose C angle is not 0 on a control without a C axis.
constexpr int16_t kMsgCAxisWarning = 5523;

std::unique_ptr<TNcParamBlock> ReadNcParamBlock() {
    auto block = std::make_unique<TNcParamBlock>();
    ReadParamSection(kNcParamSection, block.get(), sizeof(TNcParamBlock));
    return block;
}

std::string ControllerNameOf(const TNcParamBlock& block, int dialect) {
    std::string name = block.ControllerNames[dialect].str();
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

std::string ExportCaption() { return GetMessageText(kMsgNcExportCaption, 8); }

// The program name of an NC file: its base name (the whole file part when it has no point).
std::string ProgramNameOf(const std::string& ncFileName) {
    const std::string base = GetFileBaseName(ncFileName);
    if (!base.empty()) return base;
    const size_t slash = ncFileName.find_last_of("\\/");
    return slash == std::string::npos ? ncFileName : ncFileName.substr(slash + 1);
}

// Steps 3 and 5 of the pass: the dialect's preprocessing of the path file and its questions.
void PreparePathAndAsk(TNcGeneratorState& s) {
    if (s.Dialect == 46) {
        const std::string turned = WorkFilePath(kTurnedPathFile);
        if (TurnPathForDialect46(s.PathFileName, turned)) s.PathFileName = turned;
    } else if (s.Dialect == 55 && s.ParamBlock.RotaryCentring == 1 && s.RotaryActive) {
        const std::string centred = WorkFilePath(kCentredPathFile);
        if (AddRotaryCentringRecords(s.PathFileName, centred, s.RotaryFactor)) s.PathFileName = centred;
    }
    HideSoftwareCursor();
    if (s.Dialect == 12)
        s.Dialect12Answer = AskYesNoTwoLines(GetMessageText(kMsgDialect12Question1, -39),
                                             GetMessageText(kMsgDialect12Question2, -39))
                                ? 1
                                : 0;
    if (s.Dialect == 31) s.CobalmScaleAnswer = AskYesNoMessage(kMsgDialect31Question) ? 1 : 0;
}

// Step 18 and 19: the pauses after the pass, the view of dialect 46 and the work files.
void FinishPass(const TNcGeneratorState& s) {
    if (s.ToolLifeNoteShown) SleepMs(kToolLifeNoteMs);
    if (s.Dialect == 46) {
        if (!s.ToolLifeNoteShown) SleepMs(kTurnedViewMs);
        RedrawInRect(s.InputPathFileName, PlateRect, 1);
    }
    CreateEmptyFile(WorkFilePath(kScratchFile));
    CreateEmptyFile(WorkFilePath(kTurnedPathFile));
}

// Ends the writes and syncs behind the pass before its file closes. A failed write is
// the pass's write error; a failed sync leaves the program not safely on the disk: a
// write error too (its number drawn and logged as the checked file layer does).
void EndSyncBehind(TNcGeneratorState& s) {
    s.WriteBehind->Finish();
    TakeWriteBehindError(s);
    s.WriteBehind.reset();
    const int error = s.SyncBehind->Finish();
    s.SyncBehind.reset();
    if (error == 0 || s.WriteError) return;
    PendingIOError = static_cast<uint16_t>(error);
    CheckIOResult();
    s.WriteError = 1;
}

// Puts the written temporary where it belongs (see the header); true for a whole program.
bool PlaceNcFile(const TNcGeneratorState& s, const std::string& temporary) {
    if (s.WriteError) {
        DeleteFileIfExists(temporary);
        return false;
    }
    if (s.Stopped) {
        RenameFileReplace(temporary, s.NcFileName + kStoppedNcFileSuffix);
        return false;
    }
    if (!ReplaceUserFileWith(temporary, s.NcFileName)) {
        ShowWriteErrorOf(s.NcFileName);
        return false;
    }
    return true;
}

}  // namespace

bool GenerateNcProgram(const std::string& pathFileName, const std::string& ncFileName,
                       const std::string& programName, uint8_t unattended, int dialect) {
    // Refusals before anything is read or written.
    if (!IsNcDialect(dialect)) return false;

    // Steps 1 to 6: the copy of section 14 and the state of the pass.
    const std::unique_ptr<TNcParamBlock> block = ReadNcParamBlock();
    auto state = std::make_unique<TNcGeneratorState>();
    TNcGeneratorState& s = *state;
    SetUpNcGeneratorState(s, dialect, unattended, pathFileName, ncFileName, programName, *block);
    PreparePathAndAsk(s);

    // Steps 7 and 8: the record buffer and the NC file, written as a temporary first.
    // The shared record buffer for the pass (one the caller holds stays the caller's).
    auto hold = std::make_unique<RecordBufferHold>();
    const std::string temporary = SaveTemporaryName(s.NcFileName);
    RemoveStaleSaveTemporary(s.NcFileName);
    AssignFileChecked(s.NcFile, temporary);
    RewriteFileChecked(s.NcFile, 1);
    if (!s.NcFile.IsOpen()) {
        ShowWriteErrorOf(s.NcFileName);
        return false;
    }
    s.BufferFill = 0;
    s.WriteError = 0;
    s.GatherWrites = 1;
    s.GatheredOutput.reserve(kNcGatheredWriteSize);
    s.SyncBehind = std::make_unique<platform::SyncBehind>(s.NcFile.handle);
    s.WriteBehind = std::make_unique<platform::WriteBehind>(s.NcFile.handle, *s.SyncBehind);
    s.BlockCounter = FirstBlockNumberOf(s.Dialect);

    // Step 9: the turret options of dialect 32 (asked only when someone is there to answer).
    if (s.Unattended == 0 && s.Dialect == 32) {
        ReadTurretOptions(s);
        ApplyTurretVariant(s);
    }

    // Steps 10 to 14: survey, preamble, main loop.
    s.ToolCount = 0;
    s.ToolIndex = 0;
    SurveyPathFile(s);
    s.ParamBlock.SafeZ = std::fmax(s.ParamBlock.SafeZ, s.FirstToolClearance);
    WriteNcPreamble(s);
    s.CutDepth = s.ApproachDepth + s.FirstToolClearance;
    s.ZOffset = s.FirstToolClearance;
    RunNcMainLoop(s);

    // Step 15: the end, unless a write failed.
    if (s.WriteError) {
        EndSyncBehind(s);
        ShowWriteErrorOf(s.NcFileName);
    } else {
        WriteNcProgramEnd(s);
        FlushNcOutput(s);
        EndSyncBehind(s);
        if (s.WriteError) ShowWriteErrorOf(s.NcFileName);
    }
    if (s.CAxisWarning) ShowWarning(GetMessageText(kMsgCAxisWarning, -39));

    // Steps 17 to 19.
    s.ToolList.reset();
    CalcErrorCode = 0;
    CloseFileChecked(s.NcFile);
    if (CalcErrorCode != 0 && !s.WriteError) {
        // The close is the last write of the file: a failed one leaves it incomplete.
        s.WriteError = 1;
        ShowWriteErrorOf(s.NcFileName);
    }
    hold.reset();
    const bool whole = PlaceNcFile(s, temporary);
    FinishPass(s);
    return whole;
}

bool OutputNcWithDialectChoice(const std::string& pathFileName) {
    if (GetRecordCount(pathFileName) <= 0) return false;
    WriteStatusLine(1, ExportCaption() + " DIN/ISO", kColourWhite, kStatusTextColour);
    int16_t dialect = -1;
    ChooseNcDialect(dialect);
    if (dialect < 0) return false;
    std::string name;
    AskNcOutputFileName(name, kNcFileNameMaximum, dialect);
    if (name.empty()) return false;
    return GenerateNcProgram(pathFileName, name, ProgramNameOf(name), 0, dialect);
}

bool OutputNcWithDialect(const std::string& pathFileName, int16_t dialect) {
    if (static_cast<uint16_t>(dialect) & 0x8000u) return OutputNcWithDialectChoice(pathFileName);
    if (!IsNcDialect(dialect)) return false;
    const std::unique_ptr<TNcParamBlock> block = ReadNcParamBlock();
    WriteStatusLine(1, ExportCaption() + " DIN/ISO " + ControllerNameOf(*block, dialect), kColourWhite,
                    kStatusTextColour);
    std::string name;
    AskNcOutputFileName(name, kNcFileNameMaximum, dialect);
    if (name.empty()) return false;
    return GenerateNcProgram(pathFileName, name, ProgramNameOf(name), 0, dialect);
}

bool OutputNcWithStoredDialect(const std::string& pathFileName) {
    const int16_t dialect = ReadNcParamBlock()->LastDialect;
    // A stored number outside the dialects counts as none chosen yet.
    if (!IsNcDialect(dialect)) return OutputNcWithDialectChoice(pathFileName);
    return OutputNcWithDialect(pathFileName, dialect);
}

bool OutputNcToStoredFile(const std::string& pathFileName) {
    const std::unique_ptr<TNcParamBlock> block = ReadNcParamBlock();
    const int16_t dialect = block->LastDialect;
    const std::string name = block->LastNcFile.str();
    if (!IsNcDialect(dialect) || name.empty()) {
        ShowWarning(GetMessageText(kMsgNoStoredNcOutput, -39));
        return false;
    }
    ClearStatusLine();
    WriteStatusLine(1, GetMessageText(kMsgNoStoredNcOutput, -39) + " " + name, kColourWhite, kStoredFileTextColour);
    return GenerateNcProgram(pathFileName, name, ProgramNameOf(name), 1, dialect);
}

void ReadTurretOptions(TNcGeneratorState& state) {
    if (state.Dialect != 32) return;
    TParamForm form{};
    const int16_t options = state.ParamBlock.TurretOptions;
    form[0] = MakeChoiceField(GetMessageText(kMsgTurretKind, -39), static_cast<float>((options & 3) + 1),
                              {"Integr.4", "Integr.6", "Revolver"}, 8, TChoiceSetup::AsGiven);
    form[1] = MakeYesNoField(GetMessageText(kMsgTurretOffset, -39), (options & 0x0C) != 0, 5);
    RunParameterFormPlain(GetMessageText(kMsgTurretCaption, -34), form, 2);
    if (ExitCode(form) == kFormCancelled) return;

    const int kind = static_cast<int>(std::nearbyint(+form[0].Value));
    int16_t value = kind == 2 ? 17 : kind == 3 ? 2 : 16;
    if (+form[1].Value == 1.0f) value = static_cast<int16_t>(value + 4);
    state.ParamBlock.TurretOptions = value;
    const std::unique_ptr<TNcParamBlock> block = ReadNcParamBlock();
    block->TurretOptions = value;
    WriteParamSection(kNcParamSection, block.get(), sizeof(TNcParamBlock));
}

}  // namespace zevo
