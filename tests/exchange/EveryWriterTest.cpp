// Every writer of a user's file that the menus offer, driven through its command as the
// user reaches it (the export dispatcher's table, the relief export menu, the project, NC
// and tool library saves), meets each fault of a save on its way to the disk: a full disk,
// and a failure of the create, the first, a middle and the last write, the sync, the rename
// and the sync of the folder. The file that was there must come out byte for byte with no
// temporary beside it (a failed sync of the folder comes after the rename: there the new
// file in place is right too). Killed (the process ends) at each of those steps, the file
// left is the old one or the new one, whole.
//
// The rows are checked against the dispatch tables: a new export code or relief export item
// without a row here fails, so that no writer is left out. Rows that write no user's file
// (printers, the machine window) say why.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/FolderSections.h"
#include "core/MachineSections.h"
#include "core/Messages.h"
#include "core/NcParamBlock.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/SaveErrors.h"
#include "core/ScreenPixels.h"
#include "core/ScreenLayout.h"
#include "core/ShortString.h"
#include "core/TimeFormat.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "exchange/ImportExportDispatcher.h"
#include "exchange/ReliefFileMenus.h"
#include "formats/BaublysDot3.h"
#include "platform/FileFaults.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "relief/ReliefLoadSave.h"
#include "shell/ProjectCommands.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "support/ToolPathBlocks.h"
#include "support/VectorFiles.h"
#include "tooltable/ToolLibrary.h"

