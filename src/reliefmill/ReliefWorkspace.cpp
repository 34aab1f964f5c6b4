#include "reliefmill/ReliefWorkspace.h"

#include <string>

#include "core/CheckedFiles.h"
#include "core/Geometry.h"
#include "core/GeneralSettings.h"
#include "core/LayerVisibility.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/TurningSense.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "projection/LayerView3D.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefEditCommands.h"
#include "relief/ReliefCommands.h"
#include "core/ReliefBackup.h"
#include "reliefformats/PictureCommands.h"
#include "reliefmill/ReliefLayerMilling.h"
#include "reliefmill/ReliefLayerPicture.h"
#include "reliefmill/ReliefLinePatterns.h"
#include "reliefmill/ReliefPathOutput.h"
#include "reliefmill/ReliefReleaseAngle.h"
#include "reliefmill/ReliefSingleLayer.h"
#include "reliefmill/ReliefToolOffset.h"
#include "reliefmill/RestMaterialInspector.h"
#include "reliefmill/ReliefTransformMenu.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefpatterns/SandGrains.h"
#include "text/WorkspaceMenus.h"
#include "toolpath/LayerWorkFiles.h"
#include "tooltable/ToolLibrary.h"
#include "tooltable/ToolTableDialog.h"
#include "ui/CurrentLayer.h"
#include "ui/ErrorReporter.h"
#include "ui/GraphicToolbar.h"
#include "ui/NotAvailable.h"
#include "ui/Palettes.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"
#include "ui/StatusLine.h"
#include "ui/TextLists.h"
#include "ui/ZoomCommands.h"

