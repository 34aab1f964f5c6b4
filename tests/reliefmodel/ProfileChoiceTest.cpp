/*
 * Checks how a tool profile is chosen and previewed through two replaceable hooks. With both hooks
 * null the choice falls back to a file dialog, whose answers are queued before the call. With them
 * filled, the call goes to the test's own lambdas. The fixture clears both hooks around each test,
 * so a test starts from the fallback.
 */
#include "reliefmodel/ProfileChoice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/ProgramState.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

class ProfileChoiceTest : public test::ProgramFolderTest {
protected:
    // The hooks are wiring that no module reset touches, and the relief model's hooks,
    // which other tests register, fill the chooser.
    void SetUp() override {
        test::ProgramFolderTest::SetUp();
        ChooseProfileCurveHook = nullptr;
        DrawProfilePreviewHook = nullptr;
    }
    void TearDown() override {
        ChooseProfileCurveHook = nullptr;
        DrawProfilePreviewHook = nullptr;
        test::ProgramFolderTest::TearDown();
    }
};

// At namespace scope, so the preview lambda can count its calls without a capture.
int g_previews = 0;

TEST_F(ProfileChoiceTest, WithoutTheChooserAProjectProfileFileIsTakenAndACancelKeepsTheName) {
    test::OpenTestWindow(320, 240);
    std::filesystem::create_directory(Path("PROJECT"));
    test::WriteRecord2DFile(Path("PROJECT/KANTE.PLI"), {TVectorRecord2D{11, 0, 0}, TVectorRecord2D{10, 2, 1}});
    TScreenRect panel;
    std::string name = "#Rad003.000";
    script::FileDialogCancel();
    ChooseToolProfile(name, 255, panel, 0);
    EXPECT_EQ(name, "#Rad003.000");

    script::FileDialogAccept(WorkFolder + "PROJECT\\KANTE.PLI");
    ChooseToolProfile(name, 255, panel, 0);
    // Only the file name is looked for, so the test doesn't fix how the folder in front of it is
    // stored.
    EXPECT_NE(name.find("KANTE.PLI"), std::string::npos);
}

TEST_F(ProfileChoiceTest, TheFilledChooserIsAskedAndThePreviewDrawsOnlyIntoAnOpenPanel) {
    ChooseProfileCurveHook = [](std::string& fileName, size_t, TScreenRect&, int kind) {
        fileName = "Profil" + std::to_string(kind) + ".PLI";
    };
    DrawProfilePreviewHook = [](const std::string&, const TScreenRect&) { ++g_previews; };
    TScreenRect panel;
    std::string name;
    ChooseToolProfile(name, 255, panel, 3);
    EXPECT_EQ(name, "Profil3.PLI");

    g_previews = 0;
    DrawToolProfilePreview(name, panel);
    EXPECT_EQ(g_previews, 0);
    // Only X1 and X2 change between the two preview calls, so the width alone turns the panel from
    // closed to open.
    panel.X1 = 10;
    panel.X2 = 200;
    DrawToolProfilePreview(name, panel);
    EXPECT_EQ(g_previews, 1);
}

}  // namespace
}  // namespace zevo
