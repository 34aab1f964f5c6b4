/*
 * Records how an import ended and puts the work files back when nothing of it is to stay.
 * ResetImportVerdict and TakeLayerSizes belong before the reader runs; the refuse, note and ask
 * functions it may then call all go through NoteVerdict into the shared ImportVerdict, where a
 * later note overwrites an earlier one. LayersChangedSince and PutLayersBack compare the disk with
 * the record taken before. The verdict itself changes no file, so the caller has to act on it.
 */
#include "core/DamagedFiles.h"

#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Files.h"

namespace zevo {

TImportVerdict ImportVerdict;

namespace {

// The widest name line of a box, in characters: a path of any usual depth stays whole.
constexpr size_t kNameWidth = 200;

void NoteVerdict(ImportEnd end, const std::string& file) {
    ImportVerdict.End = end;
    ImportVerdict.File = file;
}

// The bytes of a file; false when it is missing or cannot be read.
bool ReadWholeBytes(const std::string& name, std::vector<uint8_t>& bytes) {
    // Cleared before the open, so a file that cannot be opened leaves an empty vector, which the
    // sign text comparisons then see.
    bytes.clear();
    platform::FileHandle h = platform::kNoHandle;
    if (platform::OpenFile(name, platform::Access::ReadOnly, h) != 0) return false;
    int64_t size = 0;
    bool ok = platform::FileSize(h, size) == 0 && size >= 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        size_t done = 0;
        ok = bytes.empty() || (platform::ReadFile(h, bytes.data(), bytes.size(), done) == 0 && done == bytes.size());
    }
    platform::CloseFile(h);
    return ok;
}

}  // namespace

int64_t FileBytesOnDisk(const std::string& name) {
    platform::FileHandle h = platform::kNoHandle;
    if (platform::OpenFile(name, platform::Access::ReadOnly, h) != 0) return -1;
    int64_t size = -1;
    if (platform::FileSize(h, size) != 0) size = -1;
    platform::CloseFile(h);
    return size;
}

void ShowFileMessage(int16_t message, const std::string& file) {
    if (message == kMsgNothingReadFrom) NoteVerdict(ImportEnd::Refused, file);
    if (message == kMsgReadInPart) NoteVerdict(ImportEnd::PartKept, file);
    ShowError(GetMessageText(message, -39) + "\r\n" + ShownFileName(file, kNameWidth));
}

void ResetImportVerdict() { ImportVerdict = TImportVerdict{}; }

void RefuseImportFile(const std::string& file, int16_t reason) {
    NoteVerdict(ImportEnd::Refused, file);
    ShowError(GetMessageText(kMsgNothingReadFrom, -39) + "\r\n" + ShownFileName(file, kNameWidth) + "\r\n" +
              GetMessageText(reason, -39));
}

void NoteImportCancelled(const std::string& file) { NoteVerdict(ImportEnd::Cancelled, file); }

void NoteImportRefused(const std::string& file) { NoteVerdict(ImportEnd::Refused, file); }

bool AskKeepImportPart(const std::string& file, int16_t reason) {
    return AskKeepImportPartText(file, GetMessageText(reason, -39));
}

bool AskKeepImportPartText(const std::string& file, const std::string& reasonText) {
    const bool keep = AskYesNo(GetMessageText(kMsgPartReadFrom, -39) + "\r\n" + ShownFileName(file, kNameWidth) +
                               "\r\n" + reasonText + "\r\n" + GetMessageText(kMsgKeepReadPart, -39));
    // A No only sets the verdict; what the reader has already appended stays until PutLayersBack
    // cuts it off.
    NoteVerdict(keep ? ImportEnd::PartKept : ImportEnd::PartDropped, file);
    return keep;
}

// The user's answer is not returned, as it stands in ImportVerdict. With something taken and
// reason 0 the verdict keeps its value.
void TellImportEnd(const std::string& file, bool anyTaken, int16_t reason) {
    if (!anyTaken) RefuseImportFile(file, reason != 0 ? reason : kMsgNothingUsable);
    else if (reason != 0) AskKeepImportPart(file, reason);
}

