// The laser job output: whole jobs written to a file and sent to the pseudo-terminal peer
// (which can go away in the middle of a job), the parameter-set lines, the work-area check
// in millimetres and the laser menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/MachineSections.h"
#include "core/ParamStore.h"
#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "machine/HpglChannel.h"
#include "machine/LaserJob.h"
#include "machine/SerialLink.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "platform/UserSettings.h"
#include "support/DialogTestScript.h"
#include "support/PtyPeer.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr float kPi = std::numbers::pi_v<float>;

TVectorRecord Rec(uint8_t op, float x, float y, float z = 0) { return TVectorRecord{op, x, y, z}; }

TOutputSettings Stored() { return ReadOutputSettings(); }
void Store(const TOutputSettings& s) { WriteOutputSettings(s); }

// CR LF as "\n".
std::string Lines(const std::string& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        out += bytes[i];
    }
    return out;
}

// The lines of parameter set 1 of type 1 as the fixture stores it.
const char* const kSet1Type1 =
    "VL100000\nVS40000\nAX9\nAY4\nAV2\nAC3\nCA1500\nCM\nLC1250\nLF3000\nLP5075\nTA100\nTB5000\nTC50\nED3\nEO4\n";

class LaserJobTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        platform::UseTestClock(true, 100000);
        test::SetUpDialogScreen();
        script::SetDeliverOnWait(true);
        script::MoveMouse(1000, 700);
        platform::SetUserSettingsFolder(Path(""));
        LoadParamStore();
        TGeneralSettings general{};
        ReadParamSection(kGeneralSection, &general, sizeof general);
        general.ArcFitTolerance = 0;
        WriteParamSection(kGeneralSection, &general, sizeof general);
        TOutputSettings s = Stored();
        s.OutputPort = 1;
        s.OutputHandshake = kHandshakeNoneChoice;
        s.OutputDestination = 'J';
        s.CoordinateSeparator = ' ';
        s.PlotterStep = 0.01f;
        s.OutputFileExtension = "PLT";
        s.LaserClampOffsetX = 0;
        s.LaserClampOffsetY = 0;
        for (int n = 0; n < kLaserSetCount; ++n) {
            TLaserParameterSet& p = s.LaserSets[n];
            p.VL = 0.5f;
            p.VS = 0.2f;
            p.AV = 2;
            p.AC = 3;
            p.CA = 15;
            p.CM = 1;
            p.LC = 12.5f;
            p.LF = 3000;
            p.LP = 50.75f;
            p.TA = 100;
            p.TB = 5000;
            p.TC = 0.5f;
            p.ED3 = 1;
            p.ED4 = 0;
            p.ED13 = 1;
            p.ED14 = 0;
        }
        Store(s);
        // The plate: 200 x 100 mm from the origin; the laser's frame has its origin at the
        // top-left corner.
        savedPlate_ = PlateRect;
        PlateRect.X1 = 0;
        PlateRect.Y1 = 0;
        PlateRect.X2 = 200;
        PlateRect.Y2 = 100;
    }
    void TearDown() override {
        PlateRect = savedPlate_;
        CloseSerialPort();
        ProgramFolderTest::TearDown();
    }

    std::string JobToFile(const std::vector<TVectorRecord>& records, int16_t type) {
        test::WriteRecordFile(Path("JOB.TMP"), records);
        WriteLaserJob("JOB.TMP", Path("OUT.TXT"), type);
        return Lines(test::ReadFileText(Path("OUT.TXT")));
    }

    TWorldRect savedPlate_;
};

// ---- Parameter sets ---------------------------------------------------------------------------

