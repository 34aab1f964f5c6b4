/*
 * Classifies a file name by its extension and lets only a known, existing file replace the present
 * drawing.
 */
#include "shell/CommandLineFile.h"

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/VectorChannels.h"
#include "shell/ProjectCommands.h"
#include "ui/ZoomCommands.h"

namespace zevo {

uint8_t CommandLineFileKind(const std::string& argument) {
    // Upper-casing works on a copy; the argument itself keeps its spelling.
    std::string name = argument;
    UpperCaseGerman(name);
    const std::string extension = GetFileNamePart(name, 'E');
    if (extension == ".SLD") return 1;
    if (extension == ".LG1") return 2;
    if (extension == ".H2R") return 3;
    return 0;
}

void OpenFileFromCommandLine(const std::string& argument) {
    if (argument.empty() || CommandLineFileKind(argument) == 0) return;
    // Existence is tested first, so a missing file never brings up the save question.
    if (!FileExistsPlain(argument) || SaveDrawingOnQuestion()) return;
    OpenDrawingFile(argument, 0);
    UpdateLayerRecordCounts();
    ZoomToExtents("", 2);
}

}  // namespace zevo
