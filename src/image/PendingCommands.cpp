#include "image/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunLineEngravingJob(uint16_t) { ShowCommandNotAvailable("RunLineEngravingJob"); }

void RunStoneBlasterJob() { ShowCommandNotAvailable("RunStoneBlasterJob"); }

void RunRhinestoneLayouts() { ShowCommandNotAvailable("RunRhinestoneLayouts"); }

void RunRhinestonePhoto() { ShowCommandNotAvailable("RunRhinestonePhoto"); }

void RunPhotoWorkspace(uint8_t) { ShowCommandNotAvailable("RunPhotoWorkspace"); }

}  // namespace zevo
