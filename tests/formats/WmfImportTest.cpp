// The metafile import: polygons, polylines and poly-polygons with and without the
// placeable header, the unit, skipped records, and damaged records (a size below three
// words, counts beyond the body, a body beyond the file, a body beyond 64 KB).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "formats/WmfImport.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Bytes = std::vector<uint8_t>;
using Records = std::vector<TVectorRecord>;

void Put16(Bytes& b, int v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, static_cast<int>(v & 0xFFFF));
    Put16(b, static_cast<int>(v >> 16));
}

// A record of the function with the body words.
Bytes Record(int function, const std::vector<int>& words) {
    Bytes b;
    Put32(b, static_cast<uint32_t>(3 + words.size()));
    Put16(b, function);
    for (int w : words) Put16(b, w);
    return b;
}

// A metafile of the records and the end record, with or without the placeable header.
Bytes Metafile(const std::vector<Bytes>& records, bool placeable) {
    Bytes b;
    if (placeable) {
        Put32(b, 0x9AC6CDD7u);
        for (int i = 0; i < 5; ++i) Put16(b, 0);  // handle and bounds
        Put16(b, 600);                             // units per inch
        Put32(b, 0);
        Put16(b, 0);  // checksum
    }
    Put16(b, 1);
    Put16(b, 9);
    Put16(b, 0x300);
    for (int i = 0; i < 6; ++i) Put16(b, 0);
    for (const Bytes& r : records) b.insert(b.end(), r.begin(), r.end());
    const Bytes end = Record(0, {});
    b.insert(b.end(), end.begin(), end.end());
    return b;
}

const Bytes kSquareAndTriangle = Record(0x0538, {2, 4, 3, 0, 0, 600, 0, 600, 600, 0, 600, 100, 100, 200, 100, 150, 200});

class WmfImportTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        test::ProgramFolderTest::SetUp();
        test::OpenTestWindow(800, 600);
        CurrentLayer = 0;
        // The questions of a file cut short are answered as a user closes them (No).
        platform::script::SetCrawl([] {});
    }
    Records Read(const Bytes& file) {
        test::WriteFileBytes(Path("in.WMF"), file);
        test::WriteRecordFile(Path("out.TMP"), {});
        ReadWmfFile(Path("in.WMF"), Path("out.TMP"));
        return test::ReadRecordFile(Path("out.TMP"));
    }
};

std::vector<int> Ops(const Records& records) {
    std::vector<int> ops;
    for (const TVectorRecord& r : records) ops.push_back(r.Op);
    return ops;
}

TEST_F(WmfImportTest, APolyPolygonBecomesOneContourPerPolygonWithAndWithoutThePlaceableHeader) {
    for (bool placeable : {true, false}) {
        SCOPED_TRACE(placeable);
        const Records r = Read(Metafile({kSquareAndTriangle}, placeable));
        EXPECT_EQ(Ops(r), (std::vector<int>{11, 10, 10, 10, 11, 10, 10}));
        ASSERT_EQ(r.size(), 7u);
        EXPECT_EQ(+r[0].X, 0.0f);
        EXPECT_EQ(+r[2].X, 25.4f);
        EXPECT_EQ(+r[2].Y, 25.4f);
        EXPECT_EQ(+r[2].Z, 0.0f);
        EXPECT_FLOAT_EQ(+r[4].X, 100 * 25.4f / 600);
        EXPECT_FLOAT_EQ(+r[6].Y, 200 * 25.4f / 600);
    }
}

