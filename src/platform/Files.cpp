/*
 * Carries out the program's file and folder operations on a POSIX system and answers with the
 * program's error numbers. A name first becomes a path whose parts are matched without regard to
 * case; operations open to fault injection then ask Faulted, which records the call and may make
 * it fail before the system call runs. Open files are kept in a table keyed by descriptor and
 * directory searches in one keyed by id, until they are closed. WriteBehind hands pieces to a
 * writing thread, which asks SyncBehind for syncs on a second thread, so the writer has to be
 * finished before the syncs.
 */
#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/Encoding.h"
#include "platform/FileFaults.h"
#include "platform/FileLookup.h"
#include "platform/WriteBehind.h"

namespace zevo::platform {

namespace {

// ---- Error numbers from errno ------------------------------------------------------

int ErrorOfErrno(int e) {
    switch (e) {
        case 0: return kErrNone;
        case ENOENT: return kErrFileNotFound;
        case ENOTDIR: return kErrPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY: return kErrAccessDenied;
        case EBADF: return kErrInvalidHandle;
        case EEXIST: return kErrAlreadyExists;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return kErrDiskFull;
        case EMFILE:
        case ENFILE: return kErrTooManyOpenFiles;
        case ENAMETOOLONG: return kErrFilenameTooLong;
        case EXDEV: return kErrNotSameDevice;
        case ENOTEMPTY: return kErrDirNotEmpty;
        case EINVAL: return kErrInvalidParameter;
        case EBUSY: return kErrSharingViolation;
        default: return 31;  // a device that does not work
    }
}

// ---- Case-insensitive names --------------------------------------------------------

// Upper case of a Windows code-page byte (ASCII and the Latin letters of the code page).
unsigned char FoldByte(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    // Letters here lie 32 above their capitals, as in ASCII: 0xE9 becomes 0xC9. 0xF7 lies in the
    // range but stays as it is.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
    switch (c) {
        case 0x9A: return 0x8A;
        case 0x9C: return 0x8C;
        case 0x9E: return 0x8E;
        // Taking 32 away would give 0xDF, which is another character, so this byte needs its own
        // case.
        case 0xFF: return 0x9F;
        default: return c;
    }
}

bool IsAscii(const std::string& text) {
    // The cast matters where char is signed: a byte from 0x80 on would be negative there and pass
    // as ASCII. An empty text counts as ASCII.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string Fold(const std::string& windowsText) {
    // Works byte for byte, so the length stays the same. UTF-8 text has to be converted to the
    // code page first, or the bytes of one letter would be folded as several.
    std::string r = windowsText;
    for (char& c : r) c = static_cast<char>(FoldByte(static_cast<unsigned char>(c)));
    return r;
}

bool PathExists(const std::string& path) {
    struct stat st;
    // lstat looks at the entry itself, so a symbolic link whose target is missing still counts as
    // existing. An empty path stands for the current folder.
    return ::lstat(path.empty() ? "." : path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return ::stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The stored name of a directory entry that equals `part` without regard to case, or
// "" when there is none. An exact match wins; otherwise the first in byte order.
std::string FindEntryIgnoringCase(const std::string& folder, const std::string& part) {
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    // A folder that cannot be read looks like one without a match; MapPathLooking then keeps the
    // part as it was written.
    if (!d) return {};
    std::string best;
    const std::string folded = Fold(Utf8ToWindows(part));  // once, not once for each entry
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        if (n == part) {
            best = n;
            break;
        }
        // A name in ASCII keeps its length in the Windows code page: one of another
        // length is no match, and needs no conversion to tell.
        if (IsAscii(n) && n.size() != folded.size()) continue;
        // Taking the smallest name makes the choice independent of the order in which readdir
        // lists the entries. With "Data" and "DATA" both present, "data" finds "DATA", because 'A'
        // (0x41) sorts before 'a' (0x61).
        if (Fold(Utf8ToWindows(n)) == folded && (best.empty() || n < best)) best = n;
    }
    ::closedir(d);
    return best;
}

std::string JoinPath(const std::string& folder, const std::string& part) {
    // An empty folder means the current one: the part stays relative instead of becoming "/part".
    if (folder.empty()) return part;
    if (folder.back() == '/') return folder + part;
    return folder + "/" + part;
}

// Splits a POSIX-style path into its parts; absolute tells whether it began with '/'.
std::vector<std::string> SplitParts(const std::string& path, bool& absolute) {
    // Empty parts are dropped, so "a//b/" gives "a" and "b", while "." and ".." are kept. A
    // trailing '/' leaves no trace in the parts; a caller that needs it has to look at the path
    // itself.
    std::vector<std::string> parts;
    absolute = !path.empty() && path[0] == '/';
    std::string cur;
    for (char c : path) {
        if (c == '/') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

// The name in UTF-8 with '/' separators and without a drive letter.
std::string Normalise(const std::string& name) {
    std::string s = name;
    // "C:\data\x.txt" ends as "/data/x.txt", and "C:x.txt" as "x.txt", relative to the current
    // folder. A bare "C:" leaves an empty name, which callers have to expect.
    if (s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z')))
        s.erase(0, 2);
    for (char& c : s)
        if (c == '\\') c = '/';
    return WindowsToUtf8(s);
}

// The parent folder of a POSIX path ("" for a bare name in the current folder).
std::string ParentOf(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    size_t slash = p.rfind('/');
    if (slash == std::string::npos) return "";
    // Without this case "/a" would give "", which means the current folder and not the root.
    if (slash == 0) return "/";
    return p.substr(0, slash);
}

// Error for a name whose lookup failed with ENOENT: 3 when its folder is missing.
int NotFoundError(const std::string& path) {
    // The system reports ENOENT both for a missing file and for a missing folder on the way;
    // looking at the parent tells them apart. A bare name has no parent to test and gives the file
    // error.
    std::string parent = ParentOf(path);
    if (!parent.empty() && !IsDirectory(parent)) return kErrPathNotFound;
    return kErrFileNotFound;
}

// ---- Open files and faults ---------------------------------------------------------

struct OpenInfo {
    // The path as mapped when the file was opened; the fault filter and the recording see this
    // one.
    std::string path;
    // Checked before each read, write and truncation, because the system would answer a wrong
    // direction with EBADF, which ErrorOfErrno turns into an invalid handle instead of a denied
    // access.
    Access access;
};
// The tables below are never destroyed: file variables of other modules may still
// close their files while the program's static objects are torn down.
std::map<FileHandle, OpenInfo>& OpenFiles() {
    // The handle given to the program is the file descriptor itself. OpenMapped adds the entry and
    // CloseFile removes it; a handle without an entry is refused as invalid.
    static auto& files = *new std::map<FileHandle, OpenInfo>;
    return files;
}

// One fault for each FileOp. With remaining 3 and times 2, the first two matching calls pass and
// bring remaining to 1, the third and fourth fail, and the fault then switches itself off. Calls
// that do not match the filter are not counted.
struct Fault {
    bool active = false;
    int remaining = 0;  // calls to let pass before the first failing one, plus one
    int times = 1;      // failing calls still to come; below 0 without end
    int error = 0;
    std::string filter;  // folded
};
// Sizes the array that is indexed by the value of a FileOp, so Sync has to stay the last
// enumerator; one added after it would index past the end.
constexpr int kFaultKinds = static_cast<int>(FileOp::Sync) + 1;
Fault* Faults() {
    static Fault* faults = new Fault[kFaultKinds];
    return faults;
}

// Read and changed under FaultLock, together with the list of records.
bool g_recording = false;
std::vector<FileOpRecord>& Recorded() {
    static auto& records = *new std::vector<FileOpRecord>;
    return records;
}

// The faults and the recording are shared with the thread of a SyncBehind.
std::mutex& FaultLock() {
    static auto& lock = *new std::mutex;
    return lock;
}

// Records the call when recording is on and counts it for an injected fault; true (with
// the error) when this call must fail.
bool Faulted(FileOp op, const std::string& path, int& error, const std::string& target = "") {
    const std::lock_guard<std::mutex> hold(FaultLock());
    // Recorded before the fault is looked at, so a call that is made to fail appears in the list
    // too.
    if (g_recording) Recorded().push_back(FileOpRecord{op, path, target});
    Fault& f = Faults()[static_cast<int>(op)];
    if (!f.active) return false;
    // The filter matches any piece of the folded path, with '/' as separator. It looks at the path
    // and not at the target, so a move is chosen by its source.
    if (!f.filter.empty() && Fold(Utf8ToWindows(path)).find(f.filter) == std::string::npos) return false;
    if (f.remaining > 1) {
        --f.remaining;
        return false;
    }
    // A negative count skips the decrement and so fails without end.
    if (f.times > 0 && --f.times == 0) f.active = false;
    // _exit runs no destructors, so pieces still queued in a WriteBehind are lost with the
    // process.
    if (f.error == kFaultEndsProcess) ::_exit(kFaultEndsProcessStatus);
    error = f.error;
    return true;
}

// Files whose archive bit the program cleared.
std::set<std::string>& ArchiveCleared() {
    // POSIX files carry no archive bit, so the cleared state lives in this set for the run of the
    // process. A file that is not in it is shown with the archive attribute.
    static auto& cleared = *new std::set<std::string>;
    return cleared;
}

// The key of a path in ArchiveCleared: absolute.
std::string AbsoluteKey(const std::string& path) {
    // A relative path would mean another file after SetCurrentFolder, hence the absolute key. "."
    // and ".." parts are not resolved, so the paths passed in have to be built the same way
    // everywhere.
    if (!path.empty() && path[0] == '/') return path;
    char buf[PATH_MAX];
    std::string cwd = ::getcwd(buf, sizeof buf) ? buf : "/";
    return JoinPath(cwd, path);
}

// Looks at the owner's permission bit and not at what the process may do, so a read-only file is
// recognised as such for root as well.
bool OwnerMayWrite(const struct stat& st) { return (st.st_mode & S_IWUSR) != 0; }

// ---- Directory searches ------------------------------------------------------------

struct Search {
    // FindFirst collects every match at once; later changes in the folder do not show in a search
    // under way.
    std::vector<SearchRecord> entries;
    // Index of the record the following FindNext returns; 1 after FindFirst, which hands out
    // record 0 itself.
    size_t next = 0;
};
std::map<int32_t, Search>& Searches() {
    static auto& searches = *new std::map<int32_t, Search>;
    return searches;
}
int32_t g_nextSearchId = 1;

uint16_t AttributesOf(const std::string& path, const std::string& entryName, const struct stat& st) {
    uint16_t a = 0;
    if (S_ISDIR(st.st_mode)) {
        a |= kAttrDirectory;
    } else {
        // Folders get neither the archive nor the read-only attribute.
        if (!ArchiveCleared().count(AbsoluteKey(path))) a |= kAttrArchive;
    }
    if (!OwnerMayWrite(st) && !S_ISDIR(st.st_mode)) a |= kAttrReadOnly;
    // A leading point is the POSIX sign of a hidden entry. "." and ".." are left out, or FindFirst
    // would drop them unless hidden entries were asked for.
    if (!entryName.empty() && entryName[0] == '.' && entryName != "." && entryName != "..") a |= kAttrHidden;
    return a;
}

// Compares the pattern from pi on with the name from ni on and succeeds when both are used up
// together. Recursion happens at a '*' alone; other characters are taken in the loop.
bool MatchFrom(const std::string& p, size_t pi, const std::string& n, size_t ni) {
    while (pi < p.size()) {
        char pc = p[pi];
        if (pc == '*') {
            while (pi < p.size() && p[pi] == '*') ++pi;
            if (pi == p.size()) return true;
            // Lets the '*' take ever more characters, from none up to the whole rest. For "*.txt"
            // and "a.b.txt" the start k = 1 fails at 'b', and k = 3 matches ".txt".
            for (size_t k = ni; k <= n.size(); ++k)
                if (MatchFrom(p, pi, n, k)) return true;
            return false;
        }
        // A '?' needs a character of its own, so it fails at the end of the name.
        if (ni >= n.size()) return false;
        if (pc != '?' && FoldByte(static_cast<unsigned char>(pc)) != FoldByte(static_cast<unsigned char>(n[ni])))
            return false;
        ++pi;
        ++ni;
    }
    return ni == n.size();
}

}  // namespace

// ---- Names -----------------------------------------------------------------------

namespace {

// What a lookup of the mapped path found: its lstat when `found`.
struct Lookup {
    // Keeping this result saves a second system call: the callers ask Stat first and call ::stat
    // when it says false.
    struct stat st {};
    bool found = false;
    // The stat of the path when the lookup tells it (no symbolic link); false to ask again.
    bool Stat(struct stat& out) const {
        // The lstat of a symbolic link describes the link and not the file it names, so the caller
        // has to ask again with ::stat.
        if (!found || S_ISLNK(st.st_mode)) return false;
        out = st;
        return true;
    }
};

// MapPath; look tells what the lookup of the whole path found.
std::string MapPathLooking(const std::string& name, Lookup& look) {
    look.found = false;
    std::string norm = Normalise(name);
    // Empty for an empty name or a bare drive letter. The callers test for this, since an empty
    // path would otherwise be taken as the current folder.
    if (norm.empty()) return norm;
    bool absolute = false;
    std::vector<std::string> parts = SplitParts(norm, absolute);
    bool trailing = norm.back() == '/';
    std::string result = absolute ? "/" : "";
    // A path the system finds as written passed every part by its exact name, so that each
    // part below is taken as written: one lookup instead of one per part. The same holds
    // for its folder when only the last part is missing (a file about to be made).
    std::string folder = result;
    for (size_t i = 0; i + 1 < parts.size(); ++i) folder = JoinPath(folder, parts[i]);
    std::string whole = parts.empty() ? folder : JoinPath(folder, parts.back());
    size_t first = 0;
    if (::lstat(whole.empty() ? "." : whole.c_str(), &look.st) == 0) {
        look.found = !trailing;  // with a trailing '/' the caller looks at what the link names
        if (trailing && !whole.empty() && whole.back() != '/') whole += '/';
        return whole;
    }
    // With "data/New.txt" where data exists, matching starts at the last part with result "data".
    if (parts.size() > 1 && PathExists(folder)) {
        result = folder;
        first = parts.size() - 1;
    }
    bool resolving = true;  // stop matching once a part is missing
    for (size_t i = first; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        std::string next;
        // "." and ".." are taken as written because FindEntryIgnoringCase passes over those two
        // entries and would report them as missing.
        if (part == "." || part == ".." || !resolving) {
            next = part;
        } else if (PathExists(JoinPath(result, part))) {
            next = part;
        } else {
            // For "DATA/Sub/new.txt" on a disk holding "data/sub", the first two parts become
            // "data" and "sub". No entry fits the last part, so the result is "data/sub/new.txt".
            std::string found = FindEntryIgnoringCase(result, part);
            if (found.empty()) {
                // From the first missing part on the given spelling stays, so a file or folder
                // created with this path gets the case the program asked for.
                next = part;
                resolving = false;
            } else {
                next = found;
            }
        }
        result = JoinPath(result, next);
    }
    // The '/' is put back because it carries meaning: CreateFile refuses a path that ends with it.
    if (trailing && !result.empty() && result.back() != '/') result += '/';
    return result;
}

}  // namespace

std::string MapPath(const std::string& name) {
    // The result is a path even when nothing exists under the name, so it can be used for
    // creating. Callers who need to know what was found use MapPathLooking.
    Lookup look;
    return MapPathLooking(name, look);
}

std::string ToProgramNotation(const std::string& posixPath) {
    // MapPath takes the result back as a name. A drive letter removed by Normalise does not
    // return.
    std::string s = Utf8ToWindows(posixPath);
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

// ---- Open files --------------------------------------------------------------------

namespace {

int OpenMapped(const std::string& path, const Lookup& look, Access access, int flags, FileHandle& handle) {
    handle = kNoHandle;
    int accFlags = access == Access::ReadOnly ? O_RDONLY : access == Access::WriteOnly ? O_WRONLY : O_RDWR;
    struct stat st;
    bool exists = look.Stat(st) || ::stat(path.c_str(), &st) == 0;
    // The system would open a folder for reading without complaint, so it is refused here.
    if (exists && S_ISDIR(st.st_mode)) return kErrAccessDenied;
    // A read-only file refuses write access, whoever runs the program.
    if (exists && access != Access::ReadOnly && !OwnerMayWrite(st)) return kErrAccessDenied;
    // O_CLOEXEC keeps the descriptor from programs the process starts. The process's umask takes
    // its bits from 0666 for a new file.
    int fd = ::open(path.c_str(), accFlags | flags | O_CLOEXEC, 0666);
    if (fd < 0) {
        int e = errno;
        return e == ENOENT ? NotFoundError(path) : ErrorOfErrno(e);
    }
    OpenFiles()[fd] = OpenInfo{path, access};
    // Opening for writing is enough to bring the archive attribute back, whether or not bytes
    // follow.
    if (access != Access::ReadOnly) ArchiveCleared().erase(AbsoluteKey(path));
    handle = fd;
    return kErrNone;
}

OpenInfo* InfoOf(FileHandle handle) {
    auto it = OpenFiles().find(handle);
    return it == OpenFiles().end() ? nullptr : &it->second;
}

}  // namespace

int OpenFile(const std::string& name, Access access, FileHandle& handle) {
    handle = kNoHandle;
    Lookup look;
    std::string path = MapPathLooking(name, look);
    int err = 0;
    // The fault is asked before the name is judged, so the call is recorded even for an empty
    // name, and an injected error comes before the real one.
    if (Faulted(FileOp::Open, path, err)) return err;
    if (path.empty()) return kErrFileNotFound;
    return OpenMapped(path, look, access, 0, handle);
}

int CreateFile(const std::string& name, Access access, FileHandle& handle) {
    handle = kNoHandle;
    Lookup look;
    std::string path = MapPathLooking(name, look);
    int err = 0;
    if (Faulted(FileOp::Create, path, err)) return err;
    if (path.empty() || path.back() == '/') return kErrPathNotFound;
    // An existing file keeps its stored spelling and is emptied by the open. OpenMapped turns down
    // read-only files and folders before that, so their contents stay.
    return OpenMapped(path, look, access, O_CREAT | O_TRUNC, handle);
}

int ReadFile(FileHandle handle, void* buffer, size_t count, size_t& done) {
    done = 0;
    OpenInfo* info = InfoOf(handle);
    if (!info) return kErrInvalidHandle;
    int err = 0;
    if (Faulted(FileOp::Read, info->path, err)) return err;
    if (info->access == Access::WriteOnly) return kErrAccessDenied;
    char* p = static_cast<char*>(buffer);
    // A read may deliver less than asked, so it is repeated until count is reached or the file
    // ends. The end is no error: with 40 bytes left and 100 asked, the result is kErrNone and done
    // is 40. The caller has to compare done with count.
    while (done < count) {
        ssize_t n = ::read(handle, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno == EIO ? kErrReadFault : ErrorOfErrno(errno);
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return kErrNone;
}

namespace {

// One write of WriteFile on a file opened as path with that access: counted for the
// injected faults, then every byte written at the file's position.
int WriteAll(FileHandle handle, const std::string& path, Access access, const char* bytes, size_t count,
             size_t& done) {
    // Counts the bytes that reached the system, also when a later write of the same call fails.
    // Path and access come as parameters so that the thread of a WriteBehind can pass its own
    // copies.
    done = 0;
    int err = 0;
    if (Faulted(FileOp::Write, path, err)) return err;
    if (access == Access::ReadOnly) return kErrAccessDenied;
    while (done < count) {
        ssize_t n = ::write(handle, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno == EIO ? kErrWriteFault : ErrorOfErrno(errno);
        }
        // No progress without an error would keep the loop going for ever, so it is reported as a
        // full disk.
        if (n == 0) return kErrDiskFull;
        done += static_cast<size_t>(n);
    }
    return kErrNone;
}

}  // namespace

int WriteFile(FileHandle handle, const void* buffer, size_t count, size_t& done) {
    done = 0;
    OpenInfo* info = InfoOf(handle);
    if (!info) return kErrInvalidHandle;
    return WriteAll(handle, info->path, info->access, static_cast<const char*>(buffer), count, done);
}

int SeekFile(FileHandle handle, int64_t offset) {
    OpenInfo* info = InfoOf(handle);
    if (!info) return kErrInvalidHandle;
    int err = 0;
    if (Faulted(FileOp::Seek, info->path, err)) return err;
    if (offset < 0) return 131;  // a negative position
    // A position past the end is accepted; the file grows when something is written there.
    if (::lseek(handle, static_cast<off_t>(offset), SEEK_SET) < 0) return ErrorOfErrno(errno);
    return kErrNone;
}

int FilePosition(FileHandle handle, int64_t& offset) {
    offset = 0;
    OpenInfo* info = InfoOf(handle);
    if (!info) return kErrInvalidHandle;
    int err = 0;
    // Counted as FileOp::Size, so a fault for that operation strikes here as well as in FileSize.
    if (Faulted(FileOp::Size, info->path, err)) return err;
    off_t pos = ::lseek(handle, 0, SEEK_CUR);
    if (pos < 0) return ErrorOfErrno(errno);
    offset = pos;
    return kErrNone;
}

int FileSize(FileHandle handle, int64_t& size) {
    size = 0;
    OpenInfo* info = InfoOf(handle);
    if (!info) return kErrInvalidHandle;
    int err = 0;
    if (Faulted(FileOp::Size, info->path, err)) return err;
    struct stat st;
    // fstat gives the size without moving the file position.
    if (::fstat(handle, &st) != 0) return ErrorOfErrno(errno);
    size = st.st_size;
    return kErrNone;
}

int TruncateFile(FileHandle handle) {
    OpenInfo* info = InfoOf(handle);
    if (!info) return kErrInvalidHandle;
    int err = 0;
    if (Faulted(FileOp::Truncate, info->path, err)) return err;
    if (info->access == Access::ReadOnly) return kErrAccessDenied;
    // The cut is made at the current position: after SeekFile to 100 the file has 100 bytes. A
    // position past the end makes the file longer.
    off_t pos = ::lseek(handle, 0, SEEK_CUR);
    if (pos < 0 || ::ftruncate(handle, pos) != 0) return ErrorOfErrno(errno);
    return kErrNone;
}

int CloseFile(FileHandle handle) {
    OpenInfo* info = InfoOf(handle);
    if (!info) return kErrInvalidHandle;
    int err = 0;
    // After an injected failure the file stays open and in the table, so the handle can be closed
    // again.
    if (Faulted(FileOp::Close, info->path, err)) return err;
    // The entry goes before the close, because the system may give the same number to the next
    // file opened. The handle is therefore gone even when the close reports an error.
    OpenFiles().erase(handle);
    if (::close(handle) != 0) return ErrorOfErrno(errno);
    return kErrNone;
}

std::string HandlePath(FileHandle handle) {
    OpenInfo* info = InfoOf(handle);
    return info ? info->path : std::string();
}

// ---- Files and folders by name -----------------------------------------------------

int DeleteFile(const std::string& name) {
    Lookup look;
    std::string path = MapPathLooking(name, look);
    int err = 0;
    if (Faulted(FileOp::Delete, path, err)) return err;
    // lstat and not stat: a symbolic link is removed itself, not judged by its target. A name with
    // a trailing '/' has no result in look and is looked up here.
    struct stat st = look.st;
    if (path.empty() || (!look.found && ::lstat(path.c_str(), &st) != 0)) return NotFoundError(path);
    if (S_ISDIR(st.st_mode)) return kErrAccessDenied;
    // For the system, unlinking depends on the folder's permissions and not on the file's, so the
    // read-only attribute has to be enforced by hand.
    if (!OwnerMayWrite(st)) return kErrAccessDenied;
    if (::unlink(path.c_str()) != 0) return ErrorOfErrno(errno);
    // A new file made later under this name would otherwise start without its archive attribute.
    ArchiveCleared().erase(AbsoluteKey(path));
    return kErrNone;
}

namespace {

// Stands in for rename when source and target lie on different file systems. The source goes after
// the copy has been written and closed; after an error the partial copy is removed and the source
// stays.
int CopyThenDelete(const std::string& from, const std::string& to) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return ErrorOfErrno(errno);
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        // Saved first because close may change errno.
        int e = errno;
        ::close(in);
        return ErrorOfErrno(e);
    }
    std::vector<char> buf(1 << 16);
    int result = kErrNone;
    for (;;) {
        ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n < 0) result = ErrorOfErrno(errno);
            break;
        }
        ssize_t off = 0;
        while (off < n) {
            // A write may take part of the buffer; off moves on by what was taken and the rest is
            // offered again.
            ssize_t w = ::write(out, buf.data() + off, static_cast<size_t>(n - off));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                result = w < 0 ? ErrorOfErrno(errno) : kErrDiskFull;
                break;
            }
            off += w;
        }
        // The break above leaves the inner loop alone; this one ends the copying.
        if (result) break;
    }
    ::close(in);
    // A close can still report a failed write, so it counts as part of the copy. An earlier error
    // is kept.
    if (::close(out) != 0 && !result) result = ErrorOfErrno(errno);
    if (result) {
        ::unlink(to.c_str());
        return result;
    }
    ::unlink(from.c_str());
    return kErrNone;
}

}  // namespace

int MoveFile(const std::string& from, const std::string& to, bool replace) {
    std::string src = MapPath(from);
    std::string dst = MapPath(to);
    int err = 0;
    if (Faulted(FileOp::Move, src, err, dst)) return err;
    struct stat sst;
    if (src.empty() || ::lstat(src.c_str(), &sst) != 0) return NotFoundError(src);
    if (dst.empty()) return kErrPathNotFound;
    while (dst.size() > 1 && dst.back() == '/') dst.pop_back();
    struct stat dst_st;
    if (::lstat(dst.c_str(), &dst_st) == 0) {
        // Equal inode and device mean both names lead to one file. This happens for "a.txt" to
        // "A.TXT", since MapPath gives the stored "a.txt" for both; the new spelling therefore has
        // to come from the name as given.
        if (dst_st.st_ino == sst.st_ino && dst_st.st_dev == sst.st_dev) {
            // The same entry under another case: the name takes the case given.
            std::string given = Normalise(to);
            while (given.size() > 1 && given.back() == '/') given.pop_back();
            size_t slash = given.rfind('/');
            std::string last = slash == std::string::npos ? given : given.substr(slash + 1);
            // The folder keeps its stored case; the last part alone takes the new spelling.
            std::string target = JoinPath(ParentOf(dst), last);
            if (target == src) return kErrNone;
            if (::rename(src.c_str(), target.c_str()) != 0) return ErrorOfErrno(errno);
            return kErrNone;
        }
        if (!replace) return kErrAlreadyExists;
        // rename would replace a read-only file without asking, as it depends on the folder's
        // permissions, so the refusal is made here.
        if (S_ISDIR(dst_st.st_mode) || !OwnerMayWrite(dst_st)) return kErrAccessDenied;
    } else {
        // Tested beforehand because rename reports a missing target folder as ENOENT, which would
        // read as a missing source file.
        std::string parent = ParentOf(dst);
        if (!parent.empty() && !IsDirectory(parent)) return kErrPathNotFound;
    }
    if (::rename(src.c_str(), dst.c_str()) != 0) {
        int e = errno;
        // Regular files are copied instead; for anything else, a folder for instance, the caller
        // gets kErrNotSameDevice.
        if (e == EXDEV && S_ISREG(sst.st_mode)) return CopyThenDelete(src, dst);
        return ErrorOfErrno(e);
    }
    // The cleared archive state belongs to the file and follows it to the new name.
    if (ArchiveCleared().erase(AbsoluteKey(src))) ArchiveCleared().insert(AbsoluteKey(dst));
    return kErrNone;
}

bool FileExists(const std::string& name) {
    Lookup look;
    std::string path = MapPathLooking(name, look);
    struct stat st;
    // True for whatever is not a folder, devices included; IsRegularFile is the stricter test.
    // Links are followed, so one without a target does not exist here.
    return !path.empty() && (look.Stat(st) || ::stat(path.c_str(), &st) == 0) && !S_ISDIR(st.st_mode);
}

bool SizeByName(const std::string& name, int64_t& size) {
    size = 0;
    Lookup look;
    std::string path = MapPathLooking(name, look);
    struct stat st;
    if (path.empty() || !(look.Stat(st) || ::stat(path.c_str(), &st) == 0)) return false;
    size = S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
    return true;
}

bool IsRegularFile(const std::string& name) {
    Lookup look;
    std::string path = MapPathLooking(name, look);
    struct stat st;
    return !path.empty() && (look.Stat(st) || ::stat(path.c_str(), &st) == 0) && S_ISREG(st.st_mode);
}

bool FolderExists(const std::string& name) {
    std::string path = MapPath(name);
    return !path.empty() && IsDirectory(path);
}

int CreateFolder(const std::string& name) {
    std::string path = MapPath(name);
    int err = 0;
    if (Faulted(FileOp::Folder, path, err)) return err;
    if (path.empty()) return kErrPathNotFound;
    if (::mkdir(path.c_str(), 0777) != 0) {
        int e = errno;
        // mkdir makes one level, so ENOENT means that the folder above is missing.
        return e == ENOENT ? kErrPathNotFound : ErrorOfErrno(e);
    }
    return kErrNone;
}

int CreateFolderPath(const std::string& name) {
    std::string path = MapPath(name);
    int err = 0;
    // Counted once for the whole path, however many folders have to be made.
    if (Faulted(FileOp::Folder, path, err)) return err;
    if (path.empty()) return kErrPathNotFound;
    bool absolute = false;
    std::vector<std::string> parts = SplitParts(path, absolute);
    std::string cur = absolute ? "/" : "";
    for (const std::string& part : parts) {
        cur = JoinPath(cur, part);
        // Existing levels are passed over, and MapPath has already given them their stored case,
        // so "DATA\new" goes into an existing "data". Folders made before a failure remain.
        if (IsDirectory(cur)) continue;
        // Another process may make the folder between the test and mkdir; EEXIST is then accepted
        // as long as a folder is there.
        if (::mkdir(cur.c_str(), 0777) != 0 && !(errno == EEXIST && IsDirectory(cur)))
            return errno == EEXIST ? kErrAlreadyExists : ErrorOfErrno(errno);
    }
    return kErrNone;
}

int RemoveFolder(const std::string& name) {
    std::string path = MapPath(name);
    int err = 0;
    if (Faulted(FileOp::Folder, path, err)) return err;
    if (path.empty()) return kErrPathNotFound;
    if (::rmdir(path.c_str()) != 0) {
        int e = errno;
        return e == ENOENT ? NotFoundError(path) : ErrorOfErrno(e);
    }
    return kErrNone;
}

// ---- Saves that survive a power loss --------------------------------------------------

int SyncFile(const std::string& name) {
    std::string path = MapPath(name);
    int err = 0;
    if (Faulted(FileOp::Sync, path, err)) return err;
    if (path.empty()) return kErrFileNotFound;
    // Reading access is enough: fsync writes out the file's data whichever descriptor it was
    // written through.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        int e = errno;
        return e == ENOENT ? NotFoundError(path) : ErrorOfErrno(e);
    }
    int result = kErrNone;
    if (::fsync(fd) != 0) result = errno == EIO ? kErrWriteFault : ErrorOfErrno(errno);
    ::close(fd);
    return result;
}

int SyncFolder(const std::string& folder) {
    std::string path = MapPath(folder);
    if (path.empty()) path.assign(1, '.');
    // The '/' at the end lets a recording or a fault filter tell the sync of a folder from that of
    // a file, as both count as FileOp::Sync.
    if (path.back() != '/') path += '/';
    int err = 0;
    if (Faulted(FileOp::Sync, path, err)) return err;
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        int e = errno;
        return e == ENOENT ? kErrPathNotFound : ErrorOfErrno(e);
    }
    int result = kErrNone;
    // File systems that cannot sync a folder say so with EINVAL: nothing more to do there.
    if (::fsync(fd) != 0 && errno != EINVAL) result = errno == EIO ? kErrWriteFault : ErrorOfErrno(errno);
    ::close(fd);
    return result;
}

namespace {

// From this size on, an old target of ReplaceFileDurably is freed behind the caller.
constexpr off_t kFreedBehindBytes = off_t{1} << 20;

// The old target held open (or -1) while the move takes its name: the move then only
// unlinks it, and the blocks go when the descriptor is closed (CloseBehind).
int HoldLargeFile(const std::string& name) {
    const std::string path = MapPath(name);
    if (path.empty()) return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    // From 1 << 20 bytes (1048576) on, a regular file is held. For anything smaller or of another
    // kind the descriptor is given back, and the move frees the old file itself.
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < kFreedBehindBytes)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void CloseBehind(int fd) {
    // Closing the last descriptor of an unlinked file frees its blocks, which can take long for a
    // large one, so a thread of its own does it. -1 means that nothing was held.
    if (fd >= 0) std::thread([fd] { ::close(fd); }).detach();
}

}  // namespace

int ReplaceFileDurably(const std::string& newFile, const std::string& target) {
    // The contents have to be on the disk before the name points to them; in the other order a
    // power loss could leave the target with missing data. When this sync fails the target is
    // untouched.
    if (int e = SyncFile(newFile)) return e;
    // Opened before the move, because afterwards the name leads to the new file.
    const int old = HoldLargeFile(target);
    int e = MoveFile(newFile, target, true);
    if (e == kErrNone) {
        std::string folder = ParentOf(MapPath(target));
        // The rename is an entry in the folder and lasts once the folder is synced. An error from
        // this step comes back although the target already has the new contents.
        e = SyncFolder(ToProgramNotation(folder.empty() ? "." : folder) + "\\");
    }
    CloseBehind(old);
    return e;
}

// ---- Syncs behind the writer -------------------------------------------------------

struct SyncBehind::Worker {
    std::string path;
    std::mutex lock;
    std::condition_variable wake;
    // asked, stopping and error are shared by the two threads and touched under lock while the
    // worker runs.
    bool asked = false;
    bool stopping = false;
    int error = kErrNone;
    std::thread thread;

