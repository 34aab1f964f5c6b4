/*
 * Creates, checks and stores tool records, derives the feed for arcs from a table of radii, and
 * writes the factory defaults of the sections involved. The tool table lives in the parameter
 * store and no copy is kept here: a single record is read or changed by fetching the whole table,
 * and a change is written back as a whole. InitToolRecord is the common base of the default
 * records.
 */
#include "core/ToolRecord.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/Colours.h"
#include "core/ParamStore.h"

namespace zevo {

void InitToolRecord(TToolRecord& tool, int16_t pen) {
    // Clears the padding as well, so the stored bytes are definite. Depth, both radii and the tool
    // number stay 0, so CheckToolFields reports them for a new record when asked, while the two
    // feeds set below pass.
    std::memset(static_cast<void*>(&tool), 0, sizeof tool);
    tool.Version = kToolRecordVersion;
    tool.Off = 0.5f;
    tool.SnR = 2.0f;
    tool.VXY = 2.0f;
    tool.EVZ = 1.0f;
    tool.Pen = static_cast<uint16_t>(pen);
}

// The view's colour of pen n: q = (n mod 50) mod 27 with the sign of n, then a fixed
// table; 11 to 26 are the palette entries 16 to 31 that the colour schemes set. Pen 0
// takes 8, the colour on the light plates the defaults are made for.
uint16_t ToolSlotPenColour(int16_t n) {
    static constexpr uint8_t kColourOfQ[11] = {8, 6, 2, 3, 1, 5, 14, 10, 11, 9, 13};
    const int q = (n % 50) % 27;
    // The remainder keeps the sign of n, so this stops a negative table index: -3 gives 6, but -50
    // leaves 0 and takes the table's 8.
    if (q < 0) return 6;
    if (q <= 10) return kColourOfQ[q];
    // Pen 38 has q = 11 and gives 16; pen 49 has q = 22 and gives 27.
    return static_cast<uint16_t>(q + 5);
}

// ---- Required fields ------------------------------------------------------------

uint8_t CheckToolFields(const TToolRecord& tool, uint8_t flags) {
    // Written as !(x > 0) so that a value that is not a number fails.
    uint8_t missing = 0;
    if ((flags & kToolNeedsDepth) && !(tool.FEt > 0.0f)) missing |= kToolNeedsDepth;
    // One of the two radii is enough; the bit is set only when neither is above 0.
    if ((flags & kToolNeedsRadius) && !(tool.FrS > 0.0f) && !(tool.FrK > 0.0f)) missing |= kToolNeedsRadius;
    if ((flags & kToolNeedsFeed) && !(tool.VXY > 0.0f)) missing |= kToolNeedsFeed;
    if ((flags & kToolNeedsPlungeFeed) && !(tool.EVZ > 0.0f)) missing |= kToolNeedsPlungeFeed;
    if ((flags & kToolNeedsNumber) && tool.WSt == 0) missing |= kToolNeedsNumber;
    return missing;
}

bool IsToolComplete(const TToolRecord& tool) { return CheckToolFields(tool, kToolNeedsAll) == 0; }

// Gives one message even when several fields are missing: depth comes before radius, then either
// feed, then the number. 0 means that nothing is missing.
uint16_t MissingToolFieldMessage(uint8_t missing) {
    if (missing & (kToolNeedsDepth | kToolNeedsRadius)) return (missing & kToolNeedsDepth) ? 1031 : 1032;
    if (missing & (kToolNeedsFeed | kToolNeedsPlungeFeed)) return 1033;
    if (missing & kToolNeedsNumber) return 1034;
    return 0;
}

// ---- Feed by arc radius ----------------------------------------------------------

int32_t ArcFeedPercent(const TArcFitSettings& settings, float radius) {
    // Interpolates linearly between the two limits around the radius. With the factory table a
    // radius of 3 lies between 2 (20 %) and 5 (30 %): 20 + 1/3 * 10 = 23.3, rounded to 23.
    const float* r = settings.FeedRadii;
    const float* p = settings.FeedPercents;
    // Stays in force when the radius lies beyond the last limit, as the loop then finds no
    // interval.
    float percent = p[13];
    if (!(radius > r[0])) {
        percent = p[0];  // also a radius that is not a number
    } else {
        for (int i = 0; i < 13; ++i) {
            // Stops at the first limit that is not below the radius, so a radius equal to a limit
            // gets exactly that limit's percentage.
            if (radius > r[i + 1]) continue;
            const float span = r[i + 1] - r[i];
            // Limits out of order in an edited table: take the upper entry.
            percent = span > 0.0f ? p[i] + (radius - r[i]) / span * (p[i + 1] - p[i]) : p[i + 1];
            break;
        }
    }
    if (!std::isfinite(percent)) return 0;
    const float rounded = std::nearbyint(percent);
    // Converting a float outside the int32_t range is undefined, so large values are cut off
    // before the cast.
    if (rounded > 2.0e9f) return 2000000000;
    if (rounded < -2.0e9f) return -2000000000;
    return static_cast<int32_t>(rounded);
}

// The arc feed is a share of BaseFeed, not of pathFeed, which is only the upper limit: 23 % of 10
// gives 2.3, but a path feed of 2 keeps it at 2.
float ArcFeedForRadius(const TArcFitSettings& settings, float radius, float pathFeed) {
    const float feed = static_cast<float>(ArcFeedPercent(settings, radius)) * settings.BaseFeed / 100.0f;
    return feed > pathFeed ? pathFeed : feed;
}

// ---- Section defaults --------------------------------------------------------------

void DefaultSection15() {
    std::vector<TToolRecord> tools(kToolCount);
    for (int i = 0; i < kToolCount; ++i)
        InitToolRecord(tools[i], static_cast<int16_t>(ToolSlotPenColour(static_cast<int16_t>(i))));
    // The size is passed as 16 bits, so the whole table has to stay below 65536 bytes.
    WriteParamSection(kToolTableSection, tools.data(), static_cast<uint16_t>(kToolCount * sizeof(TToolRecord)));
}

void DefaultSection17() {
    TMultiPassSettings s;
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    for (int i = 0; i < 10; ++i) s.Passes[i] = {static_cast<int16_t>(i == 0 ? 0 : -1), '3'};
    s.ClearingMethod = 'Z';
    s.RadiusRule = 'S';
    s.Direction = 'E';
    WriteParamSection(kMultiPassSection, &s, sizeof s);
}

void DefaultSection18() {
    struct Pattern {
        uint8_t count;
        float period;
        float lengths[4];
    };
    // The absolute lengths of a pattern add up to its period, for example 1.0 + 0.5 + 0.1 + 0.5 =
    // 2.1 in the last one. Entries beyond the count are 0.
    static constexpr Pattern kPatterns[4] = {
        {2, 1.0f, {0.75f, -0.25f, 0.0f, 0.0f}},
        {2, 2.0f, {1.4f, -0.6f, 0.0f, 0.0f}},
        {4, 1.0f, {0.5f, -0.25f, 0.0f, -0.25f}},
        {4, 2.1f, {1.0f, -0.5f, 0.1f, -0.5f}},
    };
    TDashPatternSettings s;
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    s.Chosen = 1;
    for (int k = 0; k < 4; ++k) {
        s.Patterns[k].Count = kPatterns[k].count;
        s.Patterns[k].Period = kPatterns[k].period;
        for (int j = 0; j < 4; ++j) s.Patterns[k].Lengths[j] = kPatterns[k].lengths[j];
    }
    WriteParamSection(kDashPatternSection, &s, sizeof s);
}

void DefaultSection37() {
    std::vector<uint8_t> zeros(sizeof(TPathCheckMarks), 0);
    WriteParamSection(kPathCheckMarkSection, zeros.data(), static_cast<uint16_t>(zeros.size()));
}

void DefaultSection42() {
    // Each radius belongs to the percentage at the same index. The radii have to rise, because
    // ArcFeedPercent searches them from the front.
    static constexpr float kRadii[14] = {0.5f, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
    static constexpr float kPercents[14] = {5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 95, 100, 100, 100};
    TArcFitSettings s;
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    s.BaseFeed = 10.0f;
    for (int i = 0; i < 14; ++i) {
        s.FeedRadii[i] = kRadii[i];
        s.FeedPercents[i] = kPercents[i];
    }
    s.WriteFeedRecords = 0;
    WriteParamSection(kArcFitSection, &s, sizeof s);
}

void DefaultSection43() {
    TLayerSliceSettings s;
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    for (int i = 0; i < 11; ++i) {
        s.PassCount[i] = 1;
        s.SplitRule[i] = 'L';
        s.PlungeAngle[i] = 45.0f;
    }
    s.ExtraDepth = 0.0f;
    WriteParamSection(kLayerSliceSection, &s, sizeof s);
}

// ---- The tool table ----------------------------------------------------------------

std::vector<TToolRecord> ReadToolTable() {
    std::vector<TToolRecord> tools(kToolCount);
    ReadParamSection(kToolTableSection, tools.data(), kToolTableBytes);
    return tools;
}

void GetToolRecord(TToolRecord& tool, int16_t n) {
    // A number outside the table is no error: the caller gets a default record with the colour
    // worked out for that number.
    if (n < 0 || n >= kToolCount) {
        InitToolRecord(tool, static_cast<int16_t>(ToolSlotPenColour(n)));
        return;
    }
    const std::vector<TToolRecord> tools = ReadToolTable();
    std::memcpy(static_cast<void*>(&tool), &tools[n], sizeof tool);
}

void ResetFirstFiftyTools() {
    // The whole table is read first so that the records from 50 on are written back unchanged.
    std::vector<TToolRecord> tools = ReadToolTable();
    for (int16_t i = 0; i < 50; ++i) InitToolRecord(tools[i], static_cast<int16_t>(ToolSlotPenColour(i)));
    WriteParamSection(kToolTableSection, tools.data(), kToolTableBytes);
}

void StoreToolRecord(const TToolRecord& tool, int16_t n) {
    // Unlike GetToolRecord, which supplies a default, this drops a number outside the table
    // without notice.
    if (n < 0 || n >= kToolCount) return;
    std::vector<TToolRecord> tools = ReadToolTable();
    std::memcpy(static_cast<void*>(&tools[n]), &tool, sizeof tool);
    WriteParamSection(kToolTableSection, tools.data(), kToolTableBytes);
}

// Takes the pen from GetPenColour, not from ToolSlotPenColour as the table defaults do, and stores
// nothing.
void DefaultToolRecord(TToolRecord& tool, int16_t n) { InitToolRecord(tool, GetPenColour(n)); }

}  // namespace zevo
