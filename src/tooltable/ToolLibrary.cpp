/*
 * Carries tool records between the tool table in the parameter store, library files and the tool
 * headers inside path files, and sorts the blocks of a path file by their tools. Library loading
 * reads into a working copy, checks the records with SaneRecord and stores the table as a whole.
 * Header work rests on ReadToolHeadersOfChannel, which lists the tools with the position of each
 * op-150 record; editing writes back at these positions and sorting derives the block limits from
 * them. The shared state is CalcErrorCode, the drawing's note and RecordBuffer, which is held
 * through RecordBufferHold while its content is needed.
 */
#include "tooltable/ToolLibrary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/DamagedFiles.h"
#include "core/FolderSections.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/SaveErrors.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecordDecode.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "platform/Files.h"
#include "text/SignText.h"
#include "tooltable/ToolHeader.h"
#include "tooltable/ToolTable.h"
#include "tooltable/ToolTableDialog.h"
#include "ui/ChoiceMenus.h"
#include "ui/FileDlg.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr uint8_t kLibraryFileKind = 11;  // ".wzb"
constexpr uint8_t kOpenMode = 0, kSaveMode = 1;
constexpr uint8_t kReadOnly = 0;
constexpr uint8_t kVectorRead = 1, kVectorNew = 2;
constexpr int16_t kMsgReadingTools = 554;
constexpr int16_t kMsgToolsOfFile = 1509;
constexpr int16_t kMsgNoTool = 2625;
constexpr int16_t kMsgOneTool = 2626;
constexpr int16_t kMsgTooManyTools = 3643;  // more headers than the list holds: not sorted
constexpr int16_t kMsgFirstStarterName = 5283;  // the starter tools' names, one per slot
// The German texts the language switch copies over the message file (program folder): the
// language the start library's names are written in.
constexpr const char* kGermanMessageFile = "ZEVO_DE.TX0";
constexpr int kToolRecordsInHeader = 8;  // ops 150 ... 157
constexpr int kHeaderLead = 4;           // records of a header before its op-150 record
constexpr size_t kNoteBytes = 204;
constexpr size_t kRecordBytes = sizeof(TToolRecord);

using TNote = std::array<uint8_t, kNoteBytes>;

// Gives a reference into SignParams, not a copy: filling or assigning the result changes the
// drawing's note itself.
TNote& DrawingNote() {
    static_assert(sizeof(SignParams.FileNote) == kNoteBytes);
    return *reinterpret_cast<TNote*>(&SignParams.FileNote[0]);
}

std::string LibraryFolder() {
    ShortString<255> folder;
    ReadParamSection(kToolLibraryFolderSection, &folder, sizeof folder);
    return folder.str();
}

// The separator stays at the end, so "D:\lib\a.wzb" is stored as "D:\lib\"; a name without a
// separator stores an empty folder.
void StoreLibraryFolder(const std::string& fileName) {
    const size_t slash = fileName.find_last_of("\\/");
    ShortString<255> folder(slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1));
    WriteParamSection(kToolLibraryFolderSection, &folder, sizeof folder);
}

// A record read from a file made fit for the table: a name longer than 40 cut to 40;
// true when its values are plausible.
bool SaneRecord(TToolRecord& tool) {
    // The length has to be cut before the range check, so that the check and later readers of the
    // name stay within its 40 characters.
    if (tool.Name.len > 40) tool.Name.len = 40;
    return !IsToolRecordOutOfRange(tool);
}

// Writes the note and the bytes to the save temporary beside the file and puts it in place
// once it is on the disk, so that neither a failure nor a power loss leaves less than the
// old library or the new one. A failure keeps the old file and shows the write error.
void WriteLibraryFile(const std::string& fileName, const TNote& note, const void* records, uint16_t bytes) {
    TFileVar f;
    const std::string temporary = CreateSaveTemporary(fileName, f);
    bool written = false;
    if (f.IsOpen()) {
        uint16_t noteDone = 0, done = 0;
        BlockWriteChecked(f, note.data(), kNoteBytes, noteDone);
        // The records are tried only after a complete note, since they must start exactly at byte
        // 204.
        if (noteDone == kNoteBytes) BlockWriteChecked(f, records, bytes, done);
        written = noteDone == kNoteBytes && done == bytes;
        // The close stands on the left of the && so that it runs even when writing has already
        // failed; the file must be closed before the temporary can be deleted or renamed. A
        // failing close also counts as a failed write.
        written = CheckedOk([&] { CloseFileChecked(f); }) && written;
        if (!written) DeleteFileIfExists(temporary);
    }
    if (!written || !ReplaceUserFileWith(temporary, fileName)) ShowWriteErrorOf(fileName);
}

