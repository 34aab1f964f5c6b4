/*
 * Sets rhinestones along contours, thins out those that lie too close and appends the rest to a
 * layer file, and can turn the points of a layer into circles or drilling cycles. The layout menu
 * picks the command. A line layout checks the active objects, lets the user edit the stored
 * settings, takes an undo snapshot and then runs source records through a stone list into the
 * layer. The circle and drilling commands instead read the layer's points and rewrite that same
 * layer. Removal only marks stones with a negative size, and the writer skips those. The commands
 * here end in a shared step that clears the status line and error code and refreshes the view.
 */
#include "image/RhinestoneLayouts.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "core/ArcPoints.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/Geometry.h"
#include "core/MachiningSections.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ToolRecord.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/VectorFileChecks.h"
#include "core/WorkFiles.h"
#include "image/RhinestoneAreaLayouts.h"
#include "image/RhinestonePhoto.h"
#include "machining/FeatureToolHeader.h"
#include "machining/LayerPathBlock.h"
#include "core/ActiveObjects.h"
#include "toolpath/DrillCycles.h"
#include "toolpath/PathEndEdits.h"
#include "ui/ChoiceMenus.h"
#include "ui/HelpViewer.h"
#include "ui/ParamForms.h"
#include "ui/PictureArchive.h"
#include "ui/PictureParamDialog.h"
#include "ui/RedrawModes.h"
#include "ui/SpecialDataQuestions.h"
#include "ui/StatusLine.h"