TEST_F(LaserJobTest, SpeedsAreStepsPerSecondUpToTheCapOfTheType) {
    struct Case {
        int16_t type;
        float vl, vs;
        const char* first;
        const char* second;
    } cases[] = {
        {1, 0.5f, 0.2f, "VL100000", "VS40000"},
        {2, 0.5f, 0.2f, "VL477555", "VS191022"},
        {1, 1.0f, 1.0f, "VL200000", "VS200000"},
        {2, 1.0f, 0.001f, "VL955000", "VS955"},
    };
    for (const Case& c : cases) {
        ResetLaserJob();
        LaserRun.Type = c.type;
        LaserRun.Settings = Stored();
        LaserRun.Settings.LaserSets[0].VL = c.vl;
        LaserRun.Settings.LaserSets[0].VS = c.vs;
        LaserRun.Settings.PlotterStep = c.type == 1 ? 0.005f : 0.001047f;
        LaserRun.Channel.FileMode = true;
        WriteLaserParameterSet(1);
        const std::string text = Lines(std::string(LaserRun.Channel.Buffer, LaserRun.Channel.Fill));
        EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1),
                  std::string(c.first) + "\n" + c.second + "\n")
            << "type " << c.type;
        // Type 2 has two more switches and its own axis lines.
        if (c.type == 2) {
            EXPECT_NE(text.find("AX3\nAY3\n"), std::string::npos);
            EXPECT_NE(text.find("ED3\nEO4\nED13\nEO14\n"), std::string::npos);
        } else {
            EXPECT_EQ(text.find("13"), std::string::npos);
        }
    }
}

TEST_F(LaserJobTest, PenAndToolRecordsSelectTheirSetWithinOneToSixteen) {
    // Set n has frequency 100 + n, so the last "LF" line names the set written last.
    TOutputSettings s = Stored();
    for (int n = 1; n <= kLaserSetCount; ++n) s.LaserSets[n - 1].LF = static_cast<int16_t>(100 + n);
    Store(s);
    struct Case {
        TVectorRecord record;
        int set;
    } cases[] = {
        {Rec(128, 3, 0), 4}, {Rec(157, 0, 0, 0), 1}, {Rec(128, 20, 0), 16}, {Rec(128, -5, 0), 1},
        {Rec(157, 0, 0, 7), 7}, {Rec(157, 0, 0, 99), 16}, {Rec(128, 7.6f, 0), 9},
    };
    for (const Case& c : cases) {
        // From set 10 every case changes the set; the same set again writes nothing.
        const std::string text = JobToFile({Rec(128, 9, 0), c.record, c.record, Rec(11, 1, 1)}, 1);
        size_t sets = 0;
        for (size_t at = 0; (at = text.find("VL", at)) != std::string::npos; ++at) ++sets;
        EXPECT_EQ(sets, 3u) << "start, set 10, the case";
        const size_t last = text.rfind("LF");
        ASSERT_NE(last, std::string::npos);
        EXPECT_EQ(text.substr(last, text.find('\n', last) - last), "LF" + std::to_string(100 + c.set));
    }
}

// ---- Whole jobs -------------------------------------------------------------------------------

TEST_F(LaserJobTest, AJobOfType1ToAFile) {
    // A square with a half circle, a pen change to set 4 and a tool record of set 1. Points
    // are mm on the plate; the laser's Y grows downwards from the plate's top (100).
    const std::vector<TVectorRecord> job = {
        Rec(11, 10, 90),          // the start block's "PU" already lifted: no second one
        Rec(10, 20, 90),
        Rec(19, 25, 90, -kPi),    // half circle about (25, 90): mirrored, a sweep of +180
        Rec(10, 30, 90),          // the arc's end: within one step, skipped
        Rec(10, 30.001f, 90),     // within one step of the last move: skipped
        Rec(128, 3, 0),           // set 4
        Rec(11, 50, 50),
        Rec(12, 60, 50, -1),      // Z is never written
        Rec(157, 0, 0, 0),        // set 1
        Rec(27, 0, 0, 0),         // moves in space are not written
    };
    EXPECT_EQ(JobToFile(job, 1), std::string("IN\nAP\n") + kSet1Type1 +
                                     "PU\n"
                                     "PA2000,2000\nPD\nPA4000,2000\n"
                                     "AA5000,2000,18000\n" +
                                     kSet1Type1 +  // set 4 holds the same values
                                     "PU\nPA10000,10000\nPD\nPA12000,10000\n" + kSet1Type1 +
                                     "PU\nVS200000\nPA0,0\nEO3\nEO4\nEC\n");
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(+Stored().LaserType, 1);
    // The job's own settings copy had the forced step and separator; the stored ones stay.
    EXPECT_EQ(Stored().CoordinateSeparator, ' ');
    EXPECT_FLOAT_EQ(Stored().PlotterStep, 0.01f);
}

