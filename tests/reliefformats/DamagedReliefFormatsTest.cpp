// The damaged files of tests/fixtures/broken/reliefformats (also the seeds of the fuzz
// targets of these readers), each with what its reader must give.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "core/Messages.h"
#include "core/QuietFiles.h"
#include "core/ReliefHeader.h"
#include "platform/Script.h"
#include "reliefformats/PackedRelief.h"
#include "reliefformats/ReliefImages.h"
#include "reliefformats/StlFiles.h"
#include "reliefformats/TriangleReaders.h"
#include "support/FixtureTables.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

class DamagedReliefFormatsTest : public test::ProgramFolderTest {};

// The rows of a relief file, checked against its size; "-" when there is no relief.
std::string RowsOf(const std::string& path) {
    const size_t size = test::ReadFileBytes(path).size();
    if (size < sizeof(TReliefHeader)) return "-";
    const TReliefHeader h = test::ReadHeaderBytes(path);
    EXPECT_EQ(size, sizeof(TReliefHeader) + size_t{h.Rows} * h.Columns * 2) << path;
    return std::to_string(h.Columns == 0 ? 0 : (size - sizeof(TReliefHeader)) / (2 * h.Columns));
}

TEST_F(DamagedReliefFormatsTest, EveryDamagedFileGivesItsResult) {
    const int cases = test::ForEachFixtureRow(test::FixturePath("broken/reliefformats/expected.txt"),
                                              [&](std::istringstream& fields) {
        std::string name, count;
        int status = -99;
        fields >> name >> status >> count;
        SCOPED_TRACE(name);
        const std::string in = test::FixturePath("broken/reliefformats/" + name);
        const std::string ext = name.substr(name.rfind('.'));
        const std::string out = Path(name + ".out");
        if (ext == ".HRP") {
            const TUnpackResult r = UnpackReliefBytes(test::ReadFileBytes(in).data(), test::ReadFileBytes(in).size());
            EXPECT_EQ(r.Damaged ? 1 : 0, status);
            for (int k = 0; k < status; ++k) platform::script::PushBoxAnswer(1);
            // Quietly, as the previews read: the boxes of a refused size or a cut last row
            // are PackedReliefTest's.
            ReadPackedRelief(in, out, false);
            const TReliefHeader h = test::ReadHeaderBytes(out);
            const size_t cells = test::ReadReliefCells(out).size();
            EXPECT_EQ(std::to_string(h.Columns == 0 ? 0 : cells / h.Columns), count);
        } else if (ext == ".TIF") {
            int16_t got = 1;
            ConvertImageFile(in, out, 1, got);
            EXPECT_EQ(got, status);
            EXPECT_EQ(RowsOf(out), count);
        } else if (ext == ".RAW") {
            ReadRawAsRelief(in, out, "t", false);
            EXPECT_EQ(RowsOf(out), count);
        } else {
            std::string box;
            fields >> box;
            TExtentsPair e;
            const size_t boxes = platform::script::BoxesShown().size();
            // A mesh cut short asks whether its facets are taken: yes.
            platform::script::PushBoxAnswer(box == "4967" ? 6 : 1);
            ReadStlIntoTriangleFile(in, out, e);
            EXPECT_EQ(CalcErrorCode, status);
            EXPECT_EQ(std::to_string(test::ReadFileBytes(out).size() / sizeof(TVectorRecord)), count);
            if (box == "-") {
                EXPECT_EQ(platform::script::BoxesShown().size(), boxes);
                EXPECT_TRUE(std::isfinite(e.Max.X - e.Min.X) && std::isfinite(e.Max.Z - e.Min.Z));
            } else {
                ASSERT_EQ(platform::script::BoxesShown().size(), boxes + 1);
                const std::string named = GetMessageText(static_cast<int16_t>(std::stoi(box)), -39) + "\r\n" + in;
                EXPECT_EQ(platform::script::BoxesShown().back().text.substr(0, named.size()), named);
            }
        }
    });
    EXPECT_GE(cases, 18);
}

}  // namespace
}  // namespace zevo
