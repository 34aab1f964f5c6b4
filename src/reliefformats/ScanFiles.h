// Laser-scan data files (".DAT"): a text header of key=value lines ended by a line
// beginning "**", then one measured distance per line, lines in scan order (the first
// line is the top relief row, left to right). Values 0 .. 32767 span the full range (in
// µm in the header). A larger distance is a lower surface, so the menu entries pass both
// directions through the height mirror of the relief (every raw v becomes MaxRaw +
// MinRaw - v).
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

inline constexpr int32_t kScanMaxValue = 32767;
// Values per line the import takes at most (a relief row holds at most 32,768 cells).
inline constexpr int32_t kScanMaxValuesPerLine = 32768;
inline constexpr int32_t kScanMaxLines = 65534;
// CalcErrorCode of the import.
inline constexpr int16_t kScanErrorDataShort = 1;
inline constexpr int16_t kScanErrorFileShort = 2;
inline constexpr int16_t kScanErrorHeader = 3;
inline constexpr int16_t kScanErrorOpen = 1001;
// The warning of the import menu entry.
inline constexpr int16_t kMsgScanImportFailed = 5439;
// The refusal of both menu entries in the float relief mode.
inline constexpr int16_t kMsgScanNotForFloatRelief = 4026;
// The temporary relief both menu entries go through.
inline constexpr const char* kScanTempRelief = "RELAR1.TMR";

// The first run of the characters "+-.0123456789E" in the text as a number; false when
// there is none or it does not read as one.
bool ParseScanNumber(const std::string& text, double& value);

// Writes a 16-bit relief file from a scan file (no mirror). CalcErrorCode: 0, 1 the data
// end early, 2 the file is shorter than 2 bytes, 3 a bad or missing header value (also a
// line of more than 32,768 values), 1001 the file cannot be opened. The target is
// written only as far as the data went.
void ImportScanFile(const std::string& scanFile, const std::string& reliefFile);

// Writes the relief file as a scan file (no mirror). Nothing is written when the relief
// file is shorter than its header. The full range is MaxRaw x ZStep in µm rounded up
// (at least 1 µm); empty cells are written as MinRaw. False when the scan file could
// not be written.
bool ExportScanFile(const std::string& reliefFile, const std::string& scanFile);

// The menu entries: choose a ".DAT" file and import it into the working relief (a failed
// import shows "Fehler beim Import!" and puts the previous relief back), or export the
// working relief. Both refuse a float relief (message 4026).
void ChooseAndImportScan();
void ChooseAndExportScan();

}  // namespace zevo
