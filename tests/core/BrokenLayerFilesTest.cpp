// The damaged layer files of tests/fixtures/broken: validation repairs what its table
// says and leaves nothing to repair a second time; the repaired file flattens to the
// records the table says, all of ops that flattening writes.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/CurveFlattening.h"
#include "core/LayerValidation.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

// One row of the table. The error is expected both after validation and after flattening, and
// flattened counts records, not bytes. Numbers missing from a row stay 0.
struct LayerCase {
    std::string file;
    int32_t error = 0;
    int32_t fixes = 0;
    size_t flattened = 0;
};

std::vector<LayerCase> ReadLayerCases() {
    std::vector<LayerCase> cases;
    std::ifstream in(test::FixturePath("broken/expected.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        LayerCase c;
        fields >> c.file >> c.error >> c.fixes >> c.flattened;
        // Only rows whose first field is longer than four characters and ends in .TMP become
        // cases. A missing table yields no cases, which the ASSERT_GE in the test turns into a
        // failure instead of a loop that checks nothing.
        if (c.file.size() > 4 && c.file.substr(c.file.size() - 4) == ".TMP") cases.push_back(c);
    }
    return cases;
}

class BrokenLayerFilesTest : public test::ProgramFolderTest {};

TEST_F(BrokenLayerFilesTest, DamagedLayerFilesAreRepairedAndFlattenToTheirRecords) {
    LoadParamStore();
    MaxLayer = 15;
    const std::set<int> written = {1, 5, 6, 7, 9, 10, 11, 12, 22, 27, 128, 150, 151, 152, 153, 154, 155, 156, 157};
    const std::vector<LayerCase> cases = ReadLayerCases();
    ASSERT_GE(cases.size(), 3u);
    for (const LayerCase& c : cases) {
        test::WriteFileBytes(Path("Layer0.TMP"), test::ReadFileBytes(test::FixturePath("broken/" + c.file)));
        CalcErrorCode = 0;
        // The impossible preset shows that validation writes the count itself, also for a file
        // that needs no repair.
        int32_t fixes = -7;
        ValidateVectorFile(WorkFolder + "Layer0.TMP", fixes);
        EXPECT_EQ(fixes, c.fixes) << c.file;
        EXPECT_EQ(CalcErrorCode, c.error) << c.file;
        ValidateVectorFile(WorkFolder + "Layer0.TMP", fixes);
        EXPECT_EQ(fixes, 0) << c.file;

        FlattenCurvesFile(WorkFolder + "Layer0.TMP", WorkFolder + "Flach.TMP", 7, 0);
        // CalcErrorCode has not been cleared since the first validation, so the same value here
        // means that neither the second pass nor the flattening left another code.
        EXPECT_EQ(CalcErrorCode, c.error) << c.file;
        const auto flat = test::ReadRecordFile(Path("Flach.TMP"));
        EXPECT_EQ(flat.size(), c.flattened) << c.file;
        for (const TVectorRecord& r : flat) {
            EXPECT_TRUE(written.count(r.Op)) << c.file << " op " << int(r.Op);
            EXPECT_TRUE(std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Z)) << c.file;
            // X of a PenChange record must be a whole number from 0 to MaxLayer: with 15 set
            // above, 0 and 15 pass, 16 and 2.5 do not.
            if (r.Op == op::PenChange) {
                EXPECT_TRUE(r.X >= 0 && r.X <= MaxLayer && r.X == std::floor(r.X)) << c.file;
            }
        }
    }
}

}  // namespace
}  // namespace zevo
