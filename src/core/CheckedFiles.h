// File variables and the checked file operations.
//
// A file variable (TFileVar) is bound to a name, opened as a record file (records
// of a fixed size; positions, sizes and counts in records) or as a text file, used and
// closed. Two layers work on it:
//
// - The plain operations (AssignFile, ResetFile, BlockRead, SeekFile, TextReadLine ...)
//   do one thing. A failure does not stop anything: it leaves its error number as the
//   pending I/O error (PendingIOError) and the operation gives 0 / nothing. Routines
//   with their own error reporting (the quiet relief operations, the vector channels)
//   use these and read the pending error with TakeIOResult or CheckIOResult.
// - The checked operations (AssignFileChecked, ResetFileChecked, BlockReadChecked ...)
//   run one plain operation, then CheckIOResult. On a failure they set CalcErrorCode
//   to the operation's file error code (1001-1011), append a line naming the
//   operation to the event log and show the raw error number in the top left corner
//   of the main window. They never throw and never show a box.
//
// Error numbers of the pending error: the platform's (2 file not found, 3 path not
// found, 5 access denied, 112 disk full ...) and the run-time numbers 100 (read past
// the end), 101 (short write), 102 (no name assigned), 103 (file not open), 104 (not
// open for input), 105 (not open for output).
#pragma once

#include <cstdint>
#include <string>

#include "core/ErrorNumbers.h"
#include <vector>

#include "platform/Files.h"

namespace zevo {

// ---- Module state ----------------------------------------------------------------

// The program-wide error number: 0 none, 1 cancelled, file errors 1001-1011 (below),
// other codes of the subsystems. Cleared only by the error reporter.
extern int32_t CalcErrorCode;
// Error number of the last failed file operation, 0 when none.
extern uint16_t PendingIOError;
// Access used when an existing record file is opened: 0 read only, 1 write only,
// 2 read and write.
extern uint8_t FileMode;

void ResetCheckedFiles();

// File error codes in CalcErrorCode: kErrReset ... kErrBlock (core/ErrorNumbers.h).

// ---- File variable -------------------------------------------------------------

enum class FileState : uint8_t { Closed, Input, Output, InOut };
enum class FileKind : uint8_t { Record, Text };

// Longest name kept in a file variable, and the part of it that log texts use.
inline constexpr size_t kMaxFileNameLength = 259;
inline constexpr size_t kLogNameLength = 184;

struct TFileVar {
    platform::FileHandle handle = platform::kNoHandle;
    FileState mode = FileState::Closed;
    uint32_t recordSize = 1;
    std::string name;  // as assigned, at most kMaxFileNameLength characters
    FileKind kind = FileKind::Record;
    // Text files: read-ahead buffer (reading) or pending output (writing).
    std::vector<char> buffer;
    size_t bufferPos = 0;
    size_t bufferEnd = 0;

    TFileVar() = default;
    // A file variable owns its handle: copies are not allowed.
    TFileVar(const TFileVar&) = delete;
    TFileVar& operator=(const TFileVar&) = delete;
    TFileVar(TFileVar&& other) noexcept;
    TFileVar& operator=(TFileVar&& other) noexcept;
    // Closes a file still open (without reporting).
    ~TFileVar();

