/*
 * Fits, edits and configures the sign texts, working on the line records of the sign text file and
 * on the sign layout section instead of keeping texts in memory. FitSignTexts loads the file
 * header into the global SignParams, which the layout calls use, then hands line ranges to one of
 * three mode functions that rewrite the records in place. The range editor goes through a scratch
 * list file that is read back into the sign text file. The dialogs read the section afresh and
 * store it unless cancelled; they do not refit, so new widths or modes reach the lines at the next
 * FitSignTexts call.
 */
#include "signs/SignSetTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/TextSections.h"
#include "core/UndoStore.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "signs/SignSetStore.h"
#include "text/SignText.h"
#include "text/SignTextDrawing.h"
#include "text/TextListFile.h"
#include "ui/ParamForms.h"
#include "ui/RedrawModes.h"
#include "ui/TextLists.h"
#include "ui/ViewFurniture.h"

namespace zevo {

namespace {

constexpr uint8_t kExitCancelled = 3;
constexpr uint8_t kRedrawMode = 2;
constexpr uint16_t kMaxMeasuredLayer = 50;
constexpr int kHeightTableSize = 1000;

constexpr int16_t kMsgRangeCaption = 3797, kMsgRangeFirst = 3798, kMsgRangeLast = 3799;
constexpr int16_t kMsgLimitsCaption = 89;
// The first six follow the order of the values array in RunSignPlateLimitsDialog and the last
// belongs to its yes/no field, so both must be reordered together.
constexpr int16_t kMsgLimits[7] = {2740, 2741, 3800, 3801, 3802, 3803, 2089};
constexpr int16_t kMsgSettingsCaption = 1456;
constexpr int16_t kMsgNumbered = 3804, kMsgFitMode = 3805, kMsgFitPerSign = 3809, kMsgOrder = 3812;
// The position in the list is the stored value, counted from 1: the first text stands for FitMode
// 1. Reordering the texts would change what saved settings mean.
constexpr int16_t kMsgFitModes[3] = {3806, 3807, 3808};
constexpr int16_t kMsgFitPerSignItems[2] = {3810, 3811};
constexpr int16_t kMsgOrders[3] = {3813, 3814, 3815};

TSignSetParams ReadSignSetParams() {
    TSignSetParams p{};
    ReadParamSection(kSignLayoutSection, &p, sizeof p);
    return p;
}

// Records follow the header at a fixed distance. The index is widened before the multiplication so
// that the offset is computed in 64 bits.
int64_t LineAt(int32_t i) { return kSignParamsSize + int64_t{i} * kTextLineRecordSize; }

// A record holds the line and, directly after it, its frame. Success depends on the line alone; a
// short frame is tolerated because the callers clear the frame before they lay the line out.
bool ReadLineAndFrame(TFileVar& f, int32_t i, TTextLine& line, TTextLineFrame& frame) {
    uint32_t done = 0, frameDone = 0;
    SeekFile(f, LineAt(i));
    BlockRead(f, &line, sizeof line, done);
    BlockRead(f, &frame, sizeof frame, frameDone);
    TakeIOResult();
    return done == sizeof line;
}

bool ReadLineOnly(TFileVar& f, int32_t i, TTextLine& line) {
    uint32_t done = 0;
    SeekFile(f, LineAt(i));
    BlockRead(f, &line, sizeof line, done);
    TakeIOResult();
    return done == sizeof line;
}

// Writes the line part of the record and leaves the frame behind it in the file as it was.
void WriteLineOnly(TFileVar& f, int32_t i, const TTextLine& line) {
    uint32_t done = 0;
    SeekFile(f, LineAt(i));
    BlockWrite(f, &line, sizeof line, done);
    TakeIOResult();
}

// The natural length of a line: kind 'V', width factor 1, laid out without drawing.
float MeasureLine(TTextLine& line, TTextLineFrame& frame) {
    // This overwrites the caller's line, so a measured line must not be written back. Modes 2 and
    // 3 therefore read each record again in their second pass, which keeps the stored kind.
    line.Kind = 'V';
    line.WidthFactor = 1.0f;
    ClearTextLineFrame(frame);
    LayoutTextLine(SignParams, line, frame, platform::R2_COPYPEN, 3, false);
    return line.Width;
}

bool TakesPartInMeasuring(const TTextLine& line) { return !IsInvalidTextLine(line) && line.Layer <= kMaxMeasuredLayer; }

// Mode 1: every line compressed to its own length.
void FitEachTextLine(TFileVar& f, int32_t first, int32_t last, int32_t n) {
    for (int32_t i = first; i <= last && i < n; ++i) {
        TTextLine line{};
        TTextLineFrame frame{};
        if (!ReadLineAndFrame(f, i, line, frame)) continue;
        // W plays no part in this mode, and the measuring filter is not applied: invalid lines and
        // lines on high layers are laid out too. What the layout leaves in the line is what gets
        // stored.
        line.Kind = 'T';
        line.WidthFactor = 1.0f;
        ClearTextLineFrame(frame);
        LayoutTextLine(SignParams, line, frame, platform::R2_COPYPEN, 3, false);
        WriteLineOnly(f, i, line);
    }
}

// Mode 2: one factor W / M for all lines when the widest, M, is wider than W.
void FitTextWidthsCommon(TFileVar& f, int32_t first, int32_t last, int32_t n, float w) {
    float widest = 0;
    for (int32_t i = first; i <= last && i < n; ++i) {
        TTextLine line{};
        TTextLineFrame frame{};
        if (!ReadLineAndFrame(f, i, line, frame)) continue;
        if (!TakesPartInMeasuring(line)) continue;
        widest = std::max(widest, MeasureLine(line, frame));
    }
    // Texts that already fit keep their stored factors, which are not reset to 1. For a W of 0 or
    // more this also ends the case where no line was measured, since widest is then still 0 and
    // must not become a divisor.
    if (widest <= w) return;
    for (int32_t i = first; i <= last && i < n; ++i) {
        TTextLine line{};
        if (!ReadLineOnly(f, i, line)) continue;
        // With W = 200 and a widest line of 250 every line gets 0.8. Lines left out of the
        // measuring get the factor as well, so the whole range keeps one look.
        line.WidthFactor = w / widest;
        WriteLineOnly(f, i, line);
    }
}

// The widest line per text height (rounded to 0.001), at most 1000 heights.
struct THeightWidths {
    // Pairs of height key and widest width, searched from the front; each key occurs once.
    std::vector<std::pair<int64_t, float>> Items;

