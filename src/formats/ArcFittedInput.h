// The input of an export that writes arcs: the drawing with its arcs fitted when the general
// settings ask for it.
#pragma once

#include <numbers>
#include <string>

#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "toolpath/SnapAndConvert.h"

namespace zevo {

// With an arc fit tolerance set, fits the arcs of source into the scratch work file and gives
// that file (unless source is that file); else gives source.
inline std::string ArcFittedInput(const std::string& source) {
    TGeneralSettings general{};
    ReadParamSection(kGeneralSection, &general, sizeof general);
    if (general.ArcFitTolerance > 0) {
        const std::string fitted = WorkFilePath(kScratchFile);
        if (fitted != source) {
            CreateEmptyFile(fitted);
            SnapAndConvertVectorFile(source, fitted, 0, 10000.0f, general.ArcFitTolerance,
                                     static_cast<float>(2 * std::numbers::pi));
            return fitted;
        }
    }
    return source;
}

}  // namespace zevo
