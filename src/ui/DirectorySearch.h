// Directory search and file size: a guarded search whose record knows whether it was
// ever opened, the full path of a name and the size of a file found by name.
#pragma once

#include <cstdint>
#include <string>

#include "core/CheckedFiles.h"

namespace zevo {

// The full path of a name (against the current folder); for an empty name the current
// folder with a trailing backslash.
std::string ExpandFolderPath(const std::string& name);

// Starts a search; the record's time is -1 until a match is found. 0 with the match in
// the record, else the platform's error number (2 nothing matches, 3 no such folder).
int SearchFirst(const std::string& pattern, uint16_t attributes, TSearchRec& search);
// The next match (0) or the platform's error number (18 none left); -1, and no search
// call, for a record whose search never opened.
int SearchNext(TSearchRec& search);
// Ends the search; nothing for a record whose search never opened.
void SearchClose(TSearchRec& search);

// The size in bytes of the first file matching the name (wildcards allowed, all
// attributes); 0 for an empty name or when nothing matches. Clears the pending I/O error.
int64_t GetFileSizeOfName(const std::string& name);

}  // namespace zevo
