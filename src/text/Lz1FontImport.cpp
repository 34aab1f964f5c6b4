/*
 * Turns LZ1 archives into fonts: the directory is read first, then each glyph code is looked up in
 * it, its records are extracted, measured and written out, and the finished file becomes the
 * current font. ImportLz1Font and ConvertLz1FontBatch both lead to ConvertLz1Font, the first with
 * the shared FontEditorState, the second with a fresh state for each archive. The directory and
 * the records are read in two separate openings, linked by recordBase, the offset that
 * ReadLz1Directory works out. Measuring changes the global CurveResolution for a moment.
 */
#include "text/Lz1FontImport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/CharacterSetFile.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/EventLog.h"
#include "core/FolderSections.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/RecordFiles.h"
#include "core/VectorFileServices.h"
#include "text/ConvertedFontFile.h"
#include "text/FontEditorCommands.h"
#include "text/FontList.h"
#include "text/GlyphRendering.h"
#include "text/HzeFont.h"
#include "ui/FileDlg.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/StatusLine.h"
#include "ui/ViewFurniture.h"

namespace zevo {

namespace {

constexpr int32_t kEntryBytes = 20;
constexpr int32_t kRecordBytes = 13;
constexpr int32_t kBlockRecords = 300;
constexpr float kSpaceAdvance = 3.0f;

// Compares the expanded paths as text, ignoring case. The casts matter because tolower is
// undefined for negative char values.
bool SameFile(const std::string& a, const std::string& b) {
    const std::string x = ExpandPath(a), y = ExpandPath(b);
    return x.size() == y.size() &&
           std::equal(x.begin(), x.end(), y.begin(), [](char p, char q) { return std::tolower(static_cast<unsigned char>(p)) == std::tolower(static_cast<unsigned char>(q)); });
}

// The records of the first entry of code, with the op changes; refused ops are shown.
void ExtractLz1Character(TFileVar& archive, const std::vector<TLz1Entry>& entries, int64_t recordBase, uint16_t code,
                         std::vector<TVectorRecord>& records) {
    records.clear();
    const auto entry = std::find_if(entries.begin(), entries.end(), [code](const TLz1Entry& e) { return e.Code == code; });
    if (entry == entries.end() || entry->RecordCount <= 0 || entry->FirstRecord < 1) return;
    // Record numbers count from 1. With two directory entries recordBase is 44, so record 3 starts
    // at 44 + 13 * 2 = 70.
    const int64_t start = recordBase + int64_t{kRecordBytes} * (entry->FirstRecord - 1);
    const int64_t size = FileSizeOf(archive);
    if (start >= size) return;
    // Only whole records count: a file of 100 bytes with the start at 70 has room for (100 - 70) /
    // 13 = 2, and the 4 bytes left over are ignored.
    const int64_t count = std::min<int64_t>(entry->RecordCount, (size - start) / kRecordBytes);
    SeekFile(archive, start);
    TVectorRecord block[kBlockRecords];
    for (int64_t left = count; left > 0;) {
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(left, kBlockRecords));
        int32_t done = 0;
        // The bytes land directly in the array, so TVectorRecord must keep the packed 13-byte
        // layout of the archive.
        BlockReadLong(archive, block, n * kRecordBytes, done);
        const int32_t whole = std::max(done, 0) / kRecordBytes;
        for (int32_t k = 0; k < whole; ++k) {
            TVectorRecord r = block[k];
            switch (r.Op) {
                case op::Point:
                case op::ContourStart: break;
                case 14: r.Op = 18; break;
                case 15: r.Op = 17; break;
                default:
                    // One message appears for each refused record; the continue goes to the next
                    // record and so skips the push_back.
                    ShowError(GetMessageText(kMsgLz1RefusedRecord, -40));
                    continue;
            }
            records.push_back(r);
        }
        // A short read ends the character with the whole records received so far.
        if (whole < n) break;
        left -= n;
    }
}

}  // namespace

