#include "sound/OpenALDevice.h"

#include "engine/files/Log.h"
#include "engine/work/ThreadStart.h"
#include "engine/work/WorkerWait.h"
#include "sound/OggStream.h"

#include <algorithm>
#include <future>

namespace {
TAlSoundDevice* gDevice = nullptr;
// The opening ahead of time was given up in this run: the back end has no
// device until it is destroyed.
bool gGivenUp = false;

std::atomic<TAlSoundDevice::OpenHook> gOpenHook{nullptr};
std::atomic<TAlSoundDevice::PassHook> gPassHook{nullptr};
std::atomic<int> gMakingNow{0};
std::chrono::milliseconds gOpenPatience = TAlSoundDevice::kOpenPatience;
// When the opening ahead of time started.
std::chrono::steady_clock::time_point gOpenStarted;

// Counts a back end from the start to the end of its making.
class MakingScope
{
public:
    MakingScope() { ++gMakingNow; }
    ~MakingScope() { --gMakingNow; }
    MakingScope(const MakingScope&) = delete;
    MakingScope& operator=(const MakingScope&) = delete;
};

// A machine without sound was told about in this run of the program.
std::atomic<bool> gNoSoundTold{false};

// A machine without sound is told about once per run, however often the
// back end is made.
void ReportNoSound(const char* what)
{
    // A worker given up may still report after the main thread did.
    if (gNoSoundTold.exchange(true))
        return;
    TLog::Instance()->Printf("%s, playing without sound", what);
}

// A back end made on a worker thread, with the log lines it wrote.
struct MadeDevice
{
    TAlSoundDevice* device = nullptr;
    std::vector<std::string> lines;
};

// The back end being made ahead of time; its end is waited for by whoever
// lets go of it (a back end nobody took is left to the system at exit).
std::future<MadeDevice>& Pending()
{
    static std::future<MadeDevice> pending;
    return pending;
}

// Waits for the opening ahead of time until its patience runs out. False
// when it ran out, or a quit gave the worker up, first.
bool WaitForPending(std::future<MadeDevice>& pending, bool& outOfTime)
{
    const std::chrono::steady_clock::time_point deadline = gOpenStarted + gOpenPatience;
    outOfTime = false;
    const bool came = WaitForWorkerUnlessQuit([&](std::chrono::milliseconds slice) {
        if (pending.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready)
            return true;
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) {
            outOfTime = true;
            return true;
        }
        const auto step = std::min<std::chrono::steady_clock::duration>(slice, left);
        return pending.wait_for(step) == std::future_status::ready;
    });
    return came && !outOfTime;
}

// Waits for a back end made ahead of time and makes it the instance; its log
// lines are written now, where making it here would have written them. A
// device that doesn't answer in time (a sound server that doesn't answer),
// or still opens at a quit, is given up: its worker is left to itself and
// the run goes on without sound. Only a player who goes on playing is told
// so; at a quit nobody plays on, and the opening was given up for the quit,
// even where its own patience ran out while the quit waited for it.
void TakePendingDevice(bool tell)
{
    std::future<MadeDevice>& pending = Pending();
    if (!pending.valid())
        return;
    bool outOfTime = false;
    if (!WaitForPending(pending, outOfTime)) {
        AbandonWorker(std::move(pending));
        gGivenUp = true;
        if (QuitAskedOrQueued())
            TLog::Instance()->Printf("quit: the sound device still opening is given up");
        else if (outOfTime && tell)
            ReportNoSound("Cannot open the sound device in time");
        return;
    }
    MadeDevice made = pending.get();
    gDevice = made.device;
    for (const std::string& line : made.lines)
        TLog::Instance()->Write(line);
}
} // namespace

