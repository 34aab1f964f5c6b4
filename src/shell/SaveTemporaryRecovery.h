// Save temporaries left behind by a kill or a power loss, found and dealt with at start.
//
// A save writes its new file first under a temporary name beside the target ("name~",
// CheckedFiles.h; "name.$$$" for project files, archives, tool libraries and edited texts)
// and renames it over the target when it is whole. A process that ends between the two
// leaves the temporary (up to the full size of the file) until the next save of that name.
// At start the program looks for them in the work folder, the project folder and the
// folders of the last saves it knows (the folder sections of the store, the folder of the
// last drawing and of the recent projects):
//   - a temporary of one of the program's own work files (in the work folder, with a
//     work-file extension: TMP, TMR, TMH, BAK, ECK, PAR, DAT, LZH, TX0 ... TX9) is removed;
//     the work file itself is whole (the rename never happened);
//   - a temporary of a user's file that holds data is kept under a recovery name beside
//     its target: "<base>_Rettung.<ext>" ("_Rettung2", "_Rettung3" ... when taken), so that
//     the save that was cut short can be looked at; an empty one is removed.
// In folders other than the work and project folders only temporaries of the kinds the
// program saves are taken ("name.$$$" always, "name~" when name has one of the user-file
// extensions below), so that the backups other editors leave ("notes.txt~") stay alone.
// One warning lists what was kept (messages 5781 ... 5783); the event log has a line per
// file. Nothing found: no word.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zevo {

inline constexpr int16_t kMsgTemporariesFound = 5781;
inline constexpr int16_t kMsgTemporariesKept = 5782;
inline constexpr int16_t kMsgTemporariesRemoved = 5783;

// The part a kept temporary gets behind its target's base name.
inline constexpr const char* kRecoveryNamePart = "_Rettung";

struct TFoundTemporary {
    std::string Temporary;  // full name as found
    std::string Target;     // the file the save was for
    bool UserFile = false;  // kept (when it holds data) rather than removed
    std::string KeptAs;     // the recovery name; empty when removed
};

// The folders looked through, each once, with a trailing backslash: WorkFolder, the project
// folder, then the folders of the store's folder sections and of the last drawing and the
// recent projects that exist.
std::vector<std::string> RecoveryFolders();

// Looks through the folders and keeps or removes each temporary found (see above); gives
// what was found, in the order of the folders and of the names.
std::vector<TFoundTemporary> RecoverSaveTemporaries(const std::vector<std::string>& folders);

// The start-up step: RecoverSaveTemporaries over RecoveryFolders, an event-log line per
// file and the warning when anything was found.
void RecoverSaveTemporariesAtStart();

}  // namespace zevo