bool EndsInsideLine(const std::string& name) {
    platform::FileHandle h = platform::kNoHandle;
    if (platform::OpenFile(name, platform::Access::ReadOnly, h) != 0) return false;
    int64_t size = 0;
    uint8_t last = '\n';
    size_t done = 0;
    if (platform::FileSize(h, size) == 0 && size > 0 && platform::SeekFile(h, size - 1) == 0)
        platform::ReadFile(h, &last, 1, done);
    platform::CloseFile(h);
    // done stays 0 unless the file has a byte and the seek to the last one worked, so an empty
    // file gives false.
    return done == 1 && last != '\n' && last != '\r' && last != 26;
}

bool IsTextLine(std::string_view line) {
    for (const char c : line) {
        // The cast makes bytes from 128 up compare as such even where char is signed: 0xE4 is 228
        // here, not -28.
        const auto b = static_cast<uint8_t>(c);
        if (b > 126 || (b < 32 && b != '\t' && b != '\r' && b != '\n' && b != 26)) return false;
    }
    return true;
}

TLayerSizes TakeLayerSizes() {
    TLayerSizes sizes;
    for (int n = 0; n <= MaxLayer; ++n) sizes.Bytes.push_back(FileBytesOnDisk(LayerFileName(n)));
    sizes.SignTextFound = ReadWholeBytes(WorkFilePath(kSignTextFile), sizes.SignText);
    return sizes;
}

bool LayersChangedSince(const TLayerSizes& before) {
    for (size_t n = 0; n < before.Bytes.size(); ++n)
        if (FileBytesOnDisk(LayerFileName(static_cast<int>(n))) != before.Bytes[n]) return true;
    std::vector<uint8_t> now;
    // The read stands first because it fills now, which the second comparison needs; || keeps that
    // order.
    return ReadWholeBytes(WorkFilePath(kSignTextFile), now) != before.SignTextFound || now != before.SignText;
}

void PutLayersBack(const TLayerSizes& before) {
    for (size_t n = 0; n < before.Bytes.size(); ++n) {
        const std::string name = LayerFileName(static_cast<int>(n));
        const int64_t now = FileBytesOnDisk(name);
        // Also skips a layer that was missing then and is missing now, as -1 equals -1.
        if (now == before.Bytes[n]) continue;
        if (before.Bytes[n] < 0) {
            platform::DeleteFile(name);
            continue;
        }
        platform::FileHandle h = platform::kNoHandle;
        if (platform::OpenFile(name, platform::Access::ReadWrite, h) != 0) continue;
        // The cut falls at the file position: with 1200 bytes recorded and 1500 present, the last
        // 300 go. After a failed seek it would fall elsewhere, so it is left out.
        if (platform::SeekFile(h, before.Bytes[n]) == 0) platform::TruncateFile(h);
        platform::CloseFile(h);
    }
    const std::string signText = WorkFilePath(kSignTextFile);
    std::vector<uint8_t> now;
    const bool found = ReadWholeBytes(signText, now);
    if (found != before.SignTextFound || now != before.SignText) {
        if (!before.SignTextFound) {
            platform::DeleteFile(signText);
        } else {
            platform::FileHandle h = platform::kNoHandle;
            if (platform::CreateFile(signText, platform::Access::WriteOnly, h) == 0) {
                size_t done = 0;
                if (!before.SignText.empty())
                    platform::WriteFile(h, before.SignText.data(), before.SignText.size(), done);
                platform::CloseFile(h);
            }
        }
    }
    // Comes last, so that the counts are taken from the files at their restored lengths.
    UpdateLayerRecordCounts();
}

std::string ShownFileName(const std::string& file, size_t width) {
    // Below 4 there is no room for a character after the dots, and width - 3 would wrap round for
    // widths under 3.
    if (file.size() <= width || width < 4) return file;
    const size_t keep = width - 3;
    size_t from = file.size() - keep;
    // Start after a separator when one lies in the part that fits, so that no folder's name
    // is shown cut; a file name longer than the line is cut at its front.
    const size_t separator = file.find_first_of("\\/", from);
    // A separator that ends the name is not used, as nothing else would follow the dots. With
    // width 12, "C:\work\parts\a.dat" has 19 characters, so from is 10; the next separator is at
    // 13 and the result is "...\a.dat".
    if (separator != std::string::npos && separator + 1 < file.size()) from = separator;
    return "..." + file.substr(from);
}

void ShowFileMessage(int16_t message, const std::string& file, int16_t reason) {
    if (reason == 0) {
        ShowFileMessage(message, file);
        return;
    }
    ShowError(GetMessageText(message, -39) + "\r\n" + file + "\r\n" + GetMessageText(reason, -39));
}

}  // namespace zevo
