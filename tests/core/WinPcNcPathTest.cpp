// The WinPC-NC program path read from the user's settings file.
#include "core/WinPcNcPath.h"

#include <gtest/gtest.h>

#include "platform/UserSettings.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

class WinPcNcPathTest : public test::ProgramFolderTest {
protected:
    // The base class runs first, then the settings folder is moved below the test's own folder, so
    // values written here stay apart from the user's real settings.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        platform::SetUserSettingsFolder(Folder() + "config");
    }
};

TEST_F(WinPcNcPathTest, AMissingValueGivesAnEmptyPath) {
    // Filled beforehand, so an empty result shows that the read clears the old path.
    ShortString<255> path("alt");
    ReadWinPcNcPath(path);
    EXPECT_EQ(path.str(), "");
    platform::WriteUserSetting("BLSoft/WinPC-NC/Andere", "x");
    ReadWinPcNcPath(path);
    EXPECT_EQ(path.str(), "");
}

TEST_F(WinPcNcPathTest, TheValueIsReadAndCutTo255Characters) {
    platform::WriteUserSetting(kWinPcNcPathKey, "/opt/winpcnc/WinPC-NC.exe");
    ShortString<255> path;
    ReadWinPcNcPath(path);
    EXPECT_EQ(path.str(), "/opt/winpcnc/WinPC-NC.exe");
    // 300 characters in total, of which the last 45 are dropped.
    const std::string longPath = "/" + std::string(299, 'p');
    platform::WriteUserSetting(kWinPcNcPathKey, longPath);
    ReadWinPcNcPath(path);
    EXPECT_EQ(path.str(), longPath.substr(0, 255));
}

}  // namespace
}  // namespace zevo
