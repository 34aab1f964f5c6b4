/*
 * Prepares engraving toolpaths in the work files: it writes tool headers, turns an offset result
 * into cuts below the work surface, runs sharp corners up to the surface, removes loose stubs and
 * moves contour starts. Headers have to be written before paths, because preparing a layer empties
 * it while the cutting steps append. The surface cut and the corner step stream records through a
 * shared buffer that also draws them; stub removal and start selection load a whole file, change
 * it in memory and write it back. A last helper widens an extents rectangle to take in the plate.
 */
#include "toolpath/EngravingPaths.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ParamStore.h"
#include "core/PointMarkList.h"
#include "core/ProgramState.h"
#include "core/RecordFiles.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "toolpath/OffsetResult.h"
#include "tooltable/ToolHeader.h"
#include "ui/Markers.h"
#include "ui/VectorDrawing.h"

namespace zevo {

namespace {

constexpr uint16_t kRecordSize = sizeof(TVectorRecord);
constexpr uint16_t kReadBlock = 5000;
constexpr float kSamePoint = 0.002f;       // a repeated point of the surface cut
constexpr float kSameStart = 0.009f;       // a move onto the last stored point
constexpr float kClampMargin = 0.02f;      // the clamp lies this far above full depth
constexpr float kStubMatch = 0.001f;       // stub ends and contour ends that meet
constexpr int kStubListSize = 3120;
constexpr int kStubLayers = 10;
constexpr uint16_t kNoPreview = 0x8000;
constexpr uint16_t kMarkerColour = 13;
constexpr double kSharpTurn = std::numbers::pi / 5;  // 36 degrees

TVectorRecord Rec(uint8_t o, float x, float y, float z) { return TVectorRecord{o, x, y, z}; }

bool IsPointOp(uint8_t o) { return o == op::Point || o == op::ContourStart || o == op::Point3D; }

// Opens an existing file for reading and writing, positioned after its last record.
bool OpenForAppend(TFileVar& f, const std::string& name) {
    AssignFileChecked(f, name);
    ResetFileChecked(f, kRecordSize, 2);
    if (!f.IsOpen()) return false;
    SeekFile(f, FileSizeChecked(f));
    CheckIOResult();
    return true;
}

bool OpenForReading(TFileVar& f, const std::string& name) {
    AssignFileChecked(f, name);
    ResetFileChecked(f, kRecordSize, 0);
    return f.IsOpen();
}

// Reads the whole source through blocks of 5000 records and hands each record to visit.
template <class Visit>
void ForEachRecord(TFileVar& f, Visit visit) {
    std::vector<TVectorRecord> block(kReadBlock);
    uint16_t done = 0;
    // A short block marks the end of the file, so a source of exactly 5000 records takes a second,
    // empty read.
    do {
        BlockReadChecked(f, block.data(), kReadBlock, done);
        for (uint16_t i = 0; i < done; ++i) visit(block[i]);
    } while (done == kReadBlock);
}

// Draws a written record: a contour start moves, a point draws a line; other records
// (tool headers, path ends) are not drawn.
void DrawStored(const TVectorRecord& r) {
    if (r.Op == op::ContourStart)
        MoveToWorld(r.X, r.Y);
    else if (r.Op == op::Point || r.Op == op::Point3D)
        LineToWorld(r.X, r.Y);
}

// The buffered, drawn output of the surface cut and the corner extension: records go into
// a buffer that is appended to the open target whenever it is full.
class AppendBuffer {
public:
    // The target is held by reference and has to stay open until the owner has called Flush;
    // destruction writes nothing. With a shortWriteError of 0 a short write sets no code here.
    AppendBuffer(TFileVar& target, uint16_t size, int32_t shortWriteError)
        : target_(target), size_(size), shortWriteError_(shortWriteError) {
        buffer_.reserve(size);
    }
    void Put(const TVectorRecord& r) {
        buffer_.push_back(r);
        DrawStored(r);
        if (buffer_.size() == size_) Flush();
    }
    void Flush() {
        if (buffer_.empty()) return;
        uint16_t written = 0;
        BlockWriteChecked(target_, buffer_.data(), static_cast<uint16_t>(buffer_.size()), written);
        if (written < buffer_.size() && shortWriteError_ != 0) CalcErrorCode = shortWriteError_;
        buffer_.clear();
    }

private:
    TFileVar& target_;
    uint16_t size_;
    int32_t shortWriteError_;
    std::vector<TVectorRecord> buffer_;
};

// Compares each axis by itself, so points up to 1.41 times the tolerance apart on a diagonal still
// match; Distance measures the straight line.
bool Near(float ax, float ay, float bx, float by, float tolerance) {
    return std::fabs(ax - bx) <= tolerance && std::fabs(ay - by) <= tolerance;
}

float Distance(float ax, float ay, float bx, float by) { return std::hypot(ax - bx, ay - by); }

void EmptyWorkLayers() {
    for (int n = 0; n < kWorkLayerFiles; ++n) CreateEmptyFile(WLayerFileName(n));
}

bool IsTableTool(int16_t index) { return index >= 0 && index < kToolCount; }

// The whole file in memory; false when it cannot be opened or read whole.
bool LoadRecords(const std::string& name, std::vector<TVectorRecord>& r) {
    r.clear();
    TFileVar f;
    if (!OpenForReading(f, name)) return false;
    // A negative size counts as 0, and an empty file loads successfully with no records.
    const int32_t count = std::max<int32_t>(FileSizeChecked(f), 0);
    r.resize(static_cast<size_t>(count));
    int32_t done = 0;
    if (count > 0) BlockReadLong(f, r.data(), count, done);
    CloseFileChecked(f);
    return done == count;
}

// Replaces the file's contents by r (opened for writing, cut after the last record).
void RewriteRecords(const std::string& name, const std::vector<TVectorRecord>& r) {
    TFileVar f;
    AssignFileChecked(f, name);
    // The old contents are gone from here on, so r has to hold every record that is to survive.
    RewriteFileChecked(f, kRecordSize);
    if (!f.IsOpen()) return;
    int32_t written = 0;
    if (!r.empty()) BlockWriteLong(f, r.data(), static_cast<int32_t>(r.size()), written);
    CloseFileChecked(f);
}

}  // namespace

// ---- Work-layer headers ---------------------------------------------------------------------

void WriteToolHeaderToLayer(int n, const TToolRecord& tool) {
    TToolHeader header{};
    BuildToolHeader(static_cast<uint16_t>(n), tool, header, kWorkLayerFunctionCode);
    TFileVar f;
    AssignFileChecked(f, WLayerFileName(n));
    // Creating the file anew leaves the header as its sole content, so this has to run before
    // paths are appended.
    RewriteFileChecked(f, kRecordSize);
    if (!f.IsOpen()) return;
    uint16_t written = 0;
    BlockWriteChecked(f, header.Records, kToolHeaderRecords, written);
    CloseFileChecked(f);
}

// The layers are emptied first; in the other order the new header would be erased.
void PrepareLayerForTool(int16_t toolIndex) {
    EmptyWorkLayers();
    TToolRecord tool{};
    GetToolRecord(tool, toolIndex);
    WriteToolHeaderToLayer(0, tool);
}

// Layers 0 to 9 take the tools of the first ten passes, layer 10 that of the pass picked by extra.
// The tool table is read once for all of them.
void PrepareLayersForTools(std::span<const TEngravingPass> passes, int extra) {
    std::vector<TToolRecord> table(kToolCount);
    ReadParamSection(kToolTableSection, table.data(), static_cast<uint16_t>(table.size() * sizeof(TToolRecord)));
    EmptyWorkLayers();
    const size_t lastPass = std::min<size_t>(passes.size(), 10);
    for (size_t i = 0; i < lastPass; ++i) {
        const int16_t tool = passes[i].ToolIndex;
        // A negative tool ends the list, while an index past the table leaves just its own layer
        // empty. With -1 in pass 2, a valid tool in pass 3 gets no header.
        if (tool < 0) break;
        if (IsTableTool(tool)) WriteToolHeaderToLayer(static_cast<int>(i), table[tool]);
    }
    // Checked against the whole list, so extra may point past the tenth pass or behind a negative
    // entry.
    if (extra >= 0 && static_cast<size_t>(extra) < passes.size() && IsTableTool(passes[extra].ToolIndex))
        WriteToolHeaderToLayer(10, table[passes[extra].ToolIndex]);
}

// ---- The surface cut -------------------------------------------------------------------------
//
// Stage 1 (Cut) turns the source into sections below the surface; stage 2 (Emit) applies the
// clamp at full depth; stage 3 (Store) drops moves onto the last stored point and buffers.

namespace {

// Rebuilds a path with relative Z values as cuts with real depths and leaves out what lies above
// the surface. Records have to arrive in file order, since each is judged against the one before,
// and Finish has to follow the last one.
class SurfaceCut {
public:
    SurfaceCut(TFileVar& target, bool clamp, float b, float a)
        : out_(target, 1000, kErrSurfaceCutWrite), clamp_(clamp), b_(b), a_(a), d_(a - kClampMargin) {
        prevZ_ = (prev_.Z - 1.0f) * b_ + 1.0f;
    }

