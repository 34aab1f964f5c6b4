/*
 * Finds glyph contours that run in the wrong direction and turns them, for one character, for a
 * list of records or for a whole font. An outer contour has to run counterclockwise and one inside
 * an odd number of others clockwise. The test sends a horizontal ray across straight edges, so it
 * works on a flattened copy, and its flags then select contours of the original records by their
 * order. Turning reads records backwards and gives them new ops; where arcs or splines prevent
 * that, the flattened form is turned and arcs are fitted to it. Single characters go through the
 * glyph work file, while the font pass works in memory and uses that file only for such curves.
 */
#include "text/CharacterSense.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/CharacterSetFile.h"
#include "core/CheckedFiles.h"
#include "core/CurveFlattening.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/SystemServices.h"
#include "core/VectorChannels.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "text/FontEditorCommands.h"
#include "text/GlyphCoding.h"
#include "text/GlyphEditorView.h"
#include "text/GlyphRendering.h"
#include "text/HzeFont.h"
#include "ui/ProgressBar.h"
#include "ui/ViewFurniture.h"

namespace zevo {

// Works on the file it is given: ReverseContoursOfFile passes the flattened backup and then fits
// arcs to that same file.
Hook<void(const std::string& file, int16_t pen)> ReverseAllContoursOfFileHook;
Hook<void(const std::string& source, const std::string& target, uint8_t mode, float maxRadius, float tolerance,
          float maxSweep)>
    FitArcsToFileHook;

namespace {

constexpr uint16_t kNoFontMessage = 390;
constexpr int32_t kReverseBlock = 1000;
constexpr int16_t kSensePen = 12;
// A vertex closer to the ray than this counts as touched. kRayStep is twice as large, so one step
// always takes the ray out of reach of the vertex that caused it.
constexpr double kRayTouch = 0.00001;
constexpr double kRayStep = 0.00002;
// Leaves room for the leftmost crossing to shift a little when IsOuterContour moves the ray again;
// without it the contour's own edge could be counted as lying to its left.
constexpr double kLimitMargin = 0.0005;
// Start value of the search for the leftmost crossing, so crossings at x 10000 or beyond are not
// found.
constexpr double kNoCrossing = 10000.0;
constexpr float kClosedGap = 0.05f;
// Bounds the search for a free ray: with kRayStep it can climb by 2 units at most.
constexpr int kMaxRayMoves = 100000;
constexpr float kMinFitTolerance = 0.005f;
constexpr float kFitMaxRadius = 5000.0f;
constexpr int16_t kCheckArcPrecision = 5;
constexpr uint8_t kCheckCurveResolution = 8;
constexpr uint32_t kSheetRedrawMs = 40;

// The op a record gets when read backwards: cur its op, prev the op of the record kept
// before it (the one behind it in the file; 0 for the first). -1 drops the record, -2
// stops the reversal (arcs and splines cannot be turned record by record). A dropped
// record (a closing op 9, a pen change) does not count as prev: the contour before it
// would otherwise lose its start.
int ReversedOp(uint8_t cur, int prev) {
    // Example: 11 14 15 16 is met as 16, 15, 14, 11. The 16 comes first and becomes 11, 15 after
    // 16 becomes 14, 14 after 15 becomes 15, and 11 after 14 becomes 16, so the result is again 11
    // 14 15 16 with the points in the opposite order.
    switch (cur) {
        case 13:
        case 17:
        case 18: return -2;
        case 10:
        case 16:
        case 26:
            // A prev of 11 means that the contour behind this one in the file has just been
            // finished, so this record is the last of its own contour and starts the reversed one.
            if (prev == 0 || prev == 11) return 11;
            if (prev == 10 || prev == 26) return 10;
            // A line that ends where a curve begins: in 11 10 14 15 16 the 10 is met after the 14
            // and has to end the reversed curve. A 16 in that place already has the right op and
            // is returned unchanged below.
            if (cur == 10 && prev == 14) return 16;
            if (prev == 25) return 26;
            return cur;
        case 11:
            if (prev == 10 || prev == 26) return 10;
            if (prev == 14) return 16;
            if (prev == 25) return 26;
            return cur;
        case 14: return prev == 15 ? 15 : cur;
        case 15: return prev == 16 ? 14 : cur;
        case 25: return (prev == 25 || prev == 26) ? 25 : cur;
        default: return -1;
    }
}

bool IsLinePoint(uint8_t op) { return op == op::Point || op == op::Point3D; }

// True when a vertex lies on the ray: the ray is then moved up.
bool RayTouches(const TVectorRecord* r, int32_t count, double& ray) {
    for (int32_t i = 0; i < count; ++i)
        if (std::fabs(static_cast<double>(r[i].Y) - ray) < kRayTouch) {
            ray += kRayStep;
            return true;
        }
    return false;
}

// Leaving one vertex can bring the ray onto another, so the whole list is checked again after each
// move. A settled ray matters because Crossing accepts only points strictly inside an edge: a ray
// through a vertex would miss both edges that meet there and spoil the count.
void SettleRay(const TVectorRecord* r, int32_t count, double& ray) {
    for (int moves = 0; moves < kMaxRayMoves && RayTouches(r, count, ray); ++moves) {
    }
}

// The x where the edge from a to b crosses the ray strictly inside it.
bool Crossing(const TVectorRecord& a, const TVectorRecord& b, double ray, double& x) {
    // The op of b decides whether there is an edge at all, so the step from the last point of one
    // contour to the start of the next is not taken for one. Leaving out horizontal edges also
    // keeps the division below from dividing by zero.
    if (!IsLinePoint(b.Op) || a.Y == b.Y) return false;
    const double y0 = a.Y, y1 = b.Y;
    // Example: from (2, 0) to (10, 4) with the ray at 1, t is 0.25 and x is 2 + 0.25 * 8 = 4.
    const double t = (ray - y0) / (y1 - y0);
    if (!(t > 0 && t < 1)) return false;
    x = a.X + t * (static_cast<double>(b.X) - a.X);
    return true;
}

// Reads at most limit records from the start of the file. A file that does not open gives an empty
// list, and a short read gives only the records that arrived.
std::vector<TVectorRecord> ReadRecordsOf(const std::string& name, int32_t limit) {
    std::vector<TVectorRecord> records;
    TFileVar f;
    AssignFileChecked(f, name);
    ResetFileChecked(f, sizeof(TVectorRecord), 0);
    if (!f.IsOpen()) return records;
    const int32_t n = std::min(FileSizeChecked(f), limit);
    records.resize(static_cast<size_t>(std::max(n, 0)));
    int32_t done = 0;
    if (n > 0) BlockReadLong(f, records.data(), n, done);
    records.resize(static_cast<size_t>(std::max(done, 0)));
    CloseFileChecked(f);
    return records;
}

// Appends the record, met walking backwards, with its op for the other direction (see
// ReversedOp; prev is kept up to date); false on an arc or spline.
bool AppendReversed(const TVectorRecord& record, int& prev, std::vector<TVectorRecord>& out) {
    const int op = ReversedOp(record.Op, prev);
    if (op == -2) return false;
    // A dropped record is no failure: the walk goes on, and prev keeps the op of the last record
    // that was kept.
    if (op < 0) return true;
    // The op as it stands in the file, not the new one, because ReversedOp compares file ops. If a
    // 16 that became 11 were remembered as 11, the 15 after it would not turn into 14.
    prev = record.Op;
    TVectorRecord r = record;
    r.Op = static_cast<uint8_t>(op);
    out.push_back(r);
    return true;
}

// True only when every record was written; an empty list leaves an empty file and counts as
// success.
bool WriteRecordsTo(const std::string& name, const std::vector<TVectorRecord>& records) {
    TFileVar f;
    AssignFileChecked(f, name);
    RewriteFileChecked(f, sizeof(TVectorRecord));
    if (!f.IsOpen()) return false;
    int32_t done = 0;
    const auto n = static_cast<int32_t>(records.size());
    if (n > 0) BlockWriteLong(f, records.data(), n, done);
    CloseFileChecked(f);
    return done == n;
}

float FitTolerance() {
    TGeneralSettings general{};
    ReadParamSection(kGeneralSection, &general, sizeof general);
    const float tolerance = general.ArcFitTolerance;
    // A stored tolerance of 0 or below is raised to 0.005, so the fit is never asked for an exact
    // match.
    return std::max(tolerance, kMinFitTolerance);
}

// The index ranges [start, end) of the contours (by their op-11 starts) of the records.
std::vector<std::pair<size_t, size_t>> ContourRanges(const std::vector<TVectorRecord>& r) {
    std::vector<std::pair<size_t, size_t>> ranges;
    for (size_t i = 0; i < r.size(); ++i) {
        if (r[i].Op != op::ContourStart) continue;
        // Each range first runs to the end of the list and is cut short when the next start is
        // found. Records before the first start belong to no range.
        if (!ranges.empty()) ranges.back().second = i;
        ranges.push_back({i, r.size()});
    }
    return ranges;
}

// Reverses the contours flagged wrong; false when one of them holds arcs or splines.
bool ReverseWrongContours(std::vector<TVectorRecord>& records, const TContourCheck& check) {
    // Contour k here has to be contour k of the check. Both count op 11 records in order, so this
    // relies on the flattening keeping their number and order.
    const auto ranges = ContourRanges(records);
    // What stands before the first contour is copied unturned; without any contour start that is
    // the whole list.
    std::vector<TVectorRecord> out(records.begin(),
                                   records.begin() + static_cast<std::ptrdiff_t>(ranges.empty() ? records.size()
                                                                                                 : ranges[0].first));
    for (size_t k = 0; k < ranges.size(); ++k) {
        std::vector<TVectorRecord> piece(records.begin() + static_cast<std::ptrdiff_t>(ranges[k].first),
                                         records.begin() + static_cast<std::ptrdiff_t>(ranges[k].second));
        // Wrong may be shorter than the number of contours; one beyond its end was not found wrong
        // and is copied as it is. Returning here leaves records untouched, so the caller can still
        // take the flattened path with the original.
        if (k < check.Wrong.size() && check.Wrong[k] && !ReverseRecords(piece)) return false;
        out.insert(out.end(), piece.begin(), piece.end());
    }
    records = std::move(out);
    return true;
}

}  // namespace

bool TContourCheck::AnyWrong() const { return std::find(Wrong.begin(), Wrong.end(), 1) != Wrong.end(); }

// ---- Reversal -----------------------------------------------------------------------------

bool ReverseRecords(std::vector<TVectorRecord>& records) {
    std::vector<TVectorRecord> out;
    out.reserve(records.size());
    // With 0 the first record kept can open a contour as 11. A list of several contours comes out
    // with their order reversed too.
    int prev = 0;
    for (size_t i = records.size(); i-- > 0;) {
        if (!AppendReversed(records[i], prev, out)) return false;
    }
    records = std::move(out);
    return true;
}

// Does the work of ReverseRecords with two blocks in memory instead of the whole file. False means
// a file that did not open, a short read or write, or an arc or spline; the target may then hold
// part of the result and must not be used.
bool ReverseVectorFileInto(const std::string& source, const std::string& target) {
    TFileVar in;
    AssignFileChecked(in, source);
    ResetFileChecked(in, sizeof(TVectorRecord), 0);
    if (!in.IsOpen()) return false;
    TFileVar out;
    AssignFileChecked(out, target);
    RewriteFileChecked(out, sizeof(TVectorRecord));
    if (!out.IsOpen()) {
        CloseFileChecked(in);
        return false;
    }
    std::vector<TVectorRecord> block(kReverseBlock), written;
    written.reserve(kReverseBlock);
    bool ok = true;
    // Kept across the blocks, since a contour may lie on both sides of a block boundary.
    int prev = 0;
    auto flush = [&] {
        int32_t done = 0;
        if (!written.empty()) BlockWriteLong(out, written.data(), static_cast<int32_t>(written.size()), done);
        ok = ok && done == static_cast<int32_t>(written.size());
        written.clear();
    };
    // Blocks from the end of the file towards its start; within a block from its end.
    for (int32_t hi = FileSizeChecked(in); hi > 0 && ok;) {
        // Example: 2500 records are read as 1500 to 2499, then 500 to 1499, then 0 to 499.
        const int32_t lo = std::max(hi - kReverseBlock, 0);
        SeekFile(in, lo);
        int32_t done = 0;
        BlockReadLong(in, block.data(), hi - lo, done);
        if (done != hi - lo) {
            ok = false;
            break;
        }
        for (int32_t i = done; i-- > 0 && ok;) {
            if (!AppendReversed(block[static_cast<size_t>(i)], prev, written)) {
                ok = false;
                break;
            }
            // Dropped records make this buffer fill more slowly than the blocks are read, so it is
            // written by its own count and may carry records over into the next block.
            if (written.size() == static_cast<size_t>(kReverseBlock)) flush();
        }
        hi = lo;
    }
    if (ok) flush();
    CloseFileChecked(in);
    CloseFileChecked(out);
    return ok;
}

// The named file is replaced only after a complete reversal. Otherwise the backup, perhaps partly
// written, is overwritten with the flattened contours, turned there and fitted back into the named
// file.
void ReverseContoursOfFile(const std::string& name) {
    const std::string backup = ChangeExtension(name, ".BAK");
    if (ReverseVectorFileInto(name, backup)) {
        ReplaceFileWith(backup, name);
        return;
    }
    FlattenCurvesFile(name, backup, static_cast<uint16_t>(kSensePen), 0);
    ReverseAllContoursOfFileHook(backup, kSensePen);
    FitArcsToFileHook(backup, name, 0, kFitMaxRadius, FitTolerance(), static_cast<float>(2 * std::numbers::pi));
}

// ---- The direction check --------------------------------------------------------------------

bool IsContourCounterClockwise(const TVectorRecord* contour, int32_t count, double& ray, double& limit) {
    // The ray goes back to the caller moved, so that IsOuterContour continues at the same height.
    SettleRay(contour, count, ray);
    double best = kNoCrossing;
    bool down = false;
    for (int32_t i = 0; i + 1 < count; ++i) {
        double x = 0;
        // Only the leftmost crossing counts: there the inside lies to the right, so an edge
        // running down means counterclockwise. For the square (0,0) (4,0) (4,4) (0,4) (0,0) and a
        // ray at 2, the edge at x 4 runs up and the one at x 0 down; the result is true with limit
        // -0.0005.
        if (Crossing(contour[i], contour[i + 1], ray, x) && x < best) {
            best = x;
            down = contour[i].Y > contour[i + 1].Y;
        }
    }
    // Without any crossing this is 9999.9995, which CheckContourSense recognises as no result.
    limit = best - kLimitMargin;
    return down;
}

// Counts the edges of all contours to the left of limit; an even number means outside. For a ring
// with its outer left edge at 0 and its hole starting at 3, the hole has limit 2.9995 and one
// crossing, so it is inner, while the outer contour has none.
bool IsOuterContour(const std::vector<TVectorRecord>& all, double& ray, double limit) {
    if (all.size() < 2) return true;
    SettleRay(all.data(), static_cast<int32_t>(all.size()), ray);
    int crossings = 0;
    for (size_t i = 0; i + 1 < all.size(); ++i) {
        double x = 0;
        if (Crossing(all[i], all[i + 1], ray, x) && x < limit) ++crossings;
    }
    return crossings % 2 == 0;
}

void CheckContourSense(TContourCheck& check, const std::vector<TVectorRecord>& contour, int index) {
    // A closed triangle already has four points, as its start is repeated at the end, so three or
    // fewer enclose nothing. A negative index marks points met before the first contour start.
    if (check.Judged >= kSenseMaxContours || contour.size() <= 3 || index < 0) return;
    // Counted before the test for closure, so Judged also includes open contours, which get no
    // flag.
    ++check.Judged;
    const TVectorRecord& a = contour.front();
    const TVectorRecord& b = contour.back();
    if (!(std::fabs(a.X - b.X) < kClosedGap && std::fabs(a.Y - b.Y) < kClosedGap)) return;
    float minY = a.Y, maxY = a.Y;
    for (const auto& r : contour) {
        const float y = r.Y;
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // Half the height of the contour, so that the ray passes through it and not along its top or
    // bottom.
    double ray = (static_cast<double>(minY) + maxY) / 2;
    double limit = 0;
    const bool ccw = IsContourCounterClockwise(contour.data(), static_cast<int32_t>(contour.size()), ray, limit);
    if (limit >= kNoCrossing - 1) return;
    const bool outer = IsOuterContour(check.Buffer, ray, limit);
    // Grown only when a contour gets a verdict; those skipped in between are filled with 0 and so
    // count as not wrong.
    if (static_cast<size_t>(index) >= check.Wrong.size()) check.Wrong.resize(static_cast<size_t>(index) + 1, 0);
    // Wrong when the two answers differ: a counterclockwise hole or a clockwise outer contour.
    check.Wrong[static_cast<size_t>(index)] = ccw != outer ? 1 : 0;
}

void CheckCharacterContours(const std::string& file, TContourCheck& check) {
    CheckContourRecords(ReadRecordsOf(file, kSenseMaxRecords), check);
}

// Clears earlier results, splits the records into contours and has each one judged against all of
// them. Only the first kSenseMaxRecords records take part.
void CheckContourRecords(const std::vector<TVectorRecord>& records, TContourCheck& check) {
    check = TContourCheck{};
    check.Buffer.assign(records.begin(),
                        records.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(records.size(), kSenseMaxRecords)));
    std::vector<TVectorRecord> contour;
    TVectorRecord start{};
    bool haveStart = false;
    int index = -1;
    for (const TVectorRecord& r : check.Buffer) {
        if (r.Op == op::ContourStart) {
            // Judges the contour collected so far, so it has to come before the index moves on. At
            // the first start the index is still -1 and nothing is judged.
            CheckContourSense(check, contour, index);
            contour.clear();
            start = r;
            haveStart = true;
            ++index;
        } else if (IsLinePoint(r.Op)) {
            // The start is added only when a line point follows, so a start on its own leaves the
            // contour empty.
            if (contour.empty() && haveStart) contour.push_back(start);
            contour.push_back(r);
        }
    }
    // The last contour has no start after it and is judged here.
    CheckContourSense(check, contour, index);
}

// ---- The commands ---------------------------------------------------------------------------

bool CorrectCharacterSense(TFontEditorState& /*state*/, bool showView) {
    // The flattening takes its fineness from these two globals, so they are set for the check and
    // put back straight after it, before any return.
    const int16_t oldPrecision = ArcPrecision;
    const uint8_t oldResolution = CurveResolution;
    ArcPrecision = kCheckArcPrecision;
    CurveResolution = kCheckCurveResolution;
    FlattenCurvesFile(kGlyphWorkFile, kScratchFile, static_cast<uint16_t>(kSensePen), 0);
    ArcPrecision = oldPrecision;
    CurveResolution = oldResolution;
    TContourCheck check;
    CheckCharacterContours(kScratchFile, check);
    if (check.Judged == 0 || !check.AnyWrong()) return false;
    // Only the contours that run the wrong way are turned: reversing all of them would
    // turn a right contour wrong.
    std::vector<TVectorRecord> records = ReadRecordsOf(kGlyphWorkFile, INT32_MAX);
    // Refused when a wrong contour holds arcs or splines; records is then unchanged and is not
    // written.
    if (ReverseWrongContours(records, check)) {
        WriteRecordsTo(kGlyphWorkFile, records);
    } else {
        // Arcs or splines: the flattened character, turned, fitted with arcs again.
        std::vector<TVectorRecord> flat = ReadRecordsOf(kScratchFile, INT32_MAX);
        // The flags were made from this same flattened file, so its contours match them by index.
        ReverseWrongContours(flat, check);
        const std::string turned = ChangeExtension(kGlyphWorkFile, ".BAK");
        WriteRecordsTo(turned, flat);
        FitArcsToFileHook(turned, kGlyphWorkFile, 0, kFitMaxRadius, FitTolerance(),
                          static_cast<float>(2 * std::numbers::pi));
    }
    if (showView) ShowGlyphEditorView();
    return true;
}

// Turns every contour without checking its direction, so a second call turns them back.
void ReverseCharacterContours(TFontEditorState& state) {
    if (state.FontFile.empty() || state.Loaded != kFontLoaded) {
        ShowErrorMessage(kNoFontMessage);
        return;
    }
    ReverseContoursOfFile(kGlyphWorkFile);
    ShowGlyphEditorView();
}

// The check of CorrectCharacterSense on records in memory. Returns 0 when nothing has to be
// turned, 1 when records were corrected, and -1 when a wrong contour holds arcs or splines;
// records is then unchanged and the caller has to take the path through the work file.
int CorrectGlyphRecords(std::vector<TVectorRecord>& records) {
    const int16_t oldPrecision = ArcPrecision;
    const uint8_t oldResolution = CurveResolution;
    ArcPrecision = kCheckArcPrecision;
    CurveResolution = kCheckCurveResolution;
    std::vector<TVectorRecord> flat;
    FlattenGlyphRecords(records.data(), records.size(), flat);
    ArcPrecision = oldPrecision;
    CurveResolution = oldResolution;
    TContourCheck check;
    CheckContourRecords(flat, check);
    if (check.Judged == 0 || !check.AnyWrong()) return 0;
    return ReverseWrongContours(records, check) ? 1 : -1;
}

void CorrectFontSense(TFontEditorState& state) {
    if (state.FontFile.empty() || state.Loaded != kFontLoaded) {
        ShowErrorMessage(kNoFontMessage);
        return;
    }
    LoadFont(state.FontFile);
    if (CurrentFontFile.empty()) return;
    const std::string font = CurrentFontFile.str();
    // Needed in stage 2 to find the end of the old glyph data, whatever length the new data gets.
    const int32_t oldDataSize = GlyphDataSize();
    // A copy: its offsets are rewritten below while glyphs are still being read from the loaded
    // font.
    THzeFontHeader header = CurrentFontHeader;

    // Stage 1: every character decoded, corrected and encoded in memory; a character whose
    // wrong contour holds arcs or splines goes through the glyph work file and the
    // flatten-and-fit path. The progress bar and the editor's sheet follow the characters.
    InitProgressBar(224);
    std::vector<uint8_t> data;
    std::vector<TVectorRecord> records;
    // The last code that had a glyph; 0 means none so far, which also makes the first one draw the
    // sheet at once.
    uint16_t last = 0;
    uint32_t lastDrawn = GetTickCountMs();
    for (uint16_t c = kFirstGlyphCode; c <= kLastGlyphCode; ++c) {
        // Set before the test for a glyph, so a code without one gets the same offset as the next
        // code. If 120 bytes are stored so far and this code is empty, both stand at 120 and its
        // length is 0.
        header.Glyphs[c - kFirstGlyphCode].Offset = static_cast<int32_t>(data.size());
        if (!HasGlyph(c)) continue;
        StepProgressBar(c - kFirstGlyphCode);
        // The sheet follows the characters at most every kSheetRedrawMs: drawn for each of
        // them it would cost more than the pass itself.
        const uint32_t now = GetTickCountMs();
        // The unsigned difference stays right when the millisecond counter wraps round to 0.
        if (last == 0 || now - lastDrawn >= kSheetRedrawMs) {
            ClearGraphicArea();
            DrawGlyphEditorGrid();
            lastDrawn = now;
        }
        state.CurrentCode = c;
        last = c;
        records.clear();
        TGlyphReader reader;
        TVectorRecord r;
        if (reader.Open(c, true))
            while (reader.Next(r)) records.push_back(r);
        // Writing the records out first is what lets CorrectCharacterSense work on this character.
        // It overwrites whatever the work file held before.
        if (CorrectGlyphRecords(records) < 0) {
            WriteRecordsTo(kGlyphWorkFile, records);
            CorrectCharacterSense(state, false);
            records = ReadRecordsOf(kGlyphWorkFile, INT32_MAX);
        }
        uint8_t piece[kLongestGlyphCommand];
        for (const TVectorRecord& record : records) {
            const size_t n = EncodeGlyphRecord(record, true, piece);
            data.insert(data.end(), piece, piece + n);
        }
    }
    // The end mark closes the last glyph: its offset is the total length of the new data.
    header.Glyphs[kGlyphEndMark - kFirstGlyphCode].Offset = static_cast<int32_t>(data.size());

    // Stage 2: the whole new font (with the pair table behind the old glyph data) into a
    // temporary, the old font kept as the backup, then the temporary in its place.
    const std::string temporary = SaveTemporaryName(font);
    RemoveStaleSaveTemporary(font);
    TFileVar made;
    AssignFileChecked(made, temporary);
    RewriteFileChecked(made, 1);
    // Nothing has been changed on disk in the font itself yet, so giving up here leaves it as it
    // was.
    if (!made.IsOpen()) return;
    int32_t done = 0, doneData = 0;
    BlockWriteLong(made, &header, kHzeHeaderSize, done);
    if (!data.empty()) BlockWriteLong(made, data.data(), static_cast<int32_t>(data.size()), doneData);
    bool ok = done == kHzeHeaderSize && doneData == static_cast<int32_t>(data.size());
    if (ok && oldDataSize >= 0) {
        // The old file is cut at the old data size, while the tail is appended behind the new
        // data. The pair table therefore moves when the glyph data has changed in length.
        const int64_t pairStart = static_cast<int64_t>(kHzeHeaderSize) + oldDataSize;
        TFileVar old;
        AssignFileChecked(old, font);
        ResetFileChecked(old, 1, 0);
        if (old.IsOpen()) {
            const int32_t size = FileSizeChecked(old);
            // A font that ends with its glyph data has no tail to copy, and ok stays true.
            if (size > pairStart) {
                std::vector<uint8_t> tail(static_cast<size_t>(size - pairStart));
                SeekFile(old, pairStart);
                int32_t got = 0, put = 0;
                BlockReadLong(old, tail.data(), static_cast<int32_t>(tail.size()), got);
                if (got > 0) BlockWriteLong(made, tail.data(), got, put);
                // A tail read or written only in part fails the whole save, since the new font
                // would otherwise lose kerning pairs.
                ok = got == static_cast<int32_t>(tail.size()) && put == got;
            }
            CloseFileChecked(old);
        }
    }
    CloseFileChecked(made);
    // The temporary is incomplete and is removed; the font file has not been touched up to this
    // point.
    if (!ok) {
        DeleteFileIfExists(temporary);
        return;
    }
    if (!ReplaceFontKeepingBackup(temporary, font)) return;
    // The header in memory still has the offsets from before the correction, which no longer fit
    // the file, so the font is dropped and read again.
    ReleaseFont();
    LoadFont(state.FontFile);
    // The editor shows the last character, as it stands in the font now.
    if (last != 0) ExtractGlyph(kGlyphWorkFile, last);
    // The pass may have left another character in the work file, so the view is drawn only after
    // the last one has been extracted again to match CurrentCode.
    ShowGlyphEditorView();
}

}  // namespace zevo
