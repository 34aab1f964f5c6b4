/*
 * Works on the active objects' file as a list of records held in memory: one path thins its points
 * and rewrites the file as separate dots, the other copies it to the end of the current layer with
 * a symbol in place of each dot. Both paths load the whole file first and stop if that fails, then
 * write in blocks while drawing, so that the view follows the file. What links them is the dot
 * itself, a start and a point with identical coordinates, which thinning writes and stamping looks
 * for. The menu action wraps stamping in a fixed order: settings, undo snapshot, stamping,
 * clearing of the active objects, recount of the layer.
 */
#include "toolpath/DotRowsAndSymbols.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "core/ActiveObjects.h"
#include "core/ArcPoints.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "ui/ParamForms.h"
#include "ui/ProgressBar.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr uint16_t kRecordSize = sizeof(TVectorRecord);
// One more than may be kept, so reaching it proves there are too many: a file with exactly 4999
// points never gets there and raises no question.
constexpr int kCollectLimit = kMaxDotRowPoints + 1;  // 5000 points end the collection
constexpr uint16_t kWriteBlock = 500;
constexpr uint16_t kDotColour = kColourActiveObjects;
constexpr int16_t kMsgNoActiveObjects = 82;
constexpr int16_t kMsgDotRowTitle = 1095;
constexpr int16_t kMsgDotSpacing = 1096;
constexpr int16_t kMsgTooManyDots = 1097;
constexpr int16_t kMsgKeepFirstDots = 1098;
constexpr int16_t kMsgSymbolKind = 1869;
constexpr int16_t kMsgSymbolWidth = 1870;
constexpr int16_t kMsgSymbolHeight = 1871;
constexpr int16_t kMsgSymbolTitle = 1872;
constexpr uint8_t kFormCancelled = 3;
constexpr uint16_t kUndoLayerAndActive = kUndoCurrentLayer | kUndoActiveObjects;

std::string ActiveFile() { return WorkFilePath(kActiveObjectsFile); }

TVectorRecord Rec(uint8_t o, float x, float y) { return TVectorRecord{o, x, y, 0}; }

TParamField NumberField(int16_t caption, float value, float minimum, float maximum, char kind, uint8_t decimals) {
    return MakeParamField(GetMessageText(caption, -39), kind, 8, value, minimum, maximum, decimals);
}

// The exact float comparison works because ThinDots writes both records from the same values; a
// point even slightly off its start counts as an ordinary line.
bool IsDot(const TVectorRecord& start, const TVectorRecord& point) {
    return start.Op == op::ContourStart && point.Op == op::Point && start.X == point.X && start.Y == point.Y;
}

// Records written through a block of 500 into an open file, each drawn as it goes.
class BlockOutput {
public:
    // Keeps only a reference, so the file must stay open as long as this object is used. There is
    // no flush on destruction: the caller has to call Flush before closing, or up to 499 records
    // are lost.
    explicit BlockOutput(TFileVar& f) : f_(f) { block_.reserve(kWriteBlock); }
    void Put(const TVectorRecord& r) {
        block_.push_back(r);
        if (block_.size() == kWriteBlock) Flush();
    }
    void Flush() {
        if (block_.empty()) return;
        uint16_t written = 0;
        BlockWriteChecked(f_, block_.data(), static_cast<uint16_t>(block_.size()), written);
        block_.clear();
    }

private:
    TFileVar& f_;
    std::vector<TVectorRecord> block_;
};

// True only when every record was read, so a caller about to rewrite the file gives up on a
// partial read instead of losing the rest. An empty file gives true with no records. The file is
// closed before returning, which lets ThinDots open it again for writing.
bool LoadActive(std::vector<TVectorRecord>& r) {
    TFileVar f;
    AssignFileChecked(f, ActiveFile());
    ResetFileChecked(f, kRecordSize, 0);
    if (!f.IsOpen()) return false;
    const int32_t count = std::max<int32_t>(FileSizeChecked(f), 0);
    r.resize(static_cast<size_t>(count));
    int32_t done = 0;
    if (count > 0) BlockReadLong(f, r.data(), count, done);
    CloseFileChecked(f);
    r.resize(static_cast<size_t>(std::max<int32_t>(done, 0)));
    return done == count;
}

}  // namespace

// ---- The dot row ----------------------------------------------------------------------------

