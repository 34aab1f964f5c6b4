/*
 * Builds colour tables for the 256-entry palette, applies the screen colour scheme, and draws
 * scales, strips and ramps in palette entries. Entries below 32 hold fixed colours, and relief
 * schemes replace only entries 32 to N, the highest one in use. A scheme's kind is kept in the
 * screen parameter section; SetReliefPaletteKind turns it into a table for LoadRamp, while
 * GetReliefPaletteColours writes a matching 256-entry table into a bitmap head. The drawing
 * routines pick entry numbers, not RGB values, so what they show depends on the palette loaded at
 * that time.
 */
#include "ui/Palettes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "ui/ChoiceMenus.h"
#include "ui/GradientList.h"
#include "ui/ViewFurniture.h"

namespace zevo {

uint8_t FontPreviewColour = 5;
uint8_t HeightColourBase = 16;
// Left edge of the palette bar in pixels; at 0 or below, DrawPaletteBar draws nothing.
int16_t PaletteBarX = 0;
// Set to 1 once DrawPaletteScale has drawn a scale; its early returns leave the value as it was.
uint8_t PaletteScaleShown = 0;
// ChooseReliefPalette opens the gradient choice (item 9) through this object, so a test can put
// its own routine in place of ChooseGradient.
TestSeam<void(TReliefRedrawRoutine)> ChooseGradientTestSeam{ChooseGradient};

// Repeats the initial values of the four variables above, so a changed default has to be changed
// in both places. The loaded palette and the test seam are not touched.
void ResetPalettes() {
    FontPreviewColour = 5;
    HeightColourBase = 16;
    PaletteBarX = 0;
    PaletteScaleShown = 0;
}

namespace {

// First entry of the relief ramp. The entries below it belong to the fixed screen colours, which a
// change of relief scheme must leave alone.
constexpr int kRampStart = 32;

// Messages and pictures of the relief colour scheme menu.
constexpr int16_t kMsgMenuTitle = 1087;
constexpr int16_t kMsgMenuInfo[3] = {2195, 2196, 2197};
constexpr int16_t kMsgMenuItems[9] = {767, 768, 769, 770, 771, 772, 2522, 2284, 3361};
// Runs parallel to kMsgMenuItems: element i is passed as the second argument of GetMessageText for
// item i, so both arrays must keep the same order and size.
constexpr int16_t kMenuItemLengths[9] = {20, 20, 20, 20, 20, 20, 19, 19, 20};
// The kind each of the menu items 1 to 8 loads.
constexpr int16_t kMenuItemKinds[8] = {kReliefGreyUp,         kReliefGreyDown,      kReliefRampA,       kReliefRampAReversed,
                                       kReliefRampB,          kReliefRampBReversed, kReliefBlueToWhite, kReliefBrown};

// N: the highest palette entry in use, within the 256 entries of the tables.
int TopEntry() { return std::min<int>(NumPaletteColours, 255); }

// The divisor of the ramp formulas, N - 32; at least 1, so that a ramp of the single entry
// 32 takes its first colour instead of dividing by zero.
float RampSpan() { return static_cast<float>(std::max(TopEntry() - kRampStart, 1)); }

// Rounds to the nearest whole number and limits to 0 ... 255 before the cast, since converting an
// out-of-range float to uint8_t is undefined. With the default rounding mode halves go to the even
// neighbour: 126.5 gives 126, 127.5 gives 128.
uint8_t RoundedByte(float v) {
    if (!(v > 0.0f)) return 0;  // also a value that is not a number
    return static_cast<uint8_t>(std::min(std::nearbyint(v), 255.0f));
}

// A 6-bit palette component (0 ... 63) as a byte.
uint8_t Six(int c) { return static_cast<uint8_t>(4 * std::clamp(c, 0, 63) + 3); }

TRgbTriple Grey(uint8_t g) { return TRgbTriple{g, g, g}; }

// Loads entries 32 ... N of the table; nothing while N is below 32.
void LoadRamp(const TRgbTriple* table) {
    // The table is indexed by the palette entry itself, so callers fill table[32] to table[N] and
    // the elements before them are not used. With N = 255 this loads 224 entries.
    const int n = TopEntry();
    if (n < kRampStart) return;
    LoadPaletteColours(table, kRampStart, n - kRampStart + 1);
}

// ---- Ramps ---------------------------------------------------------------------------------

// Grey of the ascending ramp at entry i (32 ... N).
uint8_t GreyUp(int i) { return RoundedByte(static_cast<float>(i - kRampStart) * 255.0f / RampSpan()); }

// Colour ramps A and B in 6-bit components, defined for entries 32 ... 255. Entries below
// 32 continue the first quarter (towards black), entries above 255 stay white: the export
// table needs entries 0 ... 31, and the reversed ramps reach up to 287.
TRgbTriple ColourRamp(bool rampB, int i) {
    // The quarters join without a jump. Ramp A goes from violet (entry 64: red and blue 63) to red
    // (127), yellow (191) and white (255); ramp B goes from blue through green to yellow and
    // white. Components left at 0 here come out as 3, because Six maps 0 to 3 and 63 to 255.
    int r = 0, g = 0, b = 0;
    if (i < 64) {
        r = rampB ? 0 : i;
        b = i;
    } else if (i < 128) {
        g = rampB ? i - 64 : 0;
        r = rampB ? 0 : 63;
        b = 127 - i;
    } else if (i < 192) {
        r = rampB ? i - 128 : 63;
        g = rampB ? 63 : i - 128;
    } else {
        r = g = 63;
        b = i - 192;
    }
    // Six also does the limiting for entries above 255: entry 287 gives blue 95, which is cut to
    // 63 and stays white.
    return TRgbTriple{Six(r), Six(g), Six(b)};
}

// Kinds 1001 ... 1004 at entry i: the reversed ramps take entry 287 - i.
TRgbTriple RampOfKind(int16_t kind, int i) {
    const bool rampB = kind == kReliefRampB || kind == kReliefRampBReversed;
    const bool reversed = kind == kReliefRampAReversed || kind == kReliefRampBReversed;
    // The mirror swaps the ends of the ramp: entry 32 takes the colour of 255, and entry 255 that
    // of 32.
    return ColourRamp(rampB, reversed ? 287 - i : i);
}

// The curve of one control value p over the input v (0 ... 255), with the gradient's
// start value s; limited to 0 ... 255.
float GradientCurve(float p, float s, float v) {
    const float t = v / 256.0f;
    const float u = 1.0f - t;
    // For a positive s this is a quadratic Bezier curve from s to 255 with p as its middle control
    // value. For s of 0 or less, s is added at full weight, which shifts the whole curve down and
    // leaves its lower part black. With s = 0 and p = 127 the curve is nearly a straight line: v =
    // 128 gives 63.5 + 63.75 = 127.25.
    const float r = s > 0.0f ? s * u * u + 2.0f * u * t * p + 255.0f * t * t : s + 2.0f * u * t * p + 255.0f * t * t;
    if (!(r > 0.0f)) return 0.0f;
    return std::min(r, 255.0f);
}

void ReadUserGradients(TGradientRecord (&gradients)[kUserGradientCount]) {
    // Cleared first, so that bytes the read does not fill are 0 rather than stack contents.
    std::memset(gradients, 0, sizeof gradients);
    ReadParamSection(kUserGradientSection, gradients, sizeof gradients);
}

// Works on a zeroed copy of the section. A caller that changes one field must write the whole
// record back, as ApplyReliefPaletteChoice does.
TScreenSettings ReadScreenSection() {
    TScreenSettings s{};
    ReadParamSection(kScreenSection, &s, sizeof s);
    return s;
}

}  // namespace

// ---- Screen palette and screen colour scheme ------------------------------------------------

void BuildDefaultPalette() {
    // Entries 0 ... 15 in 6-bit components.
    static constexpr uint8_t kFixed[16][3] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42}, {50, 2, 2},   {30, 0, 30},  {42, 21, 0},  {39, 39, 39},
        {4, 4, 4},    {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 8, 8}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
    };
    TRgbTriple table[256] = {};
    // The fixed colours are stored as 6-bit components and widened by Six, so 42 becomes 171 and
    // 63 becomes 255.
    for (int i = 0; i < 16; ++i) table[i] = TRgbTriple{Six(kFixed[i][0]), Six(kFixed[i][1]), Six(kFixed[i][2])};
    // Entries 16 ... 31, the colours of pens 11 ... 26.
    for (int k = 0; k < 16; ++k) table[16 + k] = TRgbTriple{Six(8 * (k % 4)), Six(16 * (k / 4)), Six(24 + 8 * (k % 4))};
    const int n = TopEntry();
    // The ramp starts out as ascending grey, whatever relief scheme is stored; ApplyReliefPalette
    // has to run afterwards to bring the stored one in.
    for (int i = kRampStart; i <= n; ++i) table[i] = Grey(GreyUp(i));
    LoadPaletteColours(table, 0, n + 1);
}

