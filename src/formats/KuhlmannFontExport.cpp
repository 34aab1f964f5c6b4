/*
 * Writes the font in the editor either as one SOR program per character or as one text file of
 * character definitions. Both exports walk the glyph codes in order, skip codes without a glyph
 * and pass each glyph through temporary vector files that the next glyph overwrites. For the text
 * file each glyph is rendered, its arcs are fitted when a tolerance is set, and its records become
 * text lines. Those lines go to a buffered writer that replaces the chosen file only in its Close,
 * so Close has to follow every construction.
 */
#include "formats/KuhlmannFontExport.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/CurveFlattening.h"
#include "core/FolderSections.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/RecordFiles.h"
#include "core/SaveErrors.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "formats/SorProgram.h"
#include "text/FontEditorCommands.h"
#include "text/GlyphCoding.h"
#include "text/GlyphEditorView.h"
#include "text/GlyphRendering.h"
#include "text/HzeFont.h"
#include "toolpath/SnapAndConvert.h"
#include "ui/FileDlg.h"
#include "ui/ProgressBar.h"
#include "ui/Questions.h"
#include "ui/ViewFurniture.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr int16_t kMsgNoFont = 390;
constexpr const char* kExtractedGlyphFile = "VekAR2.TMP";
constexpr const char* kFlattenedGlyphFile = "VekAR4.TMP";
constexpr const char* kRenderedGlyphFile = "VekAR3.TMP";
// The same name as kExtractedGlyphFile. Each export uses it for one purpose only, so the two must
// not run interleaved.
constexpr const char* kFittedGlyphFile = "VekAR2.TMP";
constexpr size_t kZcomBufferBytes = 5000;
constexpr double kCellMargin = 1.25;
constexpr float kLargestFittedRadius = 10000.0f;
constexpr uint8_t kFitQuietly = 128;
constexpr int32_t kZcomBlockRecords = 5000;

float ArcTolerance() {
    TGeneralSettings general{};
    ReadParamSection(kGeneralSection, &general, sizeof general);
    return general.ArcFitTolerance;
}

std::string Number(double v) { return FormatSorNumber(v); }

// Coordinates go through Number, so two points that differ by less than the written decimals give
// the same text.
std::string Point(const char* letter, double x, double y) { return std::string(letter) + " " + Number(x) + " " + Number(y) + "\r\n"; }

bool NeedsFont() {
    if (FontEditorHasFont() && LoadEditorFont()) return true;
    ShowErrorMessage(kMsgNoFont);
    return false;
}

// The ZCOM file written through a buffer of 5000 bytes.
class TZcomFile {
public:
    // When the temporary cannot be opened ok_ stays false, every Add then returns false and Close
    // reports the write error.
    explicit TZcomFile(const std::string& name) : target_(name), temporary_(SaveTemporaryName(name)) {
        RemoveStaleSaveTemporary(name);
        AssignFileChecked(file_, temporary_);
        RewriteFileChecked(file_, 1);
        ok_ = file_.IsOpen();
    }
    // The text must end in a line feed, as the loop steps from one to the next. True means only
    // that no write has failed so far; the last lines may still be in the buffer.
    bool Add(const std::string& lines) {
        size_t from = 0;
        while (ok_ && from < lines.size()) {
            const size_t end = lines.find('\n', from) + 1;
            const std::string line = lines.substr(from, end - from);
            // The buffer is written before the line that would overfill it, so no line is split
            // between two writes: with 4990 bytes held, a line of 20 first sends out the 4990.
            if (buffer_.size() + line.size() > kZcomBufferBytes) Flush();
            buffer_ += line;
            from = end;
        }
        return ok_;
    }
    // The rest of the buffer must go out before ok_ is judged. After a failure the temporary is
    // erased and the target is left alone.
    bool Close() {
        Flush();
        if (file_.IsOpen()) CloseFileChecked(file_);
        if (!ok_) {
            EraseQuiet(temporary_);
            ShowWriteErrorOf(target_);
            return false;
        }
        return ReplaceUserFileWith(temporary_, target_);
    }

private:
    void Flush() {
        if (ok_ && !buffer_.empty()) {
            int32_t done = 0;
            BlockWriteLong(file_, buffer_.data(), static_cast<int32_t>(buffer_.size()), done);
            ok_ = done == static_cast<int32_t>(buffer_.size());
        }
        // Cleared after a failure too, so the buffer does not grow while the caller finishes its
        // character.
        buffer_.clear();
    }

