/*
 * Fills a closed contour with a sloping surface between a reference element and the rest of the
 * contour, and runs the dialog and recompute around it. The active objects file carries the state
 * between the steps: the reference choice is written into it as marker records, and the compute
 * later reads those markers back. LoadGradientBuffers splits the records into contour and
 * reference, GradientField turns them into heights, and ComputeGradientRelief raises the raster
 * cells. The markers must therefore be in the file before ApplyGradientRelief runs, and the file
 * may be cleared only after its object has been stored.
 */
#include "reliefpatterns/GradientReliefTool.h"

#include <algorithm>
#include <cmath>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/ParamStore.h"
#include "core/QuietFiles.h"
#include "core/ReliefSections.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "relief/ReliefCommandEntry.h"
#include "relief/ScanCrossings.h"
#include "reliefmodel/ProfileChoice.h"
#include "reliefmodel/PropertyObjects.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefmodel/SegmentGrid.h"
#include "reliefmodel/SurfaceToolProperties.h"
#include "reliefmodel/ToolPropertyFields.h"
#include "relieftools/ContourSpans.h"
#include "toolpath/VectorOptimisation.h"
#include "ui/ChoiceMenus.h"
#include "ui/ContourPick.h"
#include "ui/Markers.h"
#include "ui/PointInput.h"
#include "ui/RedrawModes.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

// Tolerance for each axis, used both for equal vertices and for telling a ray crossing from its
// own starting point.
constexpr float kSamePlace = 0.001f;
// A crossing counts only when it lies nearer to the cell than this, because the search for the
// nearest one starts from this value.
constexpr double kRayLimit = 9999.0;
constexpr float kLowestHeight = 0.0005f;

// Compares X and Y separately and ignores Op and Z, so a marker matches the vertex it stands on.
bool SamePlace(const TVectorRecord& a, const TVectorRecord& b) {
    return std::fabs(a.X - b.X) <= kSamePlace && std::fabs(a.Y - b.Y) <= kSamePlace;
}

std::string Active() { return WorkFilePath(kActiveObjectsFile); }

TVectorRecord Marker(const TVectorRecord& at, float z) { return TVectorRecord{12, at.X, at.Y, z}; }

}  // namespace

// ---- Section 54 ------------------------------------------------------------------------------------

void ReadGradientDefaults(TGradientDefaults& d) {
    TPatternToolSettings54 s{};
    ReadParamSection(kPatternToolSection54, &s, sizeof s);
    d.RefHeight = s.Value0, d.ContHeight = s.Value4, d.Kind = s.Byte8, d.Mode = s.Byte9;
}

void WriteGradientDefaults(const TGradientDefaults& d) {
    const TPatternToolSettings54 s{d.RefHeight, d.ContHeight, d.Kind, d.Mode};
    WriteParamSection(kPatternToolSection54, &s, sizeof s);
}

// ---- Records ---------------------------------------------------------------------------------------

void CleanGradientRecords(std::vector<TVectorRecord>& records) {
    std::vector<TVectorRecord> kept;
    kept.reserve(records.size());
    for (TVectorRecord r : records) {
        if (r.Op < 10 || r.Op > 12) continue;
        if (r.Op == 12) r.Op = 10, r.Z = 0;
        // The comparison is with the last kept record, not the last one read, so slow drift is not
        // swallowed. With X at 0, 0.0006 and 0.0012 the second is dropped and the third stays,
        // being 0.0012 away from the first.
        if (!kept.empty() && SamePlace(kept.back(), r)) continue;
        kept.push_back(r);
    }
    records.swap(kept);
}