    void Run(int fd) {
        std::unique_lock<std::mutex> held(lock);
        while (true) {
            wake.wait(held, [this] { return asked || stopping; });
            // Reached without a request only when stopping, so a sync asked for before Finish is
            // still carried out.
            if (!asked) return;
            // Cleared before the sync starts: a request made during it may concern newer bytes and
            // leads to another round. Several such requests become one.
            asked = false;
            // Released for the length of the sync, so Request does not wait for the disk.
            held.unlock();
            int e = kErrNone;
            if (!Faulted(FileOp::Sync, path, e) && ::fdatasync(fd) != 0)
                e = errno == EIO ? kErrWriteFault : ErrorOfErrno(errno);
            held.lock();
            // The first error is kept; later syncs still run but cannot hide it.
            if (error == kErrNone) error = e;
        }
    }
};

// The thread is started by the first Request. The handle has to stay open until Finish has
// returned.
SyncBehind::SyncBehind(FileHandle handle) : handle_(handle) {}

SyncBehind::~SyncBehind() { Finish(); }

void SyncBehind::Request() {
    if (!worker_) {
        worker_ = std::make_unique<Worker>();
        worker_->path = HandlePath(handle_);
        // Started after path is set, so the thread can read it without the lock.
        worker_->thread = std::thread([w = worker_.get(), fd = handle_] { w->Run(fd); });
    }
    {
        const std::lock_guard<std::mutex> held(worker_->lock);
        worker_->asked = true;
    }
    worker_->wake.notify_one();
}

int SyncBehind::Finish() {
    // Without a request there was nothing to sync. A second call is allowed: the thread is no
    // longer joinable and the same error is returned. Requests have to come before Finish, as the
    // thread is not started again.
    if (!worker_) return kErrNone;
    {
        const std::lock_guard<std::mutex> held(worker_->lock);
        worker_->stopping = true;
    }
    worker_->wake.notify_one();
    if (worker_->thread.joinable()) worker_->thread.join();
    return worker_->error;
}

// ---- Writes behind the writer ------------------------------------------------------

namespace {

// The room of written pieces, kept for the next WriteBehind of the process so that a
// save after the first finds its pieces' memory mapped already. At most kKeptPieceBytes
// of room are kept.
constexpr size_t kKeptPieceBytes = WriteBehind::kQueuedBytes;

struct KeptPieces {
    std::mutex lock;
    std::vector<std::vector<char>> pieces;
    // Sum of the capacities, not of the sizes, since the pieces kept here are empty.
    size_t bytes = 0;
};

KeptPieces& Kept() {
    static KeptPieces kept;
    return kept;
}

}  // namespace

struct WriteBehind::Writer {
    // A piece of bytes, or (sync set, no bytes) a sync asked for after the pieces before.
    struct Piece {
        // The file's bytes in the order they were handed over. The queue keeps pieces and syncs in
        // one sequence, so a sync covers what stands before it.
        std::vector<char> bytes;
        bool sync = false;
    };
    std::string path;
    Access access = Access::ReadWrite;
    std::mutex lock;
    // work wakes the thread when pieces arrive or the end is asked for; room wakes the caller when
    // the queue has shrunk or a write has failed.
    std::condition_variable work;
    std::condition_variable room;
    std::deque<Piece> queue;
    std::vector<std::vector<char>> spare;  // written pieces, their room kept for the caller
    // Includes the piece being written, because its size is taken off after the write.
    size_t queuedBytes = 0;
    bool idle = false;            // the thread waits for work
    bool waitingForRoom = false;  // the caller waits for the thread to write
    bool stopping = false;
    // Atomic so that Error can read it without taking the lock.
    std::atomic<int> error = kErrNone;
    std::thread thread;
    // The caller's side, touched by the caller only: the pieces not yet passed to the
    // thread (in order, syncs among them) and their bytes, and the room it hands back.
    std::vector<Piece> batch;
    size_t batchBytes = 0;
    std::vector<std::vector<char>> callerSpare;
};

// syncs is kept by reference and used from the writing thread, so it has to outlive this object
// and be finished after it.
WriteBehind::WriteBehind(FileHandle handle, SyncBehind& syncs) : handle_(handle), syncs_(syncs) {}

WriteBehind::~WriteBehind() { Finish(); }

void WriteBehind::Run() {
    Writer& w = *writer_;
    std::unique_lock<std::mutex> held(w.lock);
    while (true) {
        // Set under the lock, so PassBatch knows whether a wake-up is needed. A busy thread looks
        // at the queue again before it waits.
        w.idle = true;
        w.work.wait(held, [&w] { return !w.queue.empty() || w.stopping; });
        w.idle = false;
        // An empty queue here means stopping, so everything passed before Finish has been dealt
        // with.
        if (w.queue.empty()) return;
        Writer::Piece piece = std::move(w.queue.front());
        w.queue.pop_front();
        // After a failed write nothing more is written or synced: the file has a gap.
        const bool failed = w.error != kErrNone;
        // The write runs without the lock, so the caller can add pieces meanwhile.
        held.unlock();
        int e = kErrNone;
        if (!failed && piece.sync) {
            // The pieces before it have been written by now, so the sync covers them. It runs on
            // the thread of the SyncBehind, and writing goes on beside it.
            syncs_.Request();
        } else if (!failed) {
            size_t done = 0;
            e = WriteAll(handle_, w.path, w.access, piece.bytes.data(), piece.bytes.size(), done);
        }
        held.lock();
        if (!piece.sync) {
            // The size has to be taken off before clear, which sets it to 0 but keeps the memory
            // for use again.
            w.queuedBytes -= piece.bytes.size();
            piece.bytes.clear();
            w.spare.push_back(std::move(piece.bytes));
        }
        // Holds the first failed write. Errors of the syncs do not arrive here; SyncBehind::Finish
        // returns them.
        if (w.error == kErrNone) w.error = e;
        if (w.waitingForRoom) w.room.notify_one();
    }
}

void WriteBehind::Start() {
    writer_ = std::make_unique<Writer>();
    // Path and access are copied for WriteAll, which then needs no look at the table of open
    // files.
    if (OpenInfo* info = InfoOf(handle_)) {
        writer_->path = info->path;
        writer_->access = info->access;
    }
    {
        KeptPieces& kept = Kept();
        const std::lock_guard<std::mutex> held(kept.lock);
        // Takes all the kept room; a second writer started meanwhile begins with none.
        writer_->callerSpare.swap(kept.pieces);
        kept.bytes = 0;
    }
    // Comes last, because the thread uses the fields set above.
    writer_->thread = std::thread([this] { Run(); });
}

void WriteBehind::PassBatch() {
    Writer& w = *writer_;
    if (w.batch.empty()) return;
    bool wake = false;
    {
        std::unique_lock<std::mutex> held(w.lock);
        w.waitingForRoom = true;
        // Waits for the queue to fall below the limit and then adds the whole batch, so the queue
        // may exceed kQueuedBytes by the size of that batch. A failed write also ends the wait, as
        // the pieces will not be written then.
        w.room.wait(held, [&w] { return w.queuedBytes < kQueuedBytes || w.error != kErrNone; });
        w.waitingForRoom = false;
        if (w.error == kErrNone) {
            for (Writer::Piece& piece : w.batch) w.queue.push_back(std::move(piece));
            w.queuedBytes += w.batchBytes;
            wake = w.idle;
        } else {
            // Nothing is written after a failed write: the pieces' room only is kept.
            for (Writer::Piece& piece : w.batch)
                if (!piece.sync) w.spare.push_back(std::move(piece.bytes));
        }
        // Written room is fetched back under the same lock, so handing over a batch and getting
        // memory back cost one locking.
        for (std::vector<char>& piece : w.spare) {
            piece.clear();
            w.callerSpare.push_back(std::move(piece));
        }
        w.spare.clear();
    }
    w.batch.clear();
    w.batchBytes = 0;
    if (wake) w.work.notify_one();
}

void WriteBehind::Write(std::vector<char>& bytes) {
    // Takes the caller's bytes without copying and gives back an empty vector, with the room of a
    // written piece when there is one. A failed write is not reported here but by Error and
    // Finish.
    if (!writer_) Start();
    Writer& w = *writer_;
    if (!bytes.empty()) {
        w.batchBytes += bytes.size();
        w.batch.push_back(Writer::Piece{std::move(bytes), false});
        // A moved-from vector has no promised state, so a fresh one takes its place.
        bytes = std::vector<char>();
        // Small pieces gather in the batch to save locking; what stays below kBatchBytes waits for
        // later pieces or for Finish.
        if (w.batchBytes >= kBatchBytes) PassBatch();
        // Looked at after PassBatch, which may just have brought back room.
        if (!w.callerSpare.empty()) {
            bytes = std::move(w.callerSpare.back());
            w.callerSpare.pop_back();
        }
    }
    bytes.clear();
}

void WriteBehind::RequestSync() {
    if (!writer_) Start();
    std::vector<Writer::Piece>& batch = writer_->batch;
    // A sync not yet begun already covers the pieces that come before it.
    if (!batch.empty() && batch.back().sync) return;
    // With an empty batch, the last thing asked for may be a sync still waiting in the queue; that
    // one is enough too.
    if (batch.empty()) {
        const std::lock_guard<std::mutex> held(writer_->lock);
        if (!writer_->queue.empty() && writer_->queue.back().sync) return;
    }
    // Stays in the batch until a later Write fills it or Finish passes it on, so the sync does not
    // begin at once.
    batch.push_back(Writer::Piece{{}, true});
}

int WriteBehind::Error() { return writer_ ? writer_->error.load() : kErrNone; }

int WriteBehind::Finish() {
    if (!writer_) return kErrNone;
    Writer& w = *writer_;
    // The rest of the batch has to go before stopping is set, or the thread could end without it.
    PassBatch();
    {
        const std::lock_guard<std::mutex> held(w.lock);
        w.stopping = true;
    }
    w.work.notify_one();
    if (w.thread.joinable()) w.thread.join();
    // The room of the pieces goes to the next writer of the process.
    for (std::vector<char>& piece : w.spare) w.callerSpare.push_back(std::move(piece));
    w.spare.clear();
    KeptPieces& kept = Kept();
    const std::lock_guard<std::mutex> held(kept.lock);
    for (std::vector<char>& piece : w.callerSpare) {
        // Capacity is counted because the pieces are empty. Room beyond the limit is freed with
        // callerSpare below.
        if (kept.bytes + piece.capacity() > kKeptPieceBytes) break;
        kept.bytes += piece.capacity();
        kept.pieces.push_back(std::move(piece));
    }
    w.callerSpare.clear();
    return w.error;
}

int GetFileAttributes(const std::string& name, uint16_t& attributes) {
    attributes = 0;
    std::string path = MapPath(name);
    int err = 0;
    if (Faulted(FileOp::Attributes, path, err)) return err;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return NotFoundError(path);
    // The last part serves the hidden test; this is why a trailing '/' had to go first, as it
    // would leave an empty name for a folder.
    size_t slash = path.rfind('/');
    attributes = AttributesOf(path, slash == std::string::npos ? path : path.substr(slash + 1), st);
    return kErrNone;
}

int SetFileAttributes(const std::string& name, uint16_t attributes) {
    std::string path = MapPath(name);
    int err = 0;
    if (Faulted(FileOp::Attributes, path, err)) return err;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return NotFoundError(path);
    if (S_ISDIR(st.st_mode)) return kErrNone;  // folders keep their permissions
    mode_t mode = st.st_mode & 07777;
    // Read-only takes the write permission from everyone: 0664 becomes 0444. Clearing it gives
    // writing back to the owner alone, so that file ends as 0644.
    if (attributes & kAttrReadOnly)
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    // chmod is left out when nothing changes, so the archive state can be set on a file whose
    // permissions the process may not change.
    if (mode != (st.st_mode & 07777) && ::chmod(path.c_str(), mode) != 0) return ErrorOfErrno(errno);
    if (attributes & kAttrArchive)
        ArchiveCleared().erase(AbsoluteKey(path));
    else
        ArchiveCleared().insert(AbsoluteKey(path));
    return kErrNone;
}

int GetFileTime(const std::string& name, int64_t& unixSeconds) {
    unixSeconds = 0;
    std::string path = MapPath(name);
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return NotFoundError(path);
    // The time of the last modification. This call is neither recorded nor open to injected
    // faults.
    unixSeconds = st.st_mtime;
    return kErrNone;
}

// ---- Directory search --------------------------------------------------------------

bool WildcardMatch(const std::string& pattern, const std::string& name) {
    // The plain comparison comes first; the rules below add names without a point. "*.*" finds
    // "README" because ".*" is cut off and "*" remains.
    if (MatchFrom(pattern, 0, name, 0)) return true;
    // "name.*" also finds "name", and "*." the names without an extension.
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
        name.find('.') == std::string::npos)
        return MatchFrom(pattern.substr(0, pattern.size() - 2), 0, name, 0);
    if (!pattern.empty() && pattern.back() == '.' && name.find('.') == std::string::npos)
        return MatchFrom(pattern.substr(0, pattern.size() - 1), 0, name, 0);
    return false;
}

