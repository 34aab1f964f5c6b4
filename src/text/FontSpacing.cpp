/*
 * Rewrites whole font files, either to set each glyph against its left edge with a measured width
 * or to shift and scale all glyphs. Both ways take the glyphs one by one through kGlyphWorkFile,
 * append the encoded records to a new file beside the font, carry the pair table over and write
 * the header last, when the offsets are known. The font itself is replaced only after all of that
 * has worked, and is then loaded again. The glyph functions work on the program's current font, so
 * it must be loaded before a pass starts.
 */
#include "text/FontSpacing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/CharacterSetFile.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "text/GlyphCoding.h"
#include "text/GlyphEditorView.h"
#include "text/GlyphRendering.h"
#include "text/HzeFont.h"
#include "text/PairSpacing.h"
#include "ui/ParamForms.h"
#include "ui/ProgressBar.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr uint16_t kNoFontMessage = 390;
// Glyph bytes wait in the buffer until more than this many are there.
constexpr size_t kEncodeFlushAt = 2040;
// A space of at most this width (mm) is too narrow and takes the width of "E".
constexpr float kNarrowSpace = 1.0f;
constexpr uint8_t kFormCancelled = 3;
// Measuring the ink runs with this curve resolution and arc precision.
constexpr int kMeasureResolution = 5;
// Text colours of the progress lines.
constexpr uint16_t kProgressBack = 261;
constexpr uint16_t kProgressText = 274;
constexpr int16_t kMsgCharacterNumber = 5461, kMsgCharacterWidth = 5462;
constexpr uint16_t kSpaceWidthText = 12;

// Ops whose x and y are points of a glyph.
bool IsGlyphPoint(uint8_t opCode) {
    return opCode == 10 || opCode == 11 || (opCode >= 14 && opCode <= 18) || opCode == 25 || opCode == 26;
}

// A missing file counts as an empty glyph and gives true. The file is opened with the record size
// as its unit, so count and done are records, not bytes; a short read keeps the records that
// arrived but returns false.
bool ReadRecords(const std::string& file, std::vector<TVectorRecord>& records) {
    records.clear();
    if (!FileExistsPlain(file)) return true;
    TFileVar in;
    AssignFileChecked(in, file);
    ResetFileChecked(in, sizeof(TVectorRecord), 0);
    if (!in.IsOpen()) return false;
    const int32_t count = FileSizeChecked(in);
    records.resize(static_cast<size_t>(std::max(count, 0)));
    int32_t done = 0;
    if (count > 0) BlockReadLong(in, records.data(), count, done);
    CloseFileChecked(in);
    records.resize(static_cast<size_t>(std::max(done, 0)));
    return done == count;
}

bool WriteRecords(const std::string& file, const std::vector<TVectorRecord>& records) {
    TFileVar out;
    AssignFileChecked(out, file);
    RewriteFileChecked(out, sizeof(TVectorRecord));
    if (!out.IsOpen()) return false;
    int32_t done = 0;
    const auto n = static_cast<int32_t>(records.size());
    if (n > 0) BlockWriteLong(out, records.data(), n, done);
    CloseFileChecked(out);
    return done == n;
}

// Curves are flattened to points first, because the ends of a curve alone do not show how far it
// bulges. On false the range is still 100 to -100, so the caller must not compute a width from it.
bool InkRange(const std::vector<TVectorRecord>& records, double& minX, double& maxX) {
    minX = 100;
    maxX = -100;
    if (records.size() <= 1) return false;
    const uint8_t oldResolution = CurveResolution;
    const int16_t oldPrecision = ArcPrecision;
    // Both settings are shared with the rest of the program; they are changed only for this
    // measurement and put back right after it.
    CurveResolution = kMeasureResolution;
    ArcPrecision = kMeasureResolution;
    std::vector<TVectorRecord> points;
    FlattenGlyphRecords(records.data(), records.size(), points);
    CurveResolution = oldResolution;
    ArcPrecision = oldPrecision;
    bool any = false;
    for (const auto& p : points) {
        minX = std::min<double>(minX, p.X);
        maxX = std::max<double>(maxX, p.X);
        any = true;
    }
    return any;
}

// Rounds to the 16-bit unit of the glyph table: 5.237 mm gives 524. Wider than 655.35 mm is held
// at 65535 instead of wrapping round.
uint16_t Hundredths(float width) {
    return static_cast<uint16_t>(std::clamp(std::nearbyint(width * 100.0f), 0.0f, 65535.0f));
}

