/*
 * Saves a drawing or a vector file as one sectioned project file and loads such a file as a new
 * drawing or into the present one. The writer puts a provisional header, appends the sections
 * while noting each start in its header copy, then writes the header again at offset 0 and renames
 * the temporary file. The reader has LocateSldSections turn the header into section bounds, then
 * hands one TSldRead from step to step, which carries the open file, the bounds and the flags for
 * cancel and write failure. Font questions come before anything in the drawing changes, and the
 * property block comes before the vectors, because its renumbering is applied to them.
 */
#include "core/ErrorNumbers.h"
#include "core/WorkFiles.h"
#include "shell/ProjectFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/CodePage.h"
#include "core/Colours.h"
#include "core/EventLog.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/SaveErrors.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "platform/Files.h"
#include "reliefmodel/PropertyBlocks.h"
#include "reliefmodel/PropertyStore.h"
#include "shell/ProjectServices.h"
#include "shell/VectorFileLoad.h"
#include "text/FontList.h"
#include "tooltable/ToolTable.h"
#include "ui/CurrentLayer.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"
#include "ui/ZoomCommands.h"

namespace zevo {

namespace {

constexpr int32_t kRecordSize = sizeof(TVectorRecord);
// A frame file shorter than this counts as no frame: WriteSldFile then stores an empty frame
// section and clears SignFrame.Op1 in the written header.
constexpr int32_t kMinFrameBytes = 40;

std::string Message(int16_t number) { return GetMessageText(number, -static_cast<int16_t>(kMessageTextLength)); }

// Equal neighbours pass, so an empty section is valid; one offset smaller than its predecessor
// refuses the file.
bool Ordered(std::initializer_list<int64_t> values) {
    return std::is_sorted(values.begin(), values.end());
}

}  // namespace

// One filter for both directions: WriteLayers does not save an op missing here and
// ReadVectorSection does not store it. The pen record put before each layer bypasses it, and the
// reader handles pen records before asking, so a new op must be added here to survive a save and a
// load.
bool IsProjectVectorOp(uint8_t o) {
    switch (o) {
        case 1: case 5: case 6: case 7: case 9: case 10: case 11: case 12: case 17: case 18: case 27:
        case 131: case 132:
            return true;
        default:
            return o >= 150 && o <= 158;
    }
}

// ---- Section bounds ------------------------------------------------------------------

bool LocateSldSections(TSignParams& h, int64_t size, TSldSections& s) {
    // The sections lie back to back, so the bounds follow from the header's offsets alone. Header
    // fields that a version does not supply are filled in h on the way, which is why h is not
    // const.
    s = TSldSections{};
    // The line count is checked before it is multiplied or used as a loop limit; a negative one
    // would move LinesEnd in front of the header's end.
    if (size < kSignParamsSize || h.LineCount < 0 || h.LineCount > kMaxTextLines) return false;
    s.LinesEnd = kSignParamsSize + static_cast<int64_t>(h.LineCount) * kTextLineSize;
    // A start behind the end of the file is pulled back to it: with 5000 bytes and a stored 9000
    // the vectors start at 5000. A start inside the text lines is refused by the next check.
    s.VectorStart = std::min<int64_t>(h.VectorStart, size);
    if (s.VectorStart < s.LinesEnd) return false;

    const uint8_t version = h.Version;
    if (version >= 4 && version <= 10) {
        // Each stored offset serves twice, as the end of one section and the start of the next;
        // Ordered then checks that they never run backwards or past the file.
        s.VectorEnd = s.GuideStart = h.GuideLineStart;
        s.GuideEnd = s.ToolStart = h.ToolStart;
        // Version 4 ends with the tool records: they run to the end of the file, and frame and
        // properties become empty sections there.
        if (version == 4) {
            if (!Ordered({s.VectorStart, h.GuideLineStart, h.ToolStart, size})) return false;
            s.ToolEnd = s.FrameStart = s.FrameEnd = s.PropertyStart = s.PropertyEnd = size;
            h.PropertyStart = static_cast<int32_t>(size);
            h.Wa = 1.0f;
            h.LayoutDistance = 3.0f;
            return true;
        }
        if (!Ordered({s.VectorStart, h.GuideLineStart, h.ToolStart, h.FrameStart, h.PropertyStart, h.PropertyEnd, size}))
            return false;
        s.ToolEnd = s.FrameStart = h.FrameStart;
        s.FrameEnd = s.PropertyStart = h.PropertyStart;
        s.PropertyEnd = h.PropertyEnd;
        // Versions 5 to 7 get the fixed distance whatever their header holds; version 4 got it
        // above.
        if (version <= 7) h.LayoutDistance = 3.0f;
        return true;
    }
    // Versions this program does not know place everything behind 77 in the vectors.
    s.VectorEnd = s.GuideStart = s.GuideEnd = s.ToolStart = s.ToolEnd = size;
    s.FrameStart = s.FrameEnd = s.PropertyStart = s.PropertyEnd = size;
    // The local copy still holds the number from the file; h.Version is about to be overwritten.
    // Only 11 to 20 lead to the warning in LoadSldFile, other unknown numbers load without it.
    s.NewerVersion = version >= 11 && version <= 20;
    h.PropertyStart = static_cast<int32_t>(size);
    h.Wa = 1.0f;
    // As version 3 the header takes the branches for old versions when LoadSldFile opens it as a
    // new drawing, among them the one that clears SignFrame.Op1.
    h.Version = 3;
    return true;
}

// ---- Writing -----------------------------------------------------------------------------

namespace {

// The open target of a write; a short write marks it failed.
struct TSldTarget {
    TFileVar file;
    // Stays set once a write came short, so the writers need not check each Put; WriteSldFile
    // looks at it once before the rename.
    bool failed = false;

