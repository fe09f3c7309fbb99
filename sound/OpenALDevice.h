#pragma once
// The OpenAL back end: every sound is streamed from its file through two
// OpenAL buffers that the "audio" thread refills (Update). One mutex, the
// audio mutex, serialises the main thread's calls and the refill pass; it is
// never held while a file is opened or decoded. While the audio thread runs,
// opening a file and the first decoding of a play happen there too: the main
// thread's calls hand them over and return.
#include "sound/PcmSource.h"
#include "sound/SoundBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <SDL.h>

#include "engine/work/WorkStop.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TOggOpening;

// The decoding side of a stream, touched only by the thread that decodes
// (the audio thread while it runs), outside the audio mutex.
struct AlDecoder
{
    std::unique_ptr<TPcmSource> pcm;
    bool failed = false;      // the decoder gave up during this playback
    bool errorLogged = false; // a decoding error of this stream is in the log

    // The blocks being decoded, which may take several slices of the audio
    // thread: for that playback (0: none), to start it or to refill it; how
    // many are wanted and how many are whole, the bytes of each, and whether
    // the one under way began again at the sound's start (a loop).
    std::vector<char> blocks;
    unsigned workFor = 0;
    bool workStarts = false;
    int wanted = 0;
    int done = 0;
    int bytes[2] = {0, 0};
    bool rewound = false;
};

struct AlStream
{
    enum State { kOpened = 0, kPlaying = 1, kStopped = 2, kPaused = 3 };

    ALuint source = 0;
    ALuint buffers[2] = {0, 0}; // the first is the stream key
    // Null while the file is still to be opened (openPath) or once that
    // failed (openFailed). Shared with a decoding under way, which a free
    // does not wait for.
    std::shared_ptr<AlDecoder> decoder;
    unsigned opening = 0; // number of the stream's opening, never reused
    std::string openPath;
    bool openFailed = false;
    bool loop = false;
    ALenum format = AL_FORMAT_MONO16;
    long rate = 0;
    int state = kOpened;
    float gain = 1.0f;
    unsigned playback = 0; // number of the current playback, 0 when none
    // The playback waits for its first buffers (the file's opening, or its
    // first decoding): it counts as playing meanwhile.
    bool startPending = false;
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

    // Without the audio thread, opens the file at once (0 on failure);
    // while it runs, hands the opening to it: the key comes at once, and a
    // file that then can't be opened plays nothing (Play then gives 0).
    unsigned OpenStream(const std::string& path) override;
    // Opens a stream on an already opened decoder; its key, 0 on failure.
    unsigned OpenPcmStream(std::unique_ptr<TPcmSource> decoder);
    // Without the audio thread, decodes the first buffers at once (0 when
    // none came); while it runs, hands them to it, and the playback counts
    // as playing until they came (or none did).
    unsigned Play(unsigned key, bool loop, float gain) override;
    void Stop(unsigned source) override;
    void Pause(unsigned source, bool pause) override;
    bool IsPlaying(unsigned source) override;
    bool IsPaused(unsigned source) override;
    void SetGain(unsigned source, float gain) override;
    void FreeStream(unsigned key) override;

    // One pass (the audio thread): files to open are opened, playbacks
    // waiting for their first buffers start, and the streams that play are
    // refilled; false once the quit flag is set.
    bool Update();
    // Sets the quit flag under the audio mutex (shutdown); an opening under
    // way is given up.
    void RequestQuit();
    // Set by the sound manager while the audio thread runs: openings and
    // decodings are handed over to it.
    void HandWorkToAudioThread(bool handed);
    // The audio thread between two passes: waits until a request is handed
    // over, or the time has passed.
    void WaitForWork(std::chrono::milliseconds most);

    // Whether the last pass left work for the next one (a decoding or an
    // opening it went on with for a slice): the audio thread goes on at once.
    bool WorkLeft() const { return mWorkLeft.load(); }
    // Passes made so far, and playbacks started (their first buffers
    // queued).
    unsigned Passes() const { return mPasses.load(); }
    unsigned Starts() const { return mStarts.load(); }
    // Tests: called at the end of every pass, on the thread that made it,
    // with the number of passes made; null for none.
    using PassHook = void (*)(unsigned passes);
    static void SetPassHookForTests(PassHook hook);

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

    // A stream on the decoder, or on the file at openPath that the audio
    // thread opens; its key, 0 on failure.
    unsigned AddStream(std::unique_ptr<TPcmSource> decoder, const std::string& openPath);
    // Decodes on into block (at most kBlockBytes) from bytes on, without the
    // audio mutex, until it is full or the data ends (true), or the slice's
    // work is done (false).
    static bool DecodeBlock(AlDecoder& decoder, char* block, int& bytes);
    // Goes on with the decoder's blocks for one slice (sliced) or to their
    // end; true once they are all decoded.
    static bool DecodeWork(AlDecoder& decoder, bool loop, bool sliced);
    void StopSource(ALuint source);
    void ReleaseSource(AlStream& stream);
    void CloseStream(AlStream& stream);
    AlStream* FindBySource(unsigned playback);
    // The stream of that key while it is the one of that opening.
    AlStream* FindOpening(ALuint key, unsigned opening);
    // A request for the audio thread was made.
    void WakeAudioThread();
    // The three steps of a pass, each taking the audio mutex only around
    // what it reads or hands to OpenAL.
    void OpenWaitingFiles();
    void StartWaitingPlaybacks();
    void RefillPlaying();

    ALCcontext* mContext = nullptr;
    ALCdevice* mDevice = nullptr;
    std::map<ALuint, AlStream> mStreams;
    // The openings under way, by their number, touched only by the thread
    // that decodes.
    std::map<unsigned, std::unique_ptr<TOggOpening>> mOpenings;
    unsigned mLastPlayback = 0;
    unsigned mLastOpening = 0;
    SDL_mutex* mMutex = nullptr;
    std::atomic<bool> mQuit{false};
    std::atomic<bool> mHandedOver{false};
    std::atomic<bool> mWorkLeft{false};
    std::atomic<unsigned> mPasses{0};
    std::atomic<unsigned> mStarts{0};
    // Serialises the decodings (the pass, a play without the audio thread):
    // while the audio thread runs, only it takes this.
    std::mutex mDecodeMutex;
    // Ends an opening on the audio thread at a quit.
    TWorkStop mOpenStop;
    std::mutex mWakeMutex;
    std::condition_variable mWake;
    bool mWorkWaiting = false;
};

// Body of the "audio" thread: refill passes 100 ms apart until quit.
int AudioThreadMain(void* unused);
