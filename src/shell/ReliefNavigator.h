// The relief navigator: a workspace for making a relief from a picture or a 3D object and
// milling it (code 9915). It prepares the relief display and some defaults, shows a guided
// page of five steps (import, filter, mirror and rotate, mill, output), then loops over
// commands like the other workspaces until a code of 9998 or more arrives. The loop also
// runs the relief editing commands (through the relief command entry) and the object menu
// (8760), which places a vector object (kReliefObjectFile) over the relief and projects it onto
// the relief surface into "PLayer0.TMP".
//
// Files: the relief working file (ReliefFileName; a relief is present when it holds more than
// its header), the object file kReliefObjectFile (present above 26 bytes, an extents pair), the
// result files "PLayer0.TMP" ... "PLayer15.TMP".
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/CommandTable.h"
#include "core/Hook.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

// Warnings of the object menu and the page.
inline constexpr uint16_t kMsgNoObject = 3761;
inline constexpr uint16_t kMsgNoResultFiles = 3762;
inline constexpr uint16_t kMsgToolWithoutDepth = 508;
inline constexpr uint16_t kMsgNoProjectionType = 1254;

// The number of result files "PLayer<n>.TMP".
inline constexpr int kResultFileCount = 16;

// Whether a result file holds records, set by the milling step and the Z-layer picture.
extern bool ReliefResultFilesPresent;
void ResetReliefNavigator();

// 9915: the workspace.
void RunReliefNavigator();
// The navigator's command table, in its order (noted in the routine trace as
// TCommandLoop::ReliefNavigator).
std::span<const CommandRow> ReliefNavigatorCommandTable();
// The guided page; help code 6002 from the workspace, 6005 from the main loop (simple).
void RunReliefNavigatorPage(bool simple, uint16_t helpCode);
// Chooses a picture, 3D object or relief file and loads it as the relief; true when it
// loaded (".HRS": true, nothing loaded).
bool ImportReliefSource(bool simple);
// Relief machining of the page's step 4; true when a result file holds records.
bool RunReliefMillingStep(bool simple);
// 8760: the object menu.
void RunReliefObjectMenu();
// One item (1 ... 10) of the object menu, as the loop runs its single codes.
void RunReliefObjectItem(int16_t item);

// The object file is present (more than an extents pair); some result file holds records.
bool ReliefObjectPresent();
bool AnyResultFileHoldsRecords();
// Truncates every existing result file to zero length.
void EmptyResultFiles();

// The menu runs of the page and the object menu; tests put their choices in.
extern TestSeam<void(TChoiceMenu& menu)> RunReliefNavigatorMenuTestSeam;
// The value forms of the object menu (caption, labels, values, count); true for OK.
extern TestSeam<bool(int16_t caption, int16_t label1, float& value1, int16_t label2, float& value2, uint8_t count)>
    ReliefObjectValuesTestSeam;

}  // namespace zevo
