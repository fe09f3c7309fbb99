#include "sound/OggStream.h"

#include "engine/files/Files.h"
#include "engine/files/Log.h"
#include "engine/work/WorkStop.h"
#include "engine/work/WorkerWait.h"
#include "sound/VorbisFileSource.h"
#include "sound/VorbisScan.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <unistd.h>

namespace {

void LogFault(const std::string& path, const std::string& fault)
{
    TLog::Instance()->Printf("ERROR: \"%s\" is not a valid Ogg Vorbis file: %s.", path.c_str(), fault.c_str());
}

} // namespace

TOggFile::TOggFile(const std::string& path, std::unique_ptr<TVorbisFileSource> source)
    : mPath(path), mSource(std::move(source))
{
}

std::unique_ptr<TOggFile> TOggFile::Open(const std::string& path)
{
    // A FIFO or a device would block the audio thread, or never end.
    const int fd = OpenRegularFile(path, false);
    if (fd < 0) {
        if (errno == ENOTSUP)
            LogNotRegularFile(path);
        return nullptr;
    }
    auto source = std::make_unique<TVorbisFileSource>(fd);
    // A file on a disk that hardly answers, or one of many links, may take
    // long to open: on the main thread that answers to a quit.
    const TQuitPatienceScope quitStop;
    // libvorbis trusts the counts of a setup header, and a damaged one can
    // make it divide by zero or never end decoding: such a file is refused
    // before the decoder reads it.
    const VorbisScanResult scan = FindVorbisSetupFault(fd);
    if (scan.stopped)
        return nullptr;
    if (!scan.fault.empty()) {
        LogFault(path, scan.fault);
        return nullptr;
    }
    // vorbisfile is shown the pages alone, as far as the links it can open,
    // each link with serial numbers of its own: it refuses a whole file for
    // a link after the first whose headers are not whole, or that holds no
    // audio, decodes a link with another's headers where two carry one
    // serial number, and junk between two links would cost it far more than
    // its reading.
    source->Show(scan.pageRuns, scan.serialPatches);
    source->AnswerStop(true);
    std::unique_ptr<TOggFile> ogg(new TOggFile(path, std::move(source)));
    ogg->mSoundEnd = scan.endWhy;
    ogg->mLinkNumbers = scan.shownLinks;
    if (ov_open_callbacks(ogg->mSource.get(), &ogg->mDecoder, nullptr, 0, TVorbisFileSource::Callbacks()) < 0) {
        // A failed open leaves the decoder zeroed, which ov_clear accepts.
        if (!WorkStopRequested())
            TLog::Instance()->Printf("Cannot open ogg file %s", path.c_str());
        return nullptr;
    }
    // vorbisfile finds the links of a chained file by seeking about it, and
    // may find one that the reading from the start passed over (a page hidden
    // in another one's body): a link whose headers the scan did not check
    // where vorbisfile read them is checked there.
    // (The first link, read from the start, was checked above.)
    OggVorbis_File& decoder = ogg->mDecoder;
    for (int link = 1; ov_seekable(&decoder) && link < ov_streams(&decoder); ++link) {
        const off_t at = ogg->mSource->FileOffset(static_cast<off_t>(decoder.offsets[link]));
        if (scan.Checked(at, decoder.serialnos[link]))
            continue;
        const VorbisScanResult again = FindVorbisSetupFault(fd, at, true);
        if (again.stopped)
            return nullptr;
        if (!again.fault.empty()) {
            LogFault(path, again.fault);
            return nullptr; // the destructor clears the decoder and closes the file
        }
    }
    // vorbisfile ends the open of a chained file with its decoder still set
    // for the last link whose headers it read, and its seek to the first
    // link's audio then takes a first page that is also the link's last (a
    // short effect's) for a last page alone, whose samples it passes over:
    // reading would begin with the second link. From the file's start every
    // link's samples come, as after a rewind.
    if (ogg->SeekToStart() != 0) {
        if (!WorkStopRequested())
            TLog::Instance()->Printf("Cannot open ogg file %s", path.c_str());
        return nullptr;
    }
    // Given up while vorbisfile read on without noticing.
    if (WorkStopRequested())
        return nullptr;
    const vorbis_info* info = ov_info(&decoder, -1);
    if (!info || info->channels < 1 || info->rate < 1) {
        TLog::Instance()->Printf("ERROR: \"%s\" is not a valid Ogg Vorbis file.", path.c_str());
        return nullptr; // the destructor clears the decoder and closes the file
    }
    // Vorbis fixes where the channels of 1 to 8 go; those of more are the
    // encoding program's own choice, which the file does not tell.
    if (info->channels > TStereoMix::kMostChannels) {
        TLog::Instance()->Printf("ERROR: \"%s\" has %d channels; the game plays 1 to %d.", path.c_str(),
                                 info->channels, TStereoMix::kMostChannels);
        return nullptr;
    }
    ogg->mChannels = info->channels;
    // Every OpenAL device takes mono and stereo: more channels are mixed
    // down here.
    if (info->channels > 2)
        ogg->mMix.emplace(info->channels);
    ogg->mRate = info->rate;
    // The audio thread's reads go on whatever the opening thread's work does.
    ogg->mSource->AnswerStop(false);
    return ogg;
}