// The kind is the length of the marked run: one record is a point, two are an edge, three or more
// a path. Exact comparison of Z works because the markers are written from the same constants.
uint8_t GradientReferenceKind(const std::vector<TVectorRecord>& records) {
    const size_t n = std::min(records.size(), static_cast<size_t>(kGradientReadRecords));
    bool inside = false;
    uint8_t count = 0;
    for (size_t i = 0; i < n; ++i) {
        const TVectorRecord& r = records[i];
        if (!inside) {
            inside = r.Op == 12 && r.Z == kReferenceStartZ;
            continue;
        }
        if (r.Op == 12 && r.Z == kReferenceEndZ) break;
        // Counting stops at 3, which also keeps the 8-bit counter from wrapping on a long path.
        if (++count >= 3) break;
    }
    return inside ? count : 0;
}

void LoadGradientBuffers(const std::vector<TVectorRecord>& records, float refH, float contH,
                         std::vector<TVectorRecord>& contour, std::vector<TVectorRecord>& reference) {
    contour.clear();
    reference.clear();
    const size_t n = std::min(records.size(), static_cast<size_t>(kGradientReadRecords));
    // State 0 is before the reference run, 1 inside it and 2 after it. The state never goes back,
    // so only the first marked run becomes the reference.
    int state = 0;
    for (size_t i = 0; i < n; ++i) {
        TVectorRecord r = records[i];
        if (state == 0 && r.Op == 12 && r.Z == kReferenceStartZ) {
            state = 1;
            continue;
        }
        if (state == 1 && r.Op == 12 && r.Z == kReferenceEndZ) {
            state = 2;
            continue;
        }
        if (r.Op == 12) r.Op = 10;
        // The stored Z is replaced in every case, so changing either height in the dialog needs no
        // change to the object's records.
        r.Z = state == 1 ? refH : contH;
        // Reference records go into both buffers: the contour must stay complete for the scan and
        // the ray crossings.
        if (state == 1) reference.push_back(r);
        contour.push_back(r);
    }
}

// ---- Re-starting the contour -----------------------------------------------------------------------

void RestartBeforeStart(std::vector<TVectorRecord>& r) {
    const size_t n = r.size();
    if (n < 3) return;
    TVectorRecord start = r[n - 2];
    start.Op = 11;
    r.pop_back();
    r[0].Op = 10;
    r.insert(r.begin(), start);
}

// A B C D A becomes B C D A B, so each old index i from 1 on becomes i - 1. Taking the new closing
// record from r[0] after the erase is what closes the contour again.
void RestartAfterStart(std::vector<TVectorRecord>& r) {
    if (r.size() < 3) return;
    r.erase(r.begin());
    r[0].Op = 11;
    TVectorRecord closing = r[0];
    closing.Op = 10;
    r.push_back(closing);
}

int32_t RestartAtRecord(std::vector<TVectorRecord>& r, int32_t s, int32_t e) {
    const auto n = static_cast<int32_t>(r.size());
    if (s <= 0 || s >= n) return e;
    std::vector<TVectorRecord> out(r.begin() + s, r.end());
    // The old start is left out because the closing record already stands for that vertex, and
    // record s is copied again at the end to close the contour. The count is (n - s) + s = n.
    out.insert(out.end(), r.begin() + 1, r.begin() + s + 1);
    for (TVectorRecord& q : out) q.Op = 10;
    out[0].Op = 11;
    // Follows record e to its new place. With n = 5 and s = 3, A B C D A becomes D A B C D: e = 4
    // gives 1, e = 1 gives 2, and e = 0 gives 1, since the old start is now represented by the old
    // closing record.
    int32_t moved = e;
    if (e >= s) moved = e - s;
    else if (e >= 1) moved = (n - s) + (e - 1);
    else moved = n - 1 - s;
    r.swap(out);
    return moved;
}

// Op 11 passes whatever its Z is, because the Z of a contour start serves as the object's level in
// StoreGradientObject and is not a marker code.
std::vector<TVectorRecord> WithoutMarkers(const std::vector<TVectorRecord>& records) {
    std::vector<TVectorRecord> out;
    for (const TVectorRecord& r : records)
        if (r.Op == 11 || ((r.Op == 10 || r.Op == 12) && r.Z >= 0)) out.push_back(r);
    return out;
}