// Holds the audio mutex for a scope (SDL mutexes may be taken again by the
// thread that holds them).
class TAlSoundDevice::Lock
{
public:
    explicit Lock(SDL_mutex* mutex) : mMutex(mutex)
    {
        if (mMutex)
            SDL_LockMutex(mMutex);
    }
    ~Lock()
    {
        if (mMutex)
            SDL_UnlockMutex(mMutex);
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    SDL_mutex* mMutex;
};

void TAlSoundDevice::OpenInBackground()
{
    std::future<MadeDevice>& pending = Pending();
    if (gDevice || gGivenUp || pending.valid())
        return;
    TLog::Instance(); // made here, not by the worker
    // The program's start opens the device ahead of time: a new start in
    // the same process tells again.
    gNoSoundTold.store(false);
    gOpenStarted = std::chrono::steady_clock::now();
    pending = StartAsync("opening the sound device", "the device is opened where it is first needed", [] {
        MadeDevice made;
        TLogCapture capture(made.lines);
        made.device = new TAlSoundDevice();
        return made;
    });
}

TAlSoundDevice* TAlSoundDevice::Instance()
{
    TakePendingDevice(true);
    if (!gDevice)
        gDevice = gGivenUp ? new TAlSoundDevice(NoDevice{}) : new TAlSoundDevice();
    return gDevice;
}

bool TAlSoundDevice::HasInstance()
{
    return gDevice != nullptr;
}

void TAlSoundDevice::DestroyInstance()
{
    TakePendingDevice(false);
    delete gDevice;
    gDevice = nullptr;
    gGivenUp = false;
}

void TAlSoundDevice::SetOpenHookForTests(OpenHook hook)
{
    gOpenHook.store(hook);
}

void TAlSoundDevice::SetOpenPatienceForTests(std::chrono::milliseconds patience)
{
    gOpenPatience = patience;
}

void TAlSoundDevice::SetPassHookForTests(PassHook hook)
{
    gPassHook.store(hook);
}

int TAlSoundDevice::MakingNow()
{
    return gMakingNow.load();
}

TAlSoundDevice::TAlSoundDevice(NoDevice)
{
    mMutex = SDL_CreateMutex();
}

TAlSoundDevice::TAlSoundDevice()
{
    const MakingScope making;
    // The mutex exists even without a device, so the refill pass and the
    // quit flag behave the same either way.
    mMutex = SDL_CreateMutex();
    if (const OpenHook hook = gOpenHook.load())
        hook();
    mDevice = alcOpenDevice(nullptr); // the system's default device
    if (!mDevice) {
        ReportNoSound("Cannot open the sound device");
        return;
    }
    mContext = alcCreateContext(mDevice, nullptr);
    if (!mContext) {
        ReportNoSound("Cannot create the sound context");
        alcCloseDevice(mDevice);
        mDevice = nullptr;
        return;
    }
    if (!alcMakeContextCurrent(mContext)) {
        ReportNoSound("Cannot use the sound context");
        alcDestroyContext(mContext);
        mContext = nullptr;
        alcCloseDevice(mDevice);
        mDevice = nullptr;
        return;
    }
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    CheckError();
}

TAlSoundDevice::~TAlSoundDevice()
{
    for (auto& entry : mStreams)
        CloseStream(entry.second);
    mStreams.clear();
    if (mContext && alcMakeContextCurrent(nullptr)) {
        alcDestroyContext(mContext);
        if (mDevice)
            alcCloseDevice(mDevice);
    }
    mContext = nullptr;
    mDevice = nullptr;
    if (mMutex)
        SDL_DestroyMutex(mMutex);
    if (gDevice == this)
        gDevice = nullptr;
}

void TAlSoundDevice::CheckError()
{
    ALenum code = alGetError();
    if (code != AL_NO_ERROR)
        TLog::Instance()->Printf("OpenAL error: %s", AlErrorText(code));
}

const char* TAlSoundDevice::AlErrorText(ALenum code)
{
    switch (code) {
    case AL_INVALID_NAME:
        return "The specified source name is not valid";
    case AL_INVALID_ENUM:
        return "The specified parameter is not valid";
    case AL_INVALID_VALUE:
        return "The value given is out of range";
    case AL_INVALID_OPERATION:
        return "There is no current context";
    default:
        return "Unknown OpenAL error";
    }
}

unsigned TAlSoundDevice::OpenStream(const std::string& path)
{
    if (!mContext)
        return 0;
    if (!mHandedOver.load()) {
        std::unique_ptr<TOggFile> ogg = TOggFile::Open(path);
        if (!ogg)
            return 0;
        return OpenPcmStream(std::move(ogg));
    }
    // The audio thread opens the file: a long one (a file of many links)
    // costs the caller nothing.
    const unsigned key = AddStream(nullptr, path);
    WakeAudioThread();
    return key;
}

unsigned TAlSoundDevice::OpenPcmStream(std::unique_ptr<TPcmSource> decoder)
{
    return decoder ? AddStream(std::move(decoder), std::string()) : 0;
}

unsigned TAlSoundDevice::AddStream(std::unique_ptr<TPcmSource> decoder, const std::string& openPath)
{
    Lock lock(mMutex);
    if (!mContext)
        return 0;
    AlStream stream;
    alGenBuffers(2, stream.buffers);
    CheckError();
    if (stream.buffers[0] == 0 || stream.buffers[1] == 0) {
        TLog::Instance()->Printf("Buffers Error");
        alGetError();
        return 0; // nothing usable to store under a key
    }
    if (decoder) {
        stream.format = decoder->Channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
        stream.rate = decoder->Rate();
        stream.decoder = std::make_shared<AlDecoder>();
        stream.decoder->pcm = std::move(decoder);
    }
    stream.openPath = openPath;
    if (++mLastOpening == 0)
        ++mLastOpening;
    stream.opening = mLastOpening;
    ALuint key = stream.buffers[0];
    mStreams[key] = std::move(stream);
    return key;
}

bool TAlSoundDevice::DecodeBlock(AlDecoder& decoder, char* block, int& bytes)
{
    int errorsInRow = 0;
    while (bytes < kBlockBytes) {
        long result = decoder.pcm->Read(block + bytes, kBlockBytes - bytes);
        if (result == TPcmSource::kLater)
            return false;
        if (result > 0) {
            bytes += static_cast<int>(result);
            errorsInRow = 0;
        } else if (result == 0) {
            break;
        } else {
            if (!decoder.errorLogged) {
                TLog::Instance()->Printf("Error streaming audio");
                decoder.errorLogged = true;
            }
            // A gap is skipped by reading on; a decoder that keeps failing
            // ends the stream here.
            if (++errorsInRow >= kMaxDecodeErrors) {
                decoder.failed = true;
                break;
            }
        }
    }
    return true;
}

bool TAlSoundDevice::DecodeWork(AlDecoder& decoder, bool loop, bool sliced)
{
    for (;;) {
        decoder.pcm->BeginSlice();
        bool whole = true;
        while (decoder.done < decoder.wanted && !decoder.failed) {
            int& bytes = decoder.bytes[decoder.done];
            char* block = decoder.blocks.data() + static_cast<size_t>(decoder.done) * kBlockBytes;
            if (!DecodeBlock(decoder, block, bytes)) {
                whole = false;
                break;
            }
            // A loop's end: once more from the start.
            if (bytes == 0 && loop && !decoder.failed && !decoder.rewound) {
                decoder.rewound = true;
                if (decoder.pcm->Rewind() && !DecodeBlock(decoder, block, bytes)) {
                    whole = false;
                    break;
                }
            }
            if (bytes == 0)
                break; // the end of the data
            ++decoder.done;
            decoder.rewound = false;
        }
        if (whole || sliced)
            return whole;
    }
}

void TAlSoundDevice::StopSource(ALuint source)
{
    if (!alIsSource(source))
        return;
    alSourceStop(source);
    CheckError();
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    CheckError();
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        ALenum code = alGetError();
        if (code != AL_NO_ERROR)
            TLog::Instance()->Printf("OpenAL error: %s", AlErrorText(code));
    }
}

