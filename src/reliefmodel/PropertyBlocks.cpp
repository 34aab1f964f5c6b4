/*
 * Moves property text between the store and a byte range inside another open file. Writing walks
 * the numbers gathered in PropertyNumberList and reads each record afresh from the store.
 * Importing first copies the range to a work file: a replacing import makes that copy the store
 * itself, while a merging import parses it line by line and stores one property at a time. Both
 * directions share the one global list, which a merge empties and refills with number pairs.
 */
#include "reliefmodel/PropertyBlocks.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "core/VectorChannels.h"
#include "reliefmodel/PropertyStore.h"

namespace zevo {

TPropertyNumberList* PropertyNumberList = nullptr;

void ResetPropertyBlocks() { FreePropertyNumberList(); }

void NewPropertyNumberList() {
    FreePropertyNumberList();
    // The parentheses zero the whole struct, so Count starts at 0. When the allocation fails the
    // pointer stays null, and adding, writing and merging each test for that.
    PropertyNumberList = new (std::nothrow) TPropertyNumberList();
}

void FreePropertyNumberList() {
    delete PropertyNumberList;
    PropertyNumberList = nullptr;
}

void AddPropertyNumberOfTag(float z) {
    TPropertyNumberList* list = PropertyNumberList;
    // Z -1005 gives 5. Z -1 gives -1 and Z -1000.4 rounds to 0, so the test for n < 1 drops both.
    const int32_t n = DecodePropertyNumber(z);
    if (!list || n < 1 || list->Count >= kMaxListedProperties) return;
    const int32_t* begin = list->OldNumbers;
    const int32_t* end = begin + list->Count;
    if (std::find(begin, end, n) != end) return;
    list->OldNumbers[list->Count++] = n;
}

namespace {

bool WriteTextLine(TFileVar& file, const std::string& text) {
    const std::string line = text + "\r\n";
    int32_t written = 0;
    BlockWriteLong(file, line.data(), static_cast<int32_t>(line.size()), written);
    return written == static_cast<int32_t>(line.size());
}

// Copies the bytes [start, end) of an open byte file into a new file; a short read ends
// the copy with what was read.
void CopyBlockTo(TFileVar& source, int64_t start, int64_t end, const std::string& target) {
    TFileVar out;
    AssignFileChecked(out, target);
    RewriteFileChecked(out, 1);
    if (!out.IsOpen()) return;
    // The target has been created by now, so an empty or reversed range leaves an empty file.
    if (start >= 0 && end > start) {
        constexpr int32_t kChunk = 10000;
        std::vector<uint8_t> chunk(kChunk);
        SeekFile(source, start);
        CheckIOResult();
        for (int64_t left = end - start; left > 0;) {
            // The last chunk is cut to what is left, so bytes behind the range are not copied:
            // 25000 bytes go as 10000, 10000 and 5000.
            const int32_t want = static_cast<int32_t>(std::min<int64_t>(left, kChunk));
            int32_t read = 0;
            BlockReadLong(source, chunk.data(), want, read);
            if (read <= 0) break;
            int32_t written = 0;
            BlockWriteLong(out, chunk.data(), read, written);
            if (read < want || written < read) break;
            left -= read;
        }
    }
    CloseFileChecked(out);
}

// Stores one property of a merged block and notes the number it got.
void MergeProperty(int32_t n, const TPropertyRecord& record) {
    TPropertyRecord existing;
    ReadPropertyRecord(n, existing);
    // The store is asked again for each property, so numbers given earlier in the same merge count
    // as taken. With data under 3 and a highest number of 7, a block's 3 goes to 8; if it brought
    // data, a later 8 in the block goes to 9.
    const int32_t used = existing.empty() ? n : NextPropertyNumber();
    TPropertyNumberList* list = PropertyNumberList;
    if (list && list->Count < kMaxListedProperties) {
        list->OldNumbers[list->Count] = n;
        list->NewNumbers[list->Count] = used;
        ++list->Count;
    }
    WritePropertyRecord(used, record);
}

}  // namespace

bool WriteListedProperties(TFileVar& file) {
    const TPropertyNumberList* list = PropertyNumberList;
    if (!list) return true;
    bool ok = true;
    for (int32_t i = 0; i < list->Count; ++i) {
        // The write stands before "&& ok" so that it still runs after an earlier failure, while
        // the false result is kept.
        ok = WriteTextLine(file, FormatPropertyHeader(list->OldNumbers[i])) && ok;
        TPropertyRecord record;
        ReadPropertyRecord(list->OldNumbers[i], record);
        if (!record.empty()) ok = WriteTextLine(file, record.str()) && ok;
    }
    return ok;
}

void ImportPropertyBlock(TFileVar& file, int64_t start, int64_t end, bool merge) {
    if (!merge) {
        if (FileOrMatchExists(PropertyFilePath())) RenameFileTo(PropertyFilePath(), PropertyBackupPath());
        CopyBlockTo(file, start, end, PropertyFilePath());
        return;
    }
    // The block gets a file of its own because the store is rewritten for each merged property
    // while the block is still being read.
    CopyBlockTo(file, start, end, PropertyBlockPath());
    if (PropertyNumberList) PropertyNumberList->Count = 0;

    TFileVar in;
    AssignFileChecked(in, PropertyBlockPath());
    if (!ResetTextChecked(in)) return;
    // A header starts a property; the line after it is its data line unless it is a
    // header itself or the block ends. Other lines are passed over.
    bool haveLine = !TextEof(in);
    std::string line = haveLine ? ReadLineChecked(in, 255) : std::string();
    while (haveLine) {
        int32_t n = 0;
        if (!ParsePropertyHeader(line, n)) {
            haveLine = !TextEof(in);
            if (haveLine) line = ReadLineChecked(in, 255);
            continue;
        }
        TPropertyRecord record;
        if (TextEof(in)) {
            MergeProperty(n, record);
            break;
        }
        std::string next = ReadLineChecked(in, 255);
        int32_t following = 0;
        if (ParsePropertyHeader(next, following)) {
            MergeProperty(n, record);
            // The header just read becomes the current line; reading on here would lose its
            // property. For "#000004", "#000005", "abc", property 4 is stored without data and 5
            // gets "abc".
            line = next;
            continue;
        }
        record = next;
        MergeProperty(n, record);
        haveLine = !TextEof(in);
        if (haveLine) line = ReadLineChecked(in, 255);
    }
    CloseFileChecked(in);
}

}  // namespace zevo