namespace {

// More than three records means at least a triangle with its closing record. A second op 11 would
// mean a second contour, for which the restart functions' index arithmetic does not hold.
bool OneClosedContour(const std::vector<TVectorRecord>& r) {
    if (r.size() <= 3 || r[0].Op != 11 || !SamePlace(r.front(), r.back())) return false;
    return std::none_of(r.begin() + 1, r.end(), [](const TVectorRecord& q) { return q.Op == 11; });
}

// Both markers are built before anything is inserted, and the later one goes in first, because
// inserting at first would shift last by one. The caller keeps first at 1 or more, so that the op
// 11 record stays at the head of the object.
void Wrap(std::vector<TVectorRecord>& r, int32_t first, int32_t last) {
    const TVectorRecord before = Marker(r[static_cast<size_t>(first)], kReferenceStartZ);
    const TVectorRecord after = Marker(r[static_cast<size_t>(last)], kReferenceEndZ);
    r.insert(r.begin() + last + 1, after);
    r.insert(r.begin() + first, before);
}

}  // namespace

bool SetReferencePoint(std::vector<TVectorRecord>& r, int32_t p) {
    if (!OneClosedContour(r) || p < 0 || p >= static_cast<int32_t>(r.size())) return false;
    const auto n = static_cast<int32_t>(r.size());
    // The start vertex occurs twice, as first and as last record. Restarting the contour moves it
    // inside, where it occurs once and can be wrapped: index 0 becomes 1, and index n - 1 becomes
    // n - 2.
    if (p == 0) {
        RestartBeforeStart(r);
        p = 1;
    } else if (p == n - 1) {
        RestartAfterStart(r);
        p = n - 2;
    }
    Wrap(r, p, p);
    return true;
}

bool SetReferenceVector(std::vector<TVectorRecord>& r, int32_t b) {
    const auto n = static_cast<int32_t>(r.size());
    if (!OneClosedContour(r) || b < 1 || b >= n) return false;
    // The edge from record 0 to 1 would put a marker ahead of the contour start, so the contour is
    // restarted and the edge becomes 1 to 2. The closing edge is likewise moved one place inwards.
    if (b == 1) {
        RestartBeforeStart(r);
        b = 2;
    } else if (b == n - 1) {
        RestartAfterStart(r);
        b = n - 2;
    }
    Wrap(r, b - 1, b);
    return true;
}

// The path runs in contour direction from s to e and may pass over the start. For A B C D A with s
// = 3 and e = 1, the first restart gives D A B C D with e = 2, the second gives C D A B C, and
// records 1 to 3 (D, A, B) are wrapped.
bool SetReferencePath(std::vector<TVectorRecord>& r, int32_t s, int32_t e) {
    const auto n = static_cast<int32_t>(r.size());
    if (!OneClosedContour(r) || s < 0 || s >= n - 1 || e < 0 || e >= n) return false;
    if (s >= e) e = RestartAtRecord(r, s, e), s = 0;
    if (s == 0) {
        // For a path that ends at the closing record, e + 1 would lie past the end, so it ends at
        // the last record instead.
        const bool wasClosing = e == n - 1;
        RestartBeforeStart(r);
        s = 1;
        e = wasClosing ? n - 1 : e + 1;
    }
    Wrap(r, s, e);
    return true;
}

// ---- The surface -----------------------------------------------------------------------------------

struct GradientField::Impl {
    std::vector<TVectorRecord> contour;
    // Crossing joins records i - 1 and i without looking at Op, so the grid is given the same
    // unbroken chain.
    std::vector<TVectorRecord> segments;  // the contour with every record after the first as op 10
    std::vector<TVectorRecord> reference;
    float refH = 0;
    SegmentGrid grid;

