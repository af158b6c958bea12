/*
 * Plays generated silent WAV files through AudioEngine and checks ids, states, times and finish
 * reports. Sounds start through play2d, mostly by way of playTracked, and time moves when frames()
 * passes the director's mainLoop a fixed interval, so headless results depend on frame counts
 * instead of the wall clock. Finish callbacks append to finished_, whose order and length are then
 * compared. Tests of the real mixer end the engine and clear headless mode before the next audio
 * call, because that call starts the engine in the mode it finds. AudioStreamTest also looks
 * inside AudioCore to tell streamed sounds from cached ones.
 */
#include "engine/audio/AudioEngine.h"

#include "engine/audio/AudioEngine_local.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using engine::AudioCore;
using engine::AudioEngine;
using engine::AudioState;
using engine::Director;

namespace
{

// A 16-bit stereo PCM WAV at the mixer's own rate, so its decoded length is exact.
void writeWav(const std::string& path, double seconds)
{
    const uint32_t rate = 44100;
    // Adding 0.5 before the cast rounds to the nearest frame, so a product that lands just under a
    // whole number does not lose one: 0.31 s gives 13671 frames.
    const uint32_t frames = static_cast<uint32_t>(seconds * rate + 0.5);
    // A frame is two channels of two bytes, so 13671 frames take 54684 bytes.
    const uint32_t dataBytes = frames * 4;
    std::ofstream out(path, std::ios::binary);
    // Integers go out as they lie in memory, which matches the little-endian RIFF layout on a
    // little-endian host.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk and
    // 8 of the data header make 36, plus the samples.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    // The format chunk has a 16-byte body: PCM tag 1, two channels, sample rate, bytes per second
    // (44100 * 4 = 176400), bytes per frame and bits per sample.
    u32(16);
    u16(1);
    u16(2);
    u32(rate);
    u32(rate * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    const std::vector<char> silence(dataBytes, 0);
    out.write(silence.data(), static_cast<std::streamsize>(silence.size()));
}

// One finish report as the callback received it. The position in finished_ is the order of the
// reports.
struct Finish
{
    int id;
    std::string path;
};

class AudioEngineTest : public ::testing::Test
{
  protected:
    // 0.31 s: at 60 frames per second it ends during the 19th frame (18.6 frames).
    static constexpr double LENGTH = 0.31;
    // Follows from LENGTH and the frame interval and must change with them. Tests step one frame
    // less to show that the sound still plays, then one more to see it end.
    static constexpr int FRAMES_TO_END = 19;

    void SetUp() override
    {
        // Only the output is silenced: getLoggedProblemCount still rises at this level, and the
        // test of unplayable files relies on that.
        engine::setLogLevel(engine::LogLevel::Silent);
        Director::getInstance()->reset();
        // Set anew for each test, since the mixer tests switch it off and leave it off.
        Director::getInstance()->setHeadless(true);
        AudioEngine::end(); // the next call starts the engine for this run's mode
        // mkdtemp overwrites the six X characters in place, so it needs this writable string and
        // not a literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "tilvane-audio-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        sound_ = (dir_ / "effect.wav").string();
        writeWav(sound_, LENGTH);
    }
    void TearDown() override
    {
        // The engine ends before the directory is removed, because a streamed sound reads from its
        // file while it plays. It also drops callbacks that still point at this fixture.
        AudioEngine::end();
        Director::getInstance()->reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    static void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Director::getInstance()->mainLoop(Director::DEFAULT_ANIMATION_INTERVAL);
    }
    // Starts a sound and records its finish. Setting the callback after play2d returns loses
    // nothing in headless runs, where time moves only inside frames(). The callback captures the
    // fixture, so the engine must not outlive it with sounds still playing.
    int playTracked(const std::string& path, bool loop = false, float volume = 1.0f)
    {
        const int id = AudioEngine::play2d(path, loop, volume);
        AudioEngine::setFinishCallback(id, [this](int finishedId, const std::string& finishedPath) {
            finished_.push_back({finishedId, finishedPath});
        });
        return id;
    }

    std::filesystem::path dir_;
    std::string sound_;
    std::vector<Finish> finished_;
};

TEST_F(AudioEngineTest, SilentSoundEndsAtItsDecodedLengthInVirtualTime)
{
    EXPECT_FALSE(AudioEngine::isAudible());
    // Asked by path before anything plays; the same question is asked by id further down. The
    // tolerance of 1e-4 s is about four sample frames at 44100 Hz.
    EXPECT_NEAR(AudioEngine::getDuration(sound_), LENGTH, 1e-4);
    const int id = playTracked(sound_);
    ASSERT_GE(id, 0);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::PLAYING);
    EXPECT_NEAR(AudioEngine::getDuration(id), LENGTH, 1e-4);

    // 18 frames make 0.300 s, 10 ms short of the end; the next one reaches 0.317 s.
    frames(FRAMES_TO_END - 1);
    EXPECT_TRUE(finished_.empty());
    EXPECT_EQ(AudioEngine::getState(id), AudioState::PLAYING);
    frames(1);
    ASSERT_EQ(finished_.size(), 1u);
    EXPECT_EQ(finished_[0].id, id);
    EXPECT_EQ(finished_[0].path, sound_);
    // ERROR is also what an id gets once its sound is over, so callers cannot tell a finished
    // sound from an id that never existed.
    EXPECT_EQ(AudioEngine::getState(id), AudioState::ERROR);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
    frames(30);
    EXPECT_EQ(finished_.size(), 1u) << "a finish is reported once";
}

TEST_F(AudioEngineTest, SoundStartedInsideAFrameCountsFromThatFrame)
{
    int id = AudioEngine::INVALID_AUDIO_ID;
    // Started from the main-thread queue, i.e. during frame 1.
    frames(1);
    // The preload callback runs inside the following frame, so play2d is called in the middle of a
    // mainLoop pass. It writes to a local by reference, which is still alive then.
    AudioEngine::preload(sound_, [&](bool) { id = playTracked(sound_); });
    frames(1);
    ASSERT_GE(id, 0);
    // The interval of the starting frame must not be charged to the sound. If it were, these 18
    // frames would bring it to 19 and the finish would come one frame early.
    frames(FRAMES_TO_END - 1);
    EXPECT_TRUE(finished_.empty());
    frames(1);
    EXPECT_EQ(finished_.size(), 1u);
}

TEST_F(AudioEngineTest, StopReportsTheFinishOnTheNextFrameNotInsideStop)
{
    const int a = playTracked(sound_);
    const int b = playTracked(sound_);
    const int c = playTracked(sound_);
    EXPECT_NE(a, b);
    // State and playing count change at once, while the callback waits for the next frame.
    AudioEngine::stop(a);
    EXPECT_TRUE(finished_.empty());
    EXPECT_EQ(AudioEngine::getState(a), AudioState::ERROR);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 2);
    AudioEngine::stop(a); // stopping twice reports once
    frames(1);
    ASSERT_EQ(finished_.size(), 1u);
    EXPECT_EQ(finished_[0].id, a);

