// The two profile-polyline kinds of the projection workspace. The polyline kind (code
// 9938) sweeps one profile along the plate, so that the height depends on x alone (the
// profile runs along X) or on y alone (it runs along Y, PolylineAxis 1). The crossed kind
// (9940) combines a profile across X with one across Y point by point: OR the higher, AND
// the lower, ADD the sum (ProfileCombination 0, 1, 2). Both run the frame, the projection
// command and the projector of projection/SurfaceKindLoop.h.
//
// Profile files (13-byte vector records in WorkFolder): every record is a profile point
// in file order, X the abscissa (mm along the profile's axis, not falling), Y the ordinate;
// op and Z are not used. "ProjAr08.TMP" (kProjectionPathFile) holds the single profile and
// the crossed kind's X profile, "ProjAr07.TMP" (kProjectionGuideFile) its Y profile. At
// most 5000 records are loaded. For a projection of the drawing (mode 'H') the profiles
// are loaded offset by the ball radius (LoadPathWithExtents); for the shaded picture and
// in mode 'W' unchanged.
//
// Height at abscissa t: top - the ordinate interpolated on the profile segment that ends
// at or after t, with its plan distance from the segment start at least 0.0001 and the
// segment's length at least that distance; 0 beyond the last point. The highest point of
// a profile so gives 0 and lower points give positive heights (depths); before the first
// point the profile runs on flat. A plan point outside the plate widened by half the step
// gets 0.
//
// Commands of the polyline kind: 8717 and 8765 shade, 8718 and 8766 project, 8719 project
// again, 8761 take a profile (StoreProjectProfileByName), 8764 swap the axis; of the
// crossed kind: 8611 and 8612 take the X and the Y profile, 8613 and 8717 shade, 8616 the
// combination (messages 1815..1818), 8718 and 8719 project. Message 1679 when a profile is
// missing or holds fewer than two records (CheckProjectionPathFiles).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ProjectionSections.h"
#include "core/VectorRecords.h"
#include "projection/SurfaceKindLoop.h"
#include "ui/ChoiceMenus.h"
#include "core/Hook.h"

namespace zevo {

// A loaded profile: its records, the index of the last one (-1: none), its largest and
// smallest ordinate of the records of ops 10 to 12.
struct TProfile {
    std::vector<TVectorRecord> Records;
    int32_t LastIndex = -1;
    float Top = 0;
    float Lowest = 0;
};

// Loads the first 5000 records of the file in WorkFolder, offset above itself by distance
// when offset is set.
void LoadProfile(const std::string& fileName, bool offset, float distance, TProfile& profile);

// The height rule above on the profile with the given top; 0 for a profile of fewer than
// two records.
float ProfileHeightAt(const TProfile& profile, float top, float t);
// The single profile against its own top.
float PolylineProfileHeight(const TProfile& profile, float t);
// One of the crossed profiles against the common top.
float CrossedProfileHeight(const TProfile& profile, float commonTop, float t);

// The surfaces as the projector and the shaded pictures use them.
struct TPolylineSurface {
    TProfile Profile;
    bool AlongY = false;  // the abscissa is plan y
    TSurfaceBounds Bounds;
};
struct TCrossedSurface {
    TProfile X, Y;
    float Top = 0;  // the larger of the two tops
    uint8_t Combination = 0;
    TSurfaceBounds Bounds;
};
// 0 outside the bounds; else the profile height at y (along Y) or x.
float PolylineSurfaceHeight(const TPolylineSurface& surface, float x, float y);
// 0 outside the bounds; else max, min or sum of the X profile's height at x and the Y
// profile's at y.
float CrossedSurfaceHeight(const TCrossedSurface& surface, float x, float y);
// The same without the plate test (the shaded pictures).
float PolylineHeightAnywhere(const TPolylineSurface& surface, float x, float y);
float CrossedHeightAnywhere(const TCrossedSurface& surface, float x, float y);

// The common top of both profiles and the colour scale of the crossed picture: the range
// from the lower smallest ordinate to the common top (OR, AND) or the sum of both ranges
// (ADD).
void SetCrossedTop(TCrossedSurface& surface);
float CrossedHeightRange(const TCrossedSurface& surface);

// "   X" for axis 1, else "   Y": the text behind side-menu item 2.
std::string PolylineAxisText(uint8_t axis);
// The pictures of the kinds.
std::string ShowPolylinePicture(const TProjectionRecord& record);
std::string ShowCrossedPolylinePicture(const TProjectionRecord& record);

// The combination after the choice menu's answer (1..3 set 0..2; 4 or cancel keep it).
uint8_t CombinationOfChoice(int16_t choice, uint8_t current);
// Code 8616: the choice menu of messages 1815..1818; stores the combination in the record.
void ChooseProfileCombination(TProjectionRecord& record);
// The choice menu of the combination runs through this seam.
extern TestSeam<void(TChoiceMenu& menu)> ProfileCombinationMenuTestSeam;

// Code 8764: axis := axis xor 1.
void TogglePolylineAxis(TProjectionRecord& record);

// The strips: the single profile in the right strip for axis 1, else in the top strip,
// the other strip blanked; the crossed kind draws "ProjAr07.TMP" in the right strip and
// "ProjAr08.TMP" in the top strip, each against its own top. A file with fewer than two
// records leaves its strip blank.
void DrawPolylineProfileStrip(const TProjectionRecord& record, const TSurfaceKindScreen& screen);
void DrawCrossedProfileStrips(const TSurfaceKindScreen& screen);

// The shaded height pictures (after CheckProjectionPathFiles): the single kind pixel by
// pixel (along Y Esc ends it after any row), the crossed kind in 2 x 2 blocks with Esc
// after each pair of rows.
void ShadePolylineSurface(const TProjectionRecord& record, const TSurfaceKindScreen& screen);
void ShadeCrossedSurface(const TProjectionRecord& record, const TSurfaceKindScreen& screen);

// The projection commands of the two kinds (8718 / 8719; 8766 of the polyline kind).
void ProjectOntoPolylineSurface(TProjectionRecord& record, bool again);
void ProjectOntoCrossedSurface(TProjectionRecord& record, bool again);

// The command loops (codes 9938 and 9940 of the projection workspace).
void RunPolylineProjection(TProjectionRecord& record);
void RunCrossedPolylineProjection(TProjectionRecord& record);
// The kinds' own command tables (the frame adds SurfaceKindTailCommandTable), for the menu
// check and the menu crawl.
std::span<const CommandRow> PolylineCommandTable();
std::span<const CommandRow> CrossedPolylineCommandTable();

}  // namespace zevo