    // Needs at least one reference record. For an edge from (0,0) to (10,0), P = (4,3) gives t =
    // 0.4 and the foot (4,0), while P = (13,4) gives t = 1.3 and falls back to the end (10,0).
    void NearestReference(double x, double y, double& rx, double& ry) const {
        rx = reference[0].X, ry = reference[0].Y;
        if (reference.size() == 1) return;
        double best = (x - rx) * (x - rx) + (y - ry) * (y - ry);
        for (size_t i = 1; i < reference.size(); ++i) {
            const double ax = reference[i - 1].X, ay = reference[i - 1].Y;
            const double bx = reference[i].X, by = reference[i].Y;
            const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
            // A segment of zero length gets t = -1 and is handled as its end point, which avoids
            // the division by zero.
            const double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : -1;
            if (t >= 0 && t <= 1) {
                const double fx = ax + t * dx, fy = ay + t * dy;
                const double d = (x - fx) * (x - fx) + (y - fy) * (y - fy);
                if (d < best) best = d, rx = fx, ry = fy;
            } else {
                // Testing only the end point is enough: the segment's start was already covered by
                // the first vertex or by the segment before, whose foot is at least as near.
                const double d = (x - bx) * (x - bx) + (y - by) * (y - by);
                if (d < best) best = d, rx = bx, ry = by;
            }
        }
    }

    // The crossing of the ray R -> P with segment i (records i - 1, i): its distance to P
    // and its height; false when there is none.
    bool Crossing(int32_t i, double rx, double ry, double x, double y, double& dist, double& z) const {
        const TVectorRecord& a = contour[static_cast<size_t>(i - 1)];
        const TVectorRecord& b = contour[static_cast<size_t>(i)];
        const double dx = x - rx, dy = y - ry, ex = static_cast<double>(b.X) - a.X, ey = static_cast<double>(b.Y) - a.Y;
        const double den = dx * ey - dy * ex;
        // The denominator is zero when the ray is parallel to the segment, and also when P
        // coincides with R and there is no direction.
        if (den == 0) return false;
        const double wx = a.X - rx, wy = a.Y - ry;
        const double t = (wx * ey - wy * ex) / den;
        const double s = (wx * dy - wy * dx) / den;
        // t may be any value from 0 up, so crossings on both sides of P count. The negated tests
        // also reject NaN.
        if (!(t >= 0) || !(s >= 0 && s <= 1)) return false;
        const double cx = rx + t * dx, cy = ry + t * dy;
        // R lies on the contour itself, so the edges through it meet the ray at t = 0. Without
        // this test they could be taken as the far end, leaving almost no length to interpolate
        // over.
        if (std::fabs(cx - rx) <= kSamePlace && std::fabs(cy - ry) <= kSamePlace) return false;
        dist = std::hypot(cx - x, cy - y);
        z = a.Z + s * (static_cast<double>(b.Z) - a.Z);
        // The crossing point is handed back through mutable members, and the caller must copy it
        // before the next call. For the same reason, two threads must not ask one field for
        // heights at the same time.
        cxLast = cx, cyLast = cy;
        return true;
    }
    mutable double cxLast = 0, cyLast = 0;

