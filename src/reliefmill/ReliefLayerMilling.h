// Relief code 1759: a deep relief milled in horizontal slabs from the top down. The height
// range H of the working relief is divided into layers of a chosen depth (or a chosen
// count); for each layer the working relief holds only that slab (RebaseReliefRange),
// optionally cut to the window of cells above the slab's floor plus a margin, and the
// relief milling run (1757, with its own dialog) runs on it. After each layer a result
// menu shows, exports or transfers the paths, goes on or stops.
//
// Files: the relief being milled is renamed to "RELAR2.TMR" for the whole command and
// renamed back on every way out (done, stopped, cancelled), so the working relief is the
// milled relief again afterwards; a cut-out moves the uncut slab to "RELAR0.BAK" first.
// Settings: section 29 offset 19, the margin of the cut-out (mm); the rest lives only
// while the command runs.
//
// Errors: no relief: message 42. A failed or cancelled milling run asks message 2586
// (Yes stops, No repeats the layer); path layers of another kind after a run give message
// 1254 and the next layer follows. CalcErrorCode is 0 when the command ends.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/VectorRecords.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

inline constexpr int16_t kReliefLayerMillingCommand = 1759;

inline constexpr int16_t kMsgLayerMenuTitle = 2589;
inline constexpr int16_t kMsgLayerMenuHint1 = 2587;
inline constexpr int16_t kMsgLayerMenuHint2 = 2588;
inline constexpr int16_t kMsgLayerDepth = 2590;
inline constexpr int16_t kMsgLayerCount = 2591;
inline constexpr int16_t kMsgLayerCutOut = 2592;
inline constexpr int16_t kMsgLayerMargin = 2593;
inline constexpr int16_t kMsgLayerStart = 2594;
inline constexpr int16_t kMsgLayerResultTitle = 2582;
inline constexpr int16_t kMsgLayerResultHint1 = 2580;
inline constexpr int16_t kMsgLayerResultHint2 = 2581;
inline constexpr int16_t kMsgLayerResultExport = 2583;
inline constexpr int16_t kMsgLayerResultTransfer = 2584;
inline constexpr int16_t kMsgLayerResultNext = 2585;
inline constexpr int16_t kMsgLayerStopQuestion = 2586;

// The relief being milled while the command runs.
inline constexpr const char* kMilledReliefFile = "RELAR2.TMR";

// The choice menus of the command (settings menu, result menu); tests put their answers in.
extern TestSeam<void(TChoiceMenu& menu)> ReliefLayerMenuTestSeam;
extern TestSeam<void(TChoiceMenu& menu)> ReliefLayerResultMenuTestSeam;
// The milling run of one layer (RunReliefMilling) and the 3D views of the result menu.
extern TestSeam<void()> ReliefLayerMillingRunTestSeam;
extern TestSeam<bool(uint8_t flags)> ReliefLayerView3DTestSeam;

// A cell window: first and last column, first and last row.
struct TMaterialWindow {
    int32_t firstColumn = 0;
    int32_t lastColumn = 0;
    int32_t firstRow = 0;
    int32_t lastRow = 0;
};

// The slab of one layer: raw levels low .. high of a relief whose heights are
// raw x zStep + originZ, clamped to minRaw .. maxRaw.
void LayerRawRange(float bottom, float top, float originZ, float zStep, int16_t minRaw, int16_t maxRaw, int32_t& low,
                   int32_t& high);

void RunReliefLayerMilling();
// Nothing for a layer depth of 0 or less.
void MillReliefLayers(const TExtentsPair& box, uint8_t cutOut, float margin, float layerDepth);
// The cells above MinRaw: first column Columns and last 0 (rows likewise) when there are
// none. Escape stops with what was found so far.
void FindReliefMaterialWindow(const std::string& file, TMaterialWindow& window);
// False when the user chose to stop.
bool ShowLayerResultMenu();
void ExportReliefLayerPaths();

}  // namespace zevo
