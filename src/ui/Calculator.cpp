// The pocket calculator: the tape engine (PressCalculatorKey) and the panel that drives it.
#include "ui/Calculator.h"

#include <charconv>
#include <cmath>
#include <numbers>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ScreenPixels.h"
#include "ui/BitmapButtons.h"
#include "ui/CursorTracking.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr size_t kTape = kCalculatorTapeLength;
constexpr char kOpeningText[] = " ZV-Soft";
// The double bar that separates one calculation from the next: blank, 186, blank.
constexpr char kSeparator[] = " \xBA ";
constexpr char kPiText[] = "3.1415926536";
// Shown instead of a result that is no finite float.
constexpr char kErrorText[] = " ?";
constexpr float kDegreesPerRadian = static_cast<float>(180.0 / std::numbers::pi);
constexpr float kRadiansPerDegree = static_cast<float>(std::numbers::pi / 180.0);
constexpr float kHalfPi = static_cast<float>(std::numbers::pi / 2.0);
// Stands in for a zero divisor of the reciprocal and of the arc functions at +-1.
constexpr float kTinyDivisor = 1E-7f;

// The last two characters, a blank and "0", satisfy EndsInLoneZero. An operator pressed first
// therefore finds the operand 0, and pi pressed first replaces the whole opening text.
std::string OpeningTape() {
    std::string tape(kTape, ' ');
    tape.replace(0, sizeof kOpeningText - 1, kOpeningText);
    tape.back() = '0';
    return tape;
}

// "-" is in the set for negative numbers, so a subtraction has to keep blanks around its sign: "5
// - 3" ends in the number 3, while "5-3" would be one run. "+" is not in it, which is why
// formatted exponents carry none.
bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 'E'; }

// Length of the run of number characters at the end of the tape.
size_t NumberRunLength(const std::string& tape) {
    size_t n = 0;
    while (n < tape.size() && IsNumberChar(tape[tape.size() - 1 - n])) ++n;
    return n;
}

// Appends the text; the oldest characters leave on the left.
void Append(TCalculatorRun& run, const std::string& text) {
    // Keeps the length of a full tape: 46 characters and " + " make 49, and the first 3 are
    // erased.
    run.Tape += text;
    if (run.Tape.size() > kTape) run.Tape.erase(0, run.Tape.size() - kTape);
}

// Makes the tape kTape long again: blanks in front, or the oldest characters dropped.
void FitTape(std::string& tape) {
    if (tape.size() > kTape) tape.erase(0, tape.size() - kTape);
    else tape.insert(0, kTape - tape.size(), ' ');
}

// True for a "0" that stands alone, as in "5 + 0", but not for "10", where a digit precedes the
// zero. TypeDigit uses it to suppress leading zeros, PressPi to replace the zero.
bool EndsInLoneZero(const std::string& tape) {
    return tape.size() >= 2 && tape[tape.size() - 2] == ' ' && tape.back() == '0';
}

// Relies on the four operators having consecutive key numbers, 13 ... 16. PendingOp can also hold
// 0 or a function key, and both fail this test.
bool IsOperator(int16_t key) { return key >= kCalcAdd && key <= kCalcDivide; }

float Apply(int16_t op, float a, float b) {
    switch (op) {
        case kCalcAdd: return a + b;
        case kCalcSubtract: return a - b;
        case kCalcMultiply: return a * b;
        case kCalcDivide: return a / b;  // b = 0 gives a non-finite value, caught by the caller
        default: return a;
    }
}

const char* OperatorText(int16_t op) {
    switch (op) {
        case kCalcAdd: return " + ";
        case kCalcSubtract: return " - ";
        case kCalcMultiply: return " * ";
        default: return " : ";
    }
}

// A result that is no finite float: the tape says so, Acc stays, the calculation ends.
void ShowError(TCalculatorRun& run) {
    // "?" is no number character, so ReadTapeNumber fails from here on and operators, functions
    // and "=" do nothing until a new number is on the tape. ResultShown makes the next digit start
    // that number behind a separator.
    Append(run, kErrorText);
    run.ResultShown = true;
    run.FirstOperand = true;
    run.PointTyped = false;
    run.PendingOp = 0;
}