    // Interpolates by distance from R. With refH 1, a contour height of 0, P at 3 from R and the
    // crossing at 10, the height is 1 + (0 - 1) * 3 / 10 = 0.7. A contour of one record uses that
    // record as the crossing.
    double Height(double x, double y, bool useGrid) const {
        if (reference.empty() || contour.empty()) return 0;
        double rx = 0, ry = 0;
        NearestReference(x, y, rx, ry);
        double cx = contour[0].X, cy = contour[0].Y, cz = contour[0].Z;
        if (contour.size() > 1) {
            double best = kRayLimit, bestZ = -1;
            int32_t bestIndex = -1;
            auto visit = [&](int32_t i) {
                double dist = 0, z = 0;
                if (!Crossing(i, rx, ry, x, y, dist, z)) return;
                // At equal distance the lower index wins, so the grid, whatever order it visits
                // segments in, gives the same result as the pass in index order.
                if (dist < best || (dist == best && bestIndex >= 0 && i < bestIndex)) {
                    best = dist, bestZ = z, bestIndex = i, cx = cxLast, cy = cyLast;
                }
            };
            if (useGrid) {
                double limit = best;
                grid.Search(x, y, limit, [&](int32_t i) {
                    visit(i);
                    // The search limit follows the best distance found so far, so the grid can
                    // leave out segments that are farther away.
                    limit = best;
                });
            } else {
                for (int32_t i = 1; i < static_cast<int32_t>(contour.size()); ++i) visit(i);
            }
            cz = bestIndex >= 0 ? bestZ : -1;
        }
        // The value -1 stands for no crossing, so a negative crossing height also ends as 0.
        if (cz < 0) return 0;
        const double len = std::hypot(cx - rx, cy - ry);
        // Guards the division. Crossings close to R were already rejected, so this arises only for
        // a contour of one record that is itself the reference point.
        if (len == 0) return refH;
        return refH + (cz - refH) * std::hypot(x - rx, y - ry) / len;
    }
};