int FindFirst(const std::string& pattern, uint16_t attributes, SearchRecord& rec) {
    rec = SearchRecord{};
    std::string norm = Normalise(pattern);
    size_t slash = norm.rfind('/');
    std::string folderName = slash == std::string::npos ? "" : norm.substr(0, slash + 1);
    // In the code page a character is one byte, so '?' stands for one letter, also for an accented
    // one.
    std::string mask = Utf8ToWindows(slash == std::string::npos ? norm : norm.substr(slash + 1));
    std::string folder = folderName.empty() ? "" : MapPath(ToProgramNotation(folderName));
    int err = 0;
    if (Faulted(FileOp::Find, JoinPath(folder, mask), err)) return err;
    if (!IsDirectory(folder)) return kErrPathNotFound;
    if (mask.empty()) return kErrFileNotFound;
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return ErrorOfErrno(errno);
    std::vector<SearchRecord> found;
    // A mask without wildcards that does not end in "." matches names of its own length
    // only; a name in ASCII of another length is passed over without converting it.
    const bool literal = mask.find_first_of("*?") == std::string::npos && mask.back() != '.';
    while (dirent* e = ::readdir(d)) {
        std::string entry = e->d_name;
        if (literal && entry.size() != mask.size() && IsAscii(entry)) continue;
        std::string shown = Utf8ToWindows(entry);
        if (!WildcardMatch(mask, shown)) continue;
        std::string full = JoinPath(folder.empty() ? "." : folder, entry);
        struct stat st;
        // Entries that cannot be examined are passed over, such as a link without a target or a
        // file deleted meanwhile.
        if (::stat(full.c_str(), &st) != 0) continue;
        // Built without the "./" used for stat, so that AbsoluteKey gives the same key as
        // SetFileAttributes does for that file.
        std::string key = folder.empty() ? entry : JoinPath(folder, entry);
        uint16_t a = AttributesOf(key, entry, st);
        // The attributes asked for widen the result: ordinary files are found in any case, folders
        // and hidden entries on request.
        if ((a & kAttrDirectory) && !(attributes & kAttrDirectory)) continue;
        if ((a & kAttrHidden) && !(attributes & kAttrHidden)) continue;
        if ((entry == "." || entry == "..") && folder == "/") continue;
        SearchRecord r;
        r.name = shown;
        r.size = S_ISDIR(st.st_mode) ? 0 : st.st_size;
        r.attributes = a;
        r.time = st.st_mtime;
        found.push_back(r);
    }
    ::closedir(d);
    if (found.empty()) return kErrFileNotFound;
    // Makes the order independent of readdir: "." and ".." first, then the names without regard to
    // case. Names equal but for case are ordered by their bytes.
    std::sort(found.begin(), found.end(), [](const SearchRecord& a, const SearchRecord& b) {
        auto rank = [](const std::string& n) { return n == "." ? 0 : n == ".." ? 1 : 2; };
        if (rank(a.name) != rank(b.name)) return rank(a.name) < rank(b.name);
        std::string fa = Fold(a.name), fb = Fold(b.name);
        return fa != fb ? fa < fb : a.name < b.name;
    });
    int32_t id = g_nextSearchId++;
    Search& s = Searches()[id];
    s.entries = std::move(found);
    s.next = 1;
    rec = s.entries[0];
    // Set after the copy, since the stored records do not carry the id. A search that fails
    // earlier leaves nothing in the table to close.
    rec.id = id;
    return kErrNone;
}