namespace zevo {
namespace {

namespace script = platform::script;
using platform::FileOp;
using Bytes = std::vector<uint8_t>;

// Where a writer is offered.
enum class Menu { Export, ReliefExport, Command };

struct WriterRow {
    Menu menu;
    int16_t code;        // the export code, the relief export item or the command code
    const char* target;  // the file it writes in the program folder; nullptr: no user's file
    const char* reason;  // why a row writes no user's file
    // Queues what the user does beyond the default (the save dialog answered with the target,
    // every question answered Yes, Enter for the forms) and runs the command.
    std::function<void(const std::string& target)> run;
};

// The tool and its paths the exports and the NC output take: a tool header, 40 contours of
// 60 points each, closed by op 9, on layer 0.
std::vector<TVectorRecord> PathFile() {
    std::vector<TVectorRecord> body;
    for (int c = 0; c < 40; ++c) {
        body.push_back({op::ContourStart, static_cast<float>(c * 3), 0, 0});
        for (int k = 1; k < 60; ++k)
            body.push_back({op::Point, static_cast<float>(c * 3 + (k % 2)), static_cast<float>(k) * 0.5f, 0});
    }
    return test::ToolPathBlock(1, test::MakeTool(1, 1.0f, 0.5f), body);
}

void RunExportCode(int16_t code, bool useStored = false) {
    CommandCode = static_cast<uint16_t>(code);
    RunImportExportCommand("paths.TMP", useStored);
    CommandCode = 0;
}

// Chooses item `item` of the relief export menu.
int16_t g_reliefItem = 0;
void RunReliefExportItem(int16_t item) {
    g_reliefItem = item;
    ReliefFileMenuTestSeam = [](TChoiceMenu& menu) { menu.Choice = g_reliefItem; };
    RunReliefExportMenu();
    ReliefFileMenuTestSeam = RunChoiceMenu;
}

const std::vector<WriterRow>& Rows() {
    static const std::vector<WriterRow> rows = {
        // ---- The export dispatcher's table ----
        {Menu::Export, 3101, "OLDABC01.ZEI", nullptr, [](const std::string&) { RunExportCode(3101); }},
        {Menu::Export, 3127, "T201.ZEI", nullptr,
         [](const std::string& target) {
             // The name chosen is "T.ZEI"; the part of layer 1 is T201.ZEI, which the dialog did not
             // ask about.
             script::Reset();
             script::SetDeliverOnWait(true);
             script::FileDialogAccept(target.substr(0, target.size() - 7) + ".ZEI");
             for (int k = 0; k < 8; ++k) script::PushBoxAnswer(platform::IDYES);
             RunExportCode(3127);
         }},
        {Menu::Export, 3106, "OLD.LG1", nullptr, [](const std::string&) { RunExportCode(3106); }},
        {Menu::Export, 3102, "OLD.EPS", nullptr, [](const std::string&) { RunExportCode(3102); }},
        {Menu::Export, 3103, "OLD.PLT", nullptr, [](const std::string&) { RunExportCode(3103); }},
        {Menu::Export, 3104, "OLD.DXF", nullptr, [](const std::string&) { RunExportCode(3104); }},
        {Menu::Export, 3105, "OLD.TXT", nullptr, [](const std::string&) { RunExportCode(3105); }},
        {Menu::Export, 3107, "OLD.NC", nullptr, [](const std::string&) { RunExportCode(3107, true); }},
        {Menu::Export, 3108, "OLD.OUT", nullptr, [](const std::string&) { RunExportCode(3108); }},
        {Menu::Export, 3110, "OLD.H2R", nullptr, [](const std::string&) { RunExportCode(3110); }},
        {Menu::Export, 3111, "OLD.H2R", nullptr, [](const std::string&) { RunExportCode(3111); }},
        {Menu::Export, 3112, "AUTO.NC", nullptr, [](const std::string&) { RunExportCode(3112); }},
        {Menu::Export, 3117, "OLD.MCR", nullptr, [](const std::string&) { RunExportCode(3117); }},
        {Menu::Export, 3118, "OLD.SOR", nullptr, [](const std::string&) { RunExportCode(3118); }},
        {Menu::Export, 3122, "OLD.DIG", nullptr, [](const std::string&) { RunExportCode(3122); }},
        {Menu::Export, 3124, "GEN.MCR", nullptr, [](const std::string&) { RunExportCode(3124); }},
        {Menu::Export, 3125, "OLD.NCI", nullptr, [](const std::string&) { RunExportCode(3125); }},
        {Menu::Export, 3126, "OLD.VX3", nullptr, [](const std::string&) { RunExportCode(3126); }},
        {Menu::Export, 3128, "OLD.3", nullptr,
         [](const std::string&) {
             RunBaublysMenuTestSeam = [](TChoiceMenu& menu) { menu.Choice = 1; };  // DC
             RunExportCode(3128);
             RunBaublysMenuTestSeam = RunChoiceMenu;
         }},
        {Menu::Export, 3129, "OLD.LOG", nullptr, [](const std::string&) { RunExportCode(3129); }},
        {Menu::Export, 3130, "OLD.LDP", nullptr,
         [](const std::string&) {
             // Item 1 of the LANG menu, which opens with its top 32 pixels above the cursor:
             // a file chosen now.
             CursorX = 100;
             CursorY = 120 + 32;
             test::QueueStages({test::ClickAt(100 + 180, 120 + 24 + 4 + 10)});
             RunExportCode(3130);
         }},
        {Menu::Export, 3131, "OLD.SLD", nullptr, [](const std::string&) { RunExportCode(3131); }},
        {Menu::Export, 3132, "OLD.SLD", nullptr, [](const std::string&) { RunExportCode(3132); }},
        {Menu::Export, 3133, "OLD.BMP", nullptr, [](const std::string&) { RunExportCode(3133); }},
        {Menu::Export, 3109, "MACH.PLT", nullptr, [](const std::string&) { RunExportCode(3109, true); }},
        {Menu::Export, 3115, "LASER.PLT", nullptr, [](const std::string&) { RunExportCode(3115, true); }},
        {Menu::Export, 3113, nullptr, "writes the NC program with the writer of 3112 (or the machine HP-GL of 3109) and starts the control program", {}},
        {Menu::Export, 3119, nullptr, "prints on the Roland printer", {}},
        {Menu::Export, 3123, nullptr, "does nothing", {}},
        {Menu::Export, 3134, nullptr, "prints the mill drawing", {}},
        {Menu::Export, 3193, nullptr, "shows the export aids on the screen", {}},
        {Menu::Export, 3200, nullptr, "opens the machine control window", {}},
        // ---- The relief export menu ----
        {Menu::ReliefExport, 1, "OLD.RLF", nullptr, [](const std::string&) { RunReliefExportItem(1); }},
        {Menu::ReliefExport, 2, "OLD.STL", nullptr, [](const std::string&) { RunReliefExportItem(2); }},
        {Menu::ReliefExport, 3, "CLOSED.STL", nullptr, [](const std::string&) { RunReliefExportItem(3); }},
        {Menu::ReliefExport, 4, "JOINED.STL", nullptr, [](const std::string&) { RunReliefExportItem(4); }},
        {Menu::ReliefExport, 5, "FACES.DXF", nullptr, [](const std::string&) { RunReliefExportItem(5); }},
        {Menu::ReliefExport, 6, "OLD.ISO", nullptr, [](const std::string&) { RunReliefExportItem(6); }},
        {Menu::ReliefExport, 7, "OLD.PCX", nullptr, [](const std::string&) { RunReliefExportItem(7); }},
        {Menu::ReliefExport, 8, "OLD.BMP", nullptr, [](const std::string&) { RunReliefExportItem(8); }},
        {Menu::ReliefExport, 9, "OLD.TIF", nullptr, [](const std::string&) { RunReliefExportItem(9); }},
        {Menu::ReliefExport, 10, "OLD.VDA", nullptr, [](const std::string&) { RunReliefExportItem(10); }},
        {Menu::ReliefExport, 11, "OLD.DAT", nullptr, [](const std::string&) { RunReliefExportItem(11); }},
        // ---- The saves of the command dispatcher ----
        {Menu::Command, 3114, "PROJ.SLD", nullptr, [](const std::string&) { SaveProject(true); }},
        {Menu::Command, 3095, "OLD.WZB", nullptr, [](const std::string&) { SaveToolLibrary(); }},
        {Menu::Command, kSaveReliefCommand, "OLD.HRL", nullptr, [](const std::string&) { ChooseAndSaveRelief(); }},
    };
    return rows;
}

std::string RowName(const WriterRow& row) {
    const char* menu = row.menu == Menu::Export ? "export " : row.menu == Menu::ReliefExport ? "relief export item " : "command ";
    return menu + std::to_string(row.code) + (row.target ? std::string(" ") + row.target : std::string());
}

// One step of a save: the kind of operation and which call of that kind it is, counted over
// every file operation of the run (the fault seam counts them so without a name filter).
struct Step {
    const char* what;
    FileOp op;
    int nth;
    int error;
};

bool Contains(const std::string& path, const std::string& name) {
    std::string p = path, n = name;
    for (char& c : p) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return p.find(n) != std::string::npos;
}

// The steps of the save of `target` in the recorded operations of a whole run.
std::vector<Step> StepsOf(const std::vector<platform::FileOpRecord>& ops, const std::string& target,
                          const std::string& folder) {
    int counts[16] = {};
    std::vector<std::pair<size_t, int>> writes;  // index in ops, nth
    std::vector<Step> steps;
    bool created = false, synced = false, moved = false, folderSynced = false;
    for (size_t i = 0; i < ops.size(); ++i) {
        const auto& r = ops[i];
        const int nth = ++counts[static_cast<int>(r.op)];
        const bool ours = Contains(r.path, target) || Contains(r.target, target);
        if (r.op == FileOp::Create && ours && !created) {
            steps.push_back({"create", r.op, nth, platform::kErrAccessDenied});
            created = true;
        } else if (r.op == FileOp::Write && ours) {
            writes.emplace_back(i, nth);
        } else if (r.op == FileOp::Sync && ours && !synced) {
            steps.push_back({"sync", r.op, nth, platform::kErrWriteFault});
            synced = true;
        } else if (r.op == FileOp::Move && ours && !moved) {
            steps.push_back({"rename", r.op, nth, platform::kErrAccessDenied});
            moved = true;
        } else if (r.op == FileOp::Sync && moved && !folderSynced && r.path == folder) {
            steps.push_back({"folder sync", r.op, nth, platform::kErrWriteFault});
            folderSynced = true;
        }
    }
    if (!writes.empty()) {
        steps.push_back({"first write", FileOp::Write, writes.front().second, platform::kErrDiskFull});
        if (writes.size() > 2)
            steps.push_back({"middle write", FileOp::Write, writes[writes.size() / 2].second, platform::kErrDiskFull});
        if (writes.size() > 1)
            steps.push_back({"last write", FileOp::Write, writes.back().second, platform::kErrDiskFull});
    }
    return steps;
}

class EveryWriterTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // Dates and times in the files come out the same in every run.
        SetFixedClock(ClockMoment{2026, 3, 7, 9, 5, 2, 0});
        LoadParamStore();
        test::SetUpDialogScreen();
        PlateRect = {1, 0, 0, 0, 200, 40};
        test::WriteRecordFile(Path("paths.TMP"), PathFile());
        test::WriteRecordFile(platform::MapPath(CurrentLayerFileName()), PathFile());
        UpdateLayerRecordCounts();
        std::vector<int16_t> cells;
        for (int k = 0; k < 60 * 50; ++k) cells.push_back(static_cast<int16_t>((k * 37) % 101));
        test::WriteReliefFile(ReliefFileName, test::Relief16Header(50, 60, 0, 100), cells);
    }
    void TearDown() override {
        ReliefFileMenuTestSeam = RunChoiceMenu;
        platform::ClearFaults();
        ProgramFolderTest::TearDown();
    }

