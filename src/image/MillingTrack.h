// The milling track display (command 1003): the paths of a path file played back in real
// time. An outline of the tool travels along every path at its feed, optionally leaving
// the milled track drawn as a band of the tool's cutting width, optionally showing the
// rapid moves, and optionally over a relief made first by the milling simulation of the
// same paths. Escape stops the play (question 29; CalcErrorCode 1 on yes); "<" asks the
// speed factor again while it runs.
//
// Display options: parameter-store section 3 (120 bytes), signed 16-bit values at offset
// 110 track shown, 112 rapid moves shown, 114 relief simulation first, 116 raster level of
// the simulation (0..5), 118 rendered relief view.
//
// Time: a segment is cut into parts of the way covered in 0.1 s; after each part the
// program sleeps through the platform clock for the time the part takes at the feed
// (at most 5 s a part), so tests run the play on the test clock.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

// Offsets of the options in section 3.
inline constexpr uint16_t kTrackOptionTrack = 110;
inline constexpr uint16_t kTrackOptionRapids = 112;
inline constexpr uint16_t kTrackOptionRelief = 114;
inline constexpr uint16_t kTrackOptionRaster = 116;
inline constexpr uint16_t kTrackOptionRender = 118;

// The feed a zero or negative feed plays at, in m/min.
inline constexpr float kTrackSlowestFeed = 0.001f;
// The longest single pause, in milliseconds.
inline constexpr uint32_t kTrackLongestPauseMs = 5000;

// How a segment of the length (mm) is played at the feed (m/min): parts equal parts of
// partLength each, with pauseMs after each.
struct TTrackSegmentPlan {
    int32_t parts = 1;
    float partLength = 0;
    uint32_t pauseMs = 0;
};
TTrackSegmentPlan PlanTrackSegment(float length, float feed);
// The pause for a way of the length at the feed: length / feed x 60 ms, rounded, at most
// 5000; 0 below 0.5 ms. A feed of 0 or less counts as kTrackSlowestFeed.
uint32_t TrackPauseMs(float length, float feed);

// The options menu and, on "OK", the play of the file (section 3 stored first). The
// speed factor starts at 1.0 on every call.
void ShowMillingTrack(const std::string& file);
// The play alone, colour the draw colour. An empty name does nothing. A file without tool
// records plays with the tool of the current layer; when that tool is not usable,
// message 508 and nothing is played. A file that cannot be opened: CalcErrorCode 4. A
// stop by Escape leaves CalcErrorCode at 1 or above.
void PlayMillingTrack(const std::string& file, uint16_t colour, bool track, bool rapids, bool render,
                      int16_t rasterLevel, bool relief, float speedFactor);

// Puts the playback state back to its start.
void ResetMillingTrack();

// The options menu run of ShowMillingTrack; tests put their choice in.
extern TestSeam<void(TChoiceMenu& menu)> RunTrackMenuTestSeam;

}  // namespace zevo
