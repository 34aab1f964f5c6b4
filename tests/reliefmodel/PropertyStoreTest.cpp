#include "reliefmodel/PropertyStore.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/CheckedFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

class PropertyStoreTest : public test::ProgramFolderTest {
protected:
    std::string Store() { return test::ReadFileText(Path("EIGENSCH.TMP")); }
    void SetStore(const std::string& text) { test::WriteFileText(Path("EIGENSCH.TMP"), text); }
    std::string Read(int32_t n) {
        TPropertyRecord record;
        ReadPropertyRecord(n, record);
        return record.str();
    }
    void Write(int32_t n, const std::string& data) {
        TPropertyRecord record;
        record = data;
        WritePropertyRecord(n, record);
    }
};

TEST_F(PropertyStoreTest, NewStoreStartsAtOneAndWritesTheSixDigitHeader) {
    EXPECT_EQ(NextPropertyNumber(), 1);
    EXPECT_TRUE(test::PosixFileExists(Path("EIGENSCH.TMP")));
    Write(1, "BOHRUN 2.5");
    EXPECT_EQ(Store(), "#000001\r\nBOHRUN 2.5\r\n");
    EXPECT_EQ(NextPropertyNumber(), 2);
    EXPECT_EQ(FormatPropertyHeader(123), "#000123");
}

TEST_F(PropertyStoreTest, ReplacementKeepsItsPlaceAndANewNumberIsAppended) {
    SetStore("Kopfzeile\r\n#000007\r\nTASCHE 1\r\nRest\r\n#000008\r\nSENKUN 1 2 3 4\r\n");
    Write(7, "TASCHE 2");
    EXPECT_EQ(Store(), "Kopfzeile\r\n#000007\r\nTASCHE 2\r\n#000008\r\nSENKUN 1 2 3 4\r\n");
    EXPECT_EQ(test::ReadFileText(Path("EIGENSCH.BAK")),
              "Kopfzeile\r\n#000007\r\nTASCHE 1\r\nRest\r\n#000008\r\nSENKUN 1 2 3 4\r\n");
    Write(9, "BOHRUN 1");
    EXPECT_EQ(Store(), "Kopfzeile\r\n#000007\r\nTASCHE 2\r\n#000008\r\nSENKUN 1 2 3 4\r\n#000009\r\nBOHRUN 1\r\n");
    EXPECT_EQ(NextPropertyNumber(), 10);
}

TEST_F(PropertyStoreTest, HeaderWithoutDataLineReadsAsEmpty) {
    SetStore("#000003\r\n#000004\r\nKONTUR 1\r\n#000005");
    EXPECT_EQ(Read(3), "");
    EXPECT_EQ(Read(4), "KONTUR 1");
    EXPECT_EQ(Read(5), "");
    EXPECT_EQ(Read(6), "");
}

TEST_F(PropertyStoreTest, OnlyCharactersTwoToSevenMakeAHeader) {
    SetStore("#000012 mehr Text\r\nA 1\r\n#12 xx\r\nB 2\r\n");
    EXPECT_EQ(Read(12), "A 1");
    int32_t n = 0;
    EXPECT_TRUE(ParsePropertyHeader("#000012", n));
    EXPECT_EQ(n, 12);
    EXPECT_FALSE(ParsePropertyHeader("#12 xx", n));
    EXPECT_FALSE(ParsePropertyHeader("#", n));
    EXPECT_FALSE(ParsePropertyHeader("000012", n));
    EXPECT_EQ(NextPropertyNumber(), 13);
}

TEST_F(PropertyStoreTest, MissingStoreReadsEmptyWithTheOpenError) {
    EXPECT_EQ(Read(1), "");
    EXPECT_EQ(CalcErrorCode, kErrResetText);
}

TEST_F(PropertyStoreTest, LongLinesAreReadToTwoHundredFiftyFiveCharacters) {
    SetStore("#000001\r\n" + std::string(300, 'x') + "\r\n#000002\r\nB\r\n");
    EXPECT_EQ(Read(1).size(), 255u);
    EXPECT_EQ(Read(2), "B");
}

TEST_F(PropertyStoreTest, ContourStartTags) {
    const std::pair<float, int32_t> cases[] = {{0.0f, -1},        {-1.0f, -1},      {-2.0f, -1},
                                               {-4.0f, -1},       {-1002.0f, 2},    {-1000.0f - 31999.0f, 31999},
                                               {-33000.0f, -1},   {NAN, -1},        {-1012.4f, 12}};
    for (const auto& [z, n] : cases) EXPECT_EQ(DecodePropertyNumber(z), n) << z;
    float z = 0.0f;
    EncodePropertyNumber(z, 0);
    EXPECT_EQ(z, 0.0f);
    EncodePropertyNumber(z, 7);
    EXPECT_EQ(z, -1007.0f);
}

}  // namespace
}  // namespace zevo
