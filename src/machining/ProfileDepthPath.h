// The profile-depth toolpath (contour-clearing workspace code 2013): parallel hatch lines
// inside the boundary contours whose depth follows a profile curve, the depth at a point
// being the profile's height at the point's distance to the nearest contour; farther than
// the profile's width L the end height H is cut.
//
// Files (WorkFolder): kProfileWorkFile "SPVERL.TMP" the chosen profile (one contour, X the
// distance from the edge, Y the height); kProfilePathFile "VekAR12.TMP" the profile as the
// generator reads it (LoadProfileHeights); kHatchSourceFile and kHatchLinesFile the hatch
// of the boundary (HatchForProfile); work layer 11 the result behind a tool header of
// function code 15.0.
//
// Samples: the boundary contours sampled every ClearingValue (weight 1); the additional
// contour layers 1 to 3 of the profile options add samples of lower weight w, whose reach
// is w L and whose heights mix with H: z = min over the samples within reach of
// heights[trunc(d / w / step)] w + (1 - w) H. The samples are bucketed in a grid of cells
// at least L wide, so a point looks only at the samples of the 3 x 3 cells around it; the
// result is that of a scan over all samples.
//
// Output: op 11 (X, Y, 0) at a line's start and op 12 (X, Y, depth) at its start, then one
// op 12 wherever the depth changes (a point of unchanged depth is held back and written
// before the next change and at the segment's end).
//
// CalcErrorCode: 40 ... 45 hatch errors (error byte + 20), 1 Escape.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Hook.h"
#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"
#include "reliefmodel/ProfileTables.h"
#include "reliefmodel/ProfileDepthHatching.h"

namespace zevo {

inline constexpr float kProfileDepthFunctionCode = 15.0f;
inline constexpr int kProfileDepthLayer = 11;

// The samples of the contours with their weights, bucketed for the distance queries.
class TProfileSampleField {
public:
    // The profile whose width and heights the depths come from.
    void SetProfile(const float* heights, float length, float step, float endHeight);
    void Add(float x, float y, float weight);
    void AddChunks(const TPathPointChunks& chunks);
    // Buckets the samples; call after the last Add and before the queries.
    void Build();
    size_t Count() const { return points_.size(); }

    // The weighted depth at (x, y) (see the header comment).
    float WeightedDepth(float x, float y) const;
    // The profile height at the distance to the nearest sample (H at L and beyond).
    float NearestDepth(float x, float y) const;
    // The distance to the nearest sample when it is below L, else L.
    float NearestDistance(float x, float y) const;
    // The profile height at distance d (H from L on).
    float HeightAt(float d) const;

    float Length() const { return length_; }
    float EndHeight() const { return endHeight_; }

private:
    template <class Visit>
    void ForNear(float x, float y, Visit visit) const;

    std::vector<TPathPoint> points_;
    std::vector<int32_t> cellStart_;
    std::vector<TPathPoint> sorted_;
    const float* heights_ = nullptr;
    float length_ = 0, step_ = 1, endHeight_ = 0;
    float minX_ = 0, minY_ = 0, cell_ = 1;
    int32_t columns_ = 0, rows_ = 0;
};

// How a depth is found and a point held back while the path is written.
struct TProfileWriteRules {
    bool weighted = true;        // WeightedDepth; else NearestDepth
    float holdTolerance = 0.0f;  // a depth within this of the last written one is held back
};

// Writes the path of the hatch lines (9- or 13-byte records, ops 11 and 10) into target
// (appended, 1000 records at a time), the segments cut every `spacing`. Escape (polled
// every 8 records) sets CalcErrorCode 1 and ends the writing.
void WriteProfileLines(const std::vector<TVectorRecord>& lines, const TProfileSampleField& field, float spacing,
                       const TProfileWriteRules& rules, const std::string& target);

// Copies file to kHatchSourceFile and hatches it into kHatchLinesFile (pen 13, spacing,
// half spacing = spacing / 10, angle 0, limit from the data); nothing for fewer than 4
// records; a hatch error e sets CalcErrorCode e + 20.
void HatchForProfile(const std::string& file, float spacing);

// The generator of code 2013: boundary layer 0 (with its texts), the hatch, the samples
// with the additional layers of the profile options, the path into target.
void WriteProfileDepthPath(const std::string& target);
// The generator without the additional layers, for the offset contour clearing: an empty
// pathFile hatches contourFile at spacing first and takes kHatchLinesFile as the path.
void WriteProfilePathForFiles(const std::string& contourFile, std::string pathFile, const std::string& target,
                              float spacing);

// The form of the offset contour clearing (kind 0) and of the profile-depth toolpath
// (kind 1). exitCode 3 cancelled (also for a missing profile or tool), else 8; cosFlank
// the cosine of the chosen tool's flank angle.
void AskProfileDepthParams(uint8_t& exitCode, float& cosFlank, uint8_t kind);
// Workspace code 2013.
void RunProfileDepthPath();

// The profile check of kProfileWorkFile: 0 fine, 10 no record, 11 a distance falling
// below the start, 12 a second contour. Writes kProfilePathFile (5000 equal X steps) when
// it is fine.
int16_t CheckAndWriteProfilePath();

// Colour numbers (ColourNumberToRgb): the profile in the form's preview, a point of a
// profile option.
inline constexpr int kProfilePreviewColour = 12;
inline constexpr int kProfileOptionMarkColour = 14;

// The form's preview inside box: cleared white, then the profile of kProfileWorkFile
// (distance to the right, height downwards, scaled to fill the box) drawn as a thick line
// whose width follows the tool's diameter at the same scale (at least 3 pixels). Nothing
// but the white box for a missing or empty profile.
void DrawProfilePreview(const TScreenRect& box, float toolDiameter);
// A point of an option layer marked on the screen: a 3 x 3 square at its screen place.
void MarkProfileOptionPoint(float x, float y);

}  // namespace zevo
