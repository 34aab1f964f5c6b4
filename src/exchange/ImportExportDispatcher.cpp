/*
 * Takes the command code in the global CommandCode and runs it as an import, an export or a view
 * command, and shows the menus that choose such a code. A menu choice is put into CommandCode
 * first, and RunImportExportCommand then selects by number range one of two handler tables or the
 * switch of view codes. An import is framed by an undo snapshot and the layer sizes before it, and
 * is settled afterwards from ImportVerdict and LastChosenFile, which must be reset before the
 * reader runs. The last three import and export formats live in one parameter section that is read
 * and written as a whole.
 */
#include "exchange/ImportExportDispatcher.h"

#include <charconv>
#include <cstdio>
#include <memory>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/CommandIcons.h"
#include "core/DamagedFiles.h"
#include "core/FolderSections.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "exchange/ControllerHandOver.h"
#include "exchange/ExportAids.h"
#include "exchange/ZeiExchange.h"
#include "exchange/Printing.h"
#include "formats/AiEpsImport.h"
#include "formats/AptImport.h"
#include "formats/AsciiListing.h"
#include "formats/BaublysDot3.h"
#include "formats/BaublysProgram.h"
#include "formats/DatronMcr.h"
#include "formats/DinIsoImport.h"
#include "formats/DrillImport.h"
#include "formats/DxfExport.h"
#include "formats/DxfImport.h"
#include "formats/EpsExport.h"
#include "formats/GenericCaddMcr.h"
#include "formats/HpglFile.h"
#include "formats/IselOut.h"
#include "formats/LangLdp.h"
#include "formats/NciExport.h"
#include "formats/NciImport.h"
#include "formats/NillRitzLog.h"
#include "formats/SorCommands.h"
#include "formats/WmfImport.h"
#include "nc/NcGenerator.h"
#include "text/WorkspaceMenus.h"
#include "toolpath/PathObjectFiles.h"
#include "ui/CurrentLayer.h"
#include "ui/ErrorReporter.h"
#include "ui/FileDlg.h"
#include "ui/GraphicToolbar.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/ZoomCommands.h"

