// Every way the relief leaves the program as a user's file (plain and packed relief files,
// BMP, PCX and TIFF pictures, STL, DXF and VDA-FS surfaces), and the picture of a screen
// area, writes beside the file and renames: a full disk, a file that cannot be created,
// synced or renamed leaves the file that was there byte for byte, no temporary behind, and
// the failure reported; a save killed while it writes leaves the old file or the new one
// whole. A picture of a relief without rows writes nothing and says so.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/ReliefMemory.h"
#include "core/ReliefWorkFiles.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "reliefformats/PackedRelief.h"
#include "reliefformats/PictureCommands.h"
#include "reliefformats/PictureReliefs.h"
#include "reliefformats/ReliefImages.h"
#include "reliefformats/SurfaceExports.h"
#include "reliefformats/VdaSurfaces.h"
#include "support/ReliefTestFiles.h"
#include "support/SaveFaults.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Bytes = std::vector<uint8_t>;

class ReliefSaveFaultsTest : public test::ProgramFolderTest {
public:
    // The working relief as the surface writers take it.
    TMemoryRelief Loaded() {
        TMemoryRelief relief;
        LoadReliefRaw(Path("R.TMR"), relief);
        return relief;
    }

protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        std::vector<int16_t> cells;
        for (int k = 0; k < 40 * 30; ++k) cells.push_back(static_cast<int16_t>((k * 37) % 101));
        test::WriteReliefFile(Path("R.TMR"), test::Relief16Header(30, 40, 0, 100), cells);
    }
};

// One writer of a user's file: its file name and the call, true when it reported success.
struct Writer {
    const char* file;
    std::function<bool(ReliefSaveFaultsTest&, const std::string& target, const std::string& relief)> write;
    bool throughPlatformWrites;  // false: a library writes the bytes, only the rename is ours
};

TEST_F(ReliefSaveFaultsTest, AFailedSaveOfEveryKindLeavesTheOldFileWholeAndSaysSo) {
    // The void exports report through their message box.
    const auto boxed = [](const std::function<void()>& run) {
        const size_t boxes = script::BoxesShown().size();
        run();
        return script::BoxesShown().size() == boxes;
    };
    const std::vector<Writer> writers = {
        {"OLD.HRL", [](ReliefSaveFaultsTest&, const std::string& t, const std::string& r) { return !CopyWholeFile(r, t, true); }, true},
        {"OLD.HRP", [](ReliefSaveFaultsTest&, const std::string& t, const std::string& r) { return WritePackedRelief(r, t); }, true},
        {"OLD.BMP", [&](ReliefSaveFaultsTest&, const std::string& t, const std::string& r) { return boxed([&] { ExportReliefPicture(r, t); }); }, true},
        {"OLD.PCX", [&](ReliefSaveFaultsTest&, const std::string& t, const std::string& r) { return boxed([&] { ExportReliefPcx(r, t); }); }, true},
        {"OLD.TIF", [](ReliefSaveFaultsTest&, const std::string& t, const std::string& r) { return ConvertReliefToImage(r, t, 1); }, true},
        {"LIB.TIF", [](ReliefSaveFaultsTest&, const std::string& t, const std::string& r) { return ConvertReliefToImage(r, t, 2); }, false},
        {"OLD.DXF", [](ReliefSaveFaultsTest&, const std::string& t, const std::string& r) { return WriteDxf3DFaceGrid(r, t); }, true},
        {"OLD.STL",
         [](ReliefSaveFaultsTest& f, const std::string& t, const std::string&) {
             return WriteReliefTiledSurface(f.Loaded(), t, 6, nullptr, kSurfaceStlClosed, 0.01f);
         },
         true},
        {"VIEW.BMP",
         [](ReliefSaveFaultsTest&, const std::string& t, const std::string&) {
             return WriteViewPicture(t, std::vector<uint32_t>(40 * 30, 0x808080), 40, 30);
         },
         true},
        {"OLD.VDA",
         [](ReliefSaveFaultsTest& f, const std::string& t, const std::string&) {
             const TVdaTexts texts;
             return WriteReliefBezierSurfaces(f.Loaded(), t, 6, nullptr, texts, kSurfaceVda, 0.01f);
         },
         true},
    };
    using platform::FileOp;
    const Bytes old(14600, 0x5A);
    for (const Writer& w : writers) {
        const std::string target = Path(w.file);
        // Undisturbed, each writer replaces the old file.
        test::WriteFileBytes(target, old);
        EXPECT_TRUE(w.write(*this, target, Path("R.TMR"))) << w.file;
        EXPECT_NE(test::ReadFileBytes(target), old) << w.file;
        for (const auto& fault : test::kSaveFaults) {
            if (!w.throughPlatformWrites && (fault.op == FileOp::Write || fault.op == FileOp::Create)) continue;
            SCOPED_TRACE(std::string(w.file) + ": " + fault.what);
            test::WriteFileBytes(target, old);
            BeginCommandMessages();
            for (int k = 0; k < 2; ++k) script::PushBoxAnswer(platform::IDOK);
            platform::InjectFault(fault.op, 1, fault.error, w.file, fault.times);
            const bool reported = !w.write(*this, target, Path("R.TMR"));
            platform::ClearFaults();
            EXPECT_TRUE(reported);
            EXPECT_EQ(test::ReadFileBytes(target), old);
            EXPECT_FALSE(test::PosixFileExists(target + "~"));
        }
    }
}

