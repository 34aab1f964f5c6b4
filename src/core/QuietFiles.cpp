/*
 * Wraps plain file calls so that a failure ends up as a number in the global ReliefStatus, then
 * builds the loading, saving, appending, copying and converting of vector records from those
 * wrappers. Success leaves ReliefStatus as it was, so a code stays until a later failure replaces
 * it or someone sets it to 0. Bounds work loads a whole file into a TVectorArray, while copies and
 * conversions stream through CopyInBlocks. The pending I/O result and FileMode are shared between
 * calls, so the order of clearing, operating and testing matters. The helpers for name parts,
 * numbers and free space set no status themselves.
 */
#include "core/QuietFiles.h"
#include "core/WorkFiles.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <vector>

#include "core/SystemServices.h"

namespace zevo {

int16_t ReliefStatus = 0;
std::string FloatReliefFolder;
std::string ReliefFileName = kReliefWorkFile;
uint8_t FloatReliefMode = 0;

// Repeats the initial values of the four globals above; a change to one of those defaults has to
// be made in both places.
void ResetQuietFiles() {
    ReliefStatus = 0;
    FloatReliefFolder.clear();
    ReliefFileName = kReliefWorkFile;
    FloatReliefMode = 0;
}

// ---- Status-setting file operations ------------------------------------------------------

void ResetWithStatus(TFileVar& f, uint32_t recordSize, uint8_t fileMode) {
    // Drops an error left by an earlier call; otherwise the test at the end would blame this open
    // for it. The other wrappers start the same way for the same reason.
    TakeIOResult();
    FileMode = fileMode;
    ResetFile(f, recordSize);
    // Restored before the result is tested, so a failed open cannot leave a read-only mode behind
    // for the next caller that opens a file.
    FileMode = 2;
    if (TakeIOResult() != 0) ReliefStatus = kReliefStatusOpen;
}

void RewriteWithStatus(TFileVar& f, uint32_t recordSize) {
    TakeIOResult();
    RewriteFile(f, recordSize);
    if (TakeIOResult() != 0) ReliefStatus = kReliefStatusCreate;
}

void CloseWithStatus(TFileVar& f) {
    TakeIOResult();
    CloseFile(f);
    if (TakeIOResult() != 0) ReliefStatus = kReliefStatusClose;
}

void BlockReadWithStatus(TFileVar& f, void* buffer, int32_t count, int32_t& read) {
    read = 0;
    TakeIOResult();
    uint32_t done = 0;
    // A negative count must become 0 before the cast: -1 as uint32_t would ask for 4294967295
    // records.
    BlockRead(f, buffer, static_cast<uint32_t>(std::max(count, 0)), done);
    if (TakeIOResult() != 0) {
        ReliefStatus = kReliefStatusBlock;
        return;
    }
    read = static_cast<int32_t>(done);
}

void BlockWriteWithStatus(TFileVar& f, const void* buffer, int32_t count, int32_t& written) {
    written = 0;
    TakeIOResult();
    uint32_t done = 0;
    BlockWrite(f, buffer, static_cast<uint32_t>(std::max(count, 0)), done);
    if (TakeIOResult() != 0) {
        ReliefStatus = kReliefStatusBlock;
        return;
    }
    written = static_cast<int32_t>(done);
}

bool ResetTextWithStatus(TFileVar& f) {
    TakeIOResult();
    FileMode = 0;
    ResetText(f);
    FileMode = 2;
    if (TakeIOResult() == 0) return true;
    ReliefStatus = kReliefStatusOpen;
    return false;
}

// Two limits work together. With maxLength 3, "ABCDEF" and a line feed return "ABC" and the rest
// is consumed, so the next call starts on the next line. With maxLength 255 the loop stops at 255
// stored characters without looking for the line feed, and the next call continues in the same
// line. An empty result can mean a blank line or the end of the file, so callers need TextEof to
// tell them apart.
std::string ReadLineWithStatus(TFileVar& f, uint8_t maxLength) {
    std::string line;
    while (line.size() < 255) {
        TakeIOResult();
        if (TextEof(f)) break;
        char c = 0;
        if (!TextReadChar(f, c)) {
            // A failed read leaves the rest of the line to the next call.
            if (TakeIOResult() != 0) ReliefStatus = kReliefStatusReadLine;
            break;
        }
        if (c == '\n') break;
        if (c == '\r') continue;
        if (line.size() < maxLength) line.push_back(c);
    }
    // Clears whatever the last end-of-file test or read left pending, so that it does not surface
    // in an unrelated operation.
    TakeIOResult();
    return line;
}

bool ShortFileExists(const std::string& name) { return FileExistsPlain(name); }

void DeleteFileWithStatus(const std::string& name) {
    // A missing file counts as already deleted and leaves ReliefStatus alone, which lets
    // RenameFileWithStatus go on when there is no old target.
    if (!FileExistsPlain(name)) return;
    TFileVar f;
    TakeIOResult();
    AssignFile(f, name);
    EraseFile(f);
    if (TakeIOResult() != 0) ReliefStatus = kReliefStatusOpen;
}

void RenameFileWithStatus(const std::string& source, const std::string& target) {
    DeleteFileWithStatus(target);
    if (ReliefStatus > 0) return;
    TFileVar f;
    TakeIOResult();
    AssignFile(f, source);
    RenameFile(f, target);
    if (TakeIOResult() != 0) ReliefStatus = kReliefStatusRename;
}

namespace {

// Records of the array that may be written: never more than were allocated.
int32_t UsableCount(const TVectorArray& array) {
    if (!array.Records) return 0;
    return std::max(0, std::min(array.Count, array.Capacity));
}

// Decides which records count as geometry for the bounds routines. Records with other op values,
// such as the ops 1 and 5 used for bounds corners, are passed over.
bool IsPathOp(uint8_t o) { return o == op::Point || o == op::ContourStart || o == op::Point3D; }

// Two names of one existing file (they may differ in case or spelling of the folder).
bool SameExistingFile(const std::string& a, const std::string& b) {
    return FileExistsPlain(a) && FileExistsPlain(b) && ExpandPath(a) == ExpandPath(b);
}

// Widens one record of the 9-byte form to the 13-byte form (z 0), or narrows it back.
void Widen(const uint8_t* in, uint8_t* out) {
    std::memcpy(out, in, sizeof(TVectorRecord2D));
    std::memset(out + sizeof(TVectorRecord2D), 0, sizeof(TVectorRecord) - sizeof(TVectorRecord2D));
}
void Narrow(const uint8_t* in, uint8_t* out) { std::memcpy(out, in, sizeof(TVectorRecord2D)); }

// The block loop shared by the byte copy and the conversions: reads up to block records
// of inSize bytes, writes each converted (or as it is, when convert is nullptr) as a
// record of outSize bytes, and repeats while a full block was read. No step stops the
// loop; each failure sets ReliefStatus. The source is read only as far as it reached
// when it was opened, so a file appended to itself is doubled once instead of growing
// without end.
void CopyInBlocks(const std::string& source, const std::string& target, bool append, uint32_t inSize,
                  uint32_t outSize, int32_t block, void (*convert)(const uint8_t*, uint8_t*)) {
    // A file copied over itself would be emptied by the create: it already is its copy.
    if (!append && SameExistingFile(source, target)) return;

    TFileVar in;
    AssignFile(in, source);
    ResetWithStatus(in, inSize, 0);
    // Measured before the target is opened or written, so records appended to the same file do not
    // raise it. An unopened source gives 0, and the loop below then ends after one pass.
    int64_t remaining = in.IsOpen() ? FileSizeOf(in) : 0;

    TFileVar out;
    AssignFile(out, target);
    if (append) {
        ResetWithStatus(out, outSize, 2);
        // The position counts records of outSize bytes, so the target must already hold records of
        // that size. An error left by this seek is cleared by the next wrapper call; a target that
        // failed to open shows up again when the write fails.
        SeekFile(out, FileSizeOf(out));
    } else {
        RewriteWithStatus(out, outSize);
    }

    std::vector<uint8_t> inBuffer(static_cast<size_t>(block) * inSize);
    // Needed for conversions alone; a plain copy writes straight from inBuffer.
    std::vector<uint8_t> outBuffer(convert ? static_cast<size_t>(block) * outSize : 0);
    int32_t read = 0;
    do {
        // The minimum is taken in 64 bits because remaining can exceed an int32_t; the result
        // fits, being at most block.
        const auto want = static_cast<int32_t>(std::min<int64_t>(block, remaining));
        BlockReadWithStatus(in, inBuffer.data(), want, read);
        remaining -= read;
        const uint8_t* data = inBuffer.data();
        if (convert) {
            for (size_t i = 0; i < static_cast<size_t>(read); ++i)
                convert(inBuffer.data() + i * inSize, outBuffer.data() + i * outSize);
            data = outBuffer.data();
        }
        int32_t written = 0;
        // Example with block 2000: 4500 records are read as 2000, 2000 and 500, and the short
        // block ends the loop. With exactly 4000 records a third pass asks for 0, reads 0 and ends
        // it.
        BlockWriteWithStatus(out, data, read, written);
    } while (read == block);

    CloseWithStatus(in);
    CloseWithStatus(out);
}

constexpr int32_t kCopyBlockBytes = 65535;
// Counted in records, unlike the byte count above: 18000 bytes in the 9-byte form and 26000 in the
// 13-byte form.
constexpr int32_t kConvertBlockRecords = 2000;

}  // namespace

// ---- Vector arrays ---------------------------------------------------------------------

void AllocVectorArrayQuiet(TVectorArray& array) { AllocVectorArray(array); }

void FreeVectorArrayQuiet(TVectorArray& array) { FreeVectorArray(array); }

void LoadVectorArrayQuiet(const std::string& name, TVectorArray& array) {
    // Released before the open, so a failed load cannot leave the previous file's records in the
    // array.
    FreeVectorArrayQuiet(array);
    TFileVar f;
    AssignFile(f, name);
    ResetWithStatus(f, sizeof(TVectorRecord), 0);
    const int64_t size = f.IsOpen() ? FileSizeOf(f) : 0;
    // A count beyond 32 bits cannot be held: treated as memory that could not be had.
    array.Count = static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX));
    const bool tooBig = size > INT32_MAX;
    // Takes the number of records from array.Count, which therefore has to be set first.
    if (!tooBig) AllocVectorArrayQuiet(array);
    int32_t read = 0;
    if (tooBig || (array.Count > 0 && !array.Records)) {
        ReliefStatus = kReliefStatusBlock;
    } else {
        BlockReadWithStatus(f, array.Records, array.Count, read);
        // BlockReadWithStatus accepts a short read, but here the size is known, so fewer records
        // than Count means the load failed.
        if (read < array.Count) ReliefStatus = kReliefStatusBlock;
    }
    CloseWithStatus(f);
    // Leaves either the complete file or an empty array. A failed allocation also comes through
    // here, since read is still 0 while Count is above 0; callers can loop up to Count without
    // testing Records.
    if (tooBig || read < array.Count) FreeVectorArrayQuiet(array);
}

