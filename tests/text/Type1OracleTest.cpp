// Outside check of the Type 1 conversion: Nimbus Sans and Nimbus Roman (Debian's
// fonts-urw-base35) converted by the program and read by python3-fonttools (fontTools.t1Lib,
// outlines decomposed, scaled by the converter's rule x' = (x - llx) 1000 / cap height,
// y' = y 1000 / cap height, each contour closed) must agree record for record within
// 0.01 mm on the letters and digits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "support/ExternalTool.h"
#include "support/TestSupport.h"
#include "text/HzeFont.h"
#include "text/Type1Font.h"

namespace zevo {
namespace {

// The trailing slash matters, since the paths below are made by appending a font name and an
// extension directly.
constexpr const char* kFontFolder = "/usr/share/fonts/type1/urw-base35/";

// fontTools writes the ".t1" (hex-encoded eexec portion) as a binary ".PFB".
constexpr const char* kMakePfb = R"PY(
import sys
from fontTools import t1Lib
data, kind = t1Lib.read(sys.argv[1])
t1Lib.write(sys.argv[2], data, 'PFB')
)PY";

// Prints one line per glyph: its name, then "op,x,y" triples with 11 for a move, 10 for a line and
// 14, 15, 16 for the three points of a curve. Points are rounded before the closing test, so a
// contour gets a closing line only if its rounded end differs from its rounded start. With
// CapHeight 729 and a left edge of 20, the point (100, 729) gives 80 * 1000 / 729 = 109.7 and so
// (110, 1000). A cap height outside 11 to 29999 leaves the scale at 1.
constexpr const char* kReadOutlines = R"PY(
import sys
from fontTools import t1Lib
from fontTools.pens.recordingPen import DecomposingRecordingPen
src, afm, names = sys.argv[1], sys.argv[2], sys.argv[3].split(',')
cap = 1000; llx = {}
for line in open(afm, encoding='latin-1'):
    if line.startswith('CapHeight '): cap = int(line.split()[1])
    if line.startswith('C '):
        n = b = None
        for p in [p.strip() for p in line.split(';')]:
            if p.startswith('N '): n = p[2:].strip()
            if p.startswith('B '): b = [int(float(v)) for v in p[2:].split()]
        if n and b: llx[n] = b[0]
s = 1000.0 / cap if 11 <= cap <= 29999 else 1.0
gs = t1Lib.T1Font(src).getGlyphSet()
for name in names:
    pen = DecomposingRecordingPen(gs)
    gs[name].draw(pen)
    L = llx.get(name, 0)
    def P(pt): return (round((pt[0] - L) * s), round(pt[1] * s))
    recs = []; start = last = None
    for op, args in pen.value:
        if op == 'moveTo':
            start = last = P(args[0]); recs.append((11,) + start)
        elif op == 'lineTo':
            last = P(args[0]); recs.append((10,) + last)
        elif op == 'curveTo':
            for k, pt in enumerate(args):
                last = P(pt); recs.append((14 + k,) + last)
        elif op in ('closePath', 'endPath'):
            if start is not None and last != start: recs.append((10,) + start)
            start = None
    print(name, ' '.join('%d,%d,%d' % r for r in recs))
)PY";

// One outline record from either side, widened to int so the stored 16-bit values and the numbers
// read by sscanf subtract directly. A coordinate step of 1 is 0.01 mm.
struct TRecord {
    int op, x, y;
};

// Cuts one glyph out of a converted font. The table starts at code 32 and a glyph ends where the
// next one begins, so 'A' (65) lies between entries 33 and 34. The file must hold a whole header,
// which the caller checks first.
std::vector<TRecord> HzeGlyph(const std::vector<uint8_t>& file, int code) {
    THzeFontHeader h;
    std::memcpy(&h, file.data(), sizeof h);
    const int32_t a = h.Glyphs[code - 32].Offset, b = h.Glyphs[code - 31].Offset;
    std::vector<TRecord> out;
    // Offsets count from the end of the header. A record is 5 bytes, op then x then y; the loop
    // stops at the glyph's end or the file's, whichever comes first, and drops an incomplete last
    // record.
    for (int32_t p = a; p + 5 <= b && kHzeHeaderSize + static_cast<size_t>(p) + 5 <= file.size(); p += 5) {
        int16_t x, y;
        std::memcpy(&x, &file[kHzeHeaderSize + p + 1], 2);
        std::memcpy(&y, &file[kHzeHeaderSize + p + 3], 2);
        out.push_back({file[kHzeHeaderSize + p], x, y});
    }
    return out;
}

