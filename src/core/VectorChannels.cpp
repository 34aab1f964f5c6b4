/*
 * Gives callers numbered channels for moving fixed-size records, and adds file helpers, layer file
 * names and whole-file record arrays on top. OpenChannel hands out a number: 1 to 8 index
 * ChannelFiles and ChannelKinds, 9 to 16 the RAM file slots, and 0 means nothing was opened.
 * ReadChannel and WriteChannel pass records through global buffers picked by the channel's kind,
 * so AllocChannelBuffer has to run before records of kinds 1 to 4 can move. The layer part builds
 * names from MaxLayer and CurrentLayer and keeps LayerRecordCount, while the array functions open
 * files of their own and bypass the channels.
 */
#include "core/VectorChannels.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/ErrorNumbers.h"
#include "core/EventLog.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/RamFile.h"
#include "core/Colours.h"
#include "platform/FileLookup.h"

namespace zevo {

TFileVar ChannelFiles[8];
// The mode a disk channel was opened with, at index channel - 1; 0 marks the slot as free.
uint8_t ChannelKinds[8] = {};
// Shared by the disk channels of kinds 1 and 2 and by the RAM channels: reading from one replaces
// the records last read from another, so use or copy them first.
TVectorRecord* RecordBuffer = nullptr;
TVectorRecord2D* RecordBuffer2D = nullptr;
// AllocChannelBuffer does not serve this buffer and ResetVectorChannels merely drops the pointer,
// so its memory stays the business of whoever set it.
int16_t* ChannelBuffer2 = nullptr;
int32_t ChannelBuffer2Cells = 0;
// Highest layer number, inclusive: 15 means the sixteen files Layer0 to Layer15.
uint8_t MaxLayer = 15;
uint8_t CurrentLayer = 0;
// Records per layer as last counted, not live. MaxLayer is a byte and may exceed 50, so loops over
// this array also test n <= 50.
int32_t LayerRecordCount[51] = {};

namespace {

bool IsDiskChannel(uint8_t channel) { return channel >= 1 && channel <= 8; }
bool IsRamChannel(uint8_t channel) { return channel >= 9 && channel <= 16; }

// Record size of a channel mode; 0 for modes that are not used.
uint16_t RecordSizeOfMode(uint8_t mode) {
    // The size becomes the unit of seeks, counts and file sizes on the channel. A result of 0
    // makes OpenChannel refuse the mode.
    switch (mode) {
        case 1: case 2: case 13: return 13;
        case 3: case 4: return 9;
        case 5: case 6: return 1;
        case 9: case 10: case 11: case 12: return 2;
        default: return 0;
    }
}

// The buffer of a disk channel's kind and how many records it holds; nullptr for the
// byte modes, which move nothing, and for a buffer that is not allocated.
void* BufferOfKind(uint8_t kind, uint16_t& capacity) {
    switch (kind) {
        case 1: case 2:
            capacity = kBufferRecords;
            return RecordBuffer;
        case 3: case 4:
            capacity = kBufferRecords;
            return RecordBuffer2D;
        case 9: case 10: case 11: case 12:
            // Record counts are 16-bit here, so the cell count is limited before the cast: 70,000
            // cells give 65,535 and a negative count gives 0.
            capacity = static_cast<uint16_t>(std::clamp<int32_t>(ChannelBuffer2Cells, 0, 0xFFFF));
            return ChannelBuffer2;
        default:
            capacity = 0;
            return nullptr;
    }
}

// Moves records through a disk or RAM channel; `write` selects the direction.
void MoveRecords(uint8_t channel, uint16_t count, uint16_t& moved, bool write) {
    // Set first, so that the early returns below report nothing moved.
    moved = 0;
    if (IsDiskChannel(channel)) {
        const uint8_t kind = ChannelKinds[channel - 1];
        uint16_t capacity = 0;
        void* buffer = BufferOfKind(kind, capacity);
        if (kind == 0 || !buffer) return;
        // A request larger than the buffer is cut without an error. Callers must go by moved and
        // repeat the call for the rest.
        const uint16_t n = std::min(count, capacity);
        if (write)
            BlockWriteChecked(ChannelFiles[channel - 1], buffer, n, moved);
        else
            BlockReadChecked(ChannelFiles[channel - 1], buffer, n, moved);
    } else if (IsRamChannel(channel)) {
        TRamFile* file = RamFileSlots[channel - 9].SlotFile;
        // RAM files go through RecordBuffer whatever mode opened them, so AllocChannelBuffer(1,
        // true) is needed for them too.
        if (!file || !RecordBuffer) return;
        const uint16_t n = std::min(count, kBufferRecords);
        if (write)
            RamFileWrite(*file, RecordBuffer, n, moved);
        else
            RamFileRead(*file, RecordBuffer, n, moved);
    }
}

std::string NumberedName(const char* prefix, int n, const char* extension) {
    return WorkFilePath(prefix + std::to_string(n) + extension);
}

}  // namespace

// ---- Channels -------------------------------------------------------------------

// Opens a channel (see the header). A disk channel whose file did not open is freed
// again; the failure shows box 10000 + code, logs "IOFehler(1) <code>" and leaves
// CalcErrorCode at 1 so that the command loop reports nothing further.
void OpenChannel(const std::string& name, uint8_t mode, uint8_t& channel, uint8_t fileMode) {
    // Cleared first because 0 is the sign of failure that callers test for.
    channel = 0;
    if (mode == 0) {
        ShowErrorMessage(3);
        return;
    }
    // In mode 1 a RAM file takes precedence over a disk file of the same name. The other modes do
    // not look among the RAM files.
    if (mode == 1 || mode == 13) channel = (mode == 1) ? FindRamFileSlot(name) : 0;
    const uint16_t recordSize = RecordSizeOfMode(mode);
    if (recordSize == 0) {
        // Modes 7, 8 and above 13 are not channel modes.
        ShowErrorMessage(3);
        channel = 0;
        return;
    }

    if (mode == 13) {
        for (uint8_t i = 0; i < 8; ++i) {
            // A slot counts as free when it has neither a name nor a file. The first such slot is
            // taken, so index 2 becomes channel 11; with none free the channel stays 0 and no
            // message appears.
            if (RamFileSlots[i].Name.empty() && !RamFileSlots[i].SlotFile) {
                auto* file = new (std::nothrow) TRamFile();
                // Without memory the slot is left untouched and the channel stays 0.
                if (!file) return;
                RamFileInit(*file);
                RamFileSlots[i].SlotFile = file;
                RamFileSlots[i].Name = name;
                channel = static_cast<uint8_t>(9 + i);
                return;
            }
        }
        return;
    }
    if (channel != 0) {
        // A RAM file of that name: read it from its start.
        if (TRamFile* file = RamFileSlots[channel - 9].SlotFile) RamFileSeek(*file, 0);
        return;
    }

    uint8_t disk = 0;
    for (uint8_t i = 0; i < 8; ++i) {
        if (ChannelKinds[i] == 0) {
            disk = static_cast<uint8_t>(i + 1);
            break;
        }
    }
    // With eight disk channels in use the call ends silently with channel 0.
    if (disk == 0) return;
    TFileVar& f = ChannelFiles[disk - 1];
    ChannelKinds[disk - 1] = mode;
    AssignFileChecked(f, name);
    // Odd modes (1, 3, 5, 9, 11) open an existing file; even ones (2, 4, 6, 10, 12) create it or
    // empty the one that is there.
    const bool opensExisting = (mode % 2 == 1);
    if (opensExisting)
        ResetFileChecked(f, recordSize, fileMode);
    else
        RewriteFileChecked(f, recordSize);

    if (!f.IsOpen()) {
        // A positive CalcErrorCode is the more exact cause, so a code of 5 shows box 10005.
        // Otherwise a general code for opening or creating stands in.
        const int32_t code = CalcErrorCode > 0 ? CalcErrorCode : (opensExisting ? kErrReset : kErrRewrite);
        ShowErrorMessage(static_cast<uint16_t>(10000 + code));
        ChannelKinds[disk - 1] = 0;
        WriteEventLog(0, "IOFehler(1) " + std::to_string(code));
        CalcErrorCode = kErrCancelled;
        return;
    }
    channel = disk;
}

void SeekChannel(uint8_t channel, int32_t record) {
    if (IsDiskChannel(channel)) {
        if (ChannelKinds[channel - 1] != 0) SeekFile(ChannelFiles[channel - 1], record);
        // The result is taken and dropped, so a failed seek gives the caller no sign.
        TakeIOResult();
    } else if (IsRamChannel(channel)) {
        if (TRamFile* file = RamFileSlots[channel - 9].SlotFile) RamFileSeek(*file, record);
    }
}

void SeekChannelEnd(uint8_t channel) {
    if (!IsDiskChannel(channel) || ChannelKinds[channel - 1] == 0) return;
    TFileVar& f = ChannelFiles[channel - 1];
    // Records count from 0, so the size in records is the position just after the last one, where
    // appending starts. RAM channels are left where they are.
    SeekFile(f, FileSizeChecked(f));
    TakeIOResult();
}

void ReadChannel(uint8_t channel, uint16_t count, uint16_t& read) { MoveRecords(channel, count, read, false); }

void WriteChannel(uint8_t channel, uint16_t count, uint16_t& written) {
    MoveRecords(channel, count, written, true);
}

void CloseChannel(uint8_t channel) {
    if (IsDiskChannel(channel) && ChannelKinds[channel - 1] != 0) {
        CloseFileChecked(ChannelFiles[channel - 1]);
        // Kind 0 returns the slot to OpenChannel; without it the eight disk channels would soon be
        // used up.
        ChannelKinds[channel - 1] = 0;
        return;
    }
    // Reached for a disk channel that is not open and for numbers outside 1 to 8. RAM channels
    // land here as well: their slots are not released by this function.
    WriteEventLog(0, "Fehler CloseFile " + std::to_string(channel));
}

// Allocating replaces (and frees) the buffer of that kind; freeing sets it to nothing.
namespace {

// The record buffer freed last, kept for the next: imports, zooms and redraws make and free
// it once per file read, and taking 65 KB from the system and giving it back each time cost
// more than reading a small file. It is zeroed again when it is handed out.
std::unique_ptr<TVectorRecord[]> SpareRecordBuffer;

}  // namespace

void AllocChannelBuffer(int kind, bool allocate) {
    if (kind == 1 || kind == 2) {
        // With allocate set, a buffer in use goes to the spare and comes straight back zeroed
        // below, so a second call loses the records it held.
        if (RecordBuffer != nullptr && SpareRecordBuffer == nullptr)
            SpareRecordBuffer.reset(RecordBuffer);
        else
            delete[] RecordBuffer;
        RecordBuffer = nullptr;
        if (!allocate) return;
        if (SpareRecordBuffer != nullptr) {
            RecordBuffer = SpareRecordBuffer.release();
            std::fill_n(RecordBuffer, kBufferRecords, TVectorRecord{});
        } else {
            // Plain new throws when memory runs out; RecordBuffer is already null by then and does
            // not point to released memory.
            RecordBuffer = new TVectorRecord[kBufferRecords]();
        }
    } else if (kind == 3 || kind == 4) {
        delete[] RecordBuffer2D;
        RecordBuffer2D = allocate ? new TVectorRecord2D[kBufferRecords]() : nullptr;
    }
}

// ---- File helpers ----------------------------------------------------------------

void CreateEmptyFile(const std::string& name) {
    TFileVar f;
    AssignFileChecked(f, name);
    // Rewriting also empties a file that already exists, which is why EnsureFileExists tests for
    // the file first.
    RewriteFileChecked(f, 1);
    if (f.IsOpen()) CloseFileChecked(f);
}

bool FileOrMatchExists(const std::string& name) {
    TakeIOResult();
    const std::string base = GetFileNamePart(name, 'N');
    const std::string ext = GetFileNamePart(name, 'E');
    const std::string file = name.substr(GetFolderOf(name).size());
    // Only a base name or extension that is a star as a whole counts as a pattern: "*.TMP" is
    // searched for, "Layer*.TMP" is tested as a plain name. A search may also be satisfied by a
    // folder.
    if (base == "*" || ext == ".*" || file == "*") {
        TSearchRec rec;
        const bool found = FindFirstEntry(name, platform::kAttrAnyFile | platform::kAttrDirectory, rec) == 0;
        FindCloseEntry(rec);
        return found;
    }
    return FileExistsPlain(name);
}

void EnsureFileExists(const std::string& name) {
    if (!FileOrMatchExists(name)) CreateEmptyFile(name);
}

bool FolderOfFileExists(const std::string& name) {
    if (name.empty()) return false;
    const std::string folder = GetFolderOf(name);
    if (folder.empty()) return true;  // the current folder
    return FolderExists(folder);
}

// Folder, base name and the new extension (which carries its dot). A name without an
// extension keeps its whole name as the base.
std::string ChangeExtension(const std::string& name, const std::string& extension) {
    const std::string folder = GetFolderOf(name);
    std::string base = GetFileNamePart(name, 'N');
    // "PLAN" with ".BAK" becomes "PLAN.BAK", as does "PLAN.DAT" through the base name above.
    if (GetFileNamePart(name, 'E').empty()) base = name.substr(folder.size());
    return folder + base + extension;
}

// Files that differ only in their extension share one backup name: "PLAN.DAT" and "PLAN.TXT" both
// give "PLAN.BAK".
std::string MakeBackupName(const std::string& name) { return ChangeExtension(name, ".BAK"); }

void DeleteFileIfExists(const std::string& name) {
    // Tested first so that deleting a missing file raises no error from the checked erase.
    if (!FileOrMatchExists(name)) return;
    TFileVar f;
    AssignFileChecked(f, name);
    EraseFileChecked(f);
}

void RenameFileTo(const std::string& oldName, const std::string& newName) { RenameFileReplace(oldName, newName); }

// Size in records of the file's kind (opened read only); a RAM channel gives its
// high-water mark; 0 for an unknown kind or a file that cannot be opened.
int32_t GetRecordCount(const std::string& name) {
    const int kind = GetVectorFileKind(name);
    if (kind == 0) return 0;
    uint8_t ch = 0;
    // The kind serves as the open mode. This needs a free disk channel, otherwise the count is 0,
    // and for a RAM file it has the side effect of moving the position back to the start.
    OpenChannel(name, static_cast<uint8_t>(kind), ch, 0);
    if (ch == 0) return 0;
    int32_t count = 0;
    if (IsRamChannel(ch)) {
        if (TRamFile* file = RamFileSlots[ch - 9].SlotFile) count = file->HighWater;
        // Returns without CloseChannel, which would just log an error for a RAM channel.
        return count;
    }
    count = FileSizeChecked(ChannelFiles[ch - 1]);
    CloseChannel(ch);
    return count;
}

int32_t GetFileSizeBytes(const std::string& name) {
    if (name.empty()) return 0;
    TSearchRec rec;
    int32_t size = 0;
    // Taken from the folder entry without opening the file. A missing file gives 0, like an empty
    // one, and sizes beyond 32 bits are capped at INT32_MAX.
    if (FindFirstEntry(name, platform::kAttrAnyFile, rec) == 0)
        size = static_cast<int32_t>(std::min<int64_t>(rec.size, INT32_MAX));
    FindCloseEntry(rec);
    return size;
}

bool ReadFileStart(const std::string& name, void* buffer, int32_t count) {
    TFileVar f;
    AssignFileChecked(f, name);
    ResetFileChecked(f, 1, 0);
    if (!f.IsOpen()) return false;
    int32_t done = 0;
    BlockReadLong(f, buffer, count, done);
    CloseFileChecked(f);
    // A file shorter than count gives false, although the buffer may already hold its first bytes.
    return done == count;
}

void DeleteRoTmrFiles() {
    TSearchRec rec;
    // The pattern has no folder, so the current folder is searched.
    int found = FindFirstEntry("*.TMR", platform::kAttrArchive, rec);
    while (found == 0) {
        // Matches the capitals RO anywhere in the name, not just at its start.
        if (rec.name.find("RO") != std::string::npos) {
            TFileVar f;
            AssignFileChecked(f, rec.name);
            EraseFileChecked(f);
        }
        found = FindNextEntry(rec);
    }
    FindCloseEntry(rec);
}

void DeleteFilesInFolder(const std::string& folder) {
    TSearchRec rec;
    // The folder must end with its separator, because the pattern and the names to erase are
    // formed by plain joining. An empty string means the current folder.
    int found = FindFirstEntry(folder + "*.*", platform::kAttrArchive, rec);
    while (found == 0) {
        TFileVar f;
        AssignFileChecked(f, folder + rec.name);
        EraseFileChecked(f);
        found = FindNextEntry(rec);
    }
    FindCloseEntry(rec);
}

// ---- Layer files -------------------------------------------------------------------

std::string LayerFileName(int layer) {
    // Numbers beyond MaxLayer wrap round: with MaxLayer 15, layer 17 gives Layer1.TMP. Negative
    // numbers give layer 0.
    const int n = layer < 0 ? 0 : layer % (MaxLayer + 1);
    return NumberedName("Layer", n, ".TMP");
}

std::string WLayerFileName(int n) { return NumberedName("WLayer", n, ".TMP"); }
std::string PLayerFileName(int n) { return NumberedName("PLayer", n, ".TMP"); }
// Unlike LayerFileName this limits the number instead of wrapping it: with MaxLayer 15, 17 gives
// RelLay15.TMR.
std::string ReliefLayerFileName(int n) { return NumberedName("RelLay", std::clamp<int>(n, 0, MaxLayer), ".TMR"); }
std::string CurrentLayerFileName() { return LayerFileName(CurrentLayer); }
uint8_t CurrentLayerPen() { return GetPenColour(CurrentLayer); }

bool AnyLayerFileUsed(int kind) {
    int last = 0;
    std::string (*nameOf)(int) = nullptr;
    switch (kind) {
        case 0: nameOf = &LayerFileName; last = MaxLayer; break;
        // These two sets are checked from 0 to 15 whatever MaxLayer is.
        case 1: nameOf = &WLayerFileName; last = 15; break;
        case 2: nameOf = &PLayerFileName; last = 15; break;
        default: return false;
    }
    for (int n = 0; n <= last; ++n) {
        const std::string name = nameOf(n);
        // 13 bytes are one whole record; a file with less counts as unused.
        if (FileOrMatchExists(name) && GetFileSizeBytes(name) >= 13) return true;
    }
    return false;
}

void UpdateLayerRecordCounts() {
    // The size of each layer file by its name: a folder search per layer (as
    // GetFileSizeBytes makes) read the whole folder 51 times after every import.
    for (int n = 0; n <= MaxLayer && n <= 50; ++n) {
        int64_t size = 0;
        platform::SizeByName(LayerFileName(n), size);
        // Whole records only: 40 bytes count as 3. Entries above MaxLayer keep their former
        // values.
        LayerRecordCount[n] = static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX) / 13);
    }
}

