/*
 * Fits the sign texts into the plate area inside the margins by changing heights, spacings, width
 * factors and positions. RunTextFitPanel lets the user toggle the parameters, saves them and
 * starts FitPanelTexts, which reads the lines from the sign text file, fits them and writes them
 * back if the fit succeeds. FitTextLines measures first and then picks one of two strategies:
 * EnlargingFit when a parameter is 'E', otherwise PlainFit. Measuring and enlarging depend on each
 * other, because the new values are computed from the trial height 10 and width factor 1 used in
 * measuring.
 */
#include "signs/TextFitting.h"

#include <algorithm>
#include <cstring>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "platform/Dc.h"
#include "text/TextLineBlocks.h"
#include "text/TextLineRendering.h"
#include "ui/BitmapButtons.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/ViewFurniture.h"

namespace zevo {

namespace {

constexpr int16_t kMsgPanelCaption = 1510;
constexpr int16_t kPanelHeight = 126;
constexpr int16_t kPictureSize = 33;
constexpr int16_t kPictureTop = 34;
constexpr uint8_t kPanelRows = 8;

// The low six bits of the capital letters: 'L' is 76 and 76 - 64 = 12, 'Z' is 90 and gives 26, 'R'
// is 82 and gives 18. Alignments that differ in the top two bits therefore compare equal.
constexpr uint8_t kAlignLeft = 12, kAlignCentre = 26, kAlignRight = 18;
constexpr uint8_t kLowSix = 0x3F;
constexpr uint8_t kBottomBits = 0x40;

bool HasText(const TTextLine& line) { return line.Text.len > 0; }

int64_t LineOffset(int32_t i) { return kSignParamsSize + int64_t{i} * kTextLineRecordSize; }

// The new alignment and X of a line by Horizontal and the usable area.
void AlignLine(TTextLine& line, const TTextFitParams& p, const TFitArea& a) {
    switch (p.Horizontal) {
        case 'l': line.Alignment = 'L'; break;
        case 'z': line.Alignment = 'Z'; break;
        case 'r': line.Alignment = 'R'; break;
        // Without a chosen side the line keeps its own alignment, but its top two bits become 01:
        // 0x8C turns into 0x4C, which is 'L'.
        default: line.Alignment = static_cast<uint8_t>((line.Alignment & kLowSix) | kBottomBits); break;
    }
    // X follows the alignment just set: in an area from 10 to 210 a centred line gets 110. Other
    // alignments keep their X.
    switch (line.Alignment & kLowSix) {
        case kAlignLeft: line.X = a.Left; break;
        case kAlignCentre: line.X = a.Left + a.Width() / 2; break;
        case kAlignRight: line.X = a.Right; break;
        default: break;
    }
}

// Where the block of height b starts by Vertical.
float BlockStart(const TTextFitParams& p, const TFitArea& a, float b) {
    // Y grows upwards and the result is the top edge of the block. Centred, a block of 40 in an
    // area from 0 to 100 starts at 70 and ends at 30.
    switch (p.Vertical) {
        case 'O': return a.Top;
        case 'U': return a.Bottom + b;
        default: return a.Bottom + b / 2 + (a.Top - a.Bottom) / 2;
    }
}

// The first line stands its height below y0, each further one where the block rule puts
// it after the line before.
void Restack(std::vector<TTextLine>& lines, float y0) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i == 0) {
            lines[i].Y = y0 - lines[i].Height;
        } else {
            float x = 0, y = 0;
            // Each position builds on the line before, so heights and spacings must be final
            // before stacking. x is dropped because AlignLine sets X.
            NextLinePosition(lines[i - 1], lines[i], x, y);
            lines[i].Y = y;
        }
    }
}

