/*
 * Checks how sound events become media command strings, using the commands recorded by the
 * platform layer in place of audible output. PlaySoundEvent looks up the event's file in HMedia,
 * opens it under an alias and plays it, while 0 replays and -1 stops whatever CurrentSoundAlias
 * names. SoundMode, that alias and the command record are shared state, so the fixture resets the
 * sounds around each test. Tests call CloseAllSounds between steps to empty the record, which
 * leaves the current alias as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/ProgramState.h"
#include "platform/Script.h"
#include "platform/Sound.h"
#include "support/TestSupport.h"
#include "ui/Sounds.h"
#include "ui/Waits.h"

namespace zevo {
namespace {

using Commands = std::vector<std::string>;

class SoundsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetSounds();
        SoundMode = 2;
        std::filesystem::create_directory(Path("HMedia"));
    }
    void TearDown() override {
        ResetSounds();
        ProgramFolderTest::TearDown();
    }

    // Four header bytes are enough, as the scripted output needs the file to exist and plays
    // nothing.
    void AddSound(const std::string& name) { test::WriteFileBytes(Path("HMedia/") + name, {'R', 'I', 'F', 'F'}); }
    // No separator is put between the two parts, so WorkFolder has to end in one.
    std::string SoundPath(const std::string& name) { return WorkFolder + "HMedia\\" + name; }
    const Commands& Sent() { return platform::MediaCommandsSent(); }
};

TEST_F(SoundsTest, EachEventOpensItsFileUnderItsAliasAndPlaysIt) {
    const struct {
        int16_t event;
        const char* file;
        const char* alias;
    } cases[] = {{10, "StartAuf.wav", "Mid10"},
                 {20, "InfoSFT.wav", "Mid20"},
                 {21, "InfoFanfare.wav", "Mid21"},
                 {30, "EndeBYE.wav", "Mid30"}};
    for (const auto& c : cases) {
        AddSound(c.file);
        // Empties the record, so the comparison below sees this event's two commands alone. Event
        // 10 gives an open of StartAuf.wav under Mid10, then "play Mid10 from 0 notify".
        platform::CloseAllSounds();
        EXPECT_TRUE(PlaySoundEvent(c.event));
        EXPECT_EQ(CurrentSoundAlias, c.alias);
        EXPECT_EQ(Sent(), (Commands{"open \"" + SoundPath(c.file) + "\" alias " + c.alias,
                                    std::string("play ") + c.alias + " from 0 notify"}));
    }
}

TEST_F(SoundsTest, MissingFileKeepsTheEarlierSoundCurrent) {
    AddSound("EndeBYE.wav");
    ASSERT_TRUE(PlaySoundEvent(30));
    platform::CloseAllSounds();
    EXPECT_FALSE(PlaySoundEvent(10));  // "StartAuf.wav" is missing
    EXPECT_TRUE(Sent().empty());
    // The failed event leaves the alias at Mid30, which is why the -1 that follows stops Mid30 and
    // not Mid10.
    EXPECT_EQ(CurrentSoundAlias, "Mid30");
    EXPECT_TRUE(PlaySoundEvent(-1));
    EXPECT_EQ(Sent(), Commands{"Stop Mid30"});
}

TEST_F(SoundsTest, ReplayAndStopNeedASound) {
    EXPECT_FALSE(PlaySoundEvent(0));
    EXPECT_FALSE(PlaySoundEvent(-1));
    EXPECT_TRUE(Sent().empty());

    AddSound("StartAuf.wav");
    ASSERT_TRUE(PlaySoundEvent(10));
    platform::CloseAllSounds();
    // The alias survives CloseAllSounds, so a replay sends its play command without a new open and
    // still returns true.
    EXPECT_TRUE(PlaySoundEvent(0));
    EXPECT_TRUE(PlaySoundEvent(-1));
    EXPECT_EQ(Sent(), (Commands{"play Mid10 from 0 notify", "Stop Mid10"}));
}

TEST_F(SoundsTest, EventsOutsideTheTableDoNothing) {
    // With all four files present, a false result can come only from the number; 11, 22 and 31 lie
    // right beside valid events.
    for (const char* name : {"StartAuf.wav", "InfoSFT.wav", "InfoFanfare.wav", "EndeBYE.wav"}) AddSound(name);
    for (int16_t event : {99, 1, 11, 22, 31, -2, 32767, -32768}) EXPECT_FALSE(PlaySoundEvent(event)) << event;
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(CurrentSoundAlias.empty());
}

TEST_F(SoundsTest, SilentModeSendsNothing) {
    AddSound("StartAuf.wav");
    ASSERT_TRUE(PlaySoundEvent(10));
    platform::CloseAllSounds();
    // Mode 3 holds back replay and stop as well, though Mid10 is still the current alias.
    SoundMode = 3;
    for (int16_t event : {10, 20, 21, 30, 0, -1}) EXPECT_FALSE(PlaySoundEvent(event)) << event;
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(CurrentSoundAlias, "Mid10");
}

TEST_F(SoundsTest, SecondPlayOfAnEventOpensAgainAndPlaysTheOpenSound) {
    AddSound("InfoSFT.wav");
    ASSERT_TRUE(PlaySoundEvent(20));
    ASSERT_TRUE(PlaySoundEvent(20));
    const std::string open = "open \"" + SoundPath("InfoSFT.wav") + "\" alias Mid20";
    // The second open meets an alias already in use, yet the play command is sent all the same.
    EXPECT_EQ(Sent(), (Commands{open, "play Mid20 from 0 notify", open, "play Mid20 from 0 notify"}));
}

TEST_F(SoundsTest, MediaCommandResults) {
    AddSound("InfoSFT.wav");
    EXPECT_EQ(platform::SendMediaCommand("open \"" + SoundPath("InfoSFT.wav") + "\" alias A1"), 0);
    // 289 answers an alias that is already open, compared without regard to case. Further down,
    // 275 answers the absent file, and 263 an alias that is not open: B, whose open failed, and A1
    // after its close.
    EXPECT_EQ(platform::SendMediaCommand("open \"" + SoundPath("InfoSFT.wav") + "\" alias a1"), 289);
    EXPECT_EQ(platform::SendMediaCommand("open \"" + SoundPath("Missing.wav") + "\" alias B"), 275);
    EXPECT_EQ(platform::SendMediaCommand("PLAY a1 from 0 notify"), 0);
    EXPECT_EQ(platform::SendMediaCommand("Stop A1"), 0);
    EXPECT_EQ(platform::SendMediaCommand("play B"), 263);
    EXPECT_EQ(platform::SendMediaCommand("close A1"), 0);
    EXPECT_EQ(platform::SendMediaCommand("stop A1"), 263);
    EXPECT_EQ(platform::SendMediaCommand("seek A1 to start"), 257);
    EXPECT_FALSE(platform::SoundOutputAvailable());  // scripted: never heard
}

}  // namespace
}  // namespace zevo