// Reads the note (not used) and up to `bytes` bytes of records.
int32_t ReadLibraryFile(const std::string& fileName, void* records, int32_t bytes) {
    // Only a failure of this open stops the read: a number still pending from before (left
    // for the reporter of the command loop) must not leave the table unfilled.
    const int32_t pending = CalcErrorCode;
    CalcErrorCode = 0;
    TFileVar f;
    AssignFileChecked(f, fileName);
    ResetFileChecked(f, 1, kReadOnly);
    // A failed open gives 0 and leaves its own number in CalcErrorCode instead of the pending one.
    if (CalcErrorCode != 0) return 0;
    CalcErrorCode = pending;
    TNote note{};
    uint16_t done = 0;
    BlockReadChecked(f, note.data(), kNoteBytes, done);
    int32_t read = 0;
    // A file that ends within the note gives 0 bytes, the same as one without records. The result
    // counts record bytes only, so callers can compare it with the size they asked for.
    if (done == kNoteBytes) BlockReadLong(f, records, bytes, read);
    CloseFileChecked(f);
    return read;
}

// A value that is not a number fails the first comparison and becomes 0, and the limit keeps huge
// values away from lround. So 3.6 gives 4, while -0.2 gives 0.
int32_t RoundedOrZero(float v, float limit) { return v >= 0 && v < limit ? static_cast<int32_t>(std::lround(v)) : 0; }

// Stores up to ten characters as a counted string over X, Y and Z. The name "Fraeser 6mm lang"
// gives "Fraeser 6m" with length 10 from position 0 and "m lang" with length 6 from position 10.
void PutHeaderNamePart(TVectorRecord& r, const std::string& name, size_t from) {
    uint8_t bytes[12] = {};
    // A name that ends at or before the start position gives an empty part; without the test,
    // substr would throw for a start beyond the end.
    const std::string part = from < name.size() ? name.substr(from, 10) : std::string();
    bytes[0] = static_cast<uint8_t>(part.size());
    std::memcpy(bytes + 1, part.data(), part.size());
    std::memcpy(&r.X, bytes, 12);
}

// Keys 1 and 2 share the tool number and differ only in direction, which Before decides. The name
// (key 3) is compared by the callers, and the reversal (key 14) never gets here from
// ToolBlockOrder.
float KeyOf(const TToolRecord& t, int16_t key) {
    switch (key) {
        case 1:
        case 2: return t.WSt;
        case 4: return t.SnR;
        case 5: return t.FrS;
        case 6: return t.FrK;
        case 7: return t.FWi;
        case 8: return t.Off;
        case 9: return t.FEt;
        case 10: return t.VXY;
        case 11: return t.EVZ;
        case 12: return t.Spd;
        case 13: return t.StZ;
        default: return 0;
    }
}

// a comes before b (a is not b) in the order of the key.
bool Before(const TToolRecord& a, const TToolRecord& b, int16_t key) {
    // Names are compared byte by byte, so "T10" comes before "T2" and capitals before small
    // letters.
    if (key == 3) return a.Name.str() < b.Name.str();
    const float ka = KeyOf(a, key), kb = KeyOf(b, key);
    // Key 2 is the one key that runs from large to small.
    return key == 2 ? ka > kb : ka < kb;
}

bool Equal(const TToolRecord& a, const TToolRecord& b, int16_t key) {
    if (key == 3) return a.Name.str() == b.Name.str();
    return KeyOf(a, key) == KeyOf(b, key);
}

// Compares the tools pair by pair and warns when two share a number but differ in FrS, FWi or FrK;
// a difference in other values, such as SnR or the feeds, does not count.
void WarnConflictingToolNumbers(const std::vector<TToolRecord>& tools, int16_t count) {
    // Holds the last number warned about, so that several pairs of one tool in a row give one
    // message. The start value -1 is no possible tool number.
    int32_t warned = -1;
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j) {
            const TToolRecord &a = tools[static_cast<size_t>(i)], &b = tools[static_cast<size_t>(j)];
            if (a.WSt != b.WSt || (a.FrS == b.FrS && a.FWi == b.FWi && a.FrK == b.FrK)) continue;
            if (warned == a.WSt) continue;
            warned = a.WSt;
            ShowWarning(GetMessageText(1505, -29) + "\r\n" + GetMessageText(1608, -40) + " " + FormatToolNumber(a.WSt) +
                        "\r\n" + GetMessageText(1496, -40) + "\r\n" + GetMessageText(1497, -40));
        }
}

