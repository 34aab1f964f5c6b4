/*
 * Raises the relief around the selected contours by a profile curve and, on request, the area
 * inside them. A new run and the recompute both use ComputeContourFill, which loads the profile, a
 * base copy of the relief and a work raster, fills the inside first and then hands the points of
 * one contour at a time to SweepContour. TSweep breaks a contour into discs and polygons. Heights
 * are read from the base and written to the raster, where a cell keeps the largest value offered,
 * so overlapping stamps do not add up. CalcErrorCode is the shared stop signal: Esc sets it in the
 * sweep and the record loop checks it.
 */
#include "relieftools/ContourFillTool.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "relief/ActiveObjectsLoading.h"
#include "relief/ProjectFilePaths.h"
#include "relief/ReliefCommandEntry.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/ProfileTables.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/ReliefToolServices.h"
#include "reliefmodel/ShapeToolProperties.h"
#include "reliefmodel/ToolPropertyFields.h"
#include "relieftools/ContourReliefTool.h"
#include "relieftools/ContourSpans.h"
#include "ui/ChoiceMenus.h"
#include "ui/ContourPick.h"
#include "ui/Questions.h"
#include "ui/RedrawModes.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr size_t kNameLength = 255;
// Largest difference in x and in y, in world units, at which two successive points count as one.
constexpr double kSamePoint = 0.0001;
constexpr int kPolygonRetries = 6;

std::string Active() { return WorkFilePath(kActiveObjectsFile); }

struct P2 {
    double x = 0, y = 0;
};

// The lower bound is -32766 because BaseHeightAt reads -32767 and below as an empty cell; a
// stamped height, however deep, therefore never looks empty. Callers round first, since the cast
// would cut off a fraction.
int16_t Saturated(double raw) { return static_cast<int16_t>(std::clamp(raw, -32766.0, 32767.0)); }

// Looks the height up without interpolating: with Step 0.001 a distance of 2.5004 takes entry
// 2500. From Length on the end height applies. Heights must hold at least one entry, because the
// upper clamp bound is its size minus one.
float ProfileAt(const TContourFillProfile& p, double d) {
    if (d >= p.Length) return p.EndHeight;
    const double index = std::trunc(d / p.Step);
    return p.Heights[static_cast<size_t>(std::clamp(index, 0.0, static_cast<double>(p.Heights.size() - 1)))];
}

// Raises a work cell to value.
void Raise(TReliefWork& raster, int32_t row, int32_t column, int16_t value) {
    // Row 0 is the row at OriginY, unlike the base raster, whose rows start at the top. The
    // indices are not checked here, so callers clip them to the raster first.
    int16_t& cell = raster.RowTable[static_cast<size_t>(row)][column];
    if (cell < value) cell = value;
}

// The stamping state of one SweepContour call. It holds references only, so the profile, base and
// raster must outlive it; the methods are const yet write to the raster through its reference.
struct TSweep {
    const TContourFillProfile& profile;
    float lower;
    const TMemoryRelief& base;
    TReliefWork& raster;

    const TReliefHeader& H() const { return raster.Header; }

    // Adds the rounded profile rise to the base height under the foot point, not under the cell
    // itself, so a cross-section follows the relief along the contour line. With ZStep 0.001, a
    // base of 500, a profile height of 1.2 and a lower limit of 0.3 the cell is offered 500 + 1500
    // = 2000.
    int16_t CellValue(const P2& foot, double d) const {
        return Saturated(BaseHeightAt(base, static_cast<float>(foot.y), static_cast<float>(foot.x)) +
                         std::nearbyint((ProfileAt(profile, d) + lower) / H().ZStep));
    }