// An array without a buffer still creates the file, or empties an existing one, and writes no
// records.
void SaveVectorArrayQuiet(const std::string& name, const TVectorArray& array, int32_t& written) {
    written = 0;
    TFileVar f;
    AssignFile(f, name);
    RewriteWithStatus(f, sizeof(TVectorRecord));
    BlockWriteWithStatus(f, array.Records, UsableCount(array), written);
    CloseWithStatus(f);
}

void AppendVectorArrayQuiet(const std::string& name, const TVectorArray& array, int32_t& written) {
    written = 0;
    TFileVar f;
    AssignFile(f, name);
    ResetWithStatus(f, sizeof(TVectorRecord), 2);
    if (f.IsOpen()) SeekFile(f, FileSizeOf(f));
    BlockWriteWithStatus(f, array.Records, UsableCount(array), written);
    // Writing began after the last whole record, so loose bytes may remain behind it. A 30-byte
    // file holds 2 records and 4 extra bytes; appending an empty array cuts it to 26.
    if (f.IsOpen()) TruncateFile(f);
    CloseWithStatus(f);
}

// ---- Bounds ------------------------------------------------------------------------------

void InitBounds2DQuiet(TExtentsPair2D& bounds) { InitBounds2D(bounds); }

void InitBounds3DQuiet(TExtentsPair& bounds) { InitBounds3D(bounds); }