// Changes the lines in place and returns 0 or a message number. The measure must come from the
// same lines and parameters, since it decides which trial values the scale factors refer to.
int16_t EnlargingFit(std::vector<TTextLine>& lines, const TTextFitParams& p, const TFitArea& a,
                     const TFitMeasure& m) {
    const float w = a.Width(), h = a.Height();
    const float n = static_cast<float>(lines.size());
    const float sx = w / m.WidestWidth;
    const float sy = h / m.BlockHeight;
    const float s = std::min(sx, sy);
    // -1 means that the value is not changed; the loop below applies positive values alone.
    float newHeight = -1, gap = -1, widthFactor = -1, block = m.BlockHeight;
    bool restack = false;
    if (p.Mode == 'E' && p.Stretch == 'E') {
        // n lines of height H with n - 1 gaps of H / 2 fill the area exactly. For h = 100 and 3
        // lines H is 100 / 4 = 25, and 3 * 25 + 2 * 12.5 = 100.
        newHeight = h / (1.5f * n - 0.5f);
        block = h;
        gap = 0.5f * newHeight;
        restack = true;
    } else if (p.Mode == 'E') {
        // The texts were measured at height 10, so the scale applies to 10. A widest line of 50
        // and a block of 25 in an area of 200 by 75 give factors 4 and 3; the smaller one wins and
        // the height becomes 30.
        newHeight = 10 * s;
        block = m.BlockHeight * s;
        restack = true;
    } else if (p.Spacing == 'E') {
        // Equality is refused too, since no room would be left for gaps.
        if (m.HeightSum >= h) return kMsgFitTooHigh;
        // A single line has no gap to widen and keeps its spacing. As the block counts as h high,
        // that line ends up at the top of the area for every Vertical.
        if (lines.size() > 1) gap = (h - m.HeightSum) / (n - 1);
        block = h;
        restack = true;
    } else {
        // Stretching alone leaves heights and spacings as they are, so the lines keep their Y
        // unless a fixed spacing moves them.
        restack = p.FixedSpacing > 0;
    }
    // The width grows with the height, so the part gained since height 10 is divided out: sx = 4
    // with a new height of 25 needs 4 / 25 * 10 = 1.6. Without a new height the measured widths
    // are final and sx applies directly.
    if (p.Stretch == 'E') widthFactor = newHeight > 0 ? sx / newHeight * 10 : sx;

    for (TTextLine& line : lines) {
        if (newHeight > 0) line.Height = newHeight;
        // Spacing counts in tenths of the line height, with 10 meaning no gap: a gap of 12.5 at
        // height 25 gives 15. It uses line.Height, so the new height has to be set first.
        if (gap > 0) line.LineSpacing = gap / line.Height * 10 + 10;
        if (widthFactor > 0) line.WidthFactor = widthFactor;
        // Set after the gap, so a fixed spacing wins over a computed one.
        if (p.FixedSpacing > 0) line.LineSpacing = p.FixedSpacing;
        AlignLine(line, p, a);
    }
    if (restack) Restack(lines, BlockStart(p, a, block));
    return 0;
}

int16_t PlainFit(std::vector<TTextLine>& lines, const TTextFitParams& p, const TFitArea& a, const TFitMeasure& m) {
    // Mode 'A' keeps the sizes and so can fail on height; the width is not checked here.
    if (p.Mode == 'A' && m.BlockHeight > a.Height()) return kMsgFitTooHigh;
    for (TTextLine& line : lines) {
        if (p.FixedSpacing > 0) line.LineSpacing = p.FixedSpacing;
        AlignLine(line, p, a);
    }
    Restack(lines, BlockStart(p, a, m.BlockHeight));
    if (p.Mode == 'V') {
        // One factor for both directions, which may also shrink: a widest line of 400 and a block
        // of 50 in an area of 200 by 100 give min(0.5, 2) = 0.5. Different heights keep their
        // proportions, unlike in mode 'E'.
        const float s = std::min(a.Width() / m.WidestWidth, a.Height() / m.BlockHeight);
        // The scaled block is centred vertically whatever Vertical says, and its positions replace
        // those stacked above.
        const float y0 = a.Bottom + m.BlockHeight * s / 2 + (a.Top - a.Bottom) / 2;
        for (TTextLine& line : lines) line.Height *= s;
        Restack(lines, y0);
    }
    return 0;
}

void DrawPanel(const TTextFitPanelLayout& l, const TTextFitParams& p) {
    TScreenRect buttons[3] = {l.Buttons[0], l.Buttons[1], l.Buttons[2]};
    DrawPictureButton(p.Mode == 'V' ? "TextAnpVergr" : "TextAnpassHoehe", buttons[0], kColourFace,
                      p.Mode == 'E' || p.Mode == 'V');
    DrawPictureButton("TextAnpassAbst", buttons[1], kColourFace, p.Spacing == 'E');
    DrawPictureButton("TextAnpassVerz", buttons[2], kColourFace, p.Stretch == 'E');
    const TScreenRect& e = l.Explanation;
    DrawColouredBox(e.X1, e.Y1, e.X2, e.Y2, kGreyFaceColour);
    int16_t line1 = 0, line2 = 0;
    TextFitExplanation(p, line1, line2);
    SetDrawMode(platform::R2_COPYPEN, kColourBlack);
    // Eight pixels per character after a margin of 4 on both sides: a box 208 wide holds 25.
    const int chars = (e.X2 - e.X1 - 8) / 8;
    DrawDosText(e.X1 + 4, e.Y1 + 4, GetMessageText(line1, static_cast<int16_t>(-chars)));
    DrawDosText(e.X1 + 4, e.Y1 + 22, GetMessageText(line2, static_cast<int16_t>(-chars)));
}

