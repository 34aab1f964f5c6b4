// The frame shared by the photo-engraving dialogs: a choice menu at the right edge of the
// graphic area with a sample picture from the program's picture archive, values with three
// decimals, and the help item. Every photo menu runs through RunPhotoMenuTestSeam and every
// value edit through EditPhotoValueTestSeam, so tests answer them directly.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

// Item states of the help and OK items.
inline constexpr uint8_t kPhotoItemHelp = 2;
inline constexpr uint8_t kPhotoItemOk = 33;

// A sample picture taken from "ZVSBiPrg.DAT" into a work file for the life of a dialog;
// a file under 50 bytes counts as no picture (an empty entry name: none). The file is
// deleted at the end.
class PhotoDialogPicture {
public:
    PhotoDialogPicture(const std::string& entry, const std::string& file);
    ~PhotoDialogPicture();
    PhotoDialogPicture(const PhotoDialogPicture&) = delete;
    PhotoDialogPicture& operator=(const PhotoDialogPicture&) = delete;
    // Takes the picture again while the file is missing or too small.
    void Refresh();
    [[nodiscard]] bool Present() const;
    [[nodiscard]] const std::string& File() const { return file_; }

private:
    std::string entry_, file_;
};

// The menu at the right edge, 160 pixels below the top of the graphic area (below: the
// given offset), with title and the picture shown in its side area.
void InitPhotoDialogMenu(TChoiceMenu& menu, const std::string& title, const PhotoDialogPicture& picture,
                         int16_t belowTop = 160);
// Item n (1-based): text, picture and state.
void SetPhotoMenuItem(TChoiceMenu& menu, int n, const std::string& text, const char* picture, uint8_t state = 1);
// Runs a photo menu (item height 21).
extern TestSeam<void(TChoiceMenu& menu)> RunPhotoMenuTestSeam;
void RunPhotoDialogMenu(TChoiceMenu& menu);
// A value edited in the side panel (InputValueStepped): caption, row, value, limits, step;
// exit code 3 when cancelled (the value then stays).
extern TestSeam<void(const std::string& caption, int16_t row, float& value, float minimum, float maximum, float step,
                     uint8_t& exitCode)>
    EditPhotoValueTestSeam;
// EditPhotoValueTestSeam on a copy of the value, returned edited: for the float fields of the
// packed settings records, which may lie where no float reference may point.
float EditedPhotoValue(const std::string& caption, int16_t row, float value, float minimum, float maximum, float step,
                       uint8_t& exitCode);
// A value with three decimals, without blanks in front.
std::string FormatPhotoValue(float value);
// CommandCode := code and its help topic.
void ShowPhotoHelp(uint16_t code);

}  // namespace zevo