    // Stamps the profile as a round spot of radius Length. The centre is the nearest contour point
    // for the whole spot, so the base height is read once there and used for each cell.
    void Disc(const P2& c) const {
        const TReliefHeader& h = H();
        const double len = profile.Length;
        const int32_t r0 = std::max(0, static_cast<int32_t>(std::ceil((c.y - len - h.OriginY) / h.CellSizeY)));
        const int32_t r1 = std::min<int32_t>(h.Rows - 1, static_cast<int32_t>(std::floor((c.y + len - h.OriginY) / h.CellSizeY)));
        const int16_t baseRaw = BaseHeightAt(base, static_cast<float>(c.y), static_cast<float>(c.x));
        for (int32_t r = r0; r <= r1; ++r) {
            const double y = h.OriginY + static_cast<double>(r) * h.CellSizeY, dy = y - c.y;
            // Rounding in the row limits can leave dy slightly above len; the root below would
            // then get a negative argument.
            if (std::fabs(dy) > len) continue;
            const double w = std::sqrt(len * len - dy * dy);
            // The column range is only approximate: truncation on the left and rounding on the
            // right can each take in a cell outside the circle. The distance test in the loop
            // drops those.
            const int32_t c0 = std::max(0, static_cast<int32_t>(std::trunc((c.x - w - h.OriginX) / h.CellSizeX)));
            const int32_t c1 = std::min<int32_t>(h.Columns - 1, static_cast<int32_t>(std::nearbyint((c.x + w - h.OriginX) / h.CellSizeX)));
            for (int32_t col = c0; col <= c1; ++col) {
                const double x = h.OriginX + static_cast<double>(col) * h.CellSizeX;
                const double d = std::hypot(x - c.x, dy);
                if (d > len) continue;
                // The index is capped at the last entry, because at a distance equal to the length
                // the division can reach or pass the end of the table.
                const double index = std::min(std::trunc(d / profile.Step), static_cast<double>(profile.Heights.size() - 1));
                Raise(raster, r, col,
                      Saturated(baseRaw + std::nearbyint((lower + profile.Heights[static_cast<size_t>(index)]) / h.ZStep)));
            }
        }
    }

    // The span rule of a polygon around segment a-b.
    void Polygon(const std::vector<P2>& poly, const P2& a, const P2& b) const {
        const TReliefHeader& h = H();
        double top = -1e300, bottom = 1e300;
        for (const P2& p : poly) top = std::max(top, p.y), bottom = std::min(bottom, p.y);
        // Rows are walked from the top of the polygon downwards and end half a cell below its
        // lowest corner or at the raster's origin, whichever is higher. A polygon wholly below the
        // raster gives a negative first row, and the loop does not run.
        const double low = std::max(bottom - h.CellSizeY / 2, static_cast<double>(h.OriginY));
        const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        int32_t row = static_cast<int32_t>(std::floor((top - h.OriginY) / h.CellSizeY));
        row = std::min<int32_t>(row, h.Rows - 1);
        for (; row >= 0; --row) {
            const double y = h.OriginY + static_cast<double>(row) * h.CellSizeY;
            if (y < low) break;
            double xs[2] = {0, 0};
            int n = 0;
            for (int attempt = 0; attempt <= kPolygonRetries; ++attempt) {
                const double yy = y + attempt * h.CellSizeY / 20;
                std::vector<double> found;
                for (size_t i = 0; i < poly.size(); ++i) {
                    const P2& p = poly[i];
                    const P2& q = poly[(i + 1) % poly.size()];
                    // The test is half open: a corner lying exactly on the scan line belongs to
                    // one side only, so it is not counted twice. A horizontal edge never passes
                    // it, which also keeps the divisor q.y - p.y from being zero.
                    if ((p.y < yy) != (q.y < yy)) found.push_back(p.x + (yy - p.y) * (q.x - p.x) / (q.y - p.y));
                }
                if (found.size() % 2 == 0) {
                    n = static_cast<int>(found.size());
                    if (n >= 2) {
                        // One span from the outermost left to the outermost right crossing is
                        // filled. This suits the rectangle and also the hexagon, whose slight
                        // inward bend at b is simply covered.
                        xs[0] = *std::min_element(found.begin(), found.end());
                        xs[1] = *std::max_element(found.begin(), found.end());
                    }
                    break;
                }
            }
            if (n < 2) continue;
            // Rounding both ends to the nearest column can include a cell up to half a column
            // outside the polygon. If such a cell lies beyond the profile length, ProfileAt gives
            // it the end height.
            const int32_t c0 = std::max(0, static_cast<int32_t>(std::nearbyint((xs[0] - h.OriginX) / h.CellSizeX)));
            const int32_t c1 =
                std::min<int32_t>(h.Columns - 1, static_cast<int32_t>(std::nearbyint((xs[1] - h.OriginX) / h.CellSizeX)));
            for (int32_t col = c0; col <= c1; ++col) {
                const double x = h.OriginX + static_cast<double>(col) * h.CellSizeX;
                // t is the cell's position along the segment as a fraction of its length. For a =
                // (0, 0), b = (10, 0) and a cell at (4, 3), t is 40 / 100 = 0.4, the foot is (4,
                // 0) and the profile distance is 3. The squared length avoids a root for each
                // cell.
                const double t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : -1;
                P2 foot = a;
                if (t >= 0 && t <= 1) foot = P2{a.x + t * dx, a.y + t * dy};
                Raise(raster, row, col, CellValue(foot, std::hypot(x - foot.x, y - foot.y)));
            }
        }
    }

