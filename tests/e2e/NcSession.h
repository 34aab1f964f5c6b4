// The NC end of the whole-program sessions: the NC settings edited in the parameter store,
// a drawing opened through "Zeichnung laden", a layer written as an NC program the way the
// user answers the controller and save dialogs, and LinuxCNC's interpreter (rs274) run on
// the program.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/NcFileExtensions.h"
#include "core/NcParamBlock.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "nc/NcDialectDialog.h"
#include "nc/NcGenerator.h"
#include "nc/NcTestSupport.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/DialogTestScript.h"
#include "support/ExternalTool.h"
#include "support/RectangleMilling.h"
#include "support/TestSupport.h"

namespace zevo::test {

// Reads the NC settings (section 14), lets edit change them and writes them back.
inline void EditNcParams(const std::function<void(TNcParamBlock&)>& edit) {
    auto block = std::make_unique<TNcParamBlock>();
    ReadParamSection(kNcParamSection, block.get(), sizeof(TNcParamBlock));
    edit(*block);
    WriteParamSection(kNcParamSection, block.get(), sizeof(TNcParamBlock));
}

// The rectangle milling of the shared set-up, and the NC settings: no block numbers, safe
// height 10, start at the origin, the park position (100, 80), centres relative; more edits
// the settings further.
inline void SetUpRectangleMillingToPark(const std::function<void(TNcParamBlock&)>& more = nullptr) {
    SetUpRectangleMilling();
    EditNcParams([&more](TNcParamBlock& block) {
        block.NumberingMode = 0;
        block.SafeZ = 10.0f;
        block.StartX = 0.0f;
        block.StartY = 0.0f;
        block.EndX = 100.0f;
        block.EndY = 80.0f;
        block.ArcForm = 0;
        if (more) more(block);
    });
}

// Whether rs274 can be started at all; the message says where it comes from.
inline ::testing::AssertionResult Rs274Starts() {
    if (RunRs274({"rs274", "-g", "/dev/null"}).exitCode != -1) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "rs274 cannot be started: install linuxcnc-uspace (the Makefile's package list)";
}

// Played in a session: the drawing's bytes written to name in the folder, then opened with
// "Zeichnung laden" and the file picked in the file selection.
inline void OpenDrawingFile(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteFileBytes(folder + name, bytes);
    platform::script::TypeChar('l');  // "Zeichnung laden"
    platform::script::FileDialogHighlight(WorkFolder + name);
    platform::script::FileDialogAccept();
}

// Played in a session: the rectangle drawing opened as "Rahmen.SLD", setUp run once it is
// loaded, the whole layer made the active objects and milled along its contour
// ("Werkzeugweg", "Konturfraesen") with the form accepted as it stands.
inline void OpenAndMillRectangle(const std::string& folder, void (*setUp)()) {
    OpenDrawingFile(folder, "Rahmen.SLD", RectangleProjectFile());
    platform::script::Check(setUp);
    platform::script::TypeControlLetter('a');     // the whole layer into the active objects
    platform::script::TypeAltChar('w');           // "Werkzeugweg": its menu as the side menu
    platform::script::TypeChar('k');              // "Konturfraesen", 701
    platform::script::PressKey(platform::VK_F1);  // the form accepted as it stands
}

// The controller dialog answered: the first row shown in its list, then OK.
inline void QueueFirstDialectRow() {
    const TDialectDialogLayout l = DialectDialogLayout();
    QueueStages({ClickAt(l.list.X1 + 30, DialectListRowY(0) + 8),
                 ClickAt((l.ok.X1 + l.ok.X2) / 2, (l.ok.Y1 + l.ok.Y2) / 2)});
}

// The layer file written in dialect 0 (the list's first row while the last dialect is 14
// or lower) to stem + the dialect's extension in the folder, as the user answers the
// dialogs. Returns that file's name, or "" when the output failed.
inline std::string OutputLayerInDialect0(const std::string& layerFile, const std::string& folder,
                                         const std::string& stem) {
    QueueFirstDialectRow();
    std::string extension;
    GetNcFileExtension(0, extension);
    const std::string name = folder + stem + extension;
    platform::script::FileDialogAccept(name);
    if (!OutputNcWithDialectChoice(layerFile)) return "";
    FinishStages();
    return name;
}

// rs274 run on the program file with a tool table of the given text (tool 1 a 3 mm tool by
// default); its canonical moves go to "canon.txt" in the folder.
inline ToolRun InterpretNcFile(const std::string& folder, const std::string& programFile,
                               const std::string& toolTable = "T1 P1 D3 Z0\n") {
    WriteFileText(folder + "tool.tbl", toolTable);
    return RunRs274({"rs274", "-t", folder + "tool.tbl", "-g", programFile, folder + "canon.txt"}, false);
}

// The same for the program's text, written to "p.ngc" in the folder first.
inline ToolRun InterpretNcText(const std::string& folder, const std::string& program) {
    WriteFileText(folder + "p.ngc", program);
    return InterpretNcFile(folder, folder + "p.ngc");
}

// The cutting moves of the last interpreter run in the folder.
inline std::vector<Rs274Cut> InterpretedCuts(const std::string& folder) {
    return Rs274CutsOf(ReadFileText(folder + "canon.txt"));
}

// Every cut ends inside the rectangle, within 0.001 mm.
inline void ExpectCutsInside(const std::vector<Rs274Cut>& cuts, double x1, double y1, double x2, double y2) {
    for (const Rs274Cut& c : cuts) {
        EXPECT_GE(c.x, x1 - 0.001);
        EXPECT_LE(c.x, x2 + 0.001);
        EXPECT_GE(c.y, y1 - 0.001);
        EXPECT_LE(c.y, y2 + 0.001);
    }
}

}  // namespace zevo::test
