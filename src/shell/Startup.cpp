// The start sequence, InitApplication (flags, show mode), in this order:
//   1. raster header, CalcErrorCode 0, ViewMode 254, toolbar mode, MenuBarFlags 7, record
//      buffers none, CursorShapeShown 0
//   2. the parameter store loaded (or rebuilt from the factory defaults)
//   3. 245 palette colours, no graphics context yet, relief colours from entry 42
//   4. repaint, pre-paint, view-redraw and help handlers installed
//   5. the main window (maximised) and its graphics context
//   6. screen settings: relief colour scheme and cursor line style
//   7. one pump of the messages
//   8. message file and menu text file opened, the button pictures of the stored language
//   9. screen layout
//  10. write test of WorkFolder (a failure ends the program here)
//  11. read-only attributes cleared in WorkFolder and "PROJECT\"
//  12. ExitApplication chained in as exit procedure
//  13. mouse captured, cursor hidden, view window at the plate
//  14. title line and the start colour ramp in the graphic area
//  15. start sound
//  16. font editor state; the font list rebuilt when "ZEVOHZE.PAR" is missing
//  17. channels free
//  18. menus: icon panel on, toolbar reset, side menu emptied, menu bar 0 and side menu 2
//  19. arrow cursor, key queue emptied, active objects cleared
//  20. missing layer and work files created, font engine, font check, and a tool table
//      without any tool filled from the start library "StartWerkz.WZB"
//  21. status line cleared
//  22. one cursor step, buttons released, mouse released
//  23. event log opened
//  24. sign and scan settings, the layer-switch flags, "PROJECT", start message
//  25. colour-depth warning
//  26. the start pause
#include "core/Colours.h"
#include "core/JobDatabase.h"
#include "core/WorkFiles.h"
#include "shell/Startup.h"

#include <cstdlib>
#include <cstring>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/EventLog.h"
#include "core/GeneralSettings.h"
#include "core/LayerValidation.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/RandomGenerator.h"
#include "core/RamFile.h"
#include "core/ReliefBackup.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "drawing/PointMarkers.h"
#include "image/ScanRaster.h"
#include "machine/McgDriver.h"
#include "machine/SerialLink.h"
#include "platform/Files.h"
#include "platform/Platform.h"
#include "platform/SystemInfo.h"
#include "reliefmill/ReliefWorkspace.h"
#include "signs/SignSetStore.h"
#include "shell/CommandLineFile.h"
#include "shell/EventLogStart.h"
#include "shell/HookRegistry.h"
#include "shell/IconPanel.h"
#include "shell/InputLoop.h"
#include "shell/LanguageSwitch.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"
#include "shell/MenuText.h"
#include "shell/ModuleReset.h"
#include "shell/Navigators.h"
#include "shell/PointerHints.h"
#include "shell/SaveQuestions.h"
#include "shell/SaveTemporaryRecovery.h"
#include "shell/ScreenFrame.h"
#include "text/FontEditorState.h"
#include "text/FontList.h"
#include "text/HzeFont.h"
#include "text/SignText.h"
#include "toolpath/LayerWorkFiles.h"
#include "tooltable/ToolLibrary.h"
#include "ui/CurrentLayer.h"
#include "ui/CursorTracking.h"
#include "ui/GraphicToolbar.h"
#include "ui/HelpViewer.h"
#include "ui/Palettes.h"
#include "ui/Panels.h"
#include "ui/RedrawModes.h"
#include "ui/Sounds.h"
#include "ui/StatusLine.h"
#include "ui/TextLists.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

TestSeam<void(int16_t)> RebuildFontListTestSeam{RebuildFontList};
TestSeam<void(const std::string&)> OpenTextFileIfExistsTestSeam{OpenTextFileIfExists};

Handler ExitProc = nullptr;
Handler SavedExitProc = nullptr;
uint16_t CursorLinePattern = 0xFFFF;
uint8_t DataErrorFlag = 0;

