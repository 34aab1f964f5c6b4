/*
 * Moves drawings between vector-record files and ZEI files in both directions. An import loads a
 * ZEI file as the current font and renders a character of it: a single one goes straight to the
 * end of the target, while a project renders each letter group into a work file that is then
 * appended behind its own tool header. The project export walks the drawing with a running record
 * position, cuts out one path group at a time into a work file and writes that as numbered parts.
 * The loaded font and RecordBuffer are shared state, so a font must be loaded before it is checked
 * or rendered, and a work file must be closed before the next step opens it by name.
 */
#include "exchange/ZeiExchange.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/DamagedFiles.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/ProgramState.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"
#include "text/CharacterTable.h"
#include "text/ZeiExport.h"
#include "text/ZeiFont.h"
#include "text/ZeiRendering.h"
#include "text/ZeiToHze.h"
#include "toolpath/SnapAndConvert.h"
#include "ui/ViewFurniture.h"
#include "ui/Waits.h"
#include "ui/ZoomCommands.h"

namespace zevo {

namespace {

// The order matters twice: a project import searches the groups in this order and numbers those it
// finds, and IsZeiProjectFileName accepts just these letters.
constexpr char kImportLetters[] = "SA54321";
constexpr char kToolName[] = "ZEI Projekt";
constexpr float kCuttingRadius = 2.0f;
constexpr float kFeedXY = 2.0f;
constexpr float kPlungeFeed = 1.0f;
constexpr uint16_t kBadProjectName = 3;
constexpr int32_t kCopyBlock = 5000;
// The character a project part carries its drawing in ("A").
constexpr uint16_t kProjectCharacter = 33;

// Puts the bits of an integer unchanged into a float field. A plain conversion would store another
// bit pattern, and readers that copy the field back into an integer, as ExtractNextPathGroup does
// with an op-7 Z, would get a wrong number.
float IntBits(int32_t v) {
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

// The clamp keeps the result at exactly two characters, 7 giving "07" and 120 giving "99", because
// IsZeiProjectFileName finds letter and digits by their distance from the end of the name.
std::string TwoDigits(int n) {
    char s[8];
    std::snprintf(s, sizeof s, "%02d", std::clamp(n, 0, 99));
    return s;
}

// The chosen name without its extension, the file name cut to `keep` characters.
std::string ExportBase(const std::string& chosen, size_t keep) {
    // The last four characters are dropped whatever they are, so the name must carry a
    // three-letter extension; a shorter name gives an empty base.
    std::string base = chosen.size() >= 4 ? chosen.substr(0, chosen.size() - 4) : std::string();
    const size_t slash = base.find_last_of("/\\");
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // Only the file name is cut, never the folder: "C:/x/ABCDEFGH.ZEI" with keep 6 becomes
    // "C:/x/ABCDEF".
    if (base.size() - nameStart > keep) base.resize(nameStart + keep);
    return base;
}

// After a whole export: the chosen file, which the user agreed to replace, goes unless one
// of the parts written (base and the numbers 01 to the last) took its name.
void RemoveReplacedChoice(const std::string& chosen, const std::vector<std::pair<std::string, int>>& parts) {
    // Call this only once the whole export has succeeded. If "ABCDEF01.ZEI" was chosen, base
    // "ABCDEF" with part 01 is that same file and it must stay. Mapped paths are compared, since
    // that is the form in which both names meet the disk.
    if (!platform::FileExists(chosen)) return;
    const std::string mapped = platform::MapPath(chosen);
    for (const auto& [base, last] : parts)
        for (int n = 1; n <= last; ++n)
            if (platform::MapPath(base + TwoDigits(n) + ".ZEI") == mapped) return;
    platform::DeleteFile(chosen);
}

// One length byte and up to 11 characters fill the 12 bytes of X, Y and Z. The copy starts at X
// and runs on, so the three fields must lie next to each other.
void PutName(TVectorRecord& r, const std::string& piece) {
    uint8_t bytes[12] = {};
    bytes[0] = static_cast<uint8_t>(std::min<size_t>(piece.size(), 11));
    std::memcpy(bytes + 1, piece.data(), bytes[0]);
    std::memcpy(&r.X, bytes, sizeof bytes);
}

// Appends the group file behind the target's end and completes the header there: the
// extents of the points, the record count, the closing record and the deepest Z in the
// Y of the op-155 record.
void FinishZeiGroupHeader(TFileVar& target, const std::string& groupFile) {
    // Positions here count records, not bytes, as the target was opened with the record size. The
    // group is copied first and its header patched afterwards, because extents and length are
    // known only after the whole pass.
    const int32_t start = FileSizeChecked(target);
    SeekFile(target, start);
    TFileVar group;
    AssignFileChecked(group, groupFile);
    ResetFileChecked(group, sizeof(TVectorRecord), 0);
    if (!group.IsOpen()) return;
    // The deepest Z starts at 0, not at the lowest float, so a group with only negative depths
    // reports 0.
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX, maxZ = 0;
    bool any = false;
    std::vector<TVectorRecord> block(kCopyBlock);
    for (;;) {
        int32_t done = 0;
        BlockReadLong(group, block.data(), kCopyBlock, done);
        if (done <= 0) break;
        for (int32_t i = 0; i < done; ++i) {
            const TVectorRecord& r = block[static_cast<size_t>(i)];
            // Other records keep names, feeds and integers in X, Y and Z, which would spoil the
            // extents. They are left out of the measuring but still copied with the block.
            if (r.Op != op::Point && r.Op != op::ContourStart && r.Op != op::Point3D) continue;
            any = true;
            const float x = r.X, y = r.Y, z = r.Z;
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
            maxZ = std::max(maxZ, z);
        }
        int32_t written = 0;
        BlockWriteLong(target, block.data(), done, written);
        if (written != done || done < kCopyBlock) break;
    }
    CloseFileChecked(group);
    // Without a point the extents still hold the float limits, which must not reach the header.
    if (!any) minX = minY = maxX = maxY = 0;
    const int32_t end = FileSizeChecked(target);
    TVectorRecord header[12];
    SeekFile(target, start);
    int32_t done = 0;
    BlockReadLong(target, header, 12, done);
    if (done != 12) return;
    header[0].X = minX;
    header[0].Y = minY;
    // The length includes the closing record that is written last: a group from record 100 to an
    // end of 142 gives 43.
    header[0].Z = IntBits(end - start + 1);
    header[1].X = maxX;
    header[1].Y = maxY;
    header[1].Z = minX;
    header[3].Y = minY;
    header[9].Y = maxZ;
    SeekFile(target, start);
    BlockWriteLong(target, header, 12, done);
    // This op-9 record marks the end of the path; ExtractNextPathGroup cuts the drawing at it on
    // export.
    const TVectorRecord closing{9, 0, 0, 0};
    SeekFile(target, end);
    BlockWriteLong(target, &closing, 1, done);
}

}  // namespace

char ZeiGroupLetter(int layer) {
    if (layer < 0) layer = 0;
    if (layer <= 8) return static_cast<char>('1' + layer);
    if (layer == 9) return '0';
    if (layer == 10) return 'A';
    if (layer == 11) return 'S';
    // Layer 12 gives 'B' and 28 gives 'R'. 'S' already belongs to layer 11, so the next run starts
    // at 'T' for 29 and reaches 'Y' at 34.
    if (layer <= 28) return static_cast<char>('B' + (layer - 12));
    if (layer <= 34) return static_cast<char>('T' + (layer - 29));
    return 'Z';
}

bool IsZeiProjectFileName(const std::string& name) {
    // Seven characters are the least that can hold a letter, two digits and ".ZEI"; the indexes n
    // - 7 to n - 5 below rely on it.
    if (name.size() < 7) return false;
    const size_t n = name.size();
    std::string ext = name.substr(n - 4);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ext != ".ZEI") return false;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[n - 7])));
    if (std::strchr(kImportLetters, letter) == nullptr) return false;
    return std::isdigit(static_cast<unsigned char>(name[n - 6])) && std::isdigit(static_cast<unsigned char>(name[n - 5]));
}

