// The picture archives of the installation: "ZVSBild.DAT" (pictures of the parameter
// forms and menus) and "ZVSBiPrg.DAT" (the program's own pictures). Each holds picture
// files stored whole under upper-case names. Layout, numbers little-endian:
//
//   offset 0            7 bytes        not read
//   offset 7            int32 N        number of directory entries
//   offset 11           N x 44 bytes   directory
//   offset 11 + 44 N    rest of file   data area: the pictures one after the other
//
// A directory entry is a counted string of up to 39 characters (40 bytes) and the
// int32 offset of the picture's bytes in the data area. A picture runs from its offset
// to the offset of the next entry, so the last entry closes the directory: its offset
// is the length of the data area and its name is never asked for (the archives we
// build name it in lower case, which an upper-cased asked name never matches).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/ShortString.h"

namespace zevo {

#pragma pack(push, 1)

struct TArchiveHead {
    uint8_t unused[7];
    int32_t entryCount;
};
static_assert(sizeof(TArchiveHead) == 11);
static_assert(offsetof(TArchiveHead, entryCount) == 7);

struct TArchiveEntry {
    ShortString<39> name;
    int32_t offset;
};
static_assert(sizeof(TArchiveEntry) == 44);
static_assert(offsetof(TArchiveEntry, offset) == 40);

#pragma pack(pop)

// Bytes copied per block when a picture is extracted.
inline constexpr int32_t kArchiveCopyBlock = 65535;

// How an extraction went (the truth value of ExtractArchivePicture is Found).
enum class TArchiveResult : uint8_t {
    Found,      // the picture was copied
    NoArchive,  // the archive could not be opened
    NotFound,   // no picture of that name (the closing entry names none)
    Damaged,    // head, directory or the picture's offsets out of range: nothing copied
};

// Copies the named picture (asked in any case: a to z are upper-cased) out of the
// archive into the target file; true when it was found and copied. The target file is
// created, and left empty, also when the picture is not found. Files are opened and
// closed with the checked operations: a missing archive gives their CalcErrorCode and
// event-log lines (open and close) and false; read and write errors of the copy are
// those of the checked block operations. Every count and offset of the archive is
// checked against its size before use; a damaged archive copies nothing.
bool ExtractArchivePicture(const std::string& archiveName, const std::string& pictureName,
                           const std::string& targetName, TArchiveResult* result = nullptr);

}  // namespace zevo
