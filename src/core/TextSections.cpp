/*
 * Fills the packed records of the text and sign sections with factory values and writes each one
 * whole to the parameter store. The records go in and out as raw bytes, so their field order and
 * sizes are the stored format. The serial sign defaults depend on the plate and the folder default
 * on WorkFolder, so both have to be set up before those two routines run.
 */
#include "core/TextSections.h"

#include "core/ParamSections.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"

namespace zevo {

// Each default routine that has bytes without a factory value reads its section first,
// so that those bytes keep what the store holds.

void InitCharacterParams(TTextLine& line) {
    line.X = 0.0f;
    line.Y = 0.0f;
    line.FontFile = kDefaultFontFile;
    line.Case = 'K';
    line.Height = 10.0f;
    line.Kind = 'V';
    line.WidthFactor = 1.0f;
    line.Width = 1.0f;
    line.Slant = 0.0f;
    line.Spacing = 2.5f;
    line.Alignment = 'Z';  // 90: centre, bottom
    line.ArcRadius = 0.0f;
    line.Rotation = 0.0f;
    line.Direction = 'P';
    line.LineSpacing = 15.0f;
    line.Layer = 0;
}

void DefaultSection38() {
    TTextLine line{};
    ReadParamSection(kCharacterParamSection, &line, sizeof line);
    InitCharacterParams(line);
    // Only the length goes to 0: the character bytes keep what the section held, and the empty
    // text makes the line inactive.
    line.Text.len = 0;  // the characters are not set
    WriteParamSection(kCharacterParamSection, &line, sizeof line);
}

void DefaultSection4() {
    TSignDefaults s{};
    // Reserved123 is not set below, so its seven bytes are written back as they were read.
    ReadParamSection(kSignDefaultsSection, &s, sizeof s);
    s.Value0 = 15.0f;
    s.Chars4[0] = 'A';
    s.Chars4[1] = 'A';
    s.Chars4[2] = 'A';
    s.Chars4[3] = 'M';
    s.Chars4[4] = 'z';
    s.Values9[0] = s.Values9[1] = 0.0f;
    s.Value17 = 100.0f;
    s.Value21 = 0.0f;
    s.Char25 = 'O';
    s.Value26 = 50.0f;
    s.Value30 = 180.0f;
    s.Value34 = 0.0f;
    s.Char38 = 'A';
    s.Value39 = 10.0f;
    s.Value43 = 8.0f;
    s.Value47 = 0.0f;
    // Four packed groups of 14 bytes at offsets 51, 65, 79 and 93, so that Byte107 follows
    // directly.
    s.Groups51[0] = {1, 'J', {5.0f, 5.0f, 0.0f}};
    s.Groups51[1] = {1, 'N', {1.0f, 3.5f, 0.0f}};
    s.Groups51[2] = {1, 'N', {0.0f, 3.5f, 0.0f}};
    s.Groups51[3] = {1, 'N', {0.0f, 3.5f, 0.0f}};
    s.Byte107 = 1;
    s.Flag108 = 'N';
    s.Value109 = 10.0f;
    s.Chars113[0] = 'N';
    s.Chars113[1] = 'H';
    s.Values115[0] = s.Values115[1] = 1;
    s.Value130 = 4.999f;
    s.Font134 = kDefaultFontFile;
    s.Value147 = 10.999f;
    s.Font151 = kDefaultFontFile;
    s.Font164 = kDefaultFontFile;
    s.Values177[0] = s.Values177[1] = 0.0f;
    s.Value185 = 3.25f;
    s.Value189 = 2.0f;
    WriteParamSection(kSignDefaultsSection, &s, sizeof s);
}

void DefaultSection33() {
    const TWorldRect plate = PlateForDefaults();
    TSerialSignSettings s{};
    // Byte8, Byte17 and Reserved102 get no value below and survive only through this read.
    ReadParamSection(kSerialSignSection, &s, sizeof s);
    // A quarter of the plate's width and a fifth of its height: a plate of 400 by 300 mm gives
    // signs of 100 by 60 mm.
    s.SignWidth = (plate.X2 - plate.X1) / 4.0f;
    s.SignHeight = (plate.Y2 - plate.Y1) / 5.0f;
    s.Margins9[0] = 10.0f;
    s.Margins9[1] = 11.0f;
    s.Margins18[0] = 10.0f;
    s.Margins18[1] = 9.0f;
    s.Value26 = 20;
    s.Values28[0] = s.Values28[1] = 0.0f;
    s.Value36 = 3;
    s.Values38[0] = s.Values38[1] = s.Values38[2] = 0;
    s.Value44 = plate.X1;
    s.Value48 = plate.Y2;
    s.FontFile = kDefaultFontFile;
    s.Char65 = 'K';
    s.Value66 = 4.0f;
    s.Char70 = 'V';
    s.Value71 = 1.0f;
    s.Values75[0] = s.Values75[1] = 0.0f;
    s.Value83 = 2.5f;
    s.Byte87 = 154;
    s.Values88[0] = s.Values88[1] = 0.0f;
    s.Char96 = 'P';
    s.Value97 = 15.0f;
    s.Byte101 = 0;
    s.Value202 = 0;
    s.Bytes204[0] = 179;
    s.Bytes204[1] = 126;
    WriteParamSection(kSerialSignSection, &s, sizeof s);
}

void DefaultSection36() {
    // Each field of this record is set here, so the section need not be read first.
    TFontConversionSettings s{};
    s.Value0 = 0.15f;
    s.Value4 = 0.1f;
    s.Byte8 = 1;
    s.Char9 = 'D';
    s.Bytes10[0] = s.Bytes10[1] = 0;
    WriteParamSection(kFontConversionSection, &s, sizeof s);
}

void DefaultSection68() {
    TSignSetParams s{};
    // Keeps FontFileRest, the tail of the longer stored name, which gets no factory value.
    ReadParamSection(kSignLayoutSection, &s, sizeof s);
    s.PlateWidth = s.PlateHeight = 100.0f;
    s.MarginLeft = 10.0f;
    s.MarginBottom = 11.0f;
    s.MarginRight = 10.0f;
    s.MarginTop = 9.0f;
    s.FontFile = kDefaultFontFile;
    s.RowCount = 4;
    s.TextPercent = 45.0f;
    // The letters agree with the bit code of TTextLine.Alignment: 'L', 'Z' and 'R' are 76, 90 and
    // 82, that is 64 for bottom plus 12, 26 or 18.
    s.RowAlignment = 'Z';
    s.RangeFirst = s.RangeLast = 0;
    s.ColumnCount = 3;
    s.SignsPerColumn = 5;
    s.HeaderHeight = s.HeaderGap = s.FooterGap = s.FooterHeight = 0.0f;
    s.SheetWidth = s.SheetHeight = 100.0f;
    s.BorderLeft = s.BorderBottom = s.BorderRight = s.BorderTop = 5.0f;
    s.DistanceX = s.DistanceY = 5.0f;
    s.BorderKind = 0;
    s.BorderLayer = 8;
    s.SignCount = 1;
    s.MatrixRangeFirst = s.MatrixRangeLast = 0;
    s.NumberedList = s.FitMode = s.FitPerSign = s.Arrangement = 1;
    WriteParamSection(kSignLayoutSection, &s, sizeof s);
}

void DefaultSection73() {
    // The sign folder in the data folder. WorkFolder ends in a backslash already, so no
    // second one is put in front of the folder's name.
    ShortString<255> folder;
    folder = CutTo255(WorkFolder + kSignFolderName + "\\");
    WriteParamSection(kTextTableFolderSection, &folder, sizeof folder);
}

}  // namespace zevo
