/*
 * Carries out file work on TFileVar variables and passes failures along through one global number.
 * The opening routines share OpenBound, which leaves either a complete open state or a closed
 * variable; text then moves through the variable's buffer by FillTextBuffer and FlushText, while
 * records go straight to the platform. Errors collect in PendingIOError by way of Fail,
 * CheckIOResult takes them out, and Report turns them into CalcErrorCode and a log line. That
 * number is shared by all file variables, so it has to be taken before the next operation or it is
 * charged to that one. Saves build on this by writing a temporary and renaming it over the target,
 * and the last part searches folders and splits names.
 */
#include "core/CheckedFiles.h"

#include <algorithm>
#include <utility>

#include "core/ErrorNumbers.h"
#include "core/EventLog.h"
#include "core/MainWindow.h"
#include "core/ScreenPixels.h"

namespace zevo {

int32_t CalcErrorCode = 0;
uint16_t PendingIOError = 0;
uint8_t FileMode = 2;

void ResetCheckedFiles() {
    CalcErrorCode = 0;
    PendingIOError = 0;
    FileMode = 2;
    platform::ClearFaults();
}

namespace {

constexpr size_t kTextBufferBytes = 4096;
constexpr char kCtrlZ = 0x1A;  // end of a DOS text file

// Takes a platform result directly: 0 changes nothing, so a success never wipes out an earlier
// failure still waiting to be read. Of two failures in a row the later number stays.
void Fail(int error) {
    if (error != 0) PendingIOError = static_cast<uint16_t>(error);
}

// Writes out what a text file opened for writing holds; false on a failure.
bool FlushText(TFileVar& f) {
    // Only a text file open for output holds unwritten bytes. In an input file bufferEnd counts
    // bytes read, which must not be written back.
    if (f.kind != FileKind::Text || f.mode != FileState::Output || f.bufferEnd == 0) return true;
    size_t done = 0;
    int err = platform::WriteFile(f.handle, f.buffer.data(), f.bufferEnd, done);
    // The buffer is emptied even when the write failed: the bytes are lost, but TextWrite finds
    // room again and a later close does not write them a second time.
    f.bufferEnd = 0;
    if (err) {
        Fail(err);
        return false;
    }
    return true;
}

// Closes the handle without reporting (a file being re-opened or destroyed).
void CloseQuietly(TFileVar& f) {
    if (f.handle != platform::kNoHandle) {
        // FlushText may record an error here. Putting the old number back keeps this close silent,
        // and it lets AppendText record its own error first and close afterwards without losing
        // it.
        uint16_t keep = PendingIOError;
        FlushText(f);
        platform::CloseFile(f.handle);
        PendingIOError = keep;
    }
    f.handle = platform::kNoHandle;
    f.mode = FileState::Closed;
    f.bufferPos = f.bufferEnd = 0;
}

platform::Access AccessOfFileMode(uint8_t mode) {
    // Only the two lowest bits count, and 2 and 3 both mean read and write. For example 66 & 3 is
    // 2, which gives ReadWrite.
    switch (mode & 3) {
        case 0: return platform::Access::ReadOnly;
        case 1: return platform::Access::WriteOnly;
        default: return platform::Access::ReadWrite;
    }
}

// The state follows from the access alone: a text file opened read only becomes Input and one
// opened write only becomes Output, which is what NeedTextInput and TextWrite test for.
FileState StateOf(platform::Access a) {
    switch (a) {
        case platform::Access::ReadOnly: return FileState::Input;
        case platform::Access::WriteOnly: return FileState::Output;
        default: return FileState::InOut;
    }
}

// Opens (or creates) the bound file; kind and record size as given.
void OpenBound(TFileVar& f, bool create, platform::Access access, FileKind kind, uint32_t recordSize) {
    // The earlier file is closed before anything is checked, so every failure below leaves the
    // variable closed, with its name kept.
    CloseQuietly(f);
    // FilePos, FileSizeOf, BlockRead and BlockWrite divide by the record size, so a 0 must never
    // get into an open variable.
    if (recordSize == 0) {
        Fail(platform::kErrInvalidParameter);
        return;
    }
    if (f.name.empty()) {
        Fail(platform::kErrFileNotFound);
        return;
    }
    platform::FileHandle h = platform::kNoHandle;
    int err = create ? platform::CreateFile(f.name, access, h) : platform::OpenFile(f.name, access, h);
    if (err) {
        Fail(err);
        return;
    }
    // The fields are set only after the platform call has succeeded; until then IsOpen stays
    // false.
    f.handle = h;
    f.kind = kind;
    f.recordSize = recordSize;
    f.mode = StateOf(access);
    f.bufferPos = f.bufferEnd = 0;
    // The size test also catches a buffer that was never set up or was moved away to another
    // variable. The text routines index the buffer without checking its size, so it must be full
    // length before the first read or write.
    if (kind == FileKind::Text && f.buffer.size() != kTextBufferBytes) f.buffer.assign(kTextBufferBytes, 0);
}

// Tests only that the file is open, for text files too. Operations that need whole records check
// the kind themselves.
bool NeedOpenRecordFile(const TFileVar& f) {
    if (!f.IsOpen()) {
        Fail(platform::kErrFileNotOpen);
        return false;
    }
    return true;
}

// Fills the read buffer of a text file; false at the end of the file or on a failure.
bool FillTextBuffer(TFileVar& f) {
    // Nothing is read while unread bytes remain, so it can be called before each character. After
    // true, buffer[bufferPos] is valid; after false it must not be touched. At the end of the file
    // bufferPos and bufferEnd are both 0, and a further call simply tries to read again.
    if (f.bufferPos < f.bufferEnd) return true;
    size_t done = 0;
    int err = platform::ReadFile(f.handle, f.buffer.data(), f.buffer.size(), done);
    f.bufferPos = 0;
    f.bufferEnd = done;
    if (err) {
        Fail(err);
        return false;
    }
    return done > 0;
}

// The order of the tests decides the number: a closed variable gives "not open", and only an open
// file of the wrong kind or direction gives "not open for input".
bool NeedTextInput(TFileVar& f) {
    if (!f.IsOpen()) {
        Fail(platform::kErrFileNotOpen);
        return false;
    }
    if (f.kind != FileKind::Text || f.mode != FileState::Input) {
        Fail(platform::kErrNotOpenForInput);
        return false;
    }
    return true;
}

std::string LogName(const std::string& name) { return name.substr(0, std::min(name.size(), kLogNameLength)); }

// A failure of a checked operation: the code and the log text (which begins with a
// double-quote character).
void Report(int32_t code, const std::string& text) {
    CalcErrorCode = code;
    WriteEventLog(0, "\"" + text);
}

}  // namespace

// ---- File variable -------------------------------------------------------------------

TFileVar::TFileVar(TFileVar&& other) noexcept
    : handle(std::exchange(other.handle, platform::kNoHandle)),
      mode(std::exchange(other.mode, FileState::Closed)),
      recordSize(other.recordSize),
      name(std::move(other.name)),
      kind(other.kind),
      buffer(std::move(other.buffer)),
      bufferPos(std::exchange(other.bufferPos, 0)),
      bufferEnd(std::exchange(other.bufferEnd, 0)) {}

TFileVar& TFileVar::operator=(TFileVar&& other) noexcept {
    if (this != &other) {
        // This variable's own file is written out and closed before its handle is overwritten,
        // otherwise the handle would be lost. The self-assignment test above keeps a variable from
        // closing the file it is about to keep.
        CloseQuietly(*this);
        handle = std::exchange(other.handle, platform::kNoHandle);
        mode = std::exchange(other.mode, FileState::Closed);
        recordSize = other.recordSize;
        name = std::move(other.name);
        kind = other.kind;
        buffer = std::move(other.buffer);
        // The source gives up its positions together with its buffer; left as they were, they
        // would point into a buffer that is no longer there.
        bufferPos = std::exchange(other.bufferPos, 0);
        bufferEnd = std::exchange(other.bufferEnd, 0);
    }
    return *this;
}

// Text still in the buffer is written here, but a failure is dropped. A caller that must know
// whether the last bytes arrived has to call CloseFile first.
TFileVar::~TFileVar() { CloseQuietly(*this); }

// ---- Plain operations ----------------------------------------------------------------

void AssignFile(TFileVar& f, const std::string& name) {
    CloseQuietly(f);
    f.kind = FileKind::Record;
    f.recordSize = 1;
    // A name of 259 characters is still bound. One of 260 leaves the variable without a name and
    // with an error pending, so a following open fails as well.
    if (name.size() > kMaxFileNameLength) {
        // A cut name would bind another file: refuse it.
        f.name.clear();
        Fail(platform::kErrFilenameTooLong);
        return;
    }
    f.name = name;
}

void ResetFile(TFileVar& f, uint32_t recordSize) {
    // The only open that depends on the global FileMode; the others pass a fixed access.
    OpenBound(f, false, AccessOfFileMode(FileMode), FileKind::Record, recordSize);
}

void RewriteFile(TFileVar& f, uint32_t recordSize) {
    OpenBound(f, true, platform::Access::ReadWrite, FileKind::Record, recordSize);
}

void ResetText(TFileVar& f) { OpenBound(f, false, platform::Access::ReadOnly, FileKind::Text, 1); }

void RewriteText(TFileVar& f) { OpenBound(f, true, platform::Access::WriteOnly, FileKind::Text, 1); }

void AppendText(TFileVar& f) {
    OpenBound(f, false, platform::Access::WriteOnly, FileKind::Text, 1);
    // OpenBound has already recorded why the open failed. A missing file is a failure here, since
    // nothing is created.
    if (!f.IsOpen()) return;
    int64_t size = 0;
    int err = platform::FileSize(f.handle, size);
    // Writing starts at the byte size of the file, so new text follows the last byte present. If
    // size or position cannot be had, the file is closed again rather than written at a wrong
    // place.
    if (!err) err = platform::SeekFile(f.handle, size);
    if (err) {
        Fail(err);
        CloseQuietly(f);
    }
}

void CloseFile(TFileVar& f) {
    if (!f.IsOpen()) {
        Fail(platform::kErrFileNotOpen);
        return;
    }
    // A failed flush does not stop the close, so the handle is given back in either case. Its
    // number stays pending because Fail ignores a 0 from the close below.
    FlushText(f);
    int err = platform::CloseFile(f.handle);
    f.handle = platform::kNoHandle;
    f.mode = FileState::Closed;
    f.bufferPos = f.bufferEnd = 0;
    Fail(err);
}

void SeekFile(TFileVar& f, int64_t record) {
    if (!NeedOpenRecordFile(f)) return;
    if (f.kind != FileKind::Record) {
        Fail(platform::kErrInvalidParameter);
        return;
    }
    // Records count from 0: record 5 of a file with 128-byte records starts at byte 640.
    Fail(platform::SeekFile(f.handle, record * static_cast<int64_t>(f.recordSize)));
}

int64_t FilePos(const TFileVar& f) {
    if (!NeedOpenRecordFile(f)) return 0;
    int64_t pos = 0;
    int err = platform::FilePosition(f.handle, pos);
    if (err) {
        Fail(err);
        return 0;
    }
    return pos / f.recordSize;
}

int64_t FileSizeOf(const TFileVar& f) {
    if (!NeedOpenRecordFile(f)) return 0;
    int64_t size = 0;
    int err = platform::FileSize(f.handle, size);
    if (err) {
        Fail(err);
        return 0;
    }
    // Rounds down, so a part of a record at the end is not counted: 1000 bytes in records of 128
    // give 7.
    return size / f.recordSize;
}

bool FileEof(const TFileVar& f) {
    if (!NeedOpenRecordFile(f)) return true;
    int64_t pos = 0, size = 0;
    int err = platform::FilePosition(f.handle, pos);
    if (!err) err = platform::FileSize(f.handle, size);
    if (err) {
        Fail(err);
        // A failure answers true, so that a loop running until the end of the file stops instead
        // of going on with a file that cannot be read.
        return true;
    }
    return pos >= size;
}

void TruncateFile(TFileVar& f) {
    if (!NeedOpenRecordFile(f)) return;
    Fail(platform::TruncateFile(f.handle));
}

void BlockRead(TFileVar& f, void* buffer, uint32_t count, uint32_t& done) {
    // Set before any check, so that done is 0 on every early return.
    done = 0;
    if (!NeedOpenRecordFile(f)) return;
    if (f.kind != FileKind::Record) {
        Fail(platform::kErrNotOpenForInput);
        return;
    }
    if (count == 0) return;
    // The count is widened before the multiplication, and the caller's buffer must hold all of it:
    // 10 records of 128 bytes need 1280 bytes.
    size_t bytes = static_cast<size_t>(count) * f.recordSize;
    size_t got = 0;
    int err = platform::ReadFile(f.handle, buffer, bytes, got);
    if (err) {
        Fail(err);
        return;
    }
    // If 10 records of 128 bytes are asked for and 1000 bytes arrive, done is 7 and 104 bytes are
    // left over; the position then goes back from 1000 to 896. Those 104 bytes are already in the
    // caller's buffer, so only the first done records there count.
    done = static_cast<uint32_t>(got / f.recordSize);
    // A part of a record at the end of a damaged file is not taken: the position
    // stays at the end of the last whole record.
    if (got % f.recordSize != 0) {
        int64_t pos = 0;
        if (!platform::FilePosition(f.handle, pos))
            platform::SeekFile(f.handle, pos - static_cast<int64_t>(got % f.recordSize));
    }
}

void BlockWrite(TFileVar& f, const void* buffer, uint32_t count, uint32_t& done) {
    done = 0;
    if (!NeedOpenRecordFile(f)) return;
    if (f.kind != FileKind::Record) {
        Fail(platform::kErrNotOpenForOutput);
        return;
    }
    if (count == 0) return;
    size_t bytes = static_cast<size_t>(count) * f.recordSize;
    size_t put = 0;
    int err = platform::WriteFile(f.handle, buffer, bytes, put);
    // Worked out before the error is looked at, so a plain caller learns how many whole records
    // went out even when the write failed. A short write without a platform error gets its own
    // number below.
    done = static_cast<uint32_t>(put / f.recordSize);
    if (err)
        Fail(err);
    else if (put < bytes)
        Fail(platform::kErrDiskWrite);
}

void EraseFile(TFileVar& f) {
    // The platform deletes by name, so the variable has to be closed first. The name stays bound
    // afterwards.
    if (f.IsOpen()) {
        Fail(platform::kErrAccessDenied);
        return;
    }
    if (f.name.empty()) {
        Fail(platform::kErrFileNotFound);
        return;
    }
    Fail(platform::DeleteFile(f.name));
}

void RenameFile(TFileVar& f, const std::string& newName) {
    if (f.IsOpen()) {
        Fail(platform::kErrAccessDenied);
        return;
    }
    if (f.name.empty() || newName.empty()) {
        Fail(platform::kErrFileNotFound);
        return;
    }
    int err = platform::MoveFile(f.name, newName, false);
    if (err) {
        Fail(err);
        return;
    }
    // Changed only after the move has succeeded; after a failure the variable still names the old
    // file.
    f.name = newName.substr(0, std::min(newName.size(), kMaxFileNameLength));
}

bool TextReadChar(TFileVar& f, char& c) {
    c = 0;
    if (!NeedTextInput(f)) return false;
    if (!FillTextBuffer(f)) return false;
    // The end mark is not consumed, so every further call stops at it too and the bytes behind it
    // are never delivered. False alone does not tell the end from a failure; only the pending
    // error does.
    if (f.buffer[f.bufferPos] == kCtrlZ) return false;
    c = f.buffer[f.bufferPos++];
    return true;
}

bool TextEof(TFileVar& f) {
    if (!NeedTextInput(f)) return true;
    // Looking for the end may read the next block into the buffer, which is why the variable is
    // not const here. No character is consumed, and a failure counts as the end.
    if (!FillTextBuffer(f)) return true;
    return f.buffer[f.bufferPos] == kCtrlZ;
}

// An empty result can be an empty line, the end of the file or a failure, so callers test TextEof
// before reading.
std::string TextReadLine(TFileVar& f, size_t maxLength) {
    std::string line;
    if (!NeedTextInput(f)) return line;
    while (FillTextBuffer(f)) {
        char c = f.buffer[f.bufferPos];
        if (c == kCtrlZ) break;
        ++f.bufferPos;
        if (c == '\n') break;
        // The CR may be the last byte of a block, so FillTextBuffer is asked again before looking
        // for the LF. Without that, an LF at the start of the next block would turn up as an extra
        // empty line.
        if (c == '\r') {
            // CR LF is one line end, and so is a CR alone.
            if (FillTextBuffer(f) && f.buffer[f.bufferPos] == '\n') ++f.bufferPos;
            break;
        }
        // Characters beyond the limit are consumed but not kept, so the next call starts at the
        // next line: "abcdef" with a limit of 3 gives "abc".
        if (line.size() < maxLength) line += c;
    }
    return line;
}

void TextWrite(TFileVar& f, const std::string& text) {
    if (!f.IsOpen()) {
        Fail(platform::kErrFileNotOpen);
        return;
    }
    if (f.kind != FileKind::Text || f.mode != FileState::Output) {
        Fail(platform::kErrNotOpenForOutput);
        return;
    }
    size_t i = 0;
    while (i < text.size()) {
        // Takes as much as fits. With 4090 of 4096 bytes used, a text of 10 goes in as 6 bytes, a
        // flush, and then 4.
        size_t n = std::min(text.size() - i, f.buffer.size() - f.bufferEnd);
        std::copy_n(text.data() + i, n, f.buffer.data() + f.bufferEnd);
        f.bufferEnd += n;
        i += n;
        // Flushing as soon as the buffer is full leaves room for at least one byte at the next
        // pass, so the loop always moves on. After a failed flush the rest of the text is dropped.
        if (f.bufferEnd == f.buffer.size() && !FlushText(f)) return;
    }
}

void TextWriteLine(TFileVar& f, const std::string& text) { TextWrite(f, text + "\r\n"); }

int16_t TakeIOResult() {
    int16_t r = static_cast<int16_t>(PendingIOError);
    PendingIOError = 0;
    return r;
}

// ---- The check ---------------------------------------------------------------------

int16_t CheckIOResult() {
    // The number is taken out at once, so a second check right after this one gives 0 and the same
    // failure is not reported twice.
    int16_t r = TakeIOResult();
    if (r == 0) return 0;
    // Only the drawing depends on DrawDC; the log line is written in either case.
    if (DrawDC) {
        SetDrawMode(13, 12);
        DrawDosText(8, 20, "IOResult:" + std::to_string(r));
        SetCopyMode();
    }
    WriteEventLog(0, "IOResult " + std::to_string(r));
    return r;
}

// ---- Checked operations ----------------------------------------------------------------

void AssignFileChecked(TFileVar& f, const std::string& name) {
    if (name.empty()) {
        // Nothing is bound, and a name bound before is dropped, so that the following
        // open fails instead of opening the earlier file.
        CloseQuietly(f);
        f.name.clear();
        // No plain operation failed here, so there is no new number for CheckIOResult to find. The
        // code and the log line are set directly, without the double quote that Report puts in
        // front.
        CalcErrorCode = kErrNameOrReadLine;
        WriteEventLog(0, "Assign(\"leer\")");
        return;
    }
    AssignFile(f, name);
    if (CheckIOResult() != 0) Report(kErrAssignClose, " -> Assign() " + LogName(name));
}

void ResetFileChecked(TFileVar& f, uint16_t recordSize, uint8_t fileMode) {
    FileMode = fileMode;
    ResetFile(f, recordSize);
    // Put back before the check, whether or not the open worked, because a later plain ResetFile
    // takes its access from this global.
    FileMode = 2;
    if (CheckIOResult() != 0) Report(kErrReset, " -> Reset() " + LogName(f.name));
}

void RewriteFileChecked(TFileVar& f, uint16_t recordSize) {
    RewriteFile(f, recordSize);
    if (CheckIOResult() != 0) Report(kErrRewrite, " -> Rewrite()");
}

bool ResetTextChecked(TFileVar& f) {
    FileMode = 0;
    ResetText(f);
    FileMode = 2;
    if (CheckIOResult() != 0) {
        Report(kErrResetText, " -> ResetTX()");
        return false;
    }
    return true;
}

void RewriteTextChecked(TFileVar& f) {
    RewriteText(f);
    if (CheckIOResult() != 0) Report(kErrRewriteText, " -> RewriteT()");
}

void CloseFileChecked(TFileVar& f) {
    CloseFile(f);
    // Shares its code with a failed assign; only the log text tells the two apart. Closing a
    // variable whose open failed is reported here too, as a file that is not open.
    if (CheckIOResult() != 0) Report(kErrAssignClose, " -> Close()");
}

void EraseFileChecked(TFileVar& f) {
    EraseFile(f);
    if (CheckIOResult() != 0) Report(kErrErase, " -> Erase()");
}

// Despite the name, the variable must be closed: RenameFile refuses an open one with "access
// denied", which is then reported here.
void RenameOpenFileChecked(TFileVar& f, const std::string& newName) {
    RenameFile(f, newName);
    if (CheckIOResult() != 0) Report(kErrRename, " -> ReName(" + LogName(newName) + ")");
}

void RenameFileReplace(const std::string& oldName, const std::string& newName) {
    // Two names of one file (they differ in case only) are a change of case: deleting
    // "the other file" first would delete the file itself.
    bool sameFile = platform::FileExists(oldName) && platform::MapPath(oldName) == platform::MapPath(newName);
    // For "part.nc" to "PART.NC" on one file the delete is skipped and only the move runs.
    // Otherwise the old target is deleted first, because the move below is not asked to replace
    // anything. If the delete fails, the move is still tried, and its code then replaces the erase
    // code when it fails too.
    if (!sameFile && FileExistsPlain(newName)) {
        TFileVar target;
        AssignFileChecked(target, newName);
        EraseFileChecked(target);
    }
    if (platform::MoveFile(oldName, newName, false) != 0)
        Report(kErrRename, " -> ReNameFile(" + LogName(oldName) + "," + LogName(newName) + ")");
}

bool ReplaceFileWith(const std::string& newFile, const std::string& target) {
    if (platform::MoveFile(newFile, target, true) == 0) return true;
    Report(kErrRename, " -> ReNameFile(" + LogName(newFile) + "," + LogName(target) + ")");
    // Runs after the report and without a check of its own, so the code the caller sees remains
    // that of the rename.
    platform::DeleteFile(newFile);
    return false;
}

bool ReplaceUserFileWith(const std::string& newFile, const std::string& target) {
    const int error = platform::ReplaceFileDurably(newFile, target);
    if (error == 0) return true;
    // The platform function returns its error instead of leaving it pending. Storing it here lets
    // CheckIOResult show and log the number like any other.
    PendingIOError = static_cast<uint16_t>(error);
    CheckIOResult();
    // Only the folder sync after the rename failed: the new file is in place.
    if (!platform::FileExists(newFile)) return true;
    Report(kErrRename, " -> ReNameFile(" + LogName(newFile) + "," + LogName(target) + ")");
    platform::DeleteFile(newFile);
    return false;
}

bool WriteFileThroughTemporary(const std::string& target, const std::vector<uint8_t>& bytes, bool userFile) {
    TFileVar f;
    const std::string temporary = CreateSaveTemporary(target, f);
    // CreateSaveTemporary has already reported the reason, and the target has not been touched
    // yet.
    if (!f.IsOpen()) return false;
    int32_t done = 0;
    BlockWriteLong(f, bytes.data(), static_cast<int32_t>(bytes.size()), done);
    // Closed before the file is deleted or renamed by name below.
    CloseFileChecked(f);
    // The temporary has a record size of 1, so done counts bytes, and BlockWriteLong sets it to 0
    // on a failure. An empty vector gives 0 on both sides and puts an empty file in place.
    if (done != static_cast<int32_t>(bytes.size())) {
        platform::DeleteFile(temporary);
        return false;
    }
    return userFile ? ReplaceUserFileWith(temporary, target) : ReplaceFileWith(temporary, target);
}

// Only the end of the name changes, so the temporary lies in the target's own folder and the final
// step is a rename within it.
std::string SaveTemporaryName(const std::string& target) { return target + "~"; }

void RemoveStaleSaveTemporary(const std::string& target) {
    const std::string temporary = SaveTemporaryName(target);
    if (platform::FileExists(temporary)) platform::DeleteFile(temporary);
}

std::string CreateSaveTemporary(const std::string& target, TFileVar& file, uint16_t recordSize) {
    std::string temporary = SaveTemporaryName(target);
    RemoveStaleSaveTemporary(target);
    AssignFileChecked(file, temporary);
    // If the longer name exceeds the limit, as with a target of 259 characters, the assign fails
    // and clears the name. This open then fails as well, and the caller finds the file not open.
    RewriteFileChecked(file, recordSize);
    return temporary;
}

void SetFileAttr(const std::string& name, uint16_t attributes) {
    if (platform::SetFileAttributes(name, attributes) != 0) Report(kErrAttributes, " -> SetFAttr()");
}

int32_t FilePosChecked(TFileVar& f) {
    int64_t pos = FilePos(f);
    if (CheckIOResult() != 0) {
        Report(kErrPosOrSize, " -> FilePos()");
        return 0;
    }
    // Capped instead of wrapping round: 3000000000 records give 2147483647, not a negative number.
    return static_cast<int32_t>(std::min<int64_t>(pos, INT32_MAX));
}

int32_t FileSizeChecked(TFileVar& f) {
    int64_t size = FileSizeOf(f);
    if (CheckIOResult() != 0) {
        Report(kErrPosOrSize, " -> FileSize()");
        return 0;
    }
    return static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX));
}

