/*
 * Converts a ".BIN" font into an ".HZE" font and makes it the current one. ImportBinFont reads the
 * offset table once, then takes each code through ReadBinCharacter, which hands the bytes to
 * DecodeBinProgram, and through NormalizeBinGlyph, before the records and the advance go into the
 * TConvertedFontFile. Normalizing has to come before the records are put, because it changes them
 * in place and its result is the advance. A code without a readable program still gets its entry,
 * with no records. The editor's font name changes to the new file only after Finish succeeds.
 */
#include "text/BinFontImport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/CharacterSetFile.h"
#include "core/Colours.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/GeneralSettings.h"
#include "text/ConvertedFontFile.h"
#include "text/FontEditorCommands.h"
#include "text/FontEditorState.h"
#include "text/FontList.h"
#include "text/HzeFont.h"
#include "ui/FileDlg.h"
#include "ui/ProgressBar.h"
#include "ui/StatusLine.h"

namespace zevo {

namespace {

// The largest magnitude, 8191, gives about 13.64 mm, which bounds the coordinates of points in
// either direction.
constexpr float kPointUnit = 0.0016658065f;
constexpr float kRadiusUnit = 0.00083287578f;
// The largest 20-bit magnitude, 1048575, gives about 6.31 radians, slightly more than a full turn.
constexpr double kAngleUnit = 0.0000060178952608764485;
constexpr int kArcPrecisionCap = 56;

// Tested against the index, not the code: in variant 1 the indices end at 31, so no character is
// left out there.
bool NeverRead(int index) { return index == 34 || index == 35 || index == 60 || index == 62 || index == 94; }

float PointValue(uint8_t b1, uint8_t b2) {
    // Bytes 0x41 and 0x05 give 65 x 128 + 5 = 8325; bit 13 is set, so the value is -133, about
    // -0.22 mm.
    const int v = (b1 & 0x7F) * 128 + (b2 & 0x7F);
    const int value = (v & 0x2000) ? -(v & 0x1FFF) : v;
    return static_cast<float>(value) * kPointUnit;
}

int32_t ArcNumber(const uint8_t* b, bool isSigned) {
    // Bit 0x40 belongs to the number here, while below it is the sign: bytes 0x40, 0x01, 0x02 read
    // 1048706 unsigned and -130 signed.
    if (!isSigned) return (b[0] & 0x7F) * 16384 + (b[1] & 0x7F) * 128 + (b[2] & 0x7F);
    const int32_t n = (b[0] & 0x3F) * 16384 + (b[1] & 0x7F) * 128 + (b[2] & 0x7F);
    return (b[0] & 0x40) ? -n : n;
}

}  // namespace

void DecodeBinProgram(const uint8_t* bytes, size_t n, TBinCharacter& character) {
    character = {};
    size_t p = 0;
    // A command whose operands would lie past the bytes read ends the character.
    while (p < n && p <= static_cast<size_t>(kBinProgramWindow)) {
        const uint8_t c = bytes[p];
        switch (c) {
            case 'M':
            case 'D':
            case 'E': {
                // "E" needs its y bytes as well, though only x is used. A program cut off here
                // keeps its records so far and an EndWidth of 0.
                if (p + 5 > n) return;
                const float x = PointValue(bytes[p + 1], bytes[p + 2]), y = PointValue(bytes[p + 3], bytes[p + 4]);
                p += 5;
                if (c == 'E') {
                    character.EndWidth = std::max(x, 0.0f);
                    return;
                }
                character.Records.push_back({c == 'M' ? op::ContourStart : op::Point, x, y, 0.0f});
                break;
            }
            case 'W': {
                if (p + 10 > n) return;
                const float start = static_cast<float>(ArcNumber(bytes + p + 1, true) * kAngleUnit);
                const float sweep = static_cast<float>(ArcNumber(bytes + p + 4, true) * kAngleUnit);
                const float radius = static_cast<float>(ArcNumber(bytes + p + 7, false)) * kRadiusUnit;
                // The stream has start, sweep, radius, but the record carries the radius in X, the
                // start in Y and the sweep in Z.
                character.Records.push_back({op::Arc, radius, start, sweep});
                p += 10;
                break;
            }
            default:
                if (c != 'N' && c < 128) character.Unknown.push_back(c);
                // Only the one byte is skipped, so decoding goes on with the very next byte as a
                // possible command.
                ++p;
                break;
        }
    }
}

void ReadBinCharacter(TFileVar& file, const int32_t* offsets, int index, TBinCharacter& character) {
    character = {};
    if (index < 0 || index > 255 || NeverRead(index) || offsets[index] <= 0) return;
    // Added in 64 bits, because an offset near the int32_t maximum plus 2560 would overflow.
    const int64_t start = int64_t{kBinHeadBytes} + offsets[index];
    const int64_t size = FileSizeOf(file);
    if (start >= size) return;
    const int32_t want = static_cast<int32_t>(std::min<int64_t>(kBinProgramWindow, size - start));
    std::vector<uint8_t> program(static_cast<size_t>(want));
    SeekFile(file, start);
    int32_t done = 0;
    BlockReadLong(file, program.data(), want, done);
    // Only the bytes really read are decoded; the zeros left in the buffer after a short read
    // would otherwise be reported as unknown commands.
    DecodeBinProgram(program.data(), static_cast<size_t>(std::clamp(done, 0, want)), character);
    // The message text is read once for the whole character, not once for each of its
    // unknown bytes.
    const std::string unknown =
        character.Unknown.empty() ? std::string() : GetMessageText(kMsgBinUnknownCommand, -39) + "  \"";
    std::string line;
    for (const uint8_t u : character.Unknown) {
        line = unknown;
        line += static_cast<char>(u);
        line += '"';
        WriteStatusLine(0, line, kColourWhite, kColourBlack);
        BeepKind(5);
    }
}

float NormalizeBinGlyph(std::vector<TVectorRecord>& records, float scale, float verticalOffset) {
    // Start values for an empty extent; a minX still at 100 afterwards means that nothing was
    // drawn.
    double minX = 100, maxX = -100;
    auto add = [&](double x) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
    };
    const int a = std::min<int>(ArcPrecision, kArcPrecisionCap);
    double px = 0, py = 0;
    // The start of a contour counts only once something is drawn from it, so a move with nothing
    // after it does not widen the glyph.
    bool afterMove = false;
    for (const TVectorRecord& r : records) {
        if (r.Op == op::Point) {
            if (afterMove) add(px);
            add(r.X);
            px = r.X;
            py = r.Y;
            afterMove = false;
        } else if (r.Op == op::ContourStart) {
            px = r.X;
            py = r.Y;
            afterMove = true;
        } else if (r.Op == op::Arc) {
            if (afterMove) add(px);
            const double radius = r.X, s = r.Y, w = r.Z;
            // The current point lies on the arc at the start angle, which fixes the centre. From
            // (5, 0) with radius 2 and start 0 the centre is (3, 0); a sweep of half a turn ends
            // at (1, 0).
            const double cx = px - radius * std::cos(s), cy = py - radius * std::sin(s);
            // Samples lie 1 / a radians apart: with a = 5 and a half turn there are 16 steps, of
            // which 1 to 15 are added here. Short sweeps take their middle instead, as does an
            // ArcPrecision of 0, which thus never reaches the division.
            if (std::fabs(w) * a > 2) {
                const long steps = std::lround(std::nearbyint(std::fabs(w) * a));
                const double dir = (w < 0 ? -1.0 : 1.0) / a;
                for (long j = 1; j < steps; ++j) add(cx + radius * std::cos(s + dir * j));
            } else {
                add(cx + radius * std::cos(s + w / 2));
            }
            // The end of the arc becomes the current point, from which a following arc takes its
            // centre.
            px = cx + radius * std::cos(s + w);
            py = cy + radius * std::sin(s + w);
            add(px);
            afterMove = false;
        }
    }
    // Without drawn points no shift is made, and the negative maxX brings the returned width to 0.
    if (minX == 100) minX = 0;
    for (TVectorRecord& r : records) {
        if (r.Op == op::Point || r.Op == op::ContourStart) {
            r.X = static_cast<float>((r.X - minX) * scale);
            // The offset is taken off before scaling, so it is in the units of the source font.
            r.Y = (r.Y - verticalOffset) * scale;
        } else if (r.Op == op::Arc) {
            // An arc is placed by the point before it, so only its radius needs scaling; the
            // angles stay as they are.
            r.X *= scale;
        }
    }
    return static_cast<float>(std::max(0.0, (maxX - minX) * scale));
}

