// The file seam: every file and folder operation of the program goes through here.
//
// Names are in the program's own notation: Windows-style names such as
// "PROJECT\\Layer3.TMP" or "C:\\tmp\\x\\ZEVO.PAR". They become POSIX paths here:
// backslashes (and slashes) separate the parts, a drive letter is dropped, and each
// part that already exists is matched without regard to case, so that a file written
// as "VekAR1.Eck" and read as "VekAR1.ECK" is one file. A part that does not exist
// yet keeps the case it was given.
//
// Failures are Windows error numbers (kErrFileNotFound, kErrPathNotFound, ...), 0 for
// success. Tests can make the Nth call of an operation fail (InjectFault) and record the
// operations in their order (RecordFileOps).
#pragma once


#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zevo::platform {

// ---- Error numbers -----------------------------------------------------------

inline constexpr int kErrNone = 0;
inline constexpr int kErrFileNotFound = 2;
inline constexpr int kErrPathNotFound = 3;
inline constexpr int kErrTooManyOpenFiles = 4;
inline constexpr int kErrAccessDenied = 5;
inline constexpr int kErrInvalidHandle = 6;
inline constexpr int kErrNotSameDevice = 17;
inline constexpr int kErrNoMoreFiles = 18;
inline constexpr int kErrWriteFault = 29;
inline constexpr int kErrReadFault = 30;
inline constexpr int kErrSharingViolation = 32;
inline constexpr int kErrFileExists = 80;
inline constexpr int kErrInvalidParameter = 87;
inline constexpr int kErrDiskFull = 112;
inline constexpr int kErrInvalidName = 123;
inline constexpr int kErrDirNotEmpty = 145;
inline constexpr int kErrAlreadyExists = 183;
inline constexpr int kErrFilenameTooLong = 206;
// The run-time library's own numbers (used by the file variables of core/CheckedFiles).
inline constexpr int kErrReadPastEnd = 100;
inline constexpr int kErrDiskWrite = 101;
inline constexpr int kErrFileNotAssigned = 102;
inline constexpr int kErrFileNotOpen = 103;
inline constexpr int kErrNotOpenForInput = 104;
inline constexpr int kErrNotOpenForOutput = 105;

// ---- Names -------------------------------------------------------------------

// The POSIX path of a name in the program's notation: separators become '/', a drive
// letter ("C:") is dropped, existing parts are matched without regard to case. A
// relative name stays relative (to the current folder).
std::string MapPath(const std::string& name);
// The program's notation of a POSIX path: '/' becomes '\\'.
std::string ToProgramNotation(const std::string& posixPath);

// ---- Open files ----------------------------------------------------------------

// Access of an opened file, as the file modes of the program: 0 read only, 1 write
// only, 2 read and write.
enum class Access : uint8_t { ReadOnly = 0, WriteOnly = 1, ReadWrite = 2 };

using FileHandle = int32_t;
inline constexpr FileHandle kNoHandle = -1;

// Opens an existing file. Errors: 2 no such file, 3 no such folder, 5 access denied
// (also for a folder, or write access to a read-only file).
int OpenFile(const std::string& name, Access access, FileHandle& handle);
// Creates the file, or empties an existing one; opened with the given access.
int CreateFile(const std::string& name, Access access, FileHandle& handle);
// Reads up to count bytes; done is what was read (0 at the end of the file, no error).
int ReadFile(FileHandle handle, void* buffer, size_t count, size_t& done);
// Writes count bytes; done is what was written (fewer on a full disk, error 112).
int WriteFile(FileHandle handle, const void* buffer, size_t count, size_t& done);
// Moves the position to an absolute byte offset (past the end is allowed).
int SeekFile(FileHandle handle, int64_t offset);
int FilePosition(FileHandle handle, int64_t& offset);
int FileSize(FileHandle handle, int64_t& size);
// Cuts the file at the current position.
int TruncateFile(FileHandle handle);
int CloseFile(FileHandle handle);
// The POSIX path the handle was opened with ("" for an unknown handle).
std::string HandlePath(FileHandle handle);

// ---- Files and folders by name -------------------------------------------------

int DeleteFile(const std::string& name);
// Moves a file (or folder) to a new name. With replace an existing target file is
// replaced; without it an existing target gives 183 (as MoveFile).
int MoveFile(const std::string& from, const std::string& to, bool replace);
bool FileExists(const std::string& name);    // a file (not a folder)
// A regular file: no folder, pipe, socket or device (a link counts as what it names).
bool IsRegularFile(const std::string& name);
bool FolderExists(const std::string& name);  // a folder
// Creates one folder (its parent must exist); 183 when it exists already.
int CreateFolder(const std::string& name);
// Creates the folder and every missing parent; 0 when it exists already.
int CreateFolderPath(const std::string& name);
int RemoveFolder(const std::string& name);

// ---- Saves that survive a power loss ---------------------------------------------

// Writes what the system still holds of the file to the disk (fsync).
int SyncFile(const std::string& name);
// Writes the folder's entries (names made, renamed or removed in it) to the disk.
int SyncFolder(const std::string& folder);
// Puts a complete new file in place of target so that a crash or a power loss at any
// moment leaves either the old or the new target, whole: the new file is synced, moved
// over target in one rename, and target's folder is synced. The one routine for saves
// of the user's data (parameter store, drawings, projects, NC programs, tool
// libraries); work files need not sync and are simply moved. An error of the first sync
// or of the move leaves target untouched and newFile in place (the caller removes it);
// an error of the folder sync comes after the move, which may then not yet be on disk.
// A large old target is held open across the move and closed on a thread of its own
// afterwards, so that freeing its blocks is no part of the wait.
int ReplaceFileDurably(const std::string& newFile, const std::string& target);

