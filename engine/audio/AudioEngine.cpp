#include "engine/audio/AudioEngine.h"

#include "engine/audio/AudioEngine_local.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Scheduler.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace engine
{

namespace
{

constexpr const char* TAG = "AUDIO";
constexpr int MIXER_FREQUENCY = 44100;
constexpr int MIXER_CHANNELS_OUT = 2;
constexpr int MIXER_BUFFER_FRAMES = 1024;
// A silent run's mixer sits on SDL's dummy device, whose thread sleeps one buffer's length between
// callbacks; closing the device (SDL_Quit at the end of the run) waits for that sleep. A short
// buffer (about 1.5 ms) keeps every headless run's end from waiting tens of milliseconds on it; its
// callbacks mix nothing.
constexpr int SILENT_BUFFER_FRAMES = 64;
constexpr int INITIAL_CHANNELS = 32;
constexpr int MAX_CHANNELS = 256;

float clampVolume(float volume)
{
    return std::clamp(volume, 0.0f, 1.0f);
}

// Rounds to the nearest mixer step instead of truncating: with a maximum of 128, 0.7 gives 89.6,
// then 90.1 after adding a half, so 90 rather than 89.
int toMixerVolume(float volume)
{
    return static_cast<int>(clampVolume(volume) * static_cast<float>(MIX_MAX_VOLUME) + 0.5f);
}

// Scheduling, the isScheduled check and unscheduling must all use this key with a null target, or
// the update could not be found again.
constexpr const char* UPDATE_KEY = "engine.AudioEngine.update";

// Captured on the main thread when the engine starts, so that SDL's audio thread never has to
// reach the director.
std::atomic<Scheduler*> mainScheduler{nullptr};

} // namespace

namespace audio_detail
{

bool isHeadlessRun()
{
    return Director::getInstance()->isHeadless();
}

// Jobs are dropped while no scheduler has been captured, that is, before the first
// scheduleFrameUpdate.
void postToMainThread(std::function<void()> job)
{
    if (Scheduler* scheduler = mainScheduler.load())
        scheduler->performFunctionInMainThread(std::move(job));
}

// Also refreshes the scheduler that postToMainThread uses, so it has to run before any report or
// callback is posted. An interval of 0 with FOREVER repeats the update on every step.
void scheduleFrameUpdate(std::function<void(float)> update)
{
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    mainScheduler.store(scheduler);
    // Re-checked at every play: a director reset drops every scheduled call.
    if (!scheduler->isScheduled(UPDATE_KEY, nullptr))
        scheduler->schedule(std::move(update), nullptr, 0.0f, Scheduler::FOREVER, 0.0f, UPDATE_KEY);
}

void unscheduleFrameUpdate()
{
    Director::getInstance()->getScheduler()->unschedule(UPDATE_KEY, nullptr);
}

std::string resolvePath(const std::string& filePath)
{
    return FileUtils::getInstance().fullPathForFilename(filePath);
}

uint64_t currentFrame()
{
    return Director::getInstance()->getTotalFrames();
}

} // namespace audio_detail

AudioCore& AudioCore::getInstance()
{
    // Never destroyed: SDL's audio thread may still report a channel while the process exits.
    static AudioCore* instance = new AudioCore();
    return *instance;
}

// Sets started_ before opening anything, so a failed opening is not retried on each call; only
// end() allows another attempt. The result is true even when no mixer opened, so callers that need
// decoding check mixerOpen_ themselves.
bool AudioCore::ensureStarted()
{
    if (started_)
        return true;
    started_ = true;
    audible_ = !audio_detail::isHeadlessRun();
    // A failed device opening falls back to the dummy driver, which still lets files decode and
    // gives sounds their lengths. If that fails as well, mixerOpen_ stays false and loadFile
    // refuses every file.
    if (!openMixer(audible_) && audible_)
    {
        ENGINE_LOG_WARN(TAG, "no audio device (%s); sounds are silent", SDL_GetError());
        audible_ = false;
        openMixer(false);
    }
    keepUpdating();
    return true;
}

void AudioCore::keepUpdating()
{
    audio_detail::scheduleFrameUpdate([](float dt) { AudioCore::getInstance().update(dt); });
}

bool AudioCore::openMixer(bool onDevice)
{
    if (!onDevice)
    {
        // Silent runs decode through the mixer but must never reach a real device.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    }
    const int initialised = SDL_InitSubSystem(SDL_INIT_AUDIO);
    if (!onDevice)
        SDL_ResetHint(SDL_HINT_AUDIODRIVER); // only this opening is forced
    if (initialised != 0)
        return false;
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    const int bufferFrames = onDevice ? MIXER_BUFFER_FRAMES : SILENT_BUFFER_FRAMES;
    if (Mix_OpenAudio(MIXER_FREQUENCY, MIX_DEFAULT_FORMAT, MIXER_CHANNELS_OUT, bufferFrames) != 0)
    {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    mixerOpen_ = true;
    int frequency = 0;
    int channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    bytesPerSecond_ = static_cast<double>(frequency) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
    if (onDevice)
    {
        allocateChannels(INITIAL_CHANNELS);
        Mix_ChannelFinished(&AudioCore::onChannelFinished);
        Mix_HookMusicFinished(&AudioCore::onMusicFinished);
    }
    return true;
}

// Keeps one id queue per mixer channel. The size of channelQueues_ doubles as the current channel
// count when play decides whether to grow.
void AudioCore::allocateChannels(int count)
{
    Mix_AllocateChannels(count);
    channelQueues_.resize(static_cast<size_t>(count));
}

// Tears down in dependency order: hooks come off, playback halts, then music and chunks are freed,
// and only then does the mixer close. Finish callbacks go away with voices_ uncalled. nextId_ is
// left alone, so ids from before a restart cannot match later sounds.
void AudioCore::end()
{
    if (!started_)
        return;
    // Stale reports from the audio thread and stale queued jobs check the generation and drop out.
    generation_.fetch_add(1);
    if (mixerOpen_)
    {
        Mix_ChannelFinished(nullptr);
        Mix_HookMusicFinished(nullptr);
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& entry : voices_)
            if (entry.second.music != nullptr)
                Mix_FreeMusic(entry.second.music);
        for (auto& entry : cache_)
            Mix_FreeChunk(entry.second.chunk);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    cache_.clear();
    voices_.clear();
    channelQueues_.clear();
    streamVoice_.store(-1);
    audio_detail::unscheduleFrameUpdate();
    mixerOpen_ = false;
    started_ = false;
    audible_ = false;
}

// Returns the cached entry, decoding the file on first request. The pointer stays valid until that
// entry is erased, since map nodes do not move when others are added. Failures are not cached, so
// a later call tries the file again.
const AudioCore::CachedFile* AudioCore::loadFile(const std::string& filePath)
{
    ensureStarted();
    auto found = cache_.find(filePath);
    if (found != cache_.end())
        return &found->second;
    if (!mixerOpen_)
    {
        ENGINE_LOG_WARN(TAG, "cannot decode \"%s\": audio is not available", filePath.c_str());
        return nullptr;
    }
    const std::string fullPath = audio_detail::resolvePath(filePath);
    if (fullPath.empty())
    {
        // Asked for at every play: the player's log names it once.
        logMessage(isFirstReport("sound " + filePath) ? LogLevel::Warning : LogLevel::Debug, TAG,
                   "sound file \"%s\" not found", filePath.c_str());
        return nullptr;
    }
    // The final 1 makes the mixer close the file handle itself, whether or not decoding succeeds.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromFile(fullPath.c_str(), "rb"), 1);
    if (chunk == nullptr)
    {
        ENGINE_LOG_WARN(TAG, "cannot decode \"%s\": %s", fullPath.c_str(), Mix_GetError());
        return nullptr;
    }
    CachedFile file;
    file.chunk = chunk;
    // The chunk is already converted to the mixer's output format, so its byte length gives the
    // time: 88200 bytes at 176400 per second is 0.5 s.
    file.duration = bytesPerSecond_ > 0.0 ? static_cast<float>(chunk->alen / bytesPerSecond_) : 0.0f;
    return &cache_.emplace(filePath, file).first->second;
}

// Hands back an opened stream only when the slot is free, the file is not cached and its length
// reaches STREAM_MIN_SECONDS. Each null result sends play on to the chunk path, so a refusal here
// is not a failed play. The caller takes ownership of the returned music.
Mix_Music* AudioCore::openStream(const std::string& filePath, double& duration)
{
    if (!mixerOpen_ || streamVoice_.load() >= 0 || cache_.count(filePath) != 0)
        return nullptr;
    const std::string fullPath = audio_detail::resolvePath(filePath);
    if (fullPath.empty())
        return nullptr; // loadFile reports it
    Mix_Music* music = Mix_LoadMUS(fullPath.c_str());
    if (music == nullptr)
        return nullptr; // loadFile tries it as a chunk and reports it when that fails too
    // From the file's header or an index scan, not a decode; unknown (-1) lengths do not stream,
    // as a silent run needs the real length to place a loop's position.
    duration = Mix_MusicDuration(music);
    if (duration < STREAM_MIN_SECONDS)
    {
        Mix_FreeMusic(music);
        return nullptr;
    }
    return music;
}

// Takes ownership of music: it either moves into the new voice or is freed here when playback
// fails. A failed play still uses up its id.
int AudioCore::playStream(const std::string& filePath, Mix_Music* music, double duration, float volume)
{
    Voice voice;
    voice.startFrame = audio_detail::currentFrame();
    voice.path = filePath;
    voice.music = music;
    voice.duration = static_cast<float>(duration);
    voice.loop = true;
    voice.volume = clampVolume(volume);
    const int id = nextId_++;
    // Set before playing: the hook may report this play as soon as it starts.
    streamVoice_.store(id);
    if (audible_)
    {
        Mix_VolumeMusic(toMixerVolume(voice.volume));
        // The -1 repeats without end, matching voice.loop.
        if (Mix_PlayMusic(music, -1) != 0)
        {
            ENGINE_LOG_WARN(TAG, "cannot play \"%s\": %s", filePath.c_str(), Mix_GetError());
            streamVoice_.store(-1);
            Mix_FreeMusic(music);
            return AudioEngine::INVALID_AUDIO_ID;
        }
    }
    // Silent runs hold the opened stream without playing it, so they take the same paths.
    voices_.emplace(id, std::move(voice));
    return id;
}

// Does nothing for a voice without music, so stop and finish can both call it for the same sound.
// The slot is given up last: the music hook may run inside the halt and reads streamVoice_ to
// learn which sound ended.
void AudioCore::releaseStream(Voice& voice)
{
    if (voice.music == nullptr)
        return;
    if (audible_)
        Mix_HaltMusic();
    Mix_FreeMusic(voice.music);
    voice.music = nullptr;
    streamVoice_.store(-1);
}

int AudioCore::play(const std::string& filePath, bool loop, float volume)
{
    // Must come before openStream, which refuses to stream while the mixer is closed.
    ensureStarted();
    if (loop)
    {
        double duration = 0.0;
        if (Mix_Music* music = openStream(filePath, duration))
        {
            keepUpdating();
            return playStream(filePath, music, duration, volume);
        }
    }
    // Reached by one-shot sounds and by loops that openStream turned down, such as short, cached
    // or second simultaneous ones.
    const CachedFile* file = loadFile(filePath);
    if (file == nullptr)
        return AudioEngine::INVALID_AUDIO_ID;
    keepUpdating();

    Voice voice;
    voice.startFrame = audio_detail::currentFrame();
    voice.path = filePath;
    voice.chunk = file->chunk;
    voice.duration = file->duration;
    voice.loop = loop;
    voice.volume = clampVolume(volume);
    if (audible_)
    {
        int channel = Mix_PlayChannel(-1, file->chunk, loop ? -1 : 0);
        // A negative channel usually means all are busy, so the pool doubles and the play is tried
        // once more: 32, 64, 128, then 256, where growth stops.
        if (channel < 0 && static_cast<int>(channelQueues_.size()) < MAX_CHANNELS)
        {
            allocateChannels(std::min(MAX_CHANNELS, static_cast<int>(channelQueues_.size()) * 2));
            channel = Mix_PlayChannel(-1, file->chunk, loop ? -1 : 0);
        }
        if (channel < 0)
        {
            ENGINE_LOG_WARN(TAG, "cannot play \"%s\": %s", filePath.c_str(), Mix_GetError());
            return AudioEngine::INVALID_AUDIO_ID;
        }
        // Mixer volume belongs to the channel and outlasts a sound, so it is set at every play;
        // otherwise the previous sound's level would carry over.
        Mix_Volume(channel, toMixerVolume(voice.volume));
        voice.channel = channel;
    }
    const int id = nextId_++;
    // Pushing the id after playback began is early enough even for a very short sound, because its
    // end report waits in the main-thread queue until this call has returned.
    if (voice.channel >= 0)
        channelQueues_[static_cast<size_t>(voice.channel)].push_back(id);
    voices_.emplace(id, std::move(voice));
    return id;
}

// Hides voices that are stopped but still await their finish, so queries and changes treat them as
// gone although they remain in voices_.
AudioCore::Voice* AudioCore::findLive(int audioId)
{
    auto found = voices_.find(audioId);
    if (found == voices_.end() || found->second.ended)
        return nullptr;
    return &found->second;
}

void AudioCore::stop(int audioId)
{
    Voice* voice = findLive(audioId);
    if (voice == nullptr)
        return;
    // Marked first so that a repeated stop finds no live voice and posts no second finish.
    voice->ended = true;
    // A streamed sound's halt may or may not reach the music hook; its finish is posted below
    // either way, and a second report of the same id finds nothing.
    releaseStream(*voice);
    if (voice->channel >= 0)
    {
        // The mixer reports the halted channel through onChannelFinished, which finishes the voice.
        Mix_HaltChannel(voice->channel);
        return;
    }
    // Only silent and streamed voices get here. The job carries the id and not a pointer, as the
    // voice may be erased before it runs, and the generation check skips it after an end().
    const uint32_t generation = generation_.load();
    audio_detail::postToMainThread([audioId, generation] {
        AudioCore& core = AudioCore::getInstance();
        if (core.generation_.load() == generation)
            core.finish(audioId);
    });
}

void AudioCore::stopAll()
{
    std::vector<int> ids;
    for (const auto& entry : voices_)
        if (!entry.second.ended)
            ids.push_back(entry.first);
    for (int id : ids)
        stop(id);
}

// Returns early when the state already matches, so repeated pauses are harmless. The flag is also
// what stops update from advancing the position, which is all that pausing means in a silent run.
void AudioCore::setPaused(int audioId, bool paused)
{
    Voice* voice = findLive(audioId);
    if (voice == nullptr || voice->paused == paused)
        return;
    voice->paused = paused;
    if (voice->music != nullptr && audible_)
    {
        if (paused)
            Mix_PauseMusic();
        else
            Mix_ResumeMusic();
    }
    if (voice->channel >= 0)
    {
        if (paused)
            Mix_Pause(voice->channel);
        else
            Mix_Resume(voice->channel);
    }
}

// Keeps no record of who paused what: resuming all also wakes sounds that had been paused one by
// one.
void AudioCore::setAllPaused(bool paused)
{
    for (auto& entry : voices_)
        if (!entry.second.ended)
            setPaused(entry.first, paused);
}

void AudioCore::setVolume(int audioId, float volume)
{
    Voice* voice = findLive(audioId);
    if (voice == nullptr)
        return;
    voice->volume = clampVolume(volume);
    if (voice->music != nullptr && audible_)
        Mix_VolumeMusic(toMixerVolume(voice->volume));
    if (voice->channel >= 0)
        Mix_Volume(voice->channel, toMixerVolume(voice->volume));
}

// A sound already stopped but not yet finished keeps the callback it had; a new one is ignored.
void AudioCore::setFinishCallback(int audioId, AudioEngine::FinishCallback callback)
{
    if (Voice* voice = findLive(audioId))
        voice->onFinish = std::move(callback);
}

// Decoding puts the file in the cache, so a later looping play of it uses the cached chunk and
// does not stream. preload has the same effect.
float AudioCore::durationOf(const std::string& filePath)
{
    const CachedFile* file = loadFile(filePath);
    return file != nullptr ? file->duration : AudioEngine::TIME_UNKNOWN;
}

bool AudioCore::preload(const std::string& filePath)
{
    return loadFile(filePath) != nullptr;
}

void AudioCore::uncache(const std::string& filePath)
{
    // A streamed sound of the file holds no cached data, but stops like any player of the file.
    for (auto& entry : voices_)
        if (entry.second.music != nullptr && entry.second.path == filePath)
            stop(entry.first);
    auto found = cache_.find(filePath);
    if (found == cache_.end())
        return;
    // Visits ended voices too. stop ignores them, but their chunk pointer must still be cleared
    // before the memory is freed.
    for (auto& entry : voices_)
    {
        if (entry.second.chunk == found->second.chunk)
        {
            stop(entry.first);
            entry.second.chunk = nullptr;
        }
    }
    // Frees after the halts above, so no channel still mixes the chunk.
    Mix_FreeChunk(found->second.chunk);
    cache_.erase(found);
}

void AudioCore::uncacheAll()
{
    // Streamed files have no cache entry, so the loop over cache_ below would miss them.
    for (auto& entry : voices_)
        if (entry.second.music != nullptr)
            stop(entry.first);
    while (!cache_.empty())
        uncache(cache_.begin()->first);
}

// Advances positions in voices_ and only collects the ids that ran out, since finish erases from
// the map and its callbacks may start or stop sounds, which would break a running iteration.
void AudioCore::update(float dt)
{
    const uint64_t frame = audio_detail::currentFrame();
    std::vector<int> ended;
    for (auto& entry : voices_)
    {
        Voice& voice = entry.second;
        // A sound started earlier in this frame starts at this frame's time.
        if (voice.ended || voice.paused || voice.startFrame == frame)
            continue;
        voice.elapsed += static_cast<double>(dt);
        if (voice.loop)
        {
            // Wraps the position into the current pass: at 5.99 s of a 6 s loop, a 0.02 s step
            // gives 0.01 s. The check avoids a division by zero, which would turn the position
            // into NaN.
            if (voice.duration > 0.0f)
                voice.elapsed = std::fmod(voice.elapsed, static_cast<double>(voice.duration));
            continue;
        }
        // Windowed sounds end when the mixer says so; silent ones when their length has passed.
        if (voice.channel >= 0)
            voice.elapsed = std::min(voice.elapsed, static_cast<double>(voice.duration));
        else if (voice.elapsed >= static_cast<double>(voice.duration))
        {
            voice.ended = true;
            ended.push_back(entry.first);
        }
    }
    for (int id : ended)
        finish(id);
}

// Both the callback and the path are moved out and the voice erased before the call, so the
// callback may freely play, stop or even end the engine. An unknown id is ignored, which absorbs
// duplicate reports.
void AudioCore::finish(int audioId)
{
    auto found = voices_.find(audioId);
    if (found == voices_.end())
        return;
    releaseStream(found->second); // a stream that ended by itself
    AudioEngine::FinishCallback callback = std::move(found->second.onFinish);
    const std::string path = std::move(found->second.path);
    voices_.erase(found);
    if (callback)
        callback(audioId, path);
}

void AudioCore::onChannelFinished(int channel)
{
    // SDL's audio thread (natural end) or the halting thread: only hand the report over.
    AudioCore& core = getInstance();
    const uint32_t generation = core.generation_.load();
    audio_detail::postToMainThread([channel, generation] {
        AudioCore& self = AudioCore::getInstance();
        if (self.generation_.load() == generation)
            self.channelFinished(channel);
    });
}

void AudioCore::onMusicFinished()
{
    // SDL's audio thread (natural end) or the halting thread: only hand the report over.
    AudioCore& core = getInstance();
    // The id is read now, not in the job, because another stream may hold the slot by the time the
    // job runs.
    const int audioId = core.streamVoice_.load();
    const uint32_t generation = core.generation_.load();
    if (audioId < 0)
        return;
    audio_detail::postToMainThread([audioId, generation] {
        AudioCore& self = AudioCore::getInstance();
        if (self.generation_.load() == generation)
            self.finish(audioId);
    });
}

// If sound 7 is halted and sound 9 starts on the same channel before the report is handled, the
// queue holds 7, 9 and the first report finishes 7.
void AudioCore::channelFinished(int channel)
{
    // Each play on a channel is reported exactly once, in order, so the oldest id is the one that
    // ended even when the channel has been reused since.
    if (channel < 0 || static_cast<size_t>(channel) >= channelQueues_.size())
        return;
    auto& queue = channelQueues_[static_cast<size_t>(channel)];
    if (queue.empty())
        return;
    const int id = queue.front();
    queue.pop_front();
    finish(id);
}

// Gives ERROR as soon as a sound is stopped, even before its finish callback has run.
AudioState AudioCore::getState(int audioId)
{
    const Voice* voice = findLive(audioId);
    if (voice == nullptr)
        return AudioState::ERROR;
    return voice->paused ? AudioState::PAUSED : AudioState::PLAYING;
}

// ---------------------------------------------------------------------------------------------
// Public interface.

int AudioEngine::play2d(const std::string& filePath, bool loop, float volume)
{
    return AudioCore::getInstance().play(filePath, loop, volume);
}

void AudioEngine::setFinishCallback(int audioId, FinishCallback callback)
{
    AudioCore::getInstance().setFinishCallback(audioId, std::move(callback));
}

void AudioEngine::stop(int audioId)
{
    AudioCore::getInstance().stop(audioId);
}

void AudioEngine::stopAll()
{
    AudioCore::getInstance().stopAll();
}

void AudioEngine::pause(int audioId)
{
    AudioCore::getInstance().setPaused(audioId, true);
}

void AudioEngine::resume(int audioId)
{
    AudioCore::getInstance().setPaused(audioId, false);
}

void AudioEngine::pauseAll()
{
    AudioCore::getInstance().setAllPaused(true);
}

void AudioEngine::resumeAll()
{
    AudioCore::getInstance().setAllPaused(false);
}

void AudioEngine::setVolume(int audioId, float volume)
{
    AudioCore::getInstance().setVolume(audioId, volume);
}

float AudioEngine::getVolume(int audioId)
{
    const AudioCore::Voice* voice = AudioCore::getInstance().findLive(audioId);
    return voice != nullptr ? voice->volume : 0.0f;
}

bool AudioEngine::isLoop(int audioId)
{
    const AudioCore::Voice* voice = AudioCore::getInstance().findLive(audioId);
    return voice != nullptr && voice->loop;
}

float AudioEngine::getDuration(int audioId)
{
    const AudioCore::Voice* voice = AudioCore::getInstance().findLive(audioId);
    return voice != nullptr ? voice->duration : TIME_UNKNOWN;
}

float AudioEngine::getDuration(const std::string& filePath)
{
    return AudioCore::getInstance().durationOf(filePath);
}

float AudioEngine::getCurrentTime(int audioId)
{
    const AudioCore::Voice* voice = AudioCore::getInstance().findLive(audioId);
    return voice != nullptr ? static_cast<float>(voice->elapsed) : TIME_UNKNOWN;
}

AudioState AudioEngine::getState(int audioId)
{
    return AudioCore::getInstance().getState(audioId);
}

// Counts by the ended flag because voices_ also holds stopped sounds awaiting their finish. It
// does not start the engine.
int AudioEngine::getPlayingAudioCount()
{
    int count = 0;
    for (const auto& entry : AudioCore::getInstance().voices_)
        if (!entry.second.ended)
            ++count;
    return count;
}

void AudioEngine::preload(const std::string& filePath, std::function<void(bool)> callback)
{
    // Loading also starts the engine if needed, which captures the scheduler that the callback is
    // posted to. Decoding itself happens right here, blocking the caller.
    const bool ok = AudioCore::getInstance().preload(filePath);
    if (callback)
        audio_detail::postToMainThread([callback = std::move(callback), ok] { callback(ok); });
}

void AudioEngine::uncache(const std::string& filePath)
{
    AudioCore::getInstance().uncache(filePath);
}

void AudioEngine::uncacheAll()
{
    AudioCore::getInstance().uncacheAll();
}

bool AudioEngine::isAudible()
{
    AudioCore& core = AudioCore::getInstance();
    core.ensureStarted();
    return core.audible_;
}

void AudioEngine::end()
{
    AudioCore::getInstance().end();
}

} // namespace engine
