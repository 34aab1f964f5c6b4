/*
 * Moves a whole multi-pass set-up between memory and one fixed-layout file. Saving gathers the
 * settings, the correction parameters from the parameter store and the tool of each row into a
 * single record and writes it in one piece. Loading reads the bytes into a buffer first and passes
 * them to ApplyOffsetMethodBytes, which decides from their number how much may be taken. The
 * loader then stores the tool table, while the settings only go back to the caller. Both
 * directions use the tool-library folder section and CalcErrorCode, and saving also borrows the
 * note in SignParams.
 */
#include "tooltable/OffsetMethodFiles.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ErrorNumbers.h"
#include "core/FolderSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/SaveErrors.h"
#include "core/ShortString.h"
#include "core/VectorChannels.h"
#include "text/SignText.h"
#include "tooltable/MultiPassToolTable.h"
#include "tooltable/ToolTable.h"
#include "ui/FileDlg.h"

namespace zevo {

namespace {

constexpr uint8_t kMethodFileKind = 17;  // ".akv"
constexpr uint8_t kOpenMode = 0, kSaveMode = 1;
constexpr uint8_t kReadOnly = 0;
constexpr size_t kNoteBytes = sizeof(TOffsetMethodFile::Note);
constexpr size_t kSettingsEnd = offsetof(TOffsetMethodFile, Correction);
constexpr size_t kCorrectionEnd = offsetof(TOffsetMethodFile, Tools);

static_assert(sizeof(SignParams.FileNote) == kNoteBytes);

std::string MethodFileFolder() {
    ShortString<255> folder;
    ReadParamSection(kToolLibraryFolderSection, &folder, sizeof folder);
    return folder.str();
}

// Keeps the path up to and including its last separator, so "D:\sets\a.akv" is stored as
// "D:\sets\". A name without a separator stores an empty folder.
void StoreMethodFileFolder(const std::string& fileName) {
    const size_t slash = fileName.find_last_of("\\/");
    ShortString<255> folder(slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1));
    WriteParamSection(kToolLibraryFolderSection, &folder, sizeof folder);
}

// Must hold before a row's tool number is used as an index: -1 and numbers from kToolCount up both
// count as no tool.
bool RowHasTool(const TMultiPassSettings& s, int row) {
    return s.Passes[row].Tool >= 0 && s.Passes[row].Tool < kToolCount;
}

}  // namespace

void SaveOffsetMethodFile(const TMultiPassSettings& settings, const std::vector<TToolRecord>& tools) {
    uint8_t kept[kNoteBytes];
    std::memcpy(kept, &SignParams.FileNote, kNoteBytes);
    // The file selection works on the drawing's own note, so that is put aside and cleared first.
    // The copy goes back at the end, after a cancel as well.
    std::memset(&SignParams.FileNote, 0, kNoteBytes);
    const std::string name = SelectFile(MethodFileFolder(), ".AKV", kMethodFileKind, kSaveMode);
    if (!name.empty()) {
        StoreMethodFileFolder(name);
        TOffsetMethodFile file;
        std::memset(static_cast<void*>(&file), 0, sizeof file);
        std::memcpy(file.Note, &SignParams.FileNote, kNoteBytes);
        file.Settings = settings;
        ReadParamSection(kSpecialCuttingSection, &file.Correction, sizeof file.Correction);
        for (int row = 0; row < kPassRows; ++row) {
            if (RowHasTool(settings, row) && static_cast<size_t>(settings.Passes[row].Tool) < tools.size())
                file.Tools[row] = tools[static_cast<size_t>(settings.Passes[row].Tool)];
            else
                InitToolRecord(file.Tools[row], kEmptyRowToolColour);
        }
        // Written beside the file and put in place once on the disk; a failure keeps the old file.
        CalcErrorCode = 0;
        const auto* bytes = reinterpret_cast<const uint8_t*>(&file);
        if (!WriteFileThroughTemporary(name, std::vector<uint8_t>(bytes, bytes + sizeof file), true))
            ShowWriteErrorOf(name);
    }
    std::memcpy(&SignParams.FileNote, kept, kNoteBytes);
}

int ApplyOffsetMethodBytes(const uint8_t* data, size_t size, TMultiPassSettings& settings,
                           std::vector<TToolRecord>& tools) {
    // Nothing has been changed up to here, so a refusal leaves settings, tools and the parameter
    // store as they were.
    if (data == nullptr || size < kSettingsEnd) return -1;
    TOffsetMethodFile file;
    std::memset(static_cast<void*>(&file), 0, sizeof file);
    std::memcpy(static_cast<void*>(&file), data, std::min(size, sizeof file));
    settings = file.Settings;
    // Has to come before the rows are used below, because their tool numbers come straight from
    // the file and become indices into tools.
    SanitiseMultiPassSettings(settings);
    if (size >= kCorrectionEnd) WriteParamSection(kSpecialCuttingSection, &file.Correction, sizeof file.Correction);
    tools.resize(kToolCount);
    int taken = 0;
    for (int row = 0; row < kPassRows; ++row) {
        if (!RowHasTool(settings, row)) continue;
        // Row r needs 360 + (r + 1) * 140 bytes. With 700 bytes, rows 0 (500) and 1 (640) are
        // taken and row 2 (780) is not.
        if (size < kCorrectionEnd + (row + 1) * sizeof(TToolRecord)) continue;  // not whole in the file
        TToolRecord& record = file.Tools[row];
        if (record.Name.len > 40) continue;
        if (IsToolRecordOutOfRange(record)) continue;
        // When two rows name the same tool, the record of the later row stays, and both count as
        // taken.
        tools[static_cast<size_t>(settings.Passes[row].Tool)] = record;
        ++taken;
    }
    return taken;
}

bool LoadOffsetMethodFile(TMultiPassSettings& settings, std::vector<TToolRecord>& tools) {
    const std::string name = SelectFile(MethodFileFolder(), ".AKV", kMethodFileKind, kOpenMode);
    if (name.empty()) return false;
    StoreMethodFileFolder(name);
    CalcErrorCode = 0;
    TFileVar f;
    AssignFileChecked(f, name);
    ResetFileChecked(f, 1, kReadOnly);
    if (CalcErrorCode != 0) return false;
    std::vector<uint8_t> bytes(kOffsetMethodFileBytes, 0);
    int32_t read = 0;
    BlockReadLong(f, bytes.data(), static_cast<int32_t>(bytes.size()), read);
    CloseFileChecked(f);
    if (CalcErrorCode != 0) return false;
    // Only the bytes really read count as the size; the zeros that fill the rest of the buffer
    // must not pass for file content.
    if (ApplyOffsetMethodBytes(bytes.data(), static_cast<size_t>(std::max(read, 0)), settings, tools) < 0) {
        CalcErrorCode = kErrBlock;
        return false;
    }
    tools.resize(kToolCount);
    // The table is stored whole, with the tools the file did not bring as the caller passed them
    // in.
    WriteParamSection(kToolTableSection, tools.data(), kToolTableBytes);
    return true;
}

}  // namespace zevo
