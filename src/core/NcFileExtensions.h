// The file extensions of NC programs: every controller dialect has its default extension
// (with its point; an empty text for the controllers that take names without one), and
// dialect 0 takes the user's extension from the NC parameter block (UserExtension).
#pragma once

#include <string>

namespace zevo {

// "." followed by UserExtension of section 14, at most 4 characters in all (".TXT" when
// the block holds the factory value).
std::string GetUserNcExtension();

// The default extension of the dialect; dialect 0 gives GetUserNcExtension. For a number
// outside 0..112 the text is left as it was.
void GetNcFileExtension(int dialect, std::string& extension);

}  // namespace zevo
