// The sign jobs of the main menu, which run a sign from the text to the output: 37 edits
// the sign text and, after a tool was chosen, calculates and outputs it; 36 does the same
// for serial signs through the serial-sign panel.
#pragma once

#include <cstdint>

namespace zevo {

// 37: save question (0 and 3 end the job), layout limits, the text line editor, the tool
// choice (cancel ends the job), the output mode stored, CalculateAndOutput (7).
void RunSignTextJob(uint8_t outputMode);
// 36: save question, layout limits, the serial-sign panel, the tool table, CalculateAndOutput (7).
void RunSerialSignJob();

}  // namespace zevo
