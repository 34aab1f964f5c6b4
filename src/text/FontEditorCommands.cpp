/*
 * Carries out the font editor's commands on the font and character named in FontEditorState. A
 * character goes from the font into kGlyphWorkFile, is edited there and comes back through
 * StoreEditedCharacter; both ways load the edited font first, since the character table and the
 * glyph routines work on the font that is current. The menus hand the choice on to the importers,
 * exporters and character tools, and the TrueType import makes its result the edited font.
 */
#include "text/FontEditorCommands.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/CharacterSetFile.h"
#include "core/CheckedFiles.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/ShortString.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "text/BinFontImport.h"
#include "text/CharacterSense.h"
#include "text/CharacterTable.h"
#include "text/FontList.h"
#include "text/FontSpacing.h"
#include "text/GlyphCoding.h"
#include "text/GlyphEditorView.h"
#include "text/GlyphRendering.h"
#include "text/HzeFont.h"
#include "text/Lz1FontImport.h"
#include "text/ZeiToHze.h"
#include "text/TrueTypeFont.h"
#include "text/Type1Font.h"
#include "text/ZeiFontExport.h"
#include "ui/ChoiceMenus.h"
#include "ui/FileDlg.h"
#include "ui/NotAvailable.h"
#include "ui/Questions.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {

namespace {

constexpr uint16_t kNoFontMessage = 390;
constexpr uint16_t kTooFewRecords = 42;
constexpr uint16_t kTooLarge = 392;
constexpr float kGlyphLimit = 300.0f;
constexpr uint16_t kSourceNotOpened = 28;
constexpr uint16_t kWriteError = 8;
constexpr uint16_t kNotConvertible = 2245;
constexpr uint16_t kFontFileDamaged = 4996;
constexpr uint16_t kAlreadyThere = 2244;
constexpr uint16_t kOverwrite = 122;
constexpr uint16_t kOverviewLabel = 14;
constexpr uint16_t kGlyphColour = 15;
constexpr size_t kTargetBaseLength = 8;

// The folder goes first, so a dot in a folder name cannot cut the path; then the last dot counts:
// "FONTS.OLD/A.B.TTF" gives "A.B".
std::string BaseName(const std::string& path) {
    std::string name = path;
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

// The closing slash stays on, so a file name or "*.HZE" can be appended directly; a bare file name
// gives an empty folder.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ReadImportFolder() {
    ShortString<255> folder;
    ReadParamSection(kFontImportFolderSection, &folder, sizeof folder);
    return folder.str();
}

void WriteImportFolder(const std::string& file) {
    ShortString<255> folder;
    folder = FolderOf(file);
    WriteParamSection(kFontImportFolderSection, &folder, sizeof folder);
}

void PrepareMenu(TChoiceMenu& menu, uint16_t title) {
    InitChoiceMenu(menu);
    menu.X = CursorX;
    menu.Y = static_cast<int16_t>(CursorY - 32);
    menu.Title = GetMessageText(static_cast<int16_t>(title), -39);
}

}  // namespace

bool LoadEditorFont() {
    if (!FontEditorHasFont()) return false;
    LoadFont(FontEditorState.FontFile);
    return !CurrentFontFile.empty();
}

void DeleteFontBackup() {
    if (FontEditorState.FontFile.empty()) return;
    DeleteFileIfExists(MakeBackupName(FontEditorState.FontFile));
}

void TakeCharacterForEditing() {
    if (!FontEditorHasFont()) {
        ShowErrorMessage(kNoFontMessage);
        return;
    }
    // The table shows the glyphs of the current font, so the edited font is loaded before the
    // choice. A code below 32 afterwards means cancelled.
    LoadEditorFont();
    const uint16_t code = ChooseCharacterCode(FontEditorState.CurrentCode);
    if (code < kFirstGlyphCode) return;
    FontEditorState.CurrentCode = code;
    ExtractGlyph(kGlyphWorkFile, code);
    ShowGlyphEditorView();
}

// extents is filled even when the file is refused. The record count is tested first, so an almost
// empty file gives 42 whatever its extents are; a coordinate of exactly 300 still passes.
uint16_t CheckGlyphWorkFile(TWorldRect& extents) {
    GlyphFileExtents(extents);
    if (GetRecordCount(kGlyphWorkFile) < 2) return kTooFewRecords;
    if (extents.X1 < -kGlyphLimit || extents.Y1 < -kGlyphLimit || extents.X2 > kGlyphLimit ||
        extents.Y2 > kGlyphLimit)
        return kTooLarge;
    return 0;
}

bool StoreEditedCharacter() {
    if (!FontEditorHasFont()) {
        ShowErrorMessage(kNoFontMessage);
        return false;
    }
    TWorldRect extents;
    // Checked before the font is loaded or a code asked for, so a refused glyph leaves the font
    // untouched.
    if (const uint16_t refused = CheckGlyphWorkFile(extents); refused != 0) {
        ShowErrorMessage(refused);
        return false;
    }
    LoadEditorFont();
    const uint16_t code = ChooseCharacterCode(FontEditorState.CurrentCode);
    if (code < kFirstGlyphCode) return false;
    FontEditorState.CurrentCode = code;
    ReplaceGlyph(kGlyphWorkFile, code);
    // The right edge of the drawing becomes the advance: a glyph reaching to x = 7.5 gets 7.5,
    // with no space behind it.
    SetGlyphWidth(code, extents.X2);
    ReloadCurrentFont();
    ShowGlyphEditorView();
    return true;
}

