/*
 * Lists the records of one vector file as text lines in a panel at the right of the screen and
 * steps through them while the drawing, the mouse pointer and a direction readout follow.
 * ShowVectorListing loads the records into memory, saves the screen under the panel and runs a
 * loop that turns keys, button clicks and picks into commands. Moves go through StepTo, which
 * shifts the mark, turns the page and recolours the leg passed. TListing carries the records, the
 * page and the panel's state from call to call. The mark is drawn in XOR, so it must be drawn a
 * second time before the position changes, and drawn afresh after the list is repainted. An edit
 * is parsed back from its text, changed in memory and written to the same index of the file.
 */
#include "drawing/VectorListing.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/RecordFiles.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/BitmapFiles.h"
#include "platform/Dc.h"
#include "platform/Window.h"
#include "ui/BitmapButtons.h"
#include "ui/ContourPick.h"
#include "ui/CursorTracking.h"
#include "ui/EntryFields.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/PointInput.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr uint16_t kListText = 274;
constexpr uint16_t kListFace = 260;
constexpr uint16_t kMarkColour = 12;
constexpr uint16_t kStepColour = 13;
constexpr uint16_t kNamedFileColour = 274;
// Counted in text lines of 16 pixels: the title and the buttons take the lines above, and the list
// begins at y 128.
constexpr int32_t kFirstListLine = 8;
constexpr uint8_t kMiddleButton = 1;  // MouseButtons of the middle button
constexpr uint32_t kFaceRgb = 0xC8C0C0;  // colour 260 as drawn
constexpr uint16_t kRotaryColour = 9;
constexpr int16_t kMsgPickListedPoint = 32;
constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;

// Null for an op without a code, such as the arc, op 13; FormatListingLine then prints the op
// number instead.
const char* CodeOf(uint8_t op) {
    switch (op) {
        case 0: return "Fe";
        case 1: return "R0";
        case 5: return "R1";
        case 6: return "O2";
        case 7: return "O3";
        case 9: return "OE";
        case 10: return "PE";
        case 11: return "PA";
        case 12: return "P3";
        case 14: return "B1";
        case 15: return "B2";
        case 16: return "BE";
        case 27: return "A3";
        case 128: return "Bl";
        case 131: return "W5";
        case 150: return "T1";
        case 151: return "T2";
        case 152: return "T3";
        case 153: return "T4";
        case 154: return "T5";
        case 155: return "T6";
        case 156: return "T7";
        case 157: return "T8";
        case 255: return "PP";
        default: return nullptr;
    }
}

// A blank, then the first `width` characters of the number.
std::string BlankAndCut(const std::string& number, size_t width) {
    // Cutting keeps the columns aligned at the cost of the last digits: the number 12345.678 in a
    // column of 7 shows as 12345.6.
    std::string text(1, ' ');
    text.append(number, 0, width);
    return text;
}
std::string Column7(float v) { return BlankAndCut(FixedPointText(v, 7, 3), 7); }
std::string ZColumn(float z) {
    // Exactly 0 gets a short form of its own, so "0.000" in this column means a small value that
    // is not zero. The op-1 case of FormatListingLine relies on this.
    if (z == 0) return "  0";
    return BlankAndCut(FixedPointText(z, 6, 3), 6);
}
// Reads the four bytes of the field as an integer without converting the value, for records that
// keep an integer in a float field.
int32_t Bits(float v) { return std::bit_cast<int32_t>(v); }

// The special depths of op-10 records and their codes.
const char* SpecialZ(float z) {
    // Entry i stands for the depth -901 - i, so the order of the table is fixed: -903 gives i = 2,
    // "ViP", and -917 the last entry.
    static const char* const kCodes[17] = {"  ReP", "  ReE", "  ViP", "  ViE", "  KrP", "  KrE", "  ElP", "  ElE", "  PaP",
                                           "  PaE", "  BeP", "  BeE", "  ApP", "  ApE", "  AkP", "  AkS", "  AkE"};
    // An exact comparison is enough here, since whole numbers of this size are held exactly in a
    // float.
    for (int i = 0; i < 17; ++i)
        if (z == static_cast<float>(-901 - i)) return kCodes[i];
    return nullptr;
}

}  // namespace