    // The names the writers of the stored settings take: the NC programs of 3112 and the
    // project of 3114.
    void PrepareRow(const WriterRow& row) {
        auto block = std::make_unique<TNcParamBlock>();
        ReadParamSection(kNcParamSection, block.get(), sizeof(TNcParamBlock));
        block->LastDialect = 3;  // ".NC"
        block->LastNcFile = Path(row.code == 3112 ? "AUTO.NC" : "OLD.NC");
        WriteParamSection(kNcParamSection, block.get(), sizeof(TNcParamBlock));
        // The machine outputs go to a file, in plain HP-GL and for the first laser.
        TOutputSettings output = ReadOutputSettings();
        output.OutputDestination = 'J';
        output.LastHpglDialect = -1;
        output.LaserType = 1;
        WriteOutputSettings(output);
    }

    // One run of the row's command with the user's default answers; false (with the reason
    // in `failure`) when the script ran out.
    bool RunRow(const WriterRow& row, std::string& failure) {
        script::Reset();
        script::SetDeliverOnWait(true);
        script::FileDialogAccept(Path(row.target));
        for (int k = 0; k < 8; ++k) script::PushBoxAnswer(platform::IDYES);
        for (int k = 0; k < 4; ++k) script::TypeChar('\r');
        script::NoteFormAnswer("", true);
        // As the command loop leaves it before a command.
        BeginCommandMessages();
        CalcErrorCode = 0;
        PrepareRow(row);
        if (row.menu == Menu::Command && row.code == 3114) SetProjectName(Path(row.target));
        try {
            row.run(Path(row.target));
        } catch (const script::ScriptExhausted& e) {
            failure = e.what();
            return false;
        }
        return true;
    }