// What a digit, the point and pi do first: the opening text goes, and after a result a
// new calculation starts behind the separator.
void StartTyping(TCalculatorRun& run) {
    if (run.Fresh) {
        run.Tape.assign(kTape, ' ');
        run.Fresh = false;
        run.ResultShown = false;
    }
    // The separator ends in a blank, so the digit that follows begins a run of its own instead of
    // lengthening the old result.
    if (run.ResultShown) {
        Append(run, kSeparator);
        run.Acc = 0.0f;
        run.FirstOperand = true;
        run.PointTyped = false;
        run.PendingOp = 0;
        run.ResultShown = false;
    }
}

void TypeDigit(TCalculatorRun& run, int16_t key) {
    StartTyping(run);
    const char digit = key == 10 ? '0' : static_cast<char>('0' + key);
    // A lone zero is replaced rather than extended: 0 then 7 leaves "7", and a further 0 changes
    // nothing. After "0." the tape ends in the point, so digits are appended as usual.
    if (EndsInLoneZero(run.Tape)) {
        if (digit != '0') run.Tape.back() = digit;
    } else {
        Append(run, std::string(1, digit));
    }
}

void TypePoint(TCalculatorRun& run) {
    // Must run before the PointTyped test: after "1 + 2.5 =" the flag still belongs to 2.5, and
    // StartTyping clears it so that the next number can have a point.
    StartTyping(run);
    if (run.PointTyped) return;
    Append(run, ".");
    run.PointTyped = true;
}

void DeleteLast(TCalculatorRun& run) {
    const char last = run.Tape.back();
    // Only characters of a number can go; operators, separators and blanks stop the deletion. The
    // blank put in front keeps the tape at its full length and right-aligned.
    if (IsNumberChar(last)) {
        run.Tape.pop_back();
        run.Tape.insert(run.Tape.begin(), ' ');
        if (last == '.') run.PointTyped = false;
    }
    run.ResultShown = false;
}

void PressOperator(TCalculatorRun& run, int16_t op) {
    // After an operator the tape ends in a blank, so a second operator finds no number and is
    // ignored; it does not replace the first.
    if (!ReadTapeNumber(run)) return;
    // The first operand is read from the tape, so a calculation that goes on after "=" uses the
    // result as displayed, with its rounding. Later operators first settle the pending one: in 1 +
    // 2 * 3 the "*" computes 1 + 2 = 3, and "=" then gives 9. With a function key pending, Acc
    // already holds that function's result.
    if (run.FirstOperand) {
        run.Acc = run.Cur;
    } else if (IsOperator(run.PendingOp)) {
        const float r = Apply(run.PendingOp, run.Acc, run.Cur);
        if (!std::isfinite(r)) return ShowError(run);
        run.Acc = r;
    }
    Append(run, OperatorText(op));
    run.PendingOp = op;
    run.FirstOperand = false;
    run.ResultShown = false;
    run.PointTyped = false;
}

void PressResult(TCalculatorRun& run) {
    if (!ReadTapeNumber(run) || run.PendingOp == 0) return;
    if (IsOperator(run.PendingOp)) {
        // PendingOp is not cleared afterwards, so "=" can repeat: 2 * 3 = shows 6, and a second
        // "=" reads that 6 from the tape and multiplies Acc, also 6, by it to give 36.
        const float r = Apply(run.PendingOp, run.Acc, run.Cur);
        if (!std::isfinite(r)) return ShowError(run);
        run.Acc = r;
    }
    Append(run, " = " + FormatCalculatorNumber(run.Acc));
    run.ResultShown = true;
    run.FirstOperand = true;
}

