/*
 * Searches the test's program folder through SearchFirst, SearchNext and SearchClose and checks
 * the two helpers that answer in one call, the size of a named file and the expansion of a path.
 * The tests write small files of known length first, so that names and sizes can be compared
 * exactly. A search record carries the state from call to call: a search that failed to start must
 * leave it closed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "platform/Files.h"
#include "support/TestSupport.h"
#include "ui/DirectorySearch.h"

namespace zevo {
namespace {

class DirectorySearchTest : public test::ProgramFolderTest {};

TEST_F(DirectorySearchTest, FailedSearchIsNeitherContinuedNorClosed) {
    TSearchRec search;
    EXPECT_EQ(SearchFirst("Keine*.XYZ", platform::kAttrAnyFile, search), platform::kErrFileNotFound);
    EXPECT_EQ(search.time, -1);
    // Any search call would now fail: nothing may be called.
    platform::InjectFault(platform::FileOp::Find, 1, platform::kErrAccessDenied);
    // The -1 is the answer for a record that is not open. Had the call reached the platform, the
    // injected fault would have shown up as an access error instead.
    EXPECT_EQ(SearchNext(search), -1);
    SearchClose(search);
    EXPECT_EQ(SearchNext(search), -1);
    platform::ClearFaults();

    EXPECT_EQ(SearchFirst("Fehlt\\*.*", platform::kAttrAnyFile, search), platform::kErrPathNotFound);
    EXPECT_EQ(SearchNext(search), -1);
}

TEST_F(DirectorySearchTest, SearchWalksAllMatchesAndCloses) {
    test::WriteFileBytes(Path("b.tmr"), std::vector<uint8_t>(7, 1));
    test::WriteFileBytes(Path("A.TMR"), std::vector<uint8_t>(3, 1));
    test::WriteFileBytes(Path("C.TXT"), std::vector<uint8_t>(5, 1));
    TSearchRec search;
    std::vector<std::string> names;
    for (int rc = SearchFirst("*.TMR", platform::kAttrAnyFile, search); rc == 0; rc = SearchNext(search))
        names.push_back(search.name);
    EXPECT_EQ(names, (std::vector<std::string>{"A.TMR", "b.tmr"}));
    // Running out of matches does not close the record: a further call still reports the end of
    // the files, not the -1 of a closed search. It takes SearchClose to clear the open flag.
    EXPECT_EQ(SearchNext(search), platform::kErrNoMoreFiles);
    SearchClose(search);
    EXPECT_FALSE(search.open);
}

TEST_F(DirectorySearchTest, SizeOfFirstMatch) {
    test::WriteFileBytes(Path("A.TMR"), std::vector<uint8_t>(1234, 1));
    test::WriteFileBytes(Path("B.TMR"), std::vector<uint8_t>(99, 1));
    // An old error is planted, so the 0 expected at the end shows that the size lookups clear it,
    // although the last one fails on a missing folder.
    PendingIOError = 103;
    struct Case {
        const char* name;
        int64_t size;
    };
    const std::vector<Case> cases = {
        {"*.TMR", 1234}, {"b.tmr", 99}, {"?.TMR", 1234}, {"*.XYZ", 0}, {"", 0}, {"Fehlt\\A.TMR", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GetFileSizeOfName(c.name), c.size) << c.name;
    EXPECT_EQ(PendingIOError, 0);
}

TEST_F(DirectorySearchTest, ExpandFolderPath) {
    // The empty path gives the current folder with its closing backslash, which is why the
    // expected paths below can simply append the file name.
    const std::string current = ExpandFolderPath("");
    ASSERT_FALSE(current.empty());
    EXPECT_EQ(current.back(), '\\');
    EXPECT_EQ(current.find("\\\\"), std::string::npos);
    EXPECT_EQ(ExpandFolderPath("X.SLD"), current + "X.SLD");
    EXPECT_EQ(ExpandFolderPath("PROJECT\\..\\X.SLD"), current + "X.SLD");
}

}  // namespace
}  // namespace zevo
