#include "exchange/FieldTiles.h"

#include <algorithm>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/FolderSections.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/RecordFiles.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "core/ErrorNumbers.h"
#include "exchange/CalculateAndOutput.h"
#include "exchange/ImportExportDispatcher.h"
#include "machining/TextObjectsToPaths.h"
#include "text/WorkspaceMenus.h"
#include "toolpath/VectorClip.h"
#include "ui/BitmapButtons.h"
#include "ui/CurrentLayer.h"
#include "ui/CursorTracking.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/RedrawModes.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"

namespace zevo {

TestSeam<bool(TTileSettings& settings)> RunTilePanelTestSeam{RunTilePanel};

namespace {

// Messages.
constexpr int16_t kMsgPanelTitle = 1157;
constexpr int16_t kMsgPlateWidth = 1158;
constexpr int16_t kMsgPlateHeight = 1159;
constexpr int16_t kMsgTileWidth = 1160;  // 1161 height, 1162 overlap X, 1163 overlap Y
constexpr int16_t kMsgExportTile = 1164;
constexpr int16_t kMsgExportTile2 = 1165;
constexpr int16_t kMsgStopCalculation = 29;

constexpr uint16_t kHandOverCode = 3113;
constexpr uint8_t kOutputModeHandOver = 2;
constexpr int16_t kTileMenuBlock = 26;
constexpr uint8_t kLayerKindOutput = 7;
constexpr uint8_t kRedrawLayers = 2;

constexpr float kMinTileSize = 10.0f;
constexpr float kMaxTileSize = 9999.999f;
constexpr size_t kLineRecordsLooked = 5000;

constexpr uint16_t kCopyPen = 13;
constexpr uint16_t kDoneColour = 12;
constexpr uint16_t kOverlapColour = 2;
constexpr uint16_t kTileFrameColour = 4;
constexpr uint8_t kArrowShape = 4;
constexpr int kPanelStyle = 4;

std::string SourceFile() { return WorkFilePath(kTileSourceFile); }
std::string TileFile() { return WorkFilePath(kActiveObjectsFile); }

// ---- Tiling ----------------------------------------------------------------------------------

struct TTileStart {
    float X = 0, Y = 0;
    int DirX = 1, DirY = 1;
};

TTileStart StartOf(const TWorldRect& plate, const TTileSettings& s) {
    switch (s.Corner) {
        case 2: return {plate.X2 - s.Width, plate.Y2 - s.Height, -1, 1};
        case 3: return {plate.X1, plate.Y1, 1, -1};
        case 4: return {plate.X2 - s.Width, plate.Y1, -1, -1};
        default: return {plate.X1, plate.Y2 - s.Height, 1, 1};
    }
}

// ---- The panel ---------------------------------------------------------------------------------

// Arrows along the tiling directions of the corners 1 ... 4.
constexpr const char* kCornerArrows[4] = {"DrehenReUn", "DrehenLiUn", "DrehenReOb", "DrehenLiOb"};

int16_t Short(int v) { return static_cast<int16_t>(v); }

float ValueOf(const TTileSettings& s, int row) { return row == 0 ? s.Width : row == 1 ? s.Height : row == 2 ? s.OverlapX : s.OverlapY; }

float& ValueOf(TTileSettings& s, int row) {
    switch (row) {
        case 0: return s.Width;
        case 1: return s.Height;
        case 2: return s.OverlapX;
        default: return s.OverlapY;
    }
}

void DrawValue(const TTilePanelLayout& l, int row, float value) {
    const int x = l.ValueColumn * 8, y = (l.FirstValueRow + row) * 16;
    FillRectangleRgb(x, y + 2, x + 64, y + 17, platform::MakeColour(255, 255, 255));
    SetDrawMode(platform::R2_COPYPEN, kColourBlack);
    DrawDosText(x, y + 2, FormatNumber(8, 3, value));
}

void DrawCorner(TTilePanelLayout& l, int corner, bool pressed) {
    DrawBitmapButton(" ", kCornerArrows[corner - 1], l.Corners[corner - 1], kColourFace, kColourBlack, pressed);
}

void DrawTilePanel(TTilePanelLayout& l, const TTileSettings& s) {
    const TScreenRect& p = l.Panel;
    DrawPanelFace(p.X1, p.Y1, p.X2, p.Y2, GetMessageText(kMsgPanelTitle, -20), kPanelStyle);
    SetDrawMode(platform::R2_COPYPEN, kColourBlack);
    const int textX = p.X1 + 6;
    const int plateRow = l.FirstValueRow - 7;
    // The labels end before the values.
    const int labelCells = std::min(12, (l.ValueColumn * 8 - textX - 2) / 8);
    DrawDosText(textX, plateRow * 16 + 2,
                FitTextToCells(GetMessageText(kMsgPlateWidth, -39), textX, plateRow * 16 + 2, labelCells));
    DrawDosText(l.ValueColumn * 8, plateRow * 16 + 2, FormatNumber(8, 3, PlateRect.X2 - PlateRect.X1));
    DrawDosText(textX, (plateRow + 1) * 16 + 2,
                FitTextToCells(GetMessageText(kMsgPlateHeight, -39), textX, (plateRow + 1) * 16 + 2, labelCells));
    DrawDosText(l.ValueColumn * 8, (plateRow + 1) * 16 + 2, FormatNumber(8, 3, PlateRect.Y2 - PlateRect.Y1));
    for (int c = 1; c <= 4; ++c) DrawCorner(l, c, c == s.Corner || (c == 1 && (s.Corner < 1 || s.Corner > 4)));
    DrawBitmapButton("OK", "OK", l.Ok, kColourFace, kColourBlack, false);
    DrawBitmapButton("Esc", "Abbruch", l.Cancel, kColourFace, kColourBlack, false);
    for (int row = 0; row < 4; ++row) {
        SetDrawMode(platform::R2_COPYPEN, kColourBlack);
        DrawDosText(textX, (l.FirstValueRow + row) * 16 + 2,
                    GetMessageText(static_cast<int16_t>(kMsgTileWidth + row), -12));
        DrawValue(l, row, ValueOf(s, row));
    }
}

// The value row under the cursor (0 ... 3), -1 for none.
int ValueRowUnderCursor(const TTilePanelLayout& l) {
    if (CursorX < l.Panel.X1 || CursorX > l.Panel.X2) return -1;
    const int row = CursorY / 16 - l.FirstValueRow;
    return row >= 0 && row < 4 ? row : -1;
}

// Edits the values from the row on; each change is stored and the overview redrawn.
void EditValues(TTilePanelLayout& l, TTileSettings& s, int row) {
    for (;;) {
        float& value = ValueOf(s, row);
        const float before = value;
        float maximum = kMaxTileSize, minimum = kMinTileSize;
        if (row == 2) maximum = s.Width / 2, minimum = 0;
        if (row == 3) maximum = s.Height / 2, minimum = 0;
        uint8_t exitCode = 0;
        EditFloatField3(value, l.ValueColumn, Short(l.FirstValueRow + row), maximum, minimum, exitCode);
        if (value != before) {
            // A smaller tile holds its overlaps to half of it.
            LimitTileSettings(s);
            for (int r = 0; r < 4; ++r) DrawValue(l, r, ValueOf(s, r));
            DrawTileOverview(s);
        }
        if (exitCode == kExitAccept) {
            if (row == 3) return;
            ++row;
        } else if (exitCode == 4 || exitCode == 7) {
            row = std::max(row - 1, 0);
        } else if (exitCode == 5 || exitCode == 6) {
            row = std::min(row + 1, 3);
        } else {
            return;  // Esc, F1 and every other way out end the editing
        }
    }
}

bool InRect(const TScreenRect& r) { return IsCursorInRect(r); }

// ---- Drawing the tiles -------------------------------------------------------------------------

struct TScreenTile {
    int x1, y1, x2, y2;  // left, top, right, bottom in pixels
};

TScreenTile ScreenOf(float x, float y, float w, float h) {
    int32_t ax = 0, ay = 0, bx = 0, by = 0;
    WorldToScreenLong(x, y, ax, ay);
    WorldToScreenLong(x + w, y + h, bx, by);
    return {static_cast<int>(std::min(ax, bx)), static_cast<int>(std::min(ay, by)), static_cast<int>(std::max(ax, bx)),
            static_cast<int>(std::max(ay, by))};
}

void LineClipped(int x1, int y1, int x2, int y2) {
    const TScreenRect& g = GraphicArea;
    // Only axis-parallel lines are drawn clipped here.
    if (y1 == y2) {
        if (y1 < g.Y1 || y1 > g.Y2) return;
        x1 = std::clamp(x1, static_cast<int>(g.X1), static_cast<int>(g.X2));
        x2 = std::clamp(x2, static_cast<int>(g.X1), static_cast<int>(g.X2));
    } else {
        if (x1 < g.X1 || x1 > g.X2) return;
        y1 = std::clamp(y1, static_cast<int>(g.Y1), static_cast<int>(g.Y2));
        y2 = std::clamp(y2, static_cast<int>(g.Y1), static_cast<int>(g.Y2));
    }
    if (x1 != x2 || y1 != y2) DrawLine(x1, y1, x2, y2);
}

struct TOverviewPass {
    const TTileSettings* settings;
    const TWorldRect* plate;
};

bool DrawStripsAndNumber(const TTile& t, void* context) {
    const auto& pass = *static_cast<TOverviewPass*>(context);
    const TTileSettings& s = *pass.settings;
    const TWorldRect& plate = *pass.plate;
    SetDrawMode(platform::R2_COPYPEN, kOverlapColour);
    if (t.X >= plate.X1 && t.X + s.Width <= plate.X2 && s.OverlapX > 0) {
        const TScreenTile strip = ScreenOf(t.X, t.Y, s.OverlapX, s.Height);
        for (int x = strip.x1; x <= strip.x2; ++x) LineClipped(x, strip.y1, x, strip.y2);
    }
    if (t.Y >= plate.Y1 && t.Y + s.Height <= plate.Y2 && s.OverlapY > 0) {
        const TScreenTile strip = ScreenOf(t.X, t.Y, s.Width, s.OverlapY);
        for (int y = strip.y1; y <= strip.y2; ++y) LineClipped(strip.x1, y, strip.x2, y);
    }
    int32_t sx = 0, sy = 0;
    WorldToScreenLong(t.X + s.OverlapX, t.Y + s.OverlapY, sx, sy);
    const std::string number = std::to_string(t.Number);
    const int x = static_cast<int>(sx) + 4, y = static_cast<int>(sy) - 10;
    if (x >= GraphicArea.X1 && y >= GraphicArea.Y1 && x + 8 * static_cast<int>(number.size()) <= GraphicArea.X2 &&
        y + 16 <= GraphicArea.Y2) {
        SetDrawMode(platform::R2_COPYPEN, kColourBlack);
        DrawDosText(x, y, number);
    }
    return false;
}

bool DrawTileFrame(const TTile& t, void* context) {
    const TTileSettings& s = *static_cast<TOverviewPass*>(context)->settings;
    const TScreenTile f = ScreenOf(t.X, t.Y, s.Width, s.Height);
    SetDrawMode(platform::R2_COPYPEN, kTileFrameColour);
    LineClipped(f.x1, f.y1, f.x2, f.y1);
    LineClipped(f.x2, f.y1, f.x2, f.y2);
    LineClipped(f.x2, f.y2, f.x1, f.y2);
    LineClipped(f.x1, f.y2, f.x1, f.y1);
    return false;
}

struct TDonePass {
    const TTileSettings* settings;
    int32_t upTo;
};

bool DrawDiagonals(const TTile& t, void* context) {
    const auto& pass = *static_cast<TDonePass*>(context);
    if (t.Number > pass.upTo) return true;
    const TScreenTile f = ScreenOf(t.X, t.Y, pass.settings->Width, pass.settings->Height);
    SetDrawMode(platform::R2_COPYPEN, kDoneColour);
    DrawLine(f.x1, f.y1, f.x2, f.y2);
    DrawLine(f.x1, f.y2, f.x2, f.y1);
    return false;
}

// ---- The tile loop -------------------------------------------------------------------------

struct TTileRun {
    TTileSettings settings;
    bool stop = false;
};

// The question for the tile; false when the tile is not to be exported, with stop set when
// the user stops all further tiles.
bool ConfirmTile(int32_t number, bool& stop) {
    for (;;) {
        if (AskYesNoTwoLines(GetMessageText(kMsgExportTile, -29) + " " + std::to_string(number),
                             GetMessageText(kMsgExportTile2, -39)))
            return true;
        if (AskYesNoMessage(kMsgStopCalculation)) {
            stop = true;
            return false;
        }
    }
}

void OutputTile(TTileRun& run, int32_t number) {
    if (!HasLineRecords(TileFile())) return;
    const bool wanted = ConfirmTile(number, run.stop);
    WaitMouseButtonsUp();
    if (wanted && !run.stop) {
        const uint8_t mode = GetOutputMode();
        if (mode < kOutputModeHandOver) {
            ShowQuickExportMenu(TileFile());
        } else if (mode == kOutputModeHandOver) {
            CommandCode = kHandOverCode;
            RunImportExportCommand(TileFile(), false);
        }
    }
    DrawTileOverview(run.settings);
}

bool ExportOneTile(const TTile& t, void* context) {
    auto& run = *static_cast<TTileRun*>(context);
    const TTileSettings& s = run.settings;
    ClipVectorFileToRect(SourceFile(), TileFile(), true, t.X, t.Y, t.X + s.Width, t.Y + s.Height, t.X, t.Y);
    OutputTile(run, t.Number);
    TDonePass done{&run.settings, t.Number};
    WalkTiles(PlateRect, run.settings, DrawDiagonals, &done);
    return run.stop;
}

void RunTileLoop() {
    TTileRun run;
    run.settings = ReadTileSettings();
    if (!RunTilePanelTestSeam(run.settings)) return;
    WalkTiles(PlateRect, run.settings, ExportOneTile, &run);
}

}  // namespace

// ---- Settings and tiling --------------------------------------------------------------------

void LimitTileSettings(TTileSettings& s) {
    s.Width = std::clamp(s.Width, kMinTileSize, kMaxTileSize);
    s.Height = std::clamp(s.Height, kMinTileSize, kMaxTileSize);
    s.OverlapX = std::clamp(s.OverlapX, 0.0f, s.Width / 2);
    s.OverlapY = std::clamp(s.OverlapY, 0.0f, s.Height / 2);
}

TTileSettings ReadTileSettings() {
    auto stored = ReadExportSettings();
    TTileSettings s;
    s.Width = stored->TileWidth;
    s.Height = stored->TileHeight;
    s.OverlapX = stored->TileOverlapX;
    s.OverlapY = stored->TileOverlapY;
    s.Corner = stored->TileStartCorner;
    LimitTileSettings(s);
    return s;
}

void WriteTileSettings(const TTileSettings& s) {
    auto stored = ReadExportSettings();
    stored->TileWidth = s.Width;
    stored->TileHeight = s.Height;
    stored->TileOverlapX = s.OverlapX;
    stored->TileOverlapY = s.OverlapY;
    stored->TileStartCorner = s.Corner;
    WriteParamSection(kExportProgramSection, stored.get(), sizeof *stored);
}

int32_t WalkTiles(const TWorldRect& plate, const TTileSettings& s, TTileVisit visit, void* context) {
    const TTileStart start = StartOf(plate, s);
    const float stepX = (s.Width - s.OverlapX) * static_cast<float>(start.DirX);
    const float stepY = (s.Height - s.OverlapY) * static_cast<float>(start.DirY);
    int32_t n = 1;
    bool stop = false;
    float y = start.Y;
    do {
        float x = start.X;
        do {
            stop = visit(TTile{n, x, y}, context);
            x += stepX;
            ++n;
        } while (x + s.OverlapX <= plate.X2 && x + s.Width - s.OverlapX >= plate.X1 && !stop);
        y -= stepY;
    } while (y + s.OverlapY <= plate.Y2 && y + s.Height - s.OverlapY >= plate.Y1 && !stop);
    return n - 1;
}

std::vector<TTile> TilesOfPlate(const TWorldRect& plate, const TTileSettings& settings) {
    std::vector<TTile> tiles;
    WalkTiles(
        plate, settings,
        [](const TTile& t, void* context) {
            static_cast<std::vector<TTile>*>(context)->push_back(t);
            return false;
        },
        &tiles);
    return tiles;
}

bool HasLineRecords(const std::string& fileName) {
    RecordReader in(sizeof(TVectorRecord), kLineRecordsLooked);
    if (!in.Open(InWorkFolder(fileName))) return false;
    TVectorRecord r{};
    for (size_t i = 0; i < kLineRecordsLooked && in.Next(&r); ++i)
        if (r.Op == op::Point || r.Op == op::Point3D) return true;
    return false;
}

// ---- The overview ---------------------------------------------------------------------------

void DrawTileOverview(const TTileSettings& settings) {
    ClearGraphicArea();
    DrawVectorFile(SourceFile(), kCopyPen, GetPenColour(CurrentLayer), 0);
    // The plate frame twice, the second one pixel inside.
    const TScreenTile plate = ScreenOf(PlateRect.X1, PlateRect.Y1, PlateRect.X2 - PlateRect.X1,
                                       PlateRect.Y2 - PlateRect.Y1);
    SetDrawMode(platform::R2_COPYPEN, kColourBlack);
    for (int inset = 0; inset <= 1; ++inset) {
        LineClipped(plate.x1 + inset, plate.y1 + inset, plate.x2 - inset, plate.y1 + inset);
        LineClipped(plate.x2 - inset, plate.y1 + inset, plate.x2 - inset, plate.y2 - inset);
        LineClipped(plate.x2 - inset, plate.y2 - inset, plate.x1 + inset, plate.y2 - inset);
        LineClipped(plate.x1 + inset, plate.y2 - inset, plate.x1 + inset, plate.y1 + inset);
    }
    TOverviewPass pass{&settings, &PlateRect};
    WalkTiles(PlateRect, settings, DrawStripsAndNumber, &pass);
    WalkTiles(PlateRect, settings, DrawTileFrame, &pass);
    SetCopyMode();
}

// ---- The panel --------------------------------------------------------------------------------

TTilePanelLayout TilePanelLayout() {
    TTilePanelLayout l;
    const int x1 = ScreenWidth - 176, x2 = ScreenWidth;
    l.Panel = TScreenRect{1, Short(x1), 52, Short(x2), 265};
    // Text rows 5 and 6 the plate size; the corner buttons and OK and Esc below them; the
    // values in rows 12 ... 15.
    for (int k = 0; k < 4; ++k) {
        const int x = x1 + 6 + 42 * k;
        l.Corners[k] = TScreenRect{1, Short(x), 116, Short(x + 40), 152};
    }
    l.Ok = TScreenRect{1, Short(x1 + 6), 158, Short(x1 + 86), 184};
    l.Cancel = TScreenRect{1, Short(x1 + 90), 158, Short(x1 + 170), 184};
    l.ValueColumn = Short((x2 - 8 - 64) / 8);
    l.FirstValueRow = 12;
    return l;
}

bool RunTilePanel(TTileSettings& s) {
    const uint8_t savedShape = CursorShape;
    HideSoftwareCursor();
    CursorShape = kArrowShape;
    TTilePanelLayout l = TilePanelLayout();
    TPopupPanel panel;
    panel.X1 = l.Panel.X1;
    panel.X2 = l.Panel.X2;
    panel.Y1 = l.Panel.Y1;
    panel.Y2 = l.Panel.Y2;
    panel.Rows = 14;
    DrawTileOverview(s);
    OpenPanel(panel);
    DrawTilePanel(l, s);
    WaitMouseButtonsUp();
    bool ok = false;
    for (;;) {
        RunDialogTrackStep();
        if (MouseButtons == kMouseRight) break;
        if (MouseButtons != kMouseLeft) continue;
        int corner = 0;
        for (int c = 1; c <= 4; ++c)
            if (InRect(l.Corners[c - 1])) corner = c;
        if (corner > 0) {
            const int current = s.Corner >= 1 && s.Corner <= 4 ? s.Corner : 1;
            if (corner != current) {
                DrawCorner(l, current, false);
                DrawCorner(l, corner, true);
                s.Corner = static_cast<uint8_t>(corner);
                DrawTileOverview(s);
            }
            WaitMouseButtonsUp();
            continue;
        }
        if (InRect(l.Ok) || InRect(l.Cancel)) {
            ok = InRect(l.Ok);
            TScreenRect& button = ok ? l.Ok : l.Cancel;
            DrawBitmapButton(ok ? "OK" : "Esc", ok ? "OK" : "Abbruch", button, kColourFace, kColourBlack, true);
            WaitMouseButtonsUp();
            break;
        }
        const int row = ValueRowUnderCursor(l);
        if (row >= 0) {
            WaitMouseButtonsUp();
            EditValues(l, s, row);
        }
    }
    WriteTileSettings(s);
    ClosePanel(panel);
    CursorShape = savedShape;
    return ok;
}

// ---- The command ----------------------------------------------------------------------------------

void ExportInFieldTiles() {
    PutActiveObjectsBack();
    TOutputLayers layers{};
    ReadParamSection(kOutputLayerSection, &layers, sizeof layers);
    uint8_t flags[kLayerFlagCount] = {};
    for (int i = 0; i < kLayerFlagCount; ++i) flags[i] = layers.Output[i];
    if (!PickLayers(kLayerKindOutput, flags)) return;
    SetSideMenuFlagHook(0);
    for (int i = 0; i < kLayerFlagCount; ++i) layers.Output[i] = flags[i];
    WriteParamSection(kOutputLayerSection, &layers, sizeof layers);
    SetViewWindow(PlateRect);

    TLayerList list;
    list.fill(kLayerListEnd);
    size_t count = 0;
    for (int l = 0; l <= MaxLayer && l < kLayerFlagCount; ++l)
        if (flags[l] != 0) list[count++] = static_cast<uint8_t>(l);
    // The calculation goes to the active-object file as every output's does, and then to
    // the tiles' own file.
    WriteTextObjectsAsPaths(WorkFilePath(kSignTextFile), TileFile(), list, true, true);

    const int16_t block = CurrentMenuBlockHook();
    SetMenuBarFlagsHook(0);
    SelectMenuBlockHook(kTileMenuBlock);
    // A cancelled or failed calculation exports nothing (its code is left for the command
    // loop); nothing calculated gets the warning of the other outputs.
    if (CalcErrorCode <= 0) {
        RenameFileTo(TileFile(), SourceFile());
        RunTileLoop();
    } else if (CalcErrorCode == kErrContourNoData) {
        ShowOutputErrorMessage();
    }
    ClearActiveObjects();
    SetMenuBarFlagsHook(7);
    SetSideMenuFlagHook(1);
    SelectMenuBlockHook(block);
    EraseQuiet(SourceFile());
    RedrawView("", kRedrawLayers);
}

}  // namespace zevo