TEST_F(WmfImportTest, RecordsAreReadTheirWayAndDamagedOnesEndOrAreCut) {
    const Bytes polygon = Record(0x0324, {3, 0, 0, 600, 0, 600, 600});
    const Bytes polyline = Record(0x0325, {2, -600, 5, 1200, -5});
    const Bytes text = Record(0x0A32, {10, 20, 5, 0, 'H' | 'e' << 8, 'l' | 'l' << 8, 'o'});
    Bytes zeroSize = {0, 0, 0, 0, 0x24, 0x03};
    // A count of 30000 in a record of 20 bytes: the body holds three points.
    const Bytes hugeCount = Record(0x0324, {30000, 1, 1, 2, 2, 3, 3, 4});
    // A polygon count beyond the body, and a point count beyond it.
    const Bytes hugePolygons = Record(0x0538, {200, 2, 0, 0});
    const Bytes pastPoints = Record(0x0538, {1, 50, 0, 0, 60, 60});
    struct Case {
        const char* name;
        Bytes file;
        std::vector<int> ops;
    };
    Bytes beyondEnd = Metafile({polygon}, false);
    beyondEnd.resize(beyondEnd.size() - 6);  // no end record
    const Bytes cut = Record(0x0324, {5, 0, 0, 600, 0, 600, 600, 0, 600, 9, 9});
    beyondEnd.insert(beyondEnd.end(), cut.begin(), cut.end() - 6);  // the last point missing
    const Case cases[] = {
        {"polygon and polyline", Metafile({polygon, polyline}, true), {11, 10, 10, 11, 10}},
        {"text between", Metafile({polygon, text, polygon}, false), {11, 10, 10, 11, 10, 10}},
        {"end first", Metafile({Record(0, {}), polygon}, true), {}},
        {"size zero", Metafile({zeroSize, polygon}, true), {}},
        {"size zero after a polygon", Metafile({polygon, zeroSize, polygon}, false), {11, 10, 10}},
        {"count 30000", Metafile({hugeCount, polygon}, false), {11, 10, 10, 11, 10, 10}},
        {"polygon count", Metafile({hugePolygons, polygon}, false), {11, 10, 10}},
        {"point count", Metafile({pastPoints}, false), {11, 10}},
        {"body past the end", beyondEnd, {11, 10, 10, 11, 10, 10}},
        {"header only", Bytes{1, 0, 9, 0}, {}},
        {"empty", Bytes{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Ops(Read(c.file)), c.ops);
    }
    const Records r = Read(Metafile({polyline}, false));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(+r[0].X, -25.4f);
    EXPECT_EQ(+r[1].X, 50.8f);
}

TEST_F(WmfImportTest, APolygonOfMoreThan64KilobytesIsReadWhole) {
    constexpr int kPoints = 20000;
    std::vector<int> words{kPoints & 0x7FFF};
    for (int i = 0; i < kPoints; ++i) {
        words.push_back(i % 600);
        words.push_back(i / 600);
    }
    // The count word holds 20000 (below 32768); the record is 80005 words long.
    const Records r = Read(Metafile({Record(0x0324, words)}, true));
    ASSERT_EQ(r.size(), static_cast<size_t>(kPoints));
    EXPECT_EQ(+r.back().Op, 10);
    EXPECT_FLOAT_EQ(+r.back().X, (kPoints - 1) % 600 * 25.4f / 600);
    EXPECT_FLOAT_EQ(+r.back().Y, (kPoints - 1) / 600 * 25.4f / 600);
}

TEST_F(WmfImportTest, TheImportAppendsToTheLayerFile) {
    test::WriteFileBytes(Path("in.WMF"), Metafile({kSquareAndTriangle}, true));
    test::WriteRecordFile(Path("Layer0.TMP"), {{11, 1, 1, 0}, {10, 2, 2, 0}});
    script::SetDeliverOnWait(true);
    script::FileDialogAccept(Path("in.WMF"));
    ImportWmf(LayerFileName(0));
    EXPECT_EQ(Ops(test::ReadRecordFile(Path("Layer0.TMP"))), (std::vector<int>{11, 10, 11, 10, 10, 10, 11, 10, 10}));
    EXPECT_EQ(LayerRecordCount[0], 9);
}

}  // namespace
}  // namespace zevo