void ApplyScreenColourScheme() {
    struct Scheme {
        uint16_t plate, xorColour;
        uint8_t plateGrid;
        uint32_t background;
        uint8_t fontPreview;
    };
    static constexpr uint32_t kLightBlue = 0xFFE1E1;  // red 225, green 225, blue 255
    static constexpr Scheme kSchemes[8] = {
        {261, 261, 1, kLightBlue, 5}, {261, 261, 0, kLightBlue, 5}, {261, 261, 1, kLightBlue, 5},
        {511, 511, 0, kLightBlue, 5}, {274, 261, 0, 0x000000, 7},   {261, 261, 0, 0xFFFFFF, 5},
        {261, 261, 1, 0xFFFFFF, 5},   {511, 511, 0, 0xEBEBEB, 5},
    };
    // The mask keeps the index within the eight schemes whatever the section contains; a stored 8,
    // for example, selects scheme 0.
    const Scheme& s = kSchemes[ReadScreenSection().ScreenColourScheme & 7];
    PlateColour = s.plate;
    XorColour = s.xorColour;
    PlateGridVisible = s.plateGrid;
    ViewBackgroundRgb = s.background;
    FontPreviewColour = s.fontPreview;
}

void InitScreenPalette() {
    BuildDefaultPalette();
    ApplyScreenColourScheme();
}

