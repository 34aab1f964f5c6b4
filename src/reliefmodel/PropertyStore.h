// The object property store "EIGENSCH.TMP": one numbered record per relief-tool
// application or machining feature, linked to its objects through the Z of their
// contour-start records.
//
// The file is text, lines ending in CR LF. Each property is two lines:
//   "#000012"            the header: "#" and the number in 6 digits with leading zeros
//   "KONTUR 2.5 3 ..."   the data line: a 6-character key, a blank and the values
// Properties stand in the order in which they were first written; a replacement keeps
// its place. Lines before the first header survive every rewrite. Readers look at the
// first 255 characters of a line only.
//
// Every replacement or deletion writes the new store whole to "EIGENSCH.TMP~", then
// renames "EIGENSCH.TMP" to "EIGENSCH.BAK" and the new file to "EIGENSCH.TMP", so the
// backup holds the state before the last change and the store is never left half
// written: a failed read or write changes nothing, a blocked backup name still gives the
// new store whole.
// The module keeps the lines it wrote last beside their bytes; a change whose file
// still holds exactly those bytes takes the kept lines instead of reading them again. The routines open and close the files within each call. File failures go
// through the checked file operations (CalcErrorCode 1003, 1005, 1006, 1007, 1008, 1011
// and an event-log line); the store routines carry on.
#pragma once

#include <cstdint>
#include <string>

#include "core/ShortString.h"