TEST_F(LaserJobTest, AJobOfType2EndsWithItsOwnBlock) {
    const std::string text = JobToFile({Rec(11, 0, 100), Rec(10, 1.047f, 100)}, 2);
    EXPECT_EQ(text.substr(0, 6), "IN\nAP\n");
    EXPECT_NE(text.find("PU\nPD\nPA1000,0\n"), std::string::npos) << text;
    const std::string end = "PU\nVS955000\nPA0,0\nEO3\nEO4\nEO13\nEO14\nEC\n";
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

TEST_F(LaserJobTest, APointOutsideTheWorkAreaWritesNothing) {
    struct Case {
        TVectorRecord point;
        float clampX;
        const char* widthSetting;
    } cases[] = {
        {Rec(10, 611, 50), 0, nullptr},   // beyond the default 610 mm of type 1
        {Rec(10, -1, 50), 0, nullptr},    // left of the plate
        {Rec(10, 10, 101), 0, nullptr},   // above the plate's top
        {Rec(10, 95, 50), 10, "100"},     // a set width of 100 mm and a clamp offset of 10
    };
    for (const Case& c : cases) {
        TOutputSettings s = Stored();
        s.LaserClampOffsetX = c.clampX;
        Store(s);
        if (c.widthSetting) platform::WriteUserSetting("Laser/Type1/WorkWidth", c.widthSetting);
        std::remove(Path("OUT.TXT").c_str());
        const size_t boxes = script::BoxesShown().size();
        script::PushBoxAnswer(platform::IDOK);
        test::WriteRecordFile(Path("JOB.TMP"), {Rec(11, 10, 10), c.point});
        WriteLaserJob("JOB.TMP", Path("OUT.TXT"), 1);
        EXPECT_EQ(CalcErrorCode, 1);
        EXPECT_FALSE(test::PosixFileExists(Path("OUT.TXT")));
        ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
        const std::string expected = GetMessageText(kMsgLaserOutside, -39) + " " +
                                     GetMessageText(kMsgLaserOutside2, -39);
        EXPECT_NE(script::BoxesShown().back().text.find(expected), std::string::npos);
        platform::RemoveUserSetting("Laser/Type1/WorkWidth");
    }
    // Inside the set width the same point goes out.
    platform::WriteUserSetting("Laser/Type1/WorkWidth", "120");
    test::WriteRecordFile(Path("JOB.TMP"), {Rec(11, 10, 10), Rec(10, 95, 50)});
    WriteLaserJob("JOB.TMP", Path("OUT.TXT"), 1);
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_NE(Lines(test::ReadFileText(Path("OUT.TXT"))).find("PA21000,10000\n"), std::string::npos);
}

TEST_F(LaserJobTest, AnUnknownTypeOpensAndClosesTheFileAndWritesNothing) {
    for (int16_t type : {0, 3, 100}) {
        EXPECT_EQ(JobToFile({Rec(11, 10, 10), Rec(10, 900, -50), Rec(128, 4, 0)}, type), "") << type;
        EXPECT_TRUE(test::PosixFileExists(Path("OUT.TXT")));
        EXPECT_EQ(CalcErrorCode, 0);
        EXPECT_EQ(+Stored().LaserType, type);
        EXPECT_EQ(GetLaserTypeName(type), "unbekannt");
    }
}

TEST_F(LaserJobTest, AJobToThePortAndAPeerThatGoesAway) {
    test::PtyPeer peer;
    peer.AttachAs(1);
    TOutputSettings s = Stored();
    s.OutputDestination = 'N';
    Store(s);
    test::WriteRecordFile(Path("JOB.TMP"), {Rec(11, 10, 90), Rec(10, 20, 90)});
    WriteLaserJob("JOB.TMP", "", 1);
    EXPECT_FALSE(SerialPortOpen);
    const std::string whole = Lines(peer.Settled());
    EXPECT_EQ(whole.substr(0, 6), "IN\nAP\n");
    EXPECT_EQ(whole.substr(whole.size() - 3), "EC\n");
    EXPECT_EQ(CalcErrorCode, 0);

    // A long job: the peer closes after a few hundred bytes; no end block, message 1612.
    test::PtyPeer leaving;
    leaving.AttachAs(1);
    std::vector<TVectorRecord> job = {Rec(11, 0, 100)};
    for (int i = 0; i < 20000; ++i)
        job.push_back(Rec(10, static_cast<float>(i % 100), static_cast<float>(i / 200)));
    test::WriteRecordFile(Path("JOB.TMP"), job);
    std::thread closer([&leaving] {
        leaving.WaitForBytes(300);
        leaving.CloseMaster();
    });
    script::PushBoxAnswer(platform::IDOK);
    WriteLaserJob("JOB.TMP", "", 1);
    closer.join();
    EXPECT_FALSE(SerialPortOpen);
    EXPECT_EQ(CalcErrorCode, 1);
    EXPECT_EQ(leaving.Received().find("EC"), std::string::npos) << "no end block";
    ASSERT_FALSE(script::BoxesShown().empty());
    EXPECT_NE(script::BoxesShown().back().text.find(GetMessageText(kMsgHpglLinkError, -39)), std::string::npos);
}

// ---- Move lines ---------------------------------------------------------------------------------

TEST_F(LaserJobTest, MoveLinesRoundHalvesToEvenAndHoldHugeAndNonFiniteValues) {
    // A step of 0.5 divides exactly, so the halves are real ties. The position kept is the
    // rounded one (NaN and the infinities kept as they are, written as 0).
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        float x, y;
        const char* line;
        float keptX, keptY;
    } cases[] = {
        {1.25f, 1.75f, "PA2,4", 1.0f, 2.0f},
        {-1.25f, -1.75f, "PA-2,-4", -1.0f, -2.0f},
        {0.2f, -0.2f, "PA0,0", 0.0f, -0.0f},
        {2097151.75f, -2097151.75f, "PA4194304,-4194304", 2097152.0f, -2097152.0f},
        {49999996.0f, -50000000.0f, "PA99999992,-100000000", 49999996.0f, -50000000.0f},
        {1099511627776.0f, 1e30f, "PA2199023255552,9000000000000000", 1099511627776.0f, 1e30f},
        {-1e30f, 0.75f, "PA-9000000000000000,2", -1e30f, 1.0f},
        {kNaN, kInf, "PA0,0", kNaN, kInf},
        {-kInf, 3.0f, "PA0,6", -kInf, 3.0f},
    };
    for (const Case& c : cases) {
        ResetLaserJob();
        LaserRun.Type = 1;
        LaserRun.Settings.PlotterStep = 0.5f;
        LaserRun.Settings.CoordinateSeparator = ',';
        LaserRun.Channel.FileMode = true;
        LaserRun.LastMove.Op = 12;  // a cut before: no pen line, no skipping
        WriteLaserMove(10, c.x, c.y);
        EXPECT_EQ(Lines(std::string(LaserRun.Channel.Buffer, LaserRun.Channel.Fill)), std::string(c.line) + "\n")
            << c.x << " " << c.y;
        const auto same = [](float a, float b) {
            return std::isnan(a) ? std::isnan(b) : std::memcmp(&a, &b, sizeof a) == 0;
        };
        EXPECT_TRUE(same(LaserRun.LastMove.X, c.keptX)) << c.x << " kept " << LaserRun.LastMove.X;
        EXPECT_TRUE(same(LaserRun.LastMove.Y, c.keptY)) << c.y << " kept " << LaserRun.LastMove.Y;
    }
}

