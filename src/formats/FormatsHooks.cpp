#include "formats/FormatsHooks.h"

#include "formats/MeasuredPointImports.h"
#include "relief/ReliefCommandEntry.h"

namespace zevo {

void RegisterFormatsHooks() {
    RegisterReliefCommand(kImportLg1LinesCommand, &ChooseAndImportLg1Lines);
    RegisterReliefCommand(kImportAsciiPointsCommand, &ImportAsciiPointsWithOptions);
    RegisterReliefCommand(kImportMirrorSurfaceCommand, &ImportMirrorSurface);
}

}  // namespace zevo
