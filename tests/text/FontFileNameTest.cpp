// What the font engine's start, its release and a new empty font do to the name of the
// current font file.
#include <gtest/gtest.h>

#include <string>

#include "core/CharacterSetFile.h"
#include "support/TestSupport.h"
#include "text/HzeFont.h"

namespace zevo {
namespace {

class FontFileNameTest : public test::ProgramFolderTest {};

TEST_F(FontFileNameTest, ReleaseNewFontAndStartLeaveNoFontFileCurrent) {
    test::WriteFileText(Path("ABC.HZE"), "font");
    for (void (*routine)() : {ReleaseFont, NewEmptyFont, InitFontEngine}) {
        SetCharacterSetFileName("ABC.HZE");
        ASSERT_EQ(CurrentFontFile.str(), "ABC.HZE");
        routine();
        std::string name = "stale";
        GetCharacterSetFileName(name);
        EXPECT_EQ(name, "");
    }
}

}  // namespace
}  // namespace zevo
