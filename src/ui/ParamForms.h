// Parameter forms and value lists: the one dialog with which every subsystem asks for a
// set of values, and the drop-down choice list its choice fields (and other dialogs) use.
//
// A form is an array of 20 TParamField records that the caller fills; RunParameterForm
// draws a panel with a caption, OK and Abbruch (optionally an arrow button), an optional
// picture area and one row per field (caption left, value right), and lets the user edit
// one field at a time until the form ends. The value column is as wide as the widest field
// (8 ... 16 characters), wider where a value shown or a choice's item needs it (up to 20),
// so that no digit or item is cut. The results come back in the same array:
// the values, and in the storage of the 20th field the last field, the changed flag and
// the exit code (see LastField, Changed and ExitCode below).
//
// Field kinds: 'S' number with decimals, 'I' whole number, 'B' yes/no, 'D' yes/no that
// ends the form when set to yes, 'A' choice from a TChoiceList, 'T' short text, 'F' fixed
// text (shown, not edited), 'L' layer number, 'W' tool number. Any other kind is shown
// empty and not edited.
//
// Exit codes of a form:
//   2  moved past the last field (Enter, or a left click ending the edit of the last one)
//   3  cancelled (Esc, right button, Abbruch); every Value and TextValue restored
//   8  OK or F1        9  F2 or the middle button outside layer and tool fields
//   10 the arrow button or F3
//   other: ended by a click outside the form (count + 128) or by a 'D' field; the code of
//   the last field action.
// After a run every field's Decimals is 0, except that of the current field when the
// exit code is above 8: it holds the exit code.
//
// Every routine here is modal; the dialog loops run the pointer tracking through
// RunDialogTrackStep (ui/Panels.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Hook.h"
#include "core/MainWindow.h"
#include "core/ScreenLayout.h"
#include "core/ShortString.h"
#include "core/ToolRecord.h"