    std::string target_, temporary_;
    TFileVar file_;
    std::string buffer_;
    bool ok_ = false;
};

}  // namespace

std::string KuhlmannSorName(const std::string& folder, const std::string& baseName, uint16_t code) {
    // A short base name is filled up, so "AB" gives "AB___" and the suffix begins at the same
    // place in each name.
    std::string prefix = baseName.substr(0, 5);
    prefix.resize(5, '_');
    // These codes stand for themselves: 65 gives "__A". Characters such as "*", "/" and ":" are
    // not among them and get their number instead, 47 giving "_47".
    const bool named = code == 33 || (code >= 35 && code <= 38) || code == 40 || code == 41 || code == 45 ||
                       (code >= 64 && code <= 90) || code == 94 || code == 123 || code == 125 || code == 126;
    std::string suffix;
    // Digits and small letters carry a mark of their own: "5" gives "_Z5" and "a" gives "_Ka",
    // which keeps "a" apart from "A" where file names ignore case.
    if (named) suffix = "__" + std::string(1, static_cast<char>(code));
    else if (code >= '0' && code <= '9') suffix = "_Z" + std::string(1, static_cast<char>(code));
    else if (code >= 'a' && code <= 'z') suffix = "_K" + std::string(1, static_cast<char>(code));
    else suffix = (code < 10 ? "__" : code < 100 ? "_" : "") + std::to_string(code);
    return folder + prefix + suffix + ".SOR";
}

// Eight codes above 127 have fixed "$" names; another code is written as its single byte, so 65
// gives "A".
std::string ZcomCharacterName(uint16_t code) {
    switch (code) {
        case 129: return "$21";
        case 132: return "$19";
        case 142: return "$6";
        case 148: return "$20";
        case 153: return "$7";
        case 154: return "$8";
        case 167: return "$1";
        case 225: return "$3";
        default: return std::string(1, static_cast<char>(code));
    }
}

void ExportFontKuhlmannSor() {
    if (!NeedsFont()) return;
    const std::string chosen = SelectFileInStoredFolder(kExportFolderSection, ".SOR", 0, 1);
    if (chosen.empty()) return;
    // The chosen name only supplies folder and base. The erase comes before the loop because a
    // composed name can equal it: "ABCDE__A.SOR" is also the name made for code 65.
    EraseQuiet(chosen);
    const std::string folder = GetFileNamePart(chosen, 'D'), base = GetFileNamePart(chosen, 'N');
    bool stop = false;
    for (uint16_t code = kFirstGlyphCode; code <= kLastGlyphCode && !stop; ++code) {
        if (!HasGlyph(code)) continue;
        const std::string name = KuhlmannSorName(folder, base, code);
        ClearGraphicArea();
        WriteTextAt(1, 2, "Export: " + name, kColourWhite, kColourBlack, false);
        ExtractGlyph(kExtractedGlyphFile, code);
        FlattenCurvesFile(kExtractedGlyphFile, kFlattenedGlyphFile, 12, 0);
        // Cleared for each glyph, since the value the SOR writer leaves here decides whether the
        // loop goes on.
        bool depthMode = false;
        WriteKuhlmannSor(kFlattenedGlyphFile, name, false, 0, depthMode);
        stop = depthMode;
    }
    ShowGlyphEditorView();
}

// start is the direction from the centre to the last point, so the centre lies radius back along
// it. From (10, 0) with start 0, radius 5 and a sweep of pi/2 the centre is (5, 0) and the line
// reads "O 5 0 5 5 5 +".
void WriteZcomArc(float sweep, float start, float radius, double& lx, double& ly, std::string& lines) {
    const double cx = lx - radius * std::cos(start), cy = ly - radius * std::sin(start);
    const std::string head = "O " + Number(cx) + " " + Number(cy) + " " + Number(radius) + " ";
    const char* sign = sweep > 0 ? "+" : "-";
    // Beyond 3/2 pi the middle of the arc is written as an end point first. A full circle needs
    // this, as its end is its start: from (10, 0) round (5, 0) it goes to (0, 0) and then back.
    if (std::fabs(sweep) > 4.7123889) {
        const double a = start + sweep / 2.0;
        lines += head + Number(cx + radius * std::cos(a)) + " " + Number(cy + radius * std::sin(a)) + " " + sign + "\r\n";
    }
    const double a = static_cast<double>(start) + sweep;
    lx = cx + radius * std::cos(a);
    ly = cy + radius * std::sin(a);
    lines += head + Number(lx) + " " + Number(ly) + " " + sign + "\r\n";
}

