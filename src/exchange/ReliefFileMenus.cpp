/*
 * Shows the menus for reading and writing reliefs and starts the reader or writer chosen there.
 * The import menus run from entry tables that carry the routine to call, while the export menus
 * pair a list of captions with a switch. Both go through RunFormatMenu, which returns a one-based
 * choice. The converter menu builds its own menu, starts an external program on a chosen file and
 * then goes on with the 3D object import. RegisterReliefFileMenus puts these routines into the
 * hooks and has to run before a command uses them.
 */
#include "exchange/ReliefFileMenus.h"

#include <vector>

#include "core/FolderSections.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/SaveErrors.h"
#include "core/ShortString.h"
#include "core/SystemServices.h"
#include "core/VectorChannels.h"
#include "formats/MeasuredPointImports.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefCommands.h"
#include "relief/ReliefZLimits.h"
#include "reliefformats/BffRelief.h"
#include "reliefformats/IsoLines.h"
#include "reliefformats/PictureCommands.h"
#include "reliefformats/ReliefImages.h"
#include "reliefformats/ReliefRasterPanel.h"
#include "reliefformats/RlfRelief.h"
#include "reliefformats/ScanFiles.h"
#include "reliefformats/SurfaceExports.h"
#include "reliefformats/TriangleReliefs.h"
#include "ui/FileDlg.h"