// ---- Relief colour schemes ------------------------------------------------------------------

void BuildGradientTable(const TGradientRecord& gradient, TRgbTriple* table) {
    // Two curves in a row: the brightness curve turns the index into o, and the three colour
    // curves take o as their input. The start value therefore acts twice. The record's values are
    // offsets around 127, so 0 gives the nearly straight curve.
    for (int i = 0; i < 256; ++i) {
        const float o = GradientCurve(gradient.Brightness + 127.0f, gradient.Start, static_cast<float>(i));
        table[i] = TRgbTriple{RoundedByte(GradientCurve(gradient.Red + 127.0f, gradient.Start, o)),
                              RoundedByte(GradientCurve(gradient.Green + 127.0f, gradient.Start, o)),
                              RoundedByte(GradientCurve(gradient.Blue + 127.0f, gradient.Start, o))};
    }
}

void LoadGradientPalette(const TGradientRecord& gradient) {
    const int n = TopEntry();
    if (n < kRampStart) return;
    TRgbTriple colours[256];
    BuildGradientTable(gradient, colours);
    TRgbTriple table[256] = {};
    for (int i = kRampStart; i <= n; ++i) {
        // Stretches entries 32 ... N over the 256 gradient colours, so a smaller N still shows the
        // gradient from end to end. With N = 255, entry 143 takes colour 111 * 255 / 223, rounded
        // to 127, or colour 128 when reversed.
        const uint8_t h = RoundedByte(static_cast<float>(i - kRampStart) * 255.0f / RampSpan());
        table[i] = colours[gradient.Reversed != 0 ? 255 - h : h];
    }
    LoadRamp(table);
}

