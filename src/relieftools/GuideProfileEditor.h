// The guide-curve profile editor: the panel "Leitkurven - Verlauf" in which the cross-
// section of the guide-curve surface is built from seven numbers, the heights at the left
// edge, at the apex and at the right edge and the tangent angles at both edges and on both
// sides of the apex. Each half is a cubic Bezier curve (BuildStandardProfile); the section
// is 6 units wide with its apex at X = 3.
//
// Profile file (9-byte TVectorRecord2D: op, X, Y):
//   135  7    3        136  HS   6        137  HL   EWL
//   138  HR   EWR      139  SWL  SWR      then the points: 11, 10 ..., the apex 16, 10 ...
// Readers of profiles skip ops 135 .. 139. A first record 135 with X >= 7 and Y other than
// 3 is a profile of another editor: "Falscher Spiegelverlauf!".
//
// Files are only saved in the PROJECT folder of the data folder, never over an existing
// file without a Yes, and never under a name that holds a double quote or a line break
// (the name is stored in quotes in the property line).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"

namespace zevo {

// HL, EWL, HS, SWL, SWR, HR, EWR in this order.
struct TGuideProfileParams {
    float HL = 0.0f;
    float EWL = 45.0f;
    float HS = 2.0f;
    float SWL = 0.0f;
    float SWR = 0.0f;
    float HR = 0.0f;
    float EWR = 45.0f;
    bool operator==(const TGuideProfileParams&) const = default;
};

inline constexpr int16_t kMsgGuideProfileCaption = 5414;
inline constexpr int16_t kMsgWrongProfileHeader = 5415;
inline constexpr uint16_t kGuideProfileHelpTopic = 7807;
inline constexpr int16_t kMsgProfileOnlyInProject = 3433;
inline constexpr int16_t kMsgProfileNameRefused = 3434;
inline constexpr uint8_t kOpGuideHeader = 135;  // to 139
inline constexpr uint8_t kOpApex = 16;
inline constexpr float kGuideHalfWidth = 3.0f;

// How a header was read.
enum class GuideHeader : uint8_t { Read, NotAHeader, WrongHeader, Unreadable };

// The seven values of the first five records; values are taken up to a wrong first record.
GuideHeader ParseGuideProfileHeader(const TVectorRecord2D* records, size_t count, TGuideProfileParams& values);
// The header of a file (zeros when it cannot be read); "Falscher Spiegelverlauf!" for a
// wrong header. True when the seven values were taken.
bool ReadGuideProfileHeader(TGuideProfileParams& values, const std::string& file);
// The five header records of the values.
std::array<TVectorRecord2D, 5> GuideProfileHeaderRecords(const TGuideProfileParams& values);
// The section: result 2 when both halves have at least 3 points (else 3, no points).
void BuildGuideProfile(const TGuideProfileParams& values, std::vector<TVectorRecord2D>& points, int& result);
// True when the name may be saved: inside the PROJECT folder, no double quote, no line
// break. Shows message 3433 or 3434 otherwise.
bool GuideProfileNameAllowed(const std::string& file);
// The header and the points over the file when the section is valid and the name allowed.
bool WriteGuideProfile(const TGuideProfileParams& values, const std::string& file);
// WriteGuideProfile, asking first (messages 120 .. 122) when the file exists; No asks for
// another name in the project folder, which then becomes name.
void SaveGuideProfileAsked(const TGuideProfileParams& values, std::string& name);
// A name kept when not empty, not "Standard.LG1" and not of extension ".000"; otherwise
// the first free "PROJECT\LEITK<nnnn>.PLI" of the data folder.
void ProposeGuideProfileName(std::string& name);
// The preview of the section in the box.
void DrawGuideProfilePreview(const TScreenRect& box, const TGuideProfileParams& values);
// The panel; name may change (OEFFNEN, or a new name when saving).
void RunGuideProfileEditor(std::string& name, size_t maxLength);
// The entry of the guide-curve surface: a name proposed, the editor, the tool's preview
// redrawn when the box has a width.
void EditGuideProfile(std::string& name, size_t maxLength, const TScreenRect& previewBox);

}  // namespace zevo