namespace zevo {

uint8_t PathLayersPresent = 0;

Hook<void(int16_t page, bool redrawSideMenu)> ReliefBuildToolbarHook;
Hook<bool()> ReliefProgramMenuHook;
Hook<void(int16_t block)> ReliefLoadMenuBarHook;
Hook<void(uint8_t active)> SetReliefWorkspaceActiveHook;
Hook<int16_t()> ReturnMenuBlockHook;
Hook<void(int16_t block)> SetReturnMenuBlockHook;
Hook<void()> AskProjectSaveOrDeleteHook;
Hook<void()> OpenProjectArchiveHook;
Hook<void()> SaveProjectArchiveHook;

TestSeam<void()> ReliefWorkspaceSummaryTestSeam{ShowReliefWorkspaceSummary};

void ResetReliefWorkspace() { PathLayersPresent = 0; }

namespace {

constexpr uint8_t kReliefView = 7;
constexpr uint8_t kReliefViewOther = 8;
constexpr uint8_t kWorkspaceCursor = 132;  // the arrow (4) with bit 7 set
constexpr float kVersion = 7038.0f;
constexpr uint16_t kEndWorkspace = 9998;
constexpr int kTitleWidth = 272;
constexpr int16_t kProgramMenuBlock = 2;
constexpr uint8_t kPathLayerKind = 2;
constexpr uint8_t kToolbarFull = 1;

// The relief commands the table hands to the relief command entry, by the routine each
// runs (named when the routine is not built yet).
struct TEntryCommand {
    uint16_t code;
    const char* routine;
};
constexpr TEntryCommand kEntryCommands[] = {
    {1709, "ShowReliefVolume"},
    {1710, "DrawHeightSection"},
    {1711, "RunReliefCellEditMenu"},
    {1712, "RunTwoPointReliefEdit"},
    {1713, "RunReliefSmoothing"},
    {1714, "PickWorkReliefPoint"},
    {1715, "RunNewReliefDialog"},
    {1716, "RedrawEditOverlays"},
    {1717, "RunLineGradientTool"},
    {1718, "BridgeReliefBox"},
    {1719, "RunReliefFillMenu"},
    {1720, "RunReliefOutlineMenu"},
    {1721, "RunObliquePlaneTool"},
    {1722, "RunProfileSweepTool"},
    {1723, "RunEdgeSurfaceTool"},
    {1724, "RunPathReliefTool"},
    {1725, "RunLineReliefTool"},
    {1726, "RunSplineSurfaceTool"},
    {1727, "NewEllipseRelief"},
    {1728, "RunGradientReliefTool"},
    {1729, "RunContourCylinderTool"},
    {1730, "EditSelectedReliefFunctionCmd"},
    {1731, "RecomputeAllReliefFunctions"},
    {1732, "DeleteReliefFunctions"},
    {1733, "RunReliefListLayerCommand"},
    {1734, "RunReliefFunctionListEditor"},
    {1735, "RunMirrorSurfaceTool"},
    {1736, "RunReliefPatternMenu"},
    {1737, "TransformReliefObject"},
    {1738, "RunReliefMirrorRotateMenu"},
    {1739, "RunReliefLayoutMenu"},
    {1740, "RunReliefScaling"},
    {1741, "RunReliefFilterDialog"},
    {1742, "RunLineEngravingDialog"},
    {1743, "RunLineEngravingCommand"},
    {1746, "DrawReliefIsoLines"},
    {1747, "AdjustReliefViewAngles"},
    {1749, "EditReliefLimits"},
    {1750, "ShowReliefRasterInfo"},
    {1751, "ChooseAndLoadRelief"},
    {1752, "ChooseAndSaveRelief"},
    {1758, "ChooseReliefZAbsolute"},
    {1762, "RunReliefLimits"},
    {1765, "ExportReliefPixelPicture"},
    {1766, "ChooseAndExportPicture"},
    {1767, "RunReliefExtraction"},
    {1768, "CutReliefToActiveObjects"},
    {1769, "InsertReliefFile"},
    {1770, "RunCrestCurveSurfaceTool"},
    {1771, "SaveBackgroundRelief"},
    {1772, "RunReliefListActiveCommand"},
    {1773, "RunLevelBandTool"},
    {1774, "RunReliefPaletteToggle"},
    {1775, "RunReliefListPickCommand"},
    {1776, "PickTwoPointDistance"},
    {1777, "RunObliquePlaneTool"},
    {1778, "TraceReliefOutline"},
    {1780, "RunReliefDifference"},
    {1781, "RunReliefProjectionView"},
    {1782, "EditReliefDisplaySettings"},
    {1783, "RoundReliefBoxWithTool"},
    {1786, "RunReliefBorderPicture"},
    {1789, "RunReliefLevelMenu"},
    {1800, "RunContourFillTool"},
    {1803, "RunContourReliefTool"},
    {1804, "RunLayerInsertTool"},
    {1805, "RunEffect3DTool"},
    {1806, "RunReliefRangeDialog"},
    {1807, "RunPolyRadiusTool"},
    {1808, "RunDirectionalSurfaceTool"},
    {1809, "RunPolylineBlendTool"},
    {1811, "RunBallSurfaceTool"},
    {1812, "RunLine3DTool"},
    {1814, "RunHammerBlowsTool"},
    {1817, "RunWeaveTool"},
    {1818, "RunWeaveStrandTool"},
    {1820, "RunGuideCurveSurfaceTool"},
    {1821, "RunSculptingTool"},
    {3301, "ChooseAndImportRlf"},
    {3302, "ChooseAndExportRlf"},
    {3303, "ChooseAndImportLg1Lines"},
    {3304, "ChooseAndImportAsciiPoints"},
    {3305, "ChooseAndImportBff"},
    {3307, "ImportMirrorSurface"},
    {3308, "RunReliefImportMenu"},
    {3309, "RunReliefImportMenuShort"},
    {3310, "RunReliefExportMenu"},
    {3311, "RunReliefExportMenuShort"},
    {3314, "ExportDxf3DFace"},
    {3316, "ImportIgesVdaByConverter"},
};

// The command through the relief command entry; a code without a routine there says that
// its routine is not available yet. False when the code is not one of the table.
bool RunEntryCommand(uint16_t code) {
    for (const TEntryCommand& c : kEntryCommands) {
        if (c.code != code) continue;
        if (IsReliefCommandRegistered(static_cast<int16_t>(code)))
            RunReliefCommand(static_cast<int16_t>(code));
        else
            ShowCommandNotAvailable(c.routine);
        return true;
    }
    return false;
}

// The mark P of the table: only path layers made by relief machining.
bool PathLayersByReliefMachining() {
    if (IsProjectionType(kPLayersByReliefMachining)) return true;
    ShowErrorMessage(kMsgPathLayersNotRelief);
    return false;
}

void RefreshPathLayersPresent() { PathLayersPresent = AnyLayerHasData(kPathLayerKind) ? 1 : 0; }

void RedrawRelief() { RedrawView("", kReliefView); }

// 9900: the entry block ends the workspace; any other block leads to block 44.
void GoBack(int16_t entryBlock) {
    if (CurrentMenuBlockHook() == entryBlock) {
        CommandCode = kEndWorkspace;
        return;
    }
    SelectMenuBlockHook(kReliefMainBlock);
    DrawPaletteBar();
}

}  // namespace

void InitReliefWorkspaceUnit() {
    std::string folder = ExpandPath("");
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    FloatReliefFolder = folder;
}

TContourCounts CountFileContours(const std::string& name) {
    TContourCounts counts;
    if (!platform::FileExists(name)) return counts;
    TVectorRecord start{}, last{};
    bool haveLast = false, haveStart = false;
    auto judge = [&] {
        if (SamePoint2D(last, start))
            ++counts.closed;
        else
            ++counts.open;
    };
    ForEachFileRecord(name, [&](const TVectorRecord& r) {
        if (r.Op != 10 && r.Op != 11 && r.Op != 12) return true;
        ++counts.points;
        if (r.Op == 11) {
            if (haveLast) judge();
            start = r;
            haveStart = true;
            haveLast = false;
        } else {
            last = r;
            haveLast = true;
        }
        return true;
    });
    if (haveStart && haveLast) judge();
    return counts;
}

TParameterSummary ReliefWorkspaceSummaryLines() {
    TParameterSummary lines;
    TReliefHeader header{};
    ReadCurrentReliefHeader(header);
    const int64_t cells = static_cast<int64_t>(header.Columns) * header.Rows;
    lines[0] = {GetMessageText(kMsgReliefSummarySize, -39),
                cells <= 0 ? GetMessageText(kMsgReliefSummaryNone, -39)
                           : std::to_string(header.Columns) + "x" + std::to_string(header.Rows)};
    lines[1] = {GetMessageText(kMsgReliefSummaryZ, -39),
                GetMessageText(ReliefZAbsolute ? kMsgReliefSummaryZAbsolute : kMsgReliefSummaryZRelative, -39)};
    std::string title = header.Title.str();
    while (!title.empty() && GetLabelTextWidth(title) > kTitleWidth) title.pop_back();
    lines[2] = {title, ""};
    const TContourCounts counts = CountFileContours(WorkFilePath(kParkingFile));
    lines[3] = {GetMessageText(kMsgReliefSummaryClipboard, -39),
                counts.points == 0 ? GetMessageText(kMsgReliefSummaryNone, -39) : std::string()};
    lines[4] = {GetMessageText(kMsgReliefSummaryPoints, -39), std::to_string(counts.points)};
    lines[5] = {GetMessageText(kMsgReliefSummaryClosed, -39), std::to_string(counts.closed)};
    lines[6] = {GetMessageText(kMsgReliefSummaryOpen, -39), std::to_string(counts.open)};
    return lines;
}

void ShowReliefWorkspaceSummary() { ShowParameterSummary(ReliefWorkspaceSummaryLines()); }

void RunReliefProgramMenu() {
    if (!ReliefProgramMenuHook()) return;
    ReliefLoadMenuBarHook(0);
    SelectMenuBlockHook(kProgramMenuBlock);
}

void RunReliefWorkspaceCommand(uint16_t code, int16_t entryBlock) {
    switch (code) {
        case 859:
            if (platform::FileExists(WorkFilePath(kPropertyFile))) ShowTextFile(WorkFilePath(kPropertyFile), 75, 0);
            return;
        case 944:
        case 945: EditToolTable(0, 0); return;
        case 1002: RunWorkFrameMenu(); return;
        case 1092:
            RunSettingsMenuHook();
            ReliefObjectLayerVisible = IsLayerVisible(ReliefObjectLayer) ? 1 : 0;
            return;
        case 1102: RedrawRelief(); return;
        case 1103: RedrawView("", kReliefViewOther); return;
        case 1105: RedrawInRect("", PlateRect, kReliefView); return;
        case 1106: ZoomOutView("", kReliefView); return;
        case 1107: ZoomByRectangle("", kReliefView); return;
        case 1111: ZoomToExtents("", kReliefView); return;
        case 1114: ChooseZoomFactor("", kReliefView, 255); return;
        case 1115:
            if (EditReliefDisplay()) RedrawRelief();
            return;
        case 1201:
            if (PathLayersByReliefMachining()) Show3DReliefPaths();
            return;
        case 1202:
            if (PathLayersByReliefMachining()) Show3DLayerView(3);
            return;
        case 1701:
            RestoreReliefRedo();
            RedrawRelief();
            return;
        case 1702: UndoReliefStep(); return;
        case 1756: RunReliefToolOffset(); return;
        case 1757:
        case 1787:
        case 1788:
            if (IsReliefCommandRegistered(static_cast<int16_t>(code)))
                RunReliefCommand(static_cast<int16_t>(code));
            else
                ShowCommandNotAvailable(code == 1757 ? "RunReliefMilling"
                                        : code == 1787 ? "RunReliefMillingLastPass"
                                                       : "RunReliefMillingFirstPass");
            RefreshPathLayersPresent();
            return;
        case 1759: RunReliefLayerMilling(); return;
        case 1760:
            RunReliefLayerPicture();
            RefreshPathLayersPresent();
            return;
        case 1761:
            RunReliefSingleLayer();
            RefreshPathLayersPresent();
            return;
        case 1779: AddReliefReleaseAngle(); return;
        case 1784: RunRestMaterialInspector(); return;
        case 1785: RunReliefLinePatterns(); return;
        case 1801: RunSandGrains(); return;
        case 1802: ShowRuledSurfaceMenu(); return;
        case 1813: RunReliefScaleMirrorTilt(); return;
        case 3095: SaveToolLibrary(); return;
        case 3096: LoadToolLibrary(); return;
        case 3123:
            if (PathLayersByReliefMachining()) TransferLayerWorkFiles(kPathLayerKind);
            return;
        case 3192: AskProjectSaveOrDeleteHook(); return;
        case 3194:
            OpenProjectArchiveHook();
            UseReliefObjectsLayerFile();
            return;
        case 3195: SaveProjectArchiveHook(); return;
        case 3306: ChooseAndImportPicture(false); return;
        case 7901:
        case 7902: RunReliefProgramMenu(); return;
        case 7926: SelectActiveLayer(false); return;
        case 7927:
            SetActiveLayerByClick();
            EnterDefaultCommandMode();
            ResetWindowZoomButton();
            return;
        case kMenuBackCommand: GoBack(entryBlock); return;
        case 9926:
            if (PathLayersByReliefMachining()) OutputReliefPaths();
            return;
        default: break;
    }
    if ((code >= 9901 && code <= 9925) || (code >= 9927 && code <= 9950)) {
        SelectMenuBlockHook(static_cast<int16_t>(code - 9900));
        return;
    }
    RunEntryCommand(code);
}

void UseReliefObjectsLayerFile() {
    if (ReliefObjectLayer < 0 || ReliefObjectLayer > MaxLayer) return;
    ReliefObjectFileName = LayerFileName(ReliefObjectLayer);
}

void RunReliefWorkspace(int16_t block) {
    // Entry.
    const int16_t returnBlock = ReturnMenuBlockHook();
    WorkspaceMode = kReliefWorkspaceMode;
    ClearHeader();
    CheckReliefFileSane();
    UseReliefObjectsLayerFile();
    ReliefObjectLayerVisible = IsLayerVisible(ReliefObjectLayer) ? 1 : 0;
    HideSoftwareCursor();
    CursorShape = kWorkspaceCursor;
    ReliefBuildToolbarHook(block, false);
    SelectMenuBlockHook(block);
    ApplyReliefPalette();
    DrawPaletteBar();
    RedrawRelief();
    SetReliefWorkspaceActiveHook(1);
    ReliefListPosition = 0;
    UpdateTitleLine(kVersion);
    bool redrawPending = false;
    if (block == kReliefMainBlock) {
        ReliefWorkspaceSummaryTestSeam();
        redrawPending = true;
    }

    // The loop.
    do {
        WaitForCommandHook();
        ClearHeader();
        if (redrawPending) {
            redrawPending = false;
            RedrawRelief();
        }
        CheckIOResult();
        RunReliefWorkspaceCommand(CommandCode, block);
        ReportCalcError();
        CalcErrorCode = 0;
        WaitMouseButtonsUp();
        ReliefStatus = 0;
    } while (CommandCode < kEndWorkspace);

    // Exit.
    CreateEmptyFile(WorkFilePath(kActiveObjectsFile));
    ViewMode = 2;
    SetReliefWorkspaceActiveHook(0);
    if (ReliefObjectLayer >= 0 && ReliefObjectLayer <= 50) {
        const std::string layer = LayerFileName(ReliefObjectLayer);
        LayerRecordCount[ReliefObjectLayer] = platform::FileExists(layer) ? GetRecordCount(layer) : 0;
    }
    GraphicToolbarMode = kToolbarFull;
    LayoutGraphicToolbar();
    WorkspaceMode = 0;
    UpdateTitleLine(kVersion);
    if (ReturnMenuBlockHook() > 10) SetReturnMenuBlockHook(returnBlock);
}

}  // namespace zevo