void ClearVectorRecordQuiet(TVectorRecord& record) { ClearVectorRecord(record); }

void GetFileBounds2DQuiet(const std::string& name, TExtentsPair2D& bounds) {
    // The empty pair has its minimum at 100000 and its maximum at -100000, so the first path
    // record with coordinates between those values sets all four edges. Without such a record the
    // pair stays inverted, which marks it as empty.
    InitBounds2DQuiet(bounds);
    TVectorArray records;
    LoadVectorArrayQuiet(name, records);
    for (int32_t i = 0; i < records.Count; ++i) {
        const TVectorRecord& r = records.Records[i];
        if (!IsPathOp(r.Op)) continue;
        // Packed fields: compared by value, never through references.
        const float x = r.X, y = r.Y;
        if (x < bounds.Min.X) bounds.Min.X = x;
        if (y < bounds.Min.Y) bounds.Min.Y = y;
        if (x > bounds.Max.X) bounds.Max.X = x;
        if (y > bounds.Max.Y) bounds.Max.Y = y;
    }
    FreeVectorArrayQuiet(records);
}

// Stops at the first path record found outside. A file that cannot be loaded has no records to
// test and gives false, so ReliefStatus has to be consulted as well. Against an empty, inverted
// pair an ordinary point is always outside.
bool IsFileOutsideBounds(const std::string& name, const TExtentsPair2D& bounds) {
    TVectorArray records;
    LoadVectorArrayQuiet(name, records);
    bool outside = false;
    for (int32_t i = 0; i < records.Count && !outside; ++i) {
        const TVectorRecord& r = records.Records[i];
        outside = IsPathOp(r.Op) &&
                  (r.X < bounds.Min.X || r.X > bounds.Max.X || r.Y < bounds.Min.Y || r.Y > bounds.Max.Y);
    }
    FreeVectorArrayQuiet(records);
    return outside;
}