void BlockReadChecked(TFileVar& f, void* buffer, uint16_t count, uint16_t& done) {
    uint32_t n = 0;
    BlockRead(f, buffer, count, n);
    done = static_cast<uint16_t>(std::min<uint32_t>(n, count));
    if (CheckIOResult() != 0) {
        // After a failure the count is 0, so a caller that looks only at done does not use a
        // half-filled buffer.
        done = 0;
        Report(kErrBlock, " -> BlockRead()");
    }
}

void BlockReadLong(TFileVar& f, void* buffer, int32_t count, int32_t& done) {
    done = 0;
    uint32_t n = 0;
    // A negative count is taken as 0, since the cast would turn it into a huge one. The checks in
    // BlockRead still run, so a closed file is reported even for a count of 0.
    BlockRead(f, buffer, count > 0 ? static_cast<uint32_t>(count) : 0, n);
    done = static_cast<int32_t>(n);
    if (CheckIOResult() != 0) {
        done = 0;
        Report(kErrBlock, " -> BlockRdL() " + LogName(f.name));
    }
}

void BlockWriteChecked(TFileVar& f, const void* buffer, uint16_t count, uint16_t& done) {
    uint32_t n = 0;
    BlockWrite(f, buffer, count, n);
    done = static_cast<uint16_t>(n);
    if (CheckIOResult() != 0) {
        done = 0;
        Report(kErrBlock, " -> BlockWrite()");
    }
}