bool NameUnnamedFont(const std::string& path) {
    TFileVar f;
    AssignFile(f, path);
    const uint8_t oldMode = FileMode;
    // FileMode is global and applies to the next open; 2 opens for reading and writing, and the
    // old value goes back at once so that later opens are not affected.
    FileMode = 2;
    ResetFile(f, 1);
    FileMode = oldMode;
    if (TakeIOResult() != 0 || !f.IsOpen()) return false;
    THzeFontHeader header{};
    uint32_t done = 0;
    BlockRead(f, &header, kHzeHeaderSize, done);
    bool renamed = false;
    if (TakeIOResult() == 0 && done == static_cast<uint32_t>(kHzeHeaderSize)) {
        const std::string name = header.Name.str();
        if (name.empty() || name == "KeinName") {
            std::string newName = "-> " + BaseName(path);
            // The 32 characters include the arrow and the blank, which leaves 29 for the base
            // name.
            if (newName.size() > 32) newName.resize(32);
            header.Name = newName;
            // The read has moved the position past the header; from 0 the header is written over
            // itself and the glyph data behind it stays.
            SeekFile(f, 0);
            uint32_t written = 0;
            if (TakeIOResult() == 0) BlockWrite(f, &header, kHzeHeaderSize, written);
            renamed = TakeIOResult() == 0 && written == static_cast<uint32_t>(kHzeHeaderSize);
        }
    }
    CloseFile(f);
    TakeIOResult();
    return renamed;
}

// The file picked serves to name the folder: its fonts are gone through one by one, the picked one
// included, until Esc is pressed.
void NameUnnamedFonts() {
    const std::string chosen = SelectFile(ReadImportFolder(), ".HZE", 0, 0);
    if (chosen.empty()) return;
    WriteImportFolder(chosen);
    const std::string folder = FolderOf(chosen);
    WriteTextAt(1, 2, std::string(20, ' '), 261, 274, false);
    TSearchRec rec;
    int found = FindFirstEntry(folder + "*.HZE", 32, rec);
    while (found == 0 && !EscapePressed()) {
        WriteTextAt(1, 2, rec.name, 261, 274, false);
        NameUnnamedFont(folder + rec.name);
        found = FindNextEntry(rec);
    }
    FindCloseEntry(rec);
}

// h rows of 24 h mm give 24 h x h mm of line. A total of 700 needs h = 6: 24 x 25 = 600 is too
// short, 24 x 36 = 864 is enough.
int OverviewPageUnits(double total) {
    int h = 1;
    while (24.0 * h * h < total) ++h;
    return h;
}

void ShowFontOverview() {
    if (!FontEditorHasFont()) {
        ShowErrorMessage(kNoFontMessage);
        return;
    }
    LoadEditorFont();
    double total = 1;
    for (uint16_t c = kFirstGlyphCode; c <= kLastGlyphCode; ++c)
        if (HasGlyph(c)) total += GetGlyphWidth(c) + 1;
    const int h = OverviewPageUnits(total);
    PlateRect.X1 = PlateRect.Y1 = 0;
    PlateRect.X2 = static_cast<float>(24 * h);
    PlateRect.Y2 = static_cast<float>(16 * h);
    SetViewWindow(PlateRect);
    uint8_t channel = 0;
    OpenChannel(kScratchFile, 2, channel, 2);
    // The baselines are 16 mm apart and the first lies two thirds of a row below the top. For h =
    // 6 they run from 85.3 down to 5.3, six rows; the next would be below zero, which ends the
    // drawing.
    double x = 0, y = 16.0 * (h - 0.667);
    for (uint16_t c = kFirstGlyphCode; c <= kLastGlyphCode && y >= 0; ++c) {
        if (!HasGlyph(c)) continue;
        const double advance = GetGlyphWidth(c);
        if (x + advance > 24.0 * h) {
            y -= 16;
            x = 0;
            if (y < 0) break;
        }
        // Set anew for each glyph because the label below changes the colour.
        SetDrawColour(kGlyphColour);
        TGlyphPlacement p{};
        p.Channel = channel;
        p.Code = c;
        p.X = static_cast<float>(x);
        p.Y = static_cast<float>(y);
        p.Scale = 1.0f;
        p.WidthFactor = 1.0f;
        p.Draw = 1;
        RenderGlyph(p);
        SetDrawColour(kOverviewLabel);
        const int sx = GraphicArea.X1 + static_cast<int>(std::nearbyint(x * ViewScaleX)) + 1;
        // Screen y grows downwards, so the label's height, 12 mm above the baseline, is taken off
        // the bottom edge.
        const int sy = GraphicArea.Y2 - static_cast<int>(std::nearbyint((y + 12) * ViewScaleY));
        DrawDosText(sx, sy, std::string(1, static_cast<char>(c)));
        x += advance + 1;
    }
    if (channel != 0) CloseChannel(channel);
    SetCopyMode();
}

