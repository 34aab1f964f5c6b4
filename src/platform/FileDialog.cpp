/*
 * Asks for the name of a file to open or save, through a Qt file dialog or, under scripted input,
 * through a loop over scripted actions. Both dialogs implement FileDialogControl and pass
 * themselves to the FileDialogEvents callbacks, which read and change the name, memo and preview
 * through it. Shown comes first. An accepted name goes to CanClose, which returns the name to use,
 * and then through PassesDesktopChecks; a failed check keeps the dialog open. Closed is raised
 * before the run returns, with or without a name. Setup and events are held by reference, so both
 * must outlive the run.
 */
#include "platform/FileDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/Dc.h"
#include "platform/DesktopTexts.h"
#include "platform/DcPrivate.h"
#include "platform/DcQt.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"

namespace zevo::platform {

namespace {

// ---- Names and texts -----------------------------------------------------------------------

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string WithSeparators(std::string name) {
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

// The folder part of a name with its trailing backslash ("" when it has none).
std::string FolderPart(const std::string& name) {
    const size_t p = name.find_last_of("\\/");
    return p == std::string::npos ? std::string() : WithSeparators(name.substr(0, p + 1));
}

// A leading separator or a drive colon is enough, so such names are never put behind the current
// folder.
bool IsAbsolute(const std::string& name) {
    return (!name.empty() && IsSeparator(name[0])) || (name.size() >= 2 && name[1] == ':');
}

// An empty folder stays empty: a lone backslash would turn names joined to it into names at the
// root.
std::string WithTrailingSeparator(std::string folder) {
    if (!folder.empty() && !IsSeparator(folder.back())) folder += '\\';
    return WithSeparators(folder);
}

// Pairs of description and patterns of a filter text.
struct FilterPair {
    std::string description, patterns;
};

// "Text|*.txt|All|*.*" gives two pairs. Empty parts between bars are kept, or the later
// descriptions and patterns would change places; a last part without a partner is dropped.
std::vector<FilterPair> SplitFilter(const std::string& filter) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : filter) {
        if (c == '|') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    std::vector<FilterPair> pairs;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) pairs.push_back({parts[i], parts[i + 1]});
    return pairs;
}

QString ToQt(const std::string& windowsText) { return QString::fromStdString(WindowsToUtf8(windowsText)); }

// The memo's lines end in CR LF inside the program.
std::string MemoFromQt(const QString& text) {
    std::string out;
    // Qt's plain text ends its lines with a bare LF, so a CR is put before each one.
    for (char c : Utf8ToWindows(text.toStdString())) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The way back: with every CR dropped, CR LF becomes the one LF that Qt needs, and "a\r\nb" shows
// as two lines without a stray character.
QString MemoToQt(const std::string& windowsText) {
    std::string t;
    for (char c : windowsText)
        if (c != '\r') t += c;
    return ToQt(t);
}

// The desktop's checks before a dialog closes with a name; false keeps it open.
bool PassesDesktopChecks(const FileDialogSetup& setup, const std::string& name) {
    const DesktopTexts& texts = GetDesktopTexts();
    // A name without a folder part skips the folder check. The folder is tested before the file,
    // so that a wrong folder is reported as such and not as a missing file.
    const std::string folder = FolderPart(name);
    if (!folder.empty() && !FolderExists(folder)) {
        MessageBox(setup.title, name + "\r\n" + texts.pathMissing, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (setup.fileMustExist && !FileExists(name)) {
        MessageBox(setup.title, name + "\r\n" + texts.fileMissing, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (setup.askOverwrite && FileExists(name)) {
        // FileExists matches the name without regard to case: the file asked about is
        // the one the program will write.
        return MessageBox(setup.title, name + " " + texts.alreadyExists + "\r\n" + texts.askReplace,
                          MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
    }
    return true;
}

script::Picture PictureOf(Dc* dc) {
    script::Picture p;
    p.width = DcWidth(dc);
    p.height = DcHeight(dc);
    p.pixels.resize(static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
    // Row by row from the image (a width above 0 means there is one), not pixel by pixel.
    for (int y = 0; y < p.height; ++y) {
        // The row is read as whole 32-bit pixels, so the image must have that depth. PixelToColour
        // puts red in the low byte, and the line below moves it to the high byte for the picture.
        const auto* row = reinterpret_cast<const uint32_t*>(dc->image->constScanLine(y));
        uint32_t* to = p.pixels.data() + static_cast<size_t>(y) * p.width;
        for (int x = 0; x < p.width; ++x) {
            const uint32_t c = PixelToColour(row[x]);  // red in the low byte
            to[x] = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
        }
    }
    return p;
}

// The border is taken off both sides: a panel of 100 with a border of 2 leaves 96. A border that
// eats the panel still leaves 1, so that a context can be made.
int PreviewSide(int panel, int border) { return std::max(1, panel - 2 * border); }

// ---- Scripted dialog ---------------------------------------------------------------------------

class ScriptedFileDialog final : public FileDialogControl {
public:
    // The order matters: folder_ has to be set before Resolve may use it. The folder comes from
    // the file name if that has one, otherwise from the initial folder. A file name that is itself
    // an existing folder is not taken as the current name.
    ScriptedFileDialog(const FileDialogSetup& setup, FileDialogEvents& events)
        : setup_(setup), events_(events), pairs_(SplitFilter(setup.filter)) {
        folder_ = FolderPart(setup.fileName);
        if (folder_.empty()) folder_ = WithTrailingSeparator(setup.initialFolder);
        if (!setup.fileName.empty() && !FolderExists(setup.fileName)) current_ = Resolve(setup.fileName);
        filterIndex_ = setup.filterIndex;
        previewTicked_ = setup.previewChecked;
        defaultExtension_ = setup.defaultExtension;
    }

    // Records the dialog as it opens, before any callback runs, and completes that record when the
    // loop ends. chosen is written only when the result is true.
    bool Run(std::string& chosen) {
        script::ShownFileDialog record;
        record.title = setup_.title;
        record.save = setup_.save;
        record.folder = folder_;
        record.filter = setup_.filter;
        record.filterIndex = setup_.filterIndex;
        record.previewChecked = setup_.previewChecked;
        record.previewEnabled = setup_.previewEnabled;
        record.editEnabled = setup_.editEnabled;
        record.projectEnabled = setup_.projectEnabled;
        record.libraryEnabled = setup_.libraryEnabled;
        recordIndex_ = script::RecordFileDialog(record);
        record_ = record;

        events_.Shown(*this);
        RepaintPreview();  // the preview box paints when the dialog appears
        const bool ok = Loop(chosen);
        // Memo and result are known only now; the record's other fields keep their values from the
        // opening. An empty result stands for a dialog closed without a name.
        record_.memo = memo_;
        record_.result = ok ? chosen : std::string();
        script::UpdateFileDialog(recordIndex_, record_);
        return ok;
    }

    std::string CurrentName() const override { return current_; }
    // An empty name clears the box; sent through Resolve it would come back as the bare folder.
    void SetNameBox(const std::string& name) override { current_ = name.empty() ? name : Resolve(name); }
    int FilterIndex() const override { return filterIndex_; }
    void SetDefaultExtension(const std::string& extension) override { defaultExtension_ = extension; }
    bool PreviewTicked() const override { return previewTicked_; }
    std::string MemoText() const override { return memo_; }
    void SetMemoText(const std::string& text) override { memo_ = text; }
    // Paints at once and records a picture with every call, where the desktop's dialog only
    // schedules a repaint. Without the panel there is no preview and nothing is recorded.
    void RepaintPreview() override {
        if (!setup_.withPanel) return;
        Dc* dc = CreateMemoryDc(PreviewSide(kPreviewPanelWidth, setup_.previewBorderWidth),
                                PreviewSide(kPreviewPanelHeight, setup_.previewBorderWidth));
        events_.PaintPreview(*this, dc, DcWidth(dc), DcHeight(dc));
        script::RecordPreviewPicture(PictureOf(dc));
        DestroyDc(dc);
    }
    // Only leaves a note: Loop looks at it once the handler of a panel button has returned, so the
    // dialog is never torn down beneath its own callback.
    void RequestClose() override { closeRequested_ = true; }

private:
    // folder_ ends in a backslash, so joining needs no separator: "C:\Data\" and "sub/a.txt" give
    // "C:\Data\sub\a.txt".
    std::string Resolve(const std::string& name) const {
        return IsAbsolute(name) ? WithSeparators(name) : folder_ + WithSeparators(name);
    }

    // Takes one scripted action per turn until a name passes every check, the dialog is cancelled
    // or a button's handler asks to close. Actions that a user could not carry out, such as
    // pressing a disabled button, are ignored. Closed is raised once, just before each return.
    bool Loop(std::string& chosen) {
        for (;;) {
            const script::FileDialogAction action =
                script::PopFileDialogAction(std::string(setup_.save ? "save" : "open") + " dialog \"" +
                                            WindowsToUtf8(setup_.title) + "\"");
            using Kind = script::FileDialogAction::Kind;
            switch (action.kind) {
                case Kind::Highlight:
                    current_ = Resolve(action.text);
                    events_.SelectionChanged(*this);
                    break;
                case Kind::Filter:
                    // Filter numbers count from 1, as in the setup; one outside the list changes
                    // nothing and raises no event.
                    if (action.number >= 1 && action.number <= static_cast<int>(pairs_.size())) {
                        filterIndex_ = action.number;
                        events_.TypeChanged(*this);
                    }
                    break;
                case Kind::Preview:
                    // The tick is stored before the event, so that a handler asking
                    // PreviewTicked() gets the new state.
                    if (setup_.withPanel && setup_.previewEnabled) {
                        previewTicked_ = action.number != 0;
                        events_.PreviewBoxClicked(*this);
                    }
                    break;
                case Kind::Note: memo_ = action.text; break;
                case Kind::Press: {
                    if (!setup_.withPanel) break;
                    const auto button = static_cast<script::FileDialogButton>(action.number);
                    if (button == script::FileDialogButton::Edit && setup_.editEnabled) events_.EditClicked(*this);
                    if (button == script::FileDialogButton::Project && setup_.projectEnabled)
                        events_.ProjectClicked(*this);
                    if (button == script::FileDialogButton::Library && setup_.libraryEnabled)
                        events_.LibraryClicked(*this);
                    // A close requested by a button's handler ends the dialog without a name, just
                    // as Cancel does.
                    if (closeRequested_) {
                        events_.Closed(*this);
                        return false;
                    }
                    break;
                }
                case Kind::Accept: {
                    // Accepting without a text takes the current name, like pressing the button
                    // after a highlight. With neither there is nothing to accept and the dialog
                    // stays open.
                    const std::string typed = action.text.empty() ? current_ : Resolve(action.text);
                    if (typed.empty()) break;
                    if (FolderExists(typed)) {
                        // Accepting a folder enters it instead of closing. Later relative names
                        // are resolved against it, and the old name is cleared because it belonged
                        // to the folder just left.
                        folder_ = WithTrailingSeparator(typed);
                        current_.clear();
                        events_.FolderChanged(*this);
                        break;
                    }
                    current_ = typed;
                    // CanClose may hand back another name than the typed one, so the checks and
                    // the result use its answer. When a check fails, current_ still holds the
                    // typed name for the next attempt.
                    const std::string final = events_.CanClose(*this, typed);
                    if (!PassesDesktopChecks(setup_, final)) break;
                    events_.Closed(*this);
                    chosen = final;
                    return true;
                }
                case Kind::Cancel: events_.Closed(*this); return false;
            }
        }
    }

    const FileDialogSetup& setup_;
    FileDialogEvents& events_;
    std::vector<FilterPair> pairs_;
    // folder_ is either empty or ends in a backslash; Resolve relies on that. current_ is a
    // resolved name, or empty when none is chosen.
    std::string folder_, current_, memo_, defaultExtension_;
    int filterIndex_ = 1;
    bool previewTicked_ = false;
    bool closeRequested_ = false;
    size_t recordIndex_ = 0;
    script::ShownFileDialog record_;
};

// ---- The desktop's dialog ------------------------------------------------------------------------

class PreviewWidget final : public QWidget {
public:
    using Paint = std::function<void(Dc*, int, int)>;
    PreviewWidget(QWidget* parent, Paint paint) : QWidget(parent), paint_(std::move(paint)) {}

protected:
    // The callback draws on an off-screen context of the widget's size, which is then copied to
    // the screen. A side of 0, possible before the layout has run, is raised to 1.
    void paintEvent(QPaintEvent*) override {
        Dc* dc = CreateMemoryDc(std::max(1, width()), std::max(1, height()));
        paint_(dc, DcWidth(dc), DcHeight(dc));
        QPainter painter(this);
        if (const QImage* image = DcImage(dc)) painter.drawImage(0, 0, *image);
        DestroyDc(dc);
    }

private:
    Paint paint_;
};

// Qt's own file dialog with the program's panel added below. Signals and the overridden accept()
// lead to the same callbacks as in the scripted dialog, and RunDisplay-style looping is left to
// exec().
class DesktopFileDialog final : public QFileDialog, public FileDialogControl {
public:
    DesktopFileDialog(const FileDialogSetup& setup, FileDialogEvents& events)
        : QFileDialog(QApplication::activeWindow(), ToQt(setup.title)), setup_(setup), events_(events) {
        // The panel, the changed labels and the accept() override all need the dialog that Qt
        // builds from widgets; a native one would not show or call them.
        setOption(QFileDialog::DontUseNativeDialog, true);
        // PassesDesktopChecks asks about overwriting in the program's language; without this
        // option Qt could ask as well.
        setOption(QFileDialog::DontConfirmOverwrite, true);
        setOption(QFileDialog::ReadOnly, false);
        setAcceptMode(setup.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Names of files that do not exist must get as far as accept(), where the setup decides
        // whether the file has to exist.
        setFileMode(QFileDialog::AnyFile);
        // Without the case flag a pattern such as *.txt also lists A.TXT.
        setFilter(filter() & ~QDir::CaseSensitive);
        QStringList names;
        for (const FilterPair& p : SplitFilter(setup.filter)) {
            // Qt expects the patterns in brackets and parted by spaces: "Text" with "*.txt;*.log"
            // becomes "Text (*.txt *.log)".
            QString patterns = ToQt(p.patterns);
            patterns.replace(';', ' ');
            names << ToQt(p.description) + " (" + patterns + ")";
        }
        setNameFilters(names);
        // The setup counts filters from 1 and the list from 0. An index outside the list leaves
        // Qt's own choice.
        if (setup.filterIndex >= 1 && setup.filterIndex <= names.size()) selectNameFilter(names[setup.filterIndex - 1]);
        filterIndex_ = setup.filterIndex;
        std::string folder = FolderPart(setup.fileName);
        if (folder.empty()) folder = setup.initialFolder;
        if (!folder.empty()) setDirectory(QString::fromStdString(MapPath(folder)));
        if (!setup.fileName.empty()) {
            // The folder has been set above, so only the part after the last separator goes into
            // the name box.
            const size_t p = setup.fileName.find_last_of("\\/");
            selectFile(QString::fromStdString(p == std::string::npos ? setup.fileName : setup.fileName.substr(p + 1)));
        }
        const FileDialogTexts& t = setup.texts;
        // An empty text leaves the label Qt has given itself.
        if (!t.ok.empty()) setLabelText(QFileDialog::Accept, ToQt(t.ok));
        if (!t.cancel.empty()) setLabelText(QFileDialog::Reject, ToQt(t.cancel));
        if (!t.nameLabel.empty()) setLabelText(QFileDialog::FileName, ToQt(t.nameLabel));
        if (!t.typeLabel.empty()) setLabelText(QFileDialog::FileType, ToQt(t.typeLabel));
        if (!t.folderLabel.empty()) setLabelText(QFileDialog::LookIn, ToQt(t.folderLabel));
        if (setup.withPanel) BuildPanel();
        // The signals are connected last, so that the folder, file and filter chosen above raise
        // no events while the dialog is still being built.
        connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) {
            current_ = ToProgramNotation(path.toStdString());
            events_.SelectionChanged(*this);
        });
        connect(this, &QFileDialog::directoryEntered, this, [this](const QString&) { events_.FolderChanged(*this); });
        connect(this, &QFileDialog::filterSelected, this, [this](const QString& name) {
            // Back to counting from 1; a name not in the list gives -1 + 1 = 0, no filter.
            filterIndex_ = static_cast<int>(nameFilters().indexOf(name)) + 1;
            events_.TypeChanged(*this);
        });
    }

    // exec() returns for acceptance and refusal alike, so the single Closed after it covers both.
    // chosen stays untouched when the dialog is refused.
    bool Run(std::string& chosen) {
        events_.Shown(*this);
        const bool ok = exec() == QDialog::Accepted;
        events_.Closed(*this);
        if (ok) chosen = chosen_;
        return ok;
    }

    std::string CurrentName() const override { return current_; }
    void SetNameBox(const std::string& name) override {
        const size_t p = name.find_last_of("\\/");
        selectFile(QString::fromStdString(p == std::string::npos ? name : name.substr(p + 1)));
        // Set after selectFile, so that current_ ends up as the full name given even if selecting
        // a file raises currentChanged on the way.
        current_ = name;
    }
    int FilterIndex() const override { return filterIndex_; }
    void SetDefaultExtension(const std::string&) override {}
    bool PreviewTicked() const override { return checkBox_ && checkBox_->isChecked(); }
    std::string MemoText() const override { return memo_ ? MemoFromQt(memo_->toPlainText()) : std::string(); }
    void SetMemoText(const std::string& text) override {
        if (memo_) memo_->setPlainText(MemoToQt(text));
    }
    void RepaintPreview() override {
        if (preview_) preview_->update();
    }
    // Queued, so that the dialog closes from the event loop after the calling handler has
    // returned, not in the middle of it.
    void RequestClose() override { QMetaObject::invokeMethod(this, "reject", Qt::QueuedConnection); }

protected:
    // Takes the place of QFileDialog's own acceptance, so that CanClose and the program's checks
    // decide. Returning without done() keeps the dialog open, which happens with no selection,
    // with a folder, which is entered instead, and after a failed check.
    void accept() override {
        const QString path = selectedFiles().value(0);
        if (path.isEmpty()) return;
        if (QFileInfo(path).isDir()) {
            setDirectory(path);
            return;
        }
        current_ = ToProgramNotation(path.toStdString());
        const std::string final = events_.CanClose(*this, current_);
        if (!PassesDesktopChecks(setup_, final)) return;
        chosen_ = final;
        // Calls QDialog directly to end exec() with the name already stored in chosen_.
        QDialog::done(QDialog::Accepted);
    }

private:
    // Builds the note field, the preview tick, three buttons and the preview box. It runs only
    // with withPanel set; otherwise the pointers it fills stay null, which the methods using them
    // test for. Empty texts fall back to the built-in German ones.
    void BuildPanel() {
        auto* panel = new QWidget(this);
        auto* row = new QHBoxLayout(panel);
        auto* left = new QVBoxLayout;
        auto* top = new QHBoxLayout;
        const FileDialogTexts& t = setup_.texts;
        top->addWidget(new QLabel(t.noteLabel.empty() ? QString("Notiz:") : ToQt(t.noteLabel), panel));
        checkBox_ = new QCheckBox(t.previewCheck.empty() ? QString("Vorschau") : ToQt(t.previewCheck), panel);
        // A preview that is not enabled shows unticked whatever the setup asks for, so
        // PreviewTicked() cannot report a tick the user has no way to remove.
        checkBox_->setChecked(setup_.previewEnabled && setup_.previewChecked);
        checkBox_->setEnabled(setup_.previewEnabled);
        top->addWidget(checkBox_);
        left->addLayout(top);
        memo_ = new QPlainTextEdit(panel);
        memo_->setFixedSize(320, 80);
        memo_->setFont(QFont("Arial", 8));
        memo_->setStyleSheet("QPlainTextEdit { background: white; color: blue; }");
        left->addWidget(memo_);
        auto* buttons = new QHBoxLayout;
        // The built-in label is given as UTF-8 bytes while the program's text is in the Windows
        // code page, hence the two conversions. The handler is tied to the dialog, so the
        // connection ends with it.
        auto addButton = [&](const std::string& text, const char* builtIn, bool enabled, auto handler) {
            auto* b = new QPushButton(text.empty() ? QString::fromUtf8(builtIn) : ToQt(text), panel);
            b->setFixedSize(103, 25);
            b->setEnabled(enabled);
            connect(b, &QPushButton::clicked, this, handler);
            buttons->addWidget(b);
        };
        addButton(t.edit, "\xC3\x84ndern", setup_.editEnabled, [this] { events_.EditClicked(*this); });
        addButton(t.project, "Projekt", setup_.projectEnabled, [this] { events_.ProjectClicked(*this); });
        addButton(t.library, "Bibliothek", setup_.libraryEnabled, [this] { events_.LibraryClicked(*this); });
        left->addLayout(buttons);
        row->addLayout(left);
        auto* frame = new QFrame(panel);
        frame->setFixedSize(kPreviewPanelWidth, kPreviewPanelHeight);
        frame->setStyleSheet("QFrame { background: white; }");
        if (setup_.previewBorderWidth > 0) {
            frame->setFrameStyle(QFrame::Box | QFrame::Plain);
            frame->setLineWidth(setup_.previewBorderWidth);
        }
        auto* inside = new QVBoxLayout(frame);
        inside->setContentsMargins(setup_.previewBorderWidth, setup_.previewBorderWidth, setup_.previewBorderWidth,
                                   setup_.previewBorderWidth);
        preview_ = new PreviewWidget(frame, [this](Dc* dc, int w, int h) { events_.PaintPreview(*this, dc, w, h); });
        inside->addWidget(preview_);
        row->addWidget(frame);
        // clicked comes from the user only; a tick set by setChecked raises no event.
        connect(checkBox_, &QCheckBox::clicked, this, [this] { events_.PreviewBoxClicked(*this); });
        // The panel becomes a new last row across all columns of the grid in which Qt lays out its
        // dialog. With another kind of layout it would not be placed.
        if (auto* grid = qobject_cast<QGridLayout*>(layout()))
            grid->addWidget(panel, grid->rowCount(), 0, 1, grid->columnCount());
    }

    const FileDialogSetup& setup_;
    FileDialogEvents& events_;
    std::string current_, chosen_;
    int filterIndex_ = 1;
    // These three belong to Qt's widget tree, which deletes them with the dialog; they are null
    // when there is no panel.
    QCheckBox* checkBox_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    PreviewWidget* preview_ = nullptr;
};

}  // namespace

// Returns true with chosenName set, or false with chosenName as it was. The scripted dialog needs
// no application object, so the script is asked about before the desktop.
bool RunFileDialog(const FileDialogSetup& setup, FileDialogEvents& events, std::string& chosenName) {
    if (script::IsScripted() || !QApplication::instance()) {
        if (!script::IsScripted()) return false;  // no desktop: nobody can answer
        ScriptedFileDialog dialog(setup, events);
        return dialog.Run(chosenName);
    }
    DesktopFileDialog dialog(setup, events);
    return dialog.Run(chosenName);
}

}  // namespace zevo::platform