    // Stamps the segment a-b; c is the point after b, or null on the last segment. A nearly
    // straight corner is closed by the hexagon alone. A sharper corner, or the end of the contour,
    // gets the rectangle and a disc at b.
    void Segment(const P2& a, const P2& b, const P2* c, double limit) const {
        const double dx = b.x - a.x, dy = b.y - a.y, s = std::hypot(dx, dy);
        // Past this return s is greater than half a cell, so the divisions by s below have a
        // non-zero divisor.
        if (s <= H().CellSizeX / 2) {
            Disc(a);
            return;
        }
        const double len = profile.Length;
        // The left-hand normal of a-b, scaled to the profile length; adding and subtracting it
        // gives the two long edges of the strip.
        const P2 n1{-dy / s * len, dx / s * len};
        if (c) {
            const double ex = c->x - b.x, ey = c->y - b.y, s2 = std::hypot(ex, ey);
            if (s2 > 0) {
                // The sum of the two unit directions has the squared length 4 cos²(θ/2) for a turn
                // of θ, so a straight run gives 4 and a sharper turn gives less. Comparing it with
                // limit tests the angle without an inverse cosine.
                const double ux = dx / s + ex / s2, uy = dy / s + ey / s2;
                if (ux * ux + uy * uy >= limit) {
                    const P2 n2{-ey / s2 * len, ex / s2 * len};
                    // The cross product is positive when c lies to the left of the line a-b. The
                    // gap between the two strips then opens on the right, so the extra corner is b
                    // - n2; for a right turn it is b + n2.
                    const bool left = dx * (c->y - a.y) - dy * (c->x - a.x) > 0;
                    std::vector<P2> hex;
                    if (left)
                        hex = {{b.x + n1.x, b.y + n1.y}, b, {b.x - n2.x, b.y - n2.y}, {b.x - n1.x, b.y - n1.y},
                               {a.x - n1.x, a.y - n1.y}, {a.x + n1.x, a.y + n1.y}};
                    else
                        hex = {{b.x + n2.x, b.y + n2.y}, b, {b.x - n1.x, b.y - n1.y}, {a.x - n1.x, a.y - n1.y},
                               {a.x + n1.x, a.y + n1.y}, {b.x + n1.x, b.y + n1.y}};
                    Polygon(hex, a, b);
                    return;
                }
            }
        }
        // Reached for a sharp turn, for the last segment and when c coincides with b. The disc
        // rounds off whatever gap or open end the rectangle leaves at b.
        Polygon({{a.x + n1.x, a.y + n1.y}, {b.x + n1.x, b.y + n1.y}, {b.x - n1.x, b.y - n1.y}, {a.x - n1.x, a.y - n1.y}},
                a, b);
        Disc(b);
    }
};

}  // namespace

