/*
 * Packs files into LHA archives byte by byte and unpacks them through libarchive, with Unlha
 * turning a command line into one or the other. Packing lists the matching files, builds each
 * member in memory with MemberBytes and appends it to a temporary file that takes the archive's
 * name at the end. Unpacking reads the archive twice: SurveyMembers checks the headers and
 * collects the members, then UnpackMembers must meet the same list again while it streams the data
 * into a working folder. ExtractLhaArchive holds the UTF-8 locale over both passes, because
 * NextMember decodes names under it. Failures travel back as result numbers.
 */
#include "platform/Unlha32.h"

#include <archive.h>
#include <archive_entry.h>

#include <clocale>
#include <cstring>
#include <locale.h>
#include <memory>

#include "platform/Files.h"
#include "platform/Lh5Encoder.h"

namespace zevo::platform {

namespace {

// An empty folder stays empty, since adding a backslash would turn a relative path into the root.
// "C:\Out" becomes "C:\Out\", so callers can append a name directly.
std::string WithSeparator(const std::string& folder) {
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder;
    return folder + "\\";
}

// Low byte first, whatever the machine's byte order: 0x1234 goes out as 34 12. Bits above 16 are
// dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Overwrites two bytes already in the buffer, for fields whose value is known only once the header
// is complete. Both at and at + 1 must lie inside it.
void Set16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Reads a whole file; false on any error.
bool ReadWhole(const std::string& name, std::vector<uint8_t>& data) {
    FileHandle h = kNoHandle;
    if (OpenFile(name, Access::ReadOnly, h) != kErrNone) return false;
    int64_t size = 0;
    // The limit is the largest size that the 32-bit size fields written by MemberBytes can hold.
    bool ok = FileSize(h, size) == kErrNone && size >= 0 && size <= 0xFFFFFFFFLL;
    if (ok) {
        data.resize(static_cast<size_t>(size));
        size_t done = 0;
        // An empty file succeeds without a read, and a short read counts as a failure, so data is
        // never partly filled on success.
        ok = data.empty() || (ReadFile(h, data.data(), data.size(), done) == kErrNone && done == data.size());
    }
    CloseFile(h);
    return ok;
}

bool WriteAll(FileHandle h, const void* data, size_t size) {
    size_t done = 0;
    return size == 0 || (WriteFile(h, data, size, done) == kErrNone && done == size);
}

// One member: its level-2 header followed by the packed data.
std::vector<uint8_t> MemberBytes(const std::string& name, const std::vector<uint8_t>& data, uint32_t time) {
    std::vector<uint8_t> packed = CompressLh5(data);
    // Equal size counts as no gain: 100 bytes that pack to 100 are stored. The method, the packed
    // size and the body all follow this one choice.
    const bool stored = data.empty() || packed.size() >= data.size();
    const std::vector<uint8_t>& body = stored ? data : packed;

    std::vector<uint8_t> h;
    Put16(h, 0);  // header size, set below
    const char* method = stored ? "-lh0-" : "-lh5-";
    for (int i = 0; i < 5; ++i) h.push_back(static_cast<uint8_t>(method[i]));
    Put32(h, static_cast<uint32_t>(body.size()));
    Put32(h, static_cast<uint32_t>(data.size()));
    Put32(h, time);
    h.push_back(0x20);  // attribute byte of the level-2 header
    h.push_back(2);     // header level
    // The CRC covers the original data, not the packed body, so it is the same for both methods.
    Put16(h, LhaCrc16(data));
    h.push_back('U');
    // Each extension's size is written ahead of it and counts its type byte, its content and the
    // two bytes of the next size: 1 + 2 + 2 = 5 here.
    Put16(h, 5);  // common extension: type, header CRC, next size
    // The position of the CRC field, one past the type byte pushed next. The field holds 0 until
    // the header is complete.
    const size_t crcAt = h.size() + 1;
    h.push_back(0x00);
    Put16(h, 0);
    // Type byte and next size make 3, plus the name: "A.TXT" gives 8.
    Put16(h, static_cast<uint32_t>(3 + name.size()));
    h.push_back(0x01);  // file name extension
    h.insert(h.end(), name.begin(), name.end());
    Put16(h, 0);  // no further extension
    // A header size whose low byte is 0 would read as the end of the archive.
    if ((h.size() & 0xFF) == 0) h.push_back(0);
    // The size includes the padding byte. The header takes 34 bytes plus the name, so a name of
    // 222 bytes gives 256 and is padded to 257. This must be set before the CRC, which covers
    // these two bytes as well.
    Set16(h, 0, static_cast<uint32_t>(h.size()));
    // The CRC is computed over the header while its own field is still 0, and before the body is
    // appended. Any header change after this line would make it wrong.
    Set16(h, crcAt, LhaCrc16(h));
    h.insert(h.end(), body.begin(), body.end());
    return h;
}

// Splits at spaces only. A quote counts only at the start of a word, where it keeps spaces and is
// itself removed: X "C:\My Files\a.lzh" D:\Out gives three words. An unclosed quote runs to the
// end of the line, and "" gives an empty word.
std::vector<std::string> SplitCommandLine(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size()) break;
        std::string word;
        if (line[i] == '"') {
            const size_t end = line.find('"', i + 1);
            word = line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
            i = end == std::string::npos ? line.size() : end + 1;
        } else {
            const size_t end = line.find(' ', i);
            word = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
            i = end == std::string::npos ? line.size() : end;
        }
        words.push_back(word);
    }
    return words;
}