// A minimum of 2 with margin 0.5 becomes 1.5, and a negative margin shrinks the pair. An empty
// pair remains inverted for margins below 100000.
void GrowBounds2D(TExtentsPair2D& bounds, float margin) {
    bounds.Min.X -= margin;
    bounds.Min.Y -= margin;
    bounds.Max.X += margin;
    bounds.Max.Y += margin;
}

// Both op bytes come from a: c is an output record that would otherwise keep whatever
// its second op byte held before.
void UnionBounds2D(const TExtentsPair2D& a, const TExtentsPair2D& b, TExtentsPair2D& c) {
    // std::min and std::max take references, which must not be bound to packed fields, hence the
    // local copies.
    const float ax0 = a.Min.X, ay0 = a.Min.Y, ax1 = a.Max.X, ay1 = a.Max.Y;
    const float bx0 = b.Min.X, by0 = b.Min.Y, bx1 = b.Max.X, by1 = b.Max.Y;
    // Built apart from c and assigned last, because c may be the same object as a or b. Joining
    // with an empty pair returns the other's limits, since min(100000, 7) is 7 and max(-100000, 7)
    // is 7.
    TExtentsPair2D u;
    u.Min = TVectorRecord2D{a.Min.Op, std::min(ax0, bx0), std::min(ay0, by0)};
    u.Max = TVectorRecord2D{a.Max.Op, std::max(ax1, bx1), std::max(ay1, by1)};
    c = u;
}

// ---- Copies and conversions -----------------------------------------------------------------

void CopyFileBytes(const std::string& source, const std::string& target, bool append) {
    CopyInBlocks(source, target, append, 1, 1, kCopyBlockBytes, nullptr);
}

// Five records grow from 45 to 65 bytes. When appending, the target must already be in the 13-byte
// form.
void ConvertFile9To13(const std::string& source, const std::string& target, bool append) {
    CopyInBlocks(source, target, append, sizeof(TVectorRecord2D), sizeof(TVectorRecord), kConvertBlockRecords,
                 &Widen);
}

void ConvertFile13To9(const std::string& source, const std::string& target, bool append) {
    CopyInBlocks(source, target, append, sizeof(TVectorRecord), sizeof(TVectorRecord2D), kConvertBlockRecords,
                 &Narrow);
}

int GetRecordFormatOfName(const std::string& name) {
    std::string upper = name;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // Searches the whole name, folder included, not just its ending. The order of the tests below
    // decides when several match: "a.tmp.h2r" gives 0.
    const auto has = [&upper](const char* ext) { return upper.find(ext) != std::string::npos; };
    if (has(".LG1") || has(".TMP")) return 0;
    if (has(".H2R") || has(".PLI")) return 1;
    return 2;
}

void CopyVectorFileConverting(const std::string& source, const std::string& target, bool overwrite) {
    const int from = GetRecordFormatOfName(source);
    const int to = GetRecordFormatOfName(target);
    // Checked before either file is opened, so an unknown format leaves the target untouched. Past
    // this point both values are 0 or 1, and the final else can only mean 13-byte to 9-byte.
    if (from == 2 || to == 2) {
        ReliefStatus = kReliefStatusUnknownFormat;
        return;
    }
    const bool append = !overwrite;
    if (from == to)
        CopyFileBytes(source, target, append);
    else if (from == 1)
        ConvertFile9To13(source, target, append);
    else
        ConvertFile13To9(source, target, append);
}

// ---- Small file operations -----------------------------------------------------------------

int32_t GetRecordCountQuiet(const std::string& name) {
    TFileVar f;
    AssignFile(f, name);
    ResetWithStatus(f, sizeof(TVectorRecord), 0);
    // Returns without closing: CloseWithStatus on an unopened file would replace the open code
    // 1001 with 1004.
    if (!f.IsOpen()) return -1;
    const int64_t count = FileSizeOf(f);
    CloseWithStatus(f);
    return static_cast<int32_t>(std::clamp<int64_t>(count, 0, INT32_MAX));
}

