#include "projection/SupportPointProjection.h"

#include <memory>

#include "core/MainWindow.h"
#include "core/Messages.h"
#include "projection/ProjectionCommands.h"
#include "projection/ProjectionSupport.h"
#include "projection/SupportGridCommands.h"
#include "projection/SupportSurface.h"
#include "projection/SurfaceKindLoop.h"

namespace zevo {

namespace {

constexpr uint16_t kMsgNoGrid = 42;
constexpr float kFlatRange = 0.01f;
constexpr const char* kSupportPicture = "ProjBStuetzP";

// A grid of more than 2 values; otherwise message 42.
bool GridOrMessage() {
    if (SupportGridUsable()) return true;
    ShowErrorMessage(kMsgNoGrid);
    return false;
}

TSupportKindView ViewOf(const TSurfaceKindScreen& screen, const TProjectionRecord& record) {
    TSupportKindView view;
    view.Plate = screen.Plate;
    view.TopPanel = screen.TopStrip;
    view.SidePanel = screen.RightStrip;
    view.SourceMode = record.SourceMode;
    return view;
}

}  // namespace

TCurvedKind SupportPointKind(TProjectionRecord& record) {
    TCurvedKind kind = MakeSurfaceKind(kSupportPointFunctionCode);
    auto compensated = std::make_shared<bool>(false);
    kind.CheckInput = [] {
        if (!GridOrMessage()) return false;
        // A flat grid gives no surface: the command ends before anything is asked.
        TProjectionRecord none{};
        float smallest = 0, range = 0;
        PrepareSupportSurface(false, none, smallest, range);
        return range > kFlatRange;
    };
    kind.SetUp = [&record, compensated](bool toolCorrection) {
        float smallest = 0, range = 0;
        PrepareSupportSurface(toolCorrection, record, smallest, range);
        *compensated = toolCorrection;
        SetSupportProjectionBounds(MeanProjectionStep(record), record.ClearanceHeight);
    };
    kind.Step = [&record] { return MeanProjectionStep(record); };
    kind.Depth = [](float x, float y) { return SupportProjectionHeight(x, y); };
    // The offset by the ball radius holds for one projection only.
    kind.Release = [compensated] {
        if (*compensated) ReloadSupportGridWorkFile();
        *compensated = false;
    };
    return kind;
}

namespace {

// The kind the loop projects with, set by RunSupportPointProjection for its loop.
const TCurvedKind* g_kind = nullptr;

// Runs a command on the kind's view of the screen; the screen takes the panels it leaves.
void OnSupportView(void (*command)(TSupportKindView& view)) {
    TSurfaceKindScreen& screen = *SurfaceKindCall().Screen;
    TSupportKindView view = ViewOf(screen, *SurfaceKindCall().Record);
    command(view);
    screen.Plate = view.Plate;
    screen.TopStrip = view.TopPanel;
    screen.RightStrip = view.SidePanel;
}
void LoadSupportGridCommand() { OnSupportView([](TSupportKindView& view) { LoadSupportGridFile(view); }); }
void SaveSupportGridCommand() { OnSupportView([](TSupportKindView&) { SaveSupportGridFile(); }); }
void EditSupportHeights() {
    OnSupportView([](TSupportKindView& view) {
        if (SupportGridUsable())
            RunSupportHeightEditor(view);
        else
            ConfirmNewSupportGrid(view);
    });
}
void NewSupportGridCommand() { OnSupportView([](TSupportKindView& view) { ConfirmNewSupportGrid(view); }); }
void ShadeSupportCommand() { OnSupportView([](TSupportKindView&) { ShadeSurfaceKindCommand(); }); }
void ProjectOntoSupportPoints() {
    OnSupportView([](TSupportKindView&) { ProjectSourcesOntoSurface(*SurfaceKindCall().Record, false, *g_kind); });
}
void ToggleSupportHeightModeCommand() {
    OnSupportView([](TSupportKindView& view) { ToggleSupportHeightMode(view); });
}
void ShowSupportGridSettingsCommand() {
    OnSupportView([](TSupportKindView& view) { ShowSupportGridSettings(view); });
}
void DrawSupportSectionsCommand() {
    OnSupportView([](TSupportKindView& view) { DrawSupportSurfaceSections(view); });
}

// The kind's own commands. One row a line: {code, last code, routine, "routine", flags}
// (tools/check_menu_codes.py reads the rows in this layout). The first row that holds a
// code runs it; a code in none goes to the rows every framed kind answers alike
// (SurfaceKindTailCommandTable), and a code in neither does nothing.
constexpr CommandRow kSupportPointCommands[] = {
    {8771, 8771, LoadSupportGridCommand, "LoadSupportGridCommand", kRowPlain},
    {8772, 8772, SaveSupportGridCommand, "SaveSupportGridCommand", kRowPlain},
    {8773, 8773, EditSupportHeights, "EditSupportHeights", kRowPlain},
    {8774, 8774, NewSupportGridCommand, "NewSupportGridCommand", kRowPlain},
    {8775, 8775, ShadeSupportCommand, "ShadeSupportCommand", kRowPlain},
    {8776, 8776, ProjectOntoSupportPoints, "ProjectOntoSupportPoints", kRowPlain},
    {8777, 8777, ToggleSupportHeightModeCommand, "ToggleSupportHeightModeCommand", kRowPlain},
    {8778, 8778, ShowSupportGridSettingsCommand, "ShowSupportGridSettingsCommand", kRowPlain},
    {8789, 8789, DrawSupportSectionsCommand, "DrawSupportSectionsCommand", kRowPlain},
};

}  // namespace

std::span<const CommandRow> SupportPointCommandTable() { return kSupportPointCommands; }

void RunSupportPointProjection(TProjectionRecord& record) {
    const TCurvedKind kind = SupportPointKind(record);
    TSurfaceKindFrame frame;
    frame.Enter = [] {
        ResetSupportGridHeader();
        if (LoadSupportGridWorkFile() && CheckSupportGridArea(SupportGridHeader)) SaveSupportGridWorkFile();
        ClearKeyQueue();
    };
    frame.Leave = [] {
        SaveSupportGridWorkFile();
        FreeSupportGrid();
    };
    frame.DrawStrips = [&record](const TSurfaceKindScreen& screen) {
        TSupportKindView view = ViewOf(screen, record);
        DrawSupportStrips(view);
    };
    frame.Picture = [] { return std::string(kSupportPicture); };
    frame.Shade = [&record](const TSurfaceKindScreen& screen) {
        if (GridOrMessage()) ShadeSupportSurface(ViewOf(screen, record));
    };
    frame.Project = [&record, &kind](bool again) { ProjectSourcesOntoSurface(record, again, kind); };
    frame.Commands = kSupportPointCommands;
    const TCurvedKind* const outer = g_kind;
    g_kind = &kind;
    RunSurfaceKindFrame(record, frame);
    g_kind = outer;
}

void ResetSupportPointCommandCall() { g_kind = nullptr; }

}  // namespace zevo