// Stops, empties and deletes the stream's source; the stream keeps its file.
void TAlSoundDevice::ReleaseSource(AlStream& stream)
{
    if (stream.source != 0 && alIsSource(stream.source)) {
        StopSource(stream.source);
        alDeleteSources(1, &stream.source);
        CheckError();
    }
    stream.source = 0;
    stream.playback = 0;
    stream.startPending = false;
    stream.state = AlStream::kStopped;
}

void TAlSoundDevice::CloseStream(AlStream& stream)
{
    ReleaseSource(stream);
    alDeleteBuffers(2, stream.buffers);
    CheckError();
    // Closes the file, or leaves that to a decoding under way.
    stream.decoder.reset();
}

AlStream* TAlSoundDevice::FindBySource(unsigned playback)
{
    if (playback == 0)
        return nullptr;
    for (auto& entry : mStreams) {
        if (entry.second.playback == playback)
            return &entry.second;
    }
    return nullptr;
}

AlStream* TAlSoundDevice::FindOpening(ALuint key, unsigned opening)
{
    auto it = mStreams.find(key);
    return it != mStreams.end() && it->second.opening == opening ? &it->second : nullptr;
}

unsigned TAlSoundDevice::Play(unsigned key, bool loop, float gain)
{
    unsigned playback = 0;
    {
        Lock lock(mMutex);
        auto it = key == 0 ? mStreams.end() : mStreams.find(key);
        if (it == mStreams.end() || it->second.openFailed)
            return 0;
        AlStream& stream = it->second;
        stream.loop = loop;
        stream.gain = gain;
        stream.state = AlStream::kPlaying;
        stream.startPending = true;
        if (++mLastPlayback == 0)
            ++mLastPlayback;
        stream.playback = mLastPlayback;
        playback = stream.playback;
    }
    if (mHandedOver.load()) {
        WakeAudioThread();
        return playback;
    }
    // No audio thread: the first buffers are decoded here.
    {
        const std::lock_guard<std::mutex> decoding(mDecodeMutex);
        StartWaitingPlaybacks();
    }
    Lock lock(mMutex);
    return FindBySource(playback) ? playback : 0;
}