    void SetProjectName(const std::string& name) {
        ShortString<255> s;
        s = name;
        WriteParamSection(kProjectNameSection, &s, sizeof s);
    }

    static std::string BoxTexts() {
        std::string texts;
        for (const auto& box : script::BoxesShown()) texts += "[" + box.text + "] ";
        return texts;
    }
    // The texts of the boxes that only tell (no questions, such as the dialog's "replace?").
    static std::string ReportTexts() {
        std::string texts;
        for (const auto& box : script::BoxesShown())
            if ((box.flags & 0x0F) == platform::MB_OK) texts += "[" + box.text + "] ";
        return texts;
    }

    const Bytes old_ = Bytes(3000, 0x5A);
};

TEST_F(EveryWriterTest, EveryRowOfTheDispatchTablesHasARow) {
    std::set<std::pair<Menu, int16_t>> listed;
    for (const WriterRow& row : Rows()) {
        EXPECT_TRUE(listed.insert({row.menu, row.code}).second) << RowName(row) << " twice";
        EXPECT_TRUE((row.target != nullptr) == static_cast<bool>(row.run)) << RowName(row);
        EXPECT_TRUE(row.target != nullptr || row.reason != nullptr) << RowName(row) << " says neither file nor reason";
    }
    for (const TFormatMenuEntry& e : ExportFormatTable())
        EXPECT_TRUE(listed.count({Menu::Export, FormatEntryCode(e)})) << "export " << FormatEntryCode(e) << " has no row";
    for (const int16_t code : ExportHandlerCodes())
        EXPECT_TRUE(listed.count({Menu::Export, code})) << "export " << code << " has no row";
    // The relief export menu as it shows itself.
    static int items = 0;
    items = 0;
    ReliefFileMenuTestSeam = [](TChoiceMenu& menu) {
        for (int i = 0; i < kChoiceMenuItems; ++i)
            if (!menu.Items[i].str().empty()) items = i + 1;
        menu.Choice = 0;
    };
    RunReliefExportMenu();
    EXPECT_GT(items, 0);
    for (int16_t item = 1; item <= items; ++item)
        EXPECT_TRUE(listed.count({Menu::ReliefExport, item})) << "relief export item " << item << " has no row";
}

