// The rhinestone layouts that fill an area bounded by the closed contours of the active
// objects: stones along hatch lines or rings inside the area (layout 2), a raster of stones,
// regular, graded or scattered and turned, clipped to the area (layout 3), and stones along
// a spiral, rings or rays about a centre, clipped to the area (layout 4). Layouts 2 and 4
// build lines and hand them to PlaceRhinestones; layout 3 makes its points directly. The
// settings are those of parameter-store section 79 (TRhinestoneSettings).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ImageSections.h"
#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"

namespace zevo {

// Message numbers of the three forms.
inline constexpr int16_t kMsgFillKind = 3964;         // choice of 3965 hatch lines, 3966 rings
inline constexpr int16_t kMsgEdgeDistance = 3967;
inline constexpr int16_t kMsgAlongContoursToo = 3968;
inline constexpr int16_t kMsgRowDistance = 3970;
inline constexpr int16_t kMsgRasterAngle = 3971;
inline constexpr int16_t kMsgStonePatternKind = 3973;      // choice of 3974 spiral, 3975 rings, 3976 rays
inline constexpr int16_t kMsgPatternStep = 3977;
inline constexpr int16_t kMsgCentreInArea = 3978;

// Area fill kinds (settings.FillKind) and pattern kinds (settings.PatternKind).
inline constexpr int16_t kFillHatchLines = 2;
inline constexpr int16_t kFillRings = 3;
inline constexpr int16_t kPatternSpiral = 1;
inline constexpr int16_t kPatternRings = 2;
inline constexpr int16_t kPatternRays = 3;

// The most raster points made before the clipping.
inline constexpr int32_t kRasterPointLimit = 100001;

// The work file that carries the stone lines of layouts 2 and 4.
inline constexpr const char* kStoneLinesFile = "VekAR12.TMP";

// The form of layout 2; OK stores the values with a spacing growth of 1 (FinishLayoutSettings)
// in section 79.
bool EditAreaLayoutSettings(TRhinestoneSettings& settings);
// The form of layout 3; OK stores the values with the diameter below the spacing in section 79.
bool EditRasterLayoutSettings(TRhinestoneSettings& settings);
// The form of layout 4 (stored as the area form) and, unless the centre is the middle of the
// area, the pick of the centre, which is kept in settings for this run only. False when the
// form or the pick was cancelled.
bool EditPatternLayoutSettings(TRhinestoneSettings& settings);

// The stone lines of an area layout from the closed contours of the active objects into
// result: hatch lines (kind 2) at the angle of the settings or rings (kind 3) at the stone
// spacing inside the area shrunk by the edge distance (at least 0.02), with the contours
// themselves first when stones go along them too. The active-object file is left holding
// the thinned, oriented contours. Offset, hatch (number + 20) and ring errors are reported
// at once and stay in CalcErrorCode.
void BuildAreaFillLines(const std::string& result, const TRhinestoneSettings& settings);

// The raster points (op 10, Z 0) over box: rows from the top down every row distance, each
// row's points from the left every spacing. A seed of 1 or more scatters the rows and the
// gaps at random (factors of 1 scatter nothing, 0.1 most) and repeats for the same seed; a
// seed of 0 multiplies the row distance by rowFactor after each row and the gap by
// spacingFactor after each point. An angle (degrees) other than 0 widens the box by
// spacing + row distance, lays the rows over the turned box's extent and turns the points
// about its middle. At most kRasterPointLimit points: more end with message 1097 and the
// cut (the answer is then false).
bool BuildRasterPoints(std::vector<TVectorRecord>& points, const TWorldRect& box, float angle, int16_t seed,
                       float rowFactor, float spacingFactor, float rowDistance, float spacing);

// Layout 3 without its form: the raster over the bounds of source, the points inside the
// source's contours as stones (with the stones along the contours when settings say so),
// overlaps removed at the stone diameter, the rest appended to the layer file.
void PlaceRasterStones(const TRhinestoneSettings& settings, const std::string& source, const std::string& layerFile);

// The stone lines of a pattern about (cx, cy) (the middle of the source's bounds when middle
// is set) out to 0.7075 x the larger side of the bounds + 0.5: kind 1 a spiral, 2 rings,
// 3 rays, every step apart, cut at the source's contours and the parts inside written to
// result; with outline the source's records follow them. Result is empty when the source
// holds fewer than 2 records.
void BuildPatternLines(int16_t kind, const std::string& source, const std::string& result, float cx, float cy,
                       float step, bool middle, bool outline);

// Layouts 2, 3 and 4 of the layout menu.
void RunAreaLayout();
void RunRasterLayout();
void RunPatternLayout();

}  // namespace zevo
