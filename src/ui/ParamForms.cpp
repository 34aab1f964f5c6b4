#include "ui/ParamForms.h"

#include <algorithm>
#include <cmath>

#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "platform/Dc.h"
#include "ui/CursorTracking.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/PanelClicks.h"
#include "ui/PanelFaces.h"
#include "ui/PanelPictures.h"
#include "ui/Panels.h"
#include "ui/Waits.h"

namespace zevo {

Hook<void()> ChooseToolHook;
int32_t ToolHookToolNumber = 0;
int32_t ToolHookMode = 0;
Hook<void(int16_t, int16_t, int16_t, int16_t, TToolRecord, uint8_t)> DrawToolProfileHook;
Hook<bool(uint16_t&)> ChooseLayerHook;

namespace {

constexpr uint8_t kLeft = 2;
constexpr int kWidestValue = kChoiceItemLength;  // the longest choice item
constexpr uint8_t kRight = 4;
constexpr uint8_t kMiddle = 1;
constexpr uint8_t kArrowShapeSaved = 132;
constexpr uint32_t kPictureBackground = platform::MakeColour(192, 192, 200);

int16_t RoundToInt16(float v) {
    const double r = std::nearbyint(static_cast<double>(v));
    if (!(r >= INT16_MIN)) return INT16_MIN;  // NaN too
    if (r > INT16_MAX) return INT16_MAX;
    return static_cast<int16_t>(r);
}

std::string Cut(std::string s, size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
}

std::string PadRight(std::string s, size_t n) {
    if (s.size() < n) s.append(n - s.size(), ' ');
    return s;
}

// Exit codes of the list keys common to open and closed lists; 0 for other keys.
uint8_t ListKeyCode(uint8_t key) {
    if (key >= 59 && key <= 66) return static_cast<uint8_t>(key - 51);
    switch (key) {
        case 68: return 17;
        case 73: return 7;
        case 81: return 6;
        default: return 0;
    }
}

void RunOpenList(TChoiceList& list);
void RunClosedList(TChoiceList& list, bool viewEventEnds);

// ---- Open form --------------------------------------------------------------------------

// Everything a run keeps besides the fields themselves.
struct TFormRun {
    TParamForm* form = nullptr;
    std::string caption;
    int n = 0;
    bool draggable = false;
    bool outsideClickEnds = false;
    int16_t arrowButton = 0;
    int toolField = -1;  // 0-based, -1 none
    int16_t profileTool = -1;
    uint8_t chooserMode = 0;
    int maxWidth = 8;
    int maxCaption = 15;
    int picRows = 0;
    int rows = 0;
    TPopupPanel panel;
    ShortString<16> savedText[kParamFormFields];
    float savedValue[kParamFormFields] = {};
    int valueWidth[kParamFormFields] = {};  // characters of each value on screen, set by the layout

