// The shapes at points tool (property "ORNPKT", op -978): stamps one shape of the shape
// library (combined number 1..57: 1-5 body, 6-23 outline, 24-57 line shapes) at every point
// the user clicks or types; each placement is a point object of its own (an op-11 record
// carrying the property tag and an op-10 record at the same point) with its own property
// number, appended to the relief object file.
//
// A new application asks the dialog once, then places until the right button; a re-edit
// (run flag 0) changes the stored values of one point object without computing and clears
// the active buffer afterwards; the recompute stamps the shape again at the object's point.
//
// Outline and line shapes need a profile file: the dialog keeps one name per family and
// refuses the accept item without an existing file (message 2693). The profile goes to the
// working copy "SPVERL.TMP" that the shape library reads.
#pragma once

#include <cstdint>
#include <string>

#include "core/VectorRecords.h"

namespace zevo {

inline constexpr int16_t kShapesAtPointsOp = -978;
inline constexpr int16_t kMsgShapesAtPointsTitle = 2141;
// The prompt of the placement loop.
inline constexpr int16_t kMsgShapePointPrompt = 32;

// One application: one placed shape.
struct TShapesAtPointsParams {
    float Size = 10.0f;
    int16_t Shape = 1;
    uint8_t Mode = 4;
    std::string Profile;
    float Height = 0.0f;
};

// Property n; without the record size 2, shape 1, mode 4, no profile, height 0.
void ReadShapesAtPointsProperty(int32_t n, TShapesAtPointsParams& p);
// Stores the ORNPKT line (size, shape, mode, profile, height) on the objects of the file.
void WriteShapesAtPointsProperty(const std::string& fileName, const TShapesAtPointsParams& p);

// Stamps the shape at X and Y of the point into the working relief and merges it by the
// mode (nothing for a size below 0.01; shapes 58, 59 stamp nothing). Outline and line shapes
// read their profile from "SPVERL.TMP". The active objects are kept as they were.
void ApplyShapeAtPoint(int16_t shape, const TVectorRecord& point, uint8_t mode, float size, float height,
                       bool showProgress);

// The texts of a shape chooser: its title, the next and previous items and the take item
// (the number is appended to it).
struct TShapeChooserTexts {
    std::string Title;
    std::string Next;
    std::string Previous;
    std::string Take;
};
// Steps through the shapes 1..57 with their preview pictures ("FUP" + three digits + ".GIF"
// of the picture archive); the number changes only when the take item is chosen.
void ChooseShapeNumber(int16_t& shape, const TShapeChooserTexts& texts);
// The chooser of this tool ("Formenwahl").
void ChooseShape(int16_t& shape);

// The placement loop of a new application: one shape, point object and property per left
// click (typed "X Y" on the status line, else the cursor), until the right button.
void PlaceShapesAtPoints(const TShapesAtPointsParams& p);
// The point object of one placement into the active objects, its property, and the append
// to the relief object file (drawn in colour 13); the buffer is cleared afterwards.
void StoreShapePoint(const TVectorRecord& point, const TShapesAtPointsParams& p);

void RunShapesAtPointsTool(uint16_t flag);
void RecomputeShapesAtPoints(int32_t n);

// The function-list entries of op -978.
void RegisterShapesAtPointsHooks();

}  // namespace zevo
