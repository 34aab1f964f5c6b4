// Reliefs from measured points: probe files of controllers, point lists of measuring
// programs, the support points of a DXF drawing, the lines of an NC program, an LG1 vector
// file or the work file of layer 11. Each importer turns its file into a vector file of 3D
// point lines (formats/MeasuredPointFiles.h), proposes a cell size from the point spacing and
// hands the file to ImportPointsIntoRelief, which asks for the new relief and rasterises the
// lines into it (RasterizeVectorFileToRelief).
//
//   importer                      file (selection kind)          reader           line mode  title prefix
//   ChooseAndImportDinIsoPoints   any (10, ".*")                 DIN/ISO lines    1          "DIN/ISO-Zeilen: "
//   ChooseAndImportLg1Lines       LG1 (2; folder in section 9)   the file itself  1          "LG1-Zeilen: "
//   ImportMirrorSurface           work file of layer 11          the file itself  1          "Import Spiegelfläche"
//   ImportAsciiPointsWithOptions  any (10, ".*")                 ASCII, section 55           "Import ASCII: "
//   ImportAcsysPoints             any (10, ".*")                 ASCII, break 5   2          "Import ASCII: "
//   ImportMach3Points             ".TXT" (10)                    ASCII, break 1   2          "Import Mach3: "
//   ImportGaussKruegerPoints      any (10, ".*")                 scaled ASCII     2          "Gauß-Krüger: "
//   ChooseAndImportWinPcNc        ".CNC", ".MES" (23)            DIN/ISO or MES   1
//   ChooseAndImportDxfPoints      ".DXF" (10)                    support points   1          "DXF - Stützpunkdaten: "
//   ChooseAndImportNcGraf         ".NC", ".DXF" (24)             DIN/ISO or DXF   1
//   ChooseAndImportKuhlmann       ".ASC", ".DXF", ".IBL", ".MF"  ASCII (z turned), DXF, IBL, MF
//
// The title is the prefix and the file's name with its extension. The point files' folder is
// kept in section 50. A chooser returns at once when no file is chosen and runs exactly one
// reader by the extension, compared exactly; any other extension imports nothing. An importer
// whose reader produced no record (or set CalcErrorCode) ends without touching the relief.
//
// Relief commands: 3303 ChooseAndImportLg1Lines, 3304 ImportAsciiPointsWithOptions (the
// ASCII points of the relief workspace), 3307 ImportMirrorSurface.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

inline constexpr int16_t kImportLg1LinesCommand = 3303;
inline constexpr int16_t kImportAsciiPointsCommand = 3304;
inline constexpr int16_t kImportMirrorSurfaceCommand = 3307;

// Parameter-store sections of the imports.
inline constexpr int16_t kPointFileFolderSection = 50;  // 256 bytes: folder of the last point file
inline constexpr int16_t kLg1FolderSection = 9;         // 256 bytes: folder of the last LG1 file
inline constexpr int16_t kAsciiImportSection = 55;      // 8 bytes, below

#pragma pack(push, 1)
struct TAsciiImportOptions {
    int16_t LineMode = 1;   // 1 or 2: the rasteriser's plot mode
    int16_t BreakMode = 1;  // 1 .. 5: the point-text break rule
    uint8_t Rest[4] = {};   // written back as read
};
#pragma pack(pop)
static_assert(sizeof(TAsciiImportOptions) == 8);

// The common tail: points that span no plate are refused (message 4966 naming `source`,
// or the vector file when it is empty), points spanning more than a relief can cover by
// ReliefSpanAccepted; preview, new-relief dialog (mode 2 with the
// proposed cells and the gap limits; a relief too large is refused there, naming the
// file), rasterising into a file beside the working relief, which it replaces only when
// made whole (the relief before becomes the undo copy); a cancel or a failure leaves every
// file as it was. Redraw. True when the relief was made.
bool ImportPointsIntoRelief(const std::string& vectorFile, const std::string& title, float stepX, float stepY,
                            int16_t lineMode, int16_t gap1, int16_t gap2, const std::string& source = "");
// ImportPointsIntoRelief with both gap limits 4.
bool ImportPointFileIntoRelief(const std::string& vectorFile, const std::string& title, float stepX, float stepY,
                               int16_t lineMode, const std::string& source = "");
// The file's name and extension without its folder.
std::string ImportTitleName(const std::string& path);

void ChooseAndImportDinIsoPoints();
void ChooseAndImportLg1Lines();
void ImportMirrorSurface();
void ImportAsciiPointsWithOptions();
void ImportAcsysPoints();
void ImportMach3Points();
void ImportGaussKruegerPoints();
void ChooseAndImportWinPcNc();
void ChooseAndImportDxfPoints();
void ChooseAndImportNcGraf();
void ChooseAndImportKuhlmann();

// The importers behind the choosers, for a file already chosen.
void ImportDinIsoPoints(const std::string& file);
void ImportMesPoints(const std::string& file);
void ImportDxfSupportPoints(const std::string& file);
void ImportIblPoints(const std::string& file);
void ImportMfPoints(const std::string& file);
void ImportKuhlmannAsciiPoints(const std::string& file);

}  // namespace zevo
