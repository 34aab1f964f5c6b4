// Whole-program sessions of the two file exports that the export menus do not list: the
// plain HP-GL file (3103) and the isel ADI file (3108) stand on the main side menu under
// "Datei". Layer 0 holds a rectangle; the user presses the line's key, names the file in the
// save dialog, and the file holds the rectangle in the format's own units.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "e2e/ExchangeSession.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using ::testing::ExitedWithCode;

std::string g_file;
char g_key = 0;

void PressLineKey() {
    script::Check([] {
        script::TypeChar(g_key);
        script::FileDialogAccept(g_file);
        script::RequestClose();
    });
}

// Death-test suites run before every other case of their process, so the fork comes from a
// process no other case has started threads in.
class FileExportLinesSessionDeathTest : public test::ExchangeSessionTest {};

TEST_F(FileExportLinesSessionDeathTest, TheMainMenuLinesWriteTheirFiles) {
    struct Case {
        char key;
        const char* file;
        const char* start;
        std::vector<std::string> lines;  // lines the file must hold, CR LF ended
    };
    const Case cases[] = {
        {'h', "PLAIN.PLT", "IN;\r\nVS38;\r\n", {"PU400 200;", "PD1600 200;", "PD1600 1000;", "PD400 1000;"}},
        {'t', "ISEL.OUT", "3072,0,0\r\n5,1,0\r\n", {"3,1000,500", "4,4000,500", "4,4000,2500", "2,0,0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        test::WriteRecordFile(Path("Layer0.TMP"),
                              {TVectorRecord{11, 10, 5, 0}, TVectorRecord{10, 40, 5, 0}, TVectorRecord{10, 40, 25, 0},
                               TVectorRecord{10, 10, 25, 0}, TVectorRecord{10, 10, 5, 0}});
        g_file = Path(c.file);
        g_key = c.key;
        EXPECT_EXIT(test::RunQuittingSession(Folder(), PressLineKey), ExitedWithCode(0), "");
        ASSERT_TRUE(test::PosixFileExists(Path(c.file))) << "the line's export did not run";
        const std::string text = test::ReadFileText(Path(c.file));
        EXPECT_EQ(text.rfind(c.start, 0), 0u) << text;
        for (const std::string& line : c.lines) EXPECT_NE(text.find(line + "\r\n"), std::string::npos) << line << "\n" << text;
    }
}

}  // namespace
}  // namespace zevo