namespace zevo {

// The menus of this file run through this seam, which starts out as RunChoiceMenu. The callers
// look only at menu.Choice afterwards: 0 ends a menu, and n stands for Items[n - 1].
TestSeam<void(TChoiceMenu& menu)> RunExchangeMenuTestSeam{RunChoiceMenu};

Hook<void(uint8_t mode)> ImportVectorFileHook;
// Code 3131 passes mode 1 and code 3132 mode 2; both show the same status words.
Hook<void(const std::string& vectorFile, uint8_t mode)> SavePathFileAsHook;
// The handler of code 3030 passes the command's file name for both parameters.
Hook<void(const std::string& file, const std::string& target)> ImportVhfProgramHook;
Hook<void(const std::string& file)> ExportMachineHpglHook;
Hook<void(const std::string& file)> ShowHpglDialectMenuHook;
Hook<void(const std::string& file)> ExportLaserJobHook;
Hook<void(const std::string& file)> ShowLaserMenuHook;
Hook<void(const std::string& file)> ExportRolandPrinterHook;
Hook<void(const std::string& file, int16_t mode)> RunMachineControlWindowHook;
Hook<void(const std::string& file)> ExportAsH2RFileHook;

namespace {

// Messages.
constexpr int16_t kMsgExportTitle = 193;
constexpr int16_t kMsgImportTitle = 2375;
constexpr int16_t kMsgAllFormats = 383;
constexpr int16_t kMsgExportAids = 1709;
constexpr int16_t kMsgIsoAutoExport = 2880;
// The captions of the format rows that are words, in the language of the message file.
constexpr int16_t kMsgCharactersZei = 5200;
constexpr int16_t kMsgProjectZei = 5201;
constexpr int16_t kMsgRolandPrinter = 5202;
constexpr int16_t kMsgMillPrinter = 5203;
constexpr int16_t kMsgMachineControl = 5204;
constexpr int16_t kMsgLoadZei = 5205;
constexpr int16_t kMsgVectorFiles = 5282;

// The mode for the zoom and redraw commands when the file is the current layer; another file is
// drawn by name, with mode 1 in its place.
constexpr uint8_t kViewMode = 2;
constexpr uint16_t kStatusBackground = 5;
constexpr uint16_t kStatusText = 1;

// Indices of the remembered codes in TExportSettings::CommandCodes.
constexpr int kFirstImportCode = 0;
// Imports hold elements 0 to 2 of CommandCodes and exports 3 to 5. The distance must stay at least
// kRememberedCodes, or remembering an import would overwrite an export code.
constexpr int kFirstExportCode = 3;

// ---- Tables ---------------------------------------------------------------------------------

struct TFormatRow {
    // Used only when Message is 0. Menu entries keep 19 characters of it, so a longer caption
    // loses its end.
    const char* Caption;
    // Must have four digits, since the menu entry carries it as text in a field of four, and needs
    // a handler with the same code, or choosing the row does nothing.
    int16_t Code;
    int16_t Message = 0;  // not 0: the caption is this message's text
};

// The row order is the order on the menu: choice n runs row n - 1. Rows can be moved freely as
// long as caption and code stay together, because handlers are found by code and not by position.
constexpr TFormatRow kImportRows[kImportFormatCount] = {
    {"", 3002, kMsgLoadZei},          {"", 3003, kMsgProjectZei},  {"", 3014, kMsgVectorFiles},
    {"Illustr. *.AI(EPS)", 3006},     {"HP-GL", 3008},             {"Windows  *.WMF", 3018},
    {"DXF  *.DXF", 3026},             {"Mastercam", 3019},         {"GerberNC  *.NCD", 3009},
    {"EXCELLON  *.NCD", 3023},        {"ASCII  *.TXT", 3016},      {"Generic  *.MCR", 3017},
    {"Kuhlmann  *.SOR", 3022},        {"Baublys  *.VX3", 3024},    {"Baublys  *.DIG", 3021},
    {"Nill&Ritz  *.LOG", 3029},       {"DIN/ISO  *.???", 3027},    {"APT  *.APT", 3028},
    {"vhf CNC 950", 3030},
};

// Not every export code has a row here: 3103, 3108, 3110, 3113, 3123, 3131 and 3132 are known to
// the handler table only. A remembered code without a row would show as a blank quick item.
constexpr TFormatRow kExportRows[kExportFormatCount] = {
    {"", 3101, kMsgCharactersZei},    {"", 3127, kMsgProjectZei},      {"LG1Obj *.LG1", 3106},
    {"LDriver *.LDP", 3130},          {"ZVSoft *.H2R", 3111},          {"EPS *.EPS", 3102},
    {"HP-GL 2D/3D", 3109},            {"", 3119, kMsgRolandPrinter},   {"Laser", 3115},
    {"", 3134, kMsgMillPrinter},      {"DXF *.DXF", 3104},             {"Mastercam *.NCI", 3125},
    {"ASCII *.TXT", 3105},            {"Generic *.MCR", 3124},         {"DATRON *.MCR", 3117},
    {"Kuhlmann *.SOR", 3118},         {"Baublys *.VX3", 3126},         {"Baublys *.DIG", 3122},
    {"Baublys *.3", 3128},            {"Nill&Ritz *.LOG", 3129},       {"DIN/ISO", 3107},
    {"", 3112, kMsgIsoAutoExport},    {"", 3200, kMsgMachineControl},  {"Bitmap BMP/GIF/JPG", 3133},
    {"", 3193, kMsgExportAids},
};

// The caption a row shows in the format menus (19 characters at most).
std::string RowCaption(const TFormatRow& row) {
    // The cut to 19 characters matches the caption field of a menu entry, behind which the four
    // digits of the code begin.
    return row.Message != 0 ? GetMessageText(row.Message, 20).substr(0, 19) : std::string(row.Caption);
}

// ---- Handlers -------------------------------------------------------------------------------

struct TImportHandler {
    int16_t Code;
    uint16_t UndoParts;
    void (*Reader)(const std::string& file);
    // The reader only appends to the layer files: what a refused file appended is cut off
    // again, and a chosen file of which nothing was appended and nothing said is refused
    // with its name. The others (own drawings, projects, programs) replace what they load
    // and tell their own refusals.
    bool Appends = true;
};

// Undo parts: 1 the current layer, 4 all layers, 12 all layers and the sign text.
constexpr uint16_t kLayer = kUndoCurrentLayer;
constexpr uint16_t kLayers = kUndoAllLayers;
constexpr uint16_t kLayersAndText = kUndoAllLayers | kUndoSignTexts;

// Searched from the top for the first equal code, so each code may stand here only once. The undo
// parts must cover all that the reader can change, since the snapshot is taken before it runs. The
// lambdas capture nothing, which lets them convert to the plain function pointer; several drop the
// file name because their reader takes none.
const TImportHandler kImportHandlers[] = {
    {3002, kLayer, ImportZeiCharacters},
    {3003, kLayer, ImportZeiProject, false},
    {3006, kLayer, ImportAiEps},
    {3008, kLayers, ImportHpgl},
    {3009, kLayer, ImportGerberDrill},
    {3014, kLayersAndText, [](const std::string&) { ImportVectorFileHook(1); }, false},
    {3016, kLayer, ImportAsciiVectors},
    {3017, kLayer, ImportGenericCaddMcr},
    {3018, kLayer, ImportWmf},
    {3019, kLayer, [](const std::string&) { ImportMastercamNci(); }},
    {3021, kLayers, ImportBaublysDig},
    {3022, kLayers, [](const std::string&) { ImportKuhlmannSor(); }},
    {3023, kLayer, ImportExcellonDrill},
    {3024, kLayers, ImportBaublysProgram},
    {3026, kLayersAndText, [](const std::string&) { ImportDxf(); }},
    {3027, kLayers, RunDinIsoImport},
    {3028, kLayer, ImportApt},
    {3029, kLayer, [](const std::string&) { ImportNillRitzLog(); }},
    {3030, kLayer, [](const std::string& file) { ImportVhfProgramHook(file, file); }, false},
};

// One export code with its status text and writer. The useStored flag matters to 3107, 3109 and
// 3115, which choose between the stored settings and a menu, and to 3134, which passes it on; the
// other writers drop it.
struct TExportHandler {
    int16_t Code;
    const char* StatusWords;  // nullptr: no status text
    void (*Writer)(const std::string& file, bool useStored);
};

// Holds the menu formats and the codes that reach the dispatcher in other ways, such as 3131 from
// ShowProjectExportMenu. Code 3123 has an empty writer: it counts as handled and writes nothing.
// Codes 3110 and 3111 share one writer.
const TExportHandler kExportHandlers[] = {
    {3101, " ZEI", [](const std::string& f, bool) { ExportZeiCharacters(f); }},
    {3102, " EPS", [](const std::string& f, bool) { ExportEps(f); }},
    {3103, " HP-GL", [](const std::string& f, bool) { ExportHpgl(f, 1); }},
    {3104, " DXF", [](const std::string& f, bool) { ExportDxf(f); }},
    {3105, " ASCII", [](const std::string& f, bool) { ExportAsciiVectors(f); }},
    {3106, " LG1", [](const std::string& f, bool) { SavePathObjectFile(f); }},
    {3107, nullptr,
     [](const std::string& f, bool stored) {
         // The menus of this file run their exports with useStored false, so a choice made there
         // leads to the dialect question; only a caller that passes true goes straight to the
         // stored dialect.
         if (stored)
             OutputNcWithStoredDialect(f);
         else
             OutputNcWithDialectChoice(f);
     }},
    {3108, " isel-ADI", [](const std::string& f, bool) { ExportIselOut(f); }},
    {3109, nullptr,
     [](const std::string& f, bool stored) {
         if (stored)
             ExportMachineHpglHook(f);
         else
             ShowHpglDialectMenuHook(f);
     }},
    {3110, " H2R", [](const std::string& f, bool) { ExportAsH2RFileHook(f); }},
    {3111, " H2R", [](const std::string& f, bool) { ExportAsH2RFileHook(f); }},
    {3112, " DIN/ISO auto", [](const std::string& f, bool) { OutputNcToStoredFile(f); }},
    {3113, nullptr, [](const std::string& f, bool) { HandOverToControlProgram(f); }},
    {3115, nullptr,
     [](const std::string& f, bool stored) {
         if (stored)
             ExportLaserJobHook(f);
         else
             ShowLaserMenuHook(f);
     }},
    {3117, " DATRON", [](const std::string& f, bool) { ExportDatronMcr(f); }},
    {3118, " Kuhlmann SOR", [](const std::string& f, bool) { ExportKuhlmannSor(f); }},
    {3119, " Roland Printer", [](const std::string& f, bool) { ExportRolandPrinterHook(f); }},
    {3122, " Baublys DIG", [](const std::string& f, bool) { ExportBaublysDig(f); }},
    {3123, nullptr, [](const std::string&, bool) {}},
    {3124, " Generic CADD MCR", [](const std::string& f, bool) { ExportGenericCaddMcr(f); }},
    {3125, " Mastercam NCI", [](const std::string& f, bool) { ExportMastercamNci(f); }},
    {3126, " Baublys VX3", [](const std::string& f, bool) { ExportBaublysProgram(f, 2); }},
    {3127, " ZEI", [](const std::string& f, bool) { ExportZeiProject(f); }},
    {3128, " Baublys .3", [](const std::string& f, bool) { ExportBaublysDot3(f); }},
    {3129, " Nill & Ritz LOG", [](const std::string& f, bool) { ExportNillRitzLog(f); }},
    {3130, " LANG LDP", [](const std::string& f, bool) { ExportLangLdp(f); }},
    {3131, " ZVSoft SLD", [](const std::string& f, bool) { SavePathFileAsHook(f, 1); }},
    {3132, " ZVSoft SLD", [](const std::string& f, bool) { SavePathFileAsHook(f, 2); }},
    {3133, " Bitmap BMP/GIF/JPG", [](const std::string& f, bool) { ExportBitmapImage(f); }},
    {3134, " via printer", [](const std::string& f, bool stored) { PrintMillDrawing(f, stored); }},
    {3193, "", [](const std::string& f, bool) { ShowExportAids(f); }},
    {3200, nullptr, [](const std::string& f, bool) { RunMachineControlWindowHook(f, -1); }},
};

// ---- The view codes ------------------------------------------------------------------------

bool RunViewCode(int16_t code, const std::string& fileName) {
    // Decides between the two forms of each zoom: the current layer is shown through the view
    // commands, any other file is drawn by its name.
    const bool whole = fileName == CurrentLayerFileName();
    switch (code) {
        // Returns at once, so the command mode stays as the settings menu leaves it, also for the
        // current layer.
        case 1092: RunSettingsMenuHook(); return true;
        case 1102:
            if (whole) RefreshView(kViewMode); else RedrawView(fileName, 1);
            break;
        case 1105:
            if (whole) {
                GraphicArea.Visible = 1;
                ShowWorldRect(PlateRect, kViewMode);
            } else {
                RedrawInRect(fileName, PlateRect, 1);
            }
            break;
        case 1106:
            if (whole) {
                GraphicArea.Visible = 1;
                ZoomOutCommand(kViewMode);
            } else {
                ZoomOutView(fileName, 1);
            }
            break;
        case 1107:
            if (whole) {
                GraphicArea.Visible = 1;
                ZoomByRectangleCommand(kViewMode);
            } else {
                ZoomByRectangle(fileName, 1);
            }
            break;
        case 1111:
            if (whole) ZoomToExtentsCommand(kViewMode); else ZoomToExtents(fileName, 1);
            break;
        case 1114:
            if (whole) ChooseZoomFactor("", kViewMode, 255); else ChooseZoomFactor(fileName, 1, 255);
            break;
        // Enters the default command mode itself, whatever the file name, and therefore returns
        // before the common end below.
        case 7926:
            SelectActiveLayer(false);
            EnterDefaultCommandMode();
            ResetWindowZoomButton();
            return true;
        // An unknown code changes nothing, not even the command mode; the dispatcher passes this
        // false on to its caller.
        default: return false;
    }
    // Reached only by the redraw and zoom codes that leave the switch with break.
    if (whole) EnterDefaultCommandMode();
    return true;
}

// What a reader left: a refused file, or a part the user did not keep, is cut off the
// layers again; a chosen file of which an appending reader took nothing and said nothing
// is refused with its name. A cancelled file dialog leaves nothing to settle.
void SettleImport(const TImportHandler& h, const TLayerSizes& before) {
    // The file named by the verdict goes before the one chosen last. RunImportCode empties
    // LastChosenFile before the reader, so a name found there was set during this import.
    const std::string file = !ImportVerdict.File.empty() ? ImportVerdict.File : LastChosenFile;
    // Readers that replace what they load stop here: putting the layers back to their old sizes
    // can undo an appending, but not a change inside the old length.
    if (file.empty() || !h.Appends) return;
    const bool changed = LayersChangedSince(before);
    switch (ImportVerdict.End) {
        case ImportEnd::Refused:
        case ImportEnd::PartDropped:
            // Nothing was appended, so there is nothing to cut off and the view need not be drawn
            // again.
            if (!changed) return;
            PutLayersBack(before);
            ZoomToExtents("", kViewMode);
            return;
        // The reader gave no verdict. If the layers changed, that counts as success; if they are
        // as before, the user is told that the file held nothing usable.
        case ImportEnd::Unsaid:
            if (!changed) RefuseImportFile(file, kMsgNothingUsable);
            return;
        case ImportEnd::PartKept:
        case ImportEnd::Cancelled: return;
    }
}

// Runs the reader for the code between a snapshot and the settling of its result. True means that
// a handler was found, not that the file was accepted; a refusal is told through ImportVerdict and
// messages.
bool RunImportCode(int16_t code, const std::string& fileName) {
    for (const TImportHandler& h : kImportHandlers) {
        if (h.Code != code) continue;
        // Must come before the snapshot and the sizes: whatever this writes to the layers is then
        // part of the state before the import, and is not taken for something the reader appended.
        PutActiveObjectsBack();
        TakeUndoSnapshot(h.UndoParts);
        // The reference for SettleImport, taken at the last moment before the reader can append.
        const TLayerSizes before = TakeLayerSizes();
        ResetImportVerdict();
        // A name left from an earlier file dialog would make a cancelled import look like a file
        // with nothing usable in it.
        LastChosenFile.clear();
        h.Reader(fileName);
        SettleImport(h, before);
        return true;
    }
    // Codes inside the import range without a handler, such as 3004, end here with no snapshot
    // taken.
    return false;
}

// Writes the status text, then calls the writer of the code. The old status line is cleared first,
// so that handlers without status words, and unknown codes too, leave no text of an earlier
// command standing.
bool RunExportCode(int16_t code, const std::string& fileName, bool useStored) {
    ClearStatusLine();
    for (const TExportHandler& h : kExportHandlers) {
        if (h.Code != code) continue;
        // Only nullptr means no text. The empty string of code 3193 passes this test, and its text
        // is then the export aids message alone; 3104 gives the export title followed by " DXF".
        if (h.StatusWords) {
            std::string text = code == 3193 ? GetMessageText(kMsgExportAids, -20)
                                            : GetMessageText(kMsgExportTitle, -8) + h.StatusWords;
            WriteStatusLine(1, text, kStatusBackground, kStatusText);
        }
        h.Writer(fileName, useStored);
        return true;
    }
    return false;
}

// ---- Section 21 -----------------------------------------------------------------------------

TRememberedCodes CodesOf(const TExportSettings& s, int first) {
    // Copies three neighbouring codes, newest first, by value, so the result does not depend on
    // how long the settings live.
    return {s.CommandCodes[first], s.CommandCodes[first + 1], s.CommandCodes[first + 2]};
}

// The settings exist only until the end of this statement; the codes are returned as a copy.
TRememberedCodes ReadCodes(int first) { return CodesOf(*ReadExportSettings(), first); }

// ---- Menus ----------------------------------------------------------------------------------

template <size_t N>
const TFormatMenuEntry* FindEntry(const std::array<TFormatMenuEntry, N>& table, int16_t code) {
    // The result points into the caller's table and is valid only as long as that table. A code
    // without an entry gives nullptr, which the quick menu shows as a blank item.
    for (const TFormatMenuEntry& e : table)
        if (FormatEntryCode(e) == code) return &e;
    return nullptr;
}

std::string IconNameOf(const TCommandIconTable& icons, int16_t code) {
    std::string name;
    FindIconInTable(icons, code, name);  // leaves the code as it is when nothing is found
    return name;
}

// Sets what the exchange menus have in common; the callers add the items afterwards. The menu
// starts 32 above the cursor, so a CursorY of 400 gives a Y of 368.
void PrepareMenu(TChoiceMenu& menu, int16_t x, const char* picture, int16_t title) {
    InitChoiceMenu(menu);
    menu.X = x;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.PictureFile = picture;
    menu.PictureWidth = 60;
    menu.PictureHeight = 36;
    menu.Title = GetMessageText(title, -8);
}

// Items 1 to 3 the remembered codes, item 4 "all formats".
template <size_t N>
void FillQuickItems(TChoiceMenu& menu, const std::array<TFormatMenuEntry, N>& table, const TRememberedCodes& codes,
                    const TCommandIconTable& icons) {
    // A code without an entry leaves its item blank instead of moving the others up, so that
    // choice n still means codes[n - 1].
    for (int i = 0; i < kRememberedCodes; ++i) {
        const TFormatMenuEntry* e = FindEntry(table, codes[i]);
        menu.Items[i] = e ? FormatEntryCaption(*e) : std::string();
        menu.ItemPictures[i] = e ? IconNameOf(icons, codes[i]) : std::string();
    }
    // The fixed index 3 goes with the test for choice 4 in both quick menus; it would have to move
    // with them if kRememberedCodes changed.
    menu.Items[3] = TrimLeading(GetMessageText(kMsgAllFormats, -39));
    menu.ItemPictures[3] = "ALLEFUNKT";
}

template <size_t N>
void FillAllItems(TChoiceMenu& menu, const std::array<TFormatMenuEntry, N>& table, const TCommandIconTable& icons) {
    // Items and table run in step, which is what lets the callers turn a choice back into
    // table[Choice - 1].
    for (size_t i = 0; i < N; ++i) {
        menu.Items[i] = FormatEntryCaption(table[i]);
        menu.ItemPictures[i] = IconNameOf(icons, FormatEntryCode(table[i]));
    }
}

// Expects the chosen code in CommandCode already. With runNow false nothing is imported and the
// caller only gets the code returned by the menu function; the header is cleared either way.
void RunImportNow(bool runNow) {
    if (runNow) RunImportExportCommand(CurrentLayerFileName(), false);
    ClearHeader();
}

// Returns the chosen code, or 0 when the menu was left without a choice. CommandCode is still set
// on return; ShowQuickImportMenu clears it.
int16_t ShowFullImportMenu(bool runNow, const TCommandIconTable& icons) {
    const TImportFormatTable table = ImportFormatTable();
    TChoiceMenu menu;
    PrepareMenu(menu, CursorX, "ImportBild", kMsgImportTitle);
    FillAllItems(menu, table, icons);
    RunExchangeMenuTestSeam(menu);
    if (menu.Choice < 1 || menu.Choice > kImportFormatCount) return 0;
    const int16_t code = FormatEntryCode(table[menu.Choice - 1]);
    CommandCode = static_cast<uint16_t>(code);
    // Remembered before the reader runs, so a format stays on the quick menu even if its import is
    // refused, cancelled or left to the caller.
    RememberImportCode(code);
    RunImportNow(runNow);
    return code;
}

// The code is remembered before the export, whatever comes of it. That may reorder the stored
// codes, which is why the quick export menu reads them again on every round.
void RunExportChoice(int16_t code, const std::string& fileName) {
    CommandCode = static_cast<uint16_t>(code);
    RememberExportCode(code);
    RunImportExportCommand(fileName, false);
    ClearHeader();
}

// Stays open for several exports: the menu is built anew after each one and only choice 0 leaves
// it, back to the quick menu that called it.
void ShowFullExportMenu(const std::string& fileName, const TExportFormatTable& table, const TCommandIconTable& icons) {
    for (;;) {
        TChoiceMenu menu;
        PrepareMenu(menu, CursorX, "ExportBild", kMsgExportTitle);
        FillAllItems(menu, table, icons);
        RunExchangeMenuTestSeam(menu);
        if (menu.Choice == 0) break;
        if (menu.Choice >= 1 && menu.Choice <= kExportFormatCount)
            RunExportChoice(FormatEntryCode(table[menu.Choice - 1]), fileName);
    }
    CommandCode = 0;
}

// Built once for each quick menu command and handed on by reference, so that the full menu opened
// from it needs no second table.
std::unique_ptr<TCommandIconTable> BuildIcons() {
    auto icons = std::make_unique<TCommandIconTable>();
    BuildCommandIconTable(*icons);
    return icons;
}

}  // namespace

// ---- Tables ---------------------------------------------------------------------------------

TFormatMenuEntry MakeFormatEntry(const std::string& caption, int16_t code) {
    // The entry is one text of fixed columns: 19 for the caption, filled up with blanks, then four
    // for the code. "LG1Obj *.LG1" has 12 characters, gets 7 blanks and ends in "3106".
    // FormatEntryCode and FormatEntryCaption rely on exactly this split.
    std::string text = caption.substr(0, 19);
    text.resize(19, ' ');
    // The remainder lies between -9999 and 9999, so five characters and the closing zero are the
    // longest result and fit.
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", static_cast<int>(code) % 10000);
    text += digits;
    TFormatMenuEntry e{};
    e.Text = text;
    e.Zero = 0;
    return e;
}

int16_t FormatEntryCode(const TFormatMenuEntry& entry) {
    const std::string text = entry.Text.str();
    // Caption and code together need 23 characters; a shorter text, such as that of an empty
    // entry, has no code and gives 0.
    if (text.size() < 23) return 0;
    int value = 0;
    const char* first = text.data() + 19;
    const auto [end, ec] = std::from_chars(first, first + 4, value);
    // All four characters must belong to the number. from_chars skips no leading blanks and stops
    // at the first character that does not fit, so "31 6" ends early and gives 0 rather than 31.
    if (ec != std::errc() || end != first + 4) return 0;
    return static_cast<int16_t>(value);
}

// The blanks that fill the caption up to 19 characters are still in the result.
std::string FormatEntryCaption(const TFormatMenuEntry& entry) { return entry.Text.str().substr(0, 19); }

TImportFormatTable ImportFormatTable() {
    // Built on each call, so the captions that are messages are fetched anew each time.
    TImportFormatTable table{};
    for (int i = 0; i < kImportFormatCount; ++i)
        table[i] = MakeFormatEntry(RowCaption(kImportRows[i]), kImportRows[i].Code);
    return table;
}

TExportFormatTable ExportFormatTable() {
    TExportFormatTable table{};
    for (int i = 0; i < kExportFormatCount; ++i)
        table[i] = MakeFormatEntry(RowCaption(kExportRows[i]), kExportRows[i].Code);
    return table;
}

// Lists the codes in table order, including those that have no row on the export menu.
std::vector<int16_t> ExportHandlerCodes() {
    std::vector<int16_t> codes;
    for (const TExportHandler& h : kExportHandlers) codes.push_back(h.Code);
    return codes;
}

// ---- Remembered formats -----------------------------------------------------------------------

std::unique_ptr<TExportSettings> ReadExportSettings() {
    // make_unique initialises the structure, so its fields have defined values even if the read
    // below fills in nothing.
    auto s = std::make_unique<TExportSettings>();
    // The section is the memory image of TExportSettings; changing the order or size of its fields
    // changes the meaning of what is already stored.
    ReadParamSection(kExportProgramSection, s.get(), sizeof *s);
    return s;
}

TRememberedCodes ReadRememberedImports() { return ReadCodes(kFirstImportCode); }
TRememberedCodes ReadRememberedExports() { return ReadCodes(kFirstExportCode); }

// Puts a new code in front and drops the third. A code already remembered keeps its place and
// nothing is written: 3026, 3008, 3002 stays as it is for 3008, but becomes 3019, 3026, 3008 for
// 3019.
void RememberImportCode(int16_t code) {
    auto s = ReadExportSettings();
    TRememberedCodes c = CodesOf(*s, kFirstImportCode);
    if (c[0] == code || c[1] == code || c[2] == code) return;
    // The right side is complete before c is assigned, so the old first two codes are moved and
    // not overwritten.
    c = {code, c[0], c[1]};
    for (int i = 0; i < kRememberedCodes; ++i) s->CommandCodes[kFirstImportCode + i] = c[static_cast<size_t>(i)];
    // The whole structure goes back as it was read, which keeps the export codes and the other
    // settings.
    WriteParamSection(kExportProgramSection, s.get(), sizeof *s);
}

// Unlike the imports, a code used again moves to the front. From 3102, 3104, 3109 the code 3109
// gives 3109, 3102, 3104, the code 3104 gives 3104, 3102, 3109, and the new code 3101 gives 3101,
// 3102, 3104.
void RememberExportCode(int16_t code) {
    auto s = ReadExportSettings();
    TRememberedCodes c = CodesOf(*s, kFirstExportCode);
    size_t place = kRememberedCodes - 1;  // not remembered: the third drops out
    for (size_t i = 0; i < kRememberedCodes; ++i)
        if (c[i] == code) {
            place = i;
            break;
        }
    // Runs from the back, so that each code is copied on before its place is overwritten; codes
    // behind the found place stay where they are.
    for (size_t i = place; i > 0; --i) c[i] = c[i - 1];
    c[0] = code;
    for (int i = 0; i < kRememberedCodes; ++i) s->CommandCodes[kFirstExportCode + i] = c[static_cast<size_t>(i)];
    WriteParamSection(kExportProgramSection, s.get(), sizeof *s);
}

// ---- The dispatcher -----------------------------------------------------------------------

bool RunImportExportCommand(const std::string& fileName, bool useStored) {
    // The code comes from the global and not from a parameter, so callers must set CommandCode
    // before the call.
    const int16_t code = static_cast<int16_t>(CommandCode);
    bool handled = false;
    // The ranges are wider than the tables: a code in a gap gives false from its table and is not
    // tried as a view code. Codes outside both ranges, such as 3031, go to the view codes.
    if (code >= 3002 && code <= 3030)
        handled = RunImportCode(code, fileName);
    else if (code >= 3100 && code <= 3249)
        handled = RunExportCode(code, fileName, useStored);
    else
        handled = RunViewCode(code, fileName);
    // Runs on every path, also for an unknown code, so an error left by any handler is reported in
    // this one place.
    ReportCalcError();
    return handled;
}

// Offers the three remembered imports and the full list. The result is the chosen code or 0; with
// runNow false it is the only way to learn the choice, because CommandCode is cleared at the end.
int16_t ShowQuickImportMenu(bool runNow) {
    const TRememberedCodes codes = ReadRememberedImports();
    const auto icons = BuildIcons();
    const TImportFormatTable table = ImportFormatTable();
    TChoiceMenu menu;
    PrepareMenu(menu, CursorX, "ImportBild", kMsgImportTitle);
    FillQuickItems(menu, table, codes, *icons);
    RunExchangeMenuTestSeam(menu);
    int16_t result = 0;
    if (menu.Choice >= 1 && menu.Choice <= kRememberedCodes) {
        // Not remembered again: the code comes from the remembered three, and RememberImportCode
        // would leave it in its place.
        result = codes[menu.Choice - 1];
        CommandCode = static_cast<uint16_t>(result);
        RunImportNow(runNow);
    } else if (menu.Choice == 4) {
        // Opens on the same icons; leaving the full menu without a choice gives 0 and also ends
        // this one, unlike the export menus, which come back.
        result = ShowFullImportMenu(runNow, *icons);
    }
    CommandCode = 0;
    return result;
}

void ShowQuickExportMenu(const std::string& fileName) {
    const TExportFormatTable table = ExportFormatTable();
    const auto icons = BuildIcons();
    for (;;) {
        // Read inside the loop because each export can reorder the codes; the captions and icons
        // stay the same and are built once before it.
        const TRememberedCodes codes = ReadRememberedExports();
        TChoiceMenu menu;
        PrepareMenu(menu, ScreenWidth, "ExportBild", kMsgExportTitle);
        FillQuickItems(menu, table, codes, *icons);
        RunExchangeMenuTestSeam(menu);
        if (menu.Choice == 0) break;
        if (menu.Choice >= 1 && menu.Choice <= kRememberedCodes)
            RunExportChoice(codes[menu.Choice - 1], fileName);
        else if (menu.Choice == 4)
            ShowFullExportMenu(fileName, table, *icons);
    }
}

void ShowProjectExportMenu(const std::string& fileName) {
    // The four Eckelmann controller variants and their NC dialects.
    static constexpr const char* kEckelmannCaptions[4] = {"Eckelmann ISO", "Eckelmann ISO 2", "Eckelmann DIN",
                                                          "Eckelmann DIN 2"};
    // Runs in step with the captions and states: choices 3 to 6 are indices 0 to 3, so choice 4,
    // "Eckelmann ISO 2", takes dialect 109.
    static constexpr int16_t kEckelmannDialects[4] = {20, 109, 39, 108};
    static constexpr uint8_t kEckelmannStates[4] = {50, 49, 50, 49};
    RedrawView(fileName, 24);
    for (;;) {
        TChoiceMenu menu;
        PrepareMenu(menu, CursorX, "ExportBild", kMsgExportTitle);
        menu.Items[0] = "ZVSoft SLD";
        menu.ItemPictures[0] = "SpeichUnter";
        menu.Items[1] = "DIN/ISO";
        menu.ItemPictures[1] = "MaschFraes";
        for (int i = 0; i < 4; ++i) {
            menu.Items[2 + i] = kEckelmannCaptions[i];
            menu.ItemPictures[2 + i] = "MaschFraes";
            menu.ItemStates[2 + i] = kEckelmannStates[i];
        }
        RunExchangeMenuTestSeam(menu);
        if (menu.Choice == 0) break;
        if (menu.Choice == 1 || menu.Choice == 2) {
            // These two go through the dispatcher but are not remembered, so a project export
            // leaves the quick menu unchanged. Code 3107 runs with useStored false and asks for
            // the dialect.
            CommandCode = menu.Choice == 1 ? 3131 : 3107;
            RunImportExportCommand(fileName, false);
            ClearHeader();
        } else if (menu.Choice >= 3 && menu.Choice <= 6) {
            ClearHeader();
            // The dialect is already fixed by the menu item, so the output is called directly,
            // without a command code and without the dialect question.
            OutputNcWithDialect(fileName, kEckelmannDialects[menu.Choice - 3]);
            ClearHeader();
        }
    }
}

}  // namespace zevo
