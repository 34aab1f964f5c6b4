// The dialogs of the rendered relief: the light direction panel and the render dialog
// (relief workspace command 1781), which keeps the relief in "RELAR0.BAK" while the
// working file shows the rendered picture, and restores it when it ends.
//
// The light angles WX and WY (degrees, -90 .. 90) and the distance A (mm) live in the
// projection record (section 5) with the render angles and the three render options.
#pragma once

#include <cstdint>

#include "core/Hook.h"
#include "core/VectorRecords.h"

namespace zevo {

inline constexpr int16_t kRenderDialogCommand = 1781;
inline constexpr int16_t kMsgRenderTitle = 1037;
inline constexpr int16_t kMsgLightDistance = 1038;
inline constexpr int16_t kMsgNoReliefObjects = 42;

// The step of a pad button (1 .. 9 in rows from the top left, 5 the centre) on the light
// angles: rounded to whole degrees and held within -90 .. 90.
void StepLightAngles(int padButton, float& angleX, float& angleY);

// The light dialog; true when confirmed with OK: the light record is marked (op 12) and
// placed by the angles, and the angles and distance are stored. Otherwise its op is 0.
bool RunLightDirectionPanel(TVectorRecord& light);

// The render dialog.
void RunReliefProjectionView();

// Chooses a BMP file and exports the working relief as a picture (filled by the picture
// commands); the render dialog's export item.
extern Hook<void()> ExportWorkingReliefPictureHook;

}  // namespace zevo
