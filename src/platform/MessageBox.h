// Modal message boxes. Texts and captions are in the Windows code page; they become
// Unicode here. With scripted input no window opens: the box is recorded and the
// next scripted answer is taken (none left throws ScriptExhausted).
#pragma once

#include <cstdint>
#include <string>

namespace zevo::platform {

// Buttons.
inline constexpr uint32_t MB_OK = 0x0000;
inline constexpr uint32_t MB_OKCANCEL = 0x0001;
inline constexpr uint32_t MB_ABORTRETRYIGNORE = 0x0002;
inline constexpr uint32_t MB_YESNOCANCEL = 0x0003;
inline constexpr uint32_t MB_YESNO = 0x0004;
inline constexpr uint32_t MB_RETRYCANCEL = 0x0005;
inline constexpr uint32_t MB_TYPEMASK = 0x000F;
// Icons.
inline constexpr uint32_t MB_ICONHAND = 0x0010;
inline constexpr uint32_t MB_ICONQUESTION = 0x0020;
inline constexpr uint32_t MB_ICONEXCLAMATION = 0x0030;
inline constexpr uint32_t MB_ICONASTERISK = 0x0040;
inline constexpr uint32_t MB_ICONMASK = 0x00F0;
// Default button (second, third) and modality.
inline constexpr uint32_t MB_DEFBUTTON2 = 0x0100;
inline constexpr uint32_t MB_DEFBUTTON3 = 0x0200;
inline constexpr uint32_t MB_SYSTEMMODAL = 0x1000;

// Answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// The captions of the buttons in the Windows code page; an empty caption keeps the
// platform's own. The program sets them whenever it opens its message file.
struct BoxButtonTexts {
    std::string ok, cancel, yes, no;
};
void SetBoxButtonTexts(const BoxButtonTexts& texts);

// Shows the box over the main window, wholly inside it and gives the button chosen. Closing the box
// without a button gives IDCANCEL where the box has a Cancel button, else IDOK (or
// IDNO for Yes/No).
int MessageBox(const std::string& windowsCaption, const std::string& windowsText, uint32_t flags);

}  // namespace zevo::platform