int FindNext(SearchRecord& rec) {
    auto it = Searches().find(rec.id);
    if (it == Searches().end()) return kErrInvalidHandle;
    Search& s = it->second;
    if (s.next >= s.entries.size()) return kErrNoMoreFiles;
    // The copy below overwrites the whole record, so the id is saved and put back.
    int32_t id = rec.id;
    rec = s.entries[s.next++];
    rec.id = id;
    return kErrNone;
}

void FindClose(SearchRecord& rec) {
    // The records stay in the table until this call, even after FindNext has reported the end. The
    // id -1 belongs to no search, so a FindNext with it is refused.
    Searches().erase(rec.id);
    rec.id = -1;
}

// ---- Disk and folders --------------------------------------------------------------

int64_t DiskFree(const std::string& name) {
    std::string path = name.empty() ? "." : MapPath(name);
    if (!IsDirectory(path)) {
        // A file, or a name that does not exist yet, is answered by the folder it lies in; one
        // step up is tried and no more.
        path = ParentOf(path);
        if (!IsDirectory(path)) return -1;
    }
    struct statvfs sv;
    if (::statvfs(path.empty() ? "." : path.c_str(), &sv) != 0) return -1;
    // Blocks open to ordinary users times their size: 1000 blocks of 4096 bytes give 4096000. The
    // widening to 64 bits comes before the multiplication.
    return static_cast<int64_t>(sv.f_bavail) * static_cast<int64_t>(sv.f_frsize);
}