std::string FormatListingLine(const TVectorRecord& r) {
    const char* code = CodeOf(r.Op);
    std::string line = code ? code : FormatInteger(r.Op, 2);
    switch (r.Op) {
        case 1: {
            std::string z = ZColumn(r.Z);
            // A small integer stored in Z looks like a tiny float: the bits of 5 are about 7e-45
            // and print as 0.000. Such a Z is shown as its integer, 5, while an ordinary depth
            // stays a decimal number.
            if (z == "  0.000" && Bits(r.Z) != 0) z = FormatInteger(Bits(r.Z), 8);
            return line + Column7(r.X) + Column7(r.Y) + z;
        }
        case 7: return line + Column7(r.X) + Column7(r.Y) + FormatInteger(Bits(r.Z), 8);
        case 10: {
            const char* special = SpecialZ(r.Z);
            return line + Column7(r.X) + Column7(r.Y) + (special ? special : ZColumn(r.Z));
        }
        case 131:
            // The angles are stored in radians and listed in degrees: 1.5708 shows as 90.000.
            return line + Column7(static_cast<float>(r.X * kRadToDeg)) + Column7(static_cast<float>(r.Y * kRadToDeg)) +
                   (r.Z != 0 ? ZColumn(static_cast<float>(r.Z * kRadToDeg)) : ZColumn(0));
        case 151:
            return line + Column7(r.X) + Column7(r.Y) + FormatInteger(GetColourRecordColour(r), 8);
        case 152:
        case 153: {
            // The text runs from the X field to the end of the record: a length byte and at
            // most 11 characters; shown without its last character.
            uint8_t bytes[12];
            std::memcpy(bytes, &r.X, sizeof bytes);
            // The clamp keeps a damaged length byte inside the 12 bytes copied: a length of 5
            // shows 4 characters, 0 shows none and 200 shows 11.
            const int shown = std::clamp(static_cast<int>(bytes[0]) - 1, 0, 11);
            return line + "   \"" + std::string(reinterpret_cast<const char*>(bytes + 1), static_cast<size_t>(shown)) + "\"";
        }
        // The limits keep a large value within the range of int32_t before the cast. The unary
        // plus makes a copy, because std::clamp takes references and a field of a packed record
        // cannot be bound to one.
        case 157: return line + FormatInteger(static_cast<int32_t>(std::nearbyint(std::clamp(+r.X, -2e9f, 2e9f))), 8) +
                         Column7(r.Y) + ZColumn(r.Z);
        case 255: {
            // The lowest byte of Z alone counts here; 200 has a word of its own and other values
            // print as a number.
            const uint8_t low = static_cast<uint8_t>(Bits(r.Z) & 0xFF);
            return line + Column7(r.X) + Column7(r.Y) + (low == 200 ? std::string(" HaltS") : FormatInteger(low, 3));
        }
        default: return line + Column7(r.X) + Column7(r.Y) + ZColumn(r.Z);
    }
}