void BlockWriteLong(TFileVar& f, const void* buffer, int32_t count, int32_t& done) {
    done = 0;
    uint32_t n = 0;
    BlockWrite(f, buffer, count > 0 ? static_cast<uint32_t>(count) : 0, n);
    done = static_cast<int32_t>(n);
    if (CheckIOResult() != 0) {
        // 0 means "failed", not "nothing written": some records may already be in the file.
        // WriteFileThroughTemporary relies on this to recognise a failed write.
        done = 0;
        Report(kErrBlock, " -> BlockWrL()");
    }
}

std::string ReadLineChecked(TFileVar& f, uint8_t maxLength) {
    std::string line = TextReadLine(f, maxLength);
    if (CheckIOResult() != 0) Report(kErrNameOrReadLine, " -> ReadLn()");
    return line;
}

namespace {

// Reads until `end`, dropping every `skip`. A failed read is reported and ends the
// line (going on would read the failing file for ever).
std::string ReadLineUntil(TFileVar& f, uint8_t maxLength, char end, char skip) {
    std::string line;
    // A line longer than 255 characters is split only when maxLength is 255: 300 characters come
    // back as 255 and then 45. With a smaller maxLength the rest is read and dropped up to the end
    // character.
    while (line.size() < 255 && !TextEof(f)) {
        char c = 0;
        if (!TextReadChar(f, c)) break;
        if (c == end) break;
        // Dropped characters take no room in the line. With CR as the end, "ab", CR, LF, "cd", CR
        // gives "ab"; the LF opens the next line, is skipped, and "cd" follows.
        if (c == skip) continue;
        if (line.size() < maxLength) line += c;
    }
    // Checked once after the loop, because the error may come from TextEof as well as from
    // TextReadChar. What was read before it is still returned.
    if (CheckIOResult() != 0) Report(kErrNameOrReadLine, " -> ReadLnU()");
    return line;
}

}  // namespace