// Lets ArchivePtr release the reader on every early return; archive_read_free also closes the file
// if it is open.
struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};

// Member names are bytes. libarchive hands names over only in the locale's character
// set, so the reader declares them ISO-8859-1 and runs under a UTF-8 locale; every
// code point of the UTF-8 name is then one byte of the stored name.
class Utf8Locale {
public:
    // uselocale changes the calling thread only, so other threads keep their locale. If the locale
    // cannot be made, nothing is switched and the destructor has nothing to undo.
    Utf8Locale() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0))) {
        if (locale_ != static_cast<locale_t>(0)) previous_ = uselocale(locale_);
    }
    ~Utf8Locale() {
        if (locale_ == static_cast<locale_t>(0)) return;
        // The previous locale must be back in use before this one is freed, as freeing a locale
        // still in use is undefined.
        uselocale(previous_);
        freelocale(locale_);
    }
    // A copy would restore and free the same locale a second time.
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;

private:
    locale_t locale_;
    locale_t previous_ = static_cast<locale_t>(0);
};

// The bytes of a name given as UTF-8 of ISO-8859-1; false for any code point above 255.
bool Latin1Bytes(const std::string& utf8, std::string& bytes) {
    bytes.clear();
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            bytes.push_back(static_cast<char>(c));
            ++i;
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size() &&
                   (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
            // The lead byte gives the top two bits and the next byte the lower six: C3 A9 becomes
            // (3 << 6) | 0x29 = E9. Only the leads C2 and C3 reach here, which together cover 80
            // to FF.
            bytes.push_back(static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F)));
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

// One member as the survey found it: its name (folders without the trailing '/') and the
// size its header declares.
struct Member {
    // The name keeps '/' between its parts, as in the archive; ProgramName converts it only when a
    // path is built. Size stays 0 for a folder, so it adds nothing to the survey's total.
    std::string Name;
    bool Folder = false;
    long long Size = 0;
};

using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

// Opens the archive for reading with the member names as bytes (see Utf8Locale).
int OpenArchive(const std::string& archiveName, ArchivePtr& a) {
    a.reset(archive_read_new());
    if (!a) return kUnlhaCannotRead;
    // The format has to be registered before its character-set option can be set.
    archive_read_support_format_lha(a.get());
    if (archive_read_set_format_option(a.get(), "lha", "hdrcharset", "ISO-8859-1") != ARCHIVE_OK)
        return kUnlhaCannotRead;
    // Tested separately so that a missing file reports "cannot read", while a file that is there
    // but does not open as an archive reports a broken header.
    if (!FileExists(archiveName)) return kUnlhaCannotRead;
    if (archive_read_open_filename(a.get(), MapPath(archiveName).c_str(), 65536) != ARCHIVE_OK)
        return kUnlhaHeaderBroken;
    return kUnlhaOk;
}

