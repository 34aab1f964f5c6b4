/*
 * Checks the conversion between DOS and Windows characters, first byte by byte over all 256
 * values, then for whole texts and zero-terminated copies. The eleven pairs are the only bytes
 * that change; the rest map to themselves. ConvertDosText is shared state that switches the text
 * conversion off, so it is reset before each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/CodePage.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

class CodePageTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetCodePage();
    }
};

struct Pair {
    uint8_t dos, windows;
};
constexpr Pair kPairs[] = {{0x81, 0xFC}, {0x84, 0xE4}, {0x8E, 0xC4}, {0x94, 0xF6}, {0x99, 0xD6}, {0x9A, 0xDC},
                           {0xE1, 0xDF}, {0xE3, 0xB6}, {0xF1, 0xB1}, {0xF8, 0xB0}, {0xFD, 0xB2}};

TEST_F(CodePageTest, ElevenPairsBothWaysAndEveryOtherByteToItself) {
    // Marks the bytes that belong to a pair, one array per direction, so the loop below can demand
    // that the others stay as they are.
    bool dosSide[256] = {}, windowsSide[256] = {};
    for (const Pair& p : kPairs) {
        EXPECT_EQ(DosToWindowsChar(p.dos), p.windows);
        EXPECT_EQ(WindowsToDosChar(p.windows), p.dos);
        EXPECT_EQ(ConvertAnsiCharToDos(p.windows), p.dos);
        uint8_t c = p.dos;
        ConvertDosCharToAnsi(c);
        EXPECT_EQ(c, p.windows);
        dosSide[p.dos] = windowsSide[p.windows] = true;
    }
    for (int i = 0; i < 256; ++i) {
        const auto c = static_cast<uint8_t>(i);
        if (!dosSide[i]) {
            EXPECT_EQ(DosToWindowsChar(c), c) << i;
        }
        if (!windowsSide[i]) {
            EXPECT_EQ(WindowsToDosChar(c), c) << i;
        }
        // A DOS text survives the way there and back, except for bytes that are the
        // Windows twins of a pair (they come back as the DOS character of the pair).
        if (!windowsSide[i]) {
            // Byte 0xFC shows why Windows twins are left out: it passes the first step unchanged
            // and comes back as 0x81.
            EXPECT_EQ(WindowsToDosChar(DosToWindowsChar(c)), c) << "not a round trip: " << i;
        }
    }
}

TEST_F(CodePageTest, ConvertDosTextOffPassesTextButTypedCharactersStillConvert) {
    ConvertDosText = 0;
    uint8_t c = 0x84;
    ConvertDosCharToAnsi(c);
    EXPECT_EQ(c, 0x84);
    // The literal is split because a hex escape takes in all hex digits that follow, and the e
    // would become part of it.
    std::string text =
        "Ma\x94"
        "e";
    ConvertDosTextToAnsi(text);
    EXPECT_EQ(text,
              "Ma\x94"
              "e");
    EXPECT_EQ(ConvertAnsiCharToDos(0xE4), 0x84);
    ResetCodePage();
    EXPECT_EQ(ConvertDosText, 1);
}

TEST_F(CodePageTest, DosStringToPCharConvertsInPlaceWithinTheMaximum) {
    std::string text =
        "Gr\x94\xE1"
        "e \xF8";
    EXPECT_EQ(DosStringToPChar(text, 255),
              "Gr\xF6\xDF"
              "e \xB0");
    EXPECT_EQ(text,
              "Gr\xF6\xDF"
              "e \xB0")
        << "the caller's text is converted";
    EXPECT_EQ(DosTextToAnsi("\x81\x9A"), "\xFC\xDC");

    std::string longText(255, 'x');
    // The maximum includes the zero byte: 255 leaves room for 254 characters, 4 for "abc", and 0
    // gives an empty text.
    EXPECT_EQ(DosStringToPChar(longText, 255).size(), 254u) << "the zero byte takes the last place";
    std::string shortText = "abcdef";
    EXPECT_EQ(DosStringToPChar(shortText, 4), "abc");
    EXPECT_EQ(DosStringToPChar(shortText, 0), "");
    // The explicit length keeps the zero byte inside the string; the result ends there.
    std::string withZero = std::string("ab\0cd", 5);
    EXPECT_EQ(DosStringToPChar(withZero, 255), "ab");

    const std::string kept = "\x84rger";
    // This variant only cuts and does not convert: 0x84 stays, and the source can be const.
    EXPECT_EQ(ShortStringToPChar(kept, 255), "\x84rger");
    EXPECT_EQ(ShortStringToPChar(kept, 3), "\x84r");
}

TEST_F(CodePageTest, PCharToShortStringStopsAtZeroOrAt255) {
    std::string out = "old";
    PCharToShortString("Fr\xE4se", out);
    EXPECT_EQ(out, "Fr\xE4se");
    const std::string big(400, 'y');
    PCharToShortString(big.c_str(), out);
    EXPECT_EQ(out.size(), 255u);
    PCharToShortString(nullptr, out);
    EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace zevo
