/*
 * Holds the one process-wide set of dialog texts, built on first use and overwritten whole by each
 * new set.
 */
#include "platform/DesktopTexts.h"

namespace zevo::platform {

namespace {

DesktopTexts& Texts() {
    static DesktopTexts texts;
    return texts;
}

}  // namespace

void SetDesktopTexts(const DesktopTexts& texts) { Texts() = texts; }

const DesktopTexts& GetDesktopTexts() { return Texts(); }

}  // namespace zevo::platform
