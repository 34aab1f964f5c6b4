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
// any ':', a backslash, or a "." or ".." part, and every member that is not a plain
// file or folder (links, devices) refuses the whole archive. The archive is read whole
// and checked before the first file is written.
//
// Results: 0 success, otherwise one of the numbers below (an archiver result is never
// an exception).
#pragma once

#include <string>
#include <vector>

namespace zevo::platform {

inline constexpr int kUnlhaOk = 0;
inline constexpr int kUnlhaCannotWrite = 0x8013;     // a file could not be written
inline constexpr int kUnlhaHeaderBroken = 0x8017;    // damaged, cut short or not an LHA archive
inline constexpr int kUnlhaCannotRead = 0x801A;      // the archive or a packed file cannot be read
inline constexpr int kUnlhaBadCommand = 0x801C;      // a command line the archiver does not know
inline constexpr int kUnlhaTooLarge = 0x801E;        // more than kUnlhaMaxUnpacked bytes unpacked
inline constexpr int kUnlhaUnsafeName = 0x802B;      // a member that would write outside its folder
inline constexpr int kUnlhaMakeFolder = 0x8012;      // a folder could not be made

// What an archive may unpack to in all (the unpacked files are held until all are read).
inline constexpr long long kUnlhaMaxUnpacked = 1LL << 30;

// Packs the files of folder whose names match one of the masks (wildcards '*' and '?',
// no folders, hidden files included) into archive, which is left out itself. The archive is written
// whole under a temporary name beside it and then renamed; on a failure no archive is
// left behind.
int CreateLhaArchive(const std::string& archive, const std::string& folder, const std::vector<std::string>& masks);

// Unpacks every member of archive into folder (made when missing). Nothing is written
// unless the whole archive was read and every member passed the checks above.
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