// A picture of a relief without rows (an empty working file) is not written: the warning
// says there is no relief, and a picture of that name stays as it was.
TEST_F(ReliefSaveFaultsTest, APictureOfAnEmptyReliefWritesNothingAndSaysSo) {
    test::WriteFileBytes(Path("R.TMR"), Bytes{});
    const Bytes old(500, 7);
    for (const char* file : {"OLD.BMP", "OLD.PCX", "NEW.BMP"}) {
        SCOPED_TRACE(file);
        const bool existed = std::string(file).rfind("OLD", 0) == 0;
        if (existed) test::WriteFileBytes(Path(file), old);
        script::PushBoxAnswer(platform::IDOK);
        const size_t boxes = script::BoxesShown().size();
        if (std::string(file).find(".PCX") != std::string::npos)
            ExportReliefPcx(Path("R.TMR"), Path(file));
        else
            ExportReliefPicture(Path("R.TMR"), Path(file));
        ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
        EXPECT_EQ(script::BoxesShown().back().text, GetMessageText(kMsgNoRelief, -39));
        if (existed) EXPECT_EQ(test::ReadFileBytes(Path(file)), old);
        else EXPECT_FALSE(test::PosixFileExists(Path(file)));
    }
}

// The picture of a screen area killed (kill -9) while it writes: the old picture or the new
// one is left whole, and the next save, finding the temporary the killed one left, writes
// the picture whole.
using ReliefSaveFaultsDeathTest = ReliefSaveFaultsTest;

TEST_F(ReliefSaveFaultsDeathTest, AScreenPictureKilledWhileItWritesLeavesTheOldFileWhole) {
    // 4.8 MB of picture, so that the writing takes long enough to be caught in the middle.
    constexpr int32_t kWidth = 2400, kHeight = 2000;
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    for (size_t k = 0; k < pixels.size(); ++k) pixels[k] = static_cast<uint32_t>(k * 2654435761u);
    const std::string target = Path("VIEW.BMP");
    ASSERT_TRUE(WriteViewPicture(target, pixels, kWidth, kHeight));
    const Bytes fresh = test::ReadFileBytes(target);
    const Bytes old(14600, 0x5A);
    test::ExpectKilledSavesLeaveAWholeFile(target, old, fresh,
                                           [&] { WriteViewPicture(target, pixels, kWidth, kHeight); });
    ASSERT_TRUE(WriteViewPicture(target, pixels, kWidth, kHeight));
    EXPECT_EQ(test::ReadFileBytes(target), fresh);
    EXPECT_FALSE(test::PosixFileExists(target + "~"));
}

}  // namespace
}  // namespace zevo
