/*
 * Turns a path file into a project file of the LANG driver and runs the menu that picks its
 * target. The writer makes one pass over the records: header records collect the current tool, the
 * speed record copies it into the entry of the path, points are streamed out and counted, and a
 * path end moves on to the next entry. The entries follow the points in the file because their
 * counts and lengths are known only then, and the point total is patched into its place at the
 * end. All writes share one ok flag, which decides whether the temporary replaces the target.
 */
#include "formats/LangLdp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/FolderSections.h"
#include "core/Geometry.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/SaveErrors.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "toolpath/PathFileUnits.h"
#include "toolpath/PathObjectFiles.h"
#include "tooltable/ToolLibrary.h"
#include "ui/ChoiceMenus.h"
#include "ui/FileDlg.h"

namespace zevo {

namespace {

constexpr int16_t kMsgTooManyPaths = 1290;
constexpr int16_t kMsgMenuTitle = 2381;
constexpr int16_t kMsgWriteChosenFile = 2383;
constexpr int16_t kMsgWriteProjectFile = 2384;
constexpr int16_t kMsgProjectFolderMissing = 2387;
constexpr int16_t kMsgNoProjectPath = 1706;
constexpr int16_t kMsgOverwrite1 = 120;
constexpr int16_t kMsgOverwrite2 = 121;
constexpr int16_t kMsgOverwrite3 = 122;
constexpr size_t kNameLength = 21;

#pragma pack(push, 1)
// Written to the file byte for byte, hence the packing. The numbers in the field names are byte
// offsets: the counted Ident takes 22 bytes, so Zero22 begins at 22 and One32 at 32.
struct TLdpHeader {
    ShortString<21> Ident;
    uint8_t Zero22[10];
    uint16_t One32;
    uint16_t One34;
    uint16_t Tools36;
    uint16_t Tools38;
};
struct TLdpTrailerBlock {
    uint8_t Zero0;
    float Zeros[3];
    ShortString<4> Writer;
    uint8_t Reserved18[14];
};
#pragma pack(pop)
// Guards the file layout: a changed field that shifts the offsets stops the build instead of
// spoiling the files.
static_assert(sizeof(TLdpHeader) == 40 && offsetof(TLdpHeader, One32) == 32);
static_assert(sizeof(TLdpTrailerBlock) == 32 && offsetof(TLdpTrailerBlock, Writer) == 13);

// A counted string whose characters after the text are blanks.
template <size_t N>
void SetPadded(ShortString<N>& s, const std::string& text) {
    // The blanks have to go in before the text, as the other order would wipe it.
    std::memset(s.chars, ' ', N);
    s.assign(text);
}

// The text of a name part: the counted string in the 12 value bytes of an op-152 or
// op-153 record, at most its first 10 characters.
std::string NamePart(const TVectorRecord& r) {
    ShortString<11> part;
    // The first byte of the record is its op, so the counted string starts one byte in: a count
    // byte and 11 characters fill the 12 value bytes.
    std::memcpy(&part, reinterpret_cast<const uint8_t*>(&r) + 1, sizeof part);
    return part.str().substr(0, 10);
}

// The result has no separator at its end: "C:/a/b.LDP" gives "C:/a". A bare file name gives an
// empty string.
std::string FolderOf(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// An empty folder counts as missing, so neither an unset path nor a bare file name passes.
bool FolderOfPathExists(const std::string& path) {
    const std::string folder = FolderOf(path);
    return !folder.empty() && FolderExists(folder);
}

std::string StoredProjectPath() {
    ShortString<255> path;
    ReadParamSection(kFurtherExportFolderSection, &path, sizeof path);
    return path.str();
}

// Must store the same 255-character counted string that StoredProjectPath reads.
void StoreProjectPath(const std::string& path) {
    ShortString<255> stored;
    stored = path;
    WriteParamSection(kFurtherExportFolderSection, &stored, sizeof stored);
}

// Item 3: choose the project path; it is kept when its folder exists.
void ChooseProjectPath() {
    // Cancelling, or naming a folder that does not exist, leaves the stored path as it was.
    const std::string chosen = SelectFile(StoredProjectPath(), ".LDP", 0, 1);
    if (!chosen.empty() && FolderOfPathExists(chosen)) StoreProjectPath(chosen);
}

// A short write clears ok; later writes are left out.
void WriteBytes(TFileVar& file, const void* data, size_t size, bool& ok) {
    // The flag lets the caller write block after block without a test at each one and judge the
    // result once at the end.
    if (!ok) return;
    uint32_t done = 0;
    BlockWrite(file, data, static_cast<uint32_t>(size), done);
    CheckIOResult();
    ok = done == size;
}

}  // namespace

bool WriteLdpFile(const std::string& source, const std::string& target) {
    if (target.empty() || GetRecordCount(source) <= 0) return false;
    // Both calls work on the source file and must come before it is loaded, so that the records
    // below hold the converted values.
    ConvertPathFileUnits(source, 1, 1.0f);
    PatchPathExtents(source, false);
    const std::vector<TVectorRecord> records = LoadVectorRecords(source);
    const auto paths = static_cast<size_t>(
        std::count_if(records.begin(), records.end(), [](const TVectorRecord& r) { return r.Op == op::ToolGeometry; }));
    // Tested before the temporary is created, so a refused file leaves nothing to clean up.
    if (paths > static_cast<size_t>(kLdpMaxPaths)) {
        ShowWarning(GetMessageText(kMsgTooManyPaths, -39));
        return false;
    }
    std::vector<TLdpToolEntry> entries(paths);  // value-initialised: all zero
    // An entry whose path brings no speed record keeps this blank name and default colour.
    for (TLdpToolEntry& e : entries) {
        SetPadded(e.Name, "");
        e.PenRgb = kLdpDefaultRgb;
    }

    TFileVar file;
    const std::string temporary = CreateSaveTemporary(target, file);
    if (!file.IsOpen()) return false;
    bool ok = true;
    TLdpHeader header{};
    header.Ident = "LDRIVER-Projekt-Datei";
    header.One32 = header.One34 = 1;
    header.Tools36 = header.Tools38 = static_cast<uint16_t>(paths);
    WriteBytes(file, &header, sizeof header, ok);
    ShortString<13> ownName;
    const size_t slash = target.find_last_of("/\\");
    SetPadded(ownName, slash == std::string::npos ? target : target.substr(slash + 1));
    WriteBytes(file, &ownName, sizeof ownName, ok);
    // Position of the point total, 54 after the 40-byte header and the 14-byte name. A zero holds
    // the place until the points are counted.
    const int64_t countAt = FilePos(file);
    uint32_t written = 0;
    WriteBytes(file, &written, sizeof written, ok);

    // Tool, name parts and colour are not reset between paths, so a path that lacks one of these
    // records takes over the value of the path before.
    TToolRecord tool{};
    std::string part1, part2;
    uint32_t rgb = 0;
    size_t path = 0;
    bool started = false;
    TVectorRecord previous{};
    std::vector<TVectorRecord> buffer;
    buffer.reserve(kBlockRecords + 1);
    // Gives null once there have been as many path ends as tool headers. Points after that are
    // still written and counted, but belong to no entry.
    auto entry = [&]() -> TLdpToolEntry* { return path < entries.size() ? &entries[path] : nullptr; };
    for (const TVectorRecord& r : records) {
        switch (r.Op) {
            case op::ToolGeometry:
            case op::ToolFunction:
            case op::ToolFeed: ReadToolHeaderRecord(r, tool); break;
            case op::ToolBall: {
                ReadToolHeaderRecord(r, tool);
                const float z = r.Z;
                // The four bytes of Z are the colour itself, so they are copied as bits;
                // converting the float would give another number.
                std::memcpy(&rgb, &z, sizeof rgb);
                break;
            }
            case op::ToolName1: part1 = NamePart(r); break;
            case op::ToolName2: part2 = NamePart(r); break;
            // The speed record completes a header: only here is the collected tool copied, so the
            // other tool records must stand before it.
            case op::ToolSpeed: {
                ReadToolHeaderRecord(r, tool);
                started = true;
                TLdpToolEntry* e = entry();
                if (e == nullptr) break;
                e->SnR = tool.SnR;
                e->FrS = tool.FrS;
                e->FrK = tool.FrK;
                e->VXY = tool.VXY;
                e->FEt = tool.FEt;
                e->Off = tool.Off;
                // Measured on a copy, so that tool, which later paths build on, stays as it was
                // read.
                TToolRecord measured = tool;
                e->CutWidth = GetToolCutWidth(measured);
                e->Spd = tool.Spd;
                e->StZ = tool.StZ;
                // Rounded and held to the 16-bit range before the cast, which would be undefined
                // outside it.
                e->FlankAngle = static_cast<int16_t>(std::clamp<float>(std::nearbyint(tool.FWi), -32768, 32767));
                e->ToolNumber = static_cast<int16_t>(std::clamp<float>(std::nearbyint(r.Z), -32768, 32767));
                std::string name = (part1 + part2).substr(0, 40);
                while (!name.empty() && name.back() == ' ') name.pop_back();
                // Two parts of at most 10 characters and this zero byte fill at most the 21
                // characters of the field. "Engraver 0" and "30" give 12 characters, the zero and
                // 8 blanks.
                name.push_back('\0');
                SetPadded(e->Name, name.substr(0, kNameLength));
                // Replaces the default colour even when no record has set one yet; the value is
                // then 0.
                e->PenRgb = rgb;
                // 0.5 is stored as 500; from 32.767 on the field stays at 32767.
                e->PlungeFeed =
                    static_cast<int16_t>(std::clamp<float>(std::nearbyint(tool.EVZ * 1000.0f), -32768, 32767));
                break;
            }
            case op::Point:
            case op::ContourStart:
            case op::Point3D: {
                TLdpToolEntry* e = entry();
                // The first point after a header fixes where the path begins. If the first path
                // has 4 points, its FirstRecord is 0 and that of the second is 4, hence the test
                // before written is raised.
                if (started && e != nullptr) {
                    e->FirstRecord = written;
                    e->RecordCount = 0;
                    e->PathLength = 0;
                }
                started = false;
                buffer.push_back(r);
                if (buffer.size() >= kBlockRecords) {
                    WriteBytes(file, buffer.data(), buffer.size() * sizeof(TVectorRecord), ok);
                    buffer.clear();
                }
                ++written;
                if (e != nullptr) {
                    ++e->RecordCount;
                    // A contour start is a jump and adds no length: a start at (0, 0), a line to
                    // (3, 4) and a start at (10, 10) give 5.
                    if (r.Op != op::ContourStart)
                        e->PathLength += PointDistance2D(previous, r);
                }
                previous = r;
                break;
            }
            case op::PathEnd: {
                if (TLdpToolEntry* e = entry()) {
                    // The plate is the same for each path; it comes from the global PlateRect, not
                    // from the records.
                    const float plate[4] = {PlateRect.X1, PlateRect.Y1, PlateRect.X2, PlateRect.Y2};
                    std::memcpy(e->Plate, plate, sizeof plate);
                    std::memcpy(e->PlateAgain, plate, sizeof plate);
                }
                ++path;
                break;
            }
            default: break;
        }
    }
    // The last block is usually not full and has to go out before the trailer.
    if (!buffer.empty()) WriteBytes(file, buffer.data(), buffer.size() * sizeof(TVectorRecord), ok);
    TLdpTrailerBlock block{};
    block.Writer = "ZEVO";
    WriteBytes(file, &block, sizeof block, ok);
    if (!entries.empty()) WriteBytes(file, entries.data(), entries.size() * sizeof(TLdpToolEntry), ok);
    // path now holds the number of path ends, and the numbering includes it: two paths write 0, 1
    // and 2.
    for (size_t i = 0; i <= path; ++i) {
        const auto value = static_cast<uint16_t>(i);
        WriteBytes(file, &value, sizeof value, ok);
    }
    // Goes back to the placeholder now that the total is final. After a failed write the flag
    // keeps WriteBytes from writing here.
    SeekFile(file, countAt);
    WriteBytes(file, &written, sizeof written, ok);
    CloseFileChecked(file);
    if (ok) return ReplaceUserFileWith(temporary, target);
    ShowWriteErrorOf(target);
    DeleteFileIfExists(temporary);
    return false;
}

// The loop serves item 3: after a path is chosen the menu is built again and shows it. The other
// choices end the export.
void ExportLangLdp(const std::string& source) {
    for (;;) {
        const std::string stored = StoredProjectPath();
        const bool folderExists = FolderOfPathExists(stored);
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = CursorX;
        menu.Y = static_cast<int16_t>(CursorY - 32);
        menu.Title = GetMessageText(kMsgMenuTitle, -29);
        menu.PictureFile = "LANG";
        menu.PictureWidth = 142;
        menu.PictureHeight = 50;
        menu.Items[0] = GetMessageText(kMsgWriteChosenFile, -39);
        menu.ItemPictures[0] = "LANGIcon";
        menu.Items[1] = GetMessageText(kMsgWriteProjectFile, -39);
        menu.ItemPictures[1] = "FilterLANG";
        menu.ItemStates[1] = folderExists ? 17 : 19;
        menu.Items[2] = folderExists ? stored : "LDP " + GetMessageText(kMsgNoProjectPath, 20);
        menu.ItemPictures[2] = "FilterLANG";
        menu.ItemStates[2] = 33;
        RunChoiceMenu(menu);
        switch (menu.Choice) {
            case 1: {
                const std::string target = SelectFileInStoredFolder(kExportFolderSection, ".LDP", 0, 1);
                if (!target.empty()) WriteLdpFile(source, target);
                return;
            }
            case 2: {
                // A missing folder gives one chance to choose another path, and the export then
                // goes on with it.
                if (!folderExists) {
                    ShowWarning(GetMessageText(kMsgProjectFolderMissing, -39));
                    ChooseProjectPath();
                    // Read from the store again, as stored and folderExists date from before the
                    // choice.
                    if (!FolderOfPathExists(StoredProjectPath())) return;
                }
                const std::string target = StoredProjectPath();
                // Answering no ends the export and does not return to the menu.
                if (FileExistsPlain(target) &&
                    !AskYesNo(GetMessageText(kMsgOverwrite1, 19) + "\r\n" + GetMessageText(kMsgOverwrite2, 19) + "\r\n" +
                              GetMessageText(kMsgOverwrite3, 19)))
                    return;
                WriteLdpFile(source, target);
                return;
            }
            case 3: ChooseProjectPath(); break;
            default: return;
        }
    }
}

}  // namespace zevo
