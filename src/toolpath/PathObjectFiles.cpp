/*
 * Takes a vector file through a ".LG1" save: choosing the target, preparing the records, patching
 * the block headers and copying to the target's disk. SavePathObjectFile runs these steps in
 * order. The preparation rewrites the vector file itself, through a second name that replaces it
 * once closed, so the copy carries over what is there by then. Copying has one way for ordinary
 * drives and another for A and B, where one source may be spread over several disks.
 */
#include "toolpath/PathObjectFiles.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/FolderSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/SaveErrors.h"
#include "core/ScreenLayout.h"
#include "core/ShortString.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/VectorRecords.h"
#include "platform/Files.h"
#include "ui/FileDlg.h"
#include "ui/ParamForms.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"

namespace zevo {

TestSeam<int64_t(const std::string& folder)> PathTargetDiskFreeTestSeam{platform::DiskFree};

namespace {

// Message numbers.
constexpr int16_t kMsgFloppyTooSmall = 717;     // followed by the size in kByte
constexpr int16_t kMsgFloppyContinue = 718;
constexpr int16_t kMsgNextDisk = 719;
constexpr int16_t kMsgNextDiskReady = 15;
constexpr int16_t kMsgStripPenRecords = 2025;
constexpr int16_t kMsgStripPenCaption = 2026;
constexpr int16_t kMsgConvertContours = 3301;
constexpr int16_t kMsgDepthOffset = 3302;
constexpr int16_t kMsgExportOptions = 3303;

constexpr uint8_t kFileKindLg1 = 2;
constexpr uint8_t kSaveMode = 1;
constexpr uint8_t kFormCancelled = 3;
constexpr size_t kPrepareBlock = 5000;
constexpr size_t kStripBlock = 1000;
constexpr size_t kCopyBlock = 5000;
// The array begins at byte 281 of its section, so byte 283 is index 2.
constexpr size_t kPenAnswerByte = 283 - 281;  // in TExportSettings::Bytes281

// A file of records written to its backup name, which then replaces it.
class BackupRewrite {
public:
    BackupRewrite(const std::string& fileName, size_t block)
        : file_(fileName), backup_(MakeBackupName(fileName)), out_(sizeof(TVectorRecord), block) {
        out_.Create(backup_);
    }
    void Put(const TVectorRecord& r) { out_.Put(&r); }
    // The original is not touched until this call, which has to come after the last Put. A failed
    // close only removes the backup.
    void Finish() {
        if (out_.Close())
            ReplaceFileWith(backup_, file_);
        else
            EraseQuiet(backup_);
    }

private:
    std::string file_, backup_;
    RecordWriter out_;
};

TParamField YesNoField(int16_t caption, bool value) { return MakeYesNoField(GetMessageText(caption, -39), value, 8); }

// The drive of a target's folder: 1 for "A:", 2 for "B:", else 0.
int FloppyDriveOf(const std::string& targetName) {
    const std::string folder = GetFolderOf(targetName);
    if (folder.size() < 2 || folder[1] != ':') return 0;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(folder[0])));
    return letter == 'A' ? 1 : letter == 'B' ? 2 : 0;
}

// One disk's part of the target, written to a temporary and put in place when closed.
class DiskPart {
public:
    explicit DiskPart(const std::string& target) : target_(target), out_(sizeof(TVectorRecord), kCopyBlock) {}
    bool Open() {
        RemoveStaleSaveTemporary(target_);
        return out_.Create(SaveTemporaryName(target_));
    }
    void Write(const TVectorRecord* records, size_t count) { out_.PutMany(records, count); }
    // True when the part took the target's place (false too when nothing was open).
    bool Close() {
        // CopyFileWithSpaceCheck closes the part once more at its end, even after an abandoned
        // disk change, and this test makes that second call do nothing.
        if (!out_.IsOpen()) return false;
        if (out_.Close()) return ReplaceUserFileWith(SaveTemporaryName(target_), target_);
        EraseQuiet(SaveTemporaryName(target_));
        return false;
    }

private:
    std::string target_;
    RecordWriter out_;
};

}  // namespace

// ---- The save ---------------------------------------------------------------------------------

