// The gradient relief tool (property "VERLAU", op -988, relief command 1728): fills one
// closed contour with a surface that runs linearly from a reference element of the contour
// (a vertex, an edge or a run of vertices) at refH to the contour at contH, along straight
// rays from the nearest reference point. 16-bit relief only: the recompute does nothing in
// float relief mode.
//
// The reference element lives inside the object: its records are wrapped by two marker
// records, op 12 with Z -1 before the run and op 12 with Z -2 after it, each at the place
// of the record next to it. The last used values are kept in parameter section 54.
//
// The ray crossings of every cell are found through a grid of the contour's segments,
// with the answer of the pass over every segment (the first of equally near crossings).
//
// Errors: CalcErrorCode 1 on Esc (nothing merged); objects that are not all closed
// contours: message 1289, nothing computed or written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "relief/ReliefWork.h"

namespace zevo {

inline constexpr int16_t kGradientReliefOp = -988;
inline constexpr int16_t kGradientReliefCommand = 1728;
inline constexpr int16_t kMsgGradientTitle = 1951;
inline constexpr int16_t kMsgGradientRefHeight = 1985;
inline constexpr int16_t kMsgGradientContHeight = 1986;
inline constexpr int16_t kMsgGradientRefPoint = 1987;
inline constexpr int16_t kMsgGradientRefVector = 1988;
inline constexpr int16_t kMsgGradientRefPath = 1989;
// The Z of the marker records around the reference element.
inline constexpr float kReferenceStartZ = -1.0f;
inline constexpr float kReferenceEndZ = -2.0f;
// Records of "VekAR1.TMP" the tool reads in one block.
inline constexpr int32_t kGradientReadRecords = 5000;

// Section 54: the last used values.
struct TGradientDefaults {
    float RefHeight = 1.0f;
    float ContHeight = 0.0f;
    uint8_t Kind = 0;
    uint8_t Mode = 4;
};
void ReadGradientDefaults(TGradientDefaults& d);
void WriteGradientDefaults(const TGradientDefaults& d);

// In place: records of op 10, 11 and 12 remain (op 12 as op 10 with Z 0), a kept record at
// the place of the kept record before it is dropped; other ops are dropped.
void CleanGradientRecords(std::vector<TVectorRecord>& records);
// 0 none, 1 point, 2 vector, 3 path: the records after the first -1 marker up to the -2
// marker, counted up to 3.
uint8_t GradientReferenceKind(const std::vector<TVectorRecord>& records);
// The contour and reference buffers of the compute (op 12 as op 10; Z := contH outside
// the reference run, refH on it; the markers dropped).
void LoadGradientBuffers(const std::vector<TVectorRecord>& records, float refH, float contH,
                         std::vector<TVectorRecord>& contour, std::vector<TVectorRecord>& reference);

// ---- The reference items on the records of one closed contour -----------------------------------

// Re-starting the contour at the vertex before its start (the count stays).
void RestartBeforeStart(std::vector<TVectorRecord>& records);
// Re-starting at the vertex after its start (the count stays).
void RestartAfterStart(std::vector<TVectorRecord>& records);
// Re-starting at record s (records s .. end, then those after the start up to s); the new
// index of record e is returned.
int32_t RestartAtRecord(std::vector<TVectorRecord>& records, int32_t s, int32_t e);
// The records without markers (op 11, and op 10 / 12 with Z >= 0, remain).
std::vector<TVectorRecord> WithoutMarkers(const std::vector<TVectorRecord>& records);
// The reference element set on a contour without markers: point at record p; vector
// ending at record b (b >= 1); path from record s to record e. False when refused.
bool SetReferencePoint(std::vector<TVectorRecord>& records, int32_t p);
bool SetReferenceVector(std::vector<TVectorRecord>& records, int32_t b);
bool SetReferencePath(std::vector<TVectorRecord>& records, int32_t s, int32_t e);

// ---- The surface ----------------------------------------------------------------------------------

class GradientField {
public:
    GradientField(std::vector<TVectorRecord> contour, std::vector<TVectorRecord> reference, float refH);
    ~GradientField();
    GradientField(const GradientField&) = delete;
    GradientField& operator=(const GradientField&) = delete;
    // The height at P: refH at the nearest reference point R, the height of the contour
    // crossing C of the ray from R through P nearest to P, linear between; 0 without a
    // crossing.
    double HeightAt(double x, double y) const;
    // The same with the pass over every contour segment.
    double HeightAtLinear(double x, double y) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
// The height of the gradient surface at (x, y), as the raster fill takes it.
double GradientHeightAt(const GradientField& field, double x, double y);

// The scan of the contour into an open 16-bit raster: cells with a height of at least
// 0.0005 take it as a maximum.
void ComputeGradientRelief(TReliefWork& raster, const std::vector<TVectorRecord>& contour,
                           const std::vector<TVectorRecord>& reference, float refH, bool draw);
// The compute on the object of "VekAR1.TMP" merged by mode; nothing without a reference.
void ApplyGradientRelief(uint8_t mode, bool draw, float refH, float contH);
// The records of "VekAR1.TMP" put back into the relief object file in place of the object
// whose start carries the Z of its first record (appended when that Z is 0 or not found);
// the old object is replaced whole, whatever its record count was.
void StoreGradientObject();

void RunGradientReliefTool(uint16_t runFlag);
void RecomputeGradientRelief(int32_t n);
void RegisterGradientReliefHooks();

}  // namespace zevo
