/*
 * Edits the settings record of serial signs in a form driven by the table kRows, which ties a text
 * row to a caption, an editor kind, a field offset and limits. EditSerialSignSettings loops:
 * EditRow edits the current row and returns an exit code, TakeClick may turn that code into a
 * button or another row, and NextRow or PreviousRow pick the next stop. Values are drawn through
 * ShowRow, the shared bottom line through ShowHint. The caller's record is changed in place, so a
 * copy taken on entry undoes the edits on cancel. Two small menus serve the border and fill-order
 * rows.
 */
#include "signs/SerialSignSettings.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "platform/Dc.h"
#include "text/FontList.h"
#include "text/LayerChoicePanel.h"
#include "text/TextModeChoosers.h"
#include "ui/ChoiceMenus.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/Questions.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

int16_t Short(int v) { return static_cast<int16_t>(v); }

constexpr int16_t kPanelWidth = 336;
constexpr int16_t kPanelHeight = 512;
constexpr int16_t kCaptionColumn = 2;
constexpr int16_t kValueColumn = 31;
constexpr int16_t kValueWidth = 8;
constexpr int16_t kFirstRow = 2;
constexpr int16_t kLastRow = 28;
constexpr int16_t kHintRow = 30;
// The order of these values matters: the form's loop takes codes from kExitConfirm up as the end
// of the form, so the codes that move between rows must stay below it.
constexpr uint8_t kExitConfirm = 8;
constexpr uint8_t kExitF2 = 9;
constexpr uint8_t kExitPageDown = 6;
constexpr uint8_t kExitPageUp = 7;
constexpr uint8_t kExitDownOrTab = 5;  // Down; Tab in the one-key fields
constexpr uint8_t kExitUp = 4;
constexpr uint16_t kColourValueBack = kColourWhite;
constexpr uint16_t kColourValueText = kColourBlack;

// How a row is edited and shown.
enum class RowKind : uint8_t { Number, Integer, Alignment, FillOrder, BorderKind, Layer, Case, Font };

// One row of the form. Offset counts bytes from the start of TSerialSignParams and must fit Kind:
// a Number row reads a float there, an Integer or Layer row an int16_t. Minimum and Maximum serve
// the Number and Integer kinds; the others carry 0.
struct TRowSpec {
    int16_t Row;
    int16_t Caption;
    RowKind Kind;
    size_t Offset;  // of the field in TSerialSignParams
    float Minimum, Maximum;
};

// Start of each nested record. Adding a member's own offset gives its distance from the start of
// the whole settings record.
constexpr size_t kTemplate = offsetof(TSerialSignParams, Template);
constexpr size_t kMarginsAt = offsetof(TSerialSignParams, Margins);

