// File previews: small pictures of files drawn into a rectangle, for the preview box
// of the file dialog (ui/FileDlg.h), the tiles of the library browser and the pickers
// of other subsystems. Vector drawings (".LG1", ".TMP" of 13-byte records, ".H2R",
// ".PLI" of 9-byte records), projects (".SLD"), project archives (".PRO"), reliefs of
// 16-bit cells (".HRL", ".TMR", ".BAK"), of float cells (".HRS") and in the LANG format
// (".RLF"), pictures (PCX, BMP, GIF, JPEG) and, through the readers of other
// subsystems, packed reliefs (".HRP"), STL meshes, SOR engraving programs and TIFF
// pictures.
//
// Each routine reads only the file it is given (some convert it into a work file
// first), fits the content into the rectangle and draws with the primitives of
// core/ScreenPixels.h on DrawDC. Coordinates are relative to the current drawing window
// (SetClipWindow): a routine draws from (0, 0) to (X2 - X1, Y2 - Y1). The "InRect" forms
// pump the messages, clip to the inside of the rectangle, draw into it made 2 pixels
// smaller and reset the drawing window.
//
// Files are hostile: every size, count and offset is checked against the file before it
// is used. A missing file, a file of the wrong kind or size, or an empty bound draws
// nothing (the dialog's own previews of ".lg1" and ".rlf" draw the error mark instead);
// a damaged file never sets CalcErrorCode. Esc (PollRedrawAbort) ends the vector,
// relief and picture drawings early.
//
// Fit rule of the raster previews: factor = the smaller of (width - 2) / columns and
// (height - 2) / rows (without the 2-pixel margin where a routine says so), at most 1;
// output column k shows source column min(round(k / factor), columns - 1), output row i
// source row round(i / factor).
//
// Work files left behind: kScratchFile (STL and SOR previews), "RELAR1.BAK" (packed
// reliefs). The STL preview renders its mesh into a relief file of its own and leaves
// the working relief alone.
#pragma once

#include <cstdint>
#include <string>

#include "core/Colours.h"
#include "core/Hook.h"
#include "core/TextSections.h"
#include "core/VectorRecords.h"
#include "platform/Dc.h"
#include "ui/ViewTransform.h"

