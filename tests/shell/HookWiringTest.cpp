// Every hook of the program is filled by its owner when the program starts: all hooks are
// put back to their stand-ins, the program starts as from the desktop up to its first wait
// for a command, and no hook may still run its stand-in unless the list below says why
// that is right.
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>

#include "platform/Script.h"
#include "shell/HookTable.h"
#include "shell/Startup.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Hooks the program's start leaves empty on purpose, each with its reason.
const std::map<std::string, std::string> kLeftEmpty = {
};

std::string CellName(const test::THookEntry& hook, size_t cell) {
    return hook.Cells == 1 ? std::string(hook.Name) : std::string(hook.Name) + "[" + std::to_string(cell) + "]";
}

class HookWiringTest : public test::ProgramFolderTest {};

TEST_F(HookWiringTest, TheProgramsStartFillsEveryHook) {
    ASSERT_FALSE(test::kHookTable.empty()) << "the table of hooks is empty: tools/list_hooks.py found none";
    for (const test::THookEntry& hook : test::kHookTable)
        for (size_t cell = 0; cell < hook.Cells; ++cell) hook.PutStandInBack(cell);
    test::CopyPictureFolders(Folder());
    script::SetDeliverOnWait(true);
    EXPECT_THROW(Zevo7(Folder(), {}), script::ScriptExhausted) << "the start ended before its first wait";

    std::map<std::string, bool> allowedFilled;
    for (const test::THookEntry& hook : test::kHookTable) {
        for (size_t cell = 0; cell < hook.Cells; ++cell) {
            const bool filled = hook.IsFilled(cell);
            if (kLeftEmpty.count(hook.Name)) {
                allowedFilled[hook.Name] = allowedFilled[hook.Name] || filled;
                continue;
            }
            EXPECT_TRUE(filled) << CellName(hook, cell) << " (" << hook.Header
                                << ") still runs its stand-in after the program's start";
        }
    }
    for (const auto& [name, reason] : kLeftEmpty) {
        const auto seen = allowedFilled.find(name);
        if (seen == allowedFilled.end()) {
            ADD_FAILURE() << name << " is on the list of empty hooks but declared nowhere";
        } else {
            EXPECT_FALSE(seen->second) << name << " is filled now: take it off the list of empty hooks";
        }
    }
}

}  // namespace
}  // namespace zevo
