// The file commands of drawings and projects: open (3011, 3012), merge (3014), save
// (3113, 3114, Ctrl+S), the save question before a drawing is replaced, the file on the
// command line and the path-object files of the path commands.
//
// Each command that asks for a file name has a core that takes the name as an argument
// (OpenDrawingFile, ImportVectorFileNamed, SaveProjectTo, SavePathFileTo,
// OpenProjectListEntry); the command itself only adds the dialog.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// Opens a file as the new drawing by its upper-cased extension: ".SLD" through the
// project reader (sign text reset first), anything else through the vector loader (file
// note cleared first, flags new drawing and drawn). Then the name goes into section 26,
// the title is renewed, the default text line reloaded and the parameter store saved.
// A file that cannot be loaded (missing, of an unknown kind, a damaged project) leaves
// the drawing and section 26 as they were; false then. So does a project whose load the
// user cancelled at a font question (no error number is set then).
bool OpenDrawingFile(const std::string& fileName, uint8_t mode);

// Command 3014 / the open dialog: asks for a vector or project file (message 598) and
// runs ImportVectorFileNamed.
void ImportVectorFile(uint8_t mode);
// The import of a chosen file: nothing for an empty name or a file without records.
// Section 9 takes the file's folder, the name goes on the project list, the active
// objects go back into the drawing. Mode bit 0 clear: OpenDrawingFile; set: merged
// (".SLD" through the project reader, other files through the vector loader into
// CurrentLayer), then "LG_LDP.TMP" is deleted. A file the open refuses (a damaged
// project) is reported at once with its file error (ReportCalcError, which clears it)
// and leaves the project list as it was; a load cancelled at a font question leaves the
// list, the drawing and its name as they were, without a message. Finally the layers are recounted and the view
// redrawn.
void ImportVectorFileNamed(const std::string& fileName, uint8_t mode);

// Commands 3113 (false) and 3114 (true), Ctrl+S: puts the active objects back; nothing
// to save gives false. The name is asked (message 606, ".SLD") when askName is set or
// section 26 holds no full ".SLD" name; a chosen name goes on the project list, its
// folder into section 9 and the name into section 26. True when the file was written.
bool SaveProject(bool askName);
// The save itself under a known name (an empty name saves nothing): recount, title,
// message 739 when not asked, the project file, default text line, parameter store.
// True when the file was written.
bool SaveProjectTo(const std::string& fileName, bool askName);

// Saves a vector file (normally the output of a path command) as a path-object ".SLD"
// (mode 1 or 2): nothing for fewer than 2 records; asks the name in the folder of
// section 11.
void SavePathFileAs(const std::string& vectorFile, uint8_t mode);
// The same with the chosen name: section 11 takes its folder, the file note is edited
// (EditPathFileNote) and the file written. True when it was written.
bool SavePathFileTo(const std::string& vectorFile, const std::string& fileName, uint8_t mode);
// The file-note form (captioned message 2824) with the four note lines of the sign header
// before a path-object file is written (also command 1311); OK writes the changed note
// into the sign header, Cancel keeps the previous note.
void EditPathFileNote();

// When a layer has records or there are text objects: the question 605 / 40; false when
// there is nothing to save or the answer is no.
bool AskSaveDrawing();
// Before the command-line file is opened: when there is content, recount, redraw and ask
// as AskSaveDrawing; true when the user said yes and nothing was saved (the caller then
// opens nothing).
bool SaveDrawingOnQuestion();
// Command 3011: the save question (a save that writes nothing ends the command), then
// the open dialog.
void OpenDrawingWithSaveQuestion();
// The start screen: when the drawing has content, questions 605 / 40 and on yes message
// 606 and SaveProject (true).
void SaveBeforeOpening();

// Command 3012: the menu of the project list (message 3115); an empty list runs
// OpenDrawingWithSaveQuestion instead.
void OpenProjectDialog();
// Opens entry index (0-based) of the project list after the save question; a missing
// file gives warning 49, a refused one its file error (and it does not move up).
void OpenProjectListEntry(int index);

}  // namespace zevo
