/*
 * Turns flat contours into an engraving path whose depth follows a profile curve: the contours are
 * hatched, their points become samples in a grid, and the depth along the hatch lines is looked up
 * from the distance to those samples. A field takes its profile and samples first, then Build,
 * then the queries, because the grid's cell width comes from the profile length. The form stores
 * the settings, writes the tool header and resamples the profile; the generator then reads
 * settings and profile back and appends its path behind the header. CalcErrorCode reports a
 * failure or an Escape.
 */
#include "machining/ProfileDepthPath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/RecordFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorFileOps.h"
#include "core/VectorFileServices.h"
#include "core/WorkFiles.h"
#include "machining/SpecialCuttingRecord.h"
#include "reliefmodel/ProfileChoice.h"
#include "text/TextToPaths.h"
#include "toolpath/EngravingPaths.h"
#include "toolpath/HatchEngine.h"
#include "tooltable/AutoCorrectionForm.h"
#include "tooltable/ToolHeader.h"
#include "tooltable/ToolProfile.h"
#include "tooltable/ToolTable.h"
#include "tooltable/ToolTableDialog.h"
#include "ui/ChoiceMenus.h"
#include "ui/CursorTracking.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/NotAvailable.h"
#include "ui/Panels.h"
#include "ui/Questions.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"
#include "ui/ViewFurniture.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr size_t kOutputBlock = 1000;
constexpr int kEscapePoll = 8;
constexpr int16_t kHatchPen = 13;
constexpr uint16_t kPathPen = 12;
// About 4.2 million cells, which limits the table of 4-byte cell starts to some 16 MB.
constexpr int32_t kMaxGridCells = 1 << 22;
constexpr int kProfileCheckRecords = 5000;
constexpr int kProfileSamples = 5000;

}  // namespace

// ---- The sample field ----------------------------------------------------------------------------

void TProfileSampleField::SetProfile(const float* heights, float length, float step, float endHeight) {
    // The array is borrowed, not copied: it must stay alive as long as depths are asked from this
    // field or from a copy of it.
    heights_ = heights;
    length_ = length;
    // The lookups divide by the step, so zero or a negative value is replaced by 1.
    step_ = step > 0 ? step : 1.0f;
    endHeight_ = endHeight;
}

void TProfileSampleField::Add(float x, float y, float weight) { points_.push_back(TPathPoint{x, y, weight}); }

void TProfileSampleField::AddChunks(const TPathPointChunks& chunks) {
    for (int32_t i = 0; i < chunks.Total; ++i) {
        const TPathPoint& p = PathPointAt(chunks, i);
        Add(p.X, p.Y, p.Value);
    }
}

