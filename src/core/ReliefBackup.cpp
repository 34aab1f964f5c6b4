/*
 * Keeps numbered copies of the relief file, where number 0 is the newest undo state and the next
 * redo state. SaveReliefUndo discards the redo files, moves the undo files up by one and copies
 * the relief to number 0. RestoreReliefRedo does the same move and copy, then renames redo file 0
 * over the relief and moves redo file 1 down. The move has to come before the copy, which writes
 * to number 0, and the copy before the rename, which replaces the relief.
 */
#include "core/ReliefBackup.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/SystemServices.h"
#include "core/VectorChannels.h"

namespace zevo {

TestSeam<int64_t(int16_t)> ReliefBackupDiskFreeTestSeam{GetDiskFree};


namespace {

constexpr int16_t kLastUndoBackup = 4;
constexpr int16_t kLastRedoBackup = 1;
constexpr int32_t kCopyBlockBytes = 100000;

}  // namespace

// ---- Names ---------------------------------------------------------------------------------

std::string BuildNumberedTempName(const std::string& prefix, int16_t maximum, int16_t number) {
    // Numbers out of range are clamped: 7 with a maximum of 4 gives 4, and a negative one gives 0.
    const int n = std::clamp<int>(number, 0, std::max<int>(maximum, 0));
    return prefix + std::to_string(n) + ".TMP";
}

std::string ReliefUndoFileName(int16_t n) { return BuildNumberedTempName("RelSichU", kLastUndoBackup, n); }

std::string ReliefRedoFileName(int16_t n) { return BuildNumberedTempName("RelSichR", kLastRedoBackup, n); }

// ---- Operations --------------------------------------------------------------------------------

void DeleteReliefRedoFiles() {
    for (int16_t n = 0; n <= kLastRedoBackup; ++n) DeleteFileIfExists(ReliefRedoFileName(n));
}

void DeleteReliefBackups() {
    for (int16_t n = 0; n <= kLastUndoBackup; ++n) DeleteFileIfExists(ReliefUndoFileName(n));
    DeleteReliefRedoFiles();
}

// The platform drops drive letters, so "the drive of WorkFolder" is the file system
// that holds WorkFolder (drive 0 of GetDiskFree).
int32_t GetWorkDriveFree() {
    if (WorkFolder.empty()) return INT32_MAX;
    const int64_t free = ReliefBackupDiskFreeTestSeam(0);
    // A failed query gives -1, and no file size of 0 or more is below that, so HasSpaceForBackup
    // refuses.
    if (free < 0) return -1;
    return static_cast<int32_t>(std::min<int64_t>(free, INT32_MAX));
}

void ShiftReliefUndoFiles() {
    // Runs from high to low so that each target has already moved on: 3 becomes 4, then 2 becomes
    // 3. In the other direction file 0 would take the place of 1 before that had moved.
    for (int16_t n = kLastUndoBackup - 1; n >= 0; --n) {
        const std::string from = ReliefUndoFileName(n);
        if (FileExistsPlain(from)) RenameFileReplace(from, ReliefUndoFileName(static_cast<int16_t>(n + 1)));
    }
}

void ShiftReliefRedoFiles() {
    const std::string from = ReliefRedoFileName(1);
    if (FileExistsPlain(from)) RenameFileReplace(from, ReliefRedoFileName(0));
}

bool CopyFileInBlocks(const std::string& source, const std::string& target) {
    TFileVar in;
    AssignFileChecked(in, source);
    ResetFileChecked(in, 1, 0);
    if (!in.IsOpen()) return false;
    const int64_t size = FileSizeChecked(in);

    TFileVar out;
    AssignFileChecked(out, target);
    RewriteFileChecked(out, 1);
    if (!out.IsOpen()) {
        CloseFileChecked(in);
        return false;
    }

    std::vector<uint8_t> buffer(kCopyBlockBytes);
    int64_t copied = 0;
    bool writeFailed = false;
    int32_t read = 0;
    // A short read ends the loop: 250000 bytes come as 100000, 100000 and 50000, while 200000
    // bytes need a third read that gives 0.
    do {
        BlockReadLong(in, buffer.data(), kCopyBlockBytes, read);
        int32_t written = 0;
        if (read > 0) BlockWriteLong(out, buffer.data(), read, written);
        copied += written;
        writeFailed = written < read;
    } while (read == kCopyBlockBytes && !writeFailed);

    CloseFileChecked(in);
    CloseFileChecked(out);
    // A read that breaks off early ends the loop just as the end of the file does, so the bytes
    // copied are compared with the size taken beforehand.
    if (copied >= size && !writeFailed) return true;
    // A cut copy would later pass for the relief as it was.
    DeleteFileIfExists(target);
    return false;
}

bool HasSpaceForBackup(const std::string& name) {
    if (GetFileSizeQuiet(name) < GetWorkDriveFree()) return true;
    ShowWarning(GetMessageText(kMsgNoSpaceForBackup, -39));
    return false;
}

void SaveReliefUndo() {
    DeleteReliefRedoFiles();
    // Tested before the shift, so a refused backup leaves the undo files in place; the redo files
    // are gone either way.
    if (!HasSpaceForBackup(ReliefFileName)) return;
    ShiftReliefUndoFiles();
    CopyFileInBlocks(ReliefFileName, ReliefUndoFileName(0));
}

void RestoreReliefRedo() {
    const std::string redo = ReliefRedoFileName(0);
    if (!FileExistsPlain(redo)) {
        ShowErrorMessage(kNoRedoBackupMessage);
        return;
    }
    ShiftReliefUndoFiles();
    CopyFileInBlocks(ReliefFileName, ReliefUndoFileName(0));
    RenameFileReplace(redo, ReliefFileName);
    ShiftReliefRedoFiles();
}

}  // namespace zevo