// "C:/F/Engravers-Bold.ttf" gives "Engraver.HZE", without a folder. Sources sharing their first
// eight characters get the same target, which the import asks about before overwriting.
std::string TrueTypeTargetName(const std::string& source) {
    std::string base = BaseName(source);
    if (base.size() > kTargetBaseLength) base.resize(kTargetBaseLength);
    return base + ".HZE";
}

void ImportTrueTypeFont(TFontEditorState& state) {
    const std::string source = SelectFile(ReadImportFolder(), ".TTF", kFileKindTrueType, 0);
    if (source.empty()) return;
    WriteImportFolder(source);
    const std::string target = TrueTypeTargetName(source);
    // An existing font is replaced only by a finished conversion: the question comes
    // first, the old file stays until the new one is complete.
    if (FileExistsPlain(target) &&
        !AskYesNo(target + "\r\n" + GetMessageText(kAlreadyThere, -39) + "\r\n" + GetMessageText(kOverwrite, -39)))
        return;
    uint8_t error = kTtfOk;
    ReleaseFont();
    ConvertTrueTypeFont(source, target, false, error);
    // The failures return before state is changed, so it goes on naming the font it named before.
    switch (error) {
        case kTtfOk: break;
        case kTtfSourceNotOpened: ShowErrorMessage(kSourceNotOpened); return;
        case kTtfTargetNotCreated: ShowErrorMessage(kWriteError); return;
        case kTtfDamaged: ShowErrorMessage(kFontFileDamaged); return;
        default: ShowErrorMessage(kNotConvertible); return;
    }
    state.FontFile = target;
    state.Loaded = kFontLoaded;
    NormaliseFontSpacing(1, state);
    RunFontListMenu();
    SetCharacterSetFileName("");
    // Loaded afresh after the spacing step and the list menu, so the view works on the file as
    // they left it.
    ReleaseFont();
    LoadFont(state.FontFile);
    ShowGlyphEditorView();
}

void RunFontImportMenu() {
    // Dropped before the menu opens, so leaving it without a choice also ends with no font loaded.
    FontEditorState.Loaded = kNoFontLoaded;
    TChoiceMenu menu;
    PrepareMenu(menu, 1352);
    // Position i is menu choice i + 1, so the order here and the switch must stay in step; 0
    // stands for the caption that is plain text and no message.
    const int16_t captions[] = {808, 809, 0, 810, 811, 812, 813, 814};
    for (int i = 0; i < 8; ++i)
        menu.Items[i] = captions[i] == 0 ? std::string("TrueType") : GetMessageText(captions[i], -39);
    // Item 9: the batch conversion of the ".LZ1" archives of a folder.
    menu.Items[8] = GetMessageText(kMsgLz1BatchMenuItem, -39);
    RunChoiceMenu(menu);
    switch (menu.Choice) {
        case 1: ImportType1Font(FontEditorState); break;
        case 2: ImportType1FontBatch(); break;
        case 3: ImportTrueTypeFont(FontEditorState); break;
        case 4: ImportBinFontMenu(0); break;
        case 5: ImportBinFontMenu(1); break;
        case 6: ImportZeiFont(FontEditorState); break;
        case 7: ImportLz1Font(); break;
        case 8: RunFontListMenu(); break;
        case 9: ConvertLz1FontBatch(); break;
        default: break;
    }
}

Hook<void()> ExportFontKuhlmannSorHook{
    [] { ShowCommandNotAvailable("ExportFontKuhlmannSor"); }};
Hook<void()> ExportFontKuhlmannZcomHook{
    [] { ShowCommandNotAvailable("ExportFontKuhlmannZcom"); }};

void RunFontExportMenu(uint8_t kind) {
    TChoiceMenu menu;
    PrepareMenu(menu, 1353);
    menu.Items[0] = std::string("LANG ZEI");
    menu.Items[1] = std::string("Kuhlmann SOR");
    if (kind == 8) menu.Items[2] = std::string("Kuhlmann ZCOM");
    RunChoiceMenu(menu);
    switch (menu.Choice) {
        case 1: ExportFontAsZei(); break;
        case 2: ExportFontKuhlmannSorHook(); break;
        case 3: if (kind == 8) ExportFontKuhlmannZcomHook(); break;
        default: break;
    }
}

// Items[0] is choice 1, so items and cases must keep the same order; a value outside 1 to 3 does
// nothing.
void RunCharacterToolsMenu() {
    TChoiceMenu menu;
    PrepareMenu(menu, 1627);
    menu.Items[0] = GetMessageText(1628, -39);
    menu.Items[1] = GetMessageText(1629, -39);
    menu.Items[2] = GetMessageText(1630, -39);
    RunChoiceMenu(menu);
    switch (menu.Choice) {
        case 1: ReverseCharacterContours(FontEditorState); break;
        case 2: CorrectCharacterSense(FontEditorState); break;
        case 3: CorrectFontSense(FontEditorState); break;
        default: break;
    }
}

}  // namespace zevo
