/*
 * Turns calculated paths into a file for the machine's control software and starts that software
 * where the target asks for it. HandOverToControlProgram reads the NC parameter block once and
 * passes its local copy to the branch for the target, which checks the names, may change and store
 * the block, and then generates and starts in the order the target needs. Target 0 goes back into
 * the import and export dispatcher instead, so this code and the dispatcher can call each other.
 */
#include "exchange/ControllerHandOver.h"

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NcParamBlock.h"
#include "core/ProgramState.h"
#include "core/ShortString.h"
#include "core/SystemServices.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "exchange/ImportExportDispatcher.h"
#include "nc/HandOverSettings.h"
#include "nc/NcGenerator.h"
#include "ui/NotAvailable.h"
#include "ui/StatusLine.h"

namespace zevo {

namespace {

bool StartProgramArgv(const std::vector<std::string>& argv) { return RunProgram(argv); }

void WriteMachineHpglNotAvailable(const std::string&, const std::string&, int16_t) {
    ShowCommandNotAvailable("WriteMachineHpgl");
}

constexpr uint16_t kHandOverCode = 3113;
constexpr uint32_t kRepeatPauseMs = 600;
constexpr uint16_t kStatusTextColour = 12;

bool ProgramExists(const std::string& path) { return !path.empty() && FileOrMatchExists(path); }

// The NC file's name and extension without its folder.
std::string NameWithoutFolder(const std::string& file) { return file.substr(GetFolderOf(file).size()); }

// The program name of an NC program: the file's base name (the whole name without folder
// when it has no point).
std::string ProgramTitleOf(const std::string& file) {
    const std::string base = GetFileBaseName(file);
    return base.empty() ? NameWithoutFolder(file) : base;
}

void ShowIncomplete() { ShowWarning(GetMessageText(kMsgHandOverIncomplete, -39)); }

void Repaint() { RepaintHandler(); }

// Target 0: the export used last, on the active objects.
void RepeatRememberedExport() {
    const int16_t code = ReadRememberedExports()[0];
    // The export menus never remember 3113; a settings file that holds it must not make
    // the hand-over call itself without end.
    if (code == static_cast<int16_t>(kHandOverCode)) return;
    // The dispatcher gets no code as an argument, so CommandCode carries it; the call uses the
    // active-object file, not the path handed over.
    CommandCode = static_cast<uint16_t>(code);
    RunImportExportCommand(WorkFilePath(kActiveObjectsFile), true);
    SleepMs(kRepeatPauseMs);
}

// Targets 1 to 3, 6 and 7: check, store the dialect, write the program, start it.
void HandOverNcProgram(const std::string& pathFile, TNcParamBlock& block, int16_t target) {
    // Fills the name before it is read below; it reaches the stored block only when the
    // completeness check passes.
    if (target == kHandOverIselEditask && block.LastNcFile.empty())
        block.LastNcFile = CutTo255(GetFolderOf(block.IselEditaskProgram) + kIselDefaultNcFile);
    const std::string nc = block.LastNcFile.str();
    bool complete = false;
    // Stays empty for Mach3, which later means that no program is started.
    std::vector<std::string> argv;
    switch (target) {
        case kHandOverIselEditask:
            // No test of the NC name is needed, since an empty one was filled above.
            complete = ProgramExists(block.IselEditaskProgram);
            argv = {block.IselEditaskProgram.str(), NameWithoutFolder(nc)};
            break;
        case kHandOverGPilote:
            complete = ProgramExists(block.GPiloteProgram) && !nc.empty();
            argv = {block.GPiloteProgram.str(), nc};
            break;
        case kHandOverIselRemote:
            complete = ProgramExists(block.IselRemoteProgram) && !nc.empty();
            argv = {block.IselRemoteProgram.str(), nc, "/RESTORE"};
            break;
        case kHandOverBeamicon:
            complete = ProgramExists(block.BeamiconProgram) && !nc.empty();
            argv = {block.BeamiconProgram.str(), "-q", "-u", nc};
            break;
        default:  // Mach3: nothing is started
            // The Mach3 entry need only be named; unlike the programs above, its existence is not
            // checked.
            complete = !block.Mach3DataFile.empty() && !nc.empty();
            break;
    }
    if (!complete) {
        ShowIncomplete();
        return;
    }
    const int16_t dialect = HandOverDialect(target);
    block.LastDialect = dialect;
    if (target == kHandOverGPilote) {
        block.StartX = block.StartY = kGPiloteStartXY;
    } else if (target == kHandOverIselEditask || target == kHandOverIselRemote) {
        block.StartX = block.StartY = 0.0f;
    }
    // Stored before generating, so the dialect and start point stay changed even when writing the
    // NC file then fails.
    WriteNcParamBlock(block);
    const bool written = GenerateNcProgram(pathFile, nc, ProgramTitleOf(nc), 1, dialect);
    if (written && !argv.empty()) StartControlProgramTestSeam(argv);
    // Reached after a failed generation as well; only the early return above skips the repaint.
    Repaint();
}

// Targets 4 and 5: WinPC-NC reads the file by itself once it runs.
void HandOverToWinPcNc(const std::string& pathFile, TNcParamBlock& block, int16_t target) {
    const std::string program = block.WinPcNcProgram.str();
    const std::string nc = block.LastNcFile.str();
    // There is no default name here, so an empty NC file name ends the hand-over for both targets.
    if (!ProgramExists(program) || nc.empty()) {
        ShowIncomplete();
        return;
    }
    // The HP-GL target leaves the parameter block as it was, in memory and in its section.
    if (target == kHandOverWinPcNcIso) {
        block.LastDialect = HandOverDialect(target);
        block.StartX = block.StartY = 0.0f;
        WriteNcParamBlock(block);
    }
    // The marker is looked for in the program's own folder; finding it skips the start, but the
    // output below still runs.
    if (!FileOrMatchExists(GetFolderOf(program) + kWinPcNcRunningFile)) StartControlProgramTestSeam({program});
    if (target == kHandOverWinPcNcIso) {
        GenerateNcProgram(pathFile, nc, ProgramTitleOf(nc), 1, HandOverDialect(target));
    } else {
        WriteMachineHpglHook(pathFile, nc, -1);
    }
    Repaint();
}

}  // namespace

TestSeam<bool(const std::vector<std::string>& argv)> StartControlProgramTestSeam{StartProgramArgv};
Hook<void(const std::string& input, const std::string& output, int16_t dialect)> WriteMachineHpglHook{
    WriteMachineHpglNotAvailable};

void HandOverToControlProgram(const std::string& pathFile) {
    WriteStatusLine(1, GetMessageText(kMsgNcExportCaption, -8), kColourWhite, kStatusTextColour);
    TNcParamBlock block = ReadNcParamBlock();
    const int16_t target = block.AutoExportMode;
    switch (target) {
        case kHandOverNone: RepeatRememberedExport(); break;
        case kHandOverIselEditask:
        case kHandOverGPilote:
        case kHandOverIselRemote:
        case kHandOverBeamicon:
        case kHandOverMach3: HandOverNcProgram(pathFile, block, target); break;
        case kHandOverWinPcNcIso:
        case kHandOverWinPcNcHpgl: HandOverToWinPcNc(pathFile, block, target); break;
        // An unknown target in the block leaves just the status line written.
        default: break;
    }
}

}  // namespace zevo