// Row numbers missing here, such as 6 and 12, are gaps: RowSpec answers nullptr for them and the
// navigation steps over them. A new row needs a number from kFirstRow to kLastRow to be reached by
// the keys.
constexpr TRowSpec kRows[] = {
    {2, 1177, RowKind::Number, offsetof(TSerialSignParams, Width), 0.1f, 1000.0f},
    {3, 1178, RowKind::Number, offsetof(TSerialSignParams, Height), 0.1f, 1000.0f},
    {4, 1179, RowKind::Number, offsetof(TSerialSignParams, GapX), 0.0f, 1000.0f},
    {5, 1180, RowKind::Number, offsetof(TSerialSignParams, GapY), 0.0f, 1000.0f},
    {7, 1181, RowKind::Number, kMarginsAt + offsetof(TWorldRect, X1), 0.0f, 49.99f},
    {8, 1182, RowKind::Number, kMarginsAt + offsetof(TWorldRect, Y1), 0.0f, 49.99f},
    {9, 1183, RowKind::Number, kMarginsAt + offsetof(TWorldRect, X2), 0.0f, 49.99f},
    {10, 1184, RowKind::Number, kMarginsAt + offsetof(TWorldRect, Y2), 0.0f, 49.99f},
    {11, 1185, RowKind::Alignment, kTemplate + offsetof(TTextLine, Alignment), 0, 0},
    {13, 1186, RowKind::Integer, offsetof(TSerialSignParams, Count), 1, 900},
    {14, 1187, RowKind::Integer, offsetof(TSerialSignParams, LinesPerSign), 1, 20},
    {15, 3524, RowKind::FillOrder, offsetof(TSerialSignParams, FillOrder), 0, 0},
    {17, 1188, RowKind::BorderKind, offsetof(TSerialSignParams, BorderKind), 0, 0},
    {18, 1189, RowKind::Layer, offsetof(TSerialSignParams, BorderLayer), 0, 0},
    {20, 1190, RowKind::Case, kTemplate + offsetof(TTextLine, Case), 0, 0},
    {21, 1191, RowKind::Font, kTemplate + offsetof(TTextLine, FontFile), 0, 0},
    {22, 1192, RowKind::Number, kTemplate + offsetof(TTextLine, Height), 0.1f, 100.0f},
    {23, 1193, RowKind::Number, kTemplate + offsetof(TTextLine, WidthFactor), -10.0f, 10.0f},
    {24, 1194, RowKind::Number, kTemplate + offsetof(TTextLine, Width), -999.0f, 999.0f},
    {25, 1195, RowKind::Number, kTemplate + offsetof(TTextLine, Slant), -45.0f, 45.0f},
    {26, 1196, RowKind::Number, kTemplate + offsetof(TTextLine, Spacing), 0.0f, 10.0f},
    {27, 1197, RowKind::Number, kTemplate + offsetof(TTextLine, LineSpacing), 0.0f, 100.0f},
    {28, 1198, RowKind::Layer, kTemplate + offsetof(TTextLine, Layer), 0, 0},
};

// The framed boxes: first and last row.
constexpr int16_t kBoxes[][2] = {{2, 6}, {7, 12}, {13, 16}, {17, 19}, {20, 29}};

const TRowSpec* RowSpec(int16_t row) {
    for (const TRowSpec& r : kRows)
        if (r.Row == row) return &r;
    return nullptr;
}

// State of one run of the form. P refers to the caller's record, so an accepted edit is in it at
// once. Ok and Cancel are filled while the frame is drawn and tested by TakeClick. Cancelled
// carries the cancel of a layer chooser out to the form's loop.
struct TForm {
    TSerialSignParams& P;
    TPopupPanel Panel;
    TScreenRect Ok, Cancel;
    bool Cancelled = false;
};

uint8_t* Field(TSerialSignParams& p, size_t offset) { return reinterpret_cast<uint8_t*>(&p) + offset; }

// Copies the bytes instead of casting the pointer, which avoids the language's aliasing and
// alignment limits. The offset must be that of a float.
float GetFloat(TSerialSignParams& p, size_t offset) {
    float v = 0;
    std::memcpy(&v, Field(p, offset), sizeof v);
    return v;
}
void SetFloat(TSerialSignParams& p, size_t offset, float v) { std::memcpy(Field(p, offset), &v, sizeof v); }
int16_t GetShort(TSerialSignParams& p, size_t offset) {
    int16_t v = 0;
    std::memcpy(&v, Field(p, offset), sizeof v);
    return v;
}
void SetShort(TSerialSignParams& p, size_t offset, int16_t v) { std::memcpy(Field(p, offset), &v, sizeof v); }