// Reads an edited line back into a record; the code typed decides the op, so PA typed over PE
// turns a point into a contour start. On false the record is left untouched. PA and PE set Z to 0,
// whatever further numbers follow.
bool ParseListingEdit(const std::string& text, TVectorRecord& record) {
    if (text.size() < 2) return false;
    const std::string code{static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))),
                           static_cast<char>(std::toupper(static_cast<unsigned char>(text[1])))};
    // The numbers as typed point entries read them; the "3" of "P3" is the first one.
    std::vector<double> numbers;
    // For "P3 = 1 2 5" the rest is "3 = 1 2 5", which gives the numbers 3, 1, 2, 5. The
    // coordinates therefore start at index 1 and four numbers are required.
    const std::string rest = code == "P3" ? text.substr(1) : text.substr(2);
    size_t i = 0;
    while (i < rest.size() && numbers.size() < 6) {
        while (i < rest.size() && (rest[i] == ' ' || rest[i] == '=' || rest[i] == ',' || rest[i] == ';' || rest[i] == '\t')) ++i;
        if (i >= rest.size()) break;
        size_t end = i;
        while (end < rest.size() && rest[end] != ' ' && rest[end] != ',' && rest[end] != ';' && rest[end] != '\t') ++end;
        const std::string word = rest.substr(i, end - i);
        char* stop = nullptr;
        const double v = std::strtod(word.c_str(), &stop);
        // A word that is no finite number ends the reading, but the numbers before it still count:
        // "PE 10 20 x" is accepted as 10, 20. A comma is a separator, so "1,5" reads as 1 and 5.
        if (stop == word.c_str() || *stop != '\0' || !std::isfinite(v)) break;
        numbers.push_back(v);
        i = end;
    }
    if ((code == "PA" || code == "PE") && numbers.size() >= 2) {
        record = TVectorRecord{code == "PA" ? op::ContourStart : op::Point, static_cast<float>(numbers[0]),
                               static_cast<float>(numbers[1]), 0.0f};
        return true;
    }
    if (code == "P3" && numbers.size() >= 4) {
        record = TVectorRecord{op::Point3D, static_cast<float>(numbers[1]), static_cast<float>(numbers[2]),
                               static_cast<float>(numbers[3])};
        return true;
    }
    return false;
}

// Past the bottom line the page turns as a whole and the new record becomes its top line: with 20
// lines, First 0 and Current 19, the step gives Current 20 and First 20. False at the last record,
// with nothing changed.
bool TListingPage::Forward(int32_t count) {
    if (Current + 1 >= count) return false;
    ++Current;
    if (Current - First >= Lines) First = Current;
    return true;
}

bool TListingPage::Back() {
    if (Current <= 0) return false;
    --Current;
    // Turning back puts the record on the bottom line: with 20 lines, Current 19 and First 20,
    // First becomes 0. Near the start of the file the limit of 0 lets the record stand higher up.
    if (Current < First) First = std::max(0, Current - Lines + 1);
    return true;
}

// Shows how sharply the path turns at the current record, axis by axis, from the difference of the
// unit vectors before and after it. The current and the next record must be op 10 or 12, otherwise
// the text is empty; the previous one may have any op.
std::string DirectionReadout(const TVectorRecord* previous, const TVectorRecord& current, const TVectorRecord* next) {
    auto isLine = [](const TVectorRecord* r) { return r && (r->Op == op::Point || r->Op == op::Point3D); };
    if (!isLine(&current) || !isLine(next)) return std::string();
    auto unit = [](const TVectorRecord& a, const TVectorRecord& b, double d[3]) {
        d[0] = static_cast<double>(b.X) - a.X;
        d[1] = static_cast<double>(b.Y) - a.Y;
        d[2] = static_cast<double>(b.Z) - a.Z;
        const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // Two equal points leave the vector at zero instead of dividing by 0.
        if (len > 0)
            for (int k = 0; k < 3; ++k) d[k] /= len;
    };
    // Without a previous record the incoming direction stays zero, and the readout reflects the
    // outgoing direction alone.
    double d1[3] = {0, 0, 0}, d2[3];
    if (previous) unit(*previous, current, d1);
    unit(current, *next, d2);
    std::string out;
    const char* names[3] = {"dfx=", " dfy=", " dfz="};
    for (int k = 0; k < 3; ++k) {
        const double delta = d2[k] - d1[k];
        // The fourth root of delta squared over 2 spreads small differences: straight on gives 0,
        // a right-angle turn from +X to +Y gives 0.84090 for x and for y, and a full reversal
        // along x gives 1.18921.
        const double value = std::sqrt(std::sqrt(delta * delta / 2));
        std::string v = FixedPointText(static_cast<float>(value), 1, 5);
        out += names[k] + v;
    }
    return out;
}

// ---- The inspector -----------------------------------------------------------------------

