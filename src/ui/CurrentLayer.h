// The current layer, the layer tests and the new drawing.
//
// The drawing lies in the layer files "Layer<n>.TMP" (n = 0 ... MaxLayer); CurrentLayer
// is the one edits and new paths go into. This module picks it (from the layer panel or
// by a click into the layer column), answers whether the layer files, the work layers
// "WLayer<n>.TMP" or the path layers "PLayer<n>.TMP" hold anything, empties chosen
// layers, and resets the drawing part by part for a new drawing (NewDrawing).
//
// Its layer commands set the visibility bytes of the layers (core/LayerVisibility.h),
// which every drawing of the layers follows.
//
// Cells read here from other modules: CurrentLayer, MaxLayer, LayerRecordCount
// (core/VectorChannels.h), ActiveBufferInUse (core/ActiveObjects.h), CursorX, CursorY
// (core/ScreenPixels.h), LayerColumnRect and PlateRect (ui/ViewTransform.h), CommandCode
// (core/ProgramState.h), SignParams and CurrentTextLine (text/SignText.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/Hook.h"
#include "core/LayerVisibility.h"
#include "core/ShortString.h"

namespace zevo {


#pragma pack(push, 1)

// The remembered settings of the transform panel (editing/TransformPanel.h): the values,
// mode, sub-mode, reference point and result of its last use.
struct TTransformSettings {
    float ValueA = 0.0f;     // X offset or position, angle, X percent, width, horizontal tilt
    float ValueB = 0.0f;     // Y offset or position, centre X, Y percent, height, vertical tilt
    float ValueC = 0.0f;     // centre Y
    uint8_t Mode = 1;        // 1 position, 2 rotate, 3 scale in percent, 4 size, 5 tilt
    uint8_t SubMode = 2;     // 1 offsets, 2 absolute
    uint8_t Reference = 5;   // reference point 1 ... 9 of the objects' frame
    uint8_t Result = 1;      // 1 a copy left behind, 2 transform only
};

#pragma pack(pop)

static_assert(sizeof(TTransformSettings) == 16);
static_assert(offsetof(TTransformSettings, Mode) == 12 && offsetof(TTransformSettings, Result) == 15);

// Mask bits of NewDrawing: the part of the drawing each one resets.
inline constexpr int32_t kNewPointMarks = 0x1;         // section 37 to its factory default
inline constexpr int32_t kNewLayers = 0x2;             // layers, RO*.TMR, export layer list, panel, jobs, RCStege.TMP
inline constexpr int32_t kNewProperties = 0x4;         // "EIGENSCH.TMP" emptied
inline constexpr int32_t kNewActiveObjects = 0x8;      // ClearActiveObjects
inline constexpr int32_t kNewSignText = 0x10;          // file note and "HS01.TMP"
inline constexpr int32_t kNewUndo = 0x20;              // undo and redo stores anew
inline constexpr int32_t kNewGuideLines = 0x40;        // sections 1 and 44 to their factory defaults
inline constexpr int32_t kNewFrame = 0x80;             // "RAHMEN.TMP" emptied, PlateRect mark cleared
inline constexpr int32_t kNewWorkLayers = 0x100;       // ClearWorkLayerFiles
inline constexpr int32_t kNewPathLayers = 0x200;       // "PLayer0.TMP" ... "PLayer15.TMP" deleted
inline constexpr int32_t kNewLdpFile = 0x400;          // "LG_LDP.TMP" deleted
inline constexpr int32_t kNewRelief = 0x800;           // relief working files, section 58 value
inline constexpr int32_t kNewScan = 0x1000;            // "Scan0.TMP" emptied, section 8 to its default
inline constexpr int32_t kNewFirstFiftyTools = 0x2000; // only with bit 0 of byte 107 of section 0
// With kNewRelief, for the resets that ask nothing about the relief (the start screen's new
// drawing, opening a drawing or project, deleting the project folder): a relief in the
// working file becomes its undo copy "RELAR0.BAK" instead of being emptied, and a warning
// (ShowReliefPutAside) tells the user that the relief undo brings it back. Without a relief
// in the working file an undo copy that holds a relief is kept (a second reset must not
// delete the relief the first one put aside).
inline constexpr int32_t kNewReliefAside = 0x10000;

// ---- Module state ------------------------------------------------------------------

// 0, 0, 0 and 1, 2, 5, 1 at start and after NewDrawing with kNewLayers.
extern TTransformSettings TransformSettings;

// ---- Hooks of the folders above ---------------------------------------------------------

// The layer panel of the tool table (kind, flags of the 51 layers, a 16-bit value, the
// longest text, the text); true as the panel answers (see PickLayers). Until the tool
// table fills it, it says that the command is not available and answers false.
extern Hook<bool(uint8_t kind, uint8_t (&flags)[kLayerFlagCount], int16_t value, uint8_t maxLength,
                 ShortString<255>& text)>
    RunLayerChoicePanelHook;
// Deletes the job data files "RIVIrQDat<n>.TMP" and empties "RIVIrDB.TMP" (the job list);
// empty: nothing is done.
extern Hook<void()> ClearJobDatabaseHook;
// The object properties "EIGENSCH.TMP" emptied and their numbering restarted.
extern Hook<void()> ResetPropertyFileHook;
// The file note of the sign texts emptied and "HS01.TMP" made anew.
extern Hook<void()> ResetSignTextHook;
// The default text line of the settings loaded into the current text line.
extern Hook<void()> LoadDefaultTextLineHook;
// After the first fifty tools were reset by a new drawing: a tool table left without any
// tool takes the starter tool library again (a new user's first new drawing must not
// leave the table empty). Empty: nothing is done.
extern Hook<void()> RefillEmptyToolTableHook;
// Reads the header of "HS01.TMP" (and with one line that line) into the sign text's
// cells; true when the sign text holds text. Empty: false.
extern Hook<bool()> SignTextContentHook;

// Start values of the cells above.
void ResetCurrentLayer();


// ---- Picking the current layer -------------------------------------------------------

// The layer panel over flags with the kind, 0, 255 and an empty text. Kinds 0 and 1 set
// CurrentLayer (kind 0 true when a layer was chosen, kind 1 true when a layer's
// visibility was switched); kind 6 toggles the flags of clicked layers and is true when
// confirmed.
bool PickLayers(uint8_t kind, uint8_t (&flags)[kLayerFlagCount]);
// The same over LayerVisible (commands 1109 with kind 12 and 7925 with kind 2).
bool PickLayers(uint8_t kind);
// Command 7926: picks the current layer (fromPanel: the panel that can also switch
// visibility, which redraws the view afterwards). A new layer first receives nothing:
// the active objects go back into the old layer, whose count is read again. The layer
// button is drawn pressed during the pick, the title renewed and "AktLayer# <n>" logged
// under CommandCode.
void SelectActiveLayer(bool fromPanel);
// Command 7927: the layer box under the cursor in LayerColumnRect (20 pixels each,
// (CursorY - Y1) div 20) becomes current. Nothing outside X1 ... X2, above MaxLayer or
// for the current layer. An undo snapshot of the active objects comes first; active
// objects flash for 200 ms in the new layer's pen colour (they go there when put back).
void SetActiveLayerByClick();

// ---- Layer files -----------------------------------------------------------------------

// Creates or empties "WLayer0.TMP" ... "WLayer15.TMP".
void ClearWorkLayerFiles();
// Empties the typed export layer list (counted string at byte 25 of section 21).
void ClearExportLayerList();
// TransformSettings := 0, 0, 0 and 1, 2, 5, 1.
void ResetTransformSettings();
// An empty layer file for each layer 0 ... MaxLayer that has none.
void CreateMissingLayerFiles();
// Command 7937: the panel (kind 6) marks layers; when confirmed the active objects are
// put back, an undo snapshot of all layers taken, every marked layer 0 ... MaxLayer
// emptied (count 0) and the view redrawn. Cancelled: nothing changes.
void DeleteChosenLayers();

// ---- Layer tests -------------------------------------------------------------------------

// True at the first file n = 0 ... MaxLayer of the family of kind (0 "Layer", 1 "WLayer",
// 2 "PLayer"; others none) that exists and holds at least one record.
bool AnyLayerHasData(uint8_t kind);
// hasLayerData: a layer 0 ... MaxLayer with a positive LayerRecordCount whose file exists
// and holds records. hasText: "HS01.TMP" of at least 598 bytes whose line count is above 1,
// or is 1 with a text in that line. Reads the file's header into SignParams and, for a
// single line, that line into CurrentTextLine.
void DrawingHasContent(bool& hasLayerData, bool& hasText);
// Kind 0: the sum of LayerRecordCount [0 ... MaxLayer]; 1: the records of "WLayer0.TMP" ...
// "WLayer15.TMP"; 2: of "PLayer0.TMP" ... "PLayer15.TMP" (a missing file counts 0);
// others 0.
int32_t CountLayerRecords(uint8_t kind);

// ---- New drawing -------------------------------------------------------------------------

// Resets the parts of the drawing the mask bits name (kNew...), in the order of the bits;
// kNewFirstFiftyTools only when bit 0 of byte 107 of section 0 is set. Then the plate is
// shown (RedrawInRect of the current layer file, PlateRect, mode 2), the project name
// (section 26) emptied, the title renewed, the default text line loaded, the parameter
// store saved and a pending I/O error cleared. Flags 0: nothing at all happens.
void NewDrawing(int32_t flags);

}  // namespace zevo