namespace zevo {

// The property block of a loaded project, copied out before it is merged.

// Only numbers 1 to 31999 can be linked to an object.
inline constexpr int32_t kMaxLinkedProperty = 31999;

// One record in memory: the data line (key, blank, values); empty = no record.
using TPropertyRecord = ShortString<255>;

// Forgets the kept copy of the store.
void ResetPropertyStore();

// WorkFolder + the names above.
std::string PropertyFilePath();
std::string PropertyBackupPath();
std::string PropertyBlockPath();

void ClearPropertyRecord(TPropertyRecord& record);

// "000012" for 12: at least 6 digits with leading zeros.
std::string FormatPropertyNumber(int32_t n);
// "#" and FormatPropertyNumber, cut to maxLength characters.
std::string FormatPropertyHeader(int32_t n, size_t maxLength = 255);
// True when the line is a header: its first character is "#" and characters 2 to 7
// parse as an integer without error; n is that number.
bool ParsePropertyHeader(const std::string& line, int32_t& n);

// The data line of property n, or an empty record (also when the store is missing).
void ReadPropertyRecord(int32_t n, TPropertyRecord& record);
// Replaces the data line of property n in place, or appends the property at the end.
// An empty record leaves the header of n alone.
void WritePropertyRecord(int32_t n, const TPropertyRecord& record);
// Removes the header and data line of property n (and any stray lines up to the next
// header). A number that is not in the store rewrites the store unchanged.
void DeletePropertyRecord(int32_t n);
// Creates "EIGENSCH.TMP" empty (or truncates it).
void ResetPropertyFile();
// The highest number in the store plus 1 (1 for an empty store). A missing store is
// created empty first; a store that cannot be opened gives 1.
int32_t NextPropertyNumber();

// ---- Keys ---------------------------------------------------------------------------
// The keys are bytes of the Windows code page: 0xC4 and 0xDC are the umlauts.

inline constexpr size_t kPropertyKeyLength = 6;
inline constexpr const char* kKeyDrilling = "BOHRUN";
inline constexpr const char* kKeyHelicalDrilling = "SPIRBO";
inline constexpr const char* kKeyCountersink = "SENKUN";
inline constexpr const char* kKeyPocket = "TASCHE";
inline constexpr const char* kKeyObliquePlane = "SCHR\xC4G";
inline constexpr const char* kKeyProfileSweep = "SPIEGF";
inline constexpr const char* kKeyEdgeSurface = "RANDFL";
inline constexpr const char* kKeyPathRelief = "STRECK";
inline constexpr const char* kKeyContourRelief = "KONTUR";
inline constexpr const char* kKeyContourFill = "STREKA";
inline constexpr const char* kKeyLineRelief = "LINIEA";
inline constexpr const char* kKeyReliefInsert = "RELIEF";
inline constexpr const char* kKeyEllipseRelief = "ELLIPS";
inline constexpr const char* kKeyGradientRelief = "VERLAU";
inline constexpr const char* kKeyContourCylinder = "KOZYLI";
inline constexpr const char* kKeyLineGradient = "LINVER";
inline constexpr const char* kKeyMirrorSurface = "SURFA2";
inline constexpr const char* kKeyCrestCurveSurface = "SURFA3";
inline constexpr const char* kKeySplineSurface = "SURFAS";
inline constexpr const char* kKeyGridPattern = "GITTER";
inline constexpr const char* kKeyBrickWall = "RMAUER";
inline constexpr const char* kKeyLineEngraving = "LINGRA";
inline constexpr const char* kKeySandTexture = "SAND__";
inline constexpr const char* kKeyShapesAtPoints = "ORNPKT";
inline constexpr const char* kKeyLevelBand = "RSSKAL";
inline constexpr const char* kKeyLayerInsert = "EINF\xDCG";
inline constexpr const char* kKeyEffect3D = "FLAE3D";
inline constexpr const char* kKeyPolyRadius = "POLYRA";
inline constexpr const char* kKeyDirectionalSurface = "SURFAR";
inline constexpr const char* kKeyPolylineBlend = "POLYLA";
inline constexpr const char* kKeyCord = "KORDEL";
inline constexpr const char* kKeyBallSurface = "BALLFL";
inline constexpr const char* kKeyLine3D = "LINE3D";
inline constexpr const char* kKeyChain = "RKETTE";
inline constexpr const char* kKeyPatternFill = "MUSTFL";
inline constexpr const char* kKeyWeave = "RWEAVE";
inline constexpr const char* kKeySpiral = "RSCHNE";
inline constexpr const char* kKeyHammerBlows = "HAMMER";
inline constexpr const char* kKeyWeaveStrand = "RWEAS1";
inline constexpr const char* kKeyPatternLine = "MUSTLI";
inline constexpr const char* kKeyGuideCurveSurface = "LEITKU";
inline constexpr const char* kKeySculpting = "SCULPT";

// A key and its property op code: -999 to -996 the machining features, -995 to -958
// the relief tools (the relief function list dispatches on them).
struct TPropertyKey {
    const char* Key;
    int16_t Op;
};
inline constexpr size_t kPropertyKeyCount = 42;
// In lookup order.
extern const TPropertyKey kPropertyKeys[kPropertyKeyCount];

// The op code of the first key equal to the first 6 characters of the data line (byte
// for byte, case matters); 0 for a shorter line or an unknown key.
int16_t PropertyOpCodeOfLine(const std::string& data);
// The op code of property n; 0 when it has no data line.
int16_t GetPropertyOpCode(int32_t n);

// ---- Record buffer ----------------------------------------------------------------

// key + " " + text, cut to 255 characters, when the record is empty or begins with the
// key; a record of another key stays unchanged.
void SetPropertyValue(TPropertyRecord& record, const std::string& key, const std::string& text);
// Everything behind the key (from the blank on), cut to maxLength, when the record
// begins with the key; else "".
std::string GetPropertyValueText(const TPropertyRecord& record, const std::string& key, size_t maxLength = 255);
// Writes "RELIEF " + text as property n.
void SetReliefInsertProperty(int32_t n, const std::string& text);

// ---- Tags -------------------------------------------------------------------------

// The property number of a contour-start tag: a = -(z + 1000) in single precision,
// rounded (halves to even) when 0 < a < 32000, else -1. Tags 0, -1, -2, -4 give -1.
int32_t DecodePropertyNumber(float z);
// z := -(1000 + n) for n > 0; z stays otherwise.
void EncodePropertyNumber(float& z, int32_t n);

}  // namespace zevo
