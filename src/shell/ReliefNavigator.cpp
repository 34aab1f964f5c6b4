/*
 * Drives work on a relief: a guided page of five steps comes first, then a loop that looks up each
 * command code in a table of rows. A second menu handles a vector object that is placed, scaled
 * and projected onto the relief. Much of the state lies in files, namely the relief, the object
 * file and the numbered result files, and their content decides what the object menu offers. Edits
 * of the object empty the result files, which no longer match it. CommandCode is shared with other
 * modules; it brings the chosen command in and carries the end codes from 9998 out.
 */
#include "shell/ReliefNavigator.h"

#include "reliefmill/ReliefWorkspace.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/CommandTable.h"
#include "core/FolderSections.h"
#include "core/GeneralSettings.h"
#include "core/LayerVisibility.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefStartDefaults.h"
#include "core/ReliefWorkFiles.h"
#include "core/RoutineTrace.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/ShortString.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/VectorFileOps.h"
#include "core/WorkFiles.h"
#include "exchange/ImportExportDispatcher.h"
#include "nc/HandOverSettings.h"
#include "platform/Dc.h"
#include "platform/Files.h"
#include "projection/LayerView3D.h"
#include "projection/ProjectionSupport.h"
#include "projection/ProjectionWorkspace.h"
#include "projection/ReliefProjection.h"
#include "reliefformats/PictureCommands.h"
#include "relief/ReliefCommands.h"
#include "relief/ReliefLoadSave.h"
#include "reliefformats/RlfRelief.h"
#include "reliefformats/TriangleReliefs.h"
#include "reliefmill/ReliefPathOutput.h"
#include "shell/IconPanel.h"
#include "shell/InputLoop.h"
#include "shell/MainLoop.h"
#include "shell/MenuText.h"
#include "shell/Navigators.h"
#include "shell/ProgramMenu.h"
#include "shell/SettingsMenu.h"
#include "shell/Startup.h"
#include "toolpath/LayerWorkFiles.h"
#include "tooltable/ToolHeader.h"
#include "tooltable/ToolLibrary.h"
#include "tooltable/ToolTableDialog.h"
#include "ui/CursorTracking.h"
#include "ui/ErrorReporter.h"
#include "ui/FileDlg.h"
#include "ui/HelpViewer.h"
#include "ui/Palettes.h"
#include "ui/Panels.h"
#include "ui/ParamForms.h"
#include "ui/Pictures.h"
#include "ui/PointInput.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/Waits.h"
#include "ui/ZoomCommands.h"

