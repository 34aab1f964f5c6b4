// A new relief: an empty height raster laid over the plate, every cell one raw value.
//
// Two dialogs create one (both with the picture "ReliefNeuBild"): the size and
// resolution dialog (origin, size, base level, relief height and cells, with a layer row
// or two count rows by variant) and the size-in-millimetres dialog (cell size, relief
// height, layer). Parameter-store section 58 keeps the relief height (byte 0) and which
// dialog the relief workspace shows (byte 4: 0 the size and resolution dialog).
// CreateReliefForFrame makes a relief over the plate without a dialog.
//
// Geometry: the grid points include both edges, Columns = W / CellX + 1 and Rows =
// H / CellY + 1, at most 32,768 each (a finer cell is widened to keep that). The Z step
// is PickZStep of twice the relief height (of the relief height itself when centred),
// MaxRaw = relief height / ZStep truncated; the new 16-bit relief is titled "DEFREL". In
// FloatReliefMode the float working file is written instead, flat at 0 mm.
//
// The relief objects layer: the layer whose file holds the objects that carry relief
// properties (ReliefObjectLayer, kept at byte 88 of section 3; its file name
// ReliefObjectFileName; ReliefObjectLayerVisible the copy of its LayerVisible entry).
//
// Cancel sets CalcErrorCode 1 and leaves the relief, the plate and the layer as they
// were (a layer chosen with F2 in the size dialog stays chosen). Open and write failures
// of the working file are reported by the channel layer; nothing is written then.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/ReliefHeader.h"

namespace zevo {

// The relief command code of a new relief.
inline constexpr int16_t kNewReliefCommand = 1715;
inline constexpr const char* kNewReliefTitle = "DEFREL";
inline constexpr const char* kNewReliefPicture = "ReliefNeuBild";
inline constexpr int16_t kNewReliefPictureX = 64;
inline constexpr int16_t kNewReliefPictureY = 80;
// Most columns and rows of a new relief.
inline constexpr int32_t kNewReliefMaxPoints = 32768;
// The height span a new flat float relief is given, so that its header reads as a float
// relief with a height range.
inline constexpr float kNewFloatReliefSpan = 0.01f;

// Messages of the dialogs.
inline constexpr int16_t kMsgNewReliefCaption = 1460;
inline constexpr int16_t kMsgNewReliefX0 = 1461;
inline constexpr int16_t kMsgNewReliefY0 = 1462;
inline constexpr int16_t kMsgNewReliefZ0 = 1463;
inline constexpr int16_t kMsgNewReliefWidth = 1464;
inline constexpr int16_t kMsgNewReliefDepth = 1465;
inline constexpr int16_t kMsgNewReliefHeight = 1466;
inline constexpr int16_t kMsgNewReliefCellX = 1467;
inline constexpr int16_t kMsgNewReliefCellY = 1468;
inline constexpr int16_t kMsgReliefObjectsLayer = 2265;
inline constexpr int16_t kMsgNewReliefCountX = 2413;
inline constexpr int16_t kMsgNewReliefCountY = 2414;
inline constexpr int16_t kMsgCellsDoNotFit = 1930;
inline constexpr int16_t kMsgCellsCount = 1931;
inline constexpr int16_t kMsgCellsOrSize = 1932;
inline constexpr int16_t kMsgCellSize = 1933;
inline constexpr int16_t kMsgReliefSize = 1934;
inline constexpr int16_t kMsgCellsCancel = 609;

// Recomputes the relief functions after a new relief (ask: 1 with the question); filled
// by the relief model, empty until then.
extern Hook<void(uint8_t ask)> RecomputeReliefFunctionsHook;

// Command 1715: RunNewReliefDialog, the title line, then the relief functions recomputed
// when no error is pending and the relief objects file holds objects.
void RunNewReliefCommand();
// CalcErrorCode := 0; the dialog section 58 asks for; section 58 written back with the
// relief height the dialog ended with.
void RunNewReliefDialog();
// The size and resolution dialog. variant 1 adds the layer row, 2 the two count rows
// (0 .. 1000, handed back); cellChoice 1 proposes quarter cells, 2 cellX and cellY,
// anything else the default cells. Answers, fitting and creation as described above;
// CalcErrorCode 1 when cancelled. The 16-bit relief is written into `target` (empty: the
// working relief); a relief of more cells than kMaxReliefCells, or more bytes than the
// disk holds, is refused before anything is written, by the box of ReliefSizeAccepted
// naming `source` (empty: the relief file), with CalcErrorCode 1.
void RunNewReliefPictureDialog(float& reliefHeight, uint8_t variant, bool centred, float z0, int16_t cellChoice,
                               float cellX, float cellY, int16_t& countX, int16_t& countY,
                               const std::string& target = "", const std::string& source = "");
// The size-in-millimetres dialog; F2 in the layer row opens the layer choice.
void RunNewReliefSizeDialog(float& reliefHeight, bool quarterCells, float z0);
// The working file: in FloatReliefMode the float working file at 0 mm, else the snapshot
// files deleted and a 16-bit relief of raw value fill with MinRaw fill and the MaxRaw.
// target: the 16-bit relief file to write (empty: the working relief); a relief written
// into a target leaves the snapshots, which belong to the working relief.
void CreateNewRelief(uint16_t rows, uint16_t columns, int16_t fill, uint16_t maxRaw, float cellX, float cellY,
                     float zStep, float x0, float y0, float z0, const std::string& target = "");
// ReliefFileName (or the target named) rewritten through a channel of two-byte records: the
// header, then Rows rows of Columns cells of the fill value. They go to a temporary (the
// name with "~" behind it) that replaces the file only when complete: a failed write leaves
// the old relief as it was, with the channel's error in CalcErrorCode.
void WriteFlatRelief(const TReliefHeader& header, int16_t fill, const std::string& target = "");
// A new relief over PlateRect without a dialog: Columns = W / cellX truncated + 1, Rows
// = H / cellY truncated + 1, ZStep = PickZStep(2 x height), fill 0, written into `target`
// (empty: the working relief). A size ReliefSizeAccepted refuses (its box naming `source`,
// else the file written) writes nothing and sets CalcErrorCode 1.
void CreateReliefForFrame(float z0, float height, float cellX, float cellY, const std::string& target = "",
                          const std::string& source = "");
// Makes the layer the relief objects layer (nothing when it already is, or lies beyond
// layer 50): the old layer's record count into LayerRecordCount, the number into
// section 3, its visibility and file name; the view redrawn when asked.
void SelectCurrentLayer(uint16_t layer, bool redraw);
// x x 1000 rounded, / 1000.
float RoundToThousandths(float x);

// The float working file: FloatReliefFolder + "SRELAR0.TMR".
std::string GetFloatReliefPath();
// The snapshot files deleted, then a float relief titled "DEFREL" at path: rows x columns
// cells of height fill, MinHeight fill and MaxHeight fill + kNewFloatReliefSpan, through a
// temporary that replaces the file only when complete. Failures in ReliefStatus; the old
// file then stays as it was.
void CreateDefaultFloatRelief(uint16_t rows, uint16_t columns, float cellX, float cellY, float x0, float y0,
                              const std::string& path, float fill);

}  // namespace zevo
