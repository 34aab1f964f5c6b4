// The DOS code page inside the program against the Windows code page at the desktop.
//
// Internal texts, the message and menu files and typed keys are in the DOS code page;
// texts become Windows code page only where they are handed to the platform (drawing
// of text, titles, message boxes), and only while ConvertDosText is 1. Typed characters
// always come the other way. The two tables are eleven pairs of characters, each the
// exact inverse of the other; every other character stays as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zevo {

// 1 (start value): DOS texts are converted before they reach the platform; 0: passed
// as they are. Set by the settings dialog.
extern uint8_t ConvertDosText;

// The tables themselves, whatever ConvertDosText says.
uint8_t DosToWindowsChar(uint8_t c);
uint8_t WindowsToDosChar(uint8_t c);

// A typed character (Windows code page) as the DOS code; applied to every typed key.
uint8_t ConvertAnsiCharToDos(uint8_t c);
// DOS to Windows in place, only while ConvertDosText is set.
void ConvertDosCharToAnsi(uint8_t& c);
void ConvertDosCharToAnsi(char& c);
void ConvertDosTextToAnsi(std::string& text);
// A converted copy of a DOS text (as ConvertDosTextToAnsi); the text itself is kept.
std::string DosTextToAnsi(const std::string& text);

// The characters a platform call gets from a counted string of at most `maximum`
// characters: the text converted in place (as ConvertDosTextToAnsi; callers that keep
// their text pass a copy) and given back up to the zero byte that ends it within the
// maximum (so at most maximum - 1 characters).
std::string DosStringToPChar(std::string& text, size_t maximum = 255);
// The same without conversion; the caller's text is not changed.
std::string ShortStringToPChar(const std::string& text, size_t maximum = 255);
// A zero-terminated text as a counted string: up to the zero byte, at most 255 characters.
void PCharToShortString(const char* text, std::string& out);

// DOS code page to Windows code page for the text-list display, in place: 129 -> 252,
// 132 -> 228, 142 -> 196, 148 -> 246, 153 -> 214, 154 -> 220, 225 -> 223, 227 -> 182,
// 241 -> 177, 248 -> 176, 253 -> 178; all other bytes stay.
void ConvertDosStringToAnsiInPlace(std::string& text);
// Windows code page to DOS code page in place, whatever ConvertDosText says (the reverse
// of ConvertDosStringToAnsiInPlace): the text lists read back from the editor.
void ConvertDosStringFromAnsiInPlace(std::string& text);

void ResetCodePage();

}  // namespace zevo
