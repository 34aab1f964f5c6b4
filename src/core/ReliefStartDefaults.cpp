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
    for (const TReliefPassRecord& pass : s.Passes)
        if (pass.Tool >= 0) return;
    TReliefPassRecord& last = s.Passes[2];
    last.Tool = 8;
    last.CorrectionMode = 2;
    last.StrategyLetter = 'H';
    last.DirectionLetter = 'A';
    last.StepoverPercent = 50;
    last.OutlinePercent = 0;
    last.LevelCount = 1;
    last.Flags11[0] = 'J';
    last.Flags11[1] = 'N';
    last.Flags11[2] = 'J';
    last.Angle = 0.0f;
    last.CornerRadius = 5.0f;
    last.Flag22 = 'N';
    last.Value23 = 0.5f;
    last.PassFlag = 0;
    last.ReduceFlag = 1;
    s.Passes[0].PassFlag = 0;
    s.Passes[1].PassFlag = 1;
    WriteParamSection(kReliefPassSection, &s, sizeof s);
}

void UseExamplesFolder() {
    ShortString<255> folder;
    ReadParamSection(kReliefFolderSection, &folder, sizeof folder);
    const std::string current = platform::GetCurrentFolder();
    if (folder.str() != current) return;
    const std::string examples = current + kExamplesFolderName + "\\";
    if (!platform::FolderExists(examples)) return;
    folder = examples;
    WriteParamSection(kReliefFolderSection, &folder, sizeof folder);
}

}  // namespace zevo
