#include <gtest/gtest.h>

#include <cstdlib>

#include "LsanSuppressions.h"
#include "platform/Platform.h"

// The sanitizer settings every test program starts with, whatever the environment gives:
// a case run alone (ctest -R Suite.Case, or the program by hand) then reports the same leaks
// as the whole run. The environment's ASAN_OPTIONS and LSAN_OPTIONS still come on top.
// intercept_tls_get_addr=0: LeakSanitizer's tracer otherwise crashes at exit on the dynamic
// TLS of a Qt image plugin loaded with dlopen (a bogus DTLS range).
extern "C" const char* __asan_default_options() { return "detect_leaks=1:intercept_tls_get_addr=0"; }
extern "C" const char* __lsan_default_suppressions() { return kLsanSuppressions; }

int main(int argc, char** argv) {
    // Tests never need a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    zevo::platform::Initialise(argc, argv);
    return RUN_ALL_TESTS();
}