    void Cut(const TVectorRecord& r) {
        // The first record is never a repeat: the start value of the previous record (a
        // contour start at the origin) would otherwise swallow a path starting there.
        if (started_ && r.Op == prev_.Op && Near(r.X, r.Y, prev_.X, prev_.Y, kSamePoint)) return;
        started_ = true;
        // Rescaled so that 1, full depth, stays 1 and the surface falls on 0. With b 1.5 a Z of
        // 2/3 becomes 0.5, 1/3 becomes 0 and 0 becomes -0.5.
        const float z = (r.Z - 1.0f) * b_ + 1.0f;
        if (r.Op == op::Point) {
            if (z <= 0) {
                if (prevZ_ > 0) {
                    // Needed when the contour begins below the surface and rises at once: its
                    // start has not been emitted yet.
                    StartSectionAtPrevious();
                    // The path leaves the work between the two points, so the cut ends on the
                    // surface: prevZ_ 0.5 and z -0.5 give t 0.5, halfway.
                    const float t = prevZ_ / (prevZ_ - z);
                    Emit(Rec(op::Point3D, prev_.X + t * (r.X - prev_.X), prev_.Y + t * (r.Y - prev_.Y), 0));
                }
            } else {
                if (newSection_ && prevZ_ >= 0) {
                    // A section that starts at the surface (previous z' exactly 0) starts
                    // with its move as well: without it the plunge would be joined to the
                    // end of the previous section by a line through the material.
                    StartSectionAtPrevious();
                } else if (prevZ_ < 0) {
                    // Here the path enters the work: prevZ_ -0.25 and z 0.75 give t 0.25.
                    const float t = prevZ_ / (prevZ_ - z);
                    const float x = prev_.X + t * (r.X - prev_.X);
                    const float y = prev_.Y + t * (r.Y - prev_.Y);
                    // An entry at the place of the last emitted point goes on from there without a
                    // new move.
                    if (!haveEmitted_ || !Near(x, y, lastEmitted_.X, lastEmitted_.Y, kSamePoint)) {
                        Emit(Rec(op::ContourStart, x, y, 0));
                        Emit(Rec(op::Point3D, x, y, 0));
                    }
                    newSection_ = false;
                }
                // A line with both ends at practically full depth can be a plain point; a sloping
                // one has to be a 3D point.
                const bool flat = z > 0.99f && prevZ_ > 0.99f;
                Emit(Rec(flat ? op::Point : op::Point3D, r.X, r.Y, z * a_));
            }
        } else {
            // Nothing is emitted yet. The move follows when part of the contour proves to lie
            // below the surface, so a contour wholly above it leaves no records.
            newSection_ = true;
        }
        prev_ = r;
        prevZ_ = z;
    }