namespace {

constexpr uint16_t kScreenSectionSize = 120;
constexpr uint16_t kGeneralSectionSize = 153;
constexpr int kPlateRectByte = 14;
constexpr int kReliefSchemeByte = 50;
constexpr int kCursorStyleByte = 62;
constexpr int kNoSaveQuestionByte = 87;

constexpr uint16_t kStatusText = 274;
constexpr int16_t kMsgQuit = 10;
constexpr int16_t kMsgWriteTest1 = 4021;
constexpr int16_t kMsgWriteTest2 = 4022;
constexpr int16_t kMsgStart = 2877;
constexpr int16_t kMsgRepairs = 1234;
constexpr int16_t kMsgRepairsDone = 278;
constexpr int16_t kMsgColourDepth = 760;

constexpr const char* kCrLf = "\r\n";
constexpr const char* kProbeFileName = "ZV-Probe.tmp";
constexpr const char* kSoundFolder = "HMedia";

// The 35 characters of the write test: "TestString", "ZVS", ":", the digits and eleven
// signs, the paragraph sign as the single byte 0xA7.
const std::string& WriteTestText() {
    static const std::string text = std::string("TestStringZVS:0123456789!\"\xA7$%&/()=?");
    return text;
}

std::string WithBackslash(std::string folder) {
    for (char& c : folder)
        if (c == '/') c = '\\';
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    return folder;
}

// ---- The user's work folder -----------------------------------------------------------------

// Copies a file when the target is missing or older than the source; failures are ignored
// (the start reports what it then misses).
void CopyIfNewer(const std::string& source, const std::string& target) {
    int64_t sourceTime = 0, targetTime = 0;
    if (platform::GetFileTime(source, sourceTime) != 0) return;
    if (platform::FileExists(target) && platform::GetFileTime(target, targetTime) == 0 && targetTime >= sourceTime)
        return;
    platform::FileHandle in = platform::kNoHandle, out = platform::kNoHandle;
    if (platform::OpenFile(source, platform::Access::ReadOnly, in) != 0) return;
    const std::string temporary = target + ".new";
    if (platform::CreateFile(temporary, platform::Access::WriteOnly, out) != 0) {
        platform::CloseFile(in);
        return;
    }
    char buffer[65536];
    bool ok = true;
    for (;;) {
        size_t read = 0, written = 0;
        if (platform::ReadFile(in, buffer, sizeof buffer, read) != 0) {
            ok = false;
            break;
        }
        if (read == 0) break;
        if (platform::WriteFile(out, buffer, read, written) != 0 || written != read) {
            ok = false;
            break;
        }
    }
    platform::CloseFile(in);
    if (platform::CloseFile(out) != 0) ok = false;
    // The copy replaces the target only when it is whole.
    if (ok)
        platform::MoveFile(temporary, target, true);
    else
        platform::DeleteFile(temporary);
}

// Copies the files of a folder (not its sub-folders, not the program file).
void CopyDataFiles(const std::string& from, const std::string& to, const std::string& programName) {
    platform::SearchRecord rec;
    for (int rc = platform::FindFirst(from + "*.*", platform::kAttrArchive | platform::kAttrReadOnly, rec); rc == 0;
         rc = platform::FindNext(rec)) {
        if (rec.attributes & platform::kAttrDirectory) continue;
        if (rec.name == programName) continue;
        CopyIfNewer(from + rec.name, to + rec.name);
    }
    platform::FindClose(rec);
}

// ---- Shut-down pieces ---------------------------------------------------------------------------

void StorePlateRect() {
    uint8_t s3[kScreenSectionSize] = {};
    ReadParamSection(kScreenSection, s3, sizeof s3);
    std::memcpy(s3 + kPlateRectByte, &PlateRect, sizeof PlateRect);
    WriteParamSection(kScreenSection, s3, sizeof s3);
}

void CarryOverRunTime() {
    TGeneralSettings s0;
    ReadParamSection(kGeneralSection, &s0, sizeof s0);
    uint32_t milliseconds = static_cast<uint32_t>(s0.BusyMilliseconds);
    uint32_t seconds = static_cast<uint32_t>(s0.RunSeconds);
    seconds += milliseconds / 1000;
    milliseconds = 0;
    s0.BusyMilliseconds = static_cast<int32_t>(milliseconds);
    s0.RunSeconds = static_cast<int32_t>(seconds);
    WriteParamSection(kGeneralSection, &s0, sizeof s0);
}

bool NoSaveQuestion() {
    uint8_t s3[kScreenSectionSize] = {};
    ReadParamSection(kScreenSection, s3, sizeof s3);
    return s3[kNoSaveQuestionByte] != 0;
}

void CloseOpenChannels() {
    for (uint8_t channel = 1; channel <= 8; ++channel)
        if (ChannelKinds[channel - 1] != 0) CloseChannel(channel);
}

// The buttons released before a box that waits for them (the desktop sends the release).
void ReleaseButtonsFirst() {
    PollMouseButtons();
    if (GetMouseButtons() != 0) TrackUntilButtonsReleased();
}

}  // namespace

