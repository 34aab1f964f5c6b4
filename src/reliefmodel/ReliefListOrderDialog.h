// The list panel of the relief functions (number, tool icon, combination icon, line-kind
// icon and a short description per row), the order dialog that moves one relief function
// within the list (relief command 1733) and the command that gives a relief function new
// contours (relief command 1775).
//
// Order dialog states: open (a copy of the relief object file in "VekAR3.TMP", an undo
// snapshot without the relief) -> a move per chosen item -> ended by OK or by a move to a
// number (ReliefListPosition := the current entry) or cancelled (the copy goes back, so
// every change of the dialog is undone). The list panel is closed at the end.
//
// Messages: 42 for a relief object file of fewer than two records.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/ScreenLayout.h"
#include "reliefmodel/ReliefListOperations.h"
#include "ui/Panels.h"

namespace zevo {

inline constexpr int16_t kReliefListOrderCommand = 1733;
inline constexpr int16_t kReliefListPickCommand = 1775;
inline constexpr int16_t kMsgReliefListCaption = 2327;
inline constexpr int16_t kMsgOrderMenuTitle = 1443;
inline constexpr int16_t kMsgPickForOrder = 1168;
inline constexpr int16_t kMsgPickForReassign = 2304;
inline constexpr int16_t kMsgSelectNewContours = 2305;
// Result of the order dialog.
enum class ListOrderEnd : uint8_t { NotOpened, Accepted, Cancelled };

// Draws the running number of every contour of a file beside its start; filled by the
// editing subsystem.
extern Hook<void(const std::string& file)> ShowContourOrderHook;

// ---- Panel and rows ------------------------------------------------------------------------------

void OpenReliefListPanel(TPopupPanel& panel, TScreenRect& listRect);
void CloseReliefListPanel(TPopupPanel& panel);
void DrawReliefListRows(int32_t entry, const TReliefListWindow& window, const TScreenRect& listRect);
// One row at the row's top y: number, icons, description shortened to the row.
void DrawReliefListRow(int32_t index, const TVectorRecord& start, int x1, int x2, int y, uint16_t colour);

// ---- Dialog and commands --------------------------------------------------------------------------

// The order dialog for the entry of the object at the position.
ListOrderEnd RunReliefListOrderDialog(int32_t position);
// Command 1733.
void RunReliefListOrderCommand();
// Gives the relief function of the object at the position newly selected contours;
// false when nothing changed.
bool ReassignListObject(int32_t position);
// Command 1775.
void RunReliefListPickCommand();

// Registers commands 1733 and 1775.
void RegisterReliefListOrderCommands();

}  // namespace zevo