namespace zevo {

// ---- Records ------------------------------------------------------------------------------

#pragma pack(push, 1)

// The longest item of a drop-down choice: a whole message text.
inline constexpr int kChoiceItemLength = 39;

// The items of a drop-down choice, made on the heap by NewChoiceList.
struct TChoiceList {
    int16_t Column = 0;    // text column of the closed field (8-pixel cells)
    int16_t Row = 0;       // text row of the closed field (16-pixel cells)
    int16_t Width = 1;     // field width in characters
    int16_t Selected = 1;  // the chosen item, 1-based
    uint8_t ExitCode = 0;  // how the last run ended
    ShortString<kChoiceItemLength> Items[11];  // the first empty item ends the list
};
static_assert(sizeof(TChoiceList) == 9 + 11 * (kChoiceItemLength + 1));
static_assert(offsetof(TChoiceList, Selected) == 6 && offsetof(TChoiceList, ExitCode) == 8);
static_assert(offsetof(TChoiceList, Items) == 9);

inline constexpr int kChoiceListItems = 11;

// One row of a form.
struct TParamField {
    ShortString<39> Caption;    // text in the left column
    ShortString<16> TextValue;  // value of kind 'T' (shown by 'F'); kept and restored otherwise
    float Value = 0;            // value of every other kind (1.0/0.0 yes/no, item, layer, tool)
    float Maximum = 0;
    float Minimum = 0;
    TChoiceList* ChoiceList = nullptr;  // kind 'A'; freed by the form at the end of the run
    char Kind = 0;
    uint8_t Width = 0;     // characters of the value on screen and in the edit
    uint8_t Decimals = 0;  // kind 'S'; after the run the F-key exit code (see above)
    ShortString<39> PictureName;  // shown above the rows while this field is current
    int16_t PictureWidth = 0;
    int16_t PictureHeight = 0;
    // Low 4 bits 1: Value is the tool (0-based) whose profile the form shows and the field
    // the tool chooser serves; high 4 bits the chooser's mode.
    uint8_t ToolMarker = 0;
};
static_assert(offsetof(TParamField, TextValue) == 40 && offsetof(TParamField, Value) == 57);
static_assert(offsetof(TParamField, ChoiceList) == 69 && offsetof(TParamField, Kind) == 69 + sizeof(void*));
static_assert(offsetof(TParamField, PictureName) == offsetof(TParamField, Kind) + 3);
static_assert(sizeof(TParamField) == offsetof(TParamField, PictureName) + 40 + 5);

#pragma pack(pop)

inline constexpr int kParamFormFields = 20;
using TParamForm = std::array<TParamField, kParamFormFields>;

// The results of a run, kept in the 20th field (read by value: the records are packed).
// The number of the field current at the end (count + 1 after moving past the last).
inline float LastField(const TParamForm& form) { return form[kParamFormFields - 1].Minimum; }
// 1 when some Value or TextValue differs from the start of the run (0 after a cancel).
inline uint8_t Changed(const TParamForm& form) { return form[kParamFormFields - 1].Width; }
// How the form ended.
inline uint8_t ExitCode(const TParamForm& form) { return form[kParamFormFields - 1].Decimals; }

// ---- Hooks filled by the tool table (empty: no chooser, no profile) -------------------------

// Opens the tool table on tool ToolHookToolNumber in mode ToolHookMode (low byte) and
// leaves the chosen tool in ToolHookToolNumber (low 16 bits).
extern Hook<void()> ChooseToolHook;
extern int32_t ToolHookToolNumber;
extern int32_t ToolHookMode;
// Frames the box and draws the cutter profile of the tool in it (mode 0 for forms).
extern Hook<void(int16_t x1, int16_t y1, int16_t x2, int16_t y2, TToolRecord tool, uint8_t mode)>
    DrawToolProfileHook;
// The layer chooser: true when a layer was picked, which is then in layer.
extern Hook<bool(uint16_t& layer)> ChooseLayerHook;

// ---- Forms -------------------------------------------------------------------------------------

// Runs the first (count and 63) fields of the form, at most 20. Count + 128 lets a left
// click outside the form end it (the button stays down for the caller). Placement 0 ... 9
// as the panels (0 and unknown numbers centred); any but 0 lets the user drag the form by
// its caption bar. Arrow button 1 shows "_BUPFEILAB", 2 "_BUPFEILAUF", 0 none. A count
// without fields waits for the buttons to be released and leaves exit code 3 and the form
// untouched. Changes CommandCode only while a field runs; ViewEvent is given back as it was
// at the start or as the event that interrupted the form.
void RunParameterForm(const std::string& caption, TParamForm& form, int16_t count, int16_t placement,
                      int16_t arrowButton, uint8_t& exitCode);
// Gives the first count fields the picture and clears their ToolMarker, then runs the form
// without arrow button; placement 1 is taken as 5.
void RunParameterFormAt(const std::string& caption, TParamForm& form, int16_t count, const std::string& pictureName,
                        int16_t pictureWidth, int16_t pictureHeight, int16_t placement);
// RunParameterFormAt with placement 1 (centred).
void RunParameterFormPictured(const std::string& caption, TParamForm& form, int16_t count,
                              const std::string& pictureName, int16_t pictureWidth, int16_t pictureHeight);
// RunParameterFormAt without picture, centred.
void RunParameterFormPlain(const std::string& caption, TParamForm& form, int16_t count);
// Four 'S' fields (width 8, 3 decimals, limits -9999.999 ... 9999.999), the first count of
// them run centred without picture; all four values and the exit code are written back.
void EditValuesForm(const std::string& caption, const std::string& label1, float& value1, const std::string& label2,
                    float& value2, const std::string& label3, float& value3, const std::string& label4,
                    float& value4, uint8_t count, uint8_t& exitCode);

// ---- Choice lists ------------------------------------------------------------------------------

// A new list on the heap: Column 0, Row 0, Width 1, Selected 1, ExitCode 0, 11 empty
// items. Returned rather than written through a reference: the ChoiceList member of the
// packed field record is not aligned for a pointer reference.
TChoiceList* NewChoiceList();
// Runs the list at Column/Row. Open: the items drop down below the field, whole, in a box
// as wide as the field or the longest item (moved left to stay inside the window); a
// click or the keys pick one; ExitCode 1 after a click on an item, 2 Enter, 3 right
// button, 4/5 Up on the first/Down on the last item, 6 PgDn, 7 PgUp, 8 ... 15 F1 ... F8,
// 17 F10, 5 Tab; ends also on a view event (ExitCode 0). A list without items returns at
// once. Closed: the selected item is shown inverted in the field; Tab, Down, Enter and
// the left or middle button 5, Up 4, PgUp 7, PgDn 6, F-keys as open, the right button or
// Esc 3.
void RunChoiceList(TChoiceList& list, bool open);

// ---- Field builders ------------------------------------------------------------------------------
// Each returns a new field; the caption is the text as the caller fetched it (cut to 39
// characters), and every member not named stays as in a fresh TParamField (no picture,
// no tool marker, empty text, no choice list). They change no state.

// A field of any kind with its width, value, limits and decimals.
TParamField MakeParamField(const std::string& caption, char kind, uint8_t width, float value, float minimum,
                           float maximum, uint8_t decimals = 0);
// A yes/no field 'B': Value 1 when on, else 0; limits 0 ... 1.
TParamField MakeYesNoField(const std::string& caption, bool on, uint8_t width);
// A text field 'T' holding text (cut to 16 characters); value and limits 0.
TParamField MakeTextField(const std::string& caption, uint8_t width, const std::string& text);

// How a choice field sets up its value and list.
enum class TChoiceSetup : uint8_t {
    // Value clamped to 1 ... the item count; the list takes the field width and that value
    // as its selection.
    Clamped,
    // Value as given; the list keeps width 1 and selection 1 of NewChoiceList (the form sets
    // both from the field when it runs the list).
    AsGiven,
};
// A choice field 'A', limits 1 ... the item count (items not empty), with a new list from
// NewChoiceList holding the first 11 items (each up to 39 characters). The form frees the
// list at the end of its run; a field never run must be freed by its maker.
TParamField MakeChoiceField(const std::string& caption, float value, const std::vector<std::string>& items,
                            uint8_t width = 8, TChoiceSetup setup = TChoiceSetup::Clamped);

// Sets the hook cells back to none.
void ResetParamForms();

}  // namespace zevo