    TParamField& Field(int i) { return (*form)[static_cast<size_t>(i - 1)]; }
    int CaptionCol() const { return panel.X1 / 8 + 1; }
    int ValueCol() const { return CaptionCol() + maxCaption + 1; }
    int FieldRow(int i) const { return panel.Y1 / 16 + 1 + picRows + i; }
    int PictureBottom() const { return panel.Y1 + 29 + 16 * picRows; }
    // Width of the value on screen and its first column.
    int ValueWidth(int i) const { return valueWidth[i - 1]; }
    int ValueTextCol(int i) { return ValueCol() + maxWidth - ValueWidth(i); }
};

// The value text of a field by its kind, whole.
std::string WholeValueText(TFormRun& run, int i) {
    TParamField& f = run.Field(i);
    std::string text;
    switch (f.Kind) {
        case 'S': text = FixedPointText(f.Value, f.Width, f.Decimals); break;
        case 'I': text = FixedPointText(f.Value, f.Width, 0); break;
        case 'L':
        case 'W':
            text = FixedPointText(f.Value, f.Width, 0);
            if (!text.empty()) text[0] = '#';
            break;
        case 'B':
        case 'D': text = GetMessageText(f.Value == 1.0f ? 100 : 101, 5); break;
        case 'T': text = PadRight(f.TextValue.str(), f.Width); break;
        case 'F': text = f.TextValue.str(); break;
        case 'A': {
            const int16_t item = RoundToInt16(f.Value);
            if (f.ChoiceList && item >= 1 && item <= kChoiceListItems)
                text = f.ChoiceList->Items[item - 1].str();
            break;
        }
        default: break;
    }
    return text;
}

// The characters the value of a field needs on screen: its value as shown now, or the
// longest item of a choice.
int ShownWidth(TFormRun& run, int i) {
    const TParamField& f = run.Field(i);
    size_t width = WholeValueText(run, i).size();
    if (f.Kind == 'A' && f.ChoiceList)
        for (const auto& item : f.ChoiceList->Items) width = std::max(width, item.str().size());
    return static_cast<int>(width);
}

// The value text of a field, cut to the widest value.
std::string ValueText(TFormRun& run, int i) { return Cut(WholeValueText(run, i), static_cast<size_t>(run.maxWidth)); }

// The white value frame of a field with its value; yes/no fields inverted when asked,
// layer and tool numbers in the pen's colours unless plain is asked.
void DrawFieldValue(TFormRun& run, int i, bool inverted = false, bool plain = false) {
    TParamField& f = run.Field(i);
    const int row = run.FieldRow(i);
    DrawFieldFrame((run.ValueCol() - 1) * 8 + 6, 16 * row + 2, run.panel.X2 - 6, 16 * (row + 1) + 1, 0);
    const std::string text = ValueText(run, i);
    const int16_t col = static_cast<int16_t>(run.ValueTextCol(i));
    if ((f.Kind == 'L' || f.Kind == 'W') && !plain) {
        const int16_t pen = RoundToInt16(f.Value);
        WriteTextAt(col, static_cast<int16_t>(row), text, GetPenColour(pen), GetTextColourForPen(pen), false);
    } else {
        WriteTextAt(col, static_cast<int16_t>(row), text, kColourWhite, kColourBlack, inverted);
    }
    SetCopyMode();
}

void DrawFieldRow(TFormRun& run, int i) {
    WriteTextAtTransparent(static_cast<int16_t>(run.CaptionCol()), static_cast<int16_t>(run.FieldRow(i)),
                           run.Field(i).Caption.str(), kColourBlack, kColourBlack, false);
    DrawFieldValue(run, i);
}

// The arrow button lies left of OK.
TScreenRect ArrowRect(const TFormRun& r) { return CaptionBarButton(r.panel, 2); }
TScreenRect ProfileRect(const TFormRun& r) {
    const int bottom = r.PictureBottom();
    return {1, static_cast<int16_t>(r.panel.X2 - 110), static_cast<int16_t>(bottom - 143),
            static_cast<int16_t>(r.panel.X2 - 6), static_cast<int16_t>(bottom - 1)};
}

bool StrictlyInside(const TScreenRect& r, int x, int y) { return r.X1 < x && x < r.X2 && r.Y1 < y && y < r.Y2; }

void DrawForm(TFormRun& run) {
    TScreenRect ok{1}, cancel{1};
    {
        const TOwnLayoutScope ownLayout;  // the caption is in the form's layout
        DrawDialogFrame(run.panel, run.caption, 0, ok, cancel);
    }
    if (run.arrowButton == 1 || run.arrowButton == 2) {
        TScreenRect arrow = ArrowRect(run);
        MakeBitmapButton(arrow, arrow.X1, arrow.Y1, run.arrowButton == 1 ? "_BUPFEILAB" : "_BUPFEILAUF");
    }
    for (int i = 1; i <= run.n; ++i) DrawFieldRow(run, i);
    SetCopyMode();
}

// The picture area for field i: the background, the line along its bottom, the field's
// picture and the tool profile.
void DrawPictureArea(TFormRun& run, int i) {
    if (run.picRows <= 0) return;
    const TPopupPanel& p = run.panel;
    const int bottom = run.PictureBottom();
    FillRectangleRgb(p.X1 + 6, p.Y1 + 29, p.X2 - 6, bottom, kPictureBackground);
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawColour(kColourBlack);
    DrawLine(p.X1 + 6, bottom, p.X2 - 6, bottom);
    SetCopyMode();
    const TParamField& f = run.Field(i);
    if (!f.PictureName.empty() && f.PictureWidth > 1 && f.PictureHeight > 1)
        DrawPictureFile(f.PictureName.str(), static_cast<int16_t>(p.X1 + 6),
                        static_cast<int16_t>(bottom - f.PictureHeight), f.PictureWidth, f.PictureHeight, 0);
    if (run.profileTool >= 0 && DrawToolProfileHook.IsFilled()) {
        TToolRecord tool;
        GetToolRecord(tool, run.profileTool);
        const TScreenRect box = ProfileRect(run);
        DrawToolProfileHook(box.X1, box.Y1, box.X2, box.Y2, tool, 0);
    }
    SetCopyMode();
}

// ---- Field visits --------------------------------------------------------------------------

// Numbers ('S', 'I', 'L', 'W'): edited as a number until the value reads and lies within
// the limits, or the edit is left with Esc. A left click elsewhere (Abbruch, another
// field) that ends an entry the field refuses drops the entry with a beep: the field keeps
// its value and the click acts, so that the form never holds its user in a field. A click
// on OK drops the entry too but does not act: the form would go on with the old value the
// user did not see; the field shows it and is edited again.
void VisitNumberField(TFormRun& run, int i, uint8_t& code) {
    TParamField& f = run.Field(i);
    const float onEntry = f.Value;
    auto leftByClick = [&] {
        if (FieldEndPressButtons() != kMouseLeft) return false;
        f.Value = onEntry;
        SignalBeep();
        if (FieldEndPressInside(CaptionBarButton(run.panel, 1))) {
            NoteFieldEndPress(0);
            WaitMouseButtonsUp();
            return false;
        }
        return true;
    };
    const int16_t col = static_cast<int16_t>(run.ValueTextCol(i));
    const int16_t row = static_cast<int16_t>(run.FieldRow(i));
    for (;;) {
        std::string text = ValueText(run, i);
        // The "#" of layer and tool numbers is a label, not part of the number.
        if ((f.Kind == 'L' || f.Kind == 'W') && !text.empty() && text[0] == '#') text[0] = ' ';
        EditFieldAt(col, row, static_cast<int16_t>(run.ValueWidth(i)), 2, text, kColourBlack, kColourWhite, code);
        int16_t errorPos = 0;
        const float value = EvaluateNumberEntry(text, errorPos);
        f.Value = value;
        const float maximum = f.Maximum, minimum = f.Minimum;
        const bool outside = value > maximum || value < minimum;
        if (outside) {
            if (code == kExitCancel) {
                f.Value = f.Minimum;
                break;
            }
            if (leftByClick()) break;
            if (f.Kind == 'W') f.Value = value > f.Maximum ? f.Maximum : f.Minimum;
            continue;
        }
        // An unreadable entry keeps the user in the field; only Esc (or a view event,
        // which also leaves the edit with 3) or a click elsewhere gets out.
        if (errorPos != 0 && code != kExitCancel && !leftByClick()) continue;
        break;
    }
    if (f.Kind == 'L' && code == 9) {
        uint16_t layer = static_cast<uint16_t>(std::max<int16_t>(0, RoundToInt16(f.Value)));
        if (ChooseLayerHook(layer)) f.Value = layer;
        code = 0;
    }
    if (f.Kind == 'W') {
        if (code == 9) code = 11;
        run.profileTool = RoundToInt16(f.Value);
    }
}

void VisitTextField(TFormRun& run, int i, uint8_t& code) {
    TParamField& f = run.Field(i);
    std::string text = f.TextValue.str();
    EditFieldAt(static_cast<int16_t>(run.ValueTextCol(i)), static_cast<int16_t>(run.FieldRow(i)),
                static_cast<int16_t>(run.ValueWidth(i)), f.Width == 1 ? 1 : 0, text, kColourBlack, kColourWhite, code);
    if (code != kExitCancel) f.TextValue = Cut(text, 16);
}

bool ViewEventTouchesPanel(const TFormRun& run) {
    return ViewEvent != 0 && IsInUpdateRect(run.panel.X1, run.panel.Y1, run.panel.X2 + 1, run.panel.Y2 + 1);
}

// Yes/no fields, and (answering no keys) the fields that are only shown: polls the keys
// and buttons until an exit code is set or a view event touches the panel.
void VisitYesNoField(TFormRun& run, int i, uint8_t& code, bool yesNo) {
    TParamField& f = run.Field(i);
    code = 0;
    NoteFieldEndPress(0);
    WaitMouseButtonsUp();
    DrawFieldValue(run, i, true, true);
    while (code == 0) {
        bool acted = false;
        PollMouseButtons();
        const uint8_t buttons = GetMouseButtons();
        if (buttons != 0) {
            code = buttons == kMiddle ? 9 : buttons == kLeft ? kExitAccept : kExitCancel;
            NoteFieldEndPress(buttons);
            acted = true;
        } else if (KeyPressed()) {
            const uint8_t key = ReadKey();
            switch (key) {
                case 'J': case 'j': case 'O': case 'o': case 'Y': case 'y':
                    if (yesNo) f.Value = 1.0f;
                    break;
                case 'N': case 'n':
                    if (yesNo) f.Value = 0.0f;
                    break;
                case 13: code = kExitAccept; break;
                case 9: code = 5; break;
                case 27: code = kExitCancel; break;
                case 0: TranslateListKey(code); break;
                default: break;
            }
            DrawFieldValue(run, i, true, true);
            acted = true;
        }
        if (ViewEventTouchesPanel(run)) break;
        if (code == 0 && !acted) WaitForMessage();
    }
}

// Choice fields: the field's list at the value position, open unless the form comes back
// to the same field with 2 (the first field of a new form, or right after a pick).
void VisitChoiceField(TFormRun& run, int i, uint8_t& code, bool sameField) {
    TParamField& f = run.Field(i);
    if (!f.ChoiceList) {
        VisitYesNoField(run, i, code, false);
        return;
    }
    TChoiceList& list = *f.ChoiceList;
    list.Column = static_cast<int16_t>(run.ValueTextCol(i));
    list.Row = static_cast<int16_t>(run.FieldRow(i));
    list.Width = static_cast<int16_t>(run.ValueWidth(i));
    list.Selected = RoundToInt16(f.Value);
    // The closed list ends on a view event as the open one does, so that the form sees the
    // repaint at once and draws itself again.
    if (sameField && code == kExitAccept)
        RunClosedList(list, true);
    else
        RunOpenList(list);
    const float selected = list.Selected, minimum = f.Minimum, maximum = f.Maximum;
    f.Value = std::max(minimum, std::min(selected, maximum));
    code = list.ExitCode;
}

void VisitField(TFormRun& run, int i, uint8_t& code, bool sameField) {
    DrawPictureArea(run, i);
    switch (run.Field(i).Kind) {
        case 'S': case 'I': case 'L': case 'W': VisitNumberField(run, i, code); break;
        case 'T': VisitTextField(run, i, code); break;
        case 'B': case 'D': VisitYesNoField(run, i, code, true); break;
        case 'A': VisitChoiceField(run, i, code, sameField); break;
        default: VisitYesNoField(run, i, code, false); break;
    }
    DrawFieldValue(run, i);
}

// The tool chooser: the tool field's tool through ChooseToolHook, back into the field.
void RunToolChooser(TFormRun& run) {
    if (run.toolField < 0) return;
    TParamField& f = run.Field(run.toolField + 1);
    ToolHookToolNumber = RoundToInt16(f.Value);
    ToolHookMode = run.chooserMode;
    ChooseToolHook();
    const int16_t tool = static_cast<int16_t>(static_cast<uint16_t>(ToolHookToolNumber & 0xFFFF));
    f.Value = tool;
    run.profileTool = tool;
    DrawFieldValue(run, run.toolField + 1, false, true);
}

// ---- Layout --------------------------------------------------------------------------------

void LayOutForm(TFormRun& run, int16_t placement) {
    TParamForm& form = *run.form;
    int picW = 0, picH = 0, widest = 0, longest = 0;
    for (int i = 0; i < run.n; ++i) {
        const TParamField& f = form[static_cast<size_t>(i)];
        if (run.toolField < 0 && (f.ToolMarker & 0x0F) == 1) run.toolField = i;
        if (!f.PictureName.empty()) {
            picW = std::max<int>(picW, f.PictureWidth);
            picH = std::max<int>(picH, f.PictureHeight);
        }
        widest = std::max<int>(widest, f.Width);
        longest = std::max<int>(longest, static_cast<int>(f.Caption.size()));
    }
    if (run.toolField >= 0) {
        const TParamField& t = form[static_cast<size_t>(run.toolField)];
        run.profileTool = RoundToInt16(t.Value);
        run.chooserMode = static_cast<uint8_t>(t.ToolMarker / 16);
    }
    run.maxWidth = std::clamp(widest, 8, 16);
    // A value column as wide as the widest value a field shows, so that no digit or item
    // is cut: a number wider than its field, a choice's longest item.
    for (int i = 1; i <= run.n; ++i) run.maxWidth = std::max(run.maxWidth, ShownWidth(run, i));
    run.maxWidth = std::min(run.maxWidth, kWidestValue);
    for (int i = 1; i <= run.n; ++i)
        run.valueWidth[i - 1] = std::clamp(std::max<int>(run.Field(i).Width, ShownWidth(run, i)), 1, run.maxWidth);
    run.maxCaption = std::max(longest, 15);
    const int captionLength = static_cast<int>(run.caption.size());
    if (captionLength > run.maxCaption + run.maxWidth) run.maxCaption = captionLength - run.maxWidth;
    // The title is drawn in the caption font up to the caption bar's buttons (60 pixels):
    // a title wider there than its count of cells widens the form to it.
    std::string title = run.caption;
    TrimTrailingBlanks(title);
    const int titleCells = (GetLabelTextWidth(title) + 60 + 7) / 8;
    if (titleCells > run.maxCaption + 3 + run.maxWidth) run.maxCaption = titleCells - 3 - run.maxWidth;

    for (int i = 0; i < run.n; ++i) {
        TParamField& f = form[static_cast<size_t>(i)];
        f.TextValue = Cut(f.TextValue.str(), static_cast<size_t>(run.maxWidth));
        run.savedText[i] = f.TextValue;
        run.savedValue[i] = f.Value;
    }

    const bool picture = picW >= 2 && picH >= 2;
    int picCols = picture ? (picW + 7) / 8 : 0;
    if (run.toolField >= 0) picCols += 13;
    if (run.maxCaption < picCols - run.maxWidth - 2) run.maxCaption = picCols - run.maxWidth - 2;
    run.picRows = picture ? (picH + 15) / 16 : 0;
    if (run.toolField >= 0) run.picRows = std::max(run.picRows, 9);

    run.rows = run.n + 3 + run.picRows;
    const int w = (run.maxCaption + 3 + run.maxWidth) * 8;
    const int h = run.rows * 16 - 8;
    int16_t cx = 0, cy = 0;
    GetScreenCentre(cx, cy);
    const int left = GraphicArea.X1, top = GraphicArea.Y1;
    const int centreX = cx - w / 2;
    const int middleY = (cy / 16 - run.rows / 2) * 16;
    int x = centreX, y = middleY;
    switch (placement) {
        case 1: x = left; y = top; break;
        case 2: x = centreX; y = top; break;
        case 3: x = ScreenWidth - w; y = top; break;
        case 4: x = left; y = middleY; break;
        case 6: x = ScreenWidth - w; y = middleY; break;
        case 7: x = left; y = ScreenHeight - h; break;
        case 8: x = centreX; y = ScreenHeight - h; break;
        case 9: x = ScreenWidth - w; y = ScreenHeight - h; break;
        default: break;
    }
    x = x / 8 * 8;  // toward zero, as the cells are counted
    y = y / 16 * 16;
    run.panel = TPopupPanel{};
    run.panel.X1 = static_cast<int16_t>(x);
    run.panel.Y1 = static_cast<int16_t>(y);
    run.panel.X2 = static_cast<int16_t>(x + w);
    run.panel.Y2 = static_cast<int16_t>(y + h);
    run.panel.TextX = static_cast<int16_t>(x + 8);
    run.panel.TextY = static_cast<int16_t>(y + 38);
    run.panel.Rows = static_cast<int16_t>(run.rows);
    run.panel.CellAligned = 1;
}

// Every text of the laid-out form with its room: the title up to the caption bar's
// buttons (DrawDialogFrame keeps 60 pixels), each caption up to its value frame, each
// value within its frame.
TDialogLayout DescribeLayout(TFormRun& run) {
    TDialogLayout layout;
    layout.Panel = TScreenRect{1, run.panel.X1, run.panel.Y1, run.panel.X2, run.panel.Y2};
    std::string title = run.caption;
    TrimTrailingBlanks(title);
    layout.Texts.push_back({title, 0, run.panel.X2 - run.panel.X1 - 60, TDialogFont::Label});
    for (int i = 1; i <= run.n; ++i) {
        const int frameLeft = (run.ValueCol() - 1) * 8 + 6;
        layout.Texts.push_back({run.Field(i).Caption.str(), run.CaptionCol() * 8, frameLeft});
        layout.Texts.push_back({WholeValueText(run, i), run.ValueTextCol(i) * 8, run.panel.X2 - 6});
    }
    return layout;
}

// The form and its current field, for PickFormRow.
struct TFormClick {
    TFormRun* run = nullptr;
    int* current = nullptr;
};

// The row under the click (below the picture area) becomes the current field; true when
// the click lies in the rows' part of the panel.
bool PickFormRow(void* click, const TPanelClickPlace& at) {
    TFormClick& c = *static_cast<TFormClick*>(click);
    const TPopupPanel& p = c.run->panel;
    const int top = p.Y1 + 16 * (c.run->picRows + 2);
    if (!(p.X1 < at.X && at.X < p.X2 && top < at.Y && at.Y < p.Y2)) return false;
    *c.current = std::clamp(1 + (at.Y - top) / 16, 1, c.run->n);
    return true;
}

// The click tests of one round, on the open inside of each rectangle. Changes the exit
// code and the current field; a click on the caption bar drags the form. An exit button
// leaves the mouse button down (RunParameterForm waits for it unless count + 128).
void TestFormClick(TFormRun& run, int& current, uint8_t& code) {
    TFormClick target{&run, &current};
    TPanelClick click{.Buttons = {{CaptionBarButton(run.panel, 1), 8},
                                  {CaptionBarButton(run.panel, 0), kExitCancel},
                                  {ArrowRect(run), 10}},
                      .Edges = ClickEdges::Excluded,
                      .WaitAfterExit = false,
                      .Panel = run.draggable ? &run.panel : nullptr,
                      .Context = &target,
                      .PickField = PickFormRow};
    click.Buttons[2].Rect.Visible = run.arrowButton == 1 || run.arrowButton == 2;
    if (HandlePanelClick(click, code) != PanelClickPart::Nothing) return;
    // The profile box ends above the rows, so that it may be tested after them.
    if (run.profileTool >= 0 && run.picRows > 0 && StrictlyInside(ProfileRect(run), CursorX, CursorY)) code = 11;
}

// Moves the current field by the exit code; true when the form ends.
bool MoveByExitCode(TFormRun& run, int& current, uint8_t& code) {
    switch (code) {
        case 1: code = kExitAccept; return false;
        case 2:
            ++current;
            return current > run.n;
        case 4:
        case 7: current = std::max(current - 1, 1); return false;
        case 5:
        case 6: current = std::min(current + 1, run.n); return false;
        case 11:
            RunToolChooser(run);
            code = 0;
            return false;
        case 3:
        case 8:
        case 9:
        case 10: return true;
        default: return false;  // 0, 12 ... 17 and the editing codes of text fields
    }
}

// One opening of the form: from drawing it to restoring the screen under it.
void RunOpenForm(TFormRun& run, int& current, uint8_t& code, uint8_t& rememberedEvent) {
    TrimTrailingBlanks(run.caption);
    SaveUnderPanel(run.panel.X1, run.panel.X2, run.panel.Y1, run.panel.Rows, run.panel.SavedScreen);
    DrawForm(run);
    ViewEvent = 0;
    SwitchToArrowCursor();
    current = 1;
    code = kExitAccept;
    int lastVisited = 1;
    const uint16_t savedCommand = CommandCode;
    NoteFieldEndPress(0);  // a press noted before the form opened is not one of its clicks
    WaitMouseButtonsUp();
    for (;;) {
        const uint8_t entered = code;
        VisitField(run, current, code, lastVisited == current);
        lastVisited = current;
        bool viewEnded = false;
        if (ViewEvent != 0) {
            if (ViewEventTouchesPanel(run)) {
                rememberedEvent = ViewEvent;
                ViewEvent = 0;
                DrawForm(run);
            }
            ViewEvent = 0;
            code = 0;
            viewEnded = true;
        }
        ReadMouseAfterField();  // a click that ended the field counts though it is over
        const bool leftDown = MouseButtons == kLeft;
        if (leftDown) TestFormClick(run, current, code);
        CommandCode = savedCommand;
        const TParamField& left = run.Field(std::min(lastVisited, run.n));
        bool ends = MoveByExitCode(run, current, code);
        if (left.Kind == 'D' && left.Value == 1.0f) ends = true;
        if (run.outsideClickEnds && leftDown) {
            const TPopupPanel& p = run.panel;
            if (CursorX < p.X1 || CursorX > p.X2 || CursorY < p.Y1 || CursorY > p.Y2) ends = true;
        }
        if (ends) break;
        // A field that only the view event ended is entered again as it stood: a closed
        // choice list stays closed, an open one opens again.
        if (viewEnded && code == 0 && current == lastVisited) code = entered;
    }
    ClosePanel(run.panel);
}

}  // namespace

// ---- Forms ----------------------------------------------------------------------------------

void RunParameterForm(const std::string& caption, TParamForm& form, int16_t count, int16_t placement,
                      int16_t arrowButton, uint8_t& exitCode) {
    exitCode = kExitCancel;
    // A count of 64 has no fields in its low 6 bits; the form is empty as well.
    if ((count & 127) == 0 || (count & 63) == 0) {
        WaitMouseButtonsUp();
        return;
    }
    const uint16_t savedCommand = CommandCode;
    HideSoftwareCursor();
    TFormRun run;
    run.form = &form;
    run.caption = caption;
    run.draggable = placement != 0;
    run.outsideClickEnds = count >= 128;
    run.n = std::min(count & 63, kParamFormFields);  // the form has room for 20 fields only
    run.arrowButton = arrowButton;
    LayOutForm(run, placement);
    DialogLaidOutTestSeam(DescribeLayout(run));

    const uint8_t startEvent = ViewEvent;
    uint8_t rememberedEvent = 0;
    int current = 1;
    uint8_t code = kExitAccept;
    do {
        RunOpenForm(run, current, code, rememberedEvent);
        if (ViewEvent != 0) rememberedEvent = ViewEvent;
    } while (ViewEvent != 0);
    CommandCode = savedCommand;

    ViewEvent = rememberedEvent != 0 ? rememberedEvent : startEvent;
    for (TParamField& f : form) {
        f.Decimals = 0;
        if (f.Kind == 'A' && f.ChoiceList) {
            delete f.ChoiceList;
            f.ChoiceList = nullptr;
        }
    }
    if (code > 8 && current >= 1 && current <= kParamFormFields) form[static_cast<size_t>(current - 1)].Decimals = code;
    TParamField& results = form[kParamFormFields - 1];
    results.Minimum = static_cast<float>(current);
    results.Decimals = code;
    results.Width = 0;
    if (code == kExitCancel) {
        for (int i = 0; i < run.n; ++i) {
            form[static_cast<size_t>(i)].TextValue = run.savedText[i];
            form[static_cast<size_t>(i)].Value = run.savedValue[i];
        }
    } else {
        for (int i = 0; i < run.n; ++i) {
            const TParamField& f = form[static_cast<size_t>(i)];
            if (f.TextValue.str() != run.savedText[i].str() || f.Value != run.savedValue[i]) results.Width = 1;
        }
    }
    if (!run.outsideClickEnds) WaitMouseButtonsUp();
    exitCode = code;
}

void RunParameterFormAt(const std::string& caption, TParamForm& form, int16_t count, const std::string& pictureName,
                        int16_t pictureWidth, int16_t pictureHeight, int16_t placement) {
    const int n = std::min(count & 127, kParamFormFields);
    for (int i = 0; i < n; ++i) {
        TParamField& f = form[static_cast<size_t>(i)];
        f.PictureName = pictureName;
        f.PictureWidth = pictureWidth;
        f.PictureHeight = pictureHeight;
        f.ToolMarker = 0;
    }
    uint8_t exitCode = 0;
    RunParameterForm(caption, form, count, placement == 1 ? 5 : placement, 0, exitCode);
}

void RunParameterFormPictured(const std::string& caption, TParamForm& form, int16_t count,
                              const std::string& pictureName, int16_t pictureWidth, int16_t pictureHeight) {
    RunParameterFormAt(caption, form, count, pictureName, pictureWidth, pictureHeight, 1);
}

void RunParameterFormPlain(const std::string& caption, TParamForm& form, int16_t count) {
    RunParameterFormAt(caption, form, count, "", 0, 0, 1);
}

void EditValuesForm(const std::string& caption, const std::string& label1, float& value1, const std::string& label2,
                    float& value2, const std::string& label3, float& value3, const std::string& label4,
                    float& value4, uint8_t count, uint8_t& exitCode) {
    TParamForm form{};
    const std::string labels[4] = {label1, label2, label3, label4};
    float* values[4] = {&value1, &value2, &value3, &value4};
    for (size_t i = 0; i < 4; ++i) {
        form[i] = MakeParamField(labels[i], 'S', 8, *values[i], -9999.999f, 9999.999f, 3);
    }
    // Only four fields are filled: a larger count would run empty rows.
    const int16_t n = static_cast<int16_t>(std::min(count & 127, 4) | (count & 128));
    RunParameterFormAt(caption, form, n, "", 0, 0, 1);
    for (size_t i = 0; i < 4; ++i) *values[i] = form[i].Value;
    exitCode = ExitCode(form);
}

// ---- Field builders ------------------------------------------------------------------------------

TParamField MakeParamField(const std::string& caption, char kind, uint8_t width, float value, float minimum,
                           float maximum, uint8_t decimals) {
    TParamField f;
    f.Caption = caption;
    f.Kind = kind;
    f.Width = width;
    f.Value = value;
    f.Minimum = minimum;
    f.Maximum = maximum;
    f.Decimals = decimals;
    return f;
}

TParamField MakeYesNoField(const std::string& caption, bool on, uint8_t width) {
    return MakeParamField(caption, 'B', width, on ? 1.0f : 0.0f, 0, 1);
}

TParamField MakeTextField(const std::string& caption, uint8_t width, const std::string& text) {
    TParamField f = MakeParamField(caption, 'T', width, 0, 0, 0);
    f.TextValue = text;
    return f;
}

TParamField MakeChoiceField(const std::string& caption, float value, const std::vector<std::string>& items,
                            uint8_t width, TChoiceSetup setup) {
    const int count = static_cast<int>(items.size());
    if (setup == TChoiceSetup::Clamped) value = static_cast<float>(std::clamp(static_cast<int>(value), 1, count));
    TParamField f = MakeParamField(caption, 'A', width, value, 1, static_cast<float>(count));
    TChoiceList* list = NewChoiceList();
    for (int i = 0; i < count && i < kChoiceListItems; ++i) list->Items[i] = items[static_cast<size_t>(i)];
    if (setup == TChoiceSetup::Clamped) {
        list->Width = width;
        list->Selected = static_cast<int16_t>(value);
    }
    f.ChoiceList = list;
    return f;
}

// ---- Choice lists ------------------------------------------------------------------------------

TChoiceList* NewChoiceList() { return new TChoiceList{}; }

namespace {

// Item j of the open list in `width` cells from text column `column`.
void DrawListItem(const TChoiceList& list, int column, int width, int j) {
    WriteTextAt(static_cast<int16_t>(column), static_cast<int16_t>(list.Row + j),
                PadRight(list.Items[j - 1].str(), static_cast<size_t>(width)), kColourWhite, kColourBlack,
                j == list.Selected);
    SetCopyMode();
}

void RunOpenList(TChoiceList& list) {
    // As wide as the field, or as the longest item; moved left where it would leave the window.
    int width = std::clamp<int>(list.Width, 0, kChoiceItemLength);
    for (const auto& item : list.Items) width = std::max(width, static_cast<int>(item.size()));
    const int column = std::max(0, std::min<int>(list.Column, (ScreenWidth - 5) / 8 - width));
    int n = 0;
    while (n < kChoiceListItems && !list.Items[n].empty()) ++n;
    if (n == 0) return;

    HideSoftwareCursor();
    const uint8_t savedShape = CursorShape;
    CursorShape = kArrowShapeSaved;
    const int x1 = 8 * column - 5, x2 = x1 + 8 * width + 10;
    // The drop-down reaches below its last item, so that the save-under covers it.
    const int y1 = 16 * (list.Row + 1), y2 = 16 * (list.Row + n + 1) + 2;
    platform::Bitmap* under = nullptr;
    SaveScreenRect(x1, y1, x2, y2, under);
    // Noted last, after the save-under of the form beneath: a repaint of the whole window
    // takes it anew in turn, and the list, ended by the repaint, puts back what it drew.
    NoteSaveUnder(under, x1, y1);
    FillRectangleRgb(x1, y1, x2, y2, platform::MakeColour(255, 255, 255));
    for (int j = 1; j <= n; ++j) DrawListItem(list, column, width, j);
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawColour(kColourBlack);
    DrawFrameRect(x1, y1, x2, y2);
    SetCopyMode();

    WaitMouseButtonsUp();
    list.ExitCode = 0;
    bool hit = false;
    auto select = [&](int j) {
        const int before = list.Selected;
        list.Selected = static_cast<int16_t>(j);
        if (before >= 1 && before <= n) DrawListItem(list, column, width, before);
        DrawListItem(list, column, width, j);
    };
    while (list.ExitCode == 0 && ViewEvent == 0) {
        RunDialogTrackStep();
        if (MouseButtons == kLeft) {
            for (int j = 1; j <= n; ++j) {
                if (8 * column <= CursorX && CursorX <= 8 * (column + width) &&
                    16 * (list.Row + j) <= CursorY && CursorY <= 16 * (list.Row + j + 1)) {
                    if (j != list.Selected) select(j);
                    hit = true;
                    break;
                }
            }
        }
        if (LastKeyCode != 255) {
            if (LastKeyExtended != 0) {
                if (LastKeyCode == 72) {
                    if (list.Selected <= 1) list.ExitCode = 4; else select(list.Selected - 1);
                } else if (LastKeyCode == 80) {
                    if (list.Selected >= n) list.ExitCode = 5; else select(list.Selected + 1);
                } else {
                    list.ExitCode = ListKeyCode(LastKeyCode);
                }
            } else if (LastKeyCode == 9) {
                list.ExitCode = 5;
            }
        }
        if (list.ExitCode == 0) {
            if (MouseButtons == kLeft || MouseButtons == kMiddle) list.ExitCode = kExitAccept;
            else if (MouseButtons == kRight || MouseButtons == 6) list.ExitCode = kExitCancel;
        }
    }
    if (hit) {
        WaitMouseButtonsUp();
        if (list.ExitCode == kExitAccept) list.ExitCode = 1;
    }
    CursorShape = savedShape;
    HideSoftwareCursor();
    RestoreAndFreeScreenRect(x1, y1, under);
}

void RunClosedList(TChoiceList& list, bool viewEventEnds) {
    const int width = std::clamp<int>(list.Width, 0, kChoiceItemLength);
    const int16_t item = list.Selected;
    const std::string text =
        item >= 1 && item <= kChoiceListItems ? Cut(list.Items[item - 1].str(), static_cast<size_t>(width)) : "";
    WriteTextAt(list.Column, list.Row, PadRight(text, static_cast<size_t>(width)), kColourWhite, kColourBlack, true);
    SetCopyMode();
    list.ExitCode = 0;
    WaitMouseButtonsUp();
    while (list.ExitCode == 0 && !(viewEventEnds && ViewEvent != 0)) {
        RunDialogTrackStep();
        if (LastKeyCode != 255) {
            if (LastKeyExtended != 0) {
                if (LastKeyCode == 80) list.ExitCode = 5;
                else if (LastKeyCode == 72) list.ExitCode = 4;
                else list.ExitCode = ListKeyCode(LastKeyCode);
            } else if (LastKeyCode == 9) {
                list.ExitCode = 5;
            }
        }
        if (list.ExitCode == 0) {
            if (MouseButtons == kLeft || MouseButtons == kMiddle) list.ExitCode = 5;
            else if (MouseButtons == kRight || MouseButtons == 6) list.ExitCode = kExitCancel;
        }
    }
}

}  // namespace

void RunChoiceList(TChoiceList& list, bool open) {
    if (open)
        RunOpenList(list);
    else
        RunClosedList(list, false);
}

void ResetParamForms() {
    ToolHookToolNumber = 0;
    ToolHookMode = 0;
}

}  // namespace zevo