// The file name carries no extension, because the same name leads to both the .t1 and the .afm.
struct TOracleFont {
    const char* file;
    // Glyphs left out of the comparison, with the reason.
    std::map<std::string, std::string> leftOut;
};

class Type1OracleTest : public test::ProgramFolderTest {};

TEST_F(Type1OracleTest, LettersAndDigitsAgreeWithFontTools) {
    const std::string python = test::SystemPython();
    const test::ToolRun probe = test::RunTool({python, "-c", "import fontTools.t1Lib"});
    ASSERT_EQ(probe.exitCode, 0) << python << " without fontTools: " << probe.output;
    const std::vector<TOracleFont> fonts = {
        {"NimbusSans-Regular", {}},
        {"NimbusRoman-Regular", {}},
    };
    // Letter glyphs are named by the letter itself but digits are spelled out, so the names need
    // this map back to character codes.
    std::map<std::string, int> codes;
    for (char c = 'A'; c <= 'Z'; ++c) codes[std::string(1, c)] = c;
    for (char c = 'a'; c <= 'z'; ++c) codes[std::string(1, c)] = c;
    const char* digits[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    for (int d = 0; d < 10; ++d) codes[digits[d]] = '0' + d;
    std::string names;
    for (const auto& [name, code] : codes) names += (names.empty() ? "" : ",") + name;
    test::WriteFileBytes(Path("ZUORD.ASC"), test::ReadFileBytes(test::FixturePath("../../data/fonts/ZUORD.ASC")));

    for (const auto& font : fonts) {
        const std::string t1 = std::string(kFontFolder) + font.file + ".t1";
        ASSERT_TRUE(test::PosixFileExists(t1)) << t1 << " missing: install fonts-urw-base35";
        // The PFB and the AFM must share the base name TESTFONT, as the converter is given only
        // that name without an extension.
        const test::ToolRun made = test::RunTool({python, "-c", kMakePfb, t1, Path("TESTFONT.PFB")});
        ASSERT_EQ(made.exitCode, 0) << made.output;
        test::WriteFileBytes(Path("TESTFONT.afm"),
                             test::ReadFileBytes(std::string(kFontFolder) + font.file + ".afm"));
        int16_t error = -99;
        ConvertType1Font(Path("TESTFONT"), Path("TESTFONT.HZE"), "", error, Path("ZUORD.ASC"));
        ASSERT_EQ(error, kType1Ok) << font.file;
        const std::vector<uint8_t> hze = test::ReadFileBytes(Path("TESTFONT.HZE"));
        // HzeGlyph copies the header without a check of its own, so a shorter file has to stop the
        // test here.
        ASSERT_GE(hze.size(), static_cast<size_t>(kHzeHeaderSize)) << font.file;

        // The reference outlines come from the .t1 itself, not from the PFB made above.
        const test::ToolRun read = test::RunTool(
            {python, "-c", kReadOutlines, t1, std::string(kFontFolder) + font.file + ".afm", names}, false);
        ASSERT_EQ(read.exitCode, 0) << read.output;
        std::istringstream lines(read.output);
        std::string line;
        int compared = 0;
        while (std::getline(lines, line)) {
            std::istringstream in(line);
            std::string name, item;
            in >> name;
            if (font.leftOut.count(name)) continue;
            std::vector<TRecord> want;
            while (in >> item) {
                TRecord r{};
                ASSERT_EQ(std::sscanf(item.c_str(), "%d,%d,%d", &r.op, &r.x, &r.y), 3) << item;
                want.push_back(r);
            }
            const std::vector<TRecord> got = HzeGlyph(hze, codes.at(name));
            // The sizes must match before the loop, which indexes both lists with one counter.
            ASSERT_EQ(got.size(), want.size()) << font.file << " " << name;
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].op, want[i].op) << font.file << " " << name << " record " << i;
                // The op must match exactly; each coordinate may differ by one unit, which leaves
                // room for different rounding on the two sides.
                EXPECT_LE(std::abs(got[i].x - want[i].x), 1) << font.file << " " << name << " record " << i;
                EXPECT_LE(std::abs(got[i].y - want[i].y), 1) << font.file << " " << name << " record " << i;
            }
            ++compared;
        }
        // 26 capitals, 26 small letters and 10 digits make 62. Without this count, a reader that
        // printed nothing would pass.
        EXPECT_EQ(compared + static_cast<int>(font.leftOut.size()), 62) << font.file;
    }
}

}  // namespace
}  // namespace zevo