void TProfileSampleField::Build() {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (size_t i = 0; i < points_.size(); ++i) {
        const float x = points_[i].X, y = points_[i].Y;
        if (i == 0) {
            minX = maxX = x;
            minY = maxY = y;
        }
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    minX_ = minX;
    minY_ = minY;
    // Cells at least L wide, so that every sample within reach of a point lies in the
    // 3 x 3 cells around the point's cell; coarser when the grid would grow too large.
    cell_ = std::max(length_, 0.001f);
    // Doubling the cell keeps the 3 x 3 rule, since cells just get wider than the length. Example:
    // a field of 10000 x 10000 with length 1 would need 10001 x 10001 cells; the width goes to 2,
    // 4 and then 8, where 1251 x 1251 cells fit.
    const double w = static_cast<double>(maxX) - minX, h = static_cast<double>(maxY) - minY;
    while ((w / cell_ + 1) * (h / cell_ + 1) > kMaxGridCells) cell_ *= 2;
    columns_ = static_cast<int32_t>(w / cell_) + 1;
    rows_ = static_cast<int32_t>(h / cell_) + 1;
    const size_t cells = static_cast<size_t>(columns_) * static_cast<size_t>(rows_);
    // A counting sort by cell. The samples of cell c end up in sorted_ from cellStart_[c] up to,
    // but not including, cellStart_[c + 1]; the extra entry at the end gives the last cell its
    // upper bound.
    cellStart_.assign(cells + 1, 0);
    auto cellOf = [this](const TPathPoint& p) {
        const auto cx = std::clamp<int32_t>(static_cast<int32_t>((p.X - minX_) / cell_), 0, columns_ - 1);
        const auto cy = std::clamp<int32_t>(static_cast<int32_t>((p.Y - minY_) / cell_), 0, rows_ - 1);
        return static_cast<size_t>(cy) * static_cast<size_t>(columns_) + static_cast<size_t>(cx);
    };
    // Counting one slot further on makes the running sum below yield starts instead of ends: cells
    // with 2, 0 and 3 samples give the starts 0, 2, 2 and the final 5.
    for (const TPathPoint& p : points_) ++cellStart_[cellOf(p) + 1];
    for (size_t c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
    sorted_.resize(points_.size());
    // A second copy of the starts serves as write positions, so cellStart_ itself stays valid.
    // points_ is kept too, which lets more samples be added and Build be run again.
    std::vector<int32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
    for (const TPathPoint& p : points_) sorted_[static_cast<size_t>(fill[cellOf(p)]++)] = p;
}

// Calls visit for the samples in the 3 x 3 cells around the point, including ones beyond the
// profile length, so the visitor has to test the distance itself. Before Build, or without
// samples, visit is not called and the callers keep their start values.
template <class Visit>
void TProfileSampleField::ForNear(float x, float y, Visit visit) const {
    if (sorted_.empty() || columns_ == 0) return;
    const auto cx = std::clamp<int32_t>(static_cast<int32_t>(std::floor((x - minX_) / cell_)), 0, columns_ - 1);
    const auto cy = std::clamp<int32_t>(static_cast<int32_t>(std::floor((y - minY_) / cell_)), 0, rows_ - 1);
    const int32_t x0 = std::max(cx - 1, 0), x1 = std::min(cx + 1, columns_ - 1);
    for (int32_t j = std::max(cy - 1, 0); j <= std::min(cy + 1, rows_ - 1); ++j) {
        const size_t row = static_cast<size_t>(j) * static_cast<size_t>(columns_);
        // Cells of one row lie next to each other in sorted_, so up to three cells are read as one
        // range. When x1 is the last column, the end is the start of the next row or the final
        // extra entry.
        const int32_t begin = cellStart_[row + static_cast<size_t>(x0)];
        const int32_t end = cellStart_[row + static_cast<size_t>(x1) + 1];
        for (int32_t k = begin; k < end; ++k) visit(sorted_[static_cast<size_t>(k)]);
    }
}

float TProfileSampleField::HeightAt(float d) const {
    // Written as a negated comparison so that a NaN distance also gets the end height instead of
    // an undefined index. With a step of 0.5 a distance of 1.7 reads entry 3: the value is cut
    // down, not interpolated.
    if (!(d < length_) || heights_ == nullptr) return endHeight_;
    const auto index = static_cast<int32_t>(d / step_);
    return heights_[std::clamp<int32_t>(index, 0, kProfileHeights - 1)];
}

// The lowest depth that the samples in reach ask for, starting from the end height. A sample's
// weight shrinks the profile around it both in width and in height, measured from the end height.
// The 3 x 3 search covers the reach as long as weights do not exceed 1.
float TProfileSampleField::WeightedDepth(float x, float y) const {
    float z = endHeight_;
    const float length = length_, step = step_, end = endHeight_;
    const float* heights = heights_;
    if (heights == nullptr) return z;
    ForNear(x, y, [&](const TPathPoint& q) {
        const float w = q.Value;
        const float reach = length * w;
        const float dx = x - q.X, dy = y - q.Y;
        const float d2 = dx * dx + dy * dy;
        // Compares squares first to save the root for samples out of reach. The second test below
        // also drops negative weights, whose squared reach would pass here, and a weight of zero
        // fails already, so the division by w is never by zero.
        if (!(reach * reach > d2)) return;
        const float d = std::sqrt(d2);
        if (!(reach > d)) return;
        const auto index = std::clamp<int32_t>(static_cast<int32_t>(d / w / step), 0, kProfileHeights - 1);
        // Example with step 0.5, end height 5 and weight 0.5: a sample 2 away reads entry 2 / 0.5
        // / 0.5 = 8; if that holds 2, the depth is 2 * 0.5 + 0.5 * 5 = 3.5.
        z = std::min(z, heights[index] * w + (1 - w) * end);
    });
    return z;
}

float TProfileSampleField::NearestDistance(float x, float y) const {
    // The search starts at the profile length, so a point with no sample nearer than that gets the
    // length itself, which HeightAt answers with the end height. Weights play no part here.
    float best2 = length_ * length_;
    ForNear(x, y, [&](const TPathPoint& q) {
        const float dx = x - q.X, dy = y - q.Y;
        best2 = std::min(best2, dx * dx + dy * dy);
    });
    return std::sqrt(best2);
}

float TProfileSampleField::NearestDepth(float x, float y) const { return HeightAt(NearestDistance(x, y)); }

// ---- Writing the path -------------------------------------------------------------------------------

namespace {

class TPathOutput {
public:
    explicit TPathOutput(const std::string& target) : out_(sizeof(TVectorRecord), kOutputBlock) {
        const std::string name = InWorkFolder(target);
        // An existing file is extended, not replaced. This is what keeps the tool header, written
        // to the work layer by the form, in front of the path.
        ok_ = FileExistsPlain(name) ? out_.OpenAppend(name) : out_.Create(name);
    }
    void Put(uint8_t op, float x, float y, float z) {
        const TVectorRecord r{op, x, y, z};
        if (ok_) out_.Put(&r);
        DrawRecordSimple(r);
    }
    void Close() {
        if (ok_) out_.Close();
    }

private:
    RecordWriter out_;
    bool ok_ = false;
};

}  // namespace

// Walks the lines in small parts and writes a 3D point where the depth changes, so that flat
// stretches shrink to their two ends. The field must have been built. Records before the first
// contour start are skipped.
void WriteProfileLines(const std::vector<TVectorRecord>& lines, const TProfileSampleField& field, float spacing,
                       const TProfileWriteRules& rules, const std::string& target) {
    TPathOutput out(target);
    SetDrawMode(13, kPathPen);
    auto depthAt = [&](float x, float y) {
        return rules.weighted ? field.WeightedDepth(x, y) : field.NearestDepth(x, y);
    };
    float px = 0, py = 0, last = 0;
    bool started = false;
    const float step = spacing > 0 ? spacing : 1.0f;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The keyboard is asked once per 8 records. An Escape sets code 1 and ends the loop, but
        // the points written so far stay in the file and the draw mode is still restored.
        if (i % kEscapePoll == 0 && EscapePressed()) {
            CalcErrorCode = 1;
            break;
        }
        const TVectorRecord& r = lines[i];
        if (r.Op == op::ContourStart) {
            px = r.X;
            py = r.Y;
            last = depthAt(px, py);
            // The contour start carries Z 0; a 3D point at the same place follows it with the real
            // depth.
            out.Put(op::ContourStart, px, py, 0);
            out.Put(op::Point3D, px, py, last);
            started = true;
            continue;
        }
        if ((r.Op != op::Point && r.Op != op::Point3D) || !started) continue;
        const float dx = r.X - px, dy = r.Y - py;
        // Parts are counted along the longer axis and come out no longer than the step: a length
        // of 10 with step 3 gives 3 + 1 = 4 parts of 2.5. The limit of ten million bounds the loop
        // for huge coordinates or tiny steps.
        const double parts = std::min<double>(std::trunc(std::max(std::fabs(dx), std::fabs(dy)) / step), 1.0e7) + 1;
        const auto n = static_cast<int64_t>(parts);
        bool held = false;
        float hx = 0, hy = 0;
        for (int64_t k = 1; k <= n; ++k) {
            const float t = static_cast<float>(static_cast<double>(k) / parts);
            // The last part takes the record's own coordinates, so rounding cannot shift the line
            // end.
            const float x = k == n ? r.X : px + dx * t;
            const float y = k == n ? r.Y : py + dy * t;
            const float z = depthAt(x, y);
            // The comparison is with the last written depth, not with the previous part, so a slow
            // drift cannot add up unnoticed beyond the tolerance.
            if (std::fabs(z - last) <= rules.holdTolerance) {
                held = true;
                hx = x;
                hy = y;
                continue;
            }
            // Before a new depth the last held point is written, otherwise the slope would begin
            // too early. The depths 5, 5, 5, 3 give points for the first 5, the third 5 and the 3.
            if (held) out.Put(op::Point3D, hx, hy, last);
            held = false;
            out.Put(op::Point3D, x, y, z);
            last = z;
        }
        // A stretch still held at the line's end is closed here, so the path reaches the end even
        // when the depth did not change.
        if (held) out.Put(op::Point3D, hx, hy, last);
        px = r.X;
        py = r.Y;
    }
    out.Close();
    SetCopyMode();
}

// ---- The generators -----------------------------------------------------------------------------------

namespace {

// The records of a 13- or 9-byte file as 13-byte records (Z 0 for 9-byte ones).
std::vector<TVectorRecord> ReadPathRecords(const std::string& name) {
    std::vector<TVectorRecord> records;
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    // The extension alone decides between the two record sizes; it is compared in capitals, so
    // lower-case names work as well.
    const bool twoD = upper.size() >= 4 && (upper.ends_with(".H2R") || upper.ends_with(".PLI"));
    if (!twoD) {
        ReadWholeFile(InWorkFolder(name), records);
        return records;
    }
    std::vector<TVectorRecord2D> flat;
    ReadWholeFile(InWorkFolder(name), flat);
    records.reserve(flat.size());
    for (const TVectorRecord2D& r : flat) records.push_back(TVectorRecord{r.Op, r.X, r.Y, 0.0f});
    return records;
}

// Owns the height array that a sample field merely points to. The generators therefore declare it
// before the field and keep both until the path is written.
struct TProfileHeights {
    std::unique_ptr<float[]> heights = std::make_unique<float[]>(kProfileHeights);
    float length = 0, step = 1, end = 0;
};

void LoadProfile(TProfileHeights& p) {
    LoadProfileHeights(WorkFilePath(kProfilePathFile), p.heights.get(), p.length, p.step, p.end);
}

void AddSamplesOf(const std::string& file, float step, float weight, TProfileSampleField& field) {
    TPathPointChunks chunks;
    SamplePathFilePoints(file, chunks, step, weight);
    field.AddChunks(chunks);
    // The field holds its own copies by now, so the chunks can be released.
    FreePathPointChunks(chunks.ChunkNumber, chunks);
}

// Option kinds 1 and 2: the layer's contours cut into parts; each part point a sample
// whose weight lowers the profile there by the option's fraction.
void AddReducedSamples(const std::string& file, uint8_t kind, float f, float step, TProfileSampleField& field) {
    std::vector<TVectorRecord> records;
    ReadWholeFile(file, records);
    const float end = field.EndHeight();
    // The weights below are fractions of the end height; without a positive one they cannot be
    // formed and the layer adds no samples.
    if (!(end > 0)) return;
    // The samples so far, searched while this layer's points are added.
    TProfileSampleField sofar = field;
    // The copy gets a grid of its own because the caller's field is not built until the option
    // layers are done. It shares the profile array with the original.
    sofar.Build();
    std::vector<TPathPoint> added;
    for (size_t i = 1; i < records.size(); ++i) {
        const TVectorRecord& b = records[i];
        if (b.Op != op::Point && b.Op != op::Point3D) continue;
        const TVectorRecord& a = records[i - 1];
        const float dx = b.X - a.X, dy = b.Y - a.Y;
        const auto n = static_cast<int64_t>(std::min<double>(std::trunc(std::max(std::fabs(dx), std::fabs(dy)) / step), 1.0e7)) + 1;
        for (int64_t k = 1; k <= n; ++k) {
            const float t = static_cast<float>(static_cast<double>(k) / static_cast<double>(n));
            const float x = a.X + dx * t, y = a.Y + dy * t;
            float d = sofar.NearestDistance(x, y);
            // Points added since the last grid build are not in the grid yet and are compared one
            // by one. The list is emptied at 256 points, which limits this search and saves
            // rebuilding the grid for each point.
            for (const TPathPoint& q : added) d = std::min(d, std::hypot(x - q.X, y - q.Y));
            const float h = field.HeightAt(d);
            // Kind 1 takes a share of the local height, kind 2 a share of the end height. With end
            // 10, height 4 and f 0.25 that gives 4 * 0.75 = 3 or 4 - 2.5 = 1.5; the latter stops
            // at 0.
            const float lowered = kind == 1 ? h * (1 - f) : std::max(0.0f, h - end * f);
            // The weight is chosen so that WeightedDepth returns the lowered height at the point
            // itself if the profile starts at height 0: lowered 3 of end 10 gives weight 0.7, and
            // 0 * 0.7 + 0.3 * 10 is 3 again.
            added.push_back(TPathPoint{x, y, 1 - lowered / end});
            MarkProfileOptionPoint(x, y);
            if (added.size() >= 256) {
                for (const TPathPoint& q : added) sofar.Add(q.X, q.Y, q.Value);
                for (const TPathPoint& q : added) field.Add(q.X, q.Y, q.Value);
                added.clear();
                sofar.Build();
            }
        }
    }
    // The remainder of fewer than 256 points; the field still needs Build before it can be
    // searched with them.
    for (const TPathPoint& q : added) field.Add(q.X, q.Y, q.Value);
}

}  // namespace

void HatchForProfile(const std::string& file, float spacing) {
    // Fewer than four records are not hatched and raise no error code.
    if (GetRecordCountQuiet(InWorkFolder(file)) < 4) return;
    // The hatch reads a copy without header records, so the contour file stays as it is.
    CopyVectorFile(InWorkFolder(file), WorkFilePath(kHatchSourceFile), kCopyReplace | kCopyDropHeaders, 0);
    THatchParams params{};
    params.Spacing = spacing;
    params.EndDistance = spacing * 0.1f;
    params.Angle = 0;
    params.BoxFromData = 1;
    uint8_t error = 0;
    HatchContourFile(WorkFilePath(kHatchSourceFile), WorkFilePath(kHatchLinesFile), kHatchPen, params, error);
    // Shifts the hatch's own error numbers, so that 3 is reported as 23.
    if (error != 0) CalcErrorCode = error + 20;
}

void WriteProfileDepthPath(const std::string& target) {
    TSpecialCuttingRecord rec{};
    ReadSpecialCuttingRecord(rec);
    // One value serves as hatch spacing, as sample distance on the contours and as part length
    // along the lines, so halving it refines all three.
    const float step = rec.ClearingValue;
    ClearGraphicArea();
    ConvertTextLayersToPaths(WorkFilePath(kActiveObjectsFile), 0);
    HatchForProfile(kActiveObjectsFile, step);
    DrawCoordinateBox(false);
    if (CalcErrorCode != 0) return;
    TProfileHeights profile;
    TProfileSampleField field;
    // The option layers below go through the same work file, so the hatch and the full-weight
    // samples have to be taken from it before that loop.
    AddSamplesOf(WorkFilePath(kActiveObjectsFile), step, 1.0f, field);
    if (ReliefStatus != 0) {
        CalcErrorCode = ReliefStatus == 1 ? 1 : 100;
        return;
    }
    LoadProfile(profile);
    // Has to come before the loop, where AddReducedSamples needs the heights, and before Build,
    // which takes the cell width from the length.
    field.SetProfile(profile.heights.get(), profile.length, profile.step, profile.end);
    for (int n = 1; n <= 3; ++n) {
        // Two bytes per layer, kind and percentage: layer 2 uses bytes 2 and 3. A zero in either
        // one switches the layer off.
        const uint8_t kind = rec.ProfileOptions[2 * (n - 1)];
        const uint8_t percent = rec.ProfileOptions[2 * (n - 1) + 1];
        if (kind == 0 || percent == 0) continue;
        const float f = percent / 100.0f;
        if (f < 0.01f) continue;
        ConvertTextLayersToPaths(WorkFilePath(kActiveObjectsFile), static_cast<int16_t>(n));
        // Kind 3 gives the layer's points one fixed weight: at 40 percent the profile around them
        // reaches 0.4 of its length. The other kinds work out a weight for each point from the
        // depth already there.
        if (kind == 3)
            AddSamplesOf(WorkFilePath(kActiveObjectsFile), step, f, field);
        else
            AddReducedSamples(WorkFilePath(kActiveObjectsFile), kind, f, step, field);
    }
    // Code 100 does not count as a failure of the path at this point; other codes are left for the
    // caller.
    if (CalcErrorCode == 100) CalcErrorCode = 0;
    field.Build();
    const std::vector<TVectorRecord> lines = ReadPathRecords(WorkFilePath(kHatchLinesFile));
    // With tolerance 0 just parts of exactly equal depth are joined.
    WriteProfileLines(lines, field, step, TProfileWriteRules{true, 0.0f}, target);
}

void WriteProfilePathForFiles(const std::string& contourFile, std::string pathFile, const std::string& target,
                              float spacing) {
    ClearStatusLine();
    // A path given by the caller is used as it is; an empty name makes the hatch lines of the
    // contours the path.
    if (pathFile.empty()) {
        HatchForProfile(contourFile, spacing);
        if (CalcErrorCode != 0) return;
        pathFile = WorkFilePath(kHatchLinesFile);
    }
    TProfileHeights profile;
    TProfileSampleField field;
    AddSamplesOf(InWorkFolder(contourFile), spacing, 1.0f, field);
    LoadProfile(profile);
    field.SetProfile(profile.heights.get(), profile.length, profile.step, profile.end);
    field.Build();
    const std::vector<TVectorRecord> lines = ReadPathRecords(pathFile);
    // The samples have full weight here, so the nearest one decides. This differs from the
    // weighted search when the profile does not rise steadily: with height 3 from a sample 1 away
    // and height 2 from one 4 away, the result is 3, not 2.
    WriteProfileLines(lines, field, spacing, TProfileWriteRules{false, 0.0005f}, target);
}

// ---- The profile check and the form --------------------------------------------------------------------

int16_t CheckAndWriteProfilePath() {
    // Answers 0 when the profile was written, 10 for a file without a contour start, 11 for a
    // point left of the start and 12 for a second contour. On these errors the previous profile
    // path stays untouched.
    std::vector<TVectorRecord> records;
    ReadWholeFile(WorkFilePath(kProfileWorkFile), records);
    // From 5000 records on the user is warned, and the check goes on with the first 5000.
    if (records.size() >= static_cast<size_t>(kProfileCheckRecords)) {
        ShowWarning(GetMessageText(27, -39));
        records.resize(kProfileCheckRecords);
    }
    if (records.empty()) return 10;
    size_t first = records.size();
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].Op == op::ContourStart) {
            first = i;
            break;
        }
    if (first == records.size()) return 10;
    const float startX = records[first].X;
    std::vector<TVectorRecord> curve{records[first]};
    for (size_t i = first + 1; i < records.size(); ++i) {
        const TVectorRecord& r = records[i];
        if (r.Op == op::ContourStart) return 12;
        if (r.Op != op::Point && r.Op != op::Point3D) continue;
        if (r.X < startX) return 11;
        curve.push_back(r);
    }
    // The profile resampled at 5000 equal X steps into the generator's profile path.
    float minX = curve[0].X, maxX = curve[0].X;
    for (const TVectorRecord& r : curve) {
        // The plus sign makes a temporary value of the packed member, because std::min takes
        // references and cannot bind one to an unaligned field.
        minX = std::min(minX, +r.X);
        maxX = std::max(maxX, +r.X);
    }
    // The step is at least 0.01, so narrow profiles get fewer samples: a width of 10 is done after
    // about 1000 steps, while a width of 100 uses steps of about 0.02.
    const float dx = std::max((maxX - minX) / (kProfileSamples - 1), 0.01f);
    std::vector<TVectorRecord> path;
    path.reserve(kProfileSamples);
    size_t segment = 0;
    for (int k = 0; k < kProfileSamples; ++k) {
        const float x = std::min(minX + dx * static_cast<float>(k), maxX);
        while (segment + 1 < curve.size() && curve[segment + 1].X < x) ++segment;
        float y = curve[segment].Y;
        if (segment + 1 < curve.size()) {
            const TVectorRecord& a = curve[segment];
            const TVectorRecord& b = curve[segment + 1];
            const float w = b.X - a.X;
            // A vertical piece has no width to divide by and takes the height of its far end.
            y = w > 0 ? a.Y + (b.Y - a.Y) * std::clamp((x - a.X) / w, 0.0f, 1.0f) : +b.Y;
        }
        path.push_back(TVectorRecord{k == 0 ? op::ContourStart : op::Point, x, y, 0.0f});
        if (x >= maxX) break;
    }
    WriteVectorRecords(WorkFilePath(kProfilePathFile), path, false);
    return 0;
}