    void Put(const void* data, int64_t count) {
        // An empty section or the zero bytes of a last read are no write and no failure.
        if (count <= 0) return;
        int32_t written = 0;
        BlockWriteLong(file, data, static_cast<int32_t>(count), written);
        if (written < count) failed = true;
    }
    // The byte offset of the next write, taken between sections to fill the header's section
    // starts.
    int32_t Position() { return FilePosChecked(file); }
};

// Mode 255: the active text lines of "HS01.TMP" (as many as the header counts, until a
// frame comes short). Returns the number written.
int16_t WriteTextLines(TSldTarget& target, int16_t lineCount) {
    TFileVar in;
    AssignFileChecked(in, SignTextFileName());
    ResetFileChecked(in, 1, 0);
    // Without a sign text file the project is saved with no lines rather than refused.
    if (!in.IsOpen()) return 0;
    int16_t written = 0;
    SeekFile(in, kSignParamsSize);
    CheckIOResult();
    uint8_t record[kTextLineRecordSize];
    for (int16_t i = 0; i < std::min(lineCount, kMaxTextLines); ++i) {
        int32_t read = 0;
        BlockReadLong(in, record, kTextLineRecordSize, read);
        if (read < kTextLineRecordSize) break;
        TTextLine line;
        // Only the text line at the front of the record is saved. The frame data behind it stays
        // out of the project, and ReadTextLines writes a cleared frame when loading.
        std::memcpy(static_cast<void*>(&line), record, sizeof line);
        // Skipped lines leave no gap, so the result can be below the header's count: 5 counted
        // lines with one inactive give 4, and the written header must take that 4.
        if (!IsTextLineActive(line)) continue;
        target.Put(&line, sizeof line);
        ++written;
    }
    CloseFileChecked(in);
    return written;
}

// Modes 1 and 2: the bytes of the source file.
void CopySourceFile(TSldTarget& target, const std::string& sourceFile) {
    TFileVar in;
    AssignFileChecked(in, sourceFile);
    ResetFileChecked(in, 1, 0);
    if (!in.IsOpen()) return;
    std::vector<uint8_t> block(65535);
    for (;;) {
        int32_t read = 0;
        BlockReadLong(in, block.data(), static_cast<int32_t>(block.size()), read);
        target.Put(block.data(), read);
        // A source of exactly 65535 bytes needs a second read, which returns 0 and ends the loop.
        // A failed write ends it early, since the target is thrown away anyway.
        if (read < static_cast<int32_t>(block.size()) || target.failed) break;
    }
    CloseFileChecked(in);
}

// Mode 255: per layer with records a pen record and the kept records; the property
// number of every tagged contour start goes on the list.
void WriteLayers(TSldTarget& target) {
    constexpr int kReadRecords = 1000;
    constexpr int kWriteRecords = 5000;
    // One count for each of the layers 0 to 50; the loops stop at 50 even if MaxLayer is larger,
    // which keeps the index inside the array.
    int32_t counts[51] = {};
    int32_t total = 0;
    for (int n = 0; n <= MaxLayer && n <= 50; ++n) {
        // The division drops an incomplete record at the end of a layer file, and a layer without
        // one whole record counts as empty.
        counts[n] = GetFileSizeBytes(LayerFileName(n)) / kRecordSize;
        total += counts[n];
    }
    const bool progress = total >= 2;
    if (progress) StartProgress(total);
    std::vector<TVectorRecord> in(kReadRecords);
    std::vector<TVectorRecord> out;
    out.reserve(kWriteRecords);
    // Collects records and writes them in blocks of 5000; what is left in the buffer after the
    // last layer is written behind the loop.
    auto put = [&](const TVectorRecord& r) {
        if (out.size() == kWriteRecords) {
            target.Put(out.data(), static_cast<int64_t>(out.size()) * kRecordSize);
            out.clear();
        }
        out.push_back(r);
    };
    int32_t done = 0;
    for (int n = 0; n <= MaxLayer && n <= 50; ++n) {
        if (counts[n] == 0) continue;
        // Names the layer for all records up to the next pen record; ReadVectorSection changes its
        // layer file here. Empty layers get none.
        put(TVectorRecord{op::PenChange, static_cast<float>(n), 0.0f, 0.0f});
        TFileVar layer;
        AssignFileChecked(layer, LayerFileName(n));
        ResetFileChecked(layer, kRecordSize, 0);
        if (!layer.IsOpen()) {
            // The layer had records when it was counted, so failing to open it must spoil the
            // whole save: a project lacking a layer would otherwise replace the complete old one.
            target.failed = true;
            continue;
        }
        for (;;) {
            uint16_t read = 0;
            BlockReadChecked(layer, in.data(), kReadRecords, read);
            for (uint16_t i = 0; i < read; ++i) {
                const TVectorRecord& r = in[i];
                if (!IsProjectVectorOp(r.Op)) continue;
                // A contour start with Z at or below -1000 carries a property number in Z. The
                // numbers gathered here decide which properties WriteListedProperties stores, so
                // the layers have to be written before the property section.
                if (r.Op == op::ContourStart && r.Z <= -1000.0f) AddPropertyNumberOfTag(r.Z);
                put(r);
            }
            // Counts the records read, including those filtered out, because the total for the
            // progress bar was taken from the file sizes.
            done += read;
            if (progress) StepProgressBar(done);
            if (read < kReadRecords) break;
        }
        CloseFileChecked(layer);
    }
    target.Put(out.data(), static_cast<int64_t>(out.size()) * kRecordSize);
}

// The bytes of a whole file; empty when it cannot be read.
std::vector<uint8_t> ReadWholeBytes(const std::string& name) {
    std::vector<uint8_t> bytes;
    TFileVar f;
    AssignFileChecked(f, name);
    ResetFileChecked(f, 1, 0);
    if (!f.IsOpen()) return bytes;
    bytes.resize(static_cast<size_t>(std::max(FileSizeChecked(f), 0)));
    int32_t read = 0;
    if (!bytes.empty()) BlockReadLong(f, bytes.data(), static_cast<int32_t>(bytes.size()), read);
    // Cut to what really arrived, so a short read gives fewer bytes and not trailing zeros.
    bytes.resize(static_cast<size_t>(read));
    CloseFileChecked(f);
    return bytes;
}

}  // namespace

bool WriteSldFile(const std::string& sourceFile, const std::string& targetName, uint8_t mode) {
    // Must exist before WriteLayers adds numbers to it; each way out of this function frees it
    // again.
    NewPropertyNumberList();
    const std::string tempName = SaveTemporaryName(targetName);
    // Removes what an earlier save of the same target may have left under the temporary name.
    RemoveStaleSaveTemporary(targetName);
    TSldTarget target;
    AssignFileChecked(target.file, tempName);
    RewriteFileChecked(target.file, 1);
    if (!target.file.IsOpen()) {
        FreePropertyNumberList();
        ShowWriteErrorOf(targetName);
        return false;
    }

    // The header: the sign header with the plate, the margins and the version.
    TSignParams header = SignParams;
    const TWorldRect plate = PlateRect;
    const TWorldRect margins = PlateMargins;
    header.SignFrame = plate;
    // Top is the rectangle's Y2 and bottom its Y1; TakePlateFromHeader maps them back the same
    // way, so both places must change together.
    header.MarginLeft = margins.X1;
    header.MarginTop = margins.Y2;
    header.MarginRight = margins.X2;
    header.MarginBottom = margins.Y1;
    header.MarginFlags = std::min<uint8_t>(margins.Op1, 7);
    header.Version = kSldVersion;
    // Holds the place for the header: the offsets are not known yet, and the same bytes are
    // overwritten once all sections are written.
    target.Put(&header, kSignParamsSize);

    // The count comes from the lines actually written, as LocateSldSections computes the end of
    // the text section from it. Path files hold no text, so their vectors follow the header
    // directly.
    header.LineCount = mode == kSldProject ? WriteTextLines(target, SignParams.LineCount) : 0;

    header.VectorStart = target.Position();
    if (mode == kSldProject)
        WriteLayers(target);
    else
        CopySourceFile(target, sourceFile);

    header.GuideLineStart = target.Position();
    if (mode == kSldPathFileFull || mode == kSldProject) {
        uint8_t guides[kGuideLineBytes] = {};
        ReadParamSection(kGuideLineSection, guides, kGuideLineBytes);
        target.Put(guides, kGuideLineBytes);
        header.ToolStart = target.Position();
        std::vector<TToolRecord> tools(kToolCount);
        ReadParamSection(kToolTableSection, tools.data(), static_cast<uint16_t>(kToolCount * sizeof(TToolRecord)));
        // One tool record per layer: with MaxLayer 3 the slots 0 to 3 are stored. ReadToolRecords
        // relies on this and leaves the slots above alone.
        target.Put(tools.data(), static_cast<int64_t>(MaxLayer + 1) * static_cast<int64_t>(sizeof(TToolRecord)));
        header.FrameStart = target.Position();
        const std::string frameName = WorkFilePath(kFrameFile);
        if (GetFileSizeBytes(frameName) >= kMinFrameBytes) {
            const std::vector<uint8_t> frame = ReadWholeBytes(frameName);
            target.Put(frame.data(), static_cast<int64_t>(frame.size()));
        } else {
            // Changes only the header copy for the file; the plate of the running program keeps
            // its flag.
            header.SignFrame.Op1 = 0;
        }
        header.PropertyStart = target.Position();
        if (!WriteListedProperties(target.file)) target.failed = true;
        header.PropertyEnd = target.Position();
    } else {
        // Equal offsets make the four remaining sections empty, which Ordered accepts on loading.
        header.ToolStart = header.FrameStart = header.PropertyStart = header.PropertyEnd = header.GuideLineStart;
    }
    for (size_t i = 0; i < 14; ++i) header.Reserved105[i] = header.PropertyStart;

    SeekFile(target.file, 0);
    if (CheckIOResult() != 0) target.failed = true;
    // The second writing of the header, now with the line count and the section offsets; it has
    // the same size and so leaves the text lines behind it untouched.
    target.Put(&header, kSignParamsSize);
    CloseFileChecked(target.file);
    FreePropertyNumberList();

    // Any short write so far ends here: the temporary file goes and the target has not been
    // touched yet.
    if (target.failed) {
        DeleteFileIfExists(tempName);
        ShowWriteErrorOf(targetName);
        return false;
    }
    // One rename puts the new file in place, so the old one survives any failure before;
    // the new file is on the disk before it.
    return ReplaceUserFileWith(tempName, targetName);
}

// ---- Reading -----------------------------------------------------------------------------

namespace {

constexpr int32_t kFontListBytes = 50000;
constexpr int32_t kFontNameBytes = 25;
constexpr int32_t kMinFontFileBytes = 1662;
constexpr size_t kMaxFontReplacements = 100;

// Changes a to z only and leaves other bytes, umlauts included, as they are. List names and asked
// names both pass through it, so they compare alike.
std::string UpperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The font list "ZEVOHZE.PAR": a 16-bit count n + 1, then n names of 25 bytes (a length
// byte and 24 characters). Only the names that lie within the file and the 50,000-byte
// buffer are taken.
std::vector<std::string> ReadFontList() {
    std::vector<std::string> names;
    const std::string listName = WorkFilePath(kFontListFile);
    if (!FileOrMatchExists(listName)) return names;
    std::vector<uint8_t> bytes = ReadWholeBytes(listName);
    if (bytes.size() > static_cast<size_t>(kFontListBytes)) bytes.resize(kFontListBytes);
    if (bytes.size() < 2) return names;
    uint16_t countPlusOne = 0;
    std::memcpy(&countPlusOne, bytes.data(), sizeof countPlusOne);
    const size_t fit = (bytes.size() - 2) / kFontNameBytes;
    // The stored number is one more than the names: 4 means 3 names, and 0 gives none instead of
    // wrapping round. The file size limits it too: 77 bytes hold (77 - 2) / 25 = 3 names, whatever
    // the count says.
    const size_t count = std::min<size_t>(countPlusOne > 0 ? countPlusOne - 1u : 0u, fit);
    for (size_t i = 0; i < count; ++i) {
        ShortString<24> name;
        std::memcpy(static_cast<void*>(&name), bytes.data() + 2 + i * kFontNameBytes, sizeof name);
        names.push_back(UpperAscii(name.str()));
    }
    return names;
}

// Everything one read of a project keeps.
struct TSldRead {
    std::string fileName;
    uint8_t mode = 0;
    bool merge = false;
    TFileVar file;
    TSldSections sections;
    // As read from the file, then adjusted by LocateSldSections; LoadSldFile later replaces it
    // with the corrected SignParams before the lines are read.
    TSignParams header{};
    bool cancelled = false;
    // Set by each step that could not write a work file; the load goes on where it can and reports
    // it once at its end.
    bool writeFailed = false;
    std::vector<std::string> fontList;
    // Font name in the file and the name to use instead; a pair of equal names records that the
    // user kept a missing font.
    std::vector<std::pair<std::string, std::string>> fontReplacements;
    // Property number in the file to its number in the drawing, filled only when merging and only
    // for numbers that changed.
    std::unordered_map<int32_t, int32_t> renumbered;

    // Reads count bytes at the offset; false when fewer arrived.
    bool ReadAt(int64_t offset, void* buffer, int32_t count) {
        // Seeks on each call, so the sections can be read in any order without regard to where the
        // last read ended.
        SeekFile(file, offset);
        if (CheckIOResult() != 0) return false;
        int32_t read = 0;
        BlockReadLong(file, buffer, count, read);
        return read == count;
    }
};

// A font must be named in the font list and have a file of at least kMinFontFileBytes in the work
// folder; a blank or empty name is not usable.
bool IsFontUsable(const TSldRead& r, const std::string& name) {
    if (GetFileBaseName(name) == " " || name.empty()) return false;
    const std::string upper = UpperAscii(name);
    if (std::find(r.fontList.begin(), r.fontList.end(), upper) == r.fontList.end()) return false;
    return GetFileSizeBytes(WorkFilePath(name)) >= kMinFontFileBytes;
}

// Makes the font of a text line one that exists, asking the user for another one when
// needed. False when the user cancels the load.
bool ResolveTextLineFont(TSldRead& r, TTextLine& line) {
    bool asked = false;
    // Goes round again after a choice, so that the chosen font is itself tested by IsFontUsable
    // before the line keeps it.
    for (;;) {
        const std::string name = line.FontFile.str();
        if (IsFontUsable(r, name)) break;
        auto known = std::find_if(r.fontReplacements.begin(), r.fontReplacements.end(),
                                  [&](const auto& pair) { return pair.first == name; });
        // An earlier answer for this name is taken without a second question. This lets the pass
        // in ReadTextLines run silently after ResolveFontsOfFile has asked.
        if (known != r.fontReplacements.end()) {
            line.FontFile = known->second;
            break;
        }
        asked = true;
        std::string text = line.Text.str();
        if (text.size() > kMaxTextLength) text.resize(kMaxTextLength);
        ShowStatusRow(0, text);
        ShowStatusRow(1, "Font \"" + name + "\" " + Message(1809));
        SignalError();
        std::string chosen = ChooseFont(name);
        if (chosen.empty()) {
            // Leaving the font choice empty is not yet a cancel: yes to this question gives up the
            // load, no keeps the missing font.
            if (AskYesNo(Message(29))) {
                r.cancelled = true;
                break;
            }
            // No font chosen and no cancel: the line keeps its font, and the question is
            // not asked again for that font.
            chosen = name;
        }
        if (r.fontReplacements.size() < kMaxFontReplacements) r.fontReplacements.emplace_back(name, chosen);
        line.FontFile = chosen;
        // A kept font would fail IsFontUsable on the next round as well, so the loop has to be
        // left here.
        if (chosen == name) break;
    }
    if (asked) ClearStatusLine();
    return !r.cancelled;
}

// The text lines of the file, appended to "HS01.TMP" behind its firstFree lines.
// Returns the number of lines taken.
int32_t ReadTextLines(TSldRead& r, TFileVar& signText, int32_t firstFree) {
    const int32_t count = r.header.LineCount;
    int32_t taken = 0;
    TTextLineFrame cleared;
    ClearTextLineFrame(cleared);
    // Lines beyond kMaxTextLines are left out: when merging, the lines already present use up part
    // of the room.
    for (int32_t i = 0; i < count && firstFree + taken < kMaxTextLines; ++i) {
        if (!r.ReadAt(kSignParamsSize + static_cast<int64_t>(i) * kTextLineSize, &CurrentTextLine, kTextLineSize))
            break;
        // A project's only line may be an unused one; it is not taken as a text line.
        if (count == 1 && IsUnusedTextLine(CurrentTextLine)) break;
        if (!ResolveTextLineFont(r, CurrentTextLine)) break;
        // The two files have different strides: a project holds bare lines, the work file a line
        // with its frame. With 2 lines present, the first one read goes into slot 2.
        SeekFile(signText, kSignParamsSize + static_cast<int64_t>(firstFree + taken) * kTextLineRecordSize);
        CheckIOResult();
        int32_t written = 0;
        BlockWriteLong(signText, &CurrentTextLine, kTextLineSize, written);
        int32_t frameWritten = 0;
        BlockWriteLong(signText, &cleared, kTextLineFrameSize, frameWritten);
        if (written < kTextLineSize || frameWritten < kTextLineFrameSize) r.writeFailed = true;
        ++taken;
    }
    return taken;
}

// Asks for every missing font of the file's text lines before anything of the drawing
// changes; the answers are remembered in r.fontReplacements, so that ReadTextLines takes
// them without asking again. False when the user cancels the load.
bool ResolveFontsOfFile(TSldRead& r) {
    const int32_t count = r.header.LineCount;
    TTextLine line;
    for (int32_t i = 0; i < count && i < kMaxTextLines; ++i) {
        // Reads into a local line, so a cancelled load has not touched CurrentTextLine.
        if (!r.ReadAt(kSignParamsSize + static_cast<int64_t>(i) * kTextLineSize, &line, kTextLineSize)) break;
        if (count == 1 && IsUnusedTextLine(line)) break;
        if (!ResolveTextLineFont(r, line)) return false;
    }
    return true;
}

// The vector section into the layer files (see ProjectFiles.h).
class LayerAppender {
public:
    explicit LayerAppender(TSldRead& read) : read_(read) { out_.reserve(kOutRecords); }

    // Opens the layer file for appending, creating it when missing, and sets the pen colour for
    // the records drawn next. A failed open is noted in writeFailed, and ReadVectorSection stops
    // after the current block.
    void Open(uint8_t layer) {
        target_ = layer;
        const std::string name = LayerFileName(layer);
        AssignFileChecked(file_, name);
        if (FileOrMatchExists(name))
            ResetFileChecked(file_, kRecordSize, 2);
        else
            RewriteFileChecked(file_, kRecordSize);
        if (!file_.IsOpen()) {
            read_.writeFailed = true;
            return;
        }
        SeekFile(file_, FileSizeChecked(file_));
        CheckIOResult();
        SetDrawColour(GetPenColour(layer));
    }
    void Close() {
        // The buffer belongs to the layer that is open, so it must be written before another layer
        // is opened; otherwise its records would land in the next layer.
        Flush();
        if (file_.IsOpen()) CloseFileChecked(file_);
    }
    void Put(const TVectorRecord& r) {
        if (out_.size() == kOutRecords) Flush();
        out_.push_back(r);
    }
    uint8_t Target() const { return target_; }

private:
    static constexpr size_t kOutRecords = 1000;

    // Writes the buffer and empties it in any case. With no open file nothing is written, which
    // counts as a failed write.
    void Flush() {
        if (out_.empty()) return;
        uint16_t written = 0;
        if (file_.IsOpen()) BlockWriteChecked(file_, out_.data(), static_cast<uint16_t>(out_.size()), written);
        if (written < out_.size()) read_.writeFailed = true;
        out_.clear();
    }

    TSldRead& read_;
    TFileVar file_;
    std::vector<TVectorRecord> out_;
    uint8_t target_ = 0;
};

bool OutsideDrawingRange(const TVectorRecord& r) {
    constexpr float kLimit = 1000000.0f;
    // Written as a negated "inside" so that a coordinate that is not a number, for which each
    // comparison is false, counts as outside. The limit itself is outside too.
    return !(std::fabs(r.X) < kLimit && std::fabs(r.Y) < kLimit && std::fabs(r.Z) < kLimit);
}

void ReadVectorSection(TSldRead& r) {
    constexpr int32_t kBlockBytes = 5000 * kRecordSize;
    const int64_t start = r.sections.VectorStart;
    // Works in whole records; bytes left over at the end of the section are ignored.
    const int64_t records = std::max<int64_t>(0, r.sections.VectorEnd - start) / kRecordSize;
    LayerAppender layer(r);
    // Takes the records in front of the first pen record: a path file saved from a plain vector
    // file may have none, so a merge puts them into the current layer and a new drawing into layer
    // 0.
    layer.Open(r.merge ? CurrentLayer : 0);
    bool layerWarningToGive = true;
    std::vector<uint8_t> block(kBlockBytes);
    SeekFile(r.file, start);
    CheckIOResult();
    for (int64_t left = records; left > 0;) {
        const int32_t want = static_cast<int32_t>(std::min<int64_t>(left, 5000)) * kRecordSize;
        int32_t read = 0;
        BlockReadLong(r.file, block.data(), want, read);
        const int32_t count = read / kRecordSize;
        for (int32_t i = 0; i < count; ++i) {
            TVectorRecord rec;
            std::memcpy(static_cast<void*>(&rec), block.data() + static_cast<size_t>(i) * kRecordSize, sizeof rec);
            if (rec.Op == op::PenChange) {
                // Pen values that are not finite, or outside 0..50 when rounded, are dropped.
                const double pen = std::isfinite(rec.X) ? std::nearbyint(static_cast<double>(rec.X)) : -1.0;
                if (pen == layer.Target()) {
                    DrawVectorRecord(rec);
                } else if (pen >= 0.0 && pen <= 50.0) {
                    // Pens above the highest layer are gathered in that layer rather than dropped.
                    const uint8_t next = static_cast<uint8_t>(std::min(pen, static_cast<double>(kHighestPenLayer)));
                    if (next > MaxLayer) {
                        // The layer must exist before its file is opened and its colour asked. The
                        // warning comes once per load, however many layers are added.
                        RaiseLayerCount(static_cast<uint16_t>(next + 1));
                        if (layerWarningToGive) {
                            layerWarningToGive = false;
                            ShowWarning(Message(1513) + "\r\n" + Message(1514));
                        }
                    }
                    layer.Close();
                    layer.Open(next);
                }
                // Pen records only steer the choice of the layer file and are not stored;
                // WriteLayers creates new ones on saving.
                continue;
            }
            DrawVectorRecord(rec);
            if (!IsProjectVectorOp(rec.Op)) continue;
            if ((rec.Op == op::Point || rec.Op == op::ContourStart || rec.Op == op::Point3D) && OutsideDrawingRange(rec))
                continue;
            // Merged properties may have received new numbers, so the tag in Z must follow: if the
            // map holds 7 to 12, a start tagged 7 is stored with 12. Without this the contour
            // would point at a property of the present drawing.
            if (r.merge && rec.Op == op::ContourStart && rec.Z <= -1000.0f) {
                const auto renumber = r.renumbered.find(DecodePropertyNumber(rec.Z));
                if (renumber != r.renumbered.end()) {
                    float z = rec.Z;
                    EncodePropertyNumber(z, renumber->second);
                    rec.Z = z;
                }
            }
            layer.Put(rec);
        }
        left -= count;
        // Escape is looked at once per block of up to 5000 records; what was read until then stays
        // in the drawing.
        if (read < want || r.writeFailed || EscapePressed()) break;
    }
    FlushPolygon();
    layer.Close();
}

void ReadGuideLines(TSldRead& r) {
    // A file without a complete guide section, such as one of an unknown version, leaves the guide
    // lines as they are.
    if (r.sections.GuideEnd - r.sections.GuideStart < kGuideLineBytes) return;
    uint8_t guides[kGuideLineBytes];
    if (r.ReadAt(r.sections.GuideStart, guides, kGuideLineBytes))
        WriteParamSection(kGuideLineSection, guides, kGuideLineBytes);
}

// The slots a new drawing's tool reset gives their default records (ResetFirstFiftyTools).
constexpr int16_t kResetToolSlots = 50;

// False as soon as one of the listed values is infinite or not a number.
bool ToolValuesFinite(const TToolRecord& t) {
    const float values[] = {t.FEt, t.Off, t.FrS, t.FWi, t.FrK, t.SnR, t.VXY, t.EVZ, t.Spd, t.StZ,
                            t.ExtraValues[0], t.ExtraValues[1], t.ExtraValues[2], t.ExtraValues[3],
                            t.ExtraValues[4], t.PathUsed, t.STi, t.BrZ, t.Sof, t.PlungeAngle};
    return std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); });
}

