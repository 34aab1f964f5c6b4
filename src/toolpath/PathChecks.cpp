#include "toolpath/PathChecks.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/WorkFiles.h"
#include "text/TextToPaths.h"
#include "toolpath/ContourDirection.h"
#include "toolpath/ContourJoining.h"
#include "toolpath/CrossingGrid.h"
#include "toolpath/PathFiles.h"
#include "toolpath/VectorOptimisation.h"
#include "ui/ChoiceMenus.h"
#include "ui/ContourAreas.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"
#include "ui/SpecialDataQuestions.h"
#include "ui/ViewFurniture.h"

namespace zevo {

TPathCheckResult LastPathCheck;

void ResetPathChecks() { LastPathCheck = TPathCheckResult{}; }

namespace {

constexpr double kMergeDistance = 0.001;
constexpr double kDoubledDistance2 = 0.000001;
constexpr uint16_t kMsgCrossingsFound = 1616;
constexpr uint16_t kMsgDoubledPoints = 1886;
constexpr int16_t kMsgPathCheckDirection = 1060;
constexpr int16_t kMsgCheckForward = 1549;
constexpr int16_t kMsgCheckReversed = 1550;
constexpr int16_t kMsgPathCheckMenu = 1642;
constexpr int16_t kMsgTextLinesWarning = 1645;

bool IsPoint(uint8_t o) { return o == op::Point || o == op::Point3D; }

// The points of the check in file order: the point that opened the file without a contour
// start (if there is one), then the end of every segment.
struct CheckPoints {
    int64_t lone = -1;
    std::vector<TPathSegment> segments;

