// The common start of the machining tests: the parameter store and messages loaded, the
// dialog screen with scripted input handed over whenever the program waits, the plate, and
// the end mill most of them cut with.
#pragma once

#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ScreenLayout.h"
#include "core/ToolRecord.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"

namespace zevo::test {

// An end mill (pen 1, tool number 1) cutting 2 mm deep at feed 1 and plunge feed 1: the
// radius at its tip, the flank angle and the radius it cuts with (3 mm wide by default).
inline TToolRecord EndMill(float tipRadius = 1.5f, float flank = 0, float cuttingRadius = 1.5f) {
    TToolRecord tool{};
    InitToolRecord(tool, 1);
    tool.FEt = 2.0f;
    tool.FrS = tipRadius;
    tool.FWi = flank;
    tool.SnR = cuttingRadius;
    tool.VXY = 1.0f;
    tool.EVZ = 1.0f;
    tool.WSt = 1;
    return tool;
}

// The store and messages loaded, the dialog screen, scripted input handed over on waits.
inline void SetUpMachiningDialogs() {
    LoadParamStore();
    OpenMessageFile();
    SetUpDialogScreen();
    platform::script::SetDeliverOnWait(true);
}

// The plate from the origin to (width, height).
inline void SetPlate(float width, float height) {
    PlateRect = TWorldRect{};
    PlateRect.X2 = width;
    PlateRect.Y2 = height;
}

}  // namespace zevo::test