    // The two remaining sounds are reported in the order they were started, after the earlier
    // report of the first.
    AudioEngine::stopAll();
    frames(1);
    ASSERT_EQ(finished_.size(), 3u);
    EXPECT_EQ(finished_[1].id, b);
    EXPECT_EQ(finished_[2].id, c);
    // Enough frames to carry the stopped sounds past their natural end, where a second report
    // would show up.
    frames(FRAMES_TO_END);
    EXPECT_EQ(finished_.size(), 3u) << "a stopped sound does not end again";
}

TEST_F(AudioEngineTest, LoopNeverEndsAndPauseHoldsThePosition)
{
    const int loop = playTracked(sound_, true);
    const int once = playTracked(sound_);
    EXPECT_TRUE(AudioEngine::isLoop(loop));
    frames(10);
    AudioEngine::pauseAll();
    EXPECT_EQ(AudioEngine::getState(once), AudioState::PAUSED);
    // 100 frames are 1.67 s, more than five times the sound's length, so a position that kept
    // moving during the pause would end it here.
    frames(100);
    EXPECT_TRUE(finished_.empty());
    AudioEngine::resumeAll();
    EXPECT_EQ(AudioEngine::getState(once), AudioState::PLAYING);
    // 10 frames before the pause and 8 after it make 18, one short of the end. The paused frames
    // do not count.
    frames(FRAMES_TO_END - 10 - 1);
    EXPECT_TRUE(finished_.empty());
    frames(1);
    ASSERT_EQ(finished_.size(), 1u);
    EXPECT_EQ(finished_[0].id, once);

    // 3.33 s more take the loop round about ten times. Its time must wrap into the range from 0 up
    // to LENGTH instead of growing.
    frames(200);
    EXPECT_EQ(finished_.size(), 1u);
    EXPECT_EQ(AudioEngine::getState(loop), AudioState::PLAYING);
    const float position = AudioEngine::getCurrentTime(loop);
    EXPECT_GE(position, 0.0f);
    EXPECT_LT(position, static_cast<float>(LENGTH));
}