namespace zevo {

// A replacement gets the finished menu and answers by setting Choice, so the menus can run without
// a user.
TestSeam<void(TChoiceMenu& menu)> ReliefFileMenuTestSeam{RunChoiceMenu};

namespace {

constexpr int16_t kMenuPictureX = 60, kMenuPictureY = 36;
constexpr int16_t kConverterPictureX = 247, kConverterPictureY = 44;
constexpr uint8_t kItemEnabled = 17, kItemDisabled = 19, kItemPathLine = 33;
constexpr int16_t kMsgAllFormats = 383;
constexpr int16_t kMsgLg1Lines = 2230, kMsgNcPoints = 2231, kMsgAsciiPoints = 2464;
constexpr int16_t kMsgPixelPicture = 2232, kMsgPicture = 2233;
constexpr int16_t kMsgStlClosed = 5206, kMsgStlJoined = 5207;
constexpr int16_t kMsgDxfSupportPoints = 5170, kMsgIsoPoints = 5171;
constexpr const char* kTempRelief = "RELAR1.TMR";

// Picture is a bare pointer that the item does not own, so the text must outlive the menu; string
// literals do.
struct MenuItem {
    std::string Caption;
    const char* Picture;
};

// A menu at the mouse position, 32 pixels higher, with the title picture at 60 x 36 and
// the information lines (whole: the menu's side area grows to the widest); gives the
// choice.
int16_t RunFormatMenu(int16_t titleMessage, const char* picture, const std::vector<int16_t>& infoMessages,
                      const std::vector<MenuItem>& items) {
    TChoiceMenuInfoLines info;
    // Messages beyond the number of information lines are dropped, so a longer list does not write
    // past the array.
    for (size_t i = 0; i < infoMessages.size() && i < kChoiceMenuInfoLines; ++i)
        info[i] = GetMessageText(infoMessages[i], -39);
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    int16_t x = 0, y = 0;
    ReadMouse(x, y);
    menu.X = x;
    menu.Y = static_cast<int16_t>(y - 32);
    menu.Title = GetMessageText(titleMessage, 20);
    menu.PictureFile = picture;
    menu.PictureWidth = kMenuPictureX;
    menu.PictureHeight = kMenuPictureY;
    // The menu keeps the address of the local info, which therefore has to live until the menu has
    // been run.
    menu.InfoLines = &info;
    // Items beyond the menu's capacity are left out without a message, so a table that outgrows
    // kChoiceMenuItems loses its last entries.
    for (size_t i = 0; i < items.size() && i < static_cast<size_t>(kChoiceMenuItems); ++i) {
        menu.Items[i] = items[i].Caption;
        menu.ItemPictures[i] = items[i].Picture;
    }
    ReliefFileMenuTestSeam(menu);
    return menu.Choice;
}

void AfterImportMenu(int16_t choice) {
    // Depends on the choice alone, not on whether the reader succeeded: a chosen entry empties the
    // temporary relief even if its import was given up. A closed menu leaves that file as it is.
    if (choice > 0) CreateEmptyFile(kTempRelief);
    UpdateTitleLine(kReliefTitleVersion);
}

bool ExportAllowed() {
    if (CurrentReliefPresent()) return true;
    ShowErrorMessage(kMsgNoReliefData);
    return false;
}

void ImportStlAsking() {
    // The question about moving the relief is asked after a successful import, since otherwise
    // there is no new relief to shift.
    if (Import3DObject(0, "")) AskShiftReliefToZeroTop();
}

}  // namespace

namespace {

void ImportDxf3DFaceChosen() { ChooseAndImportDxf3DFace(0, "", 0, 0); }
void ImportPictureChosen() { ChooseAndImportPicture(false); }
// The variant for the short menu sets the highest point to zero without asking, unlike
// ImportStlAsking.
void ImportStlAtZeroTop() {
    Import3DObject(0, "");
    SetReliefZZero(kZeroAtHighest);
}

void RunImportMenu(const std::vector<TReliefImportEntry>& entries) {
    std::vector<MenuItem> items;
    for (const TReliefImportEntry& e : entries) items.push_back({e.Caption, e.Picture});
    const int16_t choice = RunFormatMenu(kMsgReliefImportTitle, "ReliefImport", {2228, 2229}, items);
    // The choice is one-based and the vector zero-based: choice 13 of the full table runs
    // entries[12], the STL import. The lower limit also keeps a choice of 0 from becoming a huge
    // index after the cast.
    if (choice >= 1 && static_cast<size_t>(choice) <= entries.size()) entries[static_cast<size_t>(choice - 1)].Run();
    AfterImportMenu(choice);
}

}  // namespace

std::vector<TReliefImportEntry> ReliefImportEntries() {
    // The order here is the menu order, and RunImportMenu finds the routine by position, so a row
    // can be added or moved without touching other code. In captions with \x escapes the next
    // character must not be a hex digit, or it would become part of the escape.
    return {
        {"LANG (*.RLF)", "FilterLANG", &ChooseAndImportRlf},
        {GetMessageText(kMsgLg1Lines, -29) + " (*.LG1)", "RelLineImport", &ChooseAndImportLg1Lines},
        {GetMessageText(kMsgNcPoints, -29) + " (*.*)", "RelLineImport", &ChooseAndImportDinIsoPoints},
        {"Baublys (*.BFF)", "Baublys", &ChooseAndImportBff},
        {GetMessageText(kMsgAsciiPoints, -29) + " (DOC,ASC,FIA)", "MasterCam", &ImportAsciiPointsWithOptions},
        {GetMessageText(kMsgDxfSupportPoints, -29) + " (*.DXF)", "FilterDXF", &ChooseAndImportDxfPoints},
        {"WinPC-NC (CNC,MES)", "_WINPCNC", &ChooseAndImportWinPcNc},
        {"ACSYS (*.*)", "_ACSYS", &ImportAcsysPoints},
        {"Mach 3 (*.TXT)", "_Mach3", &ImportMach3Points},
        {"NCGraf (NC,DXF)", "_CNCGRAF", &ChooseAndImportNcGraf},
        {"Kuhlmann (ASC,DXF,IBL.MF)", "Kuhlmann", &ChooseAndImportKuhlmann},
        {"Gau\xE1-Kr\x81ger (*.*)", "_GAUSSKRUEGER", &ImportGaussKruegerPoints},
        {"STL (*.STL)", "STL3DSystems", &ImportStlAsking},
        {"DXF-3DFace (*.DXF)", "FilterDXF", &ImportDxf3DFaceChosen},
        {"Photo (PCX,BMP,GIF,JPG,TIF)", "PixelBild", &ImportPictureChosen},
        {kScanMenuCaption, kScanMenuPicture, &ChooseAndImportScan},
    };
}

std::vector<TReliefImportEntry> ReliefImportEntriesShort() {
    return {
        {"STL (*.STL)", "STL3DSystems", &ImportStlAtZeroTop},
        {"DXF-3DFace (*.DXF)", "FilterDXF", &ImportDxf3DFaceChosen},
        {"Photo (PCX,BMP,GIF,JPG,TIF)", "PixelBild", &ImportPictureChosen},
    };
}

void RunReliefImportMenu() { RunImportMenu(ReliefImportEntries()); }

void RunReliefImportMenuShort() { RunImportMenu(ReliefImportEntriesShort()); }

void RunReliefExportMenu() {
    // Tested before the menu opens, so that no format can be chosen without a relief to write.
    if (!ExportAllowed()) return;
    const std::vector<MenuItem> items = {
        {"LANG RLF", "FilterLANG"},
        {"STL (CAD)", "STL3DSystems"},
        {GetMessageText(kMsgStlClosed, -29), "STL3DSystems"},
        {GetMessageText(kMsgStlJoined, -29), "STL3DSystems"},
        {"DXF-3DFace", "FilterDXF"},
        {GetMessageText(kMsgIsoPoints, -29), "MaschFraes"},
        {GetMessageText(kMsgPixelPicture, -29), "PixelBild"},
        {GetMessageText(kMsgPicture, -29), "PixelBild"},
        {"TIFF 16Bit", "PixelBild"},
        {"VDA", "SurfSpline"},
        {kScanMenuCaption, kScanMenuPicture},
    };
    // The case numbers are the one-based positions in items. An entry put in the middle moves the
    // ones behind it, and their cases have to be renumbered with it.
    switch (RunFormatMenu(kMsgReliefExportTitle, "ReliefExport", {2235, 2236, 2237}, items)) {
        case 1: ChooseAndExportRlf(); break;
        case 2: RunReliefSurfaceExport(kSurfaceStl); break;
        case 3: RunReliefSurfaceExport(kSurfaceStlClosed); break;
        case 4: RunReliefSurfaceExport(kSurfaceStlConnected); break;
        case 5: RunReliefSurfaceExport(kSurfaceDxf); break;
        case 6: ChooseAndExportIso(); break;
        case 7: ExportReliefPixelPicture(); break;
        case 8: ChooseAndExportPicture(); break;
        case 9: ExportReliefTiff16(); break;
        case 10: RunReliefSurfaceExport(kSurfaceVda); break;
        case 11: ChooseAndExportScan(); break;
        default: break;
    }
}

void RunReliefExportMenuShort() {
    if (!ExportAllowed()) return;
    const std::vector<MenuItem> items = {
        {GetMessageText(kMsgStlJoined, -29), "STL3DSystems"},
        {"DXF-3DFace", "FilterDXF"},
        {GetMessageText(kMsgPicture, -29), "PixelBild"},
    };
    // The numbers belong to this shorter list: the joined STL is case 1 here and case 4 in the
    // full menu.
    switch (RunFormatMenu(kMsgReliefExportTitle, "ReliefExport", {2235, 2236, 2237}, items)) {
        case 1: RunReliefSurfaceExport(kSurfaceStlConnected); break;
        case 2: RunReliefSurfaceExport(kSurfaceDxf); break;
        case 3: ChooseAndExportPicture(); break;
        default: break;
    }
}

void ExportReliefTiff16() {
    // Tests for a relief itself, because it can be called without passing the check of the export
    // menu.
    if (!CheckReliefPresent()) return;
    const std::string name = SelectFileInStoredFolder(kReliefFolderSection, ".TIF", 0, 1);
    if (name.empty()) return;
    if (!ConvertReliefToImage(ReliefFileName, name, 0)) ShowWriteErrorOf(name);
}

bool ChooseAndImportDxf3DFace(uint8_t keepView, const std::string& fileName, float cellSizeY, float cellSizeX) {
    std::string name = fileName;
    // With keepView 0 the user chooses the file and fileName is ignored; any other value takes
    // fileName without a dialog. The test for an empty name below covers both a cancelled dialog
    // and an empty argument.
    if (keepView == 0) name = SelectFileInStoredFolder(kImportExportFolderSection, ".DXF", 0, 0);
    if (name.empty()) return false;
    return ImportDxf3DFace(keepView, name, cellSizeY, cellSizeX);
}

// ---- The converter import ------------------------------------------------------------------

std::string ConverterProgramPath() {
    ShortString<255> path;
    ReadParamSection(kConverterProgramSection, &path, sizeof path);
    return path.str();
}

void SetConverterProgramPath(const std::string& path) {
    ShortString<255> stored;
    // The path is stored as a ShortString<255>, the same type and size that ConverterProgramPath
    // reads back.
    stored = path;
    WriteParamSection(kConverterProgramSection, &stored, sizeof stored);
}

bool StartConverterOnFile(const std::string& converter, const std::string& file) {
    if (converter.empty()) return false;
    const int32_t result = RunProgramAndWaitForReturn(std::vector<std::string>{converter, file}, 1);
    // True means that the program was started. Its own return value is not judged, so a conversion
    // that failed inside the program counts as started too.
    return result != kProgramNotStarted;
}

namespace {

void RunConverterOnFile(const std::string& converter, const char* extension) {
    if (converter.empty()) return;
    const std::string file = SelectFileInStoredFolder(kImportExportFolderSection, extension, 0, 0);
    if (file.empty()) return;
    StartConverterOnFile(converter, file);
    // The converter's result comes in through the same call as the STL entries of the import menu.
    // The temporary relief is emptied afterwards, as AfterImportMenu does for a chosen format.
    Import3DObject(0, "");
    CreateEmptyFile(kTempRelief);
}

}  // namespace

void ImportIgesVdaByConverter() {
    const std::string converter = ConverterProgramPath();
    const std::string word = GetMessageText(kMsgConverterImport, -8);
    TChoiceMenuInfoLines info;
    // The five lines are the consecutive messages 2376 to 2380.
    for (int16_t i = 0; i < 5; ++i) info[i] = GetMessageText(static_cast<int16_t>(2376 + i), 39);
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    int16_t x = 0, y = 0;
    ReadMouse(x, y);
    menu.X = x;
    menu.Y = static_cast<int16_t>(y - 32);
    menu.Title = "Mastercam " + word;
    menu.PictureFile = "MasterCamBild";
    menu.PictureWidth = kConverterPictureX;
    menu.PictureHeight = kConverterPictureY;
    menu.InfoLines = &info;
    // Without a stored converter path the first three items are disabled, which leaves the fourth
    // for choosing the program.
    const uint8_t state = converter.empty() ? kItemDisabled : kItemEnabled;
    menu.Items[0] = word + " IGES";
    menu.Items[1] = word + " VDA";
    menu.Items[2] = word + " " + GetMessageText(kMsgAllFormats, -29);
    menu.Items[3] = converter.empty() ? GetMessageText(kMsgConverterNoPath, -29) : converter;
    // The fourth item shows the current path, or a text saying that there is none.
    menu.ItemPictures[0] = "IMPORT";
    menu.ItemPictures[1] = "IMPORT";
    menu.ItemPictures[2] = "MasterCamIcon";
    menu.ItemPictures[3] = "MasterCamIcon";
    menu.ItemStates[0] = menu.ItemStates[1] = menu.ItemStates[2] = state;
    menu.ItemStates[3] = kItemPathLine;
    ReliefFileMenuTestSeam(menu);
    switch (menu.Choice) {
        case 1: RunConverterOnFile(converter, ".IGS"); break;
        case 2: RunConverterOnFile(converter, ".VDA"); break;
        case 3:
            // Opens the converter without a file. The path is tested again so that an empty
            // program name is not started, even if the disabled item is returned as the choice.
            if (!converter.empty()) RunProgramAndWaitForReturn(std::vector<std::string>{converter}, 1);
            break;
        case 4: {
            const std::string program = SelectFile(WorkFolder, ".EXE", 0, 0);
            // The new path goes into the parameter store, while the local converter keeps the old
            // one; the next opening of the menu shows the change. A cancelled dialog keeps the
            // stored path.
            if (!program.empty()) SetConverterProgramPath(program);
            break;
        }
        default: break;
    }
    UpdateTitleLine(kReliefTitleVersion);
}

// Filling the hooks lets lower folders start these menus without including this module.
void RegisterReliefFileMenus() {
    RunReliefImportMenuHook = &RunReliefImportMenu;
    RunReliefImportMenuShortHook = &RunReliefImportMenuShort;
    RunReliefExportMenuHook = &RunReliefExportMenu;
    RunReliefExportMenuShortHook = &RunReliefExportMenuShort;
    ExportDxf3DFaceHook = &ExportDxf3DFace;
    ImportIgesVdaByConverterHook = &ImportIgesVdaByConverter;
}

}  // namespace zevo
