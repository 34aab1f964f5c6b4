/*
 * Lets the user choose a file to open or save and returns its checked name. SelectFile fills a
 * parameter block from the file kind tables and the message file, ExecuteFileDialog runs the
 * platform's dialog on it, and TOpenDialogZV answers the dialog's events. The block is the shared
 * state: the events write the name, filter pair, preview tick and note back into it, so a dialog
 * that is opened again goes on from there. Afterwards SelectFile compares the extension with the
 * accepted list, since the user can type a name that the filter does not cover.
 */
#include "ui/FileDlg.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/CodePage.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ShortString.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/SystemServices.h"
#include "platform/FileDialog.h"
#include "ui/FilePreviews.h"
#include "ui/KTextDlg.h"
#include "ui/LibraryBrowser.h"
#include "ui/PreviewSupport.h"

namespace zevo {

// Points to the caller's block while ExecuteFileDialog runs and is null again when it returns.
TFileDialogParams* CurrentFileDialogParams = nullptr;
// Taken from the block by ApplyParams and called by PaintPreview; it keeps its value after the
// dialog has ended.
TFilePreviewProc PreviewHook = nullptr;
TLibraryProc LibraryHook = nullptr;
// 1 while SelectFile is inside ExecuteFileDialog.
uint8_t FileDialogOpen = 0;
// The result of the last SelectFile, empty when the user cancelled or the extension was refused.
std::string LastChosenFile;
// Supplies the note buffer for a save dialog. CanClose copies a whole TFileNote into it, so it
// must have room for one.
Hook<uint8_t*()> FileNoteBufferHook;

void ResetFileDlg() {
    CurrentFileDialogParams = nullptr;
    PreviewHook = nullptr;
    LibraryHook = nullptr;
    FileDialogOpen = 0;
    LastChosenFile.clear();
}

// ---- Tables ---------------------------------------------------------------------------------------

namespace {

// The filter is a row of pairs "description|pattern|". The closing bar of the last pair is needed,
// because ApplyParams takes a part over when it meets the bar behind it. The extensions are
// written one after the other, each with its dot; blanks behind an entry do not count.
struct TFileKind {
    const char* filter;
    const char* extensions;
};

// Kinds 1 to 28 (kinds 0 and 10 are built from the extension argument). The accepted
// list may differ from the filter: kind 21 also accepts PCX, kinds 22 and 27 also HRS.
constexpr TFileKind kFileKinds[] = {
    {"", ""},
    {"ZVSoft-Data LG1, H2R|*.lg1;*.h2r|LG1|*.lg1|H2R|*.h2r|", ".LG1.H2R"},
    {"LG1|*.lg1|", ".LG1"},
    {"H2R|*.h2r|", ".H2R"},
    {"ZVSoft-Data SLD, LG1, H2R|*.sld;*.lg1;*.h2r|SLD|*.sld|LG1|*.lg1|H2R|*.h2r|", ".SLD.LG1.H2R"},
    {"PLI|*.pli|", ".PLI"},
    {"HRL|*.hrl|", ".HRL"},
    {"PCX|*.pcx|", ".PCX"},
    {"PCX, TIF, BMP|*.pcx;*.tif;*.bmp|PCX|*.pcx|TIF|*.tif|BMP|*.bmp|", ".PCX.TIF.BMP"},
    {"Postscript Vector EPS, AI|*.eps;*.ai|EPS|*.eps|AI |*.ai|", ".EPS.AI "},
    {"", ""},
    {"WZB|*.wzb|", ".WZB"},
    {"PFB|*.pfb|", ".PFB"},
    {"ZVSoft Relief HRP(packed), HRL(unpackep)|*.hrp;*.hrl|HRP|*.hrp|HRl|*.hrl|", ".HRP.HRL"},
    {"ZVSoft Project PRO, SLD, LG1, H2R|*.pro;*.sld;*.lg1;*.h2r|PRO|*.pro|SLD|*.sld|LG1|*.lg1|H2R|*.h2r|",
     ".PRO.SLD.LG1.H2R"},
    {"PCX, BMP, GIF, JPG, JPEG, TIF, TIFF|*.pcx;*.bmp;*.gif;*.jpg;*.jpeg;*.tif;*.tiff|PCX|*.pcx|BMP|*.bmp|GIF|*.gif|"
     "JPG|*.jpg;*.jpeg|TIF|*.tif;*.tiff|",
     ".PCX.BMP.GIF.JPG.JPEG.TIF.TIFF"},
    {"HRL, HRP, PCX, BMP, GIF, JPG, JPEG|*.hrl;*.hrp;*.pcx;*.bmp;*.gif;*.jpg;*.jpeg|HRL|*.hrl|HRP|*.hrp|PCX|*.pcx|"
     "BMP|*.bmp|GIF|*.gif|JPG|*.jpg;*.jpeg|",
     ".HRL.HRP.PCX.BMP.GIF.JPG.JPEG"},
    {"AKV|*.akv|", ".AKV"},
    {"Relief HRL, HRP, HRS, RLF|*.hrl;*.hrp;*.hrs;*.rlf|HRL|*.hrl|HRP|*.hrp|HRS|*.hrs|RLF|*.rlf|", ".HRL.HRP.HRS.RLF"},
    {"HPGL PLT, HPG|*.plt;*.hpg|PLT|*.plt|HPG|*.hpg|", ".PLT.HPG"},
    {"Prograv SOR|*.sor|", ".SOR"},
    {"BMP, GIF, JPG|*.bmp;*.gif;*.jpg|BMP|*.bmp|GIF|*.gif|JPG|*.jpg|", ".PCX.BMP.GIF.JPG"},
    {"BMP, GIF, JPG, JPEG, TIF, TIFF, PCX, STL, DXF, HRL, HRP, RLF|*.bmp;*.gif;*.jpg;*.jpeg;*.tif;*.tiff;*.pcx;"
     "*.stl;*.dxf;*.hrl;*.hrp;*.rlf|BMP - Windows Bitmap|*.bmp|GIF - CompuServ Bitmap|*.gif|JPG - JPEG Bitmap|"
     "*.jpg;*.jpeg|TIF - TIFF Bitmap|*.tif;*.tiff|PCX - Paintbrush Bitmap|*.pcx|STL - Stereolithographie|*.stl|"
     "DXF - AutoCAD 3D-Face|*.dxf|HRL - ZVSoft Relief unpackt|*.hrl|HRP - ZVSoft Relief packt|*.hrp|"
     "RLF - LANG Relief|*.rlf|",
     ".BMP.GIF.JPG.JPEG.TIF.TIFF.PCX.STL.DXF.HRL.HRP.HRS.RLF"},
    {"CNC, MES|*.cnc;*.mes|CNC - WinPC-NC ISO-Daten|*.cnc|MES - WinPC-NC Tasterdat|*.mes|", ".CNC.MES"},
    {"NC, DXF|*.nc;*.dxf|NC  - NCGraf ISO-St\xFCtzp.|*.nc |DXF - NCGraf DXF-St\xFCtzp.|*.dxf|", ".NC .DXF"},
    {"ASC, DXF, IBL, MF|*.asc;*.dxf;*.ibl;*.mf|ASC - ASCII-St\xFCtzp.|*.asc|DXF - DXF-St\xFCtzpkt.|*.dxf|"
     "IBL - St\xFCtzpunkte|*.ibl|MF  - Scantech Meta|*.mf |",
     ".ASC.DXF.IBL.MF "},
    {"JPG, JPEG, AVI, mpg, MOV|*.jpg;*.jpeg;*.avi;*.mpg;*.mov|JPG - JPEG Bitmap|*.jpg;*.jpeg|AVI - AVI-Movie|*.avi|"
     "mpg - mgg-Movie|*.mpg|MOV - MOV-Movie|*.MOV|",
     ".JPG.JPEG.AVI.MPG.MOV"},
    {"BMP, GIF, JPG, JPEG, PCX, TIF, TIFF, HRL, HRP, RLF|*.bmp;*.gif;*.jpg;*.jpeg;*.tif;*.tiff;*.pcx;*.hrl;*.hrp;"
     "*.rlf|BMP - Windows Bitmap|*.bmp|GIF - CompuServ Bitmap|*.gif|JPG - JPEG Bitmap|*.jpg;*.jpeg|TIF - TIFF Bitmap|"
     "*.tif;*.tiff|PCX - Paintbrush Bitmap|*.pcx|HRL - ZVSoft Relief unpackt|*.hrl|HRP - ZVSoft Relief packt|*.hrp|"
     "RLF - LANG Relief|*.rlf|",
     ".BMP.GIF.JPG.JPEG.TIF.TIFF.PCX.HRL.HRP.HRS.RLF"},
    {"TrueType, OpenType|*.ttf;*.otf|TTF|*.ttf|OTF|*.otf|", ".TTF.OTF"},
};
// The kind is the index into the table, so the empty entries 0 and 10 must keep their places. The
// assertion stops the build when an entry is added without raising this bound, which the two
// lookup functions test against.
constexpr int kFileKindCount = 29;
static_assert(std::size(kFileKinds) == kFileKindCount);
constexpr const char* kAnyFileFilter = "*.*|*.*|";

// The German words of the format descriptions above, shown as the message file of the
// chosen language gives them (its German texts are these words).
struct TFilterWord {
    const char* german;  // Windows code page
    int16_t message;
};
// No word is contained in another (the dot sets the short forms apart), so the order of the
// entries does not matter.
constexpr TFilterWord kFilterWords[] = {
    {"ISO-Daten", 5535},     {"Tasterdat", 5536},          {"St\xFCtzpunkte", 5537},   {"St\xFCtzpkt.", 5538},
    {"St\xFCtzp.", 5539},     {"Stereolithographie", 5540}, {"Relief unpackt", 5541}, {"Relief packt", 5542},
};

// The message is fetched only for a word that occurs in the filter, and converted, because the
// filter is in the Windows code page while messages are in the DOS one.
std::string InChosenLanguage(std::string filter) {
    for (const TFilterWord& w : kFilterWords) {
        const size_t length = std::strlen(w.german);
        size_t at = filter.find(w.german);
        if (at == std::string::npos) continue;
        const std::string shown = DosTextToAnsi(GetMessageText(w.message, -39));
        // The search goes on behind the inserted text. With German messages a word is replaced by
        // itself, and a search from the same place would find it without end.
        for (; at != std::string::npos; at = filter.find(w.german, at + shown.size())) filter.replace(at, length, shown);
    }
    return filter;
}
// The "*" behind the dot makes IsExtensionAccepted take any extension, and a name without one.
constexpr const char* kAnyFileList = ".*  ";

bool UsesExtensionArgument(uint8_t kind) { return kind == 0 || kind == 10; }
bool IsAnyExtension(const std::string& extension) { return extension.empty() || extension == ".*"; }

std::string Upper(std::string text) {
    UpperCaseGerman(text);
    return text;
}

// Changes A to Z only; umlauts stay as they are. Patterns and extensions are compared in this form
// inside the dialog.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

// For kinds 0 and 10 the description is the three characters behind the dot: ".SLD" gives
// "SLD|*.SLD|". The case of the argument is kept, and SelectFile relies on that when it looks for
// the filters that carry a note.
std::string FileKindFilter(uint8_t kind, const std::string& extension) {
    if (UsesExtensionArgument(kind)) {
        if (kind == 10 && IsAnyExtension(extension)) return kAnyFileFilter;
        return CopySubString(extension, 2, 3) + "|*" + extension + "|";
    }
    // Kinds from 29 up show all files instead of reading past the table.
    return kind < kFileKindCount ? InChosenLanguage(kFileKinds[kind].filter) : kAnyFileFilter;
}

std::string FileKindExtensions(uint8_t kind, const std::string& extension) {
    if (UsesExtensionArgument(kind)) {
        if (kind == 10 && IsAnyExtension(extension)) return kAnyFileList;
        return extension;
    }
    return kind < kFileKindCount ? kFileKinds[kind].extensions : kAnyFileList;
}

// Cuts the list at its dots and compares without regard to case. ".NC .DXF" gives ".NC " and
// ".DXF"; the blank is trimmed, so ".nc" is accepted. An empty list accepts nothing.
bool IsExtensionAccepted(const std::string& list, const std::string& extension) {
    const std::string wanted = Upper(extension);
    size_t i = 0;
    while (i < list.size()) {
        // Starts behind the entry's own dot, otherwise the entry would end where it begins.
        size_t next = list.find('.', i + 1);
        if (next == std::string::npos) next = list.size();
        std::string entry = list.substr(i, next - i);
        i = next;
        TrimTrailingBlanks(entry);
        entry = Upper(entry);
        // An entry of blanks is empty after trimming and would otherwise match a name without
        // extension.
        if (entry.empty()) continue;
        if (entry == wanted || (entry.size() >= 2 && entry[1] == '*')) return true;
    }
    return false;
}

// ---- The dialog ---------------------------------------------------------------------------------------

namespace {

// The program's side of the open and save dialogs: the behaviour of the panel and the
// handling of the names, on the parameter block.
class TOpenDialogZV final : public platform::FileDialogEvents {
public:
    explicit TOpenDialogZV(TFileDialogParams& params) : params_(params) {}

