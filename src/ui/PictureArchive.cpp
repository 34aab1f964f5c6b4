#include "ui/PictureArchive.h"

#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "ui/Pictures.h"

namespace zevo {

namespace {

constexpr int64_t kHeadSize = sizeof(TArchiveHead);
constexpr int64_t kEntrySize = sizeof(TArchiveEntry);

// Reads entry i of the directory; false when it cannot be read whole.
bool ReadEntry(TFileVar& archive, int64_t i, TArchiveEntry& entry) {
    SeekFile(archive, kHeadSize + kEntrySize * i);
    int32_t done = 0;
    BlockReadLong(archive, &entry, static_cast<int32_t>(kEntrySize), done);
    return done == kEntrySize;
}

// An entry matches when its length byte and its characters equal the asked name; a
// length byte beyond the 39 characters of the field never matches.
bool Matches(const TArchiveEntry& entry, const std::string& name) {
    return entry.name.len <= entry.name.capacity() && entry.name.len == name.size() &&
           std::memcmp(entry.name.chars, name.data(), name.size()) == 0;
}

struct TPictureSpan {
    int64_t start = 0;  // byte offset in the file
    int64_t size = 0;
};

// Searches the directory of an open archive. Found fills the span of the picture's
// bytes, already checked against the file's size.
TArchiveResult FindPicture(TFileVar& archive, const std::string& name, TPictureSpan& span) {
    TArchiveHead head{};
    int32_t done = 0;
    BlockReadLong(archive, &head, static_cast<int32_t>(kHeadSize), done);
    if (done != kHeadSize) return TArchiveResult::Damaged;
    const int64_t fileSize = FileSizeChecked(archive);
    const int64_t count = head.entryCount;
    if (count < 0 || kHeadSize + kEntrySize * count > fileSize) return TArchiveResult::Damaged;
    const int64_t dataStart = kHeadSize + kEntrySize * count;
    const int64_t dataLength = fileSize - dataStart;

    // Only the N entries of the directory are searched: the entry behind the last one
    // would be picture data.
    TArchiveEntry entry{};
    int64_t found = -1;
    for (int64_t i = 0; i < count; ++i) {
        if (!ReadEntry(archive, i, entry)) return TArchiveResult::Damaged;
        if (Matches(entry, name)) {
            found = i;
            break;
        }
    }
    // The closing entry names no picture, whatever its name.
    if (found < 0 || found + 1 >= count) return TArchiveResult::NotFound;
    TArchiveEntry next{};
    if (!ReadEntry(archive, found + 1, next)) return TArchiveResult::Damaged;
    const int64_t start = entry.offset;
    const int64_t end = next.offset;
    if (start < 0 || end < start || end > dataLength) return TArchiveResult::Damaged;
    span.start = dataStart + start;
    span.size = end - start;
    return TArchiveResult::Found;
}

// Copies the span in blocks of 65,535 bytes until a block comes back short (a picture
// of exactly 65,535 bytes ends with an empty read).
void CopySpan(TFileVar& archive, TFileVar& target, const TPictureSpan& span) {
    std::vector<uint8_t> buffer(kArchiveCopyBlock);
    SeekFile(archive, span.start);
    int64_t size = span.size;
    int32_t read = 0;
    do {
        const auto chunk = static_cast<int32_t>(size < kArchiveCopyBlock ? size : kArchiveCopyBlock);
        size -= chunk;
        BlockReadLong(archive, buffer.data(), chunk, read);
        int32_t written = 0;
        BlockWriteLong(target, buffer.data(), read, written);
    } while (read >= kArchiveCopyBlock);
}

}  // namespace

bool ExtractArchivePicture(const std::string& archiveName, const std::string& pictureName,
                           const std::string& targetName, TArchiveResult* result) {
    TFileVar archive;
    AssignFileChecked(archive, CutTo255(archiveName));
    ResetFileChecked(archive, 1, 0);

    TArchiveResult outcome = TArchiveResult::NoArchive;
    TPictureSpan span;
    if (archive.IsOpen()) outcome = FindPicture(archive, UpperCaseLetters(CutTo255(pictureName)), span);

    TFileVar target;
    AssignFileChecked(target, CutTo255(targetName));
    RewriteFileChecked(target, 1);
    if (outcome == TArchiveResult::Found) CopySpan(archive, target, span);
    CloseFileChecked(target);
    CloseFileChecked(archive);

    if (result) *result = outcome;
    return outcome == TArchiveResult::Found;
}

}  // namespace zevo
