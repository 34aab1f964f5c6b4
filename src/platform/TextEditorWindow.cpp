/*
 * Builds a Qt dialog around a plain-text edit control and turns what happens in it into calls on
 * the program's event object, which answers by driving the same window through the control
 * interface. RunTextEditor creates the window on its stack and then takes one of two routes: a
 * real modal loop, or a loop that pops the user's steps from the script and calls the same events
 * directly. Both routes ask CloseQuery before ending and report Closed afterwards. Texts cross the
 * border to the program in the Windows code page and are converted to and from Qt's Unicode
 * strings here.
 */
#include "platform/TextEditorWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QFont>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <array>

#include "platform/DesktopTexts.h"
#include "platform/Encoding.h"
#include "platform/Files.h"

namespace zevo::platform {

namespace {

// Both directions go through UTF-8, the form that QString and the encoding helpers have in common.
// Qt texts built from the built-in captions must not pass through here, as those are UTF-8
// already.
QString ToQt(const std::string& windowsText) { return QString::fromStdString(WindowsToUtf8(windowsText)); }
std::string FromQt(const QString& text) { return Utf8ToWindows(text.toStdString()); }

// The built-in captions (UTF-8), menus first: Datei with its items, then Bearbeiten.
constexpr std::array<const char*, 17> kBuiltInCaptions = {
    "&Datei",          "&Neu",          "\xC3\x96&" "ffnen...", "Speichern &unter...", "Druck&einrichtung...",
    "&Drucken...",     "&Beenden",      "&Bearbeiten",          "&R\xC3\xBC" "ckg\xC3\xA4ngig", "&Ausschneiden",
    "&Kopieren",       "&Einf\xC3\xBCgen", "&L\xC3\xB6schen",   "&Suchen",             "&Weitersuchen",
    "Erset&zen",       "Alles &markieren"};

// The position of each command's caption in the list above.
int CaptionIndex(EditorCommand c) {
    // The list has two entries that are menu titles and not commands, at 0 and 7. Exit, the last
    // file command, is 5 and gives 6; Undo is 6 and gives 8, skipping the title at 7. A command
    // added to the enumeration shifts these numbers and the split at 6 in the window's
    // constructor.
    const int i = static_cast<int>(c);
    return i < 6 ? i + 1 : i + 2;  // New ... Exit follow "Datei", Undo ... follow "Bearbeiten"
}

// An empty string means no shortcut; the constructor tests the first character before it sets one.
// Printer set-up and Exit end up there through the default case.
const char* ShortcutOf(EditorCommand c) {
    switch (c) {
        case EditorCommand::New: return "Ctrl+N";
        case EditorCommand::Open: return "Ctrl+O";
        case EditorCommand::SaveAs: return "Ctrl+S";
        case EditorCommand::Print: return "Ctrl+P";
        case EditorCommand::Undo: return "Ctrl+Z";
        case EditorCommand::Cut: return "Ctrl+X";
        case EditorCommand::Copy: return "Ctrl+C";
        case EditorCommand::Paste: return "Ctrl+V";
        case EditorCommand::Delete: return "Ctrl+Del";
        case EditorCommand::Find: return "Ctrl+F";
        case EditorCommand::FindNext: return "F3";
        case EditorCommand::Replace: return "Ctrl+R";
        case EditorCommand::SelectAll: return "Ctrl+A";
        default: return "";
    }
}

// The find dialog (and, with a replacement box, the replace dialog): search downwards,
// no whole-word or direction choices.
class SearchDialog final : public QDialog {
public:
    // Lays out the fields in the first two columns and the buttons in the third. The search and
    // replace buttons get no action here: EditorWindow connects them, since it holds the event
    // object.
    SearchDialog(QWidget* parent, bool withReplace) : QDialog(parent) {
        const DesktopTexts& t = GetDesktopTexts();
        setWindowTitle(ToQt(withReplace ? t.replace : t.find));
        auto* grid = new QGridLayout(this);
        grid->addWidget(new QLabel(ToQt(t.findWhat), this), 0, 0);
        find = new QLineEdit(this);
        grid->addWidget(find, 0, 1);
        if (withReplace) {
            grid->addWidget(new QLabel(ToQt(t.replaceWith), this), 1, 0);
            replacement = new QLineEdit(this);
            grid->addWidget(replacement, 1, 1);
        }
        matchCase = new QCheckBox(ToQt(t.matchCase), this);
        grid->addWidget(matchCase, 2, 0, 1, 2);
        next = new QPushButton(ToQt(t.findNext), this);
        grid->addWidget(next, 0, 2);
        if (withReplace) {
            replace = new QPushButton(ToQt(t.replace), this);
            replaceAll = new QPushButton(ToQt(t.replaceAll), this);
            grid->addWidget(replace, 1, 2);
            grid->addWidget(replaceAll, 2, 2);
        }
        auto* cancel = new QPushButton(ToQt(t.cancel), this);
        grid->addWidget(cancel, 3, 2);
        // Hiding keeps the dialog and its contents, so the search text and the case choice are
        // still there when it is shown again and when FindDialogText asks for them.
        connect(cancel, &QPushButton::clicked, this, &QDialog::hide);
    }
    QLineEdit* find = nullptr;
    // This field and the two replace buttons stay null in the find dialog, so they may be used
    // through replace_ but not through find_.
    QLineEdit* replacement = nullptr;
    QCheckBox* matchCase = nullptr;
    QPushButton* next = nullptr;
    QPushButton* replace = nullptr;
    QPushButton* replaceAll = nullptr;
};

// The window is both the Qt dialog and the control handed to the events, so each handler gets
// *this and can work on the text while the event is still running.
class EditorWindow final : public QDialog, public TextEditorControl {
public:
    EditorWindow(const TextEditorSetup& setup, TextEditorEvents& events, bool scripted)
        : QDialog(scripted ? nullptr : QApplication::activeWindow()), events_(events), scripted_(scripted) {
        setWindowTitle(ToQt(setup.caption));
        // Replaces the whole set of window flags, which leaves a title bar with system menu and
        // close button and asks for no minimise or maximise button.
        setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* bar = new QMenuBar(this);
        layout->setMenuBar(bar);
        edit_ = new QPlainTextEdit(this);
        edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
        edit_->setTabChangesFocus(false);
        edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // The default is 13 pixels. A font name counts only from three characters on, and a size
        // only from 8 to 99; setPointSize then takes the place of the pixel size. A size of 12
        // gives 12 points, while 7 or 100 leaves the 13 pixels.
        QFont font("Lucida Console");
        font.setPixelSize(13);
        if (setup.fontName.size() > 2) font.setFamily(ToQt(setup.fontName));
        if (setup.fontSize >= 8 && setup.fontSize <= 99) font.setPointSize(setup.fontSize);
        edit_->setFont(font);
        layout->addWidget(edit_);

        // Falls back caption by caption, so a list that is too short or has empty entries still
        // gives a full menu. Given captions are in the Windows code page, the built-in ones in
        // UTF-8, hence the two conversions.
        auto caption = [&](int i) {
            return i < static_cast<int>(setup.menuCaptions.size()) && !setup.menuCaptions[static_cast<size_t>(i)].empty()
                       ? ToQt(setup.menuCaptions[static_cast<size_t>(i)])
                       : QString::fromUtf8(kBuiltInCaptions[static_cast<size_t>(i)]);
        };
        QMenu* file = bar->addMenu(caption(0));
        QMenu* editMenu = bar->addMenu(caption(7));
        // Goes through the commands by their numeric value: 0 to 5 belong to the file menu, the
        // others to the edit menu. The separator is added before the action, so the commands
        // tested here each start a new group.
        for (int c = 0; c < kEditorCommandCount; ++c) {
            const auto command = static_cast<EditorCommand>(c);
            QMenu* menu = c < 6 ? file : editMenu;
            if (command == EditorCommand::Open || command == EditorCommand::PrinterSetup ||
                command == EditorCommand::Exit || command == EditorCommand::Cut || command == EditorCommand::Find ||
                command == EditorCommand::SelectAll)
                menu->addSeparator();
            QAction* action = menu->addAction(caption(CaptionIndex(command)));
            if (*ShortcutOf(command)) action->setShortcut(QKeySequence(QString::fromLatin1(ShortcutOf(command))));
            // The command is captured by value because the loop variable is gone by the time the
            // user picks the item.
            connect(action, &QAction::triggered, this, [this, command] { events_.Command(*this, command); });
            actions_[static_cast<size_t>(c)] = action;
        }
        // Text and selection changes share one event. A handler that itself changes the text or
        // the selection can therefore be entered again before it has returned.
        connect(edit_, &QPlainTextEdit::textChanged, this, [this] { events_.Changed(*this); });
        connect(edit_, &QPlainTextEdit::selectionChanged, this, [this] { events_.Changed(*this); });

        // Both dialogs are made once, hidden, as children of the window. Their fields can be read
        // and filled from the start, which the scripted route relies on because it shows neither.
        find_ = new SearchDialog(this, false);
        replace_ = new SearchDialog(this, true);
        // The texts are read at the moment of the click, so the program gets what stands in the
        // fields then.
        connect(find_->next, &QPushButton::clicked, this, [this] {
            events_.Find(*this, FromQt(find_->find->text()), find_->matchCase->isChecked());
        });
        connect(replace_->next, &QPushButton::clicked, this, [this] {
            events_.Find(*this, FromQt(replace_->find->text()), replace_->matchCase->isChecked());
        });
        connect(replace_->replace, &QPushButton::clicked, this, [this] {
            events_.Replace(*this, FromQt(replace_->find->text()), FromQt(replace_->replacement->text()), false,
                            replace_->matchCase->isChecked());
        });
        connect(replace_->replaceAll, &QPushButton::clicked, this, [this] {
            events_.Replace(*this, FromQt(replace_->find->text()), FromQt(replace_->replacement->text()), true,
                            replace_->matchCase->isChecked());
        });
        if (setup.placementGiven) {
            move(setup.left, setup.top);
            resize(setup.width, setup.height);
        } else {
            move(308, 194);
            resize(536, 351);
        }
    }