    void Finish() { out_.Flush(); }

private:
    void StartSectionAtPrevious() {
        if (!newSection_) return;
        Emit(Rec(op::ContourStart, prev_.X, prev_.Y, 0));
        Emit(Rec(op::Point3D, prev_.X, prev_.Y, prevZ_ * a_));
        newSection_ = false;
    }

    void Emit(const TVectorRecord& r) {
        // Kept before the clamp acts, as Cut compares with the path it produced and not with what
        // was finally stored.
        haveEmitted_ = true;
        lastEmitted_ = r;
        if (!clamp_) {
            Store(r);
            return;
        }
        if (r.Op == op::ContourStart) {
            // The move is held back because the clamp may drop what follows it; last_ remembers
            // its place.
            movePending_ = true;
            last_ = r;
            return;
        }
        const float zl = last_.Z, z = r.Z;
        // Finds where the line passes the clamp depth: depth 2 gives d_ 1.98, and from Z 1 to Z 2
        // t is 0.98. It is called when one end lies above d_ and the other does not, so the
        // divisor is not 0.
        const auto crossing = [&] {
            const float t = (d_ - zl) / (z - zl);
            return Rec(op::Point3D, last_.X + t * (r.X - last_.X), last_.Y + t * (r.Y - last_.Y), d_);
        };
        if (zl < d_ && z < d_) {
            // Has to run before last_ is replaced below, because the pending move is stored at
            // last_.
            StorePendingMove();
            Store(Rec(op::Point3D, r.X, r.Y, r.Z));
        } else if (zl < d_) {  // going down through the clamp depth
            // A plunge on the spot to full depth stores nothing and leaves the move pending.
            if (!Near(last_.X, last_.Y, r.X, r.Y, kSamePoint)) {
                const TVectorRecord c = crossing();
                StorePendingMove();
                Store(c);
            }
        } else if (z >= d_) {  // wholly below the clamp depth
            // The stretch at full depth is dropped, and what is cut next needs a move of its own.
            movePending_ = true;
        } else {  // coming up through the clamp depth
            const TVectorRecord c = crossing();
            movePending_ = false;
            // The cut resumes at the crossing with a move and a plunge to d_. With d_ 1.98, a line
            // from Z 2 to Z 1 resumes 2 percent along its length.
            Store(Rec(op::ContourStart, c.X, c.Y, 0));
            Store(c);
            Store(Rec(op::Point3D, r.X, r.Y, r.Z));
        }
        last_ = r;
    }