TOggFile::~TOggFile()
{
    // The source closes the file after the decoder is cleared.
    ov_clear(&mDecoder);
}

off_t TOggFile::FurthestRead() const
{
    return mSource->FurthestRead();
}

void TOggFile::Report(const std::string& what)
{
    if (mLinkReported)
        return;
    mLinkReported = true;
    // A first link none of whose samples came before this one's is named.
    const std::string lost = mFirstLinkLost && !mFirstLinkLostSaid
                                 ? "link " + std::to_string(LinkNumber(0)) + " could not be read, and "
                                 : "";
    TLog::Instance()->Printf("\"%s\": %s%s; the sound ends there", mPath.c_str(), lost.c_str(), what.c_str());
}

int TOggFile::LinkNumber(int link)
{
    // Where vorbisfile found other links than the scan showed it, its own
    // count is all there is.
    if (mLinkNumbers.size() != static_cast<size_t>(ov_streams(&mDecoder)) || link < 0 ||
        static_cast<size_t>(link) >= mLinkNumbers.size())
        return link + 1;
    return mLinkNumbers[static_cast<size_t>(link)] + 1;
}

bool TOggFile::SameFormat(int link)
{
    const vorbis_info* info = ov_info(&mDecoder, link);
    if (info && info->channels == mChannels && info->rate == mRate)
        return true;
    char what[160];
    if (info)
        std::snprintf(what, sizeof what, "link %d is %d channel%s at %ld Hz, not %d at %ld Hz like the first",
                      LinkNumber(link), info->channels, info->channels == 1 ? "" : "s", info->rate, mChannels, mRate);
    else
        std::snprintf(what, sizeof what, "link %d can't be read", LinkNumber(link));
    Report(what);
    return false;
}

void TOggFile::NoteLink(int link)
{
    if (link == 0) {
        mFirstLinkHeard = true;
        return;
    }
    // libvorbis handed out no sample of a first link that holds some.
    if (!mFirstLinkHeard && !mFirstLinkLost && ov_pcm_total(&mDecoder, 0) > 0) {
        mFirstLinkLost = true;
        if (SameFormat(link)) {
            mFirstLinkLostSaid = true;
            TLog::Instance()->Printf("\"%s\": link %d could not be read; the sound begins with link %d", mPath.c_str(),
                                     LinkNumber(0), LinkNumber(link));
        }
    }
}

long TOggFile::Read(char* dst, int size)
{
    if (mDecoderFailed)
        return OV_EBADLINK;
    if (mLinkEnded)
        return 0;
    // As many frames as fit into size once mixed.
    char* into = dst;
    int wanted = size;
    if (mMix) {
        const int frames = std::min(std::max(size, 0) / 4, std::numeric_limits<int>::max() / (2 * mChannels));
        wanted = frames * 2 * mChannels;
        mMixed.resize(static_cast<size_t>(wanted));
        into = mMixed.data();
    }
    int section = 0;
    // 16-bit words, little-endian, signed.
    const long result = ov_read(&mDecoder, into, wanted, 0, 2, 1, &section);
    // The read that fails to make a link's decoder; the next one reads on
    // with the decoder made from the books libvorbis kept.
    if (result == OV_EBADLINK && !mLinksMadeAgain.insert(mDecoder.current_link).second)
        mDecoderFailed = true;
    // vorbisfile hands one link's samples at a time.
    if (result > 0) {
        NoteLink(section);
        if (!SameFormat(section)) {
            mLinkEnded = true;
            return 0;
        }
        if (mMix) {
            const long frames = result / (2 * mChannels);
            mMix->Mix(into, frames, dst);
            return frames * 4;
        }
    }
    // The end of what vorbisfile was shown, before a link it could not open.
    if (result == 0 && !mSoundEnd.empty())
        Report(mSoundEnd);
    return result;
}

int TOggFile::SeekToStart()
{
    // vorbisfile's seek to a place inside the link it is decoding, where a
    // page of another stream's beginning comes before the link's own (a
    // picture stream's), clears the stream it gathers the link's pages in
    // and then goes on gathering into it: nothing comes, and it reads on to
    // the last link, whose samples alone then come. Sent out of every link
    // first (to the end, which reads nothing), it finds the link afresh.
    if (mDecoder.ready_state >= STREAMSET && mDecoder.current_link == 0) {
        const int result = ov_raw_seek(&mDecoder, mDecoder.end);
        if (result != 0)
            return result;
    }
    return ov_raw_seek(&mDecoder, 0);
}

bool TOggFile::Rewind()
{
    if (mDecoderFailed)
        return false;
    const int result = SeekToStart();
    if (result == OV_EBADLINK)
        mDecoderFailed = true;
    if (result == 0) {
        mLinkEnded = false;
        mFirstLinkHeard = false;
    }
    return result == 0;
}
