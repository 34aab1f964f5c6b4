/*
 * Connects the hooks declared by other modules to the relief format functions, so that those
 * modules can call them without including their headers. Until this has run, the hooks hold
 * nothing from here. Most targets fit their hook directly, while two go through small lambdas.
 */
#include "reliefformats/ReliefFormatsHooks.h"

#include "relief/ReliefLoadSave.h"
#include "relief/ReliefRenderDialog.h"
#include "relief/ReliefCommandEntry.h"
#include "reliefformats/BffRelief.h"
#include "reliefformats/PackedRelief.h"
#include "reliefformats/PictureCommands.h"
#include "reliefformats/ReliefImages.h"
#include "reliefformats/ReliefRasterPanel.h"
#include "reliefformats/ReliefSizePanel.h"
#include "reliefformats/RlfRelief.h"
#include "reliefformats/StlFiles.h"
#include "reliefformats/TriangleReliefs.h"
#include "ui/FilePreviews.h"

namespace zevo {

void RegisterReliefFormatsHooks() {
    ReadPackedReliefHook = ReadPackedRelief;
    WritePackedReliefHook = WritePackedRelief;
    ConvertImageFileHook = ConvertImageFile;
    // The hook passes the title length before the title and ReadStlFile takes them the other way
    // round, hence the lambda.
    ReadStlFileHook = [](const std::string& stlFile, const std::string& vectorFile, TExtentsPair& bounds,
                         uint8_t titleLength, std::string& title) {
        ReadStlFile(stlFile, vectorFile, bounds, title, titleLength);
    };
    TriangleRenderHook = RenderTrianglesIntoRelief;
    ChooseAndImportRlfHook = &ChooseAndImportRlf;
    ChooseAndExportRlfHook = &ChooseAndExportRlf;
    ChooseAndImportBffHook = &ChooseAndImportBff;
    ShowReliefRasterInfoHook = &ShowReliefRasterInfo;
    RunReliefScalingHook = [] { RunReliefScaling(false); };
    RegisterPictureCommands();
    ExportWorkingReliefPictureHook = ChooseAndExportPicture;
}

}  // namespace zevo