void DrawPanelFrame(TTextFitPanelLayout& l) {
    DrawPanelFace(l.Panel.X1, l.Panel.Y1, l.Panel.X2, l.Panel.Y2, GetMessageText(kMsgPanelCaption, -30), 2,
                  std::min<int>(l.Ok.X1, l.Cancel.X1));
    MakeBitmapButton(l.Cancel, l.Cancel.X1, l.Cancel.Y1, "Abbruch");
    MakeBitmapButton(l.Ok, l.Ok.X1, l.Ok.Y1, "OK");
}

// Runs the panel's clicks; true for OK.
bool RunPanelClicks(TTextFitPanelLayout& l, TTextFitParams& p) {
    // Without this wait, a button still held from opening the panel would count as a click in it.
    WaitMouseButtonsUp();
    ViewEvent = 0;
    for (;;) {
        RunDialogTrackStep();
        // A view event may have damaged the panel, so frame and contents are drawn again.
        if (ViewEvent != 0) {
            ViewEvent = 0;
            DrawPanelFrame(l);
            DrawPanel(l, p);
        }
        if (MouseButtons == kMouseRight) {
            WaitMouseButtonsUp();
            return false;
        }
        if (MouseButtons != kMouseLeft) continue;
        // The hits are collected while the button is still down, and acted on after its release.
        const bool ok = IsButtonClicked(l.Ok), cancel = IsButtonClicked(l.Cancel);
        int button = -1;
        for (int b = 0; b < 3; ++b)
            if (IsButtonClicked(l.Buttons[b])) button = b;
        WaitMouseButtonsUp();
        if (ok) return true;
        if (cancel) return false;
        if (button >= 0) {
            // p changes at once, even if the panel is cancelled later; the caller then discards
            // it.
            ClickTextFitButton(p, button);
            DrawPanel(l, p);
        }
    }
}

}  // namespace

// ---- Parameters --------------------------------------------------------------------------------

TTextFitParams ReadTextFitParams() {
    TSignDefaults s{};
    ReadParamSection(kSignDefaultsSection, &s, sizeof s);
    TTextFitParams p{};
    // The fit parameters are the first bytes of the sign defaults section, so their layout must
    // match the start of TSignDefaults.
    std::memcpy(&p, reinterpret_cast<const uint8_t*>(&s), sizeof p);
    return p;
}

void WriteTextFitParams(const TTextFitParams& params) {
    TSignDefaults s{};
    // The section is read first so that the bytes behind the fit parameters are written back
    // unchanged.
    ReadParamSection(kSignDefaultsSection, &s, sizeof s);
    std::memcpy(reinterpret_cast<uint8_t*>(&s), &params, sizeof params);
    WriteParamSection(kSignDefaultsSection, &s, sizeof s);
}

TFitArea UsablePlateArea() {
    TWorldRect margins;
    ComputePlateMargins(margins);
    TFitArea a;
    // The margins count inwards from each edge: a plate from 0 to 500 with margins 10 and 20
    // leaves 10 to 480.
    a.Left = PlateRect.X1 + margins.X1;
    a.Bottom = PlateRect.Y1 + margins.Y1;
    a.Right = PlateRect.X2 - margins.X2;
    a.Top = PlateRect.Y2 - margins.Y2;
    return a;
}

// ---- Measuring and fitting ---------------------------------------------------------------------

