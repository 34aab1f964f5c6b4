// Placing a relief file into the working relief: moved to a position, scaled in X, Y and
// Z, turned about its placement point and raised by a lower limit; and the files of the
// relief insert ("RELAR2.TMR"), the frame of a relief file and its mirror flags.
//
// Placement (the float and the 16-bit engine take the same steps):
//   1. The source header is read and repaired; its origins count as 0.
//   2. Heights: 16-bit f = ZStep_s / ZStep_w x sz, o = Rnd(z / ZStep_w) + Rnd(MinHeight_s
//      x sz / ZStep_w) (raw steps of the work raster); float f = sz, o = z + MinHeight_s x
//      sz (mm). The minimum term only with the add-minimum flag.
//   3. The outline's box is cut with the work raster's frame; nothing when they miss.
//   4. Rows from the top of that box down, one cell apart; each row's crossings with the
//      outline taken in pairs from the right.
//   5. Each cell centre of a span is turned about P by minus the angle; u = (x - P.x) / sx,
//      v = (y - P.y) / sy are the source coordinates.
//   6. a = trunc(u / CellSizeX_s - 0.001), b = trunc(v / CellSizeY_s - 0.001) (b from the
//      bottom row); outside 0 <= a < Columns_s - 1, 0 <= b <= Rows_s - 2 nothing. The four
//      cells less the source's minimum (MinRaw, MinHeight); a negative one (empty cells
//      always are) gives nothing; else bilinear in X, then in Y, times f.
//   7. Only a sample above 0 is placed: the cell takes o + sample when that is higher. A
//      source height h (above its minimum) lands at z + h x sz; the lowest level and the
//      empty cells stay out.
//   8. Escape stops: CalcErrorCode 1 (16-bit) or ReliefStatus 1 (float); the merge and the
//      snapshot are then skipped.
// The source is never loaded whole: two rows are held, a step of one row reads one row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ReliefFiles.h"
#include "core/VectorRecords.h"
#include "relief/FloatReliefWork.h"
#include "relief/ReliefWork.h"

namespace zevo {

// The insert work file and the reduced copy for its contour lines.
inline constexpr const char* kInsertWorkFile = "RELAR2.TMR";
inline constexpr const char* kInsertReducedFile = "RELAR2.BAK";
// Records of the outline of a placement (start, three corners, the start again).
inline constexpr int32_t kPlacementOutlineRecords = 5;
// Records of the display outline: the outline and two inset rectangles.
inline constexpr int32_t kPlacementFrameRecords = 15;
// The most contour-line records a frame holds, and the whole buffer.
inline constexpr int32_t kPlacementContourRecords = 5000;
inline constexpr int32_t kPlacementBufferRecords = kPlacementFrameRecords + kPlacementContourRecords + 1;
// The contour lines of the insert work file.
inline constexpr const char* kInsertContourFile = "VekAR2.TMP";
// The relief file filter of the float mode.
inline constexpr const char* kFloatReliefExtension = ".HRS";

// Mirror flags of a placement.
inline constexpr uint8_t kMirrorHeights = 1;
inline constexpr uint8_t kMirrorRows = 2;
inline constexpr uint8_t kMirrorColumns = 4;

// ---- Frames and outlines ----------------------------------------------------------------------

// The frame of a float relief file and of a 16-bit relief file: the header's box with the
// XY origin 0 (at least 0.5 mm and 0.1 mm a side). False when the header cannot be read.
bool ReadReliefFileFrame(const std::string& name, TExtentsPair& frame);
bool ReadWorkReliefFrame(const std::string& name, TExtentsPair& frame);

// The outline of a placement (5 records: a contour start and the corners C, C + (W sx, 0),
// C + (W sx, H sy), C + (0, H sy), C, with C = P + frame minimum), turned about P by the
// angle; with insets also the two rectangles inset by 1 and 2 pixels of the view scale;
// with contour lines also up to 5000 records of "VekAR2.TMP" placed the same way. The
// buffer is resized to its count.
void BuildPlacedReliefFrame(const TVectorRecord& position, const TVectorRecord& scale, const TExtentsPair& frame,
                            bool withContours, int32_t& count, std::vector<TVectorRecord>& buffer, float angle);

// ---- Engines ---------------------------------------------------------------------------------------

// The 16-bit engine into an open work raster; always with add minimum.
void PlaceReliefInFrame(TReliefWork& raster, int32_t& rowIndex, const TVectorRecord& position, bool draw,
                        const TExtentsPair& frame, const std::string& reliefFile, const TVectorRecord& scale,
                        float angle);
// The same with the position moved by minus half the scaled frame, turned by the angle,
// so that the relief's centre lands on the given point.
void PlaceReliefInFrameCentred(TReliefWork& raster, int32_t& rowIndex, const TVectorRecord& position, bool draw,
                               const TExtentsPair& frame, const std::string& reliefFile, const TVectorRecord& scale,
                               float angle);
// The float engine into an open float work raster.
void PlaceReliefScaled(TFloatReliefWork& raster, const TVectorRecord& position, const TVectorRecord& scale, bool draw,
                       const TExtentsPair& frame, bool addMinimum, const std::string& reliefFile, float angle);
void PlaceReliefCentred(TFloatReliefWork& raster, const TVectorRecord& position, const TVectorRecord& scale,
                        bool draw, const TExtentsPair& frame, bool addMinimum, const std::string& reliefFile,
                        float angle);
// Opens the work raster of the working relief, places (the frame read from the relief
// file), and closes it with the combination mode. The outline of the placement is handed
// back.
void PlaceReliefInWork(const TVectorRecord& position, const TVectorRecord& scale, uint8_t mode,
                       std::vector<TVectorRecord>& outline, bool draw, bool addMinimum, const std::string& reliefFile,
                       float angle);
void PlaceReliefInFloatWork(const TVectorRecord& position, const TVectorRecord& scale, uint8_t mode,
                            std::vector<TVectorRecord>& outline, bool draw, bool addMinimum,
                            const std::string& reliefFile, float angle);

// ---- The insert work file ------------------------------------------------------------------------

// The relief file chooser (folder in parameter-store section 13; ".HRS" in the float
// mode); an empty name when cancelled.
void ChooseReliefFile(std::string& name, size_t maxLength);
// A ".HRP" file unpacked, any other copied whole into "RELAR2.TMR", its range normalised;
// the name becomes "RELAR2.TMR". A file that is not a regular file holding a 16-bit relief
// header and cells leaves "RELAR2.TMR" away and the name empty.
void LoadReliefIntoWork2(std::string& name, size_t maxLength);
// The float import into "RELAR2.TMR": ".HRS" copied, ".HRP" unpacked, ".RLF" decoded (the
// working relief and its backup untouched) and ".HRL" or ".TMR" turned into float cells
// (mm = raw x ZStep + OriginZ); the name becomes "RELAR2.TMR", or empty when the file
// cannot be read.
void ImportReliefIntoWork2(std::string& name, size_t maxLength);
// A 16-bit "RELAR2.TMR" whose origin X or Y lies further than 0.0001 from 0 gets both 0.
void ZeroInsertWorkOrigin(const std::string& name);
// Transforms a relief file in place by the mirror flags, in the order 1 (heights), 2
// (rows), 4 (columns); each is its own inverse.
void ApplyReliefMirrorFlags(const std::string& name, uint8_t flags);

// True when the name is a regular file that holds a relief header and at least one cell.
bool IsReliefFileUsable(const std::string& name);

}  // namespace zevo
