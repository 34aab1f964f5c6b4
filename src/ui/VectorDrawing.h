// Drawing of vector records and whole vector files in the graphics view.
//
// A world pen (PenWorldX, PenWorldY in ui/ViewTransform.h) moves in millimetres; lines
// from it are clipped against the view window (outcode method) and drawn with the
// primitives of core/ScreenPixels.h in the current colour, raster operation and line style.
//
// A contour whose start record (op 11 or 28) has a negative Z is a filled contour: its
// points are collected while it is drawn and, when it ends, overlaid with a dotted line
// in PlateColour (MarkFilledContour), so that it shows as its outline broken by
// plate-coloured dots.
//
// DrawVectorFile draws a whole file of 13-byte records. It takes a fast path when no
// flag asks for the clipped one and the plate projects within DeviceCoordinateLimit
// pixels: the records become device points of polylines of up to 8000 points, clipped
// only by the drawing window set to GraphicArea. Otherwise each line is clipped in
// world coordinates, and the visible lines between two moves go to the platform as one
// polyline while the pen is thin and solid (the same pixels as one line at a time).
// Both draw blocks of 5000 records (read four at a time) and allocate nothing per record. A drawn ellipse's
// radii record (IsWholeEllipse, core/CurveFlattening.h) draws the whole ellipse from the
// current point in either path, as lines through the points the flattening writes.
//
// Cells from the general settings (core/GeneralSettings.h) that this module reads:
// PointMarkLevel, DeviceCoordinateLimit and FilledContourCapacity (the most points of
// one collection or one polyline, limited here to 2 ... 8000).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "core/VectorRecords.h"
#include "ui/ViewTransform.h"