TFitMeasure MeasureTextLinesForFit(const TSignParams& header, const std::vector<TTextLine>& lines,
                                   const TTextFitParams& params) {
    TFitMeasure m;
    float storedHeight = 0;  // h0: the stored height of the last line with text
    for (size_t i = 0; i < lines.size(); ++i) {
        // Trial values go into a copy, so the caller's lines stay as stored. Lines without text
        // skip the trial values but still add to the block height.
        TTextLine line = lines[i];
        if (HasText(line)) {
            if (line.ArcRadius != 0 || line.Rotation != 0) {
                m.Error = kMsgFitRotated;
                return m;
            }
            if (params.Mode == 'E') line.Height = 10;
            if (params.Stretch == 'E') line.WidthFactor = 1;
            if (params.Spacing == 'E') line.LineSpacing = 15;
            // Kind 'T' would narrow the text to its field; 'V' gives the width that the scaling
            // needs.
            if (line.Kind == 'T') line.Kind = 'V';
            if (params.FixedSpacing > 0) line.LineSpacing = params.FixedSpacing;
            // Measured on a further copy, so that the height and spacing used in the sums below
            // cannot be altered by the call.
            TTextLine measured = line;
            float height = 0, width = 0;
            MeasureTextLine(header, measured, height, width);
            m.WidestWidth = std::max(m.WidestWidth, width);
            // The stored height is kept, not the trial one, because a gap in mm refers to it. A
            // line with text thus serves as its own reference.
            storedHeight = lines[i].Height;
            ++m.TextLines;
        }
        if (i == 0) {
            m.BlockHeight += line.Height;
        } else if (line.LineSpacing >= 0) {
            // The spacing includes the line itself: a first line of 20 and a second of 20 with
            // spacing 15 make 20 + 30 = 50.
            m.BlockHeight += line.Height * line.LineSpacing / 10;
        } else {
            // A negative spacing is a gap in mm; before any line with text the line's own
            // height serves as the reference height.
            const float h0 = storedHeight > 0 ? storedHeight : line.Height;
            // The gap shrinks or grows with the trial height: spacing -5 at stored height 20,
            // measured at 10, adds 10 + 5 * 10 / 20 = 12.5.
            m.BlockHeight += line.Height - line.LineSpacing * line.Height / h0;
        }
        m.HeightSum += line.Height;
    }
    if (m.TextLines == 0) m.Error = kMsgFitNoText;
    return m;
}

int16_t FitTextLines(const TSignParams& header, std::vector<TTextLine>& lines, const TTextFitParams& params,
                     const TFitArea& area) {
    // The fit runs on a copy, so after an error the caller's lines are unchanged.
    std::vector<TTextLine> work = lines;
    // Even distribution starts from equal heights, those of the first line. This comes before
    // measuring because the height sum decides the gaps.
    if (params.Spacing == 'E' && work.size() >= 2)
        for (TTextLine& line : work) line.Height = work[0].Height;
    const TFitMeasure m = MeasureTextLinesForFit(header, work, params);
    if (m.Error != 0) return m.Error;
    const bool enlarging = params.Mode == 'E' || params.Spacing == 'E' || params.Stretch == 'E';
    const int16_t error = enlarging ? EnlargingFit(work, params, area, m) : PlainFit(work, params, area, m);
    if (error != 0) return error;
    lines = std::move(work);
    return 0;
}

bool FitPanelTexts(const TTextFitParams& params) {
    const std::string name = SignTextFileName();
    // A missing file, one that cannot be opened and one without a complete line all end with this
    // message.
    int16_t error = kMsgFitNoText;
    if (FileExistsPlain(name)) {
        TFileVar f;
        AssignFile(f, name);
        ResetFile(f, 1);
        if (TakeIOResult() == 0) {
            TSignParams header{};
            uint32_t done = 0;
            BlockRead(f, &header, sizeof header, done);
            std::vector<TTextLine> lines;
            if (done == sizeof header) {
                const int32_t n = std::clamp<int32_t>(header.LineCount, 0, kMaxTextLines);
                for (int32_t i = 0; i < n; ++i) {
                    TTextLine line{};
                    SeekFile(f, LineOffset(i));
                    BlockRead(f, &line, sizeof line, done);
                    // Reading stops at the first incomplete record; the lines before it are still
                    // fitted and written.
                    if (done != sizeof line) break;
                    lines.push_back(line);
                }
            }
            // Clears a read error, so that the check after closing concerns the writing.
            TakeIOResult();
            if (!lines.empty()) error = FitTextLines(header, lines, params, UsablePlateArea());
            if (error == 0) {
                for (size_t i = 0; i < lines.size(); ++i) {
                    SeekFile(f, LineOffset(static_cast<int32_t>(i)));
                    BlockWrite(f, &lines[i], sizeof lines[i], done);
                }
            }
            CloseFile(f);
            // An I/O failure after a successful fit returns here, because error then holds no
            // message number to show.
            if (CheckIOResult() != 0 && error == 0) return false;
        }
    }
    if (error != 0) {
        ShowErrorMessage(static_cast<uint16_t>(error));
        return false;
    }
    return true;
}

// ---- The panel ---------------------------------------------------------------------------------