void ImportBinFont(const TBinFontImport& settings) {
    const std::string target = ExpandPath(GetFileNamePart(settings.FileName, 'N') + ".HZE");
    TConvertedFontFile font;
    if (!font.Begin(target)) return;
    SetCharacterSetFileName(target);
    TFileVar source;
    AssignFileChecked(source, settings.FileName);
    ResetFileChecked(source, 1, 0);
    // Zero means no character, so entries not read stay empty: a head of 1030 bytes supplies entry
    // 0, while entry 1 would need 1032.
    int32_t offsets[256] = {};
    if (source.IsOpen()) {
        uint8_t head[kBinHeadBytes] = {};
        int32_t done = 0;
        BlockReadLong(source, head, kBinHeadBytes, done);
        // A head cut short keeps only the entries it holds whole.
        for (int i = 0; i < 256; ++i)
            if (kBinOffsetTable + 4 * (i + 1) <= done) std::memcpy(&offsets[i], head + kBinOffsetTable + 4 * i, 4);
    }
    StartProgress(settings.LastCode - kFirstGlyphCode);
    TBinCharacter character;
    for (uint16_t code = kFirstGlyphCode; code <= settings.LastCode && code <= kLastGlyphCode; ++code) {
        StepProgressBar(code - kFirstGlyphCode);
        // Variant 1 files count from the space: code 32 is index 0 and code 63 is index 31.
        const int index = settings.Variant == 1 ? code - 32 : code;
        if (source.IsOpen()) ReadBinCharacter(source, offsets, index, character);
        else character = {};
        const float ink = NormalizeBinGlyph(character.Records, settings.Scale, settings.VerticalOffset);
        for (const TVectorRecord& r : character.Records) font.PutRecord(r);
        // The space normally has no ink to measure, so its advance has to come from the program's
        // "E" command.
        font.EndCode(code, code == 32 ? character.EndWidth : ink);
    }
    if (source.IsOpen()) CloseFileChecked(source);
    // On failure the editor's font name is not switched to the target and nothing is reloaded.
    if (!font.Finish()) return;
    FontEditorState.FontFile = target;
    SetCharacterSetFileName(target);
    ReloadCurrentFont();
}

void ImportBinFontMenu(uint8_t variant) {
    const std::string name = SelectFileInStoredFolder(kFontImportFolderSection, ".BIN", 0, 0);
    // An empty name ends the command before the editor state is touched.
    if (name.empty()) return;
    FontEditorState.FontFile = name;
    FontEditorState.Loaded = kFontLoaded;
    TBinFontImport settings;
    settings.Variant = variant;
    settings.LastCode = variant == 1 ? 63 : 255;
    settings.FileName = name;
    ImportBinFont(settings);
    RunFontListMenu();
}

}  // namespace zevo
