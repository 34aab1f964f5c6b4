/*
 * Feeds a text file from the program folder to EmitNcBlock line by line.
 */
#include "nc/NcIncludeFiles.h"

#include "core/CheckedFiles.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "nc/NcBlockOutput.h"

namespace zevo {

void EmitIncludeFile(const std::string& fileName, TNcGeneratorState& state) {
    const std::string path = ProgramFolder + fileName;
    // Tested before opening, because a failed open would leave an error code for a file that is
    // optional.
    if (!FileOrMatchExists(path)) return;
    TFileVar file;
    AssignFileChecked(file, path);
    if (!ResetTextChecked(file)) return;
    while (!TextEof(file)) {
        const std::string line = ReadLineChecked(file, 255);
        EmitNcBlock(line, state);
    }
    CloseFileChecked(file);
}

}  // namespace zevo
