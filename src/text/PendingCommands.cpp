#include "text/PendingCommands.h"

#include "ui/NotAvailable.h"

namespace zevo {

void RunLayoutFunctions() { ShowCommandNotAvailable("RunLayoutFunctions"); }

void RunSerialSignJob() { ShowCommandNotAvailable("RunSerialSignJob"); }

void RunSignTextJob(uint8_t) { ShowCommandNotAvailable("RunSignTextJob"); }

void OutputTextLinesToLayers() { ShowCommandNotAvailable("OutputTextLinesToLayers"); }

void RunSignNavigator() { ShowCommandNotAvailable("RunSignNavigator"); }

void RunTextCommand() { ShowCommandNotAvailable("RunTextCommand"); }

void RunTextInFrameCommand() { ShowCommandNotAvailable("RunTextInFrameCommand"); }

void RunBackgroundImageCommand() { ShowCommandNotAvailable("RunBackgroundImageCommand"); }

void RunFontEditor() { ShowCommandNotAvailable("RunFontEditor"); }

}  // namespace zevo