// Copies records [from, to) of channel `in` to the end of channel `out`.
void CopyRecords(uint8_t in, uint8_t out, int32_t from, int32_t to) {
    // The records pass through the shared RecordBuffer, so the caller must hold it. There is no
    // result: a failure shows in CalcErrorCode, which also ends the loop, and an empty range
    // copies nothing.
    SeekChannel(in, from);
    while (from < to && CalcErrorCode == 0) {
        const uint16_t n = static_cast<uint16_t>(std::min<int32_t>(kBlockRecords, to - from));
        uint16_t read = 0, written = 0;
        ReadChannel(in, n, read);
        // An input that ends before the expected record would otherwise keep the loop running
        // forever, as from would no longer grow.
        if (read == 0) break;
        WriteChannel(out, read, written);
        from += read;
    }
}

// Gives the tool the name (nothing for an empty one or the name it has): the record's
// name field is written whole, so no letter of the old name stays behind it.
bool RenameTool(TToolRecord& tool, const std::string& name) {
    if (name.empty() || tool.Name.str() == name) return false;
    tool.Name = ShortString<40>(name);
    return true;
}

// The starter tools' names as the start library carries them: their messages in the
// German message file of the program folder, read from its records as the message file
// is read; empty for a slot without a text, all empty when the file cannot be read.
std::vector<std::string> LibraryStarterToolNames() {
    std::vector<std::string> names(kStarterToolNames);
    platform::FileHandle f = platform::kNoHandle;
    if (platform::OpenFile(ProgramFolder + kGermanMessageFile, platform::Access::ReadOnly, f) != platform::kErrNone)
        return names;
    for (int i = 0; i < kStarterToolNames; ++i) {
        std::string text(kMessageReadLength, ' ');
        size_t read = 0;
        // The records have a fixed size, so the position follows from the message number: slot 2
        // is message 5285 and starts at 5285 times the record size.
        const int64_t at = static_cast<int64_t>(kMsgFirstStarterName + i) * static_cast<int64_t>(kMessageRecordSize);
        if (platform::SeekFile(f, at) != platform::kErrNone ||
            platform::ReadFile(f, text.data(), text.size(), read) != platform::kErrNone || read != text.size())
            break;
        TrimTrailingBlanks(text);
        names[static_cast<size_t>(i)] = text;
    }
    platform::CloseFile(f);
    return names;
}

}  // namespace

// ---- Libraries -----------------------------------------------------------------------------------

void SaveToolLibrary() {
    // The note is cleared for the file selection, whose note goes into the library, and the
    // drawing gets its own back on every way out.
    const TNote kept = DrawingNote();
    DrawingNote().fill(0);
    const std::string name = SelectFile(LibraryFolder(), ".WZB", kLibraryFileKind, kSaveMode);
    if (!name.empty()) {
        StoreLibraryFolder(name);
        const std::vector<TToolRecord> table = ReadToolTable();
        WriteLibraryFile(name, DrawingNote(), table.data(), kToolTableBytes);
    }
    DrawingNote() = kept;
}

void LoadToolLibrary() {
    const std::string name = SelectFile(LibraryFolder(), ".WZB", kLibraryFileKind, kOpenMode);
    if (name.empty()) return;
    StoreLibraryFolder(name);
    const std::vector<TToolRecord> current = ReadToolTable();
    // Starting from the current table means that slots beyond the end of a short file keep their
    // present tools.
    std::vector<TToolRecord> buffer = current;
    const int32_t read = ReadLibraryFile(name, buffer.data(), kToolTableBytes);
    // The records the file held, whole or cut, and how many of them are tools at all.
    const size_t held = (static_cast<size_t>(std::max(read, 0)) + kRecordBytes - 1) / kRecordBytes;
    size_t sane = 0;
    for (size_t i = 0; i < buffer.size(); ++i) {
        // The upgrade has to come before the check, so that a record is judged in its upgraded
        // form.
        UpgradeToolRecord(buffer[i]);
        // An implausible record does not stop the loading; its slot falls back to the present tool
        // and lowers the count of usable ones.
        if (!SaneRecord(buffer[i])) buffer[i] = current[i];
        else if (i < held) ++sane;
    }
    // The table changes only for a library: an empty file or one of more implausible records
    // than tools is refused with its name; one that ends early is taken when the user says so.
    const int64_t bytes = FileBytesOnDisk(name);
    // With 10 records held, 5 usable ones are still enough, while 4 are not, since 6 exceed 4. The
    // subtraction cannot go below zero, because only records within held are counted as sane.
    if (bytes == 0 || read <= 0 || sane == 0 || held - sane > sane) {
        RefuseImportFile(name, bytes == 0 ? kMsgFileIsEmpty : read <= 0 ? kMsgFileEndsEarly : kMsgNotThisFormat);
        return;
    }
    // Up to here only the working copy has changed, so a refusal by the user leaves the table as
    // it was. The chosen folder is remembered all the same.
    if (read < kToolTableBytes && !AskKeepImportPart(name, kMsgFileEndsEarly)) return;
    WriteParamSection(kToolTableSection, buffer.data(), kToolTableBytes);
}