    bool IsOpen() const { return mode != FileState::Closed; }
};

// ---- Plain operations (set PendingIOError on failure, nothing else) --------------

// Binds the name to the closed file variable (a file still open is closed first).
// The name is cut to kMaxFileNameLength characters.
void AssignFile(TFileVar& f, const std::string& name);
// Opens the existing file as a record file with FileMode's access.
void ResetFile(TFileVar& f, uint32_t recordSize = 1);
// Creates the file or empties it, open for input and output.
void RewriteFile(TFileVar& f, uint32_t recordSize = 1);
// Opens an existing text file for reading (always read only).
void ResetText(TFileVar& f);
// Creates or empties a text file for writing.
void RewriteText(TFileVar& f);
// Opens an existing text file for writing at its end.
void AppendText(TFileVar& f);
// Closes the file (writing out what a text file holds); a file not open gives 103.
void CloseFile(TFileVar& f);
// Record positions.
void SeekFile(TFileVar& f, int64_t record);
int64_t FilePos(const TFileVar& f);
int64_t FileSizeOf(const TFileVar& f);
bool FileEof(const TFileVar& f);
// Cuts the file at the current position.
void TruncateFile(TFileVar& f);
// Reads up to count records; done is the number of whole records read. A short read
// at the end of the file is not an error.
void BlockRead(TFileVar& f, void* buffer, uint32_t count, uint32_t& done);
// Writes count records; done is the number of whole records written. A short write
// (full disk) leaves 101.
void BlockWrite(TFileVar& f, const void* buffer, uint32_t count, uint32_t& done);
// Deletes the file bound to the closed file variable.
void EraseFile(TFileVar& f);
// Renames the file of the closed file variable; the variable takes the new name.
void RenameFile(TFileVar& f, const std::string& newName);

// Text files (DOS code page bytes; lines end in CR LF, a bare LF is also taken).
// Reads one character; false at the end of the file (no error) or on a failure.
bool TextReadChar(TFileVar& f, char& c);
// Reads the rest of the current line (at most maxLength characters kept, the rest
// skipped) and moves to the next line.
std::string TextReadLine(TFileVar& f, size_t maxLength = 255);
bool TextEof(TFileVar& f);
void TextWrite(TFileVar& f, const std::string& text);
// The text and CR LF.
void TextWriteLine(TFileVar& f, const std::string& text);

// Reads and clears the pending I/O error without reporting it.
int16_t TakeIOResult();

// ---- The check ---------------------------------------------------------------

// Reads and clears the pending I/O error. When it is not 0: draws "IOResult:" and the
// number at (8, 20) of the main window in colour 12 (when there is a window), writes
// "IOResult " and the number to the event log with code 0, and returns the number.
int16_t CheckIOResult();

// ---- Checked operations ----------------------------------------------------------
// Each sets CalcErrorCode to its code and writes its log text on a failure.

// 1007 and "Assign("leer")" for an empty name (the variable then has no name, so a
// following open fails); 1004 and " -> Assign() <name>" when the binding fails.
void AssignFileChecked(TFileVar& f, const std::string& name);
// Opens the existing file with the given file mode (0, 1, 2) and record size; FileMode
// is 2 again afterwards. 1001, "\" -> Reset() <name>".
void ResetFileChecked(TFileVar& f, uint16_t recordSize, uint8_t fileMode);
// 1008, " -> Rewrite()".
void RewriteFileChecked(TFileVar& f, uint16_t recordSize);
// True when the text file is open for reading. 1003, " -> ResetTX()".
bool ResetTextChecked(TFileVar& f);
// 1002, " -> RewriteT()".
void RewriteTextChecked(TFileVar& f);
// 1004, " -> Close()".
void CloseFileChecked(TFileVar& f);
// 1005, " -> Erase()".
void EraseFileChecked(TFileVar& f);
// 1006, " -> ReName(<new name>)".
void RenameOpenFileChecked(TFileVar& f, const std::string& newName);
// Deletes a file of the new name when there is one (1005 when that fails), then moves
// the old file to the new name (1006, " -> ReNameFile(<old>,<new>)").
void RenameFileReplace(const std::string& oldName, const std::string& newName);
// Puts a complete new file in place of target with one replacing rename, so that target
// is always either the old or the new file, never part of one. On failure the new file
// is deleted, 1006 (" -> ReNameFile(<new>,<target>)") is reported and the answer is false.
bool ReplaceFileWith(const std::string& newFile, const std::string& target);
// The same for a save of the user's data (parameter store, drawings, projects, NC
// programs, tool libraries): the new file is on the disk before it replaces target, and
// the rename after it (platform::ReplaceFileDurably), so that a power loss leaves the
// old or the new file whole, never an empty one. Work files use ReplaceFileWith. A failed
// sync or rename is reported as ReplaceFileWith's (with the I/O check before it); a failed
// sync of the folder after the rename only by the I/O check (the new file is in place).
bool ReplaceUserFileWith(const std::string& newFile, const std::string& target);
// The temporary such a save writes first: the target's name with "~" behind it.
std::string SaveTemporaryName(const std::string& target);
// Removes a temporary of the target that an earlier save left behind (a kill or a power
// loss before its rename), so that the save starts on a fresh file and a failing save
// leaves none behind. Quiet: no error code, no log line.
void RemoveStaleSaveTemporary(const std::string& target);
// Removes a stale temporary of target and creates the temporary afresh in `file` with the
// given record size; gives its name. The caller checks file.IsOpen().
std::string CreateSaveTemporary(const std::string& target, TFileVar& file, uint16_t recordSize = 1);
// Writes the bytes into the save temporary of target and puts it in place of target with
// one rename (ReplaceUserFileWith for a user's file, ReplaceFileWith for a work file).
// False, with target untouched and no temporary left, when the temporary could not be
// created or written whole, or the rename failed.
bool WriteFileThroughTemporary(const std::string& target, const std::vector<uint8_t>& bytes, bool userFile = false);
// 1009, " -> SetFAttr()".
void SetFileAttr(const std::string& name, uint16_t attributes);
// Position and size in records; 0 on failure. 1010, " -> FilePos()" / " -> FileSize()".
int32_t FilePosChecked(TFileVar& f);
int32_t FileSizeChecked(TFileVar& f);
// Reads up to count records (done never more than count; 0 on failure).
// 1011, " -> BlockRead()".
void BlockReadChecked(TFileVar& f, void* buffer, uint16_t count, uint16_t& done);
// 1011, " -> BlockRdL() <name>".
void BlockReadLong(TFileVar& f, void* buffer, int32_t count, int32_t& done);
// Writes count records (0 written on failure). 1011, " -> BlockWrite()".
void BlockWriteChecked(TFileVar& f, const void* buffer, uint16_t count, uint16_t& done);
// 1011, " -> BlockWrL()".
void BlockWriteLong(TFileVar& f, const void* buffer, int32_t count, int32_t& done);
// Reads the rest of the current line, at most maxLength (<= 255) characters, and moves
// to the next line. 1007, " -> ReadLn()". The part read before a failure is kept.
std::string ReadLineChecked(TFileVar& f, uint8_t maxLength = 255);
// Reads until LF, dropping every CR (ReadLineCr: until CR, dropping every LF); the
// line stops at 255 characters read, characters beyond maxLength are dropped.
// 1007, " -> ReadLnU()" for a failed read (the loop goes on).
std::string ReadLineLf(TFileVar& f, uint8_t maxLength = 255);
std::string ReadLineCr(TFileVar& f, uint8_t maxLength = 255);
// Kind 1 ReadLineCr, 2 ReadLineLf, any other ReadLineChecked.
std::string ReadLineOfKind(TFileVar& f, int kind, uint8_t maxLength = 255);

// ---- Other file operations (no error code, no log line) ---------------------------

bool FileExistsPlain(const std::string& name);
bool FolderExists(const std::string& name);
void CreateFolderPath(const std::string& path);

// A directory search. The record is "not open" when FindFirstEntry found nothing.
struct TSearchRec {
    std::string name;
    int64_t size = 0;
    uint16_t attributes = 0;
    int64_t time = 0;  // seconds since 1970
    bool open = false;
    platform::SearchRecord platformRecord;
};
// 0 or an error number (2 nothing found, 3 no such folder).
int FindFirstEntry(const std::string& pattern, uint16_t attributes, TSearchRec& rec);
// 0, 18 when no entry is left, -1 when the record is not open.
int FindNextEntry(TSearchRec& rec);
void FindCloseEntry(TSearchRec& rec);

// The full path of a name in the program's notation; an empty name gives the current
// folder with a trailing backslash.
std::string ExpandPath(const std::string& name);
// Name parts; '\\' and '/' both separate folders. Part 'D' the folder with its
// trailing separator, 'E' the extension with its dot, 'N' the base name; any other
// letter gives `unchanged`.
std::string GetFileNamePart(const std::string& name, char part, const std::string& unchanged = "");
std::string GetFolderOf(const std::string& name);
// The name without folder, cut before its last dot; "" when the name has no dot.
std::string GetFileBaseName(const std::string& name);
// 1-based position of the last occurrence of c, searched from the end down to
// position 2; 1 when it does not occur there; 0 for an empty text.
int LastCharPos(char c, const std::string& text);
void SplitFileName(const std::string& name, std::string& folder, size_t folderMax, std::string& baseName,
                   size_t baseMax, std::string& extension, size_t extensionMax);
// The name bound to the file variable, at most kLogNameLength characters.
std::string GetFileRecName(const TFileVar& f);

// Runs a checked file operation and tells whether it failed. CalcErrorCode keeps the
// value it had unless the operation failed (then it holds the operation's code).
template <typename Op>
bool CheckedOk(Op op) {
    const int32_t before = CalcErrorCode;
    CalcErrorCode = 0;
    op();
    if (CalcErrorCode != 0) return false;
    CalcErrorCode = before;
    return true;
}

}  // namespace zevo
