// Vector records: the 13-byte record of every drawing, layer, path and work file, its
// 9-byte 2D form, the extents pair, file kinds by extension and file extents.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace zevo {

static_assert(std::endian::native == std::endian::little, "the record layouts are little-endian");

#pragma pack(push, 1)
struct TVectorRecord {
    uint8_t Op;
    float X;
    float Y;
    float Z;
};
struct TVectorRecord2D {
    uint8_t Op;
    float X;
    float Y;
};
// The bounds of a vector file: op 1 with the minima, op 5 with the maxima.
struct TExtentsPair {
    TVectorRecord Min;
    TVectorRecord Max;
};
struct TExtentsPair2D {
    TVectorRecord2D Min;
    TVectorRecord2D Max;
};
#pragma pack(pop)

static_assert(sizeof(TVectorRecord) == 13);
static_assert(offsetof(TVectorRecord, X) == 1 && offsetof(TVectorRecord, Y) == 5 && offsetof(TVectorRecord, Z) == 9);
static_assert(sizeof(TVectorRecord2D) == 9);
static_assert(offsetof(TVectorRecord2D, X) == 1 && offsetof(TVectorRecord2D, Y) == 5);
static_assert(sizeof(TExtentsPair) == 26);
static_assert(sizeof(TExtentsPair2D) == 18);

// Op codes shared by every subsystem.
namespace op {
inline constexpr uint8_t Empty = 0;
inline constexpr uint8_t ExtentsMin = 1;
inline constexpr uint8_t ExtentsMax = 5;
inline constexpr uint8_t HeaderThird = 6;
inline constexpr uint8_t HeaderFourth = 7;
inline constexpr uint8_t PathEnd = 9;
inline constexpr uint8_t Point = 10;
inline constexpr uint8_t ContourStart = 11;
inline constexpr uint8_t Point3D = 12;
inline constexpr uint8_t Arc = 13;
inline constexpr uint8_t Bezier1 = 14;
inline constexpr uint8_t Bezier2 = 15;
inline constexpr uint8_t BezierEnd = 16;
inline constexpr uint8_t SplineEdge = 17;
inline constexpr uint8_t SplinePoint = 18;
inline constexpr uint8_t CentreArc = 19;
inline constexpr uint8_t EllipseRadii = 20;
inline constexpr uint8_t EllipseArc = 21;
inline constexpr uint8_t Reserved22 = 22;
inline constexpr uint8_t SmoothControl = 25;
inline constexpr uint8_t SmoothEnd = 26;
inline constexpr uint8_t RapidMove = 27;
inline constexpr uint8_t ContourStart3D = 28;
inline constexpr uint8_t PenChange = 128;
inline constexpr uint8_t Reserved129 = 129;
inline constexpr uint8_t RotaryAngles = 131;  // rotary angles of the coming moves in X, Y, Z
inline constexpr uint8_t ToolGeometry = 150;
inline constexpr uint8_t ToolBall = 151;
inline constexpr uint8_t ToolName1 = 152;
inline constexpr uint8_t ToolName2 = 153;
inline constexpr uint8_t ToolZero = 154;
inline constexpr uint8_t ToolFunction = 155;
inline constexpr uint8_t ToolFeed = 156;
inline constexpr uint8_t ToolSpeed = 157;
inline constexpr uint8_t ZCorrection = 158;   // Z correction of the path in Z
}  // namespace op

// A 32-bit integer kept in a float field (record counts, tool indexes).
inline int32_t FloatBitsToInt(float f) { return std::bit_cast<int32_t>(f); }
inline float IntToFloatBits(int32_t i) { return std::bit_cast<float>(i); }

inline constexpr float kEmptyExtent = 100000.0f;

void ClearVectorRecord(TVectorRecord& record);
void InitBounds3D(TExtentsPair& pair);
void InitBounds2D(TExtentsPair2D& pair);
void VectorRecord2DTo3D(TVectorRecord& target, const TVectorRecord2D& source);

// The kind of a vector file by the extension found anywhere in its upper-cased name:
// 1 (13-byte records), 3 (9-byte records), 5 (bytes), 9 and 11 (2-byte relief cells).
// Any other name gives 0 after the error box with message 1.
int GetVectorFileKind(const std::string& name);
// The same without the error box.
int VectorFileKindOf(const std::string& name);

// The extents of a vector file of kind 1 or 3: its extents head when that spans more
// than 0.1 mm in X and in Y, otherwise computed from its points.
void GetFileBounds(const std::string& name, TExtentsPair& pair);

}  // namespace zevo
