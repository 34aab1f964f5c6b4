// Small services the relief tools share around their computation: percent progress over a
// value range, the undo snapshot before a tool runs, picking objects from the relief object
// store ("VekArZw.TMP"), preview boxes for profile curves, moving a second group of objects
// in and out of the active-object buffer around a separator record, a two-point distance
// pick, and a few text operations.
//
// The working relief's move to "RELAR0.BAK" is MoveReliefToBak (core/ReliefWorkFiles.h), the
// Z reset of the first active record ZeroFirstActiveZ (reliefmodel/ReliefToolProtocol.h)
// and the missing-file message ShowFileNotFoundMessage (relieftools/ContourReliefTool.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"
#include "ui/Panels.h"

namespace zevo {

// The Z of the separator record (op 10) that starts the second group of the active objects.
inline constexpr float kSecondGroupSeparatorZ = -10001.0f;
// The status-row message of the object pick (39 characters).
inline constexpr int16_t kMsgPickReliefObjects = 82;

// ---- Percent progress ------------------------------------------------------------------------

// start := startValue; factor := 100 / (endValue - startValue), or 100 when the span is
// below 0.001; starts the progress bar with a total of 100.
void ProgressPercentInit(float& start, float& factor, float startValue, float endValue);
// The same through the relief core's progress bar (the same bar).
void ReliefPercentInit(float& start, float& factor, float startValue, float endValue);
// The percent round((value - start) x factor), at most 100 (no lower limit).
int32_t PercentOf(float value, float start, float factor);
// Moves the progress bar to PercentOf(value, start, factor).
void ProgressPercentStep(float value, float start, float factor);
void ReliefPercentStep(float value, float start, float factor);

// ---- Undo ------------------------------------------------------------------------------------

// The undo snapshot of the relief objects (part 64) and, with the clipboard, also of the
// parked objects (part 32).
void TakeReliefUndoSnapshot(bool withClipboard);

// ---- Object picking --------------------------------------------------------------------------

// Empties the active objects, shows message 82 in status row 1 with the signal beep and lets
// the user pick objects of the relief object store into the active objects: kind 1 copies
// and keeps earlier picks, 2 moves the picked objects out of the store, 3 copies; none of
// them takes an undo snapshot. Other kinds pick nothing. The status line is put back.
void PickReliefObjects(uint8_t kind);
void PickReliefObjectsCopy();
void PickReliefObjectsCut();
void PickReliefObjectsSelect();

// Writes the active objects into the relief object store: from the first contour start
// (op 11) whose Z is level on, or at the end when level is 0 or no object has that level.
// Records after the written ones stay. Each record is drawn as it is written.
void AppendActiveToClipboard(float level);
// Replaces, in the vector file, the object whose contour start (op 11) carries the tag -
// its records up to the next contour start - by the records, so that an edit that changed
// the object's record count neither leaves stale records behind nor writes over the next
// object; appends them when the tag is 0 or no object carries it. True when the tagged
// object was found and the file written.
bool ReplaceTaggedObject(const std::string& file, const std::vector<TVectorRecord>& records, float tag);
// The object of the file (tagged by its first record) into the relief object file
// (ReliefObjectPath), as ReplaceTaggedObject puts it.
void ReplaceReliefObject(const std::string& activeFile);
// The active objects into the relief object file under the tag, drawn in colour 13.
void StoreActiveInReliefObjects(float tag);

// ---- The second group of the active objects --------------------------------------------------

// Appends source behind activeFile: its first record as the separator (op 10, Z -10001),
// then the rest; then every contour start of the active objects after the first becomes a
// pen-up point. Both names are file paths.
void AppendFileToActive(const std::string& activeFile, const std::string& source);
// The reverse: every record from the first one with Z exactly -10001 on goes to target
// (a record of Z -10000 or -10001 as op 11 with Z 0), and activeFile ends before it. A file
// without a separator stays as it is and target is created empty.
void SplitActiveAtLevel(const std::string& activeFile, const std::string& target);

// ---- Profile previews ------------------------------------------------------------------------

// Opens the preview panel of 8 text rows at the right edge of the window for the slot
// (208 pixels wide, 128 high, its top 16 x slot - 1 below the top of the graphics area) and
// draws its shaded face with a caption of one blank.
void PlaceProfilePreviewBox(int16_t slot, TPopupPanel& panel);
void PlaceProfilePreviewBox2(TPopupPanel& panel);
// The panel's rectangle as the preview routines take it.
TScreenRect PanelRect(const TPopupPanel& panel);
// When the profile file exists: its mirrored profile ("SPVERL.TMP" in the work folder)
// drawn into the panel's inner area and the file name, shortened from the left, as the
// caption bar; an empty file (under 2 bytes) gets a caption of one blank.
void DrawProfilePreview(const std::string& profileFile, const TScreenRect& panel);
// Maps an empty or standard profile name to its generated file, then DrawProfilePreview.
void DrawMirroredProfilePreview(std::string& profileName, size_t maxLength, const TScreenRect& panel);
// The generated profile of the kind and sizes in "VekAR2.TMP" of the work folder.
void BuildProfileTempFile(int32_t kind, float size1, float size2);

// ---- Interaction -----------------------------------------------------------------------------

// Asks a first point, then shows a rubber line and the distance readout to the cursor until
// a button is pressed: the left button gives the distance, any other 0.
float PickTwoPointDistance();

// ---- Texts -----------------------------------------------------------------------------------

// Flag 0 the no word, 1 the yes word, without leading blanks; other flags an empty text.
void GetYesNoText(int flag, std::string& text);
// Drops the leading blanks and cuts the rest to maxLength characters.
void TrimLeadingBlanks(std::string& text, size_t maxLength);
// a..z become A..Z; every other character (umlauts included) stays.
void UpperCaseShort(std::string& text);

// Fills the profile-preview hook of the tool dialogs.
void RegisterReliefToolServiceHooks();

}  // namespace zevo
