// The command icon table: the name of the 16 x 16 picture of every command code that a
// menu line can carry. The side menu draws it left of a caption, popup menus beside each
// item, and the icon panel consists of nothing else. The table is built in code, so the
// menu text file only names commands and the program decides their pictures.
//
// An entry's code is negative when the command needs active objects (contours taken out
// into kActiveObjectsFile): its icon-panel button is drawn disabled while there are none. A
// name beginning with "_" is a picture of the program's own ("Resourc0"), any other a
// picture of the resource library ("Resourc1"); LoadBitmapByName (core/NamedBitmaps.h)
// makes that choice.
//
// The built table: entries 1 to 675 hold 675 different codes, each with a name; entries
// 676 to 680 are empty (code 0, no name). No absolute code occurs twice. The search is
// linear and runs for every menu line loaded or drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/ShortString.h"

namespace zevo {

#pragma pack(push, 1)

// One entry, 19 bytes.
struct TCommandIcon {
    int16_t Code;              // the command code, negative when it needs active objects; 0 empty
    ShortString<16> IconName;  // empty: no picture
};

#pragma pack(pop)

static_assert(sizeof(TCommandIcon) == 19);
static_assert(offsetof(TCommandIcon, IconName) == 2);

inline constexpr int kCommandIconEntries = 680;
inline constexpr int kCommandIconsUsed = 675;

// Entries 1 to 680 are elements 0 to 679 (12,920 bytes).
struct TCommandIconTable {
    TCommandIcon Entries[kCommandIconEntries];
};
static_assert(sizeof(TCommandIconTable) == 12920);

// ---- Module state -----------------------------------------------------------------------

// The program's table: allocated and built by the icon panel when it is first needed
// (EnsureToolbar), released when the menus are reset and at exit; nullptr meanwhile.
extern std::unique_ptr<TCommandIconTable> CommandIconTable;

// ---- Building and searching ------------------------------------------------------------------

// Fills entries 1 to 680 in their fixed order: AddCommandIcons1 adds entries 1 to 68,
// AddCommandIcons2 69 to 300, AddCommandIcons3 301 to 675 and then the empty entries up
// to 680. `next` is the running entry number (1-based) each fill routine advances.
void BuildCommandIconTable(TCommandIconTable& table);
void AddCommandIcons1(TCommandIconTable& table, int& next);
void AddCommandIcons2(TCommandIconTable& table, int& next);
void AddCommandIcons3(TCommandIconTable& table, int& next);

// The first entry of the table (1 to 680) whose absolute code equals the code, compared
// as signed 16-bit values. Found: name := its IconName, and code := -code when the
// entry's code is negative (the caller's code comes back negative). Not found: name :=
// empty, code unchanged. A negative code is never found; 0 finds an empty entry (empty
// name).
void FindIconInTable(const TCommandIconTable& table, int16_t& code, std::string& name);
// FindIconInTable over CommandIconTable; no table: nothing found.
void FindCommandIcon(int16_t& code, std::string& name);

void ResetCommandIcons();

}  // namespace zevo