void BuildZeiGroupHeader(int n, TVectorRecord (&r)[12]) {
    // Extents, length and deepest Z stay 0 here, as they are unknown until the group is rendered;
    // FinishZeiGroupHeader fills them in.
    for (auto& x : r) x = TVectorRecord{0, 0, 0, 0};
    const float fn = static_cast<float>(n);
    r[0].Op = 1;
    r[1].Op = 5;
    r[2] = {6, 1.0f, 0, 0};
    r[3] = {7, fn, 0, IntBits(n)};
    r[4] = {150, kCuttingRadius, 0, 0};
    r[5] = {151, 0, 0, 0};
    const uint32_t rgb = ColourNumberToRgb(n % 16);
    std::memcpy(&r[5].Z, &rgb, sizeof rgb);
    std::string name = kToolName;
    // Padding to 22 gives two full pieces of 11. The tool name is exactly 11 characters long, so
    // the second piece is all spaces.
    name.resize(22, ' ');
    r[6].Op = 152;
    PutName(r[6], name.substr(0, 11));
    r[7].Op = 153;
    PutName(r[7], name.substr(11, 11));
    r[8].Op = 154;
    r[9] = {155, 0, 0, kPlungeFeed};
    r[10] = {156, kFeedXY, 0, 0};
    r[11] = {157, 0, 0, fn + 1};
}