// The function keys: the number at the end of the tape becomes the function's text.
void PressFunction(TCalculatorRun& run, int16_t key) {
    if (!ReadTapeNumber(run)) return;
    float v = run.Cur;
    float acc = run.Acc;
    std::string text;
    // angle converts the argument of the sine, cosine and tangent, result converts what the arc
    // functions return; in radian mode both pass the value through.
    const auto angle = [&](float x) { return run.Degrees ? x * kRadiansPerDegree : x; };
    const auto result = [&](float x) { return run.Degrees ? x * kDegreesPerRadian : x; };
    // Every text except that of the sign change ends in "=" and the result. "=" is no number
    // character, so the next ReadTapeNumber finds the result, not the argument.
    switch (key) {
        case kCalcChangeSign:
            // The number changes sign and stays the operand of a pending operator; a
            // function's result shown on the tape is Acc and changes with it.
            text = FormatCalculatorNumber(-v);
            if (run.PendingOp != 0 && !IsOperator(run.PendingOp)) acc = -v;
            break;
        case kCalcSquare:
            acc = v * v;
            text = FormatCalculatorNumber(v) + "\xFD=" + FormatCalculatorNumber(acc);
            break;
        case kCalcSquareRoot:
            // The sign is dropped for the root but kept in the text: -9 is shown as -9 and gives
            // 3.
            acc = std::sqrt(std::fabs(v));
            text = std::string(1, '\xFB') + FormatCalculatorNumber(v) + "=" + FormatCalculatorNumber(acc);
            break;
        case kCalcReciprocal:
            // Zero is divided as 1E-7, so 1/0 comes out near 10000000 instead of ending in
            // ShowError.
            acc = 1.0f / (v == 0.0f ? kTinyDivisor : v);
            text = "1/" + FormatCalculatorNumber(v) + "=" + FormatCalculatorNumber(acc);
            break;
        case kCalcSin:
        case kCalcCos:
            acc = key == kCalcSin ? std::sin(angle(v)) : std::cos(angle(v));
            text = (key == kCalcSin ? "sin(" : "cos(") + FormatCalculatorNumber(v) + ")=" +
                   FormatCalculatorNumber(acc);
            break;
        case kCalcTan: {
            v = angle(v);
            const float c = std::cos(v);
            acc = c != 0.0f ? std::sin(v) / c : 0.0f;
            text = "tan(" + FormatCalculatorNumber(v) + ")=" + FormatCalculatorNumber(acc);
            break;
        }
        case kCalcArcSin:
        case kCalcArcCos: {
            // Outside -1 ... 1 only the fraction is used, 2.5 becoming 0.5 and 3 becoming 0, since
            // the root below would otherwise be taken of a negative number.
            if (v < -1.0f || v > 1.0f) v -= std::trunc(v);
            float t = std::sqrt(1.0f - v * v);
            if (t == 0.0f) t = kTinyDivisor;
            // Both functions come from the arc tangent of v / sqrt(1 - v * v). For 0.5, t is
            // 0.8660254 and the quotient 0.5773503, whose arc tangent is 30 degrees; the arc
            // cosine is the rest to 90, 60 degrees. At 1, t is 0 and kTinyDivisor makes the
            // quotient about 10000000, which comes out close to 90 degrees.
            const float a = std::atan(v / t);
            acc = result(key == kCalcArcSin ? a : kHalfPi - a);
            text = (key == kCalcArcSin ? "asin(" : "acos(") + FormatCalculatorNumber(v) + ")=" +
                   FormatCalculatorNumber(acc);
            break;
        }
        case kCalcArcTan:
            acc = result(std::atan(v));
            text = "atan(" + FormatCalculatorNumber(v) + ")=" + FormatCalculatorNumber(acc);
            break;
        default: return;
    }
    // The check precedes every change to the run: on failure the argument stays on the tape and "
    // ?" is put behind it.
    if (!std::isfinite(acc)) return ShowError(run);
    run.Acc = acc;
    run.Tape.resize(run.Tape.size() - NumberRunLength(run.Tape));
    run.Tape += text;
    FitTape(run.Tape);
    // A sign change must not displace the pending operator: 5 + 3 with the 3 made negative still
    // adds on "=" and gives 2.
    if (key != kCalcChangeSign) run.PendingOp = key;
    run.ResultShown = true;
    run.PointTyped = false;
}

void PressPi(TCalculatorRun& run) {
    if (EndsInLoneZero(run.Tape)) {
        run.Tape.assign(kTape, ' ');
        run.ResultShown = false;
        run.Fresh = false;  // the opening text is gone: the next digit must not clear pi
    }
    if (run.ResultShown) {
        Append(run, kSeparator);
        run.Acc = 0.0f;
        run.FirstOperand = true;
        run.PendingOp = 0;
        run.ResultShown = false;
    }
    Append(run, kPiText);
    run.PointTyped = true;  // pi has its point: a second one would spoil the number
}

