/*
 * Writes the opening of an NC program, from the comment header to the first state of the position
 * tracking. WriteNcPreamble writes the header, seeds LastPosition, runs the program-start routine
 * of the dialect and then settles the tool number and safe height. Two tables indexed by dialect
 * steer this: kHeaderRows describes the header as data that WriteHeader interprets, and
 * kProgramStarts names the start routine. The functions after the tables supply the header texts
 * and the steps for the first tool and the start point; they share the generator state, so their
 * order matters.
 */
#include "nc/NcPreamble.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/CheckedFiles.h"
#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/TimeFormat.h"
#include "nc/EckelmannProgramStart.h"
#include "nc/ExtraNcLines.h"
#include "nc/HeidenhainProgramStart.h"
#include "nc/IsoProgramStart.h"
#include "nc/MachineToolProgramStart.h"
#include "nc/NcAxisWords.h"
#include "nc/NcBlockOutput.h"
#include "nc/NcNumberFormat.h"
#include "nc/NcSpindleFeed.h"
#include "nc/NcToolCall.h"
#include "nc/PcControlProgramStart.h"
#include "nc/SiemensProgramStart.h"
#include "ui/ProgramTitle.h"

namespace zevo {

std::string NcHeaderDateTime() { return FormatDateToday() + FormatTimeNow(); }

// Header lines read the date and time through this seam, so a test can put in a fixed text and get
// repeatable output.
TestSeam<std::string()> NcDateTimeTestSeam{NcHeaderDateTime};

namespace {

// ---- Small writers ------------------------------------------------------------------------------

// A DOS-code-page text in the Windows code page, whatever the display setting says: the NC
// file is read by other programs.
std::string DosTextToWindows(std::string text) {
    // The cast to uint8_t keeps characters above 127 from turning into negative codes where char
    // is signed.
    for (char& c : text) c = static_cast<char>(DosToWindowsChar(static_cast<uint8_t>(c)));
    return text;
}

// Adds the line end itself and goes straight to the buffer, bypassing EmitNcBlock.
void Raw(std::string_view text, TNcGeneratorState& s) { AppendToNcBuffer(NcText(text) + "\r\n", s); }

void Block(std::string_view text, TNcGeneratorState& s) { EmitNcBlock(text, s); }

// How a header line leaves: None drops it, Raw sends it to the buffer as it stands, Block hands it
// to EmitNcBlock.
enum class Form : uint8_t { None, Raw, Block };

void Line(Form form, std::string_view text, TNcGeneratorState& s) {
    if (form == Form::Raw) Raw(text, s);
    else if (form == Form::Block) Block(text, s);
}

NcText Framed(const char* opener, std::string_view text, const char* closer) {
    return NcText(opener) + text + closer;
}

NcText ProgramNameText(const TNcGeneratorState& s) { return NcText(s.ProgramName); }

// ---- The header table ---------------------------------------------------------------------------
//
// Each row: lead lines, the form and frame of the title, version and export lines, a line
// between them and the cylinder line, the cylinder line's kind and frame, the form of the
// tool lines (framed as the cylinder line), and trailing lines. With `switched` every part
// after the lead is written only when byte 23 of the pass's dialect record is 1.

using Lines = void (*)(TNcGeneratorState&);

enum class Cylinder : uint8_t {
    None,
    Comment,          // WriteCylinderComment with the row's frame
    RotaryBlock,      // with the rotary axis active: B "(" text ")"
    BracketsAndBlock  // WriteCylinderComment "[" "]", and with the rotary axis B "(" text ")"
};

// One dialect's header as data. WriteHeader works through it in the order lead, comments, middle,
// cylinder, tools, tail; null pointers and None skip their step.
struct THeaderRow {
    Lines lead = nullptr;
    Form comments = Form::None;
    const char* open = "";
    const char* close = "";
    Lines middle = nullptr;
    Cylinder cylinder = Cylinder::None;
    // Frame of the cylinder line and of the tool lines. It counts even where cylinder is None, as
    // in row 104, whose tool lines still need their brackets.
    const char* open2 = "";
    const char* close2 = "";
    Form tools = Form::None;
    Lines tail = nullptr;
    bool switched = false;
    // Set by Row and false in a default row, which lets the check after the table find entries
    // that were left out.
    bool defined = false;
};

// Tail and middle come last because few rows use them, and tail stands before middle although
// middle is written first. Swapping them would compile, since both have the same type.
constexpr THeaderRow Row(Lines lead, Form comments, const char* o, const char* c, Cylinder cylinder, const char* o2,
                         const char* c2, Form tools, Lines tail = nullptr, Lines middle = nullptr) {
    return THeaderRow{lead, comments, o, c, middle, cylinder, o2, c2, tools, tail, false, true};
}
// Comment lines R "(" ")"; cylinder and tools "(" ")", tools R.
constexpr THeaderRow Standard(Lines lead = nullptr, Lines tail = nullptr) {
    return Row(lead, Form::Raw, "(", ")", Cylinder::Comment, "(", ")", Form::Raw, tail);
}
// Comment lines B ";"; cylinder ";"; tools B ";" (no closers).
constexpr THeaderRow SemicolonBlocks(Lines lead = nullptr) {
    return Row(lead, Form::Block, ";", "", Cylinder::Comment, ";", "", Form::Block);
}
// Comment lines R with the opener and closer; cylinder and tools the same, tools R.
constexpr THeaderRow RawFramed(const char* o, const char* c, Lines lead = nullptr) {
    return Row(lead, Form::Raw, o, c, Cylinder::Comment, o, c, Form::Raw);
}
// For dialects that get no title, cylinder or tool lines from the table; what the lead writes is
// the whole header.
constexpr THeaderRow LeadOnly(Lines lead) {
    return Row(lead, Form::None, "", "", Cylinder::None, "", "", Form::None);
}
constexpr THeaderRow NoHeader() { return LeadOnly(nullptr); }
// Takes a copy of a finished row and marks it, so it can wrap a row from the other builders. The
// lead is still written when the comments are switched off: dialects 25 and 81 keep their M90.
constexpr THeaderRow Switched(THeaderRow row) {
    row.switched = true;
    return row;
}

// ---- Lead, middle and trailing lines of single dialects --------------------------------------

void LeadIselHead(TNcGeneratorState& s) { Block("IMF_PBL", s); }
void LeadPercent1(TNcGeneratorState& s) { Raw("%1", s); }
void LeadPercent0001(TNcGeneratorState& s) { Raw("%0001", s); }
void LeadM90(TNcGeneratorState& s) { Block("M90", s); }
void LeadO0001Semicolon(TNcGeneratorState& s) { Raw("O0001;", s); }
void LeadPercent10(TNcGeneratorState& s) { Raw("%10", s); }
void LeadTurret(TNcGeneratorState& s) { Raw("O00000001", s); }
void MiddleTurret(TNcGeneratorState& s) {
    // The literal is split after \xE4 because a hex escape takes in as many hex digits as follow,
    // and the c of the next letters would become part of it.
    if (s.Dialect32Rotary) Raw("(Mantelfl\xE4" "che Z/W[X], C/H[Y], X/U[Z], T32-Betrieb A-Code )", s);
    else Raw("(Planseite, kartesisch, T32-Betrieb A-Code )", s);
}
void LeadPercent(TNcGeneratorState& s) { Raw("%", s); }
// The extra lines belong to the header here, directly after the percent line.
void LeadExtraLines(TNcGeneratorState& s) {
    Raw("%", s);
    WriteExtraNcLines(s);
}
void LeadO0001(TNcGeneratorState& s) { Raw("O0001", s); }
void LeadRobot(TNcGeneratorState& s) {
    Raw("DEF TEST ( )", s);
    Raw("", s);
}
void TailEmptyLine(TNcGeneratorState& s) { Raw("", s); }
void TailFourPercent(TNcGeneratorState& s) { Raw("%%%%", s); }
void LeadKosy(TNcGeneratorState& s) {
    // Takes the first ten characters of the date and time text, or the whole text if it is
    // shorter.
    Raw(NcDateTimeTestSeam().substr(0, 10), s);
    Raw("ZVSoft", s);
}
void LeadBosch(TNcGeneratorState& s) {
    Raw("\x02\r", s);
    Raw("(DFS,P 1234, ZVSoft,RWED)", s);
}
void LeadSiemens810(TNcGeneratorState& s) { WriteSiemensProgramHeader(s); }
void LeadMaho(TNcGeneratorState& s) {
    Raw("%PM", s);
    // The counter stands at 9001 while the header blocks are written; TailMaho sets it to 1 before
    // the program start follows. A row with this lead therefore needs that tail, as rows 53 and 97
    // have.
    s.BlockCounter = 9001;
}
void TailMaho(TNcGeneratorState& s) { s.BlockCounter = 1; }
void LeadEckelmannNcMind(TNcGeneratorState& s) {
    // The program number is padded to three digits, so number 7 with the name TEST gives "%007
    // (TEST)".
    Raw(NcText("%") + FormatZeroPaddedNumber(s.ParamBlock.ProgramNumber, 3) + " (" + ProgramNameText(s) + ")", s);
}
void TailPercent1000(TNcGeneratorState& s) { Raw("%1000", s); }
void LeadO1233(TNcGeneratorState& s) { Raw("O1233", s); }
void LeadDc2Percent(TNcGeneratorState& s) { Raw("\x12%", s); }
void LeadPhilips(TNcGeneratorState& s) {
    Raw("%PM", s);
    Raw("N9001", s);
}
void LeadBeginPgm9001(TNcGeneratorState& s) { Block("BEGIN PGM 9001 MM", s); }
void LeadBeginPgm(TNcGeneratorState& s) { Block(NcText("BEGIN PGM ") + ProgramNameText(s) + " MM", s); }
void LeadMpfRaw(TNcGeneratorState& s) { Raw(NcText("%_N_") + ProgramNameText(s) + "_MPF", s); }
// Same text as LeadMpfRaw, but sent through EmitNcBlock, as the other header lines of dialects 74
// and 75 are.
void LeadMpfBlock(TNcGeneratorState& s) { Block(NcText("%_N_") + ProgramNameText(s) + "_MPF", s); }
void MiddleSpinner840D(TNcGeneratorState& s) {
    // Rows 74 and 75 share this function and differ in the surface named: 74 is the cylinder
    // surface, 75 the face.
    Block(s.Dialect == 74 ? ";Gravur auf Mantelflaeche" : ";Gravur auf Stirnflaeche", s);
}
void TailSpinner840D(TNcGeneratorState& s) {
    // A fixed sequence of blocks that resets the machine before the program start; they go out in
    // exactly this order, after the tool lines.
    for (const char* text : {"GETD(AX5)", "TRANS", "TRAFOOF", "DIAMON", "M48", "SETMS()", "SYNC_OFF", "G0 Q1=20", "G54"})
        Block(text, s);
}
void TailToolMeasuring(TNcGeneratorState& s) {
    switch (s.ParamBlock.ToolMeasuring) {
    case 1: Raw("(Werkzeugvermessung mit Laser)", s); break;
    // The literal is split after \xDF because the d that follows is a hex digit and would be read
    // into the escape.
    case 2: Raw("(Werkzeugvermessung mit Me\xDF" "dose)", s); break;
    case 3: Raw("(keine Werkzeugvermessung)", s); break;
    // Other values of ToolMeasuring write no line.
    default: break;
    }
}
void LeadSh(TNcGeneratorState& s) {
    Raw("[", s);
    Raw(NcText("\"") + ProgramNameText(s) + "\"", s);
}
void LeadStepFour(TNcGeneratorState& s) { Block("% //Programmstart", s); }
void LeadOkuma(TNcGeneratorState& s) {
    Raw("%", s);
    Raw("O1", s);
}
void LeadHaas(TNcGeneratorState& s) {
    Raw("%", s);
    Raw("O1233", s);
}
void TailDeckel(TNcGeneratorState& s) {
    Raw("%", s);
    Raw("(&P01/0000)", s);
}
void LeadPortatec(TNcGeneratorState& s) { Raw(NcText("%1234 (") + ProgramNameText(s) + ")", s); }
void LeadFanuc31(TNcGeneratorState& s) { Raw(NcText("00001 (") + ProgramNameText(s) + ")", s); }
void LeadMaho432(TNcGeneratorState& s) {
    // Used twice: program number 7 gives "%PM9007" and then "N9007". The block counter is set to
    // 9001 whatever the number is.
    const NcText number = FormatZeroPaddedNumber(s.ParamBlock.ProgramNumber, 3);
    Raw(NcText("%PM9") + number, s);
    Raw(NcText("N9") + number, s);
    s.BlockCounter = 9001;
}
void LeadDeckelDialog4(TNcGeneratorState& s) {
    Raw(NcText("&%") + ProgramNameText(s), s);
    Raw("%", s);
    Raw(NcText("(&%") + ProgramNameText(s) + "/000000\")", s);
}
// Writes the title, version and export lines itself because dialects 102 and 103 want them in
// upper case, which the row's comments form cannot do. Their rows therefore have Form::None for
// the comments and keep the table for the tool lines.
void LeadSpinnerFanuc(TNcGeneratorState& s) {
    Block("%", s);
    Block(ProgramNameText(s), s);
    EmitUpperCaseBlock(Framed("(", NcProgramTitle(), ")"), s);
    EmitUpperCaseBlock(Framed("(", NcVersionText(), ")"), s);
    EmitUpperCaseBlock(Framed("(", NcExportText(s), ")"), s);
    EmitUpperCaseBlock(s.Dialect == 102 ? "(Gravur auf Mantelflaeche)" : "(Gravur auf Stirnflaeche)", s);
    // Depends on the dialect alone, not on RotaryActive as the cylinder step of WriteHeader does.
    if (s.Dialect == 102) EmitUpperCaseBlock(Framed("(", CylinderDiameterText(s), ")"), s);
}

// Shared by the rows that have neither lead nor tail: title, version, export, cylinder and tool
// lines, all raw in round brackets.
constexpr THeaderRow kStandard = Standard();

// One row per dialect, 0 to 112.
constexpr std::array<THeaderRow, kNcDialectCount> kHeaderRows = {
    /*   0 */ Switched(Standard()),
    /*   1 */ Row(nullptr, Form::Raw, "(", ")", Cylinder::Comment, ";(", ")", Form::Raw),
    /*   2 */ Row(nullptr, Form::Block, "(", ")", Cylinder::RotaryBlock, "(", ")", Form::Block),
    /*   3 */ kStandard,
    /*   4 */ RawFramed("%(", ")"),
    /*   5 */ kStandard,
    /*   6 */ NoHeader(),
    /*   7 */ kStandard,
    /*   8 */ kStandard,
    /*   9 */ Row(LeadIselHead, Form::Block, ";", "", Cylinder::Comment, ";", "", Form::Block),
    /*  10 */ kStandard,
    /*  11 */ Row(nullptr, Form::Raw, "(", "", Cylinder::Comment, "(", ")", Form::Raw),
    /*  12 */ RawFramed(";", ""),
    /*  13 */ kStandard,
    /*  14 */ kStandard,
    /*  15 */ kStandard,
    /*  16 */ LeadOnly(LeadPercent1),
    /*  17 */ kStandard,
    /*  18 */ kStandard,
    /*  19 */ kStandard,
    /*  20 */ Standard(LeadPercent0001),
    /*  21 */ NoHeader(),
    /*  22 */ Row(nullptr, Form::Block, ";", "", Cylinder::Comment, ";(", ")", Form::Block),
    /*  23 */ kStandard,
    /*  24 */ kStandard,
    /*  25 */ Switched(RawFramed("//", "", LeadM90)),
    /*  26 */ kStandard,
    /*  27 */ NoHeader(),
    /*  28 */ Standard(LeadO0001Semicolon),
    /*  29 */ LeadOnly(LeadPercent10),
    /*  30 */ NoHeader(),
    /*  31 */ NoHeader(),
    /*  32 */ Row(LeadTurret, Form::Raw, "(", ")", Cylinder::Comment, "(", ")", Form::Raw, nullptr, MiddleTurret),
    /*  33 */ kStandard,
    /*  34 */ Standard(LeadPercent),
    /*  35 */ LeadOnly(LeadExtraLines),
    /*  36 */ SemicolonBlocks(),
    /*  37 */ kStandard,
    /*  38 */ kStandard,
    /*  39 */ Standard(LeadPercent0001),
    /*  40 */ RawFramed("//", ""),
    /*  41 */ NoHeader(),
    /*  42 */ Standard(LeadO0001),
    /*  43 */ kStandard,
    /*  44 */ Row(LeadRobot, Form::Raw, "(", ")", Cylinder::None, "", "", Form::None, TailEmptyLine),
    /*  45 */ NoHeader(),
    /*  46 */ Standard(nullptr, TailFourPercent),
    /*  47 */ NoHeader(),
    /*  48 */ RawFramed(";", "", LeadKosy),
    /*  49 */ RawFramed("(* ", " *)", LeadBosch),
    /*  50 */ RawFramed("( ", " )"),
    /*  51 */ Row(LeadSiemens810, Form::Raw, ";", "", Cylinder::Comment, ";", "", Form::Block),
    /*  52 */ RawFramed("[", "]"),
    /*  53 */ Row(LeadMaho, Form::Block, "(", ")", Cylinder::BracketsAndBlock, "(", ")", Form::Block, TailMaho),
    /*  54 */ NoHeader(),
    /*  55 */ Standard(LeadEckelmannNcMind),
    /*  56 */ Standard(nullptr, TailPercent1000),
    /*  57 */ Standard(LeadO1233),
    /*  58 */ kStandard,
    /*  59 */ Standard(LeadPercent0001),
    /*  60 */ NoHeader(),
    /*  61 */ Standard(LeadDc2Percent),
    /*  62 */ RawFramed("/*", "*/"),
    /*  63 */ kStandard,
    /*  64 */ Row(nullptr, Form::Block, ";", "", Cylinder::Comment, ";", "", Form::Raw),
    /*  65 */ Standard(LeadO1233),
    /*  66 */ kStandard,
    /*  67 */ Standard(LeadPhilips),
    /*  68 */ SemicolonBlocks(LeadBeginPgm9001),
    /*  69 */ SemicolonBlocks(LeadBeginPgm),
    /*  70 */ LeadOnly(LeadBeginPgm),
    /*  71 */ LeadOnly(LeadBeginPgm),
    /*  72 */ SemicolonBlocks(LeadMpfRaw),
    /*  73 */ SemicolonBlocks(LeadBeginPgm),
    /*  74 */ Row(LeadMpfBlock, Form::Block, ";", "", Cylinder::Comment, ";", "", Form::Block, TailSpinner840D,
                  MiddleSpinner840D),
    /*  75 */ Row(LeadMpfBlock, Form::Block, ";", "", Cylinder::Comment, ";", "", Form::Block, TailSpinner840D,
                  MiddleSpinner840D),
    /*  76 */ kStandard,
    /*  77 */ Standard(nullptr, TailToolMeasuring),
    /*  78 */ Row(nullptr, Form::Block, "(", ")", Cylinder::RotaryBlock, "(", ")", Form::Block),
    /*  79 */ LeadOnly(LeadSh),
    /*  80 */ kStandard,
    /*  81 */ Switched(RawFramed("//", "", LeadM90)),
    /*  82 */ RawFramed("//", "", LeadStepFour),
    /*  83 */ SemicolonBlocks(LeadMpfRaw),
    /*  84 */ Row(LeadOkuma, Form::Block, "/", "", Cylinder::Comment, "/", "", Form::Block),
    /*  85 */ Standard(LeadHaas),
    /*  86 */ Standard(LeadPercent1),
    /*  87 */ Standard(nullptr, TailDeckel),
    /*  88 */ Standard(LeadPortatec),
    /*  89 */ LeadOnly(LeadO0001),
    /*  90 */ Standard(LeadFanuc31),
    /*  91 */ Standard(LeadPercent0001),
    /*  92 */ Standard(LeadPercent),
    /*  93 */ SemicolonBlocks(LeadBeginPgm),
    /*  94 */ kStandard,
    /*  95 */ kStandard,
    /*  96 */ kStandard,
    /*  97 */ Row(LeadMaho432, Form::Block, "(", ")", Cylinder::BracketsAndBlock, "(", ")", Form::Block, TailMaho),
    /*  98 */ LeadOnly(LeadDeckelDialog4),
    /*  99 */ SemicolonBlocks(LeadBeginPgm),
    /* 100 */ kStandard,
    /* 101 */ Standard(LeadPercent1),
    /* 102 */ Row(LeadSpinnerFanuc, Form::None, "", "", Cylinder::None, "(", ")", Form::Raw),
    /* 103 */ Row(LeadSpinnerFanuc, Form::None, "", "", Cylinder::None, "(", ")", Form::Raw),
    /* 104 */ Row(nullptr, Form::Raw, "(", ")", Cylinder::None, "(", ")", Form::Raw),
    /* 105 */ SemicolonBlocks(LeadBeginPgm),
    /* 106 */ Row(LeadIselHead, Form::Block, ";", "", Cylinder::Comment, ";", "", Form::Block),
    /* 107 */ kStandard,
    /* 108 */ Standard(LeadPercent0001),
    /* 109 */ Standard(LeadPercent0001),
    /* 110 */ kStandard,
    /* 111 */ Standard(LeadPercent1),
    /* 112 */ kStandard,
};

// A table with too few initializers still compiles, with default rows at its end. Checking defined
// at compile time turns that into a build error. It cannot notice two rows that were exchanged,
// since the numbers beside them are mere comments.
constexpr bool EveryHeaderRowDefined() {
    for (const THeaderRow& row : kHeaderRows)
        if (!row.defined) return false;
    return true;
}
static_assert(EveryHeaderRowDefined(), "one header row for every dialect");

void WriteHeader(TNcGeneratorState& s) {
    // A dialect number outside the table falls back to row 0.
    const THeaderRow& row = kHeaderRows[IsNcDialect(s.Dialect) ? s.Dialect : 0];
    // Comes before the switch test, so the lead is written in any case.
    if (row.lead) row.lead(s);
    // Dialects 0, 25 and 81 write their comments only when the record of the pass's own
    // dialect asks for them (not the record of the dialect chosen last in the dialog).
    if (row.switched && DialectRecordOf(s).CommentHeader != 1) return;
    if (row.comments != Form::None) {
        // The three lines share one frame, and their order is fixed: title, version, export.
        Line(row.comments, Framed(row.open, NcProgramTitle(), row.close), s);
        Line(row.comments, Framed(row.open, NcVersionText(), row.close), s);
        Line(row.comments, Framed(row.open, NcExportText(s), row.close), s);
    }
    if (row.middle) row.middle(s);
    switch (row.cylinder) {
    case Cylinder::None:
        break;
    case Cylinder::Comment:
        WriteCylinderComment(row.open2, row.close2, s);
        break;
    case Cylinder::RotaryBlock:
        // The brackets are fixed here and do not come from the row. Unlike WriteCylinderComment,
        // this line has no exception for dialect 74.
        if (s.RotaryActive) Block(Framed("(", CylinderDiameterText(s), ")"), s);
        break;
    case Cylinder::BracketsAndBlock:
        // With the rotary axis active the diameter appears twice, first as a raw line in square
        // brackets and then as a block in round ones.
        WriteCylinderComment("[", "]", s);
        if (s.RotaryActive) Block(Framed("(", CylinderDiameterText(s), ")"), s);
        break;
    }
    // Reuses the cylinder frame, so changing open2 or close2 in a row alters both kinds of line.
    if (row.tools != Form::None) WriteToolTableComments(row.open2, row.close2, row.tools == Form::Block, s);
    // Has to stay last: TailMaho resets the block counter, which may happen only after the tool
    // lines are out.
    if (row.tail) row.tail(s);
}

// ---- The program-start table ---------------------------------------------------------------------

// One entry per dialect, 0 to 112: the routine of the family that writes its program start.
constexpr ProgramStartSequence I = WriteIsoProgramStart;
constexpr ProgramStartSequence H = WriteHeidenhainProgramStart;
constexpr ProgramStartSequence S = WriteSiemensProgramStart;
constexpr ProgramStartSequence E = WriteEckelmannProgramStart;
constexpr ProgramStartSequence P = WritePcControlProgramStart;
constexpr ProgramStartSequence M = WriteMachineToolProgramStart;
// The index is the line's label plus the column, so dialect 47 is the eighth entry of the line
// marked 40, which is H. Entries left out at the end would be null, and WriteNcPreamble would then
// skip the start routine without a message.
constexpr std::array<ProgramStartSequence, kNcDialectCount> kProgramStarts = {
    //   0  1  2  3  4  5  6  7  8  9
    /*   0 */ I, H, M, M, M, P, M, M, I, P,
    /*  10 */ I, M, M, I, M, I, M, I, I, I,
    /*  20 */ E, I, H, M, I, P, I, I, I, I,
    /*  30 */ I, P, M, I, S, S, S, P, I, E,
    /*  40 */ P, P, I, I, P, P, P, H, P, M,
    /*  50 */ P, S, M, M, H, E, P, I, P, E,
    /*  60 */ I, I, I, M, S, I, E, M, H, H,
    /*  70 */ H, H, S, H, S, S, P, M, M, M,
    /*  80 */ P, P, P, S, I, I, P, M, E, I,
    /*  90 */ I, E, I, H, P, P, P, M, M, H,
    /* 100 */ P, E, I, I, I, H, P, P, E, E,
    /* 110 */ P, P, P,
};

}  // namespace

// ---- Program-start table ---------------------------------------------------------------------------

ProgramStartSequence ProgramStartSequenceOf(int dialect) {
    // Null for a number outside the table; callers have to test for it, as WriteNcPreamble does.
    return IsNcDialect(dialect) ? kProgramStarts[dialect] : nullptr;
}

// ---- Header elements -------------------------------------------------------------------------------

NcText FormatDialectLabel(const TNcGeneratorState& state) {
    std::string name = state.ParamBlock.ControllerNames[IsNcDialect(state.Dialect) ? state.Dialect : 0].str();
    // Trailing blanks would otherwise end up inside the quotation marks.
    TrimTrailingBlanks(name);
    // The names are kept in the DOS code page ("R\x94ders"); the NC file is Windows text.
    return NcText("\"") + DosTextToWindows(name) + "\"  ";
}

// The title comment speaks the language of the messages; a message file without the text
// (an older copy) leaves the built-in title.
NcText NcProgramTitle() {
    const std::string purpose = GetMessageText(kMsgNcTitlePurpose, -39);
    // A text that merely repeats its own message number counts as missing too, so the header does
    // not show a bare number as its title.
    if (purpose.empty() || purpose == std::to_string(kMsgNcTitlePurpose))
        return NcText(DosTextToWindows(GetProgramTitle()));
    return NcText(DosTextToWindows(std::string(kProductWord) + " - " + purpose));
}

NcText NcVersionText() { return NcText(GetVersionText()); }

NcText NcExportText(const TNcGeneratorState& state) {
    // Gives Export, the controller name in quotes, two blanks, then the date and time.
    return NcText("Export ") + FormatDialectLabel(state) + NcDateTimeTestSeam();
}

NcText CylinderDiameterText(const TNcGeneratorState& state) {
    // The label comes from the message texts and thus follows their language; the diameter is
    // formatted with width 8 and 3 decimals.
    return NcText(GetMessageText(kMsgCylinderDiameter, -29)) + FormatNumber(8, 3, state.ParamBlock.CylinderDiameter);
}

void WriteCylinderComment(const char* opener, const char* closer, TNcGeneratorState& state) {
    // Dialect 74 engraves on the cylinder surface and gets the diameter line even without the
    // rotary axis.
    if (!state.RotaryActive && state.Dialect != 74) return;
    Raw(Framed(opener, CylinderDiameterText(state), closer), state);
}

void WriteToolTableComments(const char* opener, const char* closer, bool asBlocks, TNcGeneratorState& state) {
    // Without a tool list there is nothing to describe, and the header goes on without tool lines.
    if (!state.ToolList) return;
    const Form form = asBlocks ? Form::Block : Form::Raw;
    // Only dialect 37 with variables switched on in its record gets three further lines per tool,
    // which set its feeds and speed.
    const bool declarations = state.Dialect == 37 && DialectRecordOf(state).UseVariables == 1;
    // Keeps the loop inside the tool list: a negative count becomes 0, one that is too large stops
    // at kNcToolListSize.
    const int count = std::clamp<int>(state.ToolCount, 0, kNcToolListSize);
    for (int i = 0; i < count; ++i) {
        const TToolRecord& tool = state.ToolList[i];
        std::string name = tool.Name.str();
        TrimTrailingBlanks(name);
        // The tool number is an unsigned 16-bit field: written as such, never as a negative.
        std::string text = "T";
        text += std::to_string(tool.WSt);
        text += " FrS=";
        text += FormatNumber(0, 3, tool.FrS);
        // The FrK entry is left out when it is zero or negative.
        if (tool.FrK > 0) text += " FrK=" + FormatNumber(0, 3, tool.FrK);
        text += " FWi=" + FormatNumber(0, 3, tool.FWi) + " SnR=" + FormatNumber(0, 3, tool.SnR) +
                " FEt=" + FormatNumber(0, 3, tool.FEt) + "  " + name;
        // Matches the header of these two dialects, whose other comment lines LeadSpinnerFanuc
        // writes in upper case.
        if (state.Dialect == 102 || state.Dialect == 103) UpperCaseGerman(text);
        Line(form, Framed(opener, text, closer), state);
        if (!declarations) continue;
        // The variables are numbered by the place in the list, starting at 1, and not by the tool
        // number WSt.
        const NcText index = FormatNcInteger(i + 1);
        // A VXY of 0.5 in the first tool becomes ".VorschubXY1 = 500". EVZ is scaled by the same
        // 1000 below, while Spd is written unscaled.
        Line(form, Framed(opener, NcText(".VorschubXY") + index + " = " + FormatRoundedInteger(tool.VXY * 1000.0f), closer),
             state);
        Line(form, Framed(opener, NcText(".VorschubZ_") + index + " = " + FormatRoundedInteger(tool.EVZ * 1000.0f), closer),
             state);
        Line(form, Framed(opener, NcText(".SpdDrehz__") + index + " = " + FormatRoundedInteger(tool.Spd), closer), state);
    }
}

// Derives both lines from the NC file name. PART.MPF gives "%_N_PART_MPF" and
// ";$PATH=/_N_WKS_DIR/_N_PART_WPD".
void WriteSiemensProgramHeader(TNcGeneratorState& state) {
    std::string folder, baseName, extension;
    SplitFileName(state.NcFileName, folder, 255, baseName, 255, extension, 255);
    // The dot has to go because an underscore takes its place in the program name.
    if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
    Raw(NcText("%_N_") + baseName + "_" + extension, state);
    // The workpiece folder of the control is named after the program; the folder of the
    // NC file on this machine means nothing to the control and is not written.
    Raw(NcText(";$PATH=/_N_WKS_DIR/_N_") + baseName + "_WPD", state);
}

void EmitUpperCaseBlock(std::string_view text, TNcGeneratorState& state) {
    // Works on a copy, since the view's characters must not be changed. Umlauts are left to
    // UpperCaseGerman.
    std::string upper(text);
    UpperCaseGerman(upper);
    Block(upper, state);
}

// ---- Building blocks -----------------------------------------------------------------------------

void TakeFirstTool(TNcGeneratorState& state) {
    // Number and speed are set together, so that the current tool and its speed belong to each
    // other.
    state.CurrentToolNumber = state.FirstToolNumber;
    state.CurrentSpeed = state.FirstToolSpeed;
}

void EmitFirstToolCall(std::string_view middle, std::string_view tail, TNcGeneratorState& state) {
    // Comes first so that the tool call and the spindle word are formatted from a state that
    // already holds the first tool.
    TakeFirstTool(state);
    NcText text = WriteToolCall(state);
    // The block is put together as tool call, middle, spindle speed, tail, and goes out as a
    // single block.
    text += middle;
    text += WriteSpindleSpeed(state);
    text += tail;
    Block(text, state);
    // Marks the coolant as still to be switched on, once the tool call block has been emitted.
    state.CoolantPending = 1;
}

void ChooseStartXY(TNcGeneratorState& state, float& x, float& y, bool updateLast) {
    const TNcParamBlock& p = state.ParamBlock;
    // Values of -9999 or less mean that no start point was given. Both coordinates must be set:
    // with StartX = 10 and StartY = -9999 the first move supplies X as well as Y. LastPosition is
    // not touched here, because WriteNcPreamble has already put the start point there.
    if (p.StartX > -9999.0f && p.StartY > -9999.0f) {
        x = p.StartX;
        y = p.StartY;
        return;
    }
    x = state.FirstMove.X;
    y = state.FirstMove.Y;
    if (!updateLast) return;
    // Stored rounded, because WritePositioningBlock compares rounded coordinates; an unrounded
    // value could make an unchanged axis look changed.
    state.LastPosition.X = RoundedToDialectResolution(x, state);
    state.LastPosition.Y = RoundedToDialectResolution(y, state);
}

void EmitStartPosition(bool zAfter, TNcGeneratorState& state) {
    float x = 0, y = 0;
    ChooseStartXY(state, x, y);
    // With zAfter the Z block is emitted before the XY block, so the tool reaches the safe height
    // before it moves sideways.
    if (zAfter) Block(NcText("G0 Z") + FormatNcNumber(state.ParamBlock.SafeZ, state), state);
    Block(NcText("G0 X") + FormatNcNumber(x, state) + " Y" + FormatNcNumber(y, state), state);
}

void EmitStartPositionXY(TNcGeneratorState& state) { EmitStartPosition(false, state); }

NcText CurrentToolNumberText(const TNcGeneratorState& state) { return FormatNcInteger(state.CurrentToolNumber); }

// ---- The preamble ---------------------------------------------------------------------------------

void WriteNcPreamble(TNcGeneratorState& state) {
    WriteHeader(state);

    // Seeded before the start routine runs, because ChooseStartXY may replace X and Y with the
    // first move during it.
    state.LastPosition.X = state.ParamBlock.StartX;
    state.LastPosition.Y = state.ParamBlock.StartY;
    // Depths count downwards, so a safe height of 5 above the surface is stored as -5. A first
    // move at that height then needs no depth word.
    state.LastPosition.Z = -state.ParamBlock.SafeZ;
    if (state.RotaryActive) {
        // The axis named by RotaryParallelAxis gets kNoPosition in place of the start coordinate;
        // other values of the field leave both coordinates as they are.
        if (state.RotaryParallelAxis == 1) state.LastPosition.X = kNoPosition;
        else if (state.RotaryParallelAxis == 2) state.LastPosition.Y = kNoPosition;
    }

    if (const ProgramStartSequence start = ProgramStartSequenceOf(state.Dialect)) start(state);

    // Done after the start routine, which may have chosen the first tool. While both numbers are
    // equal, WritePositioningBlock does not force X and Y for a tool change.
    state.NextToolNumber = state.CurrentToolNumber;
    state.ApproachSafeZ = state.ParamBlock.SafeZ;
}

}  // namespace zevo
