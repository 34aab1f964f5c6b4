#include "image/ImageHooks.h"

#include "image/ScanRaster.h"
#include "ui/RedrawModes.h"
#include "ui/ZoomCommands.h"

namespace zevo {

void RegisterImageHooks() {
    DrawScanRasterHook = [] {
        LoadScanDescriptor();
        RedrawScanInView();
    };
    ScanExtentHook = GetScanExtent;
}

}  // namespace zevo
