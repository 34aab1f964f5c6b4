// File selection: the one routine every command calls to ask the user for a file name.
//
// SelectFile builds the filter of one of 29 file kinds, shows the platform's open or save
// dialog (platform/FileDialog.h) with the program's panel below it - the file note, the
// preview box with its check box, and the buttons that edit the note, jump to the
// project folder or open the code-drawn library browser - checks the chosen extension
// against the kind's accepted extensions and gives back one name, or an empty name for a
// cancel or a refused extension.
//
// File kinds (filter pairs and accepted extensions in FileDlg.cpp): 0 by the extension
// argument; 1 LG1 and H2R; 2 LG1; 3 H2R; 4 SLD, LG1, H2R; 5 PLI; 6 HRL; 7 PCX; 8 PCX,
// TIF, BMP; 9 EPS, AI; 10 by the extension or any file; 11 WZB; 12 PFB; 13 HRP, HRL; 14
// PRO, SLD, LG1, H2R; 15 pictures; 16 reliefs and pictures; 17 AKV; 18 reliefs; 19 HP-GL;
// 20 SOR; 21 BMP, GIF, JPG (PCX accepted too); 22 and 27 pictures and reliefs (HRS
// accepted too); 23 CNC, MES; 24 NC, DXF; 25 point files; 26 JPEG and movies; 28 TrueType
// and OpenType fonts (kFileKindTrueType); any other any file.
//
// Modes: 0 open (caption message 598), 1 save (739), 2 open (3375), 3 open (3373), any
// other open (598).
//
// The dialog reads and writes one parameter block, TFileDialogParams, run by
// ExecuteFileDialog, which opens the dialog again after the project button (in the
// project folder) and after a library browser that chose nothing.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "platform/Dc.h"

namespace zevo {

// ---- The parameter block ----------------------------------------------------------------------

// Draws the preview of a file into the rectangle (left, top, right, bottom) of a context.
using TFilePreviewProc = void (*)(platform::Dc* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                  const std::string& fileName);
// Lets the user choose a file of the folder by the patterns; true and the full name when
// one was chosen.
using TLibraryProc = bool (*)(const std::string& folder, const std::string& patterns, std::string& name);

inline constexpr size_t kFileNameBufferSize = 1024;
inline constexpr size_t kFileNoteBytes = 204;

// The block that SelectFile fills and ExecuteFileDialog and the dialog read and write.
// Texts for the dialog are in the Windows code page; an empty text keeps the control's
// built-in text.
struct TFileDialogParams {
    std::string Caption;
    int32_t Kind = 0;          // 0 open dialog, 1 save dialog
    std::string FileName;      // in: the default name; out: the chosen name (at most 1024 characters)
    std::string Filter;        // pairs of description and patterns, each followed by "|"
    int32_t FilterIndex = 1;   // 1-based; in and out
    int32_t PreviewBorderWidth = 0;
    uint8_t PreviewChecked = 0;  // in and out
    uint8_t PreviewAllowed = 0;
    std::string PreviewExtensions;  // ".h2r.pli.sld..."
    TFilePreviewProc PreviewProc = nullptr;
    TLibraryProc LibraryProc = nullptr;  // none: the library button is disabled
    std::string ProjectFolder;
    uint8_t* NoteBuffer = nullptr;  // the 204-byte note a save dialog shows and edits
    std::string OpenButtonText, SaveButtonText, CancelButtonText, TypeLabelText, NameLabelText;
    std::string OpenFolderLabelText, SaveFolderLabelText, NoteLabelText, PreviewCheckText, EditButtonText;
    std::string ProjectButtonText, LibraryButtonText, NoteOkText, NoteQuestionCaption, NoteFormCaption;
    std::string NoteQuestionText;
};

// The extensions ShowFilePreview draws.
inline constexpr const char* kPreviewExtensions = ".h2r.pli.sld.hrl.hrp.hrs.sor.pcx.bmp.gif.jpg.jpeg.stl.pro.tif.tiff";

// ---- Module state ------------------------------------------------------------------------------

// The block of the running dialog (nullptr outside ExecuteFileDialog).
extern TFileDialogParams* CurrentFileDialogParams;
// The preview and library procedures of the dialog being set up.
extern TFilePreviewProc PreviewHook;
extern TLibraryProc LibraryHook;
// 1 from the filling of the block until the dialog has returned; the window's repaint
// then also clears the status line.
extern uint8_t FileDialogOpen;

// The file note of the sign head (204 bytes in SignParams); the text module fills it.
// Empty: a save dialog has no note to edit.
extern Hook<uint8_t*()> FileNoteBufferHook;

void ResetFileDlg();

// The file kind of TrueType and OpenType fonts (".TTF", ".OTF").
inline constexpr uint8_t kFileKindTrueType = 28;

// ---- Tables ---------------------------------------------------------------------------------------

// The filter text and the accepted-extension list of a kind (the extension argument for
// kinds 0 and 10). The filter's format descriptions are in the chosen language.
std::string FileKindFilter(uint8_t kind, const std::string& extension);
std::string FileKindExtensions(uint8_t kind, const std::string& extension);
// Whether the list accepts the extension (with its point, any case): an entry equal to it
// in upper case, or an entry whose second character is "*". Entries end where the next
// point begins; trailing blanks of an entry do not count.
bool IsExtensionAccepted(const std::string& list, const std::string& extension);

// ---- The selection ---------------------------------------------------------------------------------

// The file selection. defaultName is a folder (ending in "\") or a file name with its
// folder; in mode 1 a non-empty fileName on entry replaces it. The extension matters for
// kinds 0 and 10 only. On return fileName holds the chosen name with its extension in
// upper case, or is empty when the user cancelled or the extension was refused (message
// 1091 in a warning box). The current folder is WorkFolder afterwards.
void SelectFile(const std::string& defaultName, const std::string& extension, uint8_t kind, uint8_t mode,
                std::string& fileName);
// What a caller may change about the selection: a caption of its own (DOS code page; empty:
// the mode's caption), and names kept as the user typed them (the extension too).
struct TFileSelectOptions {
    std::string Caption;
    bool KeepTypedCase = false;
};
void SelectFile(const std::string& defaultName, const std::string& extension, uint8_t kind, uint8_t mode,
                std::string& fileName, const TFileSelectOptions& options);
// The same with an empty fileName on entry; gives the chosen name.
std::string SelectFile(const std::string& defaultName, const std::string& extension, int kind, int mode);
// SelectFile starting in the folder stored in the parameter-store section (a ShortString
// of 255 characters); the chosen file's folder is stored back there. Empty when cancelled.
std::string SelectFileInStoredFolder(int16_t section, const std::string& extension, int kind, int mode);
// The name the last SelectFile chose ("" after a cancel); the import command reads it to
// name the file when a reader said nothing about it. ResetFileDlg empties it.
extern std::string LastChosenFile;

// Runs the dialog until it ends for good; true when a name was chosen (it stands in
// params.FileName).
bool ExecuteFileDialog(TFileDialogParams& params);

}  // namespace zevo