GradientField::GradientField(std::vector<TVectorRecord> contour, std::vector<TVectorRecord> reference, float refH)
    : impl_(new Impl) {
    impl_->contour = std::move(contour);
    impl_->reference = std::move(reference);
    impl_->refH = refH;
    // Copied from the member, because the parameter has already been moved from. The array is
    // declared before the grid and so outlives it, which keeps the pointer given to Build valid.
    impl_->segments = impl_->contour;
    for (size_t i = 1; i < impl_->segments.size(); ++i) impl_->segments[i].Op = 10;
    impl_->grid.Build(impl_->segments.data(), static_cast<int32_t>(impl_->segments.size()));
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
GradientField::~GradientField() {}

double GradientField::HeightAt(double x, double y) const { return impl_->Height(x, y, true); }
double GradientField::HeightAtLinear(double x, double y) const { return impl_->Height(x, y, false); }
double GradientHeightAt(const GradientField& field, double x, double y) { return field.HeightAt(x, y); }

// ---- The compute -----------------------------------------------------------------------------------

void ComputeGradientRelief(TReliefWork& raster, const std::vector<TVectorRecord>& contour,
                           const std::vector<TVectorRecord>& reference, float refH, bool draw) {
    if (contour.empty()) return;
    const TWorldRect box = RecordsBox(contour.data(), contour.size());
    if (contour.size() < 2) return;
    const GradientField field(contour, reference, refH);
    const TReliefHeader& h = raster.Header;
    ScanContourSpans(raster, contour.data(), static_cast<int32_t>(contour.size()), box, draw,
                     [&](float y, int32_t, int32_t c0, int32_t c1) {
                         for (int32_t c = c0; c <= c1; ++c) {
                             const double height =
                                 GradientHeightAt(field, static_cast<double>(c) * h.CellSizeX + h.OriginX, y);
                             if (height >= kLowestHeight) RaiseCellTo(static_cast<float>(height), c, h.ZStep);
                         }
                     });
}

void ApplyGradientRelief(uint8_t mode, bool draw, float refH, float contH) {
    std::vector<TVectorRecord> records = LoadVectorRecords(Active());
    if (records.size() > static_cast<size_t>(kGradientReadRecords)) records.resize(kGradientReadRecords);
    std::vector<TVectorRecord> contour, reference;
    LoadGradientBuffers(records, refH, contH, contour, reference);
    // Tested before the work raster is opened, so an object without a reference leaves the relief
    // untouched.
    if (reference.empty()) return;
    TReliefWork raster;
    int32_t snapshotFlag = 0;
    OpenReliefWork(raster, snapshotFlag);
    if (raster.RowTable.empty()) return;
    ComputeGradientRelief(raster, contour, reference, refH, draw);
    CloseReliefWork(raster, snapshotFlag, mode);
}

// The object is recognised by the Z of its first record, compared exactly with the op 11 records
// of the store. The new records go in where the old ones stood, so the order of the other objects
// is kept.
void StoreGradientObject() {
    const std::vector<TVectorRecord> active = LoadVectorRecords(Active());
    if (active.empty()) return;
    const std::string store = ReliefObjectPath();
    std::vector<TVectorRecord> records = LoadVectorRecords(store);
    const float level = active[0].Z;
    size_t at = records.size(), end = records.size();
    if (level != 0.0f) {
        for (size_t k = 0; k < records.size(); ++k) {
            if (records[k].Op == 11 && records[k].Z == level) {
                at = k;
                break;
            }
        }
        // The old object runs up to the next contour start: it is replaced whole.
        end = at;
        while (end + 1 < records.size() && records[end + 1].Op != 11) ++end;
        // Turns end from the last record of the old object into the position after it. For a match
        // at 0 and the next op 11 at 3, the loop stops at 2 and records 0 to 2 are erased. Without
        // a match both positions stay at the end and nothing is erased.
        if (at < records.size()) ++end;
    }
    records.erase(records.begin() + static_cast<std::ptrdiff_t>(at), records.begin() + static_cast<std::ptrdiff_t>(end));
    records.insert(records.begin() + static_cast<std::ptrdiff_t>(at), active.begin(), active.end());
    WriteVectorRecords(store, records, false);
    DrawVectorFile(Active(), platform::R2_COPYPEN, kColourReliefObjects, 0);
}

// ---- The reference items ---------------------------------------------------------------------------

namespace {

constexpr uint16_t kContourColour = 12;
constexpr int16_t kReferenceMarker = 10;
constexpr int16_t kMsgClickPoint = 32;

// The contour of "VekAR1.TMP" without its markers, rewritten and drawn with arrow heads;
// false (the file unchanged) unless the file holds one closed contour of more than three
// records.
bool ShowGradientContour(std::vector<TVectorRecord>& records) {
    std::vector<TVectorRecord> all = LoadVectorRecords(Active());
    if (all.size() > static_cast<size_t>(kGradientReadRecords)) all.resize(kGradientReadRecords);
    records = WithoutMarkers(all);
    if (!OneClosedContour(records)) return false;
    // The clicks are looked up in this file, so it must hold the same records as the vector for
    // the returned index to fit.
    WriteVectorRecords(Active(), records, false);
    SetDrawMode(platform::R2_COPYPEN, kContourColour);
    for (size_t i = 1; i < records.size(); ++i) {
        MoveToWorld(records[i - 1].X, records[i - 1].Y);
        LineToWorld(records[i].X, records[i].Y);
        DrawArrowHead(records[i - 1], records[i]);
    }
    for (size_t i = 0; i + 1 < all.size(); ++i)
        if (all[i].Op == 12 && all[i].Z == kReferenceStartZ)
            for (size_t j = i + 1; j < all.size(); ++j)
                if (all[j].Op == 12 && all[j].Z == kReferenceEndZ) {
                    // Both markers at one place mean a point reference, which has no line to show
                    // and gets a marker sign instead.
                    if (SamePlace(all[i], all[j])) DrawMarker(kReferenceMarker, all[i].X, all[i].Y);
                    break;
                }
    return true;
}

// The index of the contour record nearest to a left click; -1 when cancelled.
int32_t ClickNearestRecord(bool mark) {
    TVectorRecord2D click{};
    InputPoint(GetMessageText(kMsgClickPoint, -39), click);
    // A right or other button without the left one cancels, while a point entered with no button
    // pressed is accepted.
    if (click.Op == 0 || (MouseButtons != 0 && (MouseButtons & kMouseLeft) == 0)) return -1;
    int32_t index = -1;
    FindNearestInFile(Active(), click, index, mark ? kNearestMark : 0);
    return index;
}

// The index of the click selects a vertex for a point, the edge ending there for a vector, and the
// first edge for a path. The item's kind changes only after the marked records have been written.
void ChooseReference(uint8_t& kind, uint8_t newKind) {
    std::vector<TVectorRecord> records;
    if (!ShowGradientContour(records)) return;
    const int32_t first = ClickNearestRecord(newKind == 1);
    if (first < 0 || first >= static_cast<int32_t>(records.size())) return;
    bool done = false;
    if (newKind == 1) {
        done = SetReferencePoint(records, first);
        if (done) DrawMarker(kReferenceMarker, records[static_cast<size_t>(first)].X, records[static_cast<size_t>(first)].Y);
    } else if (newKind == 2) {
        done = SetReferenceVector(records, first);
    } else if (first >= 1) {
        DrawArrowHead(records[static_cast<size_t>(first - 1)], records[static_cast<size_t>(first)]);
        // The second click gives the path's last record. The path itself starts at first - 1, so
        // that the whole first edge belongs to it, and this is why first must be at least 1.
        const int32_t last = ClickNearestRecord(false);
        if (last >= 0) done = SetReferencePath(records, first - 1, last);
    }
    if (!done) return;
    WriteVectorRecords(Active(), records, false);
    SetDrawMode(platform::R2_COPYPEN, kContourColour);
    // The markers stand on the two ends of the run, so drawing from one to the other traces just
    // the reference element.
    bool inside = false;
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].Op == 12 && records[i].Z == kReferenceStartZ) inside = true, MoveToWorld(records[i].X, records[i].Y);
        else if (records[i].Op == 12 && records[i].Z == kReferenceEndZ) break;
        else if (inside) LineToWorld(records[i].X, records[i].Y);
    }
    kind = newKind;
}