void ClearRun(TCalculatorRun& run) {
    run.Tape = OpeningTape();
    run.Acc = run.Cur = run.Mem = 0.0f;
    run.Fresh = true;
    run.ResultShown = false;
    run.PointTyped = false;
    run.FirstOperand = true;
}

// ---- The panel -----------------------------------------------------------------------------

constexpr int16_t kPanelRight = 416;
constexpr int16_t kPanelBottom = 159;
constexpr int16_t kKeyHeight = 22;
constexpr int16_t kRowY[4] = {43, 72, 101, 130};
// Offsets from the panel's left edge. Columns 1 ... 4 hold keys 20 pixels wide, the others keys 52
// wide, which leaves 8 pixels between neighbours. The last key ends at 358 + 52 = 410, 6 pixels
// inside the panel.
constexpr int16_t kColumnX[9] = {6, 34, 62, 90, 118, 178, 238, 298, 358};

struct TKeyPlace {
    const char* Caption;
    int Column;  // 1 ... 9
    int Row;     // 1 ... 4
};

// Key 1 ... 36 in order.
constexpr TKeyPlace kKeyPlaces[kCalculatorKeyCount] = {
    {"1", 1, 1},      {"2", 2, 1},     {"3", 3, 1},        {"4", 1, 2},       {"5", 2, 2},
    {"6", 3, 2},      {"7", 1, 3},     {"8", 2, 3},        {"9", 3, 3},       {"0", 1, 4},
    {".", 2, 4},      {"\xF1", 3, 4},  {"+", 4, 1},        {"-", 4, 2},       {"*", 4, 3},
    {":", 4, 4},      {"x\xFD", 5, 1}, {"sqr(x)", 5, 2},   {"1/X", 5, 3},     {"=", 5, 4},
    {"sin", 6, 1},    {"cos", 6, 2},   {"tan", 6, 3},      {"\xF8/rad", 6, 4}, {"asin", 7, 1},
    {"acos", 7, 2},   {"atan", 7, 3},  {"\xE3", 7, 4},     {"STO", 8, 1},     {"RCL", 8, 2},
    {" ", 8, 3},      {" ", 8, 4},     {" ", 9, 1},        {"Clr", 9, 2},     {"Esc", 9, 3},
    {"OK", 9, 4},
};

void DrawDisplay(const TPopupPanel& panel, const TCalculatorRun& run) {
    // The white fill wipes the previous tape, which lets the loop in RunCalculator redraw the
    // display alone. Both angle mode texts have four characters, so the bar stays in place when
    // the mode changes.
    const int x1 = panel.X1 + 6, y1 = panel.Y1 + 14, x2 = panel.X2 - 6, y2 = panel.Y1 + 34;
    FillRectangleRgb(x1, y1, x2, y2, platform::MakeColour(255, 255, 255));
    SetDrawColour(kColourBlack);
    DrawFrameRect(x1, y1, x2, y2);
    DrawTextCells(panel.X1 + 8, panel.Y1 + 20, run.Degrees ? std::string("\xF8  |") : std::string("rad|"));
    DrawTextCells(panel.X1 + 40, panel.Y1 + 20, run.Tape);
    SetCopyMode();
}

void DrawCalculator(const TPopupPanel& panel, TCalculatorKey (&keys)[kCalculatorKeyCount],
                    const TCalculatorRun& run) {
    DrawPanelFace(panel.X1, panel.Y1, panel.X2, panel.Y2, "", 4);
    for (TCalculatorKey& key : keys) DrawButton(key.Caption, key.Rect, kColourFace, kColourBlack, false);
    DrawDisplay(panel, run);
}

}  // namespace

// ---- The engine ------------------------------------------------------------------------------

TCalculatorRun StartCalculatorRun() {
    TCalculatorRun run;
    run.Tape = OpeningTape();
    return run;
}