std::string ReadLineLf(TFileVar& f, uint8_t maxLength) { return ReadLineUntil(f, maxLength, '\n', '\r'); }

std::string ReadLineCr(TFileVar& f, uint8_t maxLength) { return ReadLineUntil(f, maxLength, '\r', '\n'); }

std::string ReadLineOfKind(TFileVar& f, int kind, uint8_t maxLength) {
    if (kind == 1) return ReadLineCr(f, maxLength);
    if (kind == 2) return ReadLineLf(f, maxLength);
    return ReadLineChecked(f, maxLength);
}

// ---- Other file operations -------------------------------------------------------------

bool FileExistsPlain(const std::string& name) { return !name.empty() && platform::FileExists(name); }

bool FolderExists(const std::string& name) { return !name.empty() && platform::FolderExists(name); }

void CreateFolderPath(const std::string& path) {
    if (!path.empty()) platform::CreateFolderPath(path);
}

namespace {
void CopyFound(TSearchRec& rec) {
    rec.name = rec.platformRecord.name;
    rec.size = rec.platformRecord.size;
    rec.attributes = rec.platformRecord.attributes;
    rec.time = rec.platformRecord.time;
}
}  // namespace

int FindFirstEntry(const std::string& pattern, uint16_t attributes, TSearchRec& rec) {
    // An earlier search in this record is forgotten, not closed, so call FindCloseEntry before
    // using the record again.
    rec.open = false;
    int err = platform::FindFirst(pattern, attributes, rec.platformRecord);
    if (err) {
        rec.name.clear();
        return err;
    }
    rec.open = true;
    CopyFound(rec);
    return 0;
}