// Loads the palette for a relief kind without storing the choice. Stored gradients are handed to
// LoadStoredGradient; a kind not listed in the switch, ascending grey included, ends in the
// default case.
void SetReliefPaletteKind(int16_t kind) {
    const int n = TopEntry();
    if (n < kRampStart) return;
    if (kind >= kReliefGradient0 && kind < kReliefGradient0 + kUserGradientCount) {
        LoadStoredGradient(static_cast<int16_t>(kind - kReliefGradient0));
        return;
    }
    TRgbTriple table[256] = {};
    const float span = RampSpan();
    for (int i = kRampStart; i <= n; ++i) {
        const float from = static_cast<float>(i - kRampStart);
        switch (kind) {
            // Mirrors the index within 32 ... N: entry 32 gets the grey of N, which is 255, and
            // entry N gets 0.
            case kReliefGreyDown: table[i] = Grey(GreyUp(n + kRampStart - i)); break;
            case kReliefRampA:
            case kReliefRampB:
            case kReliefRampAReversed:
            // These ramps use the entry number directly and are not stretched to N, so a smaller N
            // cuts them off instead of compressing them.
            case kReliefRampBReversed: table[i] = RampOfKind(kind, i); break;
            case kReliefBlueToWhite: {
                const float x = from / span;
                const uint8_t c = RoundedByte(255.0f * x);
                // Blue runs from 130 to 130 + 125 = 255, so the sum just fits into a byte.
                table[i] = TRgbTriple{c, c, static_cast<uint8_t>(130 + RoundedByte(125.0f * x))};
                break;
            }
            case kReliefBrown:
                table[i] = TRgbTriple{RoundedByte(from * 170.0f / span), RoundedByte(from * 85.0f / span), 0};
                break;
            default: table[i] = Grey(GreyUp(i)); break;
        }
    }
    LoadRamp(table);
}

int16_t GetReliefColourScheme() { return ReadScreenSection().ReliefColourScheme; }

void ApplyReliefPalette() { SetReliefPaletteKind(GetReliefColourScheme()); }

// Loads greys for the background picture into the same entries the relief schemes use, replacing
// the scheme shown until ApplyReliefPalette is called.
void SetBackgroundPicturePalette() {
    const int n = TopEntry();
    if (n < kRampStart) return;
    TRgbTriple table[256] = {};
    const float f = static_cast<float>(std::abs(static_cast<int>(BackgroundContrast))) / 10.0f;
    for (int i = kRampStart; i <= n; ++i) {
        if (BackgroundContrast < 0) {
            // For a negative contrast only the sign counts: the greys run down from 255 by one per
            // entry, to 32 at entry 255.
            table[i] = Grey(static_cast<uint8_t>(255 - (i - kRampStart)));
        } else if (f == 0.0f) {
            // A contrast of 0 (not offered by the settings form) would divide by zero: its
            // limit, white, is shown.
            table[i] = Grey(255);
        } else {
            // RoundedByte keeps a contrast above 10 (negative start values) within 0 ... 255.
            table[i] = Grey(RoundedByte(std::min(static_cast<float>(i - kRampStart) / f + (1.0f - f) * 255.0f, 255.0f)));
        }
    }
    LoadRamp(table);
}

void ApplyReliefPaletteChoice(int16_t item) {
    if (item < 1 || item > 8) return;
    const int16_t kind = kMenuItemKinds[item - 1];
    SetReliefPaletteKind(kind);
    DrawPaletteBar();
    // The section is read again and written back whole, so that only ReliefColourScheme changes
    // and the other screen settings survive.
    TScreenSettings s = ReadScreenSection();
    s.ReliefColourScheme = kind;
    WriteParamSection(kScreenSection, &s, sizeof s);
}

