#include "core/ParamStore.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ErrorNumbers.h"
#include "core/EventLog.h"
#include "core/FolderSections.h"
#include "core/GeneralSettings.h"
#include "core/ImageSections.h"
#include "core/MachineSections.h"
#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/NcParamBlock.h"
#include "core/ParamSections.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/ReliefSections.h"
#include "core/TextSections.h"
#include "core/ToolRecord.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"

namespace zevo {

const uint16_t ParamSectionSize[kParamSectionCount] = {
    153, 443, 818, 120, 193, 2859, 12,  107, 31,  256,   // 0-9
    256, 256, 256, 256, 7510, 28000, 60, 49, 217, 51,    // 10-19
    256, 560, 4075, 28, 34,  87,  256, 341, 287, 23,     // 20-29
    22,  7,   71,  206, 256, 67,  12,  4002, 160, 256,   // 30-39
    512, 512, 117, 81,  443, 420, 262, 11,  21,  256,    // 40-49
    256, 256, 517, 261, 10,  8,   204, 42,  99,  25,     // 50-59
    18,  256, 15,  17,  2560, 470, 26, 256, 162, 1,      // 60-69
    160, 6,   4,   256, 200, 1659, 18, 344, 10,  150,    // 70-79
};

// Sections whose defaults are not zero bytes; each entry writes its whole section.
const ParamDefaultRoutine ParamSectionDefaults[kParamSectionCount] = {
    /* 0 */ DefaultSection0, DefaultSection1, DefaultSection2, DefaultSection3, DefaultSection4, DefaultSection5,
    DefaultSection6, DefaultSection7, DefaultSection8, DefaultWorkFolderSection<9>,
    /* 10 */ DefaultWorkFolderSection<10>, DefaultWorkFolderSection<11>, DefaultWorkFolderSection<12>,
    DefaultWorkFolderSection<13>, DefaultSection14, DefaultSection15, DefaultSection16, DefaultSection17,
    DefaultSection18, DefaultSection19,
    /* 20 */ DefaultWorkFolderSection<20>, DefaultSection21, DefaultSection22, DefaultSection23, DefaultSection24,
    DefaultSection25, DefaultWorkFolderSection<26>, DefaultSection27, DefaultSection28, DefaultSection29,
    /* 30 */ DefaultSection30, DefaultSection31, DefaultSection32, DefaultSection33, DefaultSection34,
    DefaultSection35, DefaultSection36, DefaultSection37, DefaultSection38, DefaultEmptyFolderSection<39>,
    /* 40 */ DefaultZeroSection<40>, DefaultZeroSection<41>, DefaultSection42, DefaultSection43, DefaultSection44,
    DefaultSection45, nullptr /* 46: reserved, carried unchanged */, DefaultSection47, DefaultSection48,
    DefaultEmptyFolderSection<49>,
    /* 50 */ DefaultEmptyFolderSection<50>, DefaultEmptyFolderSection<51>, DefaultSection52, DefaultSection53,
    DefaultSection54, DefaultSection55, DefaultSection56, DefaultSection57, DefaultSection58, DefaultSection59,
    /* 60 */ DefaultSection60, DefaultEmptyFolderSection<61>, DefaultSection62, DefaultSection63, DefaultSection64,
    DefaultSection65, DefaultSection66, DefaultEmptyFolderSection<67>, DefaultSection68, DefaultSection69,
    /* 70 */ DefaultSection70, DefaultSection71, DefaultSection72, DefaultSection73, DefaultSection74,
    DefaultSection75, DefaultSection76, DefaultSection77, DefaultSection78, DefaultSection79,
};

uint8_t* ParamStore = nullptr;

namespace {

constexpr int kSaveTries = 3;
// The box of a start that rebuilt a damaged store: two lines.
constexpr int16_t kMsgStoreRebuilt = 4980;
constexpr int16_t kMsgStoreKept = 4981;

std::unique_ptr<uint8_t[]> storeBlock;

void AllocateBlock() {
    storeBlock = std::make_unique<uint8_t[]>(kParamStoreSize);  // zero bytes
    ParamStore = storeBlock.get();
}

void FreeBlock() {
    storeBlock.reset();
    ParamStore = nullptr;
}

// Size in bytes of a file, or -1 when there is none or it cannot be opened (reported
// by the checked open). The file is opened read only.
int32_t StoreFileSize(const std::string& name) {
    if (!FileExistsPlain(name)) return -1;
    TFileVar f;
    AssignFileChecked(f, name);
    ResetFileChecked(f, 1, 0);
    if (!f.IsOpen()) return -1;
    const int32_t size = FileSizeChecked(f);
    CloseFileChecked(f);
    return size;
}

bool IsValidStoreFile(const std::string& name) { return StoreFileSize(name) == kParamStoreSize; }

// Reads up to count bytes of the file into buffer; gives the number read (0 when the
// file cannot be opened).
int32_t ReadWholeFile(const std::string& name, uint8_t* buffer, int32_t count) {
    TFileVar f;
    AssignFileChecked(f, name);
    ResetFileChecked(f, 1, 0);
    if (!f.IsOpen()) return 0;
    int32_t done = 0;
    BlockReadLong(f, buffer, count, done);
    CloseFileChecked(f);
    return done;
}

// Creates or empties the file and writes count bytes; true when all of them were written.
// Failures are reported by the checked operations.
bool WriteWholeFile(const std::string& name, const uint8_t* buffer, int32_t count) {
    TFileVar f;
    AssignFileChecked(f, name);
    RewriteFileChecked(f, 1);
    if (!f.IsOpen()) return false;
    int32_t done = 0;
    BlockWriteLong(f, buffer, count, done);
    CloseFileChecked(f);
    return done == count;
}

// Loads a save copy into a fresh block when it is a whole store.
bool LoadSaveCopy(const char* copyName) {
    const std::string name = WorkFilePath(copyName);
    if (!IsValidStoreFile(name)) return false;
    AllocateBlock();
    if (ReadWholeFile(name, ParamStore, kParamStoreSize) != kParamStoreSize) {
        FreeBlock();
        return false;
    }
    WriteEventLog(0, std::string("\"") + kParamStoreFile + "\" <- \"" + copyName + "\"");
    return true;
}

// One try of the save: writes the block as the new copy, reads it back and compares.
bool WriteAndVerifyNewCopy(const std::string& name) {
    CheckIOResult();
    WriteWholeFile(name, ParamStore, kParamStoreSize);
    auto readBack = std::make_unique<uint8_t[]>(kParamStoreSize);
    const int32_t got = ReadWholeFile(name, readBack.get(), kParamStoreSize);
    return got == kParamStoreSize && std::memcmp(readBack.get(), ParamStore, kParamStoreSize) == 0;
}

// Copies a valid "ZEVO.PAR" to "ZEVOAlt.PAR": written whole under a temporary name and
// then put in place by one rename, so that a kill or a full disk never leaves a cut
// "ZEVOAlt.PAR" (the older copy stays then). A missing or damaged "ZEVO.PAR" is not a
// store: the older copy is kept then.
void KeepPreviousStore() {
    const std::string store = WorkFilePath(kParamStoreFile);
    if (!IsValidStoreFile(store)) return;
    auto previous = std::make_unique<uint8_t[]>(kParamStoreSize);
    if (ReadWholeFile(store, previous.get(), kParamStoreSize) != kParamStoreSize) return;
    const std::string target = WorkFilePath(kParamStorePreviousFile);
    const std::string temporary = SaveTemporaryName(target);
    RemoveStaleSaveTemporary(target);
    if (WriteWholeFile(temporary, previous.get(), kParamStoreSize))
        ReplaceUserFileWith(temporary, target);
    else
        platform::DeleteFile(temporary);
}

// Moves the verified new copy over the store in one step, so that the store never stands
// empty; the copy reaches the disk before the rename, the rename after it. A failure is
// reported as RenameFileReplace does: the I/O check, CalcErrorCode 1006 and the log line;
// the verified copy stays for the next start then.
void ReplaceByRename(const std::string& oldName, const std::string& newName) {
    const int error = platform::ReplaceFileDurably(oldName, newName);
    if (error == 0) return;
    PendingIOError = static_cast<uint16_t>(error);
    CheckIOResult();
    if (!platform::FileExists(oldName)) return;  // in place; only the folder sync failed
    CalcErrorCode = kErrRename;
    WriteEventLog(0, "\" -> ReNameFile(" + oldName + "," + newName + ")");
}

// Keeps a damaged store file (one of a size other than the store's) as "ZEVOBad.PAR",
// replacing an older one, and names it in the event log.
void KeepDamagedStore(const std::string& name, int32_t size) {
    const std::string kept = WorkFilePath(kParamStoreDamagedFile);
    if (platform::MoveFile(name, kept, true) != 0) return;
    WriteEventLog(0, std::string("\"") + kParamStoreFile + "\" " + std::to_string(size) + " Bytes -> \"" +
                         kParamStoreDamagedFile + "\"");
}

// The box and the event log of a loaded store whose range checks replaced values: one line
// per section with its name and the number of values put back to their factory values.
// Messages: 5764 the title, 5765 the count line, 5767 the copy kept, 5770 ... the names.
constexpr int16_t kMsgStoreRepaired = 5764;
constexpr int16_t kMsgStoreValuesReplaced = 5765;
constexpr int16_t kMsgStoreSectionWord = 5766;
constexpr int16_t kMsgStoreCopyKept = 5767;

struct TSectionName {
    int16_t Section;
    int16_t Message;
};
constexpr TSectionName kCheckedSectionNames[] = {
    {kLayerCountSection, 5770},     {kNcParamSection, 5771},       {kMachineSection, 5772},
    {kOutputSettingsSection, 5773}, {kProjectionSection, 5774},    {kReliefPassSection, 5775},
    {kScanDescriptorSection, 5776}, {kPhotoSettingsSection, 5777}, {kSlicingSettingsSection, 5778},
    {kRhinestoneSection, 5779},     {kReliefDisplaySection, 5780},
};

std::string SectionName(int16_t section) {
    for (const TSectionName& n : kCheckedSectionNames)
        if (n.Section == section) return GetMessageText(n.Message, -39);
    return GetMessageText(kMsgStoreSectionWord, -39) + " " + std::to_string(section);
}

// Runs the range checks of every section (as CheckParamSectionRanges does) and, when a
// value was replaced, says which: an event-log line per section, a copy of the store as it
// was loaded kept as "ZEVOBad.PAR" when it came from "ZEVO.PAR", and the warning.
void CheckLoadedStore(bool fromStoreFile) {
    if (ParamStore == nullptr) return;
    const std::vector<uint8_t> asLoaded(ParamStore, ParamStore + kParamStoreSize);
    std::vector<std::pair<int16_t, int>> replacedBySection;
    int replaced = 0;
    for (const TParamSectionCheck& check : ParamSectionChecks()) {
        const int n = CheckParamSection(check.Section, check.Length, check.Fields);
        if (n == 0) continue;
        replaced += n;
        auto at = std::find_if(replacedBySection.begin(), replacedBySection.end(),
                               [&](const auto& entry) { return entry.first == check.Section; });
        if (at == replacedBySection.end()) replacedBySection.emplace_back(check.Section, n);
        else at->second += n;
    }
    if (replaced == 0) return;
    std::string lines;
    for (const auto& [section, n] : replacedBySection) {
        WriteEventLog(0, std::string("\"") + kParamStoreFile + "\" " + std::to_string(section) + ": " +
                             std::to_string(n) + " -> default");
        lines += "\r\n" + SectionName(section) + ": " + std::to_string(n);
    }
    bool kept = false;
    if (fromStoreFile) {
        kept = WriteFileThroughTemporary(WorkFilePath(kParamStoreDamagedFile), asLoaded, true);
        if (kept)
            WriteEventLog(0, std::string("\"") + kParamStoreFile + "\" -> \"" + kParamStoreDamagedFile + "\"");
    }
    ShowWarning(GetMessageText(kMsgStoreRepaired, -39) + "\r\n" + std::to_string(replaced) + " " +
                GetMessageText(kMsgStoreValuesReplaced, -39) + lines +
                (kept ? "\r\n" + GetMessageText(kMsgStoreCopyKept, -39) : std::string()));
}

}  // namespace

// ---- Sections ------------------------------------------------------------------------

int32_t ParamSectionOffset(int16_t section) {
    if (section < 0) return 0;
    if (section >= kParamSectionCount) return kParamStoreSize;
    int32_t offset = kParamHeadSize;
    for (int16_t n = 0; n < section; ++n) offset += ParamSectionSize[n];
    return offset;
}

namespace {
// Bytes available at the start of a section: its size; the head for negative numbers.
uint16_t SectionRoom(int16_t section) {
    if (section < 0) return kParamHeadSize;
    if (section >= kParamSectionCount) return 0;
    return ParamSectionSize[section];
}
}  // namespace

void ReadParamSection(int16_t section, void* buffer, uint16_t length) {
    const uint16_t n = std::min(length, SectionRoom(section));
    if (n == 0) return;
    if (ParamStore == nullptr) {
        std::memset(buffer, 0, n);
        return;
    }
    std::memcpy(buffer, ParamStore + ParamSectionOffset(section), n);
}

void WriteParamSection(int16_t section, const void* buffer, uint16_t length) {
    const uint16_t n = std::min(length, SectionRoom(section));
    if (n == 0 || ParamStore == nullptr) return;
    std::memcpy(ParamStore + ParamSectionOffset(section), buffer, n);
}

// ---- Defaults and settings ----------------------------------------------------------

void SetAllParamDefaults() {
    if (ParamStore == nullptr) AllocateBlock();
    std::memset(ParamStore + kParamHeadSize, 0, kParamStoreSize - kParamHeadSize);
    for (int16_t n = 0; n < kParamSectionCount; ++n)
        if (ParamSectionDefaults[n] != nullptr) ParamSectionDefaults[n]();
}

void ApplyParamSettings() { ApplyGeneralSettings(); }

// ---- Load and save -------------------------------------------------------------------

void LoadOrSaveParamStore(bool load) {
    if (load) {
        AllocateBlock();
        ReadWholeFile(WorkFilePath(kParamStoreFile), ParamStore, kParamStoreSize);
    } else {
        SaveParamStore();
        FreeBlock();
    }
}

void LoadParamStore() {
    const std::string name = WorkFilePath(kParamStoreFile);
    const int32_t size = StoreFileSize(name);
    // Neither missing, nor emptied on purpose, nor whole: cut short by a crash or a full
    // disk, or not a store at all.
    const bool damaged = size > 0 && size != kParamStoreSize;
    if (damaged) KeepDamagedStore(name, size);
    if (size == kParamStoreSize) {
        LoadOrSaveParamStore(true);
    } else if (size == 0 || !(LoadSaveCopy(kParamStorePreviousFile) || LoadSaveCopy(kParamStoreNewCopyFile))) {
        // An empty "ZEVO.PAR" is how the recovery commands ask for the factory defaults;
        // the file stays empty until the next save.
        TFileVar f;
        AssignFileChecked(f, name);
        RewriteFileChecked(f, 1);
        if (f.IsOpen()) CloseFileChecked(f);
        AllocateBlock();
        SetAllParamDefaults();
        // Said once: the next start finds the emptied file, the request for the defaults.
        if (damaged) ShowWarning(GetMessageText(kMsgStoreRebuilt, -39) + "\r\n" + GetMessageText(kMsgStoreKept, -39));
    }
    // A loaded file is taken as it is, except for numbers out of range that later code
    // would use as counts, indexes or divisors; what was replaced is said.
    CheckLoadedStore(size == kParamStoreSize);
    ApplyParamSettings();
}

void SaveParamStore() {
    if (ParamStore == nullptr) return;
    const std::string newCopy = WorkFilePath(kParamStoreNewCopyFile);
    bool verified = false;
    for (int attempt = 0; attempt < kSaveTries && !verified; ++attempt) verified = WriteAndVerifyNewCopy(newCopy);
    if (!verified) {
        ShowFileErrorBox(GetMessageText(3129, -39) + "\r\n" + GetMessageText(3130, -39), true);
        return;
    }
    KeepPreviousStore();
    ReplaceByRename(newCopy, WorkFilePath(kParamStoreFile));
}

void ResetParamStore() { FreeBlock(); }

}  // namespace zevo
