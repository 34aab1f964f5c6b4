/*
 * Gives the photo-engraving dialogs their common frame: a sample picture, menu set-up, menu runs,
 * value edits and help. A dialog first creates a PhotoDialogPicture, which extracts its file at
 * once, then fills a fresh menu from it on each pass and runs it. The picture must outlive the
 * menu run, because its destructor deletes the file the menu shows. Menus and edits go through two
 * replaceable hooks that hold the real routines by default.
 */
#include "image/PhotoDialogs.h"

#include "core/MainWindow.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "ui/HelpViewer.h"
#include "ui/PictureArchive.h"
#include "ui/StepValues.h"

namespace zevo {

namespace {

constexpr int32_t kSmallestPicture = 50;
constexpr int16_t kPictureWidth = 86;
constexpr int16_t kPictureHeight = 113;
constexpr int16_t kItemHeight = 21;

void RunMenu(TChoiceMenu& menu) { RunChoiceMenuEx(menu, kItemHeight, kMenuNormal, 2, 0); }

}  // namespace

TestSeam<void(TChoiceMenu& menu)> RunPhotoMenuTestSeam{RunMenu};
TestSeam<void(const std::string&, int16_t, float&, float, float, float, uint8_t&)> EditPhotoValueTestSeam{
    InputValueStepped};

PhotoDialogPicture::PhotoDialogPicture(const std::string& entry, const std::string& file) : entry_(entry), file_(file) {
    Refresh();
}

PhotoDialogPicture::~PhotoDialogPicture() { DeleteFileIfExists(file_); }

void PhotoDialogPicture::Refresh() {
    if (entry_.empty() || Present()) return;
    const int32_t error = CalcErrorCode;
    // Extraction may set CalcErrorCode, so the caller's value is saved before and put back after.
    ExtractArchivePicture(ProgramFolder + kProgramPictureArchive, entry_, file_);
    CalcErrorCode = error;  // a missing sample picture is no failure of the dialog
}

bool PhotoDialogPicture::Present() const { return GetFileSizeBytes(file_) >= kSmallestPicture; }

void InitPhotoDialogMenu(TChoiceMenu& menu, const std::string& title, const PhotoDialogPicture& picture,
                         int16_t belowTop) {
    // The menu must be initialised before any field is set; the picture is attached only when its
    // file is large enough.
    InitChoiceMenu(menu);
    menu.X = ScreenWidth;
    menu.Y = static_cast<int16_t>(GraphicArea.Y1 + belowTop);
    menu.Title = title;
    if (picture.Present()) SetChoiceMenuPicture(picture.File(), kPictureWidth, kPictureHeight, menu);
}

void SetPhotoMenuItem(TChoiceMenu& menu, int n, const std::string& text, const char* picture, uint8_t state) {
    if (n < 1 || n > kChoiceMenuItems) return;
    menu.Items[n - 1] = text;
    menu.ItemPictures[n - 1] = picture;
    menu.ItemStates[n - 1] = state;
}

void RunPhotoDialogMenu(TChoiceMenu& menu) { RunPhotoMenuTestSeam(menu); }

float EditedPhotoValue(const std::string& caption, int16_t row, float value, float minimum, float maximum, float step,
                       uint8_t& exitCode) {
    // The hook changes the by-value parameter, so the caller's field stays untouched until it
    // assigns the result.
    EditPhotoValueTestSeam(caption, row, value, minimum, maximum, step, exitCode);
    return value;
}

std::string FormatPhotoValue(float value) {
    std::string text = FormatNumber(12, 3, value);
    const size_t first = text.find_first_not_of(' ');
    // Text of blanks alone has no first character to cut at and is returned as it is.
    return first == std::string::npos ? text : text.substr(first);
}

void ShowPhotoHelp(uint16_t code) {
    CommandCode = code;
    ShowHelp(static_cast<int16_t>(code));
}

}  // namespace zevo