int32_t TotalLayerRecordCount() {
    // Adds up the stored counts without looking at the files, so it is as current as the last
    // update.
    int32_t total = 0;
    for (int n = 0; n <= MaxLayer && n <= 50; ++n) total += LayerRecordCount[n];
    return total;
}

int32_t UpdateCurrentLayerRecordCount() {
    const int32_t count = GetRecordCount(CurrentLayerFileName());
    // The count is returned even for a layer above 50, which has no entry to store it in.
    if (CurrentLayer <= 50) LayerRecordCount[CurrentLayer] = count;
    return count;
}

// ---- Record arrays -----------------------------------------------------------------

void AllocVectorArray(TVectorArray& array) {
    // Count is the input: the caller sets it before the call, and the old records are lost. If
    // memory runs out, Count stays as it was, and the null Records and Capacity 0 show the
    // failure.
    delete[] array.Records;
    array.Records = nullptr;
    array.Capacity = 0;
    if (array.Count <= 0) return;
    array.Records = new (std::nothrow) TVectorRecord[static_cast<size_t>(array.Count)];
    array.Capacity = array.Records ? array.Count : 0;
}

void FreeVectorArray(TVectorArray& array) {
    delete[] array.Records;
    array.Records = nullptr;
    array.Count = 0;
    array.Capacity = 0;
}