void SavePathObjectFile(const std::string& vectorFile) {
    if (GetRecordCountQuiet(vectorFile) < 2) return;
    ShortString<255> folder;
    ReadParamSection(kExportFolderSection, &folder, sizeof folder);
    const std::string target = SelectFile(folder.str(), ".LG1", kFileKindLg1, kSaveMode);
    if (target.empty()) return;
    // The folder is stored as soon as the target is chosen, so it is kept even if the options form
    // is then cancelled.
    const ShortString<255> chosenFolder(GetFolderOf(target));
    WriteParamSection(kExportFolderSection, &chosenFolder, sizeof chosenFolder);

    TMenuStyleSettings options{};
    ReadParamSection(kMenuStyleSection, &options, sizeof options);
    if (PathExportAskOptions(options) == 1) {
        if (!AskPathExportOptions()) return;
        // The form stores its answers in the section, not in this local copy, so the copy is read
        // again.
        ReadParamSection(kMenuStyleSection, &options, sizeof options);
        PreparePathFileForExport(vectorFile, PathExportConvert(options) == 1, PathExportDepthOffset(options));
    }
    // This has to follow the preparation, which drops and inserts records, because the counts
    // written here must match the blocks that are copied.
    PatchPathExtents(vectorFile, true);
    CopyFileWithSpaceCheck(vectorFile, target);
}

bool AskPathExportOptions() {
    TMenuStyleSettings options{};
    ReadParamSection(kMenuStyleSection, &options, sizeof options);
    TParamForm form{};
    form[0] = YesNoField(kMsgConvertContours, PathExportConvert(options) == 1);
    TParamField& depth = form[1];
    depth.Caption = GetMessageText(kMsgDepthOffset, -39);
    depth.Kind = 'S';
    depth.Width = 8;
    depth.Decimals = 3;
    depth.Minimum = 0.0f;
    depth.Maximum = 100.0f;
    depth.Value = PathExportDepthOffset(options);
    RunParameterFormPlain(GetMessageText(kMsgExportOptions, -39), form, 2);
    if (ExitCode(form) == kFormCancelled) return false;
    PathExportConvert(options) = form[0].Value == 1.0f ? 1 : 0;
    SetPathExportDepthOffset(options, form[1].Value);
    WriteParamSection(kMenuStyleSection, &options, sizeof options);
    return true;
}

// ---- Preparation --------------------------------------------------------------------------

void PreparePathFileForExport(const std::string& fileName, bool convert, float depthOffset) {
    const int kinds = GetFileContentKinds(fileName);
    const bool has3D = (kinds & 1) != 0, hasTools = (kinds & 2) != 0;
    if (!has3D && !hasTools) {
        StripPenRecords(fileName);
        return;
    }
    if (!has3D) return;

    float z0 = 0.0f;
    GetLowestZ(fileName, z0, depthOffset);
    RecordReader in(sizeof(TVectorRecord), kPrepareBlock);
    if (!in.Open(fileName)) return;
    BackupRewrite out(fileName, kPrepareBlock);
    TVectorRecord p{};  // the previous record
    // The depth stays negative until an op::ToolFeed record is kept, then holds for later points
    // until another kept one replaces it. A negative depth leaves points as they are.
    float depth = -1.0f;
    bool firstContour = true;
    TVectorRecord r;
    while (in.Next(&r)) {
        switch (r.Op) {
            // These are dropped without touching p, so a tool function, a pen change and a tool
            // feed in a row still count as a tool function followed directly by its feed.
            case op::PenChange:
            case op::ZCorrection:
                break;
            case op::ToolFeed:
                // Only the first feed record after a tool function gets through. Setting p.Op to
                // op::ToolFeed below makes a second one in a row fail this test, while p.X and p.Y
                // keep the last position.
                if (p.Op == op::ToolFunction) {
                    out.Put(r);
                    depth = r.Y;
                }
                p.Op = op::ToolFeed;
                break;
            case op::ToolBall:
                r.Y = 0.0f;
                out.Put(r);
                p.Op = r.Op;
                break;
            case op::Point:
                if (depth >= 0.0f) {
                    // The first point after a contour start needs the start's own position at
                    // depth before it. With depth 2, a start at (0, 0) and a point at (10, 0)
                    // become the start, a 3D point (0, 0, 2) and a 3D point (10, 0, 2). p then
                    // holds a 3D point, so later points of the contour insert nothing.
                    if (p.Op == op::ContourStart) out.Put(TVectorRecord{op::Point3D, p.X, p.Y, depth});
                    r.Op = op::Point3D;
                    r.Z = depth;
                }
                out.Put(r);
                p = r;
                break;
            case op::ContourStart:
                if (convert) {
                    // A record at the last position and z0 is inserted so that the move to the new
                    // contour runs at z0. With z0 at -5, a last point (10, 0, 2) and a start at
                    // (50, 0) give op::Arc records at (10, 0, -5) and (50, 0, -5). The first
                    // contour start gets none, since p may hold no position yet.
                    if (!firstContour) out.Put(TVectorRecord{op::Arc, p.X, p.Y, z0});
                    r.Op = op::Arc;
                    r.Z = z0;
                    firstContour = false;
                }
                out.Put(r);
                p = r;
                break;
            case op::RapidMove:
                // Without convert, p then holds a contour start as well, so with a depth set the
                // next plain point gets the inserted point just as after a real start.
                r.Op = convert ? op::Arc : op::ContourStart;
                r.Z = convert ? z0 : 0.0f;
                out.Put(r);
                p = r;
                break;
            case op::Point3D:
                out.Put(r);
                p = r;
                break;
            default:
                out.Put(r);
                p.Op = r.Op;
                break;
        }
    }
    out.Finish();
}