// The project's tools replace the slots its records cover and no others: a cutter the
// user keeps in a slot above the project's last layer stays where it is. With the tool
// reset switched on, a covered slot whose record is not taken gets its default record,
// as a new drawing would have given it.
void ReadToolRecords(TSldRead& r) {
    constexpr int32_t kToolBytes = sizeof(TToolRecord);
    uint8_t settings[153] = {};
    ReadParamSection(kSettingsSection, settings, sizeof settings);
    // Taking all needs the value 1 exactly, the reset only bit 0: 1 switches both on, 3 only the
    // reset, 0 and 2 neither.
    const bool takeAll = settings[kTakeAllToolsByte] == 1;
    const bool resetCovered = (settings[kTakeAllToolsByte] & 1) != 0;
    std::vector<TToolRecord> tools(kToolCount);
    // The whole table is loaded first and written back whole, which is how slots without a record
    // in the file keep their tools.
    ReadParamSection(kToolTableSection, tools.data(), static_cast<uint16_t>(kToolCount * kToolBytes));
    bool anyRead = false;
    int64_t position = r.sections.ToolStart;
    // Takes complete records only, for the slots 0 to 50 at most.
    for (int16_t i = 0; i <= 50 && position + kToolBytes <= r.sections.ToolEnd; ++i, position += kToolBytes) {
        TToolRecord tool;
        if (!r.ReadAt(position, &tool, kToolBytes)) break;
        anyRead = true;
        // A record with values that are not numbers is refused; the slot keeps its tool
        // (or, under the reset, gets its default record).
        const bool defined = !tool.Name.empty() || tool.FEt != 0.0f || tool.FrS != 0.0f || tool.FWi != 0.0f ||
                             tool.FrK != 0.0f || tool.WSt != 0;
        if (!ToolValuesFinite(tool) || (!takeAll && !defined)) {
            if (resetCovered && i < kResetToolSlots)
                InitToolRecord(tools[i], static_cast<int16_t>(ToolSlotPenColour(i)));
            continue;
        }
        // The pen follows the present colour of the layer, not the one stored in the project.
        tool.Pen = GetPenColour(i);
        UpgradeToolRecord(tool);
        tools[i] = tool;
    }
    if (anyRead) WriteParamSection(kToolTableSection, tools.data(), static_cast<uint16_t>(kToolCount * kToolBytes));
}