std::string GetCurrentFolder() {
    char buf[PATH_MAX];
    if (!::getcwd(buf, sizeof buf)) return "\\";
    std::string s = ToProgramNotation(buf);
    if (s.empty() || s.back() != '\\') s += '\\';
    return s;
}

int SetCurrentFolder(const std::string& name) {
    std::string path = MapPath(name);
    if (path.empty()) return kErrPathNotFound;
    if (::chdir(path.c_str()) != 0) {
        int e = errno;
        return e == ENOENT ? kErrPathNotFound : ErrorOfErrno(e);
    }
    return kErrNone;
}

std::string FullPath(const std::string& name) {
    std::string path = MapPath(name);
    bool trailing = !path.empty() && path.back() == '/';
    if (path.empty() || path[0] != '/') {
        char buf[PATH_MAX];
        std::string cwd = ::getcwd(buf, sizeof buf) ? buf : "/";
        path = JoinPath(cwd, path);
    }
    bool absolute = true;
    std::vector<std::string> parts = SplitParts(path, absolute);
    std::vector<std::string> kept;
    for (const std::string& p : parts) {
        if (p == ".") continue;
        // Resolved in the text alone, without following links: with /work as current folder,
        // "..\a\b.txt" gives "\a\b.txt". At the root a ".." has no effect.
        if (p == "..") {
            if (!kept.empty()) kept.pop_back();
            continue;
        }
        kept.push_back(p);
    }
    std::string result = "/";
    for (size_t i = 0; i < kept.size(); ++i) result += (i ? "/" : "") + kept[i];
    if (trailing && result.back() != '/') result += '/';
    return ToProgramNotation(result);
}

