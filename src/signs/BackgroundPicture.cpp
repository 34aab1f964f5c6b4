#include "signs/BackgroundPicture.h"

#include <cmath>
#include <cstdlib>

#include "core/CheckedFiles.h"
#include "core/FolderSections.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "reliefformats/ReliefSizePanel.h"
#include "reliefformats/PackedRelief.h"
#include "reliefformats/PictureReliefs.h"
#include "ui/FileDlg.h"
#include "ui/ParamForms.h"
#include "ui/ZoomCommands.h"

namespace zevo {

TestSeam<void(TChoiceMenu& menu)> RunBackgroundMenuTestSeam{RunChoiceMenu};
TestSeam<void(char kind, bool panelShown)> BackgroundSizeDialogTestSeam{RunReliefScaleDialog};

namespace {

constexpr int16_t kMsgBackgroundTitle = 2028;
constexpr int16_t kMsgPictureItem = 2164;
constexpr int16_t kMsgReliefItem = 2029;
constexpr int16_t kMsgScanItem = 2030;
constexpr int16_t kMsgLoadItem = 2520;
constexpr int16_t kMsgShadeItem = 3891;
constexpr int16_t kMsgShadeStrength = 3889;
constexpr int16_t kMsgSecondPalette = 3890;

// The file kind of the selection: HRL, HRP, PCX, BMP, GIF and JPEG.
constexpr uint8_t kBackgroundFileKind = 16;
// The form placement of the shade form.
constexpr int16_t kShadeFormPlacement = 5;
// A relief file holds data beyond its 128-byte header; the scan raster beyond 4 bytes.
constexpr int32_t kScanHeaderBytes = 4;
// The palette colours the grey pictures need on a palette screen.
constexpr uint16_t kPictureColours = 31;
// A screen of this depth or more has no palette to run short of.
constexpr uint8_t kTrueColourBits = 16;

bool ScreenShowsGrey() { return ScreenBitsPerPixel >= kTrueColourBits || NumPaletteColours >= kPictureColours; }

bool ReliefFileHoldsData(const std::string& name) { return GetFileSizeBytes(name) > kReliefHeaderSize; }

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Step 4 of the load: the picture of the type into the file. The names are full paths,
// so the picture imports do not take the target for the working file and do not move
// the relief undo copy "RELAR0.BAK" away.
void ConvertPicture(uint8_t type, const std::string& picture, const std::string& target) {
    switch (type) {
        case kBackgroundBmp:
            ImportBmpAsRelief(picture, target);
            ZoomToExtents("", 7);
            break;
        case kBackgroundPcx:
            ImportPcxAsRelief(picture, target);
            ZoomToExtents("", 7);
            break;
        case kBackgroundHrl: CopyWholeFile(picture, target); break;
        case kBackgroundHrp: ReadPackedRelief(picture, target); break;
        case kBackgroundGif:
            ImportPictureByType(picture, kPictureGif, target);
            ZoomToExtents("", 7);
            if (ReliefFileHoldsData(target)) BackgroundSizeDialogTestSeam('M', true);
            break;
        case kBackgroundJpeg:
            ImportPictureByType(picture, kPictureJpeg, target);
            ZoomToExtents("", 7);
            break;
        default: break;
    }
}

// Item 1, 2 or 3: the raster shown alone, or hidden when it was shown.
void ToggleAlone(uint8_t flag) {
    const uint8_t others = static_cast<uint8_t>((kDisplayRelief | kDisplayScan | kDisplayBackgroundPicture) & ~flag);
    DisplayFlags = static_cast<uint8_t>((DisplayFlags & ~others) ^ flag);
}

void ShowPictureAlone() {
    DisplayFlags = static_cast<uint8_t>((DisplayFlags & ~(kDisplayRelief | kDisplayScan)) | kDisplayBackgroundPicture);
}

}  // namespace

uint8_t BackgroundAvailability() {
    uint8_t bits = 0;
    const bool grey = ScreenShowsGrey();
    if (ReliefFileHoldsData(WorkFilePath(kBackgroundPictureFile)) && grey) {
        bits |= kPicturePresent;
        if ((DisplayFlags & kDisplayBackgroundPicture) != 0) bits |= kPictureShown;
    }
    if (ReliefFileHoldsData(WorkFilePath(ReliefFileName)) && grey) {
        bits |= kReliefPresent;
        if ((DisplayFlags & kDisplayRelief) != 0) bits |= kReliefShown;
    }
    if (GetFileSizeBytes(WorkFilePath(kScanFile)) > kScanHeaderBytes) {
        bits |= kScanPresent;
        if ((DisplayFlags & kDisplayScan) != 0) bits |= kScanShown;
    }
    return bits;
}

uint8_t BackgroundItemState(uint8_t bits, uint8_t present, uint8_t shown) {
    if ((bits & present) == 0) return 3;
    return (bits & shown) != 0 ? 1 : 2;
}

uint8_t BackgroundPictureType(const std::string& fileName) {
    const std::string ext = Upper(GetFileNamePart(fileName, 'E'));
    if (ext == ".BMP") return kBackgroundBmp;
    if (ext == ".PCX") return kBackgroundPcx;
    if (ext == ".HRL") return kBackgroundHrl;
    if (ext == ".HRP") return kBackgroundHrp;
    if (ext == ".GIF") return kBackgroundGif;
    if (ext == ".JPG" || ext == ".JPEG") return kBackgroundJpeg;
    return 0;
}

void RunBackgroundImageCommand() { RunBackgroundMenu(); }

void RunBackgroundMenu() {
    const uint8_t bits = BackgroundAvailability();
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(kMsgBackgroundTitle, -39);
    const int16_t captions[5] = {kMsgPictureItem, kMsgReliefItem, kMsgScanItem, kMsgLoadItem, kMsgShadeItem};
    const char* pictures[5] = {"HGRZeigen", "Relief", "Scanner", "HGRLADEN", "BildHell"};
    for (int i = 0; i < 5; ++i) {
        menu.Items[i] = GetMessageText(captions[i], -39);
        menu.ItemPictures[i] = pictures[i];
    }
    menu.ItemStates[0] = BackgroundItemState(bits, kPicturePresent, kPictureShown);
    menu.ItemStates[1] = BackgroundItemState(bits, kReliefPresent, kReliefShown);
    menu.ItemStates[2] = BackgroundItemState(bits, kScanPresent, kScanShown);
    RunBackgroundMenuTestSeam(menu);

    bool changed = false;
    switch (menu.Choice) {
        case 1:
            if ((bits & kPicturePresent) != 0) {
                ToggleAlone(kDisplayBackgroundPicture);
                changed = true;
            } else if (bits == 0 && LoadBackgroundPicture()) {
                ShowPictureAlone();
                changed = true;
            }
            break;
        case 2:
            if ((bits & kReliefPresent) != 0) {
                ToggleAlone(kDisplayRelief);
                changed = true;
            }
            break;
        case 3:
            if ((bits & kScanPresent) != 0) {
                ToggleAlone(kDisplayScan);
                changed = true;
            }
            break;
        case 4:
            if (LoadBackgroundPicture()) {
                ShowPictureAlone();
                changed = true;
            }
            break;
        case 5: changed = EditBackgroundShade(); break;
        default: break;
    }
    if (changed) StoreBackgroundSettings();
}

bool LoadBackgroundPicture() {
    const std::string picture = SelectFileInStoredFolder(kReliefFolderSection, "", kBackgroundFileKind, 0);
    if (picture.empty()) return false;
    const uint8_t type = BackgroundPictureType(picture);
    if (type == 0) return false;

    // Step 3: the working relief out of the way.
    const std::string working = WorkFilePath(ReliefFileName);
    const std::string setAside = WorkFilePath(kRelief1BackupFile);
    const std::string background = WorkFilePath(kBackgroundPictureFile);
    DeleteFileIfExists(setAside);
    if (FileExistsPlain(working)) RenameFileTo(working, setAside);
    // A working file that could not be moved would be overwritten by the conversion.
    if (FileExistsPlain(working)) return false;

    // Step 4: the picture into the working file's name, always as a 16-bit raster (the
    // view draws the background from one).
    const uint8_t floatMode = FloatReliefMode;
    FloatReliefMode = 0;
    ConvertPicture(type, picture, working);
    FloatReliefMode = floatMode;

    // Step 5: the result becomes the background; nothing usable keeps the old one.
    const bool converted = ReliefFileHoldsData(working);
    if (converted)
        RenameFileTo(working, background);
    else
        DeleteFileIfExists(working);

    // Step 6: the working relief back.
    if (ReliefFileHoldsData(setAside)) {
        DeleteFileIfExists(working);
        RenameFileTo(setAside, working);
    }
    return converted && ReliefFileHoldsData(background);
}

bool EditBackgroundShade() {
    TParamForm form{};
    form[0] = MakeParamField(GetMessageText(kMsgShadeStrength, -39), 'I', 2,
                             static_cast<float>(std::abs(static_cast<int>(BackgroundContrast))), 1, 10);
    form[1] = MakeYesNoField(GetMessageText(kMsgSecondPalette, -39), BackgroundContrast < 0, 5);
    RunParameterFormAt(GetMessageText(kMsgBackgroundTitle, -39), form, 2, "", 0, 0, kShadeFormPlacement);
    if (ExitCode(form) == 3) return false;
    const int strength = static_cast<int>(std::nearbyint(form[0].Value));
    const bool second = form[1].Value != 0.0f;
    BackgroundContrast = static_cast<int16_t>(second ? -strength : strength);
    return true;
}

void StoreBackgroundSettings() {
    TScreenSettings s{};
    ReadParamSection(kScreenSection, &s, sizeof s);
    s.DisplayFlags = DisplayFlags;
    s.BackgroundContrast = BackgroundContrast;
    WriteParamSection(kScreenSection, &s, sizeof s);
}

}  // namespace zevo
