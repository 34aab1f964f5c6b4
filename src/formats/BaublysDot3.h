// ".3" command streams for Baublys engraving controllers, in the dialects "DC" and
// "SMAT": a header (0xC2, "3 " and the target's base name), one command per drawing
// record, each starting with 0x1C 0xC7, and the end bytes 0x1C 0xA3 "0" 0x1C 0xFF 0x1A
// CR LF, without line breaks between them.
//
//   DC    move "EAO x y", line "DA x y 0", 3D line "DA x y -1"
//   SMAT  move "EAO x y", line and 3D line "EA x y"
//
// A contour start is written with the first point that follows it (DC adds a line of no
// length to the start); a start without points is never written. Numbers have at most
// three decimals (FormatNumber of width 0).
#pragma once

#include <string>

#include "core/Hook.h"
#include "ui/ChoiceMenus.h"

namespace zevo {

enum class BaublysDialect : uint8_t { Dc = 1, Smat = 2 };

// Writes the vector file (through a temporary that replaces target). False when the
// source cannot be opened (message 28, no file) or a write fell short (CalcErrorCode
// holds the file layer's code; target stays as it was).
bool WriteBaublysDot3(const std::string& source, const std::string& target, BaublysDialect dialect);

// 3128: asks for the dialect and the target and writes the vector file.
void ExportBaublysDot3(const std::string& sourceFile);

// The dialect menu runs through this seam (RunChoiceMenu).
extern TestSeam<void(TChoiceMenu& menu)> RunBaublysMenuTestSeam;

}  // namespace zevo
