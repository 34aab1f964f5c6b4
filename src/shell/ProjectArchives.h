// Project archives (".PRO"): the project folder WorkFolder + "PROJECT\" packed into one
// file with a short header, saved by command 3195, opened by command 3194, and the
// question of command 3192 before the project folder is emptied.
//
// File layout (little-endian):
//   0-1      version: 2 is written; 1 and 2 are read
//   2-79     title line (version 2): " ZVSoft-Project ", CR LF, the writing program,
//            blanks, CR LF in characters 77 and 78; nothing reads it
//   80-279   description (version 2): the four file-note lines joined by CR LF, filled
//            with blanks to 200 characters (a longer text is cut)
//   280 on   (version 1: 2 on) an LHA archive of the folder's files ("ERG.LZH")
//
// Packing and unpacking go through the archiver's command lines (platform/Unlha32.h):
// "A ERG *.*" in the project folder and X "<archive>" "<folder>\". An archive is
// unpacked into the staging folder WorkFolder + "PROJECT.NEW\" first; the project
// folder is replaced only when the archive was read whole and every member was safe,
// so a damaged archive, an unknown version or an unsafe member name leaves it as it was.
#pragma once

#include <cstdint>
#include <string>

#include "core/ShortString.h"

namespace zevo {

inline constexpr uint16_t kProjectFileVersion = 2;
inline constexpr int kProjectTitleLength = 78;
inline constexpr int kProjectDescriptionLength = 200;
inline constexpr int kProjectHeaderSize = 2 + kProjectTitleLength + kProjectDescriptionLength;
// Work files of the archives, in WorkFolder.
inline constexpr const char* kProjectArchiveName = "ERG.LZH";
inline constexpr const char* kProjectStagingFolderName = "PROJECT.NEW";
inline constexpr const char* kProjectDrawingName = "_Project.SLD";
// Result of ExtractProjectArchive for a file whose version is neither 1 nor 2.
inline constexpr int kProjectVersionUnknown = -1;

// The box of a refused archive: "Projektarchiv nicht geöffnet:" (or "... nicht
// gespeichert:" when packing), the archive's name and the reason, in the user's language;
// an event-log line with the archiver's result and the name.
inline constexpr int16_t kMsgArchiveNotOpened = 5784;
inline constexpr int16_t kMsgArchiveNotSaved = 5785;
// An archive of a version other than 1 and 2: the text, the name, "Version" and the number.
inline constexpr int16_t kMsgArchiveUnknownVersion = 5786;
inline constexpr int16_t kMsgArchiveVersionWord = 5787;
// The reasons, by the archiver's result (platform/Unlha32.h).
inline constexpr int16_t kMsgUnlhaCannotWrite = 5790;
inline constexpr int16_t kMsgUnlhaHeaderBroken = 5791;
inline constexpr int16_t kMsgUnlhaCannotRead = 5792;
inline constexpr int16_t kMsgUnlhaTooLarge = 5793;
inline constexpr int16_t kMsgUnlhaUnsafeName = 5794;
inline constexpr int16_t kMsgUnlhaMakeFolder = 5795;
inline constexpr int16_t kMsgUnlhaDiskFull = 5796;
inline constexpr int16_t kMsgUnlhaOtherError = 5797;  // followed by the number
inline constexpr int16_t kMsgProjectFolderNotReplaced = 5798;

// The archiver: its result for the command line (0 success).
int RunUnlha(int window, const std::string& commandLine, std::string& output);
// The reason's message for an archiver result; 0 for a result without one.
int16_t UnlhaReasonMessage(int result);
// The box of a refused archive (above); reason 0 takes UnlhaReasonMessage(result), and a
// result without a message shows kMsgUnlhaOtherError and the number.
void ShowUnlhaRefusal(int result, const std::string& archiveName, bool packing, int16_t reason = 0);
// RunUnlha; a result other than 0 is shown by ShowUnlhaRefusal with the archive's name
// (the ".PRO" file the user chose). The pending I/O result is cleared either way. Returns
// the result.
int ShowUnlhaError(const std::string& commandLine, const std::string& archiveName, bool packing);

// Writes the ".PRO" file targetName: header (version, title, the file note of the sign
// header as description) and the bytes of archiveName, under a temporary name that
// replaces targetName only when every write succeeded. True when written.
bool WriteProjectFile(const std::string& archiveName, const std::string& targetName, uint16_t version);

// Splits a ".PRO" file: version, for version 2 the four file-note lines of the
// description (line feeds skipped, a carriage return ends a line, at most four lines of
// at most 50 characters, the rest after the last CR is the last line), and the archive
// written to archiveName. The version is read first: for an unknown version nothing is
// written and the result is false with version set. False also when the file cannot be
// read or is shorter than its header.
bool ReadProjectFile(const std::string& sourceName, const std::string& archiveName, uint16_t& version,
                     ShortString<50> (&note)[4]);

// Unpacks a ".PRO" file into the project folder (see above) and gives the unpacked
// files whose base names hold DOS characters their Windows names (129 -> 252, 132 -> 228,
// 142 -> 196, 148 -> 246, 153 -> 214, 154 -> 220, 225 -> 223). On success the file note
// takes the description. Returns 0, kProjectVersionUnknown (kMsgArchiveUnknownVersion
// shown with the name and the version) or the archiver's result (shown by
// ShowUnlhaRefusal).
int ExtractProjectArchive(const std::string& sourceName);

// The DOS-to-Windows renaming of one file name (the extension is kept).
std::string WindowsNameOfExtracted(const std::string& name);

// Saves the drawing as the project when it holds anything: as "_Project.SLD" in the
// project folder unless section 26 names an ".SLD" there already.
void SaveProjectIntoFolder();

// Command 3195.
void SaveProjectArchive();
// The packing once the target is known: refuses (2311/2312) a target inside the project
// folder and deletes a file of that name there; otherwise section 20 takes its folder,
// the folder is packed and the ".PRO" written. True when it was written.
bool SaveProjectArchiveTo(const std::string& targetName);
// Command 3192. The folder is emptied after "delete", and after "save" only when the
// archive was written: a save cancelled in the file selection or refused keeps it.
void AskProjectSaveOrDelete();
// Command 3194. A project folder that holds files is asked about first (as by 3192); after
// "save" the archive is chosen only when the save wrote it: a save cancelled in the file
// selection or refused ends the command and keeps the folder.
void OpenProjectArchive();
// The opening once the name is known (steps after the file dialog).
void OpenProjectArchiveNamed(const std::string& fileName);

}  // namespace zevo
