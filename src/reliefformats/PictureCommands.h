// The picture commands of the relief: choosing a picture and making it the working relief,
// exporting the working relief as a BMP or PCX picture, and saving an area of the screen
// as a BMP picture (the work frame menu).
//
// The file selections start in the folder kept in parameter-store section 10 and store
// the chosen file's folder back there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zevo {

// The relief workspace commands (the picture import 3306 runs through the navigator's
// import of a relief source).
inline constexpr int16_t kExportBmpCommand = 1766;
inline constexpr int16_t kExportPcxCommand = 1765;
// The work frame menu: title and its two items.
inline constexpr int16_t kMsgWorkFrameTitle = 3342;
inline constexpr int16_t kMsgWorkFrameArea = 3343;
inline constexpr int16_t kMsgWholeGraphicArea = 3344;
// The cell size of a saved screen area: 300 dots per inch.
inline constexpr float kViewPictureCell = 0.08466667f;

// A picture file (selection kind 15); ViewEvent is cleared; true when a file was chosen.
bool ChoosePictureFile(std::string& name, size_t maximumLength);
// ChoosePictureFile, then LoadPictureAsRelief.
void ChooseAndImportPicture(bool panelShown);
// A ".BMP" file (kind 0) or a picture file of kind 7; empty when cancelled.
bool ChooseBmpFile(std::string& name, int mode);
bool ChoosePcxFile(std::string& name, int mode);
// ChooseBmpFile, then ExportReliefPicture of the working file.
void ChooseAndExportPicture();
// ChoosePcxFile, then ExportReliefPcx of the working file.
void ExportReliefPixelPicture();

// Makes the picture the working relief: false for an empty name. The relief snapshot
// files are deleted, the picture imported (ImportPictureAsRelief: the previous relief is
// kept in "RELAR0.BAK") and the view zoomed; when a relief was made the size panel runs and
// the plate is fitted to the relief (true); otherwise the working relief stays (false).
bool LoadPictureAsRelief(const std::string& pictureFile, bool panelShown = false);

// Saves a screen area as an 8-bit BMP with the screen palette: mode 1 the plate rectangle
// (limited to the graphic area; nothing when less than 2 pixels wide or high), mode 2 the
// whole graphic area.
void SaveViewPicture(int mode);
// Writes the pixels of a screen area (0x00RRGGBB, rows top first) as such a BMP, through the
// save temporary beside the file. False, with a picture of that name as it was, when the
// save failed or Escape stopped it (then *stopped is set, when given).
bool WriteViewPicture(const std::string& name, const std::vector<uint32_t>& pixels, int32_t width, int32_t height,
                      bool* stopped = nullptr);
// The menu of the two areas.
void RunWorkFrameMenu();

// Registers the picture commands of the relief workspace.
void RegisterPictureCommands();

}  // namespace zevo
