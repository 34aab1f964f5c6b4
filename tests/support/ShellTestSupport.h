// Shared by the tests of the shell frame: the screen as the start-up leaves it (store,
// window of 1024 x 768, message and menu text files, layout), menu text files written by
// the test, and the boxes the program showed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/WorkFiles.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "shell/LanguageSwitch.h"
#include "shell/MenuText.h"
#include "shell/ScreenFrame.h"
#include "support/TestSupport.h"

namespace zevo::test {

inline constexpr int kScreenX = 1024;
inline constexpr int kScreenY = 768;

// One line of a menu text file written by a test.
struct TTestMenuLine {
    std::string caption;
    char key = ' ';
    int code = 0;
    char panel = ' ';  // column 29: "0" not on the icon panel, "2" or "3" a new row
};

// 42 bytes: the caption in columns 1-18, the icon-panel control in 29, the hot key in 36,
// the code in 37-40, CR LF.
inline std::string MenuLineBytes(const TTestMenuLine& m) {
    std::string line(40, ' ');
    line.replace(0, m.caption.size(), m.caption);
    line[28] = m.panel;
    line[35] = m.key;
    std::string code = std::to_string(m.code);
    line.replace(40 - code.size(), code.size(), code);
    return line + "\r\n";
}

// A file of whole blocks; block b holds blocks[b] and blank lines up to 26.
inline void WriteMenuFile(const std::string& path, const std::vector<std::vector<TTestMenuLine>>& blocks) {
    std::string bytes;
    for (const auto& block : blocks)
        for (int i = 0; i < 26; ++i) bytes += MenuLineBytes(i < static_cast<int>(block.size()) ? block[i] : TTestMenuLine{});
    WriteFileText(path, bytes);
}

// The window and the frame as the start-up makes them (without the start sequence).
inline void SetUpShellScreen() {
    LoadParamStore();
    OpenTestWindow(kScreenX, kScreenY);
    OpenMessageFile();
    AssignMenuTextFile();
    OpenMenuTextFile();
    MenuBarFlags = 7;
    ComputeScreenLayout();
}

inline const std::vector<platform::script::ShownBox>& Boxes() { return platform::script::BoxesShown(); }

// The texts of the boxes shown, in the Windows code page.
inline std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const auto& b : Boxes()) texts.push_back(b.text);
    return texts;
}

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The lines of the event log.
inline std::vector<std::string> LogLines(const std::string& folder) {
    std::vector<std::string> lines;
    const std::string text = ReadFileText(folder + "MENUREC.TXT");
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

inline bool LogHas(const std::string& folder, const std::string& part) {
    for (const std::string& line : LogLines(folder))
        if (Contains(line, part)) return true;
    return false;
}

}  // namespace zevo::test