namespace zevo {

// Set when a milling step finds records in the result files, worked out afresh after command 1760,
// and cleared by ResetReliefNavigator. It stays set from one milling step to the next.
bool ReliefResultFilesPresent = false;

namespace {

// Edits the values in place and returns false on exit code 3, on which the callers here drop the
// edit. A label2 of 0 gives an empty second label, as the scale item uses it together with a count
// of 1.
bool RunValuesForm(int16_t caption, int16_t label1, float& value1, int16_t label2, float& value2, uint8_t count) {
    float unused3 = 0, unused4 = 0;
    uint8_t exitCode = 0;
    EditValuesForm(GetMessageText(caption, -29), GetMessageText(label1, -29), value1,
                   label2 ? GetMessageText(label2, -29) : std::string(), value2, std::string(), unused3, std::string(),
                   unused4, count, exitCode);
    return exitCode != 3;
}

}  // namespace

// The choice menu and the values form are called through these two objects, which start out
// holding the real dialogs. A replacement can set menu.Choice or the values without a screen.
TestSeam<void(TChoiceMenu& menu)> RunReliefNavigatorMenuTestSeam{RunChoiceMenu};
TestSeam<bool(int16_t caption, int16_t label1, float& value1, int16_t label2, float& value2, uint8_t count)>
    ReliefObjectValuesTestSeam{RunValuesForm};

namespace {

constexpr uint8_t kReliefMode = 7;
constexpr int16_t kNavigatorMenuBlock = 15;  // the navigator's side menu
constexpr int32_t kObjectMinimumBytes = 26;  // an extents pair alone is no object
constexpr uint16_t kObjectColour = 12;
constexpr uint8_t kLeftMouseButton = 2;

// Page messages.
constexpr int16_t kMsgImport = 598;
constexpr int16_t kMsgFilter = 1347;
constexpr int16_t kMsgMill = 3939;
constexpr int16_t kMsgOutput = 3899;
constexpr int16_t kMsgNext = 1566;
constexpr int16_t kMsgBack = 1567;
constexpr int16_t kMsgHelp = 1154;
constexpr int16_t kMsgEndPage = 601;

// Object menu messages.
constexpr int16_t kMsgObjectTitle = 2046;
constexpr int16_t kMsgReplaceObject1 = 3758;
constexpr int16_t kMsgReplaceObject2 = 3759;
constexpr int16_t kMsgPlacePrompt = 32;
constexpr int16_t kMsgMove = 727;
constexpr int16_t kMsgScale = 105;
constexpr int16_t kMsgScaleLabel = 104;
constexpr int16_t kMsgDistort = 106;
constexpr int16_t kMsgDistortX = 109;
constexpr int16_t kMsgDistortY = 110;

// Page item states.
constexpr uint8_t kPageItemGrey = 0x73;
constexpr uint8_t kPageItemCurrent = 0x71;
constexpr uint8_t kPageItemMove = 0x72;
// Object menu item states.
constexpr uint8_t kObjectItem = 0x11;
constexpr uint8_t kObjectItemGrey = 0x13;

std::string ObjectFile() { return WorkFilePath(kReliefObjectFile); }
std::string ResultFile(int n) { return PLayerFileName(n); }

bool ReliefPresent() { return ReliefFilePresent(ReliefFileName); }

// The view comes first and the object after it, so that the object's lines lie on top of the
// relief.
void RedrawWithObject() {
    ShowWorldRect(PlateRect, kReliefMode);
    DrawVectorFile(ObjectFile(), 13, kObjectColour, 0);
}

// Runs a relief command of another module by its code (a code whose routine is not built
// yet shows that it is not available).
bool RunReliefCode(uint16_t code) {
    // Routines read from CommandCode which command chose them, so the code has to be stored before
    // the call. The guided page needs this because CommandCode still holds 6002 when it runs a
    // step.
    CommandCode = code;
    return RunReliefCommand(code);
}

void RebuildTitle() { UpdateTitleLine(kProgramVersion); }

// 9931: the relief-projection entry. The projection workspace runs in its relief-projection
// mode with a side menu of its own (kProjectionReliefBlock), which offers only the lines the
// workspace runs; its "Zurück" (9998) comes back to the navigator and its side menu, a quit
// (9999) ends the navigator as well. Without a relief the workspace refuses to start and
// leaves its mode set, which is taken back here.
void RunReliefProjectionEntry(const std::string& active) {
    RunProjectionWorkspace(kProjectionReliefBlock);
    WorkspaceMode = 0;
    if (CommandCode == 9998) CommandCode = 0;
    // The workspace has used its own side menu, cursor and drawing, so the navigator sets up its
    // own again. The palette is applied before the bar and the view are drawn with it.
    SelectMenuBlock(kNavigatorMenuBlock);
    SetArrowCursorShape();
    ApplyReliefPalette();
    DrawPaletteBar();
    RedrawView(active, kReliefMode);
}

// ---- The object ------------------------------------------------------------------------

// Rewrites the object file with the change applied to each record.
template <class F>
void ChangeObject(F change) {
    // The whole file is read, changed in memory and written back in one go. An object file without
    // records is left as it is.
    std::vector<TVectorRecord> records = LoadVectorRecords(ObjectFile());
    if (records.empty()) return;
    for (TVectorRecord& r : records) change(r);
    TVectorArray array;
    // The array only points into the vector's memory, so the vector must stay alive and unchanged
    // in size until SaveVectorArray has returned.
    array.Records = records.data();
    array.Count = array.Capacity = static_cast<int32_t>(records.size());
    int32_t written = 0;
    SaveVectorArray(ObjectFile(), array, written);
}

// dx and dy are a shift relative to where the object lies now, not a target position.
void MoveObject(float dx, float dy) {
    TVectorRecord2D centre{0, 0, 0};
    TVectorRecord2D amount{0, dx, dy};
    TransformVectorFile(ObjectFile(), centre, amount, kTransformMove);
}

bool ObjectExtents(TExtentsPair& box) {
    // The file has to begin with a minimum and a maximum record. Reading goes into a local pair,
    // so box keeps its old content when the file is too short or starts with other records.
    TExtentsPair pair{};
    if (!ReadFileStart(ObjectFile(), &pair, sizeof pair)) return false;
    if (pair.Min.Op != op::ExtentsMin || pair.Max.Op != op::ExtentsMax) return false;
    box = pair;
    return true;
}

// The object's records drawn in XOR shifted by (dx, dy); drawn twice they are gone.
void DrawObjectShifted(const std::vector<TVectorRecord>& records, float dx, float dy) {
    SetDrawMode(platform::R2_XORPEN, kObjectColour);
    SetLineStyle(0, 0xFFFF, 1);
    // Contour starts move the pen and 2D or 3D points draw a line to themselves. Other records are
    // passed over, so the moving picture is a plain outline.
    for (const TVectorRecord& r : records) {
        if (r.Op == op::ContourStart)
            MoveToWorld(r.X + dx, r.Y + dy);
        else if (r.Op == op::Point || r.Op == op::Point3D)
            LineToWorld(r.X + dx, r.Y + dy);
    }
    // Without this, whatever is drawn next would still be combined with the screen in XOR.
    SetCopyMode();
}

// Item 3: the object follows the cursor in XOR (prompt 32); a left click moves it by the
// two numbers typed on the status line or, without them, by the cursor position; the
// right button cancels. True when the object was moved.
bool PlaceObjectAtCursor() {
    // Loaded once before the loop: erasing works only if the second drawing uses exactly the same
    // records as the first, and the file need not be read at each movement.
    const std::vector<TVectorRecord> records = LoadVectorRecords(ObjectFile());
    ShowStatusText(GetMessageText(kMsgPlacePrompt, -39));
    // The click that chose the menu item must be over, or the loop below would end after its first
    // pass and take that click as the placement.
    WaitMouseButtonsUp();
    ClearKeyQueue();
    std::string typed;
    bool shown = false;
    float shownX = 0, shownY = 0;
    do {
        EditStatusLineText(typed);
        // Draws only when the cursor has moved, which avoids flicker. Going from (10, 5) to (12,
        // 5), the outline is drawn again at (10, 5), which removes it, and then at (12, 5). The
        // flag shown makes the first pass draw even when the cursor stands at (0, 0).
        if (!shown || CursorWorldPos.X != shownX || CursorWorldPos.Y != shownY) {
            if (shown) DrawObjectShifted(records, shownX, shownY);
            shownX = CursorWorldPos.X;
            shownY = CursorWorldPos.Y;
            DrawObjectShifted(records, shownX, shownY);
            shown = true;
        }
    } while (MouseButtons == 0);
    // The last outline is removed before the view is redrawn or the placement cancelled.
    if (shown) DrawObjectShifted(records, shownX, shownY);
    // The button has to be read before WaitMouseButtonsUp, after which it is released and no
    // longer tells left from right.
    const bool left = MouseButtons == kLeftMouseButton;
    ClearStatusLine();
    WaitMouseButtonsUp();
    if (!left) return false;
    TypedPoints points{};
    uint8_t count = 0;
    ParseTypedPoints(typed, points, 0, count);
    // Exactly two typed numbers win over the cursor. Both cases are shifts: with the cursor at
    // (40, 25) the object moves by 40 and 25, just as the outline showed it, so its own zero point
    // lands under the cursor.
    if (count == 2)
        MoveObject(points[0].X, points[0].Y);
    else
        MoveObject(CursorWorldPos.X, CursorWorldPos.Y);
    return true;
}

// For edits that have really been made. Items that are cancelled or change nothing return before
// this call and so keep the results.
void ObjectChanged() {
    EmptyResultFiles();
    RedrawWithObject();
}

// Projects the object onto the relief into "PLayer0.TMP" (item 7).
void ProjectObject() {
    TProjectionRecord projection{};
    ReadParamSection(kProjectionSection, &projection, sizeof projection);
    TReliefHeader header{};
    ReadReliefHeaderQuiet(ReliefFileName, header);
    projection.StepX = header.CellSizeX;
    projection.StepY = header.CellSizeY;
    SetReliefZAbsolute(false);
    // Happens before the tool form opens, so a cancelled form leaves the result files empty.
    EmptyResultFiles();
    TToolRecord tool{};
    // An object that brings tool records offers its own first tool for editing; otherwise the form
    // starts from the default tool.
    if (HasToolRecords(ObjectFile())) {
        CreateEmptyFile(ResultFile(0));
        ReadFirstToolOfFile(ObjectFile(), tool);
    } else {
        DefaultToolRecord(tool, 0);
    }
    if (!EditOneTool(tool)) return;
    // The depth must be above 0, while Off may be exactly 0. Written as negated comparisons, the
    // test also refuses a value that is not a number, for which both comparisons are false.
    if (!(tool.FEt > 0) || !(tool.Off >= 0)) {
        ShowWarning(GetMessageText(kMsgToolWithoutDepth, -39));
        return;
    }
    projection.ClearanceHeight = tool.Off;
    projection.CutDepth = tool.FEt;
    projection.ToolRadius = tool.FrK;
    SetProjectionStepsFromRelief(projection);
    WriteParamSection(kProjectionSection, &projection, sizeof projection);
    TToolHeader toolHeader{};
    BuildToolHeaderRecords(0, tool, toolHeader, 33.0f);
    TVectorArray array;
    // These records have to be saved before the projection gets the same file: SaveVectorArray
    // writes the file anew, so saving them afterwards would replace the projected paths.
    array.Records = toolHeader.Records;
    array.Count = array.Capacity = 13;
    int32_t written = 0;
    SaveVectorArray(ResultFile(0), array, written);
    ProjectFileOntoRelief(ObjectFile(), ResultFile(0), tool.FEt);
    DeletePLayerFiles(1);
    RedrawWithObject();
}

// Item 1: an object file replaces the object.
void OpenObjectFile() {
    const std::string name = SelectFileInStoredFolder(kDrawingImportFolderSection, ".*", 0, 0);
    if (name.empty()) return;
    CreateEmptyFile(WorkFilePath(kActiveObjectsFile));
    ActiveBufferInUse = 0;
    // A chosen file without records leaves the object and its results alone; the view is redrawn
    // in either case.
    if (GetRecordCount(name) > 0) {
        CopyVectorFile(name, ObjectFile(), kCopyReplace | kCopyDropPens | kCopyDraw, kObjectColour);
        EmptyResultFiles();
    }
    RedrawWithObject();
}

}  // namespace

void ResetReliefNavigator() { ReliefResultFilesPresent = false; }

// The size must be above the minimum, so a file of exactly 26 bytes still counts as no object.
bool ReliefObjectPresent() { return GetFileSizeBytes(ObjectFile()) > kObjectMinimumBytes; }

// Existence alone proves nothing, because EmptyResultFiles leaves its files in place without
// records. One file with at least one record is enough.
bool AnyResultFileHoldsRecords() {
    for (int n = 0; n < kResultFileCount; ++n)
        if (platform::FileExists(ResultFile(n)) && GetRecordCount(ResultFile(n)) > 0) return true;
    return false;
}

// Files that are missing stay missing; this empties existing ones and creates none.
void EmptyResultFiles() {
    for (int n = 0; n < kResultFileCount; ++n)
        if (platform::FileExists(ResultFile(n))) CreateEmptyFile(ResultFile(n));
}

// Runs one item by its number in the object menu. The conditions are checked here although the
// menu greys its items, because the command table calls the items directly by codes such as 8762.
// Item 1 needs a relief, items 2 to 7 also an object, and items 8 to 10 a relief and results.
void RunReliefObjectItem(int16_t item) {
    const bool relief = ReliefPresent();
    const bool object = ReliefObjectPresent();
    if (!relief) {
        ShowWarning(GetMessageText(kMsgNoRelief, -39));
        return;
    }
    if (item >= 2 && item <= 7 && !object) {
        ShowWarning(GetMessageText(kMsgNoObject, -39));
        return;
    }
    if ((item == 8 || item == 9 || item == 10) && !AnyResultFileHoldsRecords()) {
        ShowWarning(GetMessageText(kMsgNoResultFiles, -39));
        return;
    }
    switch (item) {
        case 1: OpenObjectFile(); return;
        case 2: {
            SetReliefZAbsolute(false);
            TExtentsPair reliefBox{}, objectBox{};
            GetCurrentReliefExtents(reliefBox, false);
            if (!ObjectExtents(objectBox)) return;
            // The shift runs from the middle of the object to the middle of the relief. With the
            // relief from 0 to 100 in X and the object from 10 to 30, dx is 50 - 20 = 30.
            const float dx = (reliefBox.Min.X + reliefBox.Max.X) / 2 - (objectBox.Min.X + objectBox.Max.X) / 2;
            const float dy = (reliefBox.Min.Y + reliefBox.Max.Y) / 2 - (objectBox.Min.Y + objectBox.Max.Y) / 2;
            // An object that is already centred, to within 0.001 on both axes, is not rewritten
            // and keeps its results.
            if (std::fabs(dx) < 0.001f && std::fabs(dy) < 0.001f) return;
            MoveObject(dx, dy);
            ObjectChanged();
            return;
        }
        case 3:
            if (!PlaceObjectAtCursor()) return;
            ObjectChanged();
            return;
        case 4: {
            float dx = 0, dy = 0;
            if (!ReliefObjectValuesTestSeam(kMsgMove, kMsgMove, dx, kMsgMove, dy, 2)) return;
            // Both values start at 0, so confirming the form unchanged ends here.
            if (std::fabs(dx) < 0.001f && std::fabs(dy) < 0.001f) return;
            MoveObject(dx, dy);
            ObjectChanged();
            return;
        }
        case 5: {
            float percent = 100, unused = 0;
            if (!ReliefObjectValuesTestSeam(kMsgScale, kMsgScaleLabel, percent, 0, unused, 1)) return;
            // 50 percent gives a factor of 0.5, and so does -50: the sign is dropped, so scaling
            // cannot mirror the object. Coordinates are multiplied as they stand, so the object
            // grows or shrinks about the zero point and not about its own middle.
            const float f = std::fabs(percent) / 100.0f;
            ChangeObject([f](TVectorRecord& r) {
                // The codes 1, 5, 12 and 27 are scaled in Z as well. 10 and 11 change in X and Y
                // alone, and other records are kept as they are.
                switch (r.Op) {
                    case 1:
                    case 5:
                    case 12:
                    case 27:
                        r.X *= f;
                        r.Y *= f;
                        r.Z *= f;
                        break;
                    case 10:
                    case 11:
                        r.X *= f;
                        r.Y *= f;
                        break;
                    default: break;
                }
            });
            ObjectChanged();
            return;
        }
        case 6: {
            float fx = 1, fy = 1;
            if (!ReliefObjectValuesTestSeam(kMsgDistort, kMsgDistortX, fx, kMsgDistortY, fy, 2)) return;
            // A typed 0 or negative factor becomes 0.001 and 5000 becomes 1000, so the object can
            // neither collapse to a line nor be mirrored.
            fx = std::clamp(fx, 0.001f, 1000.0f);
            fy = std::clamp(fy, 0.001f, 1000.0f);
            // An exact comparison is enough, since the untouched default is exactly 1.
            if (fx == 1.0f && fy == 1.0f) return;
            ChangeObject([fx, fy](TVectorRecord& r) {
                if (r.Op == 10 || r.Op == 11 || r.Op == 12) {
                    r.X *= fx;
                    r.Y *= fy;
                }
            });
            ObjectChanged();
            return;
        }
        case 7: ProjectObject(); return;
        case 8: Show3DLayerView(2); return;
        case 9: Show3DLayerView(3); return;
        case 10:
            ShowWorldRect(PlateRect, kReliefMode);
            // The result layers are gathered into the active objects file first, because the
            // export menu is handed that file.
            CollectLayerWorkFiles(WorkFilePath(kActiveObjectsFile), 2);
            ShowQuickExportMenu(WorkFilePath(kActiveObjectsFile));
            SelectMenuBlock(45);
            return;
        default: return;
    }
}

// Settles what happens to an earlier object, then shows the menu until it is closed or item 10 has
// run. Answering no to the question keeps the earlier object together with its results; without an
// object the result files are emptied without asking.
void RunReliefObjectMenu() {
    if (!ReliefPresent()) {
        ShowWarning(GetMessageText(kMsgNoRelief, -39));
        return;
    }
    if (ReliefObjectPresent()) {
        if (AskYesNoTwoLines(GetMessageText(kMsgReplaceObject1, -39), GetMessageText(kMsgReplaceObject2, -39))) {
            CreateEmptyFile(ObjectFile());
            EmptyResultFiles();
        }
    } else {
        EmptyResultFiles();
    }
    RedrawWithObject();
    CalcErrorCode = 0;
    // Entry i is the caption and picture of item i + 1 in RunReliefObjectItem, so the order here
    // has to follow the case numbers there.
    static constexpr struct {
        int16_t message;
        const char* picture;
    } kItems[] = {{3760, "Oeffnen"},    {670, "_ZENTRIEREN"},   {664, "BezugsPosXY"}, {727, "SCHIEBEXY"},
                  {105, "MASS"},        {106, "VerzerrProz"},   {477, "PProjektion"}, {1671, "ProjNormZoom"},
                  {1672, "ProjNZoom"},  {2582, "ExportFr"}};
    for (;;) {
        // Set again on each pass, because the item that ran may have changed it.
        CommandCode = 8760;
        // Looked up on each pass, so opening an object makes items 2 to 7 available at once, and a
        // projection does the same for items 8 to 10.
        const bool object = ReliefObjectPresent();
        const bool results = AnyResultFileHoldsRecords();
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = ScreenWidth;
        menu.Y = static_cast<int16_t>(GraphicArea.Y1 + 32);
        menu.Title = GetMessageText(kMsgObjectTitle, -39);
        for (int i = 0; i < 10; ++i) {
            menu.Items[i] = GetMessageText(kItems[i].message, -39);
            menu.ItemPictures[i] = kItems[i].picture;
        }
        // Starts at index 1: the first item, which opens an object file, keeps the state
        // InitChoiceMenu gave it.
        for (int i = 1; i <= 5; ++i) menu.ItemStates[i] = object ? kObjectItem : kObjectItemGrey;
        // '!' is 0x21 and '#' is 0x23, so the low digit tells available from grey just as in
        // kObjectItem (0x11) and kObjectItemGrey (0x13).
        menu.ItemStates[6] = object ? '!' : '#';
        for (int i = 7; i <= 9; ++i) menu.ItemStates[i] = results ? '!' : '#';
        RunReliefNavigatorMenuTestSeam(menu);
        if (menu.Choice <= 0 || menu.Choice > 10) return;
        RunReliefObjectItem(menu.Choice);
        // Item 10 has switched the side menu to block 45, so the object menu does not come up
        // again over it.
        if (menu.Choice == 10) return;
    }
}

// Lets the user choose a file and picks the loader by its extension. Returns false on a cancelled
// dialog, an extension listed in no branch or a loader that refused the file.
bool ImportReliefSource(bool simple) {
    const std::string name = SelectFileInStoredFolder(kReliefFolderSection, ".*", simple ? 27 : 22, 0);
    ViewEvent = 0;  // what the dialog left for the view is not acted on
    if (name.empty()) return false;
    // The extension is in capitals here, so "part.stl" and "PART.STL" take the same branch.
    const std::string ext = UpperExtension(name);
    bool result = false;
    bool reliefFile = false;
    if (ext == ".BMP" || ext == ".GIF" || ext == ".JPG" || ext == ".JPEG" || ext == ".TIF" || ext == ".TIFF" ||
        ext == ".PCX") {
        result = LoadPictureAsRelief(name);
    } else if (ext == ".STL") {
        WaitMouseButtonsUp();
        result = Import3DObject(0, name);
    } else if (ext == ".DXF") {
        WaitMouseButtonsUp();
        result = ImportDxf3DFace(0, name);
    } else if (ext == ".HRL" || ext == ".HRP") {
        result = LoadReliefFile(name);
        reliefFile = result;
    } else if (ext == ".RLF") {
        // The relief counts as loaded only when the file was taken; a refusal has said why.
        result = ImportRlfRelief(name);
        if (result) DeleteRoTmrFiles();
        reliefFile = result;
    } else if (ext == ".HRS") {
        result = true;
    }
    // Reached with true only by .HRL, .HRP and .RLF files that were loaded. Pictures, STL and DXF
    // files leave the zoom and the work file to their own loaders.
    if (reliefFile) {
        ZoomToExtents(std::string(), kReliefMode);
        CreateEmptyFile(WorkFilePath(kRelief1File));
    }
    RebuildTitle();
    return result;
}

// Success is judged by the result files and not by the return value of the command, so a command
// that ends without writing paths does not open the 3D view.
bool RunReliefMillingStep(bool simple) {
    SetReliefZAbsolute(false);
    RunReliefCode(simple ? 1787 : 1757);
    if (AnyResultFileHoldsRecords()) {
        ReliefResultFilesPresent = true;
        Show3DLayerView(2);
    }
    return ReliefResultFilesPresent;
}

// Shows the page again after each step until it is closed. NavigatorStep counts from 0 and menu
// choices from 1, so the current step is item NavigatorStep + 1. The step is shared program state:
// closing the page keeps it and command 6002 goes on from there, while item 9 sets it back to 0.
void RunReliefNavigatorPage(bool simple, uint16_t helpCode) {
    CommandCode = helpCode;
    SetNavigatorActiveFlag(true);
    NavigatorKind = kNavigatorNone;
    constexpr int16_t kSteps = 5;
    for (;;) {
        // The value may come from elsewhere, and it indexes ItemStates below, so anything past the
        // last step starts again at the import.
        if (NavigatorStep >= kSteps) NavigatorStep = 0;
        CommandCode = 6002;
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = GraphicArea.X2;
        menu.Y = static_cast<int16_t>(GraphicArea.Y1 + 128);
        menu.Title = FindMenuCaption(6005);
        menu.PictureFile = "RelNavigator";
        menu.PictureWidth = 84;
        menu.PictureHeight = 133;
        menu.Items[0] = GetMessageText(kMsgImport, 29);
        menu.Items[1] = GetMessageText(kMsgFilter, -29);
        menu.Items[2] = FindMenuCaption(1738);
        menu.Items[3] = GetMessageText(kMsgMill, 19);
        menu.Items[4] = GetMessageText(kMsgOutput, 29);
        menu.Items[5] = GetMessageText(kMsgNext, 10);
        menu.Items[6] = GetMessageText(kMsgBack, 10);
        menu.Items[7] = GetMessageText(kMsgHelp, 29);
        menu.Items[8] = GetMessageText(kMsgEndPage, 29);
        const char* pictures[] = {"IMPORT", "RelFiltern", "Spiegeln", "RelFrKorr", "ExportFr",
                                  "weiterv", "zurueckv", "HILFE_W", "EndNavig"};
        for (int i = 0; i < 9; ++i) {
            menu.ItemPictures[i] = pictures[i];
            menu.ItemStates[i] = kPageItemGrey;
        }
        // The current step replaces its grey state. The step is at most 4 here, so it never meets
        // the moving items at index 5 to 8, which stay available at each step.
        menu.ItemStates[NavigatorStep] = kPageItemCurrent;
        for (int i = 5; i < 9; ++i) menu.ItemStates[i] = kPageItemMove;
        RunReliefNavigatorMenuTestSeam(menu);
        const int16_t choice = menu.Choice;
        if (choice <= 0) return;
        // With NavigatorStep at 1 only item 2 among the steps runs; choosing item 4 just shows the
        // page again. Items 6 and above pass this test.
        if (choice <= kSteps && choice != NavigatorStep + 1) continue;  // a grey step item
        switch (choice) {
            case 1:
                CommandCode = 3306;
                // Both must hold: the import was accepted and a relief file is really there.
                // Otherwise the page stays at the import.
                if (ImportReliefSource(simple) && ReliefPresent()) NavigatorStep = 1;
                break;
            case 2:
            case 3:
                if (!ReliefPresent()) {
                    // The relief may have gone since the import, so the page falls back to the
                    // first step.
                    NavigatorStep = 0;
                    break;
                }
                RunReliefCode(choice == 2 ? 1741 : 1738);
                // The step goes on whatever the command did, so steps 2 and 3 can be left without
                // changing the relief.
                ++NavigatorStep;
                break;
            case 4:
                if (!ReliefPresent()) {
                    NavigatorStep = 0;
                    break;
                }
                // Stays at milling until there are paths that step 5 can put out.
                if (RunReliefMillingStep(simple)) NavigatorStep = 4;
                break;
            case 5:
                CommandCode = 9926;
                // After a successful output the page starts over for the next relief; otherwise it
                // returns to milling (step index 3), where the paths can be made again.
                if (OutputReliefPaths())
                    NavigatorStep = 0;
                else
                    NavigatorStep = 3;
                break;
            case 6:
                // Going on skips the current step without running it. At the last step (4 + 1 is
                // not below 5) there is only the signal, and going back behaves likewise at step
                // 0.
                if (NavigatorStep + 1 < kSteps)
                    ++NavigatorStep;
                else
                    SignalError();
                break;
            case 7:
                if (NavigatorStep > 0)
                    --NavigatorStep;
                else
                    SignalError();
                break;
            case 8:
                HideSoftwareCursor();
                SetArrowCursorShape();
                ShowHelp(static_cast<int16_t>(helpCode));
                break;
            case 9: NavigatorStep = 0; return;
            default: return;
        }
    }
}

namespace {

// ---- The routines of the navigator's rows (those that are more than one call) ----------------
// A routine reads the code it was chosen by from CommandCode, which the loop has just taken.

std::string ActiveFile() { return WorkFilePath(kActiveObjectsFile); }

void EditNavigatorToolTable() { EditToolTable(0, 0); }
void RedrawNavigatorView() { RedrawView(ActiveFile(), kReliefMode); }
void RedrawNavigatorPlate() { RedrawInRect(ActiveFile(), PlateRect, kReliefMode); }
void ZoomOutNavigatorView() { ZoomOutView(ActiveFile(), kReliefMode); }
void ZoomNavigatorByRectangle() { ZoomByRectangle(ActiveFile(), kReliefMode); }
void ZoomNavigatorToExtents() { ZoomToExtents(ActiveFile(), kReliefMode); }
void ChooseNavigatorZoomFactor() { ChooseZoomFactor(ActiveFile(), kReliefMode, 0); }
// 1201, 1202: the 3D view of the path layers, only of paths made by relief machining.
void Show3DResultLayers() {
    // 1201 opens view 2 and 1202 view 3, the same pair that object items 8 and 9 open.
    if (IsProjectionType(kPLayersByReliefMachining))
        Show3DLayerView(CommandCode == 1201 ? 2 : 3);
    else
        ShowErrorMessage(kMsgNoProjectionType);
}
void ImportReliefSourceCommand() { ImportReliefSource(false); }
void SaveReliefCommand() { ChooseAndSaveRelief(); }
void ReliefMillingStepCommand() { RunReliefMillingStep(false); }
void ReliefLayerPictureCommand() {
    RunReliefCommand(1760);
    // Can also clear the flag, unlike the milling step, which only sets it.
    ReliefResultFilesPresent = AnyResultFileHoldsRecords();
}
// The relief commands of other modules, by their code.
void RunReliefCommandOfCode() { RunReliefCommand(CommandCode); }
void ReliefLimitsCommand() {
    RunReliefCommand(1762);
    // New limits can change the size of the relief, so the view is fitted to it again.
    ZoomToExtents(ActiveFile(), kReliefMode);
}
void NavigatorStartPage() { RunReliefNavigatorPage(false, 6002); }
// A table row holds a routine without parameters, so each object item needs a small function of
// its own that supplies its number.
void ProjectObjectItem() { RunReliefObjectItem(7); }
void ObjectItem8() { RunReliefObjectItem(8); }
void ObjectItem9() { RunReliefObjectItem(9); }
void ObjectItem10() { RunReliefObjectItem(10); }
void ObjectItem6() { RunReliefObjectItem(6); }
void ObjectItem5() { RunReliefObjectItem(5); }
void ObjectItem4() { RunReliefObjectItem(4); }
void ObjectItem3() { RunReliefObjectItem(3); }
void ObjectItem2() { RunReliefObjectItem(2); }
void ObjectItem1() { RunReliefObjectItem(1); }
void OutputReliefPathsCommand() { OutputReliefPaths(); }
void ReliefProjectionEntryCommand() { RunReliefProjectionEntry(ActiveFile()); }

// The relief navigator's commands. One row a line: {code, last code, routine, "routine",
// flags} (tools/check_menu_codes.py reads the rows in this layout). The first row that
// holds a code runs it; a code in no row does nothing.
constexpr CommandRow kReliefNavigatorCommands[] = {
    {944, 946, EditNavigatorToolTable, "EditNavigatorToolTable", kRowPlain},
    {1092, 1092, RunSettingsMenu, "RunSettingsMenu", kRowPlain},
    {1093, 1093, EditGeneralOptions, "EditGeneralOptions", kRowPlain},
    {1102, 1102, RedrawNavigatorView, "RedrawNavigatorView", kRowPlain},
    {1105, 1105, RedrawNavigatorPlate, "RedrawNavigatorPlate", kRowPlain},
    {1106, 1106, ZoomOutNavigatorView, "ZoomOutNavigatorView", kRowPlain},
    {1107, 1107, ZoomNavigatorByRectangle, "ZoomNavigatorByRectangle", kRowPlain},
    {1111, 1111, ZoomNavigatorToExtents, "ZoomNavigatorToExtents", kRowPlain},
    {1114, 1114, ChooseNavigatorZoomFactor, "ChooseNavigatorZoomFactor", kRowPlain},
    {1201, 1202, Show3DResultLayers, "Show3DResultLayers", kRowPlain},
    {1702, 1702, UndoReliefStep, "UndoReliefStep", kRowPlain},
    {1751, 1751, ImportReliefSourceCommand, "ImportReliefSourceCommand", kRowPlain},
    {3306, 3306, ImportReliefSourceCommand, "ImportReliefSourceCommand", kRowPlain},
    {1752, 1752, SaveReliefCommand, "SaveReliefCommand", kRowPlain},
    {1757, 1757, ReliefMillingStepCommand, "ReliefMillingStepCommand", kRowPlain},
    {1760, 1760, ReliefLayerPictureCommand, "ReliefLayerPictureCommand", kRowPlain},
    {1115, 1115, RunReliefCommandOfCode, "RunReliefCommandOfCode", kRowPlain},
    {1710, 1714, RunReliefCommandOfCode, "RunReliefCommandOfCode", kRowPlain},
    {1718, 1719, RunReliefCommandOfCode, "RunReliefCommandOfCode", kRowPlain},
    {1738, 1741, RunReliefCommandOfCode, "RunReliefCommandOfCode", kRowPlain},
    {1746, 1747, RunReliefCommandOfCode, "RunReliefCommandOfCode", kRowPlain},
    {1749, 1750, RunReliefCommandOfCode, "RunReliefCommandOfCode", kRowPlain},
    {1765, 1767, RunReliefCommandOfCode, "RunReliefCommandOfCode", kRowPlain},
    {1776, 1776, RunReliefCommandOfCode, "RunReliefCommandOfCode", kRowPlain},
    {1778, 1778, RunReliefCommandOfCode, "RunReliefCommandOfCode", kRowPlain},
    {1781, 1781, RunReliefCommandOfCode, "RunReliefCommandOfCode", kRowPlain},
    {1786, 1786, RunReliefCommandOfCode, "RunReliefCommandOfCode", kRowPlain},
    {3308, 3311, RunReliefCommandOfCode, "RunReliefCommandOfCode", kRowPlain},
    {3314, 3314, RunReliefCommandOfCode, "RunReliefCommandOfCode", kRowPlain},
    {3316, 3316, RunReliefCommandOfCode, "RunReliefCommandOfCode", kRowPlain},
    {1762, 1762, ReliefLimitsCommand, "ReliefLimitsCommand", kRowPlain},
    {3095, 3095, SaveToolLibrary, "SaveToolLibrary", kRowPlain},
    {3096, 3096, LoadToolLibrary, "LoadToolLibrary", kRowPlain},
    {3191, 3191, RunShortAutoExportMenu, "RunShortAutoExportMenu", kRowPlain},
    {6002, 6002, NavigatorStartPage, "NavigatorStartPage", kRowPlain},
    {7901, 7901, RunProgramMenuCommand, "RunProgramMenuCommand", kRowPlain},
    {8728, 8728, ProjectObjectItem, "ProjectObjectItem", kRowPlain},
    {8762, 8762, ProjectObjectItem, "ProjectObjectItem", kRowPlain},
    {8757, 8757, ObjectItem8, "ObjectItem8", kRowPlain},
    {8758, 8758, ObjectItem9, "ObjectItem9", kRowPlain},
    {8759, 8759, ObjectItem10, "ObjectItem10", kRowPlain},
    {8760, 8760, RunReliefObjectMenu, "RunReliefObjectMenu", kRowPlain},
    {8763, 8763, ObjectItem6, "ObjectItem6", kRowPlain},
    {8765, 8765, ObjectItem5, "ObjectItem5", kRowPlain},
    {8766, 8766, ObjectItem4, "ObjectItem4", kRowPlain},
    {8767, 8767, ObjectItem3, "ObjectItem3", kRowPlain},
    {8768, 8768, ObjectItem2, "ObjectItem2", kRowPlain},
    {8769, 8769, ObjectItem1, "ObjectItem1", kRowPlain},
    {9927, 9927, OutputReliefPathsCommand, "OutputReliefPathsCommand", kRowPlain},
    {9931, 9931, ReliefProjectionEntryCommand, "ReliefProjectionEntryCommand", kRowPlain},
};

}  // namespace

// The span refers to a constant array that lasts for the whole program, so callers may keep it.
std::span<const CommandRow> ReliefNavigatorCommandTable() { return kReliefNavigatorCommands; }

// The codes a click into the navigator's view may take up again: redraw and zoom, and the
// relief tools that take their points or boxes in the view.
constexpr uint16_t kNavigatorViewCodes[] = {1102, 1105, 1106, 1107, 1111, 1710, 1712, 1714, 1718, 1776};

// Prepares the screen, the relief and the start tools, opens the guided page once and then serves
// commands until a code of 9998 or more. Closing the page leads into the loop and does not end the
// navigator.
void RunReliefNavigator() {
    // The navigator's own side menu stands in every menu style: the icon panel has no page
    // of its commands.
    const uint8_t iconPanel = HoldIconPanelOff();
    if (MenuStyle == 2 || MenuStyle == 3) DrawSideMenuAndIconPanel(false);
    NavigatorStep = 0;
    // Comes before the first drawing of the view, which shows the relief.
    CheckReliefFileSane();
    // The layer number is used as an index, so it is checked first; outside the range the
    // visibility flag keeps its former value.
    if (ReliefLayerNumber >= 0 && ReliefLayerNumber < kLayerFlagCount)
        ReliefObjectLayerVisible = LayerVisible[ReliefLayerNumber];
    HideSoftwareCursor();
    SetArrowCursorShape();
    ApplyReliefPalette();
    DrawPaletteBar();
    RedrawView(WorkFilePath(kActiveObjectsFile), kReliefMode);
    InReliefWorkspace = 1;
    RebuildTitle();
    CheckInstallation();
    UseExamplesFolder();
    LoadStartTools();
    SetDefaultReliefPasses();
    RunReliefNavigatorPage(false, 6002);
    do {
        WaitForCommand();
        ClearHeader();
        // Kept in a local because the command may overwrite CommandCode, while KeptAfterCommand
        // still needs to know which command ran.
        const uint16_t code = CommandCode;
        RunTracedCommand(kReliefNavigatorCommands, TCommandLoop::ReliefNavigator, code);
        ReportCalcError();
        WaitMouseButtonsUp();
        // A code a command set on its way is not left for the next click; nor is the
        // command's own unless the view takes it up again (core/CommandTable.h).
        if (CommandCode < 9998) CommandCode = KeptAfterCommand(code, kNavigatorViewCodes);
    } while (CommandCode < 9998);
    // Gives back the state saved on entry. A new way out of this function has to do the same, or
    // the icon panel stays held off.
    ReleaseIconPanelHold(iconPanel);
}

}  // namespace zevo
