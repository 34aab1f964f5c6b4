/*
 * Turns the distance of each relief cell from the contours into a height read from a profile
 * table, and wraps that computation in a dialog tool, a recompute entry and a command hook.
 * ProfileSweepSteps collects the callbacks that RunReliefTool and RecomputeReliefTool work
 * through, all acting on one property record owned by the caller. A computation needs the profile
 * work file written first; ComputeProfileSweep then reads it and either hands over to the float
 * relief or opens a work raster, runs the kernel, closes column gaps, smooths and merges. The
 * kernel scans the contours into row spans and fills them either at once while drawing or
 * afterwards on several threads. CalcErrorCode carries a failure or Esc out of the kernel.
 */
#include "relieftools/ProfileSweepTool.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>

#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefSections.h"
#include "core/ScreenLayout.h"
#include "core/WorkFiles.h"
#include "relief/ActiveObjectsLoading.h"
#include "relief/ProjectFilePaths.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ReliefGapFill.h"
#include "relief/ReliefWork.h"
#include "relief/ScanCrossings.h"
#include "reliefmodel/ContourDistanceRelief.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/ProfileStamping.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ReliefToolServices.h"
#include "relieftools/ContourReliefTool.h"
#include "toolpath/ToolpathServices.h"
#include "ui/ChoiceMenus.h"
#include "ui/StepValues.h"
#include "ui/ViewTransform.h"
#include "platform/SystemInfo.h"