TEST_F(LaserJobTest, AGatheringChannelWritesTheSameBytesInBlocks) {
    // Lines of every length up to the longest, raw texts between, a flush in the middle: the
    // gathering channel's file equals the plain one's, written in about a thirteenth of the
    // write calls.
    auto writeAll = [this](const std::string& name, bool gathered) {
        TLaserChannel channel;
        channel.OutputName = Path(name);
        if (gathered) GatherLaserWrites(channel);
        OpenLaserDestination(channel);
        for (int i = 0; i < 6000; ++i) {
            const std::string text(static_cast<size_t>(i * 37 % 260), static_cast<char>('a' + i % 26));
            if (i % 7 == 0) {
                WriteLaserRaw(channel, text);
            } else {
                WriteLaserLine(channel, text);
            }
            if (i == 3001) FlushLaserBuffer(channel);
        }
        CloseLaserDestination(channel);
        size_t writes = 0;
        // The file is written as its save temporary beside the target.
        for (const platform::FileOpRecord& op : platform::RecordedFileOps())
            if (op.op == platform::FileOp::Write && op.path == Path(name) + "~") ++writes;
        return writes;
    };
    platform::RecordFileOps(true);
    const size_t plain = writeAll("PLAIN.TXT", false);
    const size_t gathered = writeAll("GATHERED.TXT", true);
    platform::ClearFaults();
    EXPECT_EQ(test::ReadFileBytes(Path("GATHERED.TXT")), test::ReadFileBytes(Path("PLAIN.TXT")));
    EXPECT_GT(test::ReadFileBytes(Path("PLAIN.TXT")).size(), 700000u);
    EXPECT_LT(gathered * 10, plain) << gathered << " writes against " << plain;
    EXPECT_EQ(CalcErrorCode, 0);
}

