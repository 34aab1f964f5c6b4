// The relief insert tool (relief command 1769, property key "RELIEF", op -990): a relief
// file is chosen, loaded into "RELAR2.TMR" and positioned in a menu-driven dialog, where
// the placement is shown as a frame (exclusive-or, colour 15, so that drawing it twice
// erases it) with the relief's contour lines; mouse and typed modes move and scale it,
// a value panel turns it, the mirror menu mirrors the work file, a parameter form edits
// every value. Executed, the relief is placed (relieftools/ReliefPlacement.h), the
// relief object (the closed outline of the placement) is written with its RELIEF property
// and stored in the relief objects file.
//
// Files: "RELAR2.TMR" the insert work file (deleted at the end), "RELAR2.BAK" the reduced
// copy for the contour lines, "VekAR2.TMP" the contour lines, "VekAR3.TMP" and
// "Scan0.TMP" the steps of one level, kActiveObjectsFile the relief object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"

namespace zevo {

inline constexpr int16_t kInsertReliefCommand = 1769;
inline constexpr int16_t kReliefInsertOp = -990;

// End states of the dialog.
inline constexpr uint8_t kInsertRunning = 0;
inline constexpr uint8_t kInsertExecuted = 2;
inline constexpr uint8_t kInsertCancelled = 3;

// The modes of the mouse and typed step.
inline constexpr int32_t kInsertMove = 1;
inline constexpr int32_t kInsertFreeScale = 2;
inline constexpr int32_t kInsertTypedAngle = 3;
inline constexpr int32_t kInsertTypedZFactor = 4;
inline constexpr int32_t kInsertProportionalScale = 5;
inline constexpr int32_t kInsertTypedLowerLimit = 6;
inline constexpr int32_t kInsertMoveX = 7;
inline constexpr int32_t kInsertMoveY = 8;

// Reliefs with more cells are reduced before their contour lines are traced.
inline constexpr int32_t kContourLineCells = 250000;

// The placement while an insert runs.
struct TReliefInsertState {
    std::string ChosenFile;  // for captions
    std::string WorkFile;    // "RELAR2.TMR"
    TVectorRecord Position{};
    TVectorRecord Scale{};
    float Angle = 0.0f;  // radians
    uint8_t MirrorFlags = 0;
    uint8_t CombineMode = 4;
    TExtentsPair Frame{};
    std::vector<TVectorRecord> Buffer;  // outline, two inset rectangles, contour lines
    int32_t Count = 0;
    float LastX = 0.0f, LastY = 0.0f;  // the last cursor point of a mouse mode
    uint8_t EndState = kInsertRunning;
    // The values when a mouse mode started.
    TVectorRecord StartPosition{};
    TVectorRecord StartScale{};
    float StartAngle = 0.0f;
};

// ---- Commands -------------------------------------------------------------------------------

// Relief command 1769: chooses a file and inserts it as a new placement.
void InsertReliefFile();
// Re-edits the RELIEF property of the single selected object (kActiveObjectsFile).
void RunReliefInsertTool();
// Re-applies RELIEF property n without a dialog.
void RecomputeReliefInsert(int32_t n);

// ---- The dialog -----------------------------------------------------------------------------

// The whole insert on the given values; the end state (2 executed, 3 cancelled, 0 when the
// work file name is empty). The values come back as the user left them.
uint8_t EditReliefInsert(TVectorRecord& position, TVectorRecord& scale, uint8_t& combineMode, bool reEdit,
                         const std::string& chosenFile, const std::string& workFile, uint8_t& mirrorFlags,
                         float& angle);
// The menu loop until the end state is not 0.
void RunReliefInsertDialog(bool reEdit, TReliefInsertState& state);
// Rebuilds "VekAR2.TMP": the closed outlines of eight levels of the work file.
void TraceReliefContourLines(TReliefInsertState& state);
// The outline buffer of the state rebuilt (with contour lines) and drawn in XOR.
void RebuildAndDrawInsertFrame(TReliefInsertState& state);
// The marker of the placement point in XOR, colour 12 (a second drawing erases it).
void DrawPlacementMarker(const TReliefInsertState& state);
// Draws the state's buffer in XOR with colour 15 (a second drawing erases it).
void DrawInsertFrame(const TReliefInsertState& state);
// The file preview in a panel box with its size text.
void DrawReliefFilePreview(const TScreenRect& box, const std::string& captionFile, const std::string& reliefFile);

// The turn: a value panel of the angle in degrees (-360 .. 360) whose every change turns
// the frame at once; cancelled, the angle of its start comes back.
void TurnWithPanel(TReliefInsertState& state);
// One step of a mode from the cursor point (modes 1, 2, 5, 7, 8).
void ApplyInsertCursorStep(TReliefInsertState& state, int32_t mode, float x, float y);
// One step of a mode from typed numbers (count of them in numbers).
void ApplyInsertTypedStep(TReliefInsertState& state, int32_t mode, const std::vector<float>& numbers);
// A mouse mode: the status-line prompt, the frame following the cursor or the typed
// numbers; Esc or the right button restore the values of its start. The marker, drawn on
// entry, is erased while the mode runs and drawn at the new point at its end.
void RunInsertMouseMode(TReliefInsertState& state, int32_t mode);
// The parameter form of the placement (ten rows) with the relief raster panel of the work
// file beside it while it is open; confirmed, its values are applied and the frame redrawn.
void RunInsertForm(TReliefInsertState& state);
// The values of the parameter form applied (rows as in the form: x, y, z, three percent
// factors, three sizes, the angle in degrees).
void ApplyInsertFormValues(TReliefInsertState& state, const float rows[10]);

// The relief command 1769 and the function-list entries of op -990.
void RegisterReliefInsertHooks();

}  // namespace zevo