// Text as long as the width or longer comes back whole, not cut. "900" in width 8 gets five blanks
// in front.
std::string RightAligned(const std::string& text, size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The result has exactly width characters, cut or padded, so a short value written over a longer
// one leaves no remains on the screen.
std::string Fitted(const std::string& text, size_t width) {
    std::string t = text.substr(0, width);
    t.resize(width, ' ');
    return t;
}

int16_t BorderKindMessage(int16_t kind) {
    switch (kind) {
        case 0: return 3318;
        case 1: return 1858;
        case 2: return 3346;
        case 3: return 3347;
        default: return 3436;
    }
}

// Whether the row can be entered: the border layer only with a border.
bool Enterable(const TForm& f, int16_t row) {
    // Refusing rows without a table entry is what lets EditRow use the result of RowSpec
    // unchecked.
    if (RowSpec(row) == nullptr) return false;
    return row != 18 || f.P.BorderKind > kBorderNone;
}

// Builds the text by the row's kind, then writes it over all cells of the value. Rows 23 and 24
// are alternatives: Template.Kind is 'V' when the width factor is in force and 'B' when the fixed
// width is, and the row in force is highlighted.
void ShowRow(TForm& f, int16_t row) {
    const TRowSpec* spec = RowSpec(row);
    if (spec == nullptr) return;
    TSerialSignParams& p = f.P;
    std::string text;
    uint16_t back = kColourValueBack, fore = kColourValueText;
    bool highlighted = false;
    switch (spec->Kind) {
        case RowKind::Number:
            text = FormatNumber(kValueWidth, 3, GetFloat(p, spec->Offset));
            if (row == 23) highlighted = p.Template.Kind == 'V';
            if (row == 24) highlighted = p.Template.Kind == 'B';
            break;
        case RowKind::Integer: text = RightAligned(std::to_string(GetShort(p, spec->Offset)), kValueWidth); break;
        case RowKind::Alignment: GetTextModeMessage(p.Template.Alignment, text); break;
        case RowKind::FillOrder: text = GetMessageText(p.FillOrder == 0 ? 360 : 362, kValueWidth); break;
        case RowKind::BorderKind: text = GetMessageText(BorderKindMessage(p.BorderKind), kValueWidth); break;
        case RowKind::Layer: {
            const int16_t layer = GetShort(p, spec->Offset);
            text = RightAligned(std::to_string(layer), kValueWidth);
            // The number stands on the colour of its pen, with a text colour picked to go with
            // that pen. Without a border row 18 loses its digits but keeps the coloured field.
            back = GetPenColour(layer);
            fore = GetTextColourForPen(layer);
            if (row == 18 && p.BorderKind <= kBorderNone) text = std::string(kValueWidth, ' ');
            break;
        }
        case RowKind::Case: text = YesNoText(p.Template.Case == 'K' ? 'J' : 'N'); break;
        case RowKind::Font: text = GetFileNamePart(p.Template.FontFile.str(), 'N'); break;
    }
    WriteTextAt(kValueColumn, row, Fitted(text, kValueWidth), back, fore, highlighted);
    SetCopyMode();
}

// The layer rows' key hint and the count of signs share this line. Padding to 38 cells wipes the
// text that stood there before.
void ShowHint(const std::string& text) {
    const std::string shown = FitTextToCells(text, 8 * kCaptionColumn, 16 * kHintRow + 4, 38);
    WriteTextAt(kCaptionColumn, kHintRow, Fitted(shown, 38), kColourFace, kColourBlack, false);
    SetCopyMode();
}

void ShowSignsThatFit(TForm& f) {
    const TSignGrid grid = SerialSignGrid(f.P, PlateRect);
    // Multiplied in 64 bits so that a large grid does not overflow. The display is capped to fit
    // four cells: 120 columns by 100 rows show as 9999.
    const int64_t cells = int64_t{grid.Columns} * grid.Rows;
    ShowHint(GetMessageText(kMsgSignsThatFit, -30) + " " + RightAligned(std::to_string(std::min<int64_t>(cells, 9999)), 4));
}

void DrawForm(TForm& f) {
    // Must come first: it sets the rectangles of the two buttons, and the boxes and rows are
    // painted on top of its frame.
    DrawDialogFrame(f.Panel, GetMessageText(kMsgSettingsCaption, -40), 0, f.Ok, f.Cancel);
    for (const auto& box : kBoxes) {
        // A text row is 16 pixels high, so the box {2, 6} runs from y 34 to y 114.
        DrawPanelEdge(f.Panel.X1 + 8, 16 * box[0] + 2, f.Panel.X2 - 8, 16 * box[1] + 18);
    }
    for (const TRowSpec& r : kRows) {
        WriteTextAt(kCaptionColumn, r.Row, Fitted(MessageInCells(r.Caption, kCaptionColumn, r.Row, 28), 28),
                    kColourFace, kColourBlack, false);
        DrawTextFieldFrame(kValueColumn, r.Row, kValueWidth);
        ShowRow(f, r.Row);
    }
    SetCopyMode();
    ShowSignsThatFit(f);
}

// The rules after a value was edited (not after a cancel).
void AfterEdit(TForm& f, int16_t row, float before, uint8_t exitCode) {
    TSerialSignParams& p = f.P;
    // Lines per sign or text height may have made the text block too high. The message only
    // informs; the new value stays.
    if (row == 14 || row == 22) {
        if (!TextBlockFits(p)) ShowErrorMessage(kMsgTextBlockTooHigh);
    } else if (row == 23) {
        const float now = p.Template.WidthFactor;
        // Width factor and fixed width exclude each other: accepting one sets the other to 0 and
        // switches Template.Kind. Moving through the row with an arrow key and the same value
        // switches nothing, while Enter takes even an unchanged value as the choice of this mode.
        // A factor closer to 0 than 0.01 is refused and the stored one put back, with Kind left
        // alone.
        if (now != before || exitCode == kExitAccept) {
            if (std::fabs(now) < 0.01f) {
                ShowWarning(GetMessageText(kMsgValueTooSmall, -40));
                p.Template.WidthFactor = before;
            } else {
                p.Template.Width = 0;
                p.Template.Kind = 'V';
            }
        }
    } else if (row == 24) {
        const float now = p.Template.Width;
        if (now != before || exitCode == kExitAccept) {
            if (std::fabs(now) < 0.1f) {
                ShowWarning(GetMessageText(kMsgValueTooSmall, -40));
                p.Template.Width = before;
            } else {
                p.Template.WidthFactor = 0;
                p.Template.Kind = 'B';
                // The margins are percentages of the sign's width. With width 100 and margins 10
                // and 5, 85 remains, so a fixed width of 90 brings the message but is kept.
                const float w = p.Width;
                if (w - w * (p.Margins.X1 + p.Margins.X2) / 100.0f < now) ShowErrorMessage(kMsgFixedWidthTooWide);
            }
        }
    }
    // Both width rows are redrawn, since an edit of one can zero the other and move the highlight.
    ShowRow(f, 23);
    ShowRow(f, 24);
    ShowRow(f, row);
    ShowSignsThatFit(f);
}

// A chooser row: Space or F2 opens the chooser and the row stays; any other exit moves on.
uint8_t EditChooserRow(TForm& f, const TRowSpec& spec) {
    TSerialSignParams& p = f.P;
    for (;;) {
        char key = 0;
        uint8_t exitCode = 0;
        WriteTextAt(kValueColumn, spec.Row, Fitted("", kValueWidth), kColourBlack, kColourWhite, false);
        ShowRow(f, spec.Row);
        // The key is read in the cell left of the value, column 30, because the value itself is
        // chosen and not typed.
        EditKeyField(key, " ", Short(kValueColumn - 1), spec.Row, exitCode);
        WriteTextAt(Short(kValueColumn - 1), spec.Row, " ", kColourFace, kColourBlack, false);
        // F2 has to be used up here: its code 9 would end the form if it reached the main loop.
        if (key != ' ' && exitCode != kExitF2) return exitCode;
        // The chooser opens at the value column, one text row down: row 11 gives x 248 and y 192.
        const int16_t x = Short(8 * kValueColumn), y = Short(16 * (spec.Row + 1));
        switch (spec.Kind) {
            case RowKind::Alignment: {
                uint8_t alignment = p.Template.Alignment;
                RunTextAlignmentPanel(GetMessageText(1199, -40), alignment, x, y);
                p.Template.Alignment = alignment;
                break;
            }
            case RowKind::FillOrder: ChooseFillOrder(x, y, p.FillOrder); break;
            case RowKind::BorderKind: {
                int16_t kind = p.BorderKind;
                ChooseBorderKind(x, y, kind);
                p.BorderKind = kind;
                // The border layer's number appears or vanishes with the border kind, so its row
                // is redrawn too.
                ShowRow(f, 18);
                break;
            }
            case RowKind::Font: {
                const std::string chosen = ChooseFont(p.Template.FontFile.str());
                // A name the 12-character field cannot hold would point at another file.
                if (!chosen.empty() && chosen.size() <= 12) p.Template.FontFile = chosen;
                break;
            }
            default: break;
        }
        ShowRow(f, spec.Row);
    }
}

// A layer row: PgDn lowers, PgUp raises up to MaxLayer, F2 chooses; a chooser left without
// a choice cancels the whole form.
uint8_t EditLayerRow(TForm& f, const TRowSpec& spec) {
    ShowHint(GetMessageText(kMsgLayerRowHint, -40));
    // Editing runs on a local copy brought into range. The record is written once, after the loop,
    // so a cancel leaves the stored layer alone.
    int16_t layer = std::clamp<int16_t>(GetShort(f.P, spec.Offset), 0, MaxLayer);
    uint8_t exitCode = 0;
    for (;;) {
        EditSmallIntField(layer, MaxLayer, 0, kValueWidth, kValueColumn, spec.Row, exitCode);
        if (exitCode == kExitPageDown) {
            // PgDn and PgUp change the layer and stay on the row, unlike in the other rows, where
            // they move. At 0 or MaxLayer the value stops.
            layer = Short(std::max(0, layer - 1));
        } else if (exitCode == kExitPageUp) {
            layer = Short(std::min<int>(MaxLayer, layer + 1));
        } else if (exitCode == kExitF2) {
            uint16_t chosen = static_cast<uint16_t>(layer);
            if (!ChooseLayer(chosen)) {
                f.Cancelled = true;
                return kExitCancel;
            }
            // Capped while still an int, so the unsigned answer of the chooser fits the signed
            // field.
            layer = Short(std::min<int>(chosen, MaxLayer));
        } else {
            break;
        }
    }
    if (exitCode != kExitCancel) SetShort(f.P, spec.Offset, layer);
    ShowRow(f, spec.Row);
    // Puts the count of signs back over the key hint.
    ShowSignsThatFit(f);
    return exitCode;
}

// Runs the editor that fits the row's kind and returns its exit code to the form's loop. The row
// must have an entry in kRows; kFirstRow and the rows let through by Enterable do. On cancel the
// Number, Integer, Layer and Case kinds store nothing.
uint8_t EditRow(TForm& f, int16_t row) {
    const TRowSpec& spec = *RowSpec(row);
    TSerialSignParams& p = f.P;
    uint8_t exitCode = 0;
    switch (spec.Kind) {
        case RowKind::Number: {
            const float before = GetFloat(p, spec.Offset);
            float value = std::clamp(before, spec.Minimum, spec.Maximum);
            // Comparisons with NaN are false, so clamping lets it through, and the minimum takes
            // its place. An infinity has already been cut to a limit.
            if (!std::isfinite(value)) value = spec.Minimum;
            EditFloatField3(value, kValueColumn, row, spec.Maximum, spec.Minimum, exitCode);
            if (exitCode == kExitCancel) return exitCode;
            SetFloat(p, spec.Offset, value);
            AfterEdit(f, row, before, exitCode);
            return exitCode;
        }
        case RowKind::Integer: {
            int16_t value = std::clamp<int16_t>(GetShort(p, spec.Offset), Short(static_cast<int>(spec.Minimum)),
                                                Short(static_cast<int>(spec.Maximum)));
            EditSmallIntField(value, Short(static_cast<int>(spec.Maximum)), Short(static_cast<int>(spec.Minimum)),
                              kValueWidth, kValueColumn, row, exitCode);
            if (exitCode == kExitCancel) return exitCode;
            SetShort(p, spec.Offset, value);
            // AfterEdit uses the earlier value for rows 23 and 24, which are Number rows, so 0
            // will do here.
            AfterEdit(f, row, 0, exitCode);
            return exitCode;
        }
        case RowKind::Layer: return EditLayerRow(f, spec);
        case RowKind::Case: {
            const TChoiceFieldItems items{{{'J', YesNoText('J')}, {'N', YesNoText('N')}}};
            // The record's 'K' is shown as the answer 'J' and anything else as 'N'. Leaving the
            // field without a cancel writes back 'K' or 'G'.
            char answer = p.Template.Case == 'K' ? 'J' : 'N';
            do {
                EditChoiceField(answer, items, kValueColumn, row, exitCode);
                HandleYesNoFieldKey(answer, exitCode, Short(8 * kValueColumn), row);
            } while (exitCode == 0);
            if (exitCode == kExitCancel) return exitCode;
            p.Template.Case = answer == 'J' ? 'K' : 'G';
            ShowRow(f, row);
            return exitCode;
        }
        // Alignment, FillOrder, BorderKind and Font arrive here. EditChooserRow stores their
        // choices itself.
        default: {
            exitCode = EditChooserRow(f, spec);
            ShowSignsThatFit(f);
            return exitCode;
        }
    }
}

// Returns the same row when none below can be entered, so Down on row 28 stays there. Without a
// border row 17 leads to 20: 18 is refused and 19 has no entry.
int16_t NextRow(const TForm& f, int16_t row) {
    for (int16_t r = Short(row + 1); r <= kLastRow; ++r)
        if (Enterable(f, r)) return r;
    return row;
}

// The counterpart upwards: without a border row 20 leads back to 17, and row 2 stays where it is.
int16_t PreviousRow(const TForm& f, int16_t row) {
    for (int16_t r = Short(row - 1); r >= kFirstRow; --r)
        if (Enterable(f, r)) return r;
    return row;
}

// The form's save-under, put back however the form is left.
class FormPanelHold {
public:
    explicit FormPanelHold(TPopupPanel& panel) : panel_(panel) { OpenPanel(panel_); }
    ~FormPanelHold() {
        // The cursor is taken off first, while the picture it was drawn on is still on the screen.
        HideSoftwareCursor();
        ClosePanel(panel_);
    }
    FormPanelHold(const FormPanelHold&) = delete;
    FormPanelHold& operator=(const FormPanelHold&) = delete;

private:
    TPopupPanel& panel_;
};

bool StrictlyInside(const TScreenRect& r, int x, int y) { return x > r.X1 && x < r.X2 && y > r.Y1 && y < r.Y2; }

// A left press that ended the field: OK, Abbruch or a row. True when it was one of them.
bool TakeClick(TForm& f, int16_t& row, uint8_t& exitCode) {
    // Enter and a mouse press end a field with the same code, so the mouse state is read here to
    // tell them apart.
    ReadMouseAfterField();
    if ((MouseButtons & 1) == 0) return false;
    if (StrictlyInside(f.Ok, CursorX, CursorY)) {
        exitCode = kExitConfirm;
        return true;
    }
    if (StrictlyInside(f.Cancel, CursorX, CursorY)) {
        exitCode = kExitCancel;
        return true;
    }
    if (CursorX > f.Panel.X1 && CursorX < f.Panel.X2) {
        // Text rows begin 4 pixels below a multiple of 16, so row 2 covers y 36 to 51: a press at
        // 40 gives (40 - 4) / 16 = 2.
        const int16_t clicked = Short((CursorY - 4) / 16);
        if (Enterable(f, clicked)) {
            row = clicked;
            // Code 0 stands for a jump: the caller goes on with the clicked row instead of
            // stepping to a neighbour.
            exitCode = 0;
            return true;
        }
    }
    return false;
}

}  // namespace

