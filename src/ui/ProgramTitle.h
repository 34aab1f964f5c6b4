// Two small services of the dialog kit: one picture of a picture archive shown fitted
// into a rectangle of the main window (the explanatory pictures of parameter dialogs),
// and the program's title, which reports and generated files carry in their head.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// Extracts the picture into "_BildDat" + its extension in the current folder and draws
// it on DrawDC scaled into the rectangle (x1, y1)-(x2, y2) less the margin on each side
// (DrawPictureFileScaled); the file is deleted after drawing. A picture the archive
// does not hold draws nothing and leaves the empty file that the extraction made.
void ShowPictureFile(const std::string& archiveName, const std::string& pictureName, int16_t x1, int16_t y1,
                     int16_t x2, int16_t y2, int16_t margin);

// "ZEVO - CAD/CAM für Fräs-/Graviermaschinen" in the DOS code page.
std::string GetProgramTitle();

// The version text of the program, as the event log's start line and the head of NC
// programs carry it.
inline constexpr const char* kVersionText = "Ver.: 7.038.3 170812";
std::string GetVersionText();

}  // namespace zevo
