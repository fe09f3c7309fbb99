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

// vorbisfile's opening of a link, and its seek, take a read the slice's
// budget refuses for a failure: the bound is lifted while it lives, and put
// back after (spent, when it was).
class BudgetLifted
{
public:
    explicit BudgetLifted(TVorbisFileSource& source)
        : mSource(source), mLeft(source.Budget()), mSpent(source.Spent())
    {
        mSource.SetBudget(-1);
    }
    ~BudgetLifted()
    {
        mSource.SetBudget(mLeft);
        if (mSpent)
            mSource.SetBudget(0);
    }
    BudgetLifted(const BudgetLifted&) = delete;
    BudgetLifted& operator=(const BudgetLifted&) = delete;

private:
    TVorbisFileSource& mSource;
    off_t mLeft;
    bool mSpent;
};

} // namespace

TOggFile::TOggFile(const std::string& path, std::unique_ptr<TVorbisFileSource> source)
    : mPath(path), mSource(std::move(source))
{
}

std::unique_ptr<TOggFile> TOggFile::Open(const std::string& path)
{
    TOggOpening opening(path);
    // A file on a disk that hardly answers, or one of many links, may take
    // long to open: on the main thread that answers to a quit.
    const TQuitPatienceScope quitStop;
    while (!opening.Step(false)) {
    }
    return opening.Take();
}

TOggOpening::TOggOpening(const std::string& path) : mPath(path) {}

TOggOpening::~TOggOpening() = default;

std::unique_ptr<TOggFile> TOggOpening::Take()
{
    return std::move(mFile);
}

bool TOggOpening::Step(bool sliced)
{
    if (mOver)
        return true;
    if (!mSource && !mFile) {
        // A FIFO or a device would block the audio thread, or never end.
        const int fd = OpenRegularFile(mPath, false);
        if (fd < 0) {
            if (errno == ENOTSUP)
                LogNotRegularFile(mPath);
            mOver = true;
            return true;
        }
        mSource = std::make_unique<TVorbisFileSource>(fd);
        // libvorbis trusts the counts of a setup header, and a damaged one
        // can make it divide by zero or never end decoding: such a file is
        // refused before the decoder reads it.
        mScan = std::make_unique<TVorbisScan>(fd);
    }
    if (mScan) {
        if (!mScan->Step(sliced ? kScanSliceBytes : 0, sliced ? kScanSliceLinks : 0))
            return false;
        mFile = Start(mScan->Take());
        mScan.reset();
        if (!mFile) {
            mOver = true;
            return true;
        }
    }
    // The sound's format is that of the first link heard: links whose pages
    // don't say whether they hold samples are decoded until one gives some.
    const TOggFile::Search search = mFile->FindFirstHeard(sliced);
    if (search == TOggFile::Search::kLater)
        return false;
    mOver = true;
    if (search == TOggFile::Search::kFailed) {
        if (!mFile->mSearchFault.empty())
            LogFault(mPath, mFile->mSearchFault);
        else if (!WorkStopRequested())
            TLog::Instance()->Printf("Cannot open ogg file %s", mPath.c_str());
        mFile.reset();
        return true;
    }
    mFile = Finish(std::move(mFile));
    return true;
}

std::unique_ptr<TOggFile> TOggOpening::Start(VorbisScanResult scan)
{
    const std::string& path = mPath;
    if (scan.stopped)
        return nullptr;
    if (!scan.fault.empty()) {
        LogFault(path, scan.fault);
        return nullptr;
    }
    // vorbisfile is shown one link at a time, its pages alone, as far as
    // the links it can open: it refuses a whole file for a link after the
    // first whose headers are not whole, or that holds no audio, decodes a
    // link with another's headers where two carry one serial number, keeps
    // every link's headers it was shown while the file is open, and junk
    // between two links would cost it far more than its reading.
    std::unique_ptr<TOggFile> ogg(new TOggFile(path, std::move(mSource)));
    ogg->mSoundEnd = scan.endWhy;
    ogg->mRuns = std::move(scan.pageRuns);
    ogg->mLinks = std::move(scan.shownLinks);
    ogg->mSource->AnswerStop(true);
    std::string linkFault;
    if (!ogg->OpenHeard(0, linkFault)) {
        if (!linkFault.empty())
            LogFault(path, linkFault);
        else if (!WorkStopRequested())
            TLog::Instance()->Printf("Cannot open ogg file %s", path.c_str());
        return nullptr; // the destructor clears the decoder and closes the file
    }
    return ogg;
}

