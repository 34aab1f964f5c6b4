#include "ui/DirectorySearch.h"

#include "platform/Files.h"

namespace zevo {

namespace {
constexpr int64_t kNeverOpened = -1;

// A time of -1 marks a record whose search never opened; the open flag keeps a match
// whose file time happens to be -1 from passing for one.
bool NeverOpened(const TSearchRec& search) { return search.time == kNeverOpened && !search.open; }
}  // namespace

std::string ExpandFolderPath(const std::string& name) { return ExpandPath(name); }

int SearchFirst(const std::string& pattern, uint16_t attributes, TSearchRec& search) {
    search.time = kNeverOpened;
    return FindFirstEntry(pattern, attributes, search);
}

int SearchNext(TSearchRec& search) {
    if (NeverOpened(search)) return -1;
    return FindNextEntry(search);
}

void SearchClose(TSearchRec& search) {
    if (!NeverOpened(search)) FindCloseEntry(search);
}

int64_t GetFileSizeOfName(const std::string& name) {
    if (name.empty()) return 0;
    TakeIOResult();
    TSearchRec search;
    if (SearchFirst(name, platform::kAttrAnyFile, search) != 0) return 0;
    const int64_t size = search.size;
    SearchClose(search);
    return size;
}

}  // namespace zevo