bool EditSerialSignSettings(TSerialSignParams& params) {
    // A full copy is needed because the rows write straight into params.
    const TSerialSignParams entry = params;
    HideSoftwareCursor();
    TForm f{params, {}, {}, {}};
    f.Panel.X1 = 0;
    f.Panel.Y1 = 0;
    f.Panel.X2 = Short(kPanelWidth - 1);
    f.Panel.Y2 = Short(kPanelHeight - 1);
    f.Panel.Rows = kPanelHeight / 16;
    uint8_t exitCode = 0;
    {
        // The guard's block ends ahead of the preview, so the form is off the screen before the
        // layout is drawn on the plate.
        FormPanelHold open(f.Panel);
        DrawForm(f);
        SwitchToArrowCursor();

        int16_t row = kFirstRow;
        for (;;) {
            exitCode = EditRow(f, row);
            if (f.Cancelled || exitCode == kExitCancel) break;
            // Mouse presses are sorted out before the key codes are tested, because TakeClick
            // rewrites exitCode. A press on OK or Abbruch then ends the loop; a press on a row
            // restarts it there.
            if (exitCode == kExitAccept && TakeClick(f, row, exitCode)) {
                if (exitCode == kExitConfirm || exitCode == kExitCancel) break;
                continue;
            }
            if (exitCode >= kExitConfirm) break;  // OK and the F-keys
            if (exitCode == kExitAccept) {
                // Enter on the last row finishes the form. Down and PgDn take the branch below and
                // stay, as NextRow finds nothing further.
                if (row == kLastRow) break;
                row = NextRow(f, row);
            } else if (exitCode == kExitPageDown || exitCode == kExitDownOrTab) {
                row = NextRow(f, row);
            } else if (exitCode == kExitUp || exitCode == kExitPageUp) {
                row = PreviousRow(f, row);
            }
        }
    }
    if (f.Cancelled || exitCode == kExitCancel) {
        params = entry;
        return false;
    }
    PreviewSerialSignLayout(params);
    return true;
}