// Puts the tools of the start library into the leading slots that still hold default records. It
// does nothing when AnyToolDefined(49) finds a tool or the library is not in the current folder.
void LoadStartTools() {
    if (AnyToolDefined(49)) return;
    const std::string name = platform::GetCurrentFolder() + kStartToolLibrary;
    if (!platform::FileExists(name)) return;
    std::vector<TToolRecord> table = ReadToolTable();
    std::vector<TToolRecord> records(table.size());
    // The division drops a record that the file holds only in part: 1500 bytes give 10.
    const int32_t whole = ReadLibraryFile(name, records.data(), kToolTableBytes) / static_cast<int32_t>(kRecordBytes);
    const std::vector<std::string> shipped = LibraryStarterToolNames();
    const std::vector<std::string> names = StarterToolNames();
    bool changed = false;
    // The loop ends at the first slot that is no longer a default record, so it never overwrites a
    // tool the user has set, and slots behind that one are not filled either.
    for (int32_t i = 0; i < whole && IsDefaultToolRecord(table[static_cast<size_t>(i)]); ++i) {
        TToolRecord tool = records[static_cast<size_t>(i)];
        UpgradeToolRecord(tool);
        // Skips just this slot, which stays a default record; the following tools keep their own
        // slots and do not move up.
        if (!SaneRecord(tool)) continue;
        const size_t slot = static_cast<size_t>(i);
        // A tool is renamed only while it still carries the exact name of its slot in the start
        // library. Another name, or a slot without a text in either language, keeps the name from
        // the file.
        if (slot < shipped.size() && !shipped[slot].empty() && tool.Name.str() == shipped[slot])
            RenameTool(tool, names[slot]);
        table[slot] = tool;
        changed = true;
    }
    if (changed) WriteParamSection(kToolTableSection, table.data(), kToolTableBytes);
}

// Slot i is message 5283 + i in the language loaded at the time of the call, so a result kept
// across a language switch still holds the old names.
std::vector<std::string> StarterToolNames() {
    std::vector<std::string> names(kStarterToolNames);
    for (int i = 0; i < kStarterToolNames; ++i) {
        const int16_t number = static_cast<int16_t>(kMsgFirstStarterName + i);
        const std::string text = GetMessageText(number, -39);
        // A number without a text reads as the number itself.
        if (text != std::to_string(number)) names[static_cast<size_t>(i)] = text;
    }
    return names;
}

// Expects in before the result of StarterToolNames from before the language switch and must run
// after it, as the new names are fetched here. Tools whose names differ from the old starter name
// of their slot are left alone.
void RenameStarterTools(const std::vector<std::string>& before) {
    const std::vector<std::string> after = StarterToolNames();
    std::vector<TToolRecord> table = ReadToolTable();
    bool changed = false;
    for (size_t i = 0; i < before.size() && i < after.size() && i < table.size(); ++i) {
        if (before[i].empty() || table[i].Name.str() != before[i]) continue;
        // RenameTool stands first so that it is called for each matching tool; the other way
        // round, the first success would skip the rest.
        changed = RenameTool(table[i], after[i]) || changed;
    }
    if (changed) WriteParamSection(kToolTableSection, table.data(), kToolTableBytes);
}

bool LoadStartToolsIntoEmptyTable() {
    // Looks at the whole table, while LoadStartTools itself asks only up to tool 49.
    if (AnyToolDefined(kToolCount - 1)) return false;
    LoadStartTools();
    // LoadStartTools gives no result, so the table is asked again whether tools have arrived.
    return AnyToolDefined(kToolCount - 1);
}