TEST_F(AudioEngineTest, FinishCallbackMayStartTheNextSound)
{
    std::vector<int> ids;
    // Declared as std::function because the lambda names itself when it installs the callback for
    // the next sound. The size check ends the chain: the first finish sees one id and starts a
    // second sound, the second finish sees two and starts nothing.
    std::function<void(int, const std::string&)> chain = [&](int, const std::string&) {
        if (ids.size() < 2)
        {
            ids.push_back(AudioEngine::play2d(sound_));
            AudioEngine::setFinishCallback(ids.back(), chain);
        }
    };
    ids.push_back(AudioEngine::play2d(sound_));
    AudioEngine::setFinishCallback(ids.back(), chain);
    // 57 frames, while two sounds in a row need about 38, so the second has ended as well by the
    // time its state is read.
    frames(FRAMES_TO_END * 3);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_GE(ids[1], 0);
    EXPECT_EQ(AudioEngine::getState(ids[1]), AudioState::ERROR);
}

TEST_F(AudioEngineTest, UnplayableFilesGiveInvalidIdAndOneLogLine)
{
    const std::string garbage = (dir_ / "noise.mp3").string();
    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is played. The file opens but cannot be decoded.
    std::ofstream(garbage, std::ios::binary) << "this is not a sound";
    const struct
    {
        std::string path;
        bool loop; // a looping play tries the music stream first
    } cases[] = {{(dir_ / "missing.wav").string(), false},
                 {(dir_ / "missing.mp3").string(), true},
                 {garbage, false},
                 {garbage, true},
                 {"", true}};
    for (const auto& c : cases)
    {
        // The counter runs on across cases, so the difference is compared. A looping play that
        // fails as a stream and then as a decoded sound must still log a single line.
        const unsigned before = engine::getLoggedProblemCount();
        EXPECT_EQ(AudioEngine::play2d(c.path, c.loop), AudioEngine::INVALID_AUDIO_ID) << c.path;
        EXPECT_EQ(engine::getLoggedProblemCount() - before, 1u) << c.path;
        // -1 marks the stream as free. A failed attempt must not leave it taken, or later music
        // could not stream.
        EXPECT_EQ(AudioCore::getInstance().streamVoice_.load(), -1) << c.path;
        EXPECT_EQ(AudioEngine::getDuration(c.path), AudioEngine::TIME_UNKNOWN);
    }
    // Calls with an invalid id are harmless.
    AudioEngine::stop(AudioEngine::INVALID_AUDIO_ID);
    AudioEngine::setVolume(12345, 0.5f);
    AudioEngine::setFinishCallback(AudioEngine::INVALID_AUDIO_ID, [](int, const std::string&) { FAIL(); });
    EXPECT_EQ(AudioEngine::getState(AudioEngine::INVALID_AUDIO_ID), AudioState::ERROR);
    // Gives a callback wrongly kept for the invalid id two frames in which to run its FAIL.
    frames(2);
}