int16_t BaseHeightAt(const TMemoryRelief& base, float y, float x) {
    const TReliefHeader& h = base.Header;
    // A base that did not load, or holds fewer cells than its header announces, counts as height 0
    // throughout instead of being read past its end.
    if (h.Rows == 0 || h.Columns == 0 || base.Raw.size() < size_t{h.Rows} * h.Columns) return 0;
    const double c = std::clamp(std::nearbyint((static_cast<double>(x) - h.OriginX) / h.CellSizeX), 0.0,
                                static_cast<double>(h.Columns - 1));
    const double r = std::clamp(std::nearbyint((static_cast<double>(y) - h.OriginY) / h.CellSizeY), 0.0,
                                static_cast<double>(h.Rows - 1));
    // The base stores its top row first while r counts upwards from OriginY, so the row is
    // mirrored: with 100 rows, r = 0 reads stored row 99.
    const size_t fileRow = static_cast<size_t>(h.Rows - 1) - static_cast<size_t>(r);
    const int16_t v = base.Raw[fileRow * h.Columns + static_cast<size_t>(c)];
    return v <= -32767 ? 0 : v;  // an empty base cell is height 0
}

void SweepContour(const std::vector<TVectorRecord2D>& points, const TContourFillProfile& profile, float lower,
                  const TMemoryRelief& base, TReliefWork& raster) {
    // An empty point list is normal here: ComputeContourFill calls this at the first contour
    // start, before any points have been collected.
    if (points.empty() || raster.RowTable.empty()) return;
    const double s89 = std::sin(89.0 * std::numbers::pi / 180);
    // sin 89° equals cos 1°, so this is the squared sum of two unit directions that differ by 2
    // degrees, about 3.9988. TSweep::Segment treats sums of at least this size as a nearly
    // straight corner.
    const double limit = 4 * s89 * s89;
    std::vector<P2> p;
    for (const TVectorRecord2D& q : points) {
        const P2 v{q.X, q.Y};
        // Compares with the last point kept, not the last one read, so a chain of tiny steps still
        // yields a point once it has moved far enough. Without this, repeated points would form
        // segments without a direction and hide the real next corner from the angle test.
        if (!p.empty() && std::fabs(p.back().x - v.x) <= kSamePoint && std::fabs(p.back().y - v.y) <= kSamePoint) continue;
        p.push_back(v);
    }
    const TSweep sweep{profile, lower, base, raster};
    // Segment puts discs at the far end of its strip, so the start of the contour needs its own. A
    // contour of one single point gets just this disc.
    sweep.Disc(p[0]);
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        sweep.Segment(p[i], p[i + 1], i + 2 < p.size() ? &p[i + 2] : nullptr, limit);
        // Checked after each segment, so a long contour can be broken off; the code also ends the
        // record loop of ComputeContourFill.
        if (EscapePressed()) {
            CalcErrorCode = 1;
            return;
        }
    }
}