std::unique_ptr<TOggFile> TOggOpening::Finish(std::unique_ptr<TOggFile> ogg)
{
    const std::string& path = mPath;
    OggVorbis_File& decoder = ogg->mDecoder;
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

bool TOggFile::OpenLink(size_t shown, std::string& fault)
{
    // A failed open leaves the decoder zeroed, which ov_clear accepts.
    ov_clear(&mDecoder);
    mLinksMadeAgain.clear();
    mLink = shown;
    mLinkGaveSamples = false;
    ++mSliceLinks;
    const BudgetLifted lifted(*mSource);
    std::vector<std::pair<off_t, off_t>> runs;
    if (shown < mLinks.size()) {
        const auto first = mRuns.begin() + static_cast<long>(mLinks[shown].firstRun);
        runs.assign(first, first + static_cast<long>(mLinks[shown].runCount));
    }
    // (No link: vorbisfile says what it makes of nothing.)
    mSource->Show(runs);
    if (ov_open_callbacks(mSource.get(), &mDecoder, nullptr, 0, TVorbisFileSource::Callbacks()) < 0)
        return false;
    // vorbisfile looks for the last page by seeking about, and may find
    // one hidden in another one's body, of another stream: it then looks
    // for links there by bisection, and may find one the reading from the
    // start passed over. Its headers, which the scan did not check where
    // vorbisfile read them, are checked there. (The first, read from the
    // start, was checked.)
    for (int link = 1; ov_seekable(&mDecoder) && link < ov_streams(&mDecoder); ++link) {
        const off_t at = mSource->FileOffset(static_cast<off_t>(mDecoder.offsets[link]));
        const VorbisScanResult again = FindVorbisSetupFault(mSource->Descriptor(), at, true);
        if (again.stopped)
            return false;
        if (!again.fault.empty()) {
            fault = again.fault;
            return false;
        }
    }
    // vorbisfile ends the open of a file of several links with its decoder
    // still set for the last one whose headers it read, and its seek to the
    // first link's audio then takes a first page that is also the link's
    // last (a short effect's) for a last page alone, whose samples it
    // passes over. From the start every link's samples come.
    return SeekToStart() == 0;
}

size_t TOggFile::HeardFrom(size_t link) const
{
    while (link < mLinks.size() && mLinks[link].silent)
        ++link;
    return link;
}

bool TOggFile::OpenHeard(size_t from, std::string& fault)
{
    for (size_t link = HeardFrom(from);; link = HeardFrom(link + 1)) {
        if (OpenLink(link, fault))
            return true;
        // A link whose pages claim no sample, that vorbisfile can't open
        // (an encoder's output for a sound of no samples), holds none: it is
        // passed over from now on.
        if (!fault.empty() || link >= mLinks.size() || mLinks[link].claimsSamples || WorkStopRequested())
            return false;
        mLinks[link].silent = true;
        if (HeardFrom(link + 1) >= mLinks.size())
            return false;
    }
}

bool TOggFile::NextLink()
{
    const size_t next = HeardFrom(mLink + 1);
    if (next >= mLinks.size()) {
        // The end of what vorbisfile is shown, before a link it could not
        // open.
        if (!mSoundEnd.empty())
            Report(mSoundEnd);
        return false;
    }
    std::string fault;
    if (OpenHeard(next, fault))
        return true;
    if (HeardFrom(next) >= mLinks.size())
        return false; // the links left held no sound
    Report("link " + std::to_string(LinkNumber(0)) + " can't be read");
    return false;
}

TOggFile::Search TOggFile::FindFirstHeard(bool sliced)
{
    // The slice's bound is lifted again after the search: the reads set
    // their own.
    struct SliceEnds
    {
        TOggFile& file;
        ~SliceEnds()
        {
            file.mSliced = false;
            file.mSource->SetBudget(-1);
        }
    } ends{*this};
    if (sliced)
        BeginSlice();
    char samples[4096];
    for (;;) {
        mFirstLink = mLink;
        // A link whose pages claim samples is taken at their word (should
        // its decoding give none, the line of the next link heard says so).
        if (mLink >= mLinks.size() || mLinks[mLink].claimsSamples)
            break;
        if (sliced && (mSource->Spent() || mSliceLinks >= kSliceLinks))
            return Search::kLater;
        int section = 0;
        const long result = ov_read(&mDecoder, samples, sizeof samples, 0, 2, 1, &section);
        if (result == 0 && mSource->Spent())
            return Search::kLater;
        if (result > 0) {
            // Heard: read again from its start.
            const BudgetLifted lifted(*mSource);
            if (SeekToStart() != 0)
                return Search::kFailed;
            break;
        }
        if (result == OV_HOLE)
            continue; // a gap: read on
        if (result < 0)
            break; // the reads meet it again, and say what becomes of it
        // Read to its end without a sample: passed over from now on.
        mLinks[mLink].silent = true;
        const size_t next = HeardFrom(mLink + 1);
        if (next >= mLinks.size())
            break; // no link gives a sample: the sound is silence
        if (!OpenHeard(next, mSearchFault))
            return Search::kFailed;
    }
    mFirstLinkHoldsAudio = mFirstLink < mLinks.size() && mLinks[mFirstLink].claimsSamples;
    return Search::kDone;
}

void TOggFile::BeginSlice()
{
    mSliced = true;
    mSliceLinks = 0;
    mSource->SetBudget(kSliceBytes);
}

void TOggFile::PassedOver(size_t link)
{
    // Only pages that claim samples make it audio meant to be heard: an
    // encoder's output for a sound of no samples holds one packet that
    // gives none.
    if (mPassedOverSaid || link >= mLinks.size() || !mLinks[link].claimsSamples)
        return;
    if (!mFirstLinkHeard && !mLinkHeardSince) {
        // The sound has not begun: the line that says where it begins, or
        // that the file plays silence, may say it.
        if (mPassedOverPending < 0)
            mPassedOverPending = mLinks[link].number + 1;
        return;
    }
    SayPassedOver(mLinks[link].number + 1);
}

void TOggFile::SayPassedOver(int number)
{
    if (mPassedOverSaid)
        return;
    mPassedOverSaid = true;
    TLog::Instance()->Printf("\"%s\": link %d holds audio that decodes to no sample; it is passed over", mPath.c_str(),
                             number);
}

void TOggFile::Report(const std::string& what)
{
    if (mLinkReported)
        return;
    mLinkReported = true;
    // A first link none of whose samples came before this one's is named.
    const std::string lost = mFirstLinkLost && !mFirstLinkLostSaid && mFirstLink < mLinks.size()
                                 ? "link " + std::to_string(mLinks[mFirstLink].number + 1) + " could not be read, and "
                                 : "";
    if (!lost.empty())
        mFirstLinkLostSaid = true;
    TLog::Instance()->Printf("\"%s\": %s%s; the sound ends there", mPath.c_str(), lost.c_str(), what.c_str());
}

int TOggFile::LinkNumber(int section) const
{
    const int shown = mLink < mLinks.size() ? mLinks[mLink].number : static_cast<int>(mLink);
    return shown + 1 + std::max(section, 0);
}

bool TOggFile::SameFormat(int section)
{
    const vorbis_info* info = ov_info(&mDecoder, section);
    if (info && info->channels == mChannels && info->rate == mRate)
        return true;
    char what[160];
    if (info)
        std::snprintf(what, sizeof what, "link %d is %d channel%s at %ld Hz, not %d at %ld Hz like the first",
                      LinkNumber(section), info->channels, info->channels == 1 ? "" : "s", info->rate, mChannels,
                      mRate);
    else
        std::snprintf(what, sizeof what, "link %d can't be read", LinkNumber(section));
    Report(what);
    return false;
}

void TOggFile::NoteLink()
{
    const bool begins = !mFirstLinkHeard && !mLinkHeardSince;
    mLinkHeardSince = true;
    if (mLink == mFirstLink && mDecoder.current_link == 0) {
        mFirstLinkHeard = true;
        return;
    }
    // Links passed over before the sound began are said now, unless the
    // line that the first could not be read says so.
    struct PendingSaid
    {
        TOggFile& file;
        bool begins;
        ~PendingSaid()
        {
            if (begins && file.mPassedOverPending >= 0 && !file.mFirstLinkLostSaid)
                file.SayPassedOver(file.mPassedOverPending);
            if (begins)
                file.mPassedOverPending = -1;
        }
    } pending{*this, begins};
    // libvorbis handed out no sample of a first link that holds some.
    if (!mFirstLinkHeard && !mFirstLinkLost && mFirstLinkHoldsAudio) {
        mFirstLinkLost = true;
        if (SameFormat(mDecoder.current_link)) {
            mFirstLinkLostSaid = true;
            TLog::Instance()->Printf("\"%s\": link %d could not be read; the sound begins with link %d", mPath.c_str(),
                                     mLinks[mFirstLink].number + 1, LinkNumber(mDecoder.current_link));
        }
    }
}

long TOggFile::Read(char* dst, int size)
{
    if (mDecoderFailed)
        return OV_EBADLINK;
    // As many frames as fit into size once mixed.
    char* into = dst;
    int wanted = size;
    if (mMix) {
        const int frames = std::min(std::max(size, 0) / 4, std::numeric_limits<int>::max() / (2 * mChannels));
        wanted = frames * 2 * mChannels;
        mMixed.resize(static_cast<size_t>(wanted));
        into = mMixed.data();
    }
    while (!mLinkEnded) {
        // A slice's work done: the next slice goes on from here.
        if (mSliced && (mSource->Spent() || mSliceLinks >= kSliceLinks))
            return kLater;
        int section = 0;
        // 16-bit words, little-endian, signed.
        const long result = ov_read(&mDecoder, into, wanted, 0, 2, 1, &section);
        // The budget ran out inside vorbisfile's read, which took it for
        // the end of what it can read now: it reads on at the next read.
        if (result == 0 && mSource->Spent())
            return kLater;
        // The read that fails to make a link's decoder; the next one reads
        // on with the decoder made from the books libvorbis kept.
        if (result == OV_EBADLINK && !mLinksMadeAgain.insert(mDecoder.current_link).second)
            mDecoderFailed = true;
        if (result < 0)
            return result;
        if (result > 0) {
            mLinkGaveSamples = true;
            NoteLink();
            if (!SameFormat(section)) {
                mLinkEnded = true;
                return 0;
            }
            if (mMix) {
                const long frames = result / (2 * mChannels);
                mMix->Mix(into, frames, dst);
                return frames * 4;
            }
            return result;
        }
        // The end of the link's pages. A link read to its end without a
        // sample is passed over from now on: a loop reads only what plays.
        if (!mLinkGaveSamples && mLink < mLinks.size()) {
            mLinks[mLink].silent = true;
            PassedOver(mLink);
        }
        // On with the next link.
        if (!NextLink()) {
            mLinkEnded = true;
            SaySilence();
        }
    }
    return 0;
}

void TOggFile::SaySilence()
{
    if (mSilenceSaid || mLinks.empty() || HeardFrom(0) < mLinks.size())
        return;
    mSilenceSaid = true;
    mPassedOverPending = -1;
    TLog::Instance()->Printf("\"%s\": none of its links holds sound; it plays silence", mPath.c_str());
}

int TOggFile::SeekToStart()
{
    // vorbisfile's seek to a place inside the link it is decoding, where a
    // page of another stream's beginning comes before the link's own (a
    // picture stream's), clears the stream it gathers the link's pages in
    // and then goes on gathering into it: nothing comes. Sent out of every
    // link first (to the end, which reads nothing), it finds the link
    // afresh.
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
    // Links found to give no sample are passed over; where every link is
    // such, the sound is silence, and nothing is read for it.
    const size_t first = HeardFrom(0);
    if (!mLinks.empty() && first >= mLinks.size()) {
        mLinkEnded = true;
        mFirstLinkHeard = false;
        return true;
    }
    int result = 0;
    if (mLink == first && mDecoder.ready_state >= OPENED) {
        result = SeekToStart();
        mLinkGaveSamples = false;
    } else {
        // Back to the first link heard, shown alone again.
        std::string fault;
        result = OpenHeard(first, fault) ? 0 : OV_EBADLINK;
        if (result != 0 && HeardFrom(0) >= mLinks.size()) {
            // The links left held no sound: silence.
            mLinkEnded = true;
            mFirstLinkHeard = false;
            return true;
        }
    }
    if (result == OV_EBADLINK)
        mDecoderFailed = true;
    if (result == 0) {
        mLinkEnded = false;
        mFirstLinkHeard = false;
        mLinkHeardSince = false;
    }
    return result == 0;
}
