// The relief as bicubic Bezier patches in a VDA-FS 2.0 file (".VDA"): SURF entities in
// power form. Each patch is fitted to a rectangle of cells within a tolerance; a
// rectangle that cannot be fitted is halved as in the facet tiling (SurfaceExports.h).
//
// Every line of the file is its content padded with blanks to 71 characters, a blank,
// the line number as 7 digits and the digit "0": 80 characters and CR LF.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/ReliefMemory.h"
#include "reliefformats/SurfaceExports.h"

namespace zevo {

// The largest patch side in cells (the fitting grid holds 201 x 201 heights).
inline constexpr int32_t kMaxPatchCells = 200;
inline constexpr int32_t kPatchFitRounds = 21;
inline constexpr size_t kVdaLineContent = 71;
inline constexpr size_t kVdaNumberLine = 70;

// The operator's details for the long VDA-FS header; with an empty company the short
// header is written. Empty at start.
struct TVdaSender {
    std::string Company;
    std::array<std::string, 4> Address;
};
extern TVdaSender VdaSender;
void ResetVdaSurfaces();

// The texts of the header.
struct TVdaTexts {
    std::string DateTime;
    std::string System;
    TVdaSender Sender;
};

// A line as written (without CR LF): content padded to 71, a blank, 7 digits, "0".
std::string VdaLine(const std::string& content, int32_t number);

// A control net P(r, c), r the control row (down the rows), c the control column; each
// point x, y, z. The power-form coefficients a(i, j) of u^i v^j (u across the columns,
// v across the rows), per coordinate: [coordinate][i][j].
using TBezierNet = std::array<std::array<std::array<double, 3>, 4>, 4>;
using TPowerForm = std::array<std::array<std::array<double, 4>, 4>, 3>;
TPowerForm BezierToPowerForm(const TBezierNet& net);

// Without relief data message 42; otherwise loads the relief and writes it. The sender
// texts are VdaSender when withSender is set. A write error shows message 8; false.
bool ExportReliefBezierSurfaces(const std::string& reliefFile, const std::string& outputFile, int32_t blockCount,
                                bool withSender, uint8_t kind, float tolerance);
// The writer on a loaded 16-bit relief; false when the file could not be written.
bool WriteReliefBezierSurfaces(const TMemoryRelief& relief, const std::string& outputFile, int32_t blockCount,
                               const SurfaceProgress& progress, const TVdaTexts& texts, uint8_t kind,
                               float tolerance);

}  // namespace zevo
