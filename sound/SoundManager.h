#pragma once
// The one object through which the game plays, stops and queries sounds and
// music by id. Owns the named sound and music lists, the three volume levels
// and the "audio" thread that keeps the streams fed.
#include "engine/common/SharedPtr.h"
#include "sound/Playlist.h"

#include <SDL.h>

#include <map>
#include <string>

class TiXmlElement;

class TSoundManager
{
public:
    // The manager; the first call creates the OpenAL back end, the manager
    // and the "audio" thread.
    static TSoundManager* Instance();
    // Starts opening the sound device on a worker thread, ahead of the
    // manager's creation; the log reads as if it were opened there.
    static void OpenDeviceInBackground();
    static bool HasInstance();
    // Shutdown: stops and joins the audio thread, frees every list and
    // stream, then the OpenAL back end.
    static void DestroyInstance();

    TSoundManager(const TSoundManager&) = delete;
    TSoundManager& operator=(const TSoundManager&) = delete;

    // Reads "sounds.xml": the "music" and "music1" music lists and the
    // "sound" (channel 0) and "voice" (channel 1) sound lists.
    void ReadSoundFile(const std::string& fileName);

    void AddSoundList(const std::string& name, const TiXmlElement* element, const std::string& childName,
                      bool loadNow, int channel);
    void AddMusicList(const std::string& name, const TiXmlElement* element, const std::string& childName);
    SharedPtr<TSoundPlayList> FindSoundList(const std::string& name) const;
    SharedPtr<TMusicPlayList> FindMusicList(const std::string& name) const;

    void PlaySound(const std::string& id);
    void PlayMusic(const std::string& id);
    void PlayMusicList(const std::string& name, bool random);
    // Stops the first sound with this id, including a start still waiting
    // for its delay.
    void StopSound(const std::string& id);
    // Fades out every music list.
    void StopMusic();

    void SetSoundVolume(int channel, float level);
    void SetMusicVolume(float level);
    float SoundVolume() const { return mSoundVolume; }
    float VoiceVolume() const { return mVoiceVolume; }
    float MusicVolume() const { return mMusicVolume; }

    bool IsSoundPlaying(const std::string& id) const;
    bool IsMusicPlaying(const std::string& id) const;
    bool IsAnyMusicPlaying() const;

    // Once per frame, dt in seconds: delays, repeats and fades advance here.
    void Update(float dt);
    // Seconds of updates until Update has something to do: a delay runs
    // out, a fade steps, a playback that something follows may have ended;
    // kNothingDue when nothing plays or waits.
    float SecondsUntilDue() const;
    // True when the window loses the focus, false when it gets it back.
    void PauseAll(bool pause);

private:
    TSoundManager();
    ~TSoundManager();

    std::map<std::string, SharedPtr<TSoundPlayList>> mSoundLists;
    std::map<std::string, SharedPtr<TMusicPlayList>> mMusicLists;
    float mSoundVolume = 1.0f;
    float mMusicVolume = 1.0f;
    float mVoiceVolume = 1.0f;
    // The "audio" thread; none when the system refused it, and then Update
    // runs its refill pass every kRefillSeconds.
    SDL_Thread* mThread = nullptr;
    static constexpr float kRefillSeconds = 0.1f;
    float mSinceRefill = 0.0f;
};

// Plays a sound of the standard lists by id.
void PlayGameSound(const char* id);
// As PlayGameSound; an empty id does not touch the manager.
void PlayGameSoundIfSet(const std::string& id);