void LoadVectorArray(const std::string& name, TVectorArray& array) {
    // Frees whatever the array holds, so it must have been initialised before the first load.
    FreeVectorArray(array);
    TFileVar f;
    AssignFileChecked(f, name);
    ResetFileChecked(f, 13, 0);
    if (!f.IsOpen()) return;
    array.Count = FileSizeChecked(f);
    AllocVectorArray(array);
    int32_t read = 0;
    if (array.Records) BlockReadLong(f, array.Records, array.Count, read);
    CloseFileChecked(f);
    // All or nothing: a short read leaves an empty array, not a partial one. An empty file ends
    // the same way, so the caller cannot tell the two apart.
    if (!array.Records || read < array.Count) FreeVectorArray(array);
}

std::vector<TVectorRecord> LoadVectorRecords(const std::string& name) {
    // The braces set the pointer to null; LoadVectorArray begins by deleting it.
    TVectorArray array{};
    LoadVectorArray(name, array);
    std::vector<TVectorRecord> records;
    if (array.Records != nullptr && array.Count > 0) records.assign(array.Records, array.Records + array.Count);
    FreeVectorArray(array);
    return records;
}

void SaveVectorArray(const std::string& name, const TVectorArray& array, int32_t& written) {
    written = 0;
    TFileVar f;
    AssignFileChecked(f, name);
    RewriteFileChecked(f, 13);
    if (!f.IsOpen()) return;
    // Count can be set apart from the memory, so the smaller number decides: Count 500 with
    // Capacity 200 writes 200. An empty array still replaces the old file with an empty one.
    const int32_t count = array.Records ? std::min(array.Count, array.Capacity) : 0;
    if (count > 0) BlockWriteLong(f, array.Records, count, written);
    CloseFileChecked(f);
}