// The next member's header, checked: its name and kind (see the header). kUnlhaOk with
// `end` set after the last member.
int NextMember(archive* a, Member& m, bool& end) {
    archive_entry* entry = nullptr;
    const int r = archive_read_next_header(a, &entry);
    // The end is reported through the flag with kUnlhaOk, so callers must test the result first
    // and then the flag before they use m.
    end = r == ARCHIVE_EOF;
    if (end) return kUnlhaOk;
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return kUnlhaHeaderBroken;
    const char* path = archive_entry_pathname(entry);
    if (path == nullptr) return kUnlhaHeaderBroken;
    m = Member{};
    if (!Latin1Bytes(path, m.Name)) return kUnlhaHeaderBroken;
    const mode_t type = archive_entry_filetype(entry);
    // Links are tested on their own, ahead of the type, because a hard link can carry the type of
    // a plain file.
    if (archive_entry_symlink(entry) != nullptr || archive_entry_hardlink(entry) != nullptr) return kUnlhaUnsafeName;
    if (type == AE_IFDIR) {
        m.Folder = true;
        while (!m.Name.empty() && m.Name.back() == '/') m.Name.pop_back();
    } else if (type != AE_IFREG) {
        return kUnlhaUnsafeName;
    }
    // Runs after a folder's trailing '/' has been removed, since IsSafeMemberName refuses the
    // empty part that such a slash leaves.
    if (!IsSafeMemberName(m.Name)) return kUnlhaUnsafeName;
    // The unpacking folder lies inside the target: no member may take its name.
    const size_t slash = m.Name.find('/');
    // Only the first part matters, and a to z are folded to capitals before the comparison:
    // "unlha.$$$/x" gives "UNLHA.$$$" and is refused, while "docs/unlha.$$$" gives "DOCS" and
    // passes. m.Name keeps its own case.
    std::string first = m.Name.substr(0, slash);
    for (char& c : first)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (first == kUnlhaUnpackFolder) return kUnlhaUnsafeName;
    if (!m.Folder) {
        // Every LHA header declares the original size; one without it is not trusted.
        if (!archive_entry_size_is_set(entry) || archive_entry_size(entry) < 0) return kUnlhaHeaderBroken;
        m.Size = archive_entry_size(entry);
    }
    return kUnlhaOk;
}

// Survey: every header read and checked, the data skipped; the declared sizes summed.
// Nothing is unpacked or written here.
int SurveyMembers(const std::string& archiveName, std::vector<Member>& members, long long& total) {
    // Found members are appended to the caller's list, which has to be empty at the start for the
    // member limit to count properly.
    ArchivePtr a;
    if (const int opened = OpenArchive(archiveName, a); opened != kUnlhaOk) return opened;
    total = 0;
    for (;;) {
        Member m;
        bool end = false;
        if (const int r = NextMember(a.get(), m, end); r != kUnlhaOk) return r;
        if (end) break;
        // Tested before the member is added, so exactly kUnlhaMaxMembers members pass and the next
        // one is refused. The byte limit is likewise inclusive.
        if (members.size() >= static_cast<size_t>(kUnlhaMaxMembers)) return kUnlhaTooLarge;
        total += m.Size;
        if (total > kUnlhaMaxUnpacked) return kUnlhaTooLarge;
        if (archive_read_data_skip(a.get()) != ARCHIVE_OK) return kUnlhaCannotRead;
        members.push_back(std::move(m));
    }
    return kUnlhaOk;
}

// IsSafeMemberName has already refused names holding a backslash, so each backslash in the result
// marks a real folder boundary.
std::string ProgramName(std::string name) {
    for (char& c : name)
        if (c == '/') c = '\\';
    return name;
}