// Each writer at each fault keeps the old file whole and leaves no temporary.
TEST_F(EveryWriterTest, EveryWriterKeepsTheOldFileAtEveryFault) {
    int writers = 0, points = 0, lost = 0, leftovers = 0, notWritten = 0, notSynced = 0, unnamed = 0, wrongWord = 0,
        madeWithoutOld = 0;
    std::string lostList;
    for (const WriterRow& row : Rows()) {
        if (!row.target) continue;
        SCOPED_TRACE(RowName(row));
        const std::string target = Path(row.target);
        test::WriteFileBytes(target, old_);
        std::string failure;
        if (!RunRow(row, failure) || test::ReadFileBytes(target) == old_) {
            ADD_FAILURE() << RowName(row) << " wrote nothing: " << failure << "; boxes: " << BoxTexts();
            ++notWritten;
            continue;
        }
        const Bytes fresh = test::ReadFileBytes(target);
        ++writers;
        test::WriteFileBytes(target, old_);
        platform::RecordFileOps(true);
        RunRow(row, failure);
        const std::vector<platform::FileOpRecord> ops = platform::RecordedFileOps();
        platform::ClearFaults();
        // The new file is on the disk before it takes the old one's place (else a power loss
        // right after the rename can leave an empty file).
        bool syncedTemporary = false, renamed = false;
        for (const auto& r : ops) {
            if (r.op == FileOp::Sync && Contains(r.path, std::string(row.target) + "~")) syncedTemporary = true;
            if (r.op == FileOp::Move && Contains(r.target, row.target) && !Contains(r.target, "~")) {
                renamed = true;
                break;
            }
        }
        EXPECT_TRUE(renamed && syncedTemporary) << (renamed ? "renamed without a sync" : "written in place");
        if (!(renamed && syncedTemporary)) ++notSynced;
        std::vector<Step> steps = StepsOf(ops, row.target, Folder());
        // A full disk reaches the writes of the program, not those of a library that writes
        // the file itself (libtiff): those rows meet the create, sync and rename faults.
        const bool ownWrites = std::any_of(steps.begin(), steps.end(), [](const Step& s) { return s.op == FileOp::Write; });
        if (ownWrites) steps.push_back({"full disk", FileOp::Write, 0, platform::kErrDiskFull});
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            ++points;
            test::WriteFileBytes(target, old_);
            if (step.nth == 0)
                platform::InjectFault(FileOp::Write, 1, platform::kErrDiskFull, row.target, -1);
            else
                platform::InjectFault(step.op, step.nth, step.error);
            RunRow(row, failure);
            platform::ClearFaults();
            const Bytes left = test::ReadFileBytes(target);
            const bool kept = left == old_ || (std::string(step.what) == "folder sync" && left == fresh);
            const bool clean = !test::PosixFileExists(target + "~");
            EXPECT_TRUE(kept) << left.size() << " bytes left of " << old_.size();
            EXPECT_TRUE(clean) << "a temporary is left";
            if (!kept) {
                ++lost;
                lostList += "  " + RowName(row) + ": " + step.what + "\n";
            }
            if (!clean) ++leftovers;
            platform::DeleteFile(target + "~");
            if (step.nth == 0) {
                // The box of the full disk names the file.
                const bool named = Contains(ReportTexts(), row.target);
                EXPECT_TRUE(named) << "boxes: " << BoxTexts();
                if (!named) ++unnamed;
            }
        }
        if (!ownWrites) continue;
        // A full disk with no file of that name before: none is left behind, and no box says
        // that an old file stays.
        SCOPED_TRACE("full disk, no old file");
        ++points;
        platform::DeleteFile(target);
        platform::InjectFault(FileOp::Write, 1, platform::kErrDiskFull, row.target, -1);
        RunRow(row, failure);
        platform::ClearFaults();
        const bool none = !test::PosixFileExists(target) && !test::PosixFileExists(target + "~");
        const bool word = BoxTexts().find(GetMessageText(kMsgNotSavedOldKept, -39)) == std::string::npos;
        EXPECT_TRUE(none) << "a file is left";
        EXPECT_TRUE(word) << "boxes: " << BoxTexts();
        if (!none) ++madeWithoutOld;
        if (!word) ++wrongWord;
        platform::DeleteFile(target + "~");
    }
    std::printf("writers %d, fault points %d, old file lost %d, temporaries left %d, rows that wrote nothing %d, "
                "not synced before the rename %d, full-disk boxes without the name %d, partial files where none was "
                "%d, 'old file stays' without an old file %d\n%s",
                writers, points, lost, leftovers, notWritten, notSynced, unnamed, madeWithoutOld, wrongWord,
                lostList.c_str());
}