// Works on the whole file in memory because a block's count is known only at its op::PathEnd
// record and must then go into the op::ExtentsMin record further up.
void PatchPathExtents(const std::string& fileName, bool clearPlungeFeed) {
    std::vector<TVectorRecord> records;
    if (!ReadWholeFile(fileName, records)) return;
    int64_t blockStart = -1;  // the remembered op-1 record
    for (size_t i = 0; i < records.size(); ++i) {
        TVectorRecord& r = records[i];
        switch (r.Op) {
            case op::ExtentsMin:
                r.X = PlateRect.X1;
                r.Y = PlateRect.Y1;
                blockStart = static_cast<int64_t>(i);
                break;
            case op::ExtentsMax:
                r.X = PlateRect.X2;
                r.Y = PlateRect.Y2;
                break;
            case op::PathEnd:
                if (blockStart >= 0 && records[static_cast<size_t>(blockStart)].Op == op::ExtentsMin) {
                    // Both end records are counted: a start at index 4 and an end at index 10 give
                    // 7.
                    const auto count = static_cast<int32_t>(static_cast<int64_t>(i) - blockStart + 1);
                    // The integer's bytes go into the float field unchanged, so from here on this
                    // Z must not be read, scaled or compared as a coordinate.
                    std::memcpy(&records[static_cast<size_t>(blockStart)].Z, &count, sizeof count);
                }
                break;
            case op::ToolBall:
                r.Y = 0.0f;
                break;
            case op::ToolFunction:
                r.X = 0.0f;
                r.Y = 0.0f;
                if (clearPlungeFeed) r.Z = 0.0f;
                break;
            default:
                break;
        }
    }
    const std::string temporary = MakeBackupName(fileName);
    RecordWriter out(sizeof(TVectorRecord), kPrepareBlock);
    if (!out.Create(temporary)) return;
    out.PutMany(records.data(), records.size());
    if (out.Close())
        ReplaceFileWith(temporary, fileName);
    else
        EraseQuiet(temporary);
}

void StripPenRecords(const std::string& fileName) {
    TExportSettings settings{};
    ReadParamSection(kExportProgramSection, &settings, sizeof settings);
    TParamForm form{};
    form[0] = YesNoField(kMsgStripPenRecords, settings.Bytes281[kPenAnswerByte] == 1);
    RunParameterFormPlain(GetMessageText(kMsgStripPenCaption, -39), form, 1);
    if (ExitCode(form) == kFormCancelled || form[0].Value != 1.0f) return;
    settings.Bytes281[kPenAnswerByte] = 1;
    WriteParamSection(kExportProgramSection, &settings, sizeof settings);

    RecordReader in(sizeof(TVectorRecord), kStripBlock);
    if (!in.Open(fileName)) return;
    BackupRewrite out(fileName, kStripBlock);
    TVectorRecord r;
    while (in.Next(&r))
        if (r.Op != op::PenChange) out.Put(r);
    out.Finish();
}

// ---- The copy ---------------------------------------------------------------------------------