    void StorePendingMove() {
        if (!movePending_) return;
        movePending_ = false;
        Store(Rec(op::ContourStart, last_.X, last_.Y, 0));
    }

    void Store(const TVectorRecord& r) {
        // Such a move would lift the tool just to plunge again at the same place; without it the
        // cut simply goes on.
        if (r.Op == op::ContourStart && haveStored_ && Near(r.X, r.Y, lastStored_.X, lastStored_.Y, kSameStart))
            return;
        haveStored_ = true;
        lastStored_ = r;
        out_.Put(r);
    }

    AppendBuffer out_;
    bool clamp_;
    float b_, a_, d_;
    TVectorRecord prev_{op::ContourStart, 0, 0, 0};
    float prevZ_ = 0;
    bool started_ = false;
    // True from a source move until the section's own move has been emitted.
    bool newSection_ = true;
    bool haveEmitted_ = false;
    TVectorRecord lastEmitted_{};
    bool movePending_ = false;
    // The previous record seen by the clamp, whether it was stored or not.
    TVectorRecord last_{op::ContourStart, 0, 0, 0};
    bool haveStored_ = false;
    TVectorRecord lastStored_{};
};

}  // namespace

void CutPathAtSurface(const std::string& source, const std::string& target, bool clamp, float factorB,
                      float depthScaleA, uint16_t colour) {
    TFileVar out;
    if (!OpenForAppend(out, InWorkFolder(target))) return;
    TFileVar in;
    if (!OpenForReading(in, InWorkFolder(source))) {
        CloseFileChecked(out);
        return;
    }
    // Set before the first record, because records are drawn as they enter the buffer.
    SetDrawMode(platform::R2_COPYPEN, colour);
    SurfaceCut cut(out, clamp, factorB, depthScaleA);
    ForEachRecord(in, [&](const TVectorRecord& r) { cut.Cut(r); });
    cut.Finish();
    CloseFileChecked(in);
    CloseFileChecked(out);
}

// The offset result goes into the scratch file, which then serves as the source of the surface
// cut, so the two calls cannot be swapped.
void OffsetAndCutAtSurface(const std::string& target, uint8_t side, const TEngravingPass& pass, float allowance,
                           float distance) {
    // The allowance cancels out in r - w but not in r: offset 2.5, tip 0.5 and allowance 0.5 give
    // r 3, w 1 and the factor 1.5.
    const float r = pass.OffsetRadius + allowance;
    const float w = pass.TipRadius + allowance;
    // A tip as wide as the full-depth radius leaves no depth to scale: the factor would be
    // infinite and every depth undefined.
    if (!(r - w > 0)) {
        CalcErrorCode = kErrEngravingPass;
        return;
    }
    WriteOffsetResult("", WorkFilePath(kScratchFile), side, distance, r, 0, 0, kNoPreview, 1);
    // The factor puts the surface where Z equals w / r: with r 3 and w 1, a Z of 1/3 becomes depth
    // 0. Kind 'A' also drops the stretches at full depth.
    CutPathAtSurface(WorkFilePath(kScratchFile), target, pass.Kind == 'A', r / (r - w), pass.Depth,
                     static_cast<uint16_t>(pass.Pen));
}

// ---- Sharp corners ---------------------------------------------------------------------------

namespace {

double DirectionOf(const TVectorRecord& from, const TVectorRecord& to) {
    double a = std::atan2(static_cast<double>(to.Y) - from.Y, static_cast<double>(to.X) - from.X);
    if (a < 0) a += 2 * std::numbers::pi;
    return a;
}

// The line from a to b moved sideways by wa at a and wb at b: to the right of a -> b
// for side 1, to the left for side -1.
struct Line {
    double ax, ay, bx, by;
};

Line Shifted(const TVectorRecord& a, const TVectorRecord& b, double wa, double wb, int side) {
    double dx = static_cast<double>(b.X) - a.X, dy = static_cast<double>(b.Y) - a.Y;
    const double len = std::hypot(dx, dy);
    if (len > 0) {
        dx /= len;
        dy /= len;
    }
    // For a line from (0, 0) to (10, 0) and side 1 the normal is (0, -1). Coinciding points leave
    // it at zero, so nothing is shifted.
    const double nx = side * dy, ny = -side * dx;  // right-hand normal for side 1
    return Line{a.X + nx * wa, a.Y + ny * wa, b.X + nx * wb, b.Y + ny * wb};
}

// Treats both lines as endless, so the crossing may lie beyond their ends. The parallel test is
// relative to their lengths and also catches a line of length zero; x and y are then left
// untouched.
bool Intersect(const Line& p, const Line& q, double& x, double& y) {
    const double rx = p.bx - p.ax, ry = p.by - p.ay;
    const double sx = q.bx - q.ax, sy = q.by - q.ay;
    const double den = rx * sy - ry * sx;
    if (std::fabs(den) < 1e-12 * (std::hypot(rx, ry) * std::hypot(sx, sy) + 1e-300)) return false;
    const double t = ((q.ax - p.ax) * sy - (q.ay - p.ay) * sx) / den;
    x = p.ax + t * rx;
    y = p.ay + t * ry;
    return true;
}

// Keeps a window of three points and examines the middle one, so the output lags one point behind
// the input. At a sharp corner on the side chosen by turnSense it adds a line up to the surface,
// where the flank edges meet, and one back to the corner.
class CornerExtender {
public:
    CornerExtender(AppendBuffer& out, uint8_t turnSense, const TEngravingPass& pass)
        : out_(out), sense_(turnSense), depth_(pass.Depth),
          tanFlank_(std::tan(static_cast<double>(pass.FlankAngle) * std::numbers::pi / 180.0)) {}

