// Commands of the image tracing, photo engraving and rhinestones that the dispatcher and the input loop start but whose
// routines are not built yet. Each shows that the command is not available yet
// (ShowCommandNotAvailable) and changes nothing; the module that builds the routine
// removes its entry here. Numbers are the command codes that run them.
#pragma once

#include <cstdint>

namespace zevo {

// 1791
void RunLineEngravingJob(uint16_t code);
// 1792
void RunStoneBlasterJob();
// 803
void RunRhinestoneLayouts();
// 804
void RunRhinestonePhoto();
// 1754, 9923: the photo-engraving workspace
void RunPhotoWorkspace(uint8_t startPages);

}  // namespace zevo
