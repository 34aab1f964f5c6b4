// Names of the files a relief function was built from (profiles, paths, reliefs), as they
// are stored with it and as they are used: stored names that lie in the project folder are
// kept as bare file names, so that a project moved to another folder or machine still finds
// them; resolving a stored name looks in the current project folder first.
//
// The project folder is WorkFolder + "PROJECT\". A name splits into its folder (with the
// trailing backslash), base name and extension (with its dot) by SplitFileName; a name
// without a dot has an empty base name. Folder comparisons are exact, case included.
// Stored names may be Windows names ("C:\OLD\PROJECT\LINE0007.PLI"): the file layer maps
// them (drive dropped, separators, case of existing entries). Every result is cut to the
// maxLength given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zevo {

// The project folder, WorkFolder + "PROJECT\".
std::string ProjectFolderPath();

// A stored profile or path file name made usable. An empty base name, and a name with a
// folder whose file is found neither in the project folder (more than 17 bytes) nor where
// the name says (18 bytes or more), show the warning "Dateinamen" CR LF name CR LF "nicht
// gefunden!" and become empty. A name with a folder whose file lies in the project folder
// becomes that path. A bare name always becomes the project-folder path.
void ResolveProjectFile(std::string& name, size_t maxLength);
// The same for relief files (a file must hold more than its 128-byte header), without a
// message: empty base name, empty; the project-folder path when that file holds more than
// 128 bytes; else the name when it has a folder and its file holds more than 128 bytes;
// else empty.
void ResolveProjectRelief(std::string& name, size_t maxLength);
// A name to store: an empty base name becomes ".PLI"; a name in the project folder becomes
// its bare file name; any other stays.
void ProjectRelativePli(std::string& name, size_t maxLength);
// The same with ".HRL" for an empty base name.
void ProjectRelativeHrl(std::string& name, size_t maxLength);
// Proposes a new numbered profile in the project folder when the name is empty,
// "Standard.LG1" or has the extension ".000": kind 0 "SPIE0001.PLI", kind 1 "LINE0001.PLI"
// and so on, the first whose file does not exist (number 10000 when all before it do).
// Any other name, and any other kind, stays.
void NextFreeProfileName(std::string& name, size_t maxLength, int32_t kind);
// The save dialog (file kind 5) in the project folder; an existing file of the chosen name
// is deleted so that the caller writes it anew. Empty when cancelled.
void ChooseProjectSaveFile(std::string& name, size_t maxLength);

}  // namespace zevo