    // Whole thousandths make heights comparable despite float noise: 2.5 and 2.5004 both give key
    // 2500 and share one entry.
    static int64_t Key(float height) { return std::llround(static_cast<double>(height) * 1000.0); }
    void NoteWidthForHeight(float height, float width) {
        const int64_t key = Key(height);
        for (auto& item : Items)
            if (item.first == key) {
                item.second = std::max(item.second, width);
                return;
            }
        // When the table is full a new height is dropped, while heights already listed still get
        // updates. Lines of a dropped height later receive factor 1.
        if (Items.size() < kHeightTableSize) Items.emplace_back(key, width);
    }
    float WidthFactorForHeight(float height, float w) const {
        const int64_t key = Key(height);
        // A height that was not noted, or whose widest width is 0, gives 1, which avoids a
        // division by 0.
        for (const auto& item : Items)
            if (item.first == key) return item.second > 0 ? w / item.second : 1.0f;
        return 1.0f;
    }
};

// Mode 3: per height the factor that makes its widest line exactly W.
void FitTextWidthsByHeight(TFileVar& f, int32_t first, int32_t last, int32_t n, float w) {
    THeightWidths table;
    for (int32_t i = first; i <= last && i < n; ++i) {
        TTextLine line{};
        TTextLineFrame frame{};
        if (!ReadLineAndFrame(f, i, line, frame)) continue;
        if (!TakesPartInMeasuring(line)) continue;
        // The height is taken before measuring because MeasureLine passes the line on by
        // reference, and the second pass looks up the height as stored.
        const float height = line.Height;
        table.NoteWidthForHeight(height, MeasureLine(line, frame));
    }
    for (int32_t i = first; i <= last && i < n; ++i) {
        TTextLine line{};
        if (!ReadLineOnly(f, i, line)) continue;
        // With W = 200, a height whose widest line is 250 gets 0.8 and one whose widest line is
        // 160 gets 1.25. Unlike mode 2 this replaces the factor even when everything already fits.
        line.WidthFactor = table.WidthFactorForHeight(line.Height, w);
        WriteLineOnly(f, i, line);
    }
}

// first and last are 0-based and inclusive, and the mode functions stop at n as well, so a range
// may reach past the end. A mode outside 1..3 changes nothing.
void FitRange(TFileVar& f, uint16_t mode, int32_t first, int32_t last, int32_t n, float w) {
    switch (mode) {
        case 1: FitEachTextLine(f, first, last, n); break;
        case 2: FitTextWidthsCommon(f, first, last, n, w); break;
        case 3: FitTextWidthsByHeight(f, first, last, n, w); break;
        default: break;
    }
}

}  // namespace

void FitSignTexts(bool rowsOnly) {
    const TSignSetParams p = ReadSignSetParams();
    const float w = p.PlateWidth - p.MarginLeft - p.MarginRight;
    TFileVar f;
    if (!OpenSignTextFile(f)) return;
    uint32_t done = 0;
    SeekFile(f, 0);
    // The header has to be in SignParams before any fitting, since the layout calls take it from
    // there and the line count bounds the loops.
    BlockRead(f, &SignParams, sizeof SignParams, done);
    TakeIOResult();
    const int32_t n = std::clamp<int32_t>(+SignParams.LineCount, 0, kMaxTextLines);
    // At least one row, so that a group is never an empty range when RowCount is 0.
    const int32_t rows = std::max<int32_t>(1, +p.RowCount);
    if (rowsOnly) {
        FitRange(f, p.FitMode, 0, rows - 1, n, w);
    } else if (p.FitPerSign == 1 && p.FitMode != 1) {
        // With 3 rows, 8 lines and SignCount 4 the groups are 0..2, 3..5 and 6..8, the last cut to
        // 6..7; the fourth would start at 9 and ends the loop. Lines beyond the last sign's group
        // stay untouched.
        for (int32_t g = 0; g < p.SignCount && g * rows < n; ++g)
            FitRange(f, p.FitMode, g * rows, (g + 1) * rows - 1, n, w);
    } else {
        FitRange(f, p.FitMode, 0, n - 1, n, w);
    }
    CloseFile(f);
    TakeIOResult();
}

void EditSignSetTexts() {
    const TSignSetParams p = ReadSignSetParams();
    // Taken before the list opens, so the snapshot holds the texts as they were before editing.
    TakeUndoSnapshot(kUndoSignTexts);
    ShowTextObjectList(p.NumberedList == 1);
    RedrawView(WorkFilePath(kScratchFile), kRedrawMode);
    LoadSignParams();
    RedrawView(WorkFilePath(kScratchFile), kRedrawMode);
}

bool AskTextRange(int32_t& first, int32_t& last) {
    LoadSignParams();
    // At least 1, so an empty text still gives the form a valid range of 1..1.
    const int32_t n = std::max<int32_t>(1, +SignParams.LineCount);
    first = std::clamp<int32_t>(first, 1, n);
    last = std::clamp<int32_t>(last, first, n);
    TParamForm form{};
    const float top = static_cast<float>(n);
    form[0] = MakeParamField(GetMessageText(kMsgRangeFirst, -39), 'I', 8, static_cast<float>(first), 1.0f, top);
    form[1] = MakeParamField(GetMessageText(kMsgRangeLast, -39), 'I', 8, static_cast<float>(last), 1.0f, top);
    RunParameterFormPlain(GetMessageText(kMsgRangeCaption, -30) + " 1.." + std::to_string(n), form, 2);
    if (ExitCode(form) == kExitCancelled) return false;
    // Each field is limited to 1..n, but the form cannot relate the two. Clamping last from first
    // upwards settles a reversed entry: 5 and 2 become 5..5.
    first = std::clamp<int32_t>(static_cast<int32_t>(std::lround(form[0].Value)), 1, n);
    last = std::clamp<int32_t>(static_cast<int32_t>(std::lround(form[1].Value)), first, n);
    return true;
}

void WriteNumberedTextList(int32_t first, int32_t last) {
    TFileVar f;
    AssignFile(f, WorkFilePath(kTextListFile));
    RewriteText(f);
    for (int32_t k = first; k <= last; ++k) {
        char number[16];
        // Three digits are a minimum width: 7 gives "007:" and 1000 gives "1000:". The buffer has
        // room for any 32-bit number.
        std::snprintf(number, sizeof number, "%03d:", static_cast<int>(k));
        TextWriteLine(f, number);
    }
    CloseFile(f);
    TakeIOResult();
}

void EditSignSetTextRange(bool matrix) {
    TSignSetParams p = ReadSignSetParams();
    int32_t first = matrix ? p.MatrixRangeFirst : p.RangeFirst;
    int32_t last = matrix ? p.MatrixRangeLast : p.RangeLast;
    if (AskTextRange(first, last)) {
        if (matrix) {
            p.MatrixRangeFirst = first;
            p.MatrixRangeLast = last;
        } else {
            p.RangeFirst = first;
            p.RangeLast = last;
        }
        // The range is stored before the list is shown, so it is kept whatever happens to the
        // texts.
        WriteParamSection(kSignLayoutSection, &p, sizeof p);
        const bool numbered = p.NumberedList == 1;
        if (numbered) {
            WriteNumberedTextList(first, last);
        } else {
            // Creating the file anew empties it, so no lines of an earlier list appear.
            TFileVar f;
            AssignFile(f, WorkFilePath(kTextListFile));
            RewriteText(f);
            CloseFile(f);
            TakeIOResult();
        }
        // One row per line of the range, at most 100; the limit also keeps the count within 16
        // bits.
        ShowTextFileLines(75, static_cast<int16_t>(std::min<int32_t>(last - first + 1, 100)), kTextListFile);
        // The list edits a scratch file, so a snapshot here still precedes the change of the sign
        // texts. The stored range counts from 1 and the read-back from 0: 11..20 becomes 10..19.
        TakeUndoSnapshot(kUndoSignTexts);
        ReadTextListFile(SignTextFileName(), false, numbered, first - 1, last - 1);
        LoadSignParams();
    }
    RedrawView(WorkFilePath(kScratchFile), kRedrawMode);
}

bool RunSignPlateLimitsDialog() {
    TSignSetParams p = ReadSignSetParams();
    const float values[6] = {p.PlateWidth, p.PlateHeight, p.MarginLeft, p.MarginBottom, p.MarginRight, p.MarginTop};
    TParamForm form{};
    // The first two fields are the plate sizes, 1 to 10000; the four margins may be 0 and go up to
    // 1000.
    for (int i = 0; i < 6; ++i)
        form[i] = MakeParamField(GetMessageText(kMsgLimits[i], -39), 'S', 8, values[i], i < 2 ? 1.0f : 0.0f,
                                 i < 2 ? 10000.0f : 1000.0f, 3);
    form[6] = MakeYesNoField(GetMessageText(kMsgLimits[6], -39), (PlateMargins.Op1 & 1) != 0, 5);
    RunParameterFormPlain(GetMessageText(kMsgLimitsCaption, -39), form, 7);
    if (ExitCode(form) == kExitCancelled) return false;
    p.PlateWidth = form[0].Value;
    p.PlateHeight = form[1].Value;
    p.MarginLeft = form[2].Value;
    p.MarginBottom = form[3].Value;
    p.MarginRight = form[4].Value;
    p.MarginTop = form[5].Value;
    WriteParamSection(kSignLayoutSection, &p, sizeof p);
    // The yes/no answer lives in bit 0 of Op1; the other bits must survive.
    if (form[6].Value != 0)
        PlateMargins.Op1 = static_cast<uint8_t>(PlateMargins.Op1 | 1);
    else
        PlateMargins.Op1 = static_cast<uint8_t>(PlateMargins.Op1 & ~1);
    PlateRect.X1 = 0;
    PlateRect.Y1 = 0;
    PlateRect.X2 = p.PlateWidth;
    PlateRect.Y2 = p.PlateHeight;
    // PlateMargins holds the margins with reversed sign, unlike the section: a left margin of 10
    // is stored as -10.
    PlateMargins.X1 = -p.MarginLeft;
    PlateMargins.Y1 = -p.MarginBottom;
    PlateMargins.X2 = -p.MarginRight;
    PlateMargins.Y2 = -p.MarginTop;
    ShowWorldRect(PlateRect, kRedrawMode);
    // This must come before the flags, which are set in the store it provides.
    NewSignSetStore();
    SignSetStore->LimitsChanged = 1;
    SignSetStore->RowsNeedDefaults = 1;
    SignSetStore->ColumnsNeedDefaults = 1;
    return true;
}

bool RunSignSetSettingsDialog() {
    TSignSetParams p = ReadSignSetParams();
    auto texts = [](const int16_t* numbers, int count) {
        std::vector<std::string> items;
        for (int i = 0; i < count; ++i) items.push_back(GetMessageText(numbers[i], -20));
        return items;
    };
    TParamForm form{};
    form[0] = MakeYesNoField(GetMessageText(kMsgNumbered, -39), p.NumberedList == 1, 5);
    form[1] = MakeChoiceField(GetMessageText(kMsgFitMode, -39), p.FitMode, texts(kMsgFitModes, 3), 12);
    form[2] = MakeChoiceField(GetMessageText(kMsgFitPerSign, -39), p.FitPerSign, texts(kMsgFitPerSignItems, 2), 12);
    form[3] = MakeChoiceField(GetMessageText(kMsgOrder, -39), p.Arrangement, texts(kMsgOrders, 3), 12);
    RunParameterFormPlain(GetMessageText(kMsgSettingsCaption, -39), form, 4);
    if (ExitCode(form) == kExitCancelled) return false;
    p.NumberedList = static_cast<uint16_t>(std::lround(form[0].Value));
    // The clamp keeps the stored mode within the cases FitRange handles; a 0 would silently turn
    // the fitting off.
    p.FitMode = static_cast<uint16_t>(std::clamp<long>(std::lround(form[1].Value), 1, 3));
    p.FitPerSign = static_cast<uint16_t>(std::clamp<long>(std::lround(form[2].Value), 1, 2));
    p.Arrangement = static_cast<uint16_t>(std::clamp<long>(std::lround(form[3].Value), 1, 3));
    WriteParamSection(kSignLayoutSection, &p, sizeof p);
    return true;
}

void RedrawPlateAndSigns() {
    // The plate is drawn filled, so it has to come before the texts or it would cover them.
    ClearGraphicArea();
    DrawPlate(true);
    DrawSignTexts();
}

}  // namespace zevo