namespace {

// One tracking step; waits for the next event when the step brought nothing new, so that
// the loop does not spin (and scripted input is handed over).
void TrackStepOrWait() {
    const int16_t x = CursorX, y = CursorY;
    const uint8_t buttons = MouseButtons;
    TrackCursor();
    // A key still in the queue skips the wait too, so that it is handled at once and not after
    // some later event.
    if (LastKeyCode == 255 && CursorX == x && CursorY == y && MouseButtons == buttons && KeyQueueCount == 0)
        WaitForMessage();
}

// The state of one open listing. The records are a copy of the file in file order, and their index
// is also the position EditCurrent writes to, so none may be inserted or removed here.
struct TListing {
    std::string file;
    // The pen in which a leg is drawn again when the listing steps back over it.
    uint16_t colour = 0;
    std::vector<TVectorRecord> records;
    TListingPage page;
    int16_t x = 0;  // left edge of the panel
    // The last readout without padding; its length tells ShowReadout how much to blank out.
    std::string readout;
    // Set by the first accepted edit, so that the undo snapshot is taken once per listing.
    bool changed = false;
    int16_t title = kMsgListingTitle;
    bool rotary = false;
    int rotaryTop = 0;              // top of the rotary indicator's box
    float angleX = 0, angleY = 0;  // the last op-131 record stepped on
};

int LineY(int32_t line) { return static_cast<int>(line) * 16 + 7; }

// Repaints the face and the lines of the page, which wipes out the mark as well; the caller has to
// call MarkCurrent afterwards where a mark is wanted.
void DrawList(TListing& l) {
    SetFillStyle(1, kListFace);
    SetDrawMode(platform::R2_COPYPEN, kListFace);
    // With a rotary indicator the face ends above its box, so that turning a page does not erase
    // it.
    DrawRectangle(l.x, 127, ScreenWidth, l.rotary ? l.rotaryTop - 1 : ScreenHeight);
    SetCopyMode();
    for (int32_t line = 0; line < l.page.Lines; ++line) {
        const int32_t index = l.page.First + line;
        if (index >= static_cast<int32_t>(l.records.size())) break;
        SetDrawColour(kListText);
        DrawLabelText(l.x + 2, LineY(kFirstListLine + line), FormatListingLine(l.records[static_cast<size_t>(index)]));
    }
}

// The rotary indicator: a grey box with a cross and a square at its centre, and the line
// of the two angles of the last op-131 record ending in a small square.
void DrawRotary(const TListing& l) {
    if (!l.rotary) return;
    FillRectangleRgb(l.x + 2, l.rotaryTop, ScreenWidth - 2, ScreenHeight - 2, kFaceRgb);
    const int cx = (l.x + ScreenWidth) / 2, cy = (l.rotaryTop + ScreenHeight) / 2;
    SetDrawMode(platform::R2_COPYPEN, kMarkColour);
    DrawLine(cx - 6, cy, cx + 7, cy);
    DrawLine(cx, cy - 6, cx, cy + 7);
    DrawFrameRect(cx - 4, cy - 4, cx + 4, cy + 4);
    // The sines tilt the line by up to 31 pixels: angleY moves its end to the right and angleX
    // upwards, hence the minus, as screen Y grows downwards. With the end square it reaches 33
    // pixels from the centre and stays within the box.
    const int ex = cx + static_cast<int>(std::nearbyint(31 * std::sin(l.angleY)));
    const int ey = cy + static_cast<int>(std::nearbyint(-31 * std::sin(l.angleX)));
    SetDrawMode(platform::R2_COPYPEN, kRotaryColour);
    DrawLine(cx, cy, ex, ey);
    DrawFrameRect(ex - 2, ey - 2, ex + 2, ey + 2);
}

// Two XOR lines around the current text line: drawing them again at the same place removes them.
// On the top line of a page they lie at y 132 and 146, around the text that starts at y 135.
void MarkCurrent(const TListing& l) {
    const int32_t line = kFirstListLine + l.page.Current - l.page.First;
    SetDrawMode(platform::R2_XORPEN, kMarkColour);
    DrawLine(l.x + 2, line * 16 + 4, ScreenWidth, line * 16 + 4);
    DrawLine(l.x + 2, line * 16 + 18, ScreenWidth, line * 16 + 18);
}

void ShowReadout(TListing& l) {
    const size_t i = static_cast<size_t>(l.page.Current);
    const TVectorRecord* prev = i > 0 ? &l.records[i - 1] : nullptr;
    const TVectorRecord* next = i + 1 < l.records.size() ? &l.records[i + 1] : nullptr;
    std::string text = DirectionReadout(prev, l.records[i], next);
    const size_t width = std::max(text.size(), l.readout.size());
    // Blanks fill the text up to the length of the previous readout, so that a shorter or empty
    // one overwrites what the longer one left behind.
    text.resize(width, ' ');
    if (!text.empty()) WriteTextAt(1, 1, text, kListText, 261, false);
    // Keeps the unpadded text; the padded one would carry its width on into every later call.
    l.readout = DirectionReadout(prev, l.records[i], next);
}

// Moves one record on or back. The first MarkCurrent removes the mark while Current and First
// still hold the old position; the second sets it after any repaint. At either end of the records
// the mark returns to its place and nothing else happens.
void StepTo(TListing& l, bool forward) {
    const int32_t first = l.page.First;
    MarkCurrent(l);
    const int32_t left = l.page.Current;
    const bool moved = forward ? l.page.Forward(static_cast<int32_t>(l.records.size())) : l.page.Back();
    if (l.page.First != first) DrawList(l);
    MarkCurrent(l);
    if (!moved) return;
    const TVectorRecord& r = l.records[static_cast<size_t>(l.page.Current)];
    if (r.Op == 131) {
        l.angleX = r.X;
        l.angleY = r.Y;
        DrawRotary(l);
    }
    // Forward, the leg from the record before is drawn in the step colour. A contour start or a
    // rapid move draws nothing, since no line leads to it.
    if (forward && l.page.Current > 0 &&
        (r.Op == op::Point || r.Op == op::ContourStart || r.Op == op::Point3D || r.Op == op::RapidMove)) {
        const TVectorRecord& p = l.records[static_cast<size_t>(l.page.Current - 1)];
        SetDrawMode(platform::R2_COPYPEN, kStepColour);
        MoveToWorld(p.X, p.Y);
        if (r.Op == op::ContourStart || r.Op == op::RapidMove)
            MoveToWorld(r.X, r.Y);
        else
            LineToWorld(r.X, r.Y);
    } else if (!forward && left > 0) {
        // Backwards, the leg to the record just left is drawn again in the file's own colour,
        // which takes back the step colour it got on the way forward.
        const TVectorRecord& a = l.records[static_cast<size_t>(left)];
        SetDrawMode(platform::R2_COPYPEN, l.colour);
        MoveToWorld(r.X, r.Y);
        if (a.Op == op::Point || a.Op == op::Point3D) LineToWorld(a.X, a.Y);
    }
    // The mouse pointer jumps to the point stepped on; for one outside the view it stays where it
    // is.
    if (r.X >= ViewMinX && r.X <= ViewMaxX && r.Y >= ViewMinY && r.Y <= ViewMaxY) {
        int16_t sx = 0, sy = 0;
        WorldToScreen(r.X, r.Y, sx, sy);
        platform::SetCursorPosition(sx, sy);
    }
}

// The title band shows the hint of the command a key or button stands for (the title when
// none).
void ShowTitle(TListing& l, int16_t message) {
    // The loop calls this on every idle round, so an unchanged message returns at once and the
    // band does not flicker.
    if (message == l.title) return;
    l.title = message;
    FillRectangleRgb(l.x + 4, 69, ScreenWidth - 30, 91, kFaceRgb);
    const std::string text = GetMessageText(message, -39);
    SetDrawColour(kListText);
    // Centred between the panel's left edge and the close button; a text too wide for that starts
    // at the left edge of the band instead.
    DrawLabelText(std::max<int>(l.x + 4, (l.x + ScreenWidth - 26) / 2 - GetLabelTextWidth(text) / 2), 77 - 8, text);
}

// Expects upper-case keys. The keys must match the switch in ShowVectorListing, or a command runs
// under the wrong hint.
int16_t HintOf(uint8_t key) {
    switch (key) {
        case ' ':
        case 'P': return 1649;
        case 'S':
        case 'Q': return 1654;
        case 'A': return 1650;
        case 'L':
        case 'O': return 1652;
        case 'Z':
        case 'H':
        case 'I': return 1655;
        case 'M': return 1653;
        case 'E': return 1651;
        default: return kMsgListingTitle;
    }
}

// Overwrites one record in place. The file is opened with the record as its unit, so index and
// count are records and not bytes. Once open, the file is closed whether or not the write
// succeeds.
bool WriteRecordAt(const std::string& name, int32_t index, const TVectorRecord& record) {
    TFileVar f;
    if (!CheckedOk([&] { AssignFileChecked(f, name); })) return false;
    if (!CheckedOk([&] { ResetFileChecked(f, sizeof(TVectorRecord), 2); })) return false;
    SeekFile(f, index);
    uint16_t written = 0;
    const bool ok = CheckedOk([&] { BlockWriteChecked(f, &record, 1, written); }) && written == 1;
    CloseFile(f);
    return ok;
}

void EditCurrent(TListing& l) {
    TVectorRecord& r = l.records[static_cast<size_t>(l.page.Current)];
    // Limited to the three ops that ParseListingEdit can build.
    if (r.Op != op::Point && r.Op != op::ContourStart && r.Op != op::Point3D) return;
    // Written in the form ParseListingEdit reads. The blank before "=" matters for P3: it makes
    // the 3 a word of its own.
    std::string text = std::string(CodeOf(r.Op)) + " = " + FixedPointText(r.X, 10, 4) + " " + FixedPointText(r.Y, 10, 4);
    if (r.Op == op::Point3D) (text += ' ') += FixedPointText(r.Z, 10, 4);
    uint8_t exitCode = 0;
    // Enter, Tab, Esc, the cursor keys and the function keys end the field; Ctrl+Y clears
    // the line and the other editing codes keep it open.
    do {
        if (exitCode == 18) text.clear();
        exitCode = 0;
        EditFieldAt(1, 2, 40, 0, text, 15, 0, exitCode);
    } while (exitCode >= 18);
    TVectorRecord changed = r;
    if (exitCode != kExitCancel && ParseListingEdit(text, changed)) {
        // Taken before the first change reaches the file, so the one snapshot holds the state
        // before the edits of this listing. It covers both the layer and the active objects, since
        // the listed file may be either.
        if (!l.changed) TakeUndoSnapshot(kUndoCurrentLayer | kUndoActiveObjects);
        l.changed = true;
        const size_t i = static_cast<size_t>(l.page.Current);
        // At the first or last record the record itself stands in for the missing neighbour, so
        // that leg has no length.
        const TVectorRecord& prev = i > 0 ? l.records[i - 1] : r;
        const TVectorRecord& next = i + 1 < l.records.size() ? l.records[i + 1] : r;
        // The old legs are painted over in PlateColour while r still holds the old coordinates;
        // this must come before r takes the new ones.
        SetDrawMode(platform::R2_COPYPEN, PlateColour);
        MoveToWorld(prev.X, prev.Y);
        LineToWorld(r.X, r.Y);
        LineToWorld(next.X, next.Y);
        r = changed;
        const TVectorRecord& prev2 = i > 0 ? l.records[i - 1] : r;
        const TVectorRecord& next2 = i + 1 < l.records.size() ? l.records[i + 1] : r;
        // The leg leading to the record was already stepped over and gets the step colour; the leg
        // after it is still ahead and gets the file's colour.
        SetDrawMode(platform::R2_COPYPEN, kStepColour);
        MoveToWorld(prev2.X, prev2.Y);
        LineToWorld(r.X, r.Y);
        SetDrawMode(platform::R2_COPYPEN, l.colour);
        LineToWorld(next2.X, next2.Y);
        WriteRecordAt(l.file, l.page.Current, r);
        DrawList(l);
        MarkCurrent(l);
    }
    WriteStatusLine(1, GetMessageText(kMsgListingStatus, -39), 15, 0);
}

// Takes the first source that holds something: the named file, then the active objects, then the
// current layer, which needs at least two records. A named file without records falls through to
// the other two.
bool ChooseFile(const std::string& named, TListing& l) {
    const std::string active = WorkFilePath(kActiveObjectsFile);
    if (!named.empty() && GetRecordCount(named) > 0) {
        l.file = named;
        l.colour = kNamedFileColour;
    } else if (ActiveBufferInUse && GetRecordCount(active) > 0) {
        l.file = active;
        l.colour = kMarkColour;
    } else if (GetRecordCount(CurrentLayerFileName()) >= 2) {
        l.file = CurrentLayerFileName();
        l.colour = CurrentLayerPen();
    } else {
        ShowErrorMessage(kErrNothingToList);
        return false;
    }
    return ReadWholeFile(l.file, l.records) && !l.records.empty();
}

}  // namespace