TEST_F(AudioEngineTest, PreloadReportsOnTheNextFrameAndUncacheStopsPlayers)
{
    std::vector<bool> results;
    AudioEngine::preload(sound_, [&](bool ok) { results.push_back(ok); });
    AudioEngine::preload((dir_ / "missing.wav").string(), [&](bool ok) { results.push_back(ok); });
    EXPECT_TRUE(results.empty());
    frames(1);
    // Results come in the order of the requests, and a missing file answers with false instead of
    // staying silent.
    EXPECT_EQ(results, (std::vector<bool>{true, false}));

    const int id = playTracked(sound_);
    // Playing sounds use the cached data, so removing it stops them first. The finish still waits
    // for the next frame.
    AudioEngine::uncache(sound_);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::ERROR);
    frames(1);
    EXPECT_EQ(finished_.size(), 1u);
    // Uncached files decode again on demand.
    EXPECT_GE(AudioEngine::play2d(sound_), 0);
    AudioEngine::uncacheAll();
}

TEST_F(AudioEngineTest, VolumeIsClamped)
{
    // Both ways of setting a volume clamp to 0..1: play2d turns 3.0 into 1.0, and setVolume turns
    // -1.0 into 0.0.
    const int id = AudioEngine::play2d(sound_, false, 3.0f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 1.0f);
    AudioEngine::setVolume(id, -1.0f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.0f);
    AudioEngine::setVolume(id, 0.25f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.25f);
}

// Windowed runs mix on the device (SDL's dummy driver here); a halted channel is reported from
// the mixer, possibly after the channel has been reused, and must still name the right sound.
TEST_F(AudioEngineTest, MixerReportsStopsOfReusedChannelsWithTheRightIds)
{
    AudioEngine::end();
    // Must come after end() and before isAudible(), which starts the engine in the mode set here.
    Director::getInstance()->setHeadless(false);
    ASSERT_TRUE(AudioEngine::isAudible()) << "the dummy audio driver should open";
    const int first = playTracked(sound_);
    AudioEngine::stop(first);
    const int second = playTracked(sound_); // takes the freed channel
    AudioEngine::stop(second);
    // No frame runs between these plays and stops, so two finishes are still waiting when the
    // third sound starts. The third loops, so it cannot end by itself in real time before the
    // checks.
    const int third = playTracked(sound_, true);
    frames(1);
    ASSERT_EQ(finished_.size(), 2u);
    EXPECT_EQ(finished_[0].id, first);
    EXPECT_EQ(finished_[1].id, second);
    EXPECT_EQ(AudioEngine::getState(third), AudioState::PLAYING);
    AudioEngine::stopAll();
    frames(1);
    ASSERT_EQ(finished_.size(), 3u);
    EXPECT_EQ(finished_[2].id, third);
}

// The natural end of a mixed sound is reported on SDL's audio thread and must reach the main
// thread's queue. The dummy device plays in real time, so this waits (a 20 ms sound, 2 s at most).
TEST_F(AudioEngineTest, MixerNaturalEndArrivesOnTheMainThread)
{
    AudioEngine::end();
    Director::getInstance()->setHeadless(false);
    const std::string shortSound = (dir_ / "short.wav").string();
    writeWav(shortSound, 0.02);
    ASSERT_TRUE(AudioEngine::isAudible());
    const std::thread::id mainThread = std::this_thread::get_id();
    // A default thread id equals no running thread, so it doubles as "not called yet". The final
    // comparison fails both when the callback never came and when it ran on another thread.
    std::thread::id calledOn;
    const int id = AudioEngine::play2d(shortSound);
    ASSERT_GE(id, 0);
    AudioEngine::setFinishCallback(id, [&](int, const std::string&) { calledOn = std::this_thread::get_id(); });
    for (int i = 0; i < 400 && calledOn == std::thread::id(); ++i)
    {
        // Reports are delivered only while a frame runs; sleeping alone would never bring the
        // callback.
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(calledOn, mainThread);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::ERROR);
}

// Long looping sounds (background music) stream from their file instead of being decoded whole
// before they start; they keep every other behaviour of a looping sound.
class AudioStreamTest : public AudioEngineTest
{
  protected:
    // Long enough to be streamed, while the 0.31 s effect is not. Both files are WAVs, so the
    // length alone makes the difference.
    static constexpr double MUSIC_LENGTH = 6.0;
    void SetUp() override
    {
        // The base creates dir_, so it has to run before the path is built.
        AudioEngineTest::SetUp();
        music_ = (dir_ / "music.wav").string();
        writeWav(music_, MUSIC_LENGTH);
    }
    static bool isCached(const std::string& path)
    {
        return AudioCore::getInstance().cache_.count(path) != 0;
    }
    // Id of the sound that holds the single stream, or -1 when it is free.
    static int streamVoice()
    {
        return AudioCore::getInstance().streamVoice_.load();
    }
    std::string music_;
};