    // Set by LibraryClicked and read by ExecuteFileDialog once the dialog has ended;
    // ReopenRequested works the same way for ProjectClicked.
    uint8_t LibraryRequested = 0;
    uint8_t ReopenRequested = 0;
    // The pattern of the chosen pair in lower case, handed to the library browser.
    std::string CurrentPattern;

    // ApplyParams: the dialog's set-up from the block.
    platform::FileDialogSetup ApplyParams() {
        platform::FileDialogSetup setup;
        // Kind 1 is the save dialog; other values open a file. A save dialog asks before
        // overwriting, an open dialog insists on an existing file.
        setup.save = params_.Kind == 1;
        setup.title = params_.Caption;
        setup.filter = params_.Filter;
        setup.filterIndex = params_.FilterIndex;
        setup.fileMustExist = !setup.save;
        setup.askOverwrite = setup.save;
        setup.withPanel = true;
        setup.previewEnabled = params_.PreviewAllowed != 0;
        setup.previewChecked = params_.PreviewAllowed != 0 && params_.PreviewChecked != 0;
        setup.previewBorderWidth = params_.PreviewBorderWidth;
        PreviewHook = params_.PreviewProc;
        LibraryHook = params_.LibraryProc;
        LibraryRequested = 0;
        ReopenRequested = 0;

        const std::string namePart = GetFileNamePart(params_.FileName, 'N') + GetFileNamePart(params_.FileName, 'E');
        // A folder alone or a name with "*" is no file to propose: the name box stays empty and
        // the dialog starts in that folder. Reopening in the project folder depends on this.
        if (namePart.empty() || namePart.find('*') != std::string::npos) {
            setup.fileName.clear();
            setup.initialFolder = GetFolderOf(params_.FileName);
        } else {
            setup.fileName = params_.FileName;
        }

        previewExtensions_.clear();
        const std::string extensions = Lower(params_.PreviewExtensions);
        // Splits at the dots: ".sld.lg1" gives ".sld" and ".lg1". The dots stay on, as
        // PaintPreview compares with them.
        for (size_t i = extensions.find('.'); i != std::string::npos;) {
            const size_t next = extensions.find('.', i + 1);
            previewExtensions_.push_back(extensions.substr(i, next == std::string::npos ? next : next - i));
            i = next;
        }

        patterns_.clear();
        defaultExtensions_.clear();
        std::vector<std::string> parts;
        std::string part;
        for (char c : params_.Filter) {
            if (c == '|') {
                parts.push_back(part);
                part.clear();
            } else {
                part += c;
            }
        }
        // The odd parts are the patterns. "LG1|*.lg1|H2R|*.h2r|" gives the patterns "*.lg1" and
        // "*.h2r" and the default extensions "lg1" and "h2r".
        for (size_t i = 1; i < parts.size(); i += 2) {
            const std::string pattern = Lower(parts[i]);
            patterns_.push_back(pattern);
            std::string ext = pattern.size() > 2 ? pattern.substr(2) : std::string();
            // A pattern with several extensions takes its first as default: "*.jpg;*.jpeg" gives
            // "jpg". "*.*" gives none, so that CanClose adds nothing to the name.
            ext = ext.substr(0, ext.find(';'));
            if (ext == "*") ext.clear();
            defaultExtensions_.push_back(ext);
        }
        // Must follow the loop above, because it picks from the two lists just filled.
        SelectPair(params_.FilterIndex);
        setup.defaultExtension = defaultExt_;

        setup.editEnabled = params_.Kind == 1 && params_.NoteBuffer != nullptr;
        projectFolder_.clear();
        std::string folder = params_.ProjectFolder;
        // The closing separator is dropped for the test only, and a root such as "C:\" keeps it.
        // projectFolder_ takes the unshortened path, in which ApplyParams finds no file name when
        // the dialog opens again.
        if (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
        if (!params_.ProjectFolder.empty() && FolderExists(folder)) {
            setup.projectEnabled = true;
            projectFolder_ = params_.ProjectFolder;
        }
        setup.libraryEnabled = params_.LibraryProc != nullptr;

        platform::FileDialogTexts& t = setup.texts;
        t.ok = setup.save ? params_.SaveButtonText : params_.OpenButtonText;
        t.folderLabel = setup.save ? params_.SaveFolderLabelText : params_.OpenFolderLabelText;
        t.cancel = params_.CancelButtonText;
        t.typeLabel = params_.TypeLabelText;
        t.nameLabel = params_.NameLabelText;
        t.noteLabel = params_.NoteLabelText;
        t.previewCheck = params_.PreviewCheckText;
        t.edit = params_.EditButtonText;
        t.project = params_.ProjectButtonText;
        t.library = params_.LibraryButtonText;
        return setup;
    }

    // DoShow: the memo shows the note being saved.
    void Shown(platform::FileDialogControl& dialog) override {
        dialog.SetMemoText("");
        if (params_.NoteBuffer) {
            TFileNote note;
            // Copied byte by byte, so the buffer needs no particular alignment.
            std::memcpy(&note, params_.NoteBuffer, sizeof note);
            dialog.SetMemoText(FileNoteText(note));
        }
    }

    // The repaint also reads the note of the new file, so preview and memo change together.
    void SelectionChanged(platform::FileDialogControl& dialog) override { dialog.RepaintPreview(); }
    void PreviewBoxClicked(platform::FileDialogControl& dialog) override { dialog.RepaintPreview(); }

    // DoTypeChange: the default extension and the pattern of the new pair; a save dialog
    // gives the name in the name box the new extension.
    void TypeChanged(platform::FileDialogControl& dialog) override {
        SelectPair(dialog.FilterIndex());
        dialog.SetDefaultExtension(defaultExt_);
        if (params_.Kind != 1 || defaultExt_.empty()) return;
        const std::string name = dialog.CurrentName();
        // Without a name there is nothing to extend; the box would show a bare extension.
        if (GetFileNamePart(name, 'N').empty()) return;
        // Folder and name stay, the extension is exchanged: "C:\A\X.hrl" with the new default
        // "hrp" becomes "C:\A\X.hrp".
        dialog.SetNameBox(GetFolderOf(name) + GetFileNamePart(name, 'N') + "." + defaultExt_);
    }

    // DoCanClose: the final name (a name without extension gets the default one) and, in
    // a save dialog with a note, the memo's first four lines as the note.
    std::string CanClose(platform::FileDialogControl& dialog, const std::string& name) override {
        std::string final = name;
        const std::string ext = GetFileNamePart(name, 'E');
        if (!defaultExt_.empty()) {
            // With the default "sld", "TEST." and "TEST" both become "TEST.sld", while "TEST.lg1"
            // keeps its own extension.
            if (ext == ".") final = name + defaultExt_;
            else if (ext.empty()) final = name + "." + defaultExt_;
        }
        if (final.size() > kFileNameBufferSize) final.resize(kFileNameBufferSize);
        params_.FileName = final;
        // The note goes back into the buffer that Shown read it from.
        if (params_.Kind == 1 && params_.NoteBuffer) {
            TFileNote note;
            StoreFileNoteText(dialog.MemoText(), note);
            std::memcpy(params_.NoteBuffer, &note, sizeof note);
        }
        return final;
    }

    // DoClose: the check box and the filter pair survive a reopened dialog.
    void Closed(platform::FileDialogControl& dialog) override {
        // The block is the only thing that outlives this object, so what the next round needs must
        // be stored there.
        params_.PreviewChecked = dialog.PreviewTicked() ? 1 : 0;
        params_.FilterIndex = dialog.FilterIndex();
    }

    // PaintBoxPaint: white, then the preview when ticked; an open dialog's memo shows the
    // note of the highlighted file.
    void PaintPreview(platform::FileDialogControl& dialog, platform::Dc* dc, int width, int height) override {
        platform::ClearDc(dc, platform::MakeColour(255, 255, 255));
        // Emptied before the early return below, so that the note of the file highlighted before
        // does not stay in view.
        if (params_.Kind != 1) dialog.SetMemoText("");
        const std::string name = dialog.CurrentName();
        // A one-letter name with a three-letter extension has 5 characters, as in "A.SLD"; shorter
        // names get neither preview nor note.
        if (name.size() <= 4) return;
        const std::string ext = Lower(GetFileNamePart(name, 'E'));
        if (dialog.PreviewTicked()) {
            const bool listed = std::find(previewExtensions_.begin(), previewExtensions_.end(), ext) !=
                                previewExtensions_.end();
            // The extensions of the block come first; the two painters below serve .lg1 and .rlf
            // where the list does not name them or no preview routine is set.
            if (listed && PreviewHook) {
                PreviewHook(dc, 0, 0, width, height, name);
            } else if (ext == ".lg1" && FileExistsPlain(name)) {
                DrawLg1FilePreview(dc, 0, 0, width, height, name);
            } else if (ext == ".rlf" && FileExistsPlain(name)) {
                DrawRlfFilePreview(dc, 0, 0, width, height, name);
            }
        }
        // Read whether or not the preview is ticked.
        if (params_.Kind != 1) dialog.SetMemoText(ReadFileNote(name, ext));
    }

    void EditClicked(platform::FileDialogControl& dialog) override {
        // Works on a copy, and the memo changes only when the editor returns true. The buffer
        // itself is written in CanClose.
        std::string note = dialog.MemoText();
        if (EditFileNote(note, params_.NoteOkText, params_.CancelButtonText, params_.NoteQuestionCaption,
                         params_.NoteFormCaption, params_.NoteQuestionText))
            dialog.SetMemoText(note);
    }

    // The dialog ends as cancelled and opens again in the project folder.
    void ProjectClicked(platform::FileDialogControl& dialog) override {
        params_.FileName = projectFolder_;
        ReopenRequested = 1;
        dialog.RequestClose();
    }

    // The dialog ends and the library browser shows the highlighted folder (or the folder
    // of the highlighted file).
    void LibraryClicked(platform::FileDialogControl& dialog) override {
        std::string name = dialog.CurrentName();
        // With the separator GetFolderOf yields the highlighted folder itself instead of the one
        // above it.
        if (!name.empty() && name.back() != '\\' && FolderExists(name)) name += '\\';
        params_.FileName = name;
        LibraryRequested = 1;
        dialog.RequestClose();
    }

private:
    void SelectPair(int index) {
        // Filter pairs count from 1, the lists from 0; 0 and negative numbers are taken as the
        // first pair. Past the last pair both texts become empty, and then no extension is added
        // to a name.
        const size_t i = static_cast<size_t>(std::max(index, 1) - 1);
        defaultExt_ = i < defaultExtensions_.size() ? defaultExtensions_[i] : std::string();
        CurrentPattern = i < patterns_.size() ? patterns_[i] : std::string();
    }

    // A reference to the caller's block, which must outlive this object.
    TFileDialogParams& params_;
    // patterns_ and defaultExtensions_ run in parallel, one entry for a filter pair. The preview
    // extensions have their dot, the default extensions do not.
    std::vector<std::string> previewExtensions_, patterns_, defaultExtensions_;
    std::string defaultExt_;
    // Empty when the folder does not exist; the project button is then not enabled.
    std::string projectFolder_;
};

}  // namespace

// Runs the dialog until the user accepts, cancels or takes a file from the library. The project
// button leads to another round, and so does a library browser left without a choice. The block's
// FileName is changed even when the dialog is cancelled after such a round, so callers must go by
// the return value.
bool ExecuteFileDialog(TFileDialogParams& params) {
    CurrentFileDialogParams = &params;
    bool result = false;
    for (;;) {
        // A new object for each round, so the request flags start at 0 and the block alone carries
        // the state over.
        TOpenDialogZV dialog(params);
        const platform::FileDialogSetup setup = dialog.ApplyParams();
        std::string chosen;
        // A dialog ended by the library button counts as successful, so that the break after a
        // library choice returns true.
        result = platform::RunFileDialog(setup, dialog, chosen) || dialog.LibraryRequested;
        if (dialog.LibraryRequested) {
            std::string name;
            if (params.LibraryProc && params.LibraryProc(GetFolderOf(params.FileName), dialog.CurrentPattern, name)) {
                params.FileName = name.substr(0, kFileNameBufferSize);
                break;
            }
            // Nothing was chosen in the library: the dialog opens again, starting from the name
            // that LibraryClicked stored.
            continue;
        }
        if (!dialog.ReopenRequested) break;
    }
    CurrentFileDialogParams = nullptr;
    return result;
}

// ---- The selection ---------------------------------------------------------------------------------------

namespace {

// The dialog shows Windows code page text, hence the conversion.
std::string MessageText(int16_t number, int16_t length) {
    return DosTextToAnsi(GetMessageText(number, static_cast<int16_t>(-length)));  // trailing blanks removed
}

// For kind 0 the extension decides, compared exactly as given, so it must be in upper case with
// its dot. Kind 10 has no preview, whatever the extension.
bool KindHasPreview(uint8_t kind, const std::string& extension) {
    if ((kind >= 1 && kind <= 8) || (kind >= 13 && kind <= 16) || kind == 18 || kind == 20 || kind == 22 ||
        kind == 27)
        return true;
    if (kind != 0) return false;
    for (const char* e : {".SLD", ".LG1", ".H2R", ".HRL", ".HRP", ".HRS", ".RLF", ".SOR", ".STL"})
        if (extension == e) return true;
    return false;
}

}  // namespace

void SelectFile(const std::string& defaultName, const std::string& extension, uint8_t kind, uint8_t mode,
                std::string& fileName) {
    SelectFile(defaultName, extension, kind, mode, fileName, TFileSelectOptions{});
}

void SelectFile(const std::string& defaultName, const std::string& extension, uint8_t kind, uint8_t mode,
                std::string& fileName, const TFileSelectOptions& options) {
    // The name passed in is proposed only when saving; the other modes start from the default
    // name.
    const std::string start = (mode == 1 && !fileName.empty()) ? fileName : defaultName;
    TFileDialogParams params;
    switch (mode) {
        case 1: params.Caption = MessageText(739, 12); break;
        case 2: params.Caption = MessageText(3375, 20); break;
        case 3: params.Caption = MessageText(3373, 20); break;
        default: params.Caption = MessageText(598, 29); break;
    }
    // A caption from the options replaces the one chosen by mode; it is expected in the DOS code
    // page.
    if (!options.Caption.empty()) params.Caption = DosTextToAnsi(options.Caption);
    params.Kind = mode == 1 ? 1 : 0;
    // Save dialogs have no preview, whatever the kind.
    const bool preview = mode != 1 && KindHasPreview(kind, extension);
    params.Filter = FileKindFilter(kind, extension);
    const std::string accepted = FileKindExtensions(kind, extension);
    params.FileName = start.substr(0, kFileNameBufferSize);
    params.FilterIndex = 1;
    params.PreviewBorderWidth = 0;
    params.PreviewChecked = preview ? 1 : 0;
    params.PreviewAllowed = preview ? 1 : 0;
    params.PreviewExtensions = kPreviewExtensions;
    params.PreviewProc = ShowFilePreview;
    params.LibraryProc = ChooseFromLibrary;
    // The name is appended directly, so WorkFolder must end with a separator.
    params.ProjectFolder = WorkFolder + "PROJECT\\";
    // The comparison minds the case: kind 0 with ".SLD" gives the first text, while ".sld" would
    // give "sld|*.sld|" and no note. The other two are the table filters of kinds 11 and 17.
    if (params.Kind == 1 &&
        (params.Filter == "SLD|*.SLD|" || params.Filter == "WZB|*.wzb|" || params.Filter == "AKV|*.akv|"))
        params.NoteBuffer = FileNoteBufferHook();
    params.OpenButtonText = MessageText(598, 29);
    params.SaveButtonText = MessageText(739, 12);
    params.CancelButtonText = MessageText(668, 12);
    params.TypeLabelText = MessageText(3295, 12);
    params.NameLabelText = MessageText(3296, 12);
    params.OpenFolderLabelText = MessageText(3304, 12);
    params.SaveFolderLabelText = MessageText(739, 12);
    params.NoteLabelText = MessageText(2824, 29);
    params.PreviewCheckText = MessageText(3297, 12);
    params.EditButtonText = MessageText(3298, 12);
    params.ProjectButtonText = MessageText(3299, 12);
    params.LibraryButtonText = MessageText(2044, 20);
    params.NoteOkText = MessageText(192, 8);
    params.NoteQuestionCaption = MessageText(1170, 39);
    params.NoteFormCaption = MessageText(3305, 39);
    params.NoteQuestionText = MessageText(3306, 39);

    FileDialogOpen = 1;
    fileName = ExecuteFileDialog(params) ? params.FileName.substr(0, 255) : std::string();
    FileDialogOpen = 0;
    // Choosing a file can move the process's current folder, so it is set back here, after a
    // cancel too.
    ChangeFolder(WorkFolder);

    if (!fileName.empty()) {
        const size_t separator = fileName.find_last_of("\\/");
        const size_t dot = fileName.find_last_of('.');
        // A dot counts only behind the last separator: "C:\A.B\FILE" has no extension.
        const bool hasExtension = dot != std::string::npos && (separator == std::string::npos || dot > separator);
        const std::string ext = hasExtension ? Upper(fileName.substr(dot)) : std::string();
        // The extension is put in upper case and the rest left alone: "C:\a\plan.lg1" becomes
        // "C:\a\plan.LG1".
        if (hasExtension && !options.KeepTypedCase) fileName = fileName.substr(0, dot) + ext;
        // A refused name is emptied, so the caller sees the same result as after a cancel.
        if (!IsExtensionAccepted(accepted, ext)) {
            ShowWarning(GetMessageText(1091, 29));
            fileName.clear();
        }
    }
    LastChosenFile = fileName;
    // The dialog's closing click and keys must not reach the program's own input loop.
    WaitMouseButtonsUp();
    ClearKeyQueue();
    // The buttons are checked once more after the pause, for a press that arrives only during
    // these 20 ms.
    SleepMs(20);
    WaitMouseButtonsUp();
}

// The name starts empty, so a save dialog too proposes defaultName here.
std::string SelectFile(const std::string& defaultName, const std::string& extension, int kind, int mode) {
    std::string name;
    SelectFile(defaultName, extension, static_cast<uint8_t>(kind), static_cast<uint8_t>(mode), name);
    return name;
}

// Opens the dialog in the folder remembered in the parameter section and remembers the folder of
// the chosen file. After a cancel or a refused extension the section keeps its old folder.
std::string SelectFileInStoredFolder(int16_t section, const std::string& extension, int kind, int mode) {
    ShortString<255> folder;
    // The section holds the ShortString as raw bytes, so reading and writing must use the same
    // type and size.
    ReadParamSection(section, &folder, sizeof folder);
    const std::string name = SelectFile(folder.str(), extension, kind, mode);
    if (name.empty()) return name;
    const ShortString<255> chosen(GetFolderOf(name));
    WriteParamSection(section, &chosen, sizeof chosen);
    return name;
}

}  // namespace zevo
