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