void ShowVectorListing(const std::string& fileName) {
    TListing l;
    if (!ChooseFile(fileName, l)) return;
    const int labelWidth = GetLabelTextWidth("PE 999.999 999.999 99.999");
    // The panel starts just right of the graphic area, or further left when a line as wide as the
    // sample would not fit there.
    l.x = static_cast<int16_t>(std::min(ScreenWidth - labelWidth, GraphicArea.X2 + 2));
    int32_t rows = ScreenHeight / 16;
    // The search for op 131 stops after 5000 records to open long files quickly; a listing whose
    // first such record comes later shows no indicator.
    const size_t scan = std::min<size_t>(l.records.size(), 5000);
    const bool rotary = std::any_of(l.records.begin(), l.records.begin() + static_cast<ptrdiff_t>(scan),
                                    [](const TVectorRecord& r) { return r.Op == 131; });
    if (rotary && rows > 10) {
        // Five text lines go to the indicator: on a screen 1080 high, 67 rows become 62, the box
        // starts at y 1000 and 54 lines are left for the list.
        rows -= 5;
        l.rotary = true;
        l.rotaryTop = static_cast<int>(rows) * 16 + 8;
    }
    // At least one line, because the page arithmetic of Forward and Back needs a page that can
    // hold the current record.
    l.page.Lines = std::max<int32_t>(1, rows - kFirstListLine);

    platform::Bitmap* saved = nullptr;
    // Must come before the first drawing of the panel. The loop below is left by break alone, so
    // the picture is put back and freed on each way out.
    SaveScreenRect(l.x, 32, ScreenWidth, ScreenHeight, saved);
    SetFillStyle(1, kListFace);
    TScreenRect close{1, static_cast<int16_t>(ScreenWidth - 26), 69, static_cast<int16_t>(ScreenWidth - 3), 91};
    DrawPanelBoxShaded(l.x, 65, ScreenWidth, 126, GetMessageText(kMsgListingTitle, -39), close.X1);
    DrawPictureButton("Abbruch", close, kListFace, false);
    static const char* const kButtons[7] = {"TBZeileVor", "TBSeiteVor", "TBBisPosA", "TBBisEnde",
                                            "TBZeileZur", "MarkPos", "TBPosEdit"};
    // Key i belongs to button i, so a click runs the same command as the key; both tables must
    // keep the same order.
    static const char kButtonKeys[7] = {'P', 'S', 'A', 'L', 'Z', 'M', 'E'};
    TScreenRect buttons[7];
    for (int i = 0; i < 7; ++i) {
        buttons[i] = TScreenRect{1, static_cast<int16_t>(l.x + 6 + 20 * i), 97, static_cast<int16_t>(l.x + 26 + 20 * i), 117};
        DrawPictureButton(kButtons[i], buttons[i], kListFace, false);
    }
    WriteStatusLine(1, GetMessageText(kMsgListingStatus, -39), 15, 0);
    DrawList(l);
    DrawRotary(l);
    StepTo(l, true);
    ShowReadout(l);

    // A button still held from opening the listing would otherwise count as a click in it.
    WaitMouseButtonsUp();
    const int32_t count = static_cast<int32_t>(l.records.size());
    for (;;) {
        // 255 means no key. Without the reset the key of the last round would run its command
        // again.
        LastKeyCode = 255;
        TrackStepOrWait();
        // Letters work in either case, as the commands below are compared in upper case.
        uint8_t key = static_cast<uint8_t>(std::toupper(LastKeyCode));
        const uint8_t mouse = MouseButtons;
        if (ViewEvent != 0 || key == 27 || mouse == kMouseRight) break;
        if (key == 255 && mouse == 0) {
            // Hovering over a button shows its hint.
            int16_t hint = kMsgListingTitle;
            for (int i = 0; i < 7; ++i)
                if (IsCursorInRect(buttons[i])) hint = HintOf(static_cast<uint8_t>(kButtonKeys[i]));
            ShowTitle(l, hint);
            continue;
        }
        if (key == 255 && mouse == kMouseLeft) {
            if (IsCursorInRect(close)) break;
            // A left click outside the buttons counts as 'S'. The buttons are tested before the
            // wait for the release, while the cursor is still where the click was made.
            key = 'S';
            for (int i = 0; i < 7; ++i)
                if (IsCursorInRect(buttons[i])) key = static_cast<uint8_t>(kButtonKeys[i]);
            WaitMouseButtonsUp();
        } else if (key == 255 && mouse == kMiddleButton) {
            key = ' ';
            WaitMouseButtonsUp();
        }
        ShowTitle(l, HintOf(key));
        switch (key) {
            case ' ':
            case 'P': StepTo(l, true); break;
            case 'S':
            case 'Q': {
                // Steps record by record instead of jumping, so that each leg passed is drawn in
                // the step colour; 'L' and 'M' do the same.
                const int32_t last = std::min(count - 1, l.page.First + l.page.Lines - 1);
                while (l.page.Current < last) StepTo(l, true);
                break;
            }
            case 'A': {
                // One step comes first, or a listing that already stands on a contour start would
                // stop there again.
                StepTo(l, true);
                while (l.page.Current < count - 1) {
                    const uint8_t o = l.records[static_cast<size_t>(l.page.Current)].Op;
                    if (o == op::ContourStart || o == op::RapidMove) break;
                    StepTo(l, true);
                }
                // The record found becomes the top line, so that the contour it begins is listed
                // below it. The repaint removes the old mark, and MarkCurrent sets the new one.
                l.page.First = l.page.Current;
                DrawList(l);
                MarkCurrent(l);
                break;
            }
            case 'L':
            case 'O':
                while (l.page.Current < count - 1) StepTo(l, true);
                l.page.First = l.page.Current;
                DrawList(l);
                MarkCurrent(l);
                break;
            case 'Z':
            case 'H':
            case 'I': StepTo(l, false); break;
            case 'M': {
                TVectorRecord2D pick{};
                InputPoint(GetMessageText(kMsgPickListedPoint, -39), pick);
                WriteStatusLine(1, GetMessageText(kMsgListingStatus, -39), 15, 0);
                WaitMouseButtonsUp();  // the click that gave the point is not a listing click
                if (pick.Op == 0) break;  // right button: nothing changes
                // Stays -1 when no record is found, and the range test below then leaves the
                // position alone.
                int32_t index = -1;
                FindNearestInFile(l.file, pick, index, 0);
                if (index >= 0 && index < count) {
                    while (l.page.Current < index) StepTo(l, true);
                    while (l.page.Current > index) StepTo(l, false);
                }
                break;
            }
            case 'E': EditCurrent(l); break;
            default: continue;
        }
        ShowReadout(l);
    }
    RestoreAndFreeScreenRect(l.x, 32, saved);
    // Esc ends the listing; it cancels nothing.
    if (CalcErrorCode == 1) CalcErrorCode = 0;
    // The click that closed the listing must not reach the caller as a new one.
    WaitMouseButtonsUp();
}

}  // namespace zevo