void DrawProfilePreview(const TScreenRect& box, float toolDiameter) {
    FillRectangleRgb(box.X1, box.Y1, box.X2, box.Y2, ColourNumberToColorRef(kColourWhite));
    std::vector<TVectorRecord> records;
    // A missing file is treated like an empty one: the box is cleared and stays blank.
    if (FileExistsPlain(WorkFilePath(kProfileWorkFile))) ReadWholeFile(WorkFilePath(kProfileWorkFile), records);
    std::vector<TVectorRecord> curve;
    for (const TVectorRecord& r : records)
        if (r.Op == op::ContourStart || r.Op == op::Point || r.Op == op::Point3D) curve.push_back(r);
    if (curve.size() < 2) return;
    float minX = curve[0].X, maxX = curve[0].X, minY = curve[0].Y, maxY = curve[0].Y;
    for (const TVectorRecord& r : curve) {
        minX = std::min(minX, +r.X);
        maxX = std::max(maxX, +r.X);
        minY = std::min(minY, +r.Y);
        maxY = std::max(maxY, +r.Y);
    }
    const int margin = 6;
    const int width = box.X2 - box.X1 - 2 * margin, height = box.Y2 - box.Y1 - 2 * margin;
    if (width <= 0 || height <= 0) return;
    const float spanX = std::max(maxX - minX, 0.001f), spanY = std::max(maxY - minY, 0.001f);
    // One scale for both directions keeps the shape undistorted: a free area of 200 x 100 pixels
    // and a profile of 50 x 40 give the smaller of 4 and 2.5.
    const float scale = std::min(static_cast<float>(width) / spanX, static_cast<float>(height) / spanY);
    auto sx = [&](float x) { return box.X1 + margin + static_cast<int>(std::lround((x - minX) * scale)); };
    // The height (the depth cut) grows downwards.
    auto sy = [&](float y) { return box.Y1 + margin + static_cast<int>(std::lround((y - minY) * scale)); };
    // An infinite or NaN diameter would make the rounding below undefined, so it counts as 0 and
    // ends up as the thinnest pen.
    const float diameter = std::isfinite(toolDiameter) ? std::clamp(toolDiameter, 0.0f, 1000.0f) : 0.0f;
    // At most twice the margin, so half the pen's width stays within the 6 pixels around the
    // curve. At scale 2.5 a diameter of 4 gives 10 pixels, one of 20 is cut from 50 to 12.
    const int pen = std::clamp(static_cast<int>(std::lround(diameter * scale)), 3, 2 * margin);
    SetCopyMode();
    SetLineStyle(0, 0xFFFF, pen);
    SetPenRgb(ColourNumberToRgb(kProfilePreviewColour));
    // No line leads into a contour start, so separate contours stay apart.
    for (size_t i = 1; i < curve.size(); ++i)
        if (curve[i].Op != op::ContourStart) DrawLine(sx(curve[i - 1].X), sy(curve[i - 1].Y), sx(curve[i].X), sy(curve[i].Y));
    SetLineStyle(0, 0xFFFF, 1);
    SetCopyMode();
}

