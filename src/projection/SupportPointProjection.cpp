#include "projection/SupportPointProjection.h"

#include <memory>

#include "core/MainWindow.h"
#include "core/Messages.h"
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
    frame.Command = [&](uint16_t code, TSurfaceKindScreen& screen) {
        TSupportKindView view = ViewOf(screen, record);
        switch (code) {
            case 8771: LoadSupportGridFile(view); break;
            case 8772: SaveSupportGridFile(); break;
            case 8773:
                if (SupportGridUsable())
                    RunSupportHeightEditor(view);
                else
                    ConfirmNewSupportGrid(view);
                break;
            case 8774: ConfirmNewSupportGrid(view); break;
            case 8775: ShadeSurfaceKind(record, frame, screen); break;
            case 8776: ProjectSourcesOntoSurface(record, false, kind); break;
            case 8777: ToggleSupportHeightMode(view); break;
            case 8778: ShowSupportGridSettings(view); break;
            case 8789: DrawSupportSurfaceSections(view); break;
            default: break;
        }
        screen.Plate = view.Plate;
        screen.TopStrip = view.TopPanel;
        screen.RightStrip = view.SidePanel;
    };
    RunSurfaceKindFrame(record, frame);
}

}  // namespace zevo
