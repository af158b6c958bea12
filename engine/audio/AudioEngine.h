#pragma once
// The engine's audio engine: plays sound files by path and names each playing sound by an id.
//
// Two ways of running, chosen at first use and kept for the process:
//  - Windowed: SDL_mixer on the audio device (WAV, MP3 through mpg123, OGG...). Every file is
//    decoded whole once into a cached chunk and mixed on any free channel, except a long looping
//    sound (5 s or more, such as background music) that is not cached: it streams from its file
//    through the mixer's one music stream while that is free, so starting it costs no decode.
//  - Silent: when the director is headless (or no audio device can be opened). Files are still
//    decoded once (a streamed sound's length is read from its file), so every sound keeps its
//    real length, but nothing is heard: a sound's position advances with the scheduler's dt (the
//    virtual clock of a headless run), so a sound of 0.29 s started at game time t ends at the
//    first frame at or after t + 0.29 s. No real time is used.
//
// Finish callbacks: a callback set for an id is called exactly once, on the main thread, when the
// sound ends for any reason: it played to its end, or it was stopped (stop, stopAll, uncache of its
// file, end). Holders that track playing ids (the game's SoundManager) therefore drop an id
// however its sound ended. A callback of a stop never runs inside stop() itself; it comes from the
// main-thread queue on the next frame, so a callback may call back into the audio engine. A looping
// sound never ends by itself. Ids are never reused within a process.
//
// Threading: every function is for the main thread. SDL's audio thread only hands finished
// channels over to the scheduler's main-thread queue.
// Errors: a file that is missing or cannot be decoded logs one "AUDIO" line and gives
// INVALID_AUDIO_ID (play2d), -1.0f (durations), false (preload callback); other calls with an id
// that is not playing do nothing.

#include <functional>
#include <string>

namespace engine
{

enum class AudioState
{
    ERROR = -1,       // no such sound (never started, already ended, or -1)
    INITIALIZING = 0, // reserved: sounds are decoded before play2d returns, so never reported
    PLAYING = 1,
    PAUSED = 2,
};

class AudioEngine
{
  public:
    static constexpr int INVALID_AUDIO_ID = -1;
    static constexpr float TIME_UNKNOWN = -1.0f;

    // (audio id, file path as given to play2d).
    using FinishCallback = std::function<void(int, const std::string&)>;

    // Starts `filePath` (resolved through the file search paths when relative) at `volume`
    // (0..1, clamped), repeating forever when `loop`. Returns the new sound's id (>= 0), or
    // INVALID_AUDIO_ID when the file cannot be played (one log line) or no channel is free.
    static int play2d(const std::string& filePath, bool loop = false, float volume = 1.0f);

    // Sets (replaces) the callback called once when sound `audioId` ends; an empty function
    // clears it. Ignored for an id that is not playing.
    static void setFinishCallback(int audioId, FinishCallback callback);

    // Ends one sound / every sound now; each ended sound's finish callback comes on the next frame.
    static void stop(int audioId);
    static void stopAll();

    // Pausing keeps a sound's position; a paused sound does not advance and does not end.
    static void pause(int audioId);
    static void resume(int audioId);
    // Pauses every playing sound / resumes every paused sound (the app going to the background
    // and coming back).
    static void pauseAll();
    static void resumeAll();

    // Volume of one sound, 0..1 (clamped). getVolume gives 0 for an id that is not playing.
    static void setVolume(int audioId, float volume);
    static float getVolume(int audioId);
    static bool isLoop(int audioId);

    // Length in seconds of a playing sound's file / of a file (decoding and caching it when it is
    // not cached yet). TIME_UNKNOWN when the id is not playing or the file cannot be decoded.
    static float getDuration(int audioId);
    static float getDuration(const std::string& filePath);
    // Seconds played of the current pass of a sound (a looping sound restarts at 0), or
    // TIME_UNKNOWN for an id that is not playing. Exact in silent runs; in windowed runs it follows
    // the frames, not the device.
    static float getCurrentTime(int audioId);
    static AudioState getState(int audioId);
    // Number of sounds started and not yet ended (playing or paused).
    static int getPlayingAudioCount();

    // Decodes `filePath` into the cache ahead of use. `callback(ok)` (may be empty) is called on
    // the main thread from the next frame's queue, never inside preload(); ok is false when the
    // file cannot be decoded (one log line).
    static void preload(const std::string& filePath, std::function<void(bool)> callback = {});
    // Drops one / every cached file. Sounds still playing the file are stopped first.
    static void uncache(const std::string& filePath);
    static void uncacheAll();

    // True when sounds are heard (SDL_mixer on a device), false in silent runs. Starts the engine.
    static bool isAudible();

    // Stops every sound, drops the cache and releases the audio device. Pending finish callbacks
    // are dropped, not called. The next call starts the engine again, in the mode the director's
    // headless flag then gives. Call it at the end of the application, before SDL_Quit; tests call
    // it to start each case from a clean engine.
    static void end();

    AudioEngine() = delete;
};

} // namespace engine