std::string FormatCalculatorNumber(float value) {
    const float a = std::fabs(value);
    std::string text;
    if (a > 9999999.999f) {
        char buffer[40];
        auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 7);
        text.assign(buffer, r.ptr);
        // "1.2345678e+07" becomes "1.2345678E07": "+" is no number character of the tape.
        const size_t e = text.find('e');
        if (e != std::string::npos) {
            text[e] = 'E';
            if (e + 1 < text.size() && text[e + 1] == '+') text.erase(e + 1, 1);
        }
        if (text.size() < 16) text.insert(0, 16 - text.size(), ' ');
    } else {
        // The limits are tested from the largest down and the first one exceeded wins. Larger
        // values give up decimals so that the text stays near 8 characters: 12.5 exceeds 9.999 and
        // gets 5, as "12.50000", and 123.456 gets 4, as "123.4560".
        int decimals = 8;
        if (a > 999999.999f) decimals = 0;
        else if (a > 99999.999f) decimals = 1;
        else if (a > 9999.999f) decimals = 2;
        else if (a > 999.999f) decimals = 3;
        else if (a > 99.999f) decimals = 4;
        else if (a > 9.999f) decimals = 5;
        else if (a > 0.999f) decimals = 6;
        else if (a >= 0.001f) decimals = 7;
        text = FixedPointText(value, 8, decimals);
    }
    if (text.size() > 20) text.resize(20);
    return text;
}

bool ReadTapeNumber(TCalculatorRun& run) {
    // Cur is reset first, so a failed read leaves 0 there and not the previous number.
    run.Cur = 0.0f;
    const size_t n = NumberRunLength(run.Tape);
    if (n == 0) return false;
    int16_t errorPos = 0;
    const float v = EvaluateNumberEntry(run.Tape.substr(run.Tape.size() - n), errorPos);
    if (errorPos != 0 || !std::isfinite(v)) return false;
    run.Cur = v;
    return true;
}

void PressCalculatorKey(TCalculatorRun& run, int16_t key) {
    if (key >= 1 && key <= 10) return TypeDigit(run, key);
    switch (key) {
        case kCalcPoint: TypePoint(run); break;
        case kCalcDelete: DeleteLast(run); break;
        case kCalcAdd:
        case kCalcSubtract:
        case kCalcMultiply:
        case kCalcDivide: PressOperator(run, key); break;
        case kCalcResult: PressResult(run); break;
        case kCalcChangeSign:
        case kCalcSquare:
        case kCalcSquareRoot:
        case kCalcReciprocal:
        case kCalcSin:
        case kCalcCos:
        case kCalcTan:
        case kCalcArcSin:
        case kCalcArcCos:
        case kCalcArcTan: PressFunction(run, key); break;
        // Affects later function keys only; a number already on the tape is not converted.
        case kCalcDegreesRadians: run.Degrees = !run.Degrees; break;
        case kCalcPi: PressPi(run); break;
        case kCalcStore:
            if (ReadTapeNumber(run)) run.Mem = run.Cur;
            break;
        case kCalcRecall:
            // The "L" in front is no number character, so the run read later holds the recalled
            // value alone, even when its text has no leading blank.
            Append(run, " RCL" + FormatCalculatorNumber(run.Mem));
            run.ResultShown = false;
            break;
        case kCalcBlank1:
        case kCalcBlank2:
        case kCalcBlank3: Append(run, " "); break;
        case kCalcClear: ClearRun(run); break;
        case kCalcEscape:
            run.Result.clear();
            run.Closed = true;
            break;
        case kCalcOk:
            run.Result = ReadTapeNumber(run) ? FormatCalculatorNumber(run.Cur) : std::string();
            // The blanks in front would only take room from the field the result goes to.
            run.Result.erase(0, run.Result.find_first_not_of(' ') == std::string::npos
                                    ? run.Result.size()
                                    : run.Result.find_first_not_of(' '));
            run.Closed = true;
            break;
        default: break;
    }
}