void MarkProfileOptionPoint(float x, float y) {
    int16_t sx = 0, sy = 0;
    WorldToScreen(x, y, sx, sy);
    FillRectangleRgb(sx - 1, sy - 1, sx + 1, sy + 1, ColourNumberToRgb(kProfileOptionMarkColour));
}

namespace {

constexpr int16_t kFormWidth = 416;
constexpr int16_t kFormRows = 24;
constexpr int16_t kFormValueColumn = 30;
// These two are actions, not fields: the entry rows begin at 1, and the form's loop handles both
// before it edits a row.
constexpr int16_t kRowOpen = 0;
constexpr int16_t kRowParameter = -1;
constexpr uint8_t kExitOk = 8;
constexpr uint8_t kExitCancelled = 3;
// Indexed by the status of CheckAndWriteProfilePath minus 10, so status 11 shows message 86.
constexpr int16_t kMsgProfileStatus[4] = {42, 86, 87, 11};

// The state shared by the form's helpers. Edits go into rec and reach the store on OK or when the
// parameter form is opened. Kind 0 has four rows, other kinds eight: tool, step and two rows for
// each of three layers.
struct TProfileForm {
    TPopupPanel panel;
    TScreenRect ok{}, cancel{}, preview{}, parameter{}, toolBox{};
    int16_t firstRow = 0;
    uint8_t kind = 1;
    TSpecialCuttingRecord rec{};
    TToolRecord tool{};
};

int16_t LastRow(const TProfileForm& f) { return f.kind == 0 ? 4 : 8; }

std::string RowCaption(const TProfileForm& f, int16_t row) {
    switch (row) {
        case 1: return GetMessageText(2155, -29);
        case 2: return GetMessageText(70, -29);
        default: break;
    }
    if (f.kind == 0) return GetMessageText(row == 3 ? 687 : 3216, -29);
    // Rows 3 to 8 form pairs: row 5 gives (5 - 3) / 2 + 1 = 2 and is odd, so it is the kind of
    // layer 2; row 6 is its percentage.
    const int option = (row - 3) / 2 + 1;
    return (row % 2 == 1 ? "Layer " + std::to_string(option) + " Art" : "Layer " + std::to_string(option) + " %");
}

std::string RowValue(const TProfileForm& f, int16_t row) {
    const TSpecialCuttingRecord& r = f.rec;
    switch (row) {
        case 1: return FormatNumber(8, 0, static_cast<float>(r.ClearingTool));
        case 2: return FormatNumber(8, 3, r.ClearingValue);
        default: break;
    }
    if (f.kind == 0) return row == 3 ? FormatNumber(8, 0, static_cast<float>(r.ClearingStrategy)) : FormatNumber(8, 3, r.ClearingDepth);
    return FormatNumber(8, 0, r.ProfileOptions[row - 3]);
}

void DrawFormRows(const TProfileForm& f) {
    for (int16_t row = 1; row <= LastRow(f); ++row) {
        const auto y = static_cast<int16_t>(f.firstRow + row - 1);
        uint16_t colour = kColourBlack;
        if (f.kind == 0 && row == 4) {
            const int32_t s = f.rec.ClearingStrategy;
            if (s == 2 || s == 3 || s == 6 || s == 7) colour = 4;
        }
        WriteTextAt(static_cast<int16_t>(f.panel.X1 / 8 + 1), y, RowCaption(f, row), colour, kColourWhite, false);
        WriteTextAt(static_cast<int16_t>(f.panel.X1 / 8 + kFormValueColumn), y, RowValue(f, row), colour, kColourWhite, false);
    }
    SetCopyMode();
}

void DrawFormTool(TProfileForm& f) {
    const int32_t index = f.rec.ClearingTool;  // a copy: the record is packed
    // Limits the number before the cast, as a negative one would turn into a large unsigned slot.
    DrawToolSlot(static_cast<uint16_t>(std::clamp<int32_t>(index, 0, 199)), f.toolBox, f.tool);
}

// The preview box: the profile drawn with the tool's width, the "OEFFNEN" caption on top.
void DrawFormPreview(TProfileForm& f) {
    // The width comes from f.tool, so after a tool change the callers run DrawFormTool before
    // this.
    DrawProfilePreview(f.preview, 2 * f.tool.FrS);
    const int column = f.preview.X1 / 8 + 1, row = f.preview.Y1 / 16;
    WriteTextAt(static_cast<int16_t>(column), static_cast<int16_t>(row),
                MessageInCells(720, column, row, std::min(12, (f.preview.X2 - 2) / 8 - column)), kColourBlack,
                kColourWhite, false);
}

// Row 0: another profile curve into kProfileWorkFile.
void ChooseProfile(TProfileForm& f) {
    if (!ChooseProfileCurveHook.IsFilled()) {
        ShowCommandNotAvailable("ChooseProfileCurve");
        return;
    }
    std::string name = kScratchFile;
    TScreenRect previewPanel = f.preview;
    ChooseProfileCurveHook(name, 255, previewPanel, 3);
    if (name.empty()) return;
    // Strips the folder. Without a separator the search gives npos, and adding 1 wraps to 0, which
    // keeps the whole name.
    const std::string bare = name.substr(name.find_last_of("\\/") + 1);
    if (bare == kScratchFile) {
        // A scratch file with one record or none holds no curve, so the present profile is kept.
        if (GetRecordCountQuiet(WorkFilePath(kScratchFile)) > 1)
            CopyVectorFile(WorkFilePath(kScratchFile), WorkFilePath(kProfileWorkFile), kCopyReplace, 0);
    } else {
        ConvertToMirrorProfile(name, WorkFilePath(kProfileWorkFile));
    }
    DrawFormTool(f);
    DrawFormPreview(f);
}

// One field of the form; its exit code.
uint8_t EditFormRow(TProfileForm& f, int16_t row) {
    const auto y = static_cast<int16_t>(f.firstRow + row - 1);
    const auto column = static_cast<int16_t>(f.panel.X1 / 8 + kFormValueColumn);
    TSpecialCuttingRecord& r = f.rec;
    uint8_t exitCode = 0;
    if (row == 1) {
        int32_t tool = r.ClearingTool;
        EditLongIntField(tool, 199, 0, column, y, exitCode);
        // Code 9 opens the tool chooser. The code is then cleared, so the form stays on this row
        // instead of moving on.
        if (exitCode == 9) {
            auto chosen = static_cast<int16_t>(tool);
            if (ChooseTool(chosen, 199, 0)) tool = chosen;
            exitCode = 0;
        }
        if (tool != r.ClearingTool) {
            r.ClearingTool = tool;
            DrawFormTool(f);
            DrawFormPreview(f);
        }
    } else if (row == 2) {
        // Copies in and out: the record is packed, its floats unaligned.
        const float before = r.ClearingValue;
        float value = before;
        EditFloatField3(value, column, y, 99.999f, 0.01f, exitCode);
        r.ClearingValue = value;
        if (value != before) DrawFormPreview(f);
    } else if (f.kind == 0 && row == 3) {
        int32_t s = r.ClearingStrategy;
        EditLongIntField(s, 7, 0, column, y, exitCode);
        r.ClearingStrategy = s;
    } else if (f.kind == 0) {
        float depth = r.ClearingDepth;
        EditFloatField3(depth, column, y, 99.999f, 0.01f, exitCode);
        r.ClearingDepth = depth;
    } else {
        const int index = row - 3;
        const bool kindField = index % 2 == 0;
        // Kind 3 can be entered for layer 1 alone; layers 2 and 3 stop at 2, and percentages at
        // 100. Row 4, for example, is index 1 and therefore a percentage.
        const int32_t high = kindField ? (index == 0 ? 3 : 2) : 100;
        int32_t v = r.ProfileOptions[index];
        EditLongIntField(v, high, 0, column, y, exitCode);
        // The limit is applied before narrowing to a byte, where 300 would otherwise become 44.
        r.ProfileOptions[index] = static_cast<uint8_t>(std::clamp<int32_t>(v, 0, high));
    }
    DrawFormRows(f);
    return exitCode;
}

// A click after a field: OK, Abbruch, the preview (row 0), the "Parameter" button (row
// -1), the tool picture (the chooser) or a row.
void TakeFormClick(TProfileForm& f, int16_t& row, uint8_t& exitCode) {
    ReadMouseAfterField();
    if (MouseButtons != kMouseLeft) return;
    const int16_t x = CursorX, y = CursorY;
    // The borders themselves do not count as inside.
    auto inside = [x, y](const TScreenRect& r) { return x > r.X1 && x < r.X2 && y > r.Y1 && y < r.Y2; };
    if (inside(f.ok)) exitCode = kExitOk;
    else if (inside(f.cancel)) exitCode = kExitCancelled;
    else if (inside(f.preview)) row = kRowOpen;
    else if (inside(f.parameter)) row = kRowParameter;
    else if (inside(f.toolBox)) {
        auto chosen = static_cast<int16_t>(f.rec.ClearingTool);
        if (ChooseTool(chosen, 199, 0)) f.rec.ClearingTool = chosen;
        DrawFormTool(f);
        DrawFormPreview(f);
        DrawFormRows(f);
        row = 1;
    } else if (y >= 16 * f.firstRow && y < 16 * (f.firstRow + LastRow(f)) && x < f.toolBox.X1) {
        // Text rows are 16 pixels high: with the first row at 6, a click at y 130 gives 8 - 6 + 1
        // = row 3.
        row = static_cast<int16_t>(y / 16 - f.firstRow + 1);
    }
}

// The header of the path's tool (function code 15.0) as the only records of a work layer.
void WriteProfileHeader(int n, const TToolRecord& tool, int16_t toolIndex) {
    TToolHeader header{};
    BuildToolHeader(static_cast<uint16_t>(toolIndex), tool, header, kProfileDepthFunctionCode);
    std::vector<TVectorRecord> records(header.Records, header.Records + kToolHeaderRecords);
    WriteVectorRecords(WLayerFileName(n), records, false);
}

}  // namespace

