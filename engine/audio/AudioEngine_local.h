#pragma once
// The state behind AudioEngine's static interface. Only AudioEngine*.cpp and the audio engine's
// own test include this file.
//
// Bookkeeping of windowed runs: SDL_mixer picks a free channel for every sound and reports each
// sound's end once per play (at its natural end on SDL's audio thread, after a halt on the halting
// thread). Reports are handed to the main-thread queue with the channel number; a FIFO of the ids
// played on each channel tells which sound a report belongs to, even when the channel has been
// reused by the time the report is handled.
//
// Streamed sounds: a looping sound of at least STREAM_MIN_SECONDS that is not cached plays
// through the mixer's single music stream while that stream is free, so that starting the
// background music does not decode it whole (tens of milliseconds before the first frame). Its
// end is reported from the music hook with the id held in streamVoice_ and a generation token.

#include "engine/audio/AudioEngine.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine
{

namespace audio_detail
{
// The director's headless flag at the moment the audio engine starts.
bool isHeadlessRun();
// The scheduler's thread-safe main-thread queue.
void postToMainThread(std::function<void()> job);
// Calls `update(dt)` once per scheduler step with the step's (virtual) dt, until unscheduled.
void scheduleFrameUpdate(std::function<void(float)> update);
void unscheduleFrameUpdate();
// The full path of a sound file through the file search paths; empty when it does not exist.
std::string resolvePath(const std::string& filePath);
// The director's frame counter (constant during one frame).
uint64_t currentFrame();
} // namespace audio_detail

class AudioCore
{
  public:
    struct CachedFile
    {
        Mix_Chunk* chunk = nullptr; // owned
        float duration = 0.0f;      // seconds
    };
    struct Voice
    {
        std::string path;
        Mix_Chunk* chunk = nullptr; // the cache's; null once its file is uncached
        Mix_Music* music = nullptr; // owned, for a streamed sound; null once stopped
        float duration = 0.0f;
        double elapsed = 0.0; // seconds of the current pass
        uint64_t startFrame = 0;
        float volume = 1.0f;
        int channel = -1; // mixer channel; -1 in silent runs
        bool loop = false;
        bool paused = false;
        bool ended = false; // stopped; waits for its finish to be delivered
        AudioEngine::FinishCallback onFinish;
    };

    // Looping sounds this long or longer stream rather than decode whole (when the stream is free).
    static constexpr double STREAM_MIN_SECONDS = 5.0;

    static AudioCore& getInstance();

    bool ensureStarted();
    void end();
    const CachedFile* loadFile(const std::string& filePath);
    int play(const std::string& filePath, bool loop, float volume);
    Voice* findLive(int audioId);
    void stop(int audioId);
    void stopAll();
    void setPaused(int audioId, bool paused);
    void setAllPaused(bool paused);
    void setVolume(int audioId, float volume);
    void setFinishCallback(int audioId, AudioEngine::FinishCallback callback);
    float durationOf(const std::string& filePath);
    bool preload(const std::string& filePath);
    void uncache(const std::string& filePath);
    void uncacheAll();
    AudioState getState(int audioId);
    // One scheduler step: advances positions; ends silent sounds whose length has passed.
    void update(float dt);
    // Removes the voice and calls its finish callback (main thread).
    void finish(int audioId);
    void channelFinished(int channel);
    static void onChannelFinished(int channel);
    static void onMusicFinished();

    std::map<std::string, CachedFile> cache_;
    std::map<int, Voice> voices_;
    std::vector<std::deque<int>> channelQueues_;
    std::atomic<uint32_t> generation_{0};
    // The id of the voice holding the music stream, or -1. Read by the music hook on any thread.
    std::atomic<int> streamVoice_{-1};
    double bytesPerSecond_ = 0.0;
    int nextId_ = 0;
    bool started_ = false;
    bool audible_ = false;
    bool mixerOpen_ = false;

  private:
    AudioCore() = default;
    bool openMixer(bool onDevice);
    void keepUpdating();
    void allocateChannels(int count);
    // The opened stream of `filePath` and its length when it should stream; null otherwise.
    Mix_Music* openStream(const std::string& filePath, double& duration);
    int playStream(const std::string& filePath, Mix_Music* music, double duration, float volume);
    // Halts and frees a voice's stream and frees the stream slot (main thread).
    void releaseStream(Voice& voice);
};

} // namespace engine
