#pragma once
// Finds the setup header of every Vorbis stream in an Ogg file, chained
// links and streams beside other ones included, and checks each before the
// decoder reads any of them.
#include <cstddef>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

struct VorbisScanResult
{
    // What in the file's setup headers would make libvorbis fault (see
    // CheckVorbisSetup), empty when nothing would.
    std::string fault;
    // The calling thread's work was asked to stop (engine/WorkStop.h)
    // before the scan was over: nothing else here holds.
    bool stopped = false;
    // Where the last whole Ogg page read ends: what follows holds no page
    // that begins after the ones before.
    off_t pagesEnd = 0;
    // The whole pages read, as runs of bytes from the beginning of a page to
    // the end of a later one, in order (the first from where the scan
    // started). Bytes that hold no page (junk) part two runs. A file of
    // many small holes would make many runs: once it made kManyRuns, fewer
    // than kKeptJunkBytes of junk between two pages stay inside a run.
    std::vector<std::pair<off_t, off_t>> pageRuns;
    static constexpr size_t kManyRuns = 4096;
    static constexpr off_t kKeptJunkBytes = 65536;
    // The links in order, each by the offset of its first page, with what
    // became of the first Vorbis stream that began in it.
    struct Link
    {
        off_t start = 0;
        int serial = 0;      // of that stream
        bool vorbis = false; // a stream began with a Vorbis identification header
        bool whole = false;  // and its three headers were read and checked
    };
    std::vector<Link> links;

    // Where the sound read from the file ends: the end of the last page, or
    // the beginning of the first link after the first whose Vorbis headers
    // are not whole (vorbisfile can't open a file that holds one). link
    // tells which link that is, -1 when none.
    off_t SoundEnd(int& link) const;
    // The Vorbis streams whose headers were checked, each as the offset of
    // the first page of its link (the first of the beginning pages that came
    // one after the other with its own) and its serial number, in order.
    std::vector<std::pair<off_t, long>> checked;

    // Whether the Vorbis stream of this serial number, in the link that
    // begins at offset, had its headers checked.
    bool Checked(off_t offset, long serial) const;
};

// Reads the open descriptor from start on without moving its offset, as far
// as its end; with firstStreamOnly it stops once the first Vorbis stream
// found there (the one vorbisfile decodes) is checked. Every read is a step
// of the calling thread's work (engine/WorkStop.h).
VorbisScanResult FindVorbisSetupFault(int fd, off_t start = 0, bool firstStreamOnly = false);

// Tests: how many setup headers were checked since the start (headers found
// the same as the last ones that passed are not checked again).
size_t VorbisSetupsChecked();
