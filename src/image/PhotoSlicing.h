// Photo slicing (command 1765): the photo relief is cut into N grey levels; the area at or
// above each level is traced into outline contours ("FotoSch01.TMP" ... "FotoSch32.TMP"),
// and the ring of one level (its outlines with those of the next) is hatched with lines
// whose spacing and angle change from level to level, in up to six crossing directions.
// The hatch lines go into "WLayer0.TMP" behind one tool header; the level outlines can
// be added. Levels run b = 1 .. N from the middle of the top step down.
//
// CalcErrorCode: 1 cancelled form or tool list; hatch errors e become e + 20. A photo
// without height range is refused with message kMsgFlatPhoto.
#pragma once

#include <cstdint>
#include <string>

#include "core/ImageSections.h"

namespace zevo {

// "The picture has no grey values to slice."
inline constexpr int16_t kMsgFlatPhoto = 3289;

// The level file of level b (1-based): "FotoSch" + two digits + ".TMP".
std::string SliceLevelFileName(int b);
// Spacing and angle (degrees) of level d of N.
float SliceLevelSpacing(const TSlicingSettings& s, int d);
float SliceLevelAngle(const TSlicingSettings& s, int d);

// The slicing after the settings were accepted (steps from the deleted work layers to the
// report): false when the photo has no height range (message kMsgFlatPhoto shown).
// levelsOut gets the Z of every level sliced.
bool SlicePhoto(const TSlicingSettings& s, std::string* levelsOut = nullptr);
// Command 1765: true when the settings were accepted.
bool RunPhotoSlicing();

}  // namespace zevo
