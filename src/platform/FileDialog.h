// The open and save dialogs of the desktop, with an optional panel of the program's own
// below the standard controls: a note memo, a preview box with its check box, and the
// buttons "edit note", "project folder" and "library". The dialog is created, run
// modally and freed within one call.
//
// The platform runs the dialog; what the panel does is the program's: every event
// (shown, a file highlighted, a folder entered, a filter pair chosen, OK, closed, a
// button, the preview box to be painted) goes to a FileDialogEvents object, which reads
// and changes the dialog through FileDialogControl.
//
// With scripted input no window opens: the dialog takes the user's actions from the
// script (script::FileDialogHighlight, FileDialogAccept ...), raises the same events and
// paints the preview box into an off-screen context, whose last picture the script keeps
// (script::LastPreviewPicture).
//
// Names are in the program's notation (folders separated by backslashes); texts of the
// controls and the memo in the Windows code page.
#pragma once

#include <cstdint>
#include <string>

namespace zevo::platform {

struct Dc;

// The texts of the controls; an empty text keeps the control's built-in text.
struct FileDialogTexts {
    std::string ok, cancel, typeLabel, nameLabel, folderLabel;
    std::string noteLabel, previewCheck, edit, project, library;
};

struct FileDialogSetup {
    bool save = false;
    std::string title;
    // The name in the name box at the start, and the folder the dialog opens in (the
    // folder of the name when it has one).
    std::string fileName;
    std::string initialFolder;
    // Pairs of description and patterns, each followed by "|" ("LG1|*.lg1|...").
    std::string filter;
    int filterIndex = 1;  // 1-based
    // Appended (with a point) to a name typed without extension; empty: none.
    std::string defaultExtension;
    // The desktop's checks before the dialog closes with a name.
    bool fileMustExist = false;
    bool askOverwrite = false;
    // The program's panel and the state of its controls.
    bool withPanel = false;
    bool previewChecked = false;
    bool previewEnabled = false;
    bool editEnabled = false;
    bool projectEnabled = false;
    bool libraryEnabled = false;
    int previewBorderWidth = 0;
    FileDialogTexts texts;
};

// The size of the preview box inside its panel (before its border).
inline constexpr int kPreviewPanelWidth = 174;
inline constexpr int kPreviewPanelHeight = 130;

class FileDialogControl {
public:
    virtual ~FileDialogControl() = default;
    // The full name of the highlighted or typed file ("" when there is none).
    virtual std::string CurrentName() const = 0;
    // Puts a name into the name box (and highlights it when it is in the folder).
    virtual void SetNameBox(const std::string& name) = 0;
    virtual int FilterIndex() const = 0;
    virtual void SetDefaultExtension(const std::string& extension) = 0;
    virtual bool PreviewTicked() const = 0;
    virtual std::string MemoText() const = 0;
    virtual void SetMemoText(const std::string& text) = 0;
    // Paints the preview box again (PaintPreview is called).
    virtual void RepaintPreview() = 0;
    // A close request posted to the dialog: it ends as cancelled.
    virtual void RequestClose() = 0;
};

class FileDialogEvents {
public:
    virtual ~FileDialogEvents() = default;
    virtual void Shown(FileDialogControl&) {}
    virtual void SelectionChanged(FileDialogControl&) {}
    virtual void FolderChanged(FileDialogControl&) {}
    virtual void TypeChanged(FileDialogControl&) {}
    // OK with the name the user gave (a full name): gives the name the dialog ends with.
    virtual std::string CanClose(FileDialogControl&, const std::string& name) { return name; }
    virtual void Closed(FileDialogControl&) {}
    // The preview box (width x height pixels) is to be painted on the context.
    virtual void PaintPreview(FileDialogControl&, Dc*, int /*width*/, int /*height*/) {}
    virtual void PreviewBoxClicked(FileDialogControl&) {}
    virtual void EditClicked(FileDialogControl&) {}
    virtual void ProjectClicked(FileDialogControl&) {}
    virtual void LibraryClicked(FileDialogControl&) {}
};

// Runs the dialog until it ends; true when it ended with a name (in chosenName).
bool RunFileDialog(const FileDialogSetup& setup, FileDialogEvents& events, std::string& chosenName);

}  // namespace zevo::platform
