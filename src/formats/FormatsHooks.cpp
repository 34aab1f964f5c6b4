/*
 * Points three hook variables at the import functions; calls through them reach these only once
 * RegisterFormatsHooks has run.
 */
#include "formats/FormatsHooks.h"

#include "formats/MeasuredPointImports.h"
#include "relief/ReliefCommandEntry.h"

namespace zevo {

void RegisterFormatsHooks() {
    ChooseAndImportLg1LinesHook = &ChooseAndImportLg1Lines;
    ImportAsciiPointsWithOptionsHook = &ImportAsciiPointsWithOptions;
    ImportMirrorSurfaceHook = &ImportMirrorSurface;
}

}  // namespace zevo
