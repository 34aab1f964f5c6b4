// Choosing where the next run of a path file starts.
//
// RunStartPointChooser places the start anywhere on the path: a panel at the right edge
// of the screen (176 pixels wide, y 68 to 592) steps the start by a length along the
// path, by one path point or by one contour, jumps to a picked contour or point, to a
// typed path length, or to a tool, depth pass or copy chosen in a form. The part of the
// path before the start is drawn in colour 13, the start marker (kind 10) at the start.
//
//   buttons  1 shorter step  2 the step bar  3 longer step        (row 1)
//            4 "- mm"  5 "+ mm"                                    (row 2)
//            6 "- Pos" 7 "+ Pos"                                   (row 3)
//            8 "- Kont" 9 "+ Kont"                                 (row 4)
//           10 Esc  11 OK  12 copy  13 tool  14 pass  15 pick a contour
//           16 pick a point  17 "Ab Startweg"
//
// Keys: Tab next row, "+" / "-" step the selected row, S M P B select rows 1 to 4, E OK,
// F copy, W tool, K contour, V point, X path length; the right button cancels. Held
// buttons of rows 1 to 4 repeat after 0.8 s and then every 0.05 s.
//
// ChooseRunStart asks first whether the start is to be chosen on the path or by naming a
// tool, whose path then runs alone.
#pragma once

#include <cstdint>

#include "core/Hook.h"
#include "core/MachineSections.h"
#include "core/ScreenLayout.h"

namespace zevo {

struct TPathRunContext;
struct TChoiceMenu;

// Message numbers.
inline constexpr int16_t kMsgRunStartCaption = 854;
inline constexpr int16_t kMsgRunStartCopy = 842;
inline constexpr int16_t kMsgRunStartTool = 843;
inline constexpr int16_t kMsgRunStartPass = 844;
inline constexpr int16_t kMsgRunStartPickContour = 845;
inline constexpr int16_t kMsgRunStartPickPoint = 846;
inline constexpr int16_t kMsgRunStartColumn = 847;
inline constexpr int16_t kMsgRunStartRow = 848;
inline constexpr int16_t kMsgRunStartCopyForm = 849;
inline constexpr int16_t kMsgRunStartToolField = 850;
inline constexpr int16_t kMsgRunStartPassCount = 851;
inline constexpr int16_t kMsgRunStartPassField = 852;
inline constexpr int16_t kMsgRunStartToolForm = 853;
// The word on the buttons that step from contour to contour.
inline constexpr int16_t kMsgRunStartContourButton = 5531;
// The path length button, the title of its panel and the label of its field.
inline constexpr int16_t kMsgRunStartLengthButton = 5519;
inline constexpr int16_t kMsgRunStartLengthTitle = 5520;
inline constexpr int16_t kMsgRunStartLengthField = 5521;
inline constexpr int16_t kMsgRunStartCancel = 29;
inline constexpr int16_t kMsgPickContour = 45;
inline constexpr int16_t kMsgPickPoint = 32;
inline constexpr int16_t kMsgRunStartMenu = 2437;
inline constexpr int16_t kMsgRunStartAtTool = 2438;
inline constexpr int16_t kMsgRunStartInfo1 = 2439;
inline constexpr int16_t kMsgRunStartInfo2 = 2440;
inline constexpr int16_t kMsgRunStartInfo3 = 2441;
inline constexpr int16_t kMsgRunStartToolList = 2442;
inline constexpr int16_t kMsgRunStartNoSurvey = 42;
inline constexpr uint16_t kHelpRunToolEdited = 7801;

inline constexpr int kRunStartButtons = 17;
inline constexpr int16_t kRunStartPanelWidth = 176;
inline constexpr int16_t kRunStartFirstStep = 9;  // JogStepSize(9) = 10 mm

// The chooser's step actions on the context's start (buttons 4 to 9 above), each followed
// by the contour recount. stepLength in mm for buttons 4 and 5.
void StepRunStart(TPathRunContext& context, int button, float stepLength);
// StartContour := the contours begun from the start tool's first path record up to
// StartRecord + 1 (1 for an empty range).
void RecountStartContour(TPathRunContext& context);
// The start on the path segment of the start tool nearest to (x, y): its record, or for
// a contour pick the record that begins its contour.
void PickRunStart(TPathRunContext& context, float x, float y, bool contour);
// The start at the first path record where the path length from the file's start
// reaches `length` (the last path record when it never does). The start tool becomes
// the tool of that record.
void SetRunStartAtLength(TPathRunContext& context, float length);
// Depth-pass levels of the start tool: 1 plus its passes 1 to 4 above its deepest point.
int16_t StartToolPasses(const TPathRunContext& context);
// The reset start (also the result of a cancel): the context's Reset fields, EndRecord
// the largest 32-bit integer.
void ResetChosenRunStart(TPathRunContext& context);

// Where button b (1..17) of the chooser's panel stands on the current screen.
TScreenRect RunStartButtonRect(int b);
// The chooser on a surveyed context; true after OK, false after cancel.
bool RunStartPointChooser(TPathRunContext& context);
// The start of a run from a chosen point (see above); true when a start was set.
bool ChooseRunStart(const TMachineRecord& machine, TPathRunContext& context);

// Test seam of the start menu (RunChoiceMenu).
extern TestSeam<void(TChoiceMenu& menu)> RunStartMenuTestSeam;

}  // namespace zevo