void ReadFrameRecords(TSldRead& r) {
    const int64_t length = std::max<int64_t>(0, r.sections.FrameEnd - r.sections.FrameStart);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    int64_t taken = 0;
    // All or nothing: a frame section that cannot be read completely counts as empty.
    if (length > 0 && r.ReadAt(r.sections.FrameStart, bytes.data(), static_cast<int32_t>(length))) taken = length;
    TFileVar frame;
    AssignFileChecked(frame, WorkFilePath(kFrameFile));
    // Rewritten even when the project has no frame, so that the frame of the previous drawing does
    // not stay behind.
    RewriteFileChecked(frame, 1);
    if (frame.IsOpen()) {
        int32_t written = 0;
        if (taken > 0) BlockWriteLong(frame, bytes.data(), static_cast<int32_t>(taken), written);
        if (written < taken) r.writeFailed = true;
        CloseFileChecked(frame);
    }
    // Without a frame the plate's flag is cleared in both places that hold it, PlateRect and the
    // sign header, and both are saved so that they agree.
    if (taken < 4) {
        TWorldRect plate = PlateRect;
        plate.Op1 = 0;
        PlateRect = plate;
        SignParams.SignFrame.Op1 = 0;
        PutSignParams(SignParams, 0);
        SavePlateSettings();
    }
}