    // Scripted: the user's steps until the window closes.
    void RunScript(size_t record) {
        // No show event comes without a visible window, so the start is reported by hand.
        events_.Shown(*this);
        for (;;) {
            script::EditorStep step = script::PopEditorStep("text editor \"" + FromQt(windowTitle()) + "\"");
            using Kind = script::EditorStep::Kind;
            switch (step.kind) {
                case Kind::Command:
                    // A disabled menu item cannot be triggered by a user; as the script calls the
                    // event directly, the same rule has to be checked here.
                    if (CommandEnabled(step.command)) events_.Command(*this, step.command);
                    break;
                case Kind::SetText: {
                    // Inserting over a full selection acts like an edit by the user: it can be
                    // undone and marks the document as modified. LoadText would start the undo
                    // history anew instead.
                    QTextCursor cursor(edit_->document());
                    cursor.select(QTextCursor::Document);
                    cursor.insertText(ToQt(step.text));
                    break;
                }
                case Kind::Select: Select(step.start, step.length); break;
                case Kind::Find:
                    // The dialog's fields are filled before the event is sent, so a handler that
                    // asks FindDialogText or FindDialogMatchCase, now or at a later FindNext, sees
                    // the values of this step.
                    ShowFindDialog();
                    find_->find->setText(ToQt(step.text));
                    find_->matchCase->setChecked(step.matchCase);
                    events_.Find(*this, step.text, step.matchCase);
                    break;
                case Kind::Replace:
                    ShowReplaceDialog();
                    replace_->find->setText(ToQt(step.text));
                    replace_->replacement->setText(ToQt(step.replacement));
                    replace_->matchCase->setChecked(step.matchCase);
                    events_.Replace(*this, step.text, step.replacement, step.all, step.matchCase);
                    break;
                case Kind::Close: closeRequested_ = true; break;
                case Kind::Check:
                    if (step.check) step.check(Text(), SelectionStart(), SelectionLength());
                    break;
            }
            // Looked at after every step, because the request may come from a Close step or from a
            // handler that called Close() during a command. It is cleared before CloseQuery, so a
            // refused closing is not asked again after the next step.
            if (closeRequested_) {
                closeRequested_ = false;
                if (events_.CloseQuery(*this)) break;
            }
        }
        // The text is recorded after Closed, so the record also holds what that handler still
        // changed. The entry is copied, given its text and written back under the same index.
        events_.Closed(*this);
        script::ShownEditor shown = script::EditorsShown()[record];
        shown.text = Text();
        script::UpdateEditor(record, shown);
    }