    size_t size() const { return segments.size() + (lone >= 0 ? 1 : 0); }
    int64_t operator[](size_t n) const {
        if (lone >= 0) {
            if (n == 0) return lone;
            --n;
        }
        return segments[n].B;
    }
};

// Stage: the segments of the check. A contour start begins a new run; a point within
// 0.001 in X and Y of the point before it is merged into that point.
CheckPoints CheckSegments(const RecordList& records) {
    CheckPoints points;
    points.segments.reserve(records.size());
    int64_t previous = -1, start = -1;
    for (int64_t i = 0; i < static_cast<int64_t>(records.size()); ++i) {
        const TVectorRecord& r = records[i];
        if (r.Op == op::ContourStart) {
            previous = start = i;
            continue;
        }
        if (!IsPoint(r.Op)) continue;
        if (previous < 0) {  // only the file's first point can come before every start
            previous = start = points.lone = i;
            continue;
        }
        const TVectorRecord& p = records[previous];
        if (std::fabs(double(r.X) - p.X) <= kMergeDistance && std::fabs(double(r.Y) - p.Y) <= kMergeDistance)
            continue;
        points.segments.push_back({static_cast<int32_t>(previous), static_cast<int32_t>(i), static_cast<int32_t>(start)});
        previous = i;
    }
    return points;
}

// True when point r doubles the earlier point e: e lies in the same or a neighbouring
// column of the merge distance (the caller's part), within that distance in Y, and closer
// than the doubled-point distance.
bool Doubles(const TVectorRecord& r, const TVectorRecord& e) {
    if (!(e.Y >= static_cast<float>(r.Y - kMergeDistance) && e.Y <= r.Y + kMergeDistance)) return false;
    const double ex = double(r.X) - e.X, ey = double(r.Y) - e.Y;
    return ex * ex + ey * ey < kDoubledDistance2;
}

// Stage: the points (their numbers in file order, ascending) that double an earlier point,
// each as often as it doubles one. The points are sorted by their column of the merge
// distance and by Y and swept once: each meets the later entries of its own column and
// the entries of the next column within a window in Y (twice the merge distance, wider
// than any pair Doubles accepts), and the pair is judged as the later point against the
// earlier one. Points with a coordinate that is not finite double nothing and stay out.
std::vector<int32_t> DoublingPoints(const RecordList& records, const CheckPoints& points) {
    struct Entry {
        int64_t column;
        float y;
        int32_t n;  // the index into points
    };
    constexpr double kWindow = 2 * kMergeDistance;
    auto finite = [&](size_t n) { return std::isfinite(records[points[n]].X) && std::isfinite(records[points[n]].Y); };
    auto columnOf = [&](size_t n) { return CellIndex(records[points[n]].X / kMergeDistance); };
    // The entries go into strips of neighbouring columns first (a counting sort, about 64
    // entries to a strip; the strip grows with the column, so the strips keep the order of
    // the columns), then each strip is sorted alone: the order of one sort of all, for less
    // work.
    int64_t lowest = 0, highest = -1;
    size_t count = 0;
    for (size_t n = 0; n < points.size(); ++n) {
        if (!finite(n)) continue;
        const int64_t column = columnOf(n);
        lowest = count == 0 ? column : std::min(lowest, column);
        highest = count == 0 ? column : std::max(highest, column);
        ++count;
    }
    const size_t strips = std::max<size_t>(1, count / 64);
    const double perStrip = (static_cast<double>(highest - lowest) + 1) / static_cast<double>(strips);
    auto stripOf = [&](int64_t column) {
        return std::min(strips - 1, static_cast<size_t>(static_cast<double>(column - lowest) / perStrip));
    };
    std::vector<size_t> stripStart(strips + 1, 0);
    for (size_t n = 0; n < points.size(); ++n)
        if (finite(n)) ++stripStart[stripOf(columnOf(n)) + 1];
    for (size_t k = 0; k < strips; ++k) stripStart[k + 1] += stripStart[k];
    std::vector<Entry> sorted(count);
    {
        std::vector<size_t> fill(stripStart.begin(), stripStart.end() - 1);
        for (size_t n = 0; n < points.size(); ++n) {
            if (!finite(n)) continue;
            const int64_t column = columnOf(n);
            sorted[fill[stripOf(column)]++] = {column, records[points[n]].Y, static_cast<int32_t>(n)};
        }
    }
    for (size_t k = 0; k < strips; ++k)
        std::sort(sorted.begin() + static_cast<std::ptrdiff_t>(stripStart[k]),
                  sorted.begin() + static_cast<std::ptrdiff_t>(stripStart[k + 1]), [](const Entry& a, const Entry& b) {
                      return a.column != b.column ? a.column < b.column : a.y < b.y;
                  });
    std::vector<int32_t> doubling;
    auto judge = [&](const Entry& a, const Entry& b) {
        const Entry& later = a.n > b.n ? a : b;
        const Entry& earlier = a.n > b.n ? b : a;
        if (Doubles(records[points[later.n]], records[points[earlier.n]])) doubling.push_back(later.n);
    };
    const size_t total = sorted.size();
    size_t next = 0;  // the first entry of the next column
    for (size_t first = 0; first < total; first = next) {
        const int64_t column = sorted[first].column;
        next = first;
        while (next < total && sorted[next].column == column) ++next;
        size_t nextEnd = next;
        const bool neighbour = next < total && sorted[next].column == column + 1;
        if (neighbour)
            while (nextEnd < total && sorted[nextEnd].column == column + 1) ++nextEnd;
        size_t low = next;  // the first entry of the next column not below the window
        for (size_t i = first; i < next; ++i) {
            const double y = sorted[i].y;
            for (size_t j = i + 1; j < next && double(sorted[j].y) - y <= kWindow; ++j) judge(sorted[i], sorted[j]);
            if (!neighbour) continue;
            while (low < nextEnd && double(sorted[low].y) < y - kWindow) ++low;
            for (size_t j = low; j < nextEnd && double(sorted[j].y) <= y + kWindow; ++j) judge(sorted[i], sorted[j]);
        }
    }
    std::sort(doubling.begin(), doubling.end());
    return doubling;
}

void StoreMarks(const std::vector<float>& xs, const std::vector<float>& ys) {
    TPathCheckMarks marks{};
    const auto count = static_cast<int16_t>(std::min<size_t>(xs.size(), kMaxStoredMarks));
    marks.Count = count;
    for (int16_t k = 0; k < count; ++k) {
        marks.X[k] = xs[k];
        marks.Y[k] = ys[k];
    }
    WriteParamSection(kPathCheckMarkSection, &marks, sizeof marks);
}

}  // namespace

// ---- Intersection check ---------------------------------------------------------------------

bool CheckPathIntersections(const std::string& fileName, bool stopAtFirst, bool redraw) {
    LastPathCheck = TPathCheckResult{};
    RecordList records;
    LoadRecordList(fileName, records);
    if (records.empty()) return true;
    const CheckPoints points = CheckSegments(records);
    const std::vector<TPathSegment>& segments = points.segments;
    std::vector<float> xs, ys;
    auto add = [&](double x, double y) {
        xs.push_back(static_cast<float>(x));
        ys.push_back(static_cast<float>(y));
        return xs.size() < static_cast<size_t>(kMaxCheckMarks);
    };
    // Stage 1: crossings.
    TCrossingSearch search;
    search.Strict = true;
    search.Stop = [] { return EscapePressed(); };
    bool complete = FindSegmentCrossings(records, segments, static_cast<int64_t>(records.size()), search,
                                         [&](const TSegmentCrossing& c) {
                                             ++LastPathCheck.Crossings;
                                             return add(c.X, c.Y) && !stopAtFirst;
                                         });
    // Stage 2: doubled points, reported point by point in file order, each as often as
    // earlier points double it.
    if (complete) {
        for (const int32_t n : DoublingPoints(records, points)) {
            const TVectorRecord& r = records[points[n]];
            ++LastPathCheck.Doubled;
            if (!add(r.X, r.Y)) {
                complete = false;
                break;
            }
        }
    }
    LastPathCheck.Stopped = !complete;
    StoreMarks(xs, ys);
    if (redraw) RefreshView(2);
    if (LastPathCheck.Crossings > 0 && !stopAtFirst)
        ShowWarning(std::to_string(LastPathCheck.Crossings) + "\r\n" + GetMessageText(kMsgCrossingsFound, -39));
    if (LastPathCheck.Doubled > 0)
        ShowWarning(GetMessageText(kMsgDoubledPoints, -39) + "  " + std::to_string(LastPathCheck.Doubled) + "\r\n" +
                    GetMessageText(kMsgDoubledPoints + 1, -39) + "\r\n" + GetMessageText(kMsgDoubledPoints + 2, -39) + "\r\n" +
                    GetMessageText(kMsgDoubledPoints + 3, -39));
    return !xs.empty() || !complete;
}

// ---- Small loops ------------------------------------------------------------------------------

namespace {

// True when segment a -> b crosses segment d -> c strictly inside both; the point in x, y.
bool Crosses(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& d, const TVectorRecord& c, double& x,
             double& y) {
    const double d1x = double(b.X) - a.X, d1y = double(b.Y) - a.Y;
    const double d2x = double(c.X) - d.X, d2y = double(c.Y) - d.Y;
    const double den = d1y * d2x - d1x * d2y;
    if (den == 0) return false;
    const double s = ((double(c.Y) - a.Y) * d2x - (double(c.X) - a.X) * d2y) / den;
    const double t = ((double(c.X) - a.X) * d1y - (double(c.Y) - a.Y) * d1x) / den;
    if (!(s > 0 && s < 1 && t > 0 && t < 1)) return false;
    x = a.X + s * d1x;
    y = a.Y + s * d1y;
    return true;
}

void CutLoops(RecordList& p, RecordList& out) {
    const auto n = static_cast<int64_t>(p.size());
    const bool closed = n >= 2 && p.front().X == p.back().X && p.front().Y == p.back().Y;
    std::vector<bool> removed(static_cast<size_t>(n), false);
    if (n >= 4) {
        // Indexes 1 .. n-1 taken round the end of a closed contour; an open one ends there.
        auto w = [&](int64_t k, int64_t& index) {
            if (closed) {
                index = k % (n - 1);
                if (index == 0) index = n - 1;
                return true;
            }
            index = k;
            return k <= n - 1;
        };
        for (int64_t b = 1; b <= n - 1; ++b) {
            if (removed[b]) continue;
            for (int step = 2; step <= 4; ++step) {
                int64_t dIndex = 0;
                if (!w(b + step, dIndex)) break;
                if (step > 2 && std::llabs(dIndex - b) <= 1) continue;
                const int64_t cIndex = dIndex - 1;
                double x = 0, y = 0;
                if (!Crosses(p[b - 1], p[b], p[dIndex], p[cIndex], x, y)) continue;
                p[b].X = static_cast<float>(x);
                p[b].Y = static_cast<float>(y);
                for (int k = 1; k < step; ++k) {
                    int64_t r = 0;
                    if (w(b + k, r) && r != b) removed[r] = true;
                }
                break;
            }
        }
    }
    int64_t last = n - 1;
    while (last > 0 && removed[last]) --last;
    TVectorRecord start = p[0];
    start.Op = op::ContourStart;
    if (closed) {
        start.X = p[last].X;
        start.Y = p[last].Y;
    }
    out.push_back(start);
    for (int64_t k = 1; k < n; ++k)
        if (!removed[k]) out.push_back(p[k]);
}

}  // namespace

void RemoveSmallLoops(const std::string& fileName) {
    RecordList records;
    if (!LoadRecordList(fileName, records)) return;
    RecordList out, contour;
    out.reserve(records.size());
    auto flush = [&]() {
        if (!contour.empty()) CutLoops(contour, out);
        contour.clear();
    };
    for (const TVectorRecord& r : records) {
        if (r.Op == op::ContourStart) {
            flush();
            contour.push_back(r);
        } else if (IsPoint(r.Op)) {
            contour.push_back(r);
        }
    }
    flush();
    ReplaceFileWithRecords(fileName, out);
}

void ClearPathCheckMarks() {
    StoreMarks({}, {});
    RefreshView(2);
}

// ---- Commands ----------------------------------------------------------------------------------

void RunPathCheck() {
    const std::string layer = CurrentLayerFileName();
    if (!PutActiveObjectsInto(layer)) return;
    if (!ConfirmEditSpecialData(layer, CurrentLayerPen(), 7)) return;
    const bool texts = CountLayerTextLines(CurrentLayer) > 0;
    const std::string active = WorkFilePath(kActiveObjectsFile);
    std::string file = layer;
    if (texts) {
        ShowWarning(GetMessageText(kMsgTextLinesWarning, -39) + "\r\n" + GetMessageText(kMsgTextLinesWarning + 1, -39) +
                    "\r\n" + GetMessageText(kMsgTextLinesWarning + 2, -39));
        file = active;
    } else if (GetRecordCount(layer) <= 0 && GetRecordCount(active) <= 0) {
        ShowErrorMessage(kMsgNoObjects);
        return;
    }
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = CursorY;
    menu.Title = GetMessageText(kMsgPathCheckDirection, -39);
    menu.Items[0] = GetMessageText(kMsgCheckForward, -39);
    menu.Items[1] = GetMessageText(kMsgCheckReversed, -39);
    RunChoiceMenu(menu);
    if (menu.Choice < 1) return;
    const bool reversed = menu.Choice == 2;
    TakeUndoSnapshot(kUndoCurrentLayer | kUndoSignTexts);
    ClearGraphicArea();
    if (texts) ConvertTextLayersToPaths(active, CurrentLayer);
    if (GetRecordCount(file) <= 0) {
        ShowErrorMessage(kMsgNoObjects);
        return;
    }
    const float area = 0.000508f * 0.000508f;
    OptimiseVectorFile(file, 2, false, 0.001f, 0.001f, area, 0.001f, 0.0005334f, 12);
    JoinOpenContours(file, 0, true, 0.0f);
    if (reversed) ReverseAllContours(file, 12);
    OptimiseVectorFile(file, 2, true, 0.001f, 0.01f, area, 0.001f, 0.0005334f, CurrentLayerPen());
    UpdateCurrentLayerRecordCount();
    CheckPathIntersections(file, false, true);
}

void RunPathCheckMenu() {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = CursorY;
    menu.Title = GetMessageText(kMsgPathCheckMenu, -39);
    menu.Items[0] = GetMessageText(2031, -39);
    menu.ItemPictures[0] = "BAHNCHEC";
    menu.Items[1] = GetMessageText(1093, -39);
    menu.ItemPictures[1] = "BAHNCHEC";
    menu.Items[2] = GetMessageText(1643, -39);
    menu.ItemPictures[2] = "MarkSchnittp";
    menu.Items[3] = GetMessageText(1644, -39);
    menu.ItemPictures[3] = "MarkSpClr";
    RunChoiceMenu(menu);
    switch (menu.Choice) {
        case 1: RunPathCheck(); break;
        case 2: ShowContourAreas(); break;
        case 3: {
            std::string file;
            GetEditSourceName(file);
            if (!file.empty()) CheckPathIntersections(file, false, true);
            break;
        }
        case 4: ClearPathCheckMarks(); break;
        default: break;
    }
}

}  // namespace zevo
