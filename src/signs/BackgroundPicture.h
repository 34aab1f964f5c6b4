// The background picture: a photo or sketch shown in grey behind the drawing, so that a
// sign can be drawn over it (command 1113). The picture is converted into a 16-bit relief
// raster and kept as the work file "Hintergr.TMH"; the view draws it behind the layers
// (view mode 14) with the grey ramp of BackgroundContrast while DisplayFlags has
// kDisplayBackgroundPicture. Of the three rasters that can lie behind the drawing (the
// background picture, the relief working file, the scan raster "Scan0.TMP") the commands
// here keep at most one switched on.
//
// Parameter store: section 3 byte 10 DisplayFlags and byte 11 BackgroundContrast (the
// shade: |value| 1 ... 10 the ramp in tenths, negative the other palette), written
// together whenever the menu changed one of them; section 10 the folder of the last
// picture (shared with the relief files).
//
// A load sets the relief working file aside as "RELAR1.BAK", converts the picture into
// the working file's name, moves the result to "Hintergr.TMH" and brings the working file
// back, so the relief a user works on is the same before and after, also when the
// conversion fails. A conversion that gives no raster (an unreadable picture, a copy
// that failed) keeps the previous "Hintergr.TMH" and reports false.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

// Availability bits of the menu (BackgroundAvailability).
inline constexpr uint8_t kReliefPresent = 0x01;
inline constexpr uint8_t kReliefShown = 0x02;
inline constexpr uint8_t kScanPresent = 0x04;
inline constexpr uint8_t kScanShown = 0x08;
inline constexpr uint8_t kPicturePresent = 0x10;
inline constexpr uint8_t kPictureShown = 0x20;

// Picture types of BackgroundPictureType (0: not a background picture).
inline constexpr uint8_t kBackgroundBmp = 1;
inline constexpr uint8_t kBackgroundPcx = 2;
inline constexpr uint8_t kBackgroundHrl = 3;
inline constexpr uint8_t kBackgroundHrp = 4;
inline constexpr uint8_t kBackgroundGif = 5;
inline constexpr uint8_t kBackgroundJpeg = 6;

// The menu runs through this seam (RunChoiceMenu).
extern TestSeam<void(TChoiceMenu& menu)> RunBackgroundMenuTestSeam;
// The relief size dialog after a GIF conversion runs through this seam
// (RunReliefScaleDialog).
extern TestSeam<void(char kind, bool panelShown)> BackgroundSizeDialogTestSeam;

// What may be shown: kPicturePresent when "Hintergr.TMH" holds more than its header and
// the screen can show it (at least 31 palette colours, or a true-colour screen), with
// kPictureShown when DisplayFlags shows it; kReliefPresent (and kReliefShown) the same for
// the relief working file; kScanPresent when "Scan0.TMP" is longer than 4 bytes (and
// kScanShown). A shown bit is only set beside its present bit.
uint8_t BackgroundAvailability();
// The state of a menu item from its two bits: present and shown 1, present 2, absent 3.
uint8_t BackgroundItemState(uint8_t bits, uint8_t present, uint8_t shown);

// The type of a picture file by its upper-cased extension: ".BMP" 1, ".PCX" 2, ".HRL" 3,
// ".HRP" 4, ".GIF" 5, ".JPG" and ".JPEG" 6; 0 for any other.
uint8_t BackgroundPictureType(const std::string& fileName);

// Command 1113: RunBackgroundMenu.
void RunBackgroundImageCommand();
// The menu at the mouse (title 2028): 1 the picture (toggles it when present, loads one
// when nothing at all is present), 2 the relief, 3 the scan (each toggles itself alone
// when present), 4 load a picture (shown alone when it loaded), 5 the shade. When
// something changed, section 3 gets DisplayFlags and BackgroundContrast. Cancel: nothing.
void RunBackgroundMenu();
// The file selection (kind 16, the folder of section 10, which gets the chosen file's
// folder) and the conversion into "Hintergr.TMH". True when a new picture is there;
// DisplayFlags is the caller's to set. False when cancelled, for a type outside the list
// and when the conversion gave no raster; the previous "Hintergr.TMH" then stays.
bool LoadBackgroundPicture();
// The shade form (title 2028): 3889 the strength 1 ... 10, 3890 the second palette.
// OK sets BackgroundContrast (negative for the second palette) and answers true;
// cancelling answers false and changes nothing. Section 3 is the caller's to write.
bool EditBackgroundShade();
// DisplayFlags at byte 10 and BackgroundContrast at byte 11 into section 3.
void StoreBackgroundSettings();

}  // namespace zevo