    // TextEditorControl.
    std::string Text() const override { return FromQt(edit_->toPlainText()); }
    void LoadText(const std::string& text) override { edit_->setPlainText(ToQt(text)); }
    int SelectionStart() const override { return edit_->textCursor().selectionStart(); }
    int SelectionLength() const override {
        // Works on a copy of the cursor and takes the difference of its ordered ends, so the
        // length is not negative even when the selection was made backwards.
        const QTextCursor c = edit_->textCursor();
        return c.selectionEnd() - c.selectionStart();
    }
    void Select(int start, int length) override {
        QTextCursor c = edit_->textCursor();
        // Both ends are held within the text, since a text cursor does not move to a position
        // outside it. With 10 characters, start 8 and length 5 select 8 to 10; start -3 and length
        // 5 select 0 to 2.
        const int size = static_cast<int>(edit_->toPlainText().size());
        c.setPosition(std::clamp(start, 0, size));
        c.setPosition(std::clamp(start + length, 0, size), QTextCursor::KeepAnchor);
        edit_->setTextCursor(c);
    }
    // The cursor is a copy, but it edits the shared document, and the control's own cursor follows
    // that change. With nothing selected the text is inserted at the caret.
    void ReplaceSelection(const std::string& text) override { edit_->textCursor().insertText(ToQt(text)); }
    bool Modified() const override { return edit_->document()->isModified(); }
    void SetModified(bool modified) override { edit_->document()->setModified(modified); }
    bool CanUndo() const override { return edit_->document()->isUndoAvailable(); }
    void Undo() override { edit_->undo(); }
    void Cut() override { edit_->cut(); }
    void Copy() override { edit_->copy(); }
    void Paste() override { edit_->paste(); }
    // Without a selection this removes nothing, unlike the Del key, which would take the next
    // character.
    void DeleteSelection() override { edit_->textCursor().removeSelectedText(); }
    void SelectAll() override { edit_->selectAll(); }
    bool ClipboardHasText() const override {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->hasText();
    }
    void FocusText() override { edit_->setFocus(); }
    void EnableCommand(EditorCommand command, bool enabled) override {
        // Works on the menu item itself, so its shortcut is switched on or off along with it.
        actions_[static_cast<size_t>(command)]->setEnabled(enabled);
    }
    bool CommandEnabled(EditorCommand command) const override {
        return actions_[static_cast<size_t>(command)]->isEnabled();
    }
    void ShowFindDialog() override {
        // The other dialog is hidden in scripted runs too, where it does no harm; only the showing
        // is left out. show() does not wait, so the editor can be used while the dialog is open.
        replace_->hide();
        if (!scripted_) find_->show();
    }
    void ShowReplaceDialog() override {
        find_->hide();
        if (!scripted_) replace_->show();
    }
    std::string FindDialogText() const override { return FromQt(find_->find->text()); }
    bool FindDialogMatchCase() const override { return find_->matchCase->isChecked(); }
    void PrinterSetup() override {
        // Returns at once in a scripted run, without taking an answer from the script, as a dialog
        // waiting for a user would stop the run.
        if (scripted_) return;
        QPrinter printer;
        QPageSetupDialog dialog(&printer, this);
        dialog.exec();
    }
    bool PrintText(const std::string& title) override {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(ToQt(title));
        // An empty answer stands for a cancelled print dialog. Any other answer is a file path,
        // mapped to the real file system before the PDF is written there.
        if (scripted_) {
            const std::string path = script::PopPrintAnswer("print dialog of the text editor");
            if (path.empty()) return false;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(MapPath(path)));
        } else {
            QPrintDialog dialog(&printer, this);
            if (dialog.exec() != QDialog::Accepted) return false;
        }
        edit_->print(&printer);
        return true;
    }
    void Close() override {
        // A scripted window is not visible and has no modal loop to leave, so the request is only
        // noted for RunScript. Otherwise close() leads to closeEvent, where CloseQuery decides.
        if (scripted_)
            closeRequested_ = true;
        else
            close();
    }
    void Placement(int& left, int& top, int& width, int& height) const override {
        const QRect r = frameGeometry();
        left = r.left();
        top = r.top();
        width = r.width();
        height = r.height();
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        // An ignored event leaves the window open and the modal loop running. Closed is sent only
        // once the closing has been agreed to, and before the window disappears.
        if (!events_.CloseQuery(*this)) {
            event->ignore();
            return;
        }
        events_.Closed(*this);
        event->accept();
    }
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        // Qt can send further show events to the same window, for example when it is restored; the
        // flag keeps Shown to the first.
        if (!shownOnce_) {
            shownOnce_ = true;
            events_.Shown(*this);
        }
    }
    void changeEvent(QEvent* event) override {
        QDialog::changeEvent(event);
        // Comes on losing the activation as well as on gaining it, which lets the handler bring
        // the state of commands such as Paste up to date with the clipboard.
        if (event->type() == QEvent::ActivationChange) events_.Changed(*this);
    }
    // QDialog calls this for the Esc key and would just hide the window. Going through close()
    // makes Esc pass CloseQuery like the close button.
    void reject() override { close(); }

private:
    // Held by reference and called until the window ends, so the object must outlive it;
    // RunTextEditor guarantees this by not returning earlier.
    TextEditorEvents& events_;
    bool scripted_;
    bool closeRequested_ = false;
    bool shownOnce_ = false;
    QPlainTextEdit* edit_ = nullptr;
    // Indexed by the value of EditorCommand and filled completely in the constructor, which is why
    // EnableCommand and CommandEnabled use the entries without a null check.
    std::array<QAction*, kEditorCommandCount> actions_{};
    SearchDialog* find_ = nullptr;
    SearchDialog* replace_ = nullptr;
};

}  // namespace