// Unpacks the members one after the other into the folder, each streamed to its file in
// blocks; a member that gives more or fewer bytes than its header declared, or differs from
// the survey, stops the unpacking.
int UnpackMembers(const std::string& archiveName, const std::vector<Member>& surveyed, const std::string& folder) {
    ArchivePtr a;
    if (const int opened = OpenArchive(archiveName, a); opened != kUnlhaOk) return opened;
    std::vector<uint8_t> block(kUnlhaBlockSize);
    for (const Member& expected : surveyed) {
        Member m;
        bool end = false;
        if (const int r = NextMember(a.get(), m, end); r != kUnlhaOk) return r;
        // The archive is opened afresh here, so it could have changed since the survey. The limits
        // and the disk check hold only for the surveyed list, hence any difference stops the work.
        if (end || m.Name != expected.Name || m.Folder != expected.Folder || m.Size != expected.Size)
            return kUnlhaCannotRead;
        const std::string name = ProgramName(m.Name);
        if (m.Folder) {
            if (CreateFolderPath(folder + name) != kErrNone) return kUnlhaMakeFolder;
            continue;
        }
        const size_t slash = name.rfind('\\');
        // An archive may hold "a/b.txt" without a member for "a", so the parent folder is made
        // from the file's own name.
        if (slash != std::string::npos && CreateFolderPath(folder + name.substr(0, slash)) != kErrNone)
            return kUnlhaMakeFolder;
        FileHandle out = kNoHandle;
        if (CreateFile(folder + name, Access::WriteOnly, out) != kErrNone) return kUnlhaCannotWrite;
        long long written = 0;
        int result = kUnlhaOk;
        for (;;) {
            const la_ssize_t n = archive_read_data(a.get(), block.data(), block.size());
            if (n < 0) {
                result = kUnlhaCannotRead;
                break;
            }
            if (n == 0) break;
            written += n;
            // Tested before the block is written, so data beyond the declared size never reaches
            // the disk. With 10 bytes declared and a block of 12, the count reaches 12 and the
            // loop ends without writing.
            if (written > m.Size) {
                result = kUnlhaCannotRead;
                break;
            }
            if (!WriteAll(out, block.data(), static_cast<size_t>(n))) {
                result = kUnlhaCannotWrite;
                break;
            }
        }
        // The loop leaves by break so that the file is closed on every path. A failed close counts
        // as a write error, but does not replace an earlier result.
        if (CloseFile(out) != kErrNone && result == kUnlhaOk) result = kUnlhaCannotWrite;
        // Catches the member that ended early; the test inside the loop sees only the one that is
        // too long.
        if (result == kUnlhaOk && written != m.Size) result = kUnlhaCannotRead;
        if (result != kUnlhaOk) return result;
    }
    Member extra;
    bool end = false;
    // After the last surveyed member the archive must end. An additional member, or a header that
    // fails its checks, refuses the whole archive.
    if (NextMember(a.get(), extra, end) != kUnlhaOk || !end) return kUnlhaCannotRead;
    return kUnlhaOk;
}

// Removes a folder with everything in it.
void RemoveTree(const std::string& folder) {
    if (!FolderExists(folder)) return;
    // Names are collected first and deleted after the search is closed, so the folder does not
    // change while it is being listed.
    std::vector<std::string> files, folders;
    SearchRecord rec;
    if (FindFirst(folder + "*", kAttrAnyFile, rec) == kErrNone) {
        do {
            if (rec.name == "." || rec.name == "..") continue;
            (rec.attributes & kAttrDirectory ? folders : files).push_back(rec.name);
        } while (FindNext(rec) == kErrNone);
        FindClose(rec);
    }
    for (const std::string& f : files) DeleteFile(folder + f);
    for (const std::string& f : folders) RemoveTree(folder + f + "\\");
    RemoveFolder(folder);
}

}  // namespace

