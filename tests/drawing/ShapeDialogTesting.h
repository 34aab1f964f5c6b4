// Shared by the tests of the shape dialogs (slots, rectangles with corner styles,
// ellipses and rhombi): the dialog screen with arcs at the normal resolution, the keys
// of the scripted user, and checks of the outlines the dialogs make: one closed contour
// of an op-11 start and op-10 points at Z 0, its signed area and its bounds.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/VectorRecords.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses

namespace zevo::test {

// A dialog test on the 1024 x 768 dialog screen with the factory settings applied, so
// that arcs have the normal resolution; the pointer away from every dialog.
class ShapeDialogTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        StartDialogTest();
        ApplyGeneralSettings();
        platform::script::MoveMouse(900, 700);
    }
    void TearDown() override {
        FinishStages();
        ProgramFolderTest::TearDown();
    }
};

inline UserStage EnterKey() { return Type('\r'); }
inline UserStage TabKey() { return Type('\t'); }
inline UserStage EscKey() { return Type(27); }
inline UserStage FunctionKey(int n) { return Key(platform::VK_F1 + static_cast<uint32_t>(n - 1)); }

// One op-11 start, op-10 points after it, Z 0 throughout and the last point exactly on
// the start.
inline void ExpectClosedOutline(const std::vector<TVectorRecord>& records) {
    ASSERT_GE(records.size(), 4u);
    EXPECT_EQ(+records.front().Op, 11);
    for (size_t i = 1; i < records.size(); ++i) EXPECT_EQ(+records[i].Op, 10) << "record " << i;
    for (const TVectorRecord& r : records) EXPECT_EQ(+r.Z, 0.0f);
    EXPECT_EQ(+records.back().X, +records.front().X);
    EXPECT_EQ(+records.back().Y, +records.front().Y);
}

// Shoelace area: positive counter-clockwise, negative clockwise.
inline double SignedArea(const std::vector<TVectorRecord>& records) {
    double sum = 0;
    for (size_t i = 0; i + 1 < records.size(); ++i)
        sum += double{records[i].X} * records[i + 1].Y - double{records[i + 1].X} * records[i].Y;
    return sum / 2;
}

struct TBounds {
    double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
};

inline TBounds BoundsOf(const std::vector<TVectorRecord>& records) {
    TBounds b;
    for (const TVectorRecord& r : records) {
        b.minX = std::min(b.minX, double{r.X});
        b.minY = std::min(b.minY, double{r.Y});
        b.maxX = std::max(b.maxX, double{r.X});
        b.maxY = std::max(b.maxY, double{r.Y});
    }
    return b;
}

}  // namespace zevo::test