// ---- The program block --------------------------------------------------------------------------

void Zevo7(const std::string& executableFolder, const std::vector<std::string>& arguments) {
    ResetAllModules();
    RegisterAllHooks();
    Randomize();
    SetProgramFolder(executableFolder);
    // The icon library is looked for in the program folder; the work goes on in WorkFolder.
    InitSystemLayer();
    ChangeFolder(WorkFolder);
    // The undo module starts without the relief backups of an earlier session.
    DeleteReliefBackups();
    InitReliefWorkspaceUnit();
    AssignMenuTextFile();
    StartProgram(arguments);
    // The normal end runs the exit procedure chain.
    while (ExitProc) {
        const Handler exitProcedure = ExitProc;
        ExitProc = nullptr;
        exitProcedure();
    }
    platform::ExitProcess(0);
}

bool FolderIsWritable(const std::string& folder) {
    platform::FileHandle h = platform::kNoHandle;
    const std::string probe = folder + kProbeFileName;
    if (platform::CreateFile(probe, platform::Access::ReadWrite, h) != 0) return false;
    platform::CloseFile(h);
    platform::DeleteFile(probe);
    return true;
}

std::string PrepareUserWorkFolder() {
    std::string base;
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && *dataHome)
        base = dataHome;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.local/share";
    else
        base = "/tmp";
    const std::string folder = WithBackslash(platform::ToProgramNotation(base) + "\\zevo");
    platform::CreateFolderPath(folder);
    const std::string programFile = platform::ProgramFilePath();
    const std::string programName = programFile.substr(programFile.find_last_of('/') + 1);
    CopyDataFiles(ProgramFolder, folder, programName);
    const std::string sounds = std::string(kSoundFolder) + "\\";
    if (platform::FolderExists(ProgramFolder + kSoundFolder)) {
        platform::CreateFolderPath(folder + kSoundFolder);
        CopyDataFiles(ProgramFolder + sounds, folder + sounds, programName);
    }
    return folder;
}

void SetProgramFolder(const std::string& executableFolder) {
    const std::string folder = WithBackslash(platform::ToProgramNotation(executableFolder));
    if (platform::FullPath(folder) != platform::FullPath(platform::GetCurrentFolder())) ChangeFolder(folder);
    ProgramFolder = WithBackslash(platform::GetCurrentFolder());
    WorkFolder = FolderIsWritable(ProgramFolder) ? ProgramFolder : PrepareUserWorkFolder();
}

void StartProgram(const std::vector<std::string>& arguments) {
    InitApplication(0, 0);
    if (!arguments.empty()) OpenFileFromCommandLine(arguments.front());
    RunMainLoop();
}

// ---- InitApplication ------------------------------------------------------------------------------