bool IsSafeMemberName(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\\') != std::string::npos || name.find(':') != std::string::npos) return false;
    if (name.find('\0') != std::string::npos) return false;
    size_t start = 0;
    // "<=" lets a trailing '/' be seen: for "a/" start becomes 2, equal to the length, and the
    // part found there is empty, which refuses the name. "a/../b" fails at its second part.
    while (start <= name.size()) {
        const size_t slash = name.find('/', start);
        const std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

int CreateLhaArchive(const std::string& archive, const std::string& folder, const std::vector<std::string>& masks) {
    const std::string base = WithSeparator(folder);
    // Compared as full paths, so that the archive is recognised even when it was given relative to
    // the current folder.
    const std::string archivePath = FullPath(archive);
    std::vector<std::string> names;
    SearchRecord rec;
    if (FindFirst(base + "*", kAttrReadOnly | kAttrHidden | kAttrArchive, rec) == kErrNone) {
        do {
            if (rec.attributes & kAttrDirectory) continue;
            bool wanted = false;
            for (const std::string& mask : masks) wanted = wanted || WildcardMatch(mask, rec.name);
            if (wanted && FullPath(base + rec.name) != archivePath) names.push_back(rec.name);
        } while (FindNext(rec) == kErrNone);
        FindClose(rec);
    }

    const std::string temporary = archive + ".$$$";
    FileHandle out = kNoHandle;
    if (CreateFile(temporary, Access::WriteOnly, out) != kErrNone) return kUnlhaCannotWrite;
    int result = kUnlhaOk;
    for (const std::string& name : names) {
        std::vector<uint8_t> data;
        if (!ReadWhole(base + name, data)) {
            result = kUnlhaCannotRead;
            break;
        }
        int64_t time = 0;
        GetFileTime(base + name, time);
        // The header has 32 bits for the time, so a value outside that range is stored as 0 rather
        // than cut off.
        const std::vector<uint8_t> member =
            MemberBytes(name, data, static_cast<uint32_t>(time < 0 || time > 0xFFFFFFFFLL ? 0 : time));
        if (!WriteAll(out, member.data(), member.size())) {
            result = kUnlhaCannotWrite;
            break;
        }
    }
    // The end mark is written only after every member succeeded. When no file matches, the archive
    // consists of this byte alone.
    const uint8_t end = 0;
    if (result == kUnlhaOk && !WriteAll(out, &end, 1)) result = kUnlhaCannotWrite;
    if (CloseFile(out) != kErrNone && result == kUnlhaOk) result = kUnlhaCannotWrite;
    // The file is closed before it is renamed, and an archive already under that name is not
    // touched until this point.
    if (result == kUnlhaOk && MoveFile(temporary, archive, true) != kErrNone) result = kUnlhaCannotWrite;
    if (result != kUnlhaOk) DeleteFile(temporary);
    return result;
}

int64_t (*UnlhaDiskFreeTestSeam)(const std::string& folder) = nullptr;

int ExtractLhaArchive(const std::string& archive, const std::string& folder) {
    // Must live until both passes are over: without it, names with bytes above 7F might not
    // convert, or might differ between the passes.
    const Utf8Locale utf8;
    std::vector<Member> members;
    long long total = 0;
    // Comes before any folder is made, so a refused archive does not even create the target.
    if (const int surveyed = SurveyMembers(archive, members, total); surveyed != kUnlhaOk) return surveyed;
    const std::string base = WithSeparator(folder);
    if (CreateFolderPath(base) != kErrNone) return kUnlhaMakeFolder;
    const int64_t freeBytes = UnlhaDiskFreeTestSeam ? UnlhaDiskFreeTestSeam(base) : DiskFree(base);
    // A negative figure skips the check. A total equal to the free space is accepted.
    if (freeBytes >= 0 && total > freeBytes) return kUnlhaDiskFull;

    // Unpacked into a folder inside the target first; the files go to their places only
    // when every member was read whole.
    const std::string unpack = base + kUnlhaUnpackFolder + "\\";
    // Clears what an interrupted run may have left, so that old files cannot be moved into the
    // target with the new ones.
    RemoveTree(unpack);
    if (CreateFolderPath(unpack) != kErrNone) return kUnlhaMakeFolder;
    int result = UnpackMembers(archive, members, unpack);
    // A failed unpacking skips the loop entirely, so nothing is moved, and control goes straight
    // to the cleanup.
    for (size_t i = 0; i < members.size() && result == kUnlhaOk; ++i) {
        const std::string name = ProgramName(members[i].Name);
        // Folder members are made in the target rather than moved, which also brings over empty
        // ones.
        if (members[i].Folder) {
            if (CreateFolderPath(base + name) != kErrNone) result = kUnlhaMakeFolder;
            continue;
        }
        const size_t slash = name.rfind('\\');
        if (slash != std::string::npos && CreateFolderPath(base + name.substr(0, slash)) != kErrNone) {
            result = kUnlhaMakeFolder;
            break;
        }
        // A name given twice: the later member is the one unpacked, the earlier is gone.
        if (!FileExists(unpack + name)) continue;
        if (MoveFile(unpack + name, base + name, true) != kErrNone) result = kUnlhaCannotWrite;
    }
    RemoveTree(unpack);
    return result;
}

int Unlha(const std::string& commandLine, std::string& output) {
    output.clear();
    const std::vector<std::string> words = SplitCommandLine(commandLine);
    if (words.size() >= 2 && (words[0] == "A" || words[0] == "a")) {
        std::string archive = words[1];
        const size_t slash = archive.find_last_of("\\/");
        // The dot is looked for only after the last separator: "C:\v1.2\data" has none there and
        // becomes "C:\v1.2\data.LZH".
        if (archive.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) archive += ".LZH";
        std::vector<std::string> masks(words.begin() + 2, words.end());
        if (masks.empty()) masks.push_back("*.*");
        const int result = CreateLhaArchive(archive, GetCurrentFolder(), masks);
        output = result == kUnlhaOk ? "packed " + archive : "cannot pack " + archive;
        return result;
    }
    // Exactly three words, so a path with spaces has to be quoted or the command is not
    // recognised.
    if (words.size() == 3 && (words[0] == "X" || words[0] == "x")) {
        const int result = ExtractLhaArchive(words[1], words[2]);
        output = result == kUnlhaOk ? "unpacked " + words[1] : "cannot unpack " + words[1];
        return result;
    }
    output = "unknown command";
    return kUnlhaBadCommand;
}

}  // namespace zevo::platform