bool AskDotSpacing(float& spacing) {
    TParamForm form{};
    form[0] = NumberField(kMsgDotSpacing, spacing, 0.1f, 999.999f, 'S', 3);
    RunParameterFormPlain(GetMessageText(kMsgDotRowTitle, -39), form, 1);
    if (ExitCode(form) == kFormCancelled) return false;
    spacing = form[0].Value;
    return true;
}

// Collects the points, marks those to drop, then writes and redraws the survivors in their old
// order. Contour starts are not collected, so the points of a line also end up as separate dots.
void ThinDots(float d) {
    if (GetRecordCount(ActiveFile()) <= 2) return;
    std::vector<TVectorRecord> r;
    if (!LoadActive(r)) return;

    // The points, each erased from the view, up to the limit.
    SetDrawMode(platform::R2_COPYPEN, PlateColour);
    std::vector<TVectorRecord> points;
    points.reserve(std::min<size_t>(r.size(), kCollectLimit));
    for (const TVectorRecord& x : r) {
        if (x.Op != op::Point) continue;
        points.push_back(Rec(op::Point, x.X, x.Y));
        MoveToWorld(x.X, x.Y);
        LineToWorldMarked(x.X, x.Y);
        if (points.size() == static_cast<size_t>(kCollectLimit)) break;
    }
    if (points.size() == static_cast<size_t>(kCollectLimit)) {
        // Asked before the file is opened for rewriting, so a no leaves its contents intact.
        if (!AskYesNo(GetMessageText(kMsgTooManyDots, 39) + "\r\n" + GetMessageText(kMsgKeepFirstDots, 39))) return;
        points.resize(kMaxDotRowPoints);
    }

    // Flags instead of erasing keep the indexes stable during the double loop and preserve the
    // order of the points.
    std::vector<bool> kept(points.size(), true);
    if (points.size() > 1) {
        StartProgress(static_cast<int32_t>(points.size()));
        for (size_t i = 0; i < points.size(); ++i) {
            StepProgressBar(static_cast<int32_t>(i));
            // A dropped point does not drop others. With d = 1 and points at X 0, 0.8 and 1.6 on
            // one Y, 0.8 goes because of 0, but 1.6 stays, being compared only with 0.
            if (!kept[i]) continue;
            for (size_t j = i + 1; j < points.size(); ++j) {
                // The test is a square, not a circle: with d = 1 a point 0.9 away in both X and Y
                // is dropped although its distance is about 1.27. The comparison is strict, so d =
                // 0 drops nothing, not even duplicates.
                if (kept[j] && std::fabs(points[j].X - points[i].X) < d && std::fabs(points[j].Y - points[i].Y) < d)
                    kept[j] = false;
            }
        }
    }

    TFileVar f;
    AssignFileChecked(f, ActiveFile());
    // Empties the file; from here on the points exist only in memory until they are written back.
    RewriteFileChecked(f, kRecordSize);
    if (!f.IsOpen()) return;
    SetDrawMode(platform::R2_COPYPEN, kDotColour);
    BlockOutput out(f);
    for (size_t i = 0; i < points.size(); ++i) {
        if (!kept[i]) continue;
        const float x = points[i].X, y = points[i].Y;
        out.Put(Rec(op::ContourStart, x, y));
        out.Put(Rec(op::Point, x, y));
        MoveToWorld(x, y);
        LineToWorldMarked(x, y);
    }
    out.Flush();
    CloseFileChecked(f);
}

// ---- Symbols ----------------------------------------------------------------------------------

bool AskSymbolParams(TGeneralSettings& settings) {
    TParamForm form{};
    form[0] = NumberField(kMsgSymbolKind, settings.SymbolKind, 1, 3, 'I', 0);
    form[1] = NumberField(kMsgSymbolWidth, settings.SymbolWidth, 0.01f, 99.999f, 'S', 3);
    form[2] = NumberField(kMsgSymbolHeight, settings.SymbolHeight, 0.01f, 99.999f, 'S', 3);
    RunParameterFormPlain(GetMessageText(kMsgSymbolTitle, -39), form, 3);
    if (ExitCode(form) == kFormCancelled) return false;
    const float kind = form[0].Value;
    // The clamp comes before the cast because converting a float outside 0 to 255 to uint8_t is
    // undefined.
    settings.SymbolKind = static_cast<uint8_t>(std::nearbyint(std::clamp(kind, 0.0f, 255.0f)));
    settings.SymbolWidth = form[1].Value;
    settings.SymbolHeight = form[2].Value;
    return true;
}

