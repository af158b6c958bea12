#pragma once
// Background music and sound effects on the engine's audio engine, with the two switches kept in
// the settings store ("can_play_music", "can_play_sound_effect", both true when absent) and the
// set of effect sounds still playing, so that all of them can be stopped at once.
//
// Audio ids: >= 0 name a sound, -1 means none. An effect's id stays in the playing set until the
// audio engine reports that the sound ended (by itself or stopped), or until stopAllSoundEffect /
// stopAll empty the set.
// Process-wide singleton, created on first use, never destroyed; main thread only (the audio
// engine reports finished sounds on the main thread).

#include <functional>
#include <set>
#include <string>

class SoundManager
{
  public:
    static constexpr const char* KEY_CAN_PLAY_MUSIC = "can_play_music";
    static constexpr const char* KEY_CAN_PLAY_SOUND_EFFECT = "can_play_sound_effect";

    static SoundManager* getInstance();

    bool getCanPlayBackgroundMusic() const;
    bool getCanPlaySoundEffect() const;
    // Set the switch and store it in the settings store; no sound is started or stopped.
    void setCanPlayBackgroundMusic(bool canPlay);
    void setCanPlaySoundEffect(bool canPlay);

    // With music allowed: stops the previous music, starts "sounds/bgm_title.mp3" looped at full
    // volume and returns its id. Otherwise -1, and the previous music id is kept.
    int playBackgroundMusic();
    void stopBackgroundMusic();

    // -1 when effects are off or the file cannot be played; otherwise the id, tracked until the
    // sound ends.
    int playSoundEffect(const std::string& path, bool loop, float volume);
    int playSoundEffectBtnClick(bool loop = false, float volume = 1.0f);
    int playSoundEffectGameOver(bool loop = false, float volume = 1.0f);
    int playSoundEffectHighScore(bool loop = false, float volume = 1.0f);
    int playSoundEffectPlaceBlock(bool loop = false, float volume = 1.0f);
    int playSoundEffectTouchedBlock(bool loop = false, float volume = 1.0f);
    int playSoundEffectReturnBlock(bool loop = false, float volume = 1.0f);
    int playSoundEffectClearRows(bool loop = false, float volume = 1.0f);

    void setVolume(int audioId, float volume);
    // Stops one sound; its id leaves the playing set when the engine reports the end.
    void stopSound(int audioId);
    // Stops every playing effect and empties the set; the music keeps playing.
    void stopAllSoundEffect();
    // Stops the music and every playing effect, and empties the set.
    void stopAll();
    // true pauses every sound of the audio engine, false resumes them.
    void pauseAll(bool pause);

    // Loads a file ahead of use; `callback(ok)` is called by the audio engine when loading ends.
    void preload(const std::string& path, std::function<void(bool)> callback);
    void uncache(const std::string& path);
    void uncacheAll();

    // The id of the music started last (-1 before any), and the effects still playing.
    int getMusicAudioId() const;
    const std::set<int>& getPlayingSoundEffects() const;

    // For tests only: forgets the ids and reads both switches again, as a new run would.
    static void resetForTests();

  private:
    SoundManager();
    void readSwitches();

    int musicAudioId = -1;
    std::set<int> playingSoundEffects;
    bool canPlayMusic = true;
    bool canPlaySoundEffect = true;
};