void ExtractNextPathGroup(const std::string& source, int32_t& position, int& layer) {
    // The work file is emptied even when nothing is left to read. ExportZeiProject depends on
    // that: the record count then falls below its minimum and its loop ends.
    layer = 0;
    TFileVar out;
    AssignFileChecked(out, kGlyphWorkFile);
    RewriteFileChecked(out, sizeof(TVectorRecord));
    TFileVar in;
    AssignFileChecked(in, source);
    ResetFileChecked(in, sizeof(TVectorRecord), 0);
    if (in.IsOpen() && out.IsOpen()) {
        SeekFile(in, position);
        std::vector<TVectorRecord> block(kCopyBlock);
        bool ended = false;
        while (!ended) {
            int32_t done = 0;
            BlockReadLong(in, block.data(), kCopyBlock, done);
            if (done <= 0) break;
            // A block without an op-9 record is copied whole and the search goes on in the next
            // one. With op 9 at index 20 of the first block, 21 records are taken and position
            // moves from 0 to 21.
            int32_t take = done;
            for (int32_t i = 0; i < done; ++i) {
                const TVectorRecord& r = block[static_cast<size_t>(i)];
                if (r.Op == 7) {
                    int32_t v = 0;
                    std::memcpy(&v, &r.Z, sizeof v);
                    // The low 16 bits are read as signed, so 0xFFFF becomes -1 and is raised to
                    // layer 0. If a group has several op-7 records, the last one counts.
                    layer = std::clamp<int>(static_cast<int16_t>(v & 0xFFFF), 0, MaxLayer);
                }
                if (r.Op == 9) {
                    take = i + 1;
                    ended = true;
                    break;
                }
            }
            int32_t written = 0;
            BlockWriteLong(out, block.data(), take, written);
            position += take;
            if (done < kCopyBlock) break;
        }
    }
    if (in.IsOpen()) CloseFileChecked(in);
    if (out.IsOpen()) CloseFileChecked(out);
}