void SaveToolSet(int16_t first) {
    // The limits keep all ten tools of the set inside the table: 190 + 9 = 199 is the last one.
    if (first < 50 || first > 190) return;
    const TNote kept = DrawingNote();
    DrawingNote().fill(0);
    const std::string name = SelectFile(LibraryFolder(), ".WZB", kLibraryFileKind, kSaveMode);
    // Here the drawing's note is put back before writing, and the file receives that same note,
    // unlike in SaveToolLibrary, which writes the one from the file selection.
    DrawingNote() = kept;
    if (name.empty()) return;
    StoreLibraryFolder(name);
    const std::vector<TToolRecord> table = ReadToolTable();
    WriteLibraryFile(name, kept, &table[static_cast<size_t>(first)], kToolSetCount * kRecordBytes);
}

void LoadToolSet(int16_t first) {
    if (first < 50 || first > 190) return;
    const std::string name = SelectFile(LibraryFolder(), ".WZB", kLibraryFileKind, kOpenMode);
    if (name.empty()) return;
    StoreLibraryFolder(name);
    std::vector<TToolRecord> table = ReadToolTable();
    std::vector<TToolRecord> set(kToolSetCount);
    // Asks for no more than one set, so from a longer library only the first ten records are used,
    // whatever tools they were there.
    const int32_t read = ReadLibraryFile(name, set.data(), kToolSetCount * kRecordBytes);
    const int32_t whole = read / static_cast<int32_t>(kRecordBytes);
    for (int32_t k = 0; k < whole; ++k)
        if (SaneRecord(set[static_cast<size_t>(k)])) table[static_cast<size_t>(first + k)] = set[static_cast<size_t>(k)];
    WriteParamSection(kToolTableSection, table.data(), kToolTableBytes);
}

// ---- Tools in tool headers ------------------------------------------------------------------------

void ReadToolHeaderRecord(const TVectorRecord& r, TToolRecord& tool) {
    // The shared decoding comes first and decides whether the record belongs to a tool header at
    // all; only then are the fields added that it leaves to this method.
    if (!ApplyToolHeaderRecord(r, tool)) return;
    switch (r.Op) {
        case op::ToolBall: tool.Pen = GetColourRecordColour(r); break;
        case op::ToolFunction:
            // A function code of 40 gives 40; negative codes, codes from 256 up and values that
            // are not numbers give 0.
            tool.SourceKind = static_cast<uint8_t>(RoundedOrZero(r.X, 256));
            tool.SourceFlags = static_cast<uint8_t>(RoundedOrZero(r.Y, 256));
            break;
        case op::ToolSpeed:
            // A number outside 0..65535 (once rounded) is taken as tool 0, not clamped.
            tool.WSt = static_cast<uint16_t>(RoundedOrZero(r.Z, 65536));
            tool.RadiusClamped = 0;
            break;
        default: break;
    }
}

// Decodes one header already in memory, looking at no more than 13 records, which is a header with
// its end record. It starts from a default record, so fields without a record keep their defaults.
// The values are not checked for plausibility here, unlike in ReadFirstToolOfFile.
void ReadToolFromRecords(const TVectorRecord* records, size_t count, TToolRecord& tool) {
    InitToolRecord(tool, 0);
    for (size_t i = 0; i < std::min<size_t>(count, 13); ++i) {
        ReadToolHeaderRecord(records[i], tool);
        if (records[i].Op == 157) break;
    }
    const std::string name = tool.Name.str();
    // SetNamePart stores a zero byte as the eleventh character of a name part, so the name is cut
    // at the first zero; without one it stays whole.
    tool.Name = name.substr(0, name.find('\0'));
}

// Reads block by block until the first op-157 record. The tool is filled across blocks, so a
// header that lies over a block border is still read completely. A file that does not open, or one
// with implausible values, gives the default record.
void ReadFirstToolOfFile(const std::string& fileName, TToolRecord& tool) {
    InitToolRecord(tool, 0);
    uint8_t channel = 0;
    OpenChannel(fileName, kVectorRead, channel, kReadOnly);
    if (channel == 0) return;
    RecordBufferHold lease;
    bool done = false;
    uint16_t read = 0;
    do {
        ReadChannel(channel, kBlockRecords, read);
        for (uint16_t i = 0; i < read && !done; ++i) {
            const TVectorRecord& r = RecordBuffer[i];
            if (r.Op >= 150 && r.Op <= 157) ReadToolHeaderRecord(r, tool);
            done = r.Op == 157;
        }
    } while (!done && read == kBlockRecords);
    // Reading can stop in the middle of the file, since later headers are of no interest here.
    CloseChannel(channel);
    if (!SaneRecord(tool)) InitToolRecord(tool, 0);
}

