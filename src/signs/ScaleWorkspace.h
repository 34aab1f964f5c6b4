// The scale workspace: the loop in which a ruler or a dial (signs/ScaleGraduation.h) is set
// up with a preview on the drawing, its labels edited (signs/ScaleLabelEditor.h) and the
// scale finally written into the current layer.
//
// States: entered by RunScaleWorkspace with the kind (1 ruler on side-menu block 36, 2 dial
// on block 37); the codes 9912 and 9913 switch the kind; 9914 runs the label editor on
// block 38 and comes back; 1529 writes the scale and leaves (9901); 9900 and 9997 leave.
// (Blocks 12 to 14 of the menu text file are the drawing menus, so the scale pages have
// blocks of their own.)
//
// Files, all in the layout of "HS07.TMP" (little-endian):
//   0     121        TScaleState (FileMark 440 at 114, FileKind at 116 on every write)
//   121   379        the sign header of the label buffer; its LineCount n at 121 + 35
//   500   n x 160    the first n labels (TTextLine)
// ".SKA" scale files are copies the user saves and loads. A scale file is checked before
// anything changes: a size below 500, or one whose size less 500 is not a multiple of 160,
// is refused with message 2042 and the scale and labels stay as they were. The label count
// read is at most 400 and at most what the file holds; every label read gets direction 'P'
// and its damaged fields repaired. Writes go to a temporary file that replaces the target.
//
// The record also lives in parameter-store section 4 (offsets 9 ... 129) between two runs
// of the program; section 11 holds the folder of the last scale file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "core/CommandTable.h"
#include "core/WorkFiles.h"
#include "signs/ScaleGraduation.h"

namespace zevo {

// The workspace's file between two visits in one run of the program (deleted at start-up
// with the other stale work files).
inline constexpr const char* kScaleWorkFile = kSignTextJobFile;
inline constexpr int32_t kScaleFileHeadSize = 500;
inline constexpr int16_t kScaleFileMark = 440;
inline constexpr int16_t kScaleStateOffset = 9;  // in section 4
inline constexpr int16_t kScaleFolderSection = 11;
inline constexpr uint16_t kMsgScaleFileRefused = 2042;
// The side-menu blocks of the ruler, the dial and the label editor (blocks 32 to 43 belong to
// the surface kinds of the projection workspace).
inline constexpr int16_t kScaleRulerMenuBlock = 51;
inline constexpr int16_t kScaleDialMenuBlock = 52;
inline constexpr int16_t kScaleLabelMenuBlock = 53;

// ---- Module state ------------------------------------------------------------------------

extern TScaleState ScaleState;
// The label buffer, allocated on entry and freed on leaving.
extern std::unique_ptr<TScaleLabelBuffer> ScaleLabels;
// 1 once the scale was written into the layer: the view commands draw no preview.
extern uint8_t ScaleOutputDone;
// The side-menu block to return to (the ruler's or the dial's).
extern int16_t ScaleMenuBlock;

void ResetScaleWorkspace();

// ---- Records and files ------------------------------------------------------------------------

// Section 4 offsets 9 ... 129 into state / back (the section written).
void ReadScaleStateFromSection(TScaleState& state);
void WriteScaleStateToSection(const TScaleState& state);
// The header of the current sign text (LineCount 0) and 400 default labels: font
// "G1500010.HZE", case 'K', height 10, kind 'V', factor 1, spacing 2.5, alignment 'L',
// direction 'P', no text, layer 0.
void FillDefaultScaleLabels(TScaleLabelBuffer& labels);

// The results of reading a scale file.
enum class ScaleFileResult { Read, Missing, Refused };
// Checks the file and, only when it fits the layout, reads the record, the header and the
// labels it holds into state and labels (labels beyond them untouched). wholeRecords: the
// size less 500 must be a multiple of 160 (scale files); else only the 500 bytes of the head
// are required ("HS07.TMP").
ScaleFileResult ReadScaleFile(const std::string& name, TScaleState& state, TScaleLabelBuffer& labels,
                              bool wholeRecords);
// Writes the record (FileMark 440, FileKind kind), the header and its LineCount labels
// through a temporary file; false when it could not be written (the target unchanged).
// userFile: the user's own file, on the disk before it replaces the old one.
bool WriteScaleFile(const std::string& name, TScaleState state, const TScaleLabelBuffer& labels, uint8_t kind,
                    bool userFile = false);

// The load and save of commands 1525 and 1526 for a chosen file name: true when done.
// A refused file shows message 2042 and changes nothing.
bool LoadScaleFile(const std::string& name);
bool SaveScaleFile(const std::string& name);

// ---- The workspace --------------------------------------------------------------------------

void RunScaleWorkspace(uint8_t kind);
// The workspace's command table (core/CommandTable.h): each code runs the routine of its
// row (noted in the routine trace as TCommandLoop::ScaleWorkspace); for the menu check and
// the crawl.
std::span<const CommandRow> ScaleWorkspaceCommandTable();
void ShowScaleValues();
// Codes 1511 ... 1513 and 1531 ... 1533.
void EditScaleValue(uint16_t code);
// Codes 1514, 1515, 1528, 1534.
void ChooseScaleOption(uint16_t code);
// Code 1516.
void ChooseScaleFunction();
// Codes 1517 ... 1521 for kind 1 ... 5: a panel of 416 x 160 pixels at the top left with
// step, shape, length, width and label on rows 2 to 6 and the picture of the shape; F2
// (or the middle button) on the shape opens the shape menu. Down, Tab and Enter go to the
// next row, Up to the previous one, a click selects a row; OK or F1 keeps the values,
// Abbruch, Esc or the right button leaves the kind as it was. A changed kind redraws
// the preview.
void EditMarkKind(int kind);
// The shape menu: the chosen shape 0 ... 5, or -1 when cancelled.
int ChooseMarkShape();
// Code 1510: an outline of the scale's extent follows the cursor (inside the plate) while
// numbers may be typed on the status line; the left button or Enter places the origin at
// the two typed numbers (kept inside the plate) or else at the cursor; any other button
// keeps it.
void PlaceScaleOrigin();
// Code 1529: the marks and labels written into the current layer (an undo snapshot first);
// CommandCode 9901 unless Esc stopped it.
void GenerateScale();
// The step of the length and angle panels: the step of the highest kind whose step is
// not 0, else 1.
float FinestScaleStep(const TScaleState& state);
// The preview in colour 13 (or erased in PlateColour).
void DrawScalePreview();
void EraseScalePreview();

// A value edited in the step dialog beside menu row item (caption: the row's caption up to
// its colon, the colon kept when asked, whole). The dialog starts at start
// held within the limits and takes any typed number, clamping one outside the limits;
// each settled change calls changed with the clamped value. When it closes: its result
// (3 cancelled) and the value clamped to the limits.
struct TScaleStepEdit {
    uint8_t Result;
    float Value;
};
TScaleStepEdit EditScaleStepValue(int16_t item, bool keepColon, float start, float minimum, float maximum, float step,
                                  const std::function<void(float)>& changed);

}  // namespace zevo