    void Take(const TVectorRecord& r) {
        if (r.Op == op::ContourStart) {
            Close();
            out_.Put(r);
            TVectorRecord s = r;
            // The window copy gets the cutting depth for the corner calculation, while the move
            // itself is written as read.
            s.Z = depth_;
            count_ = 0;
            Push(s);
            return;
        }
        if (r.Op == op::Point || r.Op == op::Point3D) {
            if (count_ == 0) {  // a point without a contour start is copied as it is
                out_.Put(r);
                return;
            }
            TVectorRecord p = r;
            if (p.Op == op::Point) p.Z = depth_;
            if (count_ == 1) {
                // Two versions are kept: first_ with its depth for the closing corner, firstRead_
                // as read for a contour that ends after one segment.
                first_ = p;
                firstRead_ = r;
            }
            Push(p);
            return;
        }
        Close();
        out_.Put(r);
    }

    // Ends the contour: a closed one gets the corner at its last point against its first
    // segment; one of a single segment is copied unchanged.
    void Close() {
        if (count_ == 3) {
            const TVectorRecord& last = w_[2];
            if (Near(last.X, last.Y, start_.X, start_.Y, kStubMatch)) {
                // Pushing the second point again brings the last point into the middle of the
                // window, where Corner writes and tests it.
                Push(first_);
            } else {
                out_.Put(last);
            }
        } else if (count_ == 2) {
            out_.Put(firstRead_);
        }
        count_ = 0;
    }

private:
    void Push(const TVectorRecord& p) {
        if (count_ == 0) start_ = p;
        if (count_ < 3) {
            w_[count_++] = p;
            if (count_ < 3) return;
        } else {
            w_[0] = w_[1];
            w_[1] = w_[2];
            w_[2] = p;
        }
        Corner();
    }