void ComputeContourFill(const std::string& profileName, uint8_t mode, bool draw, float lower, uint8_t fill) {
    if (GetFileSizeBytes(profileName) <= 1) {
        ShowFileNotFoundMessage(profileName);
        return;
    }
    // Cleared before any work, because the stages below are skipped when a code is set and one
    // left from an earlier computation would suppress the sweep.
    CalcErrorCode = 0;
    TContourFillProfile profile;
    profile.Heights.assign(kProfileHeights, 0.0f);
    LoadProfileHeightsF(profileName, profile.Heights.data(), profile.Length, profile.Step, profile.EndHeight);
    // Written as negated comparisons so that NaN is refused too; Step is a divisor in each profile
    // lookup.
    if (!(profile.Length > 0) || !(profile.Step > 0)) return;
    TMemoryRelief base;
    // The base is read into its own buffer and never written. Taking heights from the raster
    // instead would stack a stamp on top of its neighbours.
    LoadReliefRows(WorkFilePath(kReliefWorkFile), base);
    TReliefWork raster;
    int32_t snapshotFlag = 0;
    OpenReliefWork(raster, snapshotFlag);
    if (raster.RowTable.empty()) return;
    const TReliefHeader& h = raster.Header;
    // The inside rises by one constant amount, the highest profile value, or by 0 if no value is
    // positive; the lower limit does not enter it. With a highest value of 2.0 and ZStep 0.001, a
    // cell with base height 300 becomes 2300.
    if (fill == 1) {
        float highest = 0;
        for (float v : profile.Heights) highest = std::max(highest, v);
        std::vector<TVectorRecord> records;
        TWorldRect box{};
        int32_t count = 0;
        LoadActiveObjectsBox(records, box, count);
        // With fewer than four records no inside is scanned, but the sweep along the line below
        // still runs.
        if (count >= 4) {
            const double add = std::nearbyint(highest / h.ZStep);
            ScanContourSpans(raster, records.data(), count, box, draw, [&](float y, int32_t row, int32_t c0, int32_t c1) {
                for (int32_t c = c0; c <= c1; ++c)
                    Raise(raster, row, c,
                          Saturated(BaseHeightAt(base, y, h.OriginX + static_cast<float>(c) * h.CellSizeX) + add));
            });
        }
    }
    if (CalcErrorCode == 0) {
        std::vector<TVectorRecord> all = LoadVectorRecords(Active());
        std::vector<TVectorRecord2D> points;
        float start = 0, factor = 0;
        ProgressPercentInit(start, factor, 0, static_cast<float>(all.size()));
        for (size_t i = 0; i < all.size() && CalcErrorCode == 0; ++i) {
            const TVectorRecord& r = all[i];
            // A contour starts at an op 11 record or at a pen-up move, which is an op 10 record
            // with Z at or below -10000. Either one first sweeps the points collected so far and
            // then opens the next contour with its own position.
            const bool penUp = r.Op == 10 && r.Z <= -10000;
            if (r.Op == 11 || penUp) {
                SweepContour(points, profile, lower, base, raster);
                points.assign(1, TVectorRecord2D{11, r.X, r.Y});
            } else if (r.Op == 10 || r.Op == 12) {
                points.push_back(TVectorRecord2D{r.Op, r.X, r.Y});
            }
            if (i % 1000 == 0) ProgressPercentStep(static_cast<float>(i), start, factor);
        }
        // No further start record follows the last contour, so it is swept here.
        if (CalcErrorCode == 0) SweepContour(points, profile, lower, base, raster);
    }
    // Also reached with CalcErrorCode set, so an interrupted sweep still closes the work raster.
    CloseReliefWork(raster, snapshotFlag, mode);
}

void ResolveContourFillProfile(std::string& name) {
    std::string upper = name;
    // The ending is compared on a copy, so the name itself keeps its spelling. Names shorter than
    // four characters, the empty one included, take the default profile branch.
    UpperCaseShort(upper);
    if (upper.size() >= 4 && upper.compare(upper.size() - 4, 4, ".PLI") == 0) ResolveProjectFile(name, kNameLength);
    else EnsureDefaultProfile(name, kNameLength, kProfileCurveSteps);
}

// ---- The tool --------------------------------------------------------------------------------------

