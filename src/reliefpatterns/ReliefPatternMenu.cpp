/*
 * Shows the pattern tools as a choice menu and starts the chosen one. A single constant table
 * supplies both the captions and the functions, so what is shown and what runs stay in step. The
 * menu is reached through RunReliefPatternMenuHook, which stays unset by this module until the
 * register function has run.
 */
#include "reliefpatterns/ReliefPatternMenu.h"

#include "core/Messages.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "relief/ReliefCommandEntry.h"
#include "reliefpatterns/BrickWallTool.h"
#include "reliefpatterns/ChainTool.h"
#include "reliefpatterns/CordTool.h"
#include "reliefpatterns/GridPatternTool.h"
#include "reliefpatterns/HammerBlowsTool.h"
#include "reliefpatterns/PatternFillTool.h"
#include "reliefpatterns/PatternLineTool.h"
#include "reliefpatterns/SandTextureTool.h"
#include "reliefpatterns/ShapesAtPointsTool.h"
#include "reliefpatterns/SpiralTool.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

namespace {

constexpr int16_t kMsgPatternMenuTitle = 2124;
constexpr uint16_t kNewApplication = 1;

struct TPatternItem {
    int16_t message;
    const char* picture;
    TReliefPatternToolEntry run;
};
// Item n of the menu is row n - 1, so moving a row moves caption, picture and tool together. Too
// many rows do not compile, but too few leave null entries at the end.
constexpr TPatternItem kItems[kReliefPatternMenuItems] = {
    {710, "RelGitter", RunGridPatternTool},       {137, "RelMauerWerk", RunBrickWallTool},
    {3446, "_RELMUSTERFL", RunPatternFillTool},   {3401, "_RELHAMMER", RunHammerBlowsTool},
    {2125, "RelSand", RunSandTextureTool},        {3465, "_RMUSTERLINE", RunPatternLineTool},
    {2573, "RelKordel", RunCordTool},             {3321, "_RELKETTE", RunChainTool},
    {1382, "ZeBohrung", RunShapesAtPointsTool},   {3368, "AbrSpirale", RunSpiralTool},
};

}  // namespace

TReliefPatternToolEntry ReliefPatternToolOf(int item) {
    if (item < 1 || item > kReliefPatternMenuItems) return nullptr;
    return kItems[item - 1].run;
}

void RunReliefPatternMenu() {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = ScreenWidth;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(kMsgPatternMenuTitle, -39);
    for (int i = 0; i < kReliefPatternMenuItems; ++i) {
        menu.Items[i] = GetMessageText(kItems[i].message, -39);
        menu.ItemPictures[i] = kItems[i].picture;
    }
    menu.Choice = 1;
    RunChoiceMenu(menu);
    // A choice outside the table, such as 0, gives nullptr and the menu ends without starting a
    // tool.
    if (TReliefPatternToolEntry run = ReliefPatternToolOf(menu.Choice)) run(kNewApplication);
}

void RegisterReliefPatternMenu() { RunReliefPatternMenuHook = RunReliefPatternMenu; }

}  // namespace zevo
