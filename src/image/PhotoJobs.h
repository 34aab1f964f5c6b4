// The one-step photo jobs: from a picture file straight to an NC program, without the
// workspace loop.
//   1791 / 1794  line engraving as a power path, output in dialect 107 / 111
//   1792         stone blaster: a dipping dot path of a two-colour picture, dialect 58
// Both load the picture as the relief working file, size it, generate into "WLayer0.TMP",
// collect the work layers into "VekAR1.TMP" and ask before the output; "VekAR1.TMP" is
// emptied afterwards. The NC settings (section 14) are saved before a job changes them for
// its output and put back after it, so later programs are not changed.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"

namespace zevo {

// The dialects of the jobs.
inline constexpr int16_t kLineJobDialect = 107;
inline constexpr int16_t kLineJobMach3Dialect = 111;
inline constexpr int16_t kStoneBlasterDialect = 58;

// Messages of the output question (two lines) and the size panel.
inline constexpr int16_t kMsgOutputQuestion = 2214;
inline constexpr int16_t kMsgOutputQuestion2 = 3926;
inline constexpr int16_t kMsgPictureSizeTitle = 1748;

void RunLineEngravingJob(uint16_t code);
void RunStoneBlasterJob();
// Picture chosen, imported, sized (and inverted when asked); true when loaded.
bool LoadJobPicture(bool invert);
// The size panel: keep proportions, width and height (0.1 .. 10000 mm); exit code 8 OK,
// 3 cancelled. With keep proportions a changed width scales the height and the other way.
extern TestSeam<void(float& x, float& y, uint8_t& exitCode)> EditPictureSizeTestSeam;
void EditPictureSize(float& x, float& y, uint8_t& exitCode);
// The relief file mirrored in Z through its backup.
void InvertReliefFile(const std::string& name);

}  // namespace zevo