// Corners lie at half the size on either side of the origin, so stamping only has to add the dot's
// position. Width 4 and height 2 give a triangle (-2, -1), (2, -1), (0, 1) and back to (-2, -1).
std::vector<TVectorRecord> BuildSymbolTemplate(uint8_t kind, float width, float height) {
    const float w = width / 2, h = height / 2;
    switch (kind) {
        case kSymbolTriangle:
            return {Rec(op::ContourStart, -w, -h), Rec(op::Point, w, -h), Rec(op::Point, 0, h), Rec(op::Point, -w, -h)};
        case kSymbolRectangle:
            return {Rec(op::ContourStart, -w, -h), Rec(op::Point, w, -h), Rec(op::Point, w, h), Rec(op::Point, -w, h),
                    Rec(op::Point, -w, -h)};
        case kSymbolEllipse: {
            // Sized in full first because the arc points are written straight into the vector
            // after the start record; the resize below then cuts it to the start plus the number
            // of points reported.
            std::vector<TVectorRecord> t(kSymbolTemplateRoom);
            t[0] = Rec(op::ContourStart, w, 0);
            int16_t count = 0;
            ArcToPoints(t.data() + 1, count, w, 0, 0, w, h, 0, static_cast<float>(2 * std::numbers::pi));
            t.resize(1 + static_cast<size_t>(std::max<int16_t>(count, 0)));
            return t;
        }
        default:
            return {};
    }
}

// Looks at each record together with the one before it. A contour start is held back until its
// successor shows whether the two form a dot.
void StampSymbolsAtDots(const TGeneralSettings& settings) {
    const std::vector<TVectorRecord> symbol =
        BuildSymbolTemplate(settings.SymbolKind, settings.SymbolWidth, settings.SymbolHeight);
    if (symbol.empty()) return;
    std::vector<TVectorRecord> r;
    if (!LoadActive(r)) return;
    TFileVar f;
    AssignFileChecked(f, CurrentLayerFileName());
    ResetFileChecked(f, kRecordSize, 2);
    // If the layer's file cannot be opened as it is, it is created empty; otherwise the seek below
    // keeps the existing records and appends after them.
    if (!f.IsOpen()) {
        AssignFileChecked(f, CurrentLayerFileName());
        RewriteFileChecked(f, kRecordSize);
        if (!f.IsOpen()) return;
    }
    SeekFile(f, FileSizeChecked(f));
    CheckIOResult();
    const uint16_t pen = CurrentLayerPen();
    SetDrawMode(platform::R2_COPYPEN, pen);
    BlockOutput out(f);
    const auto write = [&](const TVectorRecord& x) {
        out.Put(x);
        DrawVectorRecord(x);
    };
    bool havePrevious = false;
    TVectorRecord p{};
    for (const TVectorRecord& x : r) {
        if (x.Op != op::ContourStart) {
            // Neither record of the dot is written. For a dot at (10, 5) and a template starting
            // at (-2, -1), the symbol starts at (8, 4).
            if (havePrevious && IsDot(p, x)) {
                SetDrawColour(PlateColour);
                MoveToWorld(x.X, x.Y);
                LineToWorldMarked(x.X, x.Y);
                SetDrawColour(pen);
                for (const TVectorRecord& s : symbol) write(TVectorRecord{s.Op, s.X + x.X, s.Y + x.Y, 0});
            } else {
                // The held start goes out just before the first record that follows it. Of two
                // starts in a row only the second can be written, since the first is overwritten
                // in p.
                if (havePrevious && p.Op == op::ContourStart) write(p);
                write(x);
            }
        }
        p = x;
        havePrevious = true;
    }
    FlushPolygon();
    out.Flush();
    CloseFileChecked(f);
}

void SymbolsAtDotsOfActive() {
    // Two records are the least that can hold a dot.
    if (ActiveBufferInUse == 0 || GetRecordCount(ActiveFile()) < 2) {
        ShowErrorMessage(kMsgNoActiveObjects);
        return;
    }
    TGeneralSettings settings{};
    // The whole section is read, changed in three fields and written back, so its other settings
    // keep their values.
    ReadParamSection(kGeneralSection, &settings, sizeof settings);
    if (!AskSymbolParams(settings)) return;
    WriteParamSection(kGeneralSection, &settings, sizeof settings);
    // Taken after the form, so cancelling creates no undo step, and before stamping and clearing,
    // because these change both the layer and the active objects.
    TakeUndoSnapshot(kUndoLayerAndActive);
    StampSymbolsAtDots(settings);
    ClearActiveObjects();
    UpdateCurrentLayerRecordCount();
}

}  // namespace zevo
