// The fixture of the sign-set dialog tests: a drawing folder with the message file open,
// panels and entry fields reset, the dialog screen set up and no mouse button down; the
// sign-set store is dropped and the message file closed afterwards.
#pragma once

#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/TextSections.h"
#include "signs/SignSetStore.h"
#include "support/DialogTestScript.h"
#include "support/DrawingTestSupport.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"

namespace zevo::test {

class SignSetDialogTest : public DrawingFolderTest {
protected:
    void SetUp() override {
        DrawingFolderTest::SetUp();
        OpenMessageFile();
        ResetPanels();
        ResetEntryFields();
        SetUpDialogScreen();
        MouseButtons = 0;
    }
    void TearDown() override {
        DropSignSetStore();
        CloseMessageFile();
        DrawingFolderTest::TearDown();
    }
    // The sign layout settings as stored.
    static TSignSetParams Stored() {
        TSignSetParams p{};
        ReadParamSection(kSignLayoutSection, &p, sizeof p);
        return p;
    }
};

}  // namespace zevo::test
