/*
 * Fills the hook variables through which lower folders reach the toolpath routines without
 * including their headers. A hook leads to its routine only after this has run, so registration
 * has to come before the first use; the order of the assignments does not matter, and a repeated
 * call sets the same values.
 */
#include "toolpath/ToolpathHooks.h"

#include "core/DoublePaths.h"
#include "drawing/ConstructionFrame.h"
#include "drawing/ContourSplitting.h"
#include "drawing/StretchEnds.h"
#include "drawing/WideLines.h"
#include "text/CharacterSense.h"
#include "toolpath/ContourDirection.h"
#include "toolpath/ContourJoining.h"
#include "toolpath/DoublePathsView.h"
#include "toolpath/FreehandLine.h"
#include "toolpath/PolylineOffset.h"
#include "toolpath/SnapAndConvert.h"
#include "toolpath/VectorOptimisation.h"

namespace zevo {

void RegisterToolpathHooks() {
    FreehandLineHook = FreehandLine;
    ShowDoublePathsResultHook = ShowDoublePathsResult;
    OffsetPolylinesOneSideHook = OffsetPolylinesOneSide;
    OptimiseTravelOrderPreviewHook = OptimiseTravelOrderPreview;
    JoinOpenContoursHook = JoinOpenContours;
    OrientContoursByNestingHook = OrientContoursByNesting;
    ReverseAllContoursHook = ReverseAllContours;
    ReverseAllContoursOfFileHook = ReverseAllContours;
    // This one does more than fit arcs: it first snaps the source file in place.
    FitArcsToFileHook = SnapAndConvertVectorFile;
}

}  // namespace zevo
