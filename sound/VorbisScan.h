#pragma once
// Finds the setup header of every Vorbis stream in an Ogg file, chained
// links and streams beside other ones included, and checks each before the
// decoder reads any of them; and chooses what of the file the decoder is
// shown: the links it can open, each one's pages alone.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

struct VorbisScanResult
{
    // What in the file's setup headers would make libvorbis fault (see
    // CheckVorbisSetup), empty when nothing would.
    std::string fault;
    // The calling thread's work was asked to stop (engine/work/WorkStop.h)
    // before the scan was over: nothing else here holds.
    bool stopped = false;
    // The pages of the links the decoder is shown, as runs of bytes from
    // the beginning of a page to the end of a later one, in order, link by
    // link (the first link's first from where the scan started). Bytes that
    // hold no page (junk) and pages of no stream of their link part two
    // runs. A file of many small holes would make many runs: once it made
    // kManyRuns, fewer than kKeptJunkBytes of junk between two pages stay
    // inside a run. (In blocks: a file of many links makes no copy of them
    // all as they grow.)
    std::deque<std::pair<off_t, off_t>> pageRuns;
    static constexpr size_t kManyRuns = 4096;
    static constexpr off_t kKeptJunkBytes = 65536;
    // The links the decoder is shown, one at a time, in order: each by its
    // place among the links found (from 0) and its runs, pageRuns[firstRun]
    // and the runCount - 1 after it.
    struct ShownLink
    {
        int number = 0;
        uint32_t firstRun = 0;
        uint32_t runCount = 0;
        // Read to its end, it gave no sample (the reader marks it so and
        // passes it over from then on).
        bool silent = false;
        // Pages of its audio end samples (granule positions above 0); those
        // of a link shown without may all say 0 (a muxer that writes no
        // positions) or end no sample at all (an encoder's output for a
        // sound of no samples): its decoding tells.
        bool claimsSamples = false;
    };
    std::deque<ShownLink> shownLinks;
    // The first link after the first where the sound ends (the decoder can't
    // open it: it holds no Vorbis stream, or one whose headers are not
    // whole, or it lost its opening page: its stream starts again without
    // it), -1 when none; and why, as the log says it ("link 3 is cut short
    // in its headers"). A later link whose headers are whole but no page of
    // audio follows them (a sound of no samples, or a download that stopped
    // there) is passed over, and so is such a first link when a link after
    // it is shown.
    int endLink = -1;
    std::string endWhy;
};

// Reads the open descriptor from start on without moving its offset, as far
// as its end; with firstStreamOnly it stops once the first Vorbis stream
// found there (the one vorbisfile decodes) is checked. Every read is a step
// of the calling thread's work (engine/work/WorkStop.h).
VorbisScanResult FindVorbisSetupFault(int fd, off_t start = 0, bool firstStreamOnly = false);

// The same scan, a slice at a time: each Step reads on for a slice's work
// (the audio thread shares its time between files this way).
class TVorbisScan
{
public:
    TVorbisScan(int fd, off_t start = 0, bool firstStreamOnly = false);
    ~TVorbisScan();
    TVorbisScan(const TVorbisScan&) = delete;
    TVorbisScan& operator=(const TVorbisScan&) = delete;

    // Goes on until about bytes more are read or links more have begun (0:
    // no bound); true once the scan is over.
    bool Step(off_t bytes, size_t links);
    // The result, once Step said the scan is over.
    VorbisScanResult Take();

private:
    struct State;
    std::unique_ptr<State> mState;
};

// Tests: how many setup headers were checked since the start (headers found
// the same as the last ones that passed are not checked again).
size_t VorbisSetupsChecked();