namespace {

// The verdict on a ZEI font before a character is taken from it (core/DamagedFiles.h): an
// empty file, one without the header text or its character table and one without a
// character with strokes is refused; one that ends before the strokes its table names is
// taken only when the user says so. LoadZeiFont has loaded it.
bool ZeiFontTaken(const std::string& name) {
    const int64_t bytes = FileBytesOnDisk(name);
    uint8_t head[kZeiTableEnd] = {};
    size_t done = 0;
    platform::FileHandle h = platform::kNoHandle;
    if (platform::OpenFile(name, platform::Access::ReadOnly, h) == 0) {
        platform::ReadFile(h, head, sizeof head, done);
        platform::CloseFile(h);
    }
    // The tests run from coarse to fine and the first that fails names the reason; strokes are
    // looked for only when the ones before it passed.
    int16_t reason = 0;
    if (bytes < 0) reason = kMsgCannotOpenFile;
    else if (bytes == 0) reason = kMsgFileIsEmpty;
    else if (done < 7 || head[0] != 20 || std::memcmp(head + 1, "ubu 86", 6) != 0) reason = kMsgNotThisFormat;
    else if (done < sizeof head) reason = kMsgFileEndsEarly;
    bool strokes = false;
    for (uint16_t c = 0; c < kZeiCharCount && reason == 0; ++c) strokes = strokes || ZeiCharHasStrokes(c);
    if (reason == 0 && !strokes) reason = kMsgNothingUsable;
    if (reason != 0) {
        RefuseImportFile(name, reason);
        return false;
    }
    // Entry 100 holds the end offset of the strokes.
    const int64_t end = head[kZeiTableEnd - 2] | head[kZeiTableEnd - 1] << 8;
    // The offset is stored low byte first and counts from the end of the table: the bytes 0x10
    // 0x27 give 10000, so the file must hold at least kZeiTableEnd + 10000 bytes.
    if (bytes < kZeiTableEnd + end) return AskKeepImportPart(name, kMsgFileEndsEarly);
    return true;
}

}  // namespace

void ImportZeiCharacters(const std::string& file) {
    FreeZeiFont();
    std::string name;
    ChooseZeiFile(name, false);
    if (name.empty()) return;
    LoadZeiFont(name);
    if (!ZeiFontTaken(name)) return;
    uint16_t code = 'A';
    PickCharacterFromTable(2, name, code);
    // Codes below 32 have no entry in the table, and subtracting 32 from them further down would
    // wrap around in 16 bits.
    if (code < 32) {
        NoteImportCancelled(name);
        return;
    }
    HideSoftwareCursor();
    uint8_t channel = 0;
    OpenChannel(file, 1, channel, 2);
    if (channel == 0) return;
    SeekChannelEnd(channel);
    SetDrawColour(CurrentLayerPen());
    {
        RecordBufferHold hold;
        // Table entries start at the space, so 'A' (65) is entry 33, the same one
        // kProjectCharacter names.
        RenderZeiCharacter(channel, static_cast<uint16_t>(code - 32), false, 0, 0, 1, 1, 0, 0, 0,
                           static_cast<uint8_t>(std::clamp<int>(ArcPrecision, 0, 255)), true);
    }
    CloseChannel(channel);
    UpdateLayerRecordCounts();
    ZoomToExtents("", 2);
}

void ImportZeiProject(const std::string& file) {
    FreeZeiFont();
    std::string name;
    ChooseZeiFile(name, false);
    if (name.empty()) return;
    if (!IsZeiProjectFileName(name)) {
        RefuseImportFile(name, static_cast<int16_t>(kBadProjectName));
        return;
    }
    EnsureFileExists(file);
    TFileVar target;
    AssignFileChecked(target, file);
    ResetFileChecked(target, sizeof(TVectorRecord), 2);
    if (!target.IsOpen()) return;
    ClearGraphicArea();
    // Letter, number and extension are cut off, so any part of a project selects the whole:
    // "SIGNA03.ZEI" gives "SIGN".
    const std::string base = name.substr(0, name.size() - 7);
    const std::string groupFile = kActiveObjectsFile;
    int n = 0;
    for (const char* letter = kImportLetters; *letter; ++letter) {
        auto partName = [&](int nn) { return base + *letter + TwoDigits(nn) + ".ZEI"; };
        if (!FileExistsPlain(partName(1))) continue;
        uint8_t channel = 0;
        OpenChannel(groupFile, 2, channel, 2);
        if (channel == 0) break;
        {
            RecordBufferHold hold;
            TVectorRecord header[12];
            BuildZeiGroupHeader(n, header);
            // The header must be the first 12 records of the group file, because
            // FinishZeiGroupHeader reads them back from there once they are appended to the
            // target.
            std::memcpy(RecordBuffer, header, sizeof header);
            uint16_t written = 0;
            WriteChannel(channel, 12, written);
            // The first missing number ends the group: with 01, 02 and 04 present, 04 is not read.
            for (int nn = 1; nn <= 99 && FileExistsPlain(partName(nn)); ++nn) {
                LoadZeiFont(partName(nn));
                WriteTextAt(1, 2, "Import " + partName(nn) + "  ", 261, 274, false);
                SetDrawColour(CurrentLayerPen());
                RenderZeiCharacter(channel, kProjectCharacter, false, 0, 0, 1, 1, 0, 0, 0,
                                   static_cast<uint8_t>(std::clamp<int>(ArcPrecision, 0, 255)), true);
            }
        }
        // The channel has to be closed first, as the next call opens the same file by name and
        // copies it to its end.
        CloseChannel(channel);
        FinishZeiGroupHeader(target, groupFile);
        // Only groups found are counted, so a project with just "A" and "3" gets the numbers 0 and
        // 1.
        ++n;
    }
    FreeZeiFont();
    CloseFileChecked(target);
    UpdateLayerRecordCounts();
    ZoomToExtents("", 2);
}