// ---- Long jobs ----------------------------------------------------------------------------------

// A job of many blocks: a walk of cuts and lifts with repeated points, arcs, set changes and
// (with the work area widened) points far out. Deterministic.
std::vector<TVectorRecord> LongJob(int count, bool farOut) {
    std::vector<TVectorRecord> job;
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    float x = 50, y = 50;
    while (static_cast<int>(job.size()) < count) {
        const uint32_t k = next(100);
        if (k < 60) {
            x = std::clamp(x + static_cast<float>(next(2001)) * 0.001f - 1.0f, 0.0f, 200.0f);
            y = std::clamp(y + static_cast<float>(next(2001)) * 0.001f - 1.0f, 0.0f, 100.0f);
            job.push_back(Rec(static_cast<uint8_t>(k < 50 ? 10 : 12), x, y));
        } else if (k < 70) {
            job.push_back(Rec(10, x, y));  // the same point again
        } else if (k < 78) {
            x = static_cast<float>(next(20000)) * 0.01f;
            y = static_cast<float>(next(10000)) * 0.01f;
            job.push_back(Rec(static_cast<uint8_t>(k < 75 ? 11 : 27), x, y));
        } else if (k < 83) {
            job.push_back(Rec(19, x + 1, y, static_cast<float>(next(628)) * 0.01f - 3.14f));
        } else if (k < 86) {
            job.push_back(Rec(128, static_cast<float>(next(20)), 0));
        } else if (k < 88) {
            job.push_back(Rec(157, 0, 0, static_cast<float>(next(20))));
        } else if (k < 92 && farOut) {
            job.push_back(Rec(static_cast<uint8_t>(k < 90 ? 10 : 11), 1e20f * static_cast<float>(next(100)), -3e9f));
        } else {
            job.push_back(Rec(9, 0, 0));
        }
    }
    return job;
}

// The bytes of a type-1 job of records already in the laser's frame, written through the
// single moves, arcs and set changes.
std::string JobOneByOne(const std::vector<TVectorRecord>& frame, const std::string& name) {
    ResetLaserJob();
    LaserRun.Type = 1;
    LaserRun.Settings = ReadOutputSettings();
    LaserRun.Channel.OutputName = name;
    OpenLaserDestination(LaserRun.Channel);
    WriteLaserStartBlock();
    for (const TVectorRecord& r : frame) {
        switch (r.Op) {
            case 10:
            case 12:
                if (LaserRun.ArcMarker.Op == 19) WriteLaserArc();
                WriteLaserMove(r.Op, r.X, r.Y);
                break;
            case 11: WriteLaserMove(11, r.X, r.Y); break;
            case 19: LaserRun.ArcMarker = r; break;
            case 128: SelectLaserParameterSet(static_cast<int32_t>(std::nearbyint(r.X)) + 1); break;
            case 157: SelectLaserParameterSet(static_cast<int32_t>(std::nearbyint(r.Z))); break;
            default: break;
        }
    }
    WriteLaserEndBlock();
    CloseLaserDestination(LaserRun.Channel);
    return test::ReadFileText(name);
}

// The records in the laser's frame of this fixture's plate (Y from its top at 100).
std::vector<TVectorRecord> InFrame(std::vector<TVectorRecord> records) {
    for (TVectorRecord& r : records) {
        if (r.Op != 10 && r.Op != 11 && r.Op != 12 && r.Op != 27 && r.Op != 19) continue;
        r.Y = 100.0f - r.Y;
        if (r.Op == 19) r.Z = -r.Z;
    }
    return records;
}