// Extended keys arrive as scan codes that coincide with characters: Home is 71, the code of "G",
// and Del is 83, the code of "S". One case therefore serves both keys, and a new letter needs a
// look at the scan code it shares. The sine has no code here and is reached with the mouse only.
int16_t CalculatorKeyForCode(uint8_t code) {
    if (code >= '1' && code <= '9') return static_cast<int16_t>(code - '0');
    switch (code) {
        case '0': return 10;
        case '.':
        case ',': return kCalcPoint;
        case '+': return kCalcAdd;
        case '-': return kCalcSubtract;
        case '*': return kCalcMultiply;
        case ':':
        case '/': return kCalcDivide;
        case '=': return kCalcResult;  // also F3
        case 'C': return kCalcCos;
        case 'T': return kCalcTan;
        case 'G':                         // also Home
        case 248: return kCalcDegreesRadians;  // the degree sign
        case 'M': return kCalcStore;           // also Right
        case 'R': return kCalcRecall;
        case 8:
        case 'S': return kCalcDelete;  // Backspace; Del has the code of "S"
        case 25: return kCalcClear;    // Ctrl+Y
        case ';':                      // also F1
        case 128 + 'R': return kCalcOk;
        case 128 + 'Q': return kCalcSquare;
        case 128 + 'W': return kCalcSquareRoot;
        case 128 + '1': return kCalcReciprocal;
        case 128 + 'V': return kCalcChangeSign;
        case 128 + 'S': return kCalcArcSin;
        case 128 + 'C': return kCalcArcCos;
        case 128 + 'T': return kCalcArcTan;
        case 128 + 'P': return kCalcPi;
        default: return 0;
    }
}

void LayoutCalculatorKeys(int16_t x1, int16_t y1, TCalculatorKey (&keys)[kCalculatorKeyCount]) {
    // Entry i belongs to key number i + 1, which the hit test in RunCalculator relies on. For a
    // panel at (0, 0), "OK" in column 9, row 4 becomes (358, 130) to (410, 152).
    for (int i = 0; i < kCalculatorKeyCount; ++i) {
        const TKeyPlace& place = kKeyPlaces[i];
        const int16_t x = static_cast<int16_t>(x1 + kColumnX[place.Column - 1]);
        const int16_t y = static_cast<int16_t>(y1 + kRowY[place.Row - 1]);
        const int16_t width = place.Column <= 4 ? 20 : 52;
        keys[i].Rect = TScreenRect{1, x, y, static_cast<int16_t>(x + width), static_cast<int16_t>(y + kKeyHeight)};
        keys[i].Caption = place.Caption;
    }
}

// ---- The dialog ------------------------------------------------------------------------------

void RunCalculator(std::string& result) {
    result.clear();
    const uint8_t savedShape = CursorShape, savedLastShape = LastCursorShape;
    const int32_t savedError = CalcErrorCode;  // Esc and N in the tracking set it
    HideSoftwareCursor();

    TPopupPanel panel;
    panel.X1 = 0;
    panel.Y1 = 0;
    panel.X2 = kPanelRight;
    panel.Y2 = kPanelBottom;
    panel.Rows = (kPanelBottom + 1) / 16;
    OpenPanel(panel);

    TCalculatorKey keys[kCalculatorKeyCount];
    LayoutCalculatorKeys(panel.X1, panel.Y1, keys);
    TCalculatorRun run = StartCalculatorRun();
    DrawCalculator(panel, keys, run);
    SwitchToArrowCursor();
    // A button still down from before would otherwise press the key under the cursor on the first
    // pass.
    WaitMouseButtonsUp();

    while (!run.Closed) {
        RunDialogTrackStep();
        int16_t key = 0;
        bool clicked = false;
        // Button value 2 presses the key under the cursor and 4 acts as Esc. A key code is looked
        // at only when the buttons have neither value, and 255 counts as no key.
        if (MouseButtons == 2) {
            for (int i = 0; i < kCalculatorKeyCount && key == 0; ++i)
                if (IsCursorInRect(keys[i].Rect)) key = static_cast<int16_t>(i + 1);
            clicked = key != 0;
        } else if (MouseButtons == 4) {
            key = kCalcEscape;
        } else if (LastKeyCode != 255) {
            key = CalculatorKeyForCode(LastKeyCode);
        }
        if (key == 0) continue;
        PressCalculatorKey(run, key);
        // Has to follow PressCalculatorKey, because StartTyping needs Fresh still set to wipe the
        // opening text on a first digit.
        if (clicked && key != kCalcBlank2) run.Fresh = false;
        if (!run.Closed) {
            HideSoftwareCursor();
            DrawDisplay(panel, run);
            DrawSoftwareCursor(CursorX, CursorY);
        }
        WaitMouseButtonsUp();
    }

    ClosePanel(panel);
    // Keys still waiting must not run on into the field that opened the calculator.
    ClearKeyQueue();
    CursorShape = savedShape;
    LastCursorShape = savedLastShape;
    CalcErrorCode = savedError;
    result = run.Result;
}

}  // namespace zevo