namespace zevo {

namespace {

constexpr uint8_t kRefreshAfterLayout = 2;
constexpr uint8_t kExitCancelled = 3;
constexpr float kClosedTolerance = 0.01f;
constexpr const char* kMenuPicture = "_BildDat1.gif";

std::string Message(int16_t number) { return GetMessageText(number, -39); }

// The struct is read and written as raw bytes over its full size, so its field order is also the
// stored format. It starts zeroed, so bytes the read leaves untouched are 0.
TRhinestoneSettings ReadSettings() {
    TRhinestoneSettings s{};
    ReadParamSection(kRhinestoneSection, &s, sizeof s);
    return s;
}

void WriteSettings(const TRhinestoneSettings& s) { WriteParamSection(kRhinestoneSection, &s, sizeof s); }

// The common end of every layout.
void EndLayout() {
    ClearStatusLine();
    CalcErrorCode = 0;
    RefreshView(kRefreshAfterLayout);
}

// Must follow every rewrite of a layer, since LayerRecordCount is a cached count taken from the
// file. Numbers outside 0 to 50 are ignored, which keeps the index within the range used here.
void RecountLayer(int16_t layer) {
    if (layer < 0 || layer > 50) return;
    LayerRecordCount[layer] = GetRecordCount(LayerFileName(layer));
}

}  // namespace

// The helpers above have internal linkage; these wrappers give other source files a name to call
// them by.
void EndRhinestoneLayout() { EndLayout(); }
void RecountRhinestoneLayer(int16_t layer) { RecountLayer(layer); }
void WriteRhinestoneSettings(const TRhinestoneSettings& settings) { WriteSettings(settings); }

// ---- Stones along contours ---------------------------------------------------------------------

std::vector<TVectorRecord> PlaceStonesAlongContour(const std::vector<TVectorRecord2D>& points, float growth,
                                                   float spacing, int16_t mode, bool* shrunk) {
    // Walks the polyline by arc length: cumulative[i] is the distance from the start to point i,
    // and t moves on by one gap per stone. The result is empty for fewer than 2 points, a spacing
    // that is not positive (NaN included) or a length below 0.01.
    std::vector<TVectorRecord> out;
    if (shrunk) *shrunk = false;
    const size_t n = points.size();
    if (n < 2 || !(spacing > 0)) return out;
    std::vector<double> cumulative(n, 0.0);
    for (size_t i = 1; i < n; ++i)
        cumulative[i] = cumulative[i - 1] + std::hypot(double(points[i].X) - points[i - 1].X,
                                                       double(points[i].Y) - points[i - 1].Y);
    const double length = cumulative[n - 1];
    if (length < 0.01) return out;

    const bool constant = std::fabs(growth - 1.0f) <= 0.001f;
    // Fitting divides the length into equal gaps, which makes sense only for a constant spacing,
    // so a growing one falls back to mode 0. There the spacing is used as given and a remainder
    // may stay at the end: length 10 and spacing 3 give stones at 0, 3, 6 and 9.
    if (!constant) mode = 0;
    double step = spacing;
    if (mode >= 1 && mode <= 3) {
        // Modes 1 to 3 stretch or squeeze the gap so that a whole number fits: the nearest, the
        // next lower or the next higher number. Length 10.3 and spacing 1 give 10 gaps of 1.03 in
        // modes 1 and 2, but 11 gaps of about 0.936 in mode 3. Mode 3 forgives an excess of up to
        // 0.05 gaps, so length 10.03 still gets 10.
        const double q = length / spacing;
        double count = 0;
        if (mode == 1) count = std::nearbyint(q);
        else if (mode == 2) count = std::trunc(q);
        else count = q - std::trunc(q) <= 0.05 ? std::nearbyint(q) : std::trunc(q) + 1;
        // A contour shorter than the spacing can round to 0 gaps; at least one keeps the division
        // below valid and puts a stone at each end.
        count = std::max(count, 1.0);
        step = length / count;
        cumulative[n - 1] += 0.002;  // the end point is reached despite rounding
    }
    bool growing = !constant;
    // Lower bound for a shrinking gap. Without it the step could reach zero or turn negative, and
    // t would never get to the end of the contour.
    const double minimum = 0.01 * spacing;
    size_t segment = 1;
    for (double t = 0; t <= length + 0.002;) {
        while (segment < n - 1 && cumulative[segment] < t) ++segment;
        // segment never moves back because t only rises, so the whole walk passes over the points
        // once. Repeated points make a segment of length 0; f is then 0 instead of a division by
        // zero.
        const double a = cumulative[segment - 1], b = cumulative[segment];
        const double f = b > a ? std::clamp((t - a) / (b - a), 0.0, 1.0) : 0.0;
        const TVectorRecord2D& p = points[segment - 1];
        const TVectorRecord2D& q = points[segment];
        out.push_back(TVectorRecord{op::Point, static_cast<float>(p.X + f * (double(q.X) - p.X)),
                                    static_cast<float>(p.Y + f * (double(q.Y) - p.Y)), 0.0f});
        // The stones placed so far are kept and returned; only the rest of the contour is dropped.
        if (static_cast<int32_t>(out.size()) >= kStoneListSize) {
            ShowWarning(Message(kMsgStoneLimit));
            break;
        }
        t += step;
        // A growing spacing: the first gap is the spacing itself, every later one grows.
        if (growing) {
            // The growth is added to the gap, not multiplied: spacing 2 and growth 1.2 give gaps
            // of 2, 2.2 and 2.4, so stones at 0, 2, 4.2 and 6.6. A growth below 1 shrinks the gaps
            // by the same rule.
            step += growth - 1.0;
            if (minimum > step) {
                step = minimum;
                // From here on the gap stays at the minimum, so the warning appears once per
                // contour at most.
                growing = false;
                if (shrunk) *shrunk = true;
                ShowWarning(Message(kMsgSpacingKeptConstant));
            }
        }
    }
    return out;
}

// Splits the records into contours at each ContourStart and appends the stones of each to the
// list, which may already hold some. Records other than starts and points are skipped, so the
// points on either side of them are joined by a straight line.
void PlaceStonesAlongFile(const TRhinestoneSettings& settings, const std::string& source, TStoneList& stones) {
    const std::vector<TVectorRecord> records = LoadVectorRecords(source);
    if (records.size() < 2) return;
    // Once set, further contours are discarded without being placed, so the limit message below is
    // not repeated for each of them.
    bool full = static_cast<int32_t>(stones.size()) >= kStoneListSize;
    std::vector<TVectorRecord2D> contour;
    auto process = [&] {
        if (full || contour.size() < 2) {
            contour.clear();
            return;
        }
        std::vector<TVectorRecord> placed = PlaceStonesAlongContour(contour, settings.SpacingGrowth,
                                                                    settings.StoneSpacing, settings.SpacingMode);
        contour.clear();
        // On a closed contour the last stone can land on the first, and one of the two has to go.
        // A square of side 10 with spacing 5 gives 9 positions, the ninth back at the start, so 8
        // stones remain. A single stone is its own first and last and must stay, hence the size
        // test.
        if (placed.size() > 1) {
            const TVectorRecord& first = placed.front();
            const TVectorRecord& last = placed.back();
            if (std::hypot(last.X - first.X, last.Y - first.Y) < kClosedTolerance) placed.pop_back();
        }
        for (const TVectorRecord& p : placed) {
            if (static_cast<int32_t>(stones.size()) >= kStoneListSize) {
                full = true;
                ShowWarning(Message(kMsgStoneLimit));
                return;
            }
            stones.push_back(TStone{p.X, p.Y, 1.0f});
        }
    };
    for (const TVectorRecord& r : records) {
        if (r.Op == op::ContourStart) {
            process();
            contour.push_back(TVectorRecord2D{op::Point, r.X, r.Y});
        } else if (r.Op == op::Point || r.Op == op::Point3D) {
            contour.push_back(TVectorRecord2D{op::Point, r.X, r.Y});
        }
    }
    // No start record follows the last contour, so it has to be handled here.
    process();
}

// ---- Overlaps ------------------------------------------------------------------------------------

void RemoveOverlappingStonesPairwise(TStoneList& stones, float diameter) {
    // Compares every pair and marks the earlier stone of a close one, so the later stone wins. A
    // partner counts even if it is marked itself afterwards: stones at 0, 1 and 2 with diameter
    // 1.5 lose the first two. Stones exactly one diameter apart both stay.
    const double d2 = double(diameter) * diameter;
    for (size_t i = 0; i < stones.size(); ++i)
        for (size_t j = i + 1; j < stones.size(); ++j) {
            const double dx = double(stones[j].X) - stones[i].X, dy = double(stones[j].Y) - stones[i].Y;
            if (dx * dx + dy * dy < d2) {
                stones[i].Size = -1;
                break;
            }
        }
}

void RemoveOverlappingStones(TStoneList& stones, float diameter) {
    // Marks by the same rule as the pairwise version, the earlier stone of a close pair going, but
    // compares only stones in neighbouring grid cells. The list keeps its length and order;
    // removed stones just get Size -1.
    const size_t n = stones.size();
    if (n < 2 || !(diameter > 0)) return;
    const double d2 = double(diameter) * diameter;
    // A uniform grid over the stones' extents whose cells are at least the diameter wide:
    // a stone's partners then lie in its own and the eight neighbouring cells. The cells
    // are widened while the grid would hold more than about two cells per stone.
    // A stone off the finite plane is nobody's partner (its distances never compare).
    auto finite = [](const TStone& s) { return std::isfinite(s.X) && std::isfinite(s.Y); };
    double minX = HUGE_VAL, maxX = -HUGE_VAL, minY = HUGE_VAL, maxY = -HUGE_VAL;
    for (const TStone& s : stones) {
        if (!finite(s)) continue;
        minX = std::min(minX, double(s.X));
        maxX = std::max(maxX, double(s.X));
        minY = std::min(minY, double(s.Y));
        maxY = std::max(maxY, double(s.Y));
    }
    // No stone had finite coordinates, so there are no extents to lay a grid over.
    if (minX > maxX) return;
    double cell = diameter;
    // Keeps the grid small when few stones are spread far apart. With 100 stones over 50 x 50 and
    // diameter 1 the limit is 216: cells of 1 give 51 x 51 = 2601, cells of 2 give 676, and cells
    // of 4 give 13 x 13 = 169, which is accepted. Doubling never takes a cell below the diameter,
    // so the eight-neighbour rule holds.
    const double cellLimit = 2.0 * static_cast<double>(n) + 16;
    auto cellsAcross = [&](double extent) { return std::floor(extent / cell) + 1; };
    while (cellsAcross(maxX - minX) * cellsAcross(maxY - minY) > cellLimit) cell *= 2;
    const auto columns = static_cast<size_t>(cellsAcross(maxX - minX));
    const auto rows = static_cast<size_t>(cellsAcross(maxY - minY));
    constexpr uint32_t kNoCell = UINT32_MAX;
    std::vector<uint32_t> cellOf(n, kNoCell);
    // Built as a counting sort: each cell's count goes one place further on, and the running sum
    // then makes start[c] to start[c + 1] the range of cell c in members. Counts of 2, 0 and 3
    // become 0, 2, 2 and 5.
    std::vector<uint32_t> start(columns * rows + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        if (!finite(stones[i])) continue;
        const auto cx = std::min(columns - 1, static_cast<size_t>((stones[i].X - minX) / cell));
        const auto cy = std::min(rows - 1, static_cast<size_t>((stones[i].Y - minY) / cell));
        cellOf[i] = static_cast<uint32_t>(cy * columns + cx);
        ++start[cellOf[i] + 1];
    }
    for (size_t c = 0; c < columns * rows; ++c) start[c + 1] += start[c];
    // Each cell's stones in list order (filled by increasing index).
    std::vector<uint32_t> members(start.back());
    {
        // A copy of the range starts serves as write positions, because start itself is still
        // needed for the search below.
        std::vector<uint32_t> fill(start.begin(), start.end() - 1);
        for (size_t i = 0; i < n; ++i)
            if (cellOf[i] != kNoCell) members[fill[cellOf[i]]++] = static_cast<uint32_t>(i);
    }
    for (size_t i = 0; i < n; ++i) {
        if (cellOf[i] == kNoCell) continue;
        const size_t cx = cellOf[i] % columns, cy = cellOf[i] / columns;
        const double x = stones[i].X, y = stones[i].Y;
        // One close later stone is enough, so the search stops at the first. The order in which
        // the cells are visited therefore does not affect which stones are marked.
        bool close = false;
        for (size_t gy = cy > 0 ? cy - 1 : 0; gy <= std::min(rows - 1, cy + 1) && !close; ++gy)
            for (size_t gx = cx > 0 ? cx - 1 : 0; gx <= std::min(columns - 1, cx + 1) && !close; ++gx) {
                const size_t c = gy * columns + gx;
                // Only later stones count: start behind i in the ordered cell list.
                auto j = std::upper_bound(members.begin() + start[c], members.begin() + start[c + 1],
                                          static_cast<uint32_t>(i));
                for (const auto end = members.begin() + start[c + 1]; j != end; ++j) {
                    const double dx = double(stones[*j].X) - x, dy = double(stones[*j].Y) - y;
                    if (dx * dx + dy * dy < d2) {
                        close = true;
                        break;
                    }
                }
            }
        if (close) stones[i].Size = -1;
    }
}

// ---- Writing -------------------------------------------------------------------------------------

void WriteStonesToLayer(const TStoneList& stones, const std::string& layerFile) {
    // Appends to the layer, creating the file first if need be. Each stone becomes a ContourStart
    // and a Point at the same place, so a reader that takes only the start records, as LayerPoints
    // does, gets one point per stone. If no channel opens, nothing is written.
    EnsureFileExists(layerFile);
    uint8_t channel = 0;
    OpenChannel(layerFile, 1, channel, 2);
    if (channel == 0) return;
    // Lives until the function returns and so spans every flush; RecordBuffer is not local to this
    // function.
    const RecordBufferHold hold;
    SeekChannelEnd(channel);
    uint16_t held = 0, written = 0;
    auto flush = [&] {
        if (held > 0) WriteChannel(channel, held, written);
        held = 0;
    };
    for (const TStone& s : stones) {
        // Skips the stones marked by the overlap removal.
        if (!(s.Size > 0)) continue;
        RecordBuffer[held++] = TVectorRecord{op::ContourStart, s.X, s.Y, 0.0f};
        RecordBuffer[held++] = TVectorRecord{op::Point, s.X, s.Y, 0.0f};
        if (held >= kBlockRecords) flush();
    }
    // Writes the last, partly filled block, which the loop leaves in the buffer.
    flush();
    CloseChannel(channel);
}

void PlaceRhinestones(const TRhinestoneSettings& settings, const std::string& source, const std::string& layerFile) {
    // Overlaps are removed only after all contours are placed, so stones of different contours are
    // compared too. Stones already in the layer file are not part of the list and are not
    // compared.
    TStoneList stones;
    stones.reserve(1024);
    PlaceStonesAlongFile(settings, source, stones);
    RemoveOverlappingStones(stones, settings.StoneDiameter);
    WriteStonesToLayer(stones, layerFile);
}

void FinishLayoutSettings(TRhinestoneSettings& s) {
    s.RowFactor = 1.0f;
    s.StoneSizeMode = 0;
    s.StoneSizeFactor = 1.0f;
    // Keeps the diameter at least 0.01 below the spacing, so stones exactly one spacing apart pass
    // the overlap test. Spacing 3 with diameter 4 is stored as 2.99.
    s.StoneDiameter = std::min(+s.StoneDiameter, s.StoneSpacing - 0.01f);
}

// ---- The commands --------------------------------------------------------------------------------

TestSeam<void(TChoiceMenu& menu)> RhinestoneMenuSeam{[](TChoiceMenu& menu) { RunChoiceMenuEx(menu, 23, 0, 0, 2); }};

int16_t RunRhinestoneLayoutMenu() {
    DeleteFileIfExists(kMenuPicture);
    ExtractArchivePicture("ZVSBiPrg.DAT", "RhinestonePic1.gif", kMenuPicture);
    // A missing or tiny file counts as a failed extraction, and the menu then appears without its
    // picture.
    const bool picture = GetFileSizeBytes(kMenuPicture) >= 50;
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.Title = Message(kMsgRhinestoneLayouts);
    // The order matters: entry i is reported as choice i + 1, and RunRhinestoneLayouts switches on
    // that number. The seventh entry is the help and is dealt with here.
    const struct {
        int16_t message;
        const char* picture;
    } items[] = {{kMsgLineLayout, "_RS_Strecke"},     {kMsgAreaLayout, "_RS_Flaeche"},
                 {kMsgRasterLayout, "_RS_Raster"},    {kMsgPatternLayout, "_RS_FlaechF"},
                 {kMsgPointsToCircles, "_RS_KREISE"}, {kMsgPointsToDrilling, "_RS_Bohrzyklen"},
                 {1154, "HILFE_W"}};
    for (int i = 0; i < 7; ++i) {
        menu.Items[i] = Message(items[i].message).substr(0, 49);
        menu.ItemPictures[i] = items[i].picture;
    }
    menu.ItemStates[4] = 33;
    menu.ItemStates[5] = 33;
    if (picture) {
        menu.PictureFile = kMenuPicture;
        menu.PictureWidth = 54;
        menu.PictureHeight = 157;
    }
    int16_t result = 0;
    do {
        // The position is set again before each showing, as the menu is repeated for as long as
        // the choice is negative.
        menu.X = ScreenWidth;
        menu.Y = static_cast<int16_t>(GraphicArea.Y1 + 48);
        RhinestoneMenuSeam(menu);
    } while (menu.Choice < 0);
    if (menu.Choice >= 1 && menu.Choice <= 6) {
        result = menu.Choice;
    } else if (menu.Choice == 7) {
        // Help leaves the result at 0, so the caller starts no layout afterwards.
        CommandCode = 803;
        ShowHelp(803);
    }
    DeleteFileIfExists(kMenuPicture);
    return result;
}

bool EditLineLayoutSettings(TRhinestoneSettings& s) {
    TParamForm form{};
    std::vector<std::string> modes;
    // Relies on the four mode names having consecutive message numbers, in the order of modes 0 to
    // 3.
    for (int16_t m = 0; m < 4; ++m) modes.push_back(Message(static_cast<int16_t>(kMsgSpacingModeFirst + m)));
    form[0] = MakeParamField(Message(kMsgStoneSpacing), 'S', 13, s.StoneSpacing, 0.1f, 1000.0f, 3);
    form[1] = MakeParamField(Message(kMsgStoneDiameter), 'S', 13, s.StoneDiameter, 0.05f, 1000.0f, 3);
    // The choice field counts from 1 while the stored mode counts from 0: mode 2 is shown as 3 and
    // read back as 2. Clamping in both directions keeps a stray stored or entered value within the
    // four modes.
    form[2] = MakeChoiceField(Message(3326), static_cast<float>(std::clamp<int16_t>(+s.SpacingMode, 0, 3) + 1), modes);
    form[3] = MakeParamField(Message(kMsgSpacingGrowth), 'S', 13, s.SpacingGrowth, 0.1f, 10.0f, 3);
    form[4] = MakeParamField(Message(1423), 'L', 13, s.TargetLayer, 0.0f, MaxLayer);
    RunParameterFormAt(Message(kMsgLineLayout), form, 5, "", 0, 0, 5);
    // Nothing has been copied from the form yet, so a cancel leaves both s and the stored section
    // as they were.
    if (ExitCode(form) == kExitCancelled) return false;
    s.StoneSpacing = form[0].Value;
    s.StoneDiameter = form[1].Value;
    s.SpacingMode = static_cast<int16_t>(std::clamp(std::lround(form[2].Value) - 1, 0L, 3L));
    s.SpacingGrowth = form[3].Value;
    s.TargetLayer = static_cast<int16_t>(std::lround(form[4].Value));
    // Has to come before the write, so that the capped diameter and the reset factors are what
    // gets stored.
    FinishLayoutSettings(s);
    WriteSettings(s);
    return true;
}

bool PrepareRhinestoneSource(const std::function<bool(TRhinestoneSettings&)>& editForm,
                             TRhinestoneSettings& settings) {
    // The steps run from checks to changes: text conversion, the question about special data, the
    // settings and their form. The undo snapshot comes last, so a cancelled form takes none. On
    // false the caller must not place stones; settings may then be unfilled.
    if (!ConvertActiveTextForPath()) return false;
    if (!ConfirmEditSpecialData(WorkFilePath(kActiveObjectsFile), 12, 7)) return false;
    settings = ReadSettings();
    if (!editForm(settings)) return false;
    TakeUndoSnapshot(14);
    return true;
}

void RunLineLayout() {
    TRhinestoneSettings s{};
    if (PrepareRhinestoneSource(EditLineLayoutSettings, s)) {
        PlaceRhinestones(s, WorkFilePath(kActiveObjectsFile), LayerFileName(s.TargetLayer));
        RecountLayer(s.TargetLayer);
    }
    EndLayout();
}

namespace {

// The target layer of the settings when it holds points only; message 3955 otherwise.
bool TargetIsPointLayer(const TRhinestoneSettings& s) {
    // The range tests come first, so that no file name is built for a layer number out of range.
    if (s.TargetLayer < 0 || s.TargetLayer > MaxLayer || !IsPointFile(LayerFileName(s.TargetLayer))) {
        ShowWarning(Message(kMsgTargetNotPoints));
        return false;
    }
    return true;
}

// The op-11 records of the layer file.
std::vector<TVectorRecord> LayerPoints(const std::string& file) {
    std::vector<TVectorRecord> points;
    for (const TVectorRecord& r : LoadVectorRecords(file))
        if (r.Op == op::ContourStart) points.push_back(r);
    return points;
}

}  // namespace

// Replaces each point of the target layer by a circle of the hole diameter. The layer field has
// equal lower and upper limits because the layer was already checked and must not change in the
// form.
void RunCircleLayout() {
    TRhinestoneSettings s = ReadSettings();
    if (TargetIsPointLayer(s)) {
        TParamForm form{};
        form[0] = MakeParamField(Message(kMsgHoleDiameterOfPoints), 'S', 13, s.HoleDiameter, 0.1f, 100.0f, 3);
        form[1] = MakeParamField(Message(1423), 'F', 13, s.TargetLayer, s.TargetLayer, s.TargetLayer);
        form[1].TextValue = std::to_string(s.TargetLayer);  // a fixed field shows its text
        RunParameterFormAt(Message(kMsgPointsToCircles), form, 2, "", 0, 0, 5);
        if (ExitCode(form) != kExitCancelled) {
            s.HoleDiameter = form[0].Value;
            WriteSettings(s);
            TakeUndoSnapshot(6);
            const std::vector<TVectorRecord> circle = StoneCircleTemplate(s.HoleDiameter);
            const std::string file = LayerFileName(s.TargetLayer);
            // The points must be in memory before CreateEmptyFile below clears the same file.
            const std::vector<TVectorRecord> points = LayerPoints(file);
            std::vector<TVectorRecord> out;
            out.reserve(points.size() * circle.size());
            // The template is shifted to each point in X and Y only; operation and Z come from the
            // template. A template of 20 records on 50 points gives 1000 records.
            for (const TVectorRecord& p : points)
                for (const TVectorRecord& c : circle) out.push_back(TVectorRecord{c.Op, c.X + p.X, c.Y + p.Y, c.Z});
            CreateEmptyFile(file);
            // The array refers to the storage of out, which must stay unchanged until the save is
            // done.
            TVectorArray array{out.data(), static_cast<int32_t>(out.size()), static_cast<int32_t>(out.size())};
            int32_t written = 0;
            SaveVectorArray(file, array, written);
            RecountLayer(s.TargetLayer);
        }
    }
    EndLayout();
}

void RunDrillLayout() {
    TRhinestoneSettings s = ReadSettings();
    if (!TargetIsPointLayer(s)) {
        EndLayout();
        return;
    }
    // Copies for the dialog, so s keeps its stored values until the tool has passed its checks.
    // The layer written to below is s.TargetLayer, the one tested above.
    int16_t tool = s.DrillingTool;
    int16_t layer = s.TargetLayer;
    float diameter = s.HoleDiameter;
    float spare[3] = {0, 0, 0};
    uint8_t exitCode = 0;
    ShowPictureParamDialog(Message(2663), "BohrungBild", 192, 63, tool, layer, Message(1424), diameter, 100.0f, 0.1f,
                           "", spare[0], 0, 0, "", spare[1], 0, 0, "", spare[2], 0, 0, 1, exitCode);
    if (exitCode == kExitCancelled) {
        EndLayout();
        return;
    }
    TToolRecord record{};
    GetToolRecord(record, tool);
    if (record.WSt == 0) {
        ShowWarning(Message(837));
        EndLayout();
        return;
    }
    // The order of these two corrections matters: STi takes over FEt after that has been raised,
    // so a record with both at 0 ends with 0.001 in each. The corrected record is then stored for
    // the tool, not just used for this run.
    if (record.FEt < 0.001f) {
        record.FEt = 0.001f;
        ShowWarning(Message(1505) + "\r\n" + Message(978));
    }
    if (record.STi < 0.01f) record.STi = record.FEt;
    StoreToolRecord(record, tool);
    s.DrillingTool = tool;
    s.HoleDiameter = diameter;
    WriteSettings(s);
    TakeUndoSnapshot(6);

    TMachiningProperties props{};
    ReadParamSection(kMachiningPropertySection, &props, sizeof props);
    TStoneDrilling d;
    d.Tool = record;
    d.ToolNumber = tool;
    d.CutWidth = GetToolCutWidth(d.Tool);
    // The path radius is half the hole less the cut width: diameter 6 and width 1 give 2. With
    // width 3.5 it would be -0.5, which brings a warning and drilling at radius 0. The small
    // tolerance lets rounding pass without the message.
    d.Radius = diameter / 2 - d.CutWidth;
    if (d.Radius < -0.001f) {
        ShowWarning(Message(1425));
        d.Radius = 0;
    }
    d.Feed32 = props.Value32;
    d.Feed39 = props.Value39;
    d.Pen = static_cast<int16_t>(GetPenColour(s.TargetLayer));
    const std::string file = LayerFileName(s.TargetLayer);
    // Read before the file is emptied, as the drilling cycles go into the same layer that held the
    // points.
    const std::vector<TVectorRecord> points = LayerPoints(file);
    CreateEmptyFile(file);
    // Carries data from the header's start to its finish, so the same block must go to both calls,
    // with the drilling cycles written in between.
    TFeatureHeaderBlock block;
    WriteFeatureToolHeader(s.TargetLayer, tool, block);
    for (const TVectorRecord& p : points) WriteStoneDrilling(file, d, p.X, p.Y);
    FinishFeatureToolHeader(s.TargetLayer, block);
    RecountLayer(s.TargetLayer);
    EndLayout();
}

void RunRhinestoneLayouts() {
    // A result of 0, from help or a menu left without a choice, falls through to the default and
    // changes nothing.
    switch (RunRhinestoneLayoutMenu()) {
        case 1: RunLineLayout(); break;
        case 2: RunAreaLayout(); break;
        case 3: RunRasterLayout(); break;
        case 4: RunPatternLayout(); break;
        case 5: RunCircleLayout(); break;
        case 6: RunDrillLayout(); break;
        default: break;
    }
}

}  // namespace zevo