void TAlSoundDevice::Stop(unsigned source)
{
    Lock lock(mMutex);
    if (AlStream* stream = FindBySource(source))
        ReleaseSource(*stream);
}

void TAlSoundDevice::Pause(unsigned source, bool pause)
{
    Lock lock(mMutex);
    AlStream* stream = FindBySource(source);
    if (!stream)
        return;
    // A playback still waiting for its first buffers starts paused or not
    // as the last call said.
    if (stream->startPending) {
        stream->state = pause ? AlStream::kPaused : AlStream::kPlaying;
        return;
    }
    if (!alIsSource(stream->source))
        return;
    if (pause) {
        alSourcePause(stream->source);
        stream->state = AlStream::kPaused;
    } else {
        alSourcePlay(stream->source);
        stream->state = AlStream::kPlaying;
    }
    CheckError();
}

bool TAlSoundDevice::IsPlaying(unsigned source)
{
    Lock lock(mMutex);
    AlStream* stream = FindBySource(source);
    return stream && stream->state == AlStream::kPlaying;
}

bool TAlSoundDevice::IsPaused(unsigned source)
{
    Lock lock(mMutex);
    AlStream* stream = FindBySource(source);
    return stream && stream->state == AlStream::kPaused;
}

void TAlSoundDevice::SetGain(unsigned source, float gain)
{
    Lock lock(mMutex);
    AlStream* stream = FindBySource(source);
    if (!stream)
        return;
    stream->gain = gain;
    if (!alIsSource(stream->source))
        return;
    alSourcef(stream->source, AL_GAIN, gain);
    CheckError();
}

void TAlSoundDevice::FreeStream(unsigned key)
{
    Lock lock(mMutex);
    auto it = mStreams.find(key);
    if (it == mStreams.end())
        return;
    CloseStream(it->second);
    mStreams.erase(it);
}

size_t TAlSoundDevice::StreamCount()
{
    Lock lock(mMutex);
    return mStreams.size();
}

ALuint TAlSoundDevice::SourceOf(unsigned playback)
{
    Lock lock(mMutex);
    AlStream* stream = FindBySource(playback);
    return stream ? stream->source : 0;
}

void TAlSoundDevice::OpenWaitingFiles()
{
    struct Waiting
    {
        ALuint key;
        unsigned opening;
        std::string path;
    };
    std::vector<Waiting> waiting;
    {
        Lock lock(mMutex);
        for (auto& entry : mStreams) {
            if (!entry.second.openPath.empty())
                waiting.push_back({entry.first, entry.second.opening, entry.second.openPath});
        }
    }
    // Openings whose stream was freed meanwhile go.
    for (auto it = mOpenings.begin(); it != mOpenings.end();) {
        const bool stillWaiting = std::any_of(waiting.begin(), waiting.end(),
                                              [&](const Waiting& file) { return file.opening == it->first; });
        it = stillWaiting ? std::next(it) : mOpenings.erase(it);
    }
    const bool sliced = mHandedOver.load();
    for (const Waiting& file : waiting) {
        if (mQuit.load())
            return;
        std::unique_ptr<TOggOpening>& opening = mOpenings[file.opening];
        if (!opening)
            opening = std::make_unique<TOggOpening>(file.path);
        bool over = false;
        {
            const TWorkStopScope scope(mOpenStop);
            do
                over = opening->Step(sliced);
            while (!over && !sliced);
        }
        // The rest in the next pass, once every other stream had its turn.
        if (!over) {
            mWorkLeft.store(true);
            continue;
        }
        std::unique_ptr<TOggFile> ogg = opening->Take();
        mOpenings.erase(file.opening);
        Lock lock(mMutex);
        AlStream* stream = FindOpening(file.key, file.opening);
        if (!stream)
            continue; // freed meanwhile; the file closes as ogg goes
        stream->openPath.clear();
        if (!ogg) {
            stream->openFailed = true;
            ReleaseSource(*stream); // a play that waited for it plays nothing
            continue;
        }
        stream->format = ogg->Channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
        stream->rate = ogg->Rate();
        stream->decoder = std::make_shared<AlDecoder>();
        stream->decoder->pcm = std::move(ogg);
    }
}