// Item k must stand for border kind k, with message 1172 + k and its picture, because
// ChooseBorderKind turns the position into the kind.
void FillBorderKindMenu(TChoiceMenu& menu, int16_t width) {
    static const char* const kPictures[4] = {"RandKein", "RandRahmen", "RandEcke", "RandPunkt"};
    menu.Title = GetMessageText(kMsgBorderKindTitle, width);
    for (int k = 0; k < 4; ++k) {
        menu.Items[k] = GetMessageText(Short(kMsgBorderKindTitle + 1 + k), width);
        menu.ItemPictures[k] = kPictures[k];
    }
}

void ChooseBorderKind(int16_t x, int16_t y, int16_t& kind) {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = x;
    menu.Y = y;
    FillBorderKindMenu(menu, -40);
    RunChoiceMenu(menu);
    // Choices count from 1 and kinds from 0, so the third item gives kind 2. Any other result
    // leaves kind as it was.
    if (menu.Choice >= 1 && menu.Choice <= 4) kind = Short(menu.Choice - 1);
}

void ChooseFillOrder(int16_t x, int16_t y, uint8_t& order) {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = x;
    menu.Y = y;
    menu.Title = GetMessageText(kMsgFillOrderTitle, -40);
    // Both items begin with message 3328 and differ in the second half.
    menu.Items[0] = GetMessageText(3328, -20) + " " + GetMessageText(3331, -20);
    menu.Items[1] = GetMessageText(3328, -20) + " " + GetMessageText(3329, -20);
    RunChoiceMenu(menu);
    // Choice 1 gives order 0 and choice 2 order 1; otherwise order keeps its value.
    if (menu.Choice == 1 || menu.Choice == 2) order = static_cast<uint8_t>(menu.Choice - 1);
}

}  // namespace zevo
