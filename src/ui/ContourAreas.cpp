#include "ui/ContourAreas.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/GeneralSettings.h"
#include "core/Geometry.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "core/VectorFileChecks.h"
#include "platform/BitmapFiles.h"
#include "ui/Markers.h"
#include "ui/ParamForms.h"
#include "ui/Questions.h"
#include "ui/SpecialDataQuestions.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"

namespace zevo {

namespace {

constexpr uint8_t kRising = 1;
constexpr uint8_t kFalling = 255;
constexpr int kLineRetries = 6;
constexpr int32_t kWholeSweepRecords = 2500;  // fewer records: one band
constexpr int32_t kBandWindow = 1000;
constexpr size_t kBandRecordLimit = 5000;
constexpr double kFirstBandDivisor = 1000.0;
constexpr double kLastBandDivisor = 125.0;
constexpr int16_t kConflictMarker = 13;  // square of half size 3
constexpr uint16_t kAreaFillColour = 5;
constexpr int16_t kClosedPreviewColour = 10;
constexpr int16_t kOpenPreviewColour = 14;
constexpr uint8_t kStepFormCancelled = 3;
constexpr size_t kTurnSenseOptionByte = 104;
constexpr uint8_t kTurnSenseOption = 0x10;
constexpr float kClosedTolerance = 0.001f;
constexpr double kMinAreaStep = 0.001;


// Moves and lines through the records; the first record and op-11 records are moves.
// A negative colour draws in the colour already set.
void DrawContourRecords(const TVectorRecord* records, size_t count, int32_t colour) {
    if (colour >= 0) SetDrawMode(13, static_cast<uint16_t>(colour));
    for (size_t i = 0; i < count; ++i) {
        if (i == 0 || records[i].Op == op::ContourStart)
            MoveToWorld(records[i].X, records[i].Y);
        else
            LineToWorld(records[i].X, records[i].Y);
    }
}

// ---- Scanlines ---------------------------------------------------------------------------

struct Crossing {
    double x;
    uint8_t direction;
};

// The crossings of the line y with the segments that end in an op-10 record. False when
// the line passes through an end of such a segment or the count is odd.
bool CollectCrossings(const TVectorRecord* records, size_t count, double y, size_t limit,
                      std::vector<Crossing>& crossings) {
    crossings.clear();
    for (size_t i = 1; i < count; ++i) {
        const TVectorRecord& b = records[i];
        const TVectorRecord& a = records[i - 1];
        if (b.Op != op::Point || !IsContourOp(a.Op)) continue;
        const double ay = a.Y, by = b.Y;
        if (ay == y || by == y) return false;
        const double x = CrossingXAt(a, b, y);
        if (x == kNoCrossing) continue;
        if (crossings.size() < limit) crossings.push_back({x, by > ay ? kRising : kFalling});
    }
    return crossings.size() % 2 == 0;
}

// The crossings of line y in order of increasing x (equal x: the last found first). A
// vertex or an odd count raises y by nudge and tries again, six times at most; then the
// line has none. The raised y is left in y.
void LineCrossings(const TVectorRecord* records, size_t count, double& y, double nudge, size_t limit,
                   std::vector<Crossing>& crossings) {
    for (int tries = 0;; ++tries) {
        if (CollectCrossings(records, count, y, limit, crossings)) break;
        if (tries == kLineRetries) {
            crossings.clear();
            break;
        }
        y += nudge;
    }
    std::reverse(crossings.begin(), crossings.end());
    std::stable_sort(crossings.begin(), crossings.end(),
                     [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
}

bool IsDrawableX(double x) { return x >= -9999.0 && x <= 10000.0; }

void MarkConflict(double x, double y) {
    SetDrawMode(13, kSenseConflictColour);
    DrawMarker(kConflictMarker, static_cast<float>(x), static_cast<float>(y));
}

struct Sweep {
    uint16_t colour = 0;
    bool check = false;
    double step = 0.0;
    double nudge = 0.0;
    double y = 0.0;
    double area = 0.0;
    bool conflict = false;
    bool cancelled = false;
    std::vector<Crossing> crossings;
};

// The spans of one line: entering to leaving crossing. With check, spans between
// crossings of one direction, and a span entered in the direction the previous one was
// left in, are marked instead of counted.
void DrawSpans(Sweep& s) {
    const float y = static_cast<float>(s.y);
    const Crossing* lastLeave = nullptr;
    for (size_t k = 0; k + 1 < s.crossings.size(); k += 2) {
        const Crossing& enter = s.crossings[k];
        const Crossing& leave = s.crossings[k + 1];
        if (!IsDrawableX(enter.x) || !IsDrawableX(leave.x)) continue;
        if (!s.check) {
            MoveToWorld(static_cast<float>(enter.x), y);
            LineToWorld(static_cast<float>(leave.x), y);
            continue;
        }
        if (lastLeave && lastLeave->direction == enter.direction) {
            MarkConflict(lastLeave->x, s.y);
            MarkConflict(enter.x, s.y);
            s.conflict = true;
        }
        if (enter.direction != leave.direction) {
            SetDrawMode(13, s.colour);
            MoveToWorld(static_cast<float>(enter.x), y);
            LineToWorld(static_cast<float>(leave.x), y);
            s.area += leave.x - enter.x;
        } else {
            MarkConflict(enter.x, s.y);
            MarkConflict(leave.x, s.y);
            s.conflict = true;
        }
        lastLeave = &leave;
    }
}

// Lines from s.y down by the step while above bottom; Escape cancels.
void SweepBand(const std::vector<TVectorRecord>& records, double bottom, Sweep& s) {
    while (s.y > bottom) {
        LineCrossings(records.data(), records.size(), s.y, s.nudge, kMaxLineCrossings, s.crossings);
        DrawSpans(s);
        if (EscapePressed()) {
            s.cancelled = true;
            return;
        }
        const double next = s.y - s.step;
        if (!(next < s.y)) return;  // a step lost in the size of y
        s.y = next;
    }
}

// The records of the band: a record outside the band whose predecessor lies outside on
// the same side is left out, and a left-out stretch is replaced by its last record, so
// the contour keeps its side there. Contour starts are always kept, so that stretches
// never join two contours. False when the band would hold 5000 records or more.
bool CollectBand(TRamFile& ram, double top, double bottom, std::vector<TVectorRecord>& band) {
    band.clear();
    bool havePrevious = false;
    TVectorRecord previous{};
    bool skipped = false;
    TVectorRecord lastSkipped{};
    bool fits = true;
    ForEachRamRecord(ram, kBandWindow, [&](int32_t, const TVectorRecord& r) {
        const bool above = r.Y > top, below = r.Y < bottom;
        const bool sameSide = havePrevious && ((above && previous.Y > top) || (below && previous.Y < bottom));
        if (r.Op != op::ContourStart && sameSide) {
            lastSkipped = r;
            skipped = true;
        } else {
            if (skipped) band.push_back(lastSkipped);
            skipped = false;
            band.push_back(r);
        }
        previous = r;
        havePrevious = true;
        if (band.size() >= kBandRecordLimit) fits = false;
        return fits;
    });
    return fits;
}

std::string MessageLine(int16_t number) { return GetMessageText(number, -40); }

}  // namespace

// ---- Contour collection ----------------------------------------------------------------

void SplitIntoContours(bool& failed, const std::string& name, TRamFile& ram, int16_t closedColour,
                       int16_t openColour) {
    failed = false;
    std::vector<TVectorRecord> contour;
    contour.reserve(1000);

    auto finishContour = [&] {
        if (failed || contour.size() < 2) {
            contour.clear();
            return;
        }
        const TVectorRecord& s = contour.front();
        const TVectorRecord& e = contour.back();
        const float dx = std::fabs(e.X - s.X), dy = std::fabs(e.Y - s.Y);
        const bool closed = dx <= kClosedTolerance && dy <= kClosedTolerance;
        if (closed) {
            if (dx > 0.0f || dy > 0.0f) contour.push_back(TVectorRecord{op::Point, s.X, s.Y, s.Z});
            DrawContourRecords(contour.data(), contour.size(), closedColour);
            size_t done = 0;
            while (done < contour.size() && !failed) {
                const uint16_t part = static_cast<uint16_t>(std::min<size_t>(contour.size() - done, kBlockRecords));
                uint16_t written = 0;
                RamFileWrite(ram, contour.data() + done, part, written);
                if (written != part || ram.Status != 0) failed = true;
                done += part;
            }
        } else {
            DrawContourRecords(contour.data(), contour.size(), openColour);
        }
        contour.clear();
    };

    RamFileSeek(ram, ram.HighWater);
    bool pending = false;
    TVectorRecord pendingStart{};
    uint16_t inBlock = 0;
    // Only ops 10, 11 and 12 take part: an extents head and every other record are passed over.
    const bool opened = ForEachFileRecord(name, [&](const TVectorRecord& r) {
        if (r.Op == op::ContourStart) {
            pending = true;
            pendingStart = r;
        } else if (IsPointOp(r.Op)) {
            if (pending) {
                finishContour();
                contour.push_back(pendingStart);
                pending = false;
            }
            contour.push_back(r);
        }
        if (++inBlock == kBlockRecords) {
            inBlock = 0;
            if (EscapePressed()) failed = true;
        }
        return !failed;
    });
    if (!opened) failed = true;
    if (!failed && EscapePressed()) failed = true;
    if (!failed) finishContour();
    contour.clear();
    if (failed) ShowErrorMessage(kMsgContourFileError);
}

// ---- Sweeps ------------------------------------------------------------------------------

void AnalyseContours(bool& cancelled, TRamFile& ram, uint16_t colour, float step, bool check, double& area) {
    cancelled = false;
    area = 0.0;
    const int32_t count = ram.HighWater;
    if (count <= 0 || !(step > 0.0f) || !std::isfinite(step)) return;

    double lowest = INFINITY, highest = -INFINITY;
    ForEachRamRecord(ram, kBandWindow, [&](int32_t, const TVectorRecord& r) {
        if (IsPointOp(r.Op)) {
            lowest = std::min<double>(lowest, r.Y);
            highest = std::max<double>(highest, r.Y);
        }
        return true;
    });
    if (!(lowest <= highest)) return;
    const double top = std::min<double>(highest, ViewMaxY);
    const double bottom = std::max<double>(lowest, ViewMinY);

    SetDrawMode(13, colour);
    Sweep s;
    s.colour = colour;
    s.check = check;
    s.step = step;
    s.nudge = static_cast<double>(step) / 20.0;
    s.y = top;
    bool gaveUp = false;

    std::vector<TVectorRecord> records;
    if (count < kWholeSweepRecords) {
        records.reserve(static_cast<size_t>(count));
        ForEachRamRecord(ram, kBandWindow, [&](int32_t, const TVectorRecord& r) {
            records.push_back(r);
            return true;
        });
        SweepBand(records, bottom, s);
    } else {
        double divisor = kFirstBandDivisor;
        double bandTop = top;
        while (bandTop > bottom && !s.cancelled) {
            double height = (highest - lowest) / (static_cast<double>(count) / divisor);
            if (!(height > 0.0)) height = bandTop - bottom;
            const double bandBottom = std::max(bandTop - height, bottom);
            // A line may have been raised off a vertex above the band's top: collect with room for it.
            if (!CollectBand(ram, bandTop + (kLineRetries + 1) * s.nudge, bandBottom, records)) {
                divisor /= 2.0;
                if (divisor < kLastBandDivisor) {
                    gaveUp = true;
                    break;
                }
                continue;
            }
            SweepBand(records, bandBottom, s);
            bandTop = bandBottom;
        }
    }

    area = s.area;
    if (s.conflict) ShowErrorMessage(kMsgTurnSenseConflict);
    cancelled = s.cancelled || gaveUp;
}

void DrawTurnSenseButtons() {
    ClearHeader();
    static const char* const kNames[] = {"Leer", "DrehPositiv", "Leer", "DrehNegativ", "Leer"};
    for (int i = 0; i < 5; ++i) DrawBitmapResource(8 + 16 * i, 24, 16, 16, kNames[i], platform::SRCCOPY);
}

void DrawContoursBySense(TRamFile& ram) {
    DrawTurnSenseButtons();
    std::vector<TVectorRecord> all;
    all.reserve(static_cast<size_t>(std::max(ram.HighWater, 0)));
    ForEachRamRecord(ram, kBandWindow, [&](int32_t, const TVectorRecord& r) {
        all.push_back(r);
        return true;
    });
    TRamFile one;
    RamFileInit(one);
    size_t begin = 0;
    while (begin < all.size()) {
        size_t end = begin + 1;
        while (end < all.size() && all[end].Op != op::ContourStart) ++end;
        RamFileSeek(one, 0);
        RamFileTruncate(one);
        uint16_t written = 0;
        for (size_t k = begin; k < end; k += kBlockRecords) {
            const uint16_t part = static_cast<uint16_t>(std::min<size_t>(end - k, kBlockRecords));
            RamFileWrite(one, all.data() + k, part, written);
        }
        const bool positive = IsRamContourOrientedPositive(one);
        DrawContourRecords(all.data() + begin, end - begin,
                           positive ? kPositiveSenseColour : kNegativeSenseColour);
        begin = end;
    }
    RamFileClear(one);
}

void OrderShortPieces(const TVectorArray& array, uint16_t colour, float step) {
    if (array.Records == nullptr || array.Count <= 0 || !(step > 0.0f) || !std::isfinite(step)) return;
    const size_t count = static_cast<size_t>(array.Count);
    double lowest = INFINITY, highest = -INFINITY;
    for (size_t i = 0; i < count; ++i) {
        if (IsPointOp(array.Records[i].Op)) {
            lowest = std::min<double>(lowest, array.Records[i].Y);
            highest = std::max<double>(highest, array.Records[i].Y);
        }
    }
    if (!(lowest <= highest)) return;
    SetDrawMode(13, colour);
    const double nudge = static_cast<double>(step) / 20.0;
    std::vector<Crossing> crossings;
    double y = highest - nudge;
    while (y > lowest) {
        // No limit on the crossings of a line: every one is needed for the pairing.
        LineCrossings(array.Records, count, y, nudge, SIZE_MAX, crossings);
        for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
            MoveToWorld(static_cast<float>(crossings[k].x), static_cast<float>(y));
            LineToWorld(static_cast<float>(crossings[k + 1].x), static_cast<float>(y));
        }
        if (EscapePressed()) return;
        const double next = y - step;
        if (!(next < y)) return;
        y = next;
    }
}

// ---- Commands ------------------------------------------------------------------------------

void ShowContourAreas() {
    if (!PutActiveObjectsBack()) return;
    const std::string layer = CurrentLayerFileName();
    if (GetRecordCount(layer) <= 0) {
        ShowErrorMessage(kMsgNoObjects);
        return;
    }
    if (!ConfirmEditSpecialData(layer, CurrentLayerPen(), kConfirmToolRecords | kConfirm3DPoints | kConfirmStartMarks)) {
        ShowWarning(MessageLine(kMsgSpecialDataRefused));
        return;
    }
    const float pixel = 1.0f / ViewScaleY;
    float step = pixel;
    ClearGraphicArea();
    TRamFile ram;
    RamFileInit(ram);
    bool failed = false;
    SplitIntoContours(failed, layer, ram, kClosedPreviewColour, kOpenPreviewColour);
    if (!failed && ram.HighWater == 0) ShowWarning(MessageLine(kMsgClosedContourCount) + " 0");
    if (!failed && ram.HighWater > 0) {
        float unused2 = 0, unused3 = 0, unused4 = 0;
        uint8_t exitCode = 0;
        EditValuesForm(MessageLine(kMsgAreaStepCaption) + " " + FixedPointText(step, 8, 3),
                       MessageLine(kMsgAreaStepLabel), step, "", unused2, "", unused3, "", unused4, 1, exitCode);
        if (exitCode != kStepFormCancelled) {
            if (!(step >= kMinAreaStep)) step = static_cast<float>(kMinAreaStep);
            if (step > pixel) step = pixel;
            bool cancelled = false;
            double area = 0.0;
            AnalyseContours(cancelled, ram, kAreaFillColour, step, true, area);
            if (!cancelled) {
                DrawContoursBySense(ram);
                area *= step;
                const std::string squared = "\xFD";  // the DOS code page's superscript two
                ShowWarning(MessageLine(kMsgContourArea) + "\r\n= " + FixedPointText(static_cast<float>(area), 0, 4) +
                            " mm" + squared + "\r\n= " + FixedPointText(static_cast<float>(area / 100.0), 0, 4) +
                            " cm" + squared + "\r\n= " +
                            FixedPointText(static_cast<float>(area / 1000000.0), 0, 4) + " m" + squared);
            }
        }
    }
    RamFileClear(ram);
}

void CheckCurrentLayerTurnSense() {
    uint8_t general[kTurnSenseOptionByte + 1] = {};
    ReadParamSection(kGeneralSection, general, sizeof general);
    if ((general[kTurnSenseOptionByte] & kTurnSenseOption) == 0) return;
    // An empty or missing layer file has nothing to fill (and is no file error here).
    const std::string layer = CurrentLayerFileName();
    if (GetFileSizeBytes(layer) < static_cast<int32_t>(sizeof(TVectorRecord))) return;
    if (GetFileContentKinds(layer) != 0) return;
    const uint8_t pen = CurrentLayerPen();
    TRamFile ram;
    RamFileInit(ram);
    bool failed = false;
    SplitIntoContours(failed, layer, ram, pen, pen);
    if (!failed && ram.HighWater > 0) {
        bool cancelled = false;
        double area = 0.0;
        AnalyseContours(cancelled, ram, pen, 1.0f / ViewScaleY, false, area);
    }
    RamFileClear(ram);
}

}  // namespace zevo