// Copies count bytes at `from` of the file source to the end of target.
bool AppendFileBytes(const std::string& source, int64_t from, int32_t count, TFileVar& target) {
    TFileVar in;
    AssignFileChecked(in, source);
    ResetFileChecked(in, 1, 0);
    if (!in.IsOpen()) return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    SeekFile(in, from);
    int32_t got = 0, put = 0;
    if (CheckIOResult() == 0) BlockReadLong(in, bytes.data(), count, got);
    CloseFileChecked(in);
    if (got != count) return false;
    BlockWriteLong(target, bytes.data(), count, put);
    return put == count;
}

// The pair table of the font file, when it has one, is carried behind the new glyph data.
bool CarryPairTable(const std::string& font, int32_t oldDataSize, TFileVar& target) {
    // The table stands directly behind the old glyph data, so oldDataSize must be that of the font
    // before the change. A file too short to hold a whole table there has none, which is no error.
    // The call has to come after the last glyph and before FinishFontFile, which moves the file
    // position to the start.
    const int64_t at = static_cast<int64_t>(kHzeHeaderSize) + oldDataSize;
    if (oldDataSize < 0 || GetFileSizeBytes(font) < at + kKerningTableBytes) return true;
    return AppendFileBytes(font, at, kKerningTableBytes, target);
}

// Writes the header over the start of the open file and closes it; true when both worked.
bool FinishFontFile(TFileVar& out, const THzeFontHeader& header, bool ok) {
    if (ok) {
        SeekFile(out, 0);
        ok = CheckIOResult() == 0;
        int32_t done = 0;
        if (ok) BlockWriteLong(out, &header, kHzeHeaderSize, done);
        ok = ok && done == kHzeHeaderSize;
    }
    CloseFileChecked(out);
    return ok;
}

// Makes the font file current again, read afresh.
void ReloadFont(const std::string& font) {
    ReleaseFont();
    LoadFont(font);
}

}  // namespace

bool GlyphInkRange(const std::string& file, double& minX, double& maxX) {
    std::vector<TVectorRecord> records;
    ReadRecords(file, records);
    return InkRange(records, minX, maxX);
}

// Moves the glyph so that its ink starts at x = 0 and takes the ink range as its width: a glyph
// from 1.2 to 6.7 gets the width 5.5. The work file keeps the moved glyph as well. An empty glyph
// gets width 0 and adds no bytes, so dataOffset stays as it was.
bool EncodeGlyphLeftAligned(TFileVar& out, int32_t& dataOffset, TFontEditorState& state) {
    std::vector<TVectorRecord> records;
    bool ok = ReadRecords(kGlyphWorkFile, records);
    double minX = 0, maxX = 0;
    if (!InkRange(records, minX, maxX)) minX = maxX = 0;
    state.CurrentWidth = static_cast<float>(std::max(0.0, maxX - minX));
    if (records.size() <= 1) return ok;  // a single record counts as empty
    for (auto& r : records)
        if (IsGlyphPoint(r.Op)) r.X = static_cast<float>(r.X - minX);
    ok = WriteRecords(kGlyphWorkFile, records) && ok;
    return AppendGlyphStream(records, out, dataOffset) && ok;
}

// dataOffset counts from the end of the header and grows by the bytes really written. The last
// flush comes before the return, so afterwards it is the start of the next glyph.
bool AppendGlyphStream(const std::vector<TVectorRecord>& records, TFileVar& out, int32_t& dataOffset) {
    bool ok = true;
    uint8_t piece[kGlyphPieceBytes];
    size_t used = 0;
    auto flush = [&] {
        if (used == 0) return;
        int32_t done = 0;
        BlockWriteLong(out, piece, static_cast<int32_t>(used), done);
        ok = ok && done == static_cast<int32_t>(used);
        dataOffset += done;
        used = 0;
    };
    for (const auto& r : records) {
        used += EncodeGlyphRecord(r, false, piece + used);
        // Tested after each record, so piece must have room for one more encoded record above the
        // 2040 bytes.
        if (used > kEncodeFlushAt) flush();
    }
    flush();
    return ok;
}