TEST_F(LaserJobTest, ALongJobWritesTheBytesOfItsMovesWrittenOneByOne) {
    // Several blocks of records: the lines made ahead, the halves, the block ends and the
    // gathered writes all give the bytes of the single moves. The frame file holds the moved
    // records.
    platform::WriteUserSetting("Laser/Type1/WorkWidth", "1e30");
    platform::WriteUserSetting("Laser/Type1/WorkHeight", "1e30");
    for (int count : {23457, 10000}) {
        const std::vector<TVectorRecord> job = LongJob(count, count > 10000);
        const std::string written = JobToFile(job, 1);
        EXPECT_EQ(CalcErrorCode, 0);
        const std::vector<TVectorRecord> frame = InFrame(job);
        const std::vector<TVectorRecord> stored = test::ReadRecordFile(Path(kLaserFrameFile));
        ASSERT_EQ(stored.size(), frame.size());
        EXPECT_EQ(std::memcmp(stored.data(), frame.data(), frame.size() * sizeof(TVectorRecord)), 0);
        const std::string expected = Lines(JobOneByOne(frame, Path("ONE.TXT")));
        EXPECT_GT(expected.size(), 100000u);
        EXPECT_EQ(written, expected) << count;
    }
}

TEST_F(LaserJobTest, AnInputThatIsTheFrameFileItselfIsMovedWhole) {
    const std::vector<TVectorRecord> job = LongJob(12000, false);
    const std::string fromCopy = JobToFile(job, 1);
    test::WriteRecordFile(Path(kLaserFrameFile), job);
    WriteLaserJob(kLaserFrameFile, Path("OUT.TXT"), 1);
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(Lines(test::ReadFileText(Path("OUT.TXT"))), fromCopy);
    const std::vector<TVectorRecord> frame = InFrame(job);
    const std::vector<TVectorRecord> stored = test::ReadRecordFile(Path(kLaserFrameFile));
    ASSERT_EQ(stored.size(), frame.size());
    EXPECT_EQ(std::memcmp(stored.data(), frame.data(), frame.size() * sizeof(TVectorRecord)), 0);
}

TEST_F(LaserJobTest, AfterAPointOutsideTheFrameFileKeepsTheRestAsItWas) {
    // The point outside lies in the third block; it is moved, the records after it are not.
    std::vector<TVectorRecord> job = LongJob(16000, false);
    job[12345] = Rec(10, 700, 50);
    script::PushBoxAnswer(platform::IDOK);
    test::WriteRecordFile(Path("JOB.TMP"), job);
    std::remove(Path("OUT.TXT").c_str());
    WriteLaserJob("JOB.TMP", Path("OUT.TXT"), 1);
    EXPECT_EQ(CalcErrorCode, 1);
    EXPECT_FALSE(test::PosixFileExists(Path("OUT.TXT")));
    std::vector<TVectorRecord> expected = InFrame(job);
    std::copy(job.begin() + 12346, job.end(), expected.begin() + 12346);
    const std::vector<TVectorRecord> stored = test::ReadRecordFile(Path(kLaserFrameFile));
    ASSERT_EQ(stored.size(), expected.size());
    EXPECT_EQ(std::memcmp(stored.data(), expected.data(), expected.size() * sizeof(TVectorRecord)), 0);
}

TEST_F(LaserJobTest, EscapeInALongJobStopsWithoutTheEndBlock) {
    // The key waits before the first record; the lines of the next block are being made.
    script::SetDeliverOnWait(false);
    script::TypeChar(27);
    script::PushBoxAnswer(platform::IDYES);
    const std::string text = JobToFile(LongJob(30000, false), 1);
    EXPECT_EQ(CalcErrorCode, 1);
    EXPECT_EQ(text.find("EC"), std::string::npos);
    EXPECT_EQ(text.substr(0, 6), "IN\nAP\n");
}