// Stage 1: the target and the room on its disk. Stage 2: on a floppy drive, the question
// whether a target larger than the room should be started. Stage 3: blocks of records,
// each split where the disk is full, the rest going to a new target on the next disk.
void CopyFileWithSpaceCheck(const std::string& sourceFile, const std::string& targetName) {
    const int drive = FloppyDriveOf(targetName);
    const std::string folder = GetFolderOf(targetName);
    if (drive == 0) {
        // A hard disk is not changed for another: the whole file goes beside the target and
        // takes its place when it is complete; a full disk keeps the file that was there.
        RecordReader in(sizeof(TVectorRecord), kCopyBlock);
        if (!in.Open(sourceFile)) return;
        DiskPart part(targetName);
        bool whole = part.Open();
        if (whole) {
            StartProgress(std::max(GetRecordCountQuiet(sourceFile), 0));
            std::vector<TVectorRecord> block(kCopyBlock);
            int64_t copied = 0;
            size_t got = 0;
            // A block that is not full marks the end of the source. Exactly 10000 records fill two
            // blocks and then make a third pass with nothing to write.
            do {
                got = 0;
                while (got < kCopyBlock && in.Next(&block[got])) ++got;
                part.Write(block.data(), got);
                copied += static_cast<int64_t>(got);
                StepProgressBar(static_cast<int32_t>(copied));
            } while (got == kCopyBlock);
            whole = part.Close();
        }
        if (!whole) ShowWriteErrorOf(targetName);
        return;
    }
    // Emptying the target first gives its old room back before the free space is measured.
    CreateEmptyFileQuiet(targetName);
    int64_t free = PathTargetDiskFreeTestSeam(folder);
    const int32_t sourceCount = std::max(GetRecordCountQuiet(sourceFile), 0);
    // The product is formed in 64 bits. 20000 records make 260000 bytes, which the question shows
    // as 253 kByte because the division drops the rest.
    const int64_t size = int64_t{kPathRecordBytes} * sourceCount;
    if (size > free && drive != 0) {
        const std::string first = GetMessageText(kMsgFloppyTooSmall, 19) + std::to_string(size / 1024) + " kByte";
        if (!AskYesNoTwoLines(first, GetMessageText(kMsgFloppyContinue, -39))) return;
    }

    RecordReader in(sizeof(TVectorRecord), kCopyBlock);
    if (!in.Open(sourceFile)) return;
    DiskPart part(targetName);
    if (!part.Open()) return;
    StartProgress(sourceCount);
    std::vector<TVectorRecord> block(kCopyBlock);
    int64_t written = 0, copied = 0;
    bool abandoned = false;
    size_t got = 0;
    do {
        got = 0;
        while (got < kCopyBlock && in.Next(&block[got])) ++got;
        size_t done = 0;
        while (done < got) {
            const int64_t bytes = int64_t{kPathRecordBytes} * static_cast<int64_t>(got - done);
            if (written + bytes <= free) {
                part.Write(&block[done], got - done);
                written += bytes;
                done = got;
                break;
            }
            // The disk is full: as many whole records as fit, then the next disk.
            const auto fit = static_cast<size_t>(std::max<int64_t>((free - written) / kPathRecordBytes, 0));
            // With 100000 bytes free and 65000 written, a full block of 65000 bytes does not fit:
            // 35000 / 13 gives 2692 records here and leaves 2308 for the next disk.
            part.Write(&block[done], fit);
            done += fit;
            // The part has to take its final name before the disk is changed, since the temporary
            // lies on the disk about to be removed.
            part.Close();
            for (;;) {
                const bool yes =
                    AskYesNoTwoLines(GetMessageText(kMsgNextDisk, -39), GetMessageText(kMsgNextDiskReady, -39));
                // Only No together with Escape ends the copy. Any other answer measures the disk
                // again, and the question comes back while 102400 bytes or less are free.
                if (!yes && EscapePressed()) {
                    abandoned = true;
                    break;
                }
                free = PathTargetDiskFreeTestSeam(folder);
                if (free > kNextDiskMinimumFree) break;
            }
            if (abandoned) break;
            // Both free and written are counted per disk, so the new one starts at zero with its
            // own measured room.
            written = 0;
            if (!part.Open()) {
                abandoned = true;
                break;
            }
        }
        copied += static_cast<int64_t>(done);
        StepProgressBar(static_cast<int32_t>(copied));
    } while (!abandoned && got == kCopyBlock);
    part.Close();
}

}  // namespace zevo