TEST_F(AudioStreamTest, SilentLongLoopStreamsWithItsRealLengthAndLoops)
{
    const int id = playTracked(music_, true);
    ASSERT_GE(id, 0);
    EXPECT_EQ(streamVoice(), id);
    EXPECT_FALSE(isCached(music_)) << "a streamed sound is not decoded whole";
    EXPECT_TRUE(AudioEngine::isLoop(id));
    EXPECT_NEAR(AudioEngine::getDuration(id), MUSIC_LENGTH, 1e-3);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 1);

    // Started between frames, so all 420 frames of 1/60 s count: 7 s, one loop and 1 s.
    frames(420);
    EXPECT_TRUE(finished_.empty());
    EXPECT_EQ(AudioEngine::getState(id), AudioState::PLAYING);
    EXPECT_NEAR(AudioEngine::getCurrentTime(id), 420.0 / 60.0 - MUSIC_LENGTH, 1e-3);

    // Short loops and one-shot plays of the same kind of file still decode into the cache.
    const int shortLoop = AudioEngine::play2d(sound_, true);
    EXPECT_TRUE(isCached(sound_));
    EXPECT_EQ(streamVoice(), id);
    AudioEngine::stop(shortLoop);
    // The short loop was started without a callback, so its stop adds nothing to finished_. An
    // entry here would come from the stream.
    frames(1);
    EXPECT_TRUE(finished_.empty());
}

TEST_F(AudioStreamTest, PauseVolumeStopAndASecondStreamBehaveLikeAnyLoop)
{
    const int id = playTracked(music_, true, 2.0f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 1.0f);
    AudioEngine::setVolume(id, 0.4f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.4f);
    frames(30);
    AudioEngine::pause(id);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::PAUSED);
    const float held = AudioEngine::getCurrentTime(id);
    // 30 frames are 0.5 s; the 6 frames after the resume bring it to 0.6 s, with nothing added by
    // the 100 paused ones.
    EXPECT_NEAR(held, 0.5f, 1e-3);
    frames(100);
    EXPECT_FLOAT_EQ(AudioEngine::getCurrentTime(id), held);
    AudioEngine::resume(id);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::PLAYING);
    frames(6);
    EXPECT_NEAR(AudioEngine::getCurrentTime(id), 0.6f, 1e-3);

    // The one stream is taken: a second long loop decodes whole and plays beside it.
    const int second = playTracked(music_, true);
    ASSERT_GE(second, 0);
    EXPECT_NE(second, id);
    EXPECT_TRUE(isCached(music_));
    EXPECT_EQ(streamVoice(), id);

    AudioEngine::stop(id);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::ERROR);
    EXPECT_EQ(streamVoice(), -1) << "the stream is free as soon as it is stopped";
    EXPECT_TRUE(finished_.empty()) << "no callback inside stop()";
    frames(1);
    ASSERT_EQ(finished_.size(), 1u);
    EXPECT_EQ(finished_[0].id, id);
    EXPECT_EQ(finished_[0].path, music_);

    // A cached file plays from its chunk; once uncached, the next long loop streams again.
    AudioEngine::uncache(music_);
    frames(1);
    ASSERT_EQ(finished_.size(), 2u);
    EXPECT_EQ(finished_[1].id, second);
    const int third = playTracked(music_, true);
    EXPECT_GT(third, second) << "ids are never reused";
    EXPECT_EQ(streamVoice(), third);
    // 380 frames are 6.33 s, longer than the 6 s file, so the new stream passes its end once and
    // must loop without a finish report.
    frames(FRAMES_TO_END * 20);
    EXPECT_EQ(finished_.size(), 2u);
}

