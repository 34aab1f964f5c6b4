/*
 * Tests, upgrades and describes tool records, and turns colour numbers, source codes and values
 * into colours, icon names and text. The routines about the current or the stored tools fetch
 * their records anew on each call, so they follow changes made to the table in between; the record
 * tests work on the record passed in. UpgradeToolRecord, MakeLaserToolRecord and DescribeTool
 * write into the caller's record. The text routines build on each other: DescribeTool joins pieces
 * from FormatToolValue, which cuts and trims what FixedText returns.
 */
#include "tooltable/ToolTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/Colours.h"
#include "core/Geometry.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"

namespace zevo {

// ---- Reading, storing and recognising tools -------------------------------------

bool IsDefaultToolRecord(const TToolRecord& tool) {
    // The comparisons are exact, which works because the defaults 0, 0.5, 1 and 2 have exact float
    // values. An Off of 0.5001, or a value that is not a number, already makes the record differ.
    return tool.Name.len == 0 && tool.FEt == 0.0f && tool.Off == 0.5f && tool.FrS == 0.0f && tool.FWi == 0.0f &&
           tool.FrK == 0.0f && tool.SnR == 2.0f && tool.VXY == 2.0f && tool.EVZ == 1.0f && tool.Spd == 0.0f &&
           tool.StZ == 0.0f && tool.WSt == 0 && tool.STi == 0.0f && tool.BrZ == 0.0f && tool.Sof == 0.0f;
}

bool AnyToolDefined(int16_t n) {
    const std::vector<TToolRecord> tools = ReadToolTable();
    // n is the last index tested, not a count: 4 covers tools 0 to 4. The limit keeps the loop
    // inside the table, and a negative n tests nothing and gives false.
    const int last = std::min<int>(n, kToolCount - 1);
    for (int i = 0; i <= last; ++i)
        if (!IsDefaultToolRecord(tools[i])) return true;
    return false;
}

namespace {

// Written as !(in range) so that a value that is not a number fails.
bool Outside(float value, float low, float high) { return !(value >= low && value <= high); }

}  // namespace

bool IsToolRecordOutOfRange(const TToolRecord& tool) {
    if (tool.Name.len > 40) return true;
    for (float v : {tool.FEt, tool.Off, tool.FrS, tool.FrK, tool.SnR, tool.VXY, tool.EVZ})
        if (Outside(v, 0.0f, 1000.0f)) return true;
    // The limits themselves are in range: FWi 90 passes, 90.001 does not.
    return Outside(tool.FWi, 0.0f, 90.0f) || Outside(tool.Spd, 0.0f, 500000.0f) || tool.WSt > 10000;
}

bool ValidateToolRecord(const TToolRecord& tool, uint8_t flags) {
    const uint8_t missing = CheckToolFields(tool, flags);
    // The result depends on missing and not on the message, so a missing group without a message
    // still returns false.
    if (const uint16_t message = MissingToolFieldMessage(missing); message != 0)
        ShowWarning(GetMessageText(static_cast<int16_t>(message), -39));
    return missing == 0;
}

bool IsCurrentToolUsable() {
    TToolRecord tool;
    GetToolRecord(tool, CurrentLayer);
    // One of the two radii is enough. Because FEt must be above 0, a record from
    // MakeLaserToolRecord, with its FEt of 0, does not count as usable here.
    return tool.WSt != 0 && tool.FEt > 0.0f && (tool.FrS > 0.005f || tool.FrK > 0.005f);
}

void UpgradeToolRecord(TToolRecord& tool) {
    // An upgraded record returns here on the next call, so repeating the upgrade cannot clear a
    // PlungeAngle entered since.
    if (tool.Version >= kToolRecordVersion) return;
    tool.PlungeAngle = 0.0f;
    tool.Reserved128 = 0;
    tool.Reserved107 = 0;
    tool.Version = kToolRecordVersion;
}

// ---- Pen colours, laser tools, icons ---------------------------------------------

uint32_t PenToRgb(uint16_t colour) {
    // Blue is the high byte, so 9 (0xFF0000) is blue and 12 (0x0000FF) is red. Above 15 the
    // colours repeat in steps of 14: 23 gives the colour of 9, and 29 that of 1.
    switch (colour) {
        case 1: case 29: return 0x800000;
        case 2: case 16: case 30: return 0x008000;
        case 3: case 17: case 31: return 0x808000;
        case 4: case 6: case 18: case 20: return 0x000080;
        case 5: case 19: return 0x800080;
        case 7: case 21: return 0xC0C0C0;
        case 8: case 22: return 0x808080;
        case 9: case 23: return 0xFF0000;
        case 10: case 24: return 0x00FF00;
        case 11: case 25: return 0xFFFF00;
        case 12: case 26: return 0x0000FF;
        case 13: case 27: return 0xFF00FF;
        case 14: case 28: return 0x00FFFF;
        case 15: return 0xFFFFFF;
        default: return 0;
    }
}

void MakeLaserToolRecord(TToolRecord& tool, int16_t layer, float width) {
    DefaultToolRecord(tool, layer);
    tool.Name = "Laser";
    tool.FEt = 0.0f;
    // width is the full line width while the record holds radii: a line of 0.2 gives FrS and SnR
    // 0.1.
    tool.FrS = width / 2.0f;
    tool.SnR = width / 2.0f;
    tool.VXY = 1.0f;
    tool.EVZ = 1.0f;
    tool.WSt = 1;
    tool.Pen = GetPenColour(layer);
}

std::string GetToolSourceIconName(uint16_t kind) {
    switch (kind & 0xFF) {
        case 10: return "Stempel";
        case 15: return "SpiegelFl";
        case 20: case 23: return "Projektionen";
        case 21: case 22: return "PSchraege";
        case 24: return "PPolyRad";
        case 25: return "PSattel";
        case 26: return "PEllipse";
        case 28: return "PLiegKegel";
        case 29: case 30: return "PPolylinie";
        case 31: case 33: return "PStuetzpkt";
        case 32: return "PPolyring";
        case 40: return "Relief";
        case 50: return "FrKorr2D";
        case 60: return "SCHRAUSS";
        case 70: return "Bohrung";
        case 80: return "IMPORT";
        default: return "leer";
    }
}

// ---- Texts -------------------------------------------------------------------------

namespace {

// The value in fixed notation with the given digits after the point, right-aligned in
// at least width places; never depends on the locale.
std::string FixedText(double value, int decimals, int width) {
    // Large enough for a double with up to 20 decimals: 309 digits before the point, the sign, the
    // point and 20 digits make 331 characters.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text = result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0");
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
    return text;
}

}  // namespace

std::string FormatToolValue(int width, int decimals, double value) {
    decimals = std::clamp(decimals, 0, 20);
    if (decimals < width) {
        std::string text = FixedText(value, decimals, width);
        // Cut, not rounded: 12345.678 with three decimals needs nine places and becomes 12345.67.
        if (width == 8 && text.size() > 8) text.resize(8);
        if (text.size() > 20) text.resize(20);
        return text;
    }
    std::string text = FixedText(value, decimals, 10);
    // In a ten-place text the point sits at position 6 and the fraction at 7 to 9. 1.000 loses 9,
    // then 8, then 7 together with the point and ends as 1; 0.250 stops at 0.25.
    if (width < decimals && decimals == 3 && text.size() >= 10) {
        if (text[9] == '0') text.resize(9);
        if (text.size() == 9 && text[8] == '0') text.resize(8);
        if (text.size() == 8 && text[7] == '0') text.resize(6);
    }
    return TrimLeading(text);
}

std::string FormatToolNumber(uint16_t n) {
    std::string text = std::to_string(static_cast<int16_t>(n));
    if (text.size() > 10) text.resize(10);
    return text;
}

std::string DescribeTool(TToolRecord& tool) {
    std::string name = tool.Name.str();
    TrimTrailingBlanks(name);
    tool.Name = name;
    std::string text = "T";
    text += FormatToolNumber(tool.WSt);
    text += " FrS=";
    text += FormatToolValue(5, 3, tool.FrS);
    if (tool.FrK > 0.0f) {
        std::string ball = " FrK=";
        // Width 0 selects the short form of FormatToolValue, so an FrK of 0.5 reads 0.5 where the
        // same FrS reads 0.500.
        ball += FormatToolValue(0, 3, tool.FrK);
        if (ball.size() > 20) ball.resize(20);
        text += ball;
    }
    text += " FWi=";
    text += FormatToolValue(5, 3, tool.FWi);
    text += " SnR=";
    text += FormatToolValue(5, 3, tool.SnR);
    text += " FEt=";
    text += FormatToolValue(6, 3, tool.FEt);
    text += "  ";
    text += name;
    return CutTo255(text);
}

float GetCurrentToolEffectiveRadius() {
    TToolRecord tool;
    GetToolRecord(tool, CurrentLayer);
    return GetToolCutWidth(tool);
}

}  // namespace zevo