    void Corner() {
        const TVectorRecord &p0 = w_[0], &m = w_[1], &p2 = w_[2];
        out_.Put(m);
        // The turn at m, brought into -pi to pi. Left turns are positive, and sense 1 flips the
        // sign so that right turns count.
        double t = DirectionOf(m, p2) - DirectionOf(p0, m);
        while (t > std::numbers::pi) t -= 2 * std::numbers::pi;
        while (t < -std::numbers::pi) t += 2 * std::numbers::pi;
        if (sense_ == 1) t = -t;
        if (!(t > kSharpTurn) || m.Z < 0.01f) return;
        const int side = sense_ == 1 ? -1 : 1;  // outward: right of the path for left turns
        // Each end is shifted by the width of the flank at its depth. With sense 0, depth 2 and 45
        // degrees, a path going east to (10, 0) and then north has its edges meeting at (12, -2).
        const Line in = Shifted(p0, m, p0.Z * tanFlank_, m.Z * tanFlank_, side);
        const Line outLine = Shifted(m, p2, m.Z * tanFlank_, p2.Z * tanFlank_, side);
        double x = 0, y = 0;
        if (!Intersect(in, outLine, x, y)) return;
        // The tool climbs to Z 0 at the crossing and returns to m, from where the path goes on as
        // before.
        out_.Put(Rec(op::Point3D, static_cast<float>(x), static_cast<float>(y), 0));
        out_.Put(Rec(op::Point3D, m.X, m.Y, m.Z));
    }