// Appends to lines and sets stop but never clears it, so the caller starts with false. With a
// tolerance above 0 the fitted copy goes to its own file and source is only the input.
void WriteZcomCharacter(uint16_t code, const std::string& source, float arcTolerance, std::string& lines, bool& stop) {
    const double w = GetGlyphWidth(code);
    std::string file = source;
    if (arcTolerance > 0) {
        SnapAndConvertVectorFile(source, kFittedGlyphFile, kFitQuietly, kLargestFittedRadius, arcTolerance,
                                 static_cast<float>(2 * std::numbers::pi));
        file = kFittedGlyphFile;
    }
    const std::vector<TVectorRecord> records = LoadVectorRecords(file);
    lines += "PR " + ZcomCharacterName(code) + " 10.00\r\n";
    // A contour start only notes its position. Its "M" line waits for the first line or arc, so a
    // start with nothing after it writes nothing.
    bool afterMove = true;
    double lx = 0, ly = 0;
    for (size_t k = 0; k < records.size(); ++k) {
        const TVectorRecord& r = records[k];
        switch (r.Op) {
            case op::Point:
            case 12: {
                const double x = r.X + kCellMargin, y = r.Y;
                if (afterMove) {
                    // After a move the line is written even when it has no length, so a contour of
                    // a single dot is kept.
                    lines += Point("M", lx, ly) + Point("D", x, y);
                } else if (Number(x) != Number(lx) || Number(y) != Number(ly)) {
                    // A point that writes as the last one would be a line of no length.
                    lines += Point("D", x, y);
                }
                afterMove = false;
                // Taken over even when no line was written: both points have the same text then,
                // so the comparison still holds against what the file shows.
                lx = x;
                ly = y;
                break;
            }
            case op::ContourStart:
                lx = r.X + kCellMargin;
                ly = r.Y;
                afterMove = true;
                break;
            case op::Arc:
                // The sweep is tested in whole thousandths: 0.0004 rounds to 0 and is skipped,
                // with a waiting "M" still waiting.
                if (std::nearbyint(static_cast<double>(r.Z) * 1000.0) != 0) {
                    if (afterMove) lines += Point("M", lx, ly);
                    // The margin is not added here, because the centre is derived from the last
                    // point, which already contains it.
                    WriteZcomArc(r.Z, r.Y, r.X, lx, ly, lines);
                    afterMove = false;
                }
                break;
            default:
                break;
        }
        // Escape is polled after each 5000 records and after the last one. It does not leave the
        // loop, so the remaining records are still written.
        if ((k + 1) % kZcomBlockRecords == 0 || k + 1 == records.size())
            if (EscapePressed()) stop = true;
    }
    if (records.empty() && EscapePressed()) stop = true;
    // 2.5 is the margin of 1.25 on both sides: a width of 10 gives "END 12.5".
    if (!stop) lines += "END " + Number(w + 2.5) + "\r\n";
}

void ExportFontKuhlmannZcom() {
    if (!NeedsFont()) return;
    const std::string name = SelectFileInStoredFolder(kExportFolderSection, ".SOR", 0, 1);
    if (name.empty()) return;
    WriteTextAt(10, 2, "Export: " + name, kColourWhite, kColourBlack, false);
    const float tolerance = ArcTolerance();
    TZcomFile out(name);
    // False when the temporary could not be opened; the loop is then skipped and Close shows the
    // error.
    bool stop = !out.Add("PR SPACE 10.00\r\nEND 2.5\r\n");
    StartProgress(224);
    for (uint16_t code = kFirstGlyphCode; code <= kLastGlyphCode && !stop; ++code) {
        StepProgressBar(code - kFirstGlyphCode);
        if (!HasGlyph(code)) continue;
        WriteTextAt(1, 2, std::string(1, static_cast<char>(code)) + " #" + std::to_string(code), kColourWhite,
                    kColourBlack, false);
        if (!RenderGlyphIntoFile(kRenderedGlyphFile, code)) break;
        std::string lines;
        WriteZcomCharacter(code, kRenderedGlyphFile, tolerance, lines, stop);
        // The lines of a character stopped by Escape are added as well.
        if (!out.Add(lines)) stop = true;
    }
    // Runs after Escape or a failed rendering too, so the characters collected up to then still
    // replace the chosen file.
    out.Close();
    ShowGlyphEditorView();
}

}  // namespace zevo