TEST_F(AudioStreamTest, UncacheStopAllAndEndStopTheStream)
{
    // Three ways to stop the stream behind one signature. Each must also free it, or the next
    // round would decode the file whole and its stream check would fail.
    const struct
    {
        const char* name;
        std::function<void(const std::string&)> stopper;
    } cases[] = {
        {"uncache", [](const std::string& path) { AudioEngine::uncache(path); }},
        {"uncacheAll", [](const std::string&) { AudioEngine::uncacheAll(); }},
        {"stopAll", [](const std::string&) { AudioEngine::stopAll(); }},
    };
    for (const auto& c : cases)
    {
        finished_.clear();
        const int id = playTracked(music_, true);
        ASSERT_EQ(streamVoice(), id) << c.name;
        c.stopper(music_);
        EXPECT_EQ(streamVoice(), -1) << c.name;
        frames(1);
        ASSERT_EQ(finished_.size(), 1u) << c.name;
        EXPECT_EQ(finished_[0].id, id) << c.name;
    }
    // end() drops a playing stream without a callback; the next start streams again.
    playTracked(music_, true);
    // Removes the report left by the last case, so an entry found after end() could only come from
    // the dropped stream.
    finished_.clear();
    AudioEngine::end();
    frames(2);
    EXPECT_TRUE(finished_.empty());
    EXPECT_GE(playTracked(music_, true), 0);
    EXPECT_GE(streamVoice(), 0);
}

// On the device (SDL's dummy driver) the stream is the mixer's music: it plays, pauses, takes the
// volume, and its halt is reported once, on the next frame.
TEST_F(AudioStreamTest, MixerPlaysTheStreamAsMusic)
{
    AudioEngine::end();
    Director::getInstance()->setHeadless(false);
    ASSERT_TRUE(AudioEngine::isAudible());
    const int id = playTracked(music_, true, 0.5f);
    ASSERT_GE(id, 0);
    EXPECT_FALSE(isCached(music_));
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    // An argument of -1 reads the music volume without changing it. MIX_MAX_VOLUME is 128, so 0.5
    // gives 64 and 0.25 gives 32.
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    AudioEngine::setVolume(id, 0.25f);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 4);
    AudioEngine::pauseAll();
    EXPECT_EQ(Mix_PausedMusic(), 1);
    AudioEngine::resumeAll();
    EXPECT_EQ(Mix_PausedMusic(), 0);
    frames(3);
    EXPECT_TRUE(finished_.empty());

    AudioEngine::stop(id);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_TRUE(finished_.empty());
    frames(2);
    ASSERT_EQ(finished_.size(), 1u);
    EXPECT_EQ(finished_[0].id, id);

    // Streams one after another, and end() while one plays.
    const int next = playTracked(music_, true);
    EXPECT_GT(next, id);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    AudioEngine::end();
    EXPECT_EQ(Mix_PlayingMusic(), 0);
}

TEST_F(AudioEngineTest, GameMusicStreamsWhenBuilt)
{
    const std::string music = std::string(TILVANE_RESOURCE_DIR) + "/sounds/bgm_title.mp3";
    if (!std::filesystem::exists(music))
        GTEST_SKIP() << "resources not built";
    const int id = AudioEngine::play2d(music, true);
    ASSERT_GE(id, 0);
    // Read before the duration is asked by path below, since that call may decode the file into
    // the cache.
    EXPECT_EQ(AudioCore::getInstance().cache_.count(music), 0u);
    const float streamed = AudioEngine::getDuration(id);
    // The header's length is the decoded one.
    EXPECT_NEAR(streamed, AudioEngine::getDuration(music), 0.05f);
    EXPECT_GT(streamed, 5.0f);
}

TEST_F(AudioEngineTest, GameSoundsDecodeWhenBuilt)
{
    const std::string click = std::string(TILVANE_RESOURCE_DIR) + "/sounds/buttonclick.mp3";
    if (!std::filesystem::exists(click))
        GTEST_SKIP() << "resources not built";
    // Only a range is checked, because the exact length belongs to the resource. Unlike the
    // generated WAVs, this exercises MP3 decoding.
    const float length = AudioEngine::getDuration(click);
    EXPECT_GT(length, 0.0f);
    EXPECT_LT(length, 0.6f);
}

} // namespace
