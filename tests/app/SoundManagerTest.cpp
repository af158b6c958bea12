/*
 * Plays the game's real sound files through SoundManager on a headless AudioEngine and compares
 * what the manager reports with what the engine reports. Time passes only when frames() steps the
 * director, so a sound that ends or is stopped by id leaves the manager's set after a further
 * frame, not at once. The on/off switches live in UserDefaultEnc, and restart() rebuilds both
 * singletons to see which values were really kept. The fixture gives the tests a temporary data
 * folder and an ended audio engine, so ids and counts from one test do not reach the next.
 */
#include "app/SoundManager.h"

#include "engine/audio/AudioEngine.h"
#include "engine/runtime/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/base/Log.h"
#include "storage/UserDefaultEnc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>

namespace fs = std::filesystem;
using engine::AudioEngine;
using engine::AudioState;

namespace
{

using EffectOperation = int (SoundManager::*)(bool, float);
// The order of the rows matters: the first test plays them from top to bottom and later matches
// files to rows by position. Matching by file name would not do, because "place block" and "clear
// rows" share one file.
const struct
{
    const char* name;
    EffectOperation play;
    const char* file;
} EFFECTS[] = {
    {"click", &SoundManager::playSoundEffectBtnClick, "sounds/buttonclick.mp3"},
    {"game over", &SoundManager::playSoundEffectGameOver, "sounds/gameover.mp3"},
    {"high score", &SoundManager::playSoundEffectHighScore, "sounds/highscore.mp3"},
    {"place block", &SoundManager::playSoundEffectPlaceBlock, "sounds/tile_place2.mp3"},
    {"touched block", &SoundManager::playSoundEffectTouchedBlock, "sounds/tile_pop.mp3"},
    {"return block", &SoundManager::playSoundEffectReturnBlock, "sounds/tile_wind.mp3"},
    {"clear rows", &SoundManager::playSoundEffectClearRows, "sounds/tile_place2.mp3"},
};

class SoundManagerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        engine::setLogLevel(engine::LogLevel::Silent);
        char pattern[] = "/tmp/tilvane-sound-XXXXXX";
        // mkdtemp() replaces the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        engine::FileUtils::getInstance().setWritablePath(dir.string());
        engine::FileUtils::getInstance().setResourceRoot(TILVANE_RESOURCE_DIR);
        engine::Director::getInstance()->reset();
        engine::Director::getInstance()->setHeadless(true); // silent audio on the virtual clock
        AudioEngine::end();
        restart();
    }
    void TearDown() override
    {
        AudioEngine::end();
        engine::Director::getInstance()->reset();
        // The store keeps its file in the temporary folder, so it is closed before the folder is
        // removed.
        engine::KeyValueStore::getInstance().close();
        UserDefaultEnc::resetForTests();
        engine::FileUtils::getInstance().setWritablePath("");
        engine::FileUtils::getInstance().setResourceRoot("");
        fs::remove_all(dir);
    }
    static void restart()
    {
        UserDefaultEnc::resetForTests();
        SoundManager::resetForTests();
    }
    static SoundManager& sound()
    {
        return *SoundManager::getInstance();
    }
    // The clock is virtual: a long sound can be outlasted without waiting for it in real time.
    static void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            engine::Director::getInstance()->mainLoop(engine::Director::DEFAULT_ANIMATION_INTERVAL);
    }
    // Frames of 1/60 s until a sound of `seconds` has surely ended (one frame of margin).
    static int framesToOutlast(float seconds)
    {
        // A length of 0.52 s is 31.2 frames, which rounds up to 32 and becomes 33 with the margin.
        return static_cast<int>(std::ceil(seconds * 60.0f)) + 1;
    }
    fs::path dir;
};

TEST_F(SoundManagerTest, EveryEffectPlaysWhenOnAndNoneWhenOff)
{
    EXPECT_TRUE(sound().getCanPlaySoundEffect());
    EXPECT_TRUE(sound().getCanPlayBackgroundMusic());
    // The map is sorted by id, and that turns it into a list in play order whatever order the
    // sounds end in.
    std::map<int, std::string> filePlayed;
    for (const auto& effect : EFFECTS)
    {
        // Default arguments do not travel with a pointer to member, so both are spelled out here,
        // while the direct calls in the other tests omit them.
        const int id = (sound().*effect.play)(false, 1.0f);
        EXPECT_GE(id, 0) << effect.name << ": its file does not play";
        EXPECT_EQ(sound().getPlayingSoundEffects().count(id), 1u) << effect.name;
        // The engine names the file of a sound when it ends; this listener replaces the manager's.
        AudioEngine::setFinishCallback(id,
                                       [&filePlayed](int ended, const std::string& file) { filePlayed[ended] = file; });
    }
    // The manager's own listeners were replaced above, so the set can only become empty here
    // through stopAllSoundEffect() itself, and it does so before any frame runs.
    sound().stopAllSoundEffect();
    EXPECT_TRUE(sound().getPlayingSoundEffects().empty());
    // The engine reports the stopped sounds during this frame. The callbacks hold a reference to
    // filePlayed, so they have to run before the test returns.
    frames(1);
    // This must be an ASSERT: with fewer entries than rows, the iterator below would run past the
    // end of the map.
    ASSERT_EQ(filePlayed.size(), std::size(EFFECTS));
    auto played = filePlayed.begin(); // ids grow in the order of the plays
    for (const auto& effect : EFFECTS)
        EXPECT_EQ((played++)->second, effect.file) << effect.name;

    sound().setCanPlaySoundEffect(false);
    for (const auto& effect : EFFECTS)
        EXPECT_EQ((sound().*effect.play)(false, 1.0f), -1) << effect.name;
    // The general entry point obeys the switch too. The file is one that played above, so -1
    // cannot mean that it is missing.
    EXPECT_EQ(sound().playSoundEffect("sounds/buttonclick.mp3", false, 1.0f), -1);
    EXPECT_TRUE(sound().getPlayingSoundEffects().empty());

    // The switch is kept across a restart; a missing file gives -1 and records nothing.
    UserDefaultEnc::getInstance()->storingAllStringMap();
    // The rebuilt manager has to read the switch from the settings, so the false below is not a
    // value left in memory.
    restart();
    EXPECT_FALSE(sound().getCanPlaySoundEffect());
    // With effects on again, the -1 that follows is due to the file and not to the switch.
    sound().setCanPlaySoundEffect(true);
    EXPECT_EQ(sound().playSoundEffect("sounds/no_such_sound.mp3", false, 1.0f), -1);
    EXPECT_TRUE(sound().getPlayingSoundEffects().empty());
}