// Plate and margins of a header, field by field; values that are not finite leave the
// plate as it is.
void TakePlateFromHeader(const TSignParams& h) {
    const float values[] = {h.SignFrame.X1, h.SignFrame.Y1, h.SignFrame.X2, h.SignFrame.Y2,
                            h.MarginLeft,   h.MarginTop,    h.MarginRight,  h.MarginBottom};
    // One bad value rejects plate and margins together; a mixture of old and new edges is never
    // taken.
    if (!std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); })) return;
    PlateRect = h.SignFrame;
    // Starts from the present margins, so that fields the header does not carry keep their values.
    TWorldRect margins = PlateMargins;
    margins.Op1 = h.MarginFlags;
    margins.X1 = h.MarginLeft;
    margins.Y2 = h.MarginTop;
    margins.X2 = h.MarginRight;
    margins.Y1 = h.MarginBottom;
    PlateMargins = margins;
}

// "HS01.TMP" opened for the lines: created empty as the new drawing, or opened with its
// header in SignParams when merging. firstFree receives the number of its lines.
bool OpenSignTextForLines(TSldRead& r, TFileVar& signText, int32_t& firstFree) {
    firstFree = 0;
    const std::string name = SignTextFileName();
    AssignFileChecked(signText, name);
    if (!r.merge) {
        RewriteFileChecked(signText, 1);
        return signText.IsOpen();
    }
    if (FileOrMatchExists(name))
        ResetFileChecked(signText, 1, 2);
    else
        RewriteFileChecked(signText, 1);
    if (!signText.IsOpen()) return false;
    const int32_t size = FileSizeChecked(signText);
    // A file too short for a header leaves SignParams as it is in memory and firstFree at 0, so
    // new lines start in the first slot.
    if (size >= kSignParamsSize) {
        SeekFile(signText, 0);
        CheckIOResult();
        int32_t read = 0;
        BlockReadLong(signText, &SignParams, kSignParamsSize, read);
        // Lines that the file does not hold at least in part are not counted.
        const int32_t present = (size - kSignParamsSize + kTextLineFrameSize) / kTextLineRecordSize;
        // The count in the header is trusted only as far as the file reaches. Adding one frame
        // size before the division lets a last line count that lacks just its frame; a negative
        // count becomes 0.
        firstFree = std::clamp<int32_t>(SignParams.LineCount, 0, std::min<int32_t>(present, kMaxTextLines));
    }
    return true;
}