// Each writer ended (as by a kill) at each step of its save leaves the old file or the new
// one, whole.
using EveryWriterDeathTest = EveryWriterTest;

TEST_F(EveryWriterDeathTest, EveryWriterKilledAtEachStepLeavesAWholeFile) {
    int writers = 0, points = 0, lost = 0;
    std::string lostList;
    for (const WriterRow& row : Rows()) {
        if (!row.target) continue;
        SCOPED_TRACE(RowName(row));
        const std::string target = Path(row.target);
        test::WriteFileBytes(target, old_);
        std::string failure;
        if (!RunRow(row, failure) || test::ReadFileBytes(target) == old_) continue;  // the fault test names it
        const Bytes fresh = test::ReadFileBytes(target);
        ++writers;
        test::WriteFileBytes(target, old_);
        platform::RecordFileOps(true);
        RunRow(row, failure);
        const std::vector<platform::FileOpRecord> ops = platform::RecordedFileOps();
        platform::ClearFaults();
        for (const Step& step : StepsOf(ops, row.target, Folder())) {
            SCOPED_TRACE(step.what);
            ++points;
            test::WriteFileBytes(target, old_);
            std::fflush(nullptr);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                platform::InjectFault(step.op, step.nth, platform::kFaultEndsProcess);
                RunRow(row, failure);
                _exit(0);
            }
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == platform::kFaultEndsProcessStatus)
                << "the run was not ended at that step";
            const Bytes left = test::ReadFileBytes(target);
            const bool whole = left == old_ || left == fresh;
            EXPECT_TRUE(whole) << left.size() << " bytes left; old " << old_.size() << ", new " << fresh.size();
            if (!whole) {
                ++lost;
                lostList += "  " + RowName(row) + ": " + step.what + "\n";
            }
            platform::DeleteFile(target + "~");
        }
    }
    std::printf("killed: writers %d, kill points %d, file lost %d\n%s", writers, points, lost, lostList.c_str());
}

}  // namespace
}  // namespace zevo
