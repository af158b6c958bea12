/*
 * Starts, tracks and stops the game's sounds through the audio engine. The two switches are read
 * from the settings store at construction and answered from memory after that; their setters
 * change memory and store together. The named effect methods all lead to playSoundEffect, which
 * checks the switch, starts the sound and keeps its id until the finish callback or a stop of all
 * effects removes it. The music has an id of its own outside that set, so the effects can be
 * silenced while it plays on.
 */
#include "app/SoundManager.h"

#include "engine/audio/AudioEngine.h"
#include "engine/base/Trace.h"
#include "storage/UserDefaultEnc.h"

#include <utility>

using engine::AudioEngine;

namespace
{

constexpr const char* MUSIC_FILE = "sounds/bgm_title.mp3";
constexpr const char* BUTTON_CLICK_FILE = "sounds/buttonclick.mp3";
constexpr const char* GAME_OVER_FILE = "sounds/gameover.mp3";
constexpr const char* HIGH_SCORE_FILE = "sounds/highscore.mp3";
constexpr const char* PLACE_BLOCK_FILE = "sounds/tile_place2.mp3";
constexpr const char* TOUCHED_BLOCK_FILE = "sounds/tile_pop.mp3";
constexpr const char* RETURN_BLOCK_FILE = "sounds/tile_wind.mp3";
constexpr const char* CLEAR_ROWS_FILE = PLACE_BLOCK_FILE; // clearing sounds like placing

// The trace's "sound" record of a sound the audio engine has started.
void recordStarted(const std::string& file, int audioId)
{
    // Tracing is checked here so that the record's values are built only when it is on; a sound
    // that failed to start leaves no record.
    if (audioId != AudioEngine::INVALID_AUDIO_ID && engine::Trace::isOn())
        engine::Trace::record("sound", {{"file", engine::Value(file)}, {"id", engine::Value(audioId)}});
}

} // namespace

SoundManager::SoundManager()
{
    readSwitches();
}

SoundManager* SoundManager::getInstance()
{
    // Never destroyed: finish callbacks of sounds still playing at exit point at it.
    static SoundManager* instance = new SoundManager();
    return instance;
}

void SoundManager::resetForTests()
{
    // The ids are dropped without stopping their sounds. A finish callback that arrives later
    // erases an id that is no longer in the set, which does nothing.
    SoundManager* sound = getInstance();
    sound->musicAudioId = -1;
    sound->playingSoundEffects.clear();
    sound->readSwitches();
}

void SoundManager::readSwitches()
{
    canPlayMusic = UserDefaultEnc::getInstance()->getBoolForKey(KEY_CAN_PLAY_MUSIC, true);
    canPlaySoundEffect = UserDefaultEnc::getInstance()->getBoolForKey(KEY_CAN_PLAY_SOUND_EFFECT, true);
}

bool SoundManager::getCanPlayBackgroundMusic() const
{
    return canPlayMusic;
}

bool SoundManager::getCanPlaySoundEffect() const
{
    return canPlaySoundEffect;
}

void SoundManager::setCanPlayBackgroundMusic(bool canPlay)
{
    canPlayMusic = canPlay;
    UserDefaultEnc::getInstance()->setBoolForKey(KEY_CAN_PLAY_MUSIC, canPlay);
}

void SoundManager::setCanPlaySoundEffect(bool canPlay)
{
    canPlaySoundEffect = canPlay;
    UserDefaultEnc::getInstance()->setBoolForKey(KEY_CAN_PLAY_SOUND_EFFECT, canPlay);
}

int SoundManager::playBackgroundMusic()
{
    // Checked ahead of the stop, so a call with music switched off does not silence music that is
    // already playing.
    if (!canPlayMusic)
        return AudioEngine::INVALID_AUDIO_ID;
    // The next line overwrites the only id kept for the music; without this stop the old loop
    // would play on with no id left to stop it by.
    AudioEngine::stop(musicAudioId);
    musicAudioId = AudioEngine::play2d(MUSIC_FILE, true, 1.0f);
    recordStarted(MUSIC_FILE, musicAudioId);
    return musicAudioId;
}

void SoundManager::stopBackgroundMusic()
{
    // The id is kept, so getMusicAudioId() still gives it after the stop.
    AudioEngine::stop(musicAudioId);
}

int SoundManager::playSoundEffect(const std::string& path, bool loop, float volume)
{
    if (!canPlaySoundEffect)
        return AudioEngine::INVALID_AUDIO_ID;
    const int audioId = AudioEngine::play2d(path, loop, volume);
    recordStarted(path, audioId);
    if (audioId != AudioEngine::INVALID_AUDIO_ID)
    {
        // Inserted before the callback is set, so the callback's erase cannot come ahead of the
        // insert and leave a finished id behind.
        playingSoundEffects.insert(audioId);
        AudioEngine::setFinishCallback(
            audioId, [this](int finishedId, const std::string&) { playingSoundEffects.erase(finishedId); });
    }
    return audioId;
}

int SoundManager::playSoundEffectBtnClick(bool loop, float volume)
{
    return playSoundEffect(BUTTON_CLICK_FILE, loop, volume);
}

int SoundManager::playSoundEffectGameOver(bool loop, float volume)
{
    return playSoundEffect(GAME_OVER_FILE, loop, volume);
}

int SoundManager::playSoundEffectHighScore(bool loop, float volume)
{
    return playSoundEffect(HIGH_SCORE_FILE, loop, volume);
}

int SoundManager::playSoundEffectPlaceBlock(bool loop, float volume)
{
    return playSoundEffect(PLACE_BLOCK_FILE, loop, volume);
}

int SoundManager::playSoundEffectTouchedBlock(bool loop, float volume)
{
    return playSoundEffect(TOUCHED_BLOCK_FILE, loop, volume);
}

int SoundManager::playSoundEffectReturnBlock(bool loop, float volume)
{
    return playSoundEffect(RETURN_BLOCK_FILE, loop, volume);
}

int SoundManager::playSoundEffectClearRows(bool loop, float volume)
{
    return playSoundEffect(CLEAR_ROWS_FILE, loop, volume);
}

void SoundManager::setVolume(int audioId, float volume)
{
    // The id is passed straight on, so the music's id works as well as an effect's. Nothing is
    // remembered: the next sound starts at the volume given to its own play call.
    AudioEngine::setVolume(audioId, volume);
}

void SoundManager::stopSound(int audioId)
{
    AudioEngine::stop(audioId);
}

void SoundManager::stopAllSoundEffect()
{
    for (const int audioId : playingSoundEffects)
        AudioEngine::stop(audioId);
    // Emptied here without waiting for the finish callbacks; one that comes later finds nothing to
    // erase.
    playingSoundEffects.clear();
}

void SoundManager::stopAll()
{
    AudioEngine::stop(musicAudioId);
    stopAllSoundEffect();
}

void SoundManager::pauseAll(bool pause)
{
    if (pause)
        AudioEngine::pauseAll();
    else
        AudioEngine::resumeAll();
}

void SoundManager::preload(const std::string& path, std::function<void(bool)> callback)
{
    AudioEngine::preload(path, std::move(callback));
}

void SoundManager::uncache(const std::string& path)
{
    AudioEngine::uncache(path);
}

void SoundManager::uncacheAll()
{
    AudioEngine::uncacheAll();
}

int SoundManager::getMusicAudioId() const
{
    return musicAudioId;
}

const std::set<int>& SoundManager::getPlayingSoundEffects() const
{
    // This is the live set, not a copy: it changes as effects start and end, so a caller that
    // stops or starts sounds while walking through it should copy it first.
    return playingSoundEffects;
}