void TAlSoundDevice::StartWaitingPlaybacks()
{
    struct Waiting
    {
        unsigned playback;
        std::shared_ptr<AlDecoder> decoder;
    };
    std::vector<Waiting> waiting;
    {
        Lock lock(mMutex);
        for (auto& entry : mStreams) {
            const AlStream& stream = entry.second;
            if (stream.startPending && stream.decoder)
                waiting.push_back({stream.playback, stream.decoder});
        }
    }
    const bool sliced = mHandedOver.load();
    for (const Waiting& start : waiting) {
        if (mQuit.load())
            return;
        AlDecoder& decoder = *start.decoder;
        if (decoder.workFor != start.playback || !decoder.workStarts) {
            decoder.workFor = start.playback;
            decoder.workStarts = true;
            decoder.done = 0;
            decoder.bytes[0] = decoder.bytes[1] = 0;
            decoder.rewound = false;
            decoder.failed = false;
            decoder.blocks.resize(2 * kBlockBytes);
            decoder.wanted = decoder.pcm->Rewind() ? 2 : 0;
        }
        // The rest in the next pass, once every other stream had its turn.
        if (!DecodeWork(decoder, false, sliced)) {
            mWorkLeft.store(true);
            continue;
        }
        decoder.workFor = 0;
        const int filled = decoder.done;
        const int* bytes = decoder.bytes;
        char* blocks[2] = {decoder.blocks.data(), decoder.blocks.data() + kBlockBytes};
        Lock lock(mMutex);
        // Stopped, played anew or freed meanwhile: what was decoded goes.
        AlStream* stream = FindBySource(start.playback);
        if (!stream || !stream->startPending)
            continue;
        stream->startPending = false;
        if (filled == 0) {
            ReleaseSource(*stream);
            continue;
        }
        if (stream->source != 0 && alIsSource(stream->source)) {
            StopSource(stream->source);
            // Buffers still queued on a stopped source count as processed,
            // but be sure the queue is empty before new data goes in.
            alSourcei(stream->source, AL_BUFFER, 0);
            CheckError();
        } else {
            stream->source = 0;
            alGenSources(1, &stream->source);
            CheckError();
            alSource3f(stream->source, AL_POSITION, 0.0f, 0.0f, 0.0f);
            CheckError();
        }
        for (int i = 0; i < filled; ++i) {
            alBufferData(stream->buffers[i], stream->format, blocks[i], bytes[i],
                         static_cast<ALsizei>(stream->rate));
            CheckError();
        }
        alSourcef(stream->source, AL_GAIN, stream->gain);
        CheckError();
        alSourceQueueBuffers(stream->source, filled, stream->buffers);
        CheckError();
        alSourcePlay(stream->source);
        CheckError();
        ++mStarts;
        if (stream->state == AlStream::kPaused) {
            alSourcePause(stream->source);
            CheckError();
        }
    }
}