namespace zevo {

namespace {

// Items of the dialog; the combination items start at 9 (with multiply and "AND (Clr)").
constexpr int16_t kSweepCombineFlags = 9 | 128 | 256;
constexpr int16_t kLowerLimitRow = 6;
// One limit for choosing, resolving and storing the profile name, so a name accepted in the dialog
// also fits the stored property.
constexpr size_t kProfileNameLength = 255;
// Rows of the band around the reach of a scan line.
constexpr double kBandMarginRows = 3.0;
// Method menu: codes, pictures, item states.
struct MethodItem {
    // The low two bits of a code choose the method and the bits from 4 up hold the ball weighting
    // k: 50 has low bits 2 and 50 >> 4 = 3, so it is ball with k = 3.
    int32_t Code;
    const char* Picture;
    uint8_t State;
};
// The order is the menu order: ChooseSweepMethod maps choice n to entry n - 1. The codes must fit
// in a byte, because the chosen one is stored as uint8_t; the largest here is 130.
constexpr MethodItem kMethodItems[] = {
    {1, "_VERFSPIEGEL", 1}, {18, "", 2},  {34, "", 2},           {50, "_VERFBALL1", 2}, {66, "", 1},
    {82, "", 1},            {98, "_VERFBALL4", 1}, {114, "", 2}, {130, "_VERFBALL7", 2}, {3, "_VERFSPIEGEL", 1},
};

}  // namespace

// ---- Settings and texts -------------------------------------------------------------------------

void ReadProfileSweepSettings(TProfileSweepProperty& p) {
    // The slots are positional. A value moved here has to move in WriteProfileSweepSettings as
    // well, or saved settings come back in the wrong fields.
    TReliefToolSettings63 s{};
    ReadParamSection(kProfileSweepSection, &s, sizeof s);
    p.LowerLimit = s.Values0[0];
    p.ScaleZ = s.Values0[1];
    p.ScaleX = s.Values0[2];
    p.CombineMode = s.Bytes12[0];
    p.LineKind = s.Bytes12[1];
    p.SupportPointMode = s.Bytes12[2];
    p.PathSmoothing = s.Bytes12[3];
    p.AroundContour = s.Bytes12[4];
}

void WriteProfileSweepSettings(const TProfileSweepProperty& p) {
    // Zeroed first, so the slots this tool does not use are written as 0 and not as stack
    // contents.
    TReliefToolSettings63 s{};
    s.Values0[0] = p.LowerLimit;
    s.Values0[1] = p.ScaleZ;
    s.Values0[2] = p.ScaleX;
    s.Bytes12[0] = p.CombineMode;
    s.Bytes12[1] = p.LineKind;
    s.Bytes12[2] = p.SupportPointMode;
    s.Bytes12[3] = p.PathSmoothing;
    s.Bytes12[4] = p.AroundContour;
    WriteParamSection(kProfileSweepSection, &s, sizeof s);
}

std::string SweepMethodText(int32_t code) {
    if (code == kSweepDirectMean) return GetMessageText(kMsgMethodDirect, -39);
    // Code 34 has low bits 2 and 34 >> 4 = 2, which gives " 2".
    if ((code & 3) == 2) {
        const int32_t k = (code >> 4) & 0x7FF;
        std::string text = " ";
        text += std::to_string(k);
        return text;
    }
    return GetMessageText(kMsgMethodMirror, 10);
}

// ---- The distance-field kernel -------------------------------------------------------------------

void ComputeProfileSweepRaster(std::vector<TVectorRecord>& records, int32_t count, TWorldRect box, bool draw,
                               int32_t columnStep, int32_t methodCode, const TProfileTable& table,
                               TReliefWork& raster, uint8_t aroundContour, float lowerLimit) {
    CalcErrorCode = 0;
    const TReliefHeader h = raster.Header;
    // Without rows there is nothing to write to; the caller sees unchanged cells and CalcErrorCode
    // 0.
    if (raster.RowTable.empty()) return;
    // The loops below index the records up to count, so a count larger than the vector is cut
    // back.
    count = std::min<int32_t>(count, static_cast<int32_t>(records.size()));
    // The frame becomes part of the records and is therefore measured against like any other
    // contour. count has to follow, or the loops would miss it.
    if (aroundContour == 1) {
        int32_t newCount = count;
        AppendFrameContour(records, box, h, newCount, count);
        count = newCount;
    }
    // The distance loops look only at op::Point records, so this has to run before them.
    LinesToPoints(records, count);
    const bool ball = (methodCode & 3) == 2;
    const bool direct = (methodCode & 3) == 3;
    const int32_t k = (methodCode >> 4) & 0x7FF;
    // Sampled points serve the ball method and the mirror method on many records. The direct
    // method works on the records themselves, and a mirror on few records measures its segments
    // exactly.
    const bool support = ball || (!direct && count > kExactSegmentRecords);

    std::vector<TPathPoint> points;
    if (support) {
        auto list = std::make_unique<TPathPointChunks>();
        SamplePathPoints(records.data(), count, *list, h.CellSizeX, 1.0f);
        // A failed sampling is treated like Esc: the scan and the ball rescaling are both skipped.
        if (ReliefStatus != 0) CalcErrorCode = 1;
        // Copied into one contiguous vector, since the band and the sorted copy are walked with
        // plain pointers; the chunks can then be released.
        points.reserve(static_cast<size_t>(list->Total));
        for (int32_t i = 0; i < list->Total; ++i) points.push_back(PathPointAt(*list, i));
        FreePathPointChunks(list->ChunkNumber, *list);
    }
    const double length = table.Length;
    // The search starts one unit beyond the profile's end. With length 10 it starts at 121, and if
    // nothing nearer turns up the distance is 11, which is not below 10, so the cell gets the end
    // height.
    const double start2 = (length + 1.0) * (length + 1.0);
    std::vector<TPathPoint> band;
    double bandLow = -10000.0, bandHigh = -10000.0;
    // Taken only after the frame was appended and the lines converted, because growing the vector
    // may move its storage.
    const TVectorRecord* rec = records.data();

    // The band of the mirror method as a range of points: any range that holds every point
    // within the profile's length of the row gives the same heights (a nearer point than
    // the length decides, a farther one gives the end height either way).
    auto squaredDistance = [&](double x, double y, const TPathPoint* b0, const TPathPoint* b1) -> double {
        double d2 = start2;
        // Exact mirror: each point record closes a segment that begins at the record before it,
        // hence the start at index 1.
        if (!support && !direct) {
            for (int32_t i = 1; i < count; ++i) {
                if (rec[i].Op != op::Point) continue;
                const double ax = rec[i - 1].X, ay = rec[i - 1].Y, bx = rec[i].X, by = rec[i].Y;
                const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
                double e2 = 0;
                // t is the foot of the perpendicular along the segment, 0 at its start and 1 at
                // its end. For (0,0) to (10,0) and the cell (3,4), t = 0.3 and the squared
                // distance is 16. A segment of no length gets -1, which avoids the division and
                // leads to the end point below.
                const double t = l2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / l2 : -1.0;
                if (t >= 0 && t <= 1) {
                    const double px = ax + t * dx - x, py = ay + t * dy - y;
                    e2 = px * px + py * py;
                } else {
                    // Only the end point is measured. In a closed contour the start point is the
                    // end of another segment and gets its turn there.
                    e2 = (bx - x) * (bx - x) + (by - y) * (by - y);
                }
                d2 = std::min(d2, e2);
            }
            return d2;
        }
        // Sampled mirror: the nearest point of the band given by the caller. An empty band leaves
        // the start value and so gives the end height.
        if (!ball && !direct) {
            for (const TPathPoint* p = b0; p != b1; ++p)
                d2 = std::min(d2, (p->X - x) * (p->X - x) + (p->Y - y) * (p->Y - y));
            return d2;
        }
        double s = 0, n = 0;
        // n / s is the harmonic mean of d^4, and its root stands in for a squared distance, since
        // fill takes one more root. Points at distances 1 and 2 give s = 1.0625, n / s = 1.88 and
        // finally d = 1.17, so near points dominate.
        if (direct) {
            for (int32_t i = 0; i < count; ++i) {
                if (rec[i].Op != op::Point) continue;
                const double e2 = (rec[i].X - x) * (rec[i].X - x) + (rec[i].Y - y) * (rec[i].Y - y);
                // A point exactly on the cell centre would divide by zero, so it counts neither in
                // s nor in n.
                if (!(e2 > 0)) continue;
                s += 1.0 / (e2 * e2);
                n += 1;
            }
            return s > 0 ? std::sqrt(n / s) : d2;
        }
        for (const TPathPoint& p : points) {
            const double e2 = (p.X - x) * (p.X - x) + (p.Y - y) * (p.Y - y);
            if (!(e2 > 0)) continue;
            const double q = 1.0 / e2;
            // With q = 1 / d², the sums use d^-6 for k 1 and 6, 16 d^-8 for 2 and 5, d^-2 for 3,
            // d^-8 for 4 and 8, and d^-4 otherwise.
            switch (k) {
                case 1:
                case 6: s += q * q * q; break;
                case 2:
                case 5: s += std::pow(2.0 * q, 4); break;
                case 3: s += q; break;
                case 4:
                case 8: s += q * q * q * q; break;
                default: s += q * q; break;
            }
            n += 1;
        }
        // No usable point left: the start value stands, and the cell gets the end height.
        if (!(s > 0)) return d2;
        // The root is chosen by k separately from the exponent above, so the result grows
        // differently with distance. A single point at distance 2 returns 4 for k = 3 or 4, 8 for
        // k = 1 and 2 for k = 8. The rescaling at the end of the kernel brings the highest cell
        // back to the wanted height.
        if (k == 3) return n / s;
        if (k >= 4 && k <= 7) return std::pow(n / s, 0.25);
        if (k == 8) return std::pow(n / s, 0.125);
        return std::sqrt(n / s);
    };

    if (CalcErrorCode == 0) {
        // At least 1, since fill takes the column number modulo this value.
        const int32_t step = std::max(columnStep, 1);
        const double zStep = h.ZStep;
        int16_t* row = nullptr;
        double rowY = 0;  // the cell centres of the scan line's row
        // Must run before the spans of its scan line, because they write through row and measure
        // from rowY. The band is rebuilt only when the reach of the line leaves it, and the margin
        // rows let several lines share one pass over the points. The parallel path leaves the band
        // empty and takes its ranges from the sorted points.
        auto lineStart = [&](double y) {
            const int32_t k = GridRowAtY(h, static_cast<float>(y));
            row = raster.RowTable[static_cast<size_t>(k)];
            rowY = h.OriginY + static_cast<double>(k) * h.CellSizeY;
            if (draw && support && !ball && (y - length < bandLow || y + length > bandHigh)) {
                bandLow = y - length - kBandMarginRows * h.CellSizeY;
                bandHigh = y + length + kBandMarginRows * h.CellSizeY;
                band.clear();
                for (const TPathPoint& p : points)
                    if (p.Y >= bandLow && p.Y <= bandHigh) band.push_back(p);
            }
        };
        // The cells of one span of a row at rowY; cells are only raised, so spans may be
        // filled in any order.
        auto fill = [&](int16_t* cells, double y0, int32_t c1, int32_t c2, const TPathPoint* b0,
                        const TPathPoint* b1) {
            for (int32_t c = c1; c <= c2; ++c) {
                // Besides every step-th column, the two outermost cells at both ends of a span are
                // computed, so gaps lie between computed cells. With step 3 a span 4 to 14
                // computes 4, 5, 6, 9, 12, 13 and 14. Filling the rest is left to the caller.
                if (c % step != 0 && c > c1 + 1 && c < c2 - 1) continue;
                const double x = h.OriginX + static_cast<double>(c) * h.CellSizeX;
                const double d = std::sqrt(squaredDistance(x, y0, b0, b1));
                double height = table.EndHeight;
                // The table is indexed by whole steps: d = 2.345 with Step 0.01 reads entry 234.
                // The cap guards the last entry, and a Step of 0 keeps the end height instead of
                // dividing by it.
                if (d < length && table.Step > 0)
                    height = table.Heights[std::min<int64_t>(static_cast<int64_t>(d / table.Step), kProfileHeights - 1)];
                // Height units become raw steps: profile height 2.5 plus lower limit 0.5 at ZStep
                // 0.001 gives 3000. The clamp comes before the cast, so an extreme height cannot
                // wrap around in 16 bits.
                const double raw = std::clamp(std::nearbyint((height + lowerLimit) / zStep), -32767.0, 32767.0);
                if (raw > cells[c]) cells[c] = static_cast<int16_t>(raw);
            }
        };
        // Without drawing the spans are gathered in the scan and filled on every core, a row
        // on one thread only; the mirror method then takes its band for each row from the
        // points sorted by Y.
        const bool parallel = !draw;
        // Y is the centre of the row, not the scan line's y, so the deferred fill measures from
        // the same place as the drawing path.
        struct TSpan {
            int32_t Row, C1, C2;
            double Y;
        };
        std::vector<TSpan> spans;
        int32_t rowIndex = 0;
        // Also remembers the row number, as a gathered span outlives the row pointer that is valid
        // for the current line only.
        auto lineStartIndexed = [&](double y) {
            lineStart(y);
            rowIndex = GridRowAtY(h, static_cast<float>(y));
        };
        auto span = [&](double y, int32_t c1, int32_t c2) {
            if (parallel) {
                spans.push_back(TSpan{rowIndex, c1, c2, rowY});
                return;
            }
            // When drawing, the cells are computed at once, so the picture grows with the scan.
            fill(row, rowY, c1, c2, band.data(), band.data() + band.size());
            if (draw) {
                int32_t sx = 0, sy = 0;
                WorldToScreenLong(h.OriginX, static_cast<float>(y), sx, sy);
                DrawReliefCellSpan(h, c1, c2, sy);
            }
        };
        bool escaped = false;
        ScanContourSpans(h, rec, count, box, true, lineStartIndexed, span, escaped);
        if (escaped) CalcErrorCode = 1;
        // Esc during the scan drops the gathered spans, so no cell has been computed by then on
        // this path.
        if (parallel && !escaped && !spans.empty()) {
            std::vector<TPathPoint> sorted;
            if (support && !ball) {
                // Sorted as a copy; the threads only read it, and it must not change while they
                // hold pointers into it.
                sorted = points;
                std::stable_sort(sorted.begin(), sorted.end(),
                                 [](const TPathPoint& a, const TPathPoint& b) { return a.Y < b.Y; });
            }
            const double reach = length + kBandMarginRows * h.CellSizeY;
            // Two binary searches cut out the points within reach of the row. With length 10 and
            // cell height 0.1 the reach is 10.3, so a row at 50 takes the points from Y 39.7 to
            // 60.3.
            auto bandOf = [&](double y0, const TPathPoint*& b0, const TPathPoint*& b1) {
                b0 = b1 = nullptr;
                if (sorted.empty()) return;
                const auto lo = std::lower_bound(sorted.begin(), sorted.end(), y0 - reach,
                                                 [](const TPathPoint& p, double v) { return p.Y < v; });
                const auto hi = std::upper_bound(sorted.begin(), sorted.end(), y0 + reach,
                                                 [](double v, const TPathPoint& p) { return v < p.Y; });
                b0 = sorted.data() + (lo - sorted.begin());
                b1 = sorted.data() + (hi - sorted.begin());
            };
            // Brings all spans of a row together, which the grouping into runs below depends on.
            std::stable_sort(spans.begin(), spans.end(), [](const TSpan& a, const TSpan& b) { return a.Row < b.Row; });
            // Runs of spans of one row.
            std::vector<size_t> firsts;
            for (size_t i = 0; i < spans.size(); ++i)
                if (i == 0 || spans[i].Row != spans[i - 1].Row) firsts.push_back(i);
            // The closing entry lets run r always be firsts[r] up to firsts[r + 1]. Spans in rows
            // 5, 5, 6 give 0, 2, 3, hence two runs.
            firsts.push_back(spans.size());
            const size_t rows = firsts.size() - 1;
            const auto threads = static_cast<size_t>(platform::UsableCpuCount());
            // Eight rows per thread between two looks at the keyboard: larger batches react later
            // to Esc, smaller ones start threads more often.
            const size_t batch = 8 * threads;
            ReliefProgressStart(static_cast<int32_t>(rows));
            for (size_t first = 0; first < rows && CalcErrorCode == 0; first += batch) {
                const size_t last = std::min(rows, first + batch);
                std::vector<std::thread> pool;
                for (size_t t = 0; t < threads; ++t)
                    pool.emplace_back([&, t] {
                        // The rows are dealt out in turn. With 4 threads and first = 32, thread 1
                        // takes runs 33, 37 and so on to 61. A run holds all spans of its row, so
                        // no two threads write to the same row and no lock is needed.
                        for (size_t r = first + t; r < last; r += threads)
                            for (size_t i = firsts[r]; i < firsts[r + 1]; ++i) {
                                const TPathPoint *b0 = nullptr, *b1 = nullptr;
                                bandOf(spans[i].Y, b0, b1);
                                fill(raster.RowTable[static_cast<size_t>(spans[i].Row)], spans[i].Y, spans[i].C1,
                                     spans[i].C2, b0, b1);
                            }
                    });
                // Progress, the Esc query and CalcErrorCode are touched only after all threads
                // have ended, so they stay on the calling thread.
                for (std::thread& th : pool) th.join();
                ReliefProgressStep(static_cast<int32_t>(last));
                // Not asked after the last batch, when the result is already complete.
                if (last < rows && ReliefEscPressed()) CalcErrorCode = 1;
            }
        }
    }

    // The ball means are no true distances, so their heights are stretched to a known peak. With a
    // target of 3000 and a highest cell of 2400, a cell of 1200 becomes 1500. Cells at 0 or below
    // stay as they are, and without a positive cell nothing is scaled, which also keeps m from
    // being a zero divisor.
    if (ball && CalcErrorCode == 0) {
        int16_t m = -32767;
        // Goes over the whole raster and not just the filled spans, so positive heights that were
        // there before the call take part as well.
        for (int16_t v : raster.Cells) m = std::max(m, v);
        if (m > 0) {
            const double target = std::nearbyint((lowerLimit + table.EndHeight) / h.ZStep);
            for (int16_t& v : raster.Cells)
                if (v > 0) v = static_cast<int16_t>(std::clamp(std::nearbyint(v * target / m), -32767.0, 32767.0));
        }
    }
}

void ComputeProfileSweepRaster(bool draw, int32_t columnStep, int32_t methodCode, const TProfileTable& table,
                               TReliefWork& raster, uint8_t aroundContour, float lowerLimit) {
    std::vector<TVectorRecord> records;
    TWorldRect box{};
    int32_t count = 0;
    // Supplies the records, their box and the count that the other overload expects from its
    // caller.
    LoadActiveObjectsBox(records, box, count);
    ComputeProfileSweepRaster(records, count, box, draw, columnStep, methodCode, table, raster, aroundContour,
                              lowerLimit);
}

// ---- The computation ------------------------------------------------------------------------------

void ComputeProfileSweep(uint8_t mode, int32_t columnStep, int32_t smoothingPasses, bool draw, float scaleX,
                         float scaleZ, float lowerLimit, uint8_t aroundContour, int32_t supportPointMode) {
    const std::string profile = WorkFilePath(kProfileWorkFile);
    // The float relief takes the profile points themselves instead of a height table and reports
    // through ReliefStatus, which is copied so that callers can check CalcErrorCode on both paths.
    if (FloatReliefMode != 0) {
        std::vector<TVectorRecord> records;
        TWorldRect box{};
        int32_t count = 0;
        LoadActiveObjectsBox(records, box, count);
        std::vector<TProfilePoint> points;
        ReadProfileFile(profile, points);
        BuildContourDistanceRelief(records, count, points.data(), static_cast<int32_t>(points.size()), scaleX, scaleZ,
                                   aroundContour, box, static_cast<uint16_t>(supportPointMode), lowerLimit, draw,
                                   columnStep, mode);
        CalcErrorCode = ReliefStatus;
        return;
    }
    TReliefWork raster;
    // Filled in by opening and handed back unchanged on closing, so the two calls belong together.
    int32_t snapshotFlag = 0;
    OpenReliefWork(raster, snapshotFlag);
    auto table = std::make_unique<TProfileTable>();
    LoadProfileTable(profile, *table, scaleX, scaleZ);
    if (!raster.RowTable.empty()) {
        ComputeProfileSweepRaster(draw, columnStep, supportPointMode, *table, raster, aroundContour, lowerLimit);
        // Needed only when the kernel left out columns, and done before smoothing, which would
        // otherwise blend in cells not yet computed.
        if (columnStep > 1) {
            FillRowGapsRaw(raster, static_cast<int16_t>(columnStep));
            FillColumnGapsRaw(raster, static_cast<int16_t>(columnStep));
        }
        // The setting is both the number of passes and, limited to 1 to 4, the argument of each
        // pass: 3 runs three passes with 3, while 5 runs five passes with 4.
        for (int32_t i = 0; i < smoothingPasses; ++i)
            SmoothReliefWork(raster, static_cast<int16_t>(std::clamp(smoothingPasses, 1, 4)));
    }
    // Reached after Esc and with an empty row table too, so an opened raster is closed on each way
    // through.
    CloseReliefWork(raster, snapshotFlag, mode);
}

// ---- The tool -------------------------------------------------------------------------------------

namespace {

// The method menu above the mouse; cancelling keeps the code.
void ChooseSweepMethod(uint8_t& code) {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = ScreenWidth;
    menu.Y = static_cast<int16_t>(MouseY - 32);
    menu.Title = GetMessageText(1030, -39);
    int i = 0;
    for (const MethodItem& item : kMethodItems) {
        menu.Items[i] = SweepMethodText(item.Code);
        menu.ItemPictures[i] = item.Picture;
        menu.ItemStates[i] = item.State;
        ++i;
    }
    menu.Choice = 1;
    RunChoiceMenu(menu);
    // i now holds the number of items, so a choice outside the list leaves the code alone. Choice
    // 4 reads entry 3, code 50.
    if (menu.Choice >= 1 && menu.Choice <= i) code = static_cast<uint8_t>(kMethodItems[menu.Choice - 1].Code);
}

// The profile of a computation into "SPVERL.TMP"; false when the file is not usable.
bool PrepareSweepProfile(const std::string& name) {
    // Tested before the conversion, so an unusable file leaves the work file of an earlier
    // computation untouched.
    if (!ProfileFileUsable(name)) return false;
    ConvertToMirrorProfile(name, WorkFilePath(kProfileWorkFile));
    return true;
}

void ComputeFromProperty(const TProfileSweepProperty& p, bool draw) {
    // The work file is rewritten for each computation from the dialog, as the user may have picked
    // another profile since.
    if (!PrepareSweepProfile(p.ProfileFile)) {
        ShowFileNotFoundMessage(p.ProfileFile);
        return;
    }
    ComputeProfileSweep(p.CombineMode, p.LineKind, p.PathSmoothing, draw, p.ScaleX, p.ScaleZ, p.LowerLimit,
                        p.AroundContour, p.SupportPointMode);
}

// The callbacks hold references to p and preview, so both must outlive the returned steps.
TReliefToolSteps ProfileSweepSteps(TProfileSweepProperty& p, TScreenRect& preview) {
    TReliefToolSteps tool;
    tool.Name = "RunProfileSweepTool";
    tool.AcceptedKinds = kObjectsClosed;
    tool.WarningOnWrongKinds = true;
    tool.CombineFlags = kSweepCombineFlags;
    tool.AcceptPicture = "PStuetzpkt";
    tool.Mode = &p.CombineMode;
    tool.SetDefaults = [&p] {
        p = TProfileSweepProperty{};
        ReadProfileSweepSettings(p);
    };
    tool.ReadProperty = [&p](int32_t n) { ReadToolProperty(n, p); };
    tool.Resolve = [&p] { ResolveProjectFile(p.ProfileFile, kProfileNameLength); };
    // Besides testing the profile this writes the work file. The recompute depends on that, since
    // its own Compute reads the file without preparing it.
    tool.InputsReady = [&p] {
        if (PrepareSweepProfile(p.ProfileFile)) return true;
        ShowFileNotFoundMessage(p.ProfileFile);
        return false;
    };
    tool.OpenDialog = [&p, &preview] {
        preview = ReliefToolPreviewBox();
        DrawToolProfilePreview(p.ProfileFile, preview);
    };
    // Cleared on closing, so the box of a closed dialog is not kept as the place to draw in.
    tool.CloseDialog = [&preview] { preview = TScreenRect{}; };
    // Rebuilt from p, so the texts show the current values. Entry i here is item i + 1 in
    // ActOnItem; inserting an entry shifts the cases there and the start of the combination items.
    tool.FillItems = [&p](TChoiceMenu& menu) {
        auto number = [](float v) { return FormatNumber(0, 3, v); };
        menu.Title = GetMessageText(kMsgProfileSweepTitle, -39);
        menu.Items[0] = GetMessageText(kMsgProfileItem, -39);
        menu.ItemPictures[0] = "OEFFNEN";
        menu.Items[1] = GetMessageText(kMsgLowerLimit, -39) + ":" + number(p.LowerLimit);
        menu.ItemPictures[1] = "GrenzeUnten";
        menu.Items[2] = GetMessageText(kMsgSweepColumnStep, -39) + ":" + std::to_string(p.LineKind);
        menu.ItemPictures[2] = "LinieFreihand";
        menu.Items[3] = GetMessageText(kMsgSweepSmoothing, -39) + ":" + std::to_string(p.PathSmoothing);
        menu.ItemPictures[3] = "GlattLinie";
        menu.Items[4] = GetMessageText(kMsgSweepMethod, -39) + ":" + SweepMethodText(p.SupportPointMode);
        menu.ItemPictures[4] = "PStuetzpkt";
        menu.Items[5] = GetMessageText(kMsgSweepScale, -39) + " Z:" + number(p.ScaleZ);
        menu.ItemPictures[5] = "RelLLevel";
        menu.Items[6] = GetMessageText(kMsgSweepScale, -39) + " X:" + number(p.ScaleX);
        menu.ItemPictures[6] = "VerzerrX";
        std::string yesNo;
        GetYesNoText(p.AroundContour == 1 ? 1 : 0, yesNo);
        menu.Items[7] = GetMessageText(kMsgSweepAroundContour, -39) + ":" + yesNo;
        menu.ItemPictures[7] = "_UmKontur";
    };
    tool.ActOnItem = [&p, &preview](int16_t item) {
        uint8_t exitCode = 0;
        switch (item) {
            case 1:
                ChooseToolProfile(p.ProfileFile, kProfileNameLength, preview, 0);
                DrawToolProfilePreview(p.ProfileFile, preview);
                break;
            case 2: EnterToolHeight(GetMessageText(kMsgLowerLimit, -39), p.LowerLimit, kLowerLimitRow, false); break;
            // Cycles 1 to 5 and back to 1; it never reaches 0, as this is the column step.
            case 3: p.LineKind = static_cast<uint8_t>(p.LineKind >= 5 ? 1 : p.LineKind + 1); break;
            // Cycles 0 to 5 and back to 0, where 0 means no smoothing.
            case 4: p.PathSmoothing = static_cast<uint8_t>(p.PathSmoothing >= 5 ? 0 : p.PathSmoothing + 1); break;
            case 5: ChooseSweepMethod(p.SupportPointMode); break;
            case 6:
                InputValueStepped(GetMessageText(kMsgSweepScale, -39) + " Z", kLowerLimitRow, p.ScaleZ, -9999, 9999,
                                  0.1f, exitCode);
                break;
            case 7:
                InputValueStepped(GetMessageText(kMsgSweepScale, -39) + " X", kLowerLimitRow, p.ScaleX, -9999, 9999,
                                  0.1f, exitCode);
                break;
            case 8: p.AroundContour = p.AroundContour == 1 ? 0 : 1; break;
            default: break;
        }
    };
    // Only the empty name is refused here; whether the file can be used is tested when the profile
    // is prepared. The settings are saved only past this test, so a refused dialog leaves the
    // stored ones as they were.
    tool.CheckAccept = [&p] {
        if (p.ProfileFile.empty()) {
            ShowWarning(GetMessageText(kMsgChooseProfileFirst, -39));
            return false;
        }
        WriteProfileSweepSettings(p);
        return true;
    };
    tool.JoinBeforeCompute = true;
    tool.SeparateContoursForRecompute = false;
    tool.Compute = [&p](bool draw) { ComputeFromProperty(p, draw); };
    // The name has to be converted before the write, because the property is stored with whatever
    // p holds at that moment.
    tool.WriteProperty = [&p] {
        ProjectRelativePli(p.ProfileFile, kProfileNameLength);
        WriteToolProperty(WorkFilePath(kActiveObjectsFile), p);
    };
    return tool;
}

// These two wrappers fix the run flag, since the entries they are registered for are given plain
// functions without it.
void EditProfileSweep() { RunProfileSweepTool(0); }
void RunProfileSweepCommand() { RunProfileSweepTool(1); }

}  // namespace

void RunProfileSweepTool(uint16_t newApplication) {
    // Both live in this frame until RunReliefTool returns, which keeps the references in the
    // callbacks valid.
    TProfileSweepProperty params;
    TScreenRect preview;
    RunReliefTool(ProfileSweepSteps(params, preview), newApplication);
}

void RecomputeProfileSweep(int32_t n) {
    TProfileSweepProperty params;
    TScreenRect preview;
    TReliefToolSteps tool = ProfileSweepSteps(params, preview);
    // Replaces the dialog's Compute, which would convert the profile again and show its own
    // message; the work file must already be written when this runs.
    tool.Compute = [&params](bool draw) {
        ComputeProfileSweep(params.CombineMode, params.LineKind, params.PathSmoothing, draw, params.ScaleX,
                            params.ScaleZ, params.LowerLimit, params.AroundContour, params.SupportPointMode);
    };
    RecomputeReliefTool(tool, n);
}

// Has to run before the function list or command 1722 can reach this tool.
void RegisterProfileSweepHooks() {
    RegisterReliefToolEntries(kProfileSweepOp, EditProfileSweep, RecomputeProfileSweep);
    RunProfileSweepCommandHook = RunProfileSweepCommand;
}

}  // namespace zevo
