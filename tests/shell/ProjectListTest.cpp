/*
 * Checks how the stored list of project names is kept and how long names are cut for the menu. The
 * list tests write a known list straight into its parameter section, call AddToProjectList and
 * compare what ReadProjectList gives back, so order and length are checked through storage. SetUp
 * loads the parameter store first, because both the helper and the calls under test work on it.
 * The menu test needs no list.
 */
#include "core/ProgramState.h"
#include "shell/ProjectList.h"

#include <gtest/gtest.h>

#include "core/ParamStore.h"
#include "core/ShortString.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

class ProjectListTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
    }
    void SetList(const std::vector<std::string>& names) {
        // The whole array is written whatever the number of names, so a short list also overwrites
        // the entries of a longer one; names past kProjectListEntries are dropped.
        ShortString<255> list[kProjectListEntries];
        for (size_t i = 0; i < names.size() && i < kProjectListEntries; ++i) list[i] = names[i];
        WriteParamSection(kProjectListSection, list, sizeof list);
    }
    std::vector<std::string> Names(int first, int count) {
        std::vector<std::string> names;
        for (int i = first; i < first + count; ++i) names.push_back("P" + std::to_string(i) + ".SLD");
        return names;
    }
};

TEST_F(ProjectListTest, NameAtPositionFourMovesToTheFront) {
    SetList(Names(0, 6));
    AddToProjectList("P4.SLD", false);
    EXPECT_EQ(ReadProjectList(), (std::vector<std::string>{"P4.SLD", "P0.SLD", "P1.SLD", "P2.SLD", "P3.SLD", "P5.SLD"}));
}

TEST_F(ProjectListTest, NewNameGoesFirstAndAFullListDropsTheOldest) {
    SetList(Names(0, 3));
    AddToProjectList("Neu.LG1", false);
    EXPECT_EQ(ReadProjectList(), (std::vector<std::string>{"Neu.LG1", "P0.SLD", "P1.SLD", "P2.SLD"}));

    // Ten names fill the list: P0 to P8 each move down one place and P9 falls out.
    SetList(Names(0, 10));
    AddToProjectList("Neu.H2R", false);
    std::vector<std::string> expected = {"Neu.H2R"};
    for (const std::string& name : Names(0, 9)) expected.push_back(name);
    EXPECT_EQ(ReadProjectList(), expected);
}

TEST_F(ProjectListTest, OnlyProjectFileNamesAreListed) {
    SetList(Names(0, 2));
    // The ending is compared with its case and must come last: "a.sld" and "a.SLD.BAK" are both
    // turned away.
    for (const char* name : {"a.sld", "a.TXT", "a.SLD.BAK", "a"}) AddToProjectList(name, false);
    // With true the file must also exist, so a well-formed name is still not listed while its file
    // is missing.
    AddToProjectList(WorkFolder + "Fehlt.SLD", true);
    EXPECT_EQ(ReadProjectList(), Names(0, 2));
    test::WriteFileText(Path("Da.SLD"), "x");
    EXPECT_TRUE(IsProjectFileName(WorkFolder + "Da.SLD", true));
    EXPECT_FALSE(IsProjectFileName(WorkFolder + "Fehlt.SLD", true));
    EXPECT_TRUE(IsProjectFileName(WorkFolder + "Fehlt.SLD", false));
}

TEST_F(ProjectListTest, ShortenedNamesForTheMenu) {
    const std::string mark(1, static_cast<char>(136));
    const std::string name48(48, 'a');
    EXPECT_EQ(ShortenProjectName(name48), mark + name48);
    // From 49 characters on, the front is cut and no mark is put before the rest: 49 leave 47, 51
    // leave 49, and 60 lose 11 to leave 49.
    const std::string name49 = "xy" + std::string(47, 'b');
    EXPECT_EQ(ShortenProjectName(name49), std::string(47, 'b'));
    const std::string name51 = "xy" + std::string(49, 'c');
    EXPECT_EQ(ShortenProjectName(name51), std::string(49, 'c'));
    std::string name60;
    for (int i = 0; i < 60; ++i) name60 += static_cast<char>('A' + i % 26);
    EXPECT_EQ(ShortenProjectName(name60), name60.substr(11));
}

}  // namespace
}  // namespace zevo