uint8_t ReadReferenceKind() {
    std::vector<TVectorRecord> records = LoadVectorRecords(Active());
    return GradientReferenceKind(records);
}

}  // namespace

// ---- The tool --------------------------------------------------------------------------------------

namespace {

constexpr int16_t kGradientCombineFlags = 6;
constexpr int16_t kEntryRow = 6;

// The flag separates the two entries: 0 re-edits a stored object, 1 starts a new one from picked
// objects.
void EditGradientRelief() { RunGradientReliefTool(0); }
void RunGradientReliefCommand() { RunGradientReliefTool(1); }

}  // namespace

// Only the low byte of the flag counts. A new object is picked, cleaned, edited and computed here,
// while a re-edit changes only the object and its property and computes nothing.
void RunGradientReliefTool(uint16_t runFlag) {
    const bool isNew = (runFlag & 0xFF) != 0;
    if (isNew) {
        if (!CheckReliefPresent()) return;
        PickReliefToolObjects();
        if (ActiveBufferInUse == 0) return;
        TakeReliefUndoCopy();
        std::vector<TVectorRecord> records = LoadVectorRecords(Active());
        CleanGradientRecords(records);
        WriteVectorRecords(Active(), records, false);
    }
    TGradientReliefProperty p;
    TGradientDefaults d;
    int32_t n = 0;
    bool accepted = false;
    const int kinds = FindObjectProperty(Active(), 1, n);
    if (kinds != kObjectsClosed) {
        ShowError(GetMessageText(kMsgWrongObjectKinds, -39));
    } else {
        if (n > 0 && !isNew) {
            ReadToolProperty(n, p);
        } else {
            ReadGradientDefaults(d);
            p.ReferenceHeight = d.RefHeight, p.ContourHeight = d.ContHeight, p.CombineMode = d.Mode;
            ZeroFirstActiveZ();
            OptimiseVectorFileQuiet(Active(), 0.002f);
        }
        // The kind shown comes from the markers in the object, not from the one saved with the
        // last used values.
        uint8_t kind = ReadReferenceKind();
        TReliefToolSteps tool;
        tool.CombineFlags = kGradientCombineFlags;
        tool.AcceptPicture = "VerlBezStrecke";
        tool.Mode = &p.CombineMode;
        // Takes the kind and the heights by reference, so each refill shows what ActOnItem has
        // changed. The three reference items use consecutive messages, 1987 to 1989.
        tool.FillItems = [&](TChoiceMenu& menu) {
            menu.Title = GetMessageText(kMsgGradientTitle, -39);
            menu.Items[0] = GetMessageText(kMsgGradientRefHeight, -39) + " " + FormatNumber(0, 3, p.ReferenceHeight);
            menu.ItemPictures[0] = "VerlBezugsH";
            menu.Items[1] = GetMessageText(kMsgGradientContHeight, -39) + " " + FormatNumber(0, 3, p.ContourHeight);
            menu.ItemPictures[1] = "VerlKonturH";
            static const char* const kPictures[] = {"VerlBezPunkt", "VerlBezVekt", "VerlBezStrecke"};
            for (int i = 0; i < 3; ++i) {
                menu.Items[2 + i] = GetMessageText(static_cast<int16_t>(kMsgGradientRefPoint + i), -39);
                menu.ItemPictures[2 + i] = kPictures[i];
                menu.ItemStates[2 + i] = kind == i + 1 ? 1 : 2;
            }
        };
        tool.ActOnItem = [&](int16_t item) {
            switch (item) {
                case 1: EnterToolHeight(GetMessageText(kMsgGradientRefHeight, -39), p.ReferenceHeight, kEntryRow, false); break;
                case 2: EnterToolHeight(GetMessageText(kMsgGradientContHeight, -39), p.ContourHeight, kEntryRow, false); break;
                case 3:
                case 4:
                // Items count from 1, so items 3, 4 and 5 become kinds 1, 2 and 3.
                case 5: ChooseReference(kind, static_cast<uint8_t>(item - 2)); break;
                default: break;
            }
        };
        accepted = RunReliefToolDialog(tool, isNew);
        if (accepted) {
            if (isNew) {
                DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
                ConvertPenUpMoves(Active(), 1);
                ApplyGradientRelief(p.CombineMode, true, p.ReferenceHeight, p.ContourHeight);
                RedrawView("", 7);
            } else {
                DeleteFileQuiet(WorkFilePath(kReliefRunSnapshotFile));
            }
            WriteGradientDefaults(TGradientDefaults{p.ReferenceHeight, p.ContourHeight, kind, p.CombineMode});
            WriteToolProperty(Active(), p);
        }
    }
    // A re-edited object goes back into the store even after a cancel or an error message. A new
    // one goes to the object file when accepted and to the parking file otherwise.
    if (!isNew) {
        StoreGradientObject();
    } else if (accepted) {
        CopyVectorFile(Active(), ReliefObjectPath(), kCopyDraw, kColourReliefObjects);
    } else {
        CopyVectorFile(Active(), WorkFilePath(kParkingFile), kCopyDraw, kColourWaitingObjects);
    }
    if (isNew) WarnReliefRangeLimit();
    // Must come last, since the copies above read the active objects.
    ClearActiveObjects();
}

// The lambdas share the local p: ReadProperty fills it and Compute uses the values it holds when
// called. They are valid only during this call, so the driver must not keep them.
void RecomputeGradientRelief(int32_t n) {
    TGradientReliefProperty p;
    TReliefToolSteps tool;
    tool.Mode = &p.CombineMode;
    tool.SeparateContoursForRecompute = false;
    tool.ReadProperty = [&p](int32_t k) { ReadToolProperty(k, p); };
    tool.InputsReady = [] { return FloatReliefMode == 0; };
    tool.Compute = [&p](bool draw) { ApplyGradientRelief(p.CombineMode, draw, p.ReferenceHeight, p.ContourHeight); };
    RecomputeReliefTool(tool, n);
}

void RegisterGradientReliefHooks() {
    RegisterReliefToolEntries(kGradientReliefOp, EditGradientRelief, RecomputeGradientRelief);
    RunGradientReliefCommandHook = RunGradientReliefCommand;
}

}  // namespace zevo
