// Commands on the relief function list beyond picking and re-editing one application:
// moving an application's object in place (1737), deleting functions or whole objects
// (1732), handing plain copies of objects back to the tools (1772), the list editor that
// walks the list entry by entry (1734), the height readout (1714) and the display switches
// (1774).
//
// Files: the relief object file (ReliefObjectPath), the active objects "VekAR1.TMP" and the
// tool input file "VekArZw.TMP". A delete keeps a copy of the relief object file under the
// extension ".BAK" until the question is answered; a cancel puts it back.
//
// Messages: 42 for a relief object file of 25 bytes or less, 2123 when the object of the
// picked application cannot be transformed.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"

namespace zevo {

inline constexpr int16_t kDeleteReliefFunctionsCommand = 1732;
inline constexpr int16_t kReliefListEditorCommand = 1734;
inline constexpr int16_t kTransformReliefObjectCommand = 1737;
inline constexpr int16_t kReliefListActiveCommand = 1772;
inline constexpr int16_t kPickWorkReliefPointCommand = 1714;
inline constexpr int16_t kReliefPaletteToggleCommand = 1774;
inline constexpr int16_t kMsgObjectNotTransformable = 2123;

// The answers of the delete question.
inline constexpr int16_t kDeleteCancel = 0;
inline constexpr int16_t kDeleteKeepContours = 2;    // "OK": the functions go, the contours stay
inline constexpr int16_t kDeleteRemoveObjects = 3;   // "LOESCHEN": the objects go, the records stay

// The transform panel loop on the active objects; filled by the editing subsystem.
extern Hook<void()> ReliefTransformPanelLoopHook;

// ---- Commands ----------------------------------------------------------------------------

void TransformReliefObject();
void DeleteReliefFunctions();
void RunReliefListActiveCommand();
void RunReliefFunctionListEditor();
void PickWorkReliefPoint();
void RunReliefPaletteToggle();

// ---- Steps -------------------------------------------------------------------------------

// True when the object in "VekAR1.TMP" has the kinds its application's tool accepts for a
// transform.
bool ReliefFunctionFitsObject();
// Pen-up points become contour starts, every negative Z 0 (in place on "VekAR1.TMP").
void StripActiveTags();
// Deletes the property record of every tagged start of "VekAR1.TMP" and clears the tag.
void DeleteActiveProperties();
// The properties deleted, the tags stripped, the travel order optimised, "VekAR1.TMP"
// appended to "VekArZw.TMP" (colour 11) and the active objects cleared.
void ReleaseActiveFunctions();
// Draws "VekAR1.TMP" in copy mode in the colour.
void DrawActiveObjects(uint16_t colour);
// The backup renamed over the relief object file; the active objects drawn in colour 12
// and cleared.
void RestoreReliefObjectFile(const std::string& backup);
// The delete question (title 2014, text 1019, "Abbruch", "OK", "LOESCHEN"); kDelete...
int16_t AskDeleteReliefFunctions();
// The list dialog: result 0 cancelled, 6 .. 10 the command chosen; position the entry,
// record its start record. False when the dialog did not open.
bool RunReliefListDialog(int16_t& result, int32_t& position, int32_t& record);
// Asks the delete question for the entry at the record and acts on the answer.
void DeleteListEntry(int32_t record);

// Registers the commands of this file.
void RegisterReliefListEditorCommands();

}  // namespace zevo
