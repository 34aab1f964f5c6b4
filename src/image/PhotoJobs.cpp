/*
 * Takes a picture file through import, sizing, path generation and NC output in one run. Both jobs
 * open a photo session, let LoadJobPicture leave a sized relief in the working file, fill the
 * layer files from it and collect those into kActiveObjectsFile, which is what the output call
 * reads. A step that is cancelled or yields nothing skips the later ones, and control still
 * reaches EndPhotoSession. The steps talk to each other through these shared files, so their order
 * matters.
 */
#include "image/PhotoJobs.h"

#include <vector>

#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/NcParamBlock.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefMemory.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "image/PhotoDots.h"
#include "image/PhotoLineEngraving.h"
#include "image/PhotoWorkspace.h"
#include "image/TwoLevelDots.h"
#include "nc/NcGenerator.h"
#include "relief/ReliefScaling.h"
#include "relief/ReliefTransforms.h"
#include "reliefformats/PictureCommands.h"
#include "reliefformats/PictureReliefs.h"
#include "toolpath/LayerWorkFiles.h"
#include "ui/ParamForms.h"
#include "ui/RedrawModes.h"
#include "ui/ZoomCommands.h"

namespace zevo {

namespace {

constexpr uint16_t kCollectFlags = 257;
constexpr float kFarAway = -9999.999f;
constexpr int16_t kMsgKeepProportions = 1063;
constexpr int16_t kMsgWidth = 1742;
constexpr int16_t kMsgHeight = 1743;
constexpr uint8_t kSizeOk = 8;
constexpr uint8_t kSizeCancelled = 3;

// Section 14 as it was before a job's output.
class NcSettingsKeeper {
public:
    // The buffer takes its length from the section table, so the whole section is kept as raw
    // bytes, whatever fields it has.
    NcSettingsKeeper() : bytes_(ParamSectionSize[kNcParamSection]) {
        ReadParamSection(kNcParamSection, bytes_.data(), static_cast<uint16_t>(bytes_.size()));
    }
    // The write-back happens when the scope ends, so a keeper must be declared before the section
    // is changed and must outlive the output call.
    ~NcSettingsKeeper() { WriteParamSection(kNcParamSection, bytes_.data(), static_cast<uint16_t>(bytes_.size())); }
    NcSettingsKeeper(const NcSettingsKeeper&) = delete;
    NcSettingsKeeper& operator=(const NcSettingsKeeper&) = delete;

private:
    std::vector<uint8_t> bytes_;
};

bool AskForOutput() {
    return AskYesNoTwoLines(GetMessageText(kMsgOutputQuestion, -39), GetMessageText(kMsgOutputQuestion2, -39));
}

void RunSizePanel(float& x, float& y, uint8_t& exitCode) {
    TParamForm form{};
    form[0] = MakeYesNoField(GetMessageText(kMsgKeepProportions, -39), true, 5);
    form[1] = MakeParamField(GetMessageText(kMsgWidth, -39), 'S', 10, x, 0.1f, 10000, 3);
    form[2] = MakeParamField(GetMessageText(kMsgHeight, -39), 'S', 10, y, 0.1f, 10000, 3);
    RunParameterFormPlain(GetMessageText(kMsgPictureSizeTitle, -39), form, 3);
    // Cancelling returns before the fields are read, so x and y keep the values they came with.
    if (ExitCode(form) == 3) {
        exitCode = kSizeCancelled;
        return;
    }
    const float newX = form[1].Value, newY = form[2].Value;
    // A changed width wins over a changed height. From 100 x 50 with a new width of 200, y becomes
    // 50 * 200 / 100 = 100, whatever was typed as height. y is computed first because it needs the
    // old x, and x > 0 guards the division.
    if (form[0].Value == 1.0f && newX != x && x > 0) {
        y = y * newX / x;
        x = newX;
    } else if (form[0].Value == 1.0f && newY != y && y > 0) {
        x = x * newY / y;
        y = newY;
    } else {
        x = newX;
        y = newY;
    }
    exitCode = kSizeOk;
}

}  // namespace

TestSeam<void(float& x, float& y, uint8_t& exitCode)> EditPictureSizeTestSeam{RunSizePanel};

void EditPictureSize(float& x, float& y, uint8_t& exitCode) { EditPictureSizeTestSeam(x, y, exitCode); }

void InvertReliefFile(const std::string& name) {
    // The working relief has a fixed backup name; other files get one derived from their own name.
    const std::string backup = name == ReliefFileName ? std::string(kReliefWorkBackupFile) : MakeBackupName(name);
    // An old backup is removed first so that the rename finds its target name free.
    DeleteFileIfExists(backup);
    RenameFileTo(name, backup);
    // The transform reads the backup and writes a new file under the original name, and the stored
    // range is refreshed afterwards because the heights have changed.
    TransformReliefStream(backup, name, 3);
    UpdateReliefFileRange(name);
    if (name == ReliefFileName) RedrawInRect("", PlateRect, 7);
}

bool LoadJobPicture(bool invert) {
    std::string picture;
    // Leaving the file choice returns here, before the old work files are deleted.
    if (!ChoosePictureFile(picture, 255) || picture.empty()) return false;
    DeleteRoTmrFiles();
    const bool taken = ImportPictureAsRelief(picture);
    ZoomToExtents("", 7);
    // A file no longer than its header holds no heights, so it counts as not loaded.
    if (!taken || GetFileSizeBytes(ReliefFileName) <= kReliefHeaderSize) return false;
    TReliefHeader h{};
    ReadReliefHeaderQuiet(ReliefFileName, h);
    TExtentsPair box{};
    GetReliefExtents(h, box, ReliefZAbsolute != 0);
    float x = box.Max.X - box.Min.X, y = box.Max.Y - box.Min.Y;
    uint8_t exitCode = 0;
    EditPictureSize(x, y, exitCode);
    WaitMouseButtonsUp();
    // The import has already happened, so cancelling the size leaves the unscaled picture in the
    // working file.
    if (exitCode == kSizeCancelled) return false;
    // Width x and height y in mm, a height range of 1 mm (the power range of the lines).
    ScaleReliefHeader(kScaleBySize, x, y, 1.0f);
    RedrawInRect("", PlateRect, 7);
    ZoomToRelief();
    if (invert) InvertReliefFile(ReliefFileName);
    return true;
}

void RunLineEngravingJob(uint16_t code) {
    TPhotoSession session;
    float z = 20.0f;
    BeginPhotoSession(session);
    if (LoadJobPicture(false)) {
        if (RunPhotoLineEngraving(z, 1)) ShowPhotoResult(1, kReliefPaletteInverse, z);
        if (!ReliefFilePresent(ReliefFileName) || !AnyLayerFileUsed(1)) {
            ShowErrorMessage(kMsgNoReliefData);
        } else {
            CreateEmptyFile(kActiveObjectsFile);
            CollectLayerWorkFiles(kActiveObjectsFile, kCollectFlags);
            if (AskForOutput() && (code == 1791 || code == 1794)) {
                // The keeper lives to the end of this block and restores section 14 as soon as the
                // output returns.
                const NcSettingsKeeper keep;
                OutputNcWithDialect(kActiveObjectsFile, code == 1791 ? kLineJobDialect : kLineJobMach3Dialect);
            }
            RedrawInRect("", PlateRect, 7);
        }
    }
    EndPhotoSession(session, false);
}

void RunStoneBlasterJob() {
    TPhotoSession session;
    BeginPhotoSession(session);
    if (LoadJobPicture(false)) {
        if (!ReliefFilePresent(ReliefFileName)) {
            ShowErrorMessage(kMsgNoReliefData);
        } else {
            RedrawInRect("", PlateRect, 7);
            TMemoryRelief relief;
            LoadReliefRaw(ReliefFileName, relief);
            CheckColourDepth(relief, 2);
            uint8_t exitCode = 0;
            RunTwoLevelDotsDialog(kStoneBlasterDots, exitCode);
            if (exitCode == 2) {
                GenerateTwoLevelDots(relief, kStoneBlasterDots);
                if (!AnyLayerFileUsed(1)) {
                    ShowErrorMessage(kMsgNoReliefData);
                } else {
                    CreateEmptyFile(kActiveObjectsFile);
                    CollectLayerWorkFiles(kActiveObjectsFile, kCollectFlags);
                    if (AskForOutput()) {
                        const NcSettingsKeeper keep;
                        TNcParamBlock nc{};
                        ReadParamSection(kNcParamSection, &nc, sizeof nc);
                        nc.StartX = kFarAway;
                        nc.StartY = kFarAway;
                        // The changed start values must be stored before the output call, which is
                        // handed only the file and the dialect.
                        WriteParamSection(kNcParamSection, &nc, sizeof nc);
                        OutputNcWithDialect(kActiveObjectsFile, kStoneBlasterDialect);
                    }
                    // This also runs when the output was declined, so the collected dots do not
                    // remain in the file.
                    CreateEmptyFile(kActiveObjectsFile);
                    RedrawInRect("", PlateRect, 7);
                }
            }
        }
    }
    EndPhotoSession(session, false);
}

}  // namespace zevo