void InitApplication(uint8_t flags, int16_t showMode) {
    InitGreyDibHeader();
    CalcErrorCode = 0;
    ViewMode = 254;
    GraphicToolbarMode = (flags & kStartToolbarMode2) ? 2 : 1;
    MenuBarFlags = 7;
    AllocChannelBuffer(1, false);
    AllocChannelBuffer(3, false);
    CursorShapeShown = 0;

    LoadParamStore();
    NumPaletteColours = 245;
    GraphicsState = 0;
    HeightColourBase = 42;

    RepaintHandler = RepaintView;
    PrePaintHandler = PrePaintView;
    RedrawHandler = RedrawForCursorMode;
    HelpHandler = ShowHelpForCommand;

    CreateMainWindow(WS_MAXIMIZE, showMode);
    OpenGraphicsContext();
    ApplyScreenSettings();
    KeyPressed();

    OpenMessageFile();
    OpenMenuTextFile();
    SetBitmapLanguage(LanguageCodeOf(NcSetting));
    ComputeScreenLayout();
    RunWriteTest();
    ClearReadOnlyAttributes(WorkFolder);
    ClearReadOnlyAttributes(WorkFolder + kProjectFolderName + "\\");
    EnsureJobDatabase();
    SavedExitProc = ExitProc;
    ExitProc = ExitApplication;

    CaptureMouse();
    CursorVisible = 0;
    SetViewWindow(PlateRect);
    UpdateTitleLine(kProgramVersion);
    DrawPaletteRamp(static_cast<int16_t>(GraphicArea.Y1 + 1), static_cast<int16_t>(GraphicArea.X1 + 1),
                    static_cast<int16_t>(GraphicArea.Y1 + 1), GraphicArea.X2, GraphicArea.Y2);
    PlaySoundEvent(10);
    InitFontEditorState();
    if (!FileOrMatchExists(WorkFilePath(kFontListFile))) RebuildFontListTestSeam(1);
    ResetChannels();

    SideMenuFlag = 1;
    ResetMenus(flags);
    CursorShape = 4;
    ClearKeyQueue();
    ClearActiveObjects();
    if (!(flags & kStartNoWorkFiles)) {
        CreateMissingLayerFiles();
        InitFontEngine();
        NewEmptyFont();
        EnsureWorkFiles();
        CheckFontsPresent();
        // A fresh program folder starts with the tools of its start library, so that the
        // first contour can be milled without typing in a tool.
        LoadStartToolsIntoEmptyTable();
    }
    StatusLineUsed = 0;

    TrackCursorWithReadout();
    ReleaseButtonsFirst();
    WaitMouseButtonsUp();
    ReleaseMouse();
    OpenEventLog();
    // Before the user saves anything: a save removes the stale temporary of its own name.
    RecoverSaveTemporariesAtStart();
    if (!(flags & kStartNoWorkFiles)) {
        LoadSignParams();
        LoadScanDescriptor();
        WorkLayerShown = AnyLayerFileUsed(1) ? 1 : 0;
        PathLayerShown = AnyLayerFileUsed(2) ? 1 : 0;
        CreateProjectFolder();
        ShowStartMessage();
    }
    WarnLowColourDepth();
    if (!(flags & kStartNoPause)) StartPause();
}

void ApplyScreenSettings() {
    uint8_t s3[kScreenSectionSize] = {};
    ReadParamSection(kScreenSection, s3, sizeof s3);
    int16_t scheme = 0;
    std::memcpy(&scheme, s3 + kReliefSchemeByte, sizeof scheme);
    SetReliefPaletteKind(scheme);
    SetCursorLineStyle(s3[kCursorStyleByte]);
}

void SetCursorLineStyle(uint8_t style) {
    switch (style & 3) {
        case 0: CursorLinePattern = 0xFFFF; break;
        case 1: CursorLinePattern = 0x3333; break;
        case 2: CursorLinePattern = 0x7070; break;
        default: break;
    }
}

bool TryWriteTestFile() {
    TakeIOResult();
    CalcErrorCode = 0;
    const std::string& text = WriteTestText();
    TFileVar f;
    AssignFileChecked(f, WorkFilePath(kWriteTestFileName));
    RewriteFileChecked(f, 1);
    int32_t written = 0;
    BlockWriteLong(f, text.data(), static_cast<int32_t>(text.size()), written);
    CloseFileChecked(f);
    ResetFileChecked(f, 1, 0);
    char buffer[1000];
    int32_t read = 0;
    BlockReadLong(f, buffer, sizeof buffer, read);
    CloseFileChecked(f);
    return CalcErrorCode == 0 && read == static_cast<int32_t>(text.size()) &&
           std::memcmp(buffer, text.data(), text.size()) == 0;
}