void ChooseReliefPalette(TReliefRedrawRoutine redraw) {
    TChoiceMenu menu;
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(kMsgMenuTitle, 10);
    menu.PictureFile = "ReliefFarben";
    menu.PictureWidth = 50;
    menu.PictureHeight = 40;
    TChoiceMenuInfoLines info;
    for (int i = 0; i < 3; ++i) info[i] = GetMessageText(kMsgMenuInfo[i], 20);
    // The menu keeps a pointer to the local info lines, so they must stay alive until
    // RunChoiceMenu has returned.
    menu.InfoLines = &info;
    for (int i = 0; i < 9; ++i) {
        menu.Items[i] = GetMessageText(kMsgMenuItems[i], kMenuItemLengths[i]);
        menu.ItemPictures[i] = "PaletteAusw";
    }
    RunChoiceMenu(menu);
    // Items 1 to 8 are applied and stored at once; redraw is used only for item 9. With a choice
    // outside 1 ... 9 the palette stays as it is.
    if (menu.Choice >= 1 && menu.Choice <= 8) {
        ApplyReliefPaletteChoice(menu.Choice);
    } else if (menu.Choice == 9) {
        ChooseGradientTestSeam(redraw);
    }
}

// ---- Tables ---------------------------------------------------------------------------------

void GetReliefPaletteColours(uint8_t* pictureHead, size_t size) {
    // Without room for the complete colour table nothing is written, as the loop below fills all
    // 256 entries.
    if (!pictureHead || size < kBmpHeadWithColours) return;
    const int16_t kind = GetReliefColourScheme();
    TRgbTriple gradient[256];
    const bool isGradient = kind >= kReliefGradient0 && kind < kReliefGradient0 + kUserGradientCount;
    if (isGradient) {
        TGradientRecord gradients[kUserGradientCount];
        ReadUserGradients(gradients);
        BuildGradientTable(gradients[kind - kReliefGradient0], gradient);
    }
    // The table covers indexes 0 ... 255 regardless of N, so the formulas start at 0 rather than
    // at entry 32 and can differ slightly from the loaded palette. Blue to white divides by 256
    // here, so index 255 gets red 254, where the palette reaches 255.
    for (int i = 0; i < 256; ++i) {
        uint8_t* entry = pictureHead + kBmpColourTableAt + 4 * static_cast<size_t>(i);
        TRgbTriple c;
        bool clearsReserved = true;
        const float v = static_cast<float>(i);
        switch (kind) {
            case kReliefGreyDown:
                c = Grey(static_cast<uint8_t>(255 - i));
                clearsReserved = false;
                break;
            case kReliefBrown:
                c = TRgbTriple{RoundedByte(2.0f * v / 3.0f), RoundedByte(v / 3.0f), 0};
                clearsReserved = false;
                break;
            case kReliefBlueToWhite: {
                const float x = v / 256.0f;
                const uint8_t g = RoundedByte(255.0f * x);
                c = TRgbTriple{g, g, static_cast<uint8_t>(130 + RoundedByte(125.0f * x))};
                break;
            }
            case kReliefRampA:
            case kReliefRampB:
            case kReliefRampAReversed:
            case kReliefRampBReversed: c = RampOfKind(kind, i); break;
            default:
                if (isGradient) {
                    c = gradient[i];
                } else {
                    c = Grey(static_cast<uint8_t>(i));
                    clearsReserved = false;
                }
                break;
        }
        // Bitmap colour tables store blue, green, red and a reserved byte. The grey and brown
        // kinds leave the reserved byte as the caller had it; the others set it to 0.
        entry[0] = c.blue;
        entry[1] = c.green;
        entry[2] = c.red;
        if (clearsReserved) entry[3] = 0;
    }
}

float ReliefColourScale(int32_t maximum, int32_t minimum) {
    // The difference is taken in 64 bits because two 32-bit heights can lie further apart than
    // int32_t holds. Equal or swapped limits count as a span of 1.
    const int64_t span = static_cast<int64_t>(maximum) - minimum;
    const float d = static_cast<float>(std::max<int64_t>(span, 1));
    const int n = NumPaletteColours;
    return n > kRampStart ? static_cast<float>(n - kRampStart) / d : static_cast<float>(n) / d;
}

void BuildHeightColourTableScaled(int32_t maximum, int32_t minimum, uint8_t* table, float factor) {
    const float scale = ReliefColourScale(maximum, minimum) * factor;
    const float base = HeightColourBase;
    for (int i = 0; i < 65536; ++i) table[i] = RoundedByte(static_cast<float>(i) * scale + base);
}

