/*
 * Connects hooks to the image routines that do the work, so callers reach them without including
 * this folder's headers. RegisterImageHooks has to run before one of these hooks is called. Two
 * adapters sit in between: one picks a tracer from a mode number and adds the present display
 * state, the other loads the scan settings and then applies the caller's own values.
 */
#include "image/ImageHooks.h"

#include "core/ProgramState.h"
#include "core/SystemServices.h"
#include "core/WorkFiles.h"
#include "exchange/ExportAids.h"
#include "exchange/ImportExportDispatcher.h"
#include "image/MillingSimulation.h"
#include "image/OutlineTracer.h"
#include "image/SimulationCommands.h"
#include "image/ReliefOutlineTrace.h"
#include "image/ScanEditing.h"
#include "image/ScanFilters.h"
#include "image/ScanRaster.h"
#include "image/SmoothOutlineTracer.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefSlicing.h"
#include "reliefmill/RestMaterialInspector.h"
#include "ui/RedrawModes.h"
#include "ui/ZoomCommands.h"

namespace zevo {

namespace {

// The tracers of a relief slice in "Scan0.TMP", drawn at the present raster display state.
void TraceReliefSlice(int32_t mode, float pw, float ph, float x0, float y0, const std::string& target) {
    if (mode == kTraceOutlines) {
        TraceOutlines(ScanZoomFactor, ScanFirstScreenRow, ScanZoomReduced != 0, pw, ph, x0, y0, target);
    } else if (mode == kTraceWidthOutlines) {
        TraceWidthOutlines(ScanZoomFactor, ScanFirstScreenRow, ScanZoomReduced != 0, pw, ph, x0, y0, target);
    } else {
        // Every mode other than the two above ends here. The argument pw / 2 follows the pixel
        // width: 0.05 for a pw of 0.1.
        int32_t status = 0;
        RunSmoothOutlineTracer(ScanZoomFactor, ScanFirstScreenRow, ScanZoomReduced != 0, pw, ph, x0, y0, 6, pw / 2,
                               40, 0.75f, 0.52f, 100000, ScanWidth, ScanHeight, WorkFilePath(kScanFile),
                               WorkFilePath(kScanWorkFile), status,
                               target);
    }
}

void LoadReliefScanSettings(int16_t lineWidthClass, int16_t traceKind) {
    LoadScanDescriptor();
    // A negative argument keeps the setting as loaded, while 0 counts as a value. The overrides
    // follow the load so that they are what stands afterwards.
    if (lineWidthClass >= 0) ScanLineWidthClass = static_cast<uint8_t>(lineWidthClass);
    if (traceKind >= 0) ScanTraceKind = static_cast<uint8_t>(traceKind);
}

}  // namespace

void RegisterImageHooks() {
    TraceScanRasterHook = TraceReliefSlice;
    LoadScanSettingsHook = LoadReliefScanSettings;
    GrowScanInkHook = GrowScanInk;
    StoreScanSettingsHook = PutScanDescriptor;
    DrawScanRasterHook = [] {
        LoadScanDescriptor();
        RedrawScanInView();
    };
    ScanExtentHook = GetScanExtent;
    ShowMillingSimulationHook = ShowMillingSimulation;
    ExportAsH2RFileHook = ExportAsH2RFile;
    CutToolpathIntoReliefHook = CutToolpathIntoRelief;
    TraceReliefOutlineHook = &TraceReliefOutline;
}

}  // namespace zevo