// The channel must stand at record 0, because the positions are counted from the start of this
// reading. The caller should fill tools with default records beforehand: only what the header
// records carry is overwritten, and the rest stays as it was passed in.
void ReadToolHeadersOfChannel(std::vector<TToolRecord>& tools, std::vector<int32_t>& positions, int16_t& count,
                              uint8_t channel, bool* moreHeaders) {
    tools.resize(kToolCount);
    positions.assign(kToolCount, 0);
    ShowStatusText(GetMessageText(kMsgReadingTools, -40));
    count = 0;
    bool more = false;
    RecordBufferHold lease;
    int32_t before = 0;
    uint16_t read = 0;
    do {
        ReadChannel(channel, kBlockRecords, read);
        for (uint16_t i = 0; i < read; ++i) {
            const TVectorRecord& r = RecordBuffer[i];
            if (r.Op < 150 || r.Op > 157) continue;
            // Once the list is full, count no longer grows and further headers are decoded into
            // this one extra slot, which is not part of the counted tools.
            TToolRecord& tool = tools[static_cast<size_t>(count)];
            if (r.Op == 150) {
                if (count == kMostFileTools && positions[static_cast<size_t>(count)] != 0) more = true;
                // The position is that of the op-150 record, not the block start, which lies
                // kHeaderLead records earlier.
                positions[static_cast<size_t>(count)] = before + i;
            }
            ReadToolHeaderRecord(r, tool);
            if (r.Op == 157) {
                // An implausible tool is still counted, with default values, so that tools and
                // positions stay in step and no block is lost when sorting.
                if (!SaneRecord(tool)) DefaultToolRecord(tool, count);
                // A tool counts only when its op-157 record has been seen; a header broken off
                // before it is overwritten by the next one.
                if (count < kMostFileTools) ++count;
                else more = true;
            }
        }
        // Makes the index within a block a record number of the file: record 5 of the block after
        // 1000 records is 1005.
        before += read;
    } while (read == kBlockRecords && count <= kMostFileTools);
    ClearStatusLine();
    if (moreHeaders) *moreHeaders = more;
}

void ReadToolsOfFile(const std::string& fileName, std::vector<TToolRecord>& tools, int16_t& count) {
    tools.resize(kToolCount);
    // Gives each slot a default record before the file is opened, so the caller has a usable list
    // even when count comes back as 0.
    for (int16_t i = 0; i < kToolCount; ++i) DefaultToolRecord(tools[static_cast<size_t>(i)], i);
    count = 0;
    uint8_t channel = 0;
    OpenChannel(fileName, kVectorRead, channel, kReadOnly);
    if (channel == 0) return;
    std::vector<int32_t> positions;
    ReadToolHeadersOfChannel(tools, positions, count, channel);
    CloseChannel(channel);
}

// Here n is the position of the op-150 record as ReadToolHeadersOfChannel gives it. Array element
// k stands for op 150 + k. The eight records are read first and only tool values replaced, so the
// op-154 record and the function code and flags in the op-155 record stay as they are.
void WriteToolHeaderAtChannel(uint8_t channel, int32_t n, const TToolRecord& tool) {
    TVectorRecord r[kToolRecordsInHeader];
    SeekChannel(channel, n);
    uint16_t read = 0;
    {
        RecordBufferHold lease;
        ReadChannel(channel, kToolRecordsInHeader, read);
        // A position that does not lead to an op-150 record, or fewer than eight records up to the
        // end of the file, writes nothing.
        if (read != kToolRecordsInHeader || RecordBuffer[0].Op != 150) return;
        std::memcpy(r, RecordBuffer, sizeof r);
        r[0].X = tool.SnR;
        r[0].Y = tool.FrS;
        r[0].Z = tool.FWi;
        r[1].X = tool.FrK;
        r[1].Y = 0;
        const uint32_t rgb = PenToRgb(tool.Pen);
        // The colour goes in bit for bit; assigning it to the float field would convert the
        // number.
        std::memcpy(&r[1].Z, &rgb, 4);
        PutHeaderNamePart(r[2], tool.Name.str(), 0);
        // The two parts cover 20 characters; the rest of a longer name is not kept in the header.
        PutHeaderNamePart(r[3], tool.Name.str(), 10);
        r[5].Z = tool.EVZ;
        r[6].X = tool.VXY;
        r[6].Y = tool.FEt;
        r[6].Z = tool.Off;
        r[7].X = tool.Spd;
        r[7].Y = tool.StZ;
        r[7].Z = static_cast<float>(tool.WSt);
        std::memcpy(RecordBuffer, r, sizeof r);
        // Reading has moved the channel on by eight records, so it must be set back before the
        // records are written over the old ones.
        SeekChannel(channel, n);
        uint16_t written = 0;
        WriteChannel(channel, kToolRecordsInHeader, written);
    }
}