void GetDesktopSize(int& width, int& height) {
    // These values stand when there is no Qt application or no screen, so the caller gets a usable
    // size in each case.
    width = 1024;
    height = 768;
    if (!QGuiApplication::instance()) return;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        width = screen->geometry().width();
        height = screen->geometry().height();
    }
}

void RunTextEditor(const TextEditorSetup& setup, TextEditorEvents& events) {
    // Widgets cannot be made without an application object; the call then returns without sending
    // any event, not even Closed.
    if (!QApplication::instance()) return;
    const bool scripted = script::IsScripted();
    EditorWindow window(setup, events, scripted);
    if (scripted) {
        script::ShownEditor shown;
        shown.caption = setup.caption;
        // Fills in the placement of the unshown window first; a placement given in the setup then
        // replaces it, so the record shows exactly the numbers asked for.
        window.Placement(shown.left, shown.top, shown.width, shown.height);
        if (setup.placementGiven) {
            shown.left = setup.left;
            shown.top = setup.top;
            shown.width = setup.width;
            shown.height = setup.height;
        }
        shown.fontName = setup.fontName;
        shown.fontSize = setup.fontSize;
        // Makes the same choice between given and built-in captions as the window's constructor,
        // but stores the result in the Windows code page. Both must change together, or the record
        // would differ from the menu.
        for (int i = 0; i < 17; ++i)
            shown.menuCaptions.push_back(i < static_cast<int>(setup.menuCaptions.size()) &&
                                                 !setup.menuCaptions[static_cast<size_t>(i)].empty()
                                             ? setup.menuCaptions[static_cast<size_t>(i)]
                                             : Utf8ToWindows(kBuiltInCaptions[static_cast<size_t>(i)]));
        const size_t record = script::RecordEditor(shown);
        window.RunScript(record);
        return;
    }
    // Returns when the window is hidden after an accepted close event. The search dialogs are
    // freed with the window as its children.
    window.exec();
}

}  // namespace zevo::platform