void ReportDamagedFile(const std::string& fileName) {
    // Only sets the error number and the log line; showing the message is left to the caller of
    // the load.
    CalcErrorCode = kErrBlock;
    WriteEventLog(0, "\" -> BlockRdL() " + fileName);
}

}  // namespace

namespace {

// Opens the file and checks its header and sections; a damaged file is reported and
// closed again.
bool OpenSldForReading(TSldRead& r) {
    AssignFileChecked(r.file, r.fileName);
    ResetFileChecked(r.file, 1, 0);
    if (!r.file.IsOpen()) return false;
    const int64_t size = FileSizeChecked(r.file);
    // The order matters: the size is checked before the header is read, and the header is read
    // before its offsets are used. On success the file stays open and the caller has to close it.
    if (size < kSignParamsSize || !r.ReadAt(0, &r.header, kSignParamsSize) ||
        !LocateSldSections(r.header, size, r.sections)) {
        CloseFileChecked(r.file);
        ReportDamagedFile(r.fileName);
        return false;
    }
    return true;
}

}  // namespace

// Runs the same check as a load but asks nothing and changes nothing, so a caller can refuse a
// file early. LoadSldFile opens and checks the file again.
bool CheckSldFile(const std::string& fileName) {
    auto state = std::make_unique<TSldRead>();
    state->fileName = fileName;
    if (!OpenSldForReading(*state)) return false;
    CloseFileChecked(state->file);
    return true;
}

