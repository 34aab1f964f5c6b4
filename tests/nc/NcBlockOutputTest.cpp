/*
 * Checks how NC blocks turn into numbered lines, how these lines reach the output file, and how a
 * running calculation is cancelled from the keyboard. A block goes through EmitNcBlock or
 * EmitNcBlockParts, which add number and line end, into a buffer that is written out when the next
 * line would fill it. With GatherWrites set, filled buffers are collected into larger pieces
 * first. Counter, flags, buffer fill and write error all live in the TNcGeneratorState a test
 * creates, and text still held there needs a flush before the file can be read back.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "nc/NcAbortCheck.h"
#include "nc/NcBlockOutput.h"
#include "nc/NcTestSupport.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"

namespace zevo {
namespace {

namespace script = platform::script;

class NcBlockOutputTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        block_ = test::FactoryNcParamBlock();
    }
    // The mode is written into the parameter block before the state is made from it. The counter
    // is the number the next block will take, so State(0, 1, 10) begins with N10.
    std::unique_ptr<TNcGeneratorState> State(int dialect, int16_t mode, int32_t counter = 1) {
        block_.NumberingMode = mode;
        auto state = test::MakeNcState(dialect, block_);
        state->BlockCounter = counter;
        return state;
    }
    // Opens the NC file of the state as the driver does.
    void OpenNcFile(TNcGeneratorState& state) {
        // The name must be assigned before the file is created. The record size 1 makes file sizes
        // count in bytes, which the size checks below rely on.
        AssignFileChecked(state.NcFile, "OUT.NC");
        RewriteFileChecked(state.NcFile, 1);
        ASSERT_TRUE(state.NcFile.IsOpen());
    }
    TNcParamBlock block_{};
};

TEST_F(NcBlockOutputTest, BlockNumberOfEveryNumberingForm) {
    // Mode 1 writes the counter, mode 3 the counter with a 0 behind it: 5 gives N50, and the
    // counter still moves by one. Dialect 87 pads the finished number, so the same 5 gives N0050.
    // Dialect 74 writes tens in mode 1 as well. Dialect 48 shows no number, yet counts on in mode
    // 3 and not in mode 1. Modes outside 1 to 4 neither write nor count.
    const struct {
        int dialect;
        int16_t mode;
        int32_t counter;
        const char* number;
        int32_t next;
    } cases[] = {
        {0, 1, 7, "N7 ", 8},         {9, 1, 7, "N000007 ", 8},   {106, 1, 7, "N000007 ", 8},
        {87, 1, 7, "N0007 ", 8},     {22, 1, 7, "7 ", 8},        {99, 1, 7, "7 ", 8},
        {74, 1, 7, ":70 ", 8},       {75, 1, 1, ":10 ", 2},      {48, 1, 7, "", 7},
        {0, 3, 5, "N50 ", 6},        {87, 3, 5, "N0050 ", 6},    {74, 3, 1, ":10 ", 2},
        {9, 2, 7, "N7 ", 8},         {87, 4, 7, "N0007 ", 8},    {48, 3, 7, "", 8},
        {0, 0, 7, "", 7},            {0, 5, 7, "", 7},           {0, -1, 7, "", 7},
    };
    for (const auto& c : cases) {
        auto state = State(c.dialect, c.mode, c.counter);
        // Modes 2 and 4 give a number just while their flag is set, so both flags are raised for
        // all cases, whichever mode the case uses.
        state->NumberAfterToolChange = 1;
        state->NumberAfterToolCall = 1;
        EXPECT_EQ(GetBlockNumber(*state).str(), c.number) << "dialect " << c.dialect << " mode " << c.mode;
        EXPECT_EQ(state->BlockCounter, c.next) << "dialect " << c.dialect << " mode " << c.mode;
    }
}

// The numbers of a run of blocks are those WriteBlockNumber gives, block after block, in
// every form and mode: across the powers of ten and the dialect's limit, from 0 on, past
// the numbers of eight digits, and after blocks numbered elsewhere in between (a counter
// moved or a flag set by others).
TEST_F(NcBlockOutputTest, TheNumbersOfARunAreThoseOfWriteBlockNumber) {
    for (const int dialect : {0, 9, 22, 30, 48, 74, 87}) {
        for (const int16_t mode : {0, 1, 2, 3, 4, 5}) {
            for (const int32_t start : {0, 1, 8, 95, 9990, 99990, 9999990, 99999990}) {
                SCOPED_TRACE(testing::Message() << "dialect " << dialect << " mode " << mode << " from " << start);
                // Two equal states go through the same steps, one numbered by RunBlockNumbers and
                // one by WriteBlockNumber, which serves as the reference. Whatever is done to one
                // from outside has to be done to the other.
                auto run = State(dialect, mode, start);
                auto plain = State(dialect, mode, start);
                RunBlockNumbers numbers;
                numbers.Prepare(*run);
                for (int step = 0; step < 40; ++step) {
                    // Steps 12, 25 and 38 take a number past the RunBlockNumbers object. It has to
                    // notice that the counter moved on without it and must not go on from the
                    // number it wrote last.
                    if (step % 13 == 12) {  // a block numbered elsewhere, after a tool change
                        for (TNcGeneratorState* s : {run.get(), plain.get()}) {
                            s->NumberAfterToolChange = 1;
                            s->NumberAfterToolCall = 1;
                            char other[kBlockNumberRoom];
                            WriteBlockNumber(other, *s);
                        }
                    }
                    // In a mode that has been counting this is a jump backwards, so digits kept
                    // from the previous number would now be wrong.
                    if (step == 27) run->BlockCounter = plain->BlockCounter = start + 3;
                    char got[kBlockNumberRoom + 8];
                    char expected[kBlockNumberRoom];
                    const size_t n = numbers.Write(got, *run);
                    const size_t m = WriteBlockNumber(expected, *plain);
                    // The text is built from the returned length, so the comparison does not
                    // depend on a terminating null in either buffer.
                    ASSERT_EQ(std::string(got, n), std::string(expected, m)) << "step " << step;
                    ASSERT_EQ(run->BlockCounter, plain->BlockCounter) << "step " << step;
                    ASSERT_EQ(run->NumberAfterToolChange, plain->NumberAfterToolChange) << "step " << step;
                }
            }
        }
    }
}

TEST_F(NcBlockOutputTest, EmittedLineHasNumberTextAndEndOfBlock) {
    // One leading blank is dropped from each text. The empty text and the single blank then leave
    // nothing, so they give no line and use up no number: the block after N10 is N11. "  G0" keeps
    // its second blank, hence the two blanks in the expected line.
    auto state = State(0, 1, 10);
    EmitNcBlock(" X12.5 Y3", *state);
    EmitNcBlock("", *state);
    EmitNcBlock(" ", *state);
    EmitNcBlock("  G0", *state);
    EXPECT_EQ(test::BufferedText(*state), "N10 X12.5 Y3\r\nN11  G0\r\n");
    EXPECT_EQ(state->BlockCounter, 12);
    // 14 bytes for the first line and 9 for the second, each with its CR and LF. The count grows
    // as blocks are emitted; nothing has been written to a file here.
    EXPECT_EQ(state->BytesWritten, 23);

    auto heidenhain = State(1, 0);
    EmitNcBlock("G00 X1", *heidenhain);
    auto fanuc = State(24, 0);
    EmitNcBlock("G00 X1", *fanuc);
    EXPECT_EQ(test::BufferedText(*heidenhain), "G00 X1 *\r\n");
    EXPECT_EQ(test::BufferedText(*fanuc), "G00 X1;\r\n");
}

TEST_F(NcBlockOutputTest, FlaggedModesNumberOnlyTheFirstBlockAfterTheirEvent) {
    for (int16_t mode : {2, 4}) {
        auto state = State(0, mode);
        // A reference to the flag that belongs to the mode, so the loop below sets it and the last
        // check reads it whichever mode is tested.
        uint8_t& flag = mode == 2 ? state->NumberAfterToolChange : state->NumberAfterToolCall;
        std::string expected;
        for (int change = 1; change <= 3; ++change) {
            // Block A takes the number and clears the flag; B gets none and does not move the
            // counter. The next event therefore continues with the following number, N2 after N1.
            flag = 1;
            EmitNcBlock("A", *state);
            EmitNcBlock("B", *state);
            expected += 'N';
            expected += std::to_string(change);
            expected += " A\r\nB\r\n";
        }
        EXPECT_EQ(test::BufferedText(*state), expected) << "mode " << mode;
        EXPECT_EQ(flag, 0);
    }
}

TEST_F(NcBlockOutputTest, CounterStartsAgainAtOneAboveTheDialectsLimit) {
    auto state = State(0, 1, 99999);
    EmitNcBlock("A", *state);
    EmitNcBlock("B", *state);
    EXPECT_EQ(test::BufferedText(*state), "N99999 A\r\nN1 B\r\n");

    // Counting through from 1 makes the 9999th number the last one of dialect 87. The restart
    // keeps the padding: N0001, not N1.
    auto d87 = State(87, 1, 1);
    std::string last;
    for (int i = 1; i <= 9999; ++i) last = GetBlockNumber(*d87).str();
    EXPECT_EQ(last, "N9999 ");
    EXPECT_EQ(GetBlockNumber(*d87).str(), "N0001 ");
    EXPECT_EQ(GetBlockNumber(*d87).str(), "N0002 ");

    // The limit applies to the counter, not to the number shown: dialect 67 still writes N89990
    // for 8999 in mode 3, then starts again at 1, shown as N10.
    auto d67 = State(67, 3, 8999);
    EXPECT_EQ(GetBlockNumber(*d67).str(), "N89990 ");
    EXPECT_EQ(GetBlockNumber(*d67).str(), "N10 ");
}

TEST_F(NcBlockOutputTest, TenByteLineAfter4990BytesFlushesFirstANineByteLineDoesNot) {
    const std::string start(4990, 'x');
    // 4990 + 10 reaches 5000, so the old content is written first and the buffer then holds the 10
    // new bytes. 4990 + 9 gives 4999, which still fits, and the file stays empty.
    for (const auto& [line, flushed] : {std::pair{std::string(10, 'a'), true}, std::pair{std::string(9, 'a'), false}}) {
        auto state = State(0, 0);
        OpenNcFile(*state);
        // The filling goes in pieces of at most 250 characters: 19 full ones and one of 240 make
        // 4990.
        for (size_t i = 0; i < start.size(); i += 250) AppendToNcBuffer(start.substr(i, 250), *state);
        ASSERT_EQ(state->BufferFill, 4990);
        AppendToNcBuffer(line, *state);
        EXPECT_EQ(state->BufferFill, flushed ? 10 : 4999);
        EXPECT_EQ(FileSizeChecked(state->NcFile), flushed ? 4990 : 0);
    }
}

// A numbered block after any fill of the buffer near its end: the line is whole in the
// file, its number in front, whether it still fits or the buffer is written first.
TEST_F(NcBlockOutputTest, ANumberedBlockNearTheEndOfTheBufferKeepsItsNumber) {
    // The line "N123456 G1 X1" takes 15 bytes with its CR and LF. The range of fills covers both
    // sides of the point where it no longer fits, so the number is tested with and without a write
    // in front of it.
    for (int fill = 4960; fill < kNcOutputBufferSize; ++fill) {
        auto state = State(9, 1, 123456);
        OpenNcFile(*state);
        const std::string start(static_cast<size_t>(fill), 'x');
        for (size_t i = 0; i < start.size(); i += 250) AppendToNcBuffer(start.substr(i, 250), *state);
        ASSERT_EQ(state->BufferFill, fill);
        EmitNcBlock("G1 X1", *state);
        FlushNcOutput(*state);
        CloseFileChecked(state->NcFile);
        EXPECT_EQ(test::ReadFileText(Path("OUT.NC")), start + "N123456 G1 X1\r\n") << "after " << fill << " bytes";
    }
}

TEST_F(NcBlockOutputTest, WriteErrorStaysSetAfterALaterGoodWrite) {
    auto state = State(0, 0);
    OpenNcFile(*state);
    platform::InjectFault(platform::FileOp::Write, 1, platform::kErrDiskFull, "OUT.NC");
    EmitNcBlock("G0 X1", *state);
    FlushNcBuffer(*state);
    EXPECT_EQ(state->WriteError, 1);
    // The buffer is emptied even though the write failed, so the text of the first block is gone.
    // That is why the file holds just "G0 X2" at the end.
    EXPECT_EQ(state->BufferFill, 0);
    EXPECT_EQ(CalcErrorCode, kErrBlock);
    EXPECT_NE(test::ReadFileText(Path("MENUREC.TXT")).find(" -> BlockWrite()"), std::string::npos);

    EmitNcBlock("G0 X2", *state);
    FlushNcBuffer(*state);
    // The good write must not clear the error, or a file with a missing block would look complete
    // to whoever asks at the end.
    EXPECT_EQ(state->WriteError, 1);
    EXPECT_EQ(test::ReadFileText(Path("OUT.NC")), "G0 X2\r\n");
}

// A whole pass gathers the filled buffers: the file grows only by whole pieces of
// kNcGatheredWriteSize bytes while the blocks come, and holds every line once, in order,
// after the end of the output.
TEST_F(NcBlockOutputTest, GatheredOutputIsWrittenInWholePiecesAndLosesNoByte) {
    auto state = State(0, 1);
    OpenNcFile(*state);
    // Set before the first block, so that no bytes go to the file on the ungathered way and the
    // sizes stay whole multiples.
    state->GatherWrites = 1;
    std::string expected;
    for (int i = 1; expected.size() < 3 * kNcGatheredWriteSize + 1000; ++i) {
        // The changing number of Y, 0 to 36, varies the line length, so pieces end at different
        // places within a line. A byte lost or doubled at such a seam shows in the final
        // comparison.
        const std::string words = "G1 X" + std::to_string(i) + std::string(static_cast<size_t>(i % 37), 'Y');
        EmitNcBlock(words, *state);
        expected += "N" + std::to_string(i) + " " + words + "\r\n";
        const auto size = static_cast<size_t>(FileSizeChecked(state->NcFile));
        ASSERT_EQ(size % kNcGatheredWriteSize, 0u) << "after block " << i;
        ASSERT_LE(size, expected.size()) << "after block " << i;
    }
    // More than three pieces have been emitted, but two are asked for, since the latest bytes may
    // still wait in the buffer or in GatheredOutput.
    EXPECT_GE(static_cast<size_t>(FileSizeChecked(state->NcFile)), 2 * kNcGatheredWriteSize);
    FlushNcOutput(*state);
    EXPECT_EQ(state->WriteError, 0);
    EXPECT_EQ(state->BufferFill, 0);
    EXPECT_TRUE(state->GatheredOutput.empty());
    CloseFileChecked(state->NcFile);
    EXPECT_EQ(test::ReadFileText(Path("OUT.NC")), expected);
}

// A failed write of gathered bytes, in the middle or at the end of the output, is a write
// error of the block output: WriteError, 1011 and the block write in the event log.
TEST_F(NcBlockOutputTest, AFailedGatheredWriteIsAWriteError) {
    for (const bool atTheEnd : {false, true}) {
        auto state = State(0, 0);
        OpenNcFile(*state);
        state->GatherWrites = 1;
        // CalcErrorCode is not part of the state and would keep the error of the first pass, so
        // the second check could succeed without a new error.
        CalcErrorCode = 0;
        if (atTheEnd) {
            EmitNcBlock("G1 X1 Y2", *state);
            // The short block is still held in memory at this point, so the first write to the
            // file, the one that fails, is that of FlushNcOutput.
            platform::InjectFault(platform::FileOp::Write, 1, platform::kErrDiskFull, "OUT.NC");
            FlushNcOutput(*state);
        } else {
            platform::InjectFault(platform::FileOp::Write, 1, platform::kErrDiskFull, "OUT.NC");
            // The limit of two pieces ends the loop even if the failed write is never reported;
            // the checks after it then fail instead of the test hanging.
            while (state->WriteError == 0 && state->BytesWritten < 2 * static_cast<int32_t>(kNcGatheredWriteSize))
                EmitNcBlock("G1 X1 Y2", *state);
            // The first write of a piece failed, not a later one.
            EXPECT_LT(state->BytesWritten, static_cast<int32_t>(kNcGatheredWriteSize) + kNcOutputBufferSize);
        }
        EXPECT_EQ(state->WriteError, 1) << "at the end: " << atTheEnd;
        EXPECT_EQ(CalcErrorCode, kErrBlock) << "at the end: " << atTheEnd;
        EXPECT_NE(test::ReadFileText(Path("MENUREC.TXT")).find(" -> BlockWrite()"), std::string::npos);
        // Injection is switched off before closing, so neither the close nor the next pass meets a
        // failure meant for this one.
        platform::ClearFaults();
        CloseFileChecked(state->NcFile);
    }
}

TEST_F(NcBlockOutputTest, OverlongTextIsCutBeforeTheLineKeepsItsEnd) {
    auto state = State(1, 1, 123);
    const std::string words(300, 'Y');
    EmitNcBlock(words, *state);
    EmitNcBlock("G00 X1", *state);
    const std::string text = test::BufferedText(*state);
    // The whole line is held to 255 bytes: 5 for "N123 " and 4 for " *" with CR and LF leave 246
    // of the 300 characters. Number and line end are never what is cut, and the next block starts
    // as usual.
    const std::string first = "N123 " + std::string(255 - 5 - 4, 'Y') + " *\r\n";
    EXPECT_EQ(text, first + "N124 G00 X1 *\r\n");
}

// A block given in parts is the block of the parts put together: one leading blank of the
// whole dropped, the text cut to the room of the line, nothing for an empty text, and the
// same flush before a line that would fill the buffer.
TEST_F(NcBlockOutputTest, BlockInPartsIsTheBlockOfThePartsTogether) {
    const std::string longWords(300, 'Y');
    const struct {
        const char* name;
        std::string head, words, tail;
    } cases[] = {
        {"three parts", "G1", " X1 Y2", " R F M"},
        {"leading blank in the words", "", " X1", "}"},
        {"only the first blank goes", "", "", "  Z3"},
        {"blank only", " ", "", ""},
        {"empty", "", "", ""},
        {"too long: the tail is cut, the end stays", "L", longWords, " R F M"},
    };
    for (int dialect : {0, 1, 22, 74}) {
        for (const auto& c : cases) {
            auto parts = State(dialect, 1, 41);
            auto whole = State(dialect, 1, 41);
            // In dialect 1 the overlong case gives 255 bytes a line, 7650 in 30 rounds, and so
            // passes the buffer size. The short cases stay well below it.
            for (int i = 0; i < 30; ++i) {  // past the 5000 bytes of the buffer
                EmitNcBlockParts(c.head, c.words, c.tail, *parts);
                EmitNcBlock(c.head + c.words + c.tail, *whole);
            }
            EXPECT_EQ(test::BufferedText(*parts), test::BufferedText(*whole)) << c.name << ", dialect " << dialect;
            // The buffer shows what came after the last flush; the byte count also covers the
            // lines before it.
            EXPECT_EQ(parts->BytesWritten, whole->BytesWritten) << c.name;
            EXPECT_EQ(parts->BlockCounter, whole->BlockCounter) << c.name;
        }
    }
}

TEST_F(NcBlockOutputTest, ZeroPaddedNumbers) {
    EXPECT_EQ(FormatZeroPaddedNumber(7, 4).str(), "0007");
    // Zeros are put in front of the finished text, and the sign counts towards the width: "-5"
    // gets two zeros for a width of 4. A number longer than the width is not cut.
    EXPECT_EQ(FormatZeroPaddedNumber(-5, 4).str(), "00-5");
    EXPECT_EQ(FormatZeroPaddedNumber(12345, 3).str(), "12345");
    EXPECT_EQ(FormatZeroPaddedNumber(42, 0).str(), "42");
    auto state = State(87, 1, 12);
    // Taking the text also moves the counter on from 12 to 13, unlike FormatZeroPaddedNumber,
    // which works on the value it is given.
    EXPECT_EQ(FormatZeroPaddedBlockNumber(*state).str(), "0012");
    EXPECT_EQ(state->BlockCounter, 13);
}

// ---- Cancel check ---------------------------------------------------------------------

class NcAbortCheckTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::OpenTestWindow(800, 600);
    }
};

constexpr uint8_t kEsc = 27;

TEST_F(NcAbortCheckTest, NoKeyAndOtherKeysGoOn) {
    EXPECT_FALSE(CheckNcAbort());
    script::TypeText("a");
    script::PressKey(platform::VK_LEFT);
    EXPECT_FALSE(CheckNcAbort());
    // Each check takes one key. The first took the "a"; the arrow key remains as two entries,
    // which the next check must remove together so that its code is not read later as a key of its
    // own.
    EXPECT_EQ(KeyQueueCount, 2);
    EXPECT_FALSE(CheckNcAbort());  // the extended key with its code
    EXPECT_EQ(KeyQueueCount, 0);
    EXPECT_FALSE(CheckNcAbort());
    EXPECT_TRUE(script::BoxesShown().empty());
}

TEST_F(NcAbortCheckTest, EscapeAsksAndTheAnswerDecides) {
    for (const auto& [answer, cancel] : {std::pair{'N', false}, std::pair{'J', true}}) {
        // Escape waits when the check comes; the answer is typed while the box is up.
        script::SetDeliverOnWait(false);
        script::TypeChar(kEsc);
        // This closes the box and decides nothing: both cases give IDOK, and the typed letter
        // makes the difference, N to go on and J to cancel.
        script::PushBoxAnswer(platform::IDOK);
        script::SetDeliverOnWait(true);
        // With delivery on waiting switched on again, the letter arrives when the check waits for
        // it, after Escape has been taken. Queued earlier it would be just another waiting key.
        script::TypeChar(static_cast<uint8_t>(answer));
        EXPECT_EQ(CheckNcAbort(), cancel);
    }
    ASSERT_EQ(script::BoxesShown().size(), 2u);
    EXPECT_EQ(script::BoxesShown()[0].caption, "Error");
    EXPECT_EQ(script::BoxesShown()[0].text, "Berechnung abbrechen?");
    // Nothing is left over, so the answer letters were used up and cannot reach whatever reads the
    // keyboard next.
    EXPECT_EQ(script::PendingEvents(), 0u);
}

}  // namespace
}  // namespace zevo
