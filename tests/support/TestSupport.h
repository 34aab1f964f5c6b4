// Shared test fixture: every test runs in a fresh temporary program folder that holds
// the program's data files, with all module state at its start values and scripted
// input switched on.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zevo::test {

class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // POSIX path of a file in the program folder.
    std::string Path(const std::string& name) const { return folder_ + name; }
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;  // with a trailing '/'
    std::string previousCwd_;
};

// Creates the program's window, opens its drawing context and gives it width x height
// pixels (the resize is pumped through, as the desktop's would be).
void OpenTestWindow(int width, int height);

// Writes the settings file "ZEVO.PAR" of the current program folder with the factory
// settings and the menu style (1 the text side menu, 2 the icon panel, 3 both), as a user
// who chose that style leaves it for the next start.
void WriteStoredMenuStyle(uint8_t style);
// Sets the start-screen switch in "ZEVO.PAR" of the current program folder (written with
// the factory settings first when there is none), as the program leaves it for the next
// start. Runs of the built program switch it off unless they answer the start screen.
void WriteStoredStartScreen(bool on);

// Copies the picture folders the build made ("Resourc0", the program's own pictures, and
// "Resourc1", the resource library, with their English sets "Resourc0EN" and
// "Resourc1EN") into the program folder and lets the program find them, so that named
// pictures are drawn.
void CopyPictureFolders(const std::string& folder);
// The built program in `folder` as "zevo", so that `folder` is its program folder: a hard
// link where the file system allows one (the sanitized binary is some 150 MB), else a
// copy. The path, or "" when neither worked.
std::string PlaceProgramBinary(const std::string& folder);

// Puts the message file of a language ("DE", "EN") of the program folder over the working
// one and opens it, as the language switch leaves it.
void UseMessagesOf(const std::string& code);

std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::string ReadFileText(const std::string& path);
void WriteFileText(const std::string& path, const std::string& text);
bool PosixFileExists(const std::string& path);
std::string FixturePath(const std::string& name);

}  // namespace zevo::test