bool ReadSldFile(const std::string& fileName, uint8_t mode) {
    // A load cancelled at a font question also gives true here; callers that must tell the two
    // apart use LoadSldFile.
    return LoadSldFile(fileName, mode, nullptr) != TSldLoad::Refused;
}

TSldLoad LoadSldFile(const std::string& fileName, uint8_t mode, void (*beforeChange)()) {
    auto state = std::make_unique<TSldRead>();
    TSldRead& r = *state;
    r.fileName = fileName;
    r.mode = mode;
    r.merge = (mode & kSldMerge) != 0;

    // Everything is checked, and every font question asked, before the drawing changes.
    if (!OpenSldForReading(r)) return TSldLoad::Refused;
    // Such a file is still loaded, with everything behind the text lines read as vector records.
    if (r.sections.NewerVersion) ShowWarning(Message(1625) + "\r\n" + Message(1626));

    r.fontList = ReadFontList();
    if (!ResolveFontsOfFile(r)) {
        CloseFileChecked(r.file);
        return TSldLoad::Cancelled;
    }
    // The last point at which nothing has changed: the file is accepted and no font question can
    // cancel any more. A null pointer means there is nothing to do.
    if (beforeChange) beforeChange();
    NewPropertyNumberList();
    HideSoftwareCursor();
    // The tool table is not reset here: the tool records below replace the slots the file
    // covers, and the slots above them keep the user's tools.
    if (!r.merge) NewDrawing((0xFFFF & ~kNewFirstFiftyTools) | kNewReliefAside);

    TFileVar signText;
    int32_t firstFree = 0;
    if (!OpenSignTextForLines(r, signText, firstFree)) r.writeFailed = true;
    // Has to follow OpenSignTextForLines, which loads the present header when merging. SignParams
    // is then borrowed for the file's header and gets this copy back after the lines.
    const TSignParams currentHeader = SignParams;

    SignParams = r.header;
    FixSignSerialNumber(SignParams);
    ClearTextLineFrame(CurrentTextLineFrame);
    if (!r.merge) {
        const uint8_t version = SignParams.Version;
        // Corrects header fields by version before they are used: below 5 the frame flag is
        // cleared, below 7 the margin flags become 7, and below 9 the file note is converted from
        // DOS characters.
        if (version < 5) SignParams.SignFrame.Op1 = 0;
        if (version < 7) SignParams.MarginFlags = 7;
        if (version < 9) {
            for (auto& line : SignParams.FileNote) {
                std::string text = line.str();
                ConvertDosTextToAnsi(text);
                line = text;
            }
        }
        if (signText.IsOpen()) {
            int32_t written = 0;
            // Puts the header in front so that the lines follow it; the line count is still the
            // file's and is corrected by the second write below.
            BlockWriteLong(signText, &SignParams, kSignParamsSize, written);
            if (written < kSignParamsSize) r.writeFailed = true;
        }
        TakePlateFromHeader(SignParams);
        SavePlateSettings();
    }

    int32_t taken = 0;
    if (signText.IsOpen()) {
        r.header = SignParams;
        taken = ReadTextLines(r, signText, firstFree);
        // A merge takes only the lines: file note, plate and the other header fields of the
        // present drawing stay.
        if (r.merge) SignParams = currentHeader;
        // Counts what is really in the work file: 3 present lines and 2 taken give 5, even if the
        // project claimed more.
        SignParams.LineCount = static_cast<int16_t>(firstFree + taken);
        SeekFile(signText, 0);
        CheckIOResult();
        int32_t written = 0;
        BlockWriteLong(signText, &SignParams, kSignParamsSize, written);
        if (written < kSignParamsSize) r.writeFailed = true;
        CloseFileChecked(signText);
    } else if (r.merge) {
        SignParams = currentHeader;
    }

    if (!r.cancelled) {
        // Must come before the vectors, since a merge learns here which property numbers have
        // changed.
        ImportPropertyBlock(r.file, r.sections.PropertyStart, r.sections.PropertyEnd, r.merge);
        if (r.merge && PropertyNumberList) {
            for (int32_t i = 0; i < PropertyNumberList->Count; ++i) {
                const int32_t from = PropertyNumberList->OldNumbers[i];
                const int32_t to = PropertyNumberList->NewNumbers[i];
                if (from != to) r.renumbered.emplace(from, to);
            }
        }
        ReadVectorSection(r);
    }
    // Guide lines, tools and frame belong to the drawing as a whole, so a merge keeps the present
    // ones.
    if (!r.merge && !r.cancelled) {
        ReadGuideLines(r);
        ReadToolRecords(r);
        ReadFrameRecords(r);
    }
    CloseFileChecked(r.file);
    FreePropertyNumberList();
    if (r.writeFailed) ShowErrorMessage(kMsgWriteError);
    // A failed write is reported but still counts as read, because the previous drawing has
    // already been changed by then.
    return TSldLoad::Read;
}

}  // namespace zevo
