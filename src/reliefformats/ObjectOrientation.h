// The object orientation dialog of the STL import: three angle fields in a panel at the
// right edge of the window turn the object (angle 1 in the XY plane, 2 in YZ, 3 in XZ,
// degrees) while the view shows the turned wireframe with its extents. The relief
// working file is parked in "RELAR00.BAK" for the time of the dialog and always put
// back, also when the dialog is cancelled. PlateRect is left at the preview cube.
#pragma once

#include <cstdint>
#include <string>

#include "reliefformats/TriangleReliefs.h"

namespace zevo {

// Preview kinds: bit 0 wireframe with the extents text, bit 1 grey relief, bit 2
// light-shaded relief. 5 at start; kept until the program ends.
extern uint8_t TriangleViewFlags;
inline constexpr uint8_t kTriangleViewStart = 5;
void ResetObjectOrientation();

inline constexpr int32_t kPreviewListLimitRecords = 4500001;
inline constexpr uint16_t kOrientationPreviewCells = 400;
inline constexpr int16_t kMsgOrientationCaption = 2804;
inline constexpr int16_t kMsgOrientationText = 2182;
inline constexpr int16_t kMsgAngle1 = 2364;
inline constexpr int16_t kMsgAngle2 = 2365;
inline constexpr int16_t kMsgAngle3 = 2904;
inline constexpr int16_t kMsgPreviewKinds = 1055;
inline constexpr int16_t kMsgOrientationHelp = 1154;
inline constexpr int16_t kMsgKindWireframe = 3907;
inline constexpr int16_t kMsgKindGrey = 3905;
inline constexpr int16_t kMsgKindLight = 3906;
inline constexpr uint16_t kOrientationHelpTopic = 3312;

// The preview list from the scratch file: none (count -1) from 4,500,001 records on;
// else of every k triangles the last one (k = 1 up to 200,000 triangles, 2 up to
// 500,000, 3 up to 1,000,000, 4 above).
void LoadPreviewTriangles(TObjectImport& object);
// Exit code 3 cancelled, 2 accepted; the object's angles are what the fields ended with.
void RunObjectOrientationDialog(uint8_t& exitCode, TObjectImport& object);
// The turned preview cube with its two axis lines, every triangle turned and outlined,
// and "Ausdehnung X=... Y=... Z=..." of the turned triangles at text row 2.
void ShowObjectExtents(const TObjectImport& object);
// The turned extents text the wireframe writes.
std::string ObjectExtentsText(const TExtentsPair& turned);

// An angle after a wheel or step change: beyond +-180 it is wrapped by 360.
float WrapAngle(float angle);
// The angle after a wheel delta on the active field (delta / 120 x 5 degrees, wrapped).
float AngleAfterWheel(float angle, int32_t delta);
// The preview kinds after choosing menu item 1, 2 or 3.
uint8_t ToggleTriangleView(uint8_t flags, int16_t item);
// A field's value typed and not yet taken when the dialog ends: the angle takes it clamped
// to -360 .. 360; true when that changed the angle. (The field itself refuses text that
// is no number.)
bool TakeTypedAngle(float typed, float& angle);

}  // namespace zevo
