#pragma once
// The OpenAL back end: every sound is streamed from its file through two
// OpenAL buffers that the "audio" thread refills (Update). One mutex, the
// audio mutex, serialises the main thread's calls and the refill pass.
#include "sound/PcmSource.h"
#include "sound/SoundBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct AlStream
{
    enum State { kOpened = 0, kPlaying = 1, kStopped = 2, kPaused = 3 };

    ALuint source = 0;
    ALuint buffers[2] = {0, 0}; // the first is the stream key
    std::unique_ptr<TPcmSource> decoder;
    bool loop = false;
    ALenum format = AL_FORMAT_MONO16;
    int state = kOpened;
    float gain = 1.0f;
    unsigned playback = 0;     // number of the current playback, 0 when none
    bool failed = false;       // the decoder gave up during this playback
    bool errorLogged = false;  // a decoding error of this stream is in the log
};

class TAlSoundDevice : public TSoundBackend
{
public:
    // Size of one decoded block, the most a buffer holds.
    static constexpr int kBlockBytes = 49152;
    // Decoder errors in a row after which a stream is treated as ended.
    static constexpr int kMaxDecodeErrors = 8;

    // How long the device opened ahead of time has, from the start of its
    // opening, before the game gives it up and plays without sound (a sound
    // server that doesn't answer).
    static constexpr std::chrono::seconds kOpenPatience{5};

    // Starts opening the device on a worker thread, so that the time it
    // takes passes while the caller goes on; Instance waits for it then,
    // at most kOpenPatience, and less at a quit.
    static void OpenInBackground();
    // The back end, made on first use. Once the opening ahead of time was
    // given up, it has no device until DestroyInstance: the device is not
    // opened a second time, which would hang the same way.
    static TAlSoundDevice* Instance();
    static bool HasInstance();
    // Deletes the back end; the audio thread must have ended. The next
    // Instance opens the device anew.
    static void DestroyInstance();

    // Tests: called at the start of every back end's making, on the thread
    // that makes it, before the device is opened (a test holds the worker
    // there, as a sound server that doesn't answer would); null for none.
    using OpenHook = void (*)();
    static void SetOpenHookForTests(OpenHook hook);
    // Tests: the patience of the opening ahead of time (kOpenPatience
    // restores it).
    static void SetOpenPatienceForTests(std::chrono::milliseconds patience);
    // Back ends being made at this moment, on any thread (tests wait for a
    // worker they let go).
    static int MakingNow();

    TAlSoundDevice();
    ~TAlSoundDevice() override;
    TAlSoundDevice(const TAlSoundDevice&) = delete;
    TAlSoundDevice& operator=(const TAlSoundDevice&) = delete;

    bool HasContext() const { return mContext != nullptr; }

    unsigned OpenStream(const std::string& path) override;
    // Opens a stream on an already opened decoder; its key, 0 on failure.
    unsigned OpenPcmStream(std::unique_ptr<TPcmSource> decoder);
    unsigned Play(unsigned key, bool loop, float gain) override;
    void Stop(unsigned source) override;
    void Pause(unsigned source, bool pause) override;
    bool IsPlaying(unsigned source) override;
    bool IsPaused(unsigned source) override;
    void SetGain(unsigned source, float gain) override;
    void FreeStream(unsigned key) override;

    // One refill pass (the audio thread); false once the quit flag is set.
    bool Update();
    // Sets the quit flag under the audio mutex (shutdown).
    void RequestQuit();

    // Number of open streams.
    size_t StreamCount();
    // The OpenAL source of a playback, 0 when it has none (tests).
    ALuint SourceOf(unsigned playback);

    static void CheckError();
    static const char* AlErrorText(ALenum code);

private:
    class Lock;
    struct NoDevice
    {
    };

    // A back end that opens no device: every play request does nothing.
    explicit TAlSoundDevice(NoDevice);

    bool FillBuffer(ALuint buffer, AlStream& stream);
    void StopSource(ALuint source);
    void ReleaseSource(AlStream& stream);
    void CloseStream(AlStream& stream);
    void RefillStream(AlStream& stream);
    AlStream* FindBySource(unsigned playback);

    ALCcontext* mContext = nullptr;
    ALCdevice* mDevice = nullptr;
    std::map<ALuint, AlStream> mStreams;
    std::vector<char> mDecodeBuffer;
    unsigned mLastPlayback = 0;
    SDL_mutex* mMutex = nullptr;
    std::atomic<bool> mQuit{false};
};

// Body of the "audio" thread: refill passes 100 ms apart until quit.
int AudioThreadMain(void* unused);