namespace zevo {

// ---- Module state ------------------------------------------------------------------

// 11 after a move, 10 after a line (12 after a 3D point of the fast file drawing); a
// zero-length line right after a move is a single point and may get a point mark.
extern uint8_t LastDrawOp;

// The filled-contour collection: PolygonBuffer points at room for kPolygonRoom records
// while a collection exists, else it is nullptr; PolygonCount points are collected;
// PolygonFilling is 1 while the contour being drawn is a filled one.
inline constexpr int kPolygonRoom = 8001;
extern TVectorRecord* PolygonBuffer;
extern int16_t PolygonCount;
extern uint8_t PolygonFilling;

// Flags of DrawVectorFile. Any flag but kDrawIgnoreColours and kDrawIgnorePens selects
// the clipped path; 0x01, 0x02, 0x20 and 0x80 have no other effect here.
inline constexpr uint8_t kDrawShowMoves = 0x04;       // moves as lines in colour 7 (but the first)
inline constexpr uint8_t kDrawIgnoreColours = 0x08;   // op-151 colour records ignored
inline constexpr uint8_t kDrawLineStartMarks = 0x10;  // a one-pixel mark at every op-10 line start
inline constexpr uint8_t kDrawIgnorePens = 0x40;      // op-128 pen records ignored
inline constexpr uint8_t kDrawClippedPathFlags = 0xB7;

// The transform of the fast file drawing: 0 takes eight records at a time with AVX-512
// or four with AVX2 where the processor has it, 1 always one at a time, 2 at most four
// at a time (the same points every way).
extern int32_t VectorTransformKernel;
// The threads of the fast file drawing for a thin solid pen, at most 16: 0 as the load
// allows (the usable CPUs that are idle when a drawing starts; on a busy machine every
// usable CPU or one), 1 one thread (the same pixels every way).
extern int32_t VectorDrawThreads;
// Who writes the pixels of a drawing on several threads: 0 every thread while the helpers
// have idle CPUs of their own, else the drawing thread alone; 1 every thread; 2 the
// drawing thread alone (the same pixels every way).
extern int32_t VectorDrawSharedWrites;
// How the fast file drawing of a large layer chooses between several threads and one
// while VectorDrawThreads leaves it to the drawing: several, as many as the load allows,
// while the last drawings on several threads took no longer per record than those on
// one (on a busy machine, helpers that get no processor can make several threads slower
// than one). The way not taken is taken once every kProbeEvery drawings, so that both
// times stay current, and half as often each time it is found slower again (on a busy
// machine several threads can take many times as long as one). A way's time is the
// middle one of its last three drawings (the lesser while it has had two): one drawing
// held up by the system, or by another program for a moment, does not tip the choice;
// two that agree do.
class FastPathChoice {
public:
    static constexpr int kProbeEvery = 24, kProbeSpread = 8;
    // The threads of the next drawing, given how many the load allows.
    int Threads(int several);
    // A drawing on that many threads took seconds per record.
    void Note(int threads, double secondsPerRecord);

private:
    // The last times per record of a way, the newest first; 0 where there is none yet.
    struct Times {
        std::array<double, 3> last{};
        void Add(double secondsPerRecord);
        double Typical() const;  // 0 while unknown
    };
    bool SeveralFaster() const;
    Times several_, one_;
    int sinceProbe_ = 0, probeEvery_ = kProbeEvery;
    bool probing_ = false;  // the way not taken was given out, and its time is still to come
};

// For the tests: called on a helper of the threaded drawing that has taken a part of a
// read, before it walks it (a helper held up there leaves the part to the drawing
// thread); none in the program.
extern std::atomic<void (*)()> VectorDrawPartTaken;

// ---- The world pen ------------------------------------------------------------------

// Pen := (x, y), PenUpPending := 1, LastDrawOp := 11; draws nothing.
void MoveToWorld(float x, float y);
// Draws the part of the line from the pen to (x, y) that lies in the view window; the
// pen becomes (x, y) whether or not anything was drawn; LastDrawOp := 10. A line that
// starts outside the window sets PenUpPending, so the device pen first moves to the
// clipped start.
void LineToWorld(float x, float y);
// LineToWorld, except that a zero-length line right after a move becomes a point mark
// (DrawMarker kind 10 inside a filled contour, else 7) while PointMarkLevel > 0, and
// nothing while it is 0.
void LineToWorldMarked(float x, float y);
// The outline X1,Y1 -> X2,Y1 -> X2,Y2 -> X1,Y2 -> X1,Y1.
void DrawWorldRect(const TWorldRect& rect);

// ---- Single records -------------------------------------------------------------------

// Ops 10 and 12 draw a line, 11 and 27 move and drop a collection; others nothing.
void DrawRecordSimple(const TVectorRecord& record);
// One record as the view shows it: lines with point marks, moves (a pen-up op 10, whose
// Z rounds to -10000 or -10001, is a move), contour starts that begin and end the
// filled-contour collection. Arcs, curves, pen and colour records draw nothing. After
// the last record the caller calls FlushPolygon.
void DrawVectorRecord(const TVectorRecord& record);
// The dotted overlay of a filled contour: while PolygonFilling is 1 and the current
// colour is not PlateColour, the points as a polyline in PlateColour, dotted (0x3333),
// clipped to GraphicArea; colour and line style are put back. Nothing for count 0.
void MarkFilledContour(const TVectorRecord* records, uint16_t count);
// Marks the collection when it holds more than one point, then frees it.
void FlushPolygon();
// Ends the collection without marking it; PolygonCount := 0.
void FreePolygonBuffer();

// ---- Whole files ------------------------------------------------------------------------

// Draws a vector file of 13-byte records with the raster operation (callers pass 13),
// the start colour number and the flags above. Pen records (op 128, X 0 ... 50; a pen
// above MaxLayer counts as MaxLayer) and colour records (op 151) change the colour.
// An empty name or a name that is only the work folder draws nothing; a file that
// cannot be opened draws nothing (the checked open has set CalcErrorCode and logged).
// Esc between blocks (in the fast path only while ViewEvent is 1) asks AskExitDrawing;
// Yes stops the drawing and sets CalcErrorCode to 1 unless it is already 1 or more.
void DrawVectorFile(const std::string& name, uint16_t rop, uint16_t colour, uint8_t flags);
// The cancel question of a running file drawing ("Exit J/N?", "Exit Y/N?" in English);
// true for Yes.
bool AskExitDrawing();
// True when the four edges of PlateRect project within DeviceCoordinateLimit pixels of
// the graphics area's top left corner, so the fast path may be used.
bool PlateFitsDeviceRange();

// ---- Colours -----------------------------------------------------------------------------

// The colour number of one of the 16 standard colour values (red in the low byte);
// 15 for any other value. (Pen colours are in ui/PenColours.h.)
uint16_t RgbToColourNumber(uint32_t value);
// RgbToColourNumber of the 32-bit value in the Z of an op-151 record; 0 for other ops.
uint16_t GetColourRecordColour(const TVectorRecord& record);

// LastDrawOp := 11, no collection, VectorTransformKernel := 0, VectorDrawThreads := 0,
// VectorDrawSharedWrites := 0.
void ResetVectorDrawing();

}  // namespace zevo
