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

int TAlSoundDevice::MakingNow()
{
    return gMakingNow.load();
}

TAlSoundDevice::TAlSoundDevice(NoDevice) : mDecodeBuffer(kBlockBytes)
{
    mMutex = SDL_CreateMutex();
}

TAlSoundDevice::TAlSoundDevice() : mDecodeBuffer(kBlockBytes)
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
    Lock lock(mMutex);
    if (!mContext)
        return 0;
    std::unique_ptr<TOggFile> ogg = TOggFile::Open(path);
    if (!ogg)
        return 0;
    return OpenPcmStream(std::move(ogg));
}

unsigned TAlSoundDevice::OpenPcmStream(std::unique_ptr<TPcmSource> decoder)
{
    Lock lock(mMutex);
    if (!mContext || !decoder)
        return 0;
    AlStream stream;
    alGenBuffers(2, stream.buffers);
    CheckError();
    if (stream.buffers[0] == 0 || stream.buffers[1] == 0) {
        TLog::Instance()->Printf("Buffers Error");
        alGetError();
        return 0; // nothing usable to store under a key
    }
    stream.format = decoder->Channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    stream.decoder = std::move(decoder);
    ALuint key = stream.buffers[0];
    mStreams[key] = std::move(stream);
    return key;
}

bool TAlSoundDevice::FillBuffer(ALuint buffer, AlStream& stream)
{
    int bytes = 0;
    int errorsInRow = 0;
    while (bytes < kBlockBytes) {
        long result = stream.decoder->Read(mDecodeBuffer.data() + bytes, kBlockBytes - bytes);
        if (result > 0) {
            bytes += static_cast<int>(result);
            errorsInRow = 0;
        } else if (result == 0) {
            break;
        } else {
            if (!stream.errorLogged) {
                TLog::Instance()->Printf("Error streaming audio");
                stream.errorLogged = true;
            }
            // A gap is skipped by reading on; a decoder that keeps failing
            // ends the stream here.
            if (++errorsInRow >= kMaxDecodeErrors) {
                stream.failed = true;
                break;
            }
        }
    }
    if (bytes == 0)
        return false;
    alBufferData(buffer, stream.format, mDecodeBuffer.data(), bytes,
                 static_cast<ALsizei>(stream.decoder->Rate()));
    CheckError();
    return true;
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
    stream.state = AlStream::kStopped;
}

void TAlSoundDevice::CloseStream(AlStream& stream)
{
    ReleaseSource(stream);
    alDeleteBuffers(2, stream.buffers);
    CheckError();
    stream.decoder.reset(); // closes the file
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

unsigned TAlSoundDevice::Play(unsigned key, bool loop, float gain)
{
    Lock lock(mMutex);
    auto it = key == 0 ? mStreams.end() : mStreams.find(key);
    if (it == mStreams.end())
        return 0;
    AlStream& stream = it->second;
    stream.decoder->Rewind();
    stream.failed = false;
    if (stream.source != 0 && alIsSource(stream.source)) {
        StopSource(stream.source);
        // Buffers still queued on a stopped source count as processed, but be
        // sure the queue is empty before new data goes in.
        alSourcei(stream.source, AL_BUFFER, 0);
        CheckError();
    } else {
        stream.source = 0;
        alGenSources(1, &stream.source);
        CheckError();
        alSource3f(stream.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        CheckError();
    }
    int filled = 0;
    for (ALuint buffer : stream.buffers) {
        if (!FillBuffer(buffer, stream))
            break;
        ++filled;
    }
    if (filled == 0) {
        ReleaseSource(stream);
        return 0;
    }
    stream.loop = loop;
    stream.gain = gain;
    stream.state = AlStream::kPlaying;
    if (++mLastPlayback == 0)
        ++mLastPlayback;
    stream.playback = mLastPlayback;
    alSourcef(stream.source, AL_GAIN, gain);
    CheckError();
    alSourceQueueBuffers(stream.source, filled, stream.buffers);
    CheckError();
    alSourcePlay(stream.source);
    CheckError();
    return stream.playback;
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
    if (!stream || !alIsSource(stream->source))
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
    if (!stream || !alIsSource(stream->source))
        return;
    stream->gain = gain;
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

void TAlSoundDevice::RefillStream(AlStream& stream)
{
    alSourcef(stream.source, AL_GAIN, stream.gain);
    CheckError();
    ALint processed = 0;
    alGetSourcei(stream.source, AL_BUFFERS_PROCESSED, &processed);
    CheckError();
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(stream.source, 1, &buffer);
        CheckError();
        if (buffer == 0)
            continue;
        bool more = !stream.failed && FillBuffer(buffer, stream);
        if (!more && stream.loop && !stream.failed && stream.decoder->Rewind())
            more = FillBuffer(buffer, stream);
        if (more) {
            alSourceQueueBuffers(stream.source, 1, &buffer);
            CheckError();
            continue;
        }
        // The end of the data: let what is queued play out.
        ALint sourceState = 0;
        alGetSourcei(stream.source, AL_SOURCE_STATE, &sourceState);
        CheckError();
        if (sourceState == AL_PLAYING)
            continue;
        ReleaseSource(stream);
        return;
    }
    ALint sourceState = 0;
    alGetSourcei(stream.source, AL_SOURCE_STATE, &sourceState);
    CheckError();
    if (stream.state == AlStream::kPlaying && sourceState != AL_PLAYING) {
        ALint queued = 0;
        alGetSourcei(stream.source, AL_BUFFERS_QUEUED, &queued);
        CheckError();
        if (queued > 0) {
            // The queue ran dry before the refill came.
            alSourcePlay(stream.source);
            CheckError();
        } else {
            ReleaseSource(stream);
        }
    }
}

bool TAlSoundDevice::Update()
{
    Lock lock(mMutex);
    for (auto& entry : mStreams) {
        AlStream& stream = entry.second;
        if (stream.source == 0 || stream.state == AlStream::kPaused || !alIsSource(stream.source))
            continue;
        RefillStream(stream);
    }
    return !mQuit.load();
}

void TAlSoundDevice::RequestQuit()
{
    Lock lock(mMutex);
    mQuit.store(true);
}

int AudioThreadMain(void*)
{
    for (;;) {
        if (!TAlSoundDevice::Instance()->Update())
            return 0;
        SDL_Delay(100);
    }
}