// ---- Fault injection -----------------------------------------------------------------

void InjectFault(FileOp op, int nth, int error, const std::string& nameFilter, int times) {
    const std::lock_guard<std::mutex> hold(FaultLock());
    Fault& f = Faults()[static_cast<int>(op)];
    // nth is 1 for the next matching call. An nth of 0 or less, or a times of 0, switches the
    // fault of this operation off; a new fault replaces the earlier one.
    f.active = nth > 0 && times != 0;
    f.remaining = nth;
    f.times = times;
    f.error = error;
    // Brought into the form Faulted compares with: folded here, and with '/' as separator below.
    f.filter = Fold(nameFilter);
    for (char& c : f.filter)
        if (c == '\\') c = '/';
}

void ClearFaults() {
    {
        // The lock ends with this block, because RecordFileOps takes the same mutex, and a
        // std::mutex locked twice by one thread would block.
        const std::lock_guard<std::mutex> hold(FaultLock());
        for (int i = 0; i < kFaultKinds; ++i) Faults()[i] = Fault{};
    }
    RecordFileOps(false);
}

void RecordFileOps(bool on) {
    const std::lock_guard<std::mutex> hold(FaultLock());
    g_recording = on;
    // Emptied when switching off as well as on, so the records have to be read before recording is
    // turned off.
    Recorded().clear();
}

// A reference to the live list: later calls add to it while recording is on, and RecordFileOps
// empties it.
const std::vector<FileOpRecord>& RecordedFileOps() { return Recorded(); }

}  // namespace zevo::platform