    AppendBuffer& out_;
    uint8_t sense_;
    float depth_;
    double tanFlank_;
    TVectorRecord w_[3]{};
    int count_ = 0;
    TVectorRecord start_{}, first_{}, firstRead_{};
};

}  // namespace

void ExtendSharpCorners(const std::string& source, const std::string& target, uint8_t turnSense,
                        const TEngravingPass& pass) {
    if (pass.Depth < 0.01f || pass.FlankAngle < 1.0f || pass.OffsetRadius < 0.01f) {
        CalcErrorCode = kErrEngravingPass;
        return;
    }
    TFileVar out;
    if (!OpenForAppend(out, InWorkFolder(target))) return;
    TFileVar in;
    if (!OpenForReading(in, InWorkFolder(source))) {
        CloseFileChecked(out);
        return;
    }
    SetDrawMode(platform::R2_COPYPEN, static_cast<uint16_t>(pass.Pen));
    AppendBuffer buffer(out, kReadBlock, 0);
    CornerExtender corners(buffer, turnSense, pass);
    ForEachRecord(in, [&](const TVectorRecord& r) { corners.Take(r); });
    // Close may still put out the last point of a contour, so it has to come before Flush.
    corners.Close();
    buffer.Flush();
    CloseFileChecked(in);
    CloseFileChecked(out);
}

// ---- Stubs -----------------------------------------------------------------------------------

namespace {

// A contour made of a move to (ax, ay), a 3D point and a point at (bx, by). An inactive entry is a
// free slot for a later stub, so the list need not be in file order.
struct TStub {
    float ax, ay, bx, by;
    int32_t index;  // of its op-11 record in the file
    bool active;
};

// The stubs of one file's records (from the first record after the tool header).
std::vector<TStub> ListStubs(const std::vector<TVectorRecord>& r) {
    std::vector<TStub> list;
    const auto examine = [&](size_t start, size_t end) {
        uint8_t ops[3];
        int points = 0;
        float bx = 0, by = 0;
        // Counting stops at a fourth point, which already rules out a stub; records that are no
        // points are skipped.
        for (size_t i = start; i < end && points <= 3; ++i) {
            if (!IsPointOp(r[i].Op)) continue;
            if (points < 3) ops[points] = r[i].Op;
            if (points == 2) {
                bx = r[i].X;
                by = r[i].Y;
            }
            ++points;
        }
        if (points != 3 || ops[0] != op::ContourStart || ops[1] != op::Point3D || ops[2] != op::Point) return;
        const float ax = r[start].X, ay = r[start].Y;
        // A second stub on the same ends cancels the first and is not listed itself, so the pair
        // is left in the file. A third one would be listed again.
        for (TStub& s : list) {
            if (s.active && Distance(s.ax, s.ay, ax, ay) <= kStubMatch && Distance(s.bx, s.by, bx, by) <= kStubMatch) {
                s.active = false;
                return;
            }
        }
        const TStub stub{ax, ay, bx, by, static_cast<int32_t>(start), true};
        for (TStub& s : list) {
            if (!s.active) {
                s = stub;
                return;
            }
        }
        if (list.size() < static_cast<size_t>(kStubListSize)) list.push_back(stub);
    };
    size_t start = r.size();
    for (size_t i = kToolHeaderRecords; i < r.size(); ++i) {
        if (r[i].Op != op::ContourStart) continue;
        if (start < i) examine(start, i);
        start = i;
    }
    if (start < r.size()) examine(start, r.size());
    return list;
}

// A stub is connected when a contour ends at its start or begins at its far end. Contour ends are
// read from the record just before the next contour start, hence the separate test of the last
// record.
bool IsConnected(const TStub& s, const std::vector<TVectorRecord>& r) {
    const auto endsAt = [&](const TVectorRecord& e) {
        return (e.Op == op::Point || e.Op == op::Point3D) && Distance(e.X, e.Y, s.ax, s.ay) <= kStubMatch;
    };
    for (size_t i = kToolHeaderRecords; i < r.size(); ++i) {
        if (r[i].Op != op::ContourStart) continue;
        if (i > kToolHeaderRecords && endsAt(r[i - 1])) return true;
        if (Distance(r[i].X, r[i].Y, s.bx, s.by) <= kStubMatch) return true;
    }
    return r.size() > static_cast<size_t>(kToolHeaderRecords) && endsAt(r.back());
}

void CleanStubs(const std::string& name, TPathCheckMarks& marks) {
    std::vector<TVectorRecord> r;
    if (!LoadRecords(name, r) || r.size() <= static_cast<size_t>(kToolHeaderRecords)) return;
    std::vector<TStub> stubs = ListStubs(r);
    std::erase_if(stubs, [](const TStub& s) { return !s.active; });
    // One loose stub is enough to mark and remove the whole list, connected ones included; with
    // none the file stays untouched.
    const bool loose = std::any_of(stubs.begin(), stubs.end(), [&](const TStub& s) { return !IsConnected(s, r); });
    if (!loose) return;
    SetDrawMode(platform::R2_COPYPEN, kMarkerColour);
    for (const TStub& s : stubs) {
        DrawMarker(1, s.ax, s.ay);
        AddPointMark(marks, s.ax, s.ay);
        // Records are blanked first and erased after the loop, so the indices of the other stubs
        // stay valid.
        r[s.index].Op = op::Empty;
        for (size_t k = s.index + 1; k <= static_cast<size_t>(s.index) + 2 && k < r.size(); ++k) {
            if (r[k].Op == op::ContourStart) break;
            r[k].Op = op::Empty;
        }
    }
    // The records after the header are packed; the header itself is kept whole.
    const auto tail = std::remove_if(r.begin() + kToolHeaderRecords, r.end(),
                                     [](const TVectorRecord& x) { return x.Op == op::Empty; });
    r.erase(tail, r.end());
    RewriteRecords(name, r);
}

}  // namespace

// The stored marks are read first and stored once after the last layer, so the new ones join those
// already there.
void RemoveStubsInWorkLayers() {
    TPathCheckMarks marks{};
    ReadPointMarks(marks);
    for (int n = 0; n < kStubLayers; ++n) {
        const std::string name = WLayerFileName(n);
        if (FileExistsPlain(name)) CleanStubs(name, marks);
    }
    StorePointMarks(marks);
}

// ---- Contour starts ----------------------------------------------------------------------------

namespace {

// Rates the turn at m by the squared length of the sum of both unit directions: 4 for straight on,
// 2 for a right angle, near 0 for a turn back. Sense 0 rates right turns, any other value left
// turns; a turn to the wrong side gets 4.
double CornerRating(const TVectorRecord& p0, const TVectorRecord& m, const TVectorRecord& p2, uint8_t sense) {
    const double ax = static_cast<double>(m.X) - p0.X, ay = static_cast<double>(m.Y) - p0.Y;
    const double cx = static_cast<double>(p2.X) - p0.X, cy = static_cast<double>(p2.Y) - p0.Y;
    const double cross = ax * cy - ay * cx;
    if (!(sense == 0 ? cross < 0 : cross > 0)) return 4;
    const double bx = static_cast<double>(p2.X) - m.X, by = static_cast<double>(p2.Y) - m.Y;
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    if (la == 0 || lb == 0) return 0;
    const double sx = ax / la + bx / lb, sy = ay / la + by / lb;
    return sx * sx + sy * sy;
}

// The contour c (records 0 .. n-1, closed) rotated to start at record k.
void AppendRotated(const std::vector<TVectorRecord>& c, size_t k, std::vector<TVectorRecord>& out, int16_t pen) {
    const size_t first = out.size();
    TVectorRecord s = c[k];
    s.Op = op::ContourStart;
    out.push_back(s);
    for (size_t i = k + 1; i < c.size(); ++i) out.push_back(c[i]);
    // Begins at 1 because record 0 repeats the last one. With records 0 to 4 and k 2 the order
    // becomes 2, 3, 4, 1, 2.
    for (size_t i = 1; i <= k; ++i) out.push_back(c[i]);
    if (k > 0) out.back().Op = op::Point;
    if (pen < 0) return;
    for (size_t i = first; i < out.size(); ++i) DrawStored(out[i]);
}

// Takes the contour by value because the longest-segment choice inserts a point into it.
void RestartContour(std::vector<TVectorRecord> c, uint8_t sense, uint8_t kind, std::vector<TVectorRecord>& out,
                    int16_t pen) {
    const size_t n = c.size();
    const bool closed = Near(c.front().X, c.front().Y, c.back().X, c.back().Y, kStubMatch);
    const bool pointsOnly = std::all_of(c.begin() + 1, c.end(), [](const TVectorRecord& r) {
        return r.Op == op::Point || r.Op == op::Point3D;
    });
    if (n <= 3 || !closed || !pointsOnly) {  // kept as it is
        out.insert(out.end(), c.begin(), c.end());
        return;
    }
    size_t k = 0;
    if (kind == 2) {
        // A rating has to be below 4 to be taken, so a contour without a fitting corner keeps its
        // start; among equals the first wins.
        double best = 4;
        for (size_t i = 0; i + 1 < n; ++i) {
            // The point before record 0 is n - 2, as n - 1 lies at the same place as record 0.
            const double rating = CornerRating(c[i == 0 ? n - 2 : i - 1], c[i], c[i + 1], sense);
            if (rating < best) {
                best = rating;
                k = i;
            }
        }
    } else {
        size_t longest = 0;
        double length = -1;
        for (size_t j = 0; j + 1 < n; ++j) {
            const double l = std::hypot(static_cast<double>(c[j + 1].X) - c[j].X, static_cast<double>(c[j + 1].Y) - c[j].Y);
            if (l > length) {
                length = l;
                longest = j;
            }
        }
        // The new start copies op and Z from the segment's end and lies halfway: between (0, 0)
        // and (10, 0) it is (5, 0).
        TVectorRecord mid = c[longest + 1];
        mid.X = (c[longest].X + c[longest + 1].X) / 2;
        mid.Y = (c[longest].Y + c[longest + 1].Y) / 2;
        c.insert(c.begin() + static_cast<std::ptrdiff_t>(longest + 1), mid);
        k = longest + 1;
    }
    AppendRotated(c, k, out, pen);
}

}  // namespace

void ChooseContourStartPoints(const std::string& file, uint8_t turnSense, uint8_t kind, int16_t pen) {
    if (kind != 2 && kind != 3) return;
    const std::string name = InWorkFolder(file);
    std::vector<TVectorRecord> r;
    if (!LoadRecords(name, r)) return;
    if (pen >= 0) SetDrawMode(platform::R2_COPYPEN, static_cast<uint16_t>(pen));
    std::vector<TVectorRecord> out;
    // A contour gains at most one record and needs at least four to do so, so a quarter more is
    // enough.
    out.reserve(r.size() + r.size() / 4 + 1);
    // Records before the first contour start are copied unchanged.
    size_t start = 0;
    while (start < r.size() && r[start].Op != op::ContourStart) out.push_back(r[start++]);
    while (start < r.size()) {
        size_t end = start + 1;
        while (end < r.size() && r[end].Op != op::ContourStart) ++end;
        RestartContour(std::vector<TVectorRecord>(r.begin() + static_cast<std::ptrdiff_t>(start),
                                                  r.begin() + static_cast<std::ptrdiff_t>(end)),
                       turnSense, kind, out, pen);
        start = end;
    }
    if (!out.empty()) RewriteRecords(name, out);
}

// The margin widens the extents but not the plate: X2 98 with margin 5 and a plate edge at 100
// gives 103, while X2 90 gives 100. The edges are worked out before frame is assigned, so frame
// may be the same object as extents.
void WidenExtentsToPlate(const TWorldRect& extents, TWorldRect& frame, float margin) {
    const float plateX1 = PlateRect.X1, plateY1 = PlateRect.Y1, plateX2 = PlateRect.X2, plateY2 = PlateRect.Y2;
    const float x1 = extents.X1 - margin, y1 = extents.Y1 - margin;
    const float x2 = extents.X2 + margin, y2 = extents.Y2 + margin;
    frame = extents;
    frame.X1 = std::min(x1, plateX1);
    frame.Y1 = std::min(y1, plateY1);
    frame.X2 = std::max(x2, plateX2);
    frame.Y2 = std::max(y2, plateY2);
}

}  // namespace zevo
