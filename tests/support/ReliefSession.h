// The new relief the whole-program relief tests start from: the size-in-millimetres dialog
// over the plate as it stands, answered with the cell size, the height and the layer of
// the relief objects, run as relief command 1715.
#pragma once

#include <string>

#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ReliefSections.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "relief/NewRelief.h"
#include "relief/ReliefCommandEntry.h"

namespace zevo::test {

// False when no routine is entered for the command.
inline bool MakeReliefBySize(const std::string& cell, const std::string& height, const std::string& layer) {
    TReliefDisplaySettings display{};
    ReadParamSection(kReliefDisplaySection, &display, sizeof display);
    display.Byte4 = 1;  // the size-in-millimetres dialog
    WriteParamSection(kReliefDisplaySection, &display, sizeof display);
    platform::script::TypeText(cell);
    platform::script::TypeChar('\r');
    platform::script::TypeText(height);
    platform::script::TypeChar('\r');
    platform::script::TypeText(layer);
    platform::script::PressKey(platform::VK_F1);
    CommandCode = kNewReliefCommand;
    return RunReliefCommand(kNewReliefCommand);
}

}  // namespace zevo::test
