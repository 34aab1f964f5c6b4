#include "nc/ToolLife.h"

#include <cstdint>

#include "core/Colours.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ScreenPixels.h"
#include "ui/Markers.h"
#include "ui/VectorDrawing.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr uint16_t kWornToolMarkColour = 14;
constexpr uint16_t kNoteTextColour = 12;  // light red on white
constexpr int16_t kWornToolMarker = 6;  // an X

}  // namespace

void ReplaceWornTool(TNcGeneratorState& state) {
    const int16_t offset = state.ParamBlock.SisterToolOffset;
    state.ApproachPending = 1;
    state.ApproachTarget = state.LastPosition;
    state.ApproachDepth = state.LastPosition.Z;
    // Raised at most to the largest tool number a state can hold, however often.
    const int64_t next = int64_t{state.NextToolNumber} + offset;
    state.NextToolNumber = next > INT32_MAX ? INT32_MAX : static_cast<int32_t>(next);
    // The worn tool stopped here: the change must come back to this point, so its
    // positioning has to write X and Y again.
    state.LastPosition.X = kNoPosition;
    state.LastPosition.Y = kNoPosition;

    const auto tool = static_cast<int16_t>(state.NextToolNumber & 0xFFFF);
    WriteTextCell(1, 1, GetMessageText(kMsgSisterTool, -39) + FormatSmallInt(tool, 4), kColourWhite,
                  kNoteTextColour);
    state.ToolLifeNoteShown = 1;

    const float x = state.ApproachTarget.X;
    const float y = state.ApproachTarget.Y;
    SetDrawMode(platform::R2_COPYPEN, kWornToolMarkColour);
    DrawMarker(kWornToolMarker, x, y);
    SetDrawMode(platform::R2_COPYPEN, kNcPathColour);
    MoveToWorld(x, y);
}

}  // namespace zevo
