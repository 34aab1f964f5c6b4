/*
 * Exercises the clock, disk, folder, program-starting, clipboard and named-bitmap services through
 * real files, real child processes and scripted platform input. A base fixture gives the tests a
 * program folder and resets the clock, services and clipboard around them; two derived fixtures
 * add clipboard pictures and a drawing surface. Much of the state is global (current folder, work
 * folder, error code, mouse buttons), so tests set it first, call one service and then look at the
 * globals, files or pixels it left. Helper scripts record their arguments in a file, which shows
 * both what a program received and where it ran. Bitmap tests write their picture files before the
 * load that needs them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/NamedBitmaps.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "core/TimeFormat.h"
#include "platform/Clipboard.h"
#include "platform/Dc.h"
#include "platform/Files.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "ui/RedrawModes.h"

namespace zevo {
namespace {

namespace fs = std::filesystem;

// The services keep their state outside the fixture object, so a fixed clock or clipboard text
// would outlive a test. Both are therefore reset before and after it.
class SystemServicesTest : public test::ProgramFolderTest {
protected:
    // The base fixture goes first here and last in TearDown, so the program folder exists for the
    // whole time the services are being reset and used.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetSystemServices();
        ResetTimeFormat();
        platform::ClearClipboard();
    }
    void TearDown() override {
        ResetTimeFormat();
        platform::ClearClipboard();
        ProgramFolderTest::TearDown();
    }

    // A shell script in the program folder that writes its arguments, one a line, to
    // "args.txt" in the current folder and ends with the given code.
    std::string MakeScript(const std::string& name, int exitCode) {
        const std::string path = Path(name);
        // The quoted "$@" keeps an argument with blanks in one piece, and printf repeats its
        // format for each argument, so one line stands for one argument. The relative name
        // args.txt makes the file appear in the folder the script ran in, and > replaces the
        // result of an earlier run.
        test::WriteFileText(path, "#!/bin/sh\nprintf '%s\\n' \"$@\" > args.txt\nexit " + std::to_string(exitCode) + "\n");
        // Without the execute bit the script could not be started as a program.
        chmod(path.c_str(), 0755);
        return path;
    }
};

// ---- Time ---------------------------------------------------------------------------------

TEST_F(SystemServicesTest, TimeAndDateOfTheClock) {
    // The single-digit hour, minute and second test the zero padding of the formatted text. 456 ms
    // must give 45 hundredths, cut and not rounded to 46.
    SetFixedClock(ClockMoment{2007, 3, 1, 9, 5, 3, 456});
    uint16_t h, m, s, hs;
    GetTimeOfDay(h, m, s, hs);
    EXPECT_EQ(h, 9);
    EXPECT_EQ(m, 5);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(hs, 45);
    GetHundredths(hs);
    EXPECT_EQ(hs, 45);
    EXPECT_EQ(FormatTimeNow(), "09:05:03 h ");
    EXPECT_EQ(FormatDateToday(), "01.03.07  ");

    // Days of the week count from Sunday = 1 to Saturday = 7: 31 December 2023 was a Sunday (1)
    // and 1 January 2000 a Saturday (7). The dates also cover a leap day and two year ends.
    const struct {
        int year, month, day;
        uint16_t dayOfWeek;
    } dates[] = {{2007, 3, 1, 5}, {2000, 1, 1, 7}, {2024, 2, 29, 5}, {2023, 12, 31, 1}, {1999, 12, 27, 2}};
    for (const auto& d : dates) {
        SetFixedClock(ClockMoment{d.year, d.month, d.day, 0, 0, 0, 0});
        uint16_t y, mo, da, dow;
        GetDateToday(y, mo, da, dow);
        EXPECT_EQ(y, d.year);
        EXPECT_EQ(mo, d.month);
        EXPECT_EQ(da, d.day);
        EXPECT_EQ(dow, d.dayOfWeek) << d.year << "-" << d.month << "-" << d.day;
    }
}

TEST_F(SystemServicesTest, TickCountAdvancesWithTime) {
    const uint32_t start = GetTickCountMs();
    SleepMs(30);
    // Unsigned subtraction gives the right distance even if the counter wraps between the two
    // readings.
    const uint32_t elapsed = GetTickCountMs() - start;
    // One millisecond less than the sleep is accepted, since both readings are whole milliseconds.
    // The wide upper limit leaves room for a busy machine.
    EXPECT_GE(elapsed, 29u);
    EXPECT_LT(elapsed, 5000u);
}

// ---- Disk, memory, folders ------------------------------------------------------------------

TEST_F(SystemServicesTest, DiskFreeOfTheWorkFolderAndOfDrives) {
    // Other programs write while the test runs: the same file system gives nearly the
    // same count.
    constexpr int64_t kSlack = 256LL << 20;
    // Drive number 0 means the work folder, which at this point lies on the same file system as
    // the program folder.
    EXPECT_GT(GetDiskFree(0), 0);
    EXPECT_NEAR(GetDiskFree(0), platform::DiskFree(WorkFolder), kSlack);
    EXPECT_NEAR(GetDiskFree(0), platform::DiskFree(Folder()), kSlack);
    // Numbers from 1 up stand for drive letters, A = 1 and C = 3. Drive 3 is measured at the root
    // folder.
    EXPECT_GT(GetDiskFree(3), 0);
    EXPECT_NEAR(GetDiskFree(3), platform::DiskFree("/"), kSlack);
    EXPECT_NEAR(GetDiskFreeOfLetter('C'), GetDiskFree(3), kSlack);
    EXPECT_NEAR(GetDiskFreeOfLetter('A'), GetDiskFree(1), kSlack);
    // '@' is the character just before 'A', so it falls on number 0, the work folder. A lower-case
    // 'c' lies 35 places after '@', beyond the highest drive number, and is expected to agree with
    // drive 26.
    EXPECT_NEAR(GetDiskFreeOfLetter('@'), GetDiskFree(0), kSlack);
    EXPECT_NEAR(GetDiskFreeOfLetter('c'), GetDiskFree(26), kSlack);
    // Numbers outside 0 to 26 give -1, which cannot be mistaken for a full disk with 0 bytes free.
    EXPECT_EQ(GetDiskFree(27), -1);
    EXPECT_EQ(GetDiskFree(-1), -1);
    // Drive 0 follows the present value of WorkFolder, so a folder that does not exist gives -1 as
    // well.
    WorkFolder = Folder() + "missing\\deeper\\";
    EXPECT_EQ(GetDiskFree(0), -1);
}

TEST_F(SystemServicesTest, MemoryFoldersAndProducts) {
    const int32_t memory = GetFreePhysicalMemory();
    EXPECT_GT(memory, 0);
    EXPECT_GT(GetFreeMemory(), 0);
    // Both products need more than 32 bits: 30000000000 would be cut if the multiplication were
    // done before widening, and the second case checks that the sign survives.
    EXPECT_EQ(MultiplyToInt64(100000, 300000), 30000000000LL);
    // The smallest 32-bit value is written as a subtraction because 2147483648 alone does not fit
    // an int.
    EXPECT_EQ(MultiplyToInt64(-2147483647 - 1, 2), -4294967296LL);

    std::string path;
    GetProgramFilePath(path, 255);
    ASSERT_FALSE(path.empty());
    // The path comes back in the program's own form with backslashes, which platform::FileExists
    // understands.
    EXPECT_EQ(path[0], '\\');
    EXPECT_TRUE(platform::FileExists(path));
    // The second argument is a length limit: a longer path is cut to it, here to four characters.
    GetProgramFilePath(path, 4);
    EXPECT_EQ(path.size(), 4u);

    fs::create_directory(Path("sub"));
    ChangeFolder(Folder() + "SUB");  // matched without regard to case
    // ChangeFolder moves the current folder of the whole process, so the result is read from the
    // file system library and compared with the name as it is on disk.
    EXPECT_EQ(fs::current_path(), fs::path(Path("sub")));

    GetWindowsFolder(path);
    EXPECT_FALSE(path.empty());
    EXPECT_LE(path.size(), 255u);
}

// ---- Programs -----------------------------------------------------------------------------------

TEST_F(SystemServicesTest, WaitReportsSuccessOnlyForExitCodeZero) {
    // A program that ends by itself reports its own exit code. The shell that kills itself with
    // signal 9 has none and gives kProgramCrashed, while a missing file, a file without execute
    // permission and an empty argument list all give kProgramNotStarted.
    const struct {
        std::vector<std::string> argv;
        bool ok;
        int32_t code;
    } cases[] = {
        {{"/bin/true"}, true, 0},
        {{"/bin/false"}, false, 1},
        {{"/bin/sh", "-c", "exit 3"}, false, 3},
        {{"/bin/sh", "-c", "kill -9 $$"}, false, kProgramCrashed},
        {{"/no/such/program"}, false, kProgramNotStarted},
        {{Path("args.txt")}, false, kProgramNotStarted},  // not executable
        {{}, false, kProgramNotStarted},
    };
    // Written without a chmod, so that the file exists but cannot be started. It has to be there
    // before the loop reaches its case, or that case would only repeat the missing program.
    test::WriteFileText(Path("args.txt"), "");
    for (const auto& c : cases) {
        // A start value that no case expects shows whether the call stored a code at all, also
        // when nothing was started.
        int32_t code = 12345;
        // back() must not be called on the empty argument list, hence the test in the message.
        EXPECT_EQ(RunProgramWait(c.argv, true, &code), c.ok) << (c.argv.empty() ? "" : c.argv.back());
        EXPECT_EQ(code, c.code) << (c.argv.empty() ? "" : c.argv.back());
    }
}

TEST_F(SystemServicesTest, CommandLinesAreSplitNotHandedToAShell) {
    int32_t code = 0;
    // The quotes must keep "exit 3" together. Split at the blank, the shell would run a bare exit,
    // take 3 as its own name and end with 0 instead of 3.
    EXPECT_FALSE(RunProgramWait("/bin/sh -c \"exit 3\"", false, &code));
    EXPECT_EQ(code, 3);
    // The pointer for the exit code may be left out.
    EXPECT_TRUE(RunProgramWait("/bin/true", false));

    // A program whose name holds blanks and a semicolon, and arguments a shell would act on.
    fs::create_directory(Path("my tools"));
    MakeScript("my tools/con;vert me.sh", 0);
    // The script is created with a slash but named with a backslash here, so the path has to be
    // converted before the start.
    const std::string program = Folder() + "my tools\\con;vert me.sh";
    const std::string commandLine = "\"" + program + "\" \"a; touch injected\" $HOME `id` \"x|y\" >out";
    EXPECT_TRUE(RunProgramWait(commandLine, true, &code));
    EXPECT_EQ(code, 0);
    // Quotes are removed and a quoted text stays one argument, while $HOME, the backquotes and
    // >out arrive letter for letter.
    EXPECT_EQ(test::ReadFileText(Path("args.txt")), "a; touch injected\n$HOME\n`id`\nx|y\n>out\n");
    // Had a shell read the line, the semicolon would have started touch and >out would have
    // created a file.
    EXPECT_FALSE(test::PosixFileExists(Path("injected")));
    EXPECT_FALSE(test::PosixFileExists(Path("out")));

    MakeScript("fails.sh", 7);
    EXPECT_FALSE(RunProgramWait(Folder() + "fails.sh", true, &code));
    EXPECT_EQ(code, 7);
}

// A bare name is a program of the search path only: a file of that name in the current
// folder (the work folder) is never started by it; named with its folder it is.
TEST_F(SystemServicesTest, AProgramInTheCurrentFolderRunsOnlyWhenNamedWithItsFolder) {
    MakeScript("Convert.sh", 0);
    int32_t code = -9;
    // The script exists under this name apart from the case, and lookup with a folder ignores
    // case. The failure therefore comes from the missing folder, not from the spelling.
    EXPECT_FALSE(RunProgramWait("CONVERT.SH one", true, &code));
    EXPECT_EQ(code, kProgramNotStarted);
    // No arguments file means that the script did not run at all, which the error code alone would
    // not prove.
    EXPECT_FALSE(test::PosixFileExists(Path("args.txt")));
    EXPECT_TRUE(RunProgramWait(".\\CONVERT.SH one", true, &code));
    EXPECT_EQ(test::ReadFileText(Path("args.txt")), "one\n");
}

TEST_F(SystemServicesTest, WaitForReturnGivesTheExitCodeAndComesBackToTheWorkFolder) {
    MakeScript("scan.sh", 0);
    fs::create_directory(Path("elsewhere"));
    // With wait 1 the result is the exit code. With wait 0 a started program gives
    // kProgramNotWaited, but a failed start is reported as kProgramNotStarted either way.
    const struct {
        std::vector<std::string> argv;
        uint16_t wait;
        int32_t result;
    } cases[] = {
        {{"/bin/sh", "-c", "exit 3"}, 1, 3},
        {{Path("scan.sh"), "x"}, 1, 0},
        {{"/bin/true"}, 0, kProgramNotWaited},
        {{"/no/such/program"}, 1, kProgramNotStarted},
        {{"/no/such/program"}, 0, kProgramNotStarted},
    };
    for (const auto& c : cases) {
        // The call leaves the process in the work folder, so each round has to move away again to
        // show that it comes back.
        ASSERT_EQ(chdir(Path("elsewhere").c_str()), 0);
        // Set to nonzero so that the check below proves the call clears it, also when the program
        // did not start.
        ViewEvent = 1;
        EXPECT_EQ(RunProgramAndWaitForReturn(c.argv, c.wait), c.result) << c.argv.front();
        // Folder() ends with a separator. parent_path() drops just that, giving the form
        // current_path() returns.
        EXPECT_EQ(fs::current_path(), fs::path(Folder()).parent_path());
        EXPECT_EQ(ViewEvent, 0);
    }
    // The scanner program ran in the folder that was current at its start.
    EXPECT_EQ(test::ReadFileText(Path("elsewhere/args.txt")), "x\n");
    // The return to the work folder must come after the start: no arguments file may appear there.
    EXPECT_FALSE(test::PosixFileExists(Path("args.txt")));
}

TEST_F(SystemServicesTest, WaitForReturnWaitsForTheButtonsToBeReleased) {
    CreateMainWindow(WS_MAXIMIZE, 1);
    platform::script::MouseDown(platform::script::Button::Left, 3, 3);
    PumpMessages();
    // The button must really count as held before the next step, or the call would have nothing to
    // wait for.
    ASSERT_NE(MouseButtons, 0);
    // While a button is down the call keeps asking for messages. The script has none left, so the
    // exception is the proof of waiting; with the release queued below, the same call finishes
    // with the exit code 0.
    EXPECT_THROW(RunProgramAndWaitForReturn("/bin/true", 1), platform::script::ScriptExhausted);
    platform::script::MouseUp(platform::script::Button::Left, 3, 3);
    EXPECT_EQ(RunProgramAndWaitForReturn("/bin/true", 1), 0);
}

TEST_F(SystemServicesTest, RunProgramReturnsAtOnce) {
    // The result tells whether the program could be started. A missing file and an empty command
    // line both give false.
    EXPECT_TRUE(RunProgram("/bin/sh -c \"sleep 0.2\""));
    EXPECT_FALSE(RunProgram("/no/such/program"));
    EXPECT_FALSE(RunProgram(""));
}

// ---- Clipboard ----------------------------------------------------------------------------------

TEST_F(SystemServicesTest, ClipboardTextUnconvertedAndCutTo255) {
    std::string text;
    GetClipboardText(text);
    EXPECT_EQ(text, "");

    // The literal is split after \xDF because a hex escape takes as many hex digits as follow, and
    // the e would become part of it.
    CopyTextToClipboard(std::string("Gr\xF6\xDF" "e 12,5"));  // Windows code page
    GetClipboardText(text);
    EXPECT_EQ(text, std::string("Gr\xF6\xDF" "e 12,5"));

    // 300 characters go in and the first 255 come out.
    CopyTextToClipboard(std::string(300, 'x'));
    GetClipboardText(text);
    EXPECT_EQ(text, std::string(255, 'x'));
    EXPECT_FALSE(HasClipboardBitmap());
}

class ScanFileTest : public SystemServicesTest {
protected:
    // Rows are given top first and padded to whole bytes only: a row of 10 one-bit pixels takes 2
    // bytes. The ASSERT ends this helper but not the calling test.
    void SetImage(int width, int height, int bpp, const std::vector<uint8_t>& bits) {
        platform::ClipboardImage image;
        image.width = width;
        image.height = height;
        image.bitsPerPixel = bpp;
        image.bits = bits;
        ASSERT_TRUE(platform::SetClipboardImage(image));
    }
    // Reads the whole file, so the comparisons also catch a wrong length.
    std::vector<uint8_t> Scan() { return test::ReadFileBytes(Path("Scan0.TMP")); }
};

TEST_F(ScanFileTest, NoPictureNoFile) {
    CopyTextToClipboard("text only");
    EXPECT_FALSE(HasClipboardBitmap());
    // Without a picture the result is false and no file is made, even though the clipboard holds
    // text.
    EXPECT_FALSE(ClipboardBitmapToScanFile());
    EXPECT_FALSE(test::PosixFileExists(Path("Scan0.TMP")));
}

TEST_F(ScanFileTest, OneBitPictureIsInvertedRowByRowWithAnEmptyLastRow) {
    // 16 pixels wide, all bits 0 (black): rows of 0xFF.
    SetImage(16, 2, 1, {0, 0, 0, 0});
    ASSERT_TRUE(HasClipboardBitmap());
    ASSERT_TRUE(ClipboardBitmapToScanFile());
    EXPECT_EQ(ScanWidth, 16);
    EXPECT_EQ(ScanHeight, 2);
    // Two rows of 16 / 8 = 2 bytes and one more row of zeros make 6 bytes. The last row stays 0
    // and is not inverted.
    EXPECT_EQ(Scan(), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0}));

    // Mixed pixels, top row first.
    SetImage(8, 2, 1, {0xF0, 0x0F});
    ASSERT_TRUE(ClipboardBitmapToScanFile());
    // 0xF0 becomes 0x0F and the reverse, so a swapped row order or a missing inversion would show.
    EXPECT_EQ(Scan(), (std::vector<uint8_t>{0x0F, 0xF0, 0}));
}

TEST_F(ScanFileTest, WidthIsRoundedUpAndPixelsBeyondItStayClear) {
    SetImage(10, 3, 1, std::vector<uint8_t>(6, 0));
    ASSERT_TRUE(ClipboardBitmapToScanFile());
    EXPECT_EQ(ScanWidth, 16);
    EXPECT_EQ(ScanHeight, 3);
    // Ten pixels are widened to 16, two bytes a row. The second byte holds pixels 8 and 9 as 0xC0;
    // the six bits after them stay clear although the source bits there are 0 too. Three rows and
    // the empty one make 8 bytes.
    EXPECT_EQ(Scan(), (std::vector<uint8_t>{0xFF, 0xC0, 0xFF, 0xC0, 0xFF, 0xC0, 0, 0}));
}

TEST_F(ScanFileTest, DeeperPicturesSetTheBitsOfBlackPixels) {
    // Nine pixels a row: black, white, black, black, grey, black, white, white, black.
    const bool black[9] = {true, false, true, true, false, true, false, false, true};
    // The leftmost pixel is the highest bit: black at 0, 2, 3 and 5 gives 10110100 = 0xB4, and the
    // ninth pixel is the top bit of the second byte, 0x80. The grey pixel 4 must not count as
    // black.
    const uint8_t expected[] = {0xB4, 0x80};
    for (int bpp : {8, 16, 24, 32}) {
        SCOPED_TRACE("depth " + std::to_string(bpp));
        const int bytes = bpp / 8;
        std::vector<uint8_t> row(static_cast<size_t>(9 * bytes), 0);
        for (int x = 0; x < 9; ++x) {
            // The row starts as zeros, which is black at each of these depths, so only the other
            // pixels are written.
            if (black[x]) continue;
            if (bpp == 16) {
                // Low byte first, the pixel is 0x8410. At this depth the white pixels get the same
                // grey, as anything but 0 has to stay clear.
                row[2 * x] = 0x10;  // a dark grey of RGB 5-6-5
                row[2 * x + 1] = 0x84;
            } else {
                // At 32 bits the fourth byte stays 0, so a pixel is told from black by its three
                // colour bytes.
                for (int b = 0; b < bytes && b < 3; ++b) row[static_cast<size_t>(x * bytes + b)] = x == 4 ? 0x80 : 0xFF;
            }
        }
        SetImage(9, 1, bpp, row);
        ASSERT_TRUE(ClipboardBitmapToScanFile());
        EXPECT_EQ(ScanWidth, 16);
        EXPECT_EQ(ScanHeight, 1);
        EXPECT_EQ(Scan(), (std::vector<uint8_t>{expected[0], expected[1], 0, 0}));
    }
}

TEST_F(ScanFileTest, FileErrorsAreReportedAndStillGiveTrue) {
    SetImage(8, 1, 1, {0});
    // Makes the creation of the scan file fail while the picture itself is fine.
    platform::InjectFault(platform::FileOp::Create, 1, platform::kErrAccessDenied, "Scan0");
    EXPECT_TRUE(ClipboardBitmapToScanFile());
    // The failure shows in CalcErrorCode and not in the result, so a true result does not prove
    // that the file was written.
    EXPECT_EQ(CalcErrorCode, kErrRewrite);
    platform::ClearFaults();
}

// ---- Named bitmaps ---------------------------------------------------------------------------------

// A 24-bit BMP file of the pixels (0x00RRGGBB), top row first.
void WriteBmp(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels) {
    // BMP rows are padded to a multiple of four bytes: width 3 needs 9 and takes 12, width 1 needs
    // 3 and takes 4.
    const int rowBytes = (width * 3 + 3) & ~3;
    const uint32_t dataSize = static_cast<uint32_t>(rowBytes * height);
    // The pixels start after a file header of 14 bytes and an info header of 40. Fields not set
    // below, such as the compression, and the row padding stay 0.
    std::vector<uint8_t> f(54 + dataSize, 0);
    // memcpy is used because fields such as the one at offset 2 are not aligned for their type.
    // The bytes land in the order of the machine, which must be little-endian as the format is.
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&f[at], &v, 2); };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, 54 + dataSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    put16(26, 1);
    put16(28, 24);
    put32(34, dataSize);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y * width + x)];
            // A positive height means that the bottom row is stored first, so row y goes to place
            // height - 1 - y.
            uint8_t* out = &f[54 + static_cast<size_t>((height - 1 - y) * rowBytes + 3 * x)];
            // Bytes are stored blue, green, red, which is the low byte of 0x00RRGGBB first.
            out[0] = static_cast<uint8_t>(p);
            out[1] = static_cast<uint8_t>(p >> 8);
            out[2] = static_cast<uint8_t>(p >> 16);
        }
    test::WriteFileBytes(path, f);
}

// Adds a window with a drawing surface and the two picture folders. InitSystemLayer is left to the
// tests, since they prepare the folders differently before it.
class NamedBitmapsTest : public SystemServicesTest {
protected:
    void SetUp() override {
        SystemServicesTest::SetUp();
        ResetNamedBitmaps();
        CreateMainWindow(WS_MAXIMIZE, 1);
        OpenGraphicsContext();
        // The size takes effect through messages, so they are pumped before the surface is
        // cleared. The tests draw up to x = 152 and y = 119, inside 200 by 120.
        platform::ResizeClient(200, 120);
        PumpMessages();
        platform::ClearDc(DrawDC, kBackground);
        fs::create_directory(Path("Resourc1"));
        fs::create_directory(Path("Resourc0"));
    }
    void TearDown() override {
        ResetNamedBitmaps();
        SystemServicesTest::TearDown();
    }
    uint32_t Pixel(int x, int y) { return platform::GetPixelValue(DrawDC, x, y); }

    // Pure green reads the same with red or blue in the low byte, so it needs no ValueOf.
    static constexpr uint32_t kBackground = 0x00FF00;  // colour value
};

// Colour values (red in the low byte) of pixel values (blue in the low byte).
uint32_t ValueOf(uint32_t pixel) { return ((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16); }

TEST_F(NamedBitmapsTest, NamesWithUnderscoreComeFromTheProgramOthersFromTheLibrary) {
    WriteBmp(Path("Resourc1/Abbruch.BMP"), 2, 1, {0x112233, 0x445566});
    WriteBmp(Path("Resourc0/RELKETTE.BMP"), 1, 1, {0xABCDEF});
    // Must follow the creation of Resourc1, as this call decides whether a ResourceLibrary is
    // present.
    InitSystemLayer();
    EXPECT_FALSE(ResourceLibrary.empty());

    // A leading underscore is removed and the rest looked up in Resourc0; other names are looked
    // up in Resourc1. Case does not matter, a name is not searched for in the other folder, and
    // one that holds a path is not found.
    const struct {
        const char* name;
        bool found;
        uint32_t firstPixel;
    } cases[] = {{"Abbruch", true, 0x112233}, {"ABBRUCH", true, 0x112233}, {"_RELKETTE", true, 0xABCDEF},
                 {"_relkette", true, 0xABCDEF}, {"RELKETTE", false, 0},      {"_Abbruch", false, 0},
                 {"_", false, 0},              {"", false, 0},                {"..\\Resourc0\\RELKETTE", false, 0}};
    for (const auto& c : cases) {
        // A pointer that is not null but invalid shows that a failed load sets it to null instead
        // of leaving it as it was.
        platform::Bitmap* bitmap = reinterpret_cast<platform::Bitmap*>(1);
        LoadBitmapByName(c.name, bitmap);
        EXPECT_EQ(bitmap != nullptr, c.found) << c.name;
        if (bitmap) {
            EXPECT_EQ(platform::BitmapPixel(bitmap, 0, 0), c.firstPixel) << c.name;
        }
        platform::DeleteBitmap(bitmap);
    }
}

TEST_F(NamedBitmapsTest, WithoutTheLibraryOnlyTheProgramsOwnPictures) {
    // remove() deletes a folder only if it is empty, which holds because this test has written
    // nothing into it.
    fs::remove(Path("Resourc1"));
    WriteBmp(Path("Resourc0/RELKETTE.BMP"), 1, 1, {0xABCDEF});
    InitSystemLayer();
    EXPECT_TRUE(ResourceLibrary.empty());
    platform::Bitmap* bitmap = nullptr;
    LoadBitmapByName("Abbruch", bitmap);
    EXPECT_EQ(bitmap, nullptr);
    LoadBitmapByName("_RELKETTE", bitmap);
    EXPECT_NE(bitmap, nullptr);
    platform::DeleteBitmap(bitmap);
}

TEST_F(NamedBitmapsTest, DrawCopiesTheTopLeftPartWithTheRasterOperation) {
    WriteBmp(Path("Resourc1/Pic.BMP"), 3, 2, {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x000000, 0x808080});
    InitSystemLayer();
    // The 2 by 2 part takes columns 0 and 1 of both rows, so the red and the grey pixel of the
    // third column are left out.
    DrawBitmapResource(10, 20, 2, 2, "Pic", platform::SRCCOPY);
    EXPECT_EQ(Pixel(10, 20), ValueOf(0x0000FF));
    EXPECT_EQ(Pixel(11, 20), ValueOf(0x00FF00));
    EXPECT_EQ(Pixel(10, 21), ValueOf(0xFFFFFF));
    EXPECT_EQ(Pixel(11, 21), ValueOf(0x000000));
    EXPECT_EQ(Pixel(12, 20), kBackground);  // the third column is not asked for
    EXPECT_EQ(Pixel(10, 22), kBackground);

    // Asking for more than the picture has copies the picture only.
    DrawBitmapResource(50, 50, 10, 10, "Pic", platform::SRCCOPY);
    // The picture is 3 by 2, so its last pixel lands at 50 + 2, 50 + 1 and the surface beyond it
    // stays untouched.
    EXPECT_EQ(Pixel(52, 51), ValueOf(0x808080));
    EXPECT_EQ(Pixel(53, 50), kBackground);
    EXPECT_EQ(Pixel(50, 52), kBackground);

    // XOR twice leaves the screen as it was.
    DrawBitmapResource(100, 10, 3, 2, "Pic", platform::SRCINVERT);
    EXPECT_EQ(Pixel(100, 10), kBackground ^ ValueOf(0x0000FF));
    DrawBitmapResource(100, 10, 3, 2, "Pic", platform::SRCINVERT);
    for (int x = 100; x < 103; ++x)
        for (int y = 10; y < 12; ++y) EXPECT_EQ(Pixel(x, y), kBackground);

    DrawBitmapResource(150, 10, 1, 1, "Pic", platform::NOTSRCCOPY);
    // The first pixel 0x0000FF is inverted in its three colour bytes to 0xFFFF00.
    EXPECT_EQ(Pixel(150, 10), ValueOf(0xFFFF00));

    // A name that is not found draws nothing and raises no error.
    DrawBitmapResource(0, 0, 5, 5, "Missing", platform::SRCCOPY);
    EXPECT_EQ(Pixel(0, 0), kBackground);
}

TEST_F(NamedBitmapsTest, KeyedColourIsReplacedOnlyInSmallPictures) {
    // The key is a grey and the same in either byte order, but the face colour is not, so swapped
    // red and blue would show.
    const uint32_t key = 0xC0C0C0, face = 0x102030;
    WriteBmp(Path("Resourc1/Small.BMP"), 16, 16, std::vector<uint32_t>(256, key));
    WriteBmp(Path("Resourc1/Large.BMP"), 100, 60, std::vector<uint32_t>(6000, key));
    InitSystemLayer();
    DrawBitmapResourceKeyed(0, 0, 16, 16, "Small", key, face);
    EXPECT_EQ(Pixel(0, 0), ValueOf(face));
    EXPECT_EQ(Pixel(15, 15), ValueOf(face));
    DrawBitmapResourceKeyed(20, 0, 100, 60, "Large", key, face);
    // 100 x 60 = 6000 pixels is above the limit, so the key colour is drawn as it is.
    EXPECT_EQ(Pixel(20, 0), ValueOf(key));
    EXPECT_EQ(Pixel(119, 59), ValueOf(key));
    // Exactly 5160 pixels still counts as small.
    WriteBmp(Path("Resourc1/Edge.BMP"), 86, 60, std::vector<uint32_t>(5160, key));
    // 86 x 60 = 5160. The picture was written after InitSystemLayer, so its file is looked up when
    // it is drawn.
    DrawBitmapResourceKeyed(0, 60, 86, 60, "Edge", key, face);
    EXPECT_EQ(Pixel(85, 119), ValueOf(face));
}

}  // namespace
}  // namespace zevo
