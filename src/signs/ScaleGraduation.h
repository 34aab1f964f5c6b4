// Graduated scales: a straight ruler or a dial with marks of up to five kinds at regular
// steps (or at arcsine positions), and a label, a text line in an engraving font, at the
// marks whose kind asks for one.
//
// The same routines draw the preview (in a colour, on the screen only) and the output (the
// marks appended as vector records to the file of CurrentLayer, the label outlines through
// a vector-file channel on the same file). Erasing a preview is drawing it in PlateColour.
//
// Marks of a ruler: each kind i has a next position p(i), starting at its step. The
// smallest next position is drawn; every kind whose next position lies within 0.05 of it
// meets it there: one mark of the lowest of those kinds is drawn and the others skip the
// place. Kind 1 also stands at position 0. A dial is the same with degrees in place of
// millimetres, running clockwise from its start angle.
//
// Labels live in a label buffer (a sign header and 400 text line records); the header's
// line count is the number placed by the last drawing, the records behind it keep their
// texts. Each placed label keeps the angle of its mark (radians) in the line-spacing
// field, which a single line's layout and output do not read.
//
// A long drawing shows the progress bar and polls Esc: a confirmed Esc stops it with
// CalcErrorCode 1 and, when it was writing, the current layer file is cut back to the
// size it had before, so that no part of the scale stays in it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/CheckedFiles.h"
#include "core/TextSections.h"
#include "core/VectorRecords.h"
#include "text/SignText.h"