// The file that was there stays as it was, and the write error names it.
TEST_F(LaserJobTest, AFailedWriteInALongJobSetsError102AndSkipsTheEndBlock) {
    test::WriteFileText(Path("OUT.TXT"), "old");
    BeginCommandMessages();
    script::PushBoxAnswer(platform::IDOK);
    platform::InjectFault(platform::FileOp::Write, 1, 112, "OUT.TXT");
    const std::string text = JobToFile(LongJob(30000, false), 1);
    platform::ClearFaults();
    EXPECT_EQ(CalcErrorCode, 102);
    EXPECT_EQ(text.find("EC"), std::string::npos);
    EXPECT_EQ(test::ReadFileText(Path("OUT.TXT")), "old");
    EXPECT_FALSE(test::PosixFileExists(Path("OUT.TXT~")));
    ASSERT_FALSE(script::BoxesShown().empty());
    EXPECT_NE(script::BoxesShown().back().text.find("OUT.TXT"), std::string::npos);
}

// ---- The command and its menu -----------------------------------------------------------------

std::vector<int16_t>& MenuChoices() {
    static std::vector<int16_t> choices;
    return choices;
}

TEST_F(LaserJobTest, TheCommandRunsTheStoredTypeOrTheMenu) {
    test::WriteRecordFile(Path("JOB.TMP"), {Rec(11, 10, 90), Rec(10, 20, 90)});
    // A stored type: straight to the file dialog.
    TOutputSettings s = Stored();
    s.LaserType = 2;
    Store(s);
    script::FileDialogAccept(Path("A.PLT"));
    ExportLaserJob("JOB.TMP");
    EXPECT_NE(Lines(test::ReadFileText(Path("A.PLT"))).find("EO14\nEC\n"), std::string::npos);
    // Out of range: the menu. The clamp form is cancelled, then type 1 is chosen.
    s = Stored();
    s.LaserType = 101;
    Store(s);
    MenuChoices() = {5, 1};
    RunLaserMenuTestSeam = [](TChoiceMenu& menu) {
        menu.Choice = MenuChoices().front();
        MenuChoices().erase(MenuChoices().begin());
    };
    script::TypeChar(27);
    script::FileDialogAccept(Path("B.PLT"));
    ExportLaserJob("JOB.TMP");
    RunLaserMenuTestSeam = nullptr;
    EXPECT_TRUE(MenuChoices().empty());
    EXPECT_NE(Lines(test::ReadFileText(Path("B.PLT"))).find("AX9\nAY4\n"), std::string::npos);
    EXPECT_EQ(+Stored().LaserType, 1);
}

// ---- Forms ------------------------------------------------------------------------------------

TEST_F(LaserJobTest, TheChosenSetIsEditedAndStored) {
    // Set 7 chosen, its laser speed typed over; the other sets stay.
    script::TypeControlLetter('y');
    script::TypeText("7");
    script::TypeChar('\r');  // the form's only field: Enter ends it
    script::TypeControlLetter('y');
    script::TypeText("0.25");
    script::TypeChar('\r');
    script::PressKey(platform::VK_F1);
    ChooseLaserParameterSet();
    const TOutputSettings s = Stored();
    EXPECT_EQ(+s.LastLaserSet, 7);
    EXPECT_FLOAT_EQ(s.LaserSets[6].VL, 0.25f);
    EXPECT_EQ(+s.LaserSets[6].LF, 3000);
    EXPECT_FLOAT_EQ(s.LaserSets[5].VL, 0.5f);
    EXPECT_FLOAT_EQ(s.LaserSets[7].VL, 0.5f);
    // Cancelled at the number: nothing changes.
    script::TypeChar(27);
    ChooseLaserParameterSet();
    EXPECT_EQ(+Stored().LastLaserSet, 7);
}

TEST_F(LaserJobTest, TheInterfaceFormUpperCasesAndClearsTheCharacterDelay) {
    TOutputSettings s = Stored();
    s.OutputCharDelay = 9;
    s.OutputParity = 'N';
    Store(s);
    script::TypeChar('\r');  // file output as it is
    script::TypeControlLetter('y');
    script::TypeText("hpg");
    script::TypeChar('\r');
    script::TypeChar('\r');  // port
    script::TypeChar('\r');  // baud
    script::TypeControlLetter('y');
    script::TypeText("e");
    script::TypeChar('\r');
    script::PressKey(platform::VK_F1);
    EditLaserInterface();
    s = Stored();
    EXPECT_EQ(s.OutputFileExtension.str(), "HPG");
    EXPECT_EQ(s.OutputParity, 'E');
    EXPECT_EQ(s.OutputCharDelay, 0);
    EXPECT_EQ(s.OutputDestination, 'J');
}

}  // namespace
}  // namespace zevo
