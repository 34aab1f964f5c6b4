// The save question before data is discarded, and the two questions that reset or blank
// the sign text.
//
// The drawing lives in work files that survive a crash but not a new drawing. Before the
// drawing is closed or replaced (codes 38 and 39) and at shut-down, SaveBeforeQuery finds
// out which data is there, asks whether to save it as a project, to discard it or to
// cancel, and then empties the chosen kinds of data. Discarding only ever follows a
// "discard" answer or a save that really wrote something: a save cancelled in the file
// dialog keeps everything.
//
// Kinds of the question: -1 the shut-down (a plain yes/no, everything discarded after it),
// 1 a new drawing with the choice of what to discard, 0 every other case.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "ui/ParamForms.h"

namespace zevo {

// Unsaved-data bits of the question.
inline constexpr uint8_t kUnsavedDrawing = 1;  // a layer file holds records
inline constexpr uint8_t kUnsavedText = 2;     // the sign text holds a line
inline constexpr uint8_t kUnsavedRelief = 4;   // shut-down only: the relief file is larger than 64 bytes

// A relief working file of at most this many bytes holds no relief.
inline constexpr int32_t kEmptyReliefFileSize = 64;

// Answers of SaveBeforeQuery.
inline constexpr int16_t kAnswerSave = 1;
inline constexpr int16_t kAnswerDiscard = 2;
inline constexpr int16_t kAnswerCancel = 3;

// The three-button question of SaveBeforeQuery and the form of ChooseDataToDiscard
// (RunParameterFormAt); tests put their own routines here.
extern TestSeam<int16_t(const std::string& question)> SaveQuestionPanelTestSeam;
extern TestSeam<void(const std::string& caption, TParamForm& form, int16_t count, const std::string& picture,
                     int16_t pictureWidth, int16_t pictureHeight, int16_t placement)>
    DiscardFormTestSeam;

// The question. kind as above; mode bit 0x02 asks a plain yes/no (the shut-down); the rest
// of the mode is 1 when the plate size menu follows a discard. The active objects are put
// back into the current layer first, in every case. With nothing to save nothing is asked
// and nothing discarded; mode 1 still shows the plate size menu. Result: 1 save (a project saved with
// the name question; at shut-down also the relief), 2 discard (also when nothing needed
// saving), 3 or 0 cancelled. After a save only what was saved is discarded at shut-down:
// a relief that was not saved keeps its working file, a drawing that was not saved its
// layer files.
// Mode bit of the new-drawing commands (38, 39): the plate size menu shows also when
// nothing needed saving. Callers that show the menu themselves afterwards (the sign jobs,
// the navigator's limits step) leave it off.
inline constexpr uint8_t kPlateWhenEmpty = 0x04;
int16_t SaveBeforeQuery(int8_t kind, uint8_t mode);
// The question as a panel with three picture buttons: 1 "SpeichUnter" (save), 2
// "LOESCHEN" (discard, also F1), 3 "Abbruch" (cancel, also F2); 0 when the panel was
// closed otherwise.
int16_t AskSaveDiscardOrCancel(const std::string& question);
// The mask of data kinds to empty (the kNew... bits of NewDrawing, ui/CurrentLayer.h):
// kind -1 everything; kind 0 everything but the relief; kind 1 the kinds of data that are
// there (with the relief when its file is larger than 64 bytes), offered as a form of
// ticked rows. A cancelled form, or no row: 0.
uint16_t ChooseDataToDiscard(int8_t kind);
// CurrentLayer := 0, NewDrawing with the mask, the work- and path-layer switches from the
// files, the layer-kind switch; with mode 1 the plate size menu.
void DiscardData(uint16_t mask, uint8_t mode);
// At shut-down (kind -1): message 1042 in status row 1 and the relief saved through a file
// selection, named to the user by message 1042 and code 1752; true when saved. Any other
// kind: true, nothing done.
bool SaveReliefAtExit(int8_t kind);

// Code 7938: with a line in the sign text, the question 3307 / 1019; yes makes a new sign
// text without lines (after an undo snapshot of the sign texts) and redraws the plate.
void ConfirmResetSignText();
// The same with question 3308: yes blanks every text line, the lines stay.
void ConfirmBlankTextLines();

}  // namespace zevo
