/*
 * Fills closed contours with randomly varied ellipsoid caps in two passes that are joined by a
 * file. The first pass scans the contours in horizontal lines and writes the grains; the second
 * reads them back and raises cells of a work raster, which is then merged. The menu loop owns the
 * settings and starts both passes. CalcErrorCode links them: each pass clears it at its start and
 * sets it to 1 on Escape, so the loop has to test it between the two.
 */
#include "reliefpatterns/SandGrains.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/RandomGenerator.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenLayout.h"
#include "core/TurningSense.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "relief/ActiveObjectsLoading.h"
#include "relief/ReliefPicking.h"
#include "relief/ScanCrossings.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ReliefToolServices.h"
#include "ui/ContourPick.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"
#include "ui/StepValues.h"
#include "ui/VectorDrawing.h"

namespace zevo {

TestSeam<void(TChoiceMenu& menu)> SandGrainMenuTestSeam{RunChoiceMenu};
TestSeam<void()> SandGrainSeedTestSeam{Randomize};

namespace {

constexpr float kTwoPi = 6.283185307179586f;
constexpr uint8_t kReliefView = 7;
constexpr uint8_t kCancelled = 3;
constexpr int16_t kMenuBelowTop = 160;
constexpr int16_t kCombineFlags = 7;  // the mode items from item 7 on
constexpr float kSeparatorZ = -10001.0f;
constexpr uint8_t kCopyRop = 13;
constexpr int16_t kMsgRound = 5427, kMsgRotated = 5428, kMsgEllipsePoints = 5429;

std::string ShapeName(uint8_t shape) {
    switch (shape) {
        case kGrainRound: return GetMessageText(kMsgRound, -39);
        case kGrainEllipse: return "Ellipse";
        default: return GetMessageText(kMsgRotated, -39);
    }
}

// Appends "VekAR1.TMP" to the file behind a separating op-10 record at Z -10001.
void AppendActiveToFile(const std::string& target) {
    TVectorRecord separator{};
    separator.Op = op::Point;
    separator.Z = kSeparatorZ;
    WriteVectorRecords(target, {separator}, true);
    CopyVectorFile(WorkFilePath(kActiveObjectsFile), target, 0, 0);
}

// The grain writer: records gathered and written in blocks of 5000.
class GrainWriter {
public:
    // The file is emptied once here, which drops the grains of an earlier run; the flushes then
    // append to it.
    explicit GrainWriter(std::string name) : name_(std::move(name)) { CreateEmptyFile(name_); }
    void Add(float x, float y, float h, float a, float b, float t) {
        TVectorRecord r{};
        r.Op = op::ContourStart;
        r.X = x;
        r.Y = y;
        block_.push_back(r);
        r.Op = op::Point;
        // The record still holds the centre's X and Y from above, so the height record repeats
        // them.
        r.Z = h;
        block_.push_back(r);
        r.Op = op::SplinePoint;
        r.X = a;
        r.Y = b;
        r.Z = t;
        block_.push_back(r);
        // Tested after a whole grain, so a block never splits one: with a limit of 5000 it is
        // written at 5001 records, which are 1667 grains.
        if (block_.size() >= kBlockRecords) Flush();
    }
    // The owner must call this after the last grain, as no destructor writes the remainder.
    void Flush() {
        if (!block_.empty()) WriteVectorRecords(name_, block_, true);
        block_.clear();
    }

private:
    std::string name_;
    std::vector<TVectorRecord> block_;
};

void EnterStepped(int16_t caption, float& value, float minimum, float maximum, float step) {
    uint8_t exitCode = 0;
    // The dialog edits a copy, so cancelling leaves the setting as it was.
    float v = value;
    InputValueStepped(GetMessageText(caption, -39), 6, v, minimum, maximum, step, exitCode);
    if (exitCode != kCancelled) value = v;
}

}  // namespace

void GenerateSandGrains(const TSandGrainSettings& s) {
    CalcErrorCode = 0;
    std::vector<TVectorRecord> records;
    TWorldRect box{};
    int32_t count = 0;
    LoadActiveObjectsBox(records, box, count);
    SandGrainSeedTestSeam();
    GrainWriter writer(WorkFilePath(kSandGrainFile));
    const float size = s.size;
    // If the minimum is above the maximum, the range is negative and the heights still fall
    // between the two.
    const float range = s.maxHeight - s.minHeight;
    // With the start values, size 1 and spacing 3, the lines lie 0.3 apart and the points on them
    // 0.15; a larger spacing gives fewer grains.
    const float lineStep = size * s.spacing / 10.0f;
    const float pointStep = size * s.spacing / 20.0f;
    // A step of 0 would keep the loops below from ending. When this test fails, the grain file
    // exists but is empty.
    if (count > 1 && lineStep > 0 && pointStep > 0) {
        std::vector<TCrossing> crossings(kCrossingCapacity);
        const float yTop = box.Y2 - size / 2.0f, yBottom = box.Y1 + size / 2.0f;
        float start = 0, factor = 0;
        ProgressPercentInit(start, factor, yTop, yBottom);
        for (float y = yTop; y >= yBottom; y -= lineStep) {
            int16_t n = 0;
            FindCrossingsAtYRaw(records.data(), count, crossings.data(), n, size / 20.0f, y);
            // Crossings are taken in pairs from the right, and each span between a pair is filled.
            // Crossings at 0, 4, 6 and 10 give 6..10 and then 0..4, so the hole 4..6 stays free. A
            // result still equal to n means that none is left; an odd one over is dropped.
            for (;;) {
                int16_t right = n, left = n;
                TakeLargestCrossingRaw(crossings.data(), n, right);
                if (right >= n) break;
                // Must be marked before the second search, which would otherwise find the same
                // crossing again.
                crossings[static_cast<size_t>(right)].Free = 0;
                TakeLargestCrossingRaw(crossings.data(), n, left);
                if (left >= n) break;
                crossings[static_cast<size_t>(left)].Free = 0;
                const float x1 = crossings[static_cast<size_t>(left)].Coordinate;
                const float x2 = crossings[static_cast<size_t>(right)].Coordinate;
                // Points keep half a grain size from both ends, so a span no wider than one size
                // gets none.
                for (float x = x1 + size / 2.0f; x < x2 - size / 2.0f; x += pointStep) {
                    const float dx = (static_cast<float>(Random()) - 0.5f) * size;
                    const float dy = (static_cast<float>(Random()) - 0.5f) * size;
                    const float h = s.minHeight + static_cast<float>(Random()) * range;
                    const float a = static_cast<float>(Random()) * 0.5f * size;
                    // These two numbers are drawn only for the shapes that need them, so the same
                    // seed gives a different sequence of grains after a change of shape.
                    float o = 0, t = 0;
                    if (s.shape != kGrainRound) o = static_cast<float>(Random()) * 0.25f * size;
                    if (s.shape == kGrainRotated) t = static_cast<float>(Random()) * kTwoPi;
                    // B can reach 0 or less, for example A 0.1 with O 0.2 gives -0.1. Such a grain
                    // is still written, and StampEllipsoidGrain skips it.
                    const float b = a - o;
                    if (h > 0 && a > 0.01f) writer.Add(x + dx, y + dy, h, a, b, t);
                }
            }
            ProgressPercentStep(y, start, factor);
            if (EscapePressed()) {
                CalcErrorCode = 1;
                break;
            }
        }
    }
    writer.Flush();
}

// The cap is the part of an ellipsoid above a plane c over its centre, with c = b - h, so the top
// lies at h. For b 0.5 and h 0.2, c is 0.3 and the cap reaches sqrt(0.25 - 0.09) = 0.4 along its
// own y, less than the semi-axis.
void StampEllipsoidGrain(TReliefWork& raster, const TVectorRecord& centre, float t, float b, float a, float h) {
    // The height is held just below both semi-axes, so that c stays above 0: a 0.15 with h 0.2
    // gives 0.1498.
    if (h > a - 0.0001f) h = a - 0.0002f;
    if (h > b - 0.0001f) h = b - 0.0002f;
    // Written as negated comparisons, so that a NaN axis is rejected as well.
    if (!(a > 0) || !(b > 0)) return;
    const TReliefHeader& hd = raster.Header;
    if (hd.Rows <= 0 || hd.Columns <= 0 || raster.RowTable.empty()) return;
    const float k = b / a;
    // A square of the larger semi-axis each way encloses the grain at any rotation.
    const float m = std::max(a, b);
    const float c = b - h;
    const float xc = centre.X, yc = centre.Y;
    const float xFirst = SnapToColumnXRaw(hd, xc - m);
    const float xLast = SnapToColumnXRaw(hd, xc + m);
    float yLow = yc - m - 0.0001f;
    if (yLow < hd.OriginY) yLow = hd.OriginY;
    if (yLow > hd.OriginY + static_cast<float>(hd.Rows) * hd.CellSizeY) return;
    for (float y = SnapToRowYRaw(hd, yc + m); y >= yLow; y -= hd.CellSizeY) {
        int32_t index = 0;
        SelectReliefWorkRow(raster, index, y);
        int16_t* row = raster.RowTable[static_cast<size_t>(index)];
        // The thousandth of a cell keeps rounding in the repeated addition from losing the last
        // column.
        for (float x = xFirst; x <= xLast + hd.CellSizeX * 0.001f; x += hd.CellSizeX) {
            const float dx = x - xc, dy = y - yc;
            float phi;
            // The arctangent covers half a circle, so half a turn is added left of the centre; dx
            // 0 is handled apart to avoid the division.
            if (dx == 0)
                phi = dy >= 0 ? kTwoPi / 4.0f : -kTwoPi / 4.0f;
            else
                phi = std::atan(dy / dx) + (dx < 0 ? kTwoPi / 2.0f : 0.0f);
            const float d = std::sqrt(dx * dx + dy * dy);
            const float dx2 = d * std::cos(phi - t), dy2 = d * std::sin(phi - t);
            // Scaling the grain's own x by b / a turns the ellipse into a circle of radius b, so
            // one comparison decides whether the cell lies inside.
            const float q = (k * dx2) * (k * dx2) + dy2 * dy2;
            if (!(q < b * b)) continue;
            const float z = std::sqrt(b * b - q) - c;
            if (!(z > 0)) continue;
            int32_t column = static_cast<int32_t>(std::nearbyint((x - hd.OriginX) / hd.CellSizeX));
            if (column < 0) column = 0;
            // Columns only increase along the row, so nothing further right can fit either.
            if (column >= hd.Columns) break;
            const float raw = std::nearbyint(z / hd.ZStep);
            // Capped before the cast, because a larger value would not fit the 16-bit cell.
            const int16_t value = static_cast<int16_t>(std::min(raw, 32767.0f));
            if (value > row[column]) row[column] = value;
        }
        if (EscapePressed()) {
            CalcErrorCode = 1;
            return;
        }
    }
}

void StampSandGrains(uint8_t mode) {
    CalcErrorCode = 0;
    TReliefWork raster;
    int32_t snapshot = 0;
    OpenReliefWork(raster, snapshot);
    if (raster.RowTable.empty()) {
        FreeReliefWork(raster);
        return;
    }
    TVectorRecord centre{};
    float height = 0;
    int stage = 0;  // 0 waiting for a centre, 1 for the height, 2 for the axes
    // A grain is stamped when its third record arrives. An op 11 restarts the sequence from any
    // stage, and records that do not fit the current stage are ignored. Returning false after
    // Escape ends the reading.
    ForEachFileRecord(WorkFilePath(kSandGrainFile), [&](const TVectorRecord& r) {
        if (r.Op == op::ContourStart) {
            centre = r;
            stage = 1;
        } else if (stage == 1 && r.Op == op::Point) {
            height = r.Z;
            stage = 2;
        } else if (stage == 2 && (r.Op == op::Point || r.Op == op::SplinePoint)) {
            StampEllipsoidGrain(raster, centre, r.Z, r.Y, r.X, height);
            stage = 0;
        }
        return CalcErrorCode == 0;
    });
    CloseReliefWork(raster, 0, mode);
}

void RunSandGrains() {
    if (!CheckReliefPresent()) return;
    DrawVectorFile(WorkFilePath(kActiveObjectsFile), kCopyRop, kColourReliefHighlight, 0);
    if (!ActiveBufferInUse) return;
    CreateEmptyFile(WorkFilePath(kSandGrainFile));
    TSandGrainSettings s;
    int16_t choice = 0;
    int32_t property = 0;
    if (FindObjectProperty(WorkFilePath(kActiveObjectsFile), 0, property) != kObjectsClosed) {
        ShowErrorMessage(kMsgWrongObjectKinds);
    } else {
        if (property < 1) ZeroFirstActiveZ();
        // The menu is rebuilt on each pass so that its captions show the changed values. The loop
        // ends with a choice of 0 or less, or after item 14 has run.
        for (;;) {
            TChoiceMenu menu;
            InitChoiceMenu(menu);
            menu.X = ScreenWidth;
            menu.Y = static_cast<int16_t>(GraphicArea.Y1 + kMenuBelowTop);
            menu.Title = GetMessageText(kMsgEllipsePoints, -39);
            const std::string height = GetMessageText(kMsgSandHeight, -39);
            menu.Items[0] = "Min " + height + " " + FormatNumber(0, 3, s.minHeight);
            menu.ItemPictures[0] = "StreuHoehe";
            menu.Items[1] = "Max " + height + " " + FormatNumber(0, 3, s.maxHeight);
            menu.ItemPictures[1] = "StreuHoehe";
            menu.Items[2] = GetMessageText(2288, -39) + " " + FormatNumber(0, 3, s.size);
            menu.Items[3] = GetMessageText(kMsgSandSpacing, -39) + " " + FormatNumber(0, 3, s.spacing);
            menu.ItemPictures[3] = "StreuDichte";
            menu.Items[4] = GetMessageText(kMsgSandLowerLimit, -39) + " " + FormatNumber(0, 3, s.lowerLimit);
            menu.ItemPictures[4] = "GrenzeUnten";
            menu.Items[5] = ShapeName(s.shape);
            FillCombineModeMenu(menu, kCombineFlags, s.mode, "RelSand", true, true);
            SandGrainMenuTestSeam(menu);
            choice = menu.Choice;
            if (choice <= 0) break;
            if (choice == 14) {
                GenerateSandGrains(s);
                // An Escape during the generation leaves the relief as it was.
                if (CalcErrorCode == 0) {
                    // Taken after the generation has succeeded and before the first change, so a
                    // cancelled generation leaves the previous undo copy in place.
                    TakeReliefUndoCopy();
                    StampSandGrains(s.mode);
                }
                RedrawView("", kReliefView);
                ConvertPenUpMoves(WorkFilePath(kActiveObjectsFile), 1);
                // This has to follow the stamping, whose reader would take an op 11 contour start
                // and two op 10 points after it for a grain.
                AppendActiveToFile(WorkFilePath(kSandGrainFile));
                break;
            }
            switch (choice) {
                case 1:
                    EnterValueOrPickZ(GetMessageText(kMsgSandHeight, -39), s.minHeight, 6, ReliefZAbsolute != 0);
                    break;
                case 2:
                    EnterValueOrPickZ(GetMessageText(kMsgSandHeight, -39), s.maxHeight, 6, ReliefZAbsolute != 0);
                    break;
                case 3: EnterStepped(kMsgSandSize, s.size, 0.01f, 100.0f, 1.0f); break;
                case 4: EnterStepped(kMsgSandSpacing, s.spacing, 1.0f, 100.0f, 1.0f); break;
                case 5:
                    EnterValueOrPickZ(GetMessageText(kMsgSandLowerLimit, -39), s.lowerLimit, 6, ReliefZAbsolute != 0);
                    break;
                // Steps round, ellipse, rotated and back to round; from the start value 2 the
                // first click gives 0.
                case 6: s.shape = static_cast<uint8_t>((s.shape + 1) % 3); break;
                // Items 7 to 13 are laid out by FillCombineModeMenu from kCombineFlags on, so
                // these case numbers must change along with that constant.
                case 7: s.mode = kCombineAdd; break;
                case 8: s.mode = kCombineSub; break;
                case 9: s.mode = kCombineCopy; break;
                case 10: s.mode = kCombineAnd; break;
                case 11: s.mode = kCombineOr; break;
                case 12: s.mode = kCombineMinusOr; break;
                // Switches the inactive flag and keeps the mode beside it, while the items above
                // overwrite the whole byte.
                case 13: s.mode = static_cast<uint8_t>(s.mode ^ kCombineInactive); break;
                default: break;
            }
        }
    }
    EnsureFileExists(WorkFilePath(kParkingFile));
    // Reached after a run, a cancel and the wrong-objects error alike, so the contours are parked
    // before the active objects are cleared. Here choice is above 0 only after item 14.
    CopyVectorFile(WorkFilePath(kActiveObjectsFile), WorkFilePath(kParkingFile), kCopyDraw,
                   choice > 0 ? kColourReliefObjects : kColourWaitingObjects);
    WarnReliefRangeLimit();
    ClearActiveObjects();
}

}  // namespace zevo