void BuildHeightColourTable(int32_t maximum, int32_t minimum, uint8_t* table) {
    BuildHeightColourTableScaled(maximum, minimum, table, 1.0f);
}

void FillGreyRgbTable(uint32_t* table) {
    // 65793 is 0x010101, so the product repeats i in the three colour bytes: 16 becomes 0x101010.
    for (uint32_t i = 0; i < 256; ++i) table[i] = i * 65793u;
}

// ---- Drawing the ramp -----------------------------------------------------------------------

void DrawPaletteScale(int16_t x, int16_t y, int16_t height, int16_t width) {
    const int n = TopEntry();
    if (n <= 16 || height <= 0) return;
    SetCopyMode();
    for (int j = 0; j <= height; ++j) {
        // The top row shows entry N and the bottom row entry 32; both ends are drawn, which makes
        // height + 1 rows. For N from 17 to 31 the difference is negative and the scale runs from
        // N up to 32.
        const float entry = std::nearbyint(static_cast<float>(height - j) * static_cast<float>(n - kRampStart) /
                                           static_cast<float>(height));
        SetDrawColour(static_cast<uint16_t>(std::clamp(static_cast<int>(entry) + kRampStart, 0, 255)));
        DrawLine(x, y + j, x + width, y + j);
    }
    SetDrawColour(274);
    SetTextAlignment(2, 2);
    const int q = (height + 1) / 4;
    static constexpr int kTickEnds[5] = {5, 3, 4, 3, 5};
    for (int k = 0; k < 5; ++k) {
        // The ticks after the first sit one pixel above multiples of q. For height 25, q is 6 and
        // the rows are 0, 5, 11, 17 and 23 below y.
        const int row = k == 0 ? y : y + k * q - 1;
        DrawLine(x - 1, row, x - kTickEnds[k], row);
    }
    DrawLabelTextSized(x - 5, y + 1, "0", 4, 10);
    DrawLabelTextSized(x - 5, y + height - 6, "1", 4, 10);
    SetTextAlignment(0, 2);
    PaletteScaleShown = 1;
}

void DrawPaletteBar() {
    if (PaletteBarX <= 0 || TopEntry() <= 16) return;
    // The cleared area reaches 10 pixels left of the bar, so that old ticks and labels go before
    // DrawPaletteScale draws them again.
    FillRectangleRgb(PaletteBarX - 10, 0, PaletteBarX + 16, 25, 0xFFDCDC);  // red 220, green 220, blue 255
    DrawPaletteScale(PaletteBarX, 0, 25, 16);
}

void DrawPaletteStrip(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const int n = TopEntry();
    if (n < kRampStart) return;
    SetCopyMode();
    // A strip of one column shows the entry N of its left end.
    const float width = static_cast<float>(std::max(x2 - x1, 1));
    for (int x = x1; x <= x2; ++x) {
        // Runs from entry N at x1 down to entry 32 at x2.
        const float entry = std::nearbyint(static_cast<float>(x2 - x) * static_cast<float>(n - kRampStart) / width);
        SetDrawColour(static_cast<uint16_t>(static_cast<int>(entry) + kRampStart));
        DrawLine(x, y1, x, y2);
    }
}

// Draws rows y1 ... y2 of a screen-high blue to white ramp whose white end lies at top. The colour
// depends on the distance from top and not on y1, so separately drawn parts fit together. The blue
// to white palette is loaded as a side effect but not stored.
void DrawPaletteRamp(int16_t top, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    SetReliefPaletteKind(kReliefBlueToWhite);
    const int n = TopEntry();
    if (n < kRampStart || ScreenHeight <= 0) return;
    SetCopyMode();
    for (int y = y1; y <= y2; ++y) {
        const float step = std::nearbyint(static_cast<float>(y - top) * static_cast<float>(n - kRampStart) /
                                          static_cast<float>(ScreenHeight));
        // Rows beyond the screen height stay within the ramp.
        SetDrawColour(static_cast<uint16_t>(std::clamp(n - static_cast<int>(step), kRampStart, n)));
        DrawLine(x1, y, x2, y);
    }
}

}  // namespace zevo
