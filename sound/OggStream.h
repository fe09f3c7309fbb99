#pragma once
// An Ogg Vorbis file decoded with vorbisfile, as a PCM source.
#include "sound/PcmSource.h"
#include "sound/StereoMix.h"
#include "sound/VorbisScan.h"

#include <sys/types.h>
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class TOggFile;
class TVorbisFileSource;
class TVorbisScan;

// A file's opening as the audio thread does it, a slice at a time: the scan
// of its pages, then its first link's opening.
class TOggOpening
{
public:
    explicit TOggOpening(const std::string& path);
    ~TOggOpening();
    TOggOpening(const TOggOpening&) = delete;
    TOggOpening& operator=(const TOggOpening&) = delete;

    // Goes on with the opening for a slice's work (sliced), or to its end;
    // true once it is over. The reads answer to the calling thread's work
    // stop (engine/work/WorkStop.h).
    bool Step(bool sliced);
    // Once over: the file, null when it can't be opened (see TOggFile::Open).
    std::unique_ptr<TOggFile> Take();

    // A slice of the scan: kScanSliceBytes of the file read, or
    // kScanSliceLinks links begun.
    static constexpr off_t kScanSliceBytes = 512 * 1024;
    static constexpr size_t kScanSliceLinks = 16;

private:
    // After the scan: the file with its first link opened, or null (said
    // in the log).
    std::unique_ptr<TOggFile> Start(VorbisScanResult scan);
    // Once the first link heard is found: the file in its format, or null
    // (said in the log).
    std::unique_ptr<TOggFile> Finish(std::unique_ptr<TOggFile> ogg);

    std::string mPath;
    std::unique_ptr<TVorbisFileSource> mSource;
    std::unique_ptr<TVorbisScan> mScan;
    std::unique_ptr<TOggFile> mFile;
    bool mOver = false;
};

class TOggFile : public TPcmSource
{
public:
    // Opens path. A missing file gives null without a message; a file that is
    // not Ogg Vorbis, one whose headers would make the decoder fault, or one
    // of more than 8 channels, gives null and is reported in the log. The
    // opening reads answer to the calling thread's work stop
    // (engine/work/WorkStop.h), and on the main thread to a quit as an
    // image's decoding does: given up, it gives null without a message (the
    // file may be fine).
    static std::unique_ptr<TOggFile> Open(const std::string& path);
    ~TOggFile() override;
    TOggFile(const TOggFile&) = delete;
    TOggFile& operator=(const TOggFile&) = delete;

    // The samples of the first link's format: a chained link of another
    // channel count or rate ends the data where it begins (reported once).
    // A sound of 3 to 8 channels comes mixed down to stereo (TStereoMix).
    long Read(char* dst, int size) override;
    bool Rewind() override;
    // A slice's work: kSliceBytes of the file read, or kSliceLinks links
    // opened (a link's opening reads its headers and makes its decoder).
    void BeginSlice() override;
    static constexpr off_t kSliceBytes = 256 * 1024;
    static constexpr size_t kSliceLinks = 2;
    // Of the samples read: 1 or 2.
    int Channels() const override { return mMix ? 2 : mChannels; }
    long Rate() const override { return mRate; }

    // Tests: the furthest byte of the file the decoder has read.
    off_t FurthestRead() const;

private:
    friend class TOggOpening;
    TOggFile(const std::string& path, std::unique_ptr<TVorbisFileSource> source);

    // Decodes the links from the one opened on whose pages don't claim
    // samples (every granule position 0, or an encoding of no samples)
    // until one gives a sample, and opens it from its start: the sound's
    // format is that of the first link heard. Those that give none are
    // passed over from now on. A link whose pages claim samples ends the
    // search. Sliced, it goes on for a slice's work at a time.
    enum class Search { kDone, kLater, kFailed };
    Search FindFirstHeard(bool sliced);
    // Why the search failed, where a link's headers would make the decoder
    // fault.
    std::string mSearchFault;

