/*
 * Looks up and changes the spacing of character pairs, held in two forms: a table over character
 * classes in KerningTable, and a short list of built-in pairs with values in CurrentFontHeader.
 * While the block's Present is 1, GetKerning and SetKerning use the table alone; otherwise they
 * use the built-in pairs. LoadKerningTable and SaveKerningTable keep the table behind the glyph
 * data of the font file, so GlyphDataSize must already describe that same font.
 */
#include "text/PairSpacing.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "core/CharacterSetFile.h"
#include "text/HzeFont.h"

namespace zevo {

// A block may exist with Present 0; then it does not count for the spacing.
std::unique_ptr<TKerningTable> KerningTable;

void ResetPairSpacing() { KerningTable.reset(); }

namespace {

// The built-in pairs: the first character picks a row; the index is the row's base plus
// the 1-based position of the second character in the row's list.
struct TBuiltInPairRow {
    char First;
    int16_t Base;
    const char* Seconds;
};
// Each Base is the previous one plus the length of the previous list: 'A' has -1 and 8 characters,
// so 'F' has 7. The indices run from 0 to 91 without gaps, and a character inserted into a list
// shifts the meaning of the later PairValues.
constexpr TBuiltInPairRow kBuiltInPairs[] = {
    {'A', -1, "'TVWYvwy"},
    {'F', 7, ",.A"},
    {'L', 10, "'TVWYy"},
    {'O', 16, "T"},
    {'P', 17, ",.A"},
    {'R', 20, "TVWY"},
    {'T', 24, ",-.:;AOacejorsuwy"},
    {'V', 41, ",-.:;Aaejoruy"},
    {'W', 54, ",-.Aaejoruy"},
    {'Y', 65, ",-.:;Aaejopquv"},
    {'f', 79, "'"},
    {'r', 80, "',-."},
    {'v', 84, ",."},
    {'w', 86, ",."},
    {'y', 88, ",."},
    {'\'', 90, "s"},
};

// The fixed class map: 77 characters, each its own class, in this order; classes 78..80
// are never assigned. Umlauts and sharp s are DOS code page bytes.
constexpr char kClassedCharacters[] =
    "!,./0123456789:;=?ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
    "\x81\x84\x8E\x94\x99\x9A\xE1";
// A character's position is its class number, which fixes its place in stored tables; the - 1
// leaves out the closing zero.
static_assert(sizeof kClassedCharacters - 1 == 77);

using TClassMap = std::array<uint8_t, kKerningClassCodes>;

// Built once, at the first call. '!' gets class 1 and 'A' class 19; codes not listed stay 0,
// meaning no class.
const TClassMap& FixedClassMap() {
    static const TClassMap map = [] {
        TClassMap m{};
        for (size_t i = 0; i + 1 < sizeof kClassedCharacters; ++i) {
            const uint16_t code = static_cast<uint8_t>(kClassedCharacters[i]);
            m[code - kFirstGlyphCode] = static_cast<uint8_t>(i + 1);
        }
        return m;
    }();
    return map;
}

void FillClassMap(TKerningTable& block) { std::memcpy(block.ClassMap, FixedClassMap().data(), sizeof block.ClassMap); }

void EnsureBlock() {
    if (!KerningTable) KerningTable = std::make_unique<TKerningTable>();
    FillClassMap(*KerningTable);
}

// Limits before narrowing, since a plain cast would wrap: 300 would become 44.
int8_t Clamped(int16_t value) {
    return static_cast<int8_t>(std::clamp<int16_t>(value, -kKerningLimit, kKerningLimit));
}

bool TablePresent() { return KerningTable && KerningTable->Present == 1; }

// The table index of a pair of classed characters, or -1.
int32_t TableIndex(uint16_t first, uint16_t second) {
    // Rows belong to the first character. '!' before 'A' gives 0 + 19 = 19, ',' before 'A' one row
    // more. As b starts at 1, index 0 is not used.
    const uint8_t a = KerningClassOf(first), b = KerningClassOf(second);
    if (a == 0 || b == 0) return -1;
    return (a - 1) * kKerningClassCount + b;
}

}  // namespace

uint8_t KerningClassOf(uint16_t c) {
    if (c < kFirstGlyphCode || c > kGlyphEndMark) return 0;
    return FixedClassMap()[c - kFirstGlyphCode];
}

// For 'A' and 'V' the index is -1 + 3 = 2; without a matching row it stays -1.
int16_t FindKerningPair(uint16_t first, uint16_t second) {
    int16_t index = -1;
    for (const TBuiltInPairRow& row : kBuiltInPairs) {
        if (first != static_cast<uint8_t>(row.First)) continue;
        SetKeyIndexFromList(row.Base, row.Seconds, second, index);
        break;
    }
    return index;
}

// Writes the built-in value even while a table is present; other pairs are ignored.
void SetKerningClassValue(uint16_t first, uint16_t second, int16_t value) {
    const int16_t index = FindKerningPair(first, second);
    if (index >= 0) CurrentFontHeader.PairValues[index] = Clamped(value);
}

// Also switches the table on, so the pairs then read as 0 instead of their built-in values.
void ClearKerningTable() {
    if (!KerningTable) return;
    KerningTable->Present = 1;
    std::memset(KerningTable->Table, 0, sizeof KerningTable->Table);
}

int16_t GetKerningPairIndex(bool useTable, uint16_t first, uint16_t second) {
    if (!useTable) return FindKerningPair(first, second);
    if (!KerningTable) return -1;
    static constexpr char kNoTableFirst[] = "!,./:;=?";
    // memchr compares single bytes, so without the limit code 289 would match '!' (33). GetKerning
    // has no such exclusion.
    if (first < 256 && std::memchr(kNoTableFirst, first, sizeof kNoTableFirst - 1) != nullptr) return -1;
    return static_cast<int16_t>(TableIndex(first, second));
}

int16_t GetKerning(uint16_t first, uint16_t second) {
    if (TablePresent()) {
        // A pair without classes gives 0 here; there is no fallback to the built-in values.
        const int32_t index = TableIndex(first, second);
        return index < 0 ? 0 : KerningTable->Table[index];
    }
    const int16_t index = FindKerningPair(first, second);
    return index < 0 ? 0 : CurrentFontHeader.PairValues[index];
}

void SetKerning(uint16_t first, uint16_t second, int16_t value) {
    if (TablePresent()) {
        const int32_t index = TableIndex(first, second);
        if (index >= 0) KerningTable->Table[index] = Clamped(value);
        return;
    }
    SetKerningClassValue(first, second, value);
}

void MarkKerningTableAbsent() {
    EnsureBlock();
    std::memset(KerningTable->Table, 0, sizeof KerningTable->Table);
    KerningTable->Present = 0;
}

void LoadKerningTable(TFileVar& file) {
    // Comes first so that the block exists and each early return below leaves the table absent and
    // zeroed.
    MarkKerningTableAbsent();
    const int64_t dataSize = GlyphDataSize();
    if (dataSize < 0) return;
    const int64_t tableStart = kHzeHeaderSize + dataSize;
    if (FileSizeChecked(file) < tableStart + kKerningTableBytes) return;
    SeekFile(file, tableStart);
    if (CheckIOResult() != 0) return;
    int32_t done = 0;
    BlockReadLong(file, KerningTable->Table, kKerningTableBytes, done);
    if (done == kKerningTableBytes) {
        KerningTable->Present = 1;
    } else {
        // A partial read has already overwritten some of the table; Present is still 0.
        std::memset(KerningTable->Table, 0, sizeof KerningTable->Table);
    }
}

void SaveKerningTable() {
    if (!TablePresent() || CurrentFontFile.empty()) return;
    const int32_t dataSize = GlyphDataSize();
    if (dataSize < 0) return;
    TFileVar f;
    AssignFileChecked(f, CurrentFontFile.str());
    ResetFileChecked(f, 1, 2);
    if (!f.IsOpen()) return;
    // The same offset LoadKerningTable reads from; the header and glyph data before it are not
    // rewritten.
    SeekFile(f, kHzeHeaderSize + static_cast<int64_t>(dataSize));
    if (CheckIOResult() == 0) {
        int32_t done = 0;
        BlockWriteLong(f, KerningTable->Table, kKerningTableBytes, done);
    }
    CloseFileChecked(f);
}

}  // namespace zevo
