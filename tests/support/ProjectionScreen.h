// The fixture of the projection kinds' tests: a program folder with the parameter store,
// the messages and the picking screen.
#pragma once

#include "core/Messages.h"
#include "core/ParamStore.h"
#include "support/TestSupport.h"
#include "support/ViewScreen.h"

namespace zevo::test {

class ProjectionScreenTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        OpenMessageFile();
        SetUpPickingScreen();
    }
};

}  // namespace zevo::test
