#include "image/ImageHooks.h"

#include "image/ReliefOutlineTrace.h"
#include "image/ScanRaster.h"
#include "relief/ReliefCommandEntry.h"
#include "ui/RedrawModes.h"
#include "ui/ZoomCommands.h"

namespace zevo {

void RegisterImageHooks() {
    DrawScanRasterHook = [] {
        LoadScanDescriptor();
        RedrawScanInView();
    };
    ScanExtentHook = GetScanExtent;
    RegisterReliefCommand(kTraceReliefOutlineCommand, &TraceReliefOutline);
}

}  // namespace zevo