void TAlSoundDevice::RefillPlaying()
{
    struct Refill
    {
        unsigned playback;
        std::shared_ptr<AlDecoder> decoder;
        bool loop;
        int processed;
    };
    std::vector<Refill> refills;
    {
        Lock lock(mMutex);
        for (auto& entry : mStreams) {
            AlStream& stream = entry.second;
            if (stream.source == 0 || stream.startPending || stream.state == AlStream::kPaused ||
                !stream.decoder || !alIsSource(stream.source))
                continue;
            alSourcef(stream.source, AL_GAIN, stream.gain);
            CheckError();
            ALint processed = 0;
            alGetSourcei(stream.source, AL_BUFFERS_PROCESSED, &processed);
            CheckError();
            if (processed > 0)
                refills.push_back({stream.playback, stream.decoder, stream.loop, std::min<int>(processed, 2)});
        }
    }
    const bool sliced = mHandedOver.load();
    for (const Refill& refill : refills) {
        if (mQuit.load())
            return;
        AlDecoder& decoder = *refill.decoder;
        if (decoder.workFor != refill.playback || decoder.workStarts) {
            decoder.workFor = refill.playback;
            decoder.workStarts = false;
            decoder.wanted = refill.processed;
            decoder.done = 0;
            decoder.bytes[0] = decoder.bytes[1] = 0;
            decoder.rewound = false;
            decoder.blocks.resize(2 * kBlockBytes);
        }
        // The rest in the next pass, once every other stream had its turn;
        // the buffer still queued plays meanwhile.
        if (!DecodeWork(decoder, refill.loop, sliced)) {
            mWorkLeft.store(true);
            continue;
        }
        decoder.workFor = 0;
        const int processed = decoder.wanted;
        const int* bytes = decoder.bytes;
        char* blocks[2] = {decoder.blocks.data(), decoder.blocks.data() + kBlockBytes};
        Lock lock(mMutex);
        // Stopped, played anew or freed meanwhile: what was decoded goes.
        AlStream* stream = FindBySource(refill.playback);
        if (!stream || stream->startPending || !alIsSource(stream->source))
            continue;
        bool released = false;
        for (int i = 0; i < processed && !released; ++i) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(stream->source, 1, &buffer);
            CheckError();
            if (buffer == 0)
                continue;
            if (bytes[i] > 0) {
                alBufferData(buffer, stream->format, blocks[i], bytes[i], static_cast<ALsizei>(stream->rate));
                CheckError();
                alSourceQueueBuffers(stream->source, 1, &buffer);
                CheckError();
                continue;
            }
            // The end of the data: let what is queued play out.
            ALint sourceState = 0;
            alGetSourcei(stream->source, AL_SOURCE_STATE, &sourceState);
            CheckError();
            if (sourceState == AL_PLAYING)
                continue;
            ReleaseSource(*stream);
            released = true;
        }
    }
    // Streams whose queue ran dry before the refill came start again; those
    // with nothing queued have ended.
    Lock lock(mMutex);
    for (auto& entry : mStreams) {
        AlStream& stream = entry.second;
        if (stream.source == 0 || stream.startPending || stream.state != AlStream::kPlaying ||
            !alIsSource(stream.source))
            continue;
        // Its refill still decodes: what it played stays queued until then.
        if (stream.decoder && stream.decoder->workFor == stream.playback)
            continue;
        ALint sourceState = 0;
        alGetSourcei(stream.source, AL_SOURCE_STATE, &sourceState);
        CheckError();
        if (sourceState == AL_PLAYING)
            continue;
        ALint queued = 0;
        alGetSourcei(stream.source, AL_BUFFERS_QUEUED, &queued);
        CheckError();
        if (queued > 0) {
            alSourcePlay(stream.source);
            CheckError();
        } else {
            ReleaseSource(stream);
        }
    }
}

bool TAlSoundDevice::Update()
{
    {
        const std::lock_guard<std::mutex> decoding(mDecodeMutex);
        mWorkLeft.store(false);
        // Each step gives every stream a slice at most: a file slow to open
        // or to decode goes on in the next pass, after every other one had
        // its turn.
        StartWaitingPlaybacks();
        RefillPlaying();
        OpenWaitingFiles();
        // Plays that waited for a file just opened.
        StartWaitingPlaybacks();
    }
    const unsigned passes = ++mPasses;
    if (const PassHook hook = gPassHook.load())
        hook(passes);
    return !mQuit.load();
}

void TAlSoundDevice::RequestQuit()
{
    Lock lock(mMutex);
    mQuit.store(true);
    mOpenStop.Request();
    WakeAudioThread();
}

void TAlSoundDevice::HandWorkToAudioThread(bool handed)
{
    mHandedOver.store(handed);
}

void TAlSoundDevice::WakeAudioThread()
{
    {
        std::lock_guard<std::mutex> lock(mWakeMutex);
        mWorkWaiting = true;
    }
    mWake.notify_one();
}

void TAlSoundDevice::WaitForWork(std::chrono::milliseconds most)
{
    std::unique_lock<std::mutex> lock(mWakeMutex);
    mWake.wait_for(lock, most, [this] { return mWorkWaiting; });
    mWorkWaiting = false;
}

int AudioThreadMain(void*)
{
    for (;;) {
        TAlSoundDevice* device = TAlSoundDevice::Instance();
        if (!device->Update())
            return 0;
        // Work left over goes on at once; else the next refill is due when
        // a buffer may have played (or at a request).
        device->WaitForWork(std::chrono::milliseconds(device->WorkLeft() ? 0 : 100));
    }
}