// Puts what has been written of an open file on the disk on a thread of its own while the
// caller goes on writing, so that the sync at the end of a long save finds little left to
// do. Request asks for one more sync of the data the file holds by then (requests that
// come while one runs are joined into the next); the thread starts with the first
// request. Finish waits for the syncs asked for and gives the first error among them (0
// none): a file one of them could not sync is not safely on the disk, whatever a later
// sync says. Each sync counts as a FileOp::Sync of the file for InjectFault and
// RecordFileOps. The handle stays open until Finish (which the destructor calls too).
class SyncBehind {
public:
    explicit SyncBehind(FileHandle handle);
    ~SyncBehind();
    SyncBehind(const SyncBehind&) = delete;
    SyncBehind& operator=(const SyncBehind&) = delete;
    void Request();
    int Finish();

private:
    struct Worker;
    FileHandle handle_;
    std::unique_ptr<Worker> worker_;
};

// Attributes as in the program's files and searches.
inline constexpr uint16_t kAttrReadOnly = 0x01;
inline constexpr uint16_t kAttrHidden = 0x02;
inline constexpr uint16_t kAttrSystem = 0x04;
inline constexpr uint16_t kAttrVolumeId = 0x08;
inline constexpr uint16_t kAttrDirectory = 0x10;
inline constexpr uint16_t kAttrArchive = 0x20;
inline constexpr uint16_t kAttrAnyFile = 0x3F;
// Read only is the missing write permission of the owner; hidden is a name beginning
// with '.'; the archive bit is kept for the running process only (set on every file
// until cleared).
int GetFileAttributes(const std::string& name, uint16_t& attributes);
// Sets read only (clears the write permissions, or gives back the owner's) and the
// archive bit; the other bits are ignored.
int SetFileAttributes(const std::string& name, uint16_t attributes);
// Last modification time in seconds since 1970 (UTC).
int GetFileTime(const std::string& name, int64_t& unixSeconds);

// ---- Directory search --------------------------------------------------------

struct SearchRecord {
    std::string name;      // the entry's name as stored on disk
    int64_t size = 0;      // bytes
    uint16_t attributes = 0;
    int64_t time = 0;      // last modification, seconds since 1970 (UTC)
    int32_t id = -1;       // search in progress; -1 none
};
// Starts a search: the pattern is a folder and a last part with the wildcards '*' and
// '?' matched without regard to case ("*.*" matches every name, a name without a dot
// too). Entries are given in name order; "." and ".." are given only when the pattern
// asks for folders. Folders are given only when attributes has kAttrDirectory, hidden
// and system entries only with those bits. Errors: 2 nothing matches, 3 no such folder.
int FindFirst(const std::string& pattern, uint16_t attributes, SearchRecord& rec);
// The next entry; 18 when there is none left.
int FindNext(SearchRecord& rec);
void FindClose(SearchRecord& rec);
// Whether a name matches a wildcard pattern, without regard to case.
bool WildcardMatch(const std::string& pattern, const std::string& name);

// ---- Disk and folders ----------------------------------------------------------

// Free bytes for the user on the file system holding the name (the current folder
// when empty); -1 when the name's folder does not exist.
int64_t DiskFree(const std::string& name);
// The current folder in the program's notation with a trailing backslash.
std::string GetCurrentFolder();
int SetCurrentFolder(const std::string& name);
// The full name of a name in the program's notation (made absolute against the
// current folder, "." and ".." resolved, existing parts in their stored case).
std::string FullPath(const std::string& name);

// ---- Fault injection for tests ---------------------------------------------------

enum class FileOp : uint8_t {
    Open,     // OpenFile
    Create,   // CreateFile
    Read,
    Write,
    Seek,
    Size,     // FileSize and FilePosition
    Truncate,
    Close,
    Delete,
    Move,
    Attributes,  // GetFileAttributes and SetFileAttributes
    Folder,      // CreateFolder, CreateFolderPath, RemoveFolder
    Find,        // FindFirst
    Sync,        // SyncFile and SyncFolder
};
// The nth call (1 = the next one) of the operation from now on fails with the error,
// without touching the file; with times above 1 the calls after it fail too, that many
// in all, and with times below 0 every call from the nth on fails (a full disk). With a
// name filter only calls on files whose path contains the text (compared without regard
// to case) are counted. One fault per operation kind; a later injection replaces it.
void InjectFault(FileOp op, int nth, int error, const std::string& nameFilter = "", int times = 1);
// Clears every fault and ends the recording below.
void ClearFaults();

// The operations of the file layer in their order, for tests that check the order of a
// save's steps: each call with its kind and POSIX path (SyncFolder: the folder with a
// trailing '/'; a move also its target), failed ones included. Recording starts empty.
struct FileOpRecord {
    FileOp op;
    std::string path;
    std::string target;  // moves only
};
void RecordFileOps(bool on);
const std::vector<FileOpRecord>& RecordedFileOps();

}  // namespace zevo::platform
