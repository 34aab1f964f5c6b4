// The parameter-store sections that belong to no single subsystem: the general
// settings (section 0), the screen, view, plate and layer settings (section 3), the
// output kind (69), the menu style (71) and the user gradients (74); their factory
// defaults; the module globals filled from them when the store is applied; the arc
// step limits derived from the curve resolution; and the main window's title line.
//
// Fields named ValueNN (NN the byte offset) have no meaning of their own here: they are
// read and written back with their section and keep their factory default.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/ScreenLayout.h"
#include "core/ShortString.h"

namespace zevo {

constexpr int16_t kGeneralSection = 0;
constexpr int16_t kScreenSection = 3;
constexpr int16_t kOutputKindSection = 69;
constexpr int16_t kMenuStyleSection = 71;
constexpr int16_t kUserGradientSection = 74;

// The program version shown in the title (7.038).
constexpr float kProgramVersion = 7038.0f;

#pragma pack(push, 1)

// Section 0, general settings (153 bytes).
struct TGeneralSettings {
    float Value0;
    float ParallelWidth;     // width of the line-width command (parallel lines), mm
    int16_t ParallelCount;   // number of parallel lines
    float WidthDistance;     // distance value of the line-width and shorten commands
    float DotSpacing;        // the dot row of the line styles, mm
    uint8_t SymbolKind;      // symbols at dots: 1 triangle, 2 rectangle, 3 ellipse
    float SymbolWidth;       // mm
    float SymbolHeight;      // mm
    float ArcFitTolerance;   // of NC output and the exports, mm (0: no arc fitting)
    // DIN/ISO import: bits 0-1 a choice 0..3, bits 2 and 3 two switches, bit 4 the
    // program is in inches (values multiplied by 25.4).
    uint8_t IsoImportOptions;
    ShortString<15> Text32;
    // The busy time of commands in milliseconds (the menu bar's run indicator adds it up)
    // and the run time in seconds it is folded into at exit.
    int32_t BusyMilliseconds;
    int32_t RunSeconds;
    uint8_t Value56;
    float DepthOfCutA;       // depth-of-cut command settings
    float DepthOfCutB;
    int16_t Value65;
    float ReliefRampAngle;   // ramp (plunge) angle of relief machining, degrees
    float Value71;
    float Value75;
    int16_t Value79;
    float Value81;
    float PatternDropDepth;  // taken off the relief height when patterns are dropped onto it, mm
    float ReliefPathTolerance;  // of relief machining and photo line engraving, mm
    char Char93;
    char Char94;
    int32_t DeviceCoordinateLimit;  // pixel range of the unclipped fast drawing
    int32_t FilledContourCapacity;  // most points collected for one filled contour
    uint8_t LayerDrawFlags;  // passed by every layer redraw to the vector-file drawing
    uint8_t Options104;      // bit 0x10: check the turning sense of the current layer
    uint8_t Value105;
    uint8_t Options106;      // bit 0: help in the text editor; bit 1: the start screen
    uint8_t Value107;
    float Value108;
    float CornerRadius;      // radius or chamfer length of the corner rounding, mm
    uint8_t CornerKind;      // corner rounding: 1 tangent arc, 2 arc about the corner, 3 chamfer
    float MeasureRefX;       // distance measurement reference
    float MeasureRefY;
    float Value125;
    float Value129;
    uint8_t Value133;
    int16_t Value134;
    int16_t Value136;
    uint8_t LayoutMirror;    // layout mirror setting
    float Value139;
    float Value143;
    uint8_t EpsPaintMode;    // EPS export: 1 strokes only, 2 filled and stroked
    uint8_t EpsCurveForm;    // EPS export: 1 points as they are, 2 smoothed into curves
    int16_t Reserved149;
    int16_t NcSetting;
};

// Section 3, screen and view settings (120 bytes).
struct TScreenSettings {
    float GridStepX;              // mm
    float GridStepY;
    uint8_t ArcPrecision;         // arc precision factor
    uint8_t CurveResolution;      // curve resolution level
    uint8_t DisplayFlags;         // bit 0x40 shows the frame file; 0x10 and 0x20 cleared when applied
    int16_t BackgroundContrast;
    uint8_t SoundMode;            // 1 simple beep, 2 exclamation beep, 3 silent
    TWorldRect PlateRect;         // ops at 14 and 23 are not set by the defaults
    // Flag byte (bit 1 margin rectangle, 2 centre lines, 4 origin marker) in Op1;
    // margins left, bottom, right, top in X1, Y1, X2, Y2; Op2 not set.
    TWorldRect PlateMargins;
    int16_t ReliefColourScheme;   // 1001 to 1017
    uint8_t ScreenColourScheme;   // bits 0 to 2
    float CursorCircleRadius;     // mm
    uint8_t PickBoxHalfSize;      // pixels, 0 none; also the point-snapping radius
    int16_t SnapMode;             // the snap file: -2 active objects, -1 current layer, 0..50 a layer
    uint8_t LayerCount;           // MaxLayer is this less one
    uint8_t Value61;
    uint8_t Value62;
    uint8_t MenuPanelStyle;
    // Printing and picture export (exchange/Printing.h).
    char PrintFit;                // 'J' the plate fitted to the page, 'N' 1:1 and centred
    char PrintKind;               // 'N' lines, 'J' filled areas, 'B' with the layer's tool
    char PrintFrame;              // 'J' the plate frame drawn
    char PrintFooter;             // 'N' no footer text
    float PrintMargin;            // page margin, mm (-100 ... 100)
    char PrintColouredPens;       // 'J' pen colours, 'N' black
    int16_t PrintLineWidth;       // device pixels (1 ... 100)
    int16_t BitmapWidth;          // picture export, pixels (10 ... 10000)
    int16_t BitmapHeight;
    int16_t JpegQuality;          // 1 ... 100
    uint8_t ReliefZAbsolute;      // relief heights shown with the Z origin added
    uint8_t WarnOn3DPoints;       // ask before editing files with 3D records
    uint8_t WarnOnToolRecords;    // ask before editing files with tool or header records
    uint8_t ScreenSwitch;
    uint8_t ShowRulers;           // 14 pixels, with their two buttons
    uint8_t ShowTopBar;           // 21 pixels
    uint8_t AskSaveAtExit;        // tested at exit before the question whether to save
    int16_t ReliefObjectLayer;    // the layer whose objects the relief tools work on
    uint8_t Value90;
    char Char91;
    float Value92;
    float Value96;
    int16_t HintDelay;            // tenths of a second before a menu hint pops up; 0 none
    uint8_t PointMarkLevel;       // 0 none, 1 marks, 2 larger marks
    int16_t Value103;
    uint8_t ViewSetting;
    int16_t Value106;
    // Sign kind shown in the title: 1 label, 2 plate, 3 serial plate, 4 panel, 5 2D mill,
    // 6 3D stamp, 7 relief, other values nothing.
    int16_t SignKind;
    int16_t Value110;
    int16_t Value112;
    int16_t Value114;
    int16_t Value116;
    int16_t Value118;
};

// Section 71, menu style (6 bytes).
struct TMenuStyleSettings {
    uint8_t Value0;
    float Value1;
    uint8_t Value5;
};

// A user gradient of the relief colour schemes.
#pragma pack(push, 1)

// One colour gradient of the user (section 74 holds eight of them): the red, green and
// blue controls, the start value and the brightness control (each -127 ... 127), a
// 32-bit value kept 0, and the reversed flag (1: the ramp runs the other way on screen).
struct TGradientRecord {
    float Red;
    float Green;
    float Blue;
    float Start;
    float Brightness;
    float Sixth;
    uint8_t Reversed;
};

#pragma pack(pop)

static_assert(sizeof(TGradientRecord) == 25);
static_assert(offsetof(TGradientRecord, Start) == 12 && offsetof(TGradientRecord, Brightness) == 16);
static_assert(offsetof(TGradientRecord, Sixth) == 20 && offsetof(TGradientRecord, Reversed) == 24);

// Section 74, the eight user gradients (200 bytes).
struct TUserGradients {
    TGradientRecord Gradients[8];
};

#pragma pack(pop)

static_assert(sizeof(TGeneralSettings) == 153);
static_assert(offsetof(TGeneralSettings, ParallelCount) == 8 && offsetof(TGeneralSettings, SymbolKind) == 18);
static_assert(offsetof(TGeneralSettings, ArcFitTolerance) == 27 && offsetof(TGeneralSettings, Text32) == 32);
static_assert(offsetof(TGeneralSettings, BusyMilliseconds) == 48 && offsetof(TGeneralSettings, RunSeconds) == 52);
static_assert(offsetof(TGeneralSettings, Value56) == 56);
static_assert(offsetof(TGeneralSettings, ReliefRampAngle) == 67 && offsetof(TGeneralSettings, Value79) == 79);
static_assert(offsetof(TGeneralSettings, PatternDropDepth) == 85 && offsetof(TGeneralSettings, Char93) == 93);
static_assert(offsetof(TGeneralSettings, DeviceCoordinateLimit) == 95);
static_assert(offsetof(TGeneralSettings, FilledContourCapacity) == 99);
static_assert(offsetof(TGeneralSettings, LayerDrawFlags) == 103 && offsetof(TGeneralSettings, Value108) == 108);
static_assert(offsetof(TGeneralSettings, CornerRadius) == 112 && offsetof(TGeneralSettings, CornerKind) == 116);
static_assert(offsetof(TGeneralSettings, MeasureRefX) == 117);
static_assert(offsetof(TGeneralSettings, Value133) == 133 && offsetof(TGeneralSettings, LayoutMirror) == 138);
static_assert(offsetof(TGeneralSettings, EpsPaintMode) == 147 && offsetof(TGeneralSettings, Reserved149) == 149);
static_assert(offsetof(TGeneralSettings, NcSetting) == 151);

static_assert(sizeof(TScreenSettings) == 120);
static_assert(offsetof(TScreenSettings, ArcPrecision) == 8 && offsetof(TScreenSettings, DisplayFlags) == 10);
static_assert(offsetof(TScreenSettings, BackgroundContrast) == 11 && offsetof(TScreenSettings, SoundMode) == 13);
static_assert(offsetof(TScreenSettings, PlateRect) == 14 && offsetof(TScreenSettings, PlateMargins) == 32);
static_assert(offsetof(TScreenSettings, ReliefColourScheme) == 50);
static_assert(offsetof(TScreenSettings, CursorCircleRadius) == 53 && offsetof(TScreenSettings, SnapMode) == 58);
static_assert(offsetof(TScreenSettings, LayerCount) == 60 && offsetof(TScreenSettings, MenuPanelStyle) == 63);
static_assert(offsetof(TScreenSettings, PrintMargin) == 68 && offsetof(TScreenSettings, PrintLineWidth) == 73);
static_assert(offsetof(TScreenSettings, JpegQuality) == 79 && offsetof(TScreenSettings, ReliefZAbsolute) == 81);
static_assert(offsetof(TScreenSettings, PrintFit) == 64 && offsetof(TScreenSettings, BitmapWidth) == 75);
static_assert(offsetof(TScreenSettings, ScreenSwitch) == 84 && offsetof(TScreenSettings, AskSaveAtExit) == 87);
static_assert(offsetof(TScreenSettings, ReliefObjectLayer) == 88 && offsetof(TScreenSettings, Value92) == 92);
static_assert(offsetof(TScreenSettings, HintDelay) == 100 && offsetof(TScreenSettings, PointMarkLevel) == 102);
static_assert(offsetof(TScreenSettings, ViewSetting) == 105 && offsetof(TScreenSettings, SignKind) == 108);
static_assert(offsetof(TScreenSettings, Value118) == 118);

static_assert(sizeof(TMenuStyleSettings) == 6 && offsetof(TMenuStyleSettings, Value5) == 5);
static_assert(sizeof(TUserGradients) == 200);

// ---- Module globals (filled by ApplyGeneralSettings) ----------------------------------

extern float GridStepX;          // the snap grid's steps, mm
extern float GridStepY;
// GridVisible (1 while the snap grid is drawn and snapped to) is in ui/ViewFurniture.h.
extern int16_t ArcPrecision;     // factor of the size-dependent arc step rate
extern uint8_t CurveResolution;  // curve resolution level
// Limits of the arc step rate, in steps per radian (SetArcResolution).
extern float ArcStepsPerRadianMin;
extern float ArcStepsPerRadianMax;
extern uint8_t DisplayFlags;
// DisplayFlags bits: the relief, the scan raster and the background picture under the
// layers, the direction arrows of the contours, the frame file round the drawing.
inline constexpr uint8_t kDisplayRelief = 0x02;
inline constexpr uint8_t kDisplayScan = 0x04;
inline constexpr uint8_t kDisplayBackgroundPicture = 0x08;
inline constexpr uint8_t kDisplayDirectionArrows = 0x20;
inline constexpr uint8_t kDisplayFrameFile = 0x40;
extern int16_t BackgroundContrast;
extern uint8_t WarnOn3DPoints;
extern uint8_t WarnOnToolRecords;
// Section 3 byte 84: 0 hides the handles of the active objects and their drags.
extern uint8_t ShowObjectHandles;
// Point snapping (section 3): the radius in screen pixels (byte 57; 0 = off) and the snap
// file (word at 58: -2 the active objects, -1 the current layer file, 0 ... 50 the file of
// that layer, any other value no file).
extern uint16_t SnapRadiusPixels;
extern int16_t SnapMode;
extern uint8_t MenuPanelStyle;   // 1 the side-menu panel, 2 the icon panel, 3 both count as menu
extern uint8_t ReliefZAbsolute;
extern int16_t ReliefObjectLayer;
extern uint8_t PointMarkLevel;
extern uint8_t ViewSetting;      // section 3 byte 105
extern uint8_t GuideLineSnapOn;  // 1 when section 1 bytes 440 and 441 are both non-zero: points snap to guide lines
extern int32_t DeviceCoordinateLimit;
extern int32_t FilledContourCapacity;
extern int16_t NcSetting;        // section 0 at 151
// 1: the simple beep; 2: the exclamation beep; 3 silent (section 3 at 13).
extern uint8_t SoundMode;
// Radius of the circle around the cursor in mm (section 3 at 53); its pixel radius
// CursorCircleRadiusPx and point table CursorCircleTable are in core/ScreenPixels.h.
extern float CursorCircleRadiusMm;

// The view's part of applying the store (the ui): the snap grid off and the cursor
// circle's pixel radius at the current scale.
extern Hook<void()> ApplyViewSettingsHook;

// ---- Section defaults (called by SetAllParamDefaults) -----------------------------------

// Each writes its whole section. Sections 0 and 3 keep the bytes their defaults do not
// set (section 0: the reserved fields at 48, 52 and 149; section 3: the ops of the plate
// rectangle at 14 and 23 and the unused byte 41 of the plate margins).
void DefaultSection0();
void DefaultSection3();
void DefaultSection69();
void DefaultSection71();
void DefaultSection74();

// ---- Applying the store -------------------------------------------------------------------

// Copies sections 0, 1, 3 and 14 into the module globals: the grid (GridVisible := 0),
// ArcPrecision, CurveResolution with the arc step limits, DisplayFlags (bits 0x10 and
// 0x20 cleared), BackgroundContrast, SoundMode, the warnings, PlateRect and PlateMargins,
// MaxLayer (the layer count less one; a count outside 1..51 is taken as its nearest
// limit), the cursor circle in mm and in pixels (ApplyViewSettingsHook), the pick box, the menu
// panel style, the relief settings, PointMarkLevel, the cursor and view settings, the
// drawing limits and RotaryAxisDiameter. Called by ApplyParamSettings.
void ApplyGeneralSettings();

// Sets ArcStepsPerRadianMin and ArcStepsPerRadianMax for a curve resolution level
// (3 to 80; any other level gives 24 steps per circle and 80 steps per radian).
void SetArcResolution(int level);

// Section 69: what the calculate-and-output command does with its result (0 or 1 the
// export chooser, 2 the export of command 3113).
uint8_t GetOutputMode();
void SetOutputMode(uint8_t mode);

// Colour number 15 when PlateColour is 274 (the dark scheme), else 8.
uint16_t GetPlateContrastColour();

// " " and value / 1000 with 3 decimals in a field of at least 4 characters
// (7038.0 gives " 7.038").
std::string FormatThousandths(float value);

// The title line for the program version (7038.0): in the relief workspace the size and
// title of the working relief, otherwise the sign kind, the project name, the plate size
// and the tool of the current layer. UpdateTitleLine sets it as the window caption.
std::string BuildTitleLine(float version);
void UpdateTitleLine(float version);

void ResetGeneralSettings();

}  // namespace zevo
