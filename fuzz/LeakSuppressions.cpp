// The leak checker of every fuzz target reads the suppressions of the test suite
// (tests/lsan.supp): the allocations Qt and fontconfig keep for the life of the process
// are not reported, so a leak report means a leak of ours. LSAN_OPTIONS may still add to
// or override these options.
extern "C" const char* __lsan_default_options() { return "suppressions=" ZEVO_LSAN_SUPPRESSIONS; }
