/*
 * Turns the moves, tool, speed, feed and coolant requests of a run into lines of NC text, gathered
 * in a buffer and written out in blocks. The setters only note a wanted value. The word builders
 * turn it into text in the dialect's form and note it as written, and the rapid and feed blocks
 * compare the two to decide which words a line needs. All of them share the one state that OpenIso
 * installs in MachineDriverState, so OpenIso comes first and CloseIso last. Without that state the
 * other operations do nothing.
 */
#include "machine/IsoDriver.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/SaveErrors.h"
#include "core/ToolRecord.h"
#include "platform/Files.h"

namespace zevo {

namespace {

// Halves go away from zero: 0.5 gives 1 and -0.5 gives -1, so mirrored coordinates round alike.
int64_t RoundInt(double v) { return static_cast<int64_t>(std::llround(v)); }

std::string Int(int64_t v) { return std::to_string(v); }

// Texts joined by appending (the compiler's overlap check misreads some "literal" + text).
std::string Words(std::initializer_list<std::string_view> parts) {
    std::string w;
    for (std::string_view p : parts) w.append(p);
    return w;
}

IsoDriverState* S() { return CurrentIsoState(); }

// ---- Lines ---------------------------------------------------------------------------

void FlushBuffer(IsoDriverState& s) {
    // The buffer is emptied even after a failure, so a run that can no longer write drops its text
    // instead of letting it pile up.
    if (s.Buffer.empty()) return;
    if (!s.Failed) {
        uint16_t done = 0;
        // WriteLine flushes before the buffer reaches kIsoBufferSize, which keeps ordinary counts
        // far inside 16 bits.
        const auto count = static_cast<uint16_t>(s.Buffer.size());
        // A write that reports no error but stores fewer bytes than asked also counts as a
        // failure.
        if (!CheckedOk([&] { BlockWriteChecked(s.File, s.Buffer.data(), count, done); }) || done != count)
            s.Failed = true;
    }
    s.Buffer.clear();
}

// Appends one line. An empty text writes nothing and leaves a waiting block number for the next
// real line, which is why callers may pass a word that came out empty.
void WriteLine(IsoDriverState& s, const std::string& text) {
    if (text.empty()) return;
    // Dialect 9 counts on by itself, but only when no new number is waiting; otherwise a line
    // after CountIsoBlock would be counted twice.
    if (s.Dialect == 9 && s.LastNumbered == s.BlockCounter) ++s.BlockCounter;
    // The block number and the line end go straight into the buffer beside the text.
    char number[24];
    size_t numberLength = 0;
    if (s.BlockCounter != s.LastNumbered) {
        // The digits start one place in, leaving room for the N in front and the blank behind; an
        // int32 needs at most 11 of the 22 places offered, so the conversion cannot run out of
        // room.
        const auto [end, ec] = std::to_chars(number + 1, number + sizeof number - 1, s.BlockCounter);
        number[0] = 'N';
        *end = ' ';
        numberLength = static_cast<size_t>(end + 1 - number);
        s.LastNumbered = s.BlockCounter;
    }
    const std::string_view ending = s.Dialect == 1 ? " *\r\n" : "\r\n";
    const size_t length = numberLength + text.size() + ending.size();
    // The length includes number and line end: with 5100 bytes waiting, a line of 20 reaches 5120
    // and the buffer is flushed first.
    if (s.Buffer.size() + length >= static_cast<size_t>(kIsoBufferSize)) FlushBuffer(s);
    s.Buffer.append(number, numberLength).append(text).append(ending);
}

std::string Num(const IsoDriverState& s, double v) { return IsoNumber(s.Dialect, v); }

// ---- Words ---------------------------------------------------------------------------

std::string ToolWord(IsoDriverState& s) {
    // Building the word already counts as writing it, so call this only where the text really goes
    // into a line; otherwise the tool change would be lost.
    s.ToolWritten = s.ToolWanted;
    const int n = s.ToolWritten;
    switch (s.Dialect) {
        // Tools from 1000 up get the double letter and lose the thousand: 1005 becomes TT5, 999
        // stays T999.
        case 6: return n < 1000 ? Words({"T", Int(n)}) : Words({"TT", Int(n - 1000)});
        case 9: return Words({"GETTOOL ", Int(n)});
        default: return Words({"T", Int(n)});
    }
}

// Like ToolWord, this marks the wanted speed as written, so the result has to end up in a line.
std::string SpindleWord(IsoDriverState& s) {
    s.SpindleWritten = s.SpindleWanted;
    switch (s.Dialect) {
        case 4:
            if (s.SpindleWritten > 54000) s.SpindleWritten = 54000;
            // Dialect 4 takes the speed as a percentage of 54000: 27000 gives S50, and higher
            // speeds are held at S100.
            return Words({"S", Int(RoundInt(s.SpindleWritten * 100.0 / 54000.0))});
        case 7: return Words({"G11 S", Int(s.SpindleWritten)});
        case 9: return Words({"SPINDLE CW RPM", Int(s.SpindleWritten), " TIME2000"});
        default: return Words({"S", Int(s.SpindleWritten)});
    }
}

// f in m/min.
std::string FeedWord(IsoDriverState& s, float f) {
    // The floor keeps a feed of zero or less out of the program; 0.01 m/min comes out as F10 in
    // the dialects that write mm/min.
    if (f <= 0.01f) f = 0.01f;
    s.FeedWritten = f;
    const double v = f;
    // The unit depends on the dialect. For 1.2 m/min, dialect 3 writes F1.2, dialect 9 VEL 20000
    // (thousandths of a mm per second), dialect 13 F20 (mm/s), and the others 1200 (mm/min).
    switch (s.Dialect) {
        case 3: return "F" + Num(s, v);
        case 7: return "G11 F" + Num(s, v * 1000.0);
        case 9: return "VEL " + Int(RoundInt(v * 1000000.0 / 60.0));
        case 13: return "F" + Num(s, v / 0.06);
        default: return "F" + Num(s, v * 1000.0);
    }
}

// Gives the coolant word once per request and clears the request, even when the dialect has no
// word for the state and the result is empty. Callers must therefore cope with an empty text.
std::string CoolantWord(IsoDriverState& s) {
    if (!s.CoolantPending) return "";
    s.CoolantPending = 0;
    const bool on = s.CoolantOn != 0;
    switch (s.Dialect) {
        case 1: return on ? "M13" : "M3";
        case 6:
        case 8:
        case 10: return on ? "M3 M8" : "M3";
        case 7: return on ? "G13 M8" : "G13 M9";
        case 9: return on ? "COOLANT ON" : "COOLANT OFF";
        case 11:
        case 14: return on ? "M8" : "M9";
        case 12: return on ? "M36" : "";
        default: return on ? "M8" : "";  // 0, 2, 3, 4, 5, 13
    }
}

std::string ToolChangeWord(const IsoDriverState& s) { return s.ToolChangeM06 ? " M06" : " M66"; }

// The Y word of a value (rotary mode: the angle word of the dialect).
std::string YWord(const IsoDriverState& s, double y) {
    // y is a length along the circumference here, and RotaryFactor turns it into degrees. LastY
    // stays in mm, so the comparison in CoordinateWords works alike in both modes.
    if (s.RotaryMode) {
        const std::string v = Num(s, y * s.RotaryFactor);
        switch (s.Dialect) {
            case 1:
            case 5: return " B" + v;
            case 8: return " C" + v;
            case 7: return "";
            default: return " A" + v;
        }
    }
    // Dialect 11 swaps the two axis letters: y goes out as Z, and CoordinateWords writes the
    // height as Y.
    return (s.Dialect == 11 ? " Z" : " Y") + Num(s, y);
}

// Returns the words of the axes that changed and at once takes the new position as the last one.
// Call it once per move and write the result, or the next move will leave out an axis the machine
// never reached.
std::string CoordinateWords(IsoDriverState& s, float x, float y, float z) {
    // Positions are compared as rounded to the thousandths that are printed, so a smaller change
    // does not produce a repeated word: with 12.346 last written, 12.3461 gives no X.
    auto rounded = [](float v) { return static_cast<float>(RoundInt(v * 1000.0) / 1000.0); };
    const float rx = rounded(x), ry = rounded(y), rz = rounded(z);
    std::string w;
    w.reserve(40);
    if (rx != s.LastX) {
        w += " X";
        w += Num(s, rx);
        s.LastX = rx;
    }
    if (ry != s.LastY) {
        w += YWord(s, ry);
        s.LastY = ry;
    }
    if (rz != s.LastZ) {
        w += s.Dialect == 11 ? " Y" : " Z";
        // The caller's Z has the opposite sign to the program's: 2.5 is written as Z-2.5.
        w += Num(s, -static_cast<double>(rz));
        s.LastZ = rz;
    }
    return w;
}

// Writes nothing itself: it marks the coolant word as owed, and the next feed block that moves
// will carry it.
void WritePending(IsoDriverState& s) { s.CoolantPending = 1; }

// Writes both axes whether they changed or not, because the machine's position is unknown at the
// start. It leaves LastX and LastY alone; WritePreamble sets them at its end.
void StartPositioning(IsoDriverState& s, const std::string& prefix, float x, float y) {
    WriteLine(s, "G0" + prefix + " X" + Num(s, x) + " Y" + Num(s, y));
}

// ---- Preamble ------------------------------------------------------------------------

void WritePreamble(IsoDriverState& s, const TMachineRecord& m, float x, float y) {
    // Makes a number wait for the first line below, so the start block opens with N1 in the
    // dialects that have not numbered a line before. The lines after it stay without one until the
    // next count.
    ++s.BlockCounter;
    const std::string X = Num(s, x), Y = Num(s, y);
    switch (s.Dialect) {
        case 0:
        case 13:
            WriteLine(s, ToolWord(s) + " G17 " + SpindleWord(s) + " M6");
            WritePending(s);
            StartPositioning(s, " G40 G90", x, y);
            break;
        case 1:
            WriteLine(s, "%" + s.ProgramName + " G71");
            WriteLine(s, "G30 G17 X" + Num(s, 0) + " Y" + Num(s, 0) + " Z" + Num(s, 0));
            WriteLine(s, "G31 G90 X" + Num(s, m.TravelX) + " Y" + Num(s, m.TravelY) + " Z" + Num(s, m.TravelZ));
            WriteLine(s, ToolWord(s) + " G17 " + SpindleWord(s) + " M6");
            WritePending(s);
            StartPositioning(s, " G40 G90", x, y);
            break;
        case 2:
            WriteLine(s, "G90");
            WriteLine(s, "G52");
            WriteLine(s, ToolWord(s));
            WriteLine(s, SpindleWord(s));
            WritePending(s);
            WriteLine(s, "G0 X" + X + " Y" + Y);
            // FeedWord notes 0.8 m/min (F800) as the feed written, so the first feed block repeats
            // F only when it wants another value.
            WriteLine(s, "G1 Z0 " + FeedWord(s, 0.8f));
            break;
        case 3:
            WriteLine(s, "%");
            WriteLine(s, ToolWord(s) + " " + SpindleWord(s));
            WritePending(s);
            StartPositioning(s, " G90", x, y);
            s.FeedWritten = 0;
            break;
        case 4:
            WriteLine(s, "G90");
            WriteLine(s, "R X" + X + " Y" + Y);
            WriteLine(s, "R Z10.");
            WriteLine(s, "M05");
            WriteLine(s, "G49 R");
            WriteLine(s, "M1201");
            WriteLine(s, ToolWord(s) + " M06");
            WriteLine(s, "G48 R");
            WriteLine(s, "M03 " + SpindleWord(s) + " R Z0.0");
            break;
        case 5:
            WriteLine(s, "G98 X" + Num(s, 0) + " Y" + Num(s, 0) + " Z" + Num(s, 0) + " I" + Num(s, m.TravelX) +
                             " J" + Num(s, m.TravelY) + " K" + Num(s, m.TravelZ));
            WriteLine(s, ToolWord(s) + " G17" + ToolChangeWord(s));
            WriteLine(s, SpindleWord(s) + " M3");
            WritePending(s);
            StartPositioning(s, " G40 G90", x, y);
            break;
        case 6:
            WriteLine(s, s.ProgramName + "*%");
            {
                const std::string spindle = SpindleWord(s);
                WriteLine(s, "G64 G17 G90 " + spindle + " M3 " + ToolWord(s));
            }
            WritePending(s);
            StartPositioning(s, "", x, y);
            break;
        case 7:
            WriteLine(s, "H<R7>=");
            WriteLine(s, "P1000");
            WriteLine(s, "G13 M5");
            WriteLine(s, ToolWord(s) + " G17 " + SpindleWord(s) + " M6");
            WritePending(s);
            WriteLine(s, "M3");
            StartPositioning(s, " G40 G90", x, y);
            break;
        // Dialects 8, 9 and 10 name no tool in the start block. ToolWritten stays 0, and the first
        // rapid move with a tool other than 0 writes the tool and spindle words.
        case 8:
        case 10:
            WriteLine(s, "%1");
            WriteLine(s, "G0 G90 X" + X + " Y" + Y);
            break;
        case 9:
            WriteLine(s, "FASTVEL 16700");
            WriteLine(s, "FASTABS X" + X + " Y" + Y);
            break;
        case 11:
            WriteLine(s, "%PM9000");
            // This number is part of the text: the line above has used up the waiting block
            // number, so no second N is put in front.
            WriteLine(s, "N9000");
            WriteLine(s, "G18 " + ToolWord(s) + " M6");
            WriteLine(s, "G40 " + SpindleWord(s) + " M3");
            WritePending(s);
            StartPositioning(s, "", x, y);
            break;
        case 12:
            WriteLine(s, "G00");
            WriteLine(s, "(UOT,1,X0,Y0,Z-200)");
            WriteLine(s, "G17");
            WriteLine(s, "M05 S0");
            WriteLine(s, "G79 Z0");
            WriteLine(s, ToolWord(s) + " M6");
            WriteLine(s, "h1");
            WriteLine(s, "M3 " + SpindleWord(s));
            WriteLine(s, "G00 G90");
            WritePending(s);
            StartPositioning(s, "", x, y);
            break;
        case 14:
            WriteLine(s, ToolWord(s) + " L31");
            WriteLine(s, "M3 " + SpindleWord(s));
            WriteLine(s, "M41");
            WritePending(s);
            StartPositioning(s, "", x, y);
            break;
        default: break;
    }
    // The start point becomes the last position, so a first move to the same X and Y writes
    // neither word. StartX and StartY are kept for the tool changes of dialect 2 in rotary mode.
    s.StartX = s.LastX = x;
    s.StartY = s.LastY = y;
}

// ---- Blocks --------------------------------------------------------------------------

void WriteRapidBlock(IsoDriverState& s, float x, float y, float z) {
    // Built before the tool change lines, so LastX, LastY and LastZ already hold the target of
    // this move while those lines are written.
    const std::string w = CoordinateWords(s, x, y, z);
    // SafeZ carries the program's sign and is printed as it is, whereas a caller of
    // WriteRapidBlock passes -SafeZ for the same height.
    auto retract = [&] { WriteLine(s, "G0 Z" + Num(s, s.SafeZ)); };
    auto move = [&] {
        if (!w.empty()) WriteLine(s, "G0" + w);
    };
    if (s.ToolWanted != s.ToolWritten) {
        switch (s.Dialect) {
            case 1:
                retract();
                WriteLine(s, ToolWord(s) + " G17 " + SpindleWord(s) + " M6");
                WriteLine(s, "G0 G40 G90" + w);
                // The zero makes the next feed block write its F word again after the tool change,
                // even when the feed is the same as before.
                s.FeedWritten = 0;
                break;
            case 2:
                retract();
                WriteLine(s, ToolWord(s));
                WriteLine(s, SpindleWord(s));
                // In rotary mode the linear Y goes back to the start point and the position around
                // the part follows as an angle word; otherwise both axes go straight to the
                // target.
                if (s.RotaryMode) {
                    WriteLine(s, "G0 X" + Num(s, s.StartX) + " Y" + Num(s, s.StartY));
                    WriteLine(s, "G0 X" + Num(s, s.StartX) + YWord(s, s.LastY));
                } else {
                    WriteLine(s, "G0 X" + Num(s, s.LastX) + " Y" + Num(s, s.LastY));
                }
                // The approach after the change is a feed move at F800 instead of a rapid one; w
                // may be empty, and the line then only sets the feed.
                WriteLine(s, "G1" + w + " " + FeedWord(s, 0.8f));
                break;
            case 4:
                // The retract to the safe height, in the dialect's rapid form.
                WriteLine(s, "R Z" + Num(s, s.SafeZ));
                WriteLine(s, "M05");
                WriteLine(s, "G49 R");
                WriteLine(s, "M1201");
                WriteLine(s, ToolWord(s) + " M06");
                WriteLine(s, "G48 R");
                WriteLine(s, "M03 " + SpindleWord(s) + " R" + w);
                break;
            case 5:
                retract();
                WriteLine(s, "S0 M0");
                WriteLine(s, ToolWord(s) + ToolChangeWord(s));
                WriteLine(s, SpindleWord(s) + " M3");
                move();
                break;
            case 6:
                retract();
                WriteLine(s, ToolWord(s) + " " + SpindleWord(s) + " M6");
                move();
                break;
            case 7:
                retract();
                WriteLine(s, "G13 M5");
                WriteLine(s, ToolWord(s) + " " + SpindleWord(s) + " M6");
                WriteLine(s, "M3");
                move();
                break;
            case 8:
                retract();
                WriteLine(s, ToolWord(s) + " " + SpindleWord(s) + " M3");
                move();
                break;
            case 9:
                WriteLine(s, "FASTABS Z" + Num(s, s.SafeZ));
                WriteLine(s, ToolWord(s));
                WriteLine(s, SpindleWord(s));
                if (!w.empty()) WriteLine(s, "FASTABS" + w);
                s.FeedWritten = 0;
                break;
            case 10:
                // The first tool of dialect 10 is named without a retract and without M6; only
                // later changes get both.
                if (s.FirstChangePending) {
                    s.FirstChangePending = 0;
                } else {
                    retract();
                    WriteLine(s, "M6");
                }
                WriteLine(s, ToolWord(s) + " " + SpindleWord(s) + " M3");
                move();
                break;
            case 11:
                WriteLine(s, "G0 Y" + Num(s, s.SafeZ));
                WriteLine(s, ToolWord(s) + " " + SpindleWord(s) + " M6");
                move();
                break;
            case 12:
                retract();
                if (s.CoolantOn) WriteLine(s, "M37");
                WriteLine(s, "M5 S0");
                WriteLine(s, "h0");
                WriteLine(s, "G79 Z0");
                WriteLine(s, ToolWord(s) + " M6");
                // Uses the number that ToolWord has just stored in the line above, so the order
                // matters: for tool 7, T7 M6 is followed by h7.
                WriteLine(s, "h" + Int(s.ToolWritten));
                WriteLine(s, "M3 " + SpindleWord(s));
                move();
                break;
            case 14:
                retract();
                WriteLine(s, ToolWord(s) + " L31");
                WriteLine(s, "M3 " + SpindleWord(s));
                move();
                break;
            default:  // 0, 3, 13
                retract();
                WriteLine(s, ToolWord(s) + " " + SpindleWord(s));
                move();
                break;
        }
        // The change sequence may have stopped or restarted the spindle and coolant, so the
        // coolant word is due again. The move itself was written inside the case, hence the
        // return.
        WritePending(s);
        return;
    }
    if (w.empty()) return;
    if (s.Dialect == 4)
        WriteLine(s, "R" + w);
    else if (s.Dialect == 9)
        WriteLine(s, "FASTABS" + w);
    else
        WriteLine(s, "G0" + w);
}

// Writes a feed move with whatever speed, feed and coolant words are due, for example G1 X10
// S18000 F1200 M8 in dialect 0.
void WriteFeedBlock(IsoDriverState& s, float x, float y, float z) {
    std::string w = CoordinateWords(s, x, y, z);
    // A move to the same place writes nothing and leaves changed speed, feed and coolant waiting
    // for the next block that really moves.
    if (w.empty()) return;
    // Dialect 9 takes speed and feed as separate lines, which must stand before the MOVEABS they
    // apply to.
    const bool own = s.Dialect == 9;
    if (s.SpindleWanted != s.SpindleWritten) {
        if (own)
            WriteLine(s, SpindleWord(s));
        else
            w += " " + SpindleWord(s);
    }
    if (s.FeedWritten != s.FeedWanted) {
        if (own)
            WriteLine(s, FeedWord(s, s.FeedWanted));
        else
            w += " " + FeedWord(s, s.FeedWanted);
    }
    if (s.CoolantPending) {
        // These two dialects get the coolant on a line before the move; where the word is empty,
        // WriteLine drops the line.
        if (s.Dialect == 2 || s.Dialect == 9) {
            WriteLine(s, CoolantWord(s));
        } else if (s.Dialect == 12) {
            const std::string c = CoolantWord(s);
            if (!c.empty()) WriteLine(s, "G0 " + c);
            WriteLine(s, "G1" + w);
            // The move is already out, and clearing w keeps the end of the function from writing
            // it a second time.
            w.clear();
        } else {
            const std::string c = CoolantWord(s);
            if (!c.empty()) w += " " + c;
        }
    }
    if (own)
        WriteLine(s, "MOVEABS" + w);
    else if (!w.empty())
        WriteLine(s, "G1" + w);
}

// The program name is the file name without its folder, cut at the first point and then to 8
// characters: parts/frontpanel.v2.nc gives frontpan.
std::string BaseName(const std::string& path) {
    std::string name = path;
    const size_t slash = name.find_last_of("/\\:");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const size_t dot = name.find('.');
    if (dot != std::string::npos) name = name.substr(0, dot);
    if (name.size() > 8) name.resize(8);
    return name;
}

// Four comment lines for one tool, between the dialect's comment marks; close is empty where a
// comment simply runs to the end of the line.
void WriteToolLines(IsoDriverState& s, const std::string& open, const std::string& close, const TToolRecord& t) {
    WriteLine(s, open + " WSt=" + FormatNumber(6, 0, t.WSt) + "  Weg=" + FormatNumber(6, 0, t.PathUsed) +
                     "  FrText=" + t.Name.str() + "  ---" + close);
    WriteLine(s, open + " FEt=" + FormatNumber(6, 3, t.FEt) + "  Off=" + FormatNumber(6, 3, t.Off) +
                     "  FrS=" + FormatNumber(6, 3, t.FrS) + "  FWi=" + FormatNumber(6, 3, t.FWi) + close);
    WriteLine(s, open + " FrK=" + FormatNumber(6, 3, t.FrK) + "  VXY=" + FormatNumber(6, 3, t.VXY) +
                     "  EVZ=" + FormatNumber(6, 3, t.EVZ) + "  Spd=" + FormatNumber(6, 0, t.Spd) + close);
    WriteLine(s, open + " Zu1=" + FormatNumber(6, 3, t.ExtraValues[0]) + "  Zu2=" + FormatNumber(6, 3, t.ExtraValues[1]) +
                     "  Zu3=" + FormatNumber(6, 3, t.ExtraValues[2]) + "  Zu4=" + FormatNumber(6, 3, t.ExtraValues[3]) +
                     "  Zu5=" + FormatNumber(6, 3, t.ExtraValues[4]) + close);
}

}  // namespace

// Also clears up after a program that was never finished: a name still in Temporary means the file
// was not put in place, so it is deleted. The file is closed first because some systems refuse to
// delete an open one.
IsoDriverState::~IsoDriverState() {
    if (File.IsOpen()) CloseFile(File);
    TakeIOResult();
    if (!Temporary.empty()) platform::DeleteFile(Temporary);
}

IsoDriverState* CurrentIsoState() {
    // The type test is what makes the cast below valid; with another driver open, or none, callers
    // get nullptr and return.
    if (!MachineDriverState || MachineDriverState->MachineType != kMachineDinIso) return nullptr;
    return static_cast<IsoDriverState*>(MachineDriverState.get());
}

std::string IsoNumber(int16_t dialect, double value) {
    if (dialect == 9) return Int(RoundInt(value * 1000.0));
    // The limit keeps value * 1000 well inside 64 bits. Larger values, and NaN, which fails the
    // comparison, take the snprintf path below.
    if (std::fabs(value) < 1e12) {
        // Thousandths as an integer: the digits of Str(value:9:3) without snprintf.
        const int64_t t = RoundInt(value * 1000.0);
        const uint64_t a = static_cast<uint64_t>(t < 0 ? -t : t);
        char text[32];
        char* end = text + sizeof text;
        char* p = end;
        uint64_t whole = a / 1000;
        unsigned fraction = static_cast<unsigned>(a % 1000);
        if (fraction != 0) {
            // The digits are written from the back. For 0.05 the fraction 50 shrinks to 5 with two
            // places left, and the loop writes 5 and then 0 to give .05; without the count it
            // would read .5.
            int digits = 3;
            while (fraction % 10 == 0) {
                fraction /= 10;
                --digits;
            }
            for (int i = 0; i < digits; ++i) {
                *--p = static_cast<char>('0' + fraction % 10);
                fraction /= 10;
            }
            *--p = '.';
        }
        do {
            *--p = static_cast<char>('0' + whole % 10);
            whole /= 10;
        } while (whole != 0);
        // The sign comes from the rounded value, so -0.0004 gives 0 and not -0.
        if (t < 0) *--p = '-';
        std::string n(p, static_cast<size_t>(end - p));
        // Tested on a, because the loop above has run fraction down to 0: with fraction, 12.5
        // would get a second point.
        if (dialect == 4 && a % 1000 == 0) n += ".";
        return n;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%9.3f", value);
    std::string n = text;
    if (n.find_first_not_of(" -0.") == std::string::npos && n.find('-') != std::string::npos) {
        std::snprintf(text, sizeof text, "%9.3f", 0.0);  // no "-0"
        n = text;
    }
    // The zeros of the decimals go from the back; the point goes with the last of them.
    while (n.back() == '0') n.pop_back();
    if (n.back() == '.') n.pop_back();
    n.erase(0, n.find_first_not_of(' '));
    if (dialect == 4 && n.find('.') == std::string::npos) n += ".";
    return n;
}

void OpenIso(const TMachineRecord& m, const TToolRecord* tools, int toolCount) {
    MachineDriverState.reset();  // an earlier program left open is dropped with its temporary
    auto owned = std::make_unique<IsoDriverState>();
    IsoDriverState& s = *owned;
    // The state is installed before anything else is set up because SetIsoSpindleSpeed below finds
    // it through MachineDriverState. The reference s stays valid, as only the ownership moves.
    MachineDriverState = std::move(owned);
    s.Dialect = m.IsoDialect;
    s.Buffer.reserve(kIsoBufferSize);
    s.Target = m.OutputFileName.str();
    s.Temporary = SaveTemporaryName(s.Target);
    RemoveStaleSaveTemporary(s.Target);
    // A failed create does not end the opening: Failed is set, the run goes on without output, and
    // CloseIso shows the error.
    if (!CheckedOk([&] { AssignFileChecked(s.File, s.Temporary); }) ||
        !CheckedOk([&] { RewriteFileChecked(s.File, 1); }))
        s.Failed = true;

    std::string open, close;
    // Dialects 6, 11 and 14 leave open empty and therefore get neither the date line nor the tool
    // list.
    switch (s.Dialect) {
        case 0: case 1: case 2: case 4: case 5: case 7: case 8: case 10: case 13:
            open = "(";
            close = ")";
            break;
        case 3: case 9: case 12: open = ";"; break;
        default: break;
    }
    if (s.Dialect == 3 || s.Dialect == 9) WriteLine(s, "IMF_PBL");
    int count = 0;
    if (tools != nullptr) {
        const int limit = toolCount < kIsoMaxTools ? toolCount : kIsoMaxTools;
        while (count < limit && tools[count].WSt != 0) ++count;
    }
    if (!open.empty()) {
        WriteLine(s, open + " " + FormatDateTimeNow() + " " + close);
        for (int i = 0; i < count; ++i) WriteToolLines(s, open, close, tools[i]);
    }
    // Speed and tool of the first entry must be set before WritePreamble, which writes them into
    // the start block; without tools both are 0.
    SetIsoSpindleSpeed(m, count > 0 ? tools[0].Spd : 0.0f);
    s.ToolWanted = count > 0 ? tools[0].WSt : 0;
    s.CoolantOn = m.AuxiliaryOutput1 == 'J';
    s.ToolChangeM06 = m.ToolChanger == 'J';
    s.ProgramName = BaseName(s.Target);
    s.SafeZ = m.EndZ;
    TZeroPoint zero{};
    // The zero points are numbered from 1; a number outside the list leaves the start at X 0 and Y
    // 0.
    if (m.CurrentZeroPoint >= 1 && m.CurrentZeroPoint <= kZeroPointCount) zero = m.ZeroPoints[m.CurrentZeroPoint - 1];
    WritePreamble(s, m, zero.X, zero.Y);
    if (m.RotaryRadius > 0) {
        // Degrees per mm of circumference, 180/pi divided by the radius: at radius 50 a y of 78.54
        // becomes 90 degrees.
        s.RotaryFactor = static_cast<float>(57.29577951308232 / m.RotaryRadius);
        s.RotaryMode = 1;
    } else {
        s.RotaryFactor = 1.0f;
        s.RotaryMode = 0;
    }
}

void WriteIsoOptionalStop(const TMachineRecord& /*machine*/) {
    IsoDriverState* s = S();
    if (s == nullptr) return;
    WriteLine(*s, "M05");
    WriteLine(*s, "M09");
    // X and Y are the last ones, so without a waiting tool change only the lift in Z is written,
    // and nothing at all when the tool is already at that height.
    WriteRapidBlock(*s, s->LastX, s->LastY, -s->SafeZ);
    WriteLine(*s, "M01");
    // M09 above switched the coolant off: its word is written again for the next repeat.
    s->CoolantPending = 1;
    WriteLine(*s, CoolantWord(*s));
    // The speed itself is not repeated, and a program that runs without spindle control is not
    // given a start command here.
    if (s->SpindleWanted > 0) WriteLine(*s, "M03");
}

void MoveIso(const TMachineRecord& /*machine*/, bool rapid, float x, float y, float z) {
    IsoDriverState* s = S();
    if (s == nullptr) return;
    if (rapid)
        WriteRapidBlock(*s, x, y, z);
    else
        WriteFeedBlock(*s, x, y, z);
}

// Without the J in the machine record the wanted speed stays 0 whatever the caller asks for. The
// value reaches the program with the next tool change or moving feed block.
void SetIsoSpindleSpeed(const TMachineRecord& machine, float rpm) {
    IsoDriverState* s = S();
    if (s == nullptr) return;
    s->SpindleWanted = machine.SpindleControl == 'J' ? static_cast<int32_t>(RoundInt(rpm)) : 0;
}

// Only notes the wish. Going back to the tool already written before a rapid move comes cancels
// the change.
void ChangeIsoTool(int16_t tool) {
    if (IsoDriverState* s = S()) s->ToolWanted = static_cast<uint16_t>(tool);
}

// Counts that come without a line between them add up: after N5, three counts make the next line
// N8.
void CountIsoBlock() {
    if (IsoDriverState* s = S()) ++s->BlockCounter;
}

void SetIsoFeed(float feed) {
    // Turns mm/s into the m/min that FeedWord expects: 20 becomes 1.2.
    if (IsoDriverState* s = S()) s->FeedWanted = feed * 60.0f / 1000.0f;
}

void CloseIso(const TMachineRecord& m) {
    IsoDriverState* sp = S();
    if (sp == nullptr) return;
    IsoDriverState& s = *sp;
    // From here on a rotary angle word carries its value unscaled, so EndY goes out as the number
    // in the machine record. RotaryMode stays on and with it the axis letter.
    s.RotaryFactor = 1.0f;
    switch (s.Dialect) {
        case 0: case 3: case 13: case 14:
            WriteLine(s, "M9");
            WriteLine(s, "S0");
            break;
        case 4: case 8: case 10:
            WriteLine(s, "M9");
            WriteLine(s, "M5");
            break;
        case 12:
            WriteLine(s, "G0 M05 S0");
            if (s.CoolantOn) WriteLine(s, "M37");
            WriteLine(s, "h0");
            WriteLine(s, "G79 Z0");
            break;
        default: break;
    }
    // First straight up at the last position, then across to the end point at that height; a
    // single move would take the tool sideways while it is still low.
    WriteRapidBlock(s, s.LastX, s.LastY, -s.SafeZ);
    WriteRapidBlock(s, m.EndX, m.EndY, -s.SafeZ);
    switch (s.Dialect) {
        case 1:
            WriteLine(s, "M30");
            // The number is fixed text. M30 before it has taken any waiting block number, so the
            // line does not get two.
            WriteLine(s, "N9999 %" + s.ProgramName + " G71");
            break;
        case 2:
            WriteLine(s, "M9");
            WriteLine(s, "M30");
            break;
        case 3: WriteLine(s, "#"); break;
        case 4: WriteLine(s, "M2"); break;
        case 6:
            WriteLine(s, "M30");
            WriteLine(s, "?");
            WriteLine(s, "0000");
            break;
        case 7:
            WriteLine(s, "G13 M9");
            WriteLine(s, "M5");
            WriteLine(s, "%");
            break;
        case 9: WriteLine(s, "PROGEND"); break;
        case 11:
            WriteLine(s, "M30");
            WriteLine(s, std::string(1, '\x04'));
            break;
        case 14:
            WriteLine(s, "M02");
            WriteLine(s, "!");
            break;
        default: WriteLine(s, "M30"); break;  // 0, 5, 8, 10, 12, 13
    }
    // The rest of the buffer must be in the file before it is closed, and the result of the close
    // counts too, since a write error may only show up there.
    FlushBuffer(s);
    if (s.File.IsOpen() && !CheckedOk([&] { CloseFileChecked(s.File); })) s.Failed = true;
    // Clearing the name after the replacement tells the destructor that there is nothing left to
    // delete.
    if (!s.Failed && ReplaceUserFileWith(s.Temporary, s.Target)) s.Temporary.clear();
    else s.Failed = true;
    // Both are copied because the reset destroys the state that s refers to; the message then
    // comes after the clean-up.
    const bool failed = s.Failed;
    const std::string target = s.Target;
    MachineDriverState.reset();  // removes a temporary left behind
    if (failed) ShowWriteErrorOf(target);
}

}  // namespace zevo