void CreateEmptyFileQuiet(const std::string& name) {
    TFileVar f;
    AssignFile(f, name);
    RewriteWithStatus(f, 1);
    CloseWithStatus(f);
}

bool FileOrMatchExistsQuiet(const std::string& name) { return FileOrMatchExists(name); }

int32_t GetFileSizeQuiet(const std::string& name) { return GetFileSizeBytes(name); }

// Unlike DeleteFileWithStatus, this leaves ReliefStatus unchanged even when the erase fails, so it
// suits cleanup whose outcome does not matter.
void DeleteFileQuiet(const std::string& name) {
    // On this file system "*" and "?" are legal in names: a pattern must never erase
    // the one file that happens to be called like it.
    if (name.find_first_of("*?") == std::string::npos && FileOrMatchExistsQuiet(name)) {
        TFileVar f;
        AssignFile(f, name);
        EraseFile(f);
    }
    TakeIOResult();
}

std::string WLayerFileNameBare(int n) {
    std::string number = std::to_string(n);
    // Numbers from -9 to 99 keep distinct names. Longer ones lose their tail: 123 gives
    // "WLayer12.TMP", the same name as 12.
    if (number.size() > 2) number.resize(2);
    return "WLayer" + number + ".TMP";
}

// ---- Name parts, numbers, free space -------------------------------------------------------

namespace {

size_t NameStart(const std::string& name) {
    const size_t slash = name.find_last_of("\\/");
    return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

// For "C:\D\a.b.c" the parts are "C:\D\", "a" and ".c". The middle ".b" belongs to none of them,
// so joining the parts does not always restore the name. Dots are searched after the last
// separator, so one in a folder name has no effect.
void GetFileNamePart2(const std::string& name, char letter, std::string& part) {
    const size_t start = NameStart(name);
    const std::string file = name.substr(start);
    switch (letter) {
        case 'D': part = name.substr(0, start); break;
        case 'E': {
            const size_t dot = file.rfind('.');
            part = dot == std::string::npos ? std::string() : file.substr(dot);
            break;
        }
        case 'N': {
            const size_t dot = file.find('.');
            part = dot == std::string::npos ? std::string() : file.substr(0, dot);
            break;
        }
        default: break;
    }
}

void SplitFileName2(const std::string& name, std::string& folder, size_t folderMax, std::string& base,
                    size_t baseMax, std::string& extension, size_t extensionMax) {
    // Written while name is still needed by the next two calls, so name must not be the same
    // string as folder or base.
    GetFileNamePart2(name, 'D', folder);
    GetFileNamePart2(name, 'N', base);
    GetFileNamePart2(name, 'E', extension);
    if (folder.size() > folderMax) folder.resize(folderMax);
    if (base.size() > baseMax) base.resize(baseMax);
    if (extension.size() > extensionMax) extension.resize(extensionMax);
}

void MakeBakFileName(const std::string& name, std::string& bakName) {
    // Collected in locals first, so bakName may be the same string as name. "a.b.txt" becomes
    // "a.BAK", because the base ends at the first dot.
    std::string folder, base;
    GetFileNamePart2(name, 'D', folder);
    GetFileNamePart2(name, 'N', base);
    bakName = folder + base + ".BAK";
}

double ParseRealQuiet(const std::string& text, int& errorPos) {
    size_t start = 0;
    while (start < text.size() && text[start] == ' ') ++start;
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over by
    // hand. It ignores the locale, which keeps the point as the decimal sign everywhere.
    if (start < text.size() && text[start] == '+') ++start;
    double value = 0.0;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec != std::errc() || end == first) {
        // Points at the place where the number should begin: "  abc" gives 3 and an empty text
        // gives 1. A value too large for a double, such as 1e999, also ends here.
        errorPos = static_cast<int>(start) + 1;
        return 0.0;
    }
    if (end != last) {
        // The offset of the first unused character, made 1-based: in "12x" parsing stops at offset
        // 2, so the position is 3.
        errorPos = static_cast<int>(end - text.data()) + 1;
        return 0.0;
    }
    errorPos = 0;
    return value;
}

int32_t GetDiskFreeClamped(int16_t drive) {
    const int64_t free = GetDiskFree(drive);
    if (free < 0) return -1;
    // Limited in 64 bits before the cast; 5000000000 free bytes would otherwise not fit and are
    // returned as 2147483647.
    return static_cast<int32_t>(std::min<int64_t>(free, INT32_MAX));
}

int32_t GetFreePhysicalMemory2() { return GetFreePhysicalMemory(); }

}  // namespace zevo
