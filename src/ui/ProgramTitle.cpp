/*
 * Shows a picture from an archive by extracting it to a temporary file, drawing that and deleting
 * it again, and builds the program's title and version text from constants.
 */
#include "ui/ProgramTitle.h"

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/VectorChannels.h"
#include "ui/PictureArchive.h"
#include "ui/Pictures.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr char kTemporary[] = "_BildDat";
// "CAD/CAM für Fräs-/Graviermaschinen" with ü and ä in the DOS code page.
constexpr char kProgramPurpose[] = "CAD/CAM f\x81r Fr\x84s-/Graviermaschinen";

}  // namespace

void ShowPictureFile(const std::string& archiveName, const std::string& pictureName, int16_t x1, int16_t y1,
                     int16_t x2, int16_t y2, int16_t margin) {
    const std::string temporary = kTemporary + GetFileNamePart(pictureName, 'E');
    // Both tests return before the deletion below, so a file left by an extraction that stops here
    // stays in the current folder.
    if (!ExtractArchivePicture(archiveName, pictureName, temporary) || !FileOrMatchExists(temporary)) return;
    DrawPictureFileScaled(temporary, TScreenRect{1, x1, y1, x2, y2}, margin);
    DeleteFileIfExists(temporary);
}

// Joined afresh on each call; the umlauts are single DOS code page bytes, so the text needs output
// that expects that page.
std::string GetProgramTitle() { return std::string(kProductWord) + " - " + kProgramPurpose; }

std::string GetVersionText() { return kVersionText; }

}  // namespace zevo