void ReadLz1Directory(const std::string& archive, std::vector<TLz1Entry>& entries, int64_t& recordBase) {
    entries.clear();
    recordBase = 0;
    if (archive.empty() || !FileExistsPlain(archive)) return;
    TFileVar f;
    AssignFileChecked(f, archive);
    ResetFileChecked(f, 1, 0);
    if (!f.IsOpen()) return;
    const int64_t size = FileSizeOf(f);
    int32_t n = 0, done = 0;
    BlockReadLong(f, &n, 4, done);
    if (done == 4 && n > 0 && n <= kLz1MaxEntries) {
        // Taken from the stated count, not from the entries really read. With n = 3 and a file of
        // 50 bytes, two entries are kept but recordBase is 64; ExtractLz1Character then finds each
        // start beyond the end and returns no records.
        recordBase = 4 + int64_t{kEntryBytes} * n;
        const int32_t whole = static_cast<int32_t>(std::min<int64_t>(n, (size - 4) / kEntryBytes));
        std::vector<uint8_t> bytes(static_cast<size_t>(whole) * kEntryBytes);
        BlockReadLong(f, bytes.data(), static_cast<int32_t>(bytes.size()), done);
        const int32_t read = std::max(done, 0) / kEntryBytes;
        for (int32_t k = 0; k < read; ++k) {
            const uint8_t* e = bytes.data() + size_t(k) * kEntryBytes;
            TLz1Entry entry;
            // The fields are copied out at their file offsets, since TLz1Entry does not have the
            // layout of an entry. Bytes 2-3, 8-11 and 16-19 are not used.
            std::memcpy(&entry.Code, e, 2);
            std::memcpy(&entry.FirstRecord, e + 4, 4);
            std::memcpy(&entry.RecordCount, e + 12, 4);
            entries.push_back(entry);
        }
    }
    CloseFileChecked(f);
}

float MeasureLz1GlyphWidth(const std::vector<TVectorRecord>& records) {
    // A character without records has no width; flattening nothing would only set up
    // (and clear) a curve buffer for each of them.
    if (records.empty()) return 0.0f;
    // Saved here and put back right after the flattening, so that the step count set for other
    // drawing survives the measurement.
    const uint8_t resolution = CurveResolution;
    CurveResolution = 10;
    std::vector<TVectorRecord> points;
    FlattenGlyphRecords(records.data(), records.size(), points);
    CurveResolution = resolution;
    double width = -100;
    bool afterMove = false;
    double moveX = 0;
    for (const TVectorRecord& p : points) {
        if (p.Op == op::ContourStart) {
            // A move counts only once a point follows it. Moves to 9 and then 2 with a point at 5
            // give the width 5; a move at the very end adds nothing.
            afterMove = true;
            moveX = p.X;
            continue;
        }
        if (afterMove) width = std::max(width, moveX);
        afterMove = false;
        width = std::max<double>(width, p.X);
    }
    return static_cast<float>(std::max(width, 0.0));
}