    // Opens the first link from that place on (among those shown) not
    // known to give no sample; one whose pages claim no sample that can't be
    // opened is passed over. False with the fault's line, or with none.
    bool OpenHeard(size_t from, std::string& fault);
    // A link read to its end gave no sample: one line says so, once, where
    // its pages claimed samples (audio the decoder passes over).
    void PassedOver(size_t link);
    void SayPassedOver(int number);

    // Shows vorbisfile the link at that place among those shown (from 0),
    // alone, and reads from its start; a failure's line in fault when the
    // link's headers would make the decoder fault. The decoder is cleared
    // first.
    bool OpenLink(size_t shown, std::string& fault);
    // The link after the one read ends: reading goes on with the next one
    // shown, if any.
    bool NextLink();
    // vorbisfile's raw seek to the link's first byte; its result.
    int SeekToStart();
    // The number in the file (from 1) of the link vorbisfile reads, and of
    // the links it found in what it was shown (one, but where pages hidden
    // in others' bodies make it find more): the links passed over count.
    int LinkNumber(int section) const;
    // Whether the samples of vorbisfile's link are of the first link's format.
    bool SameFormat(int section);
    // Samples of vorbisfile's link came.
    void NoteLink();
    // Says once why the sound ends.
    void Report(const std::string& what);
    // The first link from that place on (among those shown) not known to
    // give no sample; their count when none is.
    size_t HeardFrom(size_t link) const;
    // Says once that no link of the file gives a sample, once each is known.
    void SaySilence();

    std::string mPath;
    // Outlives the decoder, which reads through it.
    std::unique_ptr<TVorbisFileSource> mSource;
    OggVorbis_File mDecoder{};
    // libvorbis could not make the decoder of a link: the check at opening
    // found the codebook it stops at, and the decoder it makes from what it
    // kept at the next read safe; it makes that one at every later read of
    // the link. The links of what vorbisfile was shown whose decoder failed
    // once since, by vorbisfile's number.
    std::set<int> mLinksMadeAgain;
    // A failure no such read explains (a link's decoder failing twice, a
    // seek that failed): the file is not read again.
    bool mDecoderFailed = false;
    // A link of another format was reached: nothing more until a rewind.
    bool mLinkEnded = false;
    bool mLinkReported = false;
    // Samples of the first link came since the last rewind.
    bool mFirstLinkHeard = false;
    // Those of a later link came first (reported once).
    bool mFirstLinkLost = false;
    bool mFirstLinkLostSaid = false;
    // The first link heard (among those shown), once the opening found
    // it, and whether its pages claim samples.
    size_t mFirstLink = 0;
    bool mFirstLinkHoldsAudio = false;
    // Why the sound ends before the file's last link ("link 3 is cut short
    // in its headers"); empty when it ends with the file.
    std::string mSoundEnd;
    // The pages of the links shown to vorbisfile, link by link, and the
    // links, in order (those found to give no sample marked so).
    std::deque<std::pair<off_t, off_t>> mRuns;
    std::deque<VorbisScanResult::ShownLink> mLinks;
    // The one vorbisfile is shown now, and whether it gave samples since it
    // was read from its start.
    size_t mLink = 0;
    bool mLinkGaveSamples = false;
    // The line that no link holds sound was written.
    bool mSilenceSaid = false;
    // The line that a link's audio was passed over was written; the number
    // of the first such link passed over before the sound began, -1 if none.
    bool mPassedOverSaid = false;
    int mPassedOverPending = -1;
    // Samples of any link came since the last rewind.
    bool mLinkHeardSince = false;
    // The reads share the work of slices (BeginSlice was called), and the
    // links opened in this one.
    bool mSliced = false;
    size_t mSliceLinks = 0;
    // The file's channel count, and its mix down to stereo for more than 2.
    int mChannels = 0;
    std::optional<TStereoMix> mMix;
    // The samples decoded for the mix.
    std::vector<char> mMixed;
    long mRate = 0;
};
