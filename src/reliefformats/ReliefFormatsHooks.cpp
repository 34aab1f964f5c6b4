#include "reliefformats/ReliefFormatsHooks.h"

#include "relief/ReliefLoadSave.h"
#include "reliefformats/PackedRelief.h"
#include "reliefformats/ReliefImages.h"
#include "reliefformats/StlFiles.h"
#include "reliefformats/TriangleReliefs.h"
#include "ui/FilePreviews.h"

namespace zevo {

void RegisterReliefFormatsHooks() {
    ReadPackedReliefHook = ReadPackedRelief;
    WritePackedReliefHook = WritePackedRelief;
    ConvertImageFileHook = ConvertImageFile;
    ReadStlFileHook = [](const std::string& stlFile, const std::string& vectorFile, TExtentsPair& bounds,
                         uint8_t titleLength, std::string& title) {
        ReadStlFile(stlFile, vectorFile, bounds, title, titleLength);
    };
    TriangleRenderHook = RenderTrianglesIntoRelief;
}

}  // namespace zevo