TTextFitPanelLayout TextFitPanelLayout(int16_t top) {
    TTextFitPanelLayout l;
    const auto rect = [](int x1, int y1, int x2, int y2) {
        return TScreenRect{1, static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                           static_cast<int16_t>(y2)};
    };
    const int x1 = MenuPanelLeft, x2 = ScreenWidth;
    l.Panel = rect(x1, top, x2, top + kPanelHeight);
    l.Cancel = rect(x2 - 26, top + 4, x2 - 4, top + 26);
    l.Ok = rect(x2 - 48, top + 4, x2 - 26, top + 26);
    const int y = top + kPictureTop;
    // The middle button is centred between the panel edges: for 440 to 640 it starts at 540 - 16 =
    // 524.
    const int middle = (x1 + x2) / 2 - kPictureSize / 2;
    l.Buttons[0] = rect(x1 + 8, y, x1 + 8 + kPictureSize, y + kPictureSize);
    l.Buttons[1] = rect(middle, y, middle + kPictureSize, y + kPictureSize);
    l.Buttons[2] = rect(x2 - 8 - kPictureSize, y, x2 - 8, y + kPictureSize);
    l.Explanation = rect(x1 + 4, y + kPictureSize + 5, x2 - 4, top + kPanelHeight - 4);
    return l;
}

void ClickTextFitButton(TTextFitParams& p, int button) {
    switch (button) {
        // Successive clicks go from 'A' to 'V' to 'E' and back to 'A'. Entering 'V' or 'E'
        // switches spacing and stretching off, as both exclude a change of size in the panel.
        case 0:
            if (p.Mode == 'E') {
                p.Mode = 'A';
            } else {
                p.Mode = p.Mode == 'V' ? 'E' : 'V';
                p.Spacing = 'A';
                p.Stretch = 'A';
            }
            break;
        case 1:
            if (p.Spacing == 'E') {
                p.Spacing = 'A';
            } else {
                // Spacing and stretching may be on together, but either one sets the size mode
                // back to 'A'.
                p.Spacing = 'E';
                p.Mode = 'A';
            }
            break;
        case 2:
            if (p.Stretch == 'E') {
                p.Stretch = 'A';
            } else {
                p.Stretch = 'E';
                p.Mode = 'A';
            }
            break;
        default: break;
    }
}

void TextFitExplanation(const TTextFitParams& p, int16_t& line1, int16_t& line2) {
    // The size modes are tested first, so spacing and stretching count when neither is active.
    if (p.Mode == 'E') {
        line1 = 2072, line2 = 2073;
    } else if (p.Mode == 'V') {
        line1 = 2411, line2 = 2073;
    } else if (p.Spacing == 'E' && p.Stretch == 'E') {
        line1 = 2074, line2 = 2075;
    } else if (p.Spacing == 'E') {
        line1 = 2076, line2 = 2077;
    } else if (p.Stretch == 'E') {
        line1 = 2078, line2 = 2079;
    } else {
        line1 = 2070, line2 = 2071;
    }
}

bool RunTextFitPanel(int16_t top, uint8_t alignment) {
    TTextFitParams p = ReadTextFitParams();
    TTextFitPanelLayout l = TextFitPanelLayout(top);
    TPopupPanel panel;
    panel.X1 = l.Panel.X1;
    panel.Y1 = l.Panel.Y1;
    panel.X2 = l.Panel.X2;
    panel.Y2 = l.Panel.Y2;
    panel.Rows = kPanelRows;
    OpenPanel(panel);
    SwitchToArrowCursor();
    DrawPanelFrame(l);
    DrawPanel(l, p);
    const bool ok = RunPanelClicks(l, p);
    ClosePanel(panel);
    if (!ok) return false;

    // Checked before the snapshot and the saving, so a sign without text gets no undo step and
    // keeps its stored parameters.
    if (!FileExistsPlain(SignTextFileName()) || !HasTextLines()) {
        ShowErrorMessage(kMsgFitNoText);
        return false;
    }
    TakeUndoSnapshot(kUndoSignTexts);
    p.FixedSpacing = 0;
    p.Vertical = 'M';
    // Proportional scaling is centred in both directions; the top two bits of the alignment are
    // kept.
    if (p.Mode == 'V') alignment = static_cast<uint8_t>((alignment & ~kLowSix) | kAlignCentre);
    switch (alignment & kLowSix) {
        case kAlignLeft: p.Horizontal = 'l'; break;
        case kAlignRight: p.Horizontal = 'r'; break;
        case kAlignCentre: p.Horizontal = 'z'; break;
        // Any other alignment leaves Horizontal as it was read from the section.
        default: break;
    }
    // Saved before fitting, so the choice is remembered even when the texts turn out not to fit.
    WriteTextFitParams(p);
    return FitPanelTexts(p);
}

}  // namespace zevo