void RunWriteTest() {
    const bool passed = TryWriteTestFile();
    DeleteFileIfExists(WorkFilePath(kWriteTestFileName));
    TakeIOResult();
    if (passed) return;
    ShowWarning(GetMessageText(kMsgWriteTest1, -39) + kCrLf + GetMessageText(kMsgWriteTest2, -39));
    CommandCode = 9999;
    // The shut-down ends the process; a start that could not go on says so in its code.
    ProcessExitCode = kExitStartFailed;
    ExitApplication();
}

void ClearReadOnlyAttributes(const std::string& folder) {
    TakeIOResult();
    TSearchRec rec;
    for (int rc = FindFirstEntry(folder + "*.*", platform::kAttrArchive, rec); rc == 0; rc = FindNextEntry(rec))
        if (rec.attributes != platform::kAttrArchive) SetFileAttr(folder + rec.name, platform::kAttrArchive);
    FindCloseEntry(rec);
}

void ResetChannels() {
    ClearRamFileSlots();
    for (uint8_t& kind : ChannelKinds) kind = 0;
}

void ResetMenus(uint8_t flags) {
    ClearToolbarPointers();
    LayoutToolbarButtons();
    SelectMenuBlock(-1);
    if (flags & kStartNoMenus) return;
    LoadMenuBar(0);
    SelectMenuBlock(2);
}

void EnsureWorkFiles() {
    for (const char* name : {kActiveObjectsFile, kScratchFile, kReliefWorkFile, kPropertyFile, kFrameFile, kSignTextFile,
                             kSignTextJobFile, kParkingFile})
        EnsureFileExists(WorkFilePath(name));
    for (int layer = 0; layer <= MaxLayer; ++layer) EnsureFileExists(LayerFileName(layer));
}

void CreateProjectFolder() {
    TakeIOResult();
    const std::string folder = WorkFilePath(kProjectFolderName);
    if (!FolderExists(folder)) CreateFolderPath(folder);
    if (FolderExists(folder)) WriteStatusLine(1, "Create " + folder, kColourWhite, kStatusText);
}

void ShowStartMessage() {
    ClearStatusLine();
    WriteStatusLine(1, GetMessageText(kMsgStart, -39), kColourWhite, kStatusText);
    const int repairs = ValidateLayerFiles() + RepairSignParams();
    if (repairs > 0)
        ShowWarning(GetMessageText(kMsgRepairs, -39) + kCrLf + std::to_string(repairs) + " " +
                    GetMessageText(kMsgRepairsDone, -29));
    SleepMs(200);
    ClearHeaderArea();
}

void WarnLowColourDepth() {
    uint8_t s0[kGeneralSectionSize] = {};
    ReadParamSection(kGeneralSection, s0, sizeof s0);
    WriteParamSection(kGeneralSection, s0, sizeof s0);
    if (ScreenBitsPerPixel >= 16) return;
    std::string text;
    for (int16_t n = kMsgColourDepth; n < kMsgColourDepth + 4; ++n)
        text += (text.empty() ? "" : kCrLf) + GetMessageText(n, -39);
    ShowWarning(text);
}

void StartPause() {
    ClearKeyQueue();
    for (int round = 0; round < 101; ++round) {
        SleepMs(20);
        PollMouseButtons();
        if (KeyQueueCount > 0 || GetMouseButtons() != 0) break;
    }
    if (KeyQueueCount > 0) ReadKey();
}

void PrePaintView() {
    HideSoftwareCursor();
    CloseButtonHint();
    CloseLayerHint();
    ResetPointerHint();
    FreePointMarkers();
}

// ---- Quit and shut-down -----------------------------------------------------------------------------

void RequestQuit() {
    ReleaseButtonsFirst();
    WaitMouseButtonsUp();
    ClearKeyQueue();
    HideSoftwareCursor();
    CommandCode = AskYesNoMessage(kMsgQuit) ? 9999 : 0;
}

