// Roland printer export (export command 3119): a Roland engraver installed as a printer gets
// the path file in the Roland 3D dialect (dialect 8 of the direct HP-GL output), written to
// the spool file "PlthDat.prn" and handed raw to the printer stored in section 2
// (SpoolFileToPrinter). The small menu around it chooses the printer, edits the park
// position, safety height and step, writes the job and shows help.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

inline constexpr int16_t kRolandPrinterCommand = 3119;
inline constexpr int16_t kRolandPrinterDialect = 8;
inline constexpr const char* kRolandParameterCaption = "Roland Export - Parameter";

// Command 3119: the menu, shown again after each item until a job is written or it is
// cancelled; its title is the stored printer name.
void ExportRolandPrinter(const std::string& input);
// Park X and Y, safety height and step; accepted with a change they are stored with the
// separator ",".
void EditRolandPrinterParameters();
// Separator "," and destination "D", stored at once.
void SetRolandPrinterDestination();
// The stored printer name (section 2).
std::string GetRolandPrinterName();

// The menu of this module runs through this seam (RunChoiceMenu).
extern TestSeam<void(TChoiceMenu& menu)> RunRolandMenuTestSeam;

}  // namespace zevo