void ScaleGlyphFile(const std::string& file, float offset, float scale) {
    std::vector<TVectorRecord> records;
    if (!ReadRecords(file, records) || records.empty()) return;
    for (auto& r : records) {
        if (IsGlyphPoint(r.Op)) {
            r.X = r.X * scale;
            // The offset is added before scaling: y = 2 with offset 1 and scale 1.5 gives 4.5, not
            // 4. It applies to y alone.
            r.Y = scale * (r.Y + offset);
        } else if (r.Op == op::Arc) {
            r.X = r.X * scale;
        }
    }
    WriteRecords(file, records);
}

namespace {

// Creates the work file beside the font (an older one deleted) and writes the header;
// false when it cannot be created, ok whether the header went out whole.
bool BeginFontWorkFile(const std::string& work, TFileVar& out, const THzeFontHeader& header, bool& ok) {
    DeleteFileIfExists(work);
    AssignFileChecked(out, work);
    RewriteFileChecked(out, 1);
    if (!out.IsOpen()) return false;
    int32_t done = 0;
    BlockWriteLong(out, &header, kHzeHeaderSize, done);
    ok = done == kHzeHeaderSize;
    return true;
}

}  // namespace

// Works without a backup of its own; ScaleFont makes one before it calls this.
bool NormaliseFontSpacing(int16_t row, TFontEditorState& state) {
    if (state.FontFile.empty() || state.Loaded != kFontLoaded) {
        ShowErrorMessage(kNoFontMessage);
        return false;
    }
    ReloadFont(state.FontFile);
    if (CurrentFontFile.empty()) return false;
    const std::string font = CurrentFontFile.str();
    WriteTextCell(1, row, font, kProgressBack, kProgressText);

    const std::string work = ChangeExtension(font, ".HLP");
    TFileVar out;
    // The new offsets and widths go into a copy, because the old glyphs are still being read from
    // the loaded font during the loop.
    THzeFontHeader header = CurrentFontHeader;
    const int32_t oldDataSize = GlyphDataSize();
    bool ok = false;
    if (!BeginFontWorkFile(work, out, header, ok)) return false;

    const float space = GetGlyphWidth(kFirstGlyphCode);
    const bool narrowSpace = space <= kNarrowSpace;
    if (!narrowSpace)
        WriteTextCell(35, static_cast<int16_t>(row + 1), "  SpaceBr:" + FormatNumber(8, 2, space), kProgressBack,
                      kSpaceWidthText);
    int32_t offset = 0;
    header.Glyphs[0].Offset = 0;
    for (uint16_t c = kFirstGlyphCode; c <= kLastGlyphCode && ok; ++c) {
        THzeGlyphEntry& entry = header.Glyphs[c - kFirstGlyphCode];
        if (HasGlyph(c)) {
            ExtractGlyph(kGlyphWorkFile, c);
            ok = EncodeGlyphLeftAligned(out, offset, state);
            const float width = state.CurrentWidth;
            WriteTextCell(1, static_cast<int16_t>(row + 1),
                          GetMessageText(kMsgCharacterNumber, -39) + FormatInteger(c, 3) + "  " +
                              std::string(1, static_cast<char>(c)) + "  " + GetMessageText(kMsgCharacterWidth, -39) +
                              FormatNumber(8, 2, width) + " ",
                          kProgressBack, kProgressText);
            entry.Width = Hundredths(width);
            // 'E' comes later in the loop than the space, so this width replaces whatever the
            // space was given before. A font without 'E' keeps its narrow space.
            if (narrowSpace && c == 'E') {
                header.Glyphs[0].Width = Hundredths(width);
                WriteTextCell(35, static_cast<int16_t>(row + 1), "SpaceBr:" + FormatNumber(8, 2, width),
                              kProgressBack, kSpaceWidthText);
            }
        }
        // The end of one glyph is the start of the next, so the table needs one entry more than
        // there are characters. If 'A' starts at 300 and takes 120 bytes, 'B' starts at 420;
        // without a 'B', 'C' starts at 420 too.
        header.Glyphs[c + 1 - kFirstGlyphCode].Offset = offset;
    }
    ok = ok && CarryPairTable(font, oldDataSize, out);
    ok = FinishFontFile(out, header, ok);
    // Up to this point the font file is unchanged, so a failure needs only the work file removed
    // and the font loaded again.
    if (!ok || !ReplaceUserFileWith(work, font)) {
        DeleteFileIfExists(work);
        ReloadFont(font);
        return false;
    }
    ReloadFont(font);
    return true;
}

