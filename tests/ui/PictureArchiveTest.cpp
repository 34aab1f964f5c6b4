/*
 * Exercises ExtractArchivePicture, which looks up a picture by name in an archive and copies its
 * bytes to a target file. Most tests build an archive in memory with MakeArchive, write it to the
 * test's program folder as ARCH.DAT, extract from it and compare the target with the original
 * bytes. The rest run on damaged fixture files or on the archives made by the build. Outcomes are
 * checked through four channels: the return value, the optional TArchiveResult, the global
 * CalcErrorCode and the text in the log file. Injected faults and CalcErrorCode are state outside
 * the archive call, so tests that provoke several errors reset them in between.
 */
#include "core/WorkFiles.h"
#include "ui/PictureArchive.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/CheckedFiles.h"
#include "platform/Files.h"
#include "platform/Images.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

// Appends the value low byte first, so 258 becomes 02 01 00 00. The shifts work on the unsigned
// copy, which keeps them well defined for negative values too.
void Put32(std::vector<uint8_t>& out, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// An archive as the layout describes it: the pictures in order, then the closing entry.
std::vector<uint8_t> MakeArchive(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& pictures,
                                 const std::string& closingName = "~end") {
    std::vector<uint8_t> out = {'t', 'e', 's', 't', 'a', 'r', 'c'};
    // The stored count includes the closing entry, so two pictures give 3.
    Put32(out, static_cast<int32_t>(pictures.size() + 1));
    int32_t offset = 0;
    // Each entry takes 44 bytes: a length byte, the name padded with zeros to 39 bytes, and a
    // 4-byte offset. Names must fit in 39 bytes for the length byte and the field to agree.
    auto entry = [&](const std::string& name, int32_t at) {
        out.push_back(static_cast<uint8_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        out.resize(out.size() + (39 - name.size()), 0);
        Put32(out, at);
    };
    for (const auto& p : pictures) {
        entry(p.first, offset);
        offset += static_cast<int32_t>(p.second.size());
    }
    // By now the offset is the total size of all pictures. The closing entry therefore marks the
    // end of the last picture, as no entry stores a length. Offsets count from the first picture
    // byte, not from the start of the archive.
    entry(closingName, offset);
    for (const auto& p : pictures) out.insert(out.end(), p.second.begin(), p.second.end());
    return out;
}

// Makes repeatable test data. Since i * 7 alone repeats every 256 bytes, i >> 8 is added to make
// neighbouring stretches differ: with seed 9, byte 0 is 9 but byte 256 is 10. A copy displaced by
// 256 bytes thus fails the comparison.
std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return v;
}

class PictureArchiveTest : public test::ProgramFolderTest {
protected:
    // Faults are cleared before the base class cleans up, so one still armed can't hit that
    // cleanup or the next test.
    void TearDown() override {
        platform::ClearFaults();
        ProgramFolderTest::TearDown();
    }
    std::string Log() const { return test::ReadFileText(Path("MENUREC.TXT")); }
};

TEST_F(PictureArchiveTest, PictureEndsWhereTheNextEntryBegins) {
    // N = 3: two pictures and the closing entry.
    const std::vector<uint8_t> first = Bytes(10, 1), second = Bytes(23, 2);
    // The entries get offsets 0, 10 and 33, so TWO.JPG is 33 - 10 = 23 bytes long, and its end
    // comes from the closing entry.
    test::WriteFileBytes(Path("ARCH.DAT"), MakeArchive({{"ONE.GIF", first}, {"TWO.JPG", second}}));
    TArchiveResult result{};
    EXPECT_TRUE(ExtractArchivePicture("ARCH.DAT", "TWO.JPG", "_BildDat.JPG", &result));
    EXPECT_EQ(result, TArchiveResult::Found);
    EXPECT_EQ(test::ReadFileBytes(Path("_BildDat.JPG")), second);
    // The result pointer may be left out.
    EXPECT_TRUE(ExtractArchivePicture("ARCH.DAT", "ONE.GIF", "_BildDat.GIF"));
    EXPECT_EQ(test::ReadFileBytes(Path("_BildDat.GIF")), first);
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(PictureArchiveTest, AskedNameIsUpperCasedButStoredNamesAreNot) {
    test::WriteFileBytes(Path("ARCH.DAT"), MakeArchive({{"FUP001.GIF", Bytes(5, 3)}, {"low.gif", Bytes(6, 4)}}));
    EXPECT_TRUE(ExtractArchivePicture("ARCH.DAT", "fup001.gif", "_BildDat.gif"));
    EXPECT_EQ(test::ReadFileBytes(Path("_BildDat.gif")), Bytes(5, 3));

    TArchiveResult result{};
    // The request becomes LOW.GIF, which doesn't match the stored low.gif. The target still holds
    // 5 bytes from the call above, so finding it empty also proves that old content is dropped.
    EXPECT_FALSE(ExtractArchivePicture("ARCH.DAT", "low.gif", "_BildDat.gif", &result));
    EXPECT_EQ(result, TArchiveResult::NotFound);
    // The target is created, and left empty, also when nothing was found.
    ASSERT_TRUE(test::PosixFileExists(Path("_BildDat.gif")));
    EXPECT_TRUE(test::ReadFileBytes(Path("_BildDat.gif")).empty());
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(PictureArchiveTest, ClosingEntryIsNeverAPictureWhateverItsName) {
    // The closing entry has a name that could be asked for, but no entry follows it to give an
    // end, so the search must stop before it.
    test::WriteFileBytes(Path("ARCH.DAT"), MakeArchive({{"A.GIF", Bytes(5, 3)}}, "END.GIF"));
    TArchiveResult result{};
    EXPECT_FALSE(ExtractArchivePicture("ARCH.DAT", "END.GIF", "_BildDat.GIF", &result));
    EXPECT_EQ(result, TArchiveResult::NotFound);
    EXPECT_TRUE(test::ReadFileBytes(Path("_BildDat.GIF")).empty());
    EXPECT_TRUE(ExtractArchivePicture("ARCH.DAT", "A.GIF", "_BildDat.GIF", &result));
}

TEST_F(PictureArchiveTest, PicturesAroundTheBlockSizeAreCopiedWhole) {
    // Sizes lie just below, at and just above 65535, plus one needing several blocks and a
    // remainder (196622 bytes). Size 0 gives B.BMP and C.BMP the same offset, 3, and still counts
    // as found.
    for (size_t size : {size_t{0}, size_t{1}, size_t{65534}, size_t{65535}, size_t{65536}, size_t{3 * 65535 + 17}}) {
        SCOPED_TRACE(size);
        const std::vector<uint8_t> picture = Bytes(size, 9);
        // The neighbours hold different data, so a wrong start or length would bring foreign bytes
        // into the target.
        test::WriteFileBytes(Path("ARCH.DAT"),
                             MakeArchive({{"A.BMP", Bytes(3, 1)}, {"B.BMP", picture}, {"C.BMP", Bytes(4, 2)}}));
        EXPECT_TRUE(ExtractArchivePicture("ARCH.DAT", "B.BMP", "_BildDat.BMP"));
        EXPECT_EQ(test::ReadFileBytes(Path("_BildDat.BMP")), picture);
    }
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(PictureArchiveTest, MissingArchiveGivesTheOpenAndCloseErrors) {
    TArchiveResult result{};
    EXPECT_FALSE(ExtractArchivePicture("NOSUCH.DAT", "A.GIF", "_BildDat.GIF", &result));
    EXPECT_EQ(result, TArchiveResult::NoArchive);
    EXPECT_EQ(CalcErrorCode, kErrAssignClose);  // the close comes last
    // CalcErrorCode keeps just the latest error, so the earlier failure to open shows up in the
    // log alone.
    const std::string log = Log();
    EXPECT_NE(log.find("-> Reset() "), std::string::npos) << log;
    EXPECT_NE(log.find("-> Close()"), std::string::npos) << log;
    ASSERT_TRUE(test::PosixFileExists(Path("_BildDat.GIF")));
    EXPECT_TRUE(test::ReadFileBytes(Path("_BildDat.GIF")).empty());
}

TEST_F(PictureArchiveTest, ReadAndWriteErrorsOfTheCopyAreThoseOfTheBlockOperations) {
    test::WriteFileBytes(Path("ARCH.DAT"), MakeArchive({{"A.GIF", Bytes(100, 1)}, {"B.GIF", Bytes(7, 2)}}));
    // Reads: the head, entry A, the entry behind it, then the picture.
    platform::InjectFault(platform::FileOp::Read, 4, platform::kErrReadFault, "ARCH.DAT");
    // The call returns true although the copy fails: the return value says that the picture was
    // found, and the read error is reported through CalcErrorCode and the log.
    EXPECT_TRUE(ExtractArchivePicture("ARCH.DAT", "A.GIF", "_BildDat.GIF"));
    EXPECT_EQ(CalcErrorCode, kErrBlock);
    EXPECT_NE(Log().find("-> BlockRdL() "), std::string::npos);
    EXPECT_TRUE(test::ReadFileBytes(Path("_BildDat.GIF")).empty());

    // Both resets are needed: the read fault must not disturb the second run, and an old kErrBlock
    // would satisfy the check below without a write error.
    platform::ClearFaults();
    CalcErrorCode = 0;
    platform::InjectFault(platform::FileOp::Write, 1, platform::kErrDiskFull, "_BildDat");
    EXPECT_TRUE(ExtractArchivePicture("ARCH.DAT", "A.GIF", "_BildDat.GIF"));
    EXPECT_EQ(CalcErrorCode, kErrBlock);
    EXPECT_NE(Log().find("-> BlockWrL()"), std::string::npos);
}

TEST_F(PictureArchiveTest, BrokenArchivesCopyNothing) {
    std::ifstream list(test::FixturePath("broken/pictures/EXPECTED.txt"));
    ASSERT_TRUE(list.good());
    std::string line;
    int checked = 0;
    // Each line holds three fields split by tabs: file, kind and expected outcome. Rows whose kind
    // lacks the prefix "archive:" are skipped; the rest of that field is the picture to ask for,
    // so "archive:A.GIF" asks for A.GIF.
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string file, kind, expected;
        std::getline(fields, file, '\t');
        std::getline(fields, kind, '\t');
        std::getline(fields, expected);
        if (kind.rfind("archive:", 0) != 0) continue;
        SCOPED_TRACE(file);
        CalcErrorCode = 0;
        // Starts at Found, a value that contradicts the expected false return, so a call that
        // leaves it unset shows up as "found" below.
        TArchiveResult result = TArchiveResult::Found;
        EXPECT_FALSE(ExtractArchivePicture(test::FixturePath("broken/pictures/" + file), kind.substr(8),
                                           "_BildDat.GIF", &result));
        const char* name = result == TArchiveResult::Damaged    ? "damaged"
                           : result == TArchiveResult::NotFound ? "not found"
                           : result == TArchiveResult::NoArchive ? "no archive"
                                                                 : "found";
        // The expected text is a std::string, so this compares characters, not pointers.
        EXPECT_EQ(name, expected);
        EXPECT_TRUE(test::ReadFileBytes(Path("_BildDat.GIF")).empty());
        EXPECT_EQ(CalcErrorCode, 0);
        ++checked;
    }
    // Without a minimum, a list with no matching rows would pass without testing anything.
    EXPECT_GE(checked, 8);
}

// The archives the build makes for the program folder.
TEST_F(PictureArchiveTest, InstalledArchivesHoldTheProgramPictures) {
    ASSERT_TRUE(ExtractArchivePicture(kProgramPictureArchive, "_ZVSoftG.BMP", "_BildDath.BMP"));
    platform::DecodedBitmap logo;
    // Stops the test on failure, as the size and format checks mean nothing without a decoded
    // picture.
    ASSERT_EQ(platform::LoadImageFile("_BildDath.BMP", platform::ImageFileType::Bmp, logo), platform::ImageError::None);
    EXPECT_EQ(logo.width, 96);
    EXPECT_EQ(logo.height, 60);
    EXPECT_EQ(logo.format, platform::PixelFormat::Bits8);

    // The shape previews the build draws; a name it holds no picture of is not found.
    TArchiveResult result{};
    EXPECT_TRUE(ExtractArchivePicture(kFormPictureArchive, "FUP001.GIF", "_BildDat.GIF", &result));
    EXPECT_EQ(result, TArchiveResult::Found);
    platform::DecodedBitmap shape;
    // Decoding has to come before the next request, because a name that isn't found leaves this
    // same target empty.
    EXPECT_EQ(platform::LoadImageFile("_BildDat.GIF", platform::ImageFileType::Gif, shape), platform::ImageError::None);
    EXPECT_FALSE(ExtractArchivePicture(kFormPictureArchive, "FUP999.GIF", "_BildDat.GIF", &result));
    EXPECT_EQ(result, TArchiveResult::NotFound);
    EXPECT_EQ(CalcErrorCode, 0);
}

// Pictures the forms and dialogs ask for, under the names the code gives them (DOS code
// page bytes for the umlauts), at the sizes the forms draw them.
TEST_F(PictureArchiveTest, InstalledArchivesHoldTheFormPicturesAtTheirSizes) {
    struct Case {
        const char* archive;
        const char* name;
        int width, height;
    };
    // Some literals are split after the escape because a hex escape swallows all hex digits that
    // follow: in "\x9A" "berlapp" the b and e would otherwise join the number. "\x84umverf1" needs
    // no split, since u is not a hex digit.
    const Case cases[] = {
        {kFormPictureArchive, "CAM_KorrVerfahren.GIF", 200, 62},
        {kFormPictureArchive, "CAM_\x9A" "berlapp.GIF", 200, 141},
        {kFormPictureArchive, "CAM_Abr\x84umverf1.GIF", 200, 142},
        {kFormPictureArchive, "CAM_au\xE1" "en-innen_200x94.GIF", 200, 94},
        {kFormPictureArchive, "AKFr\x84sschichten_o.GIF", 120, 373},
        {kFormPictureArchive, "Fu066.GIF", 96, 96},
        {kProgramPictureArchive, "DitherGrob0.gif", 86, 113},
        {kProgramPictureArchive, "RasterCut0.gif", 86, 113},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed extraction or decode ends the whole test at that row, and the trace names the
        // picture. A wrong size is recorded and the loop goes on.
        ASSERT_TRUE(ExtractArchivePicture(c.archive, c.name, "_BildDat.GIF"));
        platform::DecodedBitmap picture;
        ASSERT_EQ(platform::LoadImageFile("_BildDat.GIF", platform::ImageFileType::Gif, picture),
                  platform::ImageError::None);
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
    }
    EXPECT_EQ(CalcErrorCode, 0);
}

}  // namespace
}  // namespace zevo
