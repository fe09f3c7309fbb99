#pragma once
// What the sounds and playlists need of the audio back end. Sounds know a
// stream by its key and one playback of it by a playback number; playback
// numbers are never handed out twice, so a stale number can only miss.
#include <string>

class TSoundBackend
{
public:
    virtual ~TSoundBackend() = default;

    // Opens a sound file; its stream key, 0 on a failure known at once (a
    // back end may open the file later: one that then fails plays nothing).
    virtual unsigned OpenStream(const std::string& path) = 0;
    // Plays a stream from its beginning; the playback number, 0 when nothing
    // plays as far as is known at once (a playback that then gets no data
    // ends: IsPlaying turns false).
    virtual unsigned Play(unsigned key, bool loop, float gain) = 0;
    virtual void Stop(unsigned source) = 0;
    virtual void Pause(unsigned source, bool pause) = 0;
    virtual bool IsPlaying(unsigned source) = 0;
    virtual bool IsPaused(unsigned source) = 0;
    virtual void SetGain(unsigned source, float gain) = 0;
    virtual void FreeStream(unsigned key) = 0;
};

// The back end in use: the OpenAL device unless one was set in its place.
TSoundBackend* SoundBackend();
// Puts backend in the place of the OpenAL device (tests); null restores it.
void SetSoundBackend(TSoundBackend* backend);