void WriteToolHeaderAt(const std::string& fileName, int32_t n, const TToolRecord& tool) {
    uint8_t channel = 0;
    // Opened for reading and writing, as the header is first read and then changed in place.
    OpenChannel(fileName, kVectorRead, channel, 2);
    if (channel == 0) return;
    WriteToolHeaderAtChannel(channel, n, tool);
    CloseChannel(channel);
}

void EditToolsOfFile(const std::string& fileName) {
    std::vector<TToolRecord> tools(kToolCount);
    for (int16_t i = 0; i < kToolCount; ++i) DefaultToolRecord(tools[static_cast<size_t>(i)], i);
    uint8_t channel = 0;
    OpenChannel(fileName, kVectorRead, channel, 2);
    if (channel == 0) return;
    std::vector<int32_t> positions;
    int16_t count = 0;
    ReadToolHeadersOfChannel(tools, positions, count, channel);
    if (count == 0) {
        ShowErrorMessage(kMsgNoObjects);
    } else {
        // A copy of the tools as read, to find out after the dialog which of them the user
        // changed.
        const std::vector<TToolRecord> read = tools;
        int16_t index = 0;
        if (ChooseToolFromList(kMsgToolsOfFile, tools.data(), index, static_cast<int16_t>(count - 1), 0)) {
            // Only the tools that were edited are written: a header whose tool could not be
            // read sanely keeps its own values.
            for (int16_t i = 0; i < count; ++i) {
                const size_t k = static_cast<size_t>(i);
                // Compares whole records, so a change in any field has the header rewritten.
                // Cancelling the dialog skips this loop and leaves the file as it was.
                if (std::memcmp(&tools[k], &read[k], sizeof(TToolRecord)) != 0)
                    WriteToolHeaderAtChannel(channel, positions[k], tools[k]);
            }
        }
    }
    CloseChannel(channel);
    ClearKeyQueue();
}

// Uses the list dialog for a single tool: it goes into slot 0, and the last selectable index is 0.
// The caller's record changes only when the dialog is accepted.
bool EditOneTool(TToolRecord& tool) {
    std::vector<TToolRecord> tools(kToolCount);
    for (int16_t i = 0; i < kToolCount; ++i) DefaultToolRecord(tools[static_cast<size_t>(i)], i);
    tools[0] = tool;
    int16_t index = 0;
    if (!ChooseToolFromList(kMsgToolsOfFile, tools.data(), index, 0, 0)) return false;
    tool = tools[0];
    return true;
}

// A layer file with tool records of its own has those edited; otherwise the tool table opens at
// the current layer.
void EditToolOfCurrentLayer() {
    const std::string name = CurrentLayerFileName();
    if (HasToolRecords(name)) EditToolsOfFile(name);
    else EditToolTable(CurrentLayer, 2);
}

// ---- Sorting -------------------------------------------------------------------------------------

std::vector<int> ToolBlockOrder(const std::vector<TToolRecord>& tools, int16_t key) {
    const int n = static_cast<int>(tools.size());
    std::vector<int> order;
    // Key 14 compares nothing and just reverses the order of the blocks.
    if (key == 14) {
        for (int i = n - 1; i >= 0; --i) order.push_back(i);
        return order;
    }
    std::vector<bool> written(static_cast<size_t>(n), false);
    for (int round = 0; round < n; ++round) {
        int best = -1;
        for (int i = 0; i < n; ++i) {
            if (written[static_cast<size_t>(i)]) continue;
            const TToolRecord& t = tools[static_cast<size_t>(i)];
            if (best < 0 || Before(t, tools[static_cast<size_t>(best)], key) ||
                Equal(t, tools[static_cast<size_t>(best)], key))
                best = i;  // of equal keys the later block
        }
        written[static_cast<size_t>(best)] = true;
        order.push_back(best);
    }
    return order;
}