void AppendVectorArray(const std::string& name, const TVectorArray& array, int32_t& written) {
    written = 0;
    TFileVar f;
    AssignFileChecked(f, name);
    // Opens an existing file and does not create one; if that fails, written stays 0. Mode 2
    // permits writing, where the loaders use 0.
    ResetFileChecked(f, 13, 2);
    if (!f.IsOpen()) return;
    SeekFile(f, FileSizeChecked(f));
    const int32_t count = array.Records ? std::min(array.Count, array.Capacity) : 0;
    if (count > 0) BlockWriteLong(f, array.Records, count, written);
    // Cuts the file at the current position, directly after the last record written.
    TruncateFile(f);
    TakeIOResult();
    CloseFileChecked(f);
}

void ResetVectorChannels() {
    for (int i = 0; i < 8; ++i) {
        // Uses the unchecked close; a failure is dropped by TakeIOResult below and does not
        // surface during a reset.
        if (ChannelFiles[i].IsOpen()) CloseFile(ChannelFiles[i]);
        ChannelFiles[i] = TFileVar();
        ChannelKinds[i] = 0;
    }
    TakeIOResult();
    // Kind 1 stands for 1 and 2, kind 3 for 3 and 4. The record buffer may live on as the spare,
    // while the 2D buffer is really freed.
    AllocChannelBuffer(1, false);
    AllocChannelBuffer(3, false);
    ChannelBuffer2 = nullptr;
    ChannelBuffer2Cells = 0;
    MaxLayer = 15;
    CurrentLayer = 0;
    std::fill(std::begin(LayerRecordCount), std::end(LayerRecordCount), 0);
}

}  // namespace zevo
