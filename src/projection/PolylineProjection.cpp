/*
 * Turns one profile, or two crossed ones, into a height over the plate and hands it to the shared
 * frame for strips, shaded pictures and projections. LoadProfile reads a work file into a
 * TProfile, ProfileHeightAt turns an abscissa into a depth below a given top, and the surface
 * functions pick the abscissa and combine the results. Drawing, shading and projecting load the
 * files afresh, so a newly stored profile counts from the next call on. Axis and combination live
 * in the projection record. The command routines reach record and screen through SurfaceKindCall.
 */
#include "projection/PolylineProjection.h"

#include <algorithm>
#include <cmath>

#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "projection/ProjectionCommands.h"
#include "projection/ProjectionPathServices.h"
#include "projection/ProjectionSupport.h"
#include "reliefmodel/ProfileTables.h"

namespace zevo {

TestSeam<void(TChoiceMenu& menu)> ProfileCombinationMenuTestSeam{RunChoiceMenu};

namespace {

// Lower limit for the distance walked into a segment and, through it, for the segment length, so
// the division in ProfileHeightAt never meets 0.
constexpr float kMinimumSpan = 0.0001f;
constexpr int16_t kMsgCombinationFirst = 1815;  // 1815 .. 1818: OR, AND, ADD, cancel
constexpr int kCombinationItems = 4;
constexpr int kAxisMenuItem = 2;

// True when the profile file holds two records or more (a strip is worth drawing).
bool ProfileFileUsable(const char* fileName) { return GetRecordCountQuiet(WorkFilePath(fileName)) > 1; }

// The profile as points along a strip.
std::vector<TStripPoint> StripPoints(const TProfile& profile) {
    std::vector<TStripPoint> points;
    points.reserve(profile.Records.size());
    for (const TVectorRecord& r : profile.Records) points.push_back({r.X, r.Y});
    return points;
}

}  // namespace

// ---- Profiles ------------------------------------------------------------------------------

void LoadProfile(const std::string& fileName, bool offset, float distance, TProfile& profile) {
    // The scale is an output LoadPathWithExtents insists on; nothing here uses it.
    float scale = 0.0f;
    LoadPathWithExtents(fileName, offset, profile.Records, profile.LastIndex, scale, profile.Top, distance);
    // Starting from Top means a profile without records of the tested ops gets Lowest equal to
    // Top, a range of 0, instead of a leftover extreme value.
    float lowest = profile.Top;
    for (const TVectorRecord& r : profile.Records)
        if (r.Op >= op::Point && r.Op <= op::Point3D) lowest = std::min(lowest, +r.Y);
    profile.Lowest = lowest;
}

// Takes the segment ending at the first record with X at or after t and interpolates along it.
// With records (0, 0) and (10, 5) and top 5, t = 4 gives dt = 4, w = 10 and 5 - (0 + 0.5 * 4) = 3.
// The caller passes the top, so that two profiles can be measured from one common level.
float ProfileHeightAt(const TProfile& profile, float top, float t) {
    // The smaller of the stored index and the real record count wins, so a LastIndex that is too
    // large cannot lead the search past the vector.
    const int32_t last = std::min<int32_t>(profile.LastIndex, static_cast<int32_t>(profile.Records.size()) - 1);
    if (last < 1) return 0.0f;
    const TVectorRecord* r = profile.Records.data();
    // The search starts at 1 because r[i - 1] is read below, and it stops at last even if t lies
    // further on. Of several records with the same X it takes the first that reaches t, so at a
    // vertical step t itself still belongs to the segment on the left.
    int32_t i = 1;
    while (i < last && r[i].X < t) ++i;
    const float px = r[i - 1].X, py = r[i - 1].Y;
    const float qx = r[i].X, qy = r[i].Y;
    // The search ran out at the last record without reaching t. Exactly at the last abscissa the
    // test fails and the last ordinate still counts.
    if (qx < t) return 0.0f;
    // Before the first point t - px is negative and becomes 0.0001, which holds the height
    // practically at that of the first point.
    const float dt = std::max(t - px, kMinimumSpan);
    // A width of at least dt keeps the fraction dt / w at 1 or below. For a segment from 10 to 10
    // both are 0.0001, and the result is the end ordinate without a division by 0.
    const float w = std::max(qx - px, dt);
    return top - (py + (qy - py) / w * dt);
}

float PolylineProfileHeight(const TProfile& profile, float t) { return ProfileHeightAt(profile, profile.Top, t); }

float CrossedProfileHeight(const TProfile& profile, float commonTop, float t) {
    return ProfileHeightAt(profile, commonTop, t);
}

float PolylineHeightAnywhere(const TPolylineSurface& surface, float x, float y) {
    return PolylineProfileHeight(surface.Profile, surface.AlongY ? y : x);
}

float PolylineSurfaceHeight(const TPolylineSurface& surface, float x, float y) {
    if (!surface.Bounds.Contains(x, y)) return 0.0f;
    return PolylineHeightAnywhere(surface, x, y);
}

// Both heights are depths below the common top, not below each profile's own: with tops 5 and 8
// the highest point of the first profile lies at depth 3. Past the end of one profile its part is
// 0, so under ADD the other one stands alone there.
float CrossedHeightAnywhere(const TCrossedSurface& surface, float x, float y) {
    const float hx = CrossedProfileHeight(surface.X, surface.Top, x);
    const float hy = CrossedProfileHeight(surface.Y, surface.Top, y);
    switch (surface.Combination) {
        case 0: return std::max(hx, hy);
        case 1: return std::min(hx, hy);
        default: return hx + hy;
    }
}

float CrossedSurfaceHeight(const TCrossedSurface& surface, float x, float y) {
    if (!surface.Bounds.Contains(x, y)) return 0.0f;
    return CrossedHeightAnywhere(surface, x, y);
}

// Needs both profiles loaded; it has to run again after either of them is reloaded, since the
// heights of both depend on it.
void SetCrossedTop(TCrossedSurface& surface) { surface.Top = std::max(surface.X.Top, surface.Y.Top); }

// With common top 8 and lowest ordinates 2 and 5, ADD gives 6 + 3 = 9, the others 8 - 2 = 6. Top
// and Combination must be set before the call.
float CrossedHeightRange(const TCrossedSurface& surface) {
    if (surface.Combination == 2) return (surface.Top - surface.X.Lowest) + (surface.Top - surface.Y.Lowest);
    return surface.Top - std::min(surface.X.Lowest, surface.Y.Lowest);
}

// ---- Settings and texts ----------------------------------------------------------------------

std::string PolylineAxisText(uint8_t axis) { return axis == 1 ? "   X" : "   Y"; }

std::string ShowPolylinePicture(const TProjectionRecord& record) {
    return record.PolylineAxis == 1 ? "ProjBPLinX" : "ProjBPLinY";
}

std::string ShowCrossedPolylinePicture(const TProjectionRecord& record) {
    switch (record.ProfileCombination) {
        case 0: return "ProjBPLinXYOR";
        case 1: return "ProjBPLinXYAND";
        default: return "ProjBPLinXYADD";
    }
}

// Choice 2, for example, stores 1 (AND). An answer outside 1 to 3 returns the current value, so
// the record never takes a code the menu does not offer.
uint8_t CombinationOfChoice(int16_t choice, uint8_t current) {
    if (choice >= 1 && choice <= 3) return static_cast<uint8_t>(choice - 1);
    return current;
}

void ChooseProfileCombination(TProjectionRecord& record) {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    // The messages are consecutive and fill the items in the order of the combination codes;
    // CombinationOfChoice relies on that order when it subtracts 1.
    for (int i = 0; i < kCombinationItems; ++i)
        menu.Items[i] = GetMessageText(static_cast<int16_t>(kMsgCombinationFirst + i), -39);
    ProfileCombinationMenuTestSeam(menu);
    record.ProfileCombination = CombinationOfChoice(menu.Choice, record.ProfileCombination);
}

void TogglePolylineAxis(TProjectionRecord& record) { record.PolylineAxis ^= 1; }

// ---- Strips --------------------------------------------------------------------------------

void DrawPolylineProfileStrip(const TProjectionRecord& record, const TSurfaceKindScreen& screen) {
    const bool right = record.PolylineAxis == 1;
    const TPanelRect& used = right ? screen.RightStrip : screen.TopStrip;
    // The strip of the other axis is blanked first, because after a swap of the axis it still
    // shows the profile.
    if (right)
        ClearTopSectionPanel(screen.TopStrip);
    else
        ClearSideSectionPanel(screen.RightStrip);
    if (!ProfileFileUsable(kProjectionPathFile)) {
        if (right)
            ClearSideSectionPanel(used);
        else
            ClearTopSectionPanel(used);
        return;
    }
    TProfile profile;
    // Loaded without offset: the strip shows the profile as stored, whatever the tool radius.
    LoadProfile(kProjectionPathFile, false, 0.0f, profile);
    DrawProfileStrip(used, right, StripPoints(profile), profile.Top);
}

void DrawCrossedProfileStrips(const TSurfaceKindScreen& screen) {
    if (ProfileFileUsable(kProjectionGuideFile)) {
        TProfile y;
        LoadProfile(kProjectionGuideFile, false, 0.0f, y);
        DrawProfileStrip(screen.RightStrip, true, StripPoints(y), y.Top);
    } else {
        ClearSideSectionPanel(screen.RightStrip);
    }
    if (ProfileFileUsable(kProjectionPathFile)) {
        TProfile x;
        LoadProfile(kProjectionPathFile, false, 0.0f, x);
        DrawProfileStrip(screen.TopStrip, false, StripPoints(x), x.Top);
    } else {
        ClearTopSectionPanel(screen.TopStrip);
    }
}

// ---- Shaded pictures -----------------------------------------------------------------------

void ShadePolylineSurface(const TProjectionRecord& record, const TSurfaceKindScreen& screen) {
    if (!CheckProjectionPathFiles(false)) return;
    TPolylineSurface surface;
    LoadProfile(kProjectionPathFile, false, 0.0f, surface.Profile);
    surface.AlongY = record.PolylineAxis == 1;
    float scale = 1.0f;
    ComputeHeightColourScale(true, scale, surface.Profile.Lowest, surface.Profile.Top);
    // Bounds stays unset in this routine, so the height function without the plate test has to be
    // used here.
    ShadePlateHeights(
        screen.Plate, [&](float x, float y) { return PolylineHeightAnywhere(surface, x, y); }, scale, 1,
        surface.AlongY);
}

void ShadeCrossedSurface(const TProjectionRecord& record, const TSurfaceKindScreen& screen) {
    if (!CheckProjectionPathFiles(true)) return;
    TCrossedSurface surface;
    LoadProfile(kProjectionPathFile, false, 0.0f, surface.X);
    LoadProfile(kProjectionGuideFile, false, 0.0f, surface.Y);
    // Top and Combination must be in place before the colour scale is computed, because
    // CrossedHeightRange reads both.
    SetCrossedTop(surface);
    surface.Combination = record.ProfileCombination;
    float scale = 1.0f;
    ComputeHeightColourScale(true, scale, 0.0f, CrossedHeightRange(surface));
    ShadePlateHeights(
        screen.Plate, [&](float x, float y) { return CrossedHeightAnywhere(surface, x, y); }, scale, 2, true);
}

// ---- Projection ----------------------------------------------------------------------------

void ProjectOntoPolylineSurface(TProjectionRecord& record, bool again) {
    // The functions below hold references to this local surface and to the record, so the kind
    // must not be used after this routine returns. Depth reads what SetUp has loaded.
    TPolylineSurface surface;
    TCurvedKind kind = MakeSurfaceKind(kPolylineFunctionCode);
    kind.CheckInput = [] { return CheckProjectionPathFiles(false); };
    kind.SetUp = [&](bool toolCorrection) {
        // The radius is read when SetUp runs, not when the kind is built, so a value entered in
        // between is the one that counts.
        LoadProfile(kProjectionPathFile, toolCorrection, record.ToolRadius, surface.Profile);
        surface.AlongY = record.PolylineAxis == 1;
        // The plate is widened using the same step that kind.Step reports, which keeps the bounds
        // in line with the spacing of the points.
        surface.Bounds = WidenedPlate(ProfileKindStep(record));
    };
    kind.Step = [&] { return ProfileKindStep(record); };
    kind.Depth = [&](float x, float y) { return PolylineSurfaceHeight(surface, x, y); };
    kind.Release = [&] { surface.Profile = TProfile{}; };
    ProjectSourcesOntoSurface(record, again, kind);
}

void ProjectOntoCrossedSurface(TProjectionRecord& record, bool again) {
    TCrossedSurface surface;
    TCurvedKind kind = MakeSurfaceKind(kCrossedPolylineFunctionCode);
    kind.CheckInput = [] { return CheckProjectionPathFiles(true); };
    kind.SetUp = [&](bool toolCorrection) {
        LoadProfile(kProjectionPathFile, toolCorrection, record.ToolRadius, surface.X);
        LoadProfile(kProjectionGuideFile, toolCorrection, record.ToolRadius, surface.Y);
        // Has to follow both loads, as each load sets its profile's own Top anew, with the offset
        // where one is applied.
        SetCrossedTop(surface);
        surface.Combination = record.ProfileCombination;
        surface.Bounds = WidenedPlate(ProfileKindStep(record));
    };
    kind.Step = [&] { return ProfileKindStep(record); };
    kind.Depth = [&](float x, float y) { return CrossedSurfaceHeight(surface, x, y); };
    kind.Release = [&] { surface = TCrossedSurface{}; };
    ProjectSourcesOntoSurface(record, again, kind);
}

// ---- Loops ---------------------------------------------------------------------------------

namespace {

void ProjectOntoPolylineCommand() { ProjectOntoPolylineSurface(*SurfaceKindCall().Record, false); }
void StorePolylineProfile() {
    StoreProjectProfileByName(WorkFilePath(kProjectionPathFile));
    // With fewer than two records in the file the strip is not redrawn and keeps its present
    // picture.
    if (ProfileFileUsable(kProjectionPathFile))
        DrawPolylineProfileStrip(*SurfaceKindCall().Record, *SurfaceKindCall().Screen);
}
void TogglePolylineAxisCommand() {
    TogglePolylineAxis(*SurfaceKindCall().Record);
    DrawPolylineProfileStrip(*SurfaceKindCall().Record, *SurfaceKindCall().Screen);
}

// The kind's own commands. One row a line: {code, last code, routine, "routine", flags}
// (tools/check_menu_codes.py reads the rows in this layout). The first row that holds a
// code runs it; a code in none goes to the rows every framed kind answers alike
// (SurfaceKindTailCommandTable), and a code in neither does nothing.
constexpr CommandRow kPolylineCommands[] = {
    {8765, 8765, ShadeSurfaceKindCommand, "ShadeSurfaceKindCommand", kRowPlain},
    {8766, 8766, ProjectOntoPolylineCommand, "ProjectOntoPolylineCommand", kRowPlain},
    {8761, 8761, StorePolylineProfile, "StorePolylineProfile", kRowPlain},
    {8764, 8764, TogglePolylineAxisCommand, "TogglePolylineAxisCommand", kRowPlain},
};

// 8611 the profile along X (the path file), 8612 the one along Y (the guide file).
void StoreCrossedProfile() {
    // One table row covers both codes, so the code of the running call decides which file is
    // written.
    const bool alongX = SurfaceKindCall().Code == 8611;
    StoreProjectProfileByName(WorkFilePath(alongX ? kProjectionPathFile : kProjectionGuideFile));
    // The check concerns the file just stored, but the redraw covers both strips; the strip of a
    // profile still missing is blanked by it.
    if (ProfileFileUsable(alongX ? kProjectionPathFile : kProjectionGuideFile))
        DrawCrossedProfileStrips(*SurfaceKindCall().Screen);
}
void ChooseProfileCombinationCommand() { ChooseProfileCombination(*SurfaceKindCall().Record); }

// The kind's own commands. One row a line: {code, last code, routine, "routine", flags}
// (tools/check_menu_codes.py reads the rows in this layout). The first row that holds a
// code runs it; a code in none goes to the rows every framed kind answers alike
// (SurfaceKindTailCommandTable), and a code in neither does nothing.
constexpr CommandRow kCrossedPolylineCommands[] = {
    {8611, 8612, StoreCrossedProfile, "StoreCrossedProfile", kRowPlain},
    {8613, 8613, ShadeSurfaceKindCommand, "ShadeSurfaceKindCommand", kRowPlain},
    {8616, 8616, ChooseProfileCombinationCommand, "ChooseProfileCombinationCommand", kRowPlain},
};

}  // namespace

// The span points at a constant table with static storage, so it stays valid for the whole run.
std::span<const CommandRow> PolylineCommandTable() { return kPolylineCommands; }
std::span<const CommandRow> CrossedPolylineCommandTable() { return kCrossedPolylineCommands; }

void RunPolylineProjection(TProjectionRecord& record) {
    TSurfaceKindFrame frame;
    frame.DrawStrips = [&](const TSurfaceKindScreen& screen) { DrawPolylineProfileStrip(record, screen); };
    frame.Picture = [&] { return ShowPolylinePicture(record); };
    frame.Shade = [&](const TSurfaceKindScreen& screen) { ShadePolylineSurface(record, screen); };
    frame.Project = [&](bool again) { ProjectOntoPolylineSurface(record, again); };
    // Writes the axis letter behind the side-menu item again after a command, so a swap by code
    // 8764 shows there as well as in the strips.
    frame.AfterCommand = [&] { ProjectionMenuSuffixHook(kAxisMenuItem, PolylineAxisText(record.PolylineAxis)); };
    frame.Commands = kPolylineCommands;
    RunSurfaceKindFrame(record, frame);
}

void RunCrossedPolylineProjection(TProjectionRecord& record) {
    TSurfaceKindFrame frame;
    // This strip routine needs no record, since the crossed kind gives each profile a fixed strip;
    // hence no capture, unlike the polyline kind.
    frame.DrawStrips = [](const TSurfaceKindScreen& screen) { DrawCrossedProfileStrips(screen); };
    frame.Picture = [&] { return ShowCrossedPolylinePicture(record); };
    frame.Shade = [&](const TSurfaceKindScreen& screen) { ShadeCrossedSurface(record, screen); };
    frame.Project = [&](bool again) { ProjectOntoCrossedSurface(record, again); };
    frame.Commands = kCrossedPolylineCommands;
    RunSurfaceKindFrame(record, frame);
}

}  // namespace zevo