// Stage 1: the profile file and the form. Stage 2: the rows until OK or cancel. Stage 3:
// section 7 stored, the tool checked, the work layers prepared. Stage 4: the profile
// checked.
void AskProfileDepthParams(uint8_t& exitCode, float& cosFlank, uint8_t kind) {
    // The chooser, the preview and the final check share this file. A new empty one leads to
    // status 10 on OK unless a profile is chosen first.
    if (!FileExistsPlain(WorkFilePath(kProfileWorkFile))) CreateEmptyFileQuiet(WorkFilePath(kProfileWorkFile));
    auto form = std::make_unique<TProfileForm>();
    TProfileForm& f = *form;
    f.kind = kind;
    ReadSpecialCuttingRecord(f.rec);
    // Rounded down to a multiple of 8, because the text columns are found by dividing pixels by 8:
    // a screen width of 1030 gives 606 and then 600.
    f.panel.X1 = static_cast<int16_t>(std::max(0, ScreenWidth - kFormWidth - 8) / 8 * 8);
    f.panel.X2 = static_cast<int16_t>(f.panel.X1 + kFormWidth);
    f.panel.Y1 = 48;
    f.panel.Rows = kFormRows;
    f.panel.Y2 = static_cast<int16_t>(f.panel.Y1 + 16 * kFormRows - 1);
    OpenPanel(f.panel);
    DrawPanelFrame(f.panel, GetMessageText(kind == 0 ? 1439 : 3223, -29), f.panel.X2 - 48);
    MakeCancelButton(static_cast<int16_t>(f.panel.X2 - 26), static_cast<int16_t>(f.panel.Y1 + 4), f.cancel);
    MakeOkButton(static_cast<int16_t>(f.panel.X2 - 48), static_cast<int16_t>(f.panel.Y1 + 4), f.ok);
    f.firstRow = static_cast<int16_t>(f.panel.Y1 / 16 + 3);
    f.toolBox = TScreenRect{0, static_cast<int16_t>(f.panel.X2 - 100), static_cast<int16_t>(16 * f.firstRow),
                            static_cast<int16_t>(f.panel.X2 - 8), static_cast<int16_t>(16 * f.firstRow + 90)};
    f.preview = TScreenRect{0, static_cast<int16_t>(f.panel.X1 + 8), static_cast<int16_t>(16 * (f.firstRow + 9)),
                            static_cast<int16_t>(f.panel.X2 - 8), static_cast<int16_t>(f.panel.Y2 - 24)};
    f.parameter = TScreenRect{0, static_cast<int16_t>(f.panel.X1 + 8), static_cast<int16_t>(f.panel.Y2 - 22),
                              static_cast<int16_t>(f.panel.X1 + 120), static_cast<int16_t>(f.panel.Y2 - 4)};
    const int buttonColumn = f.parameter.X1 / 8 + 1, buttonRow = f.parameter.Y1 / 16;
    WriteTextAt(static_cast<int16_t>(buttonColumn), static_cast<int16_t>(buttonRow),
                MessageInCells(1456, buttonColumn, buttonRow, std::min(12, (f.parameter.X2 - 2) / 8 - buttonColumn)),
                kColourBlack, kColourWhite, false);
    DrawFormTool(f);
    DrawFormPreview(f);
    DrawFormRows(f);
    SwitchToArrowCursor();

    int16_t row = 1;
    exitCode = 0;
    while (exitCode != kExitOk && exitCode != kExitCancelled) {
        if (row == kRowOpen) {
            ChooseProfile(f);
            row = 1;
            continue;
        }
        if (row == kRowParameter) {
            // The parameter form gets the current entries through the store, and its changes are
            // read back afterwards. A later cancel does not take back what is stored here.
            WriteSpecialCuttingRecord(f.rec);
            EditAutoCorrectionParams(0, 1);
            ReadSpecialCuttingRecord(f.rec);
            row = 1;
            continue;
        }
        uint8_t code = EditFormRow(f, row);
        if (code == kExitCancelled) {
            exitCode = kExitCancelled;
            break;
        }
        if (code == 8) {
            exitCode = kExitOk;
            break;
        }
        uint8_t clicked = 0;
        TakeFormClick(f, row, clicked);
        if (clicked != 0) {
            exitCode = clicked;
            break;
        }
        // Accept or code 5 moves down and stops at the last row; code 4 moves up and stops at row
        // 1.
        if (code == kExitAccept || code == 5) row = static_cast<int16_t>(std::min<int>(row + 1, LastRow(f)));
        else if (code == 4) row = static_cast<int16_t>(std::max(row - 1, 1));
    }
    HideSoftwareCursor();
    ClosePanel(f.panel);
    if (exitCode != kExitOk) return;
    WriteSpecialCuttingRecord(f.rec);
    GetToolRecord(f.tool, static_cast<int16_t>(f.rec.ClearingTool));
    // A tool or profile that fails its check turns the OK into a cancel, so the caller starts no
    // path. The settings stored just above are kept.
    if (!ValidateToolRecord(f.tool, 30)) {
        exitCode = kExitCancelled;
        return;
    }
    // The layers are emptied before the header is written, as the other order would wipe it out;
    // the path is appended later.
    for (int n = 0; n < kWorkLayerFiles; ++n) CreateEmptyFileQuiet(WLayerFileName(n));
    WriteProfileHeader(kProfileDepthLayer, f.tool, static_cast<int16_t>(f.rec.ClearingTool));
    // Converts degrees to radians first: an angle of 60 gives 0.5. A form cancelled earlier leaves
    // the caller's value as it was.
    cosFlank = std::cos(f.tool.FWi * static_cast<float>(3.141592653589793 / 180.0));
    const int16_t status = CheckAndWriteProfilePath();
    if (status > 0) {
        ShowErrorMessage(static_cast<uint16_t>(kMsgProfileStatus[status - 10]));
        exitCode = kExitCancelled;
    }
}

void RunProfileDepthPath() {
    // Without selected records there is nothing to engrave, so the form is not opened.
    if (GetRecordCountQuiet(WorkFilePath(kReselectFile)) <= 0) {
        ShowErrorMessage(42);
        return;
    }
    CalcErrorCode = 0;
    uint8_t exitCode = 0;
    float cosFlank = 1;
    AskProfileDepthParams(exitCode, cosFlank, 1);
    if (exitCode == kExitCancelled) return;
    StartWorkClock();
    // Cleared again after the form, because WriteProfileDepthPath gives up after hatching when it
    // finds a code other than 0.
    CalcErrorCode = 0;
    HideSoftwareCursor();
    WriteProfileDepthPath(WLayerFileName(kProfileDepthLayer));
    ShowWorkTime();
}

}  // namespace zevo
