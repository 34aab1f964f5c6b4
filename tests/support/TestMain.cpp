#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Platform.h"

int main(int argc, char** argv) {
    // Tests never need a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    zevo::platform::Initialise(argc, argv);
    return RUN_ALL_TESTS();
}
