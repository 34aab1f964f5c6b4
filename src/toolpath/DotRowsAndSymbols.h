// Dot rows and symbols of the line styles. A dot is a contour start (op 11) directly
// followed by a point (op 10) at exactly the same X and Y. The dot spacing and the symbol
// settings live in parameter-store section 0 (TGeneralSettings, core/GeneralSettings.h:
// DotSpacing, SymbolKind, SymbolWidth, SymbolHeight) and are stored when their forms are
// confirmed.
//
// Files: kActiveObjectsFile (the active objects) and the current layer's file.
#pragma once

#include <cstdint>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/VectorRecords.h"

namespace zevo {

// Most points a dot row keeps; more ask whether to keep only the first of them.
inline constexpr int kMaxDotRowPoints = 4999;
// Room of a symbol template.
inline constexpr int kSymbolTemplateRoom = 1001;

// Symbol kinds.
inline constexpr uint8_t kSymbolTriangle = 1;
inline constexpr uint8_t kSymbolRectangle = 2;
inline constexpr uint8_t kSymbolEllipse = 3;

// The spacing form (message 1095, field message 1096, 0.1 .. 999.999 mm); true on OK with
// the value in spacing.
bool AskDotSpacing(float& spacing);

// Thins the points (op 10) of kActiveObjectsFile: of points closer than d in X and in Y to an
// earlier kept point only the earlier stays; the file is rewritten as one dot per kept
// point (Z 0). More than 4999 points ask messages 1097 and 1098: yes keeps the first 4999
// (the rest of the file goes), no leaves the file as it is. A file of at most two records
// is left alone.
void ThinDots(float d);

// The symbol form (message 1872: kind 1 .. 3, width and height 0.01 .. 99.999 mm); true on
// OK with the kind rounded, width and height in settings.
bool AskSymbolParams(TGeneralSettings& settings);

// The records of one symbol around the point (0, 0), every Z 0: a closed triangle,
// rectangle or ellipse of the width and height; any other kind gives none.
std::vector<TVectorRecord> BuildSymbolTemplate(uint8_t kind, float width, float height);

// Appends the active objects to the current layer's file with every dot replaced by the
// symbol of the settings (other records as they are; a contour start not followed by a
// point of its own is dropped). Nothing when the template is empty.
void StampSymbolsAtDots(const TGeneralSettings& settings);

// Item 3 of the line-style menu: symbols at the dots of the active objects, which then
// move into the current layer and stop being active. Without active objects (or fewer
// than 2 records): message 82.
void SymbolsAtDotsOfActive();

}  // namespace zevo