namespace zevo {

// ---- Readers of other subsystems (empty: the preview of that kind draws nothing) ---------

// Reads an STL file (ASCII or binary) into a vector file of triangles (three op-12
// records each) and gives their bounds and a title; the previews pass mode 255.
extern Hook<void(const std::string& stlFile, const std::string& vectorFile, TExtentsPair& bounds, uint8_t mode,
                 std::string& title)>
    ReadStlFileHook;
// Renders the triangles of kScratchFile within the bounds into a new relief file named
// by ReliefFileName (core/QuietFiles.h).
extern Hook<void(const TExtentsPair& bounds)> TriangleRenderHook;
// Reads a SOR engraving program into a vector file of 13-byte records; status 0 is
// success; the previews pass mode 255.
extern Hook<void(const std::string& sorFile, const std::string& vectorFile, std::string& title, int16_t& status,
                 uint8_t mode)>
    ReadSorProgramHook;
// Unpacks an ".HRP" packed relief into a relief file of 16-bit cells; `report` says why a
// file is refused (the previews pass false). False when refused or not taken.
extern Hook<bool(const std::string& packedFile, const std::string& reliefFile, bool report)> ReadPackedReliefHook;
// Converts a TIFF picture into a relief file of 16-bit cells; method 0 chooses by
// itself; status 0 is success.
extern Hook<void(const std::string& imageFile, const std::string& reliefFile, uint8_t method, int16_t& status)>
    ConvertImageFileHook;
// The text engine: lays out a text line of a project's sign head (the 379 head bytes)
// in the current view and draws its letters in the current colour when it is at least
// 6 pixels high and inside the view. Empty: the text lines of a project are not shown.
extern Hook<void(const uint8_t* signHead, TTextLine& line)> DrawPreviewTextLineHook;

// ---- Module state ---------------------------------------------------------------------------

// 1 while ShowFilePreview runs; a call that finds it set returns at once.
extern uint8_t PreviewBusy;

// ---- Colours --------------------------------------------------------------------------------

inline constexpr int32_t kPreviewTileFrame = 15;       // the frame of a browser tile
inline constexpr int32_t kPreviewWindowColour = kColourWhite;  // the background in the file dialog
inline constexpr int32_t kPreviewRampBackground = -1;  // the colour ramp of the panel faces

// ---- The file dialog's entry point ------------------------------------------------------------

// Draws the preview of the file into the rectangle (left, top, right, bottom) of the
// context: DrawDC points at the context for the time of the call. By the extension
// (upper case): ".SLD" project, ".H2R" and ".PLI" vector file, ".HRL" 16-bit relief,
// ".HRP" packed relief, ".HRS" float relief, ".PRO" archive, ".SOR", ".PCX", ".BMP",
// ".GIF", ".JPG" and ".JPEG", ".STL", ".TIF" and ".TIFF"; others draw nothing. Frame
// colour 261, no status text, no size text. The current folder becomes WorkFolder.
void ShowFilePreview(platform::Dc* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                     const std::string& fileName);

// ---- Vector files and projects -----------------------------------------------------------------

// A vector file of 13-byte (".LG1", ".TMP") or 9-byte (".H2R", ".PLI") records: the
// background in the frame colour (-1: the colour ramp), dotted axes through the world
// origin in colour 14, the lines of ops 10, 12, 14 and 18 (a 13-byte op 10 whose z
// rounds to -10000 or -10001 moves) and the moves of op 11 in colour 274; arcs and curve
// ends are not drawn. Nothing when the bounds have no width or no height.
void DrawVectorFilePreview(const std::string& name, const TScreenRect& rect, int32_t frameColour, bool withSize);
// The same inside a frame in colour 15 with the size text.
void DrawPreviewInRect(const std::string& name, const TScreenRect& rect);
// An ".SLD" project: its frame fitted into the rectangle, the text lines of its head
// (DrawPreviewTextLineHook) and its drawing data. With noteInStatusLine the first line
// of its file note goes into the status line. Files of fewer than 379 bytes draw
// nothing. The view state it redirects is put back.
void DrawProjectPreview(const std::string& name, const TScreenRect& rect, int32_t frameColour, bool noteInStatusLine,
                        bool withSize);
void DrawProjectPreviewInRect(const std::string& name, const TScreenRect& rect, bool noteInStatusLine);
// A ".PRO" project archive (version 2): the up to four lines of its description.
void DrawArchivePreview(const std::string& name, const TScreenRect& rect);

// ---- Reliefs ----------------------------------------------------------------------------------

// A relief of 16-bit cells (names ending in ".TMR", ".BAK" or ".HRL") in the height
// colours, at its natural size or shrunk (fit rule without the margin).
void DrawHrlPreview(const std::string& name, const TScreenRect& rect);
void DrawHrlPreviewInRect(const std::string& name, const TScreenRect& rect);
// A relief of float cells (".HRS", ".TMR", ".BAK") in grey.
void DrawReliefPreview(const std::string& name, const TScreenRect& rect);
// An ".RLF" relief in grey; its title goes into the status line.
void DrawRlfPreview(const std::string& name, const TScreenRect& rect);
// ".HRP" unpacked into "RELAR1.BAK" first, ".HRL", ".HRS" and ".RLF" by their routines.
void DrawReliefPreviewByExtension(const std::string& name, const TScreenRect& rect);
// An STL mesh rendered into a relief; files above 49,999,999 bytes get the frame and
// "*too big*".
void DrawStlPreview(const std::string& name, const TScreenRect& rect, int32_t frameColour, bool withSize);
void DrawStlPreviewInRect(const std::string& name, const TScreenRect& rect);
// A SOR engraving program converted into kScratchFile.
void DrawSorPreview(const std::string& name, const TScreenRect& rect);
void DrawSorPreviewInRect(const std::string& name, const TScreenRect& rect);
// A TIFF picture converted into a relief ("RELARh.TMR", deleted afterwards).
void DrawTiffPreview(const std::string& name, const TScreenRect& rect);

// ---- Pictures ---------------------------------------------------------------------------------

// A PCX picture of one colour plane (1, 4 or 8 bits per pixel) in grey levels.
void DrawPcxPreview(const std::string& name, const TScreenRect& rect);
void DrawPcxPreviewInRect(const std::string& name, const TScreenRect& rect);
// Picture kinds.
inline constexpr int kPreviewBmp = 0;
inline constexpr int kPreviewGif = 1;
inline constexpr int kPreviewJpeg = 2;
// A BMP, GIF or JPEG picture as a grey raster (ui/Pictures.h).
void DrawPicturePreview(const std::string& name, int kind, const TScreenRect& rect);
void DrawPicturePreviewInRect(const std::string& name, int kind, const TScreenRect& rect);

// ---- The file dialog's own previews (straight onto the context) ----------------------------------

// An ".lg1" file fitted into the rectangle with the pen colours of its op-151 records;
// a file that cannot be read, holds no point or a bound beyond 1e9 gets the error mark.
void DrawLg1FilePreview(platform::Dc* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                        const std::string& fileName);
// An ".rlf" relief filling the rectangle (small reliefs are enlarged), centred; rows and
// columns outside 2 ... 32000 or a file too short for them give the error mark.
void DrawRlfFilePreview(platform::Dc* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                        const std::string& fileName);

// ---- Shared -------------------------------------------------------------------------------------

// Clears the status line and writes the text into status row 1 (colours 261 and 1).
void ShowPreviewFileName(const std::string& text);
// The fit factor of the raster previews for an area of width x height pixels (margin 2
// or 0); at most 1, 0 when nothing fits.
double PreviewFitFactor(int32_t width, int32_t height, int64_t columns, int64_t rows, int margin);
// The size text of the content ("<w>mm x <h>mm", three decimals, cut to 25 characters) in
// colour 13 at the top right of an area of the width.
void DrawPreviewSizeText(int32_t width, float sizeX, float sizeY);

void ResetFilePreviews();

}  // namespace zevo
