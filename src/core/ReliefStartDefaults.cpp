/*
 * Gives two stored parameter sections their start values: each function reads its section, returns
 * early unless its conditions hold, and otherwise writes the changed section back.
 */
#include "core/ReliefStartDefaults.h"

#include "core/FolderSections.h"
#include "core/ParamStore.h"
#include "core/ProjectionSections.h"
#include "core/ShortString.h"
#include "platform/Files.h"

namespace zevo {

void SetDefaultReliefPasses() {
    TReliefPasses s{};
    ReadParamSection(kReliefPassSection, &s, sizeof s);
    // Tool 0 counts as set, so a section read as zeros is left alone.
    for (const TReliefPassRecord& pass : s.Passes)
        if (pass.Tool >= 0) return;
    SetFactoryPass(s.Passes[2], 8, 'H', 0);
    s.Passes[0].PassFlag = 0;
    s.Passes[1].PassFlag = 1;
    WriteParamSection(kReliefPassSection, &s, sizeof s);
}

void UseExamplesFolder() {
    ShortString<255> folder;
    ReadParamSection(kReliefFolderSection, &folder, sizeof folder);
    const std::string current = platform::GetCurrentFolder();
    // The comparison is exact, so even a different letter case keeps the stored folder.
    if (folder.str() != current) return;
    const std::string examples = current + kExamplesFolderName + "\\";
    if (!platform::FolderExists(examples)) return;
    folder = examples;
    WriteParamSection(kReliefFolderSection, &folder, sizeof folder);
}

}  // namespace zevo