namespace zevo {

inline constexpr int kScaleKinds = 5;
inline constexpr int kMaxScaleLabels = 400;
// A mark's point buffer: 1001 records, and one more for the closing point of an ellipse
// whose arc filled all 1000 points ArcToPoints may give.
inline constexpr int kMarkPointRecords = 1002;
// Where two kinds count as one place (mm on a ruler, degrees on a dial).
inline constexpr float kScaleMeetTolerance = 0.05f;

#pragma pack(push, 1)

// One kind of mark (14 bytes).
struct TScaleMarkType {
    float Step;     // 0: distance between two marks (mm or degrees); 0 or less: kind not used
    float Length;   // 4: extent across the scale, mm
    float Width;    // 8: mm
    uint8_t Shape;  // 12: 0 none, 1 line, 2 rectangle, 3 ellipse, 4 triangle on its base, 5 on its tip
    uint8_t Label;  // 13: 'J' or 'Y' in either case: the marks of this kind get a label
};

// The parameters of a scale (121 bytes); also the head of "HS07.TMP" and of ".SKA" files.
struct TScaleState {
    float OriginX, OriginY;        // 0: ruler origin, dial centre (mm)
    float RulerLength;             // 8: 1 ... 9999.999
    float RulerAngle;              // 12: -360 ... 360
    uint8_t RulerMarkPosition;     // 16: 'O' above, 'U' below, 'Z' centred
    float DialRadius;              // 17: 0 ... 9999.999
    float DialStart, DialEnd;      // 21, 25: degrees
    uint8_t DialMarkPosition;      // 29: 'A' outside, 'I' inside, 'Z' centred
    TScaleMarkType MarkKinds[5];   // 30
    float LabelDistance;           // 100: -100 ... 100 mm
    uint8_t LabelDirection;        // 104: 'N' or 'P'
    uint8_t LabelOrientation;      // 105: 'H', 'V', 'K', 'Z' ('T' alike), 'S'
    int32_t NumberStart;           // 106: label numbering
    int32_t NumberStep;            // 110
    int16_t FileMark;              // 114: 440 in every saved file
    uint8_t FileKind;              // 116: 1 ruler, 2 dial
    int16_t Function;              // 117: 0 regular steps, 1 arcsine
    int16_t ArcsineDivisions;      // 119: 1 ... 9999
};

// The labels of a scale: a sign header (its LineCount the labels placed) and 400 lines.
struct TScaleLabelBuffer {
    TSignParams Header;
    TTextLine Labels[kMaxScaleLabels];
};

#pragma pack(pop)

static_assert(sizeof(TScaleMarkType) == 14);
static_assert(offsetof(TScaleMarkType, Shape) == 12 && offsetof(TScaleMarkType, Label) == 13);
static_assert(sizeof(TScaleState) == 121);
static_assert(offsetof(TScaleState, RulerMarkPosition) == 16 && offsetof(TScaleState, DialRadius) == 17);
static_assert(offsetof(TScaleState, DialMarkPosition) == 29 && offsetof(TScaleState, MarkKinds) == 30);
static_assert(offsetof(TScaleState, LabelDistance) == 100 && offsetof(TScaleState, LabelDirection) == 104);
static_assert(offsetof(TScaleState, NumberStart) == 106 && offsetof(TScaleState, NumberStep) == 110);
static_assert(offsetof(TScaleState, FileMark) == 114 && offsetof(TScaleState, FileKind) == 116);
static_assert(offsetof(TScaleState, Function) == 117 && offsetof(TScaleState, ArcsineDivisions) == 119);
static_assert(sizeof(TScaleLabelBuffer) == 64379);

// ---- Module state ------------------------------------------------------------------------

// 1 ruler, 2 dial.
extern uint8_t ScaleKind;

void ResetScaleGraduation();

// ---- Output into the current layer -------------------------------------------------------------

// The current layer file open for appending while a scale is written: the size it had
// before (records) and the marks not written yet.
struct TScaleLayerOutput {
    TFileVar File;
    int64_t StartRecords = 0;
    TVectorRecord Pending[4096];
    int PendingCount = 0;
};

// ---- Geometry -----------------------------------------------------------------------------------

// The points of one mark standing on (0, 0) and reaching to +Y for its length: op 11 first,
// then op 10, Z 0. count 0 for shape 0, -1 for a shape outside 0 ... 5 (no mark, no label).
void BuildMarkShape(uint8_t shape, TVectorRecord* points, int16_t& count, float width, float length);

// True when the segment p0 -> p1 crosses the edge q0 -> q1 with both parameters in
// (0, 1]; (x, y) gets the crossing on p0 -> p1 (also when false, unless parallel).
bool IntersectSegments(float p0x, float p0y, float p1x, float p1y, float q0x, float q0y, float q1x, float q1y,
                       float& x, float& y);

// For the orientations 'H' and 'V' only: moves (x, y) and the frame's corners so that the
// label's box begins at the label point, seen from the box centre towards the mark
// (angle: the mark's angle in radians); other orientations leave everything.
void FitLabelBox(TTextLineFrame& frame, float& x, float& y, uint8_t orientation, float labelDistance, float angle);

// Builds mark kind (1 ... 5) at the unrotated scale point (x, y), moved by the mark
// position and turned by angle (radians) about the origin, draws it in the colour and,
// with output, appends it to the layer file. With labelFlag a label is placed there
// (when fewer than 400 are). dial: the label of orientation 'K' follows the dial's circle.
void PlaceScaleMark(const TScaleState& state, TScaleLabelBuffer& labels, int kind, uint8_t markPosition, float x,
                    float y, float angle, bool labelFlag, bool dial, uint16_t colour, TScaleLayerOutput* output,
                    TVectorRecord* points);

// The marks of a ruler / dial and the placement of their labels; with write the marks go
// to the current layer file too. Scale function 1 hands over to the arcsine variants.
// DrawDial stores an end angle above 0 and above the start as end - 360.
// CalcErrorCode: 1 when Esc stopped it (the layer file as it was before), or the file
// error of the layer file.
void DrawRuler(bool write, uint16_t colour, TScaleState& state, TScaleLabelBuffer& labels);
void DrawDial(bool write, uint16_t colour, TScaleState& state, TScaleLabelBuffer& labels);
void DrawRulerArcsine(bool write, uint16_t colour, TScaleState& state, TScaleLabelBuffer& labels);
void DrawDialArcsine(bool write, uint16_t colour, TScaleState& state, TScaleLabelBuffer& labels);

// Lays out and draws every placed label; with write their outlines are appended to the
// current layer file. A label under 5 pixels high is previewed as its frame.
void OutputScaleLabels(TScaleLabelBuffer& labels, uint16_t colour, uint8_t orientation, float labelDistance,
                       bool write);

// The preview: the marks of ScaleKind's scale (1 ruler, 2 dial) and the labels, in the colour.
void DrawScale(uint16_t colour, TScaleState& state, TScaleLabelBuffer& labels);

// True for 'J', 'j', 'Y', 'y'.
bool IsScaleLabelFlag(uint8_t c);

}  // namespace zevo