int FindNextEntry(TSearchRec& rec) {
    if (!rec.open) return -1;
    int err = platform::FindNext(rec.platformRecord);
    // At the end the fields keep the last entry and the record stays open, so FindCloseEntry is
    // still needed.
    if (!err) CopyFound(rec);
    return err;
}

void FindCloseEntry(TSearchRec& rec) {
    if (!rec.open) return;
    platform::FindClose(rec.platformRecord);
    rec.open = false;
}

std::string ExpandPath(const std::string& name) {
    if (name.empty()) return platform::GetCurrentFolder();
    return platform::FullPath(name);
}

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Index just behind the last folder separator (0 when there is none).
size_t FileNameStart(const std::string& name) {
    // The index runs one ahead of the character looked at, so the unsigned counter can stop at 0.
    // For "C:\a\b.txt" the result is 5, the place of the "b"; for "C:b.txt" it is 2.
    for (size_t i = name.size(); i > 0; --i)
        if (IsSeparator(name[i - 1])) return i;
    // "C:name" has the drive as its folder.
    if (name.size() >= 2 && name[1] == ':') return 2;
    return 0;
}

}  // namespace

std::string GetFileBaseName(const std::string& name) {
    // The folder is cut off first, so that a dot in a folder name, as in "v1.2\part", is not taken
    // for the start of an extension.
    std::string file = name.substr(FileNameStart(name));
    size_t dot = file.rfind('.');
    // Without a dot (or with the only dot in front) nothing stands before it.
    if (dot == std::string::npos || dot == 0) return "";
    return file.substr(0, dot);
}

