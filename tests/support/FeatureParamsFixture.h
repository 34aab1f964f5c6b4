// Shared by the tests of the forms over the feature machining parameters (section 35):
// the record as the store holds it, and a fixture that runs the forms at the store's
// factory settings with typed keys reaching them while they wait.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "core/MachiningSections.h"
#include "core/ParamStore.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses

namespace zevo::test {

inline TMachiningProperties Section35() {
    TMachiningProperties s{};
    ReadParamSection(kMachiningPropertySection, &s, sizeof s);
    return s;
}

inline bool SameBytes(const TMachiningProperties& a, const TMachiningProperties& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class FeatureParamsFixture : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        StartDialogTest();
        platform::script::SetDeliverOnWait(true);
        platform::script::MoveMouse(1000, 700);  // away from the form
    }
    void TearDown() override {
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }
};

}  // namespace zevo::test
