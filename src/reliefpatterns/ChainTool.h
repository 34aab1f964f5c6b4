// The chain tool (property "RKETTE", op -966): a chain of links along every contour of the
// active objects, placed at a fixed pitch, alternately flat (an oval ring of wire with an
// optional stud across it) and standing (the same link seen from the side), each stamped
// with a generated wire cross-section.
//
// Pitch: L = 2 (LinkRadius - WireThickness) + StraightLength; with fitting every contour
// holds an even number 2m of links (m at least 1) of pitch T / (2m), the straight length
// taking the difference first and the link radius the rest.
//
// Link buffers grow as needed. Work file: "VekAR2.TMP" the wire profile.
// Errors: the error word (ReliefStatus on the float relief, CalcErrorCode on the 16-bit
// relief) 1 for fewer than 2 records, LinkRadius below 0.1, WireThickness below 0.05 or
// above LinkRadius / 3, and on Esc during the stamping.
#pragma once

#include <cstdint>
#include <vector>

#include "core/VectorRecords.h"

namespace zevo {

inline constexpr int16_t kChainOp = -966;

struct TChainParams {
    float LinkRadius = 3.0f;
    float StraightLength = 2.0f;
    float WireThickness = 0.5f;
    float StudFactor = 0.5f;
    int32_t SideShape = 2;
    int32_t FitMode = 1;
    float BaseHeight = 0.0f;
    uint8_t CombineMode = 1;
    int32_t WireProfileKind = 3;
};

// The fitted pitch of a contour of length t: pitch, link radius and straight length.
void FitChainPitch(const TChainParams& p, double t, double& pitch, double& radius, double& straight, int32_t& links);

// The links of all contours: the three record buffers and, per link, its end points
// (B then P) in linkPoints.
struct TChainLinks {
    std::vector<TVectorRecord> Flat, Studs, Standing;
    std::vector<TVectorRecord> LinkPoints;
};
// false (error word 1 set by the caller) when the sizes are refused.
bool ChainSizesValid(const TChainParams& p);
void PlaceChainLinks(const std::vector<TVectorRecord>& records, const TChainParams& p, TChainLinks& links, bool draw);

void RunChainTool(uint16_t runFlag);
void RecomputeChain(int32_t n);
// Loads the active objects and computes into the working relief of either kind.
void ComputeChain(const TChainParams& p, bool draw);

void RegisterChainHooks();

}  // namespace zevo