namespace {

constexpr int16_t kAcceptItem = 4;

// The dialog without combination items; true when accepted.
bool RunContourFillDialog(TContourFillProperty& p, bool isNew) {
    // Edits p in place, even when the dialog is then left without accepting; the caller must store
    // it only on a true result. An accepted p has a non-empty profile name.
    TScreenRect preview = ReliefToolPreviewBox();
    DrawToolProfilePreview(p.ProfileFile, preview);
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = ScreenWidth;
    menu.Y = static_cast<int16_t>(GraphicArea.Y1 + kReliefToolDialogOffsetY);
    bool accepted = false;
    for (;;) {
        // The menu is rebuilt on each pass, because its texts and pictures show current values;
        // the position is carried over so that it stays in place.
        const int16_t x = menu.X, y = menu.Y;
        InitChoiceMenu(menu);
        menu.X = x, menu.Y = y;
        menu.Title = GetMessageText(kMsgContourFillTitle, -39);
        menu.Items[0] = GetMessageText(1951, -39);
        menu.ItemPictures[0] = "OEFFNEN";
        menu.Items[1] = GetMessageText(kMsgContourFillInside, -39) + " " + GetMessageText(p.FillInside == 1 ? 100 : 101, -39);
        menu.ItemPictures[1] = p.FillInside == 1 ? "FuellenJA" : "FuellenNein";
        menu.Items[2] = GetMessageText(1969, -39) + " " + FormatNumber(0, 3, p.LowerLimit);
        menu.ItemPictures[2] = "GrenzeUnten";
        menu.Items[3] = GetMessageText(isNew ? 1950 : 787, -39);
        menu.ItemPictures[3] = "FuellenJA";
        menu.ItemStates[3] = 33;
        menu.Choice = 1;
        RunChoiceMenuWide(menu);
        // Choices count from 1 while Items counts from 0, so choice 4 is Items[3], the accept
        // entry. Zero or less leaves without accepting.
        const int16_t choice = menu.Choice;
        if (choice <= 0) break;
        if (choice >= kAcceptItem) {
            if (p.ProfileFile.empty()) {
                ShowWarning(GetMessageText(kMsgChooseProfileFirst, -39));
                continue;
            }
            accepted = true;
            break;
        }
        if (choice == 1) {
            ChooseToolProfile(p.ProfileFile, kNameLength, preview, 1);
            DrawToolProfilePreview(p.ProfileFile, preview);
        } else if (choice == 2) {
            p.FillInside = p.FillInside == 1 ? 0 : 1;
        } else if (choice == 3) {
            EnterToolHeight(GetMessageText(1969, -39), p.LowerLimit, 6, false);
        }
    }
    p.CombineMode = kCombineOr;
    return accepted;
}

void EditContourFill() { RunContourFillTool(0); }

}  // namespace

// Only the low byte of runFlag decides between a new run and a re-edit. A new run computes at
// once, whereas a re-edit just rewrites the property. A re-edit that finds no property starts from
// the defaults.
void RunContourFillTool(uint16_t runFlag) {
    const bool isNew = (runFlag & 0xFF) != 0;
    if (isNew && !StartReliefToolRun()) return;
    TContourFillProperty p;
    int32_t n = 0;
    FindObjectProperty(Active(), 1, n);
    if (!isNew && n > 0) {
        ReadToolProperty(n, p);
        ResolveProjectFile(p.ProfileFile, kNameLength);
    } else {
        p = TContourFillProperty{};
        p.CombineMode = kCombineOr;
        ZeroFirstActiveZ();
    }
    const bool accepted = RunContourFillDialog(p, isNew);
    if (accepted) {
        DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
        if (isNew) {
            // Runs while the profile name is still usable as a path and pen-up moves are still
            // marked in the records; the name is made project-relative and the moves are converted
            // afterwards.
            ComputeContourFill(p.ProfileFile, kCombineOr, true, p.LowerLimit, p.FillInside);
            ConvertPenUpMoves(Active(), 1);
            RedrawView("", 7);
        }
        ProjectRelativePli(p.ProfileFile, kNameLength);
        WriteToolProperty(Active(), p);
    }
    // Called after a cancelled dialog as well, so a started run is always ended.
    EndReliefToolRun(isNew, accepted);
}

// The steps refer to the local p, which must live until RecomputeReliefTool returns. Contour
// separation is switched off; ComputeContourFill splits the records at contour starts itself.
void RecomputeContourFill(int32_t n) {
    TContourFillProperty p;
    TReliefToolSteps tool;
    tool.Mode = &p.CombineMode;
    tool.SeparateContoursForRecompute = false;
    tool.ReadProperty = [&p](int32_t k) {
        ReadToolProperty(k, p);
        p.CombineMode &= static_cast<uint8_t>(~kCombineInactive);  // the tool has no inactive state
    };
    tool.Resolve = [&p] { ResolveContourFillProfile(p.ProfileFile); };
    tool.Compute = [&p](bool draw) { ComputeContourFill(p.ProfileFile, p.CombineMode, draw, p.LowerLimit, p.FillInside); };
    RecomputeReliefTool(tool, n);
}

void RegisterContourFillHooks() {
    RegisterReliefToolEntries(kContourFillOp, EditContourFill, RecomputeContourFill);
    // The argument 1 marks a new run; the re-edit entry registered above passes 0.
    RunContourFillToolHook = [] { RunContourFillTool(1); };
}

}  // namespace zevo
