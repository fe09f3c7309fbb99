#pragma once
// A sound back end for logic tests: sounds have a length in seconds and only
// advance when the test calls Advance, so nothing depends on real time.
#include "sound/SoundBackend.h"

#include <tinyxml.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class FakeBackend : public TSoundBackend
{
public:
    struct Playback
    {
        unsigned key = 0;
        std::string path;
        float position = 0.0f;
        float gain = 1.0f;
        bool loop = false;
        bool paused = false;
    };

    FakeBackend() { SetSoundBackend(this); }
    ~FakeBackend() override { SetSoundBackend(nullptr); }

    // Makes path openable, with a length in seconds.
    void AddFile(const std::string& path, float length) { mFiles[path] = length; }

    unsigned OpenStream(const std::string& path) override
    {
        auto it = mFiles.find(path);
        if (it == mFiles.end())
            return 0;
        mOpen[++mLastKey] = path;
        return mLastKey;
    }
    unsigned Play(unsigned key, bool loop, float gain) override
    {
        auto it = mOpen.find(key);
        if (it == mOpen.end())
            return 0;
        // A stream plays once at a time: a new play replaces the old one.
        for (auto p = mPlaying.begin(); p != mPlaying.end();)
            p = p->second.key == key ? mPlaying.erase(p) : std::next(p);
        Playback playback;
        playback.key = key;
        playback.path = it->second;
        playback.loop = loop;
        playback.gain = gain;
        mPlaying[++mLastPlayback] = playback;
        mStarts.push_back(it->second);
        return mLastPlayback;
    }
    void Stop(unsigned source) override { mPlaying.erase(source); }
    void Pause(unsigned source, bool pause) override
    {
        if (Playback* p = Find(source))
            p->paused = pause;
    }
    bool IsPlaying(unsigned source) override
    {
        Playback* p = Find(source);
        return p && !p->paused;
    }
    bool IsPaused(unsigned source) override
    {
        Playback* p = Find(source);
        return p && p->paused;
    }
    void SetGain(unsigned source, float gain) override
    {
        if (Playback* p = Find(source))
            p->gain = gain;
    }
    void FreeStream(unsigned key) override
    {
        for (auto p = mPlaying.begin(); p != mPlaying.end();)
            p = p->second.key == key ? mPlaying.erase(p) : std::next(p);
        mOpen.erase(key);
    }

    // Plays every unpaused sound on by dt; non-looping sounds end.
    void Advance(float dt)
    {
        for (auto it = mPlaying.begin(); it != mPlaying.end();) {
            Playback& p = it->second;
            const float length = mFiles[p.path];
            if (!p.paused)
                p.position += dt;
            if (p.position >= length && !p.loop) {
                it = mPlaying.erase(it);
                continue;
            }
            if (p.loop && length > 0.0f)
                while (p.position >= length)
                    p.position -= length;
            ++it;
        }
    }

    Playback* Find(unsigned source)
    {
        auto it = mPlaying.find(source);
        return it == mPlaying.end() ? nullptr : &it->second;
    }
    // The playback of a file, or null when it is not playing.
    Playback* PlaybackOf(const std::string& path)
    {
        for (auto& entry : mPlaying)
            if (entry.second.path == path)
                return &entry.second;
        return nullptr;
    }
    size_t OpenCount() const { return mOpen.size(); }

    // Every start in order, by path.
    std::vector<std::string> mStarts;

private:
    std::map<std::string, float> mFiles;
    std::map<unsigned, std::string> mOpen;
    std::map<unsigned, Playback> mPlaying;
    unsigned mLastKey = 0;
    unsigned mLastPlayback = 0;
};

// Parses an XML text for a test; the document keeps the elements alive.
inline std::unique_ptr<TiXmlDocument> ParseXml(const std::string& text)
{
    auto doc = std::make_unique<TiXmlDocument>();
    doc->Parse(text.c_str());
    return doc;
}