void ExportZeiCharacters(const std::string& file) {
    if (GetRecordCount(file) <= 1) return;
    std::string chosen;
    ChooseZeiFile(chosen, true);
    if (chosen.empty()) return;
    std::string source = file;
    TGeneralSettings general{};
    ReadParamSection(kGeneralSection, &general, sizeof general);
    // Drawings with depths go out as they are: arcs carry no Z.
    if (!Has3DPoints(file) && general.ArcFitTolerance > 0) {
        // The fitting reads one file while it writes another, so the copy must not land on the
        // drawing itself: if that is the scratch file, the glyph work file takes the copy.
        const std::string fitted = WorkFilePath(file == WorkFilePath(kScratchFile) || file == kScratchFile
                                                    ? kGlyphWorkFile
                                                    : kScratchFile);
        CreateEmptyFile(fitted);
        SnapAndConvertVectorFile(file, fitted, 0, 10000.0f, general.ArcFitTolerance,
                                 static_cast<float>(2 * std::numbers::pi));
        source = fitted;
    }
    // Six characters leave room for the two digits within an eight-character file name.
    const std::string base = ExportBase(chosen, 6);
    int16_t number = 1;
    uint8_t aborted = 0;
    WriteVectorFileAsZei(source, base, number, aborted, 0, chosen);
    // An aborted export returns before the chosen file is removed, so that file is not deleted
    // here.
    if (aborted) return;
    WriteTextAt(1, 2, base + TwoDigits(number) + ".ZEI  ", 261, 274, false);
    RemoveReplacedChoice(chosen, {{base, number}});
}

void ExportZeiProject(const std::string& file) {
    // Twelve header records and the closing one make 13, so a drawing needs more than that to hold
    // a path.
    if (GetRecordCount(file) <= 13) return;
    std::string chosen;
    ChooseZeiFile(chosen, true);
    if (chosen.empty()) return;
    // Five characters, the group letter and two digits again make eight.
    const std::string base = ExportBase(chosen, 5);
    int32_t position = 0;
    std::vector<std::pair<std::string, int>> written;
    for (;;) {
        int layer = 0;
        ExtractNextPathGroup(file, position, layer);
        // This ends the loop at the end of the drawing, where the work file is empty, but also at
        // the first group shorter than 13 records; groups behind such a one are not written.
        if (GetRecordCount(kGlyphWorkFile) < 13) break;
        int16_t number = 1;
        uint8_t aborted = 0;
        const std::string groupBase = base + ZeiGroupLetter(layer);
        WriteVectorFileAsZei(kGlyphWorkFile, groupBase, number, aborted, 0, chosen);
        if (aborted) return;
        written.emplace_back(groupBase, number);
        WriteTextAt(1, 2, groupBase + TwoDigits(number) + ".ZEI  ", 261, 274, false);
    }
    RemoveReplacedChoice(chosen, written);
}

}  // namespace zevo