void ExitApplication() {
    PlaySoundEvent(30);
    SleepMs(600);
    for (const char* name : {kReliefWorkBackupFile, kRelief1File, kRelief1BackupFile, kRelief2File, kRelief2BackupFile})
        DeleteFileIfExists(WorkFilePath(name));
    ExitProc = SavedExitProc;
    if (!DataErrorFlag) {
        if (InReliefWorkspace && GetFileSizeBytes(WorkFilePath(kParkingFile)) > 1) MoveClipboardToActiveObjects();
        PutActiveObjectsInto(CurrentLayerFileName());
        StorePlateRect();
        CarryOverRunTime();
        if (!NoSaveQuestion()) SaveBeforeQuery(-1, 2);
        LoadDefaultTextLine();
        LoadOrSaveParamStore(false);
    }
    DropSignSetStore();
    CloseSerialPort();
    WriteEventLogTimed("Ende: ");
    CreateEmptyFile(WorkFilePath(kReliefWorkBackupFile));
    CloseOpenChannels();
    ReleaseFont();
    FreePointMarkers();
    DeletePLayerFiles(0);
    FreeMcgDriverState();
    CloseMenuTextFile();
    CloseMessageFile();
    FreeToolbar();
    FreeUndoStores();
    ReleaseMouse();
    DestroyMainWindow();
}

// ---- Installation check --------------------------------------------------------------------------------

std::string InstallationReportLine(const std::string& file, const std::string& group, bool present) {
    std::string name = "\"" + file + "\"";
    name = PadRight(name, 20).substr(0, 20);
    std::string line = PadRight(name + " " + group, 40).substr(0, 40);
    line += " : ";
    line += present ? " 1 = vorhanden" : " 0 = fehlt";
    if (line.size() > 80) line.resize(80);
    return line;
}

bool InstallationFilePresent(const std::string& file) {
    if (file == "Resourc1.DLL") return !ResourceLibrary.empty();
    if (file == "UNLHA32.DLL") return true;
    return GetFileSizeBytes(WorkFilePath(file)) > 10;
}

void CheckInstallation() {
    // The files this build puts into the program folder. The direct-output device file
    // ("VHF.DEV", "Direktausgabe vhf") and the Type 1 font map ("ZUORD.ASC", "Type1
    // Font-Import") join the list once the program makes and ships them; until then every
    // start would warn of files no installation of this build can have.
    static const char* const kRequired[][2] = {
        {kProgramPictureArchive, "Info"},  {"*.HZE", "Font(s)"},
        {kHelpTextFile, "Hilfetexte"},      {kMessageFile, "Meldungen"},
        {kMenuTextFile, "Men\x81texte"}, {"Resourc1.DLL", "ICONs"},      {"UNLHA32.DLL", "Packer"},
        {kFormPictureArchive, "Bilddaten"},
    };
    std::vector<std::string> lines;
    bool missing = false;
    for (const auto& entry : kRequired) {
        const bool present = InstallationFilePresent(entry[0]);
        missing = missing || !present;
        lines.push_back(InstallationReportLine(entry[0], entry[1], present));
    }
    if (!missing) return;
    SignalError();
    ShowWarning(std::string("Zur korrekten \"Minimal-Installation\"") + kCrLf + "fehlen eine oder mehrere Dateien." +
                kCrLf + "Die Ergebnisse der Pr\x81" "fung folgen" + kCrLf + "in einer Liste (FehlerDatei.TXT)." +
                kCrLf + "Hilfe: README.md im Programmordner");
    TFileVar report;
    AssignFileChecked(report, WorkFilePath(kInstallationReportFile));
    RewriteTextChecked(report);
    for (const std::string& line : lines) TextWriteLine(report, line);
    CloseFileChecked(report);
    OpenTextFileIfExistsTestSeam(WorkFilePath(kInstallationReportFile));
}

void ResetStartup() {
    ExitProc = nullptr;
    SavedExitProc = nullptr;
    CursorLinePattern = 0xFFFF;
    DataErrorFlag = 0;
}

}  // namespace zevo