std::string GetFileNamePart(const std::string& name, char part, const std::string& unchanged) {
    size_t start = FileNameStart(name);
    switch (part) {
        case 'D': return name.substr(0, start);
        case 'E': {
            std::string file = name.substr(start);
            size_t dot = file.rfind('.');
            // "a.b.nc" gives ".nc" and ".nc" gives itself. For a name without a dot both 'E' and
            // 'N' are empty, so the three parts do not always add up to the whole name.
            return dot == std::string::npos ? std::string() : file.substr(dot);
        }
        case 'N': return GetFileBaseName(name);
        default: return unchanged;
    }
}

std::string GetFolderOf(const std::string& name) { return GetFileNamePart(name, 'D'); }

int LastCharPos(char c, const std::string& text) {
    if (text.empty()) return 0;
    // Position 1 is never compared, so a result of 1 does not prove that c is there: in "abca" the
    // letter a gives 4, and x gives 1.
    for (size_t i = text.size(); i >= 2; --i)
        if (text[i - 1] == c) return static_cast<int>(i);
    return 1;
}

void SplitFileName(const std::string& name, std::string& folder, size_t folderMax, std::string& baseName,
                   size_t baseMax, std::string& extension, size_t extensionMax) {
    // The outputs are written while name is still being read, so neither folder nor baseName may
    // be the same string as name. Parts that are too long lose their end without any notice.
    folder = GetFileNamePart(name, 'D');
    baseName = GetFileNamePart(name, 'N');
    extension = GetFileNamePart(name, 'E');
    if (folder.size() > folderMax) folder.resize(folderMax);
    if (baseName.size() > baseMax) baseName.resize(baseMax);
    if (extension.size() > extensionMax) extension.resize(extensionMax);
}

std::string GetFileRecName(const TFileVar& f) { return LogName(f.name); }

}  // namespace zevo