bool ScaleFont(TFontEditorState& state, float shift, float scale, bool normalise) {
    if (state.FontFile.empty() || state.Loaded != kFontLoaded) {
        ShowErrorMessage(kNoFontMessage);
        return false;
    }
    // With nothing to change, neither the backup nor the font is touched, and the result is false
    // as for a failure.
    if (scale == 1.0f && shift == 0.0f && !normalise) return false;
    ReloadFont(state.FontFile);
    if (CurrentFontFile.empty()) return false;
    const std::string font = CurrentFontFile.str();
    // The font as it was stays as the backup; it is made through a temporary so that a
    // failed copy leaves the old backup.
    const std::string backup = MakeBackupName(font);
    const std::string backupTemporary = SaveTemporaryName(backup);
    if (!CopyFileBytesAppend(font, backupTemporary, false) || !ReplaceFileWith(backupTemporary, backup)) {
        DeleteFileIfExists(backupTemporary);
        return false;
    }

    if (scale != 1.0f || shift != 0.0f) {
        InitProgressBar(224);
        const std::string work = ChangeExtension(font, ".NEU");
        TFileVar out;
        THzeFontHeader header = CurrentFontHeader;
        const int32_t oldDataSize = GlyphDataSize();
        bool ok = false;
        if (!BeginFontWorkFile(work, out, header, ok)) return false;
        int32_t offset = 0;
        header.Glyphs[0].Offset = 0;
        for (uint16_t c = kFirstGlyphCode; c <= kLastGlyphCode && ok; ++c) {
            if (HasGlyph(c)) {
                StepProgressBar(c - kFirstGlyphCode);
                // The editor state moves along with the loop and ends on the last character that
                // was processed.
                state.CurrentCode = c;
                ExtractGlyph(kGlyphWorkFile, c);
                ScaleGlyphFile(kGlyphWorkFile, shift, scale);
                std::vector<TVectorRecord> records;
                ok = ReadRecords(kGlyphWorkFile, records) && AppendGlyphStream(records, out, offset);
            }
            header.Glyphs[c + 1 - kFirstGlyphCode].Offset = offset;
        }
        ok = ok && CarryPairTable(font, oldDataSize, out);
        ok = FinishFontFile(out, header, ok);
        if (!ok || !ReplaceUserFileWith(work, font)) {
            DeleteFileIfExists(work);
            ReloadFont(font);
            return false;
        }
        ReloadFont(font);
    }
    // The spacing is measured on the scaled glyphs, so it has to come second. If it fails, the
    // result is false although the scaled font is already in place; the backup still holds the
    // font from before both steps.
    if (normalise) return NormaliseFontSpacing(1, state);
    return true;
}

void ConvertFontToNeu(TFontEditorState& state) {
    if (state.FontFile.empty() || state.Loaded != kFontLoaded) {
        ShowErrorMessage(kNoFontMessage);
        return;
    }
    // Field 0 is the shift, field 1 the scale and field 2 the switch for normalising. Confirmed
    // unchanged they give 0, 1 and 1, so just the spacing is redone.
    TParamForm form{};
    form[0].Caption = GetMessageText(425, -39);
    form[0].Kind = 'S';
    form[0].Width = 8;
    form[0].Decimals = 3;
    form[0].Minimum = -10;
    form[0].Maximum = 10;
    form[0].Value = 0;
    // Takes over the kind, width and decimals of field 0; the lower limit of 0.1 keeps the scale
    // from reaching zero.
    form[1] = form[0];
    form[1].Caption = GetMessageText(426, -39);
    form[1].Minimum = 0.1f;
    form[1].Maximum = 10;
    form[1].Value = 1;
    form[2].Caption = GetMessageText(1101, -39);
    form[2].Kind = 'B';
    form[2].Width = 8;
    form[2].Minimum = 0;
    form[2].Maximum = 1;
    form[2].Value = 1;
    uint8_t exitCode = 0;
    RunParameterForm(GetMessageText(423, -39), form, 3, 0, 0, exitCode);
    if (ExitCode(form) == kFormCancelled) return;
    const float shift = form[0].Value, scale = form[1].Value;
    const bool normalise = form[2].Value != 0.0f;
    if (scale == 1.0f && shift == 0.0f && !normalise) return;
    ScaleFont(state, shift, scale, normalise);
    SetCharacterSetFileName("");
    ShowGlyphEditorView();
    ReloadFont(state.FontFile);
}

}  // namespace zevo