TEST_F(SoundManagerTest, PlayingSetShrinksWhenEffectsEndOrAreStopped)
{
    // The music runs through the whole test as a control: it must stay out of the set of effects
    // and survive stopAllSoundEffect().
    const int music = sound().playBackgroundMusic();
    ASSERT_GE(music, 0);
    const float clickLength = AudioEngine::getDuration("sounds/buttonclick.mp3");
    const float gameOverLength = AudioEngine::getDuration("sounds/gameover.mp3");
    ASSERT_GT(clickLength, 0.0f);
    // framesToOutlast() overshoots by less than two frames, about 0.033 s, so a gap of 0.1 s
    // guarantees that the longer sound is still playing when the click has gone.
    ASSERT_GT(gameOverLength, clickLength + 0.1f) << "the test needs the click to be the shorter sound";

    const int click = sound().playSoundEffectBtnClick();
    const int gameOver = sound().playSoundEffectGameOver();
    EXPECT_EQ(sound().getPlayingSoundEffects(), (std::set<int>{click, gameOver}));
    frames(framesToOutlast(clickLength));
    EXPECT_EQ(sound().getPlayingSoundEffects(), std::set<int>{gameOver}) << "the ended click is still listed";

    // A stop by id leaves the set when the engine reports the end (next frame).
    const int place = sound().playSoundEffectPlaceBlock();
    sound().stopSound(place);
    frames(1);
    EXPECT_EQ(sound().getPlayingSoundEffects(), std::set<int>{gameOver});

    sound().playSoundEffectReturnBlock();
    sound().stopAllSoundEffect();
    EXPECT_TRUE(sound().getPlayingSoundEffects().empty());
    frames(2);
    // The engine no longer knows the id of a stopped sound and answers ERROR for it.
    EXPECT_EQ(AudioEngine::getState(gameOver), AudioState::ERROR);
    EXPECT_EQ(AudioEngine::getState(music), AudioState::PLAYING) << "stopping the effects stopped the music";

    sound().playSoundEffectBtnClick();
    // Unlike stopAllSoundEffect(), this stops the music as well, hence the engine's count of 0
    // below.
    sound().stopAll();
    frames(1);
    EXPECT_TRUE(sound().getPlayingSoundEffects().empty());
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
}

TEST_F(SoundManagerTest, MusicRestartsAsOneLoopAndHonoursItsSwitch)
{
    const int first = sound().playBackgroundMusic();
    const int second = sound().playBackgroundMusic();
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_NE(first, second);
    frames(1);
    // The second call replaced the first music instead of adding to it, so one sound is left and
    // it has the newer id.
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 1);
    EXPECT_EQ(AudioEngine::getState(first), AudioState::ERROR);
    EXPECT_TRUE(AudioEngine::isLoop(second));
    EXPECT_EQ(sound().getMusicAudioId(), second);
    EXPECT_TRUE(sound().getPlayingSoundEffects().empty()) << "music is not an effect";

    // Music off: -1, the id kept, and the music already playing is not touched.
    sound().setCanPlayBackgroundMusic(false);
    EXPECT_EQ(sound().playBackgroundMusic(), -1);
    EXPECT_EQ(sound().getMusicAudioId(), second);
    EXPECT_EQ(AudioEngine::getState(second), AudioState::PLAYING);
    // The fallback passed is true, so false can only be a stored value.
    EXPECT_FALSE(UserDefaultEnc::getInstance()->getBoolForKey(SoundManager::KEY_CAN_PLAY_MUSIC, true));

    // Turning effects off alone does not cut an effect already playing.
    sound().setCanPlaySoundEffect(true);
    const int effect = sound().playSoundEffectGameOver();
    sound().setCanPlaySoundEffect(false);
    frames(1);
    EXPECT_EQ(AudioEngine::getState(effect), AudioState::PLAYING);

    // One method does both: true pauses and false resumes. The music resumes even though its
    // switch is off by now, since the switch is applied when music is started.
    sound().pauseAll(true);
    EXPECT_EQ(AudioEngine::getState(second), AudioState::PAUSED);
    sound().pauseAll(false);
    EXPECT_EQ(AudioEngine::getState(second), AudioState::PLAYING);
}

} // namespace