void ConvertLz1Font(TFontEditorState& font) {
    // A copy, because font.FontFile is overwritten with the new font's name at the end.
    const std::string archive = font.FontFile;
    std::vector<TLz1Entry> entries;
    int64_t recordBase = 0;
    ReadLz1Directory(archive, entries, recordBase);
    const std::string targetName = GetFileNamePart(archive, 'N') + ".HZE";
    const std::string target = ExpandPath(targetName);
    WriteEventLog(CommandCode, archive);
    WriteEventLog(CommandCode, target);
    WriteStatusLine(0, "Read " + archive, kColourWhite, kColourBlack);
    WriteStatusLine(1, "Write " + target, kColourWhite, kColourBlack);
    TConvertedFontFile out;
    if (!out.Begin(target)) return;
    TFileVar f;
    // Without entries the archive stays closed, and the loop below still ends each code, with no
    // records.
    if (!entries.empty()) {
        AssignFileChecked(f, archive);
        ResetFileChecked(f, 1, 0);
    }
    StartProgress(224);
    std::vector<TVectorRecord> records;
    for (uint16_t code = kFirstGlyphCode; code <= kLastGlyphCode; ++code) {
        StepProgressBar(code - kFirstGlyphCode);
        records.clear();
        if (f.IsOpen()) ExtractLz1Character(f, entries, recordBase, code, records);
        const float width = MeasureLz1GlyphWidth(records);
        for (const TVectorRecord& r : records) out.PutRecord(r);
        // EndCode closes the records put since the previous code, so it must follow them and is
        // called for empty codes too. The space keeps any records it has; only its advance is
        // replaced.
        out.EndCode(code, code == 32 ? kSpaceAdvance : width);
    }
    if (f.IsOpen()) CloseFileChecked(f);
    // The state and the current font change only after the output is complete; an earlier return
    // leaves both as they were. The new file name is set before the reload, which takes no name
    // itself.
    if (!out.Finish()) return;
    font.FontFile = targetName;
    font.Loaded = kFontLoaded;
    SetCharacterSetFileName(target);
    ReloadCurrentFont();
}

// A cancelled selection leaves FontEditorState untouched. Otherwise the font list opens after the
// conversion, whatever its outcome.
void ImportLz1Font() {
    const std::string name = SelectFileInStoredFolder(kFontImportFolderSection, ".LZ1", 0, 0);
    if (name.empty()) return;
    FontEditorState.FontFile = name;
    ConvertLz1Font(FontEditorState);
    RunFontListMenu();
}

// The chosen file only supplies the folder; the search then goes through the archives in it, the
// chosen one included.
void ConvertLz1FontBatch() {
    WriteStatusLine(0, GetMessageText(kMsgLz1BatchFolder, -39), kColourWhite, kColourBlack);
    const std::string chosen = SelectFileInStoredFolder(kExportFolderSection, ".LZ1", 0, 0);
    if (chosen.empty()) return;
    const std::string folder = GetFileNamePart(chosen, 'D');
    int counter = 0;
    auto showCounter = [&] {
        char digits[8];
        // The remainder keeps the number within three digits and the buffer: 7 shows as "  7",
        // 1000 as "  0".
        std::snprintf(digits, sizeof digits, "%3d", counter % 1000);
        WriteStatusLine(0, std::string(digits) + " " + GetMessageText(kMsgLz1BatchDone, -39), kColourWhite, kColourBlack);
    };
    TSearchRec rec;
    int found = FindFirstEntry(folder + "*.LZ1", 32, rec);
    // Escape is tested between archives, so a conversion under way runs to its end.
    while (found == 0 && !EscapePressed()) {
        ClearGraphicArea();
        WriteStatusLine(0, GetMessageText(kMsgLz1BatchFolder, -39) + " " + folder, kColourWhite, kColourBlack);
        const std::string base = GetFileNamePart(rec.name, 'N');
        WriteStatusLine(1, GetMessageText(kMsgLz1BatchFile, -39) + " " + base, kColourWhite, kColourBlack);
        TFontEditorState state;
        state.FontFile = folder + rec.name;
        ConvertLz1Font(state);
        // ConvertLz1Font writes into the current folder, so the result has to be moved. The file
        // there is erased only when the copy reports success; after a failed copy the font remains
        // in the current folder.
        const std::string here = ExpandPath(base + ".HZE"), beside = folder + base + ".HZE";
        // With the archives in the current folder the result already lies beside its
        // archive: copying it onto itself and deleting "the copy" would lose it.
        if (!SameFile(here, beside) && CopyFileBytesAppend(here, beside, false)) EraseQuiet(here);
        ++counter;
        showCounter();
        found = FindNextEntry(rec);
    }
    FindCloseEntry(rec);
    showCounter();
}

}  // namespace zevo
