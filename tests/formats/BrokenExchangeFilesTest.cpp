// The deliberately damaged listings, macro files, metafiles, program files and DIG files
// of tests/fixtures/broken (the seeds of their fuzz targets), each with the records its
// reader must give.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "formats/AsciiListing.h"
#include "formats/BaublysProgram.h"
#include "formats/GenericCaddMcr.h"
#include "formats/WmfImport.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/FixtureTables.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

// RunTable serves the folders whose table has two columns, the file name and the number of
// records. The listings need a third column for the outcome and therefore have a loop of their
// own.
class BrokenExchangeFilesTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        test::ProgramFolderTest::SetUp();
        test::OpenTestWindow(800, 600);
        CurrentLayer = 0;
    }

    // Runs read on every file of the folder's table and compares the records written.
    void RunTable(const std::string& folder, const std::function<void(const std::string&, const std::string&)>& read) {
        const int rows = test::ForEachFixtureRow(test::FixturePath("broken/" + folder + "/expected.txt"),
                                                 [&](std::istringstream& fields) {
                                                     std::string name;
                                                     size_t records = 0;
                                                     fields >> name >> records;
                                                     SCOPED_TRACE(folder + "/" + name);
                                                     // The target is emptied for each row, so the count
                                                     // belongs to this file alone.
                                                     test::WriteRecordFile(Path("out.TMP"), {});
                                                     // An answer is queued for every file in case its
                                                     // reader shows a box; whether one appears is not
                                                     // checked here.
                                                     script::PushBoxAnswer(platform::IDOK);
                                                     read(test::FixturePath("broken/" + folder + "/" + name),
                                                          Path("out.TMP"));
                                                     EXPECT_EQ(test::ReadRecordFile(Path("out.TMP")).size(), records);
                                                 });
        // Keeps a missing or nearly empty table from passing.
        EXPECT_GE(rows, 3);
    }
};

TEST_F(BrokenExchangeFilesTest, DamagedListingsGiveTheirRecordsAndOutcome) {
    // The columns are the name, the outcome and the record count. Only an outcome of 1 expects
    // true; 0, or the -1 left by a row that ends after its name, expects false.
    const int rows = test::ForEachFixtureRow(test::FixturePath("broken/listing/expected.txt"), [&](std::istringstream& fields) {
        std::string name;
        int ok = -1;
        size_t records = 0;
        fields >> name >> ok >> records;
        SCOPED_TRACE(name);
        script::PushBoxAnswer(platform::IDOK);
        EXPECT_EQ(ReadAsciiVectors(test::FixturePath("broken/listing/" + name), Path("out.TMP")), ok == 1);
        // Unlike in RunTable, out.TMP is not emptied between rows, so this counts the whole file
        // as the reader leaves it.
        EXPECT_EQ(test::ReadRecordFile(Path("out.TMP")).size(), records);
    });
    EXPECT_GE(rows, 5);
}

TEST_F(BrokenExchangeFilesTest, DamagedMacroFilesMetafilesProgramsAndPointListsGiveTheirRecords) {
    // The lambdas bring the four readers to one signature and drop any result they return, so a
    // file is judged only by its number of records. Each call names its folder in the trace, which
    // tells the formats apart when a row fails.
    RunTable("mcr", [](const std::string& f, const std::string& t) { ReadGenericCaddMcr(f, t); });
    RunTable("wmf", [](const std::string& f, const std::string& t) { ReadWmfFile(f, t); });
    RunTable("vx3", [](const std::string& f, const std::string& t) { ReadBaublysProgram(f, t); });
    RunTable("dig", [](const std::string& f, const std::string& t) { ReadBaublysDig(f, t); });
}

}  // namespace
}  // namespace zevo