bool SortToolBlocksOfFile(const std::string& fileName, int16_t key) {
    // Refuses other keys before the file is touched; KeyOf would give 0 for them, and the blocks
    // would merely be reversed.
    if (key < 1 || key > 14) return false;
    uint8_t in = 0;
    OpenChannel(fileName, kVectorRead, in, kReadOnly);
    if (in == 0) return false;
    std::vector<TToolRecord> tools(kToolCount);
    for (int16_t i = 0; i < kToolCount; ++i) DefaultToolRecord(tools[static_cast<size_t>(i)], i);
    std::vector<int32_t> positions;
    int16_t count = 0;
    bool more = false;
    ReadToolHeadersOfChannel(tools, positions, count, in, &more);
    // With more headers than the list holds, the last known block would reach to the end of the
    // file and take the unlisted ones along, so such a file is left unsorted.
    if (count == 0 || count == 1 || more) {
        CloseChannel(in);
        ShowWarning(GetMessageText(more ? kMsgTooManyTools : count == 0 ? kMsgNoTool : kMsgOneTool, -40));
        return false;
    }
    // ToolBlockOrder sorts the whole vector, so the default records behind the tools found must go
    // first.
    tools.resize(static_cast<size_t>(count));
    WarnConflictingToolNumbers(tools, count);
    const int32_t total = GetRecordCount(fileName);
    // Despite its extension this is the work file: it receives the sorted blocks and takes the
    // place of the original at the end.
    const std::string backup = ChangeExtension(fileName, ".BAK");
    uint8_t out = 0;
    OpenChannel(backup, kVectorNew, out, 2);
    if (out == 0) {
        CloseChannel(in);
        return false;
    }
    {
        RecordBufferHold lease;
        // What stands before the first block stays in front: a path layer may begin with
        // records the NC output acts on (a pen or rotary record), and the job list's own
        // reordering keeps them too.
        const int32_t firstStart = std::max<int32_t>(0, positions[0] - kHeaderLead);
        CopyRecords(in, out, 0, firstStart);
        for (int b : ToolBlockOrder(tools, key)) {
            const int32_t start = std::max<int32_t>(0, positions[static_cast<size_t>(b)] - kHeaderLead);
            // A block reaches to the start of the next header in the file, the last one to the
            // end. With op-150 records at 4, 60 and 130 and 200 records in total, the blocks are 0
            // to 55, 56 to 125 and 126 to 199.
            const int32_t end =
                b + 1 < count ? std::max<int32_t>(0, positions[static_cast<size_t>(b + 1)] - kHeaderLead) : total;
            CopyRecords(in, out, start, end);
        }
    }
    CloseChannel(in);
    CloseChannel(out);
    // Checked only after both channels are closed, so that errors while closing count too. The
    // original has only been read so far, and dropping the work file keeps its old order.
    if (CalcErrorCode != 0) {
        DeleteFileIfExists(backup);
        return false;
    }
    RenameFileTo(backup, fileName);
    return true;
}

// The place in the menu is the key: item k of the array gives key k + 1, so the order here must
// match KeyOf, Before and ToolBlockOrder. Leaving the menu without a choice gives 0.
void ChooseToolSortKey(int16_t& key) {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    ReadMouse(CursorX, CursorY);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 48);
    menu.Title = GetMessageText(2622, -40);
    TChoiceMenuInfoLines explanation;
    for (int k = 0; k < 3; ++k) explanation[k] = GetMessageText(static_cast<int16_t>(2619 + k), -39);
    // The menu holds only a pointer, so the texts must live until RunChoiceMenu has returned.
    menu.InfoLines = &explanation;
    const struct {
        int16_t text;
        const char* picture;
    } items[14] = {{2623, "_WZTYPAUSW"}, {2624, "_WZTYPAUSW"}, {542, "WerkzNam"}, {2901, "WERKZSNR"},
                   {2902, "WerkzFrS"},   {2903, "WerkzFrK"},   {2904, "WerkzFWi"}, {2905, "WerkzOff"},
                   {2906, "WerkzFEt"},   {2907, "WerkzVXY"},   {2908, "WerkzEVZ"}, {2909, "WerkzSpd"},
                   {2910, "WerkzStZ"},   {1502, "SchiebeXY"}};
    for (int k = 0; k < 14; ++k) {
        menu.Items[k] = GetMessageText(items[k].text, -40);
        menu.ItemPictures[k] = items[k].picture;
    }
    RunChoiceMenu(menu);
    key = menu.Choice > 0 && menu.Choice <= 14 ? menu.Choice : 0;
}

void SortToolBlocksByChoice(const std::string& fileName) {
    int16_t key = 0;
    ChooseToolSortKey(key);
    // Key 0 means that nothing was chosen, and the file is not opened.
    if (key != 0) SortToolBlocksOfFile(fileName, key);
}

}  // namespace zevo
