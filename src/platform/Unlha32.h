// The LHA archiver behind project archives: creating archives with our own -lh5- writer
// (Lh5Encoder.h) and reading them through libarchive (-lh0- to -lh7-, every header level).
//
// Archives written here are LHA level-2 archives: per file a level-2 header (method,
// compressed and original size, modification time, CRC-16 of the data, OS 'U', the
// common extension with the header's own CRC-16 and the file-name extension), then the
// packed data; a single 0 byte ends the archive. Empty files and files that do not get
// smaller are stored (-lh0-). Member names are the names in the program's notation
// (Windows code-page bytes), never with a folder.
//
// Extraction trusts no member: a name that is empty, absolute, holds a drive letter or
// any ':', a backslash, or a "." or ".." part, or begins with the unpacking folder's name,
// and every member that is not a plain file or folder (links, devices) refuses the whole
// archive. Every header is read and checked first, and the sizes they declare are summed:
// an archive of more than kUnlhaMaxMembers members or kUnlhaMaxUnpacked bytes, or of more
// bytes than the target's disk has free, is refused before anything is written. Then the
// members are streamed in blocks of kUnlhaBlockSize bytes into the unpacking folder inside
// the target (memory stays bounded whatever the archive's size); a member that unpacks to
// more or fewer bytes than declared refuses the archive. Only when every member was read
// whole do the files move to their places in the target; on a refusal the unpacking
// folder is removed and the target is as it was.
//
// Results: 0 success, otherwise one of the numbers below (an archiver result is never
// an exception).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zevo::platform {

inline constexpr int kUnlhaOk = 0;
inline constexpr int kUnlhaCannotWrite = 0x8013;     // a file could not be written
inline constexpr int kUnlhaHeaderBroken = 0x8017;    // damaged, cut short or not an LHA archive
inline constexpr int kUnlhaCannotRead = 0x801A;      // the archive or a packed file cannot be read
inline constexpr int kUnlhaBadCommand = 0x801C;      // a command line the archiver does not know
inline constexpr int kUnlhaTooLarge = 0x801E;        // above kUnlhaMaxUnpacked bytes or kUnlhaMaxMembers
inline constexpr int kUnlhaUnsafeName = 0x802B;      // a member that would write outside its folder
inline constexpr int kUnlhaMakeFolder = 0x8012;      // a folder could not be made
inline constexpr int kUnlhaDiskFull = 0x8014;        // the declared sizes exceed the free disk space

// What an archive may unpack to in all, as its headers declare it (the files are streamed
// to the disk, so this bounds the disk taken, not memory), and its most members.
inline constexpr long long kUnlhaMaxUnpacked = 4LL << 30;
inline constexpr long long kUnlhaMaxMembers = 100000;
// The block a member is unpacked in.
inline constexpr size_t kUnlhaBlockSize = 65536;
// The folder inside the target that the members are unpacked into first.
inline constexpr const char* kUnlhaUnpackFolder = "UNLHA.$$$";
// The free bytes of the target's disk; tests put their own routine here (nullptr: DiskFree).
extern int64_t (*UnlhaDiskFreeTestSeam)(const std::string& folder);

// Packs the files of folder whose names match one of the masks (wildcards '*' and '?',
// no folders, hidden files included) into archive, which is left out itself. The archive is written
// whole under a temporary name beside it and then renamed; on a failure no archive is
// left behind.
int CreateLhaArchive(const std::string& archive, const std::string& folder, const std::vector<std::string>& masks);

// Unpacks every member of archive into folder (made when missing). Nothing is written
// into the folder unless the whole archive was read and every member passed the checks
// above.
int ExtractLhaArchive(const std::string& archive, const std::string& folder);

// Whether a member name may be unpacked (see above).
bool IsSafeMemberName(const std::string& name);

// The command lines of the archiver:
//   A <archive> <mask> ...   packs the files of the current folder that match the masks
//                            into <archive> (".LZH" added when it has no extension)
//   X "<archive>" "<folder>" unpacks the archive into the folder
// Names may be in double quotes. output receives a short report.
int Unlha(const std::string& commandLine, std::string& output);

}  // namespace zevo::platform
