// The oblique plane tool (property "SCHRÄG", op -995, relief commands 1721 with three
// points and 1777 with four): fills the area inside closed contours with an inclined
// surface, the plane through three 3D points or the surface spanned by four corner points
// (P1 top left, P2 top right, P3 bottom left, P4 bottom right).
//
// A point's Z below -9999 (kHeightFromRelief) takes the working relief's height at the
// point when the surface is computed. With the reference letter "r" P1 to P3 are relative
// to the lower left corner of the objects' box; the dialog and both computations shift
// them by it (the four-point computation too, so that it computes what the dialog shows),
// P4 never. A three-point application stores P4 as zeros.
//
// Scan: every cell-height line over the objects' box is crossed with the contours (even-
// odd pairs from the largest X down); the cells of a run take the surface's height there.
// The three-point kernel overwrites and leaves a run of a single column alone; the four-
// point kernel interpolates along the four edges and raises cells only. Raw heights are
// held within -32766 .. 32767.
//
// Errors: kErrTooFewRecords (1103, 3 records or fewer: the warning "Mindestvektorzahl in
// ArbD unterschritten") and kErrNoSurface (1104, message 302) are shown by the apply steps
// and cleared; 1 after Escape stays in CalcErrorCode. The float kernels report through
// ReliefStatus, which the apply steps hand on.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"
#include "reliefmodel/ShapeToolProperties.h"

namespace zevo {

inline constexpr int16_t kObliquePlaneOp = -995;
inline constexpr int16_t kObliquePlane3Command = 1721;
inline constexpr int16_t kObliquePlane4Command = 1777;
inline constexpr int16_t kMsgObliqueTitle = 1949;
inline constexpr int16_t kMsgObliqueReference = 1965;
inline constexpr int16_t kMsgPointHeight = 241;
inline constexpr int16_t kMsgNoSurface = 302;
inline constexpr int32_t kErrTooFewRecords = 1103;
inline constexpr int32_t kErrNoSurface = 1104;
inline constexpr const char* kTooFewRecordsText = "Mindestvektorzahl in ArbD unterschritten";
// A point Z below this takes the relief's height; the value stored for it.
inline constexpr float kHeightFromReliefLimit = -9999.0f;
inline constexpr float kHeightFromRelief = -10000.0f;

using TPlanePoints = std::array<TVectorRecord, 4>;

// The points of a property and back.
TPlanePoints PlanePointsOf(const TObliquePlaneProperty& p);
void SetPlanePoints(TObliquePlaneProperty& p, const TPlanePoints& points);
// True when P4 is all zeros (a three-point application).
bool IsThreePointApplication(const TObliquePlaneProperty& p);

// The reference toggle of the dialog: "a" <-> "r"; becoming "a" adds the box's lower left
// corner to P1 .. P3, becoming "r" subtracts it; P4 stays.
void ToggleReference(TPlanePoints& points, char& letter, const TWorldRect& box);

// The kernels on loaded records into the working relief (16-bit: CalcErrorCode; float:
// ReliefStatus), closed with the mode. Points as used (shifted, heights resolved).
void ComputePlane3Raw(const TPlanePoints& points, std::vector<TVectorRecord>& records, int32_t count,
                      const TWorldRect& box, uint8_t mode, bool draw);
void ComputePlane4Raw(const TPlanePoints& points, std::vector<TVectorRecord>& records, int32_t count,
                      const TWorldRect& box, uint8_t mode, bool draw);
void ComputePlane3Float(const TPlanePoints& points, std::vector<TVectorRecord>& records, int32_t count,
                        const TWorldRect& box, uint8_t mode, bool draw);
void ComputePlane4Float(const TPlanePoints& points, std::vector<TVectorRecord>& records, int32_t count,
                        const TWorldRect& box, uint8_t mode, bool draw);

// Load the objects of kActiveObjectsFile, shift and resolve the points, run the kernel of
// the relief kind and report 1103 and 1104 (then cleared).
void ApplyObliquePlane3(TPlanePoints points, uint8_t mode, char letter, bool draw);
void ApplyObliquePlane4(TPlanePoints points, uint8_t mode, char letter, bool draw);

// Command 1721 (threePoints 1), 1777 (0) and the re-edit (run flag 0).
void RunObliquePlaneTool(uint16_t runFlag, uint8_t threePoints);
// Property n recomputed: the stored snapshot merged again or the surface computed; then
// the snapshot is stored anew, so that heights taken from the relief follow it.
void RecomputeObliquePlane(int32_t n);

void RegisterObliquePlaneHooks();

}  // namespace zevo
